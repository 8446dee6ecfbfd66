// The 100-gigabit module's rings at work: the register part of a queue's
// set-up, the receive queue's enable and disable, descriptors written at
// the transmit tail, the head found from the done marks or the head
// register, the confirmation, and received descriptors taken, copied and
// re-armed.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"
#include "sivo_i.h"
#include "sivo_svc_i.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"

namespace {
constexpr uint32_t kEnablePolls = 20;
constexpr uint32_t kEnablePollMs = 5;
// Descriptors held back from the reported free count.
constexpr uint32_t kFreeMargin = 2;


KEP_STATUS Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return _KepSivoWriteMacRegister32(Handle, Offset, Value);
}

uint8_t *TxDescriptor(SIVO_TX_QUEUE *Queue, uint32_t Index)
{
    return static_cast<uint8_t *>(Queue->Ring) + static_cast<size_t>(Index) * SIVO_TX_DESC_BYTES;
}

// Rings live in device DMA memory: read and written by copies.
uint64_t ReadQword(const uint8_t *Address)
{
    uint8_t bytes[8] = {};
    (void)KepKtoUMemcpy(bytes, Address, sizeof bytes);
    return KepGetLe64(bytes);
}

uint64_t TxQword(SIVO_TX_QUEUE *Queue, uint32_t Index, uint32_t Which) { return ReadQword(TxDescriptor(Queue, Index) + 8 * Which); }

uint32_t RxDescriptorBytes(const SIVO_RX_QUEUE *Queue) { return Queue->DescriptorType != 0 ? 32u : 16u; }

// Descriptors of a receive ring: half as many of 32 bytes.
uint32_t RxDescriptors(const SIVO_RX_QUEUE *Queue) { return Queue->DescriptorType != 0 ? Queue->Count / 2 : Queue->Count; }

uint8_t *RxDescriptor(SIVO_RX_QUEUE *Queue, uint32_t Index)
{
    return static_cast<uint8_t *>(Queue->Ring) + static_cast<size_t>(Index) * RxDescriptorBytes(Queue);
}

void ArmReceiveDescriptor(SIVO_RX_QUEUE *Queue, uint32_t Index)
{
    uint8_t descriptor[32] = {};
    KepPutLe64(descriptor, Queue->BufferPhysical[Index]);
    (void)KepUtoKMemcpy(RxDescriptor(Queue, Index), descriptor, RxDescriptorBytes(Queue));
}

KEP_STATUS WaitForReceiveState(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Enabled)
{
    for (uint32_t poll = 0; poll < kEnablePolls; poll++) {
        if (((_KepSivoTxRxRead(Handle, SIVO_REG_RX_CONTROL(Queue)) & SIVO_RX_CONTROL_ENABLED) != 0) == Enabled) {
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(kEnablePollMs);
    }
    return Enabled ? KEP_STATUS_QUEUE_ENABLE_FAILED : KEP_STATUS_QUEUE_DISABLE_FAILED;
}

KEP_TRANSMIT_BUFFER *PoolBuffer(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Index)
{
    return static_cast<KEP_TRANSMIT_BUFFER *>(Adapter->TransmitPoolList) + Index;
}
} // namespace

// ---- Set-up, enable and disable ------------------------------------------------------------

KEP_STATUS _KepSivoSetupTransmitStructuresPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TX_QUEUE *queue = _KepSivoTxQueueOf(Handle, Queue);
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (_KepSivoGetAdapter(Handle)->ApiState.TxResourceCalculationMethod == SIVO_RESOURCE_METHOD_COMPLETION_QUEUE &&
        state->Cq.Initialized == 0) {
        SIVO_MODULE_LOG("Completion queue is not initialized\n");
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    for (uint32_t i = 0; i < queue->Count; i++) {
        KepReleaseDescriptorBuffer(Handle, queue->BufferIndexes, i, Queue);
    }
    (void)KepKMemset(queue->Ring, 0, queue->Count * SIVO_TX_DESC_BYTES);
    std::memset(queue->Shadow, 0, queue->Count * SIVO_TX_DESC_BYTES);
    queue->Free = queue->Count;
    queue->NextToUse = 0;
    queue->NextToClean = 0;
    queue->LastHead = 0;
    const KEP_STATUS added = _KepSivoAddTransmitQueue(Handle, Queue);
    if (added != KEP_SUCCESS) {
        return added;
    }
    (void)Write(Handle, SIVO_REG_TX_HEAD(Queue), 0);
    (void)Write(Handle, SIVO_REG_TX_TAIL(Queue), 0);
    SIVO_MODULE_LOG("Setup transmit structures result: Success\n");
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoEnableReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    (void)Write(Handle, SIVO_REG_RX_CONTROL(Queue), _KepSivoTxRxRead(Handle, SIVO_REG_RX_CONTROL(Queue)) | SIVO_RX_CONTROL_ENABLE_REQUEST);
    const KEP_STATUS status = WaitForReceiveState(Handle, Queue, true);
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Could not enable Rx queue no %d, although tried for 100 milliseconds\n", static_cast<int>(Queue));
    }
    return status;
}

