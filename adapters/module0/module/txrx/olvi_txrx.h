// Transmit and receive on the 1-gigabit queues: queue resources (rings,
// receive buffers, head write-back word, the transmit buffer pool) in
// device DMA memory, the per-queue ring set-ups, queue selection and the
// transmit and receive units, descriptor types and resource calculation
// methods, the queue accessors, and packet transmit and receive with their
// descriptor counts and offload contexts. Only the diagnostics drive these.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "olvi_txrx_queue.h"

// Descriptor types and bookkeeping values.
#define OLVI_DESCRIPTOR_LEGACY 0u
#define OLVI_DESCRIPTOR_ADVANCED 1u
#define OLVI_DESCRIPTOR_BYTES 16u
#define OLVI_NO_BUFFER 0xFFFFFFFFu
#define OLVI_DEFAULT_COUNT 0xFFFFFFFFu
#define OLVI_CURRENT_QUEUE 0xFFFFFFFFu
#define OLVI_LARGEST_BUFFER 16384u

// Resource calculation methods (also the bits of the supported-method mask).
#define OLVI_METHOD_DEFAULT 0u
#define OLVI_METHOD_WRITEBACK 1u
#define OLVI_METHOD_HEAD_TAIL 2u
#define OLVI_METHOD_HEAD_WRITEBACK 4u

// Per-queue register blocks: queues 0-3 at a 0x100 stride, from queue 4 on
// in the high block at a 0x40 stride.
#define OLVI_REG_TX_QUEUE(q) ((q) <= 3u ? 0x3800u + 0x100u * (q) : 0xE000u + 0x40u * (q))
#define OLVI_REG_RX_QUEUE(q) ((q) <= 3u ? 0x2800u + 0x100u * (q) : 0xC000u + 0x40u * (q))
#define OLVI_RING_BASE_LOW 0x00u
#define OLVI_RING_BASE_HIGH 0x04u
#define OLVI_RING_LENGTH 0x08u
#define OLVI_RX_SPLIT_CONTROL 0x0Cu
#define OLVI_RING_HEAD 0x10u
#define OLVI_RING_TAIL 0x18u
#define OLVI_RING_CONTROL 0x28u
#define OLVI_TX_HEAD_WB_LOW 0x38u
#define OLVI_TX_HEAD_WB_HIGH 0x3Cu
#define OLVI_TX_ARBITRATION 0x40u       // MAC ids 20-62: bit 10 enables the transmit queue
#define OLVI_QUEUE_ENABLE 0x02000000u   // control bit 25, MAC ids above 62
#define OLVI_TX_ARBITRATION_ENABLE 0x400u
#define OLVI_HEAD_WB_ENABLE 0x1u
#define OLVI_REG_TX_HEAD_Q17 0x430u     // MAC id 1 keeps transmit head and tail apart
#define OLVI_REG_TX_TAIL_Q17 0x438u

// Unit and filter registers.
#define OLVI_REG_DEVICE_CONTROL 0x0u
#define OLVI_REG_RCTL 0x100u
#define OLVI_REG_TCTL 0x400u
#define OLVI_TCTL_ENABLE 0x2u
#define OLVI_RCTL_ENABLE 0x2u
#define OLVI_RCTL_UNIT_BITS 0x801Eu     // enable, store bad, unicast/multicast promiscuous, long packets, broadcast
#define OLVI_RCTL_PROMISCUOUS_BITS 0x8018u
#define OLVI_REG_RX_FILTER_CONTROL 0x5008u
#define OLVI_RX_EXTENDED_STATUS 0x8000u // 0x5008 bit 15, MAC ids 20-62
#define OLVI_REG_RAR_HIGH0 0x5404u
#define OLVI_RAR_VALID 0x80000000u
#define OLVI_REG_POOL_CONTROL 0x5818u
#define OLVI_REG_WAKE_CONTROL 0x5800u
#define OLVI_REG_VMOLR(q) (0x5AD0u + 4u * (q))
#define OLVI_VMOLR_DEFAULTS 0x59010000u
#define OLVI_REG_FPGA_RX_CONTROL 0x2814u
#define OLVI_FPGA_RX_BIT 0x1000u
#define OLVI_FPGA_DEVICE_ID 0xFF20u     // the pre-silicon ID the MAC id detection substitutes
#define OLVI_REG_CRC_ERRORS 0x4000u
#define OLVI_REG_ALIGNMENT_ERRORS 0x4004u
#define OLVI_REG_PACKETS_RECEIVED 0x40D0u
#define OLVI_REG_PACKETS_TRANSMITTED 0x40D4u

