// The per-queue ring set-ups of the 1-gigabit module: a transmit ring
// cleared and programmed (with the head write-back word where that method
// is chosen), a receive ring armed with its buffers and programmed as the
// MAC id wants it, and the receive control of a queue (buffer size,
// descriptor format). Queue selection and the adapter start run them.
#include <algorithm>

#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "keptxrx.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

namespace {
constexpr uint32_t kRctlBase = 0x4000020u;     // bits 26 and 5
constexpr uint32_t kRctlBufferExtension = 0x2000000u;
constexpr uint32_t kRctlDescriptorThreshold = 0xC00u; // bits 10-11
constexpr uint32_t kSrrctlKeep = ~0x06003F00u;  // all bits but 8-13, 25 and 26
constexpr uint32_t kSrrctlTypeShift = 25;
constexpr uint32_t kSrrctlDropEnable = 0x80000000u;
constexpr uint32_t kSmallestSplitSize = 2048;

bool IsVirtualFunction(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    return _KepOlviIsVirtualFunctionDeviceId(Adapter->DeviceId);
}

// RCTL buffer-size bits of a buffer of Bytes.
uint32_t BufferSizeBits(uint32_t Bytes)
{
    switch (Bytes) {
    case 512: return 0x4020020u;
    case 1024: return 0x4010020u;
    case 2048: return 0x4000020u;
    case 4096: return 0x6030020u;
    case 8192: return 0x6020020u;
    case 16384: return 0x6010020u;
    default: return 0x4030020u;
    }
}

uint32_t SplitControlRegister(uint32_t Queue) { return OLVI_REG_RX_QUEUE(Queue) + OLVI_RX_SPLIT_CONTROL; }

void WriteRing(KEP_ADAPTER_HANDLE Handle, uint32_t Block, uint64_t Physical, uint32_t Count)
{
    _KepOlviSetRegister(Handle, Block + OLVI_RING_BASE_LOW, static_cast<uint32_t>(Physical));
    _KepOlviSetRegister(Handle, Block + OLVI_RING_BASE_HIGH, static_cast<uint32_t>(Physical >> 32));
    _KepOlviSetRegister(Handle, Block + OLVI_RING_LENGTH, Count * OLVI_DESCRIPTOR_BYTES);
}

void WriteHeadAndTail(KEP_ADAPTER_HANDLE Handle, const KEP_OLVI_RX_QUEUE *Queue, bool Tail)
{
    _KepOlviSetRegister(Handle, Queue->HeadRegister, 0);
    if (Tail) {
        _KepOlviSetRegister(Handle, Queue->TailRegister, Queue->Count - 1);
    }
}

// MAC ids 20-62: the descriptor threshold bits of RCTL cleared and the
// extended receive status switched with the descriptor type.
void SetupLomReceiveBits(KEP_ADAPTER_HANDLE Handle, uint32_t DescriptorType)
{
    const uint32_t rctl = _KepOlviRegister(Handle, OLVI_REG_RCTL) & ~kRctlDescriptorThreshold;
    _KepOlviSetRegister(Handle, OLVI_REG_RCTL, rctl);
    KepDebugPrint(KEP_DEBUG_MEMORY, "Wrote 0x%08x to the RCTL\n", rctl);
    uint32_t filter = _KepOlviRegister(Handle, OLVI_REG_RX_FILTER_CONTROL);
    filter = DescriptorType == OLVI_DESCRIPTOR_ADVANCED ? (filter | OLVI_RX_EXTENDED_STATUS)
                                                        : (filter & ~OLVI_RX_EXTENDED_STATUS);
    _KepOlviSetRegister(Handle, OLVI_REG_RX_FILTER_CONTROL, filter);
}
} // namespace

