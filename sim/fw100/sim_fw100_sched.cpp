// The simulated 100-gigabit firmware's transmit scheduler commands: the
// default topology, the scheduler resources and layer properties, adding,
// configuring, querying, moving, suspending, resuming and deleting
// elements, the CGD of the class nodes, and the rate-limit profiles. The
// tree is the port's: the firmware checks parents, layers and room, and
// assigns every TEID and profile ID.
#include "sim_fw100_i.h"

namespace {
constexpr uint32_t kElem = SIM_FW100_SCHED_ELEM_SIZE;
// Element fields.
constexpr uint32_t kParentTeid = 0;
constexpr uint32_t kNodeTeid = 4;
constexpr uint32_t kType = 8;
constexpr uint32_t kValid = 9;
constexpr uint32_t kGeneric = 10;
constexpr uint32_t kCirId = 12;
constexpr uint32_t kEirId = 16;
constexpr uint32_t kSrlId = 20;
constexpr uint8_t kValidCir = 0x02;
constexpr uint8_t kValidEir = 0x04;
constexpr uint8_t kValidShared = 0x08;
constexpr uint8_t kTypeRoot = 1;
constexpr uint8_t kTypeTc = 2;
constexpr uint8_t kTypeGeneric = 3;
constexpr uint8_t kTypeEntry = 4;
constexpr uint8_t kTypeLeaf = 5;
// For the shared limit this value means no profile. The minimum and maximum sections use ID 0 for
// their default instead.
constexpr uint16_t kNoSharedProfile = 0xFFFF;
// Group header and the descriptor's counts.
constexpr uint32_t kGroupHeader = 8;
constexpr uint32_t kCountIn = 16;
constexpr uint32_t kCountOut = 18;
constexpr uint32_t kTopoBranches = 17;
// A branch always needs room for nine elements, even when the running topology has fewer layers.
constexpr uint32_t kTopoBranchSize = kGroupHeader + 9 * kElem;
// TEIDs start above 0 because 0 stands for "no parent" in the root element.
constexpr uint32_t kFirstTeid = 0x10;

// Scheduler resources: 320 bytes, the layer records from byte 32.
constexpr uint32_t kResSize = 320;
constexpr uint32_t kResLayerProps = 32;
constexpr uint32_t kLayerPropsSize = 32;
constexpr uint8_t kMaxCgds = 4;
// Per layer: the most children a node of the layer above may have, and
// the minimum, maximum and shared-limit profiles the layer offers.
struct LayerProps {
    uint16_t siblings, cir, eir, srl;
};
// The index is the layer counted from 0, whereas the rate-limit commands count levels from 1.
// Shared-limit profiles therefore exist only at levels 4, 6 and 8.
constexpr LayerProps kLayerProps[SIM_FW100_SCHED_LAYERS] = {
    {1, 16, 16, 0}, {8, 16, 16, 0}, {8, 16, 16, 0}, {8, 16, 16, 16}, {8, 16, 16, 0},
    {8, 16, 16, 16}, {8, 16, 16, 0}, {8, 16, 16, 16}, {8, 16, 16, 0},
};

SimFw100Sched &Sched(SimFw100Command *command) { return command->firmware->sched; }

// The counter only moves forward, so the TEID of a deleted element is not given to a new one in
// the same tree.
uint32_t NewTeid(SimFw100Sched &sched) { return sched.nextTeid++; }

// Adds an element under a parent (0 for the root) and gives back its TEID.
uint32_t AddElem(SimFw100Sched &sched, uint32_t parent, const uint8_t *element, uint32_t layer)
{
    // Nothing is checked here: the caller must already have found the parent and made sure of the
    // layer and the room.
    const uint32_t teid = NewTeid(sched);
    SimFw100SchedElem &elem = sched.elems[teid];
    for (uint32_t i = 0; i < kElem; i++) {
        elem.data[i] = element[i];
    }
    // These two fields are written after the copy, so whatever parent or TEID the caller's element
    // held is overridden.
    SimFwPut32(elem.data, kParentTeid, parent);
    SimFwPut32(elem.data, kNodeTeid, teid);
    elem.layer = layer;
    // The root's parent is 0, which is no element; indexing the map with it would create one.
    if (layer != 0) {
        sched.elems[parent].children.push_back(teid);
    }
    return teid;
}

// The default topology of the port: one chain from the root to a default
// leaf, over the layers of the topology the firmware runs.
void BuildDefaultTree(SimFw100 *firmware)
{
    // Commands call this before touching the tree, and every call after the first returns at once.
    SimFw100Sched &sched = firmware->sched;
    if (sched.built) {
        return;
    }
    // The reset also clears the add counter and the profiles, so a command must build before it
    // counts or stores anything. The object is assigned in place, which keeps references taken
    // before the build valid.
    sched = SimFw100Sched();
    sched.built = true;
    // The layer count is fixed at this point; Room and the profile commands check against this
    // copy.
    sched.layers = SimFw100SchedLayers(firmware);
    sched.nextTeid = kFirstTeid;
    uint32_t parent = 0;
    for (uint32_t layer = 0; layer < sched.layers; layer++) {
        uint8_t element[kElem] = {};
        uint8_t type = kTypeGeneric;
        if (layer == 0) {
            type = kTypeRoot;
        } else if (layer == 1) {
            type = kTypeTc;
        } else if (layer == SIM_FW100_SCHED_ENTRY_LAYER) {
            // The entry layer is tested before the last layer, so it would win if the two met.
            // Otherwise, with nine layers, layer 8 becomes the leaf because 8 + 1 == 9.
            type = kTypeEntry;
        } else if (layer + 1 == sched.layers) {
            type = kTypeLeaf;
        }
        element[kType] = type;
        // These bits switch on the minimum and maximum sections but not the shared one; their
        // profile IDs stay 0, the default profile.
        element[kValid] = 0x07;
        SimFwPut16(element, 14, 4);
        SimFwPut16(element, 18, 4);
        SimFwPut16(element, kSrlId, kNoSharedProfile);
        // Each new TEID becomes the parent of the next layer, which makes the chain: nine layers
        // get 0x10 to 0x18.
        parent = AddElem(sched, parent, element, layer);
        if (layer == 0) {
            sched.rootTeid = parent;
        }
    }
}

SimFw100SchedElem *Find(SimFw100Sched &sched, uint32_t teid)
{
    auto it = sched.elems.find(teid);
    return it == sched.elems.end() ? nullptr : &it->second;
}

// Removes an element from its parent's children and from the tree.
void EraseElem(SimFw100Sched &sched, uint32_t teid)
{
    // Children are not removed along with the element, so the caller has to make sure there are
    // none.
    SimFw100SchedElem *elem = Find(sched, teid);
    if (elem == nullptr) {
        return;
    }
    // The parent's list must lose the TEID too, or the erased element would go on taking up room
    // there.
    SimFw100SchedElem *parent = Find(sched, SimFwGet32(elem->data, kParentTeid));
    if (parent != nullptr) {
        std::erase(parent->children, teid);
    }
    sched.elems.erase(teid);
}

// A key holds the level in its top byte, then the type, then the ID: level 3, type 1, ID 5 is
// 0x03010005. The level is not compared, so an element may name a profile added for any level.
bool ProfileExists(const SimFw100Sched &sched, uint8_t type, uint16_t id)
{
    for (const auto &entry : sched.profiles) {
        if (((entry.first >> 16) & 0xFF) == type && (entry.first & 0xFFFF) == id) {
            return true;
        }
    }
    return false;
}

// Whether the profile IDs an element names exist (ID 0 is the default profile).
bool ProfilesKnown(const SimFw100Sched &sched, const uint8_t *element)
{
    // Only sections whose valid bit is set are checked; an ID in a section that is switched off is
    // ignored.
    const uint8_t valid = element[kValid];
    const uint16_t cir = SimFwGet16(element, kCirId);
    const uint16_t eir = SimFwGet16(element, kEirId);
    const uint16_t srl = SimFwGet16(element, kSrlId);
    return ((valid & kValidCir) == 0 || cir == 0 || ProfileExists(sched, 0, cir)) &&
           ((valid & kValidEir) == 0 || eir == 0 || ProfileExists(sched, 1, eir)) &&
           ((valid & kValidShared) == 0 || srl == kNoSharedProfile || ProfileExists(sched, 2, srl));
}

// Room under a parent for more children, as the layer below allows.
bool Room(const SimFw100Sched &sched, const SimFw100SchedElem &parent, uint32_t more)
{
    // The limit belongs to the children's layer, not the parent's. With a limit of 8, a parent of
    // 6 takes 2 more but not 3, and an element on the last layer takes none.
    const uint32_t child_layer = parent.layer + 1;
    return child_layer < sched.layers && parent.children.size() + more <= kLayerProps[child_layer].siblings;
}

// The sched_no_room switch: the Nth add command finds no room.
bool NoRoomFault(SimFw100Command *command)
{
    SimFw100Sched &sched = Sched(command);
    // Each call counts as one add command, whether or not the fault is set, so this must run once
    // per command.
    sched.adds++;
    return SimFwFaultNth(command->device, "sched_no_room", sched.adds);
}

// Runs one per-element command over count TEIDs or elements of a given size.
template <typename F> uint16_t EachItem(SimFw100Command *command, uint32_t size, F fn)
{
    // The callback gets a pointer into the command's buffer, so what it writes there becomes the
    // answer. With items of 16 bytes the third starts at byte 32.
    BuildDefaultTree(command->firmware);
    const uint16_t count = SimFwGet16(command->descriptor, kCountIn);
    if (count == 0 || command->buffer.size() < static_cast<size_t>(count) * size) {
        return SIM_FW_RC_EINVAL;
    }
    for (uint16_t i = 0; i < count; i++) {
        const uint16_t rc = fn(command->buffer.data() + static_cast<size_t>(i) * size);
        // The first failure ends the run: items already handled keep their changes, and the output
        // count and answer length are left unset.
        if (rc != SIM_FW_RC_OK) {
            return rc;
        }
    }
    SimFwPut16(command->descriptor, kCountOut, count);
    command->answerLength = static_cast<uint32_t>(command->buffer.size());
    return SIM_FW_RC_OK;
}
} // namespace

