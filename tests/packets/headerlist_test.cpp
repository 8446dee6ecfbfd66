// The header list, default header contents, IPv6 extension headers and
// SCTP chunks.
#include <gtest/gtest.h>

#include <cstring>

#include "broxpacket_i.h"
#include "packet_fixture.h"

namespace {
TEST(PacketHeaderList, EightHeadersFitAndTheNinthIsRefused)
{
    PacketNode node;
    EXPECT_EQ(0u, _BroxGetPacketHeaderCount(node.list()));
    for (int i = 0; i < 8; i++) {
        ASSERT_NE(nullptr, BroxAddPacketHeader(node.get(), BROX_PACKET_VXLAN));
    }
    EXPECT_EQ(8u, _BroxGetPacketHeaderCount(node.list()));
    EXPECT_EQ(nullptr, BroxAddPacketHeader(node.get(), BROX_PACKET_TCP));
    node.list()->PacketCounter = 5;
    node.list()->TcpSequenceNumber = 9;
    EXPECT_EQ(0u, BroxClearPacketHeaders(node.get()));
    EXPECT_EQ(0u, _BroxGetPacketHeaderCount(node.list()));
    EXPECT_EQ(5u, node.list()->PacketCounter);
    EXPECT_EQ(9u, node.list()->TcpSequenceNumber);
    EXPECT_EQ(1u, BroxClearPacketHeaders(nullptr));
    // A type without defaults is not added.
    BROX_PACKET_HEADER *record = BroxAddPacketHeader(node.get(), BROX_PACKET_LLC);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0u, record->Type);
    EXPECT_EQ(0u, _BroxGetPacketHeaderCount(node.list()));
}

TEST(PacketHeaderList, InnerHeadersSetTypesAndProtocols)
{
    PacketNode node;
    BroxAddPacketHeader(node.get(), BROX_PACKET_TCP);
    BroxAddPacketHeader(node.get(), BROX_PACKET_IPV4);
    BroxAddPacketHeader(node.get(), BROX_PACKET_ETHERNET);
    const auto &h = node.list()->Headers;
    EXPECT_EQ(36u, h[0].Type);
    EXPECT_EQ(31u, h[1].Type);
    EXPECT_EQ(3u, h[2].Type);
    EXPECT_EQ(6u, h[1].Image[BROX_IPV4_TTL_PROTOCOL]);  // protocol, the low byte of the host word
    EXPECT_EQ(0x0800u, BroxGet16(h[2].Image + BROX_MAC_TYPE));
    PacketNode alone;
    BroxAddPacketHeader(alone.get(), BROX_PACKET_ETHERNET);
    EXPECT_EQ(0x8888u, BroxGet16(alone.list()->Headers[0].Image + BROX_MAC_TYPE));
    PacketNode ipv6;
    BroxAddPacketHeader(ipv6.get(), BROX_PACKET_IPV6);
    EXPECT_EQ(59u, ipv6.list()->Headers[0].Image[BROX_IPV6_NEXT_HEADER]);
}

TEST(PacketHeaderList, PortsFollowTheInnerHeader)
{
    struct Case {
        uint32_t Inner;
        uint32_t Type;
        uint16_t Source;
        uint16_t Destination;
    };
    for (Case c : {Case{0, BROX_PACKET_TCP, 1021, 1022}, {0, BROX_PACKET_UDP, 1021, 1022},
                   {0, BROX_PACKET_SCTP, 1022, 1021}, {BROX_PACKET_VXLAN, BROX_PACKET_UDP, 1021, 1023}}) {
        PacketNode node;
        if (c.Inner != 0) {
            BroxAddPacketHeader(node.get(), c.Inner);
        }
        BROX_PACKET_HEADER *record = BroxAddPacketHeader(node.get(), c.Type);
        EXPECT_EQ(c.Source, BroxGet16(record->Image)) << c.Type;
        EXPECT_EQ(c.Destination, BroxGet16(record->Image + 2)) << c.Type;
    }
    PacketNode nvgre;
    BroxAddPacketHeader(nvgre.get(), BROX_PACKET_NVGRE);
    EXPECT_EQ(47u, BroxAddPacketHeader(nvgre.get(), BROX_PACKET_IPV4)->Image[BROX_IPV4_TTL_PROTOCOL]);
}

