// The packets of the offload and RSS feature tests, checked at their bytes
// and through tcpdump, and the loading of a transmit ring with test
// packets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxpacket_i.h"
#include "debug_capture.h"
#include "kepoffload.h"
#include "packet_fixture.h"
#include "test_adapter.h"
#include "wire_check.h"

namespace {
constexpr uint32_t kBuffer = 4096;
constexpr char kOwn[] = "00 1B 21 0A 0B 0C";

// The adapter keeps the packet context the builders hand it.
KEP_STATUS KeepPacketContext(KEP_ADAPTER_HANDLE Handle, char *Context)
{
    std::memcpy(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle)->PacketContext, Context, KEP_PACKET_CONTEXT_SIZE);
    return KEP_SUCCESS;
}

// A node on an adapter in the given offload mode.
struct OffloadNode : AdapterPacketNode {
    explicit OffloadNode(uint32_t Mode) : AdapterPacketNode(Mode, KeepPacketContext) {}
};

std::vector<uint8_t> BuildOffload(OffloadNode &Node, uint32_t Type, uint32_t Size)
{
    BROX_TXRX_PARAMETERS parameters = MakeParameters(Type, 0, Size);
    parameters.MaxRandomPacketSize = 1514;
    std::vector<uint8_t> buffer(kBuffer, 0);
    const uint32_t length =
        _BroxBuildOffloadTestPacket(Node.Node.get(), &parameters, nullptr, 0, nullptr, buffer.data());
    EXPECT_EQ(0xFF000000ull | (static_cast<uint64_t>(Type) << 16), parameters.PacketFormat);
    buffer.resize(length);
    return buffer;
}

uint16_t Be16(const uint8_t *At) { return static_cast<uint16_t>(At[0] << 8 | At[1]); }

TEST(PacketOffload, SegmentationModeGivesTheFixedTcpHeaderAndTheSeedChecksum)
{
    SeededRandom seed(1);
    OffloadNode node(0x2004);
    const auto frame = BuildOffload(node, BROX_PACKET_IPV4_TCP, 200);
    ASSERT_EQ(200u, frame.size());
    // Addressed to the adapter itself; IPv4 without its checksum, DF set,
    // the offload addresses.
    EXPECT_EQ(std::string(kOwn) + " " + kOwn + " 08 00 45 00 00 BA 00 00 40 00 FF 06 00 00 C0 44 00 01 C0 44 00 02",
              Hex(frame.data(), 34));
    // Ports 1025 -> 23, sequence and acknowledgment 1, ACK, window 0x8000.
    EXPECT_EQ("04 01 00 17 00 00 00 01 00 00 00 01 50 10 80 00", Hex(frame.data() + 34, 16));
    // The seed without the length: addresses and protocol, folded.
    const uint16_t seedSum = static_cast<uint16_t>(WireSum(frame.data() + 26, 8, 6));
    EXPECT_EQ(seedSum, Be16(frame.data() + 50));
    const BROX_PACKET_HEADER &tcp = node.Node.list()->Headers[0];
    EXPECT_EQ(1u, BroxFeatures<BROX_TCP_FEATURES>(&tcp)->AutoSequence);
    // The sequence number runs on by the payload.
    EXPECT_EQ(1u + 200 - 54, node.Node.list()->TcpSequenceNumber);
}

TEST(PacketOffload, SctpTunnelModeSetsThePortsAndBothIpv4Headers)
{
    SeededRandom seed(2);
    OffloadNode node(0x200001);
    (void)BuildOffload(node, BROX_PACKET_NVGRE_SCTP, 200);
    const BROX_PACKET_HEADER_LIST *list = node.Node.list();
    const uint32_t expected[] = {BROX_PACKET_SCTP, BROX_PACKET_IPV4, BROX_PACKET_VLAN, BROX_PACKET_NVGRE,
                                 BROX_PACKET_IPV4, BROX_PACKET_VLAN};
    ASSERT_EQ(6u, _BroxGetPacketHeaderCount(list));
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(expected[i], list->Headers[i].Type) << i;
    }
    EXPECT_EQ(1025u, BroxGet16(list->Headers[0].Image));
    EXPECT_EQ(23u, BroxGet16(list->Headers[0].Image + 2));
    for (uint32_t ip : {1u, 4u}) {
        const BROX_PACKET_HEADER &record = list->Headers[ip];
        EXPECT_EQ(ip == 1 ? 0u : 1u, BroxFeatures<BROX_CHECKSUM_FEATURES>(&record)->ComputeChecksum) << ip;
        EXPECT_EQ(0xC0440001u, BroxGet32(record.Image + BROX_IPV4_SOURCE)) << ip;
        EXPECT_EQ(0xC0440002u, BroxGet32(record.Image + BROX_IPV4_DESTINATION)) << ip;
        EXPECT_EQ(0x4000u, BroxGet16(record.Image + BROX_IPV4_FRAGMENT)) << ip;
    }
    // Both MAC headers are addressed to the adapter.
    EXPECT_EQ(0, std::memcmp(list->Headers[2].Image, node.Node.get()->MacAddress, 6));
    EXPECT_EQ(0, std::memcmp(list->Headers[5].Image, node.Node.get()->MacAddress, 6));
}

