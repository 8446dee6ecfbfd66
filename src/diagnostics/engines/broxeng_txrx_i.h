// What the transmit and receive engines share: the broadcast default, the
// packet limits, the random-packet flags, engine buffers and the wait for a
// thread's end.
#pragma once

#include <cstdint>
#include <memory>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxeng_txrx.h"
#include "kepos_memory.h"

inline constexpr uint8_t kBroxBroadcastAddress[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline const uint8_t *BroxDestinationOrBroadcast(const uint8_t *Destination)
{
    return Destination != nullptr ? Destination : kBroxBroadcastAddress;
}

// Writes Base plus Offset (the address read as a big-endian number) into Address.
inline void BroxOffsetMacAddress(const uint8_t *Base, uint32_t Offset, uint8_t *Address)
{
    uint64_t value = 0;
    for (int i = 0; i < 6; i++) {
        value = value << 8 | Base[i];
    }
    value += Offset;
    for (int i = 5; i >= 0; i--) {
        Address[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

// A packet count limits a run unless it is 0 or the all-ones word.
inline bool BroxIsLimited(uint64_t Count) { return Count != 0 && Count != BROX_NO_PACKET_LIMIT; }

// Whether a packet must be built again before each send.
inline bool BroxRebuildsEveryPacket(const BROX_TXRX_PARAMETERS *Parameters)
{
    return Parameters->GenerateRandomPacketData || Parameters->GenerateRandomPayloadData ||
           Parameters->GenerateRandomPacketSize || Parameters->GenerateRandomPayloadSize;
}

// An engine buffer from the OS layer's memory, freed when it goes.
struct BroxBufferRelease {
    void operator()(uint8_t *Buffer) const { KEP_FREE(Buffer); }
};
using BroxBuffer = std::unique_ptr<uint8_t, BroxBufferRelease>;
inline BroxBuffer BroxAllocateBuffer(uint32_t Size = BROX_ENGINE_BUFFER_SIZE)
{
    return BroxBuffer(static_cast<uint8_t *>(KEP_ALLOCATE(Size)));
}

// Waits, checking every CheckMilliseconds, until the thread has ended.
void BroxWaitForThread(const KEP_THREAD *Thread, uint32_t CheckMilliseconds);

// Loads the built packet into the current transmit queue's ring: the count
// PacketsToSend asks for when the ring holds it, else a full ring. Returns
// the packets loaded (printed) and the ring's allocation in Allocation.
uint32_t BroxLoadSamePacketRing(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                const uint8_t *Destination, uint8_t *Packet, uint32_t Length, uint32_t *Allocation);

// The count to hand the hardware in this pass: the loaded count, or only
// what is left of a limited PacketsToSend when the ring holds that.
uint32_t BroxSamePacketPassCount(const BROX_TXRX_PARAMETERS *Parameters, uint64_t SentSinceStart, uint32_t Loaded,
                                 uint32_t Allocation);

// Counts a pass of Count packets handed to the hardware.
void BroxCountSamePacketPass(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint32_t Count);

// Waits the pacing value unless pacing is off.
void BroxPace(const BROX_TXRX_PARAMETERS *Parameters);

// One pass of the same-packet road on Queue: the count of
// BroxSamePacketPassCount (SentAtStart is the sent counter when the run
// began) handed to the hardware with no packet list, so that the packets
// loaded into the ring go again. A failed transmit gives its status. The
// stall watch (LastTaken) is told whether the transmitter took anything;
// once it has taken nothing for the confirmation wait *Stalled is set and
// the pass is neither counted nor paced. Otherwise the pass is counted and
// paced. 0 unless the transmit failed.
KEP_STATUS BroxRunSamePacketPass(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint32_t Queue,
                                 uint64_t SentAtStart, uint32_t Loaded, uint32_t Allocation, uint64_t *LastTaken,
                                 bool *Stalled);

// The stall watch of a transmit loop. BroxStartStallWatch gives the time
// stamp the watch starts from. BroxTransmitStalled is told after each try
// whether the transmitter took anything: a try taken restarts the watch; a
// try not taken waits a little before the next one and answers true once
// the transmitter has taken nothing for the confirmation wait (in ms).
uint64_t BroxStartStallWatch(void);
bool BroxTransmitStalled(uint64_t *LastTaken, bool Taken);
