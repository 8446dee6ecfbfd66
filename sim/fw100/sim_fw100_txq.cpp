// The simulated 100-gigabit firmware's LAN transmit queues and RSS tables:
// queues added as leaves under a queue-group element of the scheduler tree
// with their contexts, removed by queue ID, and the RSS key and lookup
// tables of a VSI written and read back.
#include "sim_fw100_i.h"

namespace {
// Handles firmware commands that work on one shared scheduler state: the element tree, the RSS
// keys and the RSS lookup tables. Adding queues needs a built tree and creates leaves that it
// hands to SimFw100LearnTxQueue, so that a later tail write finds the queue's ring; disabling
// looks the leaves up by queue ID under their parent and undoes both records. The RSS handlers
// take the table from the command buffer or put it there, and the buffer's size, set by the host,
// is part of each check. Refusals come back as return codes.
constexpr uint32_t kElem = SIM_FW100_SCHED_ELEM_SIZE;
constexpr uint32_t kGroupHeader = 8;
constexpr uint32_t kQueueEntry = 48;
// Offsets inside one 48-byte queue entry: the context fills bytes 8 to 29 and the element info
// bytes 32 to 47.
constexpr uint32_t kQueueId = 0;
constexpr uint32_t kQueueTeid = 4;
constexpr uint32_t kQueueContext = 8;
constexpr uint32_t kQueueContextSize = 22;
constexpr uint32_t kQueueElemInfo = 32; // type, valid, generic, flags, then the profile IDs and weights
constexpr uint32_t kQueueElemInfoSize = 16;
constexpr uint8_t kTypeLeaf = 5;
constexpr uint16_t kNoSharedProfile = 0xFFFF;
constexpr uint32_t kDisableGroups = 17;
constexpr uint32_t kRssVsi = 16;
constexpr uint32_t kRssLutFlags = 18;
constexpr uint16_t kRssVsiValid = 0x8000;
constexpr uint16_t kRssVsiMask = 0x3FF;
constexpr uint32_t kRssKeySize = 52;

SimFw100SchedElem *Find(SimFw100Sched &sched, uint32_t teid)
{
    // A lookup through find leaves the tree alone, where indexing with an unknown TEID would
    // insert an empty element.
    auto it = sched.elems.find(teid);
    return it == sched.elems.end() ? nullptr : &it->second;
}

// Whether a queue of this queue ID is in the tree.
bool HasQueue(const SimFw100Sched &sched, uint16_t id)
{
    for (const auto &entry : sched.elems) {
        // Inner elements share this map, so the queue flag is tested before the ID means anything.
        if (entry.second.queue && entry.second.queueId == id) {
            return true;
        }
    }
    return false;
}

// The VSI number of an RSS command, or false without its valid bit.
bool RssVsi(const SimFw100Command *command, uint16_t *vsi)
{
    // Bit 15 marks the number valid and bits 9-0 hold it: 0x8005 names VSI 5, while 0x0005 is
    // refused.
    const uint16_t value = SimFwGet16(command->descriptor, kRssVsi);
    *vsi = value & kRssVsiMask;
    return (value & kRssVsiValid) != 0;
}
} // namespace

