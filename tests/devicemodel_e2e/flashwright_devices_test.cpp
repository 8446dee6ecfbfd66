// flashwright end to end on a simulated host with one adapter of each
// family (the 40-gigabit one with two functions): the device list and its
// initialization as the debug log shows them, the location, MAC and mode
// filters with their messages and exit codes, and a function whose opening
// fails. Every run must end cleanly under the sanitizers (no leak report).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kHost[] =
    "[host]\nuid = 0\nvirtual_clock = yes\n"
    "\n[adapter tesk]\nfamily = 10g\nlocation = 0000:af:00.0\ndevice = 0x10FB\ndriver = teskn\nproc_listed = yes\n"
    "\n[adapter dorv0]\nfamily = 40g\nlocation = 0000:18:00.0\ndevice = 0x1572\ndriver = dorvn\n"
    "\n[adapter dorv1]\nfamily = 40g\nlocation = 0000:18:00.1\ndevice = 0x1572\ndriver = dorvn\n"
    "\n[adapter sivo0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\nsubsystem = 0x0002\n"
    "\n[adapter olvi]\nfamily = 1g\nlocation = 0000:5e:00.0\ndevice = 0x1EB0\ndriver = xoln\n";

const char kInitialized40G0[] =
    "Mox SDK initialization successful: [00:024:00:00] 40 Gigabit Ethernet Controller Z35 (1572)\n";
const char kInitialized40G1[] =
    "Mox SDK initialization successful: [00:024:00:01] 40 Gigabit Ethernet Controller Z35 (1572)\n";
const char kInitialized100G[] =
    "Mox SDK initialization successful: [00:059:00:00] 100 Gigabit Ethernet Controller W26 (1592)\n";
const char kInitialized10G[] =
    "Mox SDK initialization successful: [00:175:00:00] 10 Gigabit Ethernet Controller J23 (10FB)\n";

class FlashwrightDevices : public ::testing::Test {
protected:
    FlashwrightDevices() : host_(kHost) {}

    void SetUp() override { ASSERT_TRUE(host_.Ok()) << host_.Error(); }

    // Runs with the debug log on and the tool's log in log.txt.
    ProgramRun Run(std::vector<std::string> Arguments)
    {
        Arguments.push_back("-l");
        Arguments.push_back("log.txt");
        ProgramOptions options;
        options.WorkingDirectory = work_.Path();
        options.UnsetVariables = {"MOX_DEBUG_LOG", "MOX_DEBUG_SYSLOG", "YUK_CONFIG"};
        options.SetVariables = {{"VUD_DEBUGLOG", "1"}};
        ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, options);
        EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
        log_ = work_.Read("log.txt");
        return run;
    }

    bool Logged(const std::string &Text) const { return log_.find(Text) != std::string::npos; }

    TempSimHost host_;
    TempDirectory work_;
    std::string log_;
};

TEST_F(FlashwrightDevices, EverySupportedFunctionIsInitialized)
{
    ProgramRun run = Run({"-i"});
    EXPECT_NE(-1, run.ExitCode);
    for (const char *line : {kInitialized40G0, kInitialized40G1, kInitialized100G, kInitialized10G}) {
        EXPECT_TRUE(Logged(line)) << line << log_;
    }
    EXPECT_TRUE(Logged("Unsupported device found - DeviceId: 1EB0.\n")) << log_;
    EXPECT_TRUE(Logged("First initialization attempt. InitFlags: 0x68002020\n")) << log_;  // the 100-gigabit one
    // Every supported device has a PBA reader; the 10-gigabit J23's reads
    // its EEPROM.
    EXPECT_FALSE(Logged("PBA is not supported in this device.\n")) << log_;
    EXPECT_FALSE(Logged("Reading PBA for this device failed.\n")) << log_;
}

TEST_F(FlashwrightDevices, LocationKeepsOnlyThatDevice)
{
    ProgramRun run = Run({"-i", "-location", "00:024"});
    EXPECT_NE(-1, run.ExitCode);
    EXPECT_TRUE(Logged("Found device: [00:024:00:00].\nFound device: [00:024:00:01].\n")) << log_;
    EXPECT_TRUE(Logged("Device 00:024:00:01 is supported in parallel update mode.\n")) << log_;
    EXPECT_TRUE(Logged(kInitialized40G0)) << log_;
    EXPECT_TRUE(Logged(kInitialized40G1)) << log_;
    EXPECT_FALSE(Logged("[00:059")) << log_;
    EXPECT_FALSE(Logged("Unsupported device found")) << log_;
}

