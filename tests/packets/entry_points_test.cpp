// The emitters of the LLC and ICMP headers, the layer-4 checksum without a
// pseudo-header and the payload-offset walks of received frames, each
// called on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "broxpacket_i.h"
#include "packet_fixture.h"
#include "wire_check.h"

namespace {
constexpr uint32_t kBuffer = 4096;
constexpr KEP_STATUS kFailed = BROX_STATUS_PACKET_VALIDATION_FAILED;

std::vector<uint8_t> BuildList(PacketNode &Node, std::initializer_list<uint32_t> Types, uint32_t Size)
{
    for (uint32_t type : Types) {
        BroxAddPacketHeader(Node.get(), type);
    }
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, Size);
    std::vector<uint8_t> frame(kBuffer, 0);
    frame.resize(BroxBuildPacketFromHeaders(Node.get(), &parameters, nullptr, 0, frame.data()));
    return frame;
}

TEST(PacketEmitters, LlcHeaderChecksItsLengthFieldUnlessRaw)
{
    PacketNode node;
    BROX_PACKET_HEADER record{};
    ASSERT_TRUE(_BroxBuildDefaultHeader(node.get(), &record, BROX_PACKET_LLC, 0));
    struct Row {
        uint16_t LengthField;
        bool Raw;
        KEP_STATUS Status;
    };
    for (const Row &row : {Row{1497, false, KEP_SUCCESS}, Row{1498, false, KEP_INVALID_PARAMETER},
                           Row{1498, true, KEP_SUCCESS}}) {
        BroxPut16(record.Image + BROX_MAC_TYPE, row.LengthField);
        std::vector<uint8_t> buffer(64, 0xEE);
        EXPECT_EQ(row.Status, _BroxEmitLlcHeader(&record, buffer.data(), 4, row.Raw)) << row.LengthField;
        if (row.Status == KEP_SUCCESS) {
            // 17 bytes at the position: the addresses, the (host-order) length, AA AA 03.
            EXPECT_EQ("EE FF FF FF FF FF FF 00 1B 21 0A 0B 0C", Hex(buffer.data() + 3, 13));
            EXPECT_EQ("AA AA 03 EE", Hex(buffer.data() + 4 + 14, 4));
        } else {
            EXPECT_EQ(std::vector<uint8_t>(64, 0xEE), buffer) << "nothing written";
        }
    }
}

TEST(PacketEmitters, IcmpHeaderWantsAnEchoRequestInsideIpv4)
{
    struct Row {
        const char *Name;
        uint32_t Outside;  // the header added outside the ICMP header, 0 for none
        std::function<void(BROX_PACKET_HEADER &)> Change;
        bool Raw;
        KEP_STATUS Status;
    };
    const Row rows[] = {
        {"echo in IPv4", BROX_PACKET_IPV4, nullptr, false, KEP_SUCCESS},
        {"in IPv6", BROX_PACKET_IPV6, nullptr, false, kFailed},
        {"alone", 0, nullptr, false, kFailed},
        {"echo reply", BROX_PACKET_IPV4, [](BROX_PACKET_HEADER &R) { R.Image[0] = 0; }, false, kFailed},
        {"code 1", BROX_PACKET_IPV4, [](BROX_PACKET_HEADER &R) { R.Image[1] = 1; }, false, kFailed},
        {"checksum set", BROX_PACKET_IPV4, [](BROX_PACKET_HEADER &R) { BroxPut16(R.Image + 2, 1); }, false, kFailed},
        {"raw", BROX_PACKET_IPV6, [](BROX_PACKET_HEADER &R) { R.Image[0] = 0; }, true, KEP_SUCCESS},
    };
    for (const Row &row : rows) {
        PacketNode node;
        node.list()->TcpSequenceNumber = 0x1234;
        BROX_PACKET_HEADER *icmp = &node.list()->Headers[0];
        ASSERT_TRUE(_BroxBuildDefaultHeader(node.get(), icmp, BROX_PACKET_ICMP, 0));
        if (row.Outside != 0) {
            BroxAddPacketHeader(node.get(), row.Outside);
        }
        if (row.Change) {
            row.Change(*icmp);
        }
        std::vector<uint8_t> buffer(32, 0);
        EXPECT_EQ(row.Status, _BroxEmitIcmpHeader(node.get(), icmp, buffer.data(), 20, row.Raw)) << row.Name;
        if (row.Status == KEP_SUCCESS && !row.Raw) {
            // Converted to network order the identifier is 0 and the
            // sequence field carries the low byte first.
            _BroxConvertHeaderByType(icmp, buffer.data() + 20);
            EXPECT_EQ("08 00 00 00 00 00 34 12", Hex(buffer.data() + 20, 8)) << row.Name;
        }
    }
}

