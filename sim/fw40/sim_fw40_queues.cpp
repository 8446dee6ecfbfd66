// The LAN queue enable registers of a 40-gigabit function: a queue's
// status bit follows its request bit at once, unless the queue_stuck
// switch holds every status bit where it was.
#include "sim_fw40_i.h"

namespace {
constexpr uint32_t kTransmitEnable = 0x100000;
constexpr uint32_t kReceiveEnable = 0x120000;
constexpr uint32_t kQueues = 1536;
constexpr uint32_t kRequest = 0x1;
constexpr uint32_t kStatus = 0x4;

bool InBlock(uint32_t offset, uint32_t base) { return offset >= base && offset < base + 4 * kQueues && offset % 4 == 0; }
} // namespace

bool SimFw40QueueReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    if (!InBlock(offset, kTransmitEnable) && !InBlock(offset, kReceiveEnable)) {
        return false;
    }
    const uint32_t stored = SimDeviceStoredRegister(fw->device, offset) & ~kStatus;
    const bool stuck = SimFwFaultSet(fw->device, "queue_stuck");
    *value = stuck || (stored & kRequest) == 0 ? stored : stored | kStatus;
    return true;
}
