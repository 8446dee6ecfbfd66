// Diagnostic transmit and receive of the 100-gigabit module: the transmit
// and receive queue records with their descriptor rings in device DMA
// memory, the descriptor formats, the queue registers, and the operations
// the operation installer puts in the transmit/receive slots.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// ---- Queue records -----------------------------------------------------------------
struct SIVO_TX_QUEUE {
    uint64_t RingPhysical;
    void *Ring;              // 16-byte descriptors, 4096-aligned
    uint8_t *Shadow;         // host copy of the descriptors (16 bytes each)
    uint32_t Count;          // a multiple of 8
    uint32_t NextToClean;
    uint32_t NextToUse;      // the tail
    uint32_t Free;
    uint32_t LastHead;
    uint32_t *BufferIndexes; // transmit-pool buffer of each descriptor, all ones for none
    uint64_t HeadWriteBackPhysical;
    void *HeadWriteBack;     // 4 bytes, 16-aligned
    uint32_t QueueId;        // firmware queue identifier
    uint32_t NodeId;         // scheduler node identifier
};

struct SIVO_RX_QUEUE {
    uint64_t RingPhysical;
    void *Ring;
    uint8_t *Shadow;
    uint32_t Count;
    uint32_t NextToClean;
    uint32_t Received;
    uint64_t *BufferPhysical;
    void **Buffers;
    uint32_t BufferCount;
    uint32_t Tail;
    uint32_t DescriptorType; // 0: 16-byte, 1: 32-byte descriptors
};

// ---- Descriptors -------------------------------------------------------------------
#define SIVO_TX_DESC_BYTES 16u
#define SIVO_RX_DESC_BYTES 16u
#define SIVO_TX_DTYPE_MASK 0xFull
#define SIVO_TX_DTYPE_DATA 0x0ull
#define SIVO_TX_DTYPE_CONTEXT 0x1ull
#define SIVO_TX_DTYPE_DONE 0xFull
#define SIVO_TX_CMD_EOP (1ull << 4)
#define SIVO_TX_CMD_RS (1ull << 5)
#define SIVO_TX_CMD_IL2TAG1 (1ull << 7)
#define SIVO_TX_CMD_CLEARED ((1ull << 6) | (1ull << 11) | (1ull << 15))
#define SIVO_TX_CMD_IIPT_LOW (1ull << 9)
#define SIVO_TX_CMD_IIPT_HIGH (1ull << 10)
#define SIVO_TX_CMD_L4T_LOW (1ull << 12)
#define SIVO_TX_CMD_L4T_HIGH (1ull << 13)
#define SIVO_TX_MACLEN_SHIFT 16u // MAC header length / 2
#define SIVO_TX_IPLEN_SHIFT 23u  // IP header length / 4
#define SIVO_TX_L4LEN_SHIFT 30u  // L4 header length / 4
#define SIVO_TX_BUFFER_SIZE_SHIFT 34u
#define SIVO_TX_BUFFER_SIZE_MASK (0x3FFFull << SIVO_TX_BUFFER_SIZE_SHIFT)
#define SIVO_TX_VLAN_SHIFT 48u
// Context descriptor: TSO form (second quadword) and tunnel form (first).
#define SIVO_TX_CTX_CMD_TSO 0x10ull
#define SIVO_TX_CTX_TSO_LEN_SHIFT 30u
#define SIVO_TX_CTX_TSO_LEN_MASK 0x3FFFFull
#define SIVO_TX_CTX_MSS_SHIFT 50u
#define SIVO_TX_CTX_MSS_MASK 0x3FFFull
#define SIVO_TX_CTX_TUNNEL_OUTER_IP 0x3ull
#define SIVO_TX_CTX_EIPLEN_SHIFT 2u  // outer IP header length / 4
#define SIVO_TX_CTX_TUNNEL_UDP (1ull << 9)
#define SIVO_TX_CTX_TUNNEL_OTHER (1ull << 10)
#define SIVO_TX_CTX_NATLEN_SHIFT 12u // tunnel header length / 2
#define SIVO_RX_STATUS_DD (1ull << 0)
#define SIVO_RX_STATUS_EOP (1ull << 1)
#define SIVO_RX_STATUS_L2TAG1 (1ull << 2)
#define SIVO_RX_LENGTH_SHIFT 38u