void _KepOlviSetupTransmitStructuresPerQueue(KEP_ADAPTER_STRUCTURE *Adapter, KEP_OLVI_TX_QUEUE *Queue, uint32_t Index)
{
    if (Queue == nullptr || Queue->Ring == nullptr) {
        return;
    }
    (void)KepKMemset(Queue->Ring, 0, Queue->Count * OLVI_DESCRIPTOR_BYTES);
    Queue->Next = 0;
    Queue->Spare = 0;
    Queue->Available = 0;
    for (uint32_t i = 0; Queue->BufferIndexes != nullptr && i < Queue->Count; i++) {
        Queue->BufferIndexes[i] = OLVI_NO_BUFFER;
    }
    const uint32_t block = OLVI_REG_TX_QUEUE(Index);
    WriteRing(Adapter, block, Queue->RingPhysical, Queue->Count);
    const bool oldest = Adapter->MacType == KEP_MAC_TYPE_1G_1;
    Queue->HeadRegister = oldest ? OLVI_REG_TX_HEAD_Q17 : block + OLVI_RING_HEAD;
    Queue->TailRegister = oldest ? OLVI_REG_TX_TAIL_Q17 : block + OLVI_RING_TAIL;
    _KepOlviSetRegister(Adapter, Queue->HeadRegister, 0);
    _KepOlviSetRegister(Adapter, Queue->TailRegister, 0);
    if (Adapter->MacType > KEP_MAC_TYPE_1G_62 && Queue->HeadWriteBack != nullptr &&
        KepGetResourceCalculationMethod(Adapter, true) == OLVI_METHOD_HEAD_WRITEBACK) {
        KepDebugPrint(KEP_DEBUG_MEMORY, "Turning on head write-back feature.\n");
        const uint32_t low = static_cast<uint32_t>(Queue->HeadWriteBackPhysical) | OLVI_HEAD_WB_ENABLE;
        const uint32_t high = static_cast<uint32_t>(Queue->HeadWriteBackPhysical >> 32);
        _KepOlviSetRegister(Adapter, block + OLVI_TX_HEAD_WB_LOW, low);
        _KepOlviSetRegister(Adapter, block + OLVI_TX_HEAD_WB_HIGH, high);
        KepDebugPrint(KEP_DEBUG_MEMORY, "Wrote 0x%X to TDWBAL\n", low);
        KepDebugPrint(KEP_DEBUG_MEMORY, "Wrote 0x%X to TDWBAH\n", high);
        (void)KepKMemset(Queue->HeadWriteBack, 0, 4);
    }
}

void _KepOlviSetupReceiveControl(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Queue)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr || IsVirtualFunction(Adapter)) {
        return; // a virtual function's receive control is its own
    }
    const uint64_t macId = Adapter->MacType;
    const uint32_t bytes = _KepOlviBufferSize();
    uint32_t rctl = _KepOlviRegister(Adapter, OLVI_REG_RCTL) | kRctlBase;
    if (macId < KEP_MAC_TYPE_1G_63 || bytes < 4096) {
        rctl = (rctl & ~kRctlBufferExtension) | BufferSizeBits(bytes);
    }
    _KepOlviSetRegister(Adapter, OLVI_REG_RCTL, rctl);
    if (macId > KEP_MAC_TYPE_1G_63) {
        const uint32_t vmolr = _KepOlviRegister(Adapter, OLVI_REG_VMOLR(Queue)) + OLVI_VMOLR_DEFAULTS;
        _KepOlviSetRegister(Adapter, OLVI_REG_VMOLR(Queue), vmolr);
        KepDebugPrint(KEP_DEBUG_MEMORY, "Wrote 0x%08x to the VMOLR\n", vmolr);
    }
    const KEP_OLVI_RX_QUEUE *queue = _KepOlviRxQueueOf(Adapter, Queue);
    const uint32_t type = queue != nullptr ? queue->DescriptorType : OLVI_DESCRIPTOR_LEGACY;
    if (macId >= KEP_MAC_TYPE_1G_20 && macId <= KEP_MAC_TYPE_1G_62) {
        SetupLomReceiveBits(Adapter, type);
    }
    if (macId > KEP_MAC_TYPE_1G_62) {
        uint32_t split = _KepOlviRegister(Adapter, SplitControlRegister(Queue));
        if (bytes > kSmallestSplitSize) {
            split |= bytes / 1024u;
        }
        split = (split & kSrrctlKeep) | (type << kSrrctlTypeShift) | kSrrctlDropEnable;
        _KepOlviSetRegister(Adapter, SplitControlRegister(Queue), split);
        KepDebugPrint(KEP_DEBUG_MEMORY, "Wrote 0x%08x to the SRRCTL%d\n", split, static_cast<int>(Queue));
    }
}