TEST(PacketHeaderList, LengthRules)
{
    PacketNode ipv4Outside;
    BroxAddPacketHeader(ipv4Outside.get(), BROX_PACKET_AH);
    BroxAddPacketHeader(ipv4Outside.get(), BROX_PACKET_IPV4);
    uint32_t total = 0;
    EXPECT_EQ(0u, _BroxSetStandardHeaderLengths(ipv4Outside.get(), &total));
    EXPECT_EQ(36u, ipv4Outside.list()->Headers[0].Length);
    EXPECT_EQ(56u, total);
    PacketNode ipv6Outside;
    BroxAddPacketHeader(ipv6Outside.get(), BROX_PACKET_AH);
    BroxAddPacketHeader(ipv6Outside.get(), BROX_PACKET_IPV6);
    total = 0;
    EXPECT_EQ(0u, _BroxSetStandardHeaderLengths(ipv6Outside.get(), &total));
    EXPECT_EQ(40u, ipv6Outside.list()->Headers[0].Length);
    PacketNode raw;
    BroxAddPacketHeader(raw.get(), BROX_PACKET_ESP);
    raw.list()->RawHeaders = 1;
    total = 0;
    EXPECT_EQ(0u, _BroxSumHeaderLengths(raw.get(), &total));
    EXPECT_EQ(22u, total);
    // The LLC header is refused by the standard rule, its length still counted.
    PacketNode llc;
    _BroxBuildDefaultHeader(llc.get(), &llc.list()->Headers[0], BROX_PACKET_LLC, 0);
    total = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _BroxSetStandardHeaderLengths(llc.get(), &total));
    EXPECT_EQ(17u, total);
    // Options: "abc" + zero = 4 bytes, "abcd" + zero padded to 8.
    PacketNode options;
    BROX_PACKET_HEADER *tcp = BroxAddPacketHeader(options.get(), BROX_PACKET_TCP);
    std::memcpy(tcp->Image + 20, "abcd", 4);
    total = 0;
    EXPECT_EQ(0u, _BroxSetStandardHeaderLengths(options.get(), &total));
    EXPECT_EQ(28u, tcp->Length);
    PacketNode empty;
    EXPECT_EQ(54u, _BroxGetDefaultPacketLength(empty.get(), BROX_PACKET_IPV4_TCP));
    EXPECT_EQ(112u, _BroxGetDefaultPacketLength(empty.get(), BROX_PACKET_VXLAN_TCP));
    EXPECT_EQ(0u, _BroxGetDefaultPacketLength(empty.get(), BROX_PACKET_CUSTOM));
}

TEST(PacketHeaderList, RpcHeaderLengths)
{
    PacketNode udp;
    BROX_PACKET_HEADER *call = BroxAddPacketHeader(udp.get(), BROX_PACKET_RPC_CALL);
    BroxAddPacketHeader(udp.get(), BROX_PACKET_UDP);
    EXPECT_EQ(52u, call->Length);
    BroxPut32(call->Image + 20, 5);  // a credential of 5 bytes
    uint32_t total = 0;
    EXPECT_EQ(0u, _BroxSetStandardHeaderLengths(udp.get(), &total));
    EXPECT_EQ(58u, call->Length);
    PacketNode tcp;
    BROX_PACKET_HEADER *reply = BroxAddPacketHeader(tcp.get(), BROX_PACKET_RPC_REPLY);
    BroxAddPacketHeader(tcp.get(), BROX_PACKET_TCP);
    EXPECT_EQ(32u, reply->Length);
    total = 0;
    EXPECT_EQ(0u, _BroxSetStandardHeaderLengths(tcp.get(), &total));
    EXPECT_EQ(36u, reply->Length);
    EXPECT_EQ(56u, total);
}

TEST(PacketHeaderList, IcmpEchoDefaultsAreNotOfferedByTheAdd)
{
    PacketNode node;
    node.list()->TcpSequenceNumber = 0x12345;
    EXPECT_EQ(0u, BroxAddPacketHeader(node.get(), BROX_PACKET_ICMP)->Type);
    BROX_PACKET_HEADER *icmp = &node.list()->Headers[0];
    ASSERT_TRUE(_BroxBuildDefaultHeader(node.get(), icmp, BROX_PACKET_ICMP, 0));
    EXPECT_EQ(8u, icmp->Length);
    uint8_t wire[8];
    std::memcpy(wire, icmp->Image, 8);
    ASSERT_TRUE(_BroxConvertHeaderByType(icmp, wire));
    // Echo request, code 0, checksum 0, identifier 0, the sequence's low
    // 16 bits low byte first.
    EXPECT_EQ((std::vector<uint8_t>{8, 0, 0, 0, 0, 0, 0x45, 0x23}), std::vector<uint8_t>(wire, wire + 8));
}

