// Receive addresses, the multicast table with its copy in the PHY's wake-up
// page, and the statistics clear of the LOM MACs.
#include "fumo_lom_mac.h"

#include "fumo_api.h"
#include "fumo_lom_i.h"
#include "fumo_lom_regs.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_phy.h"
#include "fumo_rar_entry.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

using namespace fumo_lom_regs;
using namespace fumo_lom;

namespace {

constexpr uint32_t kEntryStride = 8;
constexpr uint32_t kMtaWakeupFirstReg = 128;
constexpr uint32_t kLockCountRefusesAll = 1;

// The counters read after the base set (clear on read).
constexpr uint32_t kLomCounters[] = {0x4004, 0x400C, 0x4034, 0x403C, 0x40F8, 0x40FC,
                                     0x40B4, 0x40B8, 0x40BC, 0x4100, 0x4124};
// The VOG PHYs' statistics registers on page 778.
constexpr uint32_t kPhyCounterRegs[] = {16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28, 29, 30};


// One pair written under the software flag and read back; -3 when the flag
// is not taken or the pair does not read back as written.
int32_t WriteLockedPair(fumo_hw *hw, uint32_t lowReg, uint32_t low, uint32_t high, uint32_t index, const char *Caller)
{
    if (fumo_acquire_swflag_rux8lan(hw) != FUMO_SUCCESS) {
        return FUMO_ERR_CONFIG;
    }
    fumo_write_reg(hw, lowReg, low);
    fumo_write_flush(hw);
    fumo_write_reg(hw, lowReg + 4, high);
    fumo_write_flush(hw);
    fumo_release_swflag_rux8lan(hw);
    if (fumo_read_reg(hw, lowReg) == low && fumo_read_reg(hw, lowReg + 4) == high) {
        return FUMO_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SHRA[%d] might be locked by QOZ - FWSM=0x%8.8x\n", Caller, index - 1,
                  fumo_read_reg(hw, kFwsm));
    return FUMO_ERR_CONFIG;
}

int32_t Failed(const char *Caller, uint32_t index)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to write receive address at index %d\n", Caller, index);
    return FUMO_ERR_CONFIG;
}

// Entry 0 is the host's own (the generic pair, no flag); the shared entries
// below the entry count go through Shared; any other fails with -3.
template <typename Shared> int32_t RarSet(fumo_hw *hw, uint8_t *addr, uint32_t index, const char *Caller, Shared shared)
{
    if (addr == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    if (index == 0) {
        return fumo_rar_set_generic(hw, addr, 0);
    }
    uint32_t low = 0;
    uint32_t high = 0;
    fumo_rar_entry_words(addr, &low, &high);
    if (index < hw->mac.rar_entry_count && shared(low, high) == FUMO_SUCCESS) {
        return FUMO_SUCCESS;
    }
    return Failed(Caller, index);
}

} // namespace

int32_t fumo_rar_set_vog2lan(fumo_hw *hw, uint8_t *addr, uint32_t index)
{
    Trace(__func__);
    return RarSet(hw, addr, index, __func__, [hw, index](uint32_t low, uint32_t high) {
        return WriteLockedPair(hw, kShral + kEntryStride * (index - 1), low, high, index, "fumo_rar_set_vog2lan");
    });
}

int32_t fumo_rar_set_vog_dro(fumo_hw *hw, uint8_t *addr, uint32_t index)
{
    Trace(__func__);
    return RarSet(hw, addr, index, __func__, [hw, index](uint32_t low, uint32_t high) {
        const uint32_t locks = (fumo_read_reg(hw, kFwsm) & kFwsmRarLockMask) >> kFwsmRarLockShift;
        if (locks == kLockCountRefusesAll || (locks != 0 && locks < index)) {
            return FUMO_ERR_CONFIG;
        }
        return WriteLockedPair(hw, kRal + kEntryStride * index, low, high, index, "fumo_rar_set_vog_dro");
    });
}

void fumo_update_mc_addr_list_vog2lan(fumo_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count)
{
    Trace(__func__);
    fumo_update_mc_addr_list_generic(hw, mc_addr_list, mc_addr_count);
    if (fumo_acquire_phy(hw) != FUMO_SUCCESS) {
        return;
    }
    uint16_t saved = 0;
    if (fumo_enable_phy_wakeup_reg_access_stv(hw, &saved) == FUMO_SUCCESS) {
        for (uint32_t i = 0; i < hw->mac.mta_reg_count; i++) {
            const uint32_t word = hw->mac.mta_shadow[i];
            const uint32_t reg = kMtaWakeupFirstReg + 2 * i;
            static_cast<void>(hw->phy.ops.write_reg_page(hw, Paged(kWakeupPage, reg), static_cast<uint16_t>(word)));
            static_cast<void>(
                hw->phy.ops.write_reg_page(hw, Paged(kWakeupPage, reg + 1), static_cast<uint16_t>(word >> 16)));
        }
        static_cast<void>(fumo_disable_phy_wakeup_reg_access_stv(hw, &saved));
    }
    fumo_release_phy(hw);
}

void fumo_clear_hw_cntrs_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_clear_hw_cntrs_base_generic(hw);
    for (uint32_t reg : kLomCounters) {
        static_cast<void>(fumo_read_reg(hw, reg));
    }
    const uint32_t type = hw->phy.type;
    if (type < FUMO_PHY_TYPE_VOG || type > FUMO_PHY_TYPE_VOG_EEE2) {
        return;
    }
    if (fumo_acquire_phy(hw) != FUMO_SUCCESS) {
        return;
    }
    if (hw->phy.ops.set_page(hw, static_cast<uint16_t>(kStatsPage << FUMO_PHY_PAGE_SHIFT)) == FUMO_SUCCESS) {
        for (uint32_t reg : kPhyCounterRegs) {
            uint16_t value = 0;
            static_cast<void>(hw->phy.ops.read_reg_page(hw, Paged(kStatsPage, reg), &value));
        }
    }
    fumo_release_phy(hw);
}
