// The SIA and CTS L2 MAC headers and the packet types built over them: the
// header bytes as the device's tag parser configuration and the number of
// VLAN tags make them, the parser programming that goes with them, the
// checksums behind them and what tcpdump can read of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxpacket_i.h"
#include "debug_capture.h"
#include "packet_fixture.h"
#include "test_adapter.h"
#include "wire_check.h"

namespace {
constexpr uint32_t kBuffer = 4096;
constexpr char kOwn[] = "00 1B 21 0A 0B 0C";
constexpr char kBroadcast[] = "FF FF FF FF FF FF";

// The tag parser of a device: the two registers of the SIA and CTS L2
// parsers, reported with the bit positions the 10-gigabit family reports.
struct FakeTagParser {
    uint32_t Sia[2] = {};
    uint32_t CtsL2[2] = {};
    uint32_t LengthShift = 18;
    std::vector<bool> DoubleVlan;
    std::vector<std::pair<uint32_t, uint32_t>> SiaWrites;
};
FakeTagParser g_parser;

KEP_STATUS FakeGetTagParserConfig(KEP_ADAPTER_HANDLE, uint32_t Kind, void *First, void *Second, void *Number0,
                                  void *Number1, void *Number2)
{
    const uint32_t *registers = Kind == BROX_TAG_KIND_SIA ? g_parser.Sia : g_parser.CtsL2;
    const uint32_t values[5] = {registers[0], registers[1], g_parser.LengthShift, Kind == BROX_TAG_KIND_SIA ? 16u : 0u,
                                Kind == BROX_TAG_KIND_SIA ? 17u : 0u};
    void *outs[5] = {First, Second, Number0, Number1, Number2};
    for (uint32_t i = 0; i < 5; i++) {
        std::memcpy(outs[i], &values[i], 4);
    }
    return KEP_SUCCESS;
}

KEP_STATUS FakeSetDoubleVlan(KEP_ADAPTER_HANDLE, bool Enable)
{
    g_parser.DoubleVlan.push_back(Enable);
    return KEP_SUCCESS;
}

KEP_STATUS FakeSetSiaTagParserConfig(KEP_ADAPTER_HANDLE, uint32_t First, uint32_t Second)
{
    g_parser.SiaWrites.emplace_back(First, Second);
    g_parser.Sia[0] = First;
    g_parser.Sia[1] = Second;
    return KEP_SUCCESS;
}

// Every random value is Value: the VLAN tag count is Value mod 3.
uint32_t g_random = 0;
uint32_t FixedRandom(void) { return g_random; }
struct FixedRandomSource {
    explicit FixedRandomSource(uint32_t Value)
    {
        g_random = Value;
        _BroxSetRandomSourceForTest(FixedRandom);
    }
    ~FixedRandomSource() { _BroxSetRandomSourceForTest(nullptr); }
};

// A node whose adapter has the fake tag parser.
struct TaggedNode {
    TestAdapter Adapter;
    PacketNode Node;
    TaggedNode(uint32_t SiaFirst, uint32_t CtsL2First, uint32_t CtsL2Second)
    {
        g_parser = FakeTagParser{};
        g_parser.Sia[0] = SiaFirst;
        g_parser.Sia[1] = 0xA0000000u;
        g_parser.CtsL2[0] = CtsL2First;
        g_parser.CtsL2[1] = CtsL2Second;
        Adapter.Table().GetTagParserConfig = FakeGetTagParserConfig;
        Adapter.Table().SetDoubleVlan = FakeSetDoubleVlan;
        Adapter.Table().SetSiaTagParserConfig = FakeSetSiaTagParserConfig;
        Node.get()->AdapterHandle = Adapter.Handle();
    }
};

std::string Tags(uint32_t Count)
{
    return Count == 0 ? "" : Count == 1 ? " 81 00 00 64" : " 81 00 00 1E 81 00 00 64";
}

struct TagCase {
    const char *Name;
    uint32_t Type;
    uint32_t Random;   // every random value; mod 3 the VLAN tag count
    uint32_t SiaFirst; // the SIA parser's first register (flags and skip length)
    uint32_t CtsFirst; // the CTS L2 parser's registers (CMD tag length, CMD EtherType)
    uint32_t CtsSecond;
    std::string Head;      // the MAC header, byte for byte
    uint8_t Protocol;      // behind the IPv4 header
    std::vector<std::string> Shown;  // what tcpdump prints of the frame
};

constexpr uint32_t kSkip3 = 3u << 18;
constexpr uint32_t kFlagA = 1u << 16;
constexpr uint32_t kFlagB = 1u << 17;
constexpr uint32_t kCmdTags2 = 2u << 18;
constexpr uint32_t kCmdEtherType = 0x8909;

const std::vector<TagCase> &Cases()
{
    const std::string own = kOwn;
    const std::string all = kBroadcast;
    static const std::vector<TagCase> cases = {
        // Without a tag parser (a family without the operations): SIA with
        // the MPLS EtherType and the next EtherType, CTS L2 with CMD
        // EtherType 0.
        {"ctsl2_tcp", BROX_PACKET_CTSL2_TCP, 0, 0, 0, 0, own + " " + all + " 00 00 08 00", 6, {"802.3, length 0"}},
        {"sia_tcp_one_tag", BROX_PACKET_SIA_TCP, 1, 0, 0, 0, own + " " + all + Tags(1) + " 88 47 08 00", 6,
         {"vlan 100, p 0, ethertype MPLS unicast"}},
        {"ctsl2_ipv4_two_tags", BROX_PACKET_CTSL2_IPV4, 2, 0, 0, 0, own + " " + all + Tags(2) + " 00 00 08 00", 253,
         {"vlan 30, p 0, ethertype 802.1Q", "vlan 100, p 0, 802.3"}},
        {"sia_ipv4", BROX_PACKET_SIA_IPV4, 3, 0, 0, 0, own + " " + all + " 88 47 08 00", 253,
         {"ethertype MPLS unicast (0x8847)"}},
        {"ctsl2_udp", BROX_PACKET_CTSL2_UDP, 4, 0, 0, 0, own + " " + all + Tags(1) + " 00 00 08 00", 17,
         {"vlan 100"}},
        {"ctsl2_sctp", BROX_PACKET_CTSL2_SCTP, 5, 0, 0, 0, own + " " + all + Tags(2) + " 00 00 08 00", 132,
         {"vlan 30", "vlan 100"}},
        {"sia_udp", BROX_PACKET_SIA_UDP, 6, 0, 0, 0, own + " " + all + " 88 47 08 00", 17, {"MPLS unicast"}},
        {"sia_sctp", BROX_PACKET_SIA_SCTP, 7, 0, 0, 0, own + " " + all + Tags(1) + " 88 47 08 00", 132,
         {"vlan 100", "MPLS unicast"}},
        // With the device's parser: skip words (low byte first), no next
        // EtherType with flag B, CMD tag words and the CMD EtherType.
        {"sia_skip_words", BROX_PACKET_SIA_TCP, 0, kSkip3, 0, 0,
         own + " " + all + " 88 47 00 00 01 00 02 00 08 00", 6, {"MPLS unicast"}},
        {"sia_no_next_type", BROX_PACKET_SIA_UDP, 1, kSkip3 | kFlagB, 0, 0,
         own + " " + all + Tags(1) + " 88 47 00 00 01 00 02 00", 17, {"vlan 100", "MPLS unicast"}},
        {"ctsl2_cmd_tags", BROX_PACKET_CTSL2_TCP, 2, 0, kCmdTags2, 0x7F000000u | kCmdEtherType,
         own + " " + all + Tags(2) + " 89 09 00 00 01 00 08 00", 6, {"vlan 100, p 0, ethertype Unknown (0x8909)"}},
    };
    return cases;
}

std::vector<uint8_t> Build(TaggedNode &Node, uint32_t Type)
{
    BROX_TXRX_PARAMETERS parameters = MakeParameters(Type, 0, 160);
    std::vector<uint8_t> buffer(kBuffer, 0);
    const uint32_t length = BroxBuildTestPacket(Node.Node.get(), &parameters, nullptr, 0, nullptr, buffer.data());
    buffer.resize(length);
    return buffer;
}

// CRC-32C bit by bit, as RFC 3309 gives it.
uint32_t BitwiseCrc32c(const uint8_t *Data, size_t Length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < Length; i++) {
        crc ^= Data[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
        }
    }
    return ~crc;
}