KEP_STATUS _KepSivoDisableReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Queue >= state->RxCount) {
        return KEP_INVALID_PARAMETER;
    }
    (void)Write(Handle, SIVO_REG_RX_CONTROL(Queue),
                _KepSivoTxRxRead(Handle, SIVO_REG_RX_CONTROL(Queue)) & ~SIVO_RX_CONTROL_ENABLE_REQUEST);
    return WaitForReceiveState(Handle, Queue, false);
}

KEP_STATUS _KepSivoSetupReceiveStructuresPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_RX_QUEUE *queue = _KepSivoRxQueueOf(Handle, Queue);
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    (void)KepKMemset(queue->Ring, 0, queue->Count * SIVO_RX_DESC_BYTES);
    for (uint32_t i = 0; i < RxDescriptors(queue); i++) {
        ArmReceiveDescriptor(queue, i);
    }
    std::memset(queue->Shadow, 0, queue->Count * SIVO_RX_DESC_BYTES);
    const KEP_STATUS written = _KepSivoWriteReceiveContext(Handle, Queue);
    if (written != KEP_SUCCESS) {
        return written;
    }
    queue->NextToClean = 0;
    queue->Received = 0;
    queue->Tail = RxDescriptors(queue) - 1;
    (void)Write(Handle, SIVO_REG_RX_TAIL(Queue), 0);
    (void)Write(Handle, SIVO_REG_RX_TAIL(Queue), queue->Tail);
    (void)Write(Handle, SIVO_REG_RX_QUEUE(Queue), 1);
    return _KepSivoEnableReceiveQueue(Handle, Queue);
}

KEP_STATUS _KepSivoSetTransmitUnit(KEP_ADAPTER_HANDLE, bool) { return KEP_SUCCESS; }

KEP_STATUS _KepSivoSetReceiveUnit(KEP_ADAPTER_HANDLE, bool) { return KEP_SUCCESS; }

bool _KepSivoIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit)
{
    if (Transmit) {
        return (_KepSivoTxRxRead(Handle, SIVO_REG_TX_ENABLED) & 0x1u) != 0;
    }
    return (_KepSivoTxRxRead(Handle, SIVO_REG_RX_CONTROL(Queue)) & SIVO_RX_CONTROL_ENABLED) != 0;
}

// ---- Transmit ------------------------------------------------------------------------------

