// CRC-32 and CRC-32C, and the Internet checksums of IPv4, TCP and UDP over
// a built packet whose header fields are still in host order: header
// fields are summed by their values, option bytes and payload as the
// network words they will be.
#include <cstring>

#include "broxpacket_i.h"

namespace {
constexpr uint32_t kCrc32Polynomial = 0xEDB88320u;
constexpr uint32_t kCrc32cPolynomial = 0x82F63B78u;

struct CrcTable {
    uint32_t Entries[256];
    explicit constexpr CrcTable(uint32_t Polynomial) : Entries{}
    {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t value = i;
            for (int bit = 0; bit < 8; bit++) {
                value = (value & 1) != 0 ? (value >> 1) ^ Polynomial : value >> 1;
            }
            Entries[i] = value;
        }
    }
};
constexpr CrcTable kCrc32(kCrc32Polynomial);
constexpr CrcTable kCrc32c(kCrc32cPolynomial);

uint32_t Fold(uint32_t Sum)
{
    while ((Sum >> 16) != 0) {
        Sum = (Sum & 0xFFFFu) + (Sum >> 16);
    }
    return Sum;
}

// Sum of host words over [From, To).
uint32_t SumHostWords(const uint8_t *Data, uint32_t From, uint32_t To)
{
    uint32_t sum = 0;
    for (uint32_t at = From; at + 1 < To; at += 2) {
        sum += BroxGet16(Data + at);
    }
    return sum;
}

// Sum of network words over [From, To); an odd last byte is a high byte.
uint32_t SumNetworkWords(const uint8_t *Data, uint32_t From, uint32_t To)
{
    uint32_t sum = 0;
    uint32_t at = From;
    for (; at + 1 < To; at += 2) {
        sum += BroxGetBe16(Data + at);
    }
    if (at < To) {
        sum += static_cast<uint32_t>(Data[at]) << 8;
    }
    return sum;
}

// Pseudo-header address sum of the IP header at Ip (version 4 or 6).
uint32_t AddressSum(const uint8_t *Ip, uint32_t Version)
{
    return Version == 4 ? SumHostWords(Ip, BROX_IPV4_SOURCE, BROX_IPV4_DESTINATION + 4)
                        : SumHostWords(Ip, BROX_IPV6_SOURCE, BROX_IPV6_DESTINATION + 16);
}

// The IP header behind the MAC header of a host-order packet.
uint32_t IpOffset(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet)
{
    return _BroxMacHeaderLengthFor(Node, Packet, UINT32_MAX);
}

// 4 or 6 from the first host word of the IP header (IPv4 keeps its version
// in the top of a 16-bit word, IPv6 in the top of a 32-bit word).
uint32_t IpVersionAt(const uint8_t *Ip)
{
    if ((BroxGet16(Ip) >> 12) == 4) {
        return 4;
    }
    return (BroxGet32(Ip) >> 28) == 6 ? 6 : 0;
}

uint32_t L4Offset(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t Version)
{
    uint32_t kind = 0;
    return Version == 4 ? _BroxFindL4HeaderIpv4(Node, Packet, UINT32_MAX, &kind)
                        : _BroxFindL4HeaderIpv6(Node, Packet, UINT32_MAX, &kind);
}
} // namespace

const uint32_t *_BroxCrc32Table(void) { return kCrc32.Entries; }
const uint32_t *_BroxCrc32cTable(void) { return kCrc32c.Entries; }

uint32_t _BroxCrc32Update(const uint32_t *Table, uint32_t Crc, const uint8_t *Data, uint32_t Length)
{
    for (uint32_t i = 0; i < Length; i++) {
        Crc = (Crc >> 8) ^ Table[(Crc ^ Data[i]) & 0xFFu];
    }
    return Crc;
}

uint32_t _BroxCrc32(const uint8_t *Data, uint32_t Length)
{
    return ~_BroxCrc32Update(kCrc32.Entries, 0xFFFFFFFFu, Data, Length);
}

uint32_t _BroxCrc32c(const uint8_t *Data, uint32_t Length)
{
    return __builtin_bswap32(~_BroxCrc32Update(kCrc32c.Entries, 0xFFFFFFFFu, Data, Length));
}

