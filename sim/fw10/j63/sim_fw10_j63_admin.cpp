// The J63 firmware's basic commands: its version, the PF context of the
// tools window, the NVM resource (one owner at a time for every process,
// sim_fw_nvm_owner.h), the function and device capability lists and the
// events it has for the host.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim_fw10_j63_i.h"
#include "sim_fw_nvm_owner.h"

namespace {
constexpr uint32_t kMaxFunctions = 8;
constexpr uint16_t kAccessRead = 1;
constexpr uint16_t kAccessWrite = 2;
constexpr uint32_t kDefaultHoldMs = 360000;
constexpr uint32_t kCapabilityBytes = 32;
constexpr uint32_t kLinkInfoBytes = 56;
constexpr uint8_t kLinkUp = 0x01;
constexpr uint8_t kMediaAvailable = 0x40;
constexpr uint8_t kLinkSpeed10G = 0x20;
constexpr uint16_t kRcNoMemory = 9; // the answer buffer is too small for the list

uint64_t NowMs(void) { return SimFw10NowUs() / 1000u; }

struct Capability {
    uint16_t id;
    uint32_t number;
    uint32_t logicalId;
    uint32_t physicalId;
};

// The capabilities both lists carry, and the update-pending ones while an
// activated module waits for its reset.
std::vector<Capability> Capabilities(SimDevice *device, bool deviceList)
{
    std::vector<Capability> list = {
        {0x0005, 0x3, 0, 0},           // valid functions: 0 and 1
        {0x0040, 512, 8, 0},           // RSS table size and entry width
        {0x0041, 64, 0, deviceList ? 0u : 64u * device->adapter->function}, // receive queues
        {0x0042, 64, 0, deviceList ? 0u : 64u * device->adapter->function}, // transmit queues
        {0x0043, 64, 0, 0},            // MSI-X vectors
        {0x0047, 9728, 0, 0},          // maximum MTU
        {0x0077, SimFwFaultSet(device, "aci_reset_restrict") ? 1u : 0u, 0, 0}, // the reset after an update restricted
        {0x0080, SimFw10J63NvmManagementCaps(device), 0, 0}, // NVM management: security check, unified update, netlist authentication
    };
    // Firmware lockdown (0x00F2): logical id bit 0 supported, bit 1 in place.
    const std::string lockdown = SimFwFaultValue(device, "aci_lockdown");
    if (lockdown == "supported" || lockdown == "locked") {
        list.push_back({0x00F2, 1, lockdown == "locked" ? 0x3u : 0x1u, 0});
    }
    const std::map<std::string, std::string> state = SimFwLoadState(device, "j63_fw.txt");
    const struct {
        const char *key;
        uint16_t id;
    } pending[] = {{"activate_nvm", 0x0049}, {"activate_orom", 0x004B}, {"activate_netlist", 0x004D}};
    for (const auto &row : pending) {
        if (SimFwStateNumber(state, row.key, 0) != 0) {
            list.push_back({row.id, 1, 0, 0});
        }
    }
    return list;
}

uint16_t ListCaps(SimFw10J63Command *command, bool deviceList)
{
    const std::vector<Capability> list = Capabilities(command->device, deviceList);
    const uint32_t count = static_cast<uint32_t>(list.size());
    SimFwPut32(command->descriptor, 20, count);
    if (command->buffer.size() < count * kCapabilityBytes) {
        return kRcNoMemory; // the count says how many there are
    }
    std::fill(command->buffer.begin(), command->buffer.end(), 0);
    for (uint32_t i = 0; i < count; i++) {
        uint8_t *element = command->buffer.data() + i * kCapabilityBytes;
        SimFwPut16(element, 0, list[i].id);
        SimFwPut8(element, 2, 1); // major version
        SimFwPut8(element, 3, 0);
        SimFwPut32(element, 4, list[i].number);
        SimFwPut32(element, 8, list[i].logicalId);
        SimFwPut32(element, 12, list[i].physicalId);
    }
    command->answerLength = count * kCapabilityBytes;
    return SIM_FW_RC_OK;
}

// The interface version the aci_api_version switch names ("M.m"), else 1.7.
void ApiVersion(const SimDevice *device, uint8_t *major, uint8_t *minor)
{
    *major = SIM_FW10_J63_API_MAJOR;
    *minor = SIM_FW10_J63_API_MINOR;
    const std::string version = SimFwFaultValue(device, "aci_api_version");
    const size_t dot = version.find('.');
    if (dot != std::string::npos) {
        *major = static_cast<uint8_t>(std::strtoul(version.substr(0, dot).c_str(), nullptr, 10));
        *minor = static_cast<uint8_t>(std::strtoul(version.substr(dot + 1).c_str(), nullptr, 10));
    }
}
} // namespace

bool SimFw10J63EventPending(SimFw10 *fw)
{
    const std::string events = SimFwFaultValue(fw->device, "aci_events");
    if (events.empty()) {
        return false;
    }
    return events == "always" || SimFw10J63Of(fw)->eventsDelivered < SimFwFaultNumber(fw->device, "aci_events", 0);
}

