// Transmit segmentation (TSO) of the 1- and 10-gigabit MACs: one large
// IPv4/TCP frame handed down with its header lengths and segment size is
// cut into frames of at most MSS payload bytes, each with the headers of
// the first: the IPv4 total length and identification (one more per
// segment), an AH or ESP sequence number and 8-byte IV (each one more per
// segment, so that no two segments share a nonce), the TCP
// sequence number (MSS more per segment), FIN and PSH only on the last
// segment, and the IPv4 header and TCP checksums filled when asked. An ESP
// trailer of the given length stays at the end of every segment. The
// family decodes its descriptors into the request (the advanced
// descriptors the two MACs share are decoded here) and seals each segment
// afterwards. Fault switch tso_bad_seq: the last segment's TCP sequence
// number is one more than it should be (its checksum matches the wrong
// number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SimDevice;

struct SimFwTsoRequest {
    size_t macLength = 0;   // Ethernet header
    size_t ipLength = 0;    // IPv4 header with an AH or ESP header behind it
    size_t l4Length = 0;    // TCP header
    size_t mss = 0;         // payload bytes per segment
    size_t trailer = 0;     // ESP trailer at the end of the frame
    bool ipChecksum = false;
    bool l4Checksum = false;
};

// The segments of a frame; the frame itself when the request does not fit
// it (not IPv4, headers longer than the frame, no segment size).
std::vector<std::vector<uint8_t>> SimFwSegmentFrame(SimDevice *device, const std::vector<uint8_t> &frame,
                                                    const SimFwTsoRequest &request);

// The advanced transmit descriptors of the 1- and 10-gigabit MACs ask for
// segmentation alike: a data descriptor with TSE (w2 bit 31) under a
// context descriptor whose w0 bits 8-0 give the IP header length (with its
// security header), bits 15-9 the MAC header length, w3 bits 15-8 the TCP
// header length and bits 31-16 the MSS; the data descriptor's w3 bits 8
// and 9 ask for the IPv4 and TCP checksums. Under an ESP request (data w3
// bit 10, context w2 bit 13) the ESP trailer length stands in the context
// w2 bits of TrailerMask, which the family names.
bool SimFwAdvancedSegmenting(const uint32_t *data, const uint32_t *context);
SimFwTsoRequest SimFwAdvancedTsoRequest(const uint32_t *data, const uint32_t *context, uint32_t trailerMask);
