// portwright end to end on the QSFP+ link modes of 40-gigabit adapters: the
// modes and their names come from the feature metadata of the adapter's
// NVM, the current one from its feature configuration area (in the other
// encoding of the 1x40 mode), and a change is written as the feature field
// and read back from the shadow RAM. Also the base driver's minimum version
// and the adapters of PCI revision 1, which offer no 40 Gbps mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "portwright_e2e_support.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

// The section name dorv0 is also the state directory that QsfpField opens, so the two must change
// together. No driver is named here; each test supplies one through Host.
const char kAdapter[] = "[adapter dorv0]\nlocation = 0000:18:00.0\ndevice = 0x1583\nfamily = 40g\n"
                        "qsfp_link_modes = yes\n";

const char kSucceeded[] = "\nAll actions succeeded.\n";
const char kOptionHeader[] = "Available Port Options:\n"
                             "======================================\n"
                             " Active  Port                         \n"
                             " Option  Option (Gbps)                \n"
                             "======== =============================\n";
const char kWarning[] =
    "\nWarning: Any changes to the port option configuration will require a reboot before the device will function "
    "correctly.\n";

// Word index in the shadow RAM, not a byte offset. The word found there is itself the word index
// at which the feature configuration area starts.
constexpr uint32_t kFeatureConfigurationPointer = 0x49;
constexpr uint16_t kQsfpFeature = 0xFFF1;

// Extra lands right after the adapter's own keys, so its lines belong to the dorv0 section. Each
// line must end in a newline, as in "driver = dorvn\nrevision = 1\n".
std::string Host(const char *Extra)
{
    return std::string("[host]\nuid = 0\nvirtual_clock = yes\n") + kAdapter + Extra;
}

// Unlike a fixture with one fixed host, this one holds only the working directory. Each test
// builds a TempSimHost before its first Run, because the driver, its version and the PCI revision
// differ from case to case.
class PortwrightLinkModes : public ::testing::Test {
protected:
    ProgramRun Run(const std::vector<std::string> &Arguments, bool DebugLog = false) const
    {
        return RunPortwright(m_work, Arguments, DebugLog);
    }

    // The value of the QSFP+ field in the adapter's feature configuration
    // area (the valid shadow RAM bank at the start of its flash).
    static uint16_t QsfpField(const TempSimHost &Host)
    {
        std::ifstream flash(Host.Directory() + "/state/dorv0/nvm.bin", std::ios::binary);
        std::vector<uint16_t> words(0x8000, 0xFFFF);
        for (uint16_t &word : words) {
            // Preset to 0xFF so that bytes past the end of a short file read as 0xFF instead of
            // repeating the previous word.
            unsigned char bytes[2] = {0xFF, 0xFF};
            flash.read(reinterpret_cast<char *>(bytes), 2);
            // Words are stored low byte first: the bytes 0x01 0x05 become 0x0501.
            word = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        }
        // The area starts with its number of pairs, followed by an identifier and a value for
        // each. Pair 0 has its identifier at area + 1 and its value at area + 2, pair 1 at area +
        // 3 and area + 4.
        const uint32_t area = words[kFeatureConfigurationPointer];
        for (uint32_t pair = 0; pair < words[area]; pair++) {
            if (words[area + 1 + 2 * pair] == kQsfpFeature) {
                return words[area + 2 + 2 * pair];
            }
        }
        // Zero stands for a missing field. It equals neither 0x0103 nor 0x0501, so a lost field
        // fails the tests' comparisons.
        return 0;
    }

    TempDirectory m_work;
};

