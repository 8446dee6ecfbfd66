// Transmit segmentation of the 1-gigabit MACs, cut by the shared
// segmentation (sim_fw_tso.h); each segment leaves as a frame of its own,
// to be protected on its own.
// - From MAC id 63 on: an advanced data descriptor (kind 3 in w2 bits
//   23-20) with TSE under a context descriptor, with the request the shared
//   advanced decoding reads; under an IPsec ESP request the ESP trailer
//   length stands in the low byte of the context's w2 (where the module
//   puts the packet's IPsec command byte).
// - MAC ids 20 to 62: an extended data descriptor (kind 1) with TSE (w2 bit
//   26) under a context descriptor whose w0 bits 7-0 give where the IP
//   header starts (the MAC header length) and bits 31-16 its last byte,
//   w3 bits 15-8 the length of all the headers and bits 31-16 the MSS; the
//   data descriptor's w3 bits 8 and 9 ask for the IPv4 and TCP checksums.
#pragma once

#include <cstdint>
#include <vector>

struct SimFw1;

// Whether a data descriptor asks for segmentation under its context.
bool SimFw1Segmenting(const uint32_t *data, const uint32_t *context);
// The segments of its frame (the frame itself when it cannot be cut).
std::vector<std::vector<uint8_t>> SimFw1SegmentFrame(SimFw1 *fw, const uint32_t *data, const uint32_t *context,
                                                     const std::vector<uint8_t> &frame);
