// The software semaphore of the generic MAC (SMBI between the driver
// instances, SWESMBI against the firmware) and the wait for the MAC's
// automatic read of the NVM.
#include "fumo_mac.h"

#include "fumo_api.h"
#include "fumo_mac_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_mac_regs;

namespace {

// 2000 tries with 50 us between them bound the wait for one bit to about 100 ms, so taking both
// bits can take about 200 ms.
constexpr uint32_t kSemaphoreTries = 2000;
constexpr uint32_t kSemaphoreDelayUs = 50;
constexpr uint32_t kAutoReadTries = 10;
constexpr uint32_t kAutoReadDelayMs = 1;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

} // namespace

// SMBI comes first and SWESMBI second. Reading SMBI as 0 counts as having taken it, since no write
// here sets it. A caller that gets 0 gives both bits back through fumo_put_hw_semaphore_generic;
// after an error it holds neither.
int32_t fumo_get_hw_semaphore_generic(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t i = 0;
    for (; i < kSemaphoreTries; i++) {
        if ((fumo_read_reg(hw, kSwsm) & kSwsmSmbi) == 0) {
            break;
        }
        KepDelayMicroseconds(kSemaphoreDelayUs);
    }
    if (i == kSemaphoreTries) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access device - SMBI bit is set.\n", __func__);
        return FUMO_ERR_NVM;
    }
    for (i = 0; i < kSemaphoreTries; i++) {
        // The write is only a request: the bit is owned once it reads back as set, so the read
        // after it must stay.
        fumo_write_reg(hw, kSwsm, fumo_read_reg(hw, kSwsm) | kSwsmSwesmbi);
        if ((fumo_read_reg(hw, kSwsm) & kSwsmSwesmbi) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMicroseconds(kSemaphoreDelayUs);
    }
    // The firmware kept SWESMBI: give back SMBI as well.
    fumo_put_hw_semaphore_generic(hw);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access the NVM\n", __func__);
    return FUMO_ERR_NVM;
}

// Both bits go in one read-modify-write that keeps the rest of the register, so there is no way
// here to give back one of them alone.
void fumo_put_hw_semaphore_generic(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kSwsm, fumo_read_reg(hw, kSwsm) & ~(kSwsmSmbi | kSwsmSwesmbi));
}

int32_t fumo_get_auto_rd_done_generic(fumo_hw *hw)
{
    Trace(__func__);
    for (uint32_t i = 0; i < kAutoReadTries; i++) {
        // Ten checks 1 ms apart give the read about 10 ms before the reset error is returned.
        if ((fumo_read_reg(hw, kEecd) & kEecdAutoReadDone) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMilliseconds(kAutoReadDelayMs);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto read by HW from NVM has not completed.\n", __func__);
    return FUMO_ERR_RESET;
}
