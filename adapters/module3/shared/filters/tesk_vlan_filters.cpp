// The VLAN filter table (one bit per VLAN) and its 64 pool filters, each
// slot holding one VLAN and the pools that take it, and the unicast hash
// table.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_rx_filters.h"

namespace {
constexpr uint32_t kPoolsPerRegister = 32u;
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

uint32_t PoolRegister(uint32_t slot, uint32_t half) { return TESK_VLVFB(2u * slot + half); }
} // namespace

int32_t tesk_init_uta_tables_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  Clearing UTA\n", __func__);
    for (uint32_t reg = TESK_UTA_FIRST; reg <= TESK_UTA_LAST; reg += 4) {
        tesk_write_reg(hw, reg, 0);
    }
    return TESK_SUCCESS;
}

int32_t tesk_clear_vfta_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    for (uint32_t i = 0; i < hw->mac.vft_size; i++) {
        tesk_write_reg(hw, TESK_VFTA(i), 0);
    }
    for (uint32_t slot = 0; slot < TESK_VLVF_ENTRIES; slot++) {
        tesk_write_reg(hw, TESK_VLVF(slot), 0);
        tesk_write_reg(hw, PoolRegister(slot, 0), 0);
        tesk_write_reg(hw, PoolRegister(slot, 1), 0);
    }
    return TESK_SUCCESS;
}

int32_t tesk_find_vlvf_slot(tesk_hw *hw, uint32_t vlan, bool vlvf_bypass)
{
    if (vlan == 0) {
        return 0;
    }
    const uint32_t wanted = vlan | TESK_VLVF_VIEN;
    uint32_t empty = kNoSlot;
    for (uint32_t slot = TESK_VLVF_ENTRIES - 1; slot > 0; slot--) {
        const uint32_t entry = tesk_read_reg(hw, TESK_VLVF(slot));
        if (entry == wanted) {
            return static_cast<int32_t>(slot);
        }
        if (entry == 0 && empty == kNoSlot && !vlvf_bypass) {
            empty = slot;
        }
    }
    if (empty == kNoSlot) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: No space in VLVF.\n\n", __func__);
        return TESK_ERR_NO_SPACE;
    }
    return static_cast<int32_t>(empty);
}

int32_t tesk_set_vlvf_generic(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, uint32_t *vfta_delta,
                              uint32_t vfta, bool vlvf_bypass)
{
    TESK_DEBUG_ENTER();
    if (vlan > TESK_MAX_VLAN || vind > TESK_MAX_POOL) {
        return TESK_ERR_PARAM;
    }
    if ((tesk_read_reg(hw, TESK_VT_CTL) & TESK_VT_CTL_VT_ENABLE) == 0) {
        return TESK_SUCCESS;
    }
    const int32_t found = tesk_find_vlvf_slot(hw, vlan, vlvf_bypass);
    if (found < 0) {
        return found;
    }
    const uint32_t slot = static_cast<uint32_t>(found);
    const uint32_t half = vind / kPoolsPerRegister;
    const uint32_t bit = 1u << (vind % kPoolsPerRegister);
    uint32_t bits = tesk_read_reg(hw, PoolRegister(slot, half));
    bits |= bit;
    if (!vlan_on) {
        if (bits == bit && tesk_read_reg(hw, PoolRegister(slot, 1u - half)) == 0) {
            // The last pool leaves: the slot is free again.
            if (*vfta_delta != 0) {
                tesk_write_reg(hw, TESK_VFTA(vlan / 32), vfta);
            }
            tesk_write_reg(hw, TESK_VLVF(slot), 0);
            tesk_write_reg(hw, PoolRegister(slot, half), 0);
            return TESK_SUCCESS;
        }
        // Other pools still take the VLAN: it stays in the VFTA.
        *vfta_delta = 0;
        bits &= ~bit;
    }
    tesk_write_reg(hw, PoolRegister(slot, half), bits);
    tesk_write_reg(hw, TESK_VLVF(slot), vlan | TESK_VLVF_VIEN);
    return TESK_SUCCESS;
}

int32_t tesk_set_vfta_generic(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, bool vlvf_bypass)
{
    TESK_DEBUG_ENTER();
    if (vlan > TESK_MAX_VLAN || vind > TESK_MAX_POOL) {
        return TESK_ERR_PARAM;
    }
    const uint32_t index = vlan / 32;
    const uint32_t word = tesk_read_reg(hw, TESK_VFTA(index));
    const uint32_t bit = 1u << (vlan % 32);
    uint32_t delta = bit & (vlan_on ? ~word : word);
    const uint32_t updated = word ^ delta;
    const int32_t status = tesk_set_vlvf_generic(hw, vlan, vind, vlan_on, &delta, updated, vlvf_bypass);
    if (status != TESK_SUCCESS && !vlvf_bypass) {
        return status;
    }
    if (delta != 0) {
        tesk_write_reg(hw, TESK_VFTA(index), updated);
    }
    return TESK_SUCCESS;
}
