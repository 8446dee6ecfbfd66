// The PF software reset with its waits for a global reset and for firmware
// readiness, and the global-reset poll.
#include "dorv_common.h"
#include "dorv_osdep.h"

namespace {
// Brings the function through a software reset and returns once the hardware is usable again. It
// first waits out a global reset already in progress, then waits for the core and global ready
// bits, and only then requests its own reset. That request is skipped if a global reset had to be
// waited for. A global reset that begins during the function's own reset is handed to the separate
// poll, with the same retry limit.
constexpr uint32_t kResetDelayMask = 0x3F;
// Also serves as the threshold in the limit calculation below, so changing it affects all
// platforms.
constexpr uint32_t kSlowPlatformResetDelay = 8;
constexpr uint32_t kFpgaResetControlBit = 0x2;
constexpr uint32_t kResetLimitFactor = 20;
constexpr uint32_t kResetLimitMaximum = 160;
constexpr uint32_t kResetStateMask = 0x3;
constexpr uint32_t kGlobalResetPollMilliseconds = 100;
constexpr uint32_t kReadyPolls = 1000;
constexpr uint32_t kReadyPollMilliseconds = 10;
constexpr uint32_t kCoreDone = 0x08;
constexpr uint32_t kGlobalDone = 0x10;
constexpr uint32_t kPfSoftwareReset = 0x1;
constexpr uint32_t kPfResetPolls = 1000;
constexpr uint32_t kPfResetPollMilliseconds = 1;
constexpr uint32_t kSlowPlatformPfResetExtraMilliseconds = 500;
constexpr uint32_t kSlowPlatformSettleMilliseconds = 2000;

bool GlobalResetRunning(uint32_t value) { return (value & kResetStateMask) != 0; }
} // namespace

// Waits up to retry_limit times 100 ms. A limit of 0 reads no register and returns
// DORV_ERR_RESET_FAILED at once.
dorv_status dorv_poll_globr(struct dorv_hw *hw, uint32_t retry_limit)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < retry_limit; i++) {
        value = dorv_rd32(hw, DORV_GLGEN_RSTAT);
        if (!GlobalResetRunning(value)) {
            return DORV_SUCCESS;
        }
        dorv_msec_delay(kGlobalResetPollMilliseconds);
    }
    dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: Global reset failed.\n", __func__);
    dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: DORV_GLGEN_RSTAT = 0x%x\n", __func__, value);
    return DORV_ERR_RESET_FAILED;
}

dorv_status dorv_pf_reset(struct dorv_hw *hw)
{
    uint32_t delay = dorv_rd32(hw, DORV_GLGEN_RSTCTL) & kResetDelayMask;
    if (hw->fpga_platform) {
        dorv_wr32(hw, DORV_GLGEN_FPGA_CTRL, dorv_rd32(hw, DORV_GLGEN_FPGA_CTRL) | kFpgaResetControlBit);
        uint32_t control = dorv_rd32(hw, DORV_GLGEN_RSTCTL);
        dorv_wr32(hw, DORV_GLGEN_RSTCTL, (control & ~kResetDelayMask) | kSlowPlatformResetDelay);
        // Read back to see what the register really holds; a delay of 0 ends the reset here,
        // before anything is requested.
        delay = dorv_rd32(hw, DORV_GLGEN_RSTCTL) & kResetDelayMask;
        if (delay == 0) {
            dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: Global reset polling failed to complete.\n", __func__);
            return DORV_ERR_RESET_FAILED;
        }
    }
    // The limit counts polls of 100 ms: a delay of 3 gives 60 polls, or 6 seconds. A delay of 8
    // gives 160, the maximum, so larger values stay at 16 seconds.
    uint32_t limit = delay <= kSlowPlatformResetDelay ? delay * kResetLimitFactor : kResetLimitMaximum;
    uint32_t waited = 0;
    // With a delay of 0 the wait is skipped and waited stays 0, so the PF reset below is still
    // requested.
    if (delay != 0) {
        for (; waited < limit; waited++) {
            if (!GlobalResetRunning(dorv_rd32(hw, DORV_GLGEN_RSTAT))) {
                break;
            }
            dorv_msec_delay(kGlobalResetPollMilliseconds);
        }
        if (waited >= limit) {
            dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: Global reset polling failed to complete.\n", __func__);
            return DORV_ERR_RESET_FAILED;
        }
    }
    uint32_t ready = 0;
    uint32_t polls = 0;
    for (; polls < kReadyPolls; polls++) {
        ready = dorv_rd32(hw, DORV_GLNVM_ULD) & (kCoreDone | kGlobalDone);
        // Both bits end the loop early. After 1000 polls, about 10 seconds, a single set bit is
        // still enough to go on; only a last reading with neither bit fails.
        if (ready == (kCoreDone | kGlobalDone)) {
            break;
        }
        dorv_msec_delay(kReadyPollMilliseconds);
    }
    if (polls >= kReadyPolls && ready == 0) {
        dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: wait for FW Reset complete timedout\n", __func__);
        dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: DORV_GLNVM_ULD = 0x%x\n", __func__, ready);
        return DORV_ERR_RESET_FAILED;
    }
    dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: Core and Global modules ready %d\n", __func__,
                     static_cast<int>(polls));
    // A nonzero count means a global reset was seen and has finished, which takes the place of the
    // PF reset.
    if (waited == 0) {
        dorv_wr32(hw, DORV_PFGEN_CTRL, dorv_rd32(hw, DORV_PFGEN_CTRL) | kPfSoftwareReset);
        uint32_t poll = 0;
        for (; poll < kPfResetPolls; poll++) {
            // The bit written above reads as 0 again once the reset is done.
            if ((dorv_rd32(hw, DORV_PFGEN_CTRL) & kPfSoftwareReset) == 0) {
                break;
            }
            if (GlobalResetRunning(dorv_rd32(hw, DORV_GLGEN_RSTAT))) {
                if (dorv_poll_globr(hw, limit) != DORV_SUCCESS) {
                    return DORV_ERR_RESET_FAILED;
                }
                // Leaving here keeps poll below its limit, so the time-out check after the loop
                // doesn't fire. The PF reset bit isn't read again after the global reset.
                break;
            }
            dorv_msec_delay(kPfResetPollMilliseconds);
            if (hw->fpga_platform) {
                // Raises each poll to 501 ms, so the 1000 polls can last over 8 minutes instead of
                // about one second.
                dorv_msec_delay(kSlowPlatformPfResetExtraMilliseconds);
            }
        }
        if (poll >= kPfResetPolls) {
            dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: PF reset polling failed to complete.\n", __func__);
            return DORV_ERR_RESET_FAILED;
        }
    }
    if (hw->fpga_platform) {
        dorv_msec_delay(kSlowPlatformSettleMilliseconds);
    }
    return DORV_SUCCESS;
}