// Packet flags of the transmit operation.
#define SIVO_TX_FLAG_REPORT 0x1u
#define SIVO_TX_FLAG_VLAN 0x4u

// ---- Queue registers (q = queue number) ---------------------------------------------
#define SIVO_REG_TX_HEAD(q) (0xE0000u + 4u * (q))
#define SIVO_REG_TX_TAIL(q) (0x2C0000u + 4u * (q))
#define SIVO_REG_RX_CONTROL(q) (0x120000u + 4u * (q))
#define SIVO_REG_RX_TAIL(q) (0x290000u + 4u * (q))
#define SIVO_REG_RX_QUEUE(q) (0x292000u + 4u * (q))
#define SIVO_REG_TX_ENABLED 0xBC82Cu
#define SIVO_REG_PXE_MODE 0x2941F8u
#define SIVO_REG_VLAN_FILTERING 0x286000u
// Completion queue n (0-511): base, ring length, generation (bit 0), port
// association and the sixteen cached completions k.
#define SIVO_REG_CQ_BASE_LOW(n) (0xF0800u + 4u * (n))
#define SIVO_REG_CQ_BASE_HIGH(n) (0xF1000u + 4u * (n))
#define SIVO_REG_CQ_LENGTH(n) (0xF1800u + 4u * (n))
#define SIVO_REG_CQ_GENERATION(n) (0xF2000u + 4u * (n))
#define SIVO_REG_CQ_PORT(n) (0xF2800u + 4u * (n))
#define SIVO_REG_CQ_CACHE(k, n) (0xF3800u + 0x800u * (k) + 4u * (n))
#define SIVO_CQ_ENTRY_QUEUE_MASK 0x3FFFu
#define SIVO_CQ_ENTRY_GENERATION_SHIFT 15u
#define SIVO_CQ_ENTRY_INDEX_SHIFT 16u
#define SIVO_CQ_ENTRY_INDEX_MASK 0x1FFFu
#define SIVO_CQ_ENTRY_TYPE_SHIFT 29u
#define SIVO_RX_CONTROL_ENABLE_REQUEST 0x1u
#define SIVO_RX_CONTROL_ENABLED 0x4u

// Resource calculation methods.
#define SIVO_RESOURCE_METHOD_DEFAULT 0u
#define SIVO_RESOURCE_METHOD_DESCRIPTOR_WRITEBACK 1u
#define SIVO_RESOURCE_METHOD_HEAD_REGISTER 4u
#define SIVO_RESOURCE_METHOD_COMPLETION_QUEUE 8u

// The statistics block: 101 64-bit totals (808 bytes). The port's totals
// lead it and the module VSI's (the function's) follow from entry 87, each
// group with bytes, then unicast, multicast and broadcast packets; the
// hardware counts packets of every kind together, so the unicast entry holds
// the whole count and the multicast and broadcast entries stay 0. Entries
// without a counter stay 0.
#define SIVO_STATISTICS_COUNTERS 101u
#define SIVO_STATISTICS_BYTES (SIVO_STATISTICS_COUNTERS * 8u)
#define SIVO_STAT_PORT_RX_BYTES 0u
#define SIVO_STAT_PORT_RX_PACKETS 1u
#define SIVO_STAT_PORT_TX_BYTES 6u
#define SIVO_STAT_PORT_TX_PACKETS 7u
#define SIVO_STAT_FUNCTION_RX_BYTES 87u
#define SIVO_STAT_FUNCTION_RX_PACKETS 88u
#define SIVO_STAT_RX_DISCARDS 91u
#define SIVO_STAT_FUNCTION_TX_BYTES 93u
#define SIVO_STAT_FUNCTION_TX_PACKETS 94u

