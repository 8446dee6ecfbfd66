// The cable between two ports: the other end is looked up once per device,
// so a frame costs a pointer test and a call of the other family's receive.
#include "sim_fw_cable.h"

#include "sim_control.h"
#include "sim_device.h"
#include "sim_family.h"
#include "sim_fw_common.h"
#include "sim_fw_loopback_faults.h"

namespace {
constexpr uint64_t kNanosecondsPerMillisecond = 1000000ull;

// The device's cable record, its other end found on first use (null: no
// cable, or the other end is not on the host).
SimFwCommon *CableOf(SimDevice *device)
{
    SimFwCommon *common = SimFwCommonOf(device);
    if (!common->cableKnown) {
        common->cableKnown = true;
        common->cablePullAt = SimFwFaultNumber(device, "cable_pull", 0);
        const std::string &peer = device->adapter->cablePeer;
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (!peer.empty() && adapter.name == peer) {
                common->cablePeer = SimDeviceOf(adapter);
            }
        }
    }
    return common->cablePeer != nullptr ? common : nullptr;
}

void Pull(SimFwCommon *end)
{
    end->cablePulled = true;
    SimFwCommonOf(end->cablePeer)->cablePulled = true;
}

bool Carries(const SimFwCommon *end)
{
    return !end->cablePulled && SimClockSeamNow() >= end->cableDownUntil;
}

// A loopback plug in a port without a cable: the frame comes back to the
// port's own receive path, through the port's loopback switches.
bool PlugSend(SimDevice *device, const std::vector<uint8_t> &frame)
{
    if (!device->adapter->loopbackPlug) {
        return false;
    }
    std::vector<uint8_t> looped = frame;
    const auto receive = SimFamilyEntry(device->adapter->family, &SimFamilyModel::wireReceive);
    if (SimFwLoopbackFrame(device, &looped) && receive != nullptr) {
        receive(device, looped);
    }
    return true;
}
} // namespace

bool SimFwCableSend(SimDevice *device, const std::vector<uint8_t> &frame)
{
    SimFwCommon *end = CableOf(device);
    if (end == nullptr) {
        return PlugSend(device, frame);
    }
    const uint64_t n = ++end->cableFrames;
    if (n == end->cablePullAt) {
        Pull(end);
    }
    if (!Carries(end) || !SimFwCableLinkUp(*device->adapter)) {
        return true;
    }
    SimDevice *peer = end->cablePeer;
    const auto receive = SimFamilyEntry(peer->adapter->family, &SimFamilyModel::wireReceive);
    if (receive != nullptr) {
        receive(peer, frame);
    }
    return true;
}

bool SimFwCableLinkUp(const SimAdapter &adapter)
{
    if (adapter.linkStatus != "Up") {
        return false;
    }
    if (adapter.cablePeer.empty()) {
        return true;
    }
    SimFwCommon *end = CableOf(SimDeviceOf(adapter));
    return end != nullptr && Carries(end) && end->cablePeer->adapter->linkStatus == "Up";
}

void SimFwCableReset(SimDevice *device)
{
    SimFwCommon *end = CableOf(device);
    if (end == nullptr) {
        return;
    }
    const uint64_t until = SimClockSeamNow() + SIM_FW_CABLE_RELINK_MS * kNanosecondsPerMillisecond;
    end->cableDownUntil = until;
    SimFwCommonOf(end->cablePeer)->cableDownUntil = until;
}

bool SimFwCablePull(SimDevice *device)
{
    SimFwCommon *end = CableOf(device);
    if (end == nullptr) {
        return false;
    }
    Pull(end);
    return true;
}

uint64_t SimFwCableFramesSent(SimDevice *device) { return SimFwCommonOf(device)->cableFrames; }
