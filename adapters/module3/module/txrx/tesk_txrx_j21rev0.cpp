// The first J21 parts (PCI revision 0) keep every descriptor word inverted
// in memory. Their operations are the family's own, run with the ring
// descriptor access in its inverted mode: a descriptor is written as the
// complement of its words, and one read whose address word has the top
// byte 0xFF is inverted back before its fields are looked at.
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "tesk_i.h"
#include "tesk_txrx.h"

namespace {
constexpr uint64_t kInvertedAbove = 0xFEFFFFFFFFFFFFFFull;

bool g_inverted = false;

// The inverted mode for the time of one operation (nested ones keep it).
class InvertedDescriptors {
public:
    InvertedDescriptors() : kept_(g_inverted) { g_inverted = true; }
    ~InvertedDescriptors() { g_inverted = kept_; }
    InvertedDescriptors(const InvertedDescriptors &) = delete;
    InvertedDescriptors &operator=(const InvertedDescriptors &) = delete;

private:
    bool kept_;
};

void LogDescriptor(const char *Title, uint32_t Queue, const uint32_t *Words)
{
    KepDebugPrint(KEP_DEBUG_FLASH, Title, Queue);
    KepDebugPrint(KEP_DEBUG_FLASH, "  Lower: %08X'%08X\n", Words[1], Words[0]);
    KepDebugPrint(KEP_DEBUG_FLASH, "  Upper: %08X'%08X\n", Words[3], Words[2]);
}
} // namespace

bool _KepTeskJ21Rev0DescriptorsActive(void) { return g_inverted; }

bool _KepTeskIsInvertedDescriptor(const uint32_t *Words)
{
    return ((static_cast<uint64_t>(Words[1]) << 32) | Words[0]) > kInvertedAbove;
}

void _KepTeskInvertDescriptor(uint32_t *Words)
{
    for (uint32_t i = 0; i < 4; i++) {
        Words[i] = ~Words[i];
    }
}

bool _KepTeskIsJ21Rev0(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    return adapter != nullptr && adapter->MacType == KEP_MAC_TYPE_10G_J21 && adapter->RevisionId == 0;
}

KEP_STATUS _KepTeskJ21Rev0ProgramReceiveRing(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    InvertedDescriptors inverted;
    return _KepTeskProgramReceiveRing(Handle, Queue);
}

KEP_STATUS _KepTeskJ21Rev0RearmReceiveDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Index,
                                                 uint32_t *Words)
{
    InvertedDescriptors inverted;
    return _KepTeskRearmReceiveDescriptor(Handle, Queue, Index, Words);
}

KEP_STATUS _KepTeskJ21Rev0ReceiveDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer,
                                                          uint32_t *Length, void *Descriptor, void *Status)
{
    InvertedDescriptors inverted;
    const KEP_STATUS status = _KepTeskReceiveDataAndDescriptorOnQueue(Handle, Queue, Buffer, Length, Descriptor, Status);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface != nullptr && interface->RxQueues != nullptr && Queue < interface->RxQueueCount &&
        interface->RxQueues[Queue].Ring != nullptr) {
        const TESK_RX_QUEUE &queue = interface->RxQueues[Queue];
        const uint32_t last = status == KEP_SUCCESS ? (queue.Next + queue.Count - 1) % queue.Count : queue.Next;
        uint32_t w[4] = {};
        if (_KepTeskReadRingDescriptor(queue.Ring, last, w) == KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Receive Descriptor (Queue %X):\n", Queue);
            KepDebugPrint(KEP_DEBUG_FLASH, "  Lower (Buffer Address): %08X'%08X\n", w[1], w[0]);
            KepDebugPrint(KEP_DEBUG_FLASH, "  Upper: %08X'%08X\n", w[3], w[2]);
        }
    }
    return status;
}

KEP_STATUS _KepTeskJ21Rev0TransmitDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                           uint32_t Length, void *Descriptor, void *Flags)
{
    if (Descriptor != nullptr) {
        LogDescriptor("Transmit Descriptor (Queue = %X):\n", Queue, static_cast<const uint32_t *>(Descriptor));
    }
    InvertedDescriptors inverted;
    return _KepTeskTransmitDataAndDescriptorOnQueue(Handle, Queue, Packet, Length, Descriptor, Flags);
}

KEP_STATUS _KepTeskJ21Rev0LoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t AreaLength,
                                      uint32_t PacketSize, uint32_t *Count)
{
    InvertedDescriptors inverted;
    return _KepTeskLoadPackets(Handle, Queue, Packets, AreaLength, PacketSize, Count);
}

KEP_STATUS _KepTeskJ21Rev0TransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets,
                                          uint32_t AreaLength, uint32_t PacketSize, uint32_t *Count)
{
    InvertedDescriptors inverted;
    return _KepTeskTransmitPackets(Handle, Queue, Packets, AreaLength, PacketSize, Count);
}

KEP_STATUS _KepTeskJ21Rev0TransmitDescriptorCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "In _KepTeskJ21Rev0TransmitDescriptorCountOnQueue function\n");
    InvertedDescriptors inverted;
    return _KepTeskGetTransmitDescriptorCountOnQueue(Handle, Queue, Count);
}

KEP_STATUS _KepTeskJ21Rev0GetReceiveResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    InvertedDescriptors inverted;
    return _KepTeskGetReceiveResourceCountOnQueue(Handle, Queue, Count);
}

KEP_STATUS _KepTeskJ21Rev0WaitForTransmitCompletion(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Polls)
{
    InvertedDescriptors inverted;
    return _KepTeskWaitForTransmitCompletion(Handle, Queue, Polls);
}

KEP_STATUS _KepTeskJ21Rev0TransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                        uint32_t Length, uint32_t Polls, void *Flags)
{
    const KEP_STATUS status = _KepTeskTransmitDataOnQueue(Handle, Queue, Packet, Length, Flags);
    return status != KEP_SUCCESS ? status : _KepTeskJ21Rev0WaitForTransmitCompletion(Handle, Queue, Polls);
}
