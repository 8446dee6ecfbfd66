// Test drivers of the simulated 100-gigabit firmware's command roads.
#include "sim_fw100_roads.h"

#include <algorithm>
#include <cstring>

#include "kepbytes.h"
#include "sim_moxdriver.h"

namespace {
// Plays the driver's side of both command roads. Fw100CsrSend writes a command into the mailbox
// window, raises the pending bit and reads the answer back. Fw100Ring lays its rings and buffers
// out in simulated DMA memory; its constructor must succeed before Send or NextEvent is of use.
// Neither road waits: the firmware has to finish within the register write that starts it, or the
// answer counts as missing. Every ring uses these same addresses, so use one at a time.
const uint64_t kMemoryBase = 0x40000000ull;
const uint32_t kSlots = 8;
const uint32_t kBufferSize = 4096;
// Layout of the DMA memory: send ring, receive ring, send buffers, receive buffers.
const uint64_t kSendRing = kMemoryBase;
const uint64_t kReceiveRing = kMemoryBase + 0x1000;
const uint64_t kSendBuffers = kMemoryBase + 0x2000;
// The send buffers take 8 * 4096 = 0x8000 bytes, so the receive buffers start at 0x4000A000 and
// the block ends at 0x40012000. Each ring needs 8 * 32 = 256 bytes of its 0x1000.
const uint64_t kReceiveBuffers = kSendBuffers + kSlots * kBufferSize;
const uint64_t kMemorySize = 0x2000 + 2 * kSlots * kBufferSize;

uint32_t Read(SimDevice *device, uint32_t offset)
{
    // The status is dropped, so a read that leaves the value alone shows up as 0xDEADBEEF instead
    // of a plausible zero.
    uint32_t value = 0xDEADBEEF;
    (void)SimDeviceReadRegister(device, offset, &value);
    return value;
}

void Write(SimDevice *device, uint32_t offset, uint32_t value) { (void)SimDeviceWriteRegister(device, offset, value); }

uint8_t *Memory(uint64_t address, uint64_t length) { return SimMoxResolveMemory(address, length); }

// Makes a slot ready for an event, at set-up and again after each use. The whole descriptor is
// rewritten because the event has replaced the flags and the buffer size. Slot 2, for example, has
// its descriptor at 0x40001040 and its buffer at 0x4000C000.
void PostReceiveSlot(uint32_t slot)
{
    uint8_t *descriptor = Memory(kReceiveRing + 32 * slot, 32);
    std::memset(descriptor, 0, 32);
    KepPutLe16(descriptor, SIM_FW_FLAG_BUF | SIM_FW_FLAG_LB);
    KepPutLe16(descriptor + 4, kBufferSize);
    uint64_t buffer = kReceiveBuffers + uint64_t(slot) * kBufferSize;
    KepPutLe32(descriptor + 24, static_cast<uint32_t>(buffer >> 32));
    KepPutLe32(descriptor + 28, static_cast<uint32_t>(buffer));
}
} // namespace

// Clears all 32 bytes, so call it before setting parameters; a descriptor can be reused for the
// next command this way.
void Fw100Descriptor(uint8_t *descriptor, uint16_t opcode)
{
    std::memset(descriptor, 0, 32);
    KepPutLe16(descriptor, SIM_FW_FLAG_SI);
    KepPutLe16(descriptor + 2, opcode);
}

uint16_t Fw100Code(const Fw100Answer &answer) { return KepGetLe16(answer.descriptor + 6); }

