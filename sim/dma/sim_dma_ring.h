// A device's descriptor rings in the DMA memory the simulated kernel access
// driver hands out: 16-byte descriptors of four little-endian 32-bit words,
// a ring of them between the base the host programmed and its length, the
// hardware's head and the host's tail. Transmit rings are walked from head
// to tail, each data descriptor's buffer gathered into frames, its done bit
// written back, and the head (and the optional head write-back word)
// advanced; receive rings take a frame into the buffer of the descriptor at
// their head and write back its length and status. Where a family keeps
// its length, end-of-packet and done bits is its layout record, so that each
// family (1, 10, 40 or 100 gigabit) reuses the same walk with its own rows.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;

#define SIM_DMA_DESCRIPTOR_BYTES 16u

struct SimDmaDescriptor {
    uint32_t w[4];
};

// One ring as the device's registers describe it.
struct SimDmaRing {
    uint64_t base = 0;   // physical (and, on this host, virtual) address
    uint32_t bytes = 0;  // ring length in bytes
    uint32_t head = 0;   // next descriptor the device handles
    uint32_t tail = 0;   // one past the last descriptor the host handed over
    uint64_t headWriteBack = 0; // 0: none; else the 4-byte word the device writes the head to
};

uint32_t SimDmaRingCount(const SimDmaRing &ring);

// The registers of one queue's block as the 1- and 10-gigabit MACs lay
// them out: base low and high at +0x0 and +0x4, the length in bytes at
// +0x8, head +0x10, tail +0x18, queue control +0x28 and, for a transmit
// queue, the head write-back address at +0x38 (bit 0 enables it) and +0x3C.
#define SIM_DMA_RING_BASE_LOW 0x00u
#define SIM_DMA_RING_BASE_HIGH 0x04u
#define SIM_DMA_RING_LENGTH 0x08u
#define SIM_DMA_RING_HEAD 0x10u
#define SIM_DMA_RING_TAIL 0x18u
#define SIM_DMA_RING_CONTROL 0x28u
#define SIM_DMA_HEAD_WB_LOW 0x38u
#define SIM_DMA_HEAD_WB_HIGH 0x3Cu
#define SIM_DMA_HEAD_WB_ENABLE 0x1u
// The ring the device's stored registers at block describe; with
// headWriteBack, also the write-back word when its enable bit is set.
SimDmaRing SimDmaRingAt(SimDevice *device, uint32_t block, bool headWriteBack);
// Stores the ring's head into the block's head register.
void SimDmaStoreHead(SimDevice *device, uint32_t block, const SimDmaRing &ring);

// Descriptor access through the driver's memory; false when the ring or the
// index leaves the memory the driver allocated.
bool SimDmaReadDescriptor(const SimDmaRing &ring, uint32_t index, SimDmaDescriptor *descriptor);
bool SimDmaWriteDescriptor(const SimDmaRing &ring, uint32_t index, const SimDmaDescriptor &descriptor);

// A family's transmit descriptor: word `controlWord` holds the length
// (lengthMask), the end-of-packet bit and tells a descriptor without data
// (the bits of noDataMask equal to noDataValue, such as a context
// descriptor); word `doneWord` gets doneBit when the device is done. A
// family whose length lies elsewhere names its word (lengthWord, else the
// control word) and the shift of the length in it.
#define SIM_DMA_LENGTH_IN_CONTROL_WORD 0xFFFFFFFFu
struct SimDmaTransmitLayout {
    uint32_t controlWord;
    uint32_t lengthMask;
    uint32_t endOfPacket;
    uint32_t noDataMask;
    uint32_t noDataValue;
    uint32_t doneWord;
    uint32_t doneBit;
    uint32_t lengthWord = SIM_DMA_LENGTH_IN_CONTROL_WORD;
    uint32_t lengthShift = 0;
};

// A family's receive write-back: the length in `lengthWord` (its low 16
// bits, or from bit lengthShift on), done and end of packet in
// `statusWord`; the address words are cleared when `clearAddress` (the
// write-back format overwrites them).
struct SimDmaReceiveLayout {
    uint32_t lengthWord;
    uint32_t statusWord;
    uint32_t doneBit;
    uint32_t endOfPacket;
    bool clearAddress;
    uint32_t lengthShift = 0;
};

// Handles every descriptor from head to tail: their buffers gathered into
// whole frames (a frame ends at an end-of-packet descriptor), done bits
// written, head advanced and written back. A descriptor the memory does not
// hold stops the walk there. A packet of no bytes is done but sent nowhere.
// Returns the frames completed; with firsts,
// also each frame's first data descriptor (its offload bits), in order;
// with contexts, each frame's context: the descriptor without data just
// before its first one (all zero when there is none).
std::vector<std::vector<uint8_t>> SimDmaTransmit(SimDmaRing *ring, const SimDmaTransmitLayout &layout,
                                                 std::vector<SimDmaDescriptor> *firsts = nullptr,
                                                 std::vector<SimDmaDescriptor> *contexts = nullptr);

// Puts a frame into the descriptor at the head (at most bufferBytes of it)
// and advances the head; false when the host handed over no descriptor
// (head equals tail) or the buffer is not in the driver's memory: the frame
// is dropped, as a device without receive descriptors drops it.
// statusBits and lengthWordBits are ORed into the written-back status and
// length words (the family's offload results: checksum status, VLAN tag);
// firstWordBits and secondWordBits fill the two overwritten address words
// of a write-back format (packet and RSS type, RSS hash).
bool SimDmaReceive(SimDmaRing *ring, const SimDmaReceiveLayout &layout, const std::vector<uint8_t> &frame,
                   uint32_t bufferBytes, uint32_t statusBits = 0, uint32_t lengthWordBits = 0,
                   uint32_t firstWordBits = 0, uint32_t secondWordBits = 0);
