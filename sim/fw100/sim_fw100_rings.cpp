// The control-queue road of the simulated 100-gigabit firmware: the PF
// admin queue's and the tools queue's ring registers, and the rings
// themselves in DMA memory the tool allocated through the kernel access
// driver. A tail write on a send ring runs every slot up to the tail at
// once: the answer goes back into the slot and its buffer, the head moves
// on, and a command that completes with an event also posts one on the
// queue's receive ring.
#include <cstring>

#include "sim_fw100_i.h"
#include "sim_moxdriver.h"

const SimFw100QueueRegisters kSimFw100PfQueue = {{0x80300, 0x80400, 0x80200, 0x80000, 0x80100},
                                                 {0x80380, 0x80480, 0x80280, 0x80080, 0x80180}};
const SimFw100QueueRegisters kSimFw100ToolsQueue = {{0x80340, 0x80440, 0x80240, 0x80040, 0x80140},
                                                    {0x803C0, 0x804C0, 0x802C0, 0x800C0, 0x801C0}};

namespace {
// A foreign agent's tools queue (the tools_queue_owner switch): enabled, on
// a ring that is not the tool's; the agent keeps it, so writes to its
// registers change nothing.
const uint32_t kForeignLength = SIM_FW100_LENGTH_ENABLE | 32u;
const uint32_t kForeignBaseLow = 0x5A5A0000u;
const uint32_t kForeignBaseHigh = 0x7Eu;

enum class Field { Head, Tail, Length, BaseLow, BaseHigh };

struct RingRef {
    SimFw100Queue *queue = nullptr;
    SimFw100Ring *ring = nullptr;
    bool send = false;
    bool tools = false;
    Field field = Field::Head;
};

bool Match(const SimFw100RingRegisters &set, uint32_t offset, Field *field)
{
    const std::pair<uint32_t, Field> fields[] = {{set.head, Field::Head},
                                                 {set.tail, Field::Tail},
                                                 {set.length, Field::Length},
                                                 {set.baseLow, Field::BaseLow},
                                                 {set.baseHigh, Field::BaseHigh}};
    for (const auto &[at, which] : fields) {
        if (at == offset) {
            *field = which;
            return true;
        }
    }
    return false;
}

bool Find(SimFw100 *firmware, uint32_t offset, RingRef *ref)
{
    struct Set {
        const SimFw100QueueRegisters *registers;
        SimFw100Queue *queue;
        bool tools;
    } sets[] = {{&kSimFw100PfQueue, &firmware->pfQueue, false}, {&kSimFw100ToolsQueue, &firmware->toolsQueue, true}};
    for (auto &set : sets) {
        for (bool send : {true, false}) {
            if (Match(send ? set.registers->send : set.registers->receive, offset, &ref->field)) {
                ref->queue = set.queue;
                ref->ring = send ? &set.queue->send : &set.queue->receive;
                ref->send = send;
                ref->tools = set.tools;
                return true;
            }
        }
    }
    return false;
}

uint32_t Count(const SimFw100Ring &ring) { return ring.length & SIM_FW100_LENGTH_COUNT; }

uint64_t Base(const SimFw100Ring &ring) { return static_cast<uint64_t>(ring.baseHigh) << 32 | ring.baseLow; }

uint8_t *Slot(const SimFw100Ring &ring, uint32_t index)
{
    return SimMoxResolveMemory(Base(ring) + static_cast<uint64_t>(index) * SIM_FW_DESC_SIZE, SIM_FW_DESC_SIZE);
}

bool ForeignToolsQueue(const SimFw100 *firmware, const RingRef &ref)
{
    return ref.tools && SimFwFaultValue(firmware->device, "tools_queue_owner") == "foreign";
}

// Posts an event on the receive ring: the answer's descriptor and data
// into the slot at the head, unless the ring is down or full.
void PostEvent(SimFw100Ring *receive, const SimFw100Command &command)
{
    uint32_t count = Count(*receive);
    if (count == 0 || (receive->length & SIM_FW100_LENGTH_ENABLE) == 0 || receive->head == receive->tail) {
        return;
    }
    uint8_t *slot = Slot(*receive, receive->head);
    if (slot == nullptr) {
        return;
    }
    uint16_t capacity = SimFwDescDataLength(slot);
    uint32_t length = command.answerLength < capacity ? command.answerLength : capacity;
    uint8_t *buffer = length == 0 ? nullptr : SimMoxResolveMemory(SimFwDescBufferAddress(slot), length);
    if (buffer != nullptr) {
        std::memcpy(buffer, command.buffer.data(), length);
    }
    uint16_t flags = SimFwDescFlags(slot) | SIM_FW_FLAG_DD | SIM_FW_FLAG_CMP;
    uint16_t code = SimFwDescReturnValue(command.descriptor);
    // An event without data carries parameters in the buffer address words too.
    const uint32_t copied = (buffer != nullptr ? SIM_FW_DESC_ADDR_HIGH : SIM_FW_DESC_SIZE) - SIM_FW_DESC_OPCODE;
    std::memcpy(slot + SIM_FW_DESC_OPCODE, command.descriptor + SIM_FW_DESC_OPCODE, copied);
    SimFwDescSetFlags(slot, code != SIM_FW_RC_OK ? flags | SIM_FW_FLAG_ERR : flags);
    SimFwDescSetDataLength(slot, static_cast<uint16_t>(buffer != nullptr ? length : 0));
    receive->head = (receive->head + 1) % count;
}

// Runs the send slots from the firmware's position up to the tail; stops at
// a command that gets no answer (the head then stays behind it).
void RunSendRing(SimFw100 *firmware, SimFw100Queue *queue, bool tools)
{
    SimFw100Ring &send = queue->send;
    uint32_t count = Count(send);
    if (count == 0 || (send.length & SIM_FW100_LENGTH_ENABLE) == 0 || send.tail >= count) {
        return;
    }
    while (send.head != send.tail) {
        uint8_t *slot = Slot(send, send.head);
        if (slot == nullptr) {
            return;
        }
        SimFw100Command command;
        command.device = firmware->device;
        command.firmware = firmware;
        command.road = tools ? SIM_FW100_ROAD_TOOLS_QUEUE : SIM_FW100_ROAD_PF_QUEUE;
        std::memcpy(command.descriptor, slot, SIM_FW_DESC_SIZE);
        uint16_t flags = SimFwDescFlags(slot);
        uint32_t size = SimFwDescDataLength(slot);
        uint8_t *buffer = nullptr;
        if ((flags & SIM_FW_FLAG_BUF) != 0 && size > 0) {
            buffer = SimMoxResolveMemory(SimFwDescBufferAddress(slot), size);
            command.buffer.assign(size, 0);
            if (buffer != nullptr && (flags & SIM_FW_FLAG_RD) != 0) {
                std::memcpy(command.buffer.data(), buffer, size);
            }
        }
        if (!SimFw100Dispatch(&command)) {
            if (firmware->critical) {
                send.length |= SIM_FW100_LENGTH_CRITICAL;
            }
            return;
        }
        if (buffer != nullptr && command.answerLength > 0) {
            uint32_t length = command.answerLength < size ? command.answerLength : size;
            std::memcpy(buffer, command.buffer.data(), length);
            SimFwDescSetDataLength(command.descriptor, static_cast<uint16_t>(length));
        }
        if (buffer != nullptr) { // the buffer address stays in the slot
            SimFwPut64(command.descriptor, SIM_FW_DESC_ADDR_HIGH, SimFwGet64(slot, SIM_FW_DESC_ADDR_HIGH));
        }
        std::memcpy(slot, command.descriptor, SIM_FW_DESC_SIZE);
        send.head = (send.head + 1) % count;
        if (command.completionEvent) {
            PostEvent(&queue->receive, command);
        }
    }
}
} // namespace

