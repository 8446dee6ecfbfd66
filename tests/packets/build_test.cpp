// Building frames from header lists, checked byte for byte where the
// builder fixes the bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "broxpacket_i.h"
#include "packet_fixture.h"
#include "wire_check.h"

namespace {
constexpr uint32_t kBuffer = 4096;

std::vector<uint8_t> Build(PacketNode &Node, BROX_TXRX_PARAMETERS &Parameters)
{
    std::vector<uint8_t> buffer(kBuffer, 0xEE);
    const uint32_t length = BroxBuildPacketFromHeaders(Node.get(), &Parameters, nullptr, 0, buffer.data());
    buffer.resize(length);
    return buffer;
}

void AddTcpIpv4Ethernet(PacketNode &Node)
{
    BroxAddPacketHeader(Node.get(), BROX_PACKET_TCP);
    BroxAddPacketHeader(Node.get(), BROX_PACKET_IPV4);
    BroxAddPacketHeader(Node.get(), BROX_PACKET_ETHERNET);
}

// SCTP with one DATA chunk over IPv4 over Ethernet II.
void AddSctpIpv4Ethernet(PacketNode &Node, const BROX_TXRX_PARAMETERS &Parameters)
{
    BroxAddPacketHeader(Node.get(), BROX_PACKET_SCTP);
    BroxAddSctpChunk(Node.get(), &Parameters, 7, 0, nullptr, 0);
    BroxAddPacketHeader(Node.get(), BROX_PACKET_IPV4);
    BroxAddPacketHeader(Node.get(), BROX_PACKET_ETHERNET);
}

TEST(PacketBuild, TcpOverIpv4OverEthernetByteForByte)
{
    PacketNode node;
    AddTcpIpv4Ethernet(node);
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 100);
    const auto frame = Build(node, parameters);
    ASSERT_EQ(100u, frame.size());
    EXPECT_EQ("FF FF FF FF FF FF 00 1B 21 0A 0B 0C 08 00", Hex(frame.data(), 14));
    EXPECT_EQ("45 00 00 56 00 00 00 00 FF 06", Hex(frame.data() + 14, 10));
    EXPECT_EQ("C0 A8 00 01 FF FF FF FF", Hex(frame.data() + 26, 8));
    EXPECT_EQ("03 FD 03 FE 00 00 00 00 00 00 00 00 50 00 FF FF", Hex(frame.data() + 34, 16));
    EXPECT_EQ("00 00", Hex(frame.data() + 52, 2));
    for (uint32_t k = 0; k < 46; k++) {
        ASSERT_EQ(k, frame[54 + k]) << "payload byte " << k;
    }
    EXPECT_TRUE(Ipv4HeaderVerifies(frame.data() + 14));
    EXPECT_TRUE(Ipv4L4Verifies(frame.data() + 14, 6));
    EXPECT_EQ(2u, node.list()->PacketCounter);
    // The list can be built again into the same bytes.
    EXPECT_EQ(frame, Build(node, parameters));
}

TEST(PacketBuild, ShortFrameIsPaddedToTheMinimum)
{
    PacketNode node;
    AddTcpIpv4Ethernet(node);
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 40);
    const auto frame = Build(node, parameters);
    ASSERT_EQ(64u, frame.size());
    EXPECT_EQ(50u, (frame[16] << 8) | frame[17]);
    EXPECT_TRUE(Ipv4L4Verifies(frame.data() + 14, 6));
}

TEST(PacketBuild, AppendedCrcIsTheFrameCheckSequence)
{
    PacketNode node;
    AddTcpIpv4Ethernet(node);
    BroxFeatures<BROX_ETHERNET_FEATURES>(&node.list()->Headers[2])->AppendCrc = 1;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 80);
    std::vector<uint8_t> buffer(kBuffer, 0);
    ASSERT_EQ(80u, BroxBuildPacketFromHeaders(node.get(), &parameters, nullptr, 0, buffer.data()));
    const uint32_t fcs = buffer[80] | (buffer[81] << 8) | (buffer[82] << 16) | (static_cast<uint32_t>(buffer[83]) << 24);
    EXPECT_EQ(_BroxCrc32(buffer.data(), 80), fcs);
    // A frame followed by its FCS leaves the CRC-32 residue.
    EXPECT_EQ(0x2144DF1Cu, _BroxCrc32(buffer.data(), 84));
}

