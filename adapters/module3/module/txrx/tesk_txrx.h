// Transmit and receive on the 10-gigabit queues: queue resources (rings,
// buffers, head write-back word) in device DMA memory, the ring registers,
// queue selection and units, descriptor types and resource calculation
// methods, and packet transmit and receive with their descriptor counts.
// Only the diagnostics start these; the module never receives on its own.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "tesk_txrx_queue.h"

struct TESK_ADAPTER_INTERFACE;

// Descriptor types.
#define TESK_DESCRIPTOR_LEGACY 0u
#define TESK_DESCRIPTOR_ADVANCED 1u
#define TESK_DESCRIPTOR_BYTES 16u
#define TESK_NO_BUFFER 0xFFFFFFFFu
#define TESK_DEFAULT_COUNT 0xFFFFFFFFu

// Resource calculation methods.
#define TESK_METHOD_DEFAULT 0u
#define TESK_METHOD_WRITEBACK 1u
#define TESK_METHOD_HEAD_TAIL 2u
#define TESK_METHOD_HEAD_WRITEBACK 4u

// Ring registers (n = queue).
#define TESK_REG_TX_RING(n) (0x6000u + 0x40u * (n))
// A virtual function's own transmit ring offsets.
#define TESK_REG_VF_TX_RING(n) (0x2000u + 0x40u * (n))
#define TESK_REG_RX_RING(n) ((n) < 64u ? 0x1000u + 0x40u * (n) : 0xD000u + 0x40u * ((n) - 64u))
#define TESK_RING_BASE_LOW 0x00u
#define TESK_RING_BASE_HIGH 0x04u
#define TESK_RING_LENGTH 0x08u
#define TESK_RING_HEAD 0x10u
#define TESK_RING_TAIL 0x18u
#define TESK_RING_CONTROL 0x28u
#define TESK_TX_HEAD_WB_LOW 0x38u
#define TESK_TX_HEAD_WB_HIGH 0x3Cu
#define TESK_QUEUE_ENABLE 0x02000000u
#define TESK_REG_SRRCTL_LOW(n) (0x2100u + 4u * (n))
#define TESK_REG_RX_FILTER_CONTROL 0x5080u
#define TESK_REG_VMOLR(n) (0xF000u + 4u * (n))
#define TESK_REG_MAC_CONTROL 0x4240u
#define TESK_REG_MHADD 0x4268u
#define TESK_REG_TX_DMA_CONTROL 0x4A80u
#define TESK_REG_RX_CONTROL 0x3000u
#define TESK_RX_CONTROL_ENABLE 0x1u
#define TESK_TX_DMA_ENABLE 0x1u
#define TESK_REG_CRC_ERRORS 0x4000u
#define TESK_REG_PACKETS_RECEIVED 0x40D0u
#define TESK_REG_PACKETS_TRANSMITTED 0x40D4u

// Descriptor words.
#define TESK_TX_LEGACY_COMMAND 0x0B000000u
#define TESK_TX_LEGACY_NOT_LAST 0x0A000000u
#define TESK_TX_ADVANCED_COMMAND 0x2B300000u
#define TESK_TX_ADVANCED_NOT_LAST 0x2A300000u
#define TESK_TX_INSERT_VLAN 0x40000000u
#define TESK_TX_REPORT_STATUS_BIT 0x01000000u // w2 bit 24
#define TESK_TX_KIND_MASK 0x20F00000u
#define TESK_TX_KIND_CONTEXT 0x20200000u
#define TESK_TX_KIND_ADVANCED_DATA 0x20300000u
#define TESK_DESCRIPTOR_DONE 0x1u
#define TESK_RX_END_OF_PACKET 0x2u
#define TESK_RX_VLAN_PRESENT 0x8u

