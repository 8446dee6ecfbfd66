// The NVM information of the record and the firmware's NVM lock: resource
// requests with the firmware's time-left retries on the device's
// microsecond timer, and the release with its time-out retries.
#include "dorv_aq_cmds.h"
#include "dorv_nvm.h"
#include "dorv_osdep.h"

namespace {
constexpr uint32_t kSrSizeShift = 5;
constexpr uint32_t kSrSizeMask = 0x7;
constexpr uint32_t kSrSizeBaseWords = 512;
constexpr uint32_t kRetryMilliseconds = 10;
constexpr uint64_t kMaxElapsedMicroseconds = 18000000;
constexpr uint32_t kReleaseRetryMilliseconds = 1;
constexpr uint32_t kMicrosecondsPerMillisecond = 1000;

uint32_t Timer(struct dorv_hw *hw) { return dorv_rd32(hw, DORV_GLVFGEN_TIMER); }

// One request; time_left receives the firmware's time left (0 when it reports none).
dorv_status Request(struct dorv_hw *hw, uint32_t access, uint64_t *time_left)
{
    *time_left = 0;
    return dorv_aq_request_resource(hw, DORV_NVM_RESOURCE_ID, static_cast<uint16_t>(access), 0, time_left, nullptr);
}

uint32_t Deadline(uint32_t timer, uint64_t time_left)
{
    return static_cast<uint32_t>(timer + time_left * kMicrosecondsPerMillisecond);
}

// Microseconds between two readings of the 32-bit timer; a wrapped
// reading counts one less.
uint64_t Elapsed(uint32_t previous, uint32_t now)
{
    if (now >= previous) {
        return now - previous;
    }
    return static_cast<uint64_t>(0xFFFFFFFFu - previous) + now;
}
} // namespace

dorv_status dorv_init_nvm(struct dorv_hw *hw)
{
    uint32_t gens = dorv_rd32(hw, DORV_GLNVM_GENS);
    hw->nvm.sr_size = static_cast<uint16_t>(kSrSizeBaseWords << ((gens >> kSrSizeShift) & kSrSizeMask));
    if ((dorv_rd32(hw, DORV_GLNVM_FLA) & DORV_GLNVM_FLA_LOCKED) != 0) {
        hw->nvm.timeout = DORV_MAX_NVM_TIMEOUT;
        hw->nvm.blank_nvm_mode = false;
        return DORV_SUCCESS;
    }
    hw->nvm.blank_nvm_mode = true;
    dorv_debug_print(hw, DORV_DEBUG_NVM, "NVM init error: unsupported blank mode.\n");
    return DORV_ERR_BAD_NVM_BLANK_MODE;
}

dorv_status dorv_acquire_nvm(struct dorv_hw *hw, uint32_t access)
{
    if (hw->nvm.blank_nvm_mode) {
        return DORV_SUCCESS;
    }
    uint64_t timeLeft = 0;
    dorv_status status = Request(hw, access, &timeLeft);
    uint32_t previous = Timer(hw);
    hw->nvm.hw_semaphore_timeout = Deadline(previous, timeLeft);
    if (status == DORV_ERR_RESOURCE_ALREADY_OWNED) {
        (void)dorv_aq_release_resource(hw, DORV_NVM_RESOURCE_ID, 0, nullptr);
        dorv_msec_delay(kRetryMilliseconds);
        status = Request(hw, access, &timeLeft);
        previous = Timer(hw);
        hw->nvm.hw_semaphore_timeout = Deadline(previous, timeLeft);
    }
    if (status == DORV_SUCCESS) {
        return DORV_SUCCESS;
    }
    dorv_debug_print(hw, DORV_DEBUG_NVM, "NVM acquire type %d failed time_left=%llu ret=%d aq_err=%d\n",
                     static_cast<int>(access), static_cast<unsigned long long>(timeLeft), status,
                     static_cast<int>(hw->aq.asq_last_status));
    if (timeLeft == 0) {
        return status;
    }
    uint64_t elapsed = 0;
    while (elapsed < kMaxElapsedMicroseconds && timeLeft != 0) {
        dorv_msec_delay(kRetryMilliseconds);
        uint32_t now = Timer(hw);
        status = Request(hw, access, &timeLeft);
        if (status == DORV_SUCCESS) {
            hw->nvm.hw_semaphore_timeout = Deadline(now, timeLeft);
            return DORV_SUCCESS;
        }
        elapsed += Elapsed(previous, now);
        previous = now;
    }
    hw->nvm.hw_semaphore_timeout = 0;
    dorv_debug_print(hw, DORV_DEBUG_NVM,
                     "NVM acquire timed out, wait %llu ms before trying again. status=%d aq_err=%d\n",
                     static_cast<unsigned long long>(timeLeft), status, static_cast<int>(hw->aq.asq_last_status));
    return status;
}

dorv_status dorv_acquire_nvm_ex(struct dorv_hw *hw, uint32_t access, uint32_t msecs)
{
    if (hw->nvm.blank_nvm_mode) {
        return DORV_SUCCESS;
    }
    uint64_t timeLeft = 0;
    dorv_status status = Request(hw, access, &timeLeft);
    uint32_t start = Timer(hw);
    hw->nvm.hw_semaphore_timeout = Deadline(start, timeLeft);
    if (status == DORV_SUCCESS) {
        return DORV_SUCCESS;
    }
    dorv_debug_print(hw, DORV_DEBUG_NVM, "NVM acquire type %d failed time_left=%llu ret=%d aq_err=%d\n",
                     static_cast<int>(access), static_cast<unsigned long long>(timeLeft), status,
                     static_cast<int>(hw->aq.asq_last_status));
    if (timeLeft == 0) {
        return status;
    }
    uint64_t limit = static_cast<uint64_t>(start) + static_cast<uint64_t>(msecs) * kMicrosecondsPerMillisecond;
    for (;;) {
        dorv_msec_delay(kRetryMilliseconds);
        uint32_t now = Timer(hw);
        if (now >= limit || timeLeft == 0) {
            break;
        }
        status = Request(hw, access, &timeLeft);
        if (status == DORV_SUCCESS) {
            hw->nvm.hw_semaphore_timeout = Deadline(now, timeLeft);
            return DORV_SUCCESS;
        }
    }
    hw->nvm.hw_semaphore_timeout = 0;
    dorv_debug_print(hw, DORV_DEBUG_NVM,
                     "NVM acquire timed out, wait %llu ms before trying again. status=%d aq_err=%d\n",
                     static_cast<unsigned long long>(timeLeft), status, static_cast<int>(hw->aq.asq_last_status));
    return status;
}

void dorv_release_nvm(struct dorv_hw *hw)
{
    if (hw->nvm.blank_nvm_mode) {
        return;
    }
    dorv_status status = dorv_aq_release_resource(hw, DORV_NVM_RESOURCE_ID, 0, nullptr);
    for (uint32_t retry = 0; status == DORV_ERR_ADMIN_QUEUE_TIMEOUT && retry < hw->aq.asq_cmd_timeout; retry++) {
        dorv_msec_delay(kReleaseRetryMilliseconds);
        status = dorv_aq_release_resource(hw, DORV_NVM_RESOURCE_ID, 0, nullptr);
    }
}
