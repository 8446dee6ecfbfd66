// The J46 generation's own operations against the fake register file: the
// shadow-RAM size from EEC, the commit of the shadow RAM to flash with its
// waits and the second start of the first revision, the LED blinking, the
// thermal sensor, the physical layers from the PHY, and what the J46
// initializer leaves to the later generations.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "tesk_J46.h"
#include "tesk_api.h"
#include "tesk_common.h"
#include "tesk_eeprom.h"
#include "tesk_fake_device.h"
#include "tesk_fake_shadow_ram.h"
#include "tesk_nvm_blocks.h"
#include "tesk_semaphore.h"

namespace {

// The device ID handed to TeskFakeDevice selects the generation under test, so a case switches
// generation by changing its ID alone; kJ46Fpga is the J46 on the emulated platform, whose polling
// interval and link set-up differ.
constexpr uint16_t kJ23 = 0x10FB;
constexpr uint16_t kJ46 = 0x1528;
constexpr uint16_t kJ46Fpga = 0xF0C2;
constexpr uint16_t kJ47 = 0x1563;
constexpr uint16_t kJ47EM_x = 0x15AD;
constexpr uint16_t kJ63 = 0x57AE;

bool Contains(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

TEST(TeskJ46EepromParams, SizeFromTheEecSizeCode)
{
    // The word count is 1 << (Code + 6): code 0 gives 64, code 8 gives 0x4000 and code 9 gives
    // 0x8000. Code 10 would give 0x10000, which a 16-bit word_size cannot hold, so 0 is left.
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
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        TeskFakeDevice d(kJ46);
        // Other EEC bits do not change the size.
        d.SetReg(d.Hw()->reg_values->eec, (c.Code << TESK_EEC_SIZE_SHIFT) | TESK_EEC_PRES | TESK_EEC_FLUDONE);
        ASSERT_EQ(TESK_SUCCESS, tesk_init_eeprom_params(d.Hw()));
        EXPECT_EQ(TESK_EEPROM_TYPE_FLASH, d.Hw()->eeprom.type);
        EXPECT_EQ(TESK_EEPROM_SEMAPHORE_DELAY_MS, d.Hw()->eeprom.semaphore_delay);
        EXPECT_EQ(c.Expected, d.Hw()->eeprom.word_size);
        // The logged size is the value after narrowing to 16 bits, so the code 10 case must print
        // "size = 0", not 65536.
        EXPECT_TRUE(Contains(capture.Text(), "tesk_init_eeprom_params_J46: Eeprom params: type = 2, size = " +
                                                 std::to_string(c.Expected) + "\n"))
            << capture.Text();
    }

    // A type already known keeps the parameters it has.
    TeskFakeDevice d(kJ46);
    // The preset type must make the initializer return before it looks at EEC. Size code 8 would
    // give 0x4000 words, so a word_size still at 0x200 proves that the register was not used.
    d.Hw()->eeprom.type = TESK_EEPROM_TYPE_SPI;
    d.Hw()->eeprom.word_size = 0x200;
    d.SetReg(d.Hw()->reg_values->eec, 8u << TESK_EEC_SIZE_SHIFT);
    ASSERT_EQ(TESK_SUCCESS, tesk_init_eeprom_params(d.Hw()));
    EXPECT_EQ(TESK_EEPROM_TYPE_SPI, d.Hw()->eeprom.type);
    EXPECT_EQ(0x200, d.Hw()->eeprom.word_size);
}

TEST(TeskJ46FlashUpdate, StartsWaitsAndRestartsOnTheFirstRevision)
{
    // Starts counts the updates the fake flash was asked to run, and MinMs and MaxMs bound the
    // time the call spends waiting on the device's clock. Lines holds text that must appear in the
    // log; an empty list asks for none.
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
    // A second start needs three things together: a J46, revision 0 and sector 1 valid. The
    // neighbouring rows change one of them at a time and expect a single start. The timeout rows
    // differ in where the wait fails: before the start (0 starts) or after it (1 start).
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
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        TeskFakeDevice d(c.DeviceId);
        TeskFakeShadowRam ram(d, 0x4000);
        d.Hw()->revision_id = c.Revision;
        const uint32_t eec_reg = d.Hw()->reg_values->eec;
        // Size code 8 describes the same 0x4000 words the fake shadow RAM is built with. The code
        // also serves as the marker the write check below looks for, so it has to be nonzero.
        uint32_t eec = 8u << TESK_EEC_SIZE_SHIFT;
        eec |= c.Sector1Valid ? TESK_EEC_SEC1VAL : 0;
        eec |= c.DoneAtStart ? TESK_EEC_FLUDONE : 0;
        d.SetReg(eec_reg, eec);
        // FlashStuck acts only on an update that has been started. An update already running at
        // entry is modelled by leaving TESK_EEC_FLUDONE clear instead.
        ram.FlashStuck = c.Stuck;
        // The wait is measured as a difference, so time spent while the device was set up does not
        // count towards the limits.
        const uint64_t start = d.ElapsedMs();
        EXPECT_EQ(c.Expected, tesk_update_flash_J46(d.Hw()));
        EXPECT_EQ(c.Starts, ram.FlashUpdates);
        EXPECT_GE(d.ElapsedMs() - start, c.MinMs);
        EXPECT_LE(d.ElapsedMs() - start, c.MaxMs);
        // Every start kept the other EEC bits.
        for (uint32_t value : d.WritesTo(eec_reg)) {
            // The start has to be a read-modify-write of EEC. Writing the start bit alone would
            // clear the size code, and a later size lookup would then find code 0, which means 64
            // words.
            EXPECT_EQ(eec & TESK_EEC_SIZE, value & TESK_EEC_SIZE);
        }
        for (const char *line : c.Lines) {
            EXPECT_TRUE(Contains(capture.Text(), line)) << line;
        }
        // This also covers the successful rows that list no expected lines: success must never
        // come with a logged timeout.
        if (c.Expected == TESK_SUCCESS) {
            EXPECT_FALSE(Contains(capture.Text(), "time out"));
        }
    }
}