uint16_t _BroxComputeIpv4HeaderChecksum(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position)
{
    const uint32_t ip = IpOffset(Node, Packet);
    if (Position != nullptr) {
        *Position = ip + BROX_IPV4_CHECKSUM;
    }
    const uint32_t ihl = (BroxGet16(Packet + ip) >> 8) & 0x0Fu;
    if (ihl == 0) {
        return 0xFFFF;
    }
    const uint32_t length = ihl * 4;
    const uint32_t base = length < BROX_IPV4_BASE_LENGTH ? length : BROX_IPV4_BASE_LENGTH;
    uint32_t sum = SumHostWords(Packet + ip, 0, base);
    if (base >= BROX_IPV4_CHECKSUM + 2) {
        sum -= BroxGet16(Packet + ip + BROX_IPV4_CHECKSUM);
    }
    sum += SumNetworkWords(Packet + ip, base, length);
    return static_cast<uint16_t>(~Fold(sum));
}

namespace {
// The TCP checksum over either IP version: only the pseudo-header's addresses differ.
uint16_t TcpChecksumOver(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position, uint32_t Mode,
                         uint32_t TotalLength, uint32_t version)
{
    const uint32_t ip = IpOffset(Node, Packet);
    const uint32_t tcp = L4Offset(Node, Packet, version);
    if (Position != nullptr) {
        *Position = tcp + BROX_TCP_CHECKSUM;
    }
    const uint32_t tcpLength = TotalLength > tcp ? TotalLength - tcp : 0;
    uint32_t sum = AddressSum(Packet + ip, version) + BROX_IP_PROTOCOL_TCP;
    if (Mode == BROX_TCP_CHECKSUM_PSEUDO_WITHOUT_LENGTH) {
        return static_cast<uint16_t>(Fold(sum));
    }
    sum += tcpLength;
    if (Mode == BROX_TCP_CHECKSUM_PSEUDO_WITH_LENGTH) {
        return static_cast<uint16_t>(Fold(sum));
    }
    const uint8_t *segment = Packet + tcp;
    const uint32_t base = tcpLength < BROX_TCP_BASE_LENGTH ? tcpLength : BROX_TCP_BASE_LENGTH;
    sum += SumHostWords(segment, 0, base);
    if (base > BROX_TCP_CHECKSUM) {
        sum -= BroxGet16(segment + BROX_TCP_CHECKSUM);
    }
    sum += SumNetworkWords(segment, base, tcpLength);
    return static_cast<uint16_t>(~Fold(sum));
}

// The UDP checksum over either IP version (a computed 0 is sent as 0xFFFF).
uint16_t UdpChecksumOver(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position, uint32_t Partial,
                         uint32_t version)
{
    const uint32_t ip = IpOffset(Node, Packet);
    const uint32_t udp = L4Offset(Node, Packet, version);
    if (Position != nullptr) {
        *Position = udp + BROX_UDP_CHECKSUM;
    }
    const uint8_t *datagram = Packet + udp;
    const uint32_t length = BroxGet16(datagram + BROX_UDP_LENGTH);
    uint32_t sum = 0;
    if (Partial == 0) {
        sum += SumHostWords(datagram, 0, BROX_UDP_CHECKSUM);
        if (length > BROX_UDP_HEADER_LENGTH) {
            sum += SumNetworkWords(datagram, BROX_UDP_HEADER_LENGTH, length);
        }
    }
    sum += AddressSum(Packet + ip, version) + BROX_IP_PROTOCOL_UDP + length;
    uint16_t result = static_cast<uint16_t>(Fold(sum));
    if (Partial == 0) {
        result = static_cast<uint16_t>(~result);
    }
    return result == 0 ? 0xFFFF : result;
}
} // namespace

uint16_t _BroxComputeTcpChecksumIpv4(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                     uint32_t Mode, uint32_t TotalLength)
{
    return TcpChecksumOver(Node, Packet, Position, Mode, TotalLength, 4);
}

uint16_t _BroxComputeTcpChecksumIpv6(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                     uint32_t Mode, uint32_t TotalLength)
{
    return TcpChecksumOver(Node, Packet, Position, Mode, TotalLength, 6);
}

uint16_t _BroxComputeTcpChecksum(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                 uint32_t Mode, uint32_t TotalLength)
{
    switch (IpVersionAt(Packet + IpOffset(Node, Packet))) {
    case 4: return _BroxComputeTcpChecksumIpv4(Node, Packet, Position, Mode, TotalLength);
    case 6: return _BroxComputeTcpChecksumIpv6(Node, Packet, Position, Mode, TotalLength);
    default: return 0;
    }
}

