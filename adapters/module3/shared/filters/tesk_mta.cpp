// The multicast table array: 4096 hash bits, kept in a shadow in the record
// and written whole, addressed by 12 bits of the destination address that
// the filter type picks.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_rx_filters.h"

namespace {
constexpr uint32_t kVectorMask = 0xFFFu;
constexpr uint32_t kVectorWordShift = 5u;
constexpr uint32_t kVectorBitMask = 0x1Fu;
constexpr uint32_t kShadowWordMask = TESK_MAX_MTA - 1u;
} // namespace

uint32_t tesk_mta_vector(tesk_hw *hw, const uint8_t *mc_addr)
{
    const uint32_t a4 = mc_addr[4];
    const uint32_t a5 = mc_addr[5];
    uint32_t vector = 0;
    switch (hw->mac.mc_filter_type) {
    case 0:
        vector = (a4 >> 4) | (a5 << 4);
        break;
    case 1:
        vector = (a4 >> 3) | (a5 << 5);
        break;
    case 2:
        vector = (a4 >> 2) | (a5 << 6);
        break;
    case 3:
        vector = a4 | (a5 << 8);
        break;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MC filter type param set incorrectly\n", __func__);
        break;
    }
    return vector & kVectorMask;
}

void tesk_set_mta(tesk_hw *hw, const uint8_t *mc_addr)
{
    TESK_DEBUG_ENTER();
    hw->mac.mta_in_use++;
    const uint32_t vector = tesk_mta_vector(hw, mc_addr);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  bit-vector = 0x%03X\n", __func__, vector);
    hw->mac.mta_shadow[(vector >> kVectorWordShift) & kShadowWordMask] |= 1u << (vector & kVectorBitMask);
}

int32_t tesk_update_mc_addr_list_generic(tesk_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count,
                                         tesk_mc_addr_itr next, bool clear)
{
    TESK_DEBUG_ENTER();
    hw->mac.num_mc_addrs = mc_addr_count;
    hw->mac.mta_in_use = 0;
    if (clear) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  Clearing MTA\n", __func__);
        for (uint32_t &word : hw->mac.mta_shadow) {
            word = 0;
        }
    }
    uint8_t *cursor = mc_addr_list;
    for (uint32_t i = 0; i < mc_addr_count; i++) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  Adding the multicast addresses:\n", __func__);
        uint32_t vmdq = 0;
        tesk_set_mta(hw, next(hw, &cursor, &vmdq));
    }
    for (uint32_t i = 0; i < hw->mac.mcft_size && i < TESK_MAX_MTA; i++) {
        tesk_write_reg(hw, TESK_MTA(i), hw->mac.mta_shadow[i]);
    }
    if (hw->mac.mta_in_use > 0) {
        tesk_write_reg(hw, TESK_MCSTCTRL, hw->mac.mc_filter_type | TESK_MCSTCTRL_MFE);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: tesk_update_mc_addr_list_generic Complete\n", __func__);
    return TESK_SUCCESS;
}

int32_t tesk_enable_mc_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.mta_in_use > 0) {
        tesk_write_reg(hw, TESK_MCSTCTRL, hw->mac.mc_filter_type | TESK_MCSTCTRL_MFE);
    }
    return TESK_SUCCESS;
}

int32_t tesk_disable_mc_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.mta_in_use > 0) {
        tesk_write_reg(hw, TESK_MCSTCTRL, hw->mac.mc_filter_type);
    }
    return TESK_SUCCESS;
}
