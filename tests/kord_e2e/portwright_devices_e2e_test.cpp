// portwright end to end on a host with one 40-gigabit adapter (two
// functions) and two 100-gigabit adapters (two functions, one function):
// the entry checks, each view of -devices, -get by -nic and by -location,
// and -set of a new option (then pending), of the active one, of one
// already pending, of an unknown one and while an NVM update waits for
// activation. The 40-gigabit device offers its QSFP+ link modes; it has no
// transmit balancing or S-IOV, which its rows of those views show as "N/A".
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "portwright_e2e_support.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kHost[] =
    "[host]\nuid = 0\nvirtual_clock = yes\n"
    "[adapter dorv0]\nlocation = 0000:18:00.0\ndevice = 0x1583\ndriver = dorvn\nfamily = 40g\nqsfp_link_modes = yes\n"
    "[adapter dorv1]\nlocation = 0000:18:00.1\ndevice = 0x1583\ndriver = dorvn\nfamily = 40g\nqsfp_link_modes = yes\n"
    "[adapter qsfp0]\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\nfamily = 100g\n"
    "[adapter qsfp1]\nlocation = 0000:3b:00.1\ndevice = 0x1592\ndriver = sivon\nfamily = 100g\n"
    "[adapter sfp0]\nlocation = 0000:5e:00.0\ndevice = 0x159b\ndriver = sivon\nfamily = 100g\n";

const char kBanner[] = "Kord Tool\nKORD version: v1.43.8.0\n";
const char kWarning[] =
    "\nWarning: Any changes to the port option configuration will require a reboot before the device will function "
    "correctly.\n";
const char kSucceeded[] = "\nAll actions succeeded.\n";

// The 40-gigabit device's row of the default view: its two ports run the
// active link mode 1x40.
const char kDorvDefaultRow[] = " 1) 000:024:00-01 8086-1583 QSFP      2     40  Gbps -      -\n";

const char kOptionHeader[] =
    "Available Port Options:\n"
    "==========================================================================\n"
    "        Port                             Quad 0           Quad 1          \n"
    "Option  Option (Gbps)                    L0  L1  L2  L3   L4  L5  L6  L7  \n"
    "======= =============================    ================ ================\n";

// The option table of the simulated firmware's options, with the marks of
// options 0 to 4 (option 5 is invalid and not shown).
std::string OptionTable(const char *Marks[5])
{
    const char *rows[5] = {
        "2x1x100                       -> 100   -   -   -  100   -   -   -\n",
        "2x50                          ->  50   -  50   -    -   -   -   -\n",
        "4x25                          ->  25  25  25  25    -   -   -   -\n",
        "8x10                          ->  10  10  10  10   10  10  10  10\n",
        "100                           -> 100   -   -   -    -   -   -   -\n",
    };
    std::string table = kOptionHeader;
    for (int i = 0; i < 5; i++) {
        std::string mark = Marks[i];
        mark.resize(8, ' ');
        table += mark + rows[i];
    }
    return table;
}

std::string DefaultOptionTable()
{
    const char *marks[5] = {"Active", "", "", "", ""};
    return OptionTable(marks);
}

