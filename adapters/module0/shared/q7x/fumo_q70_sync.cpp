// The semaphores of the integrated-NVM MAC (Q70): the hardware semaphore
// (SMBI, then SWESMBI) whose poll limit follows the NVM size, with one forced
// release of a semaphore left taken; SW_FW_SYNC on top of it; and NVM
// ownership as its mask 0x1.
#include "fumo_q70.h"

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

} // namespace

int32_t fumo_get_hw_semaphore_q70(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t limit = static_cast<uint32_t>(hw->nvm.word_size) + 1;
    bool clear = fumo_q7x::WaitSmbiClear(hw, limit);
    if (!clear && hw->dev_spec._Q60.clear_semaphore_once != 0) {
        // A semaphore left taken (by an earlier run that died holding it) is
        // released once; after that a taken SMBI is somebody else's.
        hw->dev_spec._Q60.clear_semaphore_once = 0;
        fumo_put_hw_semaphore_generic(hw);
        clear = fumo_q7x::WaitSmbiClear(hw, limit);
    }
    if (!clear) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access device - SMBI bit is set.\n", __func__);
        return FUMO_ERR_NVM;
    }
    if (!fumo_q7x::TakeSwesmbi(hw, limit)) {
        fumo_put_hw_semaphore_generic(hw);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access the NVM\n", __func__);
        return FUMO_ERR_NVM;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_acquire_swfw_sync_q70(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    return fumo_q7x::AcquireSwfwSync(hw, mask, fumo_get_hw_semaphore_q70, __func__);
}

void fumo_release_swfw_sync_q70(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    // Without the hardware semaphore SW_FW_SYNC must not be changed.
    fumo_q7x::ReleaseSwfwSync(hw, mask, fumo_get_hw_semaphore_q70, FUMO_Q70_SWFW_RELEASE_ATTEMPTS, __func__);
}

int32_t fumo_acquire_nvm_q70(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_acquire_swfw_sync_q70(hw, FUMO_SWFW_EEP_SM);
}

void fumo_release_nvm_q70(fumo_hw *hw)
{
    Trace(__func__);
    fumo_release_swfw_sync_q70(hw, FUMO_SWFW_EEP_SM);
}
