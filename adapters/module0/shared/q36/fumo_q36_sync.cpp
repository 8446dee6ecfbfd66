// The Q36 generation's semaphores: the inter-port SMBI/SWESMBI semaphore of
// the software semaphore register (0x5B50), the MDIO software-ownership bit
// of the extended configuration control (0xF00) and the NVM ownership
// built on them.
#include "fumo_q36.h"

#include "fumo_nvm.h"
#include "fumo_q36_i.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_q36;

int32_t fumo_get_hw_semaphore_Q36(fumo_hw *hw)
{
    Trace(__func__);
    fumo_dev_spec_Q36 &spec = hw->dev_spec._Q36;
    const uint32_t tries = static_cast<uint32_t>(hw->nvm.word_size) + 1;
    // After repeated SMBI timeouts the boot agent is taken to hold it for
    // good: look once and go on.
    const uint32_t smbiTries = spec.smbi_timeout_count < FUMO_Q36_SMBI_TIMEOUT_LIMIT ? tries : 1;
    uint32_t i = 0;
    for (; i < smbiTries; i++) {
        if ((fumo_read_reg(hw, kSwsm) & kSwsmSmbi) == 0) {
            break;
        }
        KepDelayMicroseconds(kPollDelayUs);
    }
    if (i == smbiTries) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access device - SMBI bit is set.\n", __func__);
        spec.smbi_timeout_count++;
    }
    for (i = 0; i < tries; i++) {
        fumo_write_reg(hw, kSwsm, fumo_read_reg(hw, kSwsm) | kSwsmSwesmbi);
        if ((fumo_read_reg(hw, kSwsm) & kSwsmSwesmbi) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMicroseconds(kPollDelayUs);
    }
    fumo_put_hw_semaphore_Q36(hw);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access the NVM\n", __func__);
    return FUMO_ERR_NVM;
}

void fumo_put_hw_semaphore_Q36(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kSwsm, fumo_read_reg(hw, kSwsm) & ~(kSwsmSmbi | kSwsmSwesmbi));
}

int32_t fumo_get_hw_semaphore_Q38(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t extcnf = fumo_read_reg(hw, kExtcnfCtrl);
    for (uint32_t i = 0; i < kMdioTries; i++) {
        fumo_write_reg(hw, kExtcnfCtrl, extcnf | kExtcnfCtrlMdioSwOwnership);
        extcnf = fumo_read_reg(hw, kExtcnfCtrl);
        if ((extcnf & kExtcnfCtrlMdioSwOwnership) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMilliseconds(kMdioDelayMs);
    }
    fumo_put_hw_semaphore_Q38(hw);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access the PHY\n", __func__);
    return FUMO_ERR_PHY;
}

void fumo_put_hw_semaphore_Q38(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kExtcnfCtrl, fumo_read_reg(hw, kExtcnfCtrl) & ~kExtcnfCtrlMdioSwOwnership);
}

int32_t fumo_get_hw_semaphore_Q39(fumo_hw *hw)
{
    Trace(__func__);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex acquire, we ignore\n");
    const int32_t status = fumo_get_hw_semaphore_Q38(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex release, we ignore\n");
    }
    return status;
}

void fumo_put_hw_semaphore_Q39(fumo_hw *hw)
{
    Trace(__func__);
    fumo_put_hw_semaphore_Q38(hw);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex release, we ignore\n");
}

int32_t fumo_acquire_nvm_Q36(fumo_hw *hw)
{
    Trace(__func__);
    int32_t status = fumo_get_hw_semaphore_Q36(hw);
    if (status != FUMO_SUCCESS || hw->mac.type == fumo_Q38) {
        return status;
    }
    status = fumo_acquire_nvm_generic(hw);
    if (status != FUMO_SUCCESS) {
        fumo_put_hw_semaphore_Q36(hw);
    }
    return status;
}

void fumo_release_nvm_Q36(fumo_hw *hw)
{
    Trace(__func__);
    fumo_release_nvm_generic(hw);
    fumo_put_hw_semaphore_Q36(hw);
}