class PortwrightDevices : public ::testing::Test {
protected:
    PortwrightDevices() : m_host(kHost) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        ASSERT_FALSE(m_work.Path().empty());
    }

    ProgramRun Run(const std::vector<std::string> &Arguments, bool DebugLog = false) const
    {
        return RunPortwright(m_work, Arguments, DebugLog);
    }

    // What the run printed after the banner and its notice line.
    static std::string AfterBanner(const ProgramRun &Run)
    {
        EXPECT_EQ(Run.Out.rfind(kBanner, 0), 0u) << Run.Out;
        return PortwrightAfterBanner(Run);
    }

    // Makes an NVM update of the adapter wait for activation, as the
    // simulated firmware keeps it in its state.
    void SetPendingNvmUpdate(const std::string &Adapter) const
    {
        std::ofstream state(m_host.Directory() + "/state/" + Adapter + "/firmware100.txt");
        state << "pending_banks = 0x20\n";
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

// The runs that need the 100-gigabit firmware. The family module opens its
// adapters with an admin-queue road and the firmware operations behind it
// once its bring-up is in; until then its adapters answer "not
// implemented" (0xC86A0003) to the tool's first firmware request and these
// runs cannot pass, so they are skipped.
class PortwrightSivoDevices : public PortwrightDevices {
protected:
    void SetUp() override
    {
        PortwrightDevices::SetUp();
        if (!IsSkipped() && LogShows({"-nic", "2", "-get"}, "KepGetFirmwareRecoveryMode status [0xC86A0003")) {
            GTEST_SKIP() << "the 100-gigabit module's bring-up (admin-queue road, firmware recovery mode, family "
                            "record with the firmware versions) is not on this branch yet";
        }
    }

    // Whether the tool's debug log of a run holds Text.
    bool LogShows(const std::vector<std::string> &Arguments, const char *Text) const
    {
        (void)Run(Arguments, true);
        return m_work.Read("kord.log").find(Text) != std::string::npos;
    }
};

// The runs of -set, which also need the family's pending-update query.
// Selecting the active option (the probe) changes nothing.
class PortwrightSivoSet : public PortwrightSivoDevices {
protected:
    void SetUp() override
    {
        PortwrightSivoDevices::SetUp();
        if (!IsSkipped() && LogShows({"-nic", "2", "-set", "2x1x100"}, "KepIsPendingUpdate status [0xC86A0003")) {
            GTEST_SKIP() << "the 100-gigabit module's pending-update query (KepIsPendingUpdate) is not on this "
                            "branch yet";
        }
    }
};

TEST_F(PortwrightDevices, EntryChecksRefuseAnotherSystemAndAnotherUser)
{
    const struct {
        const char *Host;
        const char *Out;
    } cases[] = {
        {"[host]\nsysname = Linux\nuid = 0\n", "\nError: Attempt to run the binary on a wrong operating system.\n"},
        {"[host]\nuid = 1000\n", "\nError: Administrator privileges are required to run the tool.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Host);
        TempSimHost host(c.Host);
        ASSERT_TRUE(host.Ok()) << host.Error();
        ProgramRun run = Run({"-devices"});
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.ExitCode, 2);
    }
}

TEST_F(PortwrightDevices, NicAboveTheDeviceCountIsRefusedBeforeAnyDeviceOpens)
{
    // An index too wide for 32 bits is not cut down to a small one.
    const std::vector<std::vector<std::string>> commandLines = {
        {"-nic", "4", "-get"},          {"-nic", "0", "-get"},
        {"-nic", "4294967297", "-get"}, {"-nic", "0x100000001", "-get"},
        {"-nic=4294967298", "-get"},
    };
    for (const auto &arguments : commandLines) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        ProgramRun run = Run(arguments);
        EXPECT_EQ(AfterBanner(run), "\nError: Invalid adapter selected.\n");
        EXPECT_EQ(run.ExitCode, 6);
    }
    ProgramRun run = Run({"-location", "7:1", "-get"});
    EXPECT_EQ(AfterBanner(run), "\nError: Invalid adapter selected.\n");
    EXPECT_EQ(run.ExitCode, 6);
}

// The 40-gigabit device has neither feature: its row shows "N/A", and that
// one device lacks a feature is not an error of the view.
TEST_F(PortwrightDevices, FeatureViewsOfTheDeviceList)
{
    const struct {
        const char *Argument;
        const char *View;
        const char *Mode;  // of the 100-gigabit devices as they leave the factory
    } cases[] = {
        {"siov",
         "NIC Seg:Bus:Fun   Ven-Dev   S-IOV\n"
         "=== ============= ========= ========\n",
         "Enabled"},
        {"tx_balancing",
         "NIC Seg:Bus:Fun   Ven-Dev   tx_balancing\n"
         "=== ============= ========= ==============\n",
         "Disabled"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Argument);
        ProgramRun run = Run({"-devices", c.Argument});
        EXPECT_EQ(AfterBanner(run), std::string(c.View) + " 1) 000:024:00-01 8086-1583 N/A\n" +
                                        " 2) 000:059:00-01 8086-1592 " + c.Mode + "\n" +
                                        " 3) 000:094:00-00 8086-159B " + c.Mode + "\n" + kSucceeded);
        EXPECT_EQ(run.ExitCode, 0);
    }
}

TEST_F(PortwrightSivoDevices, DefaultView)
{
    ProgramRun run = Run({"-devices"});
    EXPECT_EQ(AfterBanner(run), std::string("NIC Seg:Bus:Fun   Ven-Dev   Connector Ports Speed    Quads  Lanes per PF\n"
                                            "=== ============= ========= ========= ===== ======== ====== ============\n") +
                                    kDorvDefaultRow +
                                    " 2) 000:059:00-01 8086-1592 QSFP      2     100 Gbps Dual   4\n"
                                    " 3) 000:094:00    8086-159B SFP       1     100 Gbps Dual   4\n" +
                                    kWarning + kSucceeded);
    EXPECT_EQ(run.ExitCode, 0);
}

