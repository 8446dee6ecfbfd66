// The watch the transmit engines keep on a transmitter that stops taking
// packets: a loop that sends until a count is reached must end when the
// hardware takes nothing, or a stalled transmitter would keep it running.
#include "broxeng_txrx_i.h"
#include "kepos_time.h"

namespace {
// How long a transmitter may take nothing before the loop gives up: the
// confirmation wait of a confirmed transmit, in milliseconds, well above
// the time a full ring takes to drain at any link speed.
constexpr uint64_t kStallMilliseconds = BROX_CONFIRM_WAIT;
// The wait before the next try after one that the transmitter did not take.
constexpr uint32_t kRetryMilliseconds = 1;
} // namespace

uint64_t BroxStartStallWatch(void) { return KepGetTimeStamp(); }

bool BroxTransmitStalled(uint64_t *LastTaken, bool Taken)
{
    const uint64_t now = KepGetTimeStamp();
    if (Taken) {
        *LastTaken = now;
        return false;
    }
    const uint64_t perMs = KepGetTimeStampsPerMillisecond();
    if (perMs != 0 && (now - *LastTaken) / perMs >= kStallMilliseconds) {
        return true;
    }
    KepDelayMilliseconds(kRetryMilliseconds);
    return false;
}
