// Transmit, receive and queue entry points: queue-index checks, the forms
// on the adapter's current queue, confirmation-wait defaults, the event
// callbacks after unit changes, device DMA memory and interrupts.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"

// Confirmation wait used when a caller passes 0.
#define KEP_DEFAULT_CONFIRM_WAIT 500u
// Queue argument of the descriptor and ring entry points naming the current queue.
#define KEP_CURRENT_QUEUE 0xFFFFFFFFu
// Size of a queue record.
#define KEP_QUEUE_RECORD_SIZE 72u

[[nodiscard]] KEP_STATUS KepAllocateTxBlastResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, void *Resources);
[[nodiscard]] KEP_STATUS KepSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS KepSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);

// ---- Transmit and receive on an explicit or the current queue --------------------

[[nodiscard]] KEP_STATUS KepTransmitDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t Length,
                                  void *Context);
[[nodiscard]] KEP_STATUS KepTransmitData(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t Length, void *Context);
[[nodiscard]] KEP_STATUS KepTransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t Length,
                                            uint32_t Wait, void *Context);
[[nodiscard]] KEP_STATUS KepTransmitDataAndConfirm(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t Length, uint32_t Wait,
                                     void *Context);
[[nodiscard]] KEP_STATUS KepTransmitDataAndDescriptorAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                         uint32_t Length, uint32_t Wait, void *Descriptor,
                                                         void *Context);
[[nodiscard]] KEP_STATUS KepTransmitContextDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Descriptor);
[[nodiscard]] KEP_STATUS KepTransmitContextDescriptor(KEP_ADAPTER_HANDLE Handle, void *Descriptor);
[[nodiscard]] KEP_STATUS KepReceiveDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t *Length,
                                 uint64_t Argument);
[[nodiscard]] KEP_STATUS KepReceiveData(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t *Length, void *Context);
[[nodiscard]] KEP_STATUS KepReceiveDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                              uint32_t *Length, void *Descriptor, void *Context);
[[nodiscard]] KEP_STATUS KepReceiveDataAndDescriptor(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t *Length, void *Descriptor,
                                       void *Context);
[[nodiscard]] KEP_STATUS KepGetTransmitResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);
[[nodiscard]] KEP_STATUS KepGetTransmitResourceCount(KEP_ADAPTER_HANDLE Handle, uint32_t *Count);
[[nodiscard]] KEP_STATUS KepGetReceiveResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);
[[nodiscard]] KEP_STATUS KepGetReceiveResourceCount(KEP_ADAPTER_HANDLE Handle, uint32_t *Count);
[[nodiscard]] KEP_STATUS KepTransmitDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                               uint32_t Length, void *Descriptor, void *Context);
[[nodiscard]] KEP_STATUS KepTransmitDataAndDescriptor(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t Length, void *Descriptor,
                                        void *Context);
// Receives and drops every packet that is ready on the queue.
[[nodiscard]] KEP_STATUS KepFlushReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);

// ---- Queue records, selection and statistics --------------------------------------

uint32_t KepGetResourceCalculationMethod(KEP_ADAPTER_HANDLE Handle, bool Transmit);
[[nodiscard]] KEP_STATUS KepGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Statistics, uint32_t Size);
[[nodiscard]] KEP_STATUS KepGetTransmitQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
[[nodiscard]] KEP_STATUS KepGetTransmitQueueRecordByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record);
[[nodiscard]] KEP_STATUS KepGetReceiveQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
[[nodiscard]] KEP_STATUS KepGetReceiveQueueRecordByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record);
[[nodiscard]] KEP_STATUS KepSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS KepSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS KepGetTxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount);
[[nodiscard]] KEP_STATUS KepGetRxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount);
[[nodiscard]] KEP_STATUS KepLoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t BufferSize,
                          uint32_t PacketSize, uint32_t *PacketsLoaded);
[[nodiscard]] KEP_STATUS KepTransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Source, uint32_t A1, uint32_t A2,
                              uint32_t *Count);
[[nodiscard]] KEP_STATUS KepReserved242(KEP_ADAPTER_HANDLE Handle, void *Pointer);
[[nodiscard]] KEP_STATUS KepReserved243(KEP_ADAPTER_HANDLE Handle, void *Pointer);

// ---- Device DMA memory and interrupts -------------------------------------------------

void *_KepAllocateDeviceDmaMemory(KEP_ADAPTER_HANDLE Handle, uint32_t Bytes, uint32_t Alignment,
                                  uint64_t *PhysicalAddress, const char *File, uint32_t Line);
void _KepFreeDeviceDmaMemory(KEP_ADAPTER_HANDLE Handle, void *Address, const char *File, uint32_t Line);
#define KepAllocateDeviceDmaMemory(Handle, Bytes, Alignment, Physical) \
    _KepAllocateDeviceDmaMemory((Handle), (Bytes), (Alignment), (Physical), __FILE__, __LINE__)
#define KepFreeDeviceDmaMemory(Handle, Address) _KepFreeDeviceDmaMemory((Handle), (Address), __FILE__, __LINE__)
// Test support: forgets the source line of the last allocation trace.
void _KepResetDeviceDmaTraceStateForTest(void);

[[nodiscard]] KEP_STATUS KepInitializeInterrupts(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepUninitializeInterrupts(KEP_ADAPTER_HANDLE Handle);
bool KepHasInterruptOccurred(KEP_ADAPTER_HANDLE Handle);