TEST(PacketOffload, CtsL3PacketsGetTheirTrailer)
{
    for (uint32_t type : {BROX_PACKET_CTSL3_TCP, BROX_PACKET_CTSL3_UDP}) {
        SeededRandom seed(3);
        OffloadNode node(0);
        // 100 bytes, 84 behind the CTS L3 header: no pad, 18 trailer bytes.
        const auto frame = BuildOffload(node, type, 100);
        ASSERT_EQ(100u + 18u, frame.size()) << type;
        EXPECT_EQ("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", Hex(frame.data() + 100, 18)) << type;
        EXPECT_EQ(100u - 14u + 18u, Be16(frame.data() + 16)) << type;
        const KEP_PACKET_CONTEXT context = node.Context();
        EXPECT_EQ(18u, context.TrailerLength) << type;
        EXPECT_EQ(20u + 16u, context.IpHeaderLength) << type;
    }
    // 102 bytes: two pad bytes of 0x0F, then the pad count.
    SeededRandom seed(4);
    OffloadNode node(0);
    const auto frame = BuildOffload(node, BROX_PACKET_CTSL3_TCP, 102);
    ASSERT_EQ(102u + 2u + 18u, frame.size());
    EXPECT_EQ("0F 0F 02 00 00", Hex(frame.data() + 102, 5));
    EXPECT_EQ(102u - 14u + 20u, Be16(frame.data() + 16));
    EXPECT_EQ(20u, node.Context().TrailerLength);
}

TEST(PacketOffload, PlainModeFramesAreShownWithCorrectChecksums)
{
    const uint32_t types[] = {BROX_PACKET_IPV4_TCP,  BROX_PACKET_SNAP_IPV4_TCP, BROX_PACKET_NVGRE_TCP,
                              BROX_PACKET_VXLAN_TCP, BROX_PACKET_IPV4_UDP,      BROX_PACKET_SNAP_IPV4_UDP,
                              BROX_PACKET_NVGRE_UDP, BROX_PACKET_VXLAN_UDP,     BROX_PACKET_NVGRE_SCTP,
                              BROX_PACKET_VXLAN_SCTP, BROX_PACKET_ETHERNET};
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t type : types) {
        SeededRandom seed(type);
        OffloadNode node(0);
        frames.push_back(BuildOffload(node, type, 200));
        ASSERT_FALSE(frames.back().empty()) << type;
        if (type != BROX_PACKET_ETHERNET) {
            EXPECT_EQ(kOwn, Hex(frames.back().data(), 6)) << type;
        }
    }
    KEP_SKIP_WITHOUT_TCPDUMP("the frames were not dissected");
    const auto texts = DissectedTexts("offload.pcap", frames);
    ASSERT_EQ(frames.size(), texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        const bool checked = texts[i].find("(correct)") != std::string::npos ||
                             texts[i].find("[udp sum ok]") != std::string::npos ||
                             texts[i].find("sctp") != std::string::npos || types[i] == BROX_PACKET_ETHERNET;
        EXPECT_TRUE(checked) << texts[i];
        for (const char *fault : {"bad cksum", "incorrect", "bad udp cksum", "[|"}) {
            EXPECT_EQ(std::string::npos, texts[i].find(fault)) << texts[i];
        }
    }
}