TEST(PacketBuild, EthernetTypeChecks)
{
    PacketNode alone;
    BroxAddPacketHeader(alone.get(), BROX_PACKET_ETHERNET);
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 60);
    const auto frame = Build(alone, parameters);
    ASSERT_EQ(64u, frame.size());
    EXPECT_EQ("88 88", Hex(frame.data() + 12, 2));
    // With an inner header that is not IP or PTP the EtherType is 0x8888,
    // which only a lone Ethernet header may carry.
    PacketNode two;
    BroxAddPacketHeader(two.get(), BROX_PACKET_VXLAN);
    BroxAddPacketHeader(two.get(), BROX_PACKET_ETHERNET);
    EXPECT_TRUE(Build(two, parameters).empty());
    EXPECT_EQ(2u, two.list()->PacketCounter);  // a failed build still counts
}

TEST(PacketBuild, RawHeadersAreWrittenAsTheyStand)
{
    PacketNode node;
    BroxAddPacketHeader(node.get(), BROX_PACKET_IPV4);
    BroxAddPacketHeader(node.get(), BROX_PACKET_ETHERNET);
    BroxPut16(node.list()->Headers[0].Image + BROX_IPV4_CHECKSUM, 0x1234);
    BroxFeatures<BROX_CHECKSUM_FEATURES>(&node.list()->Headers[0])->ComputeChecksum = 0;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 60);
    EXPECT_TRUE(Build(node, parameters).empty());  // checked: the checksum field must be 0
    node.list()->RawHeaders = 1;
    const auto frame = Build(node, parameters);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ("12 34", Hex(frame.data() + 24, 2));
}

TEST(PacketBuild, SctpChunksGoOutOnce)
{
    PacketNode node;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_SCTP, 0, 100);
    AddSctpIpv4Ethernet(node, parameters);
    const auto first = Build(node, parameters);
    ASSERT_EQ(14u + 20u + 12u + 56u, first.size());
    EXPECT_EQ(0x00, first[46]);  // DATA chunk
    // The CRC-32C over the SCTP packet with a zero checksum field, least
    // significant byte first.
    std::vector<uint8_t> sctp(first.begin() + 34, first.end());
    const uint8_t stored[4] = {sctp[8], sctp[9], sctp[10], sctp[11]};
    std::memset(sctp.data() + 8, 0, 4);
    const uint32_t crc = __builtin_bswap32(_BroxCrc32c(sctp.data(), static_cast<uint32_t>(sctp.size())));
    EXPECT_EQ(crc, stored[0] | (stored[1] << 8) | (stored[2] << 16) | (static_cast<uint32_t>(stored[3]) << 24));
    const auto second = Build(node, parameters);
    EXPECT_EQ(14u + 20u + 12u, second.size());
}

TEST(PacketBuild, ARefusedHeaderFailsAnSctpBuildToo)
{
    PacketNode node;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_SCTP, 0, 100);
    AddSctpIpv4Ethernet(node, parameters);
    // A protocol that does not match the SCTP header inside: the IPv4
    // emitter refuses the header, and no frame is reported.
    uint8_t *image = node.list()->Headers[1].Image;
    BroxPut16(image + BROX_IPV4_TTL_PROTOCOL, static_cast<uint16_t>((255 << 8) | BROX_IP_PROTOCOL_UDP));
    EXPECT_TRUE(Build(node, parameters).empty());
}

TEST(PacketBuild, ByteOrderConversionRestoresHostOrderWhenAppliedTwice)
{
    PacketNode node;
    AddTcpIpv4Ethernet(node);
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 100);
    auto frame = Build(node, parameters);
    const auto wire = frame;
    ASSERT_EQ(0u, _BroxConvertPacketByteOrderBack(node.get(), 3, frame.data()));
    EXPECT_EQ(0x0800u, BroxGet16(frame.data() + 12));
    EXPECT_EQ(86u, BroxGet16(frame.data() + 16));
    ASSERT_EQ(0u, _BroxConvertPacketByteOrder(node.get(), 3, frame.data()));
    EXPECT_EQ(wire, frame);
    EXPECT_EQ(1u, _BroxConvertPacketByteOrder(node.get(), 0, frame.data()));
    EXPECT_EQ(1u, _BroxConvertPacketByteOrder(node.get(), 9, frame.data()));
}

