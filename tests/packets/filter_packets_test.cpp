// The packets of the five-tuple and flow-steering filter tests: the header
// list built for a filter entry, a packet description or a random tuple,
// checked at the frame's bytes and through tcpdump.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxpacket_i.h"
#include "kepoffload.h"
#include "packet_fixture.h"
#include "test_adapter.h"
#include "wire_check.h"

namespace {
constexpr uint32_t kBuffer = 4096;
constexpr uint32_t kFrameSize = 120;
constexpr uint32_t kFiveTupleMode = 0x4000000u;
constexpr uint32_t kFlowSteeringMode = 0x2000000u;
constexpr char kOwn[] = "00 1B 21 0A 0B 0C";

uint32_t g_filterCount = 4;
uint32_t FilterCount(KEP_ADAPTER_HANDLE, uint32_t) { return g_filterCount; }

// A node on an adapter in the given offload mode with Count filters of each kind.
struct FilterNode {
    TestAdapter Adapter;
    PacketNode Node;
    std::vector<KEP_TUPLE_FILTER_ENTRY> Tuples;
    std::vector<KEP_GORLANCE_FILTER_ENTRY> Flows;
    FilterNode(uint32_t Mode, uint32_t Count) : Tuples(Count), Flows(Count)
    {
        g_filterCount = Count;
        Adapter.Record()->ApiState.OffloadMode = Mode;
        Adapter.Table().GetFilterCount = FilterCount;
        Node.get()->AdapterHandle = Adapter.Handle();
        Adapter.Record()->ApiState.TupleFilters.Filters = Tuples.data();
        Adapter.Record()->ApiState.GorlanceFilters.Filters = Flows.data();
        for (uint32_t i = 0; i < Count; i++) {
            Tuples[i].SourceAddress = i + 1;
            Tuples[i].DestinationAddress = i + 257;
            Tuples[i].SourcePort = static_cast<uint16_t>(i + 257);
            Tuples[i].DestinationPort = static_cast<uint16_t>(i + 1);
            Tuples[i].Kind = static_cast<uint8_t>(i % 3);
            Tuples[i].Queue = static_cast<uint8_t>(i + 1);
            Flows[i].SourceAddress[3] = i + 1;
            Flows[i].DestinationAddress[3] = i + 257;
            Flows[i].SourcePort = static_cast<uint16_t>(i + 257);
            Flows[i].DestinationPort = static_cast<uint16_t>(i + 1);
            Flows[i].Kind = static_cast<uint8_t>(i & 1u);
        }
    }
    ~FilterNode()
    {
        // The arrays are the test's own.
        Adapter.Record()->ApiState.TupleFilters.Filters = nullptr;
        Adapter.Record()->ApiState.GorlanceFilters.Filters = nullptr;
    }
    KEP_TUPLE_FILTER_CONFIGURATION &Tuple() { return Adapter.Record()->ApiState.TupleFilters; }
    KEP_GORLANCE_CONFIGURATION &Flow() { return Adapter.Record()->ApiState.GorlanceFilters; }
    uint32_t Count() { return _BroxGetPacketHeaderCount(Node.list()); }
    std::vector<uint8_t> Frame(BROX_TXRX_PARAMETERS *Parameters)
    {
        std::vector<uint8_t> buffer(kBuffer, 0);
        buffer.resize(BroxBuildPacketFromHeaders(Node.get(), Parameters, nullptr, 0, buffer.data()));
        return buffer;
    }
};

TEST(PacketFilters, FilterEntryGivesItsTupleOverIpv4ToTheAdapter)
{
    SeededRandom seed(3);
    FilterNode node(kFiveTupleMode, 4);
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 2, kFrameSize);
    // Index 5 of 4 filters is filter 1: UDP.
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(node.Node.get(), &parameters, 5));
    EXPECT_EQ(1u, node.Tuple().CurrentIndex);
    EXPECT_EQ(0xFF370002ull, parameters.PacketFormat);
    ASSERT_EQ(3u, node.Count());
    const auto frame = node.Frame(&parameters);
    ASSERT_EQ(kFrameSize, frame.size());
    EXPECT_EQ(kOwn, Hex(frame.data(), 6));
    EXPECT_EQ("08 00", Hex(frame.data() + 12, 2));
    EXPECT_EQ(0x11u, frame[23]);                                    // UDP
    EXPECT_EQ("00 00 00 02 00 00 01 02", Hex(frame.data() + 26, 8));  // 0.0.0.2 > 0.0.1.2
    EXPECT_EQ("01 02 00 02", Hex(frame.data() + 34, 4));               // 258 > 2
}

