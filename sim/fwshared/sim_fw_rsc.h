// Receive coalescing of TCP segments as the MACs that have it do it: the
// segments of one flow (IPv4 addresses and TCP ports), arriving in
// sequence, are put together behind the first segment's headers into one
// frame, whose IPv4 total length and header checksum cover the whole. A
// family keeps its open flows and puts the growing frame into the receive
// buffer its descriptor names; the flow matching and the joining are here.
// Fault switches (families that coalesce): rsc_off delivers every segment
// on its own, rsc_corrupt inverts the last payload byte of every segment
// joined to a flow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SimDevice;

// An untagged Ethernet II, IPv4 (no fragment) and TCP frame with payload.
struct SimFwTcpSegment {
    uint32_t source = 0;
    uint32_t destination = 0;
    uint16_t sourcePort = 0;
    uint16_t destinationPort = 0;
    uint32_t sequence = 0;
    size_t ipOffset = 0;
    size_t tcpOffset = 0;
    size_t payloadOffset = 0;
    size_t payloadLength = 0;
};
// False for a frame that is no such segment (or carries no payload).
bool SimFwParseTcpSegment(const std::vector<uint8_t> &frame, SimFwTcpSegment *segment);

// One flow being coalesced: its frame so far and where the family put it.
struct SimFwRscFlow {
    SimFwTcpSegment first;
    uint32_t nextSequence = 0;
    uint32_t segments = 0;
    std::vector<uint8_t> frame;
    // The family's own: the ring, the descriptor index, the buffer's
    // address and the descriptor as last written back.
    uint64_t ring = 0;
    uint32_t index = 0;
    uint64_t buffer = 0;
    uint32_t written[4] = {};
};

// Whether the device's coalescing is switched off (rsc_off).
bool SimFwRscOff(const SimDevice *device);
// The open flow of flows the segment continues (same flow, next sequence,
// room for its payload within bufferBytes), or null.
SimFwRscFlow *SimFwRscFindFlow(std::vector<SimFwRscFlow> *flows, const SimFwTcpSegment &segment,
                               size_t bufferBytes);
// Joins the segment's payload to the flow's frame.
void SimFwRscJoin(const SimDevice *device, SimFwRscFlow *flow, const std::vector<uint8_t> &frame,
                  const SimFwTcpSegment &segment);
// Opens (or restarts) the flow of a segment just delivered on its own.
SimFwRscFlow *SimFwRscOpen(std::vector<SimFwRscFlow> *flows, const std::vector<uint8_t> &frame,
                           const SimFwTcpSegment &segment);
