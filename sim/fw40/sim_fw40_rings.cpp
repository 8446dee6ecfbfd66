// The 40-gigabit admin queue as the firmware sees it: three register sets
// (PF, Tools AQ, VF), each a send ring of command descriptors and a receive
// ring of pre-posted event slots in the host's DMA memory. A write to a
// send tail register processes every descriptor from the firmware's head to
// the tail at once; events go to the receive ring of the same set.
#include <algorithm>

#include "sim_fw40_i.h"
#include "sim_moxdriver.h"

namespace {
const uint32_t kOffsets[SIM_FW40_SETS][SIM_FW40_RING_REGISTERS] = {
    {0x80000, 0x80100, 0x80200, 0x80300, 0x80400, 0x80080, 0x80180, 0x80280, 0x80380, 0x80480},
    {0x80040, 0x80140, 0x80240, 0x80340, 0x80440, 0x800C0, 0x801C0, 0x802C0, 0x803C0, 0x804C0},
    {0x7C00, 0x7800, 0x6800, 0x6400, 0x8400, 0x6C00, 0x6000, 0x8000, 0x7400, 0x7000},
};

// A foreign agent's ring in the Tools AQ registers (fault "tools_queue_owner").
constexpr uint32_t kForeignBase = 0x5A5A0000u;
constexpr uint32_t kForeignLength = SIM_FW40_LENGTH_ENABLE | 32u;

// Virtual-function devices answer on the VF set, PF devices on the other two.
bool IsVf(uint16_t deviceId)
{
    static const uint16_t kVfs[] = {0x154C, 0x1571, 0x1889, 0xFAFB, 0x374D, 0x37CD, 0xF0A3, 0xF0A4};
    for (uint16_t id : kVfs) {
        if (id == deviceId) {
            return true;
        }
    }
    return false;
}

bool Locate(SimFw40 *fw, uint32_t offset, int *set, int *index)
{
    bool vf = IsVf(fw->device->adapter->deviceId);
    for (int s = 0; s < SIM_FW40_SETS; s++) {
        if ((s == SIM_FW40_SET_VF) != vf) {
            continue;
        }
        for (int i = 0; i < SIM_FW40_RING_REGISTERS; i++) {
            if (kOffsets[s][i] == offset) {
                *set = s;
                *index = i;
                return true;
            }
        }
    }
    return false;
}

uint64_t Base(const uint32_t *ring, int low)
{
    return static_cast<uint64_t>(ring[low + 1]) << 32 | ring[low];
}

uint8_t *Slot(const uint32_t *ring, int low, uint32_t index)
{
    return SimMoxResolveMemory(Base(ring, low) + static_cast<uint64_t>(SIM_FW_DESC_SIZE) * index,
                              SIM_FW_DESC_SIZE);
}

// The dispatcher as the handler of the PF's own sets.
void Dispatch(SimFw40 *fw, SimFw40Call *call, void *) { SimFw40Dispatch(fw, call); }
} // namespace

// Writes an event into the receive slot at the firmware's head, with its
// message in the slot's buffer; a receive ring that is down or full loses it.
void SimFw40RingPost(uint32_t *ring, const SimFw40Event &event)
{
    uint32_t count = ring[SIM_FW40_RECEIVE_LENGTH] & SIM_FW40_LENGTH_COUNT;
    uint32_t head = ring[SIM_FW40_RECEIVE_HEAD] & SIM_FW40_LENGTH_COUNT;
    if ((ring[SIM_FW40_RECEIVE_LENGTH] & SIM_FW40_LENGTH_ENABLE) == 0 || count == 0 || head >= count ||
        head == ring[SIM_FW40_RECEIVE_TAIL]) {
        return;
    }
    uint8_t *slot = Slot(ring, SIM_FW40_RECEIVE_BASE_LOW, head);
    if (slot == nullptr) {
        return;
    }
    const uint8_t *d = event.descriptor;
    uint16_t flags = static_cast<uint16_t>((SimFwDescFlags(slot) & (SIM_FW_FLAG_BUF | SIM_FW_FLAG_LB)) |
                                           SIM_FW_FLAG_DD | SIM_FW_FLAG_CMP);
    if (SimFwDescReturnValue(d) != 0) {
        flags |= SIM_FW_FLAG_ERR;
    }
    // The message goes into the slot's buffer, as much as it holds.
    uint16_t length = 0;
    if (!event.message.empty() && (SimFwDescFlags(slot) & SIM_FW_FLAG_BUF) != 0) {
        uint16_t room = SimFwDescDataLength(slot);
        length = static_cast<uint16_t>(event.message.size() < room ? event.message.size() : room);
        uint64_t address = static_cast<uint64_t>(SimFwGet32(slot, 24)) << 32 | SimFwGet32(slot, 28);
        uint8_t *buffer = length != 0 ? SimMoxResolveMemory(address, length) : nullptr;
        if (buffer != nullptr) {
            std::copy(event.message.begin(), event.message.begin() + length, buffer);
        } else {
            length = 0;
        }
    }
    SimFwDescSetFlags(slot, flags);
    SimFwPut16(slot, 2, SimFwDescOpcode(d));
    SimFwPut16(slot, 4, length);
    SimFwPut16(slot, 6, SimFwDescReturnValue(d));
    for (int i = 8; i < 24; i++) {
        slot[i] = d[i];
    }
    ring[SIM_FW40_RECEIVE_HEAD] = (head + 1) % count;
}

