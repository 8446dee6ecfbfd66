// What the families' transmit rings share over the transmit-buffer pool: the
// free descriptors between a ring's head and tail, the release of the pool
// buffers of the descriptors the device is done with, and the head the
// device wrote back into its DMA word.
#include "devicegen_ops_i.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"

void KepReleaseDescriptorBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t *BufferIndexes, uint32_t Index, uint32_t Queue)
{
    if (BufferIndexes[Index] != KEP_TRANSMIT_BUFFER_NONE) {
        (void)KepReleaseTransmitBuffer(Handle, &BufferIndexes[Index], Queue);
        BufferIndexes[Index] = KEP_TRANSMIT_BUFFER_NONE;
    }
}

uint32_t KepFreeDescriptorsBetween(uint32_t Head, uint32_t Tail, uint32_t Count, uint32_t DebugMask)
{
    uint32_t free = Head - Tail - 1;
    if (Tail >= Head) {
        free += Count;
        KepDebugPrint(DebugMask, "Tail >= Head. Tail = %d, Head = %d, Count = %d, returning %d resources\n",
                      static_cast<int>(Tail), static_cast<int>(Head), static_cast<int>(Count), static_cast<int>(free));
    } else {
        KepDebugPrint(DebugMask, "Head > Tail. Tail = %d, Head = %d, Count = %d, returning %d resources\n",
                      static_cast<int>(Tail), static_cast<int>(Head), static_cast<int>(Count), static_cast<int>(free));
    }
    return free;
}

void KepReleaseDescriptorsBefore(KEP_ADAPTER_HANDLE Handle, uint32_t *BufferIndexes, uint32_t Count, uint32_t Head,
                                 uint32_t Free, uint32_t Queue)
{
    uint32_t index = Head;
    for (uint32_t released = 0; released < Free; released++) {
        index = index == 0 ? Count - 1 : index - 1;
        if (BufferIndexes[index] == KEP_TRANSMIT_BUFFER_NONE) {
            break;
        }
        KepReleaseDescriptorBuffer(Handle, BufferIndexes, index, Queue);
    }
}

uint32_t KepReadHeadWriteBack(const void *Word)
{
    uint32_t head = 0;
    (void)KepKtoUMemcpy(&head, Word, sizeof(head));
    return head;
}
