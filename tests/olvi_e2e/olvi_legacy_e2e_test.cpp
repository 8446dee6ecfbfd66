// The PCI/PCI-X generations (MAC types 2-12: Q19, Q30, the Q13 generation
// and the Q16 generation) on a simulated host, as a user meets them:
// flashwright -i names each adapter, copper, fiber and SerDes boards alike,
// as a device the update library keeps no record for, and ends with "No
// devices to inventory." (exit code 19) without a sanitizer report. In
// process, each adapter opens with the update tool's flags and reads its
// EEPROM words through the generation's own NVM road, and the
// generation's whole parameter set-up over the adapter's register route
// identifies the PHY the board carries (Q19's over its bit-banged lines;
// the Q13 generation's fiber and SerDes boards answer no PHY and their set-up
// ends there); release gives everything back.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "fumo_api.h"
#include "fumo_hw.h"
#include "fumo_phy.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepos_system.h"
#include "kepregister.h"
#include "module0.h"
#include "olvi_i.h"
#include "os_state_fixture.h"
#include "program_runner.h"
#include "sim_control.h"
#include "sim_host_fixture.h"

namespace {

constexpr uint32_t kUpdateFlags = 0x68001020u;
constexpr uint32_t kFirstBus = 0x50;

struct Board {
    const char *Name;
    uint16_t DeviceId;
    const char *Media;   // host.ini media
    uint32_t MacType;
    uint32_t PhyId;      // 0: no PHY
    uint32_t NvmType;
    int32_t SetupStatus; // of the parameter set-up
};

const Board kBoards[] = {
    {"Q19 copper", 0x1D10, "copper", fumo_Q19, 0x01410C50, FUMO_NVM_EEPROM_MICROWIRE, FUMO_SUCCESS},
    {"Q19 fiber", 0x1D11, "fiber", fumo_Q19, 0, FUMO_NVM_EEPROM_MICROWIRE, FUMO_SUCCESS},
    {"Q30 copper", 0x1D20, "copper", fumo_Q30, 0x01410C30, FUMO_NVM_EEPROM_MICROWIRE, FUMO_SUCCESS},
    {"Q13 copper", 0x1D30, "copper", fumo_Q13, 0x01410C20, FUMO_NVM_EEPROM_MICROWIRE, FUMO_SUCCESS},
    {"Q31 fiber", 0x1D41, "fiber", fumo_Q31, 0, FUMO_NVM_EEPROM_MICROWIRE, FUMO_ERR_PHY},
    {"Q31 second revision copper", 0x1D50, "copper", fumo_Q31_rev2, 0x01410C20, FUMO_NVM_EEPROM_MICROWIRE, FUMO_SUCCESS},
    {"Q32 copper", 0x1D60, "copper", fumo_Q32, 0x01410C20, FUMO_NVM_EEPROM_MICROWIRE, FUMO_SUCCESS},
    {"Q32 second revision SerDes", 0x1D74, "serdes", fumo_Q32_rev2, 0, FUMO_NVM_EEPROM_MICROWIRE, FUMO_ERR_PHY},
    {"Q16", 0x1D80, "copper", fumo_Q16, FUMO_PHY_ID_KYT, FUMO_NVM_EEPROM_SPI, FUMO_SUCCESS},
    {"Q16 second revision", 0x1D90, "copper", fumo_Q16_rev2, FUMO_PHY_ID_KYT, FUMO_NVM_EEPROM_SPI, FUMO_SUCCESS},
    {"Q33", 0x1DA0, "copper", fumo_Q33, FUMO_PHY_ID_KYT, FUMO_NVM_EEPROM_SPI, FUMO_SUCCESS},
    {"Q33 second revision", 0x1DB0, "copper", fumo_Q33_rev2, FUMO_PHY_ID_KYT, FUMO_NVM_EEPROM_SPI, FUMO_SUCCESS},
};
constexpr uint32_t kBoardCount = sizeof kBoards / sizeof kBoards[0];

std::string HostText()
{
    std::ostringstream text;
    text << "[host]\nuid = 0\nvirtual_clock = yes\n";
    for (uint32_t i = 0; i < kBoardCount; i++) {
        char section[240];
        std::snprintf(section, sizeof section,
                      "[adapter nic%u]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\n"
                      "media = %s\n",
                      i, kFirstBus + i, kBoards[i].DeviceId, kBoards[i].Media);
        text << section;
    }
    return text.str();
}

std::string Hex4(uint32_t Value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", Value);
    return text;
}

TEST(OlviLegacyRun, InventoryNamesEveryBoardAndEndsCleanly)
{
    TempSimHost host(HostText());
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "run.log"}, FlashwrightOptions(work.Path()));
    for (const char *report : {"AddressSanitizer", "LeakSanitizer", "runtime error"}) {
        EXPECT_EQ(std::string::npos, run.Err.find(report)) << run.Err;
    }
    EXPECT_EQ(19, run.ExitCode) << run.Out << run.Err;
    const std::string log = work.Read("run.log");
    size_t at = 0;
    for (const Board &board : kBoards) {
        SCOPED_TRACE(board.Name);
        const size_t line = log.find("Unsupported device found - DeviceId: " + Hex4(board.DeviceId) + ".\n", at);
        ASSERT_NE(std::string::npos, line) << "in bus order\n" << log;
        at = line;
    }
    EXPECT_NE(std::string::npos, log.find("No devices to inventory.\n", at)) << log;
}

class OlviLegacyOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host = std::make_unique<TempSimHost>(HostText());
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        KepResetLayerStateForTest();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        m_osUp = true;
        uint32_t count = KepGetDeviceCount();
        m_locations.assign(count != 0 ? count : 1, KEP_DEVICE_LOCATION{});
        ASSERT_EQ(KEP_SUCCESS, KepScanForDevices(m_locations.data(), &count));
        m_locations.resize(count);
    }
    void TearDown() override
    {
        if (m_osUp) {
            ExitOsStateForTest();
        }
        SimClockUseVirtual(false);
        m_host.reset();
    }
    const KEP_DEVICE_LOCATION *LocationOf(uint32_t Bus) const
    {
        for (const KEP_DEVICE_LOCATION &location : m_locations) {
            if (location.Bus == Bus) {
                return &location;
            }
        }
        return nullptr;
    }

    std::unique_ptr<TempSimHost> m_host;
    std::vector<KEP_DEVICE_LOCATION> m_locations;
    bool m_osUp = false;
};

TEST_F(OlviLegacyOpen, EachBoardOpensReadsItsEepromAndFindsItsPhy)
{
    for (uint32_t i = 0; i < kBoardCount; i++) {
        const Board &board = kBoards[i];
        SCOPED_TRACE(board.Name);
        const KEP_DEVICE_LOCATION *location = LocationOf(kFirstBus + i);
        ASSERT_NE(nullptr, location);
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(*location, nullptr, &handle, kUpdateFlags));
        auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(handle);
        EXPECT_EQ(_KepOlviMacIdFromSharedMacType(board.MacType), KepGetMacType(handle));
        KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
        ASSERT_NE(nullptr, interface);
        fumo_hw *hw = &interface->Hw;
        EXPECT_EQ(board.MacType, hw->mac.type);
        EXPECT_EQ(board.NvmType, hw->nvm.type);
        // The simulated part keeps the device ID in word 0x0D.
        uint16_t word = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(handle, 0x0D, &word));
        EXPECT_EQ(board.DeviceId, word);

        // The generation's whole parameter set-up over the adapter's own
        // register route, as a transmit/receive open runs it. The Q13
        // generation's PHY part looks for its m88 PHY whatever the media:
        // on its fiber and SerDes boards nobody answers.
        EXPECT_EQ(board.SetupStatus, fumo_setup_init_funcs(hw, true));
        EXPECT_EQ(board.PhyId, hw->phy.id);
        const uint32_t media = board.PhyId != 0        ? FUMO_MEDIA_TYPE_COPPER
                               : board.Media[0] == 'f' ? FUMO_MEDIA_TYPE_FIBER
                                                       : FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        EXPECT_EQ(media, hw->phy.media_type);
        word = 0;
        EXPECT_EQ(FUMO_SUCCESS, fumo_read_nvm(hw, 0x0D, 1, &word));
        EXPECT_EQ(board.DeviceId, word);

        ASSERT_NE(nullptr, adapter->FunctionTable.ReleaseAdapter);
        EXPECT_EQ(KEP_SUCCESS, adapter->FunctionTable.ReleaseAdapter(handle));
        EXPECT_EQ(nullptr, adapter->AdapterInterface);
        EXPECT_EQ(KEP_SUCCESS, KepReleaseAdapter(handle));
    }
}

} // namespace