KEP_STATUS _KepSivoUpdateHead(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Head)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    SIVO_TX_QUEUE *queue = _KepSivoTxQueueOf(Handle, Queue);
    if (adapter == nullptr || queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t method = adapter->ApiState.TxResourceCalculationMethod;
    if (method == SIVO_RESOURCE_METHOD_HEAD_REGISTER) {
        queue->LastHead = _KepSivoTxRxRead(Handle, SIVO_REG_TX_HEAD(Queue));
    } else if (method == SIVO_RESOURCE_METHOD_DEFAULT || method == SIVO_RESOURCE_METHOD_DESCRIPTOR_WRITEBACK) {
        uint32_t head = queue->LastHead;
        uint32_t walk = head;
        while (walk != queue->NextToUse) {
            const uint64_t type = TxQword(queue, walk, 1) & SIVO_TX_DTYPE_MASK;
            if (type == SIVO_TX_DTYPE_DATA) {
                break; // not yet done
            }
            walk = (walk + 1) % queue->Count;
            if (type == SIVO_TX_DTYPE_DONE) {
                head = walk;
            }
        }
        queue->LastHead = walk == queue->NextToUse ? walk : head;
    } else {
        SIVO_MODULE_LOG("Unsupported resource method.\n");
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (Head != nullptr) {
        *Head = queue->LastHead;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetTransmitDescriptorCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Count == nullptr || adapter->ApiState.TxResourceCalculationMethod == SIVO_RESOURCE_METHOD_COMPLETION_QUEUE) {
        return KEP_INVALID_PARAMETER;
    }
    SIVO_TX_QUEUE *queue = _KepSivoTxQueueOf(Handle, Queue);
    uint32_t head = 0;
    const KEP_STATUS status = _KepSivoUpdateHead(Handle, Queue, &head);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (head >= queue->Count) {
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    const uint32_t tail = queue->NextToUse;
    uint32_t free = head > tail ? head - tail : head + queue->Count - tail;
    // The descriptors the device is done with give their buffers back,
    // walking back from the one before the head.
    uint32_t index = head;
    for (uint32_t step = 0; step < queue->Count; step++) {
        index = index == 0 ? queue->Count - 1 : index - 1;
        if (queue->BufferIndexes[index] == SIVO_NO_BUFFER) {
            break;
        }
        KepReleaseDescriptorBuffer(Handle, queue->BufferIndexes, index, Queue);
    }
    free = free > kFreeMargin ? free - kFreeMargin : 0;
    queue->Free = free;
    *Count = free;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoTransmitDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                    uint32_t Size, void *Descriptor, void *)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    SIVO_TX_QUEUE *queue = _KepSivoTxQueueOf(Handle, Queue);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Descriptor == nullptr || Size > SIVO_MAX_PACKET_SIZE) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t available = 0;
    KEP_STATUS counted = Packet != nullptr ? KepGetAvailableTransmitResourcesOnQueue(Handle, Queue, &available)
                                           : KepGetTransmitDescriptorCountOnQueue(Handle, Queue, &available);
    const bool completionQueue =
        adapter->ApiState.TxResourceCalculationMethod == SIVO_RESOURCE_METHOD_COMPLETION_QUEUE;
    if (completionQueue && counted == KEP_STATUS_NOT_SET) {
        // The completion queue keeps the count: what its last completion freed.
        available = _KepSivoCompletionQueueFree(Handle, Queue);
        if (Packet != nullptr) {
            available = std::min(available, _KepCountFreeTransmitBuffers(Handle));
        }
        counted = KEP_SUCCESS;
    }
    if (counted != KEP_SUCCESS || available < SIVO_TX_RESOURCES_NEEDED) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    queue->Free = available;
    uint64_t low = KepGetLe64(static_cast<const uint8_t *>(Descriptor));
    uint64_t high = KepGetLe64(static_cast<const uint8_t *>(Descriptor) + 8) & ~SIVO_TX_CMD_CLEARED;
    const bool context = (high & SIVO_TX_DTYPE_MASK) == SIVO_TX_DTYPE_CONTEXT;
    const uint32_t index = queue->NextToUse;
    if (Packet != nullptr && !context) {
        const uint32_t buffer = KepAcquireTransmitBuffer(Handle, Queue);
        if (buffer == KEP_TRANSMIT_BUFFER_NONE) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        KEP_TRANSMIT_BUFFER *pool = PoolBuffer(adapter, buffer);
        (void)KepUtoKMemcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(pool->VirtualAddress)), Packet, Size);
        KepReleaseDescriptorBuffer(Handle, queue->BufferIndexes, index, Queue);
        queue->BufferIndexes[index] = buffer;
        low = pool->PhysicalAddress;
        high = (high & ~SIVO_TX_BUFFER_SIZE_MASK) | (static_cast<uint64_t>(Size) << SIVO_TX_BUFFER_SIZE_SHIFT);
    }
    uint8_t slot[SIVO_TX_DESC_BYTES] = {};
    KepPutLe64(slot, low);
    KepPutLe64(slot + 8, high);
    (void)KepUtoKMemcpy(TxDescriptor(queue, index), slot, SIVO_TX_DESC_BYTES);
    std::memcpy(queue->Shadow + static_cast<size_t>(index) * SIVO_TX_DESC_BYTES, slot, SIVO_TX_DESC_BYTES);
    queue->NextToUse = (index + 1) % queue->Count;
    if (!context) {
        if (completionQueue) {
            _KepSivoRememberCompletionGeneration(Handle);
        }
        (void)Write(Handle, SIVO_REG_TX_TAIL(Queue), queue->NextToUse);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoTransmitDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t Size,
                                       void *Flags)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t flags = Flags != nullptr ? *static_cast<const uint32_t *>(Flags) : 0u;
    const uint32_t method = adapter->ApiState.TxResourceCalculationMethod;
    uint64_t command = SIVO_TX_CMD_EOP;
    // The done marks the write-back methods count need the report bit.
    if ((flags & SIVO_TX_FLAG_REPORT) != 0 || method == SIVO_RESOURCE_METHOD_DEFAULT ||
        method == SIVO_RESOURCE_METHOD_DESCRIPTOR_WRITEBACK) {
        command |= SIVO_TX_CMD_RS;
    }
    uint64_t high = SIVO_TX_DTYPE_DATA | command;
    if ((flags & SIVO_TX_FLAG_VLAN) != 0) {
        high |= SIVO_TX_CMD_IL2TAG1 | (static_cast<uint64_t>(flags >> 16) << SIVO_TX_VLAN_SHIFT);
    }
    uint8_t descriptor[SIVO_TX_DESC_BYTES] = {};
    KepPutLe64(descriptor + 8, high);
    uint8_t context[SIVO_TX_DESC_BYTES] = {};
    if (_KepSivoOffloadsEnabled(Handle) && _KepSivoSetupHwOffloadInDesc(Handle, descriptor, context) &&
        KepTransmitContextDescriptorOnQueue(Handle, Queue, context) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Failed to transmit context descriptor.\n");
    }
    return KepTransmitDataAndDescriptorOnQueue(Handle, Queue, Packet, Size, descriptor, nullptr);
}