TEST(PacketBuild, AutoSequenceAdvancesTheListSequenceNumber)
{
    PacketNode node;
    AddTcpIpv4Ethernet(node);
    node.list()->TcpSequenceNumber = 1000;
    BroxPut32(node.list()->Headers[0].Image + BROX_TCP_SEQUENCE, 1000);
    BroxFeatures<BROX_TCP_FEATURES>(&node.list()->Headers[0])->AutoSequence = 1;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 100);
    ASSERT_EQ(100u, Build(node, parameters).size());
    EXPECT_EQ(1046u, node.list()->TcpSequenceNumber);
}
} // namespace

namespace {
TEST(PacketBuild, FcoeFrameWithPayloadByteForByte)
{
    PacketNode node;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_FCOE_128, 0, 142);
    std::vector<uint8_t> frame(kBuffer, 0xEE);
    frame.resize(BroxBuildTestPacket(node.get(), &parameters, nullptr, 0, nullptr, frame.data()));
    // 14 payload bytes behind the 120-byte frame header, 2 bytes of padding.
    ASSERT_EQ(144u, frame.size());
    EXPECT_EQ("81 00 00 01 89 06", Hex(frame.data() + 12, 6));
    EXPECT_EQ(14, frame[31]);
    EXPECT_EQ("06 00 00 22 00 00 00 11 00 29 00 00 FF 03 00 00 02 50 03 50", Hex(frame.data() + 32, 20));
    for (uint32_t k = 0; k < 14; k++) {
        ASSERT_EQ(k, frame[120 + k]) << "payload byte " << k;
    }
    EXPECT_EQ("00 00", Hex(frame.data() + 134, 2));
    const uint32_t crc = _BroxCrc32(frame.data() + 32, 104);
    EXPECT_EQ(crc, frame[136] | (frame[137] << 8) | (frame[138] << 16) | (static_cast<uint32_t>(frame[139]) << 24));
    EXPECT_EQ("42 00 00 00", Hex(frame.data() + 140, 4));
    EXPECT_EQ(2u, node.list()->PacketCounter);  // once per FCoE packet
}
} // namespace

namespace {
TEST(PacketBuild, PacketContextDescribesTheHeaders)
{
    PacketNode node;
    AddTcpIpv4Ethernet(node);
    BroxFeatures<BROX_TCP_FEATURES>(&node.list()->Headers[0])->Mss = 1000;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 100);
    ASSERT_EQ(100u, Build(node, parameters).size());
    KEP_PACKET_CONTEXT context{};
    // No adapter behind the node: the access layer refuses the record, which
    // is filled all the same.
    EXPECT_NE(0u, _BroxUpdatePacketContext(node.get(), &context, 100, 3));
    EXPECT_EQ(KEP_PACKET_CONTEXT_ETHERNET | KEP_PACKET_CONTEXT_IPV4 | KEP_PACKET_CONTEXT_TCP, +context.Flags);
    EXPECT_EQ(14u, +context.MacHeaderLength);
    EXPECT_EQ(20u, +context.IpHeaderLength);
    EXPECT_EQ(1u, +context.IpVersionMark);
    EXPECT_EQ(20u, +context.L4HeaderLength);
    EXPECT_EQ(1u, +context.L4Kind);
    EXPECT_EQ(34u, +context.L4Offset);
    EXPECT_EQ(50u, +context.TcpChecksumOffset);
    EXPECT_EQ(1000u, +context.MaximumSegmentSize);
    EXPECT_EQ(46u, +context.PayloadLength);
    EXPECT_EQ(10u, +context.Constant);
    EXPECT_EQ(20u, +context.OuterIpv4HeaderLength);
    // A VXLAN header as the outermost record ends the walk.
    PacketNode vxlan;
    BroxAddPacketHeader(vxlan.get(), BROX_PACKET_VXLAN);
    KEP_PACKET_CONTEXT other{};
    EXPECT_EQ(1u, _BroxUpdatePacketContext(vxlan.get(), &other, 64, 1));
    EXPECT_EQ(0u, +other.Flags);
}
} // namespace