TEST(PacketFilters, KindsOutsideTheMaskAreSkippedOrRefused)
{
    SeededRandom seed(4);
    FilterNode node(kFiveTupleMode, 4);
    node.Tuple().Layer4KindMask = 1u << KEP_LAYER4_KIND_SCTP;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 0, kFrameSize);
    // An empty list: the walk from filter 0 finds filter 2, the SCTP one.
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(node.Node.get(), &parameters, 0));
    ASSERT_EQ(3u, node.Count());
    EXPECT_EQ(BROX_PACKET_SCTP, node.Node.list()->Headers[0].Type);
    EXPECT_EQ(0x0103u, BroxGet16(node.Node.list()->Headers[0].Image));
    // A list already filled is left as it is for a refused kind.
    parameters.PacketFormat = 0;
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(node.Node.get(), &parameters, 1));
    EXPECT_EQ(1u, node.Tuple().CurrentIndex);
    EXPECT_EQ(3u, node.Count());
    EXPECT_EQ(0ull, parameters.PacketFormat);
    // No filter with an allowed kind: nothing built.
    node.Tuple().Layer4KindMask = 1u << 3;
    (void)BroxClearPacketHeaders(node.Node.get());
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(node.Node.get(), &parameters, 2));
    EXPECT_EQ(0u, node.Count());
}

TEST(PacketFilters, DescriptionsAndRandomTuplesTakeTheNextAllowedKind)
{
    SeededRandom seed(5);
    FilterNode node(kFiveTupleMode, 4);
    KEP_TUPLE_FILTER_ENTRY &description = node.Tuple().PacketDescriptions[3];
    description.SourceAddress = 133;
    description.DestinationAddress = 137;
    description.SourcePort = 133;
    description.DestinationPort = 137;
    description.Kind = KEP_LAYER4_KIND_TCP;
    node.Tuple().PacketSource = 1;
    node.Tuple().Layer4KindMask = 1u << KEP_LAYER4_KIND_UDP;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 0, kFrameSize);
    // Index 3: description 3, TCP refused, so UDP.
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(node.Node.get(), &parameters, 3));
    ASSERT_EQ(3u, node.Count());
    EXPECT_EQ(BROX_PACKET_UDP, node.Node.list()->Headers[0].Type);
    auto frame = node.Frame(&parameters);
    EXPECT_EQ("00 00 00 85 00 00 00 89 00 85 00 89", Hex(frame.data() + 26, 12));
    // TCP refused, UDP refused: SCTP.
    node.Tuple().Layer4KindMask = 1u << KEP_LAYER4_KIND_SCTP;
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(node.Node.get(), &parameters, 3));
    EXPECT_EQ(BROX_PACKET_SCTP, node.Node.list()->Headers[0].Type);
    // Random tuples: kind index mod 3, TCP for index 3 when allowed.
    node.Tuple().PacketSource = 2;
    node.Tuple().Layer4KindMask = 0;
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(node.Node.get(), &parameters, 3));
    EXPECT_EQ(BROX_PACKET_TCP, node.Node.list()->Headers[0].Type);
}

TEST(PacketFilters, NothingWithoutTheOffloadOrTheFilterArray)
{
    FilterNode node(kFlowSteeringMode, 4);
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 0, kFrameSize);
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(node.Node.get(), &parameters, 0));
    EXPECT_EQ(0u, node.Count());
    node.Adapter.Record()->ApiState.OffloadMode = kFiveTupleMode;
    node.Adapter.Record()->ApiState.TupleFilters.Filters = nullptr;
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(node.Node.get(), &parameters, 0));
    EXPECT_EQ(0u, node.Count());
    EXPECT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(nullptr, &parameters, 0));
}

