// Receive on the 40-gigabit diagnostic queues: the written-back descriptor
// at next-to-clean decoded into the status word, its buffer copied to the
// caller (LLDP frames dropped), the descriptor rearmed with its buffer, and
// the count of completed descriptors.
#include <cstring>

#include "devicegen_ops_i.h"
#include "dorv_device_memory.h"
#include "dorv_i.h"
#include "dorv_txrx.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kAttempts = 5;
constexpr uint16_t kLldpEtherType = 0x88CC;
constexpr uint32_t kEtherTypeOffset = 12;
constexpr uint32_t kInterruptDynamicControl = 0x347FCu;
constexpr uint32_t kInterruptRearm = 0x19u;
// Status word.
constexpr uint32_t kStatusComplete = 0x1u;
constexpr uint32_t kStatusChecked = 0x1001u;
constexpr uint32_t kStatusKindMask = 0xFF00u;
constexpr uint32_t kStatusKindChecked = 0x3000u;
constexpr uint32_t kStatusKindPlain = 0x2000u;
constexpr uint32_t kErrorShift = 21;
constexpr uint32_t kErrorStatus[4] = {0x4000u, 0x40u, 0x20u, 0x8000u};
constexpr uint32_t kTagShift = 16;
constexpr uint64_t kPacketTypeMask = 0xFFull;
struct PacketTypeBits {
    uint64_t type;
    uint32_t bits;
};
constexpr PacketTypeBits kPacketTypes[] = {{23, 0x1000000u}, {26, 0x800000u}, {89, 0x2800000u}, {92, 0x1800000u}};
constexpr uint32_t kPacketTypeOther = 0x7800000u;

uint32_t Step(const DORV_QUEUE *Queue) { return Queue->Rx.DescriptorType == DORV_RX_DESCRIPTOR_32 ? 2 : 1; }
uint32_t Descriptors(const DORV_QUEUE *Queue) { return Queue->DescriptorCount / Step(Queue); }
uint32_t DescriptorBytes(const DORV_QUEUE *Queue) { return DORV_DESCRIPTOR_BYTES * Step(Queue); }

uint8_t *SlotBytes(void *Ring, uint32_t Slot) { return static_cast<uint8_t *>(Ring) + Slot * DORV_DESCRIPTOR_BYTES; }

uint32_t StatusWord(KEP_ADAPTER_HANDLE Handle, const DORV_QUEUE *Queue, const uint8_t *Descriptor)
{
    const uint64_t w0 = KepGetLe64(Descriptor);
    const uint64_t w1 = KepGetLe64(Descriptor + 8);
    if ((w1 & DORV_RXD_EOP) == 0) {
        return 0;
    }
    uint32_t status = (w1 & DORV_RXD_L3L4_PROCESSED) != 0 ? kStatusChecked : kStatusComplete;
    if ((w1 & DORV_RXD_BIT20) != 0) {
        status = (status & ~kStatusKindMask) |
                 ((w1 & DORV_RXD_L3L4_PROCESSED) != 0 ? kStatusKindChecked : kStatusKindPlain);
    }
    for (uint32_t i = 0; i < 4; i++) {
        if ((w1 >> (kErrorShift + i) & 1u) != 0) {
            status |= kErrorStatus[i];
        }
    }
    if ((w1 & DORV_RXD_L2TAG1_PRESENT) != 0) {
        const uint32_t tag = static_cast<uint32_t>(w0 >> 16) & 0xFFFFu;
        status = (status & 0xFFFFu) | tag << kTagShift;
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Vlan packet is identified.  VLAN Tag = 0x%04X\n", tag);
    }
    if (Queue->Rx.DescriptorType == DORV_RX_DESCRIPTOR_32) {
        const uint64_t w2 = KepGetLe64(Descriptor + 16);
        if ((w2 & DORV_RXD2_L2TAG2_PRESENT) != 0) {
            const uint32_t tag = static_cast<uint32_t>(w2 >> DORV_RXD2_L2TAG2_SHIFT) & 0xFFFFu;
            status = (status & 0xFFFFu) | tag << kTagShift;
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Vlan packet is identified.  VLAN Tag 2 = 0x%04X\n", tag);
        }
    }
    if ((w1 >> DORV_RXD_HASH_STATUS_SHIFT & DORV_RXD_HASH_PRESENT) == DORV_RXD_HASH_PRESENT) {
        _KepDorvAdapter(Handle)->ApiState.QorvixRss.LastHash = static_cast<uint32_t>(w0 >> 32);
        const uint64_t type = w1 >> DORV_RXD_PTYPE_SHIFT & kPacketTypeMask;
        uint32_t bits = kPacketTypeOther;
        for (const PacketTypeBits &row : kPacketTypes) {
            if (row.type == type) {
                bits = row.bits;
            }
        }
        status |= bits;
    }
    return status;
}

uint32_t MaxPacketSize(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t size = _KepDorvAdapter(Handle)->ApiState.MaxPacketSize;
    if (size == 0) {
        (void)_KepDorvGetMaxPacketSize(Handle, &size);
    }
    return size;
}
} // namespace

void _KepDorvReturnReceiveDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, DORV_QUEUE *Record, uint32_t Descriptor)
{
    const uint32_t slot = Descriptor * Step(Record);
    uint8_t *ring = SlotBytes(Record->Ring, slot);
    DorvFromDevice(SlotBytes(Record->ShadowRing, slot), ring, DescriptorBytes(Record));
    const uint64_t address = slot < Record->BufferCount ? Record->BufferPhysical[slot] : 0;
    uint8_t armed[2 * DORV_DESCRIPTOR_BYTES] = {};
    KepPutLe64(armed, address);
    KepPutLe64(armed + 8, address);
    DorvToDevice(ring, armed, DescriptorBytes(Record));
    Record->Rx.TailValue = Descriptor;
    (void)KepWriteMacRegister32(Handle, DORV_QRX_TAIL(Queue), Descriptor);
    Record->NextToClean = Descriptor + 1 == Descriptors(Record) ? 0 : Descriptor + 1;
}

KEP_STATUS _KepDorvReceiveDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                   uint32_t *Length, void *Descriptor, void *Status)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s (RX Queue = %d)\n", "_KepDorvReceiveDataAndDescriptorOnQueue",
                  static_cast<int>(Queue));
    DORV_QUEUE *record = _KepDorvRxQueue(Handle, Queue);
    if (record == nullptr || record->Ring == nullptr || record->Buffers == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Without a buffer the packet is taken off the ring and nothing copied.
    const uint32_t room = Packet != nullptr ? *Length : 0;
    for (uint32_t attempt = 0; attempt < kAttempts; attempt++) {
        const uint32_t d = record->NextToClean;
        const uint32_t slot = d * Step(record);
        uint8_t bytes[2 * DORV_DESCRIPTOR_BYTES] = {};
        DorvFromDevice(bytes, SlotBytes(record->Ring, slot), DescriptorBytes(record));
        const uint64_t w1 = KepGetLe64(bytes + 8);
        if ((w1 & DORV_RXD_DONE) == 0) {
            const uint64_t physical = record->RingPhysical + slot * DORV_DESCRIPTOR_BYTES;
            KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                          "_KepDorvReceiveDataAndDescriptorOnQueue: Resource not available.  Queue = %X\n", Queue);
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Descriptor Physical:  %08X'%08X\n", static_cast<uint32_t>(physical >> 32),
                          static_cast<uint32_t>(physical));
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        if (Status != nullptr) {
            *static_cast<uint32_t *>(Status) = StatusWord(Handle, record, bytes);
        }
        const uint32_t frame = static_cast<uint32_t>(w1 >> DORV_RXD_LENGTH_SHIFT);
        uint32_t length = frame;
        const uint32_t maximum = MaxPacketSize(Handle);
        length = length < room ? length : room;
        length = length < maximum ? length : maximum;
        *Length = length;
        if (Packet != nullptr) {
            DorvFromDevice(Packet, record->Buffers[slot], length);
        }
        uint8_t etherType[2] = {};
        if (frame > kEtherTypeOffset + 1) {
            DorvFromDevice(etherType, static_cast<const uint8_t *>(record->Buffers[slot]) + kEtherTypeOffset, 2);
        }
        const uint64_t address = record->BufferPhysical[slot];
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%d) Length of packet = %d\n", static_cast<int>(d), static_cast<int>(length));
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%d) Buffer Address: %08X'%08X\n", static_cast<int>(d),
                      static_cast<uint32_t>(address >> 32), static_cast<uint32_t>(address));
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%d) Raw Fields: %08X'%08X\n", static_cast<int>(d),
                      static_cast<uint32_t>(w1 >> 32), static_cast<uint32_t>(w1));
        if (Descriptor != nullptr) {
            std::memcpy(Descriptor, bytes, DescriptorBytes(record));
        }
        const bool lldp = (etherType[0] << 8 | etherType[1]) == kLldpEtherType;
        _KepDorvReturnReceiveDescriptor(Handle, Queue, record, d);
        if (!lldp) {
            return KEP_SUCCESS;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvReceiveData(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t *Length,
                               uint64_t Status)
{
    return _KepDorvReceiveDataAndDescriptorOnQueue(Handle, Queue, Packet, Length, nullptr,
                                                   reinterpret_cast<void *>(static_cast<uintptr_t>(Status)));
}

KEP_STATUS _KepDorvGetReceiveResourceCount(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw->interrupt_vector_base != 0) {
        (void)KepWriteMacRegister32(Handle, kInterruptDynamicControl + 4 * hw->interrupt_vector_base, kInterruptRearm);
    }
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    DORV_QUEUE *record = _KepDorvRxQueue(Handle, Queue);
    if (record == nullptr || record->Ring == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t descriptors = Descriptors(record);
    uint32_t done = 0;
    uint32_t d = record->NextToClean;
    while (done < descriptors &&
           (DorvDeviceLe64(record->Ring, d * Step(record) * DORV_DESCRIPTOR_BYTES + 8) & DORV_RXD_DONE) != 0) {
        done++;
        d = d + 1 == descriptors ? 0 : d + 1;
    }
    record->FreeCount = done;
    *Count = done;
    return KEP_SUCCESS;
}