// The order matters: data first, then the descriptor, and the control register last, since the
// pending bit starts the command. The caller's descriptor is copied and stays unchanged.
Fw100Answer Fw100CsrSend(SimDevice *device, const uint8_t *command, std::vector<uint8_t> buffer, bool toFirmware)
{
    uint8_t descriptor[32];
    std::memcpy(descriptor, command, 32);
    if (!buffer.empty()) {
        uint16_t flags = KepGetLe16(descriptor) | SIM_FW_FLAG_BUF | (toFirmware ? SIM_FW_FLAG_RD : 0) |
                         (buffer.size() > 512 ? SIM_FW_FLAG_LB : 0);
        KepPutLe16(descriptor, flags);
        KepPutLe16(descriptor + 4, static_cast<uint16_t>(buffer.size()));
        if (toFirmware) {
            // The data area is written in dwords, so 5 bytes are padded to (5 + 3) / 4 * 4 = 8
            // with 0xFF. The length field keeps the true 5.
            std::vector<uint8_t> padded((buffer.size() + 3) / 4 * 4, 0xFF);
            std::copy(buffer.begin(), buffer.end(), padded.begin());
            for (size_t i = 0; i < padded.size(); i += 4) {
                Write(device, SIM_FW100_CSR_DATA + static_cast<uint32_t>(i), KepGetLe32(padded.data() + i));
            }
        }
    }
    for (uint32_t n = 0; n < 8; n++) {
        // Dword 3, bytes 12 to 15, is the stamp and is left out, so what a caller puts there is
        // not sent.
        if (n != 3) {
            Write(device, SIM_FW100_CSR_WINDOW1 + 4 * n, KepGetLe32(descriptor + 4 * n));
        }
    }
    uint32_t control = Read(device, SIM_FW100_CSR_CONTROL);
    // Drops bits 2 and 3 as left by the command before and keeps the other control bits.
    Write(device, SIM_FW100_CSR_CONTROL, (control & ~0xCu) | SIM_FW100_CSR_PENDING);
    Fw100Answer answer;
    answer.control = Read(device, SIM_FW100_CSR_CONTROL);
    answer.answered = (answer.control & SIM_FW100_CSR_PENDING) == 0;
    uint32_t window = (answer.control & SIM_FW100_CSR_ANSWER2) != 0 ? SIM_FW100_CSR_WINDOW2 : SIM_FW100_CSR_WINDOW1;
    for (uint32_t n = 0; n < 8; n++) {
        KepPutLe32(answer.descriptor + 4 * n, Read(device, window + 4 * n));
    }
    // Data stays empty if no buffer was sent or the answer lacks SIM_FW_FLAG_BUF. Otherwise whole
    // dwords are read and cut to the size of the buffer sent.
    if (!buffer.empty() && (KepGetLe16(answer.descriptor) & SIM_FW_FLAG_BUF) != 0) {
        std::vector<uint8_t> padded((buffer.size() + 3) / 4 * 4);
        for (size_t i = 0; i < padded.size(); i += 4) {
            KepPutLe32(padded.data() + i, Read(device, SIM_FW100_CSR_DATA + static_cast<uint32_t>(i)));
        }
        answer.data.assign(padded.begin(), padded.begin() + static_cast<long>(buffer.size()));
    }
    return answer;
}

// Memory and receive descriptors are prepared before any register is written, so the firmware
// finds valid slots once a ring is enabled. Reading baseLow back tells whether the writes arrived;
// one mismatch makes SetUpOk() false.
Fw100Ring::Fw100Ring(SimDevice *device, const SimFw100QueueRegisters &registers)
    : m_device(device), m_registers(registers)
{
    SimMoxSetPhysicalMemory(kMemoryBase, std::vector<uint8_t>(kMemorySize, 0));
    for (uint32_t slot = 0; slot < kSlots; slot++) {
        PostReceiveSlot(slot);
    }
    const struct {
        const SimFw100RingRegisters &ring;
        uint64_t base;
        bool receive;
    } rings[] = {{registers.send, kSendRing, false}, {registers.receive, kReceiveRing, true}};
    m_setUpOk = true;
    for (const auto &r : rings) {
        Write(device, r.ring.head, 0);
        Write(device, r.ring.tail, 0);
        Write(device, r.ring.length, kSlots | SIM_FW100_LENGTH_ENABLE);
        Write(device, r.ring.baseLow, static_cast<uint32_t>(r.base));
        Write(device, r.ring.baseHigh, static_cast<uint32_t>(r.base >> 32));
        m_setUpOk = m_setUpOk && Read(device, r.ring.baseLow) == static_cast<uint32_t>(r.base);
        if (r.receive) {
            // Hands over slots 0 to 6. One slot stays back because head equal to tail means an
            // empty ring.
            Write(device, r.ring.tail, kSlots - 1);
        }
    }
}

