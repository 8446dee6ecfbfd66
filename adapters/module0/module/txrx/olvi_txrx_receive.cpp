// Packet receive on the 1-gigabit queues: the ready-descriptor count, the
// receive of the next packet with its status decoded into the result flags
// the diagnostics check (errors, VLAN tag, checksum, tunnel and hash
// results), and the re-arm of the descriptor it came in.
#include <algorithm>
#include <cstring>

#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "keptxrx.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

namespace {
constexpr uint32_t kLegacyErrorsReported = 0x2u;  // status bit 1
constexpr uint32_t kLegacyVlan = 0x8u;            // status bit 3
constexpr uint32_t kAdvancedErrorsReported = 0x2u; // w2 bit 1

uint8_t StatusByte(const uint32_t *w) { return static_cast<uint8_t>(w[3]); }
uint8_t ErrorByte(const uint32_t *w) { return static_cast<uint8_t>(w[3] >> 8); }
uint16_t VlanTag(const uint32_t *w) { return static_cast<uint16_t>(w[3] >> 16); }

// From MAC id 63 an advanced descriptor is done when its status word is
// not zero; a descriptor still as it was armed (its second quadword the
// buffer address) is not.
bool Done(uint64_t MacId, const KEP_OLVI_RX_QUEUE *Queue, uint32_t Index, const uint32_t *w)
{
    if (Queue->DescriptorType != OLVI_DESCRIPTOR_ADVANCED) {
        return (StatusByte(w) & OLVI_DESCRIPTOR_DONE) != 0;
    }
    if (MacId < KEP_MAC_TYPE_1G_63) {
        return (w[2] & OLVI_DESCRIPTOR_DONE) != 0;
    }
    const uint64_t armed = Queue->BufferPhysical != nullptr && Index < Queue->BufferCount ? Queue->BufferPhysical[Index] : 0;
    return w[2] != 0 && !(w[2] == static_cast<uint32_t>(armed) && w[3] == static_cast<uint32_t>(armed >> 32));
}

uint32_t LegacyFlags(const uint32_t *w, uint32_t Flags)
{
    if ((StatusByte(w) & kLegacyErrorsReported) != 0) {
        Flags = 1;
        const uint8_t errors = ErrorByte(w);
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Legacy Descriptor Rx Error byte = 0x%08x\n", static_cast<uint32_t>(errors));
        static const uint8_t kBits[] = {0, 1, 2, 4, 5, 6, 7};
        static const uint32_t kFlags[] = {0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80};
        for (size_t i = 0; i < sizeof kBits; i++) {
            Flags |= (errors >> kBits[i] & 1u) != 0 ? kFlags[i] : 0u;
        }
    }
    if ((StatusByte(w) & kLegacyVlan) != 0) {
        Flags |= static_cast<uint32_t>(VlanTag(w)) << 16;
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Vlan packet is identified.  VLAN Tag = 0x%04X\n", static_cast<uint32_t>(VlanTag(w)));
    }
    return Flags;
}

uint32_t AdvancedFlags(KEP_ADAPTER_HANDLE Handle, uint64_t MacId, const uint32_t *w, uint32_t Flags)
{
    if ((w[2] & kAdvancedErrorsReported) != 0) {
        Flags = (w[2] & (1u << 24)) != 0 ? 3u : 1u;
        static const uint8_t kBits[] = {25, 26, 28, 29, 30, 31};
        static const uint32_t kFlags[] = {0x4, 0x8, 0x10, 0x20, 0x40, 0x80};
        for (size_t i = 0; i < sizeof kBits; i++) {
            Flags |= (w[2] >> kBits[i] & 1u) != 0 ? kFlags[i] : 0u;
        }
    } else if (MacId < KEP_MAC_TYPE_1G_63) {
        Flags = 0;
    }
    if ((Flags & 1u) != 0 && _KepOlviDecodeReceiveTunnelStatus(Handle, w, &Flags) != KEP_SUCCESS) {
        (void)_KepOlviDecodeReceiveChecksumStatus(Handle, w, &Flags);
    }
    if (MacId == KEP_MAC_TYPE_1G_64 && (w[0] & (1u << 15)) != 0) {
        Flags |= ((w[0] >> 4) & 0x7u) << 20;
    }
    if (MacId > KEP_MAC_TYPE_1G_65) {
        (void)_KepOlviDecodeReceiveHashType(Handle, w, &Flags);
    }
    return Flags;
}

void LogNotDone(const KEP_OLVI_RX_QUEUE *Queue, const uint32_t *w, uint32_t Index)
{
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "KepOlviReceiveDataAndDescriptor: Resource not available\n");
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Descriptor:\n");
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "  Buffer Address: %08X'%08X\n", w[1], w[0]);
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "  Length: 0x%X\n", w[2] & OLVI_LENGTH_MASK);
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "  Status: 0x%X\n", static_cast<uint32_t>(StatusByte(w)));
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "  Errors: 0x%X\n", static_cast<uint32_t>(ErrorByte(w)));
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Descriptor V-Address: %p\n",
                  Queue->Ring != nullptr ? static_cast<void *>(static_cast<uint8_t *>(Queue->Ring) +
                                                               static_cast<size_t>(Index) * OLVI_DESCRIPTOR_BYTES)
                                         : nullptr);
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Descriptor Physical:  %08lX\n",
                  static_cast<unsigned long>(Queue->RingPhysical + static_cast<uint64_t>(Index) * OLVI_DESCRIPTOR_BYTES));
}
} // namespace

