// The packet builders the family tests use: the packet of one flow of the
// library's RSS flow table, carrying its flow as tcpdump reads it; the FCoE
// frame with its expected FC CRC; and the custom test packet of one kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxfeatures.h"
#include "broxpacket_i.h"
#include "broxsupport.h"
#include "kepoffload.h"
#include "packet_fixture.h"
#include "test_adapter.h"
#include "wire_check.h"

namespace {
constexpr uint32_t kBuffer = 4096;
constexpr uint32_t kRssTuples = 0x1000000;  // offload mode of the RSS tuples

KEP_STATUS KeepPacketContext(KEP_ADAPTER_HANDLE Handle, char *Context)
{
    std::memcpy(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle)->PacketContext, Context, KEP_PACKET_CONTEXT_SIZE);
    return KEP_SUCCESS;
}

struct ModeNode : AdapterPacketNode {
    explicit ModeNode(uint32_t Mode) : AdapterPacketNode(Mode, KeepPacketContext) {}
};

uint16_t Be16(const uint8_t *At) { return static_cast<uint16_t>(At[0] << 8 | At[1]); }
uint32_t Be32(const uint8_t *At) { return static_cast<uint32_t>(At[0]) << 24 | At[1] << 16 | At[2] << 8 | At[3]; }

TEST(FlowFcoeCustomPackets, FlowPacketsCarryTheFlowsOfTheLibrarysRssTableToTheirDestination)
{
    const auto *flows = reinterpret_cast<const uint8_t *>(BroxRssTestTable);
    const uint8_t peer[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x07};
    struct Row {
        uint32_t Entry;
        uint32_t Source;
        uint32_t Destination;
        uint16_t SourcePort;
        uint16_t DestinationPort;
        const char *Shown;
    };
    const Row rows[] = {
        {0, 0x420995BBu, 0xA18E6450u, 2749, 1766, "66.9.149.187.2749 > 161.142.100.80.1766"},
        {1, 0xC75C6F02u, 0x41458C53u, 14230, 4739, "199.92.111.2.14230 > 65.69.140.83.4739"},
    };
    std::vector<std::vector<uint8_t>> frames;
    for (const Row &row : rows) {
        std::vector<uint8_t> built(kBuffer, 0);
        uint32_t length = 0;
        {
            SeededRandom seed(row.Entry + 1);
            ModeNode node(kRssTuples);
            BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 0, 120);
            length = _BroxBuildRssTestPacket(node.Node.get(), &parameters, flows, row.Entry, peer, built.data());
        }
        ASSERT_EQ(120u, length) << row.Entry;
        EXPECT_EQ(0, std::memcmp(peer, built.data(), 6));
        // IPv4 carrying TCP between the flow's addresses and ports.
        EXPECT_EQ(0x0800u, Be16(built.data() + 12));
        EXPECT_EQ(6u, built[14 + 9]);
        EXPECT_EQ(row.Source, Be32(built.data() + 14 + 12));
        EXPECT_EQ(row.Destination, Be32(built.data() + 14 + 16));
        EXPECT_EQ(row.SourcePort, Be16(built.data() + 34));
        EXPECT_EQ(row.DestinationPort, Be16(built.data() + 36));
        built.resize(length);
        frames.push_back(built);
    }
    // Without a node or a buffer nothing is built.
    BROX_TXRX_PARAMETERS parameters = MakeParameters(BROX_PACKET_IPV4_TCP, 0, 120);
    std::vector<uint8_t> buffer(kBuffer, 0);
    EXPECT_EQ(0u, _BroxBuildRssTestPacket(nullptr, &parameters, flows, 0, peer, buffer.data()));
    KEP_SKIP_WITHOUT_TCPDUMP("the flow packets were not dissected");
    const auto texts = DissectedTexts("flows.pcap", frames);
    ASSERT_EQ(frames.size(), texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        EXPECT_NE(std::string::npos, texts[i].find(rows[i].Shown)) << texts[i];
    }
}

TEST(FlowFcoeCustomPackets, FcoeFramesGiveTheExpectedFcCrcWhetherOrNotTheirHeaderWritesIt)
{
    for (uint32_t type : {uint32_t{BROX_PACKET_FCOE_64_SOF13}, uint32_t{BROX_PACKET_FCOE_64}}) {
        uint32_t crcs[2] = {};
        uint32_t lengths[2] = {};
        for (uint8_t written : {0, 1}) {
            std::vector<uint8_t> built(kBuffer, 0);
            uint32_t crc = 0;
            SeededRandom seed(type);
            ModeNode node(0);
            BROX_TXRX_PARAMETERS parameters = MakeParameters(type, 1, 300);
            ASSERT_EQ(KEP_SUCCESS, BroxClearPacketHeaders(node.Node.get()));
            BROX_PACKET_HEADER *header = BroxAddPacketHeader(node.Node.get(), type);
            ASSERT_NE(nullptr, header);
            BroxFeatures<BROX_FCOE_FEATURES>(header)->AppendFcCrc = written;
            BroxFeatures<BROX_FCOE_FEATURES>(header)->AppendCrc = written;
            lengths[written] = _BroxBuildFcoeFrame(node.Node.get(), &parameters, &crc, built.data());
            EXPECT_NE(0u, crc) << type;
            crcs[written] = crc;
        }
        // The FC CRC is expected the same whether the packet carries it or not.
        EXPECT_EQ(crcs[0], crcs[1]) << type;
        EXPECT_GT(lengths[0], 0u) << type;
    }
}

TEST(FlowFcoeCustomPackets, CustomPacketsOfOneKindAreBroadcastFromTheNode)
{
    const uint8_t own[6] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
    const uint8_t pattern[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    const uint8_t broadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    struct Row {
        uint32_t Kind;
        uint32_t Pattern;
        uint32_t Size;
    };
    for (const Row &row : {Row{2, 0, 1024}, Row{1, 1, 256}, Row{2, 3, 100}}) {
        ModeNode node(0);
        std::memcpy(node.Node.get()->MacAddress, own, 6);
        SeededRandom seed(row.Size);
        std::vector<uint8_t> built(kBuffer, 0xA5);
        const uint32_t length = BroxBuildCustomPacket(node.Node.get(), nullptr, row.Kind, row.Pattern, row.Size,
                                                      pattern, sizeof pattern, built.data());
        EXPECT_EQ(row.Size, length) << row.Kind << "/" << row.Pattern;
        EXPECT_EQ(0, std::memcmp(broadcast, built.data(), 6));
        EXPECT_EQ(0, std::memcmp(own, built.data() + 6, 6));
    }
    ModeNode node(0);
    std::vector<uint8_t> buffer(kBuffer, 0);
    EXPECT_EQ(0u, BroxBuildCustomPacket(nullptr, nullptr, 2, 0, 256, nullptr, 0, buffer.data()));
    EXPECT_EQ(0u, BroxBuildCustomPacket(node.Node.get(), nullptr, 2, 0, 256, nullptr, 0, nullptr));
}

} // namespace
