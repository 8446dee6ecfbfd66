// flashwright and portwright on one 100-gigabit adapter, end to end: the
// firmware lets one agent at a time hold the NVM, whichever process it runs
// in, so a portwright run that meets the NVM held by another agent fails
// and leaves the flash as it was, and succeeds once the NVM is given back;
// a grant left by a process that ended runs out and is then taken. A
// transmit-balancing setting made before an update survives the update
// that asks the firmware to keep the settings, and is reset by one that
// asks for the defaults, and a setting portwright reports as made while an
// update runs is there after the update.
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../kord_e2e/portwright_e2e_support.h"
#include "sim_fw100.h"
#include "sim_fw100_board.h"
#include "sivo_update_host.h"

namespace {

using namespace sivoupdate;

const char kSucceeded[] = "\nAll actions succeeded.\n";
const char kSetDone[] = "\nThe tx_balancing setting has been changed on this device. Please ensure that you have the "
                        "right drivers that support this feature. You must reboot the system for the change to take "
                        "effect.\n";
const char kCannotInitialize[] = "Cannot initialize port: [00:059:00:00] 100 Gigabit Ethernet Controller W26 (1592)\n"
                                 "\nError: Cannot initialize adapter.\n";
constexpr int kInitializeFailed = 10;
constexpr uint16_t kTxBalancingEnabled = 0x0010;

std::string TxBalancingView(const char *Mode)
{
    return std::string("Seg:Bus:Fun   Ven-Dev   tx_balancing\n============= ========= ==============\n"
                       "000:059:00-00 8086-1592 ") +
           Mode + "\n" + kSucceeded;
}

class SivoNvmOwnerRun : public SivoUpdateRun {
protected:
    SivoNvmOwnerRun() = default;
    explicit SivoNvmOwnerRun(const char *Host) : SivoUpdateRun(Host) {}

    ProgramRun Portwright(const std::vector<std::string> &Arguments) const
    {
        return RunPortwright(m_work, Arguments);
    }

    ProgramRun Simhost(const std::vector<std::string> &Arguments) const
    {
        std::vector<std::string> arguments = {Arguments[0], m_host.Directory()};
        arguments.insert(arguments.end(), Arguments.begin() + 1, Arguments.end());
        return RunProgram(KEP_TEST_SIMHOST, arguments);
    }
};

// While another agent keeps the NVM (simhost hold), neither a change nor a
// read of a setting gets through: portwright cannot bring the adapter up,
// says so, and the flash is what it was. Once the agent lets go, the same
// change succeeds and lands.
TEST_F(SivoNvmOwnerRun, PortwrightFailsWhileAnotherAgentHoldsTheNvmAndSucceedsAfterwards)
{
    ProgramRun held = Simhost({"hold", "nic0", "1000"});
    ASSERT_EQ(0, held.ExitCode) << held.Err;
    const std::string before = Flash();
    const std::vector<std::vector<std::string>> runs = {{"-nic", "1", "-set", "tx_balancing enable"},
                                                        {"-nic", "1", "-get", "tx_balancing"}};
    for (const auto &arguments : runs) {
        SCOPED_TRACE(arguments[2]);
        ProgramRun run = Portwright(arguments);
        EXPECT_EQ(kInitializeFailed, run.ExitCode) << run.Out;
        EXPECT_EQ(kCannotInitialize, PortwrightAfterBanner(run));
        EXPECT_TRUE(before == Flash());
        EXPECT_EQ(std::vector<uint16_t>{0}, PfaTlv(SIM_FW100_TLV_TX_BALANCING));
    }

    ProgramRun released = Simhost({"hold", "nic0", "off"});
    ASSERT_EQ(0, released.ExitCode) << released.Err;
    ProgramRun set = Portwright({"-nic", "1", "-set", "tx_balancing enable"});
    EXPECT_EQ(0, set.ExitCode) << set.Out;
    EXPECT_EQ(std::string(kSetDone) + kSucceeded, PortwrightAfterBanner(set));
    EXPECT_EQ(std::vector<uint16_t>{kTxBalancingEnabled}, PfaTlv(SIM_FW100_TLV_TX_BALANCING));
    ProgramRun get = Portwright({"-nic", "1", "-get", "tx_balancing"});
    EXPECT_EQ(TxBalancingView("Enabled"), PortwrightAfterBanner(get));
}

// A process that ended while it held the NVM leaves its grant behind: the
// next run waits for the grant to run out, then takes the NVM and gives it
// back when done.
TEST_F(SivoNvmOwnerRun, GrantOfAnEndedProcessRunsOutAndTheNextRunTakesTheNvm)
{
    struct timespec now = {};
    ASSERT_EQ(0, clock_gettime(CLOCK_MONOTONIC, &now));
    const unsigned long long nowMs =
        static_cast<unsigned long long>(now.tv_sec) * 1000ull + static_cast<unsigned long long>(now.tv_nsec) / 1000000ull;
    {
        std::ofstream owner(m_host.Directory() + "/state/nic0/nvm_owner.txt");
        owner << "agent = 999999.ended/2\naccess = write\ngranted_ms = " << nowMs
              << "\nhold_ms = 20000\nrenews = no\n";
    }
    ProgramRun set = Portwright({"-nic", "1", "-set", "tx_balancing enable"});
    EXPECT_EQ(0, set.ExitCode) << set.Out;
    EXPECT_EQ(std::string(kSetDone) + kSucceeded, PortwrightAfterBanner(set));
    EXPECT_EQ(std::vector<uint16_t>{kTxBalancingEnabled}, PfaTlv(SIM_FW100_TLV_TX_BALANCING));
    EXPECT_EQ("", State("nvm_owner.txt")); // given back
}

// portwright -set, then flashwright -u: the update's write activate asks the
// firmware to keep the device's settings, and the EMP reset that starts the
// new bank carries the setting into it; with -rd (user settings back to
// their defaults) the new bank's own value runs.
TEST_F(SivoNvmOwnerRun, SettingMadeBeforeAnUpdateSurvivesItUnlessDefaultsAreAskedFor)
{
    struct Case {
        const char *Name;
        std::vector<std::string> Options; // added to the update's
        const char *Mode;                 // what portwright -get shows afterwards
        uint16_t Word;                    // the TLV's data word afterwards
    };
    const Case cases[] = {
        {"update keeps the settings", {}, "Enabled", kTxBalancingEnabled},
        {"-rd resets them to the image's", {"-rd"}, "Disabled", 0},
    };
    MakeImage({});
    const std::string factory = Flash();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            std::ofstream restore(m_host.Directory() + "/state/nic0/nvm.bin", std::ios::binary | std::ios::trunc);
            restore << factory;
        }
        std::remove((m_host.Directory() + "/state/nic0/firmware100.txt").c_str());
        ProgramRun set = Portwright({"-nic", "1", "-set", "tx_balancing enable"});
        ASSERT_EQ(0, set.ExitCode) << set.Out;