TEST(PacketOffload, TagHeaderTypesAreAddressedToTheAdapterOnBothSides)
{
    for (uint32_t type : {BROX_PACKET_CTSL2_TCP, BROX_PACKET_SIA_TCP, BROX_PACKET_CTSL2_UDP, BROX_PACKET_SIA_UDP}) {
        SeededRandom seed(type);
        OffloadNode node(0);
        const auto frame = BuildOffload(node, type, 150);
        ASSERT_EQ(150u, frame.size()) << type;
        EXPECT_EQ(std::string(kOwn) + " " + kOwn, Hex(frame.data(), 12)) << type;
        const BROX_PACKET_HEADER_LIST *list = node.Node.list();
        ASSERT_EQ(3u, _BroxGetPacketHeaderCount(list)) << type;
        const uint8_t *ip = frame.data() + list->Headers[2].Length;
        EXPECT_TRUE(Ipv4HeaderVerifies(ip)) << type;
        EXPECT_TRUE(Ipv4L4Verifies(ip, ip[9])) << type;
    }
}

// One tuple of the RSS table.
std::vector<uint8_t> Tuple(const std::vector<uint8_t> &First, const std::vector<uint8_t> &Second, uint16_t Source,
                           uint16_t Destination, uint8_t Kind)
{
    std::vector<uint8_t> tuple(BROX_RSS_TUPLE_SIZE, 0);
    std::memcpy(tuple.data(), First.data(), 16);
    std::memcpy(tuple.data() + 16, Second.data(), 16);
    std::memcpy(tuple.data() + 32, &Source, 2);
    std::memcpy(tuple.data() + 34, &Destination, 2);
    tuple[40] = Kind;
    return tuple;
}

TEST(PacketRss, TuplesChooseTheHeadersAndTheirFields)
{
    // IPv4 addresses are the last word of the field, as host values; IPv6
    // addresses eight host words.
    const std::vector<uint8_t> a = {0x01, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x01, 0xA8, 0xC0};
    const std::vector<uint8_t> b = {0x01, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x09, 0x00, 0x00, 0x0A};
    std::vector<uint8_t> table;
    for (uint8_t kind : {0, 2, 3, 4}) {
        const auto tuple = Tuple(a, b, static_cast<uint16_t>(5000 + kind), 80, kind);
        table.insert(table.end(), tuple.begin(), tuple.end());
    }
    struct Row {
        uint32_t Index;
        std::vector<std::string> Shown;
    };
    const Row rows[] = {
        {0, {"192.168.1.2.5000 > 10.0.0.9.80: Flags [.]", "seq 1:67, ack 1, win 32768", "(correct)"}},
        {1, {"192.168.1.2 > 10.0.0.9:  ip-proto-253"}},
        {2, {"2001::102:c0a8.5003 > 2001::9:a00.80: Flags [.]", "(correct)"}},
        {3, {"2001::102:c0a8 > 2001::9:a00: no next header"}},
    };
    std::vector<std::vector<uint8_t>> frames;
    for (const Row &row : rows) {
        SeededRandom seed(row.Index);
        OffloadNode node(0x1000000);
        BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 0, 120);
        std::vector<uint8_t> buffer(kBuffer, 0);
        const uint32_t length =
            _BroxBuildRssTestPacket(node.Node.get(), &parameters, table.data(), row.Index, nullptr, buffer.data());
        ASSERT_EQ(120u, length) << row.Index;
        EXPECT_EQ(0xFF060000ull, parameters.PacketFormat);
        // Without a destination the frame goes to the adapter itself.
        EXPECT_EQ(std::string(kOwn) + " " + kOwn, Hex(buffer.data(), 12));
        buffer.resize(length);
        frames.push_back(buffer);
    }
    // Without the tuple mode: TCP over IPv4 with ports 0, whatever the table.
    SeededRandom seed(9);
    OffloadNode node(0x40000000);
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 0, 120);
    std::vector<uint8_t> buffer(kBuffer, 0);
    const uint8_t peer[6] = {0x02, 0, 0, 0, 0, 0x01};
    ASSERT_EQ(120u, _BroxBuildRssTestPacket(node.Node.get(), &parameters, table.data(), 2, peer, buffer.data()));
    const BROX_PACKET_HEADER_LIST *list = node.Node.list();
    ASSERT_EQ(3u, _BroxGetPacketHeaderCount(list));
    EXPECT_EQ(BROX_PACKET_SIA, list->Headers[2].Type);
    EXPECT_EQ(0u, BroxGet32(list->Headers[0].Image));
    EXPECT_EQ(std::string(kOwn) + " 02 00 00 00 00 01", Hex(buffer.data(), 12));
    KEP_SKIP_WITHOUT_TCPDUMP("the frames were not dissected");
    const auto texts = DissectedTexts("rss.pcap", frames);
    ASSERT_EQ(frames.size(), texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        for (const auto &shown : rows[i].Shown) {
            EXPECT_NE(std::string::npos, texts[i].find(shown)) << "no \"" << shown << "\" in\n" << texts[i];
        }
        EXPECT_EQ(std::string::npos, texts[i].find("bad cksum")) << texts[i];
    }
}

