// A blank J63 brought back by bit-banged SPI, seen by flashwright: before,
// the adapter has no firmware to talk to (global blank-flash mode); its
// flash is then programmed with the default image over the bit-bang
// register, and the next flashwright run finds the firmware answering and
// lists the adapter like any J63.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepflash.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "program_runner.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw10_j63.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"

namespace {

constexpr char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                         "[adapter j63]\nlocation = 0000:17:00.0\ndevice = 0x57AE\ndriver = teskn\nfamily = 10g\n"
                         "flash_blank = global\n";
constexpr char kBlock[] = "[00:023:00:00]: 10 Gigabit Ethernet Controller J63 (57AE)\n";
constexpr char kFirmwareAnswers[] = "Detected ACI API version: 1.7, SW supported version: 1.7.\n";
constexpr uint32_t kOpenFlags = 0x68001020u;

class TeskJ63BlankRun : public ::testing::Test {
protected:
    TeskJ63BlankRun() : m_host(kHost) {}
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }

    // flashwright -i -l LOG with the library's debug log on: the run, the
    // log and the debug log.
    ProgramRun Inventory(std::string *Log, std::string *DebugLog)
    {
        const ProgramRun run = RunInventoryWithDebugLog(KEP_TEST_FLASHWRIGHT, m_work);
        *Log = m_work.Read("LOG");
        *DebugLog = m_work.DebugLogs();
        return run;
    }
    // Programs the blank adapter's whole flash with Image through the
    // access layer in this process, by bit-banged SPI.
    void ProgramByBitBang(const std::vector<uint8_t> &Image)
    {
        m_host.Reload();
        KepResetLayerStateForTest();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        KEP_DEVICE_LOCATION location = {};
        location.Bus = 0x17;
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(0u, KepInitializeAdapter(location, nullptr, &handle, kOpenFlags));
        EXPECT_EQ(TESK_J63_FLASH_MODE_GLOBAL_BLANK, KepGetFlashMode(handle));
        // The flash size the road works over: the whole chip (the module
        // alone knows only the first 4 KB without firmware).
        _KepTeskGetAdapter(handle)->FlashInfo.WindowSize = static_cast<uint32_t>(Image.size());
        _KepTeskGetInterface(handle)->State.FlashKnown = true;
        std::vector<uint8_t> bytes = Image;
        EXPECT_EQ(0u, KepWriteFlashImage(handle, bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr));
        EXPECT_EQ(0u, KepReleaseAdapter(handle));
        ExitOsStateForTest();
        SimClockUseVirtual(false);
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

TEST_F(TeskJ63BlankRun, ABlankJ63ProgrammedByBitBangStartsItsFirmware)
{
    std::string log;
    std::string debugLog;
    const ProgramRun before = Inventory(&log, &debugLog);
    ExpectCleanExit(before);
    // Listed, but no firmware answers on an erased flash.
    EXPECT_NE(std::string::npos, log.find(kBlock)) << log;
    EXPECT_EQ(std::string::npos, debugLog.find(kFirmwareAnswers)) << debugLog;

    const std::string flash = SimFw10J63BuildFlash(SimHostCurrent().adapters.at(0));
    const std::vector<uint8_t> image(flash.begin(), flash.begin() + SIM_FW10_J63_FLASH_BYTES);
    ProgramByBitBang(image);
    std::vector<uint8_t> nvm(image.size(), 0);
    ASSERT_TRUE(SimDeviceReadNvm(SimDeviceOf(SimHostCurrent().adapters.at(0)), 0, nvm.data(),
                                 static_cast<uint32_t>(nvm.size())));
    EXPECT_TRUE(image == nvm);

    // The next run finds the firmware of the image answering.
    const ProgramRun after = Inventory(&log, &debugLog);
    ExpectCleanExit(after);
    EXPECT_NE(std::string::npos, log.find(kBlock)) << log;
    EXPECT_NE(std::string::npos, debugLog.find(kFirmwareAnswers)) << debugLog;
    EXPECT_EQ(std::string::npos, log.find("Communication with base driver failed")) << log;
}

} // namespace