// Walks the buffer twice with the same offsets, first to check and then to build. A group is an
// 8-byte header (parent TEID, queue count in byte 4) followed by its entries, so two queues take 8
// + 2 * 48 = 104 bytes.
uint16_t SimFw100AddLanTxq(SimFw100Command *command)
{
    SimFw100Sched &sched = command->firmware->sched;
    if (!sched.built) {
        return SIM_FW_RC_EPERM; // no tree: the default topology was never read
    }
    const uint8_t groups = SimFwGet8(command->descriptor, 16);
    // Check every group first: a refused command adds no queue.
    size_t offset = 0;
    for (uint8_t g = 0; g < groups; g++) {
        if (command->buffer.size() < offset + kGroupHeader) {
            return SIM_FW_RC_EINVAL;
        }
        const uint8_t *group = command->buffer.data() + offset;
        const uint8_t queues = group[4];
        SimFw100SchedElem *parent = Find(sched, SimFwGet32(group, 0));
        if (parent == nullptr) {
            return SIM_FW_RC_ENOENT;
        }
        // Leaves go on the last layer, so the parent must sit one above it: with 9 layers, a
        // parent on layer 7 and leaves on layer 8.
        if (queues == 0 || parent->layer + 2 != sched.layers) {
            return SIM_FW_RC_EINVAL;
        }
        if (parent->children.size() + queues > 8) {
            return SIM_FW_RC_ENOSPC;
        }
        for (uint8_t q = 0; q < queues; q++) {
            const size_t entry = offset + kGroupHeader + static_cast<size_t>(q) * kQueueEntry;
            // The size test keeps this read inside a short buffer; the shortfall itself is refused
            // further down.
            if (command->buffer.size() >= entry + kQueueEntry &&
                HasQueue(sched, SimFwGet16(command->buffer.data() + entry, kQueueId))) {
                return SIM_FW_RC_EEXIST;
            }
        }
        offset += kGroupHeader + static_cast<size_t>(queues) * kQueueEntry;
    }
    // The groups must fill the buffer exactly. The second pass relies on this and reads its
    // entries without bounds checks.
    if (groups == 0 || offset != command->buffer.size()) {
        return SIM_FW_RC_EINVAL;
    }
    // Counted after the checks, so commands refused above don't advance the number the fault is
    // matched against.
    sched.adds++;
    if (SimFwFaultNth(command->device, "sched_no_room", sched.adds)) {
        return SIM_FW_RC_ENOSPC;
    }
    offset = 0;
    for (uint8_t g = 0; g < groups; g++) {
        uint8_t *group = command->buffer.data() + offset;
        const uint32_t parent_teid = SimFwGet32(group, 0);
        for (uint8_t q = 0; q < group[4]; q++) {
            uint8_t *entry = group + kGroupHeader + kQueueEntry * q;
            const uint32_t teid = sched.nextTeid++;
            SimFw100SchedElem &leaf = sched.elems[teid];
            SimFwPut32(leaf.data, 0, parent_teid);
            SimFwPut32(leaf.data, 4, teid);
            // Copies the host's element info behind the two TEIDs. The next two writes must follow
            // it, as they replace the type byte and the word at 20 whatever the host sent.
            for (uint32_t i = 0; i < kQueueElemInfoSize && 8 + i < kElem; i++) {
                leaf.data[8 + i] = entry[kQueueElemInfo + i];
            }
            leaf.data[8] = kTypeLeaf;
            SimFwPut16(leaf.data, 20, kNoSharedProfile);
            leaf.layer = sched.layers - 1;
            leaf.queue = true;
            leaf.queueId = SimFwGet16(entry, kQueueId);
            leaf.queueContext.assign(entry + kQueueContext, entry + kQueueContext + kQueueContextSize);
            SimFw100LearnTxQueue(command->firmware, leaf.queueId, leaf.queueContext);
            sched.elems[parent_teid].children.push_back(teid);
            // The new TEID goes back in the host's own entry, which is why the whole buffer is
            // returned as the answer.
            SimFwPut32(entry, kQueueTeid, teid);
        }
        offset += kGroupHeader + static_cast<size_t>(group[4]) * kQueueEntry;
    }
    command->answerLength = static_cast<uint32_t>(command->buffer.size());
    return SIM_FW_RC_OK;
}

