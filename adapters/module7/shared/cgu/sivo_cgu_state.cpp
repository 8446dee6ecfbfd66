// The clock generation unit's state on the 100-gigabit time-sync boards:
// the clock chip's part, a DPLL's state from its status, the CGU error
// event, the NVM's SDP pin section and the time-sync pin check.
#include <initializer_list>

#include "sivo_cgu.h"
#include "sivo_common.h"
#include "sivo_debug.h"
#include "sivo_nvm.h"
#include "sivo_osdep.h"
#include "sivo_port_cmds.h"
#include "sivo_ptp_hw.h"
#include "sivo_service_cmds.h"

namespace {

constexpr uint8_t kNodeTypeClockChip = 9;
constexpr uint8_t kMaxDpll = 1;
constexpr uint16_t kStateLocked = 0x0001;
constexpr uint16_t kStateHoldoverReady = 0x0004;
constexpr uint32_t kRefPinShift = 8;
constexpr uint16_t kRefPinMask = 0x1F;
constexpr uint8_t kEventLockLost = 0x01;
constexpr uint8_t kEventHoldoverChange = 0x02;
constexpr uint32_t kEventByte = 16;
constexpr uint32_t kSdpPointerByte = 0xD8;
constexpr uint16_t kPointerMask = 0x7FFF;
constexpr uint16_t kPointerIn4k = 0x8000;
constexpr uint32_t k4k = 4096;
constexpr uint16_t kEntryFlag = 0x8000;
constexpr uint32_t kEntryShift = 6;
constexpr uint16_t kSecondMask = 0x1FF;
constexpr uint32_t kAccessRead = 1;
constexpr uint32_t kTsPinA = 1;
constexpr uint32_t kTsPinB = 5;

int32_t ReadBytes(sivo_hw *hw, uint32_t address, uint16_t length, void *data)
{
    return sivo_aq_read_nvm(hw, 0, address, length, data, true, true, nullptr);
}

} // namespace

bool sivo_detect_cgu_part(sivo_hw *hw)
{
    uint16_t handle = 0;
    for (uint8_t part : {SIVO_CGU_PART_A, SIVO_CGU_PART_B}) {
        if (sivo_find_link_topo_node(hw, kNodeTypeClockChip, part, &handle) == SIVO_SUCCESS) {
            hw->cgu_part_number = part;
            return true;
        }
    }
    return false;
}

uint8_t sivo_get_cgu_state(sivo_hw *hw, uint8_t dpll, uint8_t *pin, int64_t *phase_offset, uint8_t last_state)
{
    if (dpll > kMaxDpll) {
        return SIVO_CGU_STATE_INVALID;
    }
    uint8_t ref_state = 0;
    uint16_t state = 0;
    int64_t offset = 0;
    uint8_t mode = 0;
    if (sivo_aq_get_cgu_dpll_status(hw, dpll, &ref_state, &state, &offset, &mode) != SIVO_SUCCESS) {
        return SIVO_CGU_STATE_INVALID;
    }
    if (pin != nullptr) {
        *pin = static_cast<uint8_t>((state >> kRefPinShift) & kRefPinMask);
    }
    if (phase_offset != nullptr) {
        *phase_offset = offset;
    }
    if ((state & kStateLocked) != 0) {
        return (state & kStateHoldoverReady) != 0 ? SIVO_CGU_STATE_LOCKED_HO_ACQ : SIVO_CGU_STATE_LOCKED;
    }
    return last_state == SIVO_CGU_STATE_LOCKED_HO_ACQ || last_state == SIVO_CGU_STATE_HOLDOVER
               ? SIVO_CGU_STATE_HOLDOVER
               : SIVO_CGU_STATE_FREERUN;
}

void sivo_cgu_err_event(sivo_hw *hw, const uint8_t *event_desc)
{
    const uint8_t cause = event_desc[kEventByte];
    if ((cause & kEventLockLost) != 0) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "SyncE lock lost\n");
    }
    if ((cause & kEventHoldoverChange) != 0) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "SyncE holdover change\n");
    }
    const sivo_status status = sivo_aq_opcode_0c60(hw, true, true);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to %s CGU error reporting, err %d\n", "enable", status);
    }
}

sivo_status sivo_read_sdp_section(sivo_hw *hw, bool *found, uint8_t *first_count, uint8_t *second_count,
                                  uint16_t *entries, uint8_t *entry_count)
{
    *found = false;
    *first_count = 0;
    *second_count = 0;
    sivo_status status = sivo_acquire_nvm(hw, kAccessRead);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint8_t word[2] = {};
    status = ReadBytes(hw, kSdpPointerByte, sizeof word, word);
    const uint16_t pointer = static_cast<uint16_t>(word[0] | word[1] << 8);
    if (status == SIVO_SUCCESS && (pointer & kPointerMask) != kPointerMask) {
        const uint32_t address = (pointer & kPointerIn4k) != 0 ? (pointer & kPointerMask) * k4k : pointer * 2u;
        uint8_t count[2] = {};
        uint8_t raw[2 * SIVO_SDP_SECTION_MAX_ENTRIES] = {};
        status = ReadBytes(hw, address + 2, sizeof count, count);
        if (status == SIVO_SUCCESS) {
            status = ReadBytes(hw, address + 4, sizeof raw, raw);
        }
        if (status == SIVO_SUCCESS) {
            *entry_count = count[0];
            const uint32_t used = *entry_count < SIVO_SDP_SECTION_MAX_ENTRIES ? *entry_count
                                                                             : SIVO_SDP_SECTION_MAX_ENTRIES;
            uint16_t merged = 0;
            for (uint32_t i = 0; i < used; i++) {
                entries[i] = static_cast<uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
                if ((entries[i] & kEntryFlag) != 0) {
                    (*first_count)++;
                }
                merged = static_cast<uint16_t>(merged | entries[i] >> kEntryShift);
            }
            *second_count = static_cast<uint8_t>(sivo_count_set_bits32(merged & kSecondMask));
            *first_count = static_cast<uint8_t>(*first_count + *second_count);
            *found = true;
        }
    }
    sivo_release_nvm(hw);
    return status;
}

bool sivo_ts_pin_allowed(sivo_hw *hw, uint32_t value)
{
    return !sivo_is_ts_board(hw) || value == kTsPinA || value == kTsPinB;
}
