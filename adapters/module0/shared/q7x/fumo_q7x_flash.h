// The flash-update poll the integrated-NVM MAC and the 2.5-gigabit MAC share.
#ifndef FUMO_Q7X_FLASH_H
#define FUMO_Q7X_FLASH_H

#include "fumo_api.h"
#include "fumo_q70_regs.h"

#include "kepos_time.h"

namespace fumo_q7x {

// Polls EECD until FLUDONE is set; FUMO_ERR_NVM when it never is.
inline int32_t WaitFlashUpdateDone(fumo_hw *hw)
{
    for (uint32_t i = 0; i < FUMO_Q7X_FLUDONE_ATTEMPTS; i++) {
        if ((fumo_read_reg(hw, FUMO_EECD) & FUMO_Q7X_EECD_FLUDONE) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMicroseconds(FUMO_Q7X_FLUDONE_DELAY_US);
    }
    return FUMO_ERR_NVM;
}

} // namespace fumo_q7x

#endif
