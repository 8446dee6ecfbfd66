// CRC-32, CRC-32C and the Internet checksums against published values.
#include <gtest/gtest.h>

#include <cstring>

#include "broxpacket.h"

namespace {
const uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(PacketCrc, Crc32MatchesTheStandardCheckValue)
{
    EXPECT_EQ(0xCBF43926u, _BroxCrc32(kCheck, sizeof(kCheck)));
    EXPECT_EQ(0u, _BroxCrc32(kCheck, 0));
}

TEST(PacketCrc, Crc32cIsTheCastagnoliCheckValueWithItsBytesReversed)
{
    EXPECT_EQ(__builtin_bswap32(0xE3069283u), _BroxCrc32c(kCheck, sizeof(kCheck)));
}

TEST(PacketCrc, TablesFollowTheReflectedRule)
{
    EXPECT_EQ(0u, _BroxCrc32Table()[0]);
    EXPECT_EQ(0x77073096u, _BroxCrc32Table()[1]);
    EXPECT_EQ(0xEDB88320u, _BroxCrc32Table()[128]);
    EXPECT_EQ(0x82F63B78u, _BroxCrc32cTable()[128]);
    // The update routine continues a CRC over a split buffer.
    uint32_t crc = _BroxCrc32Update(_BroxCrc32Table(), 0xFFFFFFFFu, kCheck, 4);
    crc = _BroxCrc32Update(_BroxCrc32Table(), crc, kCheck + 4, 5);
    EXPECT_EQ(0xCBF43926u, ~crc);
}

// A host-order Ethernet II + IPv4 packet with the header fields given.
std::vector<uint8_t> HostIpv4Packet(const uint8_t *WireIp, uint32_t IpLength)
{
    std::vector<uint8_t> packet(14 + IpLength, 0);
    const uint16_t type = 0x0800;
    std::memcpy(packet.data() + 12, &type, 2);
    std::memcpy(packet.data() + 14, WireIp, IpLength);
    // The 20-byte base header in host order: words swapped, addresses as u32.
    uint8_t *ip = packet.data() + 14;
    for (uint32_t at = 0; at < 12; at += 2) {
        std::swap(ip[at], ip[at + 1]);
    }
    for (uint32_t at = 12; at < 20; at += 4) {
        std::swap(ip[at], ip[at + 3]);
        std::swap(ip[at + 1], ip[at + 2]);
    }
    return packet;
}

TEST(PacketChecksum, Ipv4HeaderChecksumOfAKnownHeader)
{
    // A header whose checksum is 0xB861 (the well-known example).
    const uint8_t ip[20] = {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
                            0x00, 0x00, 0xC0, 0xA8, 0x00, 0x01, 0xC0, 0xA8, 0x00, 0xC7};
    auto packet = HostIpv4Packet(ip, sizeof(ip));
    uint32_t position = 0;
    EXPECT_EQ(0xB861u, _BroxComputeIpv4HeaderChecksum(nullptr, packet.data(), &position));
    EXPECT_EQ(24u, position);
}

TEST(PacketChecksum, Ipv4HeaderWithIhl6SumsTwentyFourBytes)
{
    uint8_t ip[24] = {0x46, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x06, 0x00, 0x00,
                      0x0A, 0x00, 0x00, 0x01, 0x0A, 0x00, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04};
    auto packet = HostIpv4Packet(ip, sizeof(ip));
    uint32_t position = 0;
    const uint16_t withOption = _BroxComputeIpv4HeaderChecksum(nullptr, packet.data(), &position);
    packet[14 + 20] = 0;  // change the option: the sum changes
    EXPECT_NE(withOption, _BroxComputeIpv4HeaderChecksum(nullptr, packet.data(), &position));
    // The RFC 1071 sum of the wire words, complemented.
    uint32_t sum = 0;
    for (uint32_t at = 0; at < 24; at += 2) {
        sum += (ip[at] << 8) | ip[at + 1];
    }
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    EXPECT_EQ(static_cast<uint16_t>(~sum), withOption);
}

TEST(PacketChecksum, Rfc1071ExampleSum)
{
    // RFC 1071 section 3: the words 0001 f203 f4f5 f6f7 sum to ddf2; a UDP
    // datagram carrying them as data checks the folding.
    const uint8_t data[8] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    uint8_t ip[20] = {0x45, 0, 0, 36, 0, 0, 0, 0, 0xFF, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto packet = HostIpv4Packet(ip, sizeof(ip));
    packet.resize(packet.size() + 16, 0);
    uint8_t *udp = packet.data() + 34;
    const uint16_t length = 16;
    std::memcpy(udp + 4, &length, 2);  // host order
    std::memcpy(udp + 8, data, sizeof(data));
    uint32_t position = 0;
    // Ports 0, addresses 0: sum = 0xDDF2 + length (16) + 17 + length (16).
    uint32_t expected = 0xDDF2u + 16 + 17 + 16;
    while (expected >> 16) {
        expected = (expected & 0xFFFF) + (expected >> 16);
    }
    EXPECT_EQ(static_cast<uint16_t>(~expected), _BroxComputeUdpChecksum(nullptr, packet.data(), &position, 0));
    EXPECT_EQ(34u + 6u, position);
    // The pseudo-header sum alone, not complemented.
    EXPECT_EQ(16u + 17u + 16u - 16u, _BroxComputeUdpChecksum(nullptr, packet.data(), &position, 1));
}

TEST(PacketChecksum, UdpChecksumOfZeroIsSentAsAllOnes)
{
    // Data that makes the full sum 0xFFFF, whose complement 0 becomes 0xFFFF.
    uint8_t ip[20] = {0x45, 0, 0, 30, 0, 0, 0, 0, 0xFF, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto packet = HostIpv4Packet(ip, sizeof(ip));
    packet.resize(packet.size() + 10, 0);
    uint8_t *udp = packet.data() + 34;
    const uint16_t length = 10;
    std::memcpy(udp + 4, &length, 2);
    const uint16_t fill = static_cast<uint16_t>(0xFFFF - (10 + 17 + 10));
    udp[8] = static_cast<uint8_t>(fill >> 8);
    udp[9] = static_cast<uint8_t>(fill);
    uint32_t position = 0;
    EXPECT_EQ(0xFFFFu, _BroxComputeUdpChecksum(nullptr, packet.data(), &position, 0));
}

TEST(PacketChecksum, TcpMode2IsTheAddressesAndProtocolOnly)
{
    uint8_t ip[20] = {0x45, 0, 0, 40, 0, 0, 0, 0, 0xFF, 6, 0, 0, 0xC0, 0xA8, 0x00, 0x01, 0x0A, 0x00, 0x00, 0x02};
    auto packet = HostIpv4Packet(ip, sizeof(ip));
    packet.resize(packet.size() + 20, 0);
    uint32_t position = 0;
    const uint32_t sum = 0xC0A8 + 0x0001 + 0x0A00 + 0x0002 + 6;
    EXPECT_EQ(sum, _BroxComputeTcpChecksum(nullptr, packet.data(), &position, 2, 54));
    EXPECT_EQ(sum + 20, _BroxComputeTcpChecksum(nullptr, packet.data(), &position, 1, 54));
    EXPECT_EQ(34u + 16u, position);
}
} // namespace
