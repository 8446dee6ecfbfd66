// The dispatch layer: what every operation answers while its slot is
// empty, that a filled slot gets the record and the arguments and its
// result comes back, and the PHY operations that identify the PHY first.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tesk_api.h"

namespace {

// Call wraps one dispatch call and widens its answer to int64_t, so that signed 32-bit statuses,
// unsigned values and the bool of bypass_valid_rd share one Expected column. A true from that call
// compares as 1.
struct DefaultCase {
    const char *Name;
    std::function<int64_t(tesk_hw *)> Call;
    int64_t Expected;
};

TEST(TeskDispatch, EmptySlotsGiveTheirDefaults)
{
    // Out parameters for the calls in the table. The lambdas capture them by reference, so they
    // have to be declared before the table and outlive the loop that runs it.
    uint8_t bytes[8] = {};
    uint16_t word = 0;
    uint32_t dword = 0;
    bool flag = false;
    const int64_t kNot = TESK_NOT_IMPLEMENTED;
    const std::vector<DefaultCase> cases = {
        {"init_hw", [](tesk_hw *hw) { return tesk_init_hw(hw); }, kNot},
        {"reset_hw", [](tesk_hw *hw) { return tesk_reset_hw(hw); }, kNot},
        {"start_hw", [](tesk_hw *hw) { return tesk_start_hw(hw); }, kNot},
        {"stop_adapter", [](tesk_hw *hw) { return tesk_stop_adapter(hw); }, kNot},
        {"get_bus_info", [](tesk_hw *hw) { return tesk_get_bus_info(hw); }, kNot},
        {"get_mac_addr", [&](tesk_hw *hw) { return tesk_get_mac_addr(hw, bytes); }, kNot},
        {"check_link", [&](tesk_hw *hw) { return tesk_check_link(hw, &dword, &flag, false); }, kNot},
        {"setup_link", [](tesk_hw *hw) { return tesk_setup_link(hw, TESK_LINK_SPEED_10GB_FULL, true); }, kNot},
        {"get_link_capabilities", [&](tesk_hw *hw) { return tesk_get_link_capabilities(hw, &dword, &flag); }, kNot},
        {"led_on", [](tesk_hw *hw) { return tesk_led_on(hw, 0); }, kNot},
        {"acquire_swfw_semaphore", [](tesk_hw *hw) { return tesk_acquire_swfw_semaphore(hw, TESK_GSSR_EEP_SM); },
         kNot},
        {"set_fw_drv_ver", [](tesk_hw *hw) { return tesk_set_fw_drv_ver(hw, 1, 2, 3, 4, 0, nullptr); }, kNot},
        {"bypass_rw", [&](tesk_hw *hw) { return tesk_bypass_rw(hw, 0, &dword); }, kNot},
        {"get_fw_ver", [](tesk_hw *hw) { return tesk_get_fw_ver(hw); }, kNot},
        {"get_nvm_ver", [](tesk_hw *hw) { return tesk_get_nvm_ver(hw, &hw->flash.nvm); }, kNot},
        {"get_media_type", [](tesk_hw *hw) { return tesk_get_media_type(hw); }, 0},
        {"get_supported_physical_layer",
         [](tesk_hw *hw) { return static_cast<int64_t>(tesk_get_supported_physical_layer(hw)); }, 0},
        {"get_fw_state_bit", [](tesk_hw *hw) { return tesk_get_fw_state_bit(hw); }, 0},
        {"bypass_valid_rd", [](tesk_hw *hw) { return tesk_bypass_valid_rd(hw, 1, 2); }, 1},
        {"setup_internal_phy_link", [](tesk_hw *hw) { return tesk_setup_internal_phy_link(hw); }, 0},
        {"get_phy_firmware_version", [&](tesk_hw *hw) { return tesk_get_phy_firmware_version(hw, &word); }, kNot},
        {"set_phy_power", [](tesk_hw *hw) { return tesk_set_phy_power(hw, true); }, kNot},
        {"read_i2c_byte", [&](tesk_hw *hw) { return tesk_read_i2c_byte(hw, 0, 0xA0, bytes); }, kNot},
        {"read_i2c_eeprom", [&](tesk_hw *hw) { return tesk_read_i2c_eeprom(hw, 0, bytes); }, kNot},
        {"read_link_reg", [&](tesk_hw *hw) { return tesk_read_link_reg(hw, 0xBE, 0, &word); }, kNot},
        {"write_link_reg_unlocked", [](tesk_hw *hw) { return tesk_write_link_reg_unlocked(hw, 0xBE, 0, 1); }, kNot},
        {"init_eeprom_params", [](tesk_hw *hw) { return tesk_init_eeprom_params(hw); }, kNot},
        {"read_eeprom", [&](tesk_hw *hw) { return tesk_read_eeprom(hw, 0, &word); }, kNot},
        {"write_eeprom_buffer", [&](tesk_hw *hw) { return tesk_write_eeprom_buffer(hw, 0, 1, &word); }, kNot},
        {"validate_eeprom_checksum", [&](tesk_hw *hw) { return tesk_validate_eeprom_checksum(hw, &word); }, kNot},
        {"update_eeprom_checksum", [](tesk_hw *hw) { return tesk_update_eeprom_checksum(hw); }, kNot},
        {"get_protected_blocks",
         [&](tesk_hw *hw) { return tesk_get_protected_blocks(hw, nullptr, &dword, 0, nullptr, 0); }, kNot},
        {"read_pba_string", [&](tesk_hw *hw) { return tesk_read_pba_string(hw, bytes, sizeof(bytes)); }, kNot},
        {"read_pba_num", [&](tesk_hw *hw) { return tesk_read_pba_num(hw, &dword); }, kNot},
        // The PHY is identified first; with no identify slot that fails.
        {"identify_phy", [](tesk_hw *hw) { return tesk_identify_phy(hw); }, kNot},
        {"reset_phy", [](tesk_hw *hw) { return tesk_reset_phy(hw); }, TESK_ERR_PHY},
        {"read_phy_reg", [&](tesk_hw *hw) { return tesk_read_phy_reg(hw, 1, 1, &word); }, kNot},
    };
    for (const DefaultCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new zeroed record for each row keeps the rows independent. Zero also stands for an
        // unknown PHY type and identifier, so the reset_phy and read_phy_reg rows start with an
        // identification that fails: reset_phy stops there with TESK_ERR_PHY, while read_phy_reg
        // goes on and answers for its own empty slot.
        tesk_hw hw{};
        EXPECT_EQ(c.Expected, c.Call(&hw));
    }
}

// These wrappers return nothing, so they are judged by what they leave behind in the record and in
// the two out parameters.
TEST(TeskDispatch, OperationsWithoutResultDoNothingOnEmptySlots)
{
    tesk_hw hw{};
    // The starting values are non-zero so that a wrapper which clears its output on an empty slot
    // would be noticed.
    uint8_t map[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t vfs = 7;
    tesk_release_swfw_semaphore(&hw, TESK_GSSR_EEP_SM);
    tesk_init_sw_fw_semaphores(&hw);
    tesk_enable_relaxed_ordering(&hw);
    tesk_disable_rx(&hw);
    tesk_enable_rx(&hw);
    tesk_flap_tx_laser(&hw);
    tesk_set_rate_select_speed(&hw, TESK_LINK_SPEED_10GB_FULL);
    tesk_get_priority_to_tc_map(&hw, map);
    tesk_mdd_event(&hw, &vfs);
    EXPECT_EQ(1, map[0]);
    EXPECT_EQ(7u, vfs);
    const tesk_hw empty{};
    // Comparing bytes with an untouched record catches a changed field without naming the fields
    // the nine calls might reach.
    EXPECT_EQ(0, std::memcmp(&empty, &hw, sizeof(hw)));
}

// What the filled slots saw.
struct Seen {
    tesk_hw *Hw = nullptr;
    // A and B take the first and second argument besides the record, widened to 32 bits. For
    // setup_link A is the speed and B the wait flag as 1 or 0; a slot with fewer arguments stores
    // 0.
    uint32_t A = 0;
    uint32_t B = 0;
    int Calls = 0;
};
// The slot lambdas capture nothing, so they need an object with static storage to report to. It
// outlives a single test, which is why it is cleared before the first checked call.
Seen g_seen;

TEST(TeskDispatch, FilledSlotsGetTheRecordAndArguments)
{
    tesk_hw hw{};
    hw.mac.ops.setup_link = [](tesk_hw *h, uint32_t speed, bool wait) {
        // The whole record is replaced on each call, so no argument of an earlier slot lingers.
        // The new value is built before the assignment, so Calls still reads the old count and
        // goes up by one.
        g_seen = {h, speed, wait ? 1u : 0u, g_seen.Calls + 1};
        return int32_t{-7};
    };
    hw.mac.ops.release_swfw_sync = [](tesk_hw *h, uint32_t mask) { g_seen = {h, mask, 0, g_seen.Calls + 1}; };
    hw.mac.ops.get_media_type = [](tesk_hw *h) {
        g_seen = {h, 0, 0, g_seen.Calls + 1};
        return uint32_t{3};
    };
    // This slot takes no record: the wrapper needs hw just to find the slot. Hw is therefore
    // stored as null.
    hw.mac.ops.bypass_valid_rd = [](uint32_t in, uint32_t out) {
        g_seen = {nullptr, in, out, g_seen.Calls + 1};
        // False is the opposite of the 1 that an empty slot gives, so this answer has to come from
        // the slot. The 3 of get_media_type differs from its default of 0 for the same reason.
        return false;
    };
    hw.eeprom.ops.read = [](tesk_hw *h, uint16_t offset, uint16_t *data) {
        g_seen = {h, offset, 0, g_seen.Calls + 1};
        *data = 0xBEEF;
        return int32_t{0};
    };
    hw.phy.ops.setup_internal_link = [](tesk_hw *h) {
        g_seen = {h, 0, 0, g_seen.Calls + 1};
        // The caller does not look for this number by value: the check below asks for TESK_ERR_PHY
        // when the slot has answered -3.
        return int32_t{-3};
    };

    g_seen = {};
    EXPECT_EQ(-7, tesk_setup_link(&hw, TESK_LINK_SPEED_1GB_FULL, true));
    EXPECT_EQ(&hw, g_seen.Hw);
    EXPECT_EQ(TESK_LINK_SPEED_1GB_FULL, g_seen.A);
    EXPECT_EQ(1u, g_seen.B);

    tesk_release_swfw_semaphore(&hw, TESK_GSSR_SW_MNG_SM);
    EXPECT_EQ(TESK_GSSR_SW_MNG_SM, g_seen.A);

    EXPECT_EQ(3u, tesk_get_media_type(&hw));
    EXPECT_FALSE(tesk_bypass_valid_rd(&hw, 0x11, 0x22));
    EXPECT_EQ(0x11u, g_seen.A);
    EXPECT_EQ(0x22u, g_seen.B);

    uint16_t word = 0;
    EXPECT_EQ(0, tesk_read_eeprom(&hw, 0x2A, &word));
    EXPECT_EQ(0x2Au, g_seen.A);
    EXPECT_EQ(0xBEEF, word);

    EXPECT_EQ(TESK_ERR_PHY, tesk_setup_internal_phy_link(&hw));
    // Six wrappers were called since the record was cleared, so 6 means that each reached its slot
    // once, with no slot skipped or run twice.
    EXPECT_EQ(6, g_seen.Calls);
}

TEST(TeskDispatch, PhyOperationsIdentifyAnUnknownPhyFirst)
{
    struct Case {
        const char *Name;
        // Type and identifier are set separately because the operations look at different ones.
        // The identify row with type 5 and identifier 0 makes no call, so a known type is enough
        // there, while the read and write rows are named for the identifier.
        uint32_t PhyType;  // 0: unknown
        uint32_t PhyId;    // 0: not identified
        // The same -20 has three outcomes: reset turns it into TESK_ERR_PHY and skips its slot,
        // read ignores it and still returns 12, and identify passes it on unchanged.
        int32_t IdentifyResult;
        bool HasIdentify;
        int Operation;     // 0 reset, 1 read register, 2 write register, 3 identify
        int32_t Expected;
        int IdentifyCalls;
        int OperationCalls;
    };
    const Case cases[] = {
        {"reset: known type, no identification", 5, 0x1234, 0, true, 0, 11, 0, 1},
        {"reset: unknown type identified", 0, 0, 0, true, 0, 11, 1, 1},
        {"reset: identification fails", 0, 0, -20, true, 0, TESK_ERR_PHY, 1, 0},
        {"reset: no identify slot", 0, 0, 0, false, 0, TESK_ERR_PHY, 0, 0},
        {"read: identifier 0 identifies first", 0, 0, 0, true, 1, 12, 1, 1},
        {"read: identification failure is not checked", 0, 0, -20, true, 1, 12, 1, 1},
        {"read: known identifier", 5, 0x1234, 0, true, 1, 12, 0, 1},
        {"write: identifier 0 identifies first", 0, 0, 0, true, 2, 13, 1, 1},
        {"identify: known type answers 0 without calling", 5, 0, -20, true, 3, 0, 0, 0},
        {"identify: unknown type calls the slot", 0, 0, -20, true, 3, -20, 1, 0},
    };
    // Static locals can be used by the lambdas without a capture. They keep their values from row
    // to row, so the loop sets them again before each case.
    static int identify_calls;
    static int operation_calls;
    static int32_t identify_result;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        identify_calls = 0;
        operation_calls = 0;
        identify_result = c.IdentifyResult;
        tesk_hw hw{};
        hw.phy.type = c.PhyType;
        hw.phy.id = c.PhyId;
        if (c.HasIdentify) {
            // This slot leaves type and id at 0. Reset still goes ahead when it returns 0, so the
            // status of the identification decides, not a type filled in by it.
            hw.phy.ops.identify = [](tesk_hw *) {
                identify_calls++;
                return identify_result;
            };
        }
        hw.phy.ops.reset = [](tesk_hw *) {
            operation_calls++;
            // The operation slots return 11, 12 and 13, so the expected result also tells which of
            // them was reached.
            return int32_t{11};
        };
        hw.phy.ops.read_reg = [](tesk_hw *, uint32_t reg, uint32_t device, uint16_t *data) {
            operation_calls++;
            *data = static_cast<uint16_t>(reg + device);
            return int32_t{12};
        };
        hw.phy.ops.write_reg = [](tesk_hw *, uint32_t, uint32_t, uint16_t) {
            operation_calls++;
            return int32_t{13};
        };
        uint16_t data = 0;
        int32_t result = 0;
        switch (c.Operation) {
        case 0:
            result = tesk_reset_phy(&hw);
            break;
        case 1:
            result = tesk_read_phy_reg(&hw, 0x20, 0x1E, &data);
            // 0x20 + 0x1E = 0x3E shows that register and device both arrived and that the slot
            // wrote through the caller's pointer. It holds for the row with the failed
            // identification too, since the read goes on regardless.
            EXPECT_EQ(0x3E, data);
            break;
        case 2:
            result = tesk_write_phy_reg(&hw, 0x20, 0x1E, 0x55);
            break;
        default:
            result = tesk_identify_phy(&hw);
            break;
        }
        EXPECT_EQ(c.Expected, result);
        EXPECT_EQ(c.IdentifyCalls, identify_calls);
        EXPECT_EQ(c.OperationCalls, operation_calls);
    }
}

TEST(TeskDispatch, QueueAndAddressCountsComeFromTheMacPart)
{
    // Three different values, so that a getter reading its neighbour's field would be caught.
    tesk_hw hw{};
    hw.mac.max_tx_queues = 128;
    hw.mac.max_rx_queues = 64;
    hw.mac.num_rar_entries = 16;
    EXPECT_EQ(128u, tesk_get_num_of_tx_queues(&hw));
    EXPECT_EQ(64u, tesk_get_num_of_rx_queues(&hw));
    EXPECT_EQ(16u, tesk_get_num_rx_addrs(&hw));
}

} // namespace