TEST(TeskJ46Leds, BlinkStartAndStop)
{
    // Each LED owns one byte of LEDCTL, LED 0 the lowest. Starting replaces that byte's mode with
    // the blink bit 0x80; stopping clears the blink bit and sets mode 4. The link is forced up
    // through MACC only when it is down, and stopping takes the force bits away again.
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
    // Bit 4 stands for settings the LED code does not own. Forcing the link turns 0x10 into
    // 0x70011 and stopping brings it back to 0x10, so a plain overwrite of MACC would be noticed.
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
        // A stop case begins with its LED already blinking: for LED 2, 0x06050403 becomes
        // 0x06850403, and the stop must leave 0x06040403. The index test keeps LED 4 from shifting
        // a 32-bit value by 32, which C++ leaves undefined.
        d.SetReg(TESK_LEDCTL, kLedctl | (c.Start || c.Index > 3 ? 0 : (0x80u << (8 * c.Index))));
        // A stop case begins with the link forced up, so the row that stops LED 4 can show that a
        // rejected index leaves the force bits in place.
        d.SetReg(TESK_MACC, c.Start ? kMacc : (kMacc | 0x70001));
        if (c.LinkUp) {
            // The replacement goes in after the device is built, since construction installs the
            // generation's own operations.
            d.Hw()->mac.ops.check_link = [](tesk_hw *, uint32_t *speed, bool *link_up, bool) {
                *speed = TESK_LINK_SPEED_10GB_FULL;
                *link_up = true;
                // The braces give the lambda the return type int32_t whatever type TESK_SUCCESS
                // has, so that it matches the operation's signature.
                return int32_t{TESK_SUCCESS};
            };
        }
        EXPECT_EQ(c.Expected, c.Start ? tesk_blink_led_start(d.Hw(), c.Index) : tesk_blink_led_stop(d.Hw(), c.Index));
        // A rejected index must be caught before any register is touched. Comparing the register's
        // value would not show that, because writing back the same value would pass, so the write
        // log is checked instead.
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
// Reads are recorded in call order, failed ones included. The state is global because FakePhyRead
// has the fixed signature of a PHY operation and gets no test object to keep it in.
std::vector<std::pair<uint32_t, uint32_t>> g_phy_reads;

// The read is logged before the lookup, so a test can count attempts on unlisted registers too. On
// failure *data is left untouched, which means the caller must look at the status before it uses
// the value.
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

// Call this once the device exists, since it overwrites operations that construction installed. It
// also empties the read log, so reads seen afterwards belong to the current case.
void UseFakePhy(tesk_hw *hw, std::map<std::pair<uint32_t, uint32_t>, uint16_t> registers)
{
    g_phy = std::move(registers);
    g_phy_reads.clear();
    hw->phy.id = 1; // identified
    hw->phy.ops.read_reg = FakePhyRead;
}

TEST(TeskJ46Thermal, SensorDataAndThresholds)
{
    // Every row runs two calls in sequence: the temperature read, checked by DataStatus and Temp,
    // then the threshold set-up, checked by ThreshStatus and Sensor0. The second starts from
    // whatever the first left in the sensor table.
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
    // The value sits in the high byte of each register: 0x4B17 gives temperature 0x4B, 0x5A12
    // gives caution threshold 0x5A and 0x6E99 gives maximum 0x6E. The nonzero low bytes would
    // expose code that takes the wrong half.
    const std::map<std::pair<uint32_t, uint32_t>, uint16_t> all = {
        {{0xC820, 0x1E}, 0x4B17}, {{0xC421, 0x1E}, 0x5A12}, {{0xC423, 0x1E}, 0x6E99}};
    // When the maximum threshold cannot be read, the caution threshold stays 0 although its
    // register 0xC421 is readable. Both thresholds are stored only after both reads have
    // succeeded, so a half-filled entry is never left behind.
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
        // An empty register map, as in the row with the unreadable temperature, makes every PHY
        // read fail with TESK_ERR_PHY.
        UseFakePhy(d.Hw(), c.Phy);
        // Stale entries, which a successful threshold read replaces.
        for (tesk_thermal_diode_data &sensor : d.Hw()->mac.thermal_sensor_data.sensor) {
            sensor = {7, 7, 7, 7};
        }
        EXPECT_EQ(c.DataStatus, tesk_get_thermal_sensor_data_J46(d.Hw()));
        if (c.DataStatus == TESK_SUCCESS) {
            EXPECT_EQ(c.Temp, d.Hw()->mac.thermal_sensor_data.sensor[0].temp);
        } else {
            // A failed read must keep the earlier reading, here the stale 7, and not store a zero
            // that would look like a real temperature.
            EXPECT_EQ(7, d.Hw()->mac.thermal_sensor_data.sensor[0].temp);
        }
        // Copied by value before the threshold call, because that call may clear the entry the
        // reading lives in.
        const uint8_t temp = d.Hw()->mac.thermal_sensor_data.sensor[0].temp;
        EXPECT_EQ(c.ThreshStatus, tesk_init_thermal_sensor_thresh_J46(d.Hw()));
        const tesk_thermal_diode_data &s0 = d.Hw()->mac.thermal_sensor_data.sensor[0];
        EXPECT_EQ(c.Sensor0.location, s0.location);
        EXPECT_EQ(c.Sensor0.caution_thresh, s0.caution_thresh);
        EXPECT_EQ(c.Sensor0.max_op_thresh, s0.max_op_thresh);
        // The thresholds clear every entry first, the reading included.
        const bool cleared = c.ThreshStatus != TESK_NOT_IMPLEMENTED && c.ThreshStatus != TESK_ERR_NOT_SUPPORTED;
        EXPECT_EQ(cleared ? 0 : temp, s0.temp);
        // Entry 2 is never filled by these operations; it shows that the clearing runs over the
        // table beyond the entry that is used.
        EXPECT_EQ(cleared ? 0 : 7, d.Hw()->mac.thermal_sensor_data.sensor[2].location);
        if (!cleared) {
            // The log spans both calls, so neither the temperature read nor the threshold set-up
            // may touch the PHY on the wrong port, below J46 or without a sensor.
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
    // Three ability bits map to three layer flags: 0x0004, 0x0020 and 0x0080. With 0xFFFF the
    // result is 0x7, so the unrelated bits add nothing. An unreadable register gives 0, the same
    // answer as no abilities.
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
            // When the case is unreadable the register is left out of the map, which makes
            // FakePhyRead fail; the case's Ability value is then not used.
            phy[{0xB, 0x1}] = c.Ability;
        }
        UseFakePhy(d.Hw(), phy);
        EXPECT_EQ(c.Expected, tesk_get_supported_physical_layer(d.Hw()));
        // The answer takes exactly one PHY read, and a failed read is not retried.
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
        bool Reset;            // the J46 MAC reset and link capabilities are installed
        bool Start;            // the J46 start is installed
    };
    // The rows show how later generations start from the J46 set and replace parts of it. The FPGA
    // platform loses only the link set-up, J47 keeps everything, J47EM_x keeps the start but not
    // the reset, and J63 keeps none of the J46 routines compared here.
    const Case cases[] = {
        {"J46", kJ46, TESK_MEDIA_TYPE_COPPER, true, true, 0, true, true},
        {"J46 on the FPGA platform", kJ46Fpga, TESK_MEDIA_TYPE_COPPER, false, true, 0, true, true},
        {"J47, copper like J46", kJ47, TESK_MEDIA_TYPE_COPPER, true, true, 0, true, true},
        // Its own media answer (a copper board); the J46 link set-up stays
        // until its PHY initializer picks the media's own.
        {"J47EM_x answers with its own routines", kJ47EM_x, TESK_MEDIA_TYPE_COPPER, true, false, 0, false, true},
        {"J63 has its own shadow-RAM road (tesk_j63_nvm_sr_test.cpp)", kJ63, 0, false, false, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskFakeDevice d(c.DeviceId);
        // The operation pointers mean something only after a successful initialization. A failing
        // ASSERT leaves the whole test, so the rows after it are not run.
        ASSERT_EQ(TESK_SUCCESS, d.InitStatus());
        tesk_hw *hw = d.Hw();
        EXPECT_EQ(c.Media, tesk_get_media_type(hw));
        // Function addresses are compared instead of results, since another generation's routine
        // could return the same status and hide that the wrong one is installed.
        EXPECT_EQ(c.SetupLink, hw->mac.ops.setup_link == tesk_setup_mac_link_J46);
        EXPECT_EQ(c.Thermal, hw->mac.ops.get_thermal_sensor_data != nullptr);
        EXPECT_EQ(c.Thermal, hw->mac.ops.init_thermal_sensor_thresh != nullptr);
        EXPECT_EQ(c.Reset, hw->mac.ops.reset_hw == tesk_reset_hw_J46);
        EXPECT_EQ(c.Reset, hw->mac.ops.get_link_capabilities == tesk_get_link_capabilities_J46);
        EXPECT_EQ(c.Start, hw->mac.ops.start_hw == tesk_start_hw_J46);
        // Both sides are truth values: a row whose ReadEeprom is 0 demands that the pointer be
        // set, while NOT_IMPLEMENTED would demand a null one.
        EXPECT_EQ(c.ReadEeprom == TESK_NOT_IMPLEMENTED, hw->eeprom.ops.init_params == nullptr);
        EXPECT_EQ(c.ReadEeprom == TESK_NOT_IMPLEMENTED, hw->eeprom.ops.read == nullptr);
        EXPECT_EQ(c.ReadEeprom == TESK_NOT_IMPLEMENTED, hw->eeprom.ops.calc_checksum == nullptr);
        EXPECT_NE(nullptr, hw->eeprom.ops.get_protected_blocks);
        // The J46 limits hold for every generation built on it.
        EXPECT_EQ(128u, hw->mac.mcft_size);
        EXPECT_EQ(128u, hw->mac.vft_size);
        EXPECT_EQ(128u, hw->mac.num_rar_entries);
        EXPECT_EQ(1u, hw->mac.rar_highwater);
        EXPECT_EQ(384u, hw->mac.rx_pb_size);
        EXPECT_EQ(128u, tesk_get_num_of_tx_queues(hw));
        EXPECT_EQ(128u, tesk_get_num_of_rx_queues(hw));
        // The J46 set installs no PHY reset, and none of the generations in the table adds one
        // during initialization, so code that resets the PHY has to allow for a null pointer.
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
    // The firmware mode is bits 1 to 3 of FWSM, mask 0xE: 0x2 is mode 1 and 0xE is mode 7. Bit 0
    // and the bits from 4 up are outside it, so 0x1 and 0xFFF0 both count as mode 0.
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
        // FWSM is evaluated during initialization and the result is kept in the mac structure. The
        // register therefore has to be set first, and the initialization run after it.
        ASSERT_EQ(TESK_SUCCESS, tesk_init_shared_code(d.Hw()));
        EXPECT_EQ(c.Expected, d.Hw()->mac.fw_manageability_present);
    }
}

// A J46 with a 0x4000-word shadow RAM of distinct words (word i = 0x2000 + i).
struct J46 {
    // Device has to stay declared before Ram: members are constructed in declaration order, and
    // Ram is built on Device.
    TeskFakeDevice Device;
    TeskFakeShadowRam Ram;
    explicit J46(uint16_t DeviceId = kJ46) : Device(DeviceId), Ram(Device, 0x4000)
    {
        // Size code 8 matches the 0x4000 words of Ram. TESK_EEC_FLUDONE says that no flash update
        // is running, without which a commit would spend its whole wait and fail before it starts
        // anything.
        Device.SetReg(Device.Hw()->reg_values->eec, (8u << TESK_EEC_SIZE_SHIFT) | TESK_EEC_FLUDONE);
        Ram.FillCounting(0x2000);
    }
    tesk_hw *Hw() { return Device.Hw(); }
};

TEST(TeskJ46ShadowRam, WordsMoveUnderTheNvmResource)
{
    // Accesses counts words, not calls, so a three-word buffer call must show three accesses, each
    // made with the NVM bit held.
    struct Case {
        const char *Name;
        std::function<int32_t(tesk_hw *)> Call;
        std::vector<std::pair<uint32_t, uint16_t>> WordsAfter;
        size_t Accesses;
    };
    // These are static so that the lambdas can use them without a capture and so that the values
    // are still there for the checks after the loop.
    static uint16_t read_word;
    static uint16_t read_words[3];
    static uint16_t write_words[3] = {0xA1, 0xA2, 0xA3};
    // The buffer read begins at 0x3FFD, so it ends exactly on the last word, 0x3FFF. The buffer
    // write also checks word 0x103, which must still hold 0x2103, to show that nothing is written
    // past the third word.
    const Case cases[] = {
        {"read a word", [](tesk_hw *hw) { return tesk_read_eeprom(hw, 0x123, &read_word); }, {}, 1},
        {"read three words", [](tesk_hw *hw) { return tesk_read_eeprom_buffer(hw, 0x3FFD, 3, read_words); }, {}, 3},
        {"write a word", [](tesk_hw *hw) { return tesk_write_eeprom(hw, 0x45, 0xBEEF); }, {{0x45, 0xBEEF}}, 1},
        {"write three words", [](tesk_hw *hw) { return tesk_write_eeprom_buffer(hw, 0x100, 3, write_words); },
         {{0x100, 0xA1}, {0x101, 0xA2}, {0x102, 0xA3}, {0x103, 0x2103}}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh device for each case keeps the words one case writes and the accesses it logs
        // out of the next.
        J46 d;
        EXPECT_EQ(TESK_SUCCESS, c.Call(d.Hw()));
        for (const auto &[at, value] : c.WordsAfter) {
            EXPECT_EQ(value, d.Ram.Words[at]) << "word " << at;
        }
        ASSERT_EQ(c.Accesses, d.Ram.SyncAtWordAccess.size());
        for (uint32_t sync : d.Ram.SyncAtWordAccess) {
            EXPECT_EQ(TESK_GSSR_EEP_SM, sync & TESK_GSSR_EEP_SM);
        }
        // The NVM bit must be released by the time the call returns, or the next user of the
        // shadow RAM would wait for it until its tries run out.
        EXPECT_EQ(0u, d.Device.Sync() & TESK_GSSR_EEP_SM);
    }
    // Word i holds 0x2000 + i, so a value names its own address: 0x123 reads 0x2123, 0x3FFD reads
    // 0x5FFD and 0x3FFF reads 0x5FFF.
    EXPECT_EQ(0x2123, read_word);
    EXPECT_EQ(0x5FFD, read_words[0]);
    EXPECT_EQ(0x5FFF, read_words[2]);
}

TEST(TeskJ46ShadowRam, WhoHoldsTheNvmBit)
{
    // The lower limit proves that all tries were used up before the bit was overridden or the call
    // gave up; the upper one leaves 10 ms for other delays.
    struct Case {
        const char *Name;
        uint32_t HeldBits;
        int32_t Expected;
        uint64_t MinMs, MaxMs;
        size_t Accesses;
    };
    const Case cases[] = {
        // 200 tries 5 ms apart; firmware that holds its NVM bit that long
        // is taken to have stopped, and the read goes ahead.
        {"firmware bit 0x10 held for ever", 0x10, TESK_SUCCESS, 1000, 1010, 1},
        {"firmware bit 0x20 held for ever", 0x20, TESK_SUCCESS, 1000, 1010, 1},
        // Another software owner's bit is not overridden.
        {"software bit held for ever", TESK_GSSR_EEP_SM, TESK_ERR_SWFW_SYNC, 1000, 1010, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J46 d;
        // The bits are held before the read begins and never released, so the outcome depends only
        // on who the holder is.
        d.Device.HoldSyncBits(c.HeldBits, kHoldForever);
        uint16_t word = 0;
        EXPECT_EQ(c.Expected, tesk_read_eeprom(d.Hw(), 0x10, &word));
        EXPECT_GE(d.Device.ElapsedMs(), c.MinMs);
        EXPECT_LE(d.Device.ElapsedMs(), c.MaxMs);
        // When the semaphore is not obtained, the shadow RAM must not be touched at all, so no
        // access may be logged.
        EXPECT_EQ(c.Accesses, d.Ram.SyncAtWordAccess.size());
        if (c.Expected == TESK_SUCCESS) {
            EXPECT_EQ(0x2010, word);
        }
    }
}

// Shadow-RAM words 0-62 all 1, pointer words 3-14 zero, the rest 0.
void PlainWords(J46 &d)
{
    // Wipes the counting pattern of the constructor, whose pointer words would otherwise lead the
    // checksum into arbitrary sections.
    std::fill(d.Ram.Words.begin(), d.Ram.Words.end(), 0);
    // The loop stops before the checksum word. The zero pointer words neither add to the sum nor
    // lead to a section, so a test knows exactly what each word it sets contributes.
    for (uint32_t i = 0; i < TESK_EEPROM_CHECKSUM; i++) {
        d.Ram.Words[i] = (i >= TESK_J46_FIRST_POINTER && i <= TESK_J46_LAST_POINTER) ? 0 : 1;
    }
}
// Words 0-62 less the twelve pointer words.
constexpr uint16_t kPlainSumJ46 = 63 - 12;

TEST(TeskJ46Checksum, WordsAndSectionsCovered)
{
    struct Case {
        const char *Name;
        std::vector<std::pair<uint32_t, uint16_t>> Set;
        int32_t Extra; // what the covered words add beyond the plain words; or a status
    };
    // A marker for the row that expects a failed read. It is negative, while the real
    // contributions are zero or more, so the two cannot be confused.
    constexpr int32_t kFails = -1000000;
    // A pointer word always counts itself; its section adds only the words after the length word.
    // For pointer word 3 that is 0x100 + 5 + 6: the length 2 and the 0x40 behind the section stay
    // out. A section at 0x3FF0 of length 0x10 would reach 0x4000 and is skipped, while length 0xF
    // ends on 0x3FFF and counts.
    const Case cases[] = {
        {"plain words", {}, 0},
        {"word 62 counts, the checksum word does not", {{62, 0x101}, {63, 0x7777}}, 0x100},
        {"words 0-2 count", {{0, 0x11}, {2, 0x21}}, 0x10 + 0x20},
        {"section of pointer word 3", {{3, 0x100}, {0x100, 2}, {0x101, 5}, {0x102, 6}, {0x103, 0x40}}, 0x100 + 11},
        {"section of pointer word 14", {{14, 0x100}, {0x100, 1}, {0x101, 5}}, 0x100 + 5},
        {"a 300-word section", {{9, 0x1000}, {0x1000, 300}}, 0x1000 + 300 * 0},
        {"pointer word 0xFFFF", {{7, 0xFFFF}}, 0xFFFF},
        {"words 4 and 5 are never followed", {{4, 0x100}, {5, 0x100}, {0x100, 1}, {0x101, 9}}, 0x200},
        {"word 15 is not a pointer", {{15, 0x101}, {0x101, 1}, {0x102, 9}}, 0x100},
        {"pointer at the word size", {{8, 0x4000}}, 0x4000},
        {"length 0", {{8, 0x100}, {0x100, 0}, {0x101, 9}}, 0x100},
        {"length 0xFFFF", {{8, 0x100}, {0x100, 0xFFFF}}, 0x100},
        {"a section reaching the word size", {{8, 0x3FF0}, {0x3FF0, 0x10}, {0x3FFF, 9}}, 0x3FF0},
        {"a section ending at the last word", {{8, 0x3FF0}, {0x3FF0, 0xF}, {0x3FFF, 9}}, 0x3FF0 + 9},
        {"EERD never completes", {}, kFails},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        J46 d;
        PlainWords(d);
        for (const auto &[at, value] : c.Set) {
            d.Ram.Words[at] = value;
        }
        // The section is filled here because 300 entries would swamp the table. Each word is 3, so
        // the section adds 900 on top of its pointer 0x1000.
        if (std::string(c.Name) == "a 300-word section") {
            for (uint32_t i = 1; i <= 300; i++) {
                d.Ram.Words[0x1000 + i] = 3;
            }
        }
        d.Ram.EerdStuck = c.Extra == kFails;
        // One return value carries both outcomes: a checksum is 0 to 0xFFFF, and an error status
        // is negative. Callers have to test the sign before they narrow it to 16 bits.
        const int32_t result = tesk_calc_eeprom_checksum_J46(d.Hw());
        if (c.Extra == kFails) {
            EXPECT_EQ(TESK_ERR_EEPROM, result);
            EXPECT_TRUE(Contains(capture.Text(), "tesk_calc_eeprom_checksum_J46: EEPROM read failed\n"));
            continue;
        }
        const uint32_t extra = std::string(c.Name) == "a 300-word section" ? 0x1000 + 900 : c.Extra;
        // The checksum is what brings the covered words up to 0xBABA, modulo 0x10000. Plain words
        // give 0xBABA - 51 = 0xBA87; a pointer word of 0xFFFF subtracts 0xFFFF, which wraps to
        // 0xBA88.
        EXPECT_EQ(static_cast<uint16_t>(0xBABA - kPlainSumJ46 - extra), result);
        // No semaphore of its own: the caller holds it.
        for (uint32_t sync : d.Ram.SyncAtWordAccess) {
            EXPECT_EQ(0u, sync & TESK_GSSR_EEP_SM);
        }
    }
}

// Sets word 63 so that the shadow RAM's checksum is valid.
void MakeValid(J46 &d)
{
    // With these words the pointer adds 0x300 and its section 0x6666, so word 63 becomes 0xBA87 -
    // 0x6966 = 0x5121. Storing it does not change the sum, as word 63 is not covered.
    PlainWords(d);
    d.Ram.Words[9] = 0x300;
    d.Ram.Words[0x300] = 3;
    d.Ram.Words[0x301] = 0x1111;
    d.Ram.Words[0x302] = 0x2222;
    d.Ram.Words[0x303] = 0x3333;
    const int32_t sum = tesk_calc_eeprom_checksum_J46(d.Hw());
    // A negative result is a status and must not be stored as a checksum. ASSERT returns from this
    // helper only; the calling test goes on.
    ASSERT_GE(sum, 0);
    d.Ram.Words[TESK_EEPROM_CHECKSUM] = static_cast<uint16_t>(sum);
}

TEST(TeskJ46Checksum, ValidateAndUpdate)
{
    // Validate is the status expected from validation at the end, after the update where the case
    // has one. Commits counts flash updates: validation alone must cause none.
    struct Case {
        const char *Name;
        bool Break;
        bool Update;
        bool OutParameter;
        int32_t Validate;
        uint32_t Commits;
    };
    const Case cases[] = {
        {"valid", false, false, true, TESK_SUCCESS, 0},
        {"broken", true, false, true, TESK_ERR_EEPROM_CHECKSUM, 0},
        {"broken, no out parameter", true, false, false, TESK_ERR_EEPROM_CHECKSUM, 0},
        {"broken, then updated", true, true, true, TESK_SUCCESS, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        J46 d;
        MakeValid(d);
        const uint16_t right = d.Ram.Words[TESK_EEPROM_CHECKSUM];
        if (c.Break) {
            // Word 0x302 lies inside the section that word 9 points to, so the damage is found
            // only if the section is followed.
            d.Ram.Words[0x302] = static_cast<uint16_t>(d.Ram.Words[0x302] + 5);
        }
        // Raising a covered word by 5 lowers the matching checksum by 5, from 0x5121 to 0x511C.
        const uint16_t expected = static_cast<uint16_t>(c.Break ? right - 5 : right);
        if (c.Update) {
            // The update has to write the new word 63 and also commit the shadow RAM to flash,
            // which is what the Commits value of 1 checks.
            ASSERT_EQ(TESK_SUCCESS, tesk_update_eeprom_checksum(d.Hw()));
            EXPECT_EQ(expected, d.Ram.Words[TESK_EEPROM_CHECKSUM]);
        }
        // The preset differs from every checksum expected here, so an out parameter that was not
        // written shows up.
        uint16_t out = 0x5A5A;
        EXPECT_EQ(c.Validate, tesk_validate_eeprom_checksum(d.Hw(), c.OutParameter ? &out : nullptr));
        if (c.OutParameter) {
            // The out parameter receives the calculated checksum even when validation fails, not
            // the stale one stored in word 63.
            EXPECT_EQ(expected, out);
        }
        EXPECT_EQ(c.Validate == TESK_ERR_EEPROM_CHECKSUM,
                  Contains(capture.Text(), "tesk_validate_eeprom_checksum_J46: Invalid EEPROM checksum\n"));
        EXPECT_EQ(c.Commits, d.Ram.FlashUpdates);
        EXPECT_EQ(0u, d.Device.Sync() & TESK_GSSR_EEP_SM);
    }
}

TEST(TeskJ46Checksum, UpdateReportsACommitThatTimesOut)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    J46 d;
    MakeValid(d);
    d.Ram.Words[TESK_EEPROM_CHECKSUM] = 0;
    // The J46 constructor leaves TESK_EEC_FLUDONE set, so the commit gets past its first wait and
    // starts one update; it is the wait for that update to finish that times out.
    d.Ram.FlashStuck = true;
    EXPECT_EQ(TESK_ERR_EEPROM, tesk_update_eeprom_checksum(d.Hw()));
    EXPECT_EQ(1u, d.Ram.FlashUpdates);
    EXPECT_TRUE(Contains(capture.Text(), "tesk_update_flash_J46: Flash update time out\n"));
    // The failure path has to release the NVM bit as well, or a commit that timed out would block
    // later shadow-RAM access.
    EXPECT_EQ(0u, d.Device.Sync() & TESK_GSSR_EEP_SM);
}

TEST(TeskJ46ProtectedBlocks, TableRows)
{
    // The count is checked first with ASSERT because the rows below index the table up to entry
    // 20.
    ASSERT_EQ(20u, TESK_PROTECTED_BLOCKS_J46_COUNT);
    struct Row {
        uint32_t Number; // from 1
        tesk_protected_block Expected;
    };
    // A size of 0, as in rows 5 and 20, means that the table does not fix the length; it is worked
    // out from the section on the device. The mask says which bits of each word belong to the
    // board, for example only the two lowest in row 13.
    const Row rows[] = {
        {1, {0x07, 0x0008, true, 0x01, 1, 0x0100, nullptr}},
        {5, {0x09, 0x0200, true, 0x00, 0, 0xFFFF, nullptr}},
        {10, {0x30, 0x0040, false, 0x00, 2, 0xFFFF, nullptr}},
        {13, {0x38, 0x0020, false, 0x00, 1, 0x0003, nullptr}},
        {14, {0x06, 0x0100, true, 0x07, 1, 0x2000, nullptr}},
        {15, {0x00, 0x0100, false, 0x00, 1, 0x0700, nullptr}},
        {19, {0x06, 0x0020, true, 0x11, 3, 0xFFFF, nullptr}},
        {20, {0x20, 0x1000, true, 0x00, 0, 0xFFFF, nullptr}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Number);
        const tesk_protected_block &b = tesk_protected_blocks_J46[r.Number - 1];
        EXPECT_EQ(r.Expected.index, b.index);
        EXPECT_EQ(r.Expected.category, b.category);
        EXPECT_EQ(r.Expected.pointer, b.pointer);
        EXPECT_EQ(r.Expected.offset, b.offset);
        EXPECT_EQ(r.Expected.size, b.size);
        EXPECT_EQ(r.Expected.word_mask, b.word_mask);
    }
}

// A J46 shadow RAM with the sections the protected blocks point into, and
// the pointer words of the categories a test leaves out set to 0xFFFF.
void SectionsForProtectedBlocks(J46 &d)
{
    // Only the pointer words change; the sections keep the counting pattern. Word 0x300 therefore
    // still reads 0x2300, which a block sized from its section takes as the length.
    std::vector<uint16_t> &w = d.Ram.Words;
    w[0x06] = 0x100;
    w[0x07] = 0x200;
    w[0x08] = 0x210;
    w[0x09] = 0x300;
    w[0x0A] = 0x310;
    // 0xFFFF marks a pointer as absent, so a block that hangs on it has to be dropped and not
    // resolved to an address.
    for (uint32_t absent : {0x17u, 0x20u, 0x27u, 0x28u, 0x37u}) {
        w[absent] = 0xFFFF;
    }
}

TEST(TeskJ46ProtectedBlocks, ResolutionAgainstTheDevice)
{
    struct Case {
        const char *Name;
        uint32_t Filter;
        std::vector<std::pair<uint32_t, uint32_t>> Blocks; // index, size
    };
    // Filter is a set of category bits, and a row is listed when its category is among them. The
    // order is that of the table, not of the index, which is why word 15 comes before word 5.
    const Case cases[] = {
        {"MAC addresses", 0x1, {{0x09, 3}, {0x0A, 3}}},
        {"words 4, 15 and 5", 0x10, {{0x04, 1}, {0x0F, 1}, {0x05, 1}}},
        // Sized from the section's first word: (word + 1).
        {"length-word sections", 0x200, {{0x09, 0x2300 + 1}, {0x0A, 0x2310 + 1}}},
        {"absent pointers leave their rows out", 0x80 | 0x800 | 0x400 | 0x2 | 0x1000, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        J46 d;
        SectionsForProtectedBlocks(d);
        uint32_t count = 0;
        // The first call, with a null list, only counts. The second fills a list of that size;
        // count then carries the capacity in and the number of entries out.
        ASSERT_EQ(TESK_SUCCESS, tesk_get_protected_blocks(d.Hw(), nullptr, &count, c.Filter, nullptr, 0));
        ASSERT_EQ(c.Blocks.size(), count);
        std::vector<tesk_protected_block> list(count);
        ASSERT_EQ(TESK_SUCCESS, tesk_get_protected_blocks(d.Hw(), list.data(), &count, c.Filter, nullptr, 0));
        for (size_t i = 0; i < list.size(); i++) {
            EXPECT_EQ(c.Blocks[i].first, list[i].index);
            EXPECT_EQ(c.Blocks[i].second, list[i].size);
        }
    }
    J46 d;
    // Unlike the list, the count is required: without it there is nowhere to report how many
    // blocks were found.
    EXPECT_EQ(TESK_ERR_INVALID_ARGUMENT, tesk_get_protected_blocks_J46(d.Hw(), nullptr, nullptr, 0x1, nullptr, 0));
    // A list one entry short.
    SectionsForProtectedBlocks(d);
    // Category 0x1 resolves to two blocks, 0x09 and 0x0A, so room for one must give an error and
    // not a silently shortened list.
    tesk_protected_block one[1] = {};
    uint32_t count = 1;
    EXPECT_EQ(TESK_ERR_NO_SPACE, tesk_get_protected_blocks(d.Hw(), one, &count, 0x1, nullptr, 0));
}

TEST(TeskJ46ProtectedBlocks, AnImageKeepsTheBoardsWords)
{
    J46 d;
    SectionsForProtectedBlocks(d);
    // The new image: every word different from the device's, the section
    // pointers the same.
    std::vector<uint16_t> image(d.Ram.Words.size());
    // The complement makes every bit differ from the device's, so each bit of the merged image
    // shows which side it came from.
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = static_cast<uint16_t>(~d.Ram.Words[i]);
    }
    // These words are copied back so that image and device agree on where each section lies;
    // complemented pointers would lead to other places, and 0xFFFF would no longer mark the absent
    // ones.
    for (uint32_t pointer : {0x06u, 0x07u, 0x08u, 0x09u, 0x0Au, 0x17u, 0x20u, 0x27u, 0x28u, 0x37u}) {
        image[pointer] = d.Ram.Words[pointer];
    }
    const std::vector<uint16_t> before = image;
    const uint32_t filter = 0x1 | 0x8 | 0x10 | 0x20 | 0x40 | 0x100;
    uint32_t count = 0;
    ASSERT_EQ(TESK_SUCCESS, tesk_get_protected_blocks(d.Hw(), nullptr, &count, filter, nullptr, 0));
    std::vector<tesk_protected_block> list(count);
    ASSERT_EQ(TESK_SUCCESS, tesk_get_protected_blocks(d.Hw(), list.data(), &count, filter, nullptr, 0));
    // The buffers own the memory and block.data only borrows it, so they have to live until the
    // blocks have been written into the image. Each holds block.size words, which is known only
    // after the list has been resolved.
    std::vector<std::unique_ptr<uint16_t[]>> buffers;
    for (tesk_protected_block &block : list) {
        buffers.emplace_back(new uint16_t[block.size]);
        block.data = buffers.back().get();
    }
    // The order matters: this call fills the buffers with the device's words, and the next one
    // merges them into the image.
    ASSERT_EQ(TESK_SUCCESS, tesk_read_protected_blocks(d.Hw(), list.data(), count, nullptr, 0));
    const uint32_t image_size = static_cast<uint32_t>(image.size());
    ASSERT_EQ(TESK_SUCCESS, tesk_write_protected_blocks(d.Hw(), list.data(), count, image.data(), image_size));

    // The words the board keeps, with the bits of each that are its own.
    std::map<uint32_t, uint16_t> kept = {
        {0x201, 0x0100}, {0x211, 0x0100},                   // pointer words 7 and 8, offset 1
        {0x301, 0xFFFF}, {0x302, 0xFFFF}, {0x303, 0xFFFF},  // MAC address of port 0
        {0x311, 0xFFFF}, {0x312, 0xFFFF}, {0x313, 0xFFFF},  // MAC address of port 1
        {0x30, 0xFFFF}, {0x31, 0xFFFF},                     // words 0x30-0x31
        {0x33, 0xFFFF}, {0x34, 0xFFFF}, {0x35, 0xFFFF},     // words 0x33-0x35
        {0x38, 0x0003},                                     // two bits of word 0x38
        {0x107, 0x2000},                                    // pointer word 6, offset 7
        {0x00, 0x0700},                                     // three bits of word 0
        {0x04, 0xFFFF}, {0x0F, 0xFFFF}, {0x05, 0xFFFF},     // words 4, 15 and 5
        {0x111, 0xFFFF}, {0x112, 0xFFFF}, {0x113, 0xFFFF},  // pointer word 6, offset 0x11
    };
    for (uint32_t i = 0; i < image.size(); i++) {
        auto it = kept.find(i);
        // A word not listed in kept has mask 0, so it must come from the new image unchanged. This
        // also catches a block that writes too far.
        const uint16_t mask = it != kept.end() ? it->second : 0;
        // Word 0x107 as an example: the device holds 0x2107, the image 0xDEF8 and the mask is
        // 0x2000. The image bits outside the mask stay and the device's bit 13 is put in, which
        // gives 0xFEF8.
        const uint16_t expected = static_cast<uint16_t>((before[i] & ~mask) | (d.Ram.Words[i] & mask));
        // ASSERT stops at the first wrong word; a misplaced block could otherwise report a failure
        // for each of thousands of words.
        ASSERT_EQ(expected, image[i]) << "word 0x" << std::hex << i;
    }
}

} // namespace
