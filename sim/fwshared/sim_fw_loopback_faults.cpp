// The loopback fault switches: read once per device, then one compare per
// frame.
#include "sim_fw_loopback_faults.h"

#include "sim_fw_common.h"

// Numbers the frames a device loops back and drops or damages the one whose number matches a
// switch, reading both switches on the first frame only.
bool SimFwLoopbackFrame(SimDevice *device, std::vector<uint8_t> *frame)
{
    SimFwCommon *common = SimFwCommonOf(device);
    if (!common->loopbackFaultsRead) {
        common->loopbackFaultsRead = true;
        common->loopbackDropAt = SimFwFaultNumber(device, "loopback_drop", 0);
        common->loopbackCorruptAt = SimFwFaultNumber(device, "loopback_corrupt", 0);
    }
    // Counting starts at 1, so a switch at its default of 0 matches no frame.
    const uint64_t n = ++common->loopedFrames;
    if (n == common->loopbackDropAt) {
        return false;
    }
    if (n == common->loopbackCorruptAt && !frame->empty()) {
        frame->back() = static_cast<uint8_t>(~frame->back());
    }
    return true;
}
