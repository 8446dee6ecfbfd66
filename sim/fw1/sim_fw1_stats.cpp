// The clear-on-read statistics counters of the simulated 1-gigabit
// controller (sim_fw1_stats.h). The counts live in the device's register
// file, so registers.txt gives their starting values.
#include "sim_fw1_stats.h"

#include "sim_device.h"
#include "sim_fw1_i.h"

namespace {

bool IsCounter(uint32_t offset)
{
    return offset >= SIM_FW1_STATS_FIRST && offset <= SIM_FW1_STATS_LAST && (offset & 3u) == 0;
}

} // namespace

bool SimFw1StatsRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    if (!IsCounter(offset)) {
        return false;
    }
    *value = SimDeviceStoredRegister(fw->device, offset);
    (void)SimDeviceStoreRegister(fw->device, offset, 0);
    return true;
}

bool SimFw1StatsWrite(SimFw1 *, uint32_t offset, uint32_t)
{
    return IsCounter(offset); // the counters are read only
}

void SimFw1CountStatistic(SimDevice *device, uint32_t Offset, uint64_t Count, bool Pair)
{
    SimFw1 *fw = SimFw1Of(device);
    if (fw == nullptr || !IsCounter(Offset)) {
        return;
    }
    uint64_t value = SimDeviceStoredRegister(device, Offset);
    if (Pair) {
        value |= static_cast<uint64_t>(SimDeviceStoredRegister(device, Offset + 4)) << 32;
    }
    value += Count;
    (void)SimDeviceStoreRegister(device, Offset, static_cast<uint32_t>(value));
    if (Pair) {
        (void)SimDeviceStoreRegister(device, Offset + 4, static_cast<uint32_t>(value >> 32));
    }
}