uint32_t Fw100Ring::Register(uint32_t offset) const { return Read(m_device, offset); }

void Fw100Ring::SetRegister(uint32_t offset, uint32_t value) const { Write(m_device, offset, value); }

// Sends one command and collects its answer from the same slot, where the firmware overwrites the
// command. The buffer must fit the slot's 4096 bytes.
Fw100Answer Fw100Ring::Send(const uint8_t *command, std::vector<uint8_t> buffer, bool toFirmware)
{
    uint32_t slot = m_nextToUse;
    uint8_t *descriptor = Memory(kSendRing + 32 * slot, 32);
    std::memcpy(descriptor, command, 32);
    uint64_t address = kSendBuffers + uint64_t(slot) * kBufferSize;
    if (!buffer.empty()) {
        uint16_t flags = KepGetLe16(descriptor) | SIM_FW_FLAG_BUF | (toFirmware ? SIM_FW_FLAG_RD : 0) |
                         (buffer.size() > 512 ? SIM_FW_FLAG_LB : 0);
        KepPutLe16(descriptor, flags);
        KepPutLe16(descriptor + 4, static_cast<uint16_t>(buffer.size()));
        KepPutLe32(descriptor + 24, static_cast<uint32_t>(address >> 32));
        KepPutLe32(descriptor + 28, static_cast<uint32_t>(address));
        std::memcpy(Memory(address, buffer.size()), buffer.data(), buffer.size());
    }
    m_nextToUse = (m_nextToUse + 1) % kSlots;
    // The tail write starts the command, so descriptor and buffer must be complete by now. After
    // slot 7 the tail goes back to 0.
    Write(m_device, m_registers.send.tail, m_nextToUse);
    Fw100Answer answer;
    answer.answered = Read(m_device, m_registers.send.head) == m_nextToUse;
    std::memcpy(answer.descriptor, descriptor, 32);
    if (!buffer.empty()) {
        // The length comes from the answer descriptor, not from the buffer sent.
        uint16_t length = KepGetLe16(descriptor + 4);
        const uint8_t *data = Memory(address, length);
        answer.data.assign(data, data + length);
    }
    return answer;
}

// Takes one event per call, oldest first; with none waiting, the event is left untouched.
bool Fw100Ring::NextEvent(Fw100Answer *event)
{
    uint32_t head = Read(m_device, m_registers.receive.head) & SIM_FW100_HEAD_MASK;
    if (head == m_nextToClean) {
        return false;
    }
    const uint8_t *descriptor = Memory(kReceiveRing + 32 * m_nextToClean, 32);
    std::memcpy(event->descriptor, descriptor, 32);
    uint16_t length = KepGetLe16(descriptor + 4);
    const uint8_t *data = Memory(kReceiveBuffers + uint64_t(m_nextToClean) * kBufferSize, kBufferSize);
    event->data.assign(data, data + length);
    event->answered = true;
    // Only after descriptor and data are copied out, as this clears the descriptor and gives the
    // slot back.
    PostReceiveSlot(m_nextToClean);
    // The tail moves to the slot just emptied, which keeps one slot back: after the first event it
    // goes from 7 to 0.
    Write(m_device, m_registers.receive.tail, m_nextToClean);
    m_nextToClean = (m_nextToClean + 1) % kSlots;
    return true;
}