// The SCTP packet at Sctp, Length bytes, carries its CRC-32C least
// significant byte first.
bool SctpVerifies(const uint8_t *Sctp, size_t Length)
{
    std::vector<uint8_t> copy(Sctp, Sctp + Length);
    const uint32_t carried = copy[8] | copy[9] << 8 | copy[10] << 16 | static_cast<uint32_t>(copy[11]) << 24;
    std::memset(copy.data() + 8, 0, 4);
    return carried == BitwiseCrc32c(copy.data(), copy.size());
}

TEST(PacketTagHeaders, EachTypeIsBuiltOverItsMacHeaderWithCorrectChecksums)
{
    std::vector<std::vector<uint8_t>> frames;
    for (const auto &c : Cases()) {
        TaggedNode node(c.SiaFirst, c.CtsFirst, c.CtsSecond);
        if (c.SiaFirst == 0 && c.CtsFirst == 0 && c.CtsSecond == 0) {
            node.Node.get()->AdapterHandle = nullptr;
        }
        FixedRandomSource random(c.Random);
        const auto frame = Build(node, c.Type);
        ASSERT_FALSE(frame.empty()) << c.Name;
        const size_t head = (c.Head.size() + 1) / 3;
        ASSERT_GT(frame.size(), head + 20) << c.Name;
        EXPECT_EQ(c.Head, Hex(frame.data(), head)) << c.Name;
        const uint8_t *ip = frame.data() + head;
        EXPECT_EQ(0x45, ip[0]) << c.Name;
        EXPECT_EQ(c.Protocol, ip[9]) << c.Name;
        EXPECT_TRUE(Ipv4HeaderVerifies(ip)) << c.Name;
        const uint32_t total = (ip[2] << 8) | ip[3];
        EXPECT_EQ(frame.size(), head + total) << c.Name;
        if (c.Protocol == 6 || c.Protocol == 17) {
            EXPECT_TRUE(Ipv4L4Verifies(ip, c.Protocol)) << c.Name;
        } else if (c.Protocol == 132) {
            EXPECT_TRUE(SctpVerifies(ip + 20, total - 20)) << c.Name;
        }
        frames.push_back(frame);
    }
    KEP_SKIP_WITHOUT_TCPDUMP("the frames were built but not dissected");
    // tcpdump reads the addresses, the VLAN tags and the first EtherType;
    // it knows neither header, so what stands behind is not dissected.
    const auto texts = DissectedTexts("tag_headers.pcap", frames);
    ASSERT_EQ(frames.size(), texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        const auto &c = Cases()[i];
        // The first address (the own one) stands where tcpdump reads the
        // destination.
        EXPECT_NE(std::string::npos, texts[i].find("ff:ff:ff:ff:ff:ff > 00:1b:21:0a:0b:0c")) << c.Name << "\n"
                                                                                              << texts[i];

        for (const auto &shown : c.Shown) {
            EXPECT_NE(std::string::npos, texts[i].find(shown)) << c.Name << ": no \"" << shown << "\" in\n" << texts[i];
        }
    }
}
} // namespace