TEST(PacketHeaderList, DefaultPtpHeaderBytes)
{
    PacketNode node;
    BROX_PACKET_HEADER *ptp = BroxAddPacketHeader(node.get(), BROX_PACKET_PTP);
    const uint8_t clock[8] = {0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    EXPECT_EQ(0, std::memcmp(ptp->Image + 20, clock, 8));
    EXPECT_EQ(0x0140u, BroxGet16(ptp->Image + 28));
    EXPECT_EQ(0xCD, ptp->Image[30]);
    EXPECT_EQ(0xAB, ptp->Image[31]);
    PacketNode sync;
    BROX_PACKET_HEADER *message = BroxAddPtpHeader(sync.get(), 0x0B, 0x1234);
    EXPECT_EQ(0x0B, message->Image[0]);
    EXPECT_EQ(0x34, message->Image[30]);
    EXPECT_EQ(0x12, message->Image[31]);
}

TEST(PacketIpv6Extensions, PaddingAndChainOrder)
{
    struct Case {
        uint8_t Length;
        uint32_t Size;
        std::vector<uint8_t> Padding;
    };
    for (const Case &c : {Case{6, 8, {}}, Case{5, 8, {0x00}}, Case{2, 8, {0x01, 0x02, 0x00, 0x00}}}) {
        PacketNode node;
        BROX_PACKET_HEADER *ipv6 = BroxAddPacketHeader(node.get(), BROX_PACKET_IPV6);
        const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
        BroxAddIpv6ExtensionHeader(ipv6, c.Length, data, 0);
        const BROX_IPV6_FEATURES *features = BroxFeatures<BROX_IPV6_FEATURES>(ipv6);
        EXPECT_EQ(c.Size, features->ExtensionLength);
        EXPECT_EQ(40u + c.Size, ipv6->Length);
        EXPECT_EQ(std::vector<uint8_t>(features->Extensions + 2 + c.Length, features->Extensions + c.Size), c.Padding);
    }
    PacketNode node;
    BROX_PACKET_HEADER *ipv6 = BroxAddPacketHeader(node.get(), BROX_PACKET_IPV6);
    ipv6->Image[BROX_IPV6_NEXT_HEADER] = 6;
    BroxAddIpv6ExtensionHeader(ipv6, 6, nullptr, 0);
    BroxAddIpv6ExtensionHeader(ipv6, 6, nullptr, 2);
    const BROX_IPV6_FEATURES *features = BroxFeatures<BROX_IPV6_FEATURES>(ipv6);
    EXPECT_EQ(0, ipv6->Image[BROX_IPV6_NEXT_HEADER]);
    EXPECT_EQ(43, features->Extensions[0]);
    EXPECT_EQ(6, features->Extensions[8]);
    EXPECT_EQ(2u, features->ExtensionCount);
}

TEST(PacketSctpChunks, ChunkLayoutsAndLengths)
{
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_SCTP, 0, 100);
    PacketNode node;
    BroxAddSctpChunk(node.get(), &parameters, 7, 0, nullptr, 0);  // no SCTP header: nothing
    BROX_PACKET_HEADER *sctp = BroxAddPacketHeader(node.get(), BROX_PACKET_SCTP);
    BroxAddSctpChunk(node.get(), &parameters, 7, 0, nullptr, 0);
    BROX_SCTP_FEATURES *features = BroxFeatures<BROX_SCTP_FEATURES>(sctp);
    EXPECT_EQ(16u + 38u + 2u, features->TotalChunkLength);  // 38 data bytes, padded
    EXPECT_EQ(56u, BroxGet16(features->Chunks + 2));
    EXPECT_EQ(7, features->Chunks[1]);
    EXPECT_EQ(0x00, features->Chunks[16]);
    EXPECT_EQ(0x25, features->Chunks[16 + 37]);
    parameters.GenerateRandomPacketSize = 1;
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    const uint32_t before = features->TotalChunkLength;
    BroxAddSctpChunk(node.get(), &parameters, 0, 0, five, 5);
    EXPECT_EQ(24u, BroxGet16(features->Chunks + before + 2));
    EXPECT_EQ(before + 24u, features->TotalChunkLength);
    BroxAddSctpChunk(node.get(), &parameters, 0, 10, five, 5);
    EXPECT_EQ(9u, BroxGet16(features->Chunks + before + 24 + 2));
    EXPECT_EQ(before + 24u + 12u, features->TotalChunkLength);
    EXPECT_EQ(3u, features->ChunkCount);
    EXPECT_EQ(12u + features->TotalChunkLength, sctp->Length);
    PacketNode small;
    BROX_TXRX_PARAMETERS sixty = MakeParameters(BROX_PACKET_IPV4_SCTP, 0, 60);
    BROX_PACKET_HEADER *two = BroxAddPacketHeader(small.get(), BROX_PACKET_SCTP);
    BroxAddSctpChunk(small.get(), &sixty, 7, 0, nullptr, 0);
    EXPECT_EQ(16u + 2u + 2u, BroxFeatures<BROX_SCTP_FEATURES>(two)->TotalChunkLength);
}
} // namespace