bool SimFw100RingRead(SimFw100 *firmware, uint32_t offset, uint32_t *value)
{
    RingRef ref;
    if (!Find(firmware, offset, &ref)) {
        return false;
    }
    if (ForeignToolsQueue(firmware, ref)) {
        *value = ref.field == Field::Length && ref.send     ? kForeignLength
                 : ref.field == Field::BaseLow && ref.send  ? kForeignBaseLow
                 : ref.field == Field::BaseHigh && ref.send ? kForeignBaseHigh
                                                            : 0;
        return true;
    }
    const SimFw100Ring &ring = *ref.ring;
    switch (ref.field) {
    case Field::Head:
        *value = ring.head;
        break;
    case Field::Tail:
        *value = ring.tail;
        break;
    case Field::Length:
        *value = ring.length;
        break;
    case Field::BaseLow:
        *value = ring.baseLow;
        break;
    case Field::BaseHigh:
        *value = ring.baseHigh;
        break;
    }
    return true;
}

bool SimFw100RingWrite(SimFw100 *firmware, uint32_t offset, uint32_t value)
{
    RingRef ref;
    if (!Find(firmware, offset, &ref)) {
        return false;
    }
    if (ForeignToolsQueue(firmware, ref)) {
        return true;
    }
    SimFw100Ring &ring = *ref.ring;
    switch (ref.field) {
    case Field::Head:
        ring.head = value & SIM_FW100_HEAD_MASK;
        break;
    case Field::Tail:
        ring.tail = value & SIM_FW100_HEAD_MASK;
        if (ref.send) {
            RunSendRing(firmware, ref.queue, ref.tools);
        }
        break;
    case Field::Length:
        // Programming a ring clears a critical error the firmware showed.
        ring.length = value & ~SIM_FW100_LENGTH_CRITICAL;
        firmware->critical = false;
        break;
    case Field::BaseLow:
        ring.baseLow = value;
        break;
    case Field::BaseHigh:
        ring.baseHigh = value;
        break;
    }
    return true;
}
