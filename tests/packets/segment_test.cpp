// TCP segmentation of a built packet, checked field by field and by the
// dissector.
#include <gtest/gtest.h>

#include <vector>

#include "broxpacket_i.h"
#include "packet_fixture.h"
#include "wire_check.h"

namespace {
// Wraps past 2^32 within the packet.
constexpr uint32_t kFirstSequence = 0xFFFFFA00u;

struct Segmented {
    std::vector<uint8_t> Packet;
    std::vector<std::vector<uint8_t>> Segments;
};

Segmented Segment(uint32_t Payload, uint32_t Mss, uint16_t Flags)
{
    PacketNode node;
    BroxAddPacketHeader(node.get(), BROX_PACKET_TCP);
    BroxAddPacketHeader(node.get(), BROX_PACKET_IPV4);
    BroxAddPacketHeader(node.get(), BROX_PACKET_ETHERNET);
    BROX_PACKET_HEADER *tcp = &node.list()->Headers[0];
    BroxFeatures<BROX_TCP_FEATURES>(tcp)->Mss = Mss;
    BroxPut32(tcp->Image + BROX_TCP_SEQUENCE, kFirstSequence);
    BroxFeatures<BROX_ETHERNET_FEATURES>(&node.list()->Headers[2])->PadToMinimum = 0;
    BroxPut16(tcp->Image + BROX_TCP_OFFSET_FLAGS, static_cast<uint16_t>((5u << 12) | Flags));
    BroxPut16(node.list()->Headers[1].Image + BROX_IPV4_IDENTIFICATION, 0x0100);
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_CUSTOM, 0, 54 + Payload);
    Segmented result;
    result.Packet.resize(54 + Payload + 64);
    result.Packet.resize(BroxBuildPacketFromHeaders(node.get(), &parameters, nullptr, 0, result.Packet.data()));
    EXPECT_EQ(54u + Payload, result.Packet.size());
    std::vector<uint8_t> output(((Payload / Mss) + 1) * (Mss + 54));
    std::vector<uint32_t> lengths(Payload / Mss + 1);
    uint32_t count = 99;
    EXPECT_EQ(0u, _BroxBuildPacketSegments(node.get(), result.Packet.data(), static_cast<uint32_t>(result.Packet.size()),
                                           output.data(), lengths.data(), &count));
    for (uint32_t j = 0; j < count; j++) {
        const uint8_t *at = output.data() + static_cast<size_t>(j) * (Mss + 54);
        result.Segments.emplace_back(at, at + lengths[j]);
    }
    return result;
}

uint32_t Be32(const uint8_t *At) { return (uint32_t(At[0]) << 24) | (At[1] << 16) | (At[2] << 8) | At[3]; }

TEST(PacketSegmentation, SegmentsCarryThePayloadWithTheirOwnFields)
{
    struct Case {
        uint32_t Payload;
        uint32_t Mss;
        std::vector<uint32_t> Pieces;
    };
    for (const Case &c : {Case{3000, 1000, {1000, 1000, 1000}}, Case{2500, 1000, {1000, 1000, 500}},
                          Case{999, 1000, {999}}}) {
        const auto s = Segment(c.Payload, c.Mss, BROX_TCP_FLAG_PSH | BROX_TCP_FLAG_ACK);
        ASSERT_EQ(c.Pieces.size(), s.Segments.size()) << c.Payload;
        std::vector<uint8_t> joined;
        for (size_t j = 0; j < s.Segments.size(); j++) {
            const auto &segment = s.Segments[j];
            ASSERT_EQ(54u + c.Pieces[j], segment.size());
            joined.insert(joined.end(), segment.begin() + 54, segment.end());
            EXPECT_EQ(static_cast<uint32_t>(kFirstSequence + j * c.Mss), Be32(segment.data() + 38)) << "sequence of segment " << j;
            EXPECT_EQ(0x0100u + j, static_cast<uint32_t>((segment[18] << 8) | segment[19]));
            EXPECT_EQ(40u + c.Pieces[j], static_cast<uint32_t>((segment[16] << 8) | segment[17]));
            const bool last = j + 1 == s.Segments.size();
            EXPECT_EQ(last, (segment[47] & BROX_TCP_FLAG_PSH) != 0) << "PSH on segment " << j;
            EXPECT_NE(0, segment[47] & BROX_TCP_FLAG_ACK);
            EXPECT_TRUE(Ipv4HeaderVerifies(segment.data() + 14)) << j;
            EXPECT_TRUE(Ipv4L4Verifies(segment.data() + 14, 6)) << j;
        }
        EXPECT_EQ(std::vector<uint8_t>(s.Packet.begin() + 54, s.Packet.end()), joined);
    }
}

TEST(PacketSegmentation, EmptyPayloadGivesNoSegment)
{
    EXPECT_TRUE(Segment(0, 1000, 0).Segments.empty());
    PacketNode udp;
    BroxAddPacketHeader(udp.get(), BROX_PACKET_UDP);
    uint8_t packet[64] = {};
    uint32_t lengths[1];
    uint32_t count = 0;
    EXPECT_EQ(1u, _BroxBuildPacketSegments(udp.get(), packet, 64, packet, lengths, &count));
}

TEST(PacketSegmentation, TheDissectorAcceptsEverySegment)
{
    const auto s = Segment(2500, 1000, BROX_TCP_FLAG_PSH | BROX_TCP_FLAG_ACK);
    ASSERT_EQ(3u, s.Segments.size());
    KEP_SKIP_WITHOUT_TCPDUMP("the segments were not dissected");
    const std::string path = ScratchFile("segments.pcap");
    WritePcap(path, s.Segments);
    const auto texts = FrameTexts(Tcpdump(path));
    ASSERT_EQ(3u, texts.size());
    const char *flags[3] = {"Flags [.]", "Flags [.]", "Flags [P.]"};
    const char *sequences[3] = {"seq 4294965760:4294966760", "seq 4294966760:464", "seq 464:964"};
    for (size_t j = 0; j < 3; j++) {
        EXPECT_NE(std::string::npos, texts[j].find("(correct)")) << texts[j];
        EXPECT_NE(std::string::npos, texts[j].find(flags[j])) << texts[j];
        EXPECT_NE(std::string::npos, texts[j].find(sequences[j])) << texts[j];
        EXPECT_EQ(std::string::npos, texts[j].find("bad cksum")) << texts[j];
        EXPECT_EQ(std::string::npos, texts[j].find("incorrect")) << texts[j];
        EXPECT_EQ(std::string::npos, texts[j].find("[|")) << texts[j];
    }
}
} // namespace
