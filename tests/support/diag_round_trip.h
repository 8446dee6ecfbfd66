// Frames through the diagnostics engine's send and receive primitives on
// an adapter node in loopback: each frame, addressed to the node, sent on
// queue 0, received back, kept as the node's and validated against what
// was sent. Any family.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "broxdiag_txrx.h"

// A frame addressed to Destination from a fixed source, with recognisable
// bytes after the addresses.
inline std::vector<uint8_t> DiagFrame(const uint8_t *Destination, uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> frame(Length);
    for (uint32_t i = 0; i < Length; i++) {
        frame[i] = static_cast<uint8_t>(Seed + i * 7u + (i >> 8));
    }
    std::memcpy(frame.data(), Destination, 6);
    const uint8_t source[6] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
    std::memcpy(frame.data() + 6, source, 6);
    return frame;
}

// Parameters of a plain loopback test: packets sent one by one on queue 0,
// each confirmed, and compared whole.
inline BROX_TXRX_PARAMETERS DiagLoopbackParameters()
{
    BROX_TXRX_PARAMETERS p = {};
    p.PacketSize = 512;
    p.PacketVerifyPercentage = 100;
    p.VerifyReceiveData = 1;
    p.ConfirmEveryTransmit = 1;
    return p;
}

// The length of the nth frame of a round trip.
inline uint32_t DiagRoundTripLength(uint32_t N) { return 60 + (N * 211) % 1400; }

// The receive status of each frame and, for each one received, whether it
// validated.
struct DiagRoundTrip {
    std::vector<KEP_STATUS> Received;
    std::vector<bool> Equal;
};

inline DiagRoundTrip DiagSendAndCompare(BROX_ADAPTER_NODE *Node, uint32_t Count)
{
    DiagRoundTrip trip;
    BROX_TXRX_PARAMETERS parameters = DiagLoopbackParameters();
    for (uint32_t n = 0; n < Count; n++) {
        const uint32_t length = DiagRoundTripLength(n);
        std::vector<uint8_t> sent = DiagFrame(Node->MacAddress, length, static_cast<uint8_t>(n));
        std::vector<uint8_t> copy = sent;
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(Node, &parameters, 0, copy.data(), length, &options));
        std::vector<uint8_t> buffer(16384);
        uint32_t received = static_cast<uint32_t>(buffer.size());
        int32_t stop = 0;
        uint32_t descriptor = 0;
        const KEP_STATUS status =
            _BroxPollForAndReceivePacket(Node, &parameters, 0, buffer.data(), &received, &stop, &descriptor);
        trip.Received.push_back(status);
        if (status == KEP_SUCCESS) {
            EXPECT_EQ(length, received);
            trip.Equal.push_back(
                _BroxValidateReceivedPacket(Node, &parameters, buffer.data(), received, sent.data(), length));
        }
    }
    return trip;
}

// What a clean round trip of Count frames leaves in the node's counters:
// every frame sent, received (the receive and the validation both count),
// good and verified.
inline void ExpectCleanRoundTrip(BROX_ADAPTER_NODE *Node, const DiagRoundTrip &Trip, uint32_t Count)
{
    EXPECT_EQ(std::vector<KEP_STATUS>(Count, KEP_SUCCESS), Trip.Received);
    EXPECT_EQ(std::vector<bool>(Count, true), Trip.Equal);
    const uint64_t *c = Node->Statistics.Counters;
    EXPECT_EQ(Count, c[BROX_STATISTIC_PACKETS_SENT]);
    EXPECT_EQ(2u * Count, c[BROX_STATISTIC_PACKETS_RECEIVED]);
    EXPECT_EQ(Count, c[BROX_STATISTIC_GOOD_PACKETS_RECEIVED]);
    EXPECT_EQ(Count, c[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
    EXPECT_EQ(0u, c[BROX_STATISTIC_VERIFICATION_ERRORS]);
}

// A round trip of three frames whose second came back with its last byte
// changed: the compare failed once and stored that frame.
inline void ExpectSecondFrameCorrupted(BROX_ADAPTER_NODE *Node, const DiagRoundTrip &Trip)
{
    EXPECT_EQ(std::vector<KEP_STATUS>(3, KEP_SUCCESS), Trip.Received);
    EXPECT_EQ((std::vector<bool>{true, false, true}), Trip.Equal);
    EXPECT_EQ(1u, Node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_ERRORS]);
    EXPECT_EQ(1u, Node->Statistics.Counters[BROX_STATISTIC_BAD_PACKETS_RECEIVED]);
    // A later passing compare clears only the flag.
    const BROX_CORRUPT_PACKET_STORE *store = _BroxCorruptPacketStoreOf(Node);
    const uint32_t length = DiagRoundTripLength(1);
    EXPECT_EQ(0, store->Stored);
    EXPECT_EQ(length - 1, store->BadOffset);
    EXPECT_EQ(length, store->CompareSize);
    EXPECT_NE(store->First[length - 1], store->Second[length - 1]);
}

// Five frames whose third the port lost: it alone was not received.
inline void ExpectThirdFrameDropped(const DiagRoundTrip &Trip)
{
    EXPECT_EQ((std::vector<KEP_STATUS>{KEP_SUCCESS, KEP_SUCCESS, BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, KEP_SUCCESS,
                                       KEP_SUCCESS}),
              Trip.Received);
    EXPECT_EQ(std::vector<bool>(4, true), Trip.Equal);
}