#define SIVO_MAX_PACKET_SIZE 9728u
#define SIVO_TX_DEFAULT_COUNT 128u
#define SIVO_RX_DEFAULT_COUNT 64u
#define SIVO_TX_MIN_BUFFERS 128u
#define SIVO_TX_RESOURCES_NEEDED 4u
#define SIVO_NO_BUFFER 0xFFFFFFFFu

// ---- Bring-up, start, stop and release ----------------------------------------------
[[nodiscard]] KEP_STATUS _KepSivoSetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepSivoSetPxeMode(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepSivoSetupTxRxResources(KEP_ADAPTER_HANDLE Handle);
// Frees every queue's resources and the queue records (adapter release).
void _KepSivoReleaseTxRx(KEP_ADAPTER_HANDLE Handle);

// ---- Queue resources ------------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepSivoAllocateTransmitResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t);
[[nodiscard]] KEP_STATUS _KepSivoAllocateReceiveResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t);
[[nodiscard]] KEP_STATUS _KepSivoAllocateTransmitResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                   uint32_t Count);
[[nodiscard]] KEP_STATUS _KepSivoAllocateReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                  uint32_t Count);
[[nodiscard]] KEP_STATUS _KepSivoFreeTransmitResources(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoFreeReceiveResources(KEP_ADAPTER_HANDLE Handle);
void _KepSivoFreeTransmitResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepSivoFreeReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepSivoSetupTransmitStructuresPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepSivoSetupReceiveStructuresPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepSivoEnableReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepSivoDisableReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
// Disables every receive queue that has a ring.
void _KepSivoDisableReceiveQueues(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepSivoSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable);

// ---- Queue selection and facts --------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepSivoSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepSivoSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
uint32_t _KepSivoGetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepSivoGetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepSivoGetTxQueueCount(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepSivoGetRxQueueCount(KEP_ADAPTER_HANDLE Handle);
bool _KepSivoIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit);
[[nodiscard]] KEP_STATUS _KepSivoGetTxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount);
[[nodiscard]] KEP_STATUS _KepSivoGetRxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount);
[[nodiscard]] KEP_STATUS _KepSivoGetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepSivoSetResourceCalculationMethod(KEP_ADAPTER_HANDLE Handle, uint32_t Method,
                                                              uint8_t Transmit);
uint32_t _KepSivoGetSupportedResourceCalculationMethods(KEP_ADAPTER_HANDLE Handle, bool Transmit);

// ---- Transmit and receive ----------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepSivoUpdateHead(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Head);
[[nodiscard]] KEP_STATUS _KepSivoGetTransmitDescriptorCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                   uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepSivoTransmitDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                  void *Packet, uint32_t Size, void *Descriptor,
                                                                  void *Context);
[[nodiscard]] KEP_STATUS _KepSivoTransmitDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                     uint32_t Size, void *Flags);
[[nodiscard]] KEP_STATUS _KepSivoConfirmTransmit(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepSivoTransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                               void *Packet, uint32_t Size, uint32_t Wait,
                                                               void *Flags);
[[nodiscard]] KEP_STATUS _KepSivoTransmitDataAndDescriptorAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                            void *Packet, uint32_t Size, uint32_t Wait,
                                                                            void *Descriptor, void *Context);
[[nodiscard]] KEP_STATUS _KepSivoTransmitContextDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                  void *Descriptor);
[[nodiscard]] KEP_STATUS _KepSivoSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
uint32_t _KepSivoGetRxDescriptorType(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoReceiveDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                 void *Buffer, uint32_t *Length, void *Flags,
                                                                 void *Descriptor);
[[nodiscard]] KEP_STATUS _KepSivoReceiveDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer,
                                                    uint32_t *Length, uint64_t Flags);
