// Ring programming of the 10-gigabit queues: base, length, head and tail of
// each ring, the head write-back word, the receive buffer control, the
// transmit and receive defaults and units, and the selection of the
// current queues with their lazy allocation.
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_txrx.h"

namespace {
constexpr uint32_t kFilterControlBits = 0x702u;
constexpr uint32_t kVmolrBits = 0x19000000u;
constexpr uint32_t kSrrctlSizeMask = 0x3Fu;
constexpr uint32_t kSrrctlClearMask = 0x06003F00u; // bits 13-8 and 26-25
constexpr uint32_t kSrrctlTypeShift = 25;
constexpr uint32_t kMacControlDefaults = 0x404u;
constexpr uint32_t kMhaddDefault = 0x4004u;
constexpr uint32_t kFpgaEnableWaitUs = 100;
constexpr uint32_t kOffloadModeDce = 0x100000u;

void Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Handle, Offset, Value);
}

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

uint32_t SrrctlOf(uint32_t Queue)
{
    return Queue <= 15 ? TESK_REG_SRRCTL_LOW(Queue) : TESK_REG_RX_RING(Queue) + 0x14u;
}

void ProgramBase(KEP_ADAPTER_HANDLE Handle, uint32_t Block, uint64_t Physical, uint32_t Count)
{
    Write(Handle, Block + TESK_RING_BASE_LOW, static_cast<uint32_t>(Physical));
    Write(Handle, Block + TESK_RING_BASE_HIGH, static_cast<uint32_t>(Physical >> 32));
    Write(Handle, Block + TESK_RING_LENGTH, Count * TESK_DESCRIPTOR_BYTES);
    Write(Handle, Block + TESK_RING_HEAD, 0);
}

void SetBit25(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, bool On)
{
    const uint32_t value = Read(Handle, Offset);
    Write(Handle, Offset, On ? value | TESK_QUEUE_ENABLE : value & ~TESK_QUEUE_ENABLE);
}

// A virtual function names its transmit rings by its own offsets (the
// register access translates them into the parent's).
bool IsVirtualFunction(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetAdapter(Handle)->MacType == KEP_MAC_TYPE_10G_VF; }
uint32_t TxRingOf(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    return IsVirtualFunction(Handle) ? TESK_REG_VF_TX_RING(Queue) : TESK_REG_TX_RING(Queue);
}
} // namespace

void _KepTeskProgramTransmitRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    TESK_TX_QUEUE *queue = &interface->TxQueues[Queue];
    const uint32_t block = TxRingOf(Handle, Queue);
    ProgramBase(Handle, block, queue->RingPhysical, queue->Count);
    Write(Handle, block + TESK_RING_TAIL, 0);
    queue->HeadRegister = block + TESK_RING_HEAD;
    queue->TailRegister = block + TESK_RING_TAIL;
    if (KepGetResourceCalculationMethod(Handle, true) == TESK_METHOD_HEAD_WRITEBACK) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Turning on head write-back feature.\n");
        const uint32_t low = static_cast<uint32_t>(queue->HeadWriteBackPhysical) | 1u;
        const uint32_t high = static_cast<uint32_t>(queue->HeadWriteBackPhysical >> 32);
        Write(Handle, block + TESK_TX_HEAD_WB_LOW, low);
        Write(Handle, block + TESK_TX_HEAD_WB_HIGH, high);
        KepDebugPrint(KEP_DEBUG_FLASH, IsVirtualFunction(Handle) ? "Wrote 0x%08X'0x%08X to VFTDWBAH'VFTDWBAL \n"
                                                        : "Wrote 0x%X'0x%X to TDWBAH'TDWBAL \n",
                      low, high);
    }
}

