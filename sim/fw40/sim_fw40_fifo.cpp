// The transmit FIFO backpressure of a 40-gigabit port as its diagnostics
// see it: a write to the latch register (0x88180) arms its bits and clears
// what they latched; a burst of frames sent at once on a queue, more than
// the FIFO holds, makes the MAC see backpressure, which latches the armed
// bits. The backpressure status register (0x8817C) reads idle (its stored
// value) once the burst drained, as it has when the burst returns. Under
// fifo_no_backpressure no burst latches anything.
#include "sim_fw40_i.h"
#include "sim_fw_common.h"

namespace {
constexpr uint32_t kLatch = 0x88180;
// The frames the FIFO holds: a larger burst fills it.
constexpr size_t kFifoFrames = 64;
} // namespace

bool SimFw40FifoReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    if (offset != kLatch) {
        return false;
    }
    *value = fw->backpressureLatched;
    return true;
}

bool SimFw40FifoWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    if (offset != kLatch) {
        return false;
    }
    fw->backpressureArmed = value;
    fw->backpressureLatched = 0;
    return true;
}

void SimFw40FifoBurst(SimFw40 *fw, size_t frames)
{
    if (frames > kFifoFrames && !SimFwFaultSet(fw->device, "fifo_no_backpressure")) {
        fw->backpressureLatched |= fw->backpressureArmed;
    }
}
