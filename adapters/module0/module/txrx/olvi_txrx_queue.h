// The 1-gigabit module's queue records: one per transmit and one per
// receive queue, each with its descriptor ring in device DMA memory, the
// per-descriptor bookkeeping and the queue's register offsets. Both are
// 72 bytes (KEP_QUEUE_RECORD_SIZE), the size a caller's copy has.
#pragma once

#include <cstdint>

typedef struct {
    uint64_t RingPhysical;
    void *Ring;                      // 16-byte descriptors, aligned to 4096 bytes
    uint32_t Count;                  // a multiple of 8
    uint32_t Spare;                  // cleared by the ring set-up
    uint32_t Next;                   // the software tail
    uint32_t Available;              // available transmit resources as a transmit last found them
    uint32_t HeadRegister;
    uint32_t TailRegister;
    uint64_t HeadWriteBackPhysical;  // the 4-byte head write-back word (MAC ids above 62)
    void *HeadWriteBack;
    uint32_t DescriptorType;         // OLVI_DESCRIPTOR_LEGACY or _ADVANCED
    uint32_t *BufferIndexes;         // the transmit-pool buffer of each descriptor, or OLVI_NO_BUFFER
} KEP_OLVI_TX_QUEUE;

typedef struct {
    uint64_t RingPhysical;
    void *Ring;
    void *RingCopy;                  // Count x 16 bytes: each completed descriptor before it is re-armed
    uint32_t Count;
    uint32_t Next;                   // next descriptor to examine
    uint32_t Ready;                  // the last ready-descriptor count
    uint64_t *BufferPhysical;
    void **Buffers;
    uint32_t BufferCount;            // the descriptor count once buffers exist
    uint32_t HeadRegister;
    uint32_t TailRegister;
    uint32_t DescriptorType;
} KEP_OLVI_RX_QUEUE;

static_assert(sizeof(KEP_OLVI_TX_QUEUE) == 72, "a transmit queue record is 72 bytes");
static_assert(sizeof(KEP_OLVI_RX_QUEUE) == 72, "a receive queue record is 72 bytes");