uint16_t SimFw100DisLanTxq(SimFw100Command *command)
{
    SimFw100Sched &sched = command->firmware->sched;
    const uint8_t groups = SimFwGet8(command->descriptor, kDisableGroups);
    if (command->buffer.empty()) {
        return groups == 0 ? SIM_FW_RC_OK : SIM_FW_RC_EINVAL; // a VM reset without queues
    }
    if (groups != 1 || command->buffer.size() < 6) {
        return SIM_FW_RC_EINVAL;
    }
    const uint8_t *group = command->buffer.data();
    const uint32_t parent_teid = SimFwGet32(group, 0);
    const uint8_t queues = group[4];
    // IDs start at byte 6, two bytes each, so three queues need at least 12 bytes; a longer buffer
    // is accepted.
    if (command->buffer.size() < 6 + 2u * queues) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100SchedElem *parent = Find(sched, parent_teid);
    if (parent == nullptr) {
        return SIM_FW_RC_ENOENT;
    }
    // All IDs are resolved to TEIDs before anything is removed, so one unknown ID leaves the tree
    // unchanged.
    std::vector<uint32_t> gone;
    for (uint8_t q = 0; q < queues; q++) {
        const uint16_t id = SimFwGet16(group, 6 + 2 * q);
        // Zero means not found, so a leaf's TEID must not be 0. Only this parent's children are
        // searched: a queue under another parent gives ENOENT.
        uint32_t found = 0;
        for (uint32_t child : parent->children) {
            const SimFw100SchedElem &leaf = sched.elems[child];
            if (leaf.queue && leaf.queueId == id) {
                found = child;
            }
        }
        if (found == 0) {
            return SIM_FW_RC_ENOENT;
        }
        gone.push_back(found);
    }
    for (uint32_t teid : gone) {
        // The ring record goes first because its queue ID is read from the element erased below.
        SimFw100ForgetTxQueue(command->firmware, sched.elems[teid].queueId);
        std::erase(parent->children, teid);
        sched.elems.erase(teid);
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SetRssKey(SimFw100Command *command)
{
    uint16_t vsi = 0;
    if (!RssVsi(command, &vsi) || command->buffer.size() != kRssKeySize) {
        return SIM_FW_RC_EINVAL;
    }
    command->firmware->sched.rssKeys[vsi] = command->buffer;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetRssKey(SimFw100Command *command)
{
    uint16_t vsi = 0;
    if (!RssVsi(command, &vsi) || command->buffer.size() != kRssKeySize) {
        return SIM_FW_RC_EINVAL;
    }
    const auto &keys = command->firmware->sched.rssKeys;
    auto it = keys.find(vsi);
    // A VSI whose key was never set reads back as 52 zero bytes, with success.
    command->buffer.assign(kRssKeySize, 0);
    if (it != keys.end()) {
        command->buffer = it->second;
    }
    command->answerLength = kRssKeySize;
    return SIM_FW_RC_OK;
}

namespace {
// The table a lookup-table command names: (VSI number, flags), and its size.
bool RssLut(const SimFw100Command *command, uint32_t *key)
{
    uint16_t vsi = 0;
    if (!RssVsi(command, &vsi)) {
        return false;
    }
    // The whole flags word becomes the low half of the key: VSI 5 with flags 1 gives 0x00050001. A
    // read therefore finds a table only with the same flags it was written with.
    const uint16_t flags = SimFwGet16(command->descriptor, kRssLutFlags);
    *key = static_cast<uint32_t>(vsi) << 16 | flags;
    const size_t size = command->buffer.size();
    // The low two flag bits may be 0 to 2, and only these four table sizes are accepted.
    return (flags & 0x3) < 3 && (size == 64 || size == 128 || size == 512 || size == 2048);
}
} // namespace

uint16_t SimFw100SetRssLut(SimFw100Command *command)
{
    uint32_t key = 0;
    if (!RssLut(command, &key)) {
        return SIM_FW_RC_EINVAL;
    }
    command->firmware->sched.rssLuts[key] = command->buffer;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetRssLut(SimFw100Command *command)
{
    uint32_t key = 0;
    if (!RssLut(command, &key)) {
        return SIM_FW_RC_EINVAL;
    }
    const auto &luts = command->firmware->sched.rssLuts;
    auto it = luts.find(key);
    const size_t size = command->buffer.size();
    command->buffer.assign(size, 0);
    // A table stored at another size is not cut or padded; the host gets zeros at the length it
    // asked for.
    if (it != luts.end() && it->second.size() == size) {
        command->buffer = it->second;
    }
    command->answerLength = static_cast<uint32_t>(size);
    return SIM_FW_RC_OK;
}
