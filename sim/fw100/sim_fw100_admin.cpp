// Identity and arbitration commands of the simulated 100-gigabit firmware:
// get version, queue shutdown, PF context and the firmware resources.
#include <algorithm>
#include <cstdint>
#include <string>

#include "sim_fw100_i.h"
#include "sim_device.h"
#include "sim_fw_nvm_owner.h"

namespace {
// The firmware and API versions the emulator reports.
const uint32_t kFirmwareBuild = 0x0001E240;
const uint8_t kFirmwareVersion[4] = {0, 7, 3, 4}; // branch, major, minor, patch
const uint8_t kApiVersion[4] = {0, 1, 7, 9};

const uint32_t kDefaultHoldMs = 180000;
// Status word of a global configuration lock request.
const uint16_t kGlobalLockGranted = 0;
const uint16_t kGlobalLockInProgress = 1;
const uint16_t kGlobalLockDone = 2;
const uint32_t kForeignHolder = 0xFF; // holder of a resource another agent took (nvm_owner switch)

// The remaining hold time of a resource, 0 when it is free or has aged out.
uint64_t Remaining(SimFw100Resource *resource)
{
    uint64_t now = SimFw100NowMilliseconds();
    if (resource->holder != 0 && resource->deadline <= now) {
        *resource = SimFw100Resource();
    }
    return resource->holder == 0 ? 0 : resource->deadline - now;
}

// The nvm_owner switch: another agent holds the NVM for the given number of
// milliseconds from the first request on ("refuse": the firmware refuses
// every request with "operation not permitted").
void ApplyForeignOwner(SimFw100Command *command, SimFw100Resource *resource)
{
    SimFw100 *firmware = command->firmware;
    if (firmware->foreignOwnerApplied || !SimFwFaultSet(command->device, "nvm_owner")) {
        return;
    }
    firmware->foreignOwnerApplied = true;
    uint64_t hold = SimFwFaultNumber(command->device, "nvm_owner", 0);
    if (hold > 0) {
        resource->holder = kForeignHolder;
        resource->access = SIM_FW100_ACCESS_WRITE;
        resource->deadline = SimFw100NowMilliseconds() + hold;
    }
}

// The NVM resource as the firmware keeps it for every process of the host:
// a road of this process asks for it; another agent's grant answers busy
// with its time left, the holder's own request renews its grant.
uint16_t RequestSharedNvm(SimFw100Command *command, uint16_t access, uint32_t timeout)
{
    const SimAdapter &adapter = *command->device->adapter;
    const std::string agent = SimFwAgentName(static_cast<uint32_t>(command->road));
    const bool write = access == SIM_FW100_ACCESS_WRITE;
    const uint64_t now = SimFw100NowMilliseconds();
    const uint32_t granted = timeout == 0 ? kDefaultHoldMs : timeout;
    uint64_t left = 0;
    SimFwNvmRequest answer = SimFwRequestNvmOwner(adapter, agent, write, granted, now, &left);
    if (answer == SIM_FW_NVM_HELD_BY_SELF) {
        SimFwNvmOwner renewed;
        renewed.agent = agent;
        renewed.write = write;
        renewed.grantedMs = now;
        renewed.holdMs = granted;
        answer = SimFwStoreNvmOwner(adapter, renewed) ? SIM_FW_NVM_GRANTED : SIM_FW_NVM_HELD_BY_OTHER;
    }
    if (answer != SIM_FW_NVM_GRANTED) {
        SimFwPut32(command->descriptor, 20, static_cast<uint32_t>(std::min<uint64_t>(left, UINT32_MAX)));
        return SIM_FW_RC_EBUSY;
    }
    SimFwPut32(command->descriptor, 20, granted);
    SimFwPut16(command->descriptor, 28, kGlobalLockGranted);
    return SIM_FW_RC_OK;
}
} // namespace