KEP_STATUS _KepSivoConfirmTransmit(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TX_QUEUE *queue = _KepSivoTxQueueOf(Handle, Queue);
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (_KepSivoGetAdapter(Handle)->ApiState.TxResourceCalculationMethod == SIVO_RESOURCE_METHOD_COMPLETION_QUEUE) {
        return _KepSivoConfirmTransmitCq(Handle, Queue);
    }
    const uint32_t last = queue->NextToUse == 0 ? queue->Count - 1 : queue->NextToUse - 1;
    for (uint32_t attempt = 0; attempt <= queue->Count; attempt++) {
        if ((TxQword(queue, last, 1) & SIVO_TX_DTYPE_MASK) == SIVO_TX_DTYPE_DONE) {
            KepReleaseDescriptorBuffer(Handle, queue->BufferIndexes, last, Queue);
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(1);
    }
    return KEP_STATUS_TRANSMIT_TIMED_OUT;
}

KEP_STATUS _KepSivoTransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                 uint32_t Size, uint32_t, void *Flags)
{
    const KEP_STATUS status = _KepSivoTransmitDataOnQueue(Handle, Queue, Packet, Size, Flags);
    return status != KEP_SUCCESS ? status : _KepSivoConfirmTransmit(Handle, Queue);
}

KEP_STATUS _KepSivoTransmitDataAndDescriptorAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                              void *Packet, uint32_t Size, uint32_t, void *Descriptor,
                                                              void *Context)
{
    const KEP_STATUS status =
        _KepSivoTransmitDataAndDescriptorOnQueue(Handle, Queue, Packet, Size, Descriptor, Context);
    return status != KEP_SUCCESS ? status : _KepSivoConfirmTransmit(Handle, Queue);
}

KEP_STATUS _KepSivoTransmitContextDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Descriptor)
{
    return _KepSivoTransmitDataAndDescriptorOnQueue(Handle, Queue, nullptr, 0, Descriptor, nullptr);
}

// ---- Receive -------------------------------------------------------------------------------