TEST(PacketChecksums, Layer4ChecksumWithoutPseudoHeaderSumsTheSegmentAlone)
{
    PacketNode node;
    SeededRandom seed(11);
    auto wire = BuildList(node, {BROX_PACKET_UDP, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET}, 101);
    ASSERT_EQ(101u, wire.size());
    auto host = wire;
    ASSERT_EQ(KEP_SUCCESS, _BroxConvertPacketByteOrderBack(node.get(), 3, host.data()));
    // The segment's own sum, from the wire bytes: 101 - 34 = 67 bytes.
    const uint16_t expected = static_cast<uint16_t>(~WireSum(wire.data() + 34, 67));
    uint32_t position = 0;
    EXPECT_EQ(expected, _BroxComputeL4ChecksumWithoutPseudoHeader(host.data(), 101, &position));
    EXPECT_EQ(37u, position);
    EXPECT_EQ(expected, _BroxComputeIpv4L4ChecksumWithoutPseudoHeader(host.data(), 101, &position));
    // A frame cut short of its IPv4 total length and an IPv6 frame give 0.
    position = 0;
    EXPECT_EQ(0u, _BroxComputeL4ChecksumWithoutPseudoHeader(host.data(), 100, &position));
    EXPECT_EQ(0u, position);
    PacketNode ipv6Node;
    auto ipv6 = BuildList(ipv6Node, {BROX_PACKET_UDP, BROX_PACKET_IPV6, BROX_PACKET_ETHERNET}, 101);
    ASSERT_EQ(KEP_SUCCESS, _BroxConvertPacketByteOrderBack(ipv6Node.get(), 3, ipv6.data()));
    EXPECT_EQ(0u, _BroxComputeL4ChecksumWithoutPseudoHeader(ipv6.data(), 101, &position));
}

TEST(PacketParse, PayloadOffsetWalksAppendTheLayer4Kind)
{
    struct Row {
        const char *Name;
        std::vector<uint32_t> Types;
        bool Ipv6;
        uint32_t Offset;
        uint32_t Kind;
        uint64_t Chain;  // from a chain of 0x0320 (Ethernet II, IPv4)
    };
    const Row rows[] = {
        {"tcp", {BROX_PACKET_TCP, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET}, false, 34, BROX_PACKET_TCP, 0x032024},
        {"udp", {BROX_PACKET_UDP, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET}, false, 34, BROX_PACKET_UDP, 0x032025},
        {"sctp", {BROX_PACKET_SCTP, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET}, false, 34, BROX_PACKET_SCTP, 0x032026},
        {"ah", {BROX_PACKET_TCP, BROX_PACKET_AH, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET}, false, 70, BROX_PACKET_TCP,
         0x0320},
        {"esp", {BROX_PACKET_TCP, BROX_PACKET_ESP, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET}, false, 50,
         BROX_PACKET_TCP, 0x0320},
        {"ipv4_in_ipv4", {BROX_PACKET_UDP, BROX_PACKET_IPV4, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET}, false, 54,
         BROX_PACKET_UDP, 0x032025},
        {"ipv6_in_ipv4", {BROX_PACKET_TCP, BROX_PACKET_IPV6, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET}, false, 74,
         BROX_PACKET_TCP, 0x032024},
        {"ipv6_udp", {BROX_PACKET_UDP, BROX_PACKET_IPV6, BROX_PACKET_ETHERNET}, true, 54, BROX_PACKET_UDP, 0x032025},
        {"ipv6_none", {BROX_PACKET_IPV6, BROX_PACKET_ETHERNET}, true, 54, 0, 0x0320},
    };
    for (const Row &row : rows) {
        PacketNode node;
        SeededRandom seed(12);
        for (uint32_t type : row.Types) {
            BroxAddPacketHeader(node.get(), type);
        }
        BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 150);
        std::vector<uint8_t> frame(kBuffer, 0);
        frame.resize(BroxBuildPacketFromHeaders(node.get(), &parameters, nullptr, 0, frame.data()));
        ASSERT_FALSE(frame.empty()) << row.Name;
        uint32_t kind = 0xEE;
        uint64_t chain = 0x0320;
        const uint32_t offset = row.Ipv6 ? _BroxFindPayloadOffsetIpv6(frame.data(), 150, &kind, &chain)
                                         : _BroxFindPayloadOffset(frame.data(), 150, &kind, &chain);
        EXPECT_EQ(row.Offset, offset) << row.Name;
        EXPECT_EQ(row.Kind, kind) << row.Name;
        EXPECT_EQ(row.Chain, chain) << row.Name;
        // Cut into the IP header, the frame gives 0.
        EXPECT_EQ(0u, _BroxFindPayloadOffset(frame.data(), 20, &kind, &chain)) << row.Name;
    }
}
} // namespace