// Transmit descriptor words.
#define OLVI_TX_LEGACY_COMMAND 0x0B000000u
#define OLVI_TX_LEGACY_NOT_LAST 0x0A000000u
#define OLVI_TX_ADVANCED_COMMAND 0x2B000000u
#define OLVI_TX_ADVANCED_NOT_LAST 0x2A000000u
#define OLVI_TX_KIND_EXTENDED 0x00100000u   // data kind below MAC id 63
#define OLVI_TX_KIND_ADVANCED 0x00300000u   // data kind from MAC id 63
#define OLVI_TX_LOAD_LEGACY 0x0B000000u
#define OLVI_TX_LOAD_ADVANCED 0x2B300000u
#define OLVI_TX_INSERT_VLAN 0x40000000u
#define OLVI_TX_COMMAND_LAST 0x01000000u    // command byte bit 0
#define OLVI_TX_CLASS_MASK 0x20D00000u
#define OLVI_TX_CLASS_CONTEXT 0x20000000u
#define OLVI_TX_CLASS_DATA 0x20100000u
#define OLVI_TX_CONTEXT_KIND 0x20200000u
#define OLVI_DESCRIPTOR_DONE 0x1u
#define OLVI_LENGTH_MASK 0xFFFFu

// Transmit flag-word bits.
#define OLVI_FLAG_LAST 0x1u
#define OLVI_FLAG_VLAN 0x4u

// ---- Reaching the queues ---------------------------------------------------------------

// The adapter record of a registered handle whose family record exists, else null.
KEP_ADAPTER_STRUCTURE *_KepOlviTxRxAdapter(KEP_ADAPTER_HANDLE Handle);
// The transmit / receive queue record Queue (OLVI_CURRENT_QUEUE: the current
// one), or null when the array is missing or the index is out of range.
KEP_OLVI_TX_QUEUE *_KepOlviTxQueueOf(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
KEP_OLVI_RX_QUEUE *_KepOlviRxQueueOf(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
uint32_t _KepOlviRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset);
void _KepOlviSetRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
// One 16-byte descriptor of a ring, as four words.
[[nodiscard]] KEP_STATUS _KepOlviReadRingDescriptor(void *Ring, uint32_t Index, uint32_t *Words);
[[nodiscard]] KEP_STATUS _KepOlviWriteRingDescriptor(void *Ring, uint32_t Index, const uint32_t *Words);
// The bytes of one receive or transmit-pool buffer: min(maximum DMA block, 16 KB).
uint32_t _KepOlviBufferSize(void);

// ---- Queue resources (olvi_txrx_queues.cpp) --------------------------------------------
[[nodiscard]] KEP_STATUS KepOlviAllocateTransmitResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count,
                                                          KEP_OLVI_TX_QUEUE *Queue);
[[nodiscard]] KEP_STATUS _KepOlviAllocateReceiveResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint32_t Queue);
void _KepOlviFreeTransmitQueue(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_TX_QUEUE *Queue);
KEP_STATUS _KepOlviAllocateTransmitResourcesAllQueues(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t BufferSize);
KEP_STATUS _KepOlviAllocateDefaultReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t BufferSize);
KEP_STATUS _KepOlviFreeTransmitResources(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviFreeReceiveResources(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviFreeReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
// Adapter release: the transmit and receive resources of every queue.
KEP_STATUS _KepOlviFreeQueueResources(KEP_ADAPTER_HANDLE Handle);

// ---- Ring set-ups, selection and units (olvi_txrx_rings.cpp, olvi_txrx_select.cpp) ------
void _KepOlviSetupTransmitStructuresPerQueue(KEP_ADAPTER_STRUCTURE *Adapter, KEP_OLVI_TX_QUEUE *Queue, uint32_t Index);
void _KepOlviSetupReceiveStructuresPerQueue(KEP_ADAPTER_STRUCTURE *Adapter, KEP_OLVI_RX_QUEUE *Queue, uint32_t Index);
void _KepOlviSetupReceiveControl(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Queue);
// Every receive queue's ring set-up, then every transmit queue's; 0.
KEP_STATUS _KepOlviSetupTransmitReceiveStructures(KEP_ADAPTER_STRUCTURE *Adapter);
KEP_STATUS _KepOlviSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
KEP_STATUS _KepOlviSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
KEP_STATUS _KepOlviSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepOlviSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
bool _KepOlviIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit);

// ---- Queue facts and accessors (olvi_txrx_facts.cpp) ---------------------------------
KEP_STATUS _KepOlviSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
KEP_STATUS _KepOlviSetTxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
uint32_t _KepOlviGetRxDescriptorType(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetTxDescriptorType(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviSetResourceCalculationMethod(KEP_ADAPTER_HANDLE Handle, uint32_t Method, uint8_t Transmit);
uint32_t _KepOlviGetResourceCalculationMethods(KEP_ADAPTER_HANDLE Handle, bool Transmit);
KEP_STATUS _KepOlviUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmitted, bool Received);
uint64_t _KepOlviGetReceiveErrorCount(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviGetCurrentRxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
KEP_STATUS _KepOlviGetRxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record);
KEP_STATUS _KepOlviGetCurrentTxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
KEP_STATUS _KepOlviGetTxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record);
void *_KepOlviGetNextTransmitBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
void *_KepOlviGetNextReceiveBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
KEP_STATUS _KepOlviRearmNextReceiveDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
uint32_t _KepOlviGetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetTxQueueCount(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetRxQueueCount(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviGetTxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount);
KEP_STATUS _KepOlviGetRxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount);
KEP_STATUS _KepOlviGetCurrentTxQueuePointer(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_TX_QUEUE **Queue);
KEP_STATUS _KepOlviGetTransmitResourceCount(KEP_ADAPTER_HANDLE Handle, uint32_t *Count);
KEP_STATUS _KepOlviGetReceiveResourceCount(KEP_ADAPTER_HANDLE Handle, uint32_t *Count);
KEP_STATUS _KepOlviRearmReceiveDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Index);
KEP_STATUS _KepOlviResetTransmitBuffers(KEP_ADAPTER_HANDLE Handle);

