// Parsing built and received frames, refusing malformed input, and the
// packet utilities.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "broxpacket_i.h"
#include "packet_fixture.h"

namespace {
constexpr uint32_t kBuffer = 4096;

std::vector<uint8_t> BuildType(PacketNode &Node, uint32_t Type, uint32_t Size)
{
    BROX_TXRX_PARAMETERS parameters = MakeParameters(Type, 0, Size);
    std::vector<uint8_t> buffer(kBuffer, 0);
    buffer.resize(BroxBuildTestPacket(Node.get(), &parameters, nullptr, 0, nullptr, buffer.data()));
    return buffer;
}

// The header kinds of a classification chain, outermost first.
std::vector<uint32_t> Kinds(uint64_t Chain)
{
    std::vector<uint32_t> kinds;
    for (; Chain != 0; Chain >>= 8) {
        kinds.insert(kinds.begin(), static_cast<uint32_t>(Chain & 0xFF));
    }
    return kinds;
}

// The list's types outermost first, without the tunnel and its inner frame.
std::vector<uint32_t> ListKinds(const BROX_PACKET_HEADER_LIST *List)
{
    std::vector<uint32_t> kinds;
    for (uint32_t i = _BroxGetPacketHeaderCount(List); i > 0; i--) {
        kinds.push_back(List->Headers[i - 1].Type);
    }
    return kinds;
}

TEST(PacketParse, ClassifyingABuiltPacketGivesItsHeaderList)
{
    struct Case {
        uint32_t Type;
        uint32_t TunnelOuter;  // headers of the outer frame (0: no tunnel)
        uint32_t InnerSkip;    // bytes from the classified end to the inner frame
    };
    for (Case c : {Case{BROX_PACKET_IPV4_TCP, 0, 0}, {BROX_PACKET_IPV4_UDP, 0, 0}, {BROX_PACKET_IPV6_TCP, 0, 0},
                   {BROX_PACKET_IPV6_UDP, 0, 0}, {BROX_PACKET_IPV4_SCTP, 0, 0}, {BROX_PACKET_NVGRE_TCP, 2, 8},
                   {BROX_PACKET_NVGRE_UDP, 2, 8}, {BROX_PACKET_VXLAN_TCP, 3, 8}, {BROX_PACKET_VXLAN_SCTP, 3, 8},
                   {BROX_PACKET_RPC_CALL, 0, 0}, {BROX_PACKET_RPC_REPLY, 0, 0}}) {
        PacketNode node;
        const auto frame = BuildType(node, c.Type, 300);
        ASSERT_FALSE(frame.empty()) << c.Type;
        auto expected = ListKinds(node.list());
        uint64_t chain = 0;
        uint32_t end = _BroxClassifyPacket(frame.data(), static_cast<uint32_t>(frame.size()), &chain);
        auto kinds = Kinds(chain);
        if (c.TunnelOuter != 0) {
            // Outer VLAN, IPv4 (and UDP); then the inner frame behind the tunnel header.
            std::vector<uint32_t> outer(expected.begin(), expected.begin() + c.TunnelOuter);
            EXPECT_EQ(outer, kinds) << c.Type;
            const uint32_t inner = end + c.InnerSkip;
            ASSERT_LT(inner, frame.size());
            end = _BroxClassifyPacket(frame.data() + inner, static_cast<uint32_t>(frame.size() - inner), &chain);
            kinds = Kinds(chain);
            expected.erase(expected.begin(), expected.begin() + c.TunnelOuter + 1);
        }
        EXPECT_EQ(expected, kinds) << "packet type " << c.Type;
        EXPECT_GT(end, 0u);
    }
}

TEST(PacketParse, LayerTwoKindsOfReceivedFrames)
{
    PacketNode vlan;
    BroxAddPacketHeader(vlan.get(), BROX_PACKET_PTP);
    BROX_PACKET_HEADER *mac = BroxAddPacketHeader(vlan.get(), BROX_PACKET_VLAN);
    BroxPut16(mac->Image + BROX_VLAN_TYPE, BROX_ETHERTYPE_PTP);
    std::vector<uint8_t> frame(128, 0);
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 80);
    vlan.list()->RawHeaders = 1;
    frame.resize(BroxBuildPacketFromHeaders(vlan.get(), &parameters, nullptr, 0, frame.data()));
    ASSERT_FALSE(frame.empty());
    uint32_t kind = 0;
    EXPECT_EQ(18u, _BroxGetPtpMessageOffset(frame.data(), static_cast<uint32_t>(frame.size()), &kind));
    EXPECT_EQ(static_cast<uint32_t>(BROX_PACKET_VLAN_PTP), kind);
    EXPECT_EQ(52u, _BroxParseL2Header(frame.data(), static_cast<uint32_t>(frame.size()), &kind));
    EXPECT_EQ(static_cast<uint32_t>(BROX_PACKET_VLAN_PTP), kind);
    PacketNode snap;
    const auto snapFrame = BuildType(snap, BROX_PACKET_SNAP_IPV4_TCP, 100);
    EXPECT_EQ(22u, _BroxParseL2Header(snapFrame.data(), static_cast<uint32_t>(snapFrame.size()), &kind));
    EXPECT_EQ(static_cast<uint32_t>(BROX_PACKET_SNAP), kind);
    uint64_t chain = 0;
    _BroxClassifyPacket(snapFrame.data(), static_cast<uint32_t>(snapFrame.size()), &chain);
    EXPECT_EQ(static_cast<uint64_t>(BROX_PACKET_SNAP), chain);  // SNAP carrying IPv4 is not walked
}

