// The data paths of the 40-gigabit diagnostic queues: transmit with and
// without a caller-built descriptor and its confirmation, bursts loaded
// into the shadow ring and sent, free transmit descriptors, receive with
// the descriptor and its rearming, completed receive descriptors and the
// resource calculation methods.
#pragma once

#include <cstdint>

#include "dorv_queue.h"

// Transmit descriptor word 1 (bits of the second 64-bit word).
#define DORV_TXD_TYPE_MASK 0xFull
#define DORV_TXD_TYPE_DATA 0x0ull
#define DORV_TXD_TYPE_CONTEXT 0x1ull
#define DORV_TXD_TYPE_DONE 0xFull
#define DORV_TXD_CMD_EOP (1ull << 4)
#define DORV_TXD_CMD_RS (1ull << 5)
#define DORV_TXD_CMD_ICRC (1ull << 6)
#define DORV_TXD_CMD_IL2TAG1 (1ull << 7)
#define DORV_TXD_BUFFER_SIZE_SHIFT 34u
#define DORV_TXD_BUFFER_SIZE_MASK 0x3FFFull
#define DORV_TXD_L2TAG1_SHIFT 48u
// Offload fields of the data descriptor's second word: the IP checksum
// kind (bits 10-9), the L4 checksum kind (bits 13-12) and the MAC (in
// 2-byte units), IP and L4 (in 4-byte units) header lengths.
#define DORV_TXD_IPT_SHIFT 9u
#define DORV_TXD_IPT_IPV6 0x1ull
#define DORV_TXD_IPT_IPV4 0x2ull
#define DORV_TXD_IPT_IPV4_CHECKSUM 0x3ull
#define DORV_TXD_L4T_SHIFT 12u
#define DORV_TXD_L4T_TCP 0x1ull
#define DORV_TXD_L4T_SCTP 0x2ull
#define DORV_TXD_L4T_UDP 0x3ull
#define DORV_TXD_MACLEN_SHIFT 16u
#define DORV_TXD_MACLEN_MASK 0x7Full
#define DORV_TXD_IPLEN_SHIFT 23u
#define DORV_TXD_IPLEN_MASK 0x7Full
#define DORV_TXD_L4LEN_SHIFT 30u
#define DORV_TXD_L4LEN_MASK 0xFull
// Context descriptor second word: the segmentation command, the length of
// the payload to segment (bits 47-30) and the segment size (bits 63-50).
#define DORV_TXC_CMD_TSO (1ull << 4)
#define DORV_TXC_TSO_LENGTH_SHIFT 30u
#define DORV_TXC_TSO_LENGTH_MASK 0x3FFFFull
#define DORV_TXC_MSS_SHIFT 50u
#define DORV_TXC_MSS_MASK 0x3FFFull

// Receive write-back word 1.
#define DORV_RXD_DONE (1ull << 0)
#define DORV_RXD_EOP (1ull << 1)
#define DORV_RXD_L2TAG1_PRESENT (1ull << 2)
#define DORV_RXD_HASH_STATUS_SHIFT 12u
#define DORV_RXD_HASH_PRESENT 3ull
#define DORV_RXD_L3L4_PROCESSED (1ull << 19)
#define DORV_RXD_BIT20 (1ull << 20)
#define DORV_RXD_PTYPE_SHIFT 30u
#define DORV_RXD_LENGTH_SHIFT 38u
#define DORV_RXD2_L2TAG2_PRESENT 1ull
#define DORV_RXD2_L2TAG2_SHIFT 48u

// Transmit options word.
#define DORV_TX_OPTION_EOP 0x1u
#define DORV_TX_OPTION_VLAN 0x4u

[[nodiscard]] KEP_STATUS _KepDorvTransmitDataWithDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                   void *Packet, uint32_t Size, void *Descriptor,
                                                                   void *Context);
[[nodiscard]] KEP_STATUS _KepDorvTransmitContextDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                  void *Descriptor);
[[nodiscard]] KEP_STATUS _KepDorvTransmitDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                     uint32_t Size, void *Options);
[[nodiscard]] KEP_STATUS _KepDorvWaitForTransmitDone(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Budget);
[[nodiscard]] KEP_STATUS _KepDorvTransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                               void *Packet, uint32_t Size, uint32_t Budget,
                                                               void *Options);
[[nodiscard]] KEP_STATUS _KepDorvTransmitDataAndDescriptorAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle,
                                                                            uint32_t Queue, void *Packet,
                                                                            uint32_t Size, uint32_t Budget,
                                                                            void *Descriptor, void *Options);
[[nodiscard]] KEP_STATUS _KepDorvGetTransmitDescriptorCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                   uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepDorvLoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Area,
                                             uint32_t AreaSize, uint32_t PacketSize, uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepDorvTransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Area,
                                                 uint32_t AreaSize, uint32_t PacketSize, uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepDorvReceiveDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                 void *Packet, uint32_t *Length, void *Descriptor,
                                                                 void *Status);
[[nodiscard]] KEP_STATUS _KepDorvReceiveData(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                             uint32_t *Length, uint64_t Status);
void _KepDorvReturnReceiveDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, DORV_QUEUE *Record,
                                     uint32_t Descriptor);
[[nodiscard]] KEP_STATUS _KepDorvGetReceiveResourceCount(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count);
uint32_t _KepDorvGetSupportedResourceCalculationMethods(KEP_ADAPTER_HANDLE Handle, bool Transmit);
[[nodiscard]] KEP_STATUS _KepDorvSetResourceCalculationMethod(KEP_ADAPTER_HANDLE Handle, uint32_t Method,
                                                              uint8_t Transmit);

// The statistics record: 107 64-bit totals (856 bytes).
[[nodiscard]] KEP_STATUS _KepDorvUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive);
[[nodiscard]] KEP_STATUS _KepDorvClearAdapterStatistics(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size);
uint64_t _KepDorvGetReceiveErrorCount(KEP_ADAPTER_HANDLE Handle);