uint16_t SimFw100GetVersion(SimFw100Command *command)
{
    SimFwPut32(command->descriptor, 20, kFirmwareBuild);
    for (uint32_t i = 0; i < 4; i++) {
        SimFwPut8(command->descriptor, 24 + i, kFirmwareVersion[i]);
        SimFwPut8(command->descriptor, 28 + i, kApiVersion[i]);
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw100QueueShutdown(SimFw100Command *) { return SIM_FW_RC_OK; }

uint16_t SimFw100SetPfContext(SimFw100Command *command)
{
    return SimFwGet8(command->descriptor, 16) < 8 ? SIM_FW_RC_OK : SIM_FW_RC_EINVAL;
}

uint16_t SimFw100RequestResource(SimFw100Command *command)
{
    uint16_t id = SimFwGet16(command->descriptor, 16);
    uint16_t access = SimFwGet16(command->descriptor, 18);
    uint32_t timeout = SimFwGet32(command->descriptor, 20);
    bool knownAccess = access == SIM_FW100_ACCESS_READ || access == SIM_FW100_ACCESS_WRITE;
    if (id == 0 || id >= SIM_FW100_RESOURCE_COUNT || !knownAccess) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100Resource &resource = command->firmware->resources[id];
    if (id == SIM_FW100_RESOURCE_NVM) {
        ApplyForeignOwner(command, &resource);
        if (SimFwFaultValue(command->device, "nvm_owner") == "refuse") {
            return SIM_FW_RC_EPERM;
        }
        const uint64_t foreign = Remaining(&resource);
        if (foreign > 0) {
            SimFwPut32(command->descriptor, 20, static_cast<uint32_t>(foreign));
            return SIM_FW_RC_EBUSY;
        }
        return RequestSharedNvm(command, access, timeout);
    }
    uint32_t holder = static_cast<uint32_t>(command->road) + 1;
    uint64_t remaining = Remaining(&resource);
    if (id == SIM_FW100_RESOURCE_GLOBAL_CONFIG) {
        // The global configuration lock answers in its status word: a package
        // already downloaded leaves no work, another holder's download is in
        // progress for the rest of its hold time.
        if (command->firmware->ddp.loaded) {
            SimFwPut16(command->descriptor, 28, kGlobalLockDone);
            return SIM_FW_RC_OK;
        }
        if (resource.holder != 0 && resource.holder != holder) {
            SimFwPut32(command->descriptor, 20, static_cast<uint32_t>(remaining));
            SimFwPut16(command->descriptor, 28, kGlobalLockInProgress);
            return SIM_FW_RC_OK;
        }
    }
    if (resource.holder != 0 && resource.holder != holder) {
        SimFwPut32(command->descriptor, 20, static_cast<uint32_t>(remaining));
        return SIM_FW_RC_EBUSY;
    }
    uint32_t granted = timeout == 0 ? kDefaultHoldMs : timeout;
    resource.holder = holder;
    resource.access = access;
    resource.deadline = SimFw100NowMilliseconds() + granted;
    SimFwPut32(command->descriptor, 20, granted);
    SimFwPut16(command->descriptor, 28, kGlobalLockGranted);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100ReleaseResource(SimFw100Command *command)
{
    uint16_t id = SimFwGet16(command->descriptor, 16);
    if (id == 0 || id >= SIM_FW100_RESOURCE_COUNT) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100Resource &resource = command->firmware->resources[id];
    uint32_t holder = static_cast<uint32_t>(command->road) + 1;
    if (Remaining(&resource) > 0 && resource.holder != holder) {
        return SIM_FW_RC_EPERM; // only the holder gives a resource back
    }
    if (id == SIM_FW100_RESOURCE_NVM) {
        const std::string agent = SimFwAgentName(static_cast<uint32_t>(command->road));
        if (!SimFwReleaseNvmOwner(*command->device->adapter, agent, SimFw100NowMilliseconds())) {
            return SIM_FW_RC_EPERM;
        }
    }
    if (id == SIM_FW100_RESOURCE_GLOBAL_CONFIG) {
        command->firmware->ddp.pending.clear(); // a download left without its last buffer is dropped
    }
    resource = SimFw100Resource();
    return SIM_FW_RC_OK;
}