KEP_STATUS _KepTeskResetTransmitRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    TESK_TX_QUEUE *queue = &interface->TxQueues[Queue];
    if (queue->Ring == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    (void)KepKMemset(queue->Ring, 0, queue->Count * TESK_DESCRIPTOR_BYTES);
    queue->Next = 0;
    queue->Free = queue->Count;
    for (uint32_t i = 0; i < queue->Count; i++) {
        queue->BufferIndexes[i] = TESK_NO_BUFFER;
    }
    queue->ResetWord = 0;
    _KepTeskProgramTransmitRing(Handle, Queue);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskResetAllTransmitRings(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    for (uint32_t queue = 0; interface->TxQueues != nullptr && queue < interface->TxQueueCount; queue++) {
        const KEP_STATUS status = _KepTeskResetTransmitRing(Handle, queue);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

void _KepTeskSetupReceiveBufferControl(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    Write(Handle, TESK_REG_RX_FILTER_CONTROL, Read(Handle, TESK_REG_RX_FILTER_CONTROL) | kFilterControlBits);
    const uint32_t size = _KepTeskBufferSize();
    const uint32_t kb = size % 1024 == 0 ? size / 1024 : 2;
    const uint32_t offset = SrrctlOf(Queue);
    uint32_t value = Read(Handle, offset) & ~(kSrrctlSizeMask | kSrrctlClearMask);
    value |= (kb & kSrrctlSizeMask) | interface->RxQueues[Queue].DescriptorType << kSrrctlTypeShift;
    Write(Handle, offset, value);
    KepDebugPrint(KEP_DEBUG_FLASH, "Wrote 0x%08x to the SRRCTL%d\n", value, static_cast<int>(Queue));
    if (adapter->MacType > KEP_MAC_TYPE_10G_J21) {
        const uint32_t vmolr = Read(Handle, TESK_REG_VMOLR(Queue)) | kVmolrBits;
        Write(Handle, TESK_REG_VMOLR(Queue), vmolr);
        KepDebugPrint(KEP_DEBUG_FLASH, "Wrote 0x%08x to the VMOLR\n", vmolr);
    }
}

KEP_STATUS _KepTeskFillReceiveRing(TESK_RX_QUEUE *RxQueue, uint32_t Queue)
{
    const uint32_t block = TESK_REG_RX_RING(Queue);
    RxQueue->HeadRegister = block + TESK_RING_HEAD;
    RxQueue->TailRegister = block + TESK_RING_TAIL;
    RxQueue->Ready = 0;
    auto *shadow = static_cast<uint8_t *>(RxQueue->Shadow);
    for (uint32_t i = 0; i < RxQueue->Count; i++) {
        const uint64_t address = RxQueue->BufferPhysical[i];
        const uint64_t second = RxQueue->DescriptorType == TESK_DESCRIPTOR_ADVANCED ? address : 0;
        const uint32_t words[4] = {static_cast<uint32_t>(address), static_cast<uint32_t>(address >> 32),
                                   static_cast<uint32_t>(second), static_cast<uint32_t>(second >> 32)};
        const KEP_STATUS status = _KepTeskWriteRingDescriptor(RxQueue->Ring, i, words);
        if (status != KEP_SUCCESS) {
            return status;
        }
        std::memset(shadow + static_cast<size_t>(i) * TESK_DESCRIPTOR_BYTES, 0, TESK_DESCRIPTOR_BYTES);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskProgramReceiveRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    TESK_RX_QUEUE *queue = &interface->RxQueues[Queue];
    if (queue->Ring == nullptr || queue->Buffers == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const KEP_STATUS filled = _KepTeskFillReceiveRing(queue, Queue);
    if (filled != KEP_SUCCESS) {
        return filled;
    }
    const uint32_t block = TESK_REG_RX_RING(Queue);
    SetBit25(Handle, block + TESK_RING_CONTROL, true);
    _KepTeskSetupReceiveBufferControl(Handle, Queue);
    ProgramBase(Handle, block, queue->RingPhysical, queue->Count);
    Write(Handle, block + TESK_RING_TAIL, queue->Count - 1);
    queue->Next = 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetupReceiveRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    if (IsVirtualFunction(Handle)) {
        return _KepTeskVirtProgramReceiveRing(Handle, Queue);
    }
    return _KepTeskIsJ21Rev0(Handle) ? _KepTeskJ21Rev0ProgramReceiveRing(Handle, Queue)
                                     : _KepTeskProgramReceiveRing(Handle, Queue);
}

KEP_STATUS _KepTeskSetupRings(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface->RxQueues != nullptr && interface->RxQueues[0].Ring != nullptr) {
        const KEP_STATUS status = _KepTeskSetupReceiveRing(Handle, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return _KepTeskResetAllTransmitRings(Handle);
}

KEP_STATUS KepTeskSetupTxDefaults(KEP_ADAPTER_HANDLE Handle)
{
    Write(Handle, TESK_REG_MAC_CONTROL, Read(Handle, TESK_REG_MAC_CONTROL) | kMacControlDefaults);
    const uint32_t size = _KepTeskBufferSize();
    const uint32_t frame = size < TESK_LARGEST_RECEIVE_BUFFER ? size + 4 : kMhaddDefault;
    const uint32_t value = (Read(Handle, TESK_REG_MHADD) & 0xFFFFu) | frame << 16;
    Write(Handle, TESK_REG_MHADD, value);
    KepDebugPrint(KEP_DEBUG_FLASH, "Wrote 0x%08x to MHADD reg\n", value);
    return KEP_SUCCESS;
}

KEP_STATUS KepTeskSetupRxDefaults(KEP_ADAPTER_HANDLE Handle)
{
    _KepTeskSetupReceiveBufferControl(Handle, 0);
    return KEP_SUCCESS;
}

bool _KepTeskIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit)
{
    const uint32_t block = Transmit ? TESK_REG_TX_RING(Queue) : TESK_REG_RX_RING(Queue);
    return (Read(Handle, block + TESK_RING_CONTROL) & TESK_QUEUE_ENABLE) != 0;
}

KEP_STATUS _KepTeskDisableReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || Queue >= interface->RxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    SetBit25(Handle, TESK_REG_RX_RING(Queue) + TESK_RING_CONTROL, false);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (Enable) {
        const KEP_STATUS status = KepSetCurrentTxQueue(Handle, interface->CurrentTxQueue);
        if (adapter->MacType > KEP_MAC_TYPE_10G_J21) {
            Write(Handle, TESK_REG_TX_DMA_CONTROL, Read(Handle, TESK_REG_TX_DMA_CONTROL) | TESK_TX_DMA_ENABLE);
        }
        return status;
    }
    for (uint32_t queue = 0; queue < interface->TxQueueCount; queue++) {
        if (KepIsQueueEnabled(Handle, queue, true)) {
            SetBit25(Handle, TESK_REG_TX_RING(queue) + TESK_RING_CONTROL, false);
        }
    }
    if (adapter->MacType >= KEP_MAC_TYPE_10G_J23) {
        Write(Handle, TESK_REG_TX_DMA_CONTROL, Read(Handle, TESK_REG_TX_DMA_CONTROL) & ~TESK_TX_DMA_ENABLE);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    uint32_t value = Read(Handle, TESK_REG_RX_CONTROL);
    if (Enable) {
        const uint32_t queue = interface->CurrentRxQueue;
        const uint32_t block = TESK_REG_RX_RING(queue);
        SetBit25(Handle, block + TESK_RING_CONTROL, true);
        const uint32_t count = interface->RxQueues != nullptr ? interface->RxQueues[queue].Count : 0;
        if (count != 0) {
            Write(Handle, block + TESK_RING_TAIL, count - 1);
        }
        value |= TESK_RX_CONTROL_ENABLE;
    } else {
        value &= ~TESK_RX_CONTROL_ENABLE;
    }
    // A MAC type whose shared code has no receive-DMA operation takes the
    // receive control word directly.
    if (tesk_enable_rx_dma(&interface->Hw, value) == TESK_NOT_IMPLEMENTED) {
        Write(Handle, TESK_REG_RX_CONTROL, value);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || interface->TxQueues == nullptr || Queue >= interface->TxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    interface->CurrentTxQueue = Queue;
    KEP_STATUS status = KEP_SUCCESS;
    if (interface->TxQueues[Queue].Ring == nullptr) {
        status = _KepTeskAllocateTransmitResources(Handle, TESK_DEFAULT_COUNT, 0);
        if (status == KEP_SUCCESS) {
            status = _KepTeskResetTransmitRing(Handle, Queue);
        }
    }
    if (!KepIsQueueEnabled(Handle, Queue, true)) {
        SetBit25(Handle, TxRingOf(Handle, Queue) + TESK_RING_CONTROL, true);
        if (interface->Hw.mac.fpga_platform) {
            KepDelayMicroseconds(kFpgaEnableWaitUs);
        }
    }
    if (adapter->ApiState.OffloadMode == kOffloadModeDce) {
        (void)KepResetDceTxArbitration(Handle);
    }
    return status;
}

KEP_STATUS _KepTeskSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || interface->RxQueues == nullptr || Queue >= interface->RxQueueCount) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    interface->CurrentRxQueue = Queue;
    if (interface->RxQueues[Queue].Ring != nullptr) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepTeskAllocateReceiveQueue(Handle, Queue, TESK_DEFAULT_COUNT);
    return status != KEP_SUCCESS ? status : _KepTeskSetupReceiveRing(Handle, Queue);
}

KEP_STATUS _KepTeskResetTransmitBufferIndexes(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    (void)KepResetTransmitBuffers(Handle);
    if (interface == nullptr || interface->TxQueues == nullptr) {
        return KEP_SUCCESS;
    }
    for (uint32_t queue = 0; queue < interface->TxQueueCount; queue++) {
        TESK_TX_QUEUE *record = &interface->TxQueues[queue];
        for (uint32_t i = 0; record->BufferIndexes != nullptr && i < record->Count; i++) {
            record->BufferIndexes[i] = TESK_NO_BUFFER;
        }
    }
    return KEP_SUCCESS;
}