bool SimFw10J63HoldsNvm(SimFw10J63Command *command, bool write)
{
    return SimFwNvmHeldBy(*command->device->adapter, SimFwAgentName(command->road), write, NowMs());
}

uint16_t SimFw10J63GetVersion(SimFw10J63Command *command)
{
    uint8_t major = 0;
    uint8_t minor = 0;
    ApiVersion(command->device, &major, &minor);
    SimFwPut32(command->descriptor, 20, SIM_FW10_J63_FW_BUILD);
    SimFwPut8(command->descriptor, 24, 0); // firmware branch
    SimFwPut8(command->descriptor, 25, SIM_FW10_J63_FW_MAJOR);
    SimFwPut8(command->descriptor, 26, SIM_FW10_J63_FW_MINOR);
    SimFwPut8(command->descriptor, 27, 0);
    SimFwPut8(command->descriptor, 28, 0); // interface branch
    SimFwPut8(command->descriptor, 29, major);
    SimFwPut8(command->descriptor, 30, minor);
    SimFwPut8(command->descriptor, 31, 0);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63SetPfContext(SimFw10J63Command *command)
{
    return SimFwGet8(command->descriptor, 16) < kMaxFunctions ? SIM_FW_RC_OK : SIM_FW_RC_EINVAL;
}

uint16_t SimFw10J63RequestResource(SimFw10J63Command *command)
{
    const uint16_t id = SimFwGet16(command->descriptor, 16);
    const uint16_t access = SimFwGet16(command->descriptor, 18);
    const uint32_t timeout = SimFwGet32(command->descriptor, 20);
    if (id != SIM_FW10_J63_RESOURCE_NVM || (access != kAccessRead && access != kAccessWrite)) {
        return SIM_FW_RC_EINVAL;
    }
    const SimAdapter &adapter = *command->device->adapter;
    const std::string agent = SimFwAgentName(command->road);
    const uint64_t now = NowMs();
    const uint32_t granted = timeout == 0 ? kDefaultHoldMs : timeout;
    uint64_t left = 0;
    SimFwNvmRequest answer = SimFwRequestNvmOwner(adapter, agent, access == kAccessWrite, granted, now, &left);
    if (answer == SIM_FW_NVM_HELD_BY_SELF) {
        // The holder asks again: the grant starts over with the access asked.
        SimFwNvmOwner renewed;
        renewed.agent = agent;
        renewed.write = access == kAccessWrite;
        renewed.grantedMs = now;
        renewed.holdMs = granted;
        answer = SimFwStoreNvmOwner(adapter, renewed) ? SIM_FW_NVM_GRANTED : SIM_FW_NVM_HELD_BY_OTHER;
    }
    if (answer != SIM_FW_NVM_GRANTED) {
        SimFwPut32(command->descriptor, 20, static_cast<uint32_t>(std::min<uint64_t>(left, UINT32_MAX)));
        return SIM_FW_RC_EBUSY;
    }
    SimFwPut32(command->descriptor, 20, granted);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63ReleaseResource(SimFw10J63Command *command)
{
    if (SimFwGet16(command->descriptor, 16) != SIM_FW10_J63_RESOURCE_NVM) {
        return SIM_FW_RC_EINVAL;
    }
    const SimAdapter &adapter = *command->device->adapter;
    return SimFwReleaseNvmOwner(adapter, SimFwAgentName(command->road), NowMs()) ? SIM_FW_RC_OK : SIM_FW_RC_EPERM;
}

uint16_t SimFw10J63FunctionCaps(SimFw10J63Command *command) { return ListCaps(command, false); }

uint16_t SimFw10J63DeviceCaps(SimFw10J63Command *command) { return ListCaps(command, true); }

uint16_t SimFw10J63GetEvent(SimFw10J63Command *command)
{
    SimFw10 *fw = command->fw;
    if (!SimFw10J63EventPending(fw)) {
        SimFwDescSetDataLength(command->descriptor, 0); // the answer keeps 0x0014: nothing to deliver
        return SIM_FW_RC_OK;
    }
    SimFw10J63Of(fw)->eventsDelivered++;
    // A link-status event: the link information of the port.
    uint8_t info[kLinkInfoBytes] = {};
    if (command->device->adapter->linkStatus == "Up") {
        info[2] = kLinkUp | kMediaAvailable;
        info[10] = kLinkSpeed10G;
    }
    SimFwDescSetOpcode(command->descriptor, SIM_FW10_J63_OP_LINK_INFO);
    const uint32_t length = std::min<uint32_t>(kLinkInfoBytes, static_cast<uint32_t>(command->buffer.size()));
    std::copy(info, info + length, command->buffer.begin());
    SimFwDescSetDataLength(command->descriptor, static_cast<uint16_t>(length));
    SimFwDescSetFlags(command->descriptor, static_cast<uint16_t>(SimFwDescFlags(command->descriptor) |
                                                                 (length > 0 ? SIM_FW_FLAG_BUF : 0u)));
    command->answerLength = length;
    return SIM_FW_RC_OK;
}
