// The semaphores of the 2.5-gigabit MAC (Q71): the hardware semaphore with
// its fixed poll limit and one forced release of a stuck SMBI, SW_FW_SYNC on
// top of it (its release gives up rather than change the register without
// the hardware semaphore), and NVM ownership as mask 0x1.
#include "fumo_q71.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_q60.h"
#include "fumo_q70_regs.h"

#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(FUMO_DBG_TRACE, "Entering %s\n", Function); }

constexpr uint32_t kSemaphoreAttempts = 2000;

bool WaitSmbiClear(fumo_hw *hw)
{
    for (uint32_t i = 0; i < kSemaphoreAttempts; i++) {
        if ((fumo_read_reg(hw, FUMO_Q7X_SWSM) & FUMO_Q7X_SWSM_SMBI) == 0) {
            return true;
        }
        KepDelayMicroseconds(FUMO_Q7X_SEMAPHORE_DELAY_US);
    }
    return false;
}

bool TakeSwesmbi(fumo_hw *hw)
{
    for (uint32_t i = 0; i < kSemaphoreAttempts; i++) {
        const uint32_t swsm = fumo_read_reg(hw, FUMO_Q7X_SWSM);
        fumo_write_reg(hw, FUMO_Q7X_SWSM, swsm | FUMO_Q7X_SWSM_SWESMBI);
        if ((fumo_read_reg(hw, FUMO_Q7X_SWSM) & FUMO_Q7X_SWSM_SWESMBI) != 0) {
            return true;
        }
        KepDelayMicroseconds(FUMO_Q7X_SEMAPHORE_DELAY_US);
    }
    return false;
}

} // namespace

int32_t fumo_get_hw_semaphore_q71(fumo_hw *hw)
{
    Trace(__func__);
    bool clear = WaitSmbiClear(hw);
    if (!clear && hw->dev_spec._Q71.clear_semaphore_once != 0) {
        hw->dev_spec._Q71.clear_semaphore_once = 0;
        fumo_put_hw_semaphore_generic(hw);
        clear = WaitSmbiClear(hw);
    }
    if (!clear) {
        KepDebugPrint(FUMO_DBG_INFO, "%s: Driver can't access device -\n", __func__);
        KepDebugPrint(FUMO_DBG_INFO, "%s: SMBI bit is set.\n", __func__);
        return FUMO_ERR_NVM;
    }
    if (!TakeSwesmbi(hw)) {
        fumo_put_hw_semaphore_generic(hw);
        KepDebugPrint(FUMO_DBG_INFO, "%s: Driver can't access the NVM\n", __func__);
        return FUMO_ERR_NVM;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_acquire_swfw_sync_q71(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    const uint32_t swmask = mask;
    const uint32_t fwmask = static_cast<uint32_t>(mask) << FUMO_Q7X_SW_FW_SYNC_FW_SHIFT;
    for (uint32_t i = 0; i < FUMO_Q7X_SWFW_ATTEMPTS; i++) {
        if (fumo_get_hw_semaphore_q71(hw) != FUMO_SUCCESS) {
            return FUMO_ERR_SWFW_SYNC;
        }
        const uint32_t sync = fumo_read_reg(hw, FUMO_Q7X_SW_FW_SYNC);
        if ((sync & (swmask | fwmask)) == 0) {
            fumo_write_reg(hw, FUMO_Q7X_SW_FW_SYNC, sync | swmask);
            fumo_put_hw_semaphore_generic(hw);
            return FUMO_SUCCESS;
        }
        fumo_put_hw_semaphore_generic(hw);
        KepDelayMilliseconds(FUMO_Q7X_SWFW_DELAY_MS);
    }
    KepDebugPrint(FUMO_DBG_INFO, "%s: Driver can't access resource, SW_FW_SYNC timeout.\n", __func__);
    return FUMO_ERR_SWFW_SYNC;
}

void fumo_release_swfw_sync_q71(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    if (fumo_get_hw_semaphore_q71(hw) != FUMO_SUCCESS) {
        KepDebugPrint(FUMO_DBG_INFO, "%s: Failed to release SW_FW_SYNC.\n", __func__);
        return;
    }
    const uint32_t sync = fumo_read_reg(hw, FUMO_Q7X_SW_FW_SYNC);
    fumo_write_reg(hw, FUMO_Q7X_SW_FW_SYNC, sync & ~static_cast<uint32_t>(mask));
    fumo_put_hw_semaphore_generic(hw);
}

int32_t fumo_acquire_nvm_q71(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_acquire_swfw_sync_q71(hw, FUMO_SWFW_EEP_SM);
}

void fumo_release_nvm_q71(fumo_hw *hw)
{
    Trace(__func__);
    fumo_release_swfw_sync_q71(hw, FUMO_SWFW_EEP_SM);
}