// ---- Packets (olvi_txrx_transmit.cpp, olvi_txrx_count.cpp, olvi_txrx_load.cpp,
//      olvi_txrx_offload.cpp, olvi_txrx_receive.cpp) --------------------------------------
KEP_STATUS _KepOlviGetTransmitDescriptorCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);
KEP_STATUS _KepOlviTransmitDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Data,
                                                    uint32_t Length, void *Descriptor, void *Flags);
KEP_STATUS _KepOlviTransmitDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Data, uint32_t Length,
                                       void *Flags);
KEP_STATUS _KepOlviTransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Data,
                                                 uint32_t Length, uint32_t Wait, void *Flags);
KEP_STATUS _KepOlviTransmitDataAndDescriptorAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Data,
                                                              uint32_t Length, uint32_t Wait, void *Descriptor,
                                                              void *Flags);
KEP_STATUS _KepOlviTransmitContextDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Descriptor);
KEP_STATUS _KepOlviWaitForTransmitCompletion(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_TX_QUEUE *Queue, uint32_t Wait,
                                             uint32_t Index);
KEP_STATUS _KepOlviLoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t BufferSize,
                               uint32_t PacketSize, uint32_t *Count);
KEP_STATUS _KepOlviTransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t BufferSize,
                                   uint32_t PacketSize, uint32_t *Count);
// Offload contexts: Context may be null (then no context is built).
KEP_STATUS _KepOlviBuildTransmitOffloads(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Data, uint32_t *Context,
                                         uint8_t *ContextNeeded);
KEP_STATUS _KepOlviBuildChecksumContext(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Context,
                                        uint8_t *ContextNeeded);
KEP_STATUS _KepOlviBuildAdvancedContextDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Context,
                                                  uint8_t *ContextNeeded);
KEP_STATUS _KepOlviBuildExtendedContextDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Context);
KEP_STATUS _KepOlviSetupQuellbindInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data);
KEP_STATUS _KepOlviSetupIpsecInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Context);
KEP_STATUS _KepOlviSetupTimesyncInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data);
KEP_STATUS _KepOlviSetupOffload80000InDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Context);
KEP_STATUS _KepOlviGetReceiveResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);
KEP_STATUS KepOlviReceiveDataAndDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer, uint32_t *Length,
                                           void *Descriptor, void *Flags);
KEP_STATUS _KepOlviReceiveData(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer, uint32_t *Length,
                               uint64_t Flags);
KEP_STATUS _KepOlviDecodeReceiveTunnelStatus(KEP_ADAPTER_HANDLE Handle, const uint32_t *Words, uint32_t *Result);
KEP_STATUS _KepOlviDecodeReceiveChecksumStatus(KEP_ADAPTER_HANDLE Handle, const uint32_t *Words, uint32_t *Result);
KEP_STATUS _KepOlviDecodeReceiveHashType(KEP_ADAPTER_HANDLE Handle, const uint32_t *Words, uint32_t *Result);