KEP_STATUS _KepSivoReceiveDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer,
                                                   uint32_t *Length, void *Descriptor, void *Flags)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    SIVO_RX_QUEUE *queue = _KepSivoRxQueueOf(Handle, Queue);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t index = queue->NextToClean;
    uint8_t descriptor[32] = {};
    (void)KepKtoUMemcpy(descriptor, RxDescriptor(queue, index), RxDescriptorBytes(queue));
    const uint64_t status = KepGetLe64(descriptor + 8);
    if ((status & SIVO_RX_STATUS_DD) == 0) {
        SIVO_MODULE_LOG("_KepSivoReceiveDataAndDescriptorOnQueue: Resource not available.  Queue = %X\n", Queue);
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    uint32_t flags = 0;
    if ((status & SIVO_RX_STATUS_EOP) != 0) {
        flags = 0x1u;
        const struct {
            uint32_t Bit;
            uint32_t Flag;
        } kFlags[] = {{19, 0x1000}, {20, 0x2000}, {21, 0x4000}, {22, 0x40}, {23, 0x20}, {24, 0x8000}};
        for (const auto &row : kFlags) {
            if ((status >> row.Bit) & 1u) {
                flags |= row.Flag;
            }
        }
    }
    if ((status & SIVO_RX_STATUS_L2TAG1) != 0) {
        flags |= static_cast<uint32_t>((KepGetLe64(descriptor) >> 16) & 0xFFFFu) << 16;
    }
    if (queue->DescriptorType != 0 && (descriptor[16] & 0x1u) != 0) {
        flags = (flags & 0xFFFFu) | static_cast<uint32_t>(KepGetLe16(descriptor + 22)) << 16; // the second tag
    }
    const uint32_t received = static_cast<uint32_t>(status >> SIVO_RX_LENGTH_SHIFT);
    // Without a buffer the packet is taken off the ring and nothing copied.
    const uint32_t room = Buffer != nullptr ? *Length : 0;
    const uint32_t length = std::min({room, received, adapter->ApiState.MaxPacketSize});
    if (Buffer != nullptr) {
        (void)KepKtoUMemcpy(Buffer, queue->Buffers[index], length);
    }
    *Length = length;
    if (Flags != nullptr) {
        *static_cast<uint32_t *>(Flags) = flags;
    }
    if (Descriptor != nullptr) {
        std::memcpy(Descriptor, descriptor, RxDescriptorBytes(queue));
    }
    ArmReceiveDescriptor(queue, index);
    (void)Write(Handle, SIVO_REG_RX_TAIL(Queue), index);
    queue->Tail = index;
    queue->NextToClean = (index + 1) % RxDescriptors(queue);
    return KEP_SUCCESS;
}

// The last argument carries the caller's flags word (the receive
// descriptor word: end of packet, errors, the stripped tag), or 0.
KEP_STATUS _KepSivoReceiveDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer, uint32_t *Length,
                                      uint64_t Flags)
{
    return _KepSivoReceiveDataAndDescriptorOnQueue(Handle, Queue, Buffer, Length, nullptr,
                                                   reinterpret_cast<void *>(static_cast<uintptr_t>(Flags)));
}

KEP_STATUS _KepSivoGetReceiveResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    SIVO_RX_QUEUE *queue = _KepSivoRxQueueOf(Handle, Queue);
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t count = 0;
    uint32_t index = queue->NextToClean;
    while (count < RxDescriptors(queue) && (ReadQword(RxDescriptor(queue, index) + 8) & SIVO_RX_STATUS_DD) != 0) {
        count++;
        index = (index + 1) % RxDescriptors(queue);
    }
    queue->Received = count;
    *Count = count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Type > 1) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t number = 0; number < state->RxCount; number++) {
        SIVO_RX_QUEUE *queue = &state->Rx[number];
        if (queue->DescriptorType == Type) {
            continue;
        }
        queue->DescriptorType = Type;
        if (queue->Ring == nullptr) {
            continue;
        }
        // A queue in use is built again with descriptors of the new size.
        KEP_STATUS status = _KepSivoDisableReceiveQueue(Handle, number);
        if (status == KEP_SUCCESS) {
            status = _KepSivoSetupReceiveStructuresPerQueue(Handle, number);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

uint32_t _KepSivoGetRxDescriptorType(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    return state != nullptr && state->RxCount > 0 ? state->Rx[0].DescriptorType : 0;
}
