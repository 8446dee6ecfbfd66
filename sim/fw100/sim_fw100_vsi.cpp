// VSIs, the switch configuration and switch resources in the simulated
// 100-gigabit firmware: VSIs added (by number or from the pool), updated,
// read and freed; the configuration listing the function's port and own
// VSI; and the allocation and release of resource elements from pools that
// the switch_pool fault can make small.
#include <cstring>

#include "sim_fw100.h"
#include "sim_fw100_i.h"

namespace {
constexpr uint32_t kVsiPropsSize = 128;
constexpr uint16_t kVsiValid = 0x8000;
constexpr uint16_t kVsiNumMask = 0x03FF;
constexpr uint32_t kMaxVsis = 768;
constexpr uint32_t kSwCfgBufSize = 2048;
// An element's kind sits in its top two bits and its number in the bits below, so kElemVsi is
// 0x8000 and OR-ing in a small number leaves the kind intact.
constexpr uint16_t kElemPhysPort = 0u << 14;
constexpr uint16_t kElemVsi = 2u << 14;
constexpr uint16_t kResTypeMask = 0x7F;
constexpr uint32_t kDefaultPool = 256;
constexpr uint32_t kResBufSize = 6;

uint32_t Pf(const SimFw100 *firmware) { return firmware->device->adapter->function & 7u; }

} // namespace

// Returns the firmware's live switch state, not a copy. The VSI command handlers call this first,
// so a firmware that has had no VSI command yet already has the function's own VSI, with zeroed
// properties.
SimFw100Switch &SimFw100SwitchOf(SimFw100 *firmware)
{
    SimFw100Switch &sw = firmware->sw;
    const uint16_t own = static_cast<uint16_t>(SIM_FW100_OWN_VSI_BASE + Pf(firmware));
    // Only an empty map is seeded. If the own VSI is freed while another remains, it stays gone;
    // if the last VSI is freed, the next command brings the own one back zeroed.
    if (sw.vsis.empty()) {
        sw.vsis[own] = std::vector<uint8_t>(kVsiPropsSize, 0);
    }
    return sw;
}

namespace {
// Writes the VSIs in use and those left of 768 into the answer: one VSI gives 1 and 767. Handlers
// call it after their change so that the counts include it.
void PutCounts(SimFw100Command *command, const SimFw100Switch &sw)
{
    SimFwPut16(command->descriptor, 20, static_cast<uint16_t>(sw.vsis.size()));
    SimFwPut16(command->descriptor, 22, static_cast<uint16_t>(kMaxVsis - sw.vsis.size()));
}

// The VSI a command names (parameter bytes 16-17 with the valid bit), or -1.
int NamedVsi(const SimFw100Command *command)
{
    const uint16_t word = SimFwGet16(command->descriptor, 16);
    // The result is an int so that -1 stays apart from every VSI number: 0x8005 names VSI 5, while
    // 0x0005 lacks the valid bit and gives -1.
    return (word & kVsiValid) != 0 ? word & kVsiNumMask : -1;
}

bool IsLargeAction(uint16_t type);
bool IsListOrAction(uint16_t type)
{
    return type == SIM_FW100_RES_VSI_LIST_REP || type == SIM_FW100_RES_VSI_LIST_PRUNE || IsLargeAction(type);
}

bool IsLargeAction(uint16_t type) { return type >= 0x0A && type <= 0x0C; }

// Whether an element is handed out: large actions of the three sizes share
// one index space.
bool Taken(SimFw100Switch &sw, uint16_t type, uint16_t element)
{
    if (!IsLargeAction(type)) {
        return sw.resources[type].count(element) != 0;
    }
    // An element recorded under one size blocks it for the other two: with 1 given out as type
    // 0x0A, a request for type 0x0B cannot get 1 as well.
    for (uint16_t t = 0x0A; t <= 0x0C; t++) {
        if (sw.resources[t].count(element) != 0) {
            return true;
        }
    }
    return false;
}

uint32_t PoolSize(const SimDevice *device, uint16_t type)
{
    // The fault shrinks only VSI lists and large actions; other types keep 256 elements, so a test
    // can exhaust these without disturbing the rest.
    if (IsListOrAction(type) && SimFwFaultSet(device, "switch_pool")) {
        return static_cast<uint32_t>(SimFwFaultNumber(device, "switch_pool", kDefaultPool));
    }
    return kDefaultPool;
}
} // namespace

