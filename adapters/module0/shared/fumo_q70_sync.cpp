// The semaphores of the integrated-NVM MAC (Q70): the hardware semaphore
// (SMBI, then SWESMBI) whose poll limit follows the NVM size, with one forced
// release of a semaphore left taken; SW_FW_SYNC on top of it; and NVM
// ownership as its mask 0x1.
#include "fumo_q70.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_q60.h"
#include "fumo_q70_regs.h"

#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(FUMO_DBG_TRACE, "Entering %s\n", Function); }

// Up to limit reads of the software semaphore, 50 us apart, until SMBI is clear.
bool WaitSmbiClear(fumo_hw *hw, uint32_t limit)
{
    for (uint32_t i = 0; i < limit; i++) {
        if ((fumo_read_reg(hw, FUMO_Q7X_SWSM) & FUMO_Q7X_SWSM_SMBI) == 0) {
            return true;
        }
        KepDelayMicroseconds(FUMO_Q7X_SEMAPHORE_DELAY_US);
    }
    return false;
}

// Up to limit tries, 50 us apart, to set SWESMBI so that it reads back set.
bool TakeSwesmbi(fumo_hw *hw, uint32_t limit)
{
    for (uint32_t i = 0; i < limit; i++) {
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

int32_t fumo_get_hw_semaphore_q70(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t limit = static_cast<uint32_t>(hw->nvm.word_size) + 1;
    bool clear = WaitSmbiClear(hw, limit);
    if (!clear && hw->dev_spec._Q60.clear_semaphore_once != 0) {
        // A semaphore left taken (by an earlier run that died holding it) is
        // released once; after that a taken SMBI is somebody else's.
        hw->dev_spec._Q60.clear_semaphore_once = 0;
        fumo_put_hw_semaphore_generic(hw);
        clear = WaitSmbiClear(hw, limit);
    }
    if (!clear) {
        KepDebugPrint(FUMO_DBG_INFO, "%s: Driver can't access device - SMBI bit is set.\n", __func__);
        return FUMO_ERR_NVM;
    }
    if (!TakeSwesmbi(hw, limit)) {
        fumo_put_hw_semaphore_generic(hw);
        KepDebugPrint(FUMO_DBG_INFO, "%s: Driver can't access the NVM\n", __func__);
        return FUMO_ERR_NVM;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_acquire_swfw_sync_q70(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    const uint32_t swmask = mask;
    const uint32_t fwmask = static_cast<uint32_t>(mask) << FUMO_Q7X_SW_FW_SYNC_FW_SHIFT;
    for (uint32_t i = 0; i < FUMO_Q7X_SWFW_ATTEMPTS; i++) {
        if (fumo_get_hw_semaphore_q70(hw) != FUMO_SUCCESS) {
            return FUMO_ERR_SWFW_SYNC;
        }
        const uint32_t sync = fumo_read_reg(hw, FUMO_Q7X_SW_FW_SYNC);
        if ((sync & (swmask | fwmask)) == 0) {
            fumo_write_reg(hw, FUMO_Q7X_SW_FW_SYNC, sync | swmask);
            fumo_put_hw_semaphore_generic(hw);
            return FUMO_SUCCESS;
        }
        // The resource is in use by the firmware or another port's software.
        fumo_put_hw_semaphore_generic(hw);
        KepDelayMilliseconds(FUMO_Q7X_SWFW_DELAY_MS);
    }
    KepDebugPrint(FUMO_DBG_INFO, "%s: Driver can't access resource, SW_FW_SYNC timeout.\n", __func__);
    return FUMO_ERR_SWFW_SYNC;
}

void fumo_release_swfw_sync_q70(fumo_hw *hw, uint16_t mask)
{
    Trace(__func__);
    uint32_t attempt = 0;
    while (fumo_get_hw_semaphore_q70(hw) != FUMO_SUCCESS) {
        if (++attempt >= FUMO_Q70_SWFW_RELEASE_ATTEMPTS) {
            // Without the hardware semaphore SW_FW_SYNC must not be changed.
            KepDebugPrint(FUMO_DBG_INFO, "%s: Failed to release SW_FW_SYNC.\n", __func__);
            return;
        }
    }
    const uint32_t sync = fumo_read_reg(hw, FUMO_Q7X_SW_FW_SYNC);
    fumo_write_reg(hw, FUMO_Q7X_SW_FW_SYNC, sync & ~static_cast<uint32_t>(mask));
    fumo_put_hw_semaphore_generic(hw);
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