namespace {
TEST(PacketTagHeaders, SiaHeaderProgramsTheParserAndCarriesAnIpHeaderWithFlagA)
{
    struct Row {
        uint32_t Random;
        uint32_t SiaFirst;
        bool DoubleVlan;
        std::pair<uint32_t, uint32_t> Programmed;
        uint32_t Length;
    };
    const Row rows[] = {
        // No tag: the second EtherType word 0, tag control 0, the MPLS EtherType.
        {3, 0x12000000u, false, {0x12000000u, 0xA0008847u}, 16},
        // Flag A with two tags and one skip word: GRE's 0x8848, tag control
        // 100, the inner header's EtherType.
        {5, 0x12000000u | kFlagA | (1u << 18), true, {0x12058848u, 0xA0640800u}, 50},
    };
    for (const Row &row : rows) {
        TaggedNode node(row.SiaFirst, 0, 0);
        FixedRandomSource random(row.Random);
        const auto frame = Build(node, BROX_PACKET_SIA_TCP);
        ASSERT_GT(frame.size(), row.Length + 40);
        EXPECT_EQ(std::vector<bool>{row.DoubleVlan}, g_parser.DoubleVlan);
        ASSERT_EQ(1u, g_parser.SiaWrites.size());
        EXPECT_EQ(row.Programmed, g_parser.SiaWrites[0]);
        EXPECT_EQ(row.Length, node.Node.list()->Headers[2].Length);
        const uint8_t *ip = frame.data() + row.Length;
        EXPECT_TRUE(Ipv4HeaderVerifies(ip));
        EXPECT_TRUE(Ipv4L4Verifies(ip, 6));
        if (row.Length == 50) {
            // The copy of the inner IPv4 header, TTL 255 and GRE, then the
            // GRE word, one skip word and the next EtherType.
            const uint8_t *copy = frame.data() + 22;
            EXPECT_EQ("81 00 00 1E 81 00 00 64 08 00", Hex(frame.data() + 12, 10));
            EXPECT_EQ(Hex(ip, 4) + " 00 00 00 00 FF 2F", Hex(copy, 10));
            EXPECT_EQ("C0 A8 00 01 FF FF FF FF 00 00 88 48 00 00 08 00", Hex(copy + 12, 16));
        }
    }
}

TEST(PacketTagHeaders, OutOfRangeParserLengthsAreReplacedByZeroAndLogged)
{
    DebugCapture capture(BROX_DEBUG_ERROR);
    {
        TaggedNode node(30u << 18, 0, 0);
        FixedRandomSource random(0);
        const auto frame = Build(node, BROX_PACKET_SIA_IPV4);
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(16u, node.Node.list()->Headers[1].Length);
        EXPECT_EQ("88 47 08 00 45", Hex(frame.data() + 12, 5));
    }
    {
        // A tag length of 32, as a device reporting another bit position gives it.
        TaggedNode node(0, 1u << 22, kCmdEtherType);
        g_parser.LengthShift = 17;
        FixedRandomSource random(0);
        const auto frame = Build(node, BROX_PACKET_CTSL2_IPV4);
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(16u, node.Node.list()->Headers[1].Length);
        EXPECT_EQ("89 09 08 00 45", Hex(frame.data() + 12, 5));
    }
    const std::string text = capture.Text();
    for (const char *line : {": Error: SIA Skip Length exceed the maximum allowed. Set it to zero to prevent a crash\n",
                             ": SiaSkipLength = 30\n",
                             ": Error: CTSL2 CMD Tag Length exceed the maximum allowed. Set it to zero to prevent a "
                             "crash\n",
                             ": CmdTagLength = 32\n"}) {
        EXPECT_NE(std::string::npos, text.find(line)) << line << text;
    }
}

TEST(PacketTagHeaders, PeerAddressGoesIntoTheSecondAddress)
{
    const uint8_t peer[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x07};
    for (uint32_t type : {BROX_PACKET_SIA_UDP, BROX_PACKET_CTSL2_UDP}) {
        PacketNode node;
        FixedRandomSource random(0);
        BROX_TXRX_PARAMETERS parameters = MakeParameters(type, 0, 100);
        std::vector<uint8_t> buffer(kBuffer, 0);
        ASSERT_EQ(100u, BroxBuildTestPacket(node.get(), &parameters, peer, 0, nullptr, buffer.data())) << type;
        EXPECT_EQ(std::string(kOwn) + " 02 00 00 00 00 07", Hex(buffer.data(), 12)) << type;
    }
}

TEST(PacketTagHeaders, EmittersRefuseAnEtherTypeThatCannotStandThere)
{
    // The SIA header over TCP with flag A would carry the TCP protocol
    // number as its first EtherType; CTS L2 over TCP a next type of 6.
    for (uint32_t mac : {BROX_PACKET_SIA, BROX_PACKET_CTSL2}) {
        TaggedNode node(kFlagA, 0, 0);
        FixedRandomSource random(0);
        BroxAddPacketHeader(node.Node.get(), BROX_PACKET_TCP);
        BroxAddPacketHeader(node.Node.get(), mac);
        uint32_t size = 200;
        std::vector<uint8_t> buffer(kBuffer, 0);
        EXPECT_EQ(0u, _BroxEmitPacketHeaders(node.Node.get(), buffer.data(), &size)) << mac;
    }
}
} // namespace