// The transmit ring of the fake adapter: the slots asked for and the
// lengths loaded.
struct Ring {
    std::vector<uint32_t> Slots;
    std::vector<uint32_t> Lengths;
    KEP_STATUS Result = KEP_SUCCESS;
};
Ring g_ring;

TEST(PacketRing, EveryPacketIsLoadedAndFailuresAreLogged)
{
    SeededRandom seed(5);
    OffloadNode node(0);
    node.Adapter.Record()->ApiState.MaxPacketSize = 9000;
    node.Adapter.Table().GetTxResourceAllocationAmount = [](KEP_ADAPTER_HANDLE, uint32_t *Amount) -> KEP_STATUS {
        *Amount = 2;
        return KEP_SUCCESS;
    };
    node.Adapter.Table().LoadPackets = [](KEP_ADAPTER_HANDLE, uint32_t, void *, uint32_t, uint32_t Length,
                                          uint32_t *Slot) -> KEP_STATUS {
        g_ring.Slots.push_back(*Slot);
        g_ring.Lengths.push_back(Length);
        return g_ring.Result;
    };
    const uint8_t peer[6] = {0x02, 0, 0, 0, 0, 0x01};
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_UDP, 0, 100);
    g_ring = Ring{};
    EXPECT_EQ(KEP_SUCCESS, _BroxLoadPacketRing(node.Node.get(), &parameters, peer));
    EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFFFu, 2, 1}), g_ring.Slots);
    EXPECT_EQ((std::vector<uint32_t>{100, 100, 100}), g_ring.Lengths);
    DebugCapture capture(0x18);
    g_ring = Ring{};
    g_ring.Result = KEP_STATUS_NOT_IMPLEMENTED;
    EXPECT_EQ(KEP_SUCCESS, _BroxLoadPacketRing(node.Node.get(), &parameters, peer));
    EXPECT_EQ(3u, g_ring.Slots.size());
    const std::string text = capture.Text();
    const std::string line = std::string(": Loading ring of packets failed with KEP status: ") +
                             KepGetStatusCodeText(KEP_STATUS_NOT_IMPLEMENTED) + "\n";
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        count++;
    }
    EXPECT_EQ(3u, count) << text;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxLoadPacketRing(nullptr, &parameters, peer));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxLoadPacketRing(node.Node.get(), nullptr, peer));
}
} // namespace

namespace {
// An adapter with a table of two security associations, the first one
// current.
struct IpsecNode : OffloadNode {
    IpsecNode(uint32_t Mode, uint32_t SaMode) : OffloadNode(Mode)
    {
        Adapter.Table().GetMaxIpsecSaCount = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 2; };
        KEP_IPSEC_SA_ENTRY entries[2] = {};
        entries[0].Words[0] = 0x0A000005u;  // 10.0.0.5
        entries[0].Words[4] = 0x1234;
        entries[0].Words[10] = SaMode;
        entries[0].Words[11] = 7;     // packet sequence number
        entries[0].Words[12] = 1000;  // TCP sequence value
        KEP_IPSEC_SA_TABLE table{};
        table.Entries = entries;
        table.EntryCount = 1;
        EXPECT_EQ(KEP_SUCCESS, KepSetIpsecSaTable(Adapter.Handle(), &table));
    }
    uint32_t SaWord(uint32_t Word) const { return Adapter.Record()->IpsecSaTable.Entries[0].Words[Word]; }
};

