// Independent checks of a frame as transmitted: the Internet checksums
// recomputed from the wire bytes by RFC 1071, and a byte-string helper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One's complement sum of the big-endian words of Data (odd last byte as a
// high byte), folded.
uint32_t WireSum(const uint8_t *Data, size_t Length, uint32_t Start = 0);
// True when the IPv4 header at Ip verifies (sum of its words is 0xFFFF).
bool Ipv4HeaderVerifies(const uint8_t *Ip);
// True when the TCP or UDP segment behind the IPv4 header at Ip verifies.
bool Ipv4L4Verifies(const uint8_t *Ip, uint8_t Protocol);
// True when the layer-4 segment at Offset behind the IPv4 header at Ip
// (up to the IPv4 total length) verifies with its pseudo-header.
bool L4VerifiesAt(const uint8_t *Ip, uint32_t Offset, uint8_t Protocol);
// Hex dump "00 01 ..." of bytes.
std::string Hex(const uint8_t *Data, size_t Length);
