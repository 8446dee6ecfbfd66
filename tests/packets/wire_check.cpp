// Independent checks of a frame as transmitted.
#include "wire_check.h"

#include <cstdio>

// Recomputes Internet checksums straight from frame bytes. WireSum folds the big-endian words into
// 16 bits, and the verifiers accept a header or segment when the sum, stored checksum included,
// comes to 0xFFFF.
uint32_t WireSum(const uint8_t *Data, size_t Length, uint32_t Start)
{
    uint64_t sum = Start;
    size_t at = 0;
    for (; at + 1 < Length; at += 2) {
        sum += static_cast<uint32_t>((Data[at] << 8) | Data[at + 1]);
    }
    if (at < Length) {
        sum += static_cast<uint32_t>(Data[at]) << 8;
    }
    // Each pass adds the carries back in, so 0x1FFFF becomes 0x10000 and then 1; a single pass
    // would not be enough there.
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<uint32_t>(sum);
}

bool Ipv4HeaderVerifies(const uint8_t *Ip) { return WireSum(Ip, (Ip[0] & 0x0F) * 4u) == 0xFFFF; }

bool Ipv4L4Verifies(const uint8_t *Ip, uint8_t Protocol)
{
    const uint32_t headerLength = (Ip[0] & 0x0F) * 4u;
    const uint32_t total = (Ip[2] << 8) | Ip[3];
    const uint32_t length = total - headerLength;
    // The pseudo-header is summed from the two addresses at bytes 12 to 19, the protocol and the
    // segment length, and starts the segment's own sum.
    uint32_t pseudo = WireSum(Ip + 12, 8) + Protocol + length;
    return WireSum(Ip + headerLength, length, pseudo) == 0xFFFF;
}

bool L4VerifiesAt(const uint8_t *Ip, uint32_t Offset, uint8_t Protocol)
{
    const uint32_t total = (Ip[2] << 8) | Ip[3];
    const uint32_t length = total - Offset;
    const uint32_t pseudo = WireSum(Ip + 12, 8) + Protocol + length;
    return WireSum(Ip + Offset, length, pseudo) == 0xFFFF;
}

std::string Hex(const uint8_t *Data, size_t Length)
{
    std::string text;
    char byte[4];
    for (size_t i = 0; i < Length; i++) {
        std::snprintf(byte, sizeof(byte), i == 0 ? "%02X" : " %02X", Data[i]);
        text += byte;
    }
    return text;
}