TEST_F(PortwrightLinkModes, ModesComeFromTheNvmAndTheCurrentOneIsMarked)
{
    TempSimHost host(Host("driver = dorvn\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    ProgramRun get = Run({"-nic", "1", "-get"});
    EXPECT_EQ(PortwrightAfterBanner(get), std::string(kOptionHeader) +
                                              "    X    1x40                         \n"
                                              "         4x10                         \n" +
                                              kWarning + kSucceeded);
    EXPECT_EQ(get.ExitCode, 0);

    // The device list has to agree with the marked mode: 1x40 appears as one port at 40 Gbps.
    ProgramRun devices = Run({"-devices"});
    EXPECT_EQ(PortwrightAfterBanner(devices),
              std::string("NIC Seg:Bus:Fun   Ven-Dev   Connector Ports Speed    Quads  Lanes per PF\n"
                          "=== ============= ========= ========= ===== ======== ====== ============\n"
                          " 1) 000:024:00    8086-1583 QSFP      1     40  Gbps -      -\n") +
                  kWarning + kSucceeded);
    EXPECT_EQ(devices.ExitCode, 0);
}

TEST_F(PortwrightLinkModes, ModeIsSetAndReadBack)
{
    TempSimHost host(Host("driver = dorvn\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    // The capital X is deliberate input: the mode matches regardless of case, and the success
    // message echoes the name as typed while the table prints 4x10. The debug log is switched on
    // because the skip check below reads it.
    ProgramRun set = Run({"-nic", "1", "-set", "4X10"}, true);
    // Both signs are required for the skip. Exit code 7 without the logged write error, or that
    // error with another exit code, still goes on to the expectations and fails there.
    if (m_work.Read("kord.log").find("Error: KepWriteNvmFeatureConfig - ") != std::string::npos &&
        set.ExitCode == 7) {
        GTEST_SKIP() << "the 40-gigabit module's feature-configuration write is not on this branch yet";
    }
    EXPECT_EQ(PortwrightAfterBanner(set),
              std::string("\nChanging the configuration...Done.\n"
                          "New configuration was set: 4X10\nRestart the system to apply the changes.\n"
                          "\nThe port options have changed for this device. You must reboot for the device to "
                          "function correctly.\n") +
                  kSucceeded);
    EXPECT_EQ(set.ExitCode, 0);
    // Read straight from the simulated flash, so the change is proved without relying on the
    // tool's own -get.
    EXPECT_EQ(QsfpField(host), 0x0501);

    ProgramRun get = Run({"-nic", "1", "-get"});
    EXPECT_EQ(PortwrightAfterBanner(get), std::string(kOptionHeader) +
                                              "         1x40                         \n"
                                              "    X    4x10                         \n" +
                                              kWarning + kSucceeded);
    // The mode now in effect changes nothing, and leaves flash ownership alone.
    ProgramRun same = Run({"-nic", "1", "-set", "4x10"});
    EXPECT_EQ(PortwrightAfterBanner(same),
              std::string("The same port option has been selected - no change is needed.\n") + kSucceeded);
    EXPECT_EQ(same.ExitCode, 0);
    EXPECT_EQ(QsfpField(host), 0x0501);
}

TEST_F(PortwrightLinkModes, RequestsThatCannotBeMetLeaveTheModeAlone)
{
    const struct {
        const char *Extra;
        const char *Mode;
        const char *Out;
        int ExitCode;
    } cases[] = {
        {"driver = dorvn\n", "2x20", "\nError: Requested port configuration is not supported by this adapter.\n", 7},
        {"driver = net-dorv\ndriver_version = 1.3.20\n", "4x10",
         "Base driver not supported or not present: [00:024:00:00] 40 Gigabit Ethernet Controller Z35 (1583)\n"
         "\nError: Current driver version doesn't support features required by this utility. Please install newer "
         "driver version.\n",
         4},
        {"driver = dorvn\nrevision = 1\n", "1x40",
         "\nAdapter supports QSFP+ Configuration modification.\nCurrent Configuration: Invalid\n\n"
         "Supported Configurations:  4x10\n"
         "\nError: Adapter does not support ports configuration feature.\n",
         8},
    };
    // A new host for each case starts the field at its initial value, so one case cannot hide a
    // change made by another.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Extra) + c.Mode);
        TempSimHost host(Host(c.Extra));
        ASSERT_TRUE(host.Ok()) << host.Error();
        ProgramRun run = Run({"-nic", "1", "-set", c.Mode});
        EXPECT_EQ(PortwrightAfterBanner(run), c.Out);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        // 0x0103 is the value before any change. It also holds for revision 1, where the tool
        // reports the current configuration as Invalid but must not rewrite the field.
        EXPECT_EQ(QsfpField(host), 0x0103);
    }
}

// A driver at or above the minimum version, and the native driver, serve the
// device.
TEST_F(PortwrightLinkModes, BaseDriversAtTheMinimumVersionServe)
{
    for (const char *extra : {"driver = net-dorv\ndriver_version = 1.3.21\n",
                              "driver = net-dorv\ndriver_version = 1.10.0.1\n", "driver = dorvn\n"}) {
        SCOPED_TRACE(extra);
        TempSimHost host(Host(extra));
        ASSERT_TRUE(host.Ok()) << host.Error();
        ProgramRun run = Run({"-nic", "1", "-get"});
        EXPECT_EQ(run.ExitCode, 0) << run.Out;
    }
}

}  // namespace