std::vector<uint8_t> BuildIpsec(IpsecNode &Node, uint32_t Type)
{
    BROX_TXRX_PARAMETERS parameters = MakeParameters(Type, 0, 100);
    std::vector<uint8_t> buffer(kBuffer, 0);
    buffer.resize(BroxBuildTestPacket(Node.Node.get(), &parameters, nullptr, 0, nullptr, buffer.data()));
    return buffer;
}

TEST(PacketIpsec, EspPacketIsNumberedFromTheAssociationAndCarriesItsTrailer)
{
    SeededRandom seed(21);
    IpsecNode node(0, 2);
    const auto frame = BuildIpsec(node, BROX_PACKET_ESP);
    // 100 bytes less the room for the trailer: 79; one pad byte, 18 trailer bytes.
    ASSERT_EQ(98u, frame.size());
    const uint8_t *ip = frame.data() + 14;
    EXPECT_EQ("45 00 00 54", Hex(ip, 4));
    EXPECT_EQ(50, ip[9]);
    EXPECT_EQ("0A 00 00 05", Hex(ip + 16, 4));
    EXPECT_TRUE(Ipv4HeaderVerifies(ip));
    EXPECT_EQ("00 00 12 34 00 00 00 08", Hex(frame.data() + 34, 8));
    EXPECT_EQ("04 01 00 17 00 00 03 E8 00 00 00 2D", Hex(frame.data() + 50, 12));
    // The TCP checksum covers the 29 bytes of the segment before the trailer.
    const uint32_t pseudo = WireSum(ip + 12, 8) + 6 + 29;
    EXPECT_EQ(0xFFFFu, WireSum(frame.data() + 50, 29, pseudo));
    EXPECT_EQ("00 01 06 " + Hex(std::vector<uint8_t>(16, 0).data(), 16), Hex(frame.data() + 79, 19));
    EXPECT_EQ(19u, node.Context().TrailerLength);
    // The association counts the packet and keeps the TCP sequence number.
    EXPECT_EQ(8u, node.SaWord(11));
    EXPECT_EQ(1000u, node.SaWord(12));
    (void)BuildIpsec(node, BROX_PACKET_ESP);
    EXPECT_EQ(9u, node.SaWord(11));
}

TEST(PacketIpsec, AhAndOffloadedPacketsHaveNoTrailer)
{
    SeededRandom seed(22);
    std::vector<std::vector<uint8_t>> frames;
    {
        // The room kept for a trailer does not cut into the 90 bytes of
        // headers: the frame is the headers alone.
        IpsecNode node(0, 0);
        frames.push_back(BuildIpsec(node, BROX_PACKET_AH));
        ASSERT_EQ(90u, frames.back().size());
        EXPECT_EQ(76u, Be16(frames.back().data() + 16));
        EXPECT_EQ(51, frames.back()[14 + 9]);
        EXPECT_EQ("06 07 00 00 00 00 12 34 00 00 00 08", Hex(frames.back().data() + 34, 12));
    }
    {
        // The adapter does the IPsec work: the offload source, no IPv4
        // checksum, the TCP seed without the length, no trailer.
        IpsecNode node(0x2000, 2);
        const auto frame = BuildIpsec(node, BROX_PACKET_ESP);
        ASSERT_EQ(79u, frame.size());
        EXPECT_EQ("00 00 C0 44 00 01", Hex(frame.data() + 24, 6));
        EXPECT_EQ(static_cast<uint16_t>(WireSum(frame.data() + 26, 8, 6)), Be16(frame.data() + 50 + 16));
    }
    {
        IpsecNode node(0, 2);
        frames.push_back(BuildIpsec(node, BROX_PACKET_ESP));
    }
    KEP_SKIP_WITHOUT_TCPDUMP("the frames were not dissected");
    const auto texts = DissectedTexts("ipsec.pcap", frames);
    ASSERT_EQ(2u, texts.size());
    EXPECT_NE(std::string::npos, texts[0].find("AH(length=7(36-bytes),spi=0x00001234,seq=0x8,")) << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("1025 > 23: Flags [none], cksum 0xdd09 (correct), seq 1000")) << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("(correct)")) << texts[0];
    EXPECT_NE(std::string::npos, texts[1].find("ESP(spi=0x00001234,seq=0x8), length 64")) << texts[1];
    for (const auto &text : texts) {
        EXPECT_EQ(std::string::npos, text.find("bad cksum")) << text;
    }
}
} // namespace
