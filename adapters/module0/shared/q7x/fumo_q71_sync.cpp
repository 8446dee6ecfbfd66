// The semaphores of the 2.5-gigabit MAC (Q71): the hardware semaphore with
// its fixed poll limit and one forced release of a stuck SMBI, SW_FW_SYNC on
// top of it (its release gives up rather than change the register without
// the hardware semaphore), and NVM ownership as mask 0x1.
#include "fumo_q71.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_q60.h"
#include "fumo_q70_regs.h"
#include "fumo_q7x_sync.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

constexpr uint32_t kSemaphoreAttempts = 2000;

} // namespace

int32_t fumo_get_hw_semaphore_q71(fumo_hw *hw)
{
    Trace(__func__);
    bool clear = fumo_q7x::WaitSmbiClear(hw, kSemaphoreAttempts);
    if (!clear && hw->dev_spec._Q71.clear_semaphore_once != 0) {
        hw->dev_spec._Q71.clear_semaphore_once = 0;
        fumo_put_hw_semaphore_generic(hw);
        clear = fumo_q7x::WaitSmbiClear(hw, kSemaphoreAttempts);
    }
    if (!clear) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access device -\n", __func__);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SMBI bit is set.\n", __func__);
        return FUMO_ERR_NVM;
    }
    if (!fumo_q7x::TakeSwesmbi(hw, kSemaphoreAttempts)) {
        fumo_put_hw_semaphore_generic(hw);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access the NVM\n", __func__);
        return FUMO_ERR_NVM;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_acquire_swfw_sync_q71(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    return fumo_q7x::AcquireSwfwSync(hw, mask, fumo_get_hw_semaphore_q71, __func__);
}

void fumo_release_swfw_sync_q71(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    // One try for the hardware semaphore; without it SW_FW_SYNC stays as it is.
    fumo_q7x::ReleaseSwfwSync(hw, mask, fumo_get_hw_semaphore_q71, 1, __func__);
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
