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

// One request with the deadline of its grant; timer receives the reading.
dorv_status FirstRequest(struct dorv_hw *hw, uint32_t access, uint64_t *time_left, uint32_t *timer)
{
    dorv_status status = Request(hw, access, time_left);
    *timer = Timer(hw);
    hw->nvm.hw_semaphore_timeout = Deadline(*timer, *time_left);
    return status;
}

// After a refused first request: logs it and, while the firmware reports
// time left and `more` (given each timer reading) agrees, asks again every
// 10 ms; gives up with the deadline cleared.
template <typename More>
dorv_status Retry(struct dorv_hw *hw, uint32_t access, dorv_status status, uint64_t *time_left, More more)
{
    if (status == DORV_SUCCESS) {
        return DORV_SUCCESS;
    }
    dorv_debug_print(hw, DORV_DEBUG_NVM, "NVM acquire type %d failed time_left=%llu ret=%d aq_err=%d\n",
                     static_cast<int>(access), static_cast<unsigned long long>(*time_left), status,
                     static_cast<int>(hw->aq.asq_last_status));
    if (*time_left == 0) {
        return status;
    }
    for (;;) {
        dorv_msec_delay(kRetryMilliseconds);
        uint32_t now = Timer(hw);
        if (!more(now) || *time_left == 0) {
            break;
        }
        status = Request(hw, access, time_left);
        if (status == DORV_SUCCESS) {
            hw->nvm.hw_semaphore_timeout = Deadline(now, *time_left);
            return DORV_SUCCESS;
        }
    }
    hw->nvm.hw_semaphore_timeout = 0;
    dorv_debug_print(hw, DORV_DEBUG_NVM,
                     "NVM acquire timed out, wait %llu ms before trying again. status=%d aq_err=%d\n",
                     static_cast<unsigned long long>(*time_left), status, static_cast<int>(hw->aq.asq_last_status));
    return status;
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
    uint32_t first = 0;
    dorv_status status = FirstRequest(hw, access, &timeLeft, &first);
    if (status == DORV_ERR_RESOURCE_ALREADY_OWNED) {
        // Held by this function already: given back and asked for once more.
        (void)dorv_aq_release_resource(hw, DORV_NVM_RESOURCE_ID, 0, nullptr);
        dorv_msec_delay(kRetryMilliseconds);
        status = FirstRequest(hw, access, &timeLeft, &first);
    }
    uint64_t elapsed = 0;
    uint32_t previous = first;
    // Another request while the time before this reading stays below 18 s.
    return Retry(hw, access, status, &timeLeft, [&](uint32_t now) {
        bool more = elapsed < kMaxElapsedMicroseconds;
        elapsed += Elapsed(previous, now);
        previous = now;
        return more;
    });
}

dorv_status dorv_acquire_nvm_ex(struct dorv_hw *hw, uint32_t access, uint32_t msecs)
{
    if (hw->nvm.blank_nvm_mode) {
        return DORV_SUCCESS;
    }
    uint64_t timeLeft = 0;
    uint32_t first = 0;
    dorv_status status = FirstRequest(hw, access, &timeLeft, &first);
    uint64_t limit = static_cast<uint64_t>(first) + static_cast<uint64_t>(msecs) * kMicrosecondsPerMillisecond;
    return Retry(hw, access, status, &timeLeft, [&](uint32_t now) { return now < limit; });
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