KEP_STATUS _KepOlviGetReceiveResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_RX_QUEUE *queue = Queue == OLVI_CURRENT_QUEUE ? nullptr : _KepOlviRxQueueOf(Handle, Queue);
    if (queue == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t ready = 0;
    if (queue->Ring != nullptr && queue->Count != 0) {
        if (KepGetResourceCalculationMethod(Handle, false) == OLVI_METHOD_HEAD_TAIL) {
            const uint32_t head = _KepOlviRegister(Handle, queue->HeadRegister);
            const uint32_t tail = _KepOlviRegister(Handle, queue->TailRegister);
            ready = head - tail + (head <= tail ? queue->Count : 0u);
        } else {
            for (; ready < queue->Count; ready++) {
                uint32_t w[4] = {};
                if (_KepOlviReadRingDescriptor(queue->Ring, (queue->Next + ready) % queue->Count, w) != KEP_SUCCESS) {
                    break;
                }
                const bool done = queue->DescriptorType == OLVI_DESCRIPTOR_ADVANCED ? (w[2] & 1u) != 0
                                                                                    : (StatusByte(w) & 1u) != 0;
                if (!done) {
                    break;
                }
            }
        }
    }
    queue->Ready = ready;
    *Count = ready;
    return KEP_SUCCESS;
}

KEP_STATUS KepOlviReceiveDataAndDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer, uint32_t *Length,
                                           void *Descriptor, void *Flags)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_RX_QUEUE *queue = Queue == OLVI_CURRENT_QUEUE ? nullptr : _KepOlviRxQueueOf(Handle, Queue);
    if (queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t macId = adapter->MacType;
    const uint32_t index = queue->Next;
    uint32_t w[4] = {};
    const bool read = queue->Ring != nullptr && index < queue->Count &&
                      _KepOlviReadRingDescriptor(queue->Ring, index, w) == KEP_SUCCESS;
    if (!read || !Done(macId, queue, index, w)) {
        LogNotDone(queue, w, index);
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const bool advanced = queue->DescriptorType == OLVI_DESCRIPTOR_ADVANCED;
    const uint32_t received = (advanced ? w[3] : w[2]) & OLVI_LENGTH_MASK;
    auto *flags = static_cast<uint32_t *>(Flags);
    if (flags != nullptr) {
        *flags = advanced ? AdvancedFlags(Handle, macId, w, *flags) : LegacyFlags(w, *flags);
    }
    if (Buffer != nullptr && Length != nullptr && *Length != 0) {
        const uint32_t size = _KepOlviBufferSize();
        *Length = std::min({*Length, received, size});
        if (queue->Buffers != nullptr && index < queue->BufferCount && queue->Buffers[index] != nullptr) {
            (void)KepKtoUMemcpy(Buffer, queue->Buffers[index], *Length);
        }
        const uint64_t physical = queue->BufferPhysical != nullptr ? queue->BufferPhysical[index] : 0;
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "%d) Length of packet = %d\n", static_cast<int>(index), static_cast<int>(*Length));
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "%d) Buffer Address: %08X'%08X\n", static_cast<int>(index),
                      static_cast<uint32_t>(physical >> 32), static_cast<uint32_t>(physical));
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "%d) RX Ctrls Buffer Address: %08X'%08X\n", static_cast<int>(index), w[1], w[0]);
    }
    if (Descriptor != nullptr) {
        std::memcpy(Descriptor, w, OLVI_DESCRIPTOR_BYTES);
    }
    return _KepOlviRearmReceiveDescriptor(Handle, Queue, index);
}

KEP_STATUS _KepOlviReceiveData(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer, uint32_t *Length,
                               uint64_t Flags)
{
    return KepOlviReceiveDataAndDescriptor(Handle, Queue, Buffer, Length, nullptr,
                                           reinterpret_cast<void *>(static_cast<uintptr_t>(Flags)));
}

KEP_STATUS _KepOlviDecodeReceiveTunnelStatus(KEP_ADAPTER_HANDLE Handle, const uint32_t *Words, uint32_t *Result)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr || adapter->MacType != KEP_MAC_TYPE_1G_64 || (Words[2] & (1u << 17)) == 0 ||
        (Words[0] & 0x3000u) == 0) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    *Result |= (Words[2] & (1u << 27)) != 0 ? 0x20000u : ((Words[2] & (1u << 28)) != 0 ? 0x40000u : 0x10000u);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviDecodeReceiveChecksumStatus(KEP_ADAPTER_HANDLE Handle, const uint32_t *Words, uint32_t *Result)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    const uint64_t macId = adapter->MacType;
    if (macId == KEP_MAC_TYPE_1G_64 && (Words[2] & (1u << 17)) != 0) {
        *Result |= (Words[2] & (1u << 27)) != 0 ? 0x2000u : ((Words[2] & (1u << 28)) != 0 ? 0x4000u : 0x1000u);
        return KEP_SUCCESS;
    }
    const bool lom = (macId >= KEP_MAC_TYPE_1G_52 && macId <= KEP_MAC_TYPE_1G_55) ||
                     (macId >= KEP_MAC_TYPE_1G_57 && macId <= KEP_MAC_TYPE_1G_62);
    if (lom && (Words[0] & (1u << 24)) != 0) {
        const bool bit29 = (Words[0] & (1u << 29)) != 0;
        const bool bit30 = (Words[0] & (1u << 30)) != 0;
        *Result |= bit29 ? 0x2000u : (bit30 ? 0x4000u : 0x1000u);
        return KEP_SUCCESS;
    }
    return KEP_STATUS_FEATURE_NOT_ENABLED;
}

KEP_STATUS _KepOlviDecodeReceiveHashType(KEP_ADAPTER_HANDLE Handle, const uint32_t *Words, uint32_t *Result)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t type = Words[0] & 0xFu;
    if (type != 0) {
        *Result |= type << 23;
        adapter->ApiState.QorvixRss.LastHash = Words[1];
    }
    return KEP_SUCCESS;
}