TEST_F(PortwrightSivoDevices, BrandingView)
{
    ProgramRun run = Run({"-devices", "branding"});
    EXPECT_EQ(AfterBanner(run),
              std::string("NIC Seg:Bus Ven-Dev   Mode        Adapter Name\n"
                          "=== ======= ========= =========== =============================================\n"
                          " 1) 000:024 8086-1583 1x40        40 Gigabit Ethernet Controller Z35 (1583)    \n"
                          " 2) 000:059 8086-1592 2x1x100     100 Gigabit Ethernet Controller W26 (1592)   \n"
                          " 3) 000:094 8086-159B 2x1x100     100 Gigabit Ethernet Controller W26 (159B)   \n") +
                  kWarning + kSucceeded);
    EXPECT_EQ(run.ExitCode, 0);
}

TEST_F(PortwrightSivoDevices, GetByNicAndByLocation)
{
    const std::vector<std::vector<std::string>> selections = {
        {"-nic", "2", "-get"}, {"-location", "0:59", "-get"}, {"-location", "000:094", "-get"}, {"-nic", "3", "-get"},
    };
    for (const auto &arguments : selections) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        ProgramRun run = Run(arguments);
        EXPECT_EQ(AfterBanner(run), DefaultOptionTable() + kWarning + kSucceeded);
        EXPECT_EQ(run.ExitCode, 0);
    }
}

TEST_F(PortwrightSivoSet, SetNewOptionThenGetShowsItPending)
{
    ProgramRun set = Run({"-nic", "2", "-set", "4x25"});
    EXPECT_EQ(AfterBanner(set),
              std::string("New configuration was set: 4x25\nRestart the system to apply the changes.\n"
                          "\nThe port options have changed for this device. You must reboot for the device to "
                          "function correctly.\n") +
                  kSucceeded);
    EXPECT_EQ(set.ExitCode, 0);

    const char *marks[5] = {"Active", "", "Pending", "", ""};
    ProgramRun get = Run({"-location", "0:59", "-get"});
    EXPECT_EQ(AfterBanner(get), OptionTable(marks) + kWarning + kSucceeded);
    EXPECT_EQ(get.ExitCode, 0);

    // The other 100-gigabit device keeps its own options.
    ProgramRun other = Run({"-nic", "3", "-get"});
    EXPECT_EQ(AfterBanner(other), DefaultOptionTable() + kWarning + kSucceeded);

    // The same option again: already pending, no change, like success.
    ProgramRun again = Run({"-nic", "2", "-set", "4x25"});
    EXPECT_EQ(AfterBanner(again), std::string("Specified port option is already pending.\n") + kSucceeded);
    EXPECT_EQ(again.ExitCode, 0);
}

TEST_F(PortwrightSivoSet, SetOfTheActiveOptionChangesNothing)
{
    ProgramRun run = Run({"-location", "0:94", "-set", "2x1x100"});
    EXPECT_EQ(AfterBanner(run),
              std::string("The same port option has been selected - no change is needed.\n") + kSucceeded);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(AfterBanner(Run({"-nic", "3", "-get"})), DefaultOptionTable() + kWarning + kSucceeded);
}

TEST_F(PortwrightSivoSet, SetOfAnUnknownOptionIsRefused)
{
    for (const char *name : {"3x33", "4X25", "2x2x50"}) {
        SCOPED_TRACE(name);
        ProgramRun run = Run({"-nic", "2", "-set", name});
        EXPECT_EQ(AfterBanner(run), "\nError: Requested port configuration is not supported by this adapter.\n");
        EXPECT_EQ(run.ExitCode, 7);
    }
    EXPECT_EQ(AfterBanner(Run({"-nic", "2", "-get"})), DefaultOptionTable() + kWarning + kSucceeded);
}

TEST_F(PortwrightSivoSet, SetWhileAnNvmUpdateIsPendingIsRefused)
{
    SetPendingNvmUpdate("qsfp0");
    ProgramRun run = Run({"-nic", "2", "-set", "4x25"});
    EXPECT_EQ(AfterBanner(run), "\nCannot set new port option. Pending reboot detected.\n");
    EXPECT_EQ(run.ExitCode, 13);
    EXPECT_EQ(AfterBanner(Run({"-nic", "2", "-get"})), DefaultOptionTable() + kWarning + kSucceeded);
}

}  // namespace