void _KepOlviSetupReceiveStructuresPerQueue(KEP_ADAPTER_STRUCTURE *Adapter, KEP_OLVI_RX_QUEUE *Queue, uint32_t Index)
{
    if (Queue == nullptr || Queue->Ring == nullptr) {
        return;
    }
    const uint64_t macId = Adapter->MacType;
    const bool vf = IsVirtualFunction(Adapter);
    KepDebugPrint(KEP_DEBUG_MEMORY, "_KepOlviSetupReceiveStructuresPerQueue: Queue Number is %d\n", static_cast<int>(Index));
    KepDebugPrint(KEP_DEBUG_MEMORY, "_KepOlviSetupReceiveStructuresPerQueue: RxControl is %p\n", static_cast<void *>(Queue));
    KepDebugPrint(KEP_DEBUG_MEMORY, "_KepOlviSetupReceiveStructuresPerQueue: Desc Type is %d\n",
                  static_cast<int>(Queue->DescriptorType));
    const uint32_t block = OLVI_REG_RX_QUEUE(Index);
    Queue->HeadRegister = block + OLVI_RING_HEAD;
    Queue->TailRegister = block + OLVI_RING_TAIL;
    Queue->Next = 0;
    const bool both = macId > KEP_MAC_TYPE_1G_62 && Queue->DescriptorType == OLVI_DESCRIPTOR_ADVANCED;
    for (uint32_t i = 0; i < Queue->Count; i++) {
        const uint64_t buffer = Queue->BufferPhysical != nullptr && i < Queue->BufferCount ? Queue->BufferPhysical[i] : 0;
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Setup: setting desc %d buffer address to 0x%08x'%08x\n", static_cast<int>(i),
                      static_cast<uint32_t>(buffer >> 32), static_cast<uint32_t>(buffer));
        const uint32_t words[4] = {static_cast<uint32_t>(buffer), static_cast<uint32_t>(buffer >> 32),
                                   both ? static_cast<uint32_t>(buffer) : 0u,
                                   both ? static_cast<uint32_t>(buffer >> 32) : 0u};
        (void)_KepOlviWriteRingDescriptor(Queue->Ring, i, words);
    }
    if (Queue->RingCopy != nullptr) {
        std::fill_n(static_cast<uint8_t *>(Queue->RingCopy), Queue->Count * OLVI_DESCRIPTOR_BYTES, uint8_t{0});
    }
    const uint32_t control = block + OLVI_RING_CONTROL;
    if (macId < KEP_MAC_TYPE_1G_20) {
        WriteRing(Adapter, block, Queue->RingPhysical, Queue->Count);
        WriteHeadAndTail(Adapter, Queue, !vf);
        if (macId == KEP_MAC_TYPE_1G_1) {
            for (uint32_t offset : {0x2900u, 0x2904u, 0x2908u, 0x2910u, 0x2918u}) {
                _KepOlviSetRegister(Adapter, offset, 0);
            }
        }
    } else if (macId <= KEP_MAC_TYPE_1G_62) {
        SetupLomReceiveBits(Adapter, Queue->DescriptorType);
        _KepOlviSetupReceiveControl(Adapter, Index);
        WriteRing(Adapter, block, Queue->RingPhysical, Queue->Count);
        WriteHeadAndTail(Adapter, Queue, true);
    } else if (macId <= KEP_MAC_TYPE_1G_65) {
        if (!vf) {
            _KepOlviSetRegister(Adapter, OLVI_REG_RCTL, _KepOlviRegister(Adapter, OLVI_REG_RCTL) | OLVI_RCTL_ENABLE);
            const uint32_t value = _KepOlviRegister(Adapter, control);
            if ((value & OLVI_QUEUE_ENABLE) == 0) {
                _KepOlviSetRegister(Adapter, control, value | OLVI_QUEUE_ENABLE);
            }
        }
        _KepOlviSetupReceiveControl(Adapter, Index);
        WriteRing(Adapter, block, Queue->RingPhysical, Queue->Count);
        WriteHeadAndTail(Adapter, Queue, !vf);
    } else {
        WriteRing(Adapter, block, Queue->RingPhysical, Queue->Count);
        _KepOlviSetRegister(Adapter, control, _KepOlviRegister(Adapter, control) | OLVI_QUEUE_ENABLE);
        _KepOlviSetRegister(Adapter, OLVI_REG_RCTL, _KepOlviRegister(Adapter, OLVI_REG_RCTL) | OLVI_RCTL_ENABLE);
        WriteHeadAndTail(Adapter, Queue, true);
    }
}

KEP_STATUS _KepOlviSetupTransmitReceiveStructures(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr) {
        return KEP_SUCCESS;
    }
    for (uint32_t q = 0; interface->RxQueues != nullptr && q < interface->RxQueueCount; q++) {
        _KepOlviSetupReceiveStructuresPerQueue(Adapter, &interface->RxQueues[q], q);
    }
    for (uint32_t q = 0; interface->TxQueues != nullptr && q < interface->TxQueueCount; q++) {
        _KepOlviSetupTransmitStructuresPerQueue(Adapter, &interface->TxQueues[q], q);
    }
    return KEP_SUCCESS;
}
