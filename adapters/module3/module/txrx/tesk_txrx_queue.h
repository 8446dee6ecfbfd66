// The 10-gigabit module's queue records: one transmit and one receive
// queue each, with their descriptor ring in device DMA memory, the
// per-descriptor bookkeeping and the queue's register offsets. Both are
// 72 bytes (KEP_QUEUE_RECORD_SIZE), the size a caller's copy has.
#pragma once

#include <cstdint>

struct TESK_TX_QUEUE {
    uint64_t RingPhysical;
    void *Ring;             // 16-byte descriptors, aligned to 4096 bytes
    uint32_t Count;         // a multiple of 8
    uint32_t ResetWord;     // cleared at every ring reset
    uint32_t Next;          // the software tail
    uint32_t Free;          // free descriptors as last counted
    uint32_t HeadRegister;
    uint32_t TailRegister;
    uint64_t HeadWriteBackPhysical;
    void *HeadWriteBack;    // a 4-byte DMA word, aligned to 16 bytes
    uint32_t DescriptorType; // TESK_DESCRIPTOR_LEGACY or _ADVANCED
    uint32_t *BufferIndexes; // the transmit-pool buffer of each descriptor
};

struct TESK_RX_QUEUE {
    uint64_t RingPhysical;
    void *Ring;
    void *Shadow;           // Count x 16 bytes: received descriptors before re-arming
    uint32_t Count;
    uint32_t Next;          // next descriptor to inspect
    uint32_t Ready;         // the last count of received descriptors
    uint64_t *BufferPhysical;
    void **Buffers;
    uint32_t BufferCount;
    uint32_t HeadRegister;
    uint32_t TailRegister;
    uint32_t DescriptorType;
};

// Blast transmission: where the next packet goes in the current blast
// buffer, how many packets a buffer holds and the bytes of a packet slot.
struct TESK_TX_BLAST_STATE {
    uint32_t NextSlot;
    uint32_t PacketsPerBuffer;
    uint32_t SlotSize;
};
static_assert(sizeof(TESK_TX_BLAST_STATE) == 12, "the blast state is 12 bytes");

static_assert(sizeof(TESK_TX_QUEUE) == 72, "a transmit queue record is 72 bytes");
static_assert(sizeof(TESK_RX_QUEUE) == 72, "a receive queue record is 72 bytes");
