// The J47's tag parser: a received or sent frame whose MAC header carries a
// CTS L2 or SIA tag is looked at behind the tag, as the plain Ethernet frame
// of the EtherType the tag names. The parser follows its registers:
// CTS L2 0x5B80 (tag length, in 16-bit words, bits 22-18) and 0x5B84 (bit
// 31 on, bits 15-0 the CMD EtherType); SIA 0x5B00 (bit 16 an IP header and
// a GRE word follow the first EtherType, bit 17 no next EtherType, bits
// 22-18 the skip length in 16-bit words) and 0x5B04 (bit 31 on, bits 15-0
// the first EtherType). Up to two 802.1Q tags may sit before either tag.
// An SIA header without a next EtherType is followed by the IP header its
// first EtherType names, or (first EtherType MPLS) the one whose version
// its first nibble gives. Other generations and untagged frames pass as
// they are. The fault switch tag_parser_off leaves every frame as it is
// (no packet type, checksum or hash behind a tag).
#pragma once

#include <cstdint>
#include <vector>

struct SimFw10;

// The length of the frame's tagged MAC header and the EtherType behind it;
// false when the parser does not take the frame.
bool SimFw10TaggedHeader(SimFw10 *fw, const std::vector<uint8_t> &frame, uint32_t *length, uint16_t *inner);

// The frame as the offloads see it: the addresses, the EtherType behind the
// tag and what follows the tagged header; the frame itself when untagged.
std::vector<uint8_t> SimFw10ParsedView(SimFw10 *fw, const std::vector<uint8_t> &frame);

// Transmit offloads of a tagged frame: applied to its view, whose bytes
// behind the MAC header are then written back behind the tagged header.
struct SimFwTxOffload;
void SimFw10ApplyTxOffloads(SimFw10 *fw, std::vector<uint8_t> *frame, const SimFwTxOffload &offload);