// ---- Queue resources (tesk_txrx_queues.cpp) ---------------------------------------
[[nodiscard]] KEP_STATUS _KepTeskAllocateTransmitQueue(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE *Queue, uint32_t Count);
[[nodiscard]] KEP_STATUS _KepTeskAllocateReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Count);
void _KepTeskFreeTransmitQueue(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE *Queue);
[[nodiscard]] KEP_STATUS _KepTeskAllocateTransmitResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t Unused);
[[nodiscard]] KEP_STATUS _KepTeskAllocateReceiveResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t Unused);
KEP_STATUS _KepTeskFreeTransmitResources(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskFreeReceiveResources(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskFreeReceiveResourcesOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepTeskAllocateReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Target,
                                                                  uint32_t Donor);
// The bytes of one receive or transmit-pool buffer: min(maximum DMA block, 16 KB).
uint32_t _KepTeskBufferSize(void);
// The interface's queue records: the counts its shared code reports, any old
// records released, one cleared record a queue. Fails when a record cannot
// be allocated (the other is still tried).
[[nodiscard]] KEP_STATUS _KepTeskAllocateQueueRecords(TESK_ADAPTER_INTERFACE *Interface);
void _KepTeskFreeQueueRecords(TESK_ADAPTER_INTERFACE *Interface);

// ---- Ring programming and selection (tesk_txrx_rings.cpp) --------------------------
void _KepTeskProgramTransmitRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepTeskResetTransmitRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepTeskResetAllTransmitRings(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskProgramReceiveRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepTeskSetupReceiveRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
// A virtual function's receive ring (vf/tesk_virt_rings.cpp): advanced
// descriptors, the queue enabled and polled before its buffer control.
[[nodiscard]] KEP_STATUS _KepTeskVirtProgramReceiveRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
void _KepTeskSetupReceiveBufferControl(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepTeskSetupRings(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepTeskSetupTxDefaults(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepTeskSetupRxDefaults(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepTeskSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepTeskSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepTeskSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
bool _KepTeskIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit);
KEP_STATUS _KepTeskDisableReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
KEP_STATUS _KepTeskResetTransmitBufferIndexes(KEP_ADAPTER_HANDLE Handle);

// ---- Queue facts (tesk_txrx_facts.cpp) ---------------------------------------------
KEP_STATUS _KepTeskSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
KEP_STATUS _KepTeskSetTxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
uint32_t _KepTeskGetRxDescriptorType(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetTxDescriptorType(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskSetResourceCalculationMethod(KEP_ADAPTER_HANDLE Handle, uint32_t Method, uint8_t Transmit);
uint32_t _KepTeskGetSupportedResourceCalculationMethods(KEP_ADAPTER_HANDLE Handle, bool Transmit);
KEP_STATUS _KepTeskGetCurrentTxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
KEP_STATUS _KepTeskGetTxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record);
KEP_STATUS _KepTeskGetCurrentRxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
KEP_STATUS _KepTeskGetRxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record);
KEP_STATUS _KepTeskGetCurrentTxQueuePointer(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE **Queue);
uint32_t _KepTeskGetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetTxQueueCount(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetRxQueueCount(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskGetTxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount);
KEP_STATUS _KepTeskGetRxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount);
KEP_STATUS _KepTeskUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmitted, bool Received);
uint64_t _KepTeskGetReceiveErrorCount(KEP_ADAPTER_HANDLE Handle);

// ---- Packets (tesk_txrx_transmit.cpp, tesk_txrx_receive.cpp) -----------------------
KEP_STATUS _KepTeskGetTransmitDescriptorCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);
KEP_STATUS _KepTeskTransmitDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                    uint32_t Length, void *Descriptor, void *Flags);
KEP_STATUS _KepTeskTransmitDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t Length,
                                       void *Flags);
KEP_STATUS _KepTeskTransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                 uint32_t Length, uint32_t Polls, void *Flags);
KEP_STATUS _KepTeskTransmitDataAndDescriptorAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                              void *Packet, uint32_t Length, uint32_t Polls,
                                                              void *Descriptor, void *Flags);
KEP_STATUS _KepTeskTransmitContextDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Descriptor);
KEP_STATUS _KepTeskWaitForTransmitCompletion(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Polls);
KEP_STATUS _KepTeskGetReceiveResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);
KEP_STATUS _KepTeskReceiveDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer,
                                                   uint32_t *Length, void *Descriptor, void *Status);
KEP_STATUS _KepTeskReceiveData(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer, uint32_t *Length,
                               uint64_t Status);
KEP_STATUS _KepTeskRearmReceiveDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Index,
                                          uint32_t *Words);
// ---- Pre-loaded and blast transmission (tesk_txrx_load.cpp, tesk_txrx_blast.cpp) --
KEP_STATUS _KepTeskLoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t AreaLength,
                               uint32_t PacketSize, uint32_t *Count);