[[nodiscard]] KEP_STATUS _KepSivoLoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer,
                                             uint32_t TotalSize, uint32_t PacketSize, uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepSivoTransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets,
                                                 uint32_t TotalSize, uint32_t PacketSize, uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepSivoGetReceiveResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                uint32_t *Count);

// ---- Queue records and statistics -------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepSivoGetCurrentRxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
[[nodiscard]] KEP_STATUS _KepSivoGetRxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record);
[[nodiscard]] KEP_STATUS _KepSivoGetCurrentTxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
[[nodiscard]] KEP_STATUS _KepSivoGetTxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record);
[[nodiscard]] KEP_STATUS _KepSivoGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepSivoClearAdapterStatistics(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive);

// ---- Offloads ---------------------------------------------------------------------------
// Whether the adapter's offload mode asks for checksum or TSO offloads.
bool _KepSivoOffloadsEnabled(KEP_ADAPTER_HANDLE Handle);
// The header lengths and the IP and L4 kind bits into a data descriptor.
void _KepSivoSetupChecksumOffloadInDesc(KEP_ADAPTER_HANDLE Handle, uint8_t *Data);
// The offload fields of a data descriptor and, when one is needed (true),
// the TSO or tunnel context descriptor to send before it.
bool _KepSivoSetupHwOffloadInDesc(KEP_ADAPTER_HANDLE Handle, uint8_t *Data, uint8_t *Context);

// ---- Completion queue ---------------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepSivoInitializeCompletionQueue(KEP_ADAPTER_HANDLE Handle);
void _KepSivoReleaseCompletionQueue(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoGetTransmitDescriptorCountOnQueueCq(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                     uint32_t *Count);
// The free descriptors of a queue under the completion-queue method.
uint32_t _KepSivoCompletionQueueFree(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
// Remembers the completion queue's generation bit before a descriptor goes out.
void _KepSivoRememberCompletionGeneration(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoConfirmTransmitCq(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);

// ---- Receive filtering ---------------------------------------------------------------------
// The module's fields of its VSI's 128-byte properties: the valid sections,
// switch ID, switch flags and flags byte the VSI set-up marks, the two VLAN
// fields that both VLAN filtering directions set, and the VLAN flags byte.
#define SIVO_VSI_PROP_VALID_SECTIONS 0u // 16-bit
#define SIVO_VSI_PROP_SW_ID 2u
#define SIVO_VSI_PROP_SW_FLAGS 4u // 16-bit
#define SIVO_VSI_PROP_FLAGS 6u
#define SIVO_VSI_VALID_SECTIONS_TXRX 0x5u // sections 0 and 2
#define SIVO_VSI_SW_FLAGS_TXRX 0x10E0u
#define SIVO_VSI_FLAGS_TXRX 27u
#define SIVO_VSI_PROP_VLAN_FIELD_1 8u
#define SIVO_VSI_PROP_VLAN_FIELD_2 9u
#define SIVO_VSI_PROP_VLAN_FLAGS 10u
#define SIVO_VSI_VLAN_FIELD_1_VALUE 7u
#define SIVO_VSI_VLAN_FIELD_2_VALUE 3u
#define SIVO_VSI_VLAN_FLAG_BIT4 0x10u
#define SIVO_VSI_VLAN_FLAGS_OFF 16u
[[nodiscard]] KEP_STATUS _KepSivoSetPromiscuousMode(KEP_ADAPTER_HANDLE Handle, uint32_t Flags);
bool _KepSivoIsVlanIdEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t VlanId);
[[nodiscard]] KEP_STATUS _KepSivoSetupVlanFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable);

// ---- The module's VSI and the link defaults -----------------------------------------------
[[nodiscard]] KEP_STATUS _KepSivoInitializeVsi(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoReleaseVsi(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoSetDefaultLinkSettings(KEP_ADAPTER_HANDLE Handle, KEP_LINK_SETTINGS *Settings);