// Answers the descriptors between the firmware's head and the tail.
void SimFw40RingProcess(SimFw40 *fw, uint32_t *ring, int set, SimFw40RingHandler handler, void *context)
{
    uint32_t count = ring[SIM_FW40_SEND_LENGTH] & SIM_FW40_LENGTH_COUNT;
    if ((ring[SIM_FW40_SEND_LENGTH] & SIM_FW40_LENGTH_ENABLE) == 0 || count == 0 ||
        ring[SIM_FW40_SEND_TAIL] >= count) {
        return;
    }
    while (!fw->powerCut && !fw->stopped && ring[SIM_FW40_SEND_HEAD] != ring[SIM_FW40_SEND_TAIL]) {
        uint32_t head = ring[SIM_FW40_SEND_HEAD];
        if (head >= count) {
            return;
        }
        uint8_t *slot = Slot(ring, SIM_FW40_SEND_BASE_LOW, head);
        if (slot == nullptr) {
            return; // the ring is not in memory: nothing can be answered
        }
        SimFw40Call call;
        call.set = set;
        call.descriptor = slot;
        uint16_t flags = SimFwDescFlags(slot);
        uint16_t length = SimFwDescDataLength(slot);
        if ((flags & SIM_FW_FLAG_BUF) != 0 && length != 0) {
            uint64_t address = static_cast<uint64_t>(SimFwGet32(slot, 24)) << 32 | SimFwGet32(slot, 28);
            call.buffer = SimMoxResolveMemory(address, length);
            call.bufferSize = call.buffer != nullptr ? length : 0;
        }
        fw->inCommand = true;
        handler(fw, &call, context);
        fw->inCommand = false;
        if (call.critical) {
            ring[SIM_FW40_SEND_LENGTH] |= SIM_FW40_LENGTH_CRITICAL;
            ring[SIM_FW40_RECEIVE_LENGTH] |= SIM_FW40_LENGTH_CRITICAL;
            return;
        }
        if (call.noAnswer) {
            return; // the head stays: the tool's wait runs out
        }
        flags = static_cast<uint16_t>(flags | SIM_FW_FLAG_DD | SIM_FW_FLAG_CMP);
        if (SimFwDescReturnValue(slot) != 0) {
            flags |= SIM_FW_FLAG_ERR;
        }
        SimFwDescSetFlags(slot, flags);
        ring[SIM_FW40_SEND_HEAD] = (head + 1) % count;
        for (const SimFw40Event &event : call.events) {
            SimFw40RingPost(ring, event);
        }
        if (fw->pendingResets != 0) {
            fw->resetAfterHeadOf = set; // the reset follows once the tool has seen the answer
            return;
        }
    }
}

void SimFw40RingStore(uint32_t *ring, int index, uint32_t value)
{
    switch (index) {
    case SIM_FW40_SEND_HEAD:
    case SIM_FW40_SEND_TAIL:
    case SIM_FW40_RECEIVE_HEAD:
    case SIM_FW40_RECEIVE_TAIL:
        ring[index] = value & SIM_FW40_LENGTH_COUNT;
        break;
    default:
        ring[index] = value;
        break;
    }
}

void SimFw40PostToPf(SimFw40 *fw, const SimFw40Event &event)
{
    const bool pfUp = (fw->rings[SIM_FW40_SET_PF][SIM_FW40_RECEIVE_LENGTH] & SIM_FW40_LENGTH_ENABLE) != 0;
    SimFw40RingPost(fw->rings[pfUp ? SIM_FW40_SET_PF : SIM_FW40_SET_TOOLS], event);
}


bool SimFw40RingRead(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    int set = 0;
    int index = 0;
    if (!Locate(fw, offset, &set, &index)) {
        return false;
    }
    *value = fw->rings[set][index];
    return true;
}

bool SimFw40IsSendHead(SimFw40 *fw, int set, uint32_t offset)
{
    int found = 0;
    int index = 0;
    return Locate(fw, offset, &found, &index) && found == set && index == SIM_FW40_SEND_HEAD;
}

bool SimFw40RingWrite(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    int set = 0;
    int index = 0;
    if (!Locate(fw, offset, &set, &index)) {
        return false;
    }
    uint32_t *ring = fw->rings[set];
    SimFw40RingStore(ring, index, value);
    if (index == SIM_FW40_SEND_TAIL) {
        SimFw40RingProcess(fw, ring, set, Dispatch, nullptr);
    }
    return true;
}

void SimFw40RingsClearSet(SimFw40 *fw, int set)
{
    for (uint32_t &value : fw->rings[set]) {
        value = 0;
    }
    if (set == SIM_FW40_SET_TOOLS && SimFwFaultSet(fw->device, "tools_queue_owner")) {
        fw->rings[set][SIM_FW40_SEND_BASE_LOW] = kForeignBase;
        fw->rings[set][SIM_FW40_SEND_LENGTH] = kForeignLength;
        fw->rings[set][SIM_FW40_RECEIVE_BASE_LOW] = kForeignBase + 0x1000;
        fw->rings[set][SIM_FW40_RECEIVE_LENGTH] = kForeignLength;
    }
}

void SimFw40RingsClear(SimFw40 *fw)
{
    for (int set = 0; set < SIM_FW40_SETS; set++) {
        SimFw40RingsClearSet(fw, set);
    }
    fw->vfRings.clear();
}
