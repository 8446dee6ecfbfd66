// Semaphore steps the integrated-NVM MAC and the 2.5-gigabit MAC share: the
// SMBI and SWESMBI polls, taking and dropping SW_FW_SYNC bits under the
// hardware semaphore. Each MAC supplies its own hardware-semaphore function
// and poll limits; the callers keep their own trace and message names.
#ifndef FUMO_Q7X_SYNC_H
#define FUMO_Q7X_SYNC_H

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_q70_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace fumo_q7x {

using GetSemaphoreFn = int32_t (*)(fumo_hw *hw);

// Up to limit reads of the software semaphore, 50 us apart, until SMBI is clear.
inline bool WaitSmbiClear(fumo_hw *hw, uint32_t limit)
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
inline bool TakeSwesmbi(fumo_hw *hw, uint32_t limit)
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

// Sets the software bits of mask in SW_FW_SYNC once neither the software nor
// the firmware bits are taken; function names the caller in the message.
inline int32_t AcquireSwfwSync(fumo_hw *hw, uint16_t mask, GetSemaphoreFn get_semaphore, const char *function)
{
    const uint32_t swmask = mask;
    const uint32_t fwmask = static_cast<uint32_t>(mask) << FUMO_Q7X_SW_FW_SYNC_FW_SHIFT;
    for (uint32_t i = 0; i < FUMO_Q7X_SWFW_ATTEMPTS; i++) {
        if (get_semaphore(hw) != FUMO_SUCCESS) {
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
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access resource, SW_FW_SYNC timeout.\n", function);
    return FUMO_ERR_SWFW_SYNC;
}

// Clears the software bits of mask in SW_FW_SYNC, trying up to attempts times
// for the hardware semaphore; without it the register is left alone.
inline void ReleaseSwfwSync(fumo_hw *hw, uint16_t mask, GetSemaphoreFn get_semaphore, uint32_t attempts,
                            const char *function)
{
    uint32_t attempt = 0;
    while (get_semaphore(hw) != FUMO_SUCCESS) {
        if (++attempt >= attempts) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to release SW_FW_SYNC.\n", function);
            return;
        }
    }
    const uint32_t sync = fumo_read_reg(hw, FUMO_Q7X_SW_FW_SYNC);
    fumo_write_reg(hw, FUMO_Q7X_SW_FW_SYNC, sync & ~static_cast<uint32_t>(mask));
    fumo_put_hw_semaphore_generic(hw);
}

} // namespace fumo_q7x

#endif