// Drops rules, resources, lists and large actions together, since lists and large actions are
// keyed by resource elements. The VSIs and their properties survive.
void SimFw100SwitchReset(SimFw100 *firmware)
{
    SimFw100Switch &sw = firmware->sw;
    sw.rules.clear();
    sw.resources.clear();
    sw.lists.clear();
    sw.largeActions.clear();
}

uint16_t SimFw100AddVsi(SimFw100Command *command)
{
    SimFw100Switch &sw = SimFw100SwitchOf(command->firmware);
    if (command->buffer.size() != kVsiPropsSize) {
        return SIM_FW_RC_EINVAL;
    }
    int number = NamedVsi(command);
    // Only a VSI named by the caller can collide; a number from the pool is picked because it is
    // free.
    if (number >= 0 && sw.vsis.count(static_cast<uint16_t>(number)) != 0) {
        return SIM_FW_RC_EEXIST;
    }
    if (number < 0) {
        // Takes the lowest free number from the pool base up, so a freed pool number is given out
        // again before higher unused ones.
        for (uint32_t n = SIM_FW100_POOL_VSI_BASE; n < kMaxVsis && number < 0; n++) {
            if (sw.vsis.count(static_cast<uint16_t>(n)) == 0) {
                number = static_cast<int>(n);
            }
        }
        if (number < 0) {
            return SIM_FW_RC_ENOSPC;
        }
    }
    sw.vsis[static_cast<uint16_t>(number)] = command->buffer;
    // The answer carries the bare number without the valid bit: a request with 0x8005 is answered
    // with 0x0005.
    SimFwPut16(command->descriptor, 16, static_cast<uint16_t>(number));
    PutCounts(command, sw);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100UpdateVsi(SimFw100Command *command)
{
    SimFw100Switch &sw = SimFw100SwitchOf(command->firmware);
    const int number = NamedVsi(command);
    if (number < 0 || command->buffer.size() != kVsiPropsSize) {
        return SIM_FW_RC_EINVAL;
    }
    auto found = sw.vsis.find(static_cast<uint16_t>(number));
    if (found == sw.vsis.end()) {
        return SIM_FW_RC_ENOENT;
    }
    // The whole property block is replaced, not merged, so the caller must send all 128 bytes,
    // including those it does not change.
    found->second = command->buffer;
    PutCounts(command, sw);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetVsiParams(SimFw100Command *command)
{
    SimFw100Switch &sw = SimFw100SwitchOf(command->firmware);
    const int number = NamedVsi(command);
    if (number < 0 || command->buffer.size() < kVsiPropsSize) {
        return SIM_FW_RC_EINVAL;
    }
    auto found = sw.vsis.find(static_cast<uint16_t>(number));
    if (found == sw.vsis.end()) {
        return SIM_FW_RC_ENOENT;
    }
    // Every stored block is exactly 128 bytes, because add and update refuse other sizes and a
    // keeping free only zeroes the bytes. This copy relies on that.
    std::memcpy(command->buffer.data(), found->second.data(), kVsiPropsSize);
    command->answerLength = kVsiPropsSize;
    SimFwPut16(command->descriptor, 16, static_cast<uint16_t>(number));
    PutCounts(command, sw);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100FreeVsi(SimFw100Command *command)
{
    SimFw100Switch &sw = SimFw100SwitchOf(command->firmware);
    const int number = NamedVsi(command);
    if (number < 0) {
        return SIM_FW_RC_EINVAL;
    }
    auto found = sw.vsis.find(static_cast<uint16_t>(number));
    if (found == sw.vsis.end()) {
        return SIM_FW_RC_ENOENT;
    }
    // A value of 1 in bytes 18-19 keeps the VSI: its properties are zeroed, it still counts as
    // used and can be updated later. Any other value removes it.
    if (SimFwGet16(command->descriptor, 18) == 1) {
        std::fill(found->second.begin(), found->second.end(), 0); // the number stays allocated
    } else {
        sw.vsis.erase(found);
    }
    PutCounts(command, sw);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetSwitchConfig(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    // Called for its side effect: the own VSI reported below is created if the map is still empty.
    SimFw100SwitchOf(firmware);
    if (command->buffer.size() < kSwCfgBufSize) {
        return SIM_FW_RC_EINVAL;
    }
    const uint16_t pf = static_cast<uint16_t>(Pf(firmware));
    // Each row is a six-byte element: kind with number, zero, and the function. For function 1 the
    // port row is 0x0001, 0, 1 at bytes 0-5, and the VSI row follows at bytes 6-11.
    const uint16_t elements[2][3] = {
        {static_cast<uint16_t>(kElemPhysPort | pf), 0, pf},
        {static_cast<uint16_t>(kElemVsi | (SIM_FW100_OWN_VSI_BASE + pf)), 0, pf},
    };
    std::fill(command->buffer.begin(), command->buffer.end(), 0);
    for (uint32_t i = 0; i < 2; i++) {
        for (uint32_t w = 0; w < 3; w++) {
            SimFwPut16(command->buffer.data(), 6 * i + 2 * w, elements[i][w]);
        }
    }
    command->answerLength = kSwCfgBufSize;
    SimFwPut16(command->descriptor, 18, 0);
    // The element count, which must match the rows of the table above.
    SimFwPut16(command->descriptor, 20, 2);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100AllocResource(SimFw100Command *command)
{
    // Recipe and pipeline types have their own allocators and are recognised by the full type
    // word, before masking. The size check keeps the two-byte read inside the buffer.
    if (command->buffer.size() >= 2 && SimFw100IsRecipeResource(SimFwGet16(command->buffer.data(), 0))) {
        return SimFw100AllocateRecipeId(command);
    }
    if (command->buffer.size() >= 2 && SimFw100IsPipelineResource(SimFwGet16(command->buffer.data(), 0))) {
        return SimFw100AllocatePipelineIds(command);
    }
    SimFw100Switch &sw = SimFw100SwitchOf(command->firmware);
    // One element per request: the count in bytes 2-3 must be 1.
    if (command->buffer.size() < kResBufSize || SimFwGet16(command->buffer.data(), 2) != 1) {
        return SIM_FW_RC_EINVAL;
    }
    const uint16_t type = SimFwGet16(command->buffer.data(), 0) & kResTypeMask;
    std::set<uint16_t> &given = sw.resources[type];
    // The limit applies to each type separately, even for large actions, whose three sizes share
    // indexes but not their quota.
    if (given.size() >= PoolSize(command->device, type)) {
        return SIM_FW_RC_ENOSPC;
    }
    uint16_t element = 1;
    // Finds the lowest free element, starting at 1, so 0 is never handed out. If type 0x0A holds 1
    // and 2, the first request for 0x0B gets 3.
    while (Taken(sw, type, element)) {
        element++;
    }
    given.insert(element);
    SimFwPut16(command->buffer.data(), 4, element);
    command->answerLength = kResBufSize;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100FreeResource(SimFw100Command *command)
{
    if (command->buffer.size() >= 2 && SimFw100IsRecipeResource(SimFwGet16(command->buffer.data(), 0))) {
        return SimFw100FreeRecipeId(command);
    }
    if (command->buffer.size() >= 2 && SimFw100IsPipelineResource(SimFwGet16(command->buffer.data(), 0))) {
        return SimFw100FreePipelineIds(command);
    }
    SimFw100Switch &sw = SimFw100SwitchOf(command->firmware);
    if (command->buffer.size() < kResBufSize || SimFwGet16(command->buffer.data(), 2) != 1) {
        return SIM_FW_RC_EINVAL;
    }
    const uint16_t type = SimFwGet16(command->buffer.data(), 0) & kResTypeMask;
    const uint16_t element = SimFwGet16(command->buffer.data(), 4);
    auto found = sw.resources.find(type);
    // The erase both releases the element and tells whether it was held, so freeing it twice, or
    // under another large-action size, gives ENOENT.
    if (found == sw.resources.end() || found->second.erase(element) == 0) {
        return SIM_FW_RC_ENOENT;
    }
    // Lists are keyed by type in the high half and element in the low: type 3, element 5 is
    // 0x00030005. Dropping the entry keeps old contents from a later holder of the same element.
    sw.lists.erase(static_cast<uint32_t>(type) << 16 | element);
    if (IsLargeAction(type)) {
        // The element alone is the key here, which is enough because the three sizes never hold
        // the same index at once.
        sw.largeActions.erase(element);
    }
    return SIM_FW_RC_OK;
}
