// The queue record of the 40-gigabit diagnostic queues (one per transmit
// and one per receive queue, in the two arrays of the family record), its
// accessors, the queue registers and sizes, and the queue operations: the
// resources of each queue and of all, queue set-up through the host-memory
// cache contexts, the current queues, record copies and the receive
// descriptor type.
#pragma once

#include <cstdint>

#include "dorv_type.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "keptxrx.h"

// One queue. A transmit queue uses BufferIndexes, HeadWriteBackPhysical and
// HeadWriteBack; a receive queue BufferPhysical, Buffers, BufferCount,
// TailValue and DescriptorType. The record is copied whole, as 72 bytes.
struct DORV_QUEUE {
    uint64_t RingPhysical;
    void *Ring;        // device memory: DescriptorCount x 16 bytes, 4096-byte aligned
    void *ShadowRing;  // host memory of the same size
    uint32_t DescriptorCount;
    uint32_t NextToClean; // receive: next descriptor to check
    uint32_t NextToUse;   // transmit: the tail last written
    uint32_t FreeCount;
    uint64_t *BufferPhysical; // receive: one per descriptor slot
    union {
        void **Buffers;          // receive: one per descriptor slot
        uint32_t *BufferIndexes; // transmit: pool buffer per slot, KEP_TRANSMIT_BUFFER_NONE for none
    };
    union {
        uint32_t BufferCount;           // receive
        uint64_t HeadWriteBackPhysical; // transmit
    };
    union {
        uint32_t *HeadWriteBack; // transmit: 4 bytes of device memory, 16-byte aligned
        struct {
            uint32_t TailValue;      // the receive tail last written
            uint32_t DescriptorType; // DORV_RX_DESCRIPTOR_*
        } Rx;
    };
};
static_assert(sizeof(DORV_QUEUE) == KEP_QUEUE_RECORD_SIZE, "a queue record is copied as KEP_QUEUE_RECORD_SIZE bytes");

#define DORV_RX_DESCRIPTOR_16 0u
#define DORV_RX_DESCRIPTOR_32 1u

// Queue registers (q: the PF's queue).
#define DORV_QTX_CTL(q) (0x104000u + 4u * (q))
#define DORV_QTX_TAIL(q) (0x108000u + 4u * (q))
#define DORV_QTX_HEAD(q) (0xE4000u + 4u * (q))
#define DORV_QRX_TAIL(q) (0x128000u + 4u * (q))
#define DORV_PRTGL_SAH 0x1E2140u // bits 31..16: the maximum frame size
#define DORV_QTX_CTL_PF_QUEUE 0x2u
#define DORV_QTX_CTL_PF_SHIFT 2u

// Sizes.
#define DORV_DEFAULT_DESCRIPTORS 64u
#define DORV_DESCRIPTOR_STEP 32u
#define DORV_DESCRIPTOR_BYTES 16u
#define DORV_RING_ALIGNMENT 4096u
#define DORV_RX_BUFFER_LIMIT 9728u
#define DORV_RX_BUFFER_ALIGNMENT 4096u
#define DORV_HEAD_WB_BYTES 4u
#define DORV_HEAD_WB_ALIGNMENT 16u
#define DORV_DEFAULT_AMOUNT 0xFFFFFFFFu

// Resource calculation methods (KepGetResourceCalculationMethod).
#define DORV_RESOURCE_DEFAULT 0u
#define DORV_RESOURCE_DESCRIPTOR_WRITEBACK 1u
#define DORV_RESOURCE_HEAD_WRITEBACK 4u

// The record of queue Queue, or null when the index or the array is missing.
DORV_QUEUE *_KepDorvTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
DORV_QUEUE *_KepDorvRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
// The buffer size of the receive queues and the transmit pool.
uint32_t _KepDorvBufferSize(void);

// Resources.
[[nodiscard]] KEP_STATUS _KepDorvAllocateTransmitResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                   uint32_t Amount);
[[nodiscard]] KEP_STATUS _KepDorvAllocateReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                                  uint32_t Amount);
[[nodiscard]] KEP_STATUS _KepDorvFreeTransmitResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepDorvAllocateTransmitResources(KEP_ADAPTER_HANDLE Handle, uint32_t Amount, uint64_t);
[[nodiscard]] KEP_STATUS _KepDorvAllocateReceiveResources(KEP_ADAPTER_HANDLE Handle, uint32_t Amount, uint64_t);
[[nodiscard]] KEP_STATUS _KepDorvFreeTransmitResources(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvFreeReceiveResources(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvFreeReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepDorvMoveReceiveResources(KEP_ADAPTER_HANDLE Handle, uint32_t Target, uint32_t Source);
[[nodiscard]] KEP_STATUS _KepDorvDisableReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);

// Set-up.
[[nodiscard]] KEP_STATUS _KepDorvSetupTransmitQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, DORV_QUEUE *Record);
[[nodiscard]] KEP_STATUS _KepDorvSetupReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepDorvSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepDorvSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepDorvGetCurrentRxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
[[nodiscard]] KEP_STATUS _KepDorvGetRxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record);
[[nodiscard]] KEP_STATUS _KepDorvGetCurrentTxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
[[nodiscard]] KEP_STATUS _KepDorvGetTxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record);
[[nodiscard]] KEP_STATUS _KepDorvGetTxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount);
[[nodiscard]] KEP_STATUS _KepDorvGetRxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount);
[[nodiscard]] KEP_STATUS _KepDorvSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
uint32_t _KepDorvGetRxDescriptorType(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvGetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