uint16_t _BroxComputeUdpChecksumIpv4(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                     uint32_t Partial)
{
    return UdpChecksumOver(Node, Packet, Position, Partial, 4);
}

uint16_t _BroxComputeUdpChecksumIpv6(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                     uint32_t Partial)
{
    return UdpChecksumOver(Node, Packet, Position, Partial, 6);
}

uint16_t _BroxComputeUdpChecksum(const BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t *Position,
                                 uint32_t Partial)
{
    switch (IpVersionAt(Packet + IpOffset(Node, Packet))) {
    case 4: return _BroxComputeUdpChecksumIpv4(Node, Packet, Position, Partial);
    case 6: return _BroxComputeUdpChecksumIpv6(Node, Packet, Position, Partial);
    default: return 0;
    }
}

uint32_t _BroxComputeSctpChecksum(const BROX_ADAPTER_NODE *Node, uint8_t *Packet, uint32_t *Position,
                                  uint32_t TotalLength, uint32_t Enabled)
{
    return _BroxComputeSctpChecksumOver(Node, Packet, Position, TotalLength, Enabled,
                                        _BroxGetPacketHeaderCount(BroxListOf(Node)));
}

uint32_t _BroxComputeSctpChecksumOver(const BROX_ADAPTER_NODE *Node, uint8_t *Packet, uint32_t *Position,
                                      uint32_t TotalLength, uint32_t Enabled, uint32_t Records)
{
    if (Enabled == 0 || Position == nullptr) {
        return 0;
    }
    const uint32_t ip = IpOffset(Node, Packet);
    const uint32_t version = IpVersionAt(Packet + ip);
    const uint32_t sctp = L4Offset(Node, Packet, version == 6 ? 6 : 4);
    *Position = sctp + BROX_SCTP_CHECKSUM;
    std::memset(Packet + *Position, 0, 4);
    // The CRC is taken over the bytes as transmitted.
    _BroxConvertRecordsDirected(Node, 0, Records, Packet, true);
    const uint32_t crc = TotalLength > sctp ? _BroxCrc32c(Packet + sctp, TotalLength - sctp) : 0;
    _BroxConvertRecordsDirected(Node, 0, Records, Packet, false);
    // Byte-reversed, stored as a host word and converted with the header,
    // the CRC stands least significant byte first, as SCTP carries it.
    return crc;
}

namespace {
constexpr uint32_t kL4HostBytes = 8;      // ports, length or sequence: host words
constexpr uint32_t kL4PositionOffset = 3;
} // namespace

uint16_t _BroxComputeIpv4L4ChecksumWithoutPseudoHeader(const uint8_t *Packet, uint32_t Length, uint32_t *Position)
{
    const uint32_t ip = _BroxGetL2HeaderLength(Packet, Length);
    uint32_t kind = 0;
    const uint32_t l4 = _BroxFindL4HeaderIpv4(nullptr, Packet, Length, &kind);
    if (ip == 0 || l4 <= ip || Length - ip < BROX_IPV4_BASE_LENGTH) {
        return 0;
    }
    const uint32_t end = ip + BroxGet16(Packet + ip + BROX_IPV4_TOTAL_LENGTH);
    if (end > Length || end < l4) {
        return 0;
    }
    if (Position != nullptr) {
        *Position = l4 + kL4PositionOffset;
    }
    const uint32_t hostEnd = end - l4 < kL4HostBytes ? end : l4 + kL4HostBytes;
    const uint32_t sum = SumHostWords(Packet, l4, hostEnd) + SumNetworkWords(Packet, hostEnd, end);
    return static_cast<uint16_t>(~Fold(sum));
}

uint16_t _BroxComputeL4ChecksumWithoutPseudoHeader(const uint8_t *Packet, uint32_t Length, uint32_t *Position)
{
    return _BroxGetIpVersion(Packet, Length, true) == 4
               ? _BroxComputeIpv4L4ChecksumWithoutPseudoHeader(Packet, Length, Position)
               : 0;
}

uint16_t _BroxComputeWireIpv4HeaderChecksum(const uint8_t *Ip)
{
    const uint32_t length = (Ip[0] & 0x0Fu) * 4u;
    uint32_t sum = SumNetworkWords(Ip, 0, length);
    if (length >= BROX_IPV4_CHECKSUM + 2) {
        sum -= BroxGetBe16(Ip + BROX_IPV4_CHECKSUM);
    }
    return static_cast<uint16_t>(~Fold(sum));
}
