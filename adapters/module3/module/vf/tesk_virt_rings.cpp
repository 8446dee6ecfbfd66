// A virtual function's rings: every queue on advanced descriptors, the
// receive ring armed with its buffers and enabled (polled until the
// device shows it) before its buffer control is written, then the base,
// length, head and tail; all through the parent.
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_txrx.h"
#include "tesk_vf.h"
#include "tesk_virt.h"

namespace {
constexpr uint32_t kEnablePolls = 500, kEnablePollMs = 1;

void Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Handle, Offset, Value);
}
} // namespace

KEP_STATUS _KepTeskVirtProgramReceiveRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || interface->RxQueues == nullptr || Queue >= interface->RxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    TESK_RX_QUEUE *queue = &interface->RxQueues[Queue];
    if (queue->Ring == nullptr || queue->Buffers == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    queue->DescriptorType = TESK_DESCRIPTOR_ADVANCED;
    const KEP_STATUS filled = _KepTeskFillReceiveRing(queue, Queue);
    if (filled != KEP_SUCCESS) {
        return filled;
    }
    const uint32_t block = TESK_REG_RX_RING(Queue);
    uint32_t control = 0;
    (void)KepReadMacRegister32(Handle, TESK_VFRXDCTL(Queue), &control);
    Write(Handle, TESK_VFRXDCTL(Queue), control | TESK_VF_QUEUE_ENABLE);
    for (uint32_t poll = 0; poll < kEnablePolls; poll++) {
        (void)KepReadMacRegister32(Handle, TESK_VFRXDCTL(Queue), &control);
        if ((control & TESK_VF_QUEUE_ENABLE) != 0) {
            break;
        }
        KepDelayMilliseconds(kEnablePollMs);
    }
    (void)_KepTeskVirtSetupReceiveBufferControl(Handle, Queue);
    Write(Handle, block + TESK_RING_BASE_LOW, static_cast<uint32_t>(queue->RingPhysical));
    Write(Handle, block + TESK_RING_BASE_HIGH, static_cast<uint32_t>(queue->RingPhysical >> 32));
    Write(Handle, block + TESK_RING_LENGTH, queue->Count * TESK_DESCRIPTOR_BYTES);
    Write(Handle, block + TESK_RING_HEAD, 0);
    Write(Handle, block + TESK_RING_TAIL, queue->Count - 1);
    queue->Next = 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtSetupRings(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    for (uint32_t q = 0; interface->TxQueues != nullptr && q < interface->TxQueueCount; q++) {
        interface->TxQueues[q].DescriptorType = TESK_DESCRIPTOR_ADVANCED;
    }
    for (uint32_t q = 0; interface->RxQueues != nullptr && q < interface->RxQueueCount; q++) {
        interface->RxQueues[q].DescriptorType = TESK_DESCRIPTOR_ADVANCED;
    }
    return _KepTeskSetupRings(Handle);
}
