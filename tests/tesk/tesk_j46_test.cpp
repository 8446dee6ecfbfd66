// The J46 generation's own operations against the fake register file: the
// shadow-RAM size from EEC, the commit of the shadow RAM to flash with its
// waits and the second start of the first revision, the LED blinking, the
// thermal sensor, the physical layers from the PHY, and what the J46
// initializer leaves to the later generations.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "debug_capture.h"
#include "tesk_J46.h"
#include "tesk_api.h"
#include "tesk_common.h"
#include "tesk_eeprom.h"
#include "tesk_fake_device.h"
#include "tesk_fake_shadow_ram.h"

namespace {

constexpr uint16_t kJ23 = 0x10FB;
constexpr uint16_t kJ46 = 0x1528;
constexpr uint16_t kJ46Fpga = 0xF0C2;
constexpr uint16_t kJ47 = 0x1563;
constexpr uint16_t kJ47EM_x = 0x15AD;
constexpr uint16_t kJ63 = 0x57AE;

bool Contains(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

TEST(TeskJ46EepromParams, SizeFromTheEecSizeCode)
{
    struct Case {
        const char *Name;
        uint32_t Code;
        uint16_t Expected;
    };
    const Case cases[] = {
        {"code 8", 8, 0x4000},
        {"code 0", 0, 64},
        {"code 9", 9, 0x8000},
        {"code 10 does not fit", 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(TESK_DEBUG_MESSAGE);
        TeskFakeDevice d(kJ46);
        // Other EEC bits do not change the size.
        d.SetReg(d.Hw()->reg_values->eec, (c.Code << TESK_EEC_SIZE_SHIFT) | TESK_EEC_PRES | TESK_EEC_FLUDONE);
        ASSERT_EQ(TESK_SUCCESS, tesk_init_eeprom_params(d.Hw()));
        EXPECT_EQ(TESK_EEPROM_TYPE_FLASH, d.Hw()->eeprom.type);
        EXPECT_EQ(TESK_EEPROM_SEMAPHORE_DELAY_MS, d.Hw()->eeprom.semaphore_delay);
        EXPECT_EQ(c.Expected, d.Hw()->eeprom.word_size);
        EXPECT_TRUE(Contains(capture.Text(), "tesk_init_eeprom_params_J46: Eeprom params: type = 2, size = " +
                                                 std::to_string(c.Expected) + "\n"))
            << capture.Text();
    }

    // A type already known keeps the parameters it has.
    TeskFakeDevice d(kJ46);
    d.Hw()->eeprom.type = TESK_EEPROM_TYPE_SPI;
    d.Hw()->eeprom.word_size = 0x200;
    d.SetReg(d.Hw()->reg_values->eec, 8u << TESK_EEC_SIZE_SHIFT);
    ASSERT_EQ(TESK_SUCCESS, tesk_init_eeprom_params(d.Hw()));
    EXPECT_EQ(TESK_EEPROM_TYPE_SPI, d.Hw()->eeprom.type);
    EXPECT_EQ(0x200, d.Hw()->eeprom.word_size);
}

TEST(TeskJ46FlashUpdate, StartsWaitsAndRestartsOnTheFirstRevision)
{
    struct Case {
        const char *Name;
        uint16_t DeviceId;
        uint8_t Revision;
        bool Sector1Valid;
        bool DoneAtStart; // no update is running when the commit begins
        bool Stuck;       // a started update never finishes
        int32_t Expected;
        uint32_t Starts;
        uint64_t MinMs, MaxMs;
        std::vector<const char *> Lines;
    };
    const Case cases[] = {
        {"revision 1", kJ46, 1, true, true, false, TESK_SUCCESS, 1, 0, 0,
         {"tesk_update_flash_J46: Flash update complete\n"}},
        {"revision 0, sector 1 valid", kJ46, 0, true, true, false, TESK_SUCCESS, 2, 0, 0,
         {"tesk_update_flash_J46: Flash update complete\n"}},
        {"revision 0, sector 0 valid", kJ46, 0, false, true, false, TESK_SUCCESS, 1, 0, 0, {}},
        {"a J47 of revision 0 is not a first-revision J46", kJ47, 0, true, true, false, TESK_SUCCESS, 1, 0, 0, {}},
        // 20,000 polls 5 ms apart, before anything is started.
        {"an update is already running", kJ46, 1, false, false, false, TESK_ERR_EEPROM, 0, 100000, 100001,
         {"tesk_poll_flash_update_done_J46: Flash update status polling timed out\n",
          "tesk_update_flash_J46: Flash update time out\n"}},
        {"the started update never finishes", kJ46, 1, false, true, true, TESK_ERR_EEPROM, 1, 100000, 100001,
         {"tesk_update_flash_J46: Flash update time out\n"}},
        // The emulated platform polls 150 ms apart.
        {"FPGA platform", kJ46Fpga, 1, false, false, false, TESK_ERR_EEPROM, 0, 3000000, 3000001, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(TESK_DEBUG_MESSAGE);
        TeskFakeDevice d(c.DeviceId);
        TeskFakeShadowRam ram(d, 0x4000);
        d.Hw()->revision_id = c.Revision;
        const uint32_t eec_reg = d.Hw()->reg_values->eec;
        uint32_t eec = 8u << TESK_EEC_SIZE_SHIFT;
        eec |= c.Sector1Valid ? TESK_EEC_SEC1VAL : 0;
        eec |= c.DoneAtStart ? TESK_EEC_FLUDONE : 0;
        d.SetReg(eec_reg, eec);
        ram.FlashStuck = c.Stuck;
        const uint64_t start = d.ElapsedMs();
        EXPECT_EQ(c.Expected, tesk_update_flash_J46(d.Hw()));
        EXPECT_EQ(c.Starts, ram.FlashUpdates);
        EXPECT_GE(d.ElapsedMs() - start, c.MinMs);
        EXPECT_LE(d.ElapsedMs() - start, c.MaxMs);
        // Every start kept the other EEC bits.
        for (uint32_t value : d.WritesTo(eec_reg)) {
            EXPECT_EQ(eec & TESK_EEC_SIZE, value & TESK_EEC_SIZE);
        }
        for (const char *line : c.Lines) {
            EXPECT_TRUE(Contains(capture.Text(), line)) << line;
        }
        if (c.Expected == TESK_SUCCESS) {
            EXPECT_FALSE(Contains(capture.Text(), "time out"));
        }
    }
}

TEST(TeskJ46Leds, BlinkStartAndStop)
{
    struct Case {
        const char *Name;
        uint32_t Index;
        bool Start;
        bool LinkUp;
        int32_t Expected;
        uint32_t LedctlAfter; // 0: LEDCTL not written
        bool MaccWritten;
        uint32_t MaccAfter;
    };
    // Modes 3, 4, 5 and 6 on LEDs 0 to 3; MACC with an unrelated bit 4.
    constexpr uint32_t kLedctl = 0x06050403;
    constexpr uint32_t kMacc = 0x10;
    const Case cases[] = {
        {"start LED 1, link down", 1, true, false, TESK_SUCCESS, 0x06058003, true, kMacc | 0x70001},
        {"start LED 3, link up", 3, true, true, TESK_SUCCESS, 0x80050403, false, kMacc},
        {"start LED 0, link down", 0, true, false, TESK_SUCCESS, 0x06050480, true, kMacc | 0x70001},
        {"stop LED 2", 2, false, false, TESK_SUCCESS, 0x06040403, true, kMacc},
        {"start LED 4", 4, true, false, TESK_ERR_PARAM, 0, false, kMacc},
        {"stop LED 4", 4, false, false, TESK_ERR_PARAM, 0, false, kMacc | 0x70001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(kJ46);
        d.SetReg(TESK_LEDCTL, kLedctl | (c.Start || c.Index > 3 ? 0 : (0x80u << (8 * c.Index))));
        d.SetReg(TESK_MACC, c.Start ? kMacc : (kMacc | 0x70001));
        if (c.LinkUp) {
            d.Hw()->mac.ops.check_link = [](tesk_hw *, uint32_t *speed, bool *link_up, bool) {
                *speed = TESK_LINK_SPEED_10GB_FULL;
                *link_up = true;
                return int32_t{TESK_SUCCESS};
            };
        }
        EXPECT_EQ(c.Expected, c.Start ? tesk_blink_led_start(d.Hw(), c.Index) : tesk_blink_led_stop(d.Hw(), c.Index));
        if (c.LedctlAfter == 0) {
            EXPECT_TRUE(d.WritesTo(TESK_LEDCTL).empty());
        } else {
            EXPECT_EQ(c.LedctlAfter, d.Reg(TESK_LEDCTL));
        }
        EXPECT_EQ(c.MaccWritten, !d.WritesTo(TESK_MACC).empty());
        EXPECT_EQ(c.MaccAfter, d.Reg(TESK_MACC));
    }
}

// The PHY registers a test gives; a register not listed fails to read.
std::map<std::pair<uint32_t, uint32_t>, uint16_t> g_phy;
std::vector<std::pair<uint32_t, uint32_t>> g_phy_reads;

int32_t FakePhyRead(tesk_hw *, uint32_t reg, uint32_t device, uint16_t *data)
{
    g_phy_reads.emplace_back(reg, device);
    auto it = g_phy.find({reg, device});
    if (it == g_phy.end()) {
        return TESK_ERR_PHY;
    }
    *data = it->second;
    return TESK_SUCCESS;
}

void UseFakePhy(tesk_hw *hw, std::map<std::pair<uint32_t, uint32_t>, uint16_t> registers)
{
    g_phy = std::move(registers);
    g_phy_reads.clear();
    hw->phy.id = 1; // identified
    hw->phy.ops.read_reg = FakePhyRead;
}

TEST(TeskJ46Thermal, SensorDataAndThresholds)
{
    struct Case {
        const char *Name;
        uint16_t DeviceId;
        bool Port1;
        bool SensorEnabled;
        std::map<std::pair<uint32_t, uint32_t>, uint16_t> Phy;
        int32_t DataStatus;
        uint8_t Temp;
        int32_t ThreshStatus;
        tesk_thermal_diode_data Sensor0;
    };
    const std::map<std::pair<uint32_t, uint32_t>, uint16_t> all = {
        {{0xC820, 0x1E}, 0x4B17}, {{0xC421, 0x1E}, 0x5A12}, {{0xC423, 0x1E}, 0x6E99}};
    const Case cases[] = {
        {"port 0", kJ46, false, true, all, TESK_SUCCESS, 0x4B, TESK_SUCCESS, {1, 0x4B, 0x5A, 0x6E}},
        {"port 1", kJ46, true, true, all, TESK_NOT_IMPLEMENTED, 0, TESK_NOT_IMPLEMENTED, {7, 7, 7, 7}},
        {"below J46", kJ23, false, true, all, TESK_NOT_IMPLEMENTED, 0, TESK_NOT_IMPLEMENTED, {7, 7, 7, 7}},
        {"firmware reports no sensor", kJ46, false, false, all, TESK_ERR_NOT_SUPPORTED, 0, TESK_ERR_NOT_SUPPORTED,
         {7, 7, 7, 7}},
        {"maximum threshold unreadable", kJ46, false, true, {{{0xC820, 0x1E}, 0x2200}, {{0xC421, 0x1E}, 0x5A12}},
         TESK_SUCCESS, 0x22, TESK_ERR_PHY, {0, 0x22, 0, 0}},
        {"temperature unreadable", kJ46, false, true, {}, TESK_ERR_PHY, 0, TESK_ERR_PHY, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(c.DeviceId);
        d.SetReg(TESK_STATUS_REGISTER, c.Port1 ? TESK_STATUS_LAN_ID_1 : 0);
        d.Hw()->mac.thermal_sensor_enabled = c.SensorEnabled;
        UseFakePhy(d.Hw(), c.Phy);
        // Stale entries, which a successful threshold read replaces.
        for (tesk_thermal_diode_data &sensor : d.Hw()->mac.thermal_sensor_data.sensor) {
            sensor = {7, 7, 7, 7};
        }
        EXPECT_EQ(c.DataStatus, tesk_get_thermal_sensor_data_J46(d.Hw()));
        if (c.DataStatus == TESK_SUCCESS) {
            EXPECT_EQ(c.Temp, d.Hw()->mac.thermal_sensor_data.sensor[0].temp);
        } else {
            EXPECT_EQ(7, d.Hw()->mac.thermal_sensor_data.sensor[0].temp);
        }
        const uint8_t temp = d.Hw()->mac.thermal_sensor_data.sensor[0].temp;
        EXPECT_EQ(c.ThreshStatus, tesk_init_thermal_sensor_thresh_J46(d.Hw()));
        const tesk_thermal_diode_data &s0 = d.Hw()->mac.thermal_sensor_data.sensor[0];
        EXPECT_EQ(c.Sensor0.location, s0.location);
        EXPECT_EQ(c.Sensor0.caution_thresh, s0.caution_thresh);
        EXPECT_EQ(c.Sensor0.max_op_thresh, s0.max_op_thresh);
        // The thresholds clear every entry first, the reading included.
        const bool cleared = c.ThreshStatus != TESK_NOT_IMPLEMENTED && c.ThreshStatus != TESK_ERR_NOT_SUPPORTED;
        EXPECT_EQ(cleared ? 0 : temp, s0.temp);
        EXPECT_EQ(cleared ? 0 : 7, d.Hw()->mac.thermal_sensor_data.sensor[2].location);
        if (!cleared) {
            EXPECT_TRUE(g_phy_reads.empty());
        }
    }
}

TEST(TeskJ46PhysicalLayer, FromThePhyExtendedAbilities)
{
    struct Case {
        const char *Name;
        bool Readable;
        uint16_t Ability;
        uint64_t Expected;
    };
    const Case cases[] = {
        {"10GBASE-T", true, 0x0004, TESK_PHYSICAL_LAYER_10GBASE_T},
        {"1000BASE-T", true, 0x0020, TESK_PHYSICAL_LAYER_1000BASE_T},
        {"100BASE-TX", true, 0x0080, TESK_PHYSICAL_LAYER_100BASE_TX},
        {"all three and unrelated bits", true, 0xFFFF, 0x7},
        {"none", true, 0x0000, 0},
        {"unreadable", false, 0xFFFF, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(kJ46);
        std::map<std::pair<uint32_t, uint32_t>, uint16_t> phy;
        if (c.Readable) {
            phy[{0xB, 0x1}] = c.Ability;
        }
        UseFakePhy(d.Hw(), phy);
        EXPECT_EQ(c.Expected, tesk_get_supported_physical_layer(d.Hw()));
        ASSERT_EQ(1u, g_phy_reads.size());
        EXPECT_EQ(std::make_pair(0xBu, 0x1u), g_phy_reads[0]);
    }
}

TEST(TeskJ46Operations, WhatEachGenerationKeepsOfTheJ46Set)
{
    struct Case {
        const char *Name;
        uint16_t DeviceId;
        uint32_t Media;        // what get_media_type answers
        bool SetupLink;        // the J46 MAC link set-up is installed
        bool Thermal;          // the thermal operations are installed
        int32_t ReadEeprom;    // of an empty shadow RAM road: NOT_IMPLEMENTED when no read is installed
    };
    const Case cases[] = {
        {"J46", kJ46, TESK_MEDIA_TYPE_COPPER, true, true, 0},
        {"J46 on the FPGA platform", kJ46Fpga, TESK_MEDIA_TYPE_COPPER, false, true, 0},
        {"J47, copper like J46", kJ47, TESK_MEDIA_TYPE_COPPER, true, true, 0},
        {"J47EM_x answers with its own routines", kJ47EM_x, 0, false, false, 0},
        {"J63 has its own shadow-RAM road", kJ63, 0, false, false, TESK_NOT_IMPLEMENTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(c.DeviceId);
        ASSERT_EQ(TESK_SUCCESS, d.InitStatus());
        tesk_hw *hw = d.Hw();
        EXPECT_EQ(c.Media, tesk_get_media_type(hw));
        EXPECT_EQ(c.SetupLink, hw->mac.ops.setup_link == tesk_setup_mac_link_J46);
        EXPECT_EQ(c.Thermal, hw->mac.ops.get_thermal_sensor_data != nullptr);
        EXPECT_EQ(c.Thermal, hw->mac.ops.init_thermal_sensor_thresh != nullptr);
        EXPECT_EQ(c.ReadEeprom == TESK_NOT_IMPLEMENTED, hw->eeprom.ops.init_params == nullptr);
        // The J46 limits hold for every generation built on it.
        EXPECT_EQ(128u, hw->mac.mcft_size);
        EXPECT_EQ(128u, hw->mac.vft_size);
        EXPECT_EQ(128u, hw->mac.num_rar_entries);
        EXPECT_EQ(1u, hw->mac.rar_highwater);
        EXPECT_EQ(384u, hw->mac.rx_pb_size);
        EXPECT_EQ(128u, tesk_get_num_of_tx_queues(hw));
        EXPECT_EQ(128u, tesk_get_num_of_rx_queues(hw));
        EXPECT_EQ(nullptr, hw->phy.ops.reset);
    }
}

TEST(TeskJ46Operations, ManageabilityFirmwareFromTheFirmwareMode)
{
    struct Case {
        const char *Name;
        uint16_t DeviceId;
        uint32_t Fwsm;
        bool Expected;
    };
    const Case cases[] = {
        {"no firmware mode", kJ46, 0x0, false},
        {"only bit 0", kJ46, 0x1, false},
        {"mode 1", kJ46, 0x2, true},
        {"mode 7", kJ46, 0xE, true},
        {"other bits only", kJ46, 0xFFF0, false},
        // The embedded MACs never report it.
        {"J47EM_x", kJ47EM_x, 0xE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(c.DeviceId);
        d.SetReg(d.Hw()->reg_values->fwsm, c.Fwsm);
        ASSERT_EQ(TESK_SUCCESS, tesk_init_shared_code(d.Hw()));
        EXPECT_EQ(c.Expected, d.Hw()->mac.fw_manageability_present);
    }
}

} // namespace