TEST_F(FlashwrightDevices, LocationWithoutDeviceEndsWith19)
{
    ProgramRun run = Run({"-i", "-location", "00:099"});
    EXPECT_EQ(19, run.ExitCode);
    EXPECT_TRUE(Logged("Warning: No device was found at the specified location.\n")) << log_;
    EXPECT_FALSE(Logged("Mox SDK initialization")) << log_;
}

TEST_F(FlashwrightDevices, BadMacAddressEndsWith5)
{
    for (const char *mac : {"00A0C90005", "00A0C9000500F", "00A0C9000G00", "0x00A0C90005"}) {
        ProgramRun run = Run({"-i", "-m", mac});
        EXPECT_EQ(5, run.ExitCode) << mac;
        EXPECT_TRUE(Logged("Error:   MAC address format is incorrect.\n")) << mac << log_;
    }
}

TEST_F(FlashwrightDevices, MacAddressOfNoDeviceEndsWith19)
{
    ProgramRun run = Run({"-i", "-m", "001122334455"});
    EXPECT_EQ(19, run.ExitCode);
    EXPECT_TRUE(Logged("Warning: Device with MAC address 001122334455 not found.\n")) << log_;
}

TEST_F(FlashwrightDevices, RollbackWithABadMacAddressReadsNoFile)
{
    ProgramRun run = Run({"-r", "-m", "../../etc/x"});
    EXPECT_EQ(5, run.ExitCode);
    EXPECT_TRUE(Logged("Error:   MAC address format is incorrect.\n")) << log_;
    EXPECT_FALSE(Logged("config file")) << log_;

    // A well-formed address names the backup directory as the backup wrote
    // it, in upper case.
    run = Run({"-r", "-m", "00a0c9000500"});
    EXPECT_EQ(2, run.ExitCode);
    EXPECT_TRUE(Logged("Error:   Can't open config file '00A0C9000500/.rollback.cfg'.\n")) << log_;
}

TEST_F(FlashwrightDevices, RecoveryDevicesOnAHostWithoutThemFindNothing)
{
    ProgramRun run = Run({"-i", "-RecoveryDevices"});
    EXPECT_EQ(19, run.ExitCode);
    EXPECT_TRUE(Logged("No devices to inventory.\n")) << log_;
}

TEST_F(FlashwrightDevices, FunctionWhoseOpeningFailsIsReported)
{
    ASSERT_TRUE(host_.SetFault("driver.teskn", "unloaded"));
    ProgramRun run = Run({"-i", "-location", "00:175"});
    EXPECT_EQ(8, run.ExitCode);
    EXPECT_TRUE(Logged("BroxInitializeAdapter error [0xC86B6009]\n")) << log_;
    EXPECT_TRUE(Logged("Mox SDK initialization failed: [00:175:00:00] 10 Gigabit Ethernet Controller J23 (10FB)\n"))
        << log_;
    EXPECT_TRUE(Logged("Warning: Cannot initialize port: [00:175:00:00] 10 Gigabit Ethernet Controller J23 (10FB)\n"))
        << log_;

    // With -m the failed device is not selected, so the address is not found.
    run = Run({"-i", "-location", "00:175", "-m", "001122334455"});
    EXPECT_EQ(19, run.ExitCode);
}

// A 10-gigabit generation that cannot be updated by several instances at once.
class FlashwrightParallel : public ::testing::Test {
protected:
    FlashwrightParallel()
        : host_("[host]\nuid = 0\n\n[adapter em]\nfamily = 10g\nlocation = 0000:65:00.0\ndevice = 0x15C2\n"
                "driver = teskn\n")
    {
    }

    TempSimHost host_;
    TempDirectory work_;
};

TEST_F(FlashwrightParallel, LocationRunOfThatGenerationEndsWith36)
{
    ASSERT_TRUE(host_.Ok()) << host_.Error();
    ProgramOptions options;
    options.WorkingDirectory = work_.Path();
    options.UnsetVariables = {"MOX_DEBUG_LOG", "MOX_DEBUG_SYSLOG", "YUK_CONFIG"};
    options.SetVariables = {{"VUD_DEBUGLOG", "1"}};
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-location", "00:101", "-l", "log.txt"}, options);
    EXPECT_EQ(36, run.ExitCode);
    EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
    const std::string log = work_.Read("log.txt");
    EXPECT_NE(std::string::npos,
              log.find("The tool doesn't support parallel execution for device [00:101:00:00].\n"
                       "Device 00:101:00:00 is unsupported in parallel update mode.\n"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("Mox SDK initialization")) << log;
}

}  // namespace