TEST(PacketFilters, FlowSteeringEntryTakesItsKindFromTheKindByte)
{
    SeededRandom seed(6);
    FilterNode node(kFlowSteeringMode, 4);
    node.Flow().Layer4KindMask = 7;
    // The kind byte's low two bits give the kind; the target queue plays no part.
    node.Flows[2].Kind = 0x04 | KEP_LAYER4_KIND_SCTP;
    node.Flows[2].TargetQueue = KEP_LAYER4_KIND_UDP;
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 0, kFrameSize);
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildGorlanceFilterPacket(node.Node.get(), &parameters, 6));
    EXPECT_EQ(2u, node.Flow().CurrentIndex);
    ASSERT_EQ(3u, node.Count());
    EXPECT_EQ(BROX_PACKET_SCTP, node.Node.list()->Headers[0].Type);
    const auto frame = node.Frame(&parameters);
    EXPECT_EQ(0x84u, frame[23]);
    EXPECT_EQ("00 00 00 03 00 00 01 03 01 03 00 03", Hex(frame.data() + 26, 12));
    // A zero flow-steering mask allows nothing.
    node.Flow().Layer4KindMask = 0;
    (void)BroxClearPacketHeaders(node.Node.get());
    ASSERT_EQ(KEP_SUCCESS, _BroxBuildGorlanceFilterPacket(node.Node.get(), &parameters, 1));
    EXPECT_EQ(0u, node.Count());
}

TEST(PacketFilters, FramesAreShownWithCorrectHeadersAndChecksums)
{
    struct Row {
        uint32_t Index;
        std::string Shown;
    };
    const Row rows[] = {
        {0, "0.0.0.1.257 > 0.0.1.1.1: Flags"},
        {1, "0.0.0.2.258 > 0.0.1.2.2: [udp sum ok]"},
        {2, "0.0.0.3.259 > 0.0.1.3.3: sctp"},
    };
    std::vector<std::vector<uint8_t>> frames;
    for (const Row &row : rows) {
        SeededRandom seed(row.Index);
        FilterNode node(kFiveTupleMode, 4);
        BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 0, kFrameSize);
        ASSERT_EQ(KEP_SUCCESS, _BroxBuildFiveTupleFilterPacket(node.Node.get(), &parameters, row.Index));
        frames.push_back(node.Frame(&parameters));
        ASSERT_LE(kFrameSize, frames.back().size());
    }
    KEP_SKIP_WITHOUT_TCPDUMP("the frames were not dissected");
    const auto texts = DissectedTexts("filters.pcap", frames);
    ASSERT_EQ(frames.size(), texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        EXPECT_NE(std::string::npos, texts[i].find(rows[i].Shown)) << texts[i];
        EXPECT_EQ(std::string::npos, texts[i].find("bad cksum")) << texts[i];
        EXPECT_EQ(std::string::npos, texts[i].find("incorrect")) << texts[i];
    }
}

// The flow-steering packets of the Gorlance test's first filters: TCP for
// an even entry, UDP for an odd one, each dissected with good checksums.
TEST(PacketFilters, FlowSteeringFramesAreShownWithCorrectHeadersAndChecksums)
{
    struct Row {
        uint32_t Index;
        std::string Shown;
    };
    const Row rows[] = {
        {0, "0.0.0.1.257 > 0.0.1.1.1: Flags"},
        {1, "0.0.0.2.258 > 0.0.1.2.2: [udp sum ok]"},
        {3, "0.0.0.4.260 > 0.0.1.4.4: [udp sum ok]"},
    };
    std::vector<std::vector<uint8_t>> frames;
    for (const Row &row : rows) {
        SeededRandom seed(row.Index);
        FilterNode node(kFlowSteeringMode, 4);
        node.Flow().Layer4KindMask = 7;
        BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 0, kFrameSize);
        ASSERT_EQ(KEP_SUCCESS, _BroxBuildGorlanceFilterPacket(node.Node.get(), &parameters, row.Index));
        frames.push_back(node.Frame(&parameters));
        ASSERT_LE(kFrameSize, frames.back().size());
        // An untagged IPv4 frame: the EtherType is the flexible word the filters carry.
        EXPECT_EQ("08 00", Hex(frames.back().data() + 12, 2));
    }
    KEP_SKIP_WITHOUT_TCPDUMP("the frames were not dissected");
    const auto texts = DissectedTexts("flows.pcap", frames);
    ASSERT_EQ(frames.size(), texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        EXPECT_NE(std::string::npos, texts[i].find(rows[i].Shown)) << texts[i];
        EXPECT_EQ(std::string::npos, texts[i].find("bad cksum")) << texts[i];
        EXPECT_EQ(std::string::npos, texts[i].find("incorrect")) << texts[i];
    }
}
} // namespace