uint16_t SimFw100SchedDefaultTopo(SimFw100Command *command)
{
    SimFw100Sched &sched = Sched(command);
    BuildDefaultTree(command->firmware);
    if (command->buffer.size() < kTopoBranchSize) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t *branch = command->buffer.data();
    uint32_t teid = sched.rootTeid;
    uint16_t count = 0;
    // The limit of nine matches the room that kTopoBranchSize guarantees.
    while (count < 9) {
        SimFw100SchedElem *elem = Find(sched, teid);
        if (elem == nullptr) {
            break;
        }
        for (uint32_t i = 0; i < kElem; i++) {
            branch[kGroupHeader + kElem * count + i] = elem->data[i];
        }
        count++;
        if (elem->children.empty()) {
            break;
        }
        // Children are kept in the order they were added, so following the first one walks the
        // default chain for as long as its elements are in place.
        teid = elem->children.front();
    }
    // The header has the same layout as in an add request, parent TEID and then count; the parent
    // is 0 because the branch starts at the root.
    SimFwPut32(branch, 0, 0);
    SimFwPut16(branch, 4, count);
    SimFwPut8(command->descriptor, kTopoBranches, 1);
    command->answerLength = static_cast<uint32_t>(command->buffer.size());
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SchedQueryRes(SimFw100Command *command)
{
    // The size covers the 32 bytes before the records and nine records of 32: 32 + 9 * 32 = 320.
    if (command->buffer.size() < kResSize) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t *res = command->buffer.data();
    // The count is asked of the firmware directly, so this query neither needs nor builds the
    // tree.
    const uint32_t layers = SimFw100SchedLayers(command->firmware);
    SimFwPut16(res, 0, static_cast<uint16_t>(layers));
    SimFwPut16(res, 2, static_cast<uint16_t>(layers));
    SimFwPut8(res, 4, 0);
    SimFwPut8(res, 6, kMaxCgds);
    for (uint32_t layer = 0; layer < layers; layer++) {
        uint8_t *props = res + kResLayerProps + kLayerPropsSize * layer;
        SimFwPut8(props, 0, static_cast<uint8_t>(layer));
        SimFwPut16(props, 10, kLayerProps[layer].siblings);
        SimFwPut16(props, 12, kLayerProps[layer].cir);
        SimFwPut16(props, 14, kLayerProps[layer].eir);
        SimFwPut16(props, 16, kLayerProps[layer].srl);
    }
    command->answerLength = kResSize;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SchedAddElems(SimFw100Command *command)
{
    SimFw100Sched &sched = Sched(command);
    BuildDefaultTree(command->firmware);
    // A command carries exactly one group, that is, children of a single parent.
    if (SimFwGet16(command->descriptor, kCountIn) != 1 || command->buffer.size() < kGroupHeader) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t *group = command->buffer.data();
    const uint32_t parent_teid = SimFwGet32(group, 0);
    const uint16_t count = SimFwGet16(group, 4);
    if (count == 0 || command->buffer.size() < kGroupHeader + static_cast<size_t>(count) * kElem) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100SchedElem *parent = Find(sched, parent_teid);
    if (parent == nullptr) {
        return SIM_FW_RC_ENOENT;
    }
    // Real room is checked first, so a command refused for lack of it does not advance the count
    // behind the sched_no_room fault.
    if (!Room(sched, *parent, count) || NoRoomFault(command)) {
        return SIM_FW_RC_ENOSPC;
    }
    // The layer is read before any element is added; parent is not used again once the insertions
    // start.
    const uint32_t layer = parent->layer + 1;
    for (uint16_t i = 0; i < count; i++) {
        uint8_t *element = group + kGroupHeader + kElem * i;
        // Each element has to repeat the group's parent. A root or a leaf cannot be added by this
        // command, and one bad element refuses the group before anything is added.
        if (SimFwGet32(element, kParentTeid) != parent_teid || element[kType] == kTypeRoot ||
            element[kType] == kTypeLeaf) {
            return SIM_FW_RC_EINVAL;
        }
    }
    for (uint16_t i = 0; i < count; i++) {
        uint8_t *element = group + kGroupHeader + kElem * i;
        // The shared profile is reset before AddElem copies the element, so the tree and the
        // answer both hold it.
        SimFwPut16(element, kSrlId, kNoSharedProfile);
        // AddElem's TEID goes back into the request's element, which is how the caller learns it.
        SimFwPut32(element, kNodeTeid, AddElem(sched, parent_teid, element, layer));
    }
    // This counts groups, not elements, so it is 1 even when several elements were added.
    SimFwPut16(command->descriptor, kCountOut, 1);
    command->answerLength = static_cast<uint32_t>(command->buffer.size());
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SchedCfgElems(SimFw100Command *command)
{
    SimFw100Sched &sched = Sched(command);
    return EachItem(command, kElem, [&sched](uint8_t *element) -> uint16_t {
        SimFw100SchedElem *elem = Find(sched, SimFwGet32(element, kNodeTeid));
        if (elem == nullptr) {
            return SIM_FW_RC_ENOENT;
        }
        // The profiles are checked before the first byte is copied, so a refused element keeps its
        // old settings in full.
        if (!ProfilesKnown(sched, element)) {
            return SIM_FW_RC_ENOENT;
        }
        // The sections and their fields; the type and flags stay the firmware's.
        elem->data[kValid] = element[kValid];
        elem->data[kGeneric] = element[kGeneric];
        // The copy runs from byte 12 to the end, which takes in the three profile IDs and the
        // words beside them.
        for (uint32_t i = kCirId; i < kElem; i++) {
            elem->data[i] = element[i];
        }
        return SIM_FW_RC_OK;
    });
}

uint16_t SimFw100SchedGetElems(SimFw100Command *command)
{
    SimFw100Sched &sched = Sched(command);
    return EachItem(command, kElem, [&sched](uint8_t *element) -> uint16_t {
        // Only the TEID at byte 4 is read from the request; the stored element then overwrites the
        // whole item.
        SimFw100SchedElem *elem = Find(sched, SimFwGet32(element, kNodeTeid));
        if (elem == nullptr) {
            return SIM_FW_RC_ENOENT;
        }
        for (uint32_t i = 0; i < kElem; i++) {
            element[i] = elem->data[i];
        }
        return SIM_FW_RC_OK;
    });
}

uint16_t SimFw100SchedMoveElems(SimFw100Command *command)
{
    SimFw100Sched &sched = Sched(command);
    return EachItem(command, 16, [&sched](uint8_t *group) -> uint16_t {
        // An item is 16 bytes: the source parent at 0, the target parent at 4, a count at 8 that
        // must be 1, and the TEID at 12.
        const uint32_t teid = SimFwGet32(group, 12);
        SimFw100SchedElem *elem = Find(sched, teid);
        SimFw100SchedElem *target = Find(sched, SimFwGet32(group, 4));
        if (elem == nullptr || target == nullptr || SimFwGet16(group, 8) != 1) {
            return SIM_FW_RC_ENOENT;
        }
        // The caller must name the current parent, and the target must sit exactly one layer above
        // the element. An element on layer 5 can only go under one on layer 4, so the layers
        // stored in its subtree stay right.
        if (SimFwGet32(elem->data, kParentTeid) != SimFwGet32(group, 0) || target->layer + 1 != elem->layer) {
            return SIM_FW_RC_EINVAL;
        }
        if (!Room(sched, *target, 1)) {
            return SIM_FW_RC_ENOSPC;
        }
        // The element is unlinked before it is linked again: std::erase removes every match, so
        // with the same parent on both sides the reverse order would lose it. The old parent also
        // has to be read before its field is overwritten.
        std::erase(sched.elems[SimFwGet32(elem->data, kParentTeid)].children, teid);
        target->children.push_back(teid);
        SimFwPut32(elem->data, kParentTeid, SimFwGet32(group, 4));
        return SIM_FW_RC_OK;
    });
}

namespace {
uint16_t SuspendResume(SimFw100Command *command, bool suspend)
{
    SimFw100Sched &sched = Sched(command);
    return EachItem(command, 4, [&sched, suspend](uint8_t *teid) -> uint16_t {
        SimFw100SchedElem *elem = Find(sched, SimFwGet32(teid, 0));
        if (elem == nullptr) {
            return SIM_FW_RC_ENOENT;
        }
        // Only the named element's flag changes, not those of its children, and setting the same
        // state twice succeeds.
        elem->suspended = suspend;
        return SIM_FW_RC_OK;
    });
}
} // namespace

uint16_t SimFw100SchedSuspendElems(SimFw100Command *command) { return SuspendResume(command, true); }
uint16_t SimFw100SchedResumeElems(SimFw100Command *command) { return SuspendResume(command, false); }

uint16_t SimFw100SchedDeleteElems(SimFw100Command *command)
{
    SimFw100Sched &sched = Sched(command);
    return EachItem(command, 12, [&sched](uint8_t *group) -> uint16_t {
        // An item is 12 bytes: the parent at 0, a count at 4 that must be 1, and the TEID at 8.
        const uint32_t teid = SimFwGet32(group, 8);
        SimFw100SchedElem *elem = Find(sched, teid);
        if (elem == nullptr || SimFwGet16(group, 4) != 1) {
            return SIM_FW_RC_ENOENT;
        }
        // The root, a parent of other elements and a queue's leaf stay.
        if (elem->layer == 0 || !elem->children.empty() || elem->queue ||
            SimFwGet32(elem->data, kParentTeid) != SimFwGet32(group, 0)) {
            return SIM_FW_RC_EINVAL;
        }
        // Items run in order, so one command can remove a child and then its parent, provided the
        // child is listed first.
        EraseElem(sched, teid);
        return SIM_FW_RC_OK;
    });
}

uint16_t SimFw100SchedCfgCgd(SimFw100Command *command)
{
    SimFw100Sched &sched = Sched(command);
    BuildDefaultTree(command->firmware);
    // Unlike the commands that go through EachItem, this one accepts a count of 0 and writes no
    // output count or answer length.
    const uint16_t count = SimFwGet16(command->descriptor, kCountIn);
    if (command->buffer.size() < static_cast<size_t>(count) * 8) {
        return SIM_FW_RC_EINVAL;
    }
    for (uint16_t i = 0; i < count; i++) {
        const uint8_t *entry = command->buffer.data() + 8 * i;
        SimFw100SchedElem *elem = Find(sched, SimFwGet32(entry, 0));
        if (elem == nullptr || elem->layer != 1) {
            return SIM_FW_RC_ENOENT;
        }
        // Valid values run up to the CGDs of all layers together: with nine layers 4 * 9 = 36, so
        // 35 is the last one accepted.
        if (entry[4] >= kMaxCgds * SIM_FW100_SCHED_LAYERS) {
            return SIM_FW_RC_ERANGE;
        }
        elem->cgd = entry[4];
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SchedAddRlProfiles(SimFw100Command *command)
{
    SimFw100Sched &sched = Sched(command);
    return EachItem(command, SIM_FW100_RL_PROFILE_SIZE, [&sched](uint8_t *profile) -> uint16_t {
        const uint8_t level = profile[0];
        const uint8_t type = profile[1] & 0x3;
        // Levels count from 1, type 3 does not exist, and the word at byte 6 must not be 0.
        if (level < 1 || level > sched.layers || type > 2 || SimFwGet16(profile, 6) == 0) {
            return SIM_FW_RC_EINVAL;
        }
        const LayerProps &props = kLayerProps[level - 1];
        const uint16_t room = type == 0 ? props.cir : type == 1 ? props.eir : props.srl;
        uint32_t used = 0;
        // Room is counted for one level and type at a time. A type the level does not offer has
        // room 0 and ends in ENOSPC, as a shared limit does at level 3.
        for (const auto &entry : sched.profiles) {
            used += (entry.first >> 24) == level && ((entry.first >> 16) & 0xFF) == type ? 1 : 0;
        }
        if (used >= room) {
            return SIM_FW_RC_ENOSPC;
        }
        // One counter serves all levels and types, and removing a profile does not turn it back.
        const uint16_t id = ++sched.nextProfileId;
        // The ID is written before the copy below, so the stored profile carries it as well as the
        // answer.
        SimFwPut16(profile, 2, id);
        SimFw100RlProfile &stored = sched.profiles[static_cast<uint32_t>(level) << 24 | type << 16 | id];
        for (uint32_t i = 0; i < SIM_FW100_RL_PROFILE_SIZE; i++) {
            stored.data[i] = profile[i];
        }
        return SIM_FW_RC_OK;
    });
}

uint16_t SimFw100SchedRemoveRlProfiles(SimFw100Command *command)
{
    SimFw100Sched &sched = Sched(command);
    return EachItem(command, SIM_FW100_RL_PROFILE_SIZE, [&sched](uint8_t *profile) -> uint16_t {
        // The key is rebuilt from the same three fields as when adding: level 4, type 2, ID 7
        // gives 0x04020007. A right ID with the wrong level or type is therefore not found.
        const uint32_t key =
            static_cast<uint32_t>(profile[0]) << 24 | (profile[1] & 0x3u) << 16 | SimFwGet16(profile, 2);
        if (sched.profiles.erase(key) == 0) {
            return SIM_FW_RC_ENOENT;
        }
        return SIM_FW_RC_OK;
    });
}

void SimFw100SchedEnsureTree(SimFw100 *firmware) { BuildDefaultTree(firmware); }

// This takes any element type, a leaf included, and checks nothing. The tree must be built first,
// because a later build would wipe what was added.
uint32_t SimFw100SchedAddElem(SimFw100Sched &sched, uint32_t parent, const uint8_t *element, uint32_t layer)
{
    return AddElem(sched, parent, element, layer);
}

// An unknown parent also answers false, so the result does not tell a missing parent from a full
// one.
bool SimFw100SchedRoom(const SimFw100Sched &sched, uint32_t parent, uint32_t more)
{
    auto it = sched.elems.find(parent);
    return it != sched.elems.end() && Room(sched, it->second, more);
}