KEP_STATUS _KepTeskTransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t AreaLength,
                                   uint32_t PacketSize, uint32_t *Count);
// The command word of a pre-loaded data descriptor of the type.
uint32_t _KepTeskLoadedCommand(uint32_t DescriptorType);
// Total: in the descriptors wanted over all transmit queues, out those
// allocated.
KEP_STATUS _KepTeskAllocateTxBlastResources(KEP_ADAPTER_HANDLE Handle, uint32_t PacketSize, void *Total);
KEP_STATUS _KepTeskLoadTxBlastPacket(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t Length);
KEP_STATUS _KepTeskRearmTxBlastQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);
void _KepTeskFreeTxBlastState(TESK_ADAPTER_INTERFACE *Interface);

// ---- The first J21 parts' inverted descriptors (tesk_txrx_j21rev0.cpp) ----------
bool _KepTeskIsJ21Rev0(KEP_ADAPTER_HANDLE Handle);
// While a revision-0 operation runs, the ring descriptor access writes the
// complement of the words and inverts back a descriptor read inverted.
bool _KepTeskJ21Rev0DescriptorsActive(void);
bool _KepTeskIsInvertedDescriptor(const uint32_t *Words);
void _KepTeskInvertDescriptor(uint32_t *Words);
KEP_STATUS _KepTeskJ21Rev0ProgramReceiveRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
KEP_STATUS _KepTeskJ21Rev0RearmReceiveDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Index,
                                                 uint32_t *Words);
KEP_STATUS _KepTeskJ21Rev0ReceiveDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer,
                                                          uint32_t *Length, void *Descriptor, void *Status);
KEP_STATUS _KepTeskJ21Rev0TransmitDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                           uint32_t Length, void *Descriptor, void *Flags);
KEP_STATUS _KepTeskJ21Rev0LoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t AreaLength,
                                      uint32_t PacketSize, uint32_t *Count);
KEP_STATUS _KepTeskJ21Rev0TransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets,
                                          uint32_t AreaLength, uint32_t PacketSize, uint32_t *Count);
KEP_STATUS _KepTeskJ21Rev0TransmitDescriptorCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);
KEP_STATUS _KepTeskJ21Rev0GetReceiveResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);
KEP_STATUS _KepTeskJ21Rev0WaitForTransmitCompletion(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Polls);
KEP_STATUS _KepTeskJ21Rev0TransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                        uint32_t Length, uint32_t Polls, void *Flags);

// One 16-byte descriptor of a ring, as four words.
[[nodiscard]] KEP_STATUS _KepTeskReadRingDescriptor(void *Ring, uint32_t Index, uint32_t *Words);
[[nodiscard]] KEP_STATUS _KepTeskWriteRingDescriptor(void *Ring, uint32_t Index, const uint32_t *Words);
// Points the receive queue at its ring's head and tail registers and fills
// the ring with one descriptor per buffer (its shadow cleared); the second
// address word only for the advanced descriptor type.
[[nodiscard]] KEP_STATUS _KepTeskFillReceiveRing(TESK_RX_QUEUE *RxQueue, uint32_t Queue);

// Frees every queue's resources (adapter release).
void _KepTeskFreeTxRxResources(KEP_ADAPTER_STRUCTURE *Adapter);

// ---- Packet-buffer layouts and transmit arbitration (tesk_txrx_fifo.cpp) --------------------------------------
// 0 one buffer, 1 eight equal buffers, 2 four equal buffers.
#define TESK_FIFO_ONE 0u
#define TESK_FIFO_EIGHT 1u
#define TESK_FIFO_FOUR 2u
KEP_STATUS _KepTeskSetTxFifoLayout(KEP_ADAPTER_HANDLE Handle, uint32_t Layout);
KEP_STATUS _KepTeskSetRxFifoLayout(KEP_ADAPTER_HANDLE Handle, uint32_t Layout);
uint32_t _KepTeskGetTxFifoLayout(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetRxFifoLayout(KEP_ADAPTER_HANDLE Handle);
// The transmit arbitration bit cleared (0x4900; 0x7F40 on J21), and with
// eight transmit buffers the eight-buffer control 0xCD00 bit 5.
KEP_STATUS _KepTeskResetDceTxArbitration(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskJ21ResetDceTxArbitration(KEP_ADAPTER_HANDLE Handle);