TEST(PacketParse, MalformedInputIsRefusedWithinTheBuffer)
{
    PacketNode node;
    const auto frame = BuildType(node, BROX_PACKET_IPV6_TCP, 200);
    ASSERT_FALSE(frame.empty());
    // Every prefix, each copied into a buffer of exactly its size so that a
    // read past the end is caught by the sanitizer.
    for (size_t length = 0; length <= frame.size(); length++) {
        std::vector<uint8_t> cut(frame.begin(), frame.begin() + static_cast<long>(length));
        uint64_t chain = 0;
        uint32_t kind = 0;
        const uint32_t end = _BroxClassifyPacket(cut.data(), static_cast<uint32_t>(length), &chain);
        EXPECT_LE(end, frame.size());
        (void)_BroxParseL2Header(cut.data(), static_cast<uint32_t>(length), &kind);
        (void)_BroxGetPtpMessageOffset(cut.data(), static_cast<uint32_t>(length), &kind);
        (void)_BroxGetL2HeaderLength(cut.data(), static_cast<uint32_t>(length));
        (void)_BroxFindInnerFrame(cut.data(), static_cast<uint32_t>(length));
        if (length < 54) {
            EXPECT_EQ(0u, chain & 0xFF00 ? (Kinds(chain).back() == BROX_PACKET_TCP) : 0u) << length;
        }
    }
    // Lengths beyond the buffer: an IPv4 header length of 60 in a 40-byte
    // frame, an extension header whose length runs past the end.
    std::vector<uint8_t> ipv4(40, 0);
    ipv4[12] = 0x08;
    ipv4[14] = 0x4F;
    uint64_t chain = 0;
    EXPECT_EQ(static_cast<uint64_t>(BROX_PACKET_ETHERNET), (_BroxClassifyPacket(ipv4.data(), 40, &chain), chain));
    std::vector<uint8_t> ipv6(14 + 40 + 2, 0);
    ipv6[12] = 0x86;
    ipv6[13] = 0xDD;
    ipv6[14] = 0x60;
    ipv6[14 + 6] = 0;   // hop-by-hop
    ipv6[55] = 0xFF;    // its length byte: far beyond
    uint8_t next = 0;
    EXPECT_EQ(40u, _BroxSkipIpv6ExtensionHeaders(ipv6.data(), static_cast<uint32_t>(ipv6.size()), 14, &next));
    EXPECT_EQ(0u, _BroxSkipIpv6ExtensionHeaders(ipv6.data(), 30, 14, &next));
}

TEST(PacketUtilities, DottedAddressesCommandCodeAndHexPayload)
{
    char a[] = "192.168.0.1";
    char b[] = "10.1";
    char c[] = "1.2.3.300";
    char d[] = "";
    EXPECT_EQ(0xC0A80001u, _BroxParseDottedIpv4(a));
    EXPECT_EQ(0x0A010000u, _BroxParseDottedIpv4(b));
    EXPECT_EQ(0u, _BroxParseDottedIpv4(c));
    EXPECT_EQ(0u, _BroxParseDottedIpv4(d));
    std::vector<uint8_t> packet(32, 0);
    std::memcpy(packet.data() + 14, "BROX COMMAND", 12);
    BroxPut32(packet.data() + 26, 0x55);
    EXPECT_EQ(0x55u, _BroxGetCommandCode(packet.data(), 32));
    packet[20] = 'X';
    EXPECT_EQ(0u, _BroxGetCommandCode(packet.data(), 32));
    EXPECT_EQ(0u, _BroxGetCommandCode(packet.data(), 20));
    const std::string path = ScratchFile("payload.hex");
    FILE *file = std::fopen(path.c_str(), "w+");
    ASSERT_NE(nullptr, file);
    std::fputs("0a 1B;ff", file);
    std::rewind(file);
    uint8_t bytes[8] = {};
    EXPECT_EQ(2u, _BroxReadHexPayload(file, bytes, 8));
    EXPECT_EQ(0x0A, bytes[0]);
    EXPECT_EQ(0x1B, bytes[1]);
    std::fclose(file);
    FILE *cycle = std::fopen(path.c_str(), "w+");
    std::fputs("ab", cycle);
    std::rewind(cycle);
    EXPECT_EQ(3u, _BroxReadHexPayload(cycle, bytes, 3));  // the file is read again from its start
    EXPECT_EQ(0xAB, bytes[2]);
    std::fclose(cycle);
}

TEST(PacketUtilities, FlowControlFrames)
{
    PacketNode node;
    uint8_t frame[60];
    const uint16_t pause[1] = {0x1234};
    ASSERT_EQ(60u, _BroxBuildFlowControlFrame(node.get(), nullptr, BROX_FLOW_CONTROL_PAUSE, pause, frame));
    EXPECT_EQ(0x88, frame[12]);
    EXPECT_EQ(0x08, frame[13]);
    EXPECT_EQ(0x01, frame[15]);
    EXPECT_EQ(0x12, frame[16]);
    const uint16_t pfc[9] = {0x00FF, 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(60u, _BroxBuildFlowControlFrame(node.get(), nullptr, BROX_FLOW_CONTROL_PFC, pfc, frame));
    EXPECT_EQ(0x01, frame[14]);
    EXPECT_EQ(0x01, frame[15]);
    EXPECT_EQ(8, frame[33]);
}
} // namespace