        std::vector<std::string> update = {"-u", "-c", "update.cfg", "-l", "update.log"};
        update.insert(update.end(), c.Options.begin(), c.Options.end());
        ProgramRun updated = Run(update);
        EXPECT_EQ(0, updated.ExitCode) << updated.Out << m_work.Read("update.log");
        ExpectLines(m_work.Read("update.log"), {"  Updated from 8001A2B3 to 8001B2C3\n"});

        ProgramRun get = Portwright({"-nic", "1", "-get", "tx_balancing"});
        EXPECT_EQ(0, get.ExitCode) << get.Out;
        EXPECT_EQ(TxBalancingView(c.Mode), PortwrightAfterBanner(get));
        EXPECT_EQ(std::vector<uint16_t>{c.Word}, PfaTlv(SIM_FW100_TLV_TX_BALANCING));
    }
}

// The same host on the real clock, so that the two programs' grants and
// waits run on one time.
const char kRealClockHost[] = "[host]\nuid = 0\n"
                              "[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\n"
                              "driver = sivon\n";

class SivoTwoToolsRun : public SivoNvmOwnerRun {
protected:
    SivoTwoToolsRun() : SivoNvmOwnerRun(kRealClockHost) {}
};

// portwright -set while flashwright -u writes the same adapter: the port
// tool waits for the NVM (or fails and says so); the update succeeds; and a
// setting the port tool reports as made is there after the update.
TEST_F(SivoTwoToolsRun, SettingMadeDuringAnUpdateIsNotLost)
{
    MakeImage({});
    RunningProgram update(KEP_TEST_FLASHWRIGHT, {"-u", "-c", "update.cfg", "-l", "update.log"},
                          FlashwrightOptions(m_work.Path(), false));
    // Start the port tool once the update holds the NVM.
    for (int wait = 0; wait < 2000 && State("nvm_owner.txt").empty(); wait++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ProgramRun set = Portwright({"-nic", "1", "-set", "tx_balancing enable"});
    ProgramRun updated = update.Finish();
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << m_work.Read("update.log");
    ExpectLines(m_work.Read("update.log"), {"  Updated from 8001A2B3 to 8001B2C3\n"});

    ProgramRun get = Portwright({"-nic", "1", "-get", "tx_balancing"});
    if (set.ExitCode == 0) {
        EXPECT_EQ(std::string(kSetDone) + kSucceeded, PortwrightAfterBanner(set));
        EXPECT_EQ(TxBalancingView("Enabled"), PortwrightAfterBanner(get));
        EXPECT_EQ(std::vector<uint16_t>{kTxBalancingEnabled}, PfaTlv(SIM_FW100_TLV_TX_BALANCING));
    } else {
        EXPECT_EQ(std::string::npos, set.Out.find("All actions succeeded.")) << set.Out;
        EXPECT_EQ(TxBalancingView("Disabled"), PortwrightAfterBanner(get));
        EXPECT_EQ(std::vector<uint16_t>{0}, PfaTlv(SIM_FW100_TLV_TX_BALANCING));
    }
}

}  // namespace
