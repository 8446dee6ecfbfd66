// The simulated 100-gigabit firmware's port-option commands: get port
// options (0x06EA) answers per logical port the count, the active and the
// pending option and one 8-byte element per option; set port option
// (0x06EB) makes an option pending until the next reset.
#include "sim_fw100_portopt.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "sim_fw100.h"

namespace {

constexpr char kStateFile[] = "port_options.txt";

// Command parameters (descriptor byte offsets).
constexpr uint32_t kLogicalPort = SIM_FW_DESC_PARAMS + 0;
// Both commands refuse the request unless this byte is exactly 1, and the logical port must also
// be below 8.
constexpr uint32_t kLogicalPortValid = SIM_FW_DESC_PARAMS + 1;
// A get answer carries the number of options in this same byte.
constexpr uint32_t kOptionCount = SIM_FW_DESC_PARAMS + 2;   // set: the selected option
constexpr uint32_t kPhyIndex = SIM_FW_DESC_PARAMS + 3;
constexpr uint32_t kActiveOption = SIM_FW_DESC_PARAMS + 4;
constexpr uint32_t kPendingOption = SIM_FW_DESC_PARAMS + 5;
// Bit 7 marks an option number as present, with the number itself in the low four bits: active
// option 2 is answered as 0x82.
constexpr uint8_t kOptionValid = 0x80u;
// Shares element byte 0 with the lane count, which therefore has to stay within four bits: the
// invalid default option with count 4 is answered as 0x14.
constexpr uint8_t kElementInvalid = 0x10u;

// Firmware lane-speed values.
constexpr uint8_t kSpeed10G = 4, kSpeed25G = 5, kSpeed50G = 6, kSpeed100G = 7, kNone = SIM_FW100_PORT_LANE_UNUSED;

// Leaves the active option at 0 with nothing pending, from the structure's own initial values.
SimFw100PortOptions DefaultOptions()
{
    SimFw100PortOptions set;
    // Speeds are indexed by logical port, so the first option has its two 100G ports at 0 and 4.
    // The position in this list is the option number the commands use.
    set.options = {
        {2, {kSpeed100G, kNone, kNone, kNone, kSpeed100G, kNone, kNone, kNone}, false},
        {2, {kSpeed50G, kNone, kSpeed50G, kNone, kNone, kNone, kNone, kNone}, false},
        {4, {kSpeed25G, kSpeed25G, kSpeed25G, kSpeed25G, kNone, kNone, kNone, kNone}, false},
        {8, {kSpeed10G, kSpeed10G, kSpeed10G, kSpeed10G, kSpeed10G, kSpeed10G, kSpeed10G, kSpeed10G}, false},
        {1, {kSpeed100G, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, false},
        {4, {kSpeed50G, kNone, kSpeed50G, kNone, kSpeed50G, kNone, kSpeed50G, kNone}, true},
    };
    return set;
}

// "pmd invalid speed0 ... speed7"
std::string OptionText(const SimFw100PortOption &option)
{
    // The second default option becomes "2 0 6 15 6 15 15 15 15 15"; ParseOption reads the numbers
    // back in this order.
    std::string text = std::to_string(option.pmdCount) + " " + (option.invalid ? "1" : "0");
    for (uint8_t speed : option.laneSpeed) {
        text += " " + std::to_string(speed);
    }
    return text;
}

// Needs ten numbers in range and ignores text after them. On false the option may be partly
// filled, so the caller must drop it.
bool ParseOption(const std::string &text, SimFw100PortOption *option)
{
    std::istringstream words(text);
    unsigned pmd = 0;
    unsigned invalid = 0;
    if (!(words >> pmd >> invalid) || pmd > 0x0F || invalid > 1) {
        return false;
    }
    option->pmdCount = static_cast<uint8_t>(pmd);
    option->invalid = invalid != 0;
    for (uint8_t &speed : option->laneSpeed) {
        unsigned value = 0;
        // The upper limit of 15 has to stay allowed, because it is the value of an unused lane.
        if (!(words >> value) || value > 0x0F) {
            return false;
        }
        speed = static_cast<uint8_t>(value);
    }
    return true;
}

}  // namespace

SimFw100PortOptions SimFw100LoadPortOptions(const SimDevice *device)
{
    std::map<std::string, std::string> values = SimFwLoadState(device, kStateFile);
    if (values.empty()) {
        return DefaultOptions();
    }
    SimFw100PortOptions set;
    uint64_t count = SimFwStateNumber(values, "count", 0);
    // The limit bounds the loop whatever count the state holds.
    for (uint64_t i = 0; i < count && i < SIM_FW100_PORT_MAX_OPTIONS; i++) {
        SimFw100PortOption option;
        auto found = values.find("option" + std::to_string(i));
        if (found == values.end() || !ParseOption(found->second, &option)) {
            // One missing or malformed option discards the whole stored set, its active and
            // pending numbers included, since those are positions in the stored list.
            return DefaultOptions();
        }
        set.options.push_back(option);
    }
    // Keeping four bits leaves bit 7 clear for the valid flag that the get answer adds.
    set.active = static_cast<uint8_t>(SimFwStateNumber(values, "active", 0) & 0x0F);
    set.pendingValid = SimFwStateNumber(values, "pending_valid", 0) != 0;
    set.pending = static_cast<uint8_t>(SimFwStateNumber(values, "pending", 0) & 0x0F);
    return set;
}

bool SimFw100SavePortOptions(const SimDevice *device, const SimFw100PortOptions &options)
{
    // Starts empty instead of from the loaded state, so no option entry of a longer earlier list
    // is carried over.
    std::map<std::string, std::string> values;
    SimFwSetStateNumber(&values, "count", options.options.size());
    for (size_t i = 0; i < options.options.size(); i++) {
        values["option" + std::to_string(i)] = OptionText(options.options[i]);
    }
    SimFwSetStateNumber(&values, "active", options.active);
    SimFwSetStateNumber(&values, "pending_valid", options.pendingValid ? 1 : 0);
    SimFwSetStateNumber(&values, "pending", options.pending);
    return SimFwSaveState(device, kStateFile, values);
}

// Without a pending option nothing is saved. Otherwise the pending number has to be copied to the
// active one before it is cleared.
void SimFw100ApplyPendingPortOption(const SimDevice *device)
{
    SimFw100PortOptions set = SimFw100LoadPortOptions(device);
    if (!set.pendingValid) {
        return;
    }
    set.active = set.pending;
    set.pendingValid = false;
    set.pending = 0;
    (void)SimFw100SavePortOptions(device, set);
}

uint16_t SimFw100GetPortOptions(SimFw100Command *command)
{
    uint8_t *descriptor = command->descriptor;
    uint8_t port = SimFwGet8(descriptor, kLogicalPort);
    if (SimFwGet8(descriptor, kLogicalPortValid) != 1 || port >= SIM_FW100_PORT_LANES) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100PortOptions set = SimFw100LoadPortOptions(command->device);
    uint32_t answer = static_cast<uint32_t>(set.options.size()) * SIM_FW100_PORT_ELEMENT_SIZE;
    // Checked before anything is written, so a refused request keeps its buffer and descriptor
    // unchanged. The six default options need 48 bytes.
    if (command->buffer.size() < answer) {
        return SIM_FW_RC_ENOSPC;
    }
    for (size_t i = 0; i < set.options.size(); i++) {
        const SimFw100PortOption &option = set.options[i];
        uint8_t *element = command->buffer.data() + i * SIM_FW100_PORT_ELEMENT_SIZE;
        for (uint32_t byte = 0; byte < SIM_FW100_PORT_ELEMENT_SIZE; byte++) {
            element[byte] = 0;
        }
        element[0] = static_cast<uint8_t>(option.pmdCount | (option.invalid ? kElementInvalid : 0));
        // Only the requested port's speed is reported: for the second default option, port 2 gets
        // 6 and port 1 gets 15.
        element[1] = option.laneSpeed[port];
    }
    command->answerLength = answer;
    SimFwPut8(descriptor, kOptionCount, static_cast<uint8_t>(set.options.size()));
    SimFwPut8(descriptor, kPhyIndex, 0);
    SimFwPut8(descriptor, kActiveOption, static_cast<uint8_t>(kOptionValid | set.active));
    // A pending option 0 is answered as 0x80, which keeps it distinct from 0 for none pending.
    SimFwPut8(descriptor, kPendingOption, set.pendingValid ? static_cast<uint8_t>(kOptionValid | set.pending) : 0);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SetPortOption(SimFw100Command *command)
{
    const uint8_t *descriptor = command->descriptor;
    uint8_t selected = SimFwGet8(descriptor, kOptionCount);
    SimFw100PortOptions set = SimFw100LoadPortOptions(command->device);
    // Both limits are needed: in a full list of 16 options, number 15 exists but is still refused.
    if (SimFwGet8(descriptor, kLogicalPortValid) != 1 || SimFwGet8(descriptor, kLogicalPort) >= SIM_FW100_PORT_LANES ||
        selected > SIM_FW100_PORT_MAX_SELECTABLE || selected >= set.options.size()) {
        return SIM_FW_RC_EINVAL;
    }
    // Selecting the active option again withdraws a pending one.
    set.pendingValid = selected != set.active;
    // With option 0 active, selecting 2 stores 2 as pending, and selecting 0 afterwards clears it.
    // The active number is unchanged here; SimFw100ApplyPendingPortOption moves it.
    set.pending = set.pendingValid ? selected : 0;
    return SimFw100SavePortOptions(command->device, set) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}
