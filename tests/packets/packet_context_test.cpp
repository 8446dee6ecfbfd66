// The packet context as the transmit paths read it back: the record the
// packet builder hands the access layer, stored by a family's
// packet-context operation and read with KepReadPacketContext.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "broxpacket_i.h"
#include "devicegen_ops_i.h"
#include "dorv_switch_ops.h"
#include "kepbytes.h"
#include "kepoffload.h"
#include "keppacketcontext.h"
#include "packet_fixture.h"
#include "sivo_adapter_ctl.h"
#include "sivo_txrx.h"
#include "tesk_diag.h"
#include "test_adapter.h"

namespace {
constexpr uint32_t kBuffer = 4096;
constexpr uint32_t kSctpAndIp = KEP_OFFLOAD_SCTP_CHECKSUM | KEP_OFFLOAD_IP_CHECKSUM;

// A node on an adapter whose packet-context slot is a family's store (the
// 40-gigabit one unless given), which marks a changed record in its byte 29.
struct ContextNode : AdapterPacketNode {
    explicit ContextNode(uint32_t Mode, KEP_STATUS (*Store)(KEP_ADAPTER_HANDLE, char *) = _KepDorvUpdatePacketContextInfo)
        : AdapterPacketNode(Mode, Store)
    {
    }
    KEP_PACKET_CONTEXT Read() const
    {
        KEP_PACKET_CONTEXT context{};
        EXPECT_EQ(KEP_SUCCESS, KepReadPacketContext(Adapter.Record(), &context));
        return context;
    }
    const uint8_t *Stored() const { return Adapter.Record()->PacketContext; }
};

void BuildOffloadPacket(ContextNode &Node, uint32_t Type, uint32_t Size)
{
    BROX_TXRX_PARAMETERS parameters = MakeParameters(Type, 0, Size);
    parameters.MaxRandomPacketSize = 1514;
    std::vector<uint8_t> buffer(kBuffer, 0);
    ASSERT_NE(0u, _BroxBuildOffloadTestPacket(Node.Node.get(), &parameters, nullptr, 0, nullptr, buffer.data()));
}

// The builder's record of a 100-byte TCP/IPv4 frame with segment size 1000,
// handed to the node's family store.
void WriteTcpRecord(ContextNode &Node, KEP_PACKET_CONTEXT *Written)
{
    BroxAddPacketHeader(Node.Node.get(), BROX_PACKET_TCP);
    BroxAddPacketHeader(Node.Node.get(), BROX_PACKET_IPV4);
    BroxAddPacketHeader(Node.Node.get(), BROX_PACKET_ETHERNET);
    BroxFeatures<BROX_TCP_FEATURES>(&Node.Node.list()->Headers[0])->Mss = 1000;
    ASSERT_EQ(KEP_SUCCESS, _BroxUpdatePacketContext(Node.Node.get(), Written, 100, 3));
}

TEST(PacketContext, TheWritersRecordReadsBackFieldByField)
{
    ContextNode node(0);
    KEP_PACKET_CONTEXT written{};
    ASSERT_NO_FATAL_FAILURE(WriteTcpRecord(node, &written));

    const KEP_PACKET_CONTEXT read = node.Read();
    EXPECT_EQ(KEP_PACKET_CONTEXT_ETHERNET | KEP_PACKET_CONTEXT_IPV4 | KEP_PACKET_CONTEXT_TCP, +read.Flags);
    EXPECT_EQ(1000u, read.MaximumSegmentSize);
    EXPECT_EQ(20u, +read.OuterIpv4HeaderLength);
    EXPECT_EQ(1u, +read.Changed);  // a new record, marked by the family
    // The bytes the descriptor builders take them from, little-endian.
    EXPECT_EQ(0xE8, node.Stored()[20]);
    EXPECT_EQ(0x03, node.Stored()[21]);
    EXPECT_EQ(46, node.Stored()[24]);
    EXPECT_EQ(10, node.Stored()[26]);
    EXPECT_EQ(20, node.Stored()[32]);
    // Every other field the writer filled reads back as written.
    written.Changed = 1;
    EXPECT_EQ(0, std::memcmp(&written, &read, sizeof read));
}

// Tunnel packets of the offload tests, stored by the 100-gigabit family:
// the outermost IPv4 header's length and the tunnel length reach the
// reader whole, beside the changed mark, and the family's tunnel context.
struct TunnelCase {
    const char *Name;
    uint32_t Type;
    uint16_t Flag;
};

class PacketContextTunnel : public ::testing::TestWithParam<TunnelCase> {};

TEST_P(PacketContextTunnel, OuterLengthsReachTheTunnelContext)
{
    const TunnelCase c = GetParam();
    SeededRandom seed(7);
    ContextNode node(kSctpAndIp, _KepSivoUpdatePacketContextInfo);
    BuildOffloadPacket(node, c.Type, 200);
    const KEP_PACKET_CONTEXT read = node.Read();
    ASSERT_NE(0u, read.Flags & c.Flag);
    // The lengths from the header list (innermost first): the outermost
    // IPv4 header; the tunnel header (with the UDP header outside a VXLAN
    // one) and the layer-2 headers between it and the inner IPv4 header.
    const BROX_PACKET_HEADER_LIST *list = node.Node.list();
    const uint32_t count = _BroxGetPacketHeaderCount(list);
    uint32_t outerIp = 0;
    uint32_t tunnel = 0;
    bool betweenInnerIpAndTunnel = false;
    for (uint32_t i = 0; i < count; i++) {
        const BROX_PACKET_HEADER &h = list->Headers[i];
        if (h.Type == BROX_PACKET_IPV4) {
            outerIp = h.Length;
            betweenInnerIpAndTunnel = tunnel == 0;
        } else if (h.Type == BROX_PACKET_NVGRE || h.Type == BROX_PACKET_VXLAN) {
            tunnel += h.Length + (h.Type == BROX_PACKET_VXLAN ? list->Headers[i + 1].Length : 0u);
            betweenInnerIpAndTunnel = false;
        } else if (betweenInnerIpAndTunnel && h.Type == BROX_PACKET_VLAN) {
            tunnel += h.Length;
        }
    }
    ASSERT_NE(0u, tunnel);
    EXPECT_EQ(1u, +read.Changed);
    EXPECT_EQ(outerIp, +read.OuterIpv4HeaderLength);
    EXPECT_EQ(tunnel, +read.TunnelLength);
    EXPECT_EQ(read.TunnelLength, node.Stored()[33]);
    EXPECT_EQ(read.OuterIpv4HeaderLength, node.Stored()[32]);

    // The tunnel context descriptor: outer IP header length / 4 in bits
    // 7-2, the tunnel kind, the tunnel length / 2 in bits 18-12.
    uint8_t data[16] = {};
    uint8_t context[16] = {};
    ASSERT_TRUE(_KepSivoSetupHwOffloadInDesc(node.Adapter.Handle(), data, context));
    const uint64_t low = KepGetLe64(context);
    EXPECT_EQ(outerIp / 4, (low >> SIVO_TX_CTX_EIPLEN_SHIFT) & 0x3Fu);
    EXPECT_EQ(c.Flag == KEP_PACKET_CONTEXT_VXLAN ? SIVO_TX_CTX_TUNNEL_UDP : SIVO_TX_CTX_TUNNEL_OTHER,
              low & (SIVO_TX_CTX_TUNNEL_UDP | SIVO_TX_CTX_TUNNEL_OTHER));
    EXPECT_EQ(tunnel / 2, (low >> SIVO_TX_CTX_NATLEN_SHIFT) & 0x7Fu);
    EXPECT_EQ(SIVO_TX_DTYPE_CONTEXT, KepGetLe64(context + 8));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PacketContextTunnel,
                         ::testing::Values(TunnelCase{"Nvgre", BROX_PACKET_NVGRE_SCTP, KEP_PACKET_CONTEXT_NVGRE},
                                           TunnelCase{"Vxlan", BROX_PACKET_VXLAN_SCTP, KEP_PACKET_CONTEXT_VXLAN}),
                         [](const ::testing::TestParamInfo<TunnelCase> &Info) { return std::string(Info.param.Name); });

// The FCoE frame length: the builder's record leaves it 0; the FCoE tests'
// flag update (the stored record read, its flags set, stored back through
// the 10-gigabit store) keeps a length the record holds, and the reader
// gives it back beside the builder's fields.
TEST(PacketContext, FcoeFrameLengthReadsBackFromTheStoredRecord)
{
    ContextNode node(0, _KepTeskUpdatePacketContextInfo);
    KEP_PACKET_CONTEXT written{};
    ASSERT_NO_FATAL_FAILURE(WriteTcpRecord(node, &written));
    EXPECT_EQ(0u, +node.Read().FcoeFrameLength);

    constexpr uint16_t kFcoeFlags = 0x80;
    constexpr uint16_t kFrameLength = 0x0406;
    uint8_t record[KEP_PACKET_CONTEXT_SIZE] = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetPacketContextInfo(node.Adapter.Handle(), record));
    KepPutLe16(record + offsetof(KEP_PACKET_CONTEXT, FcoeFrameLength), kFrameLength);
    KepPutLe16(record, kFcoeFlags);
    ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(node.Adapter.Handle(), reinterpret_cast<char *>(record)));

    const KEP_PACKET_CONTEXT read = node.Read();
    EXPECT_EQ(kFrameLength, read.FcoeFrameLength);
    EXPECT_EQ(0x06, node.Stored()[30]);
    EXPECT_EQ(0x04, node.Stored()[31]);
    EXPECT_EQ(kFcoeFlags, read.Flags);
    EXPECT_EQ(1000u, read.MaximumSegmentSize);
    EXPECT_EQ(written.PayloadLength, read.PayloadLength);
    EXPECT_EQ(written.OuterIpv4HeaderLength, read.OuterIpv4HeaderLength);
}

// The families' store: a new record replaces the stored one whole; it is
// marked changed (its changed byte set to 1) when it differs outside the
// fields the family skips and the changed byte itself, else it keeps the
// changed byte it came with.
TEST(PacketContext, StoreMarksARecordChangedOutsideTheSkippedFields)
{
    constexpr uint32_t kFlags = KEP_PACKET_CONTEXT_SKIP_FLAGS;
    constexpr uint32_t kAll = KEP_PACKET_CONTEXT_SKIP_FLAGS | KEP_PACKET_CONTEXT_SKIP_IP_VERSION |
                              KEP_PACKET_CONTEXT_SKIP_PAYLOAD;
    struct Case {
        const char *What;
        uint32_t Skipped;
        size_t Byte;
        uint8_t Mark;
    };
    const Case cases[] = {
        {"flags, skipped", kFlags, 1, 0},
        {"flags, counted", 0, 0, 1},
        {"IP version mark, skipped", kAll, 7, 0},
        {"IP version mark, counted", kFlags, 6, 1},
        {"payload length, skipped", kAll, 25, 0},
        {"payload length, counted", kFlags, 24, 1},
        {"the changed byte itself", 0, KEP_PACKET_CONTEXT_CHANGED_AT, 0x5A},
        {"FCoE frame length", kAll, offsetof(KEP_PACKET_CONTEXT, FcoeFrameLength) + 1, 1},
        {"tunnel length", kAll, offsetof(KEP_PACKET_CONTEXT, TunnelLength), 1},
        {"last byte", kAll, KEP_PACKET_CONTEXT_SIZE - 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TestAdapter adapter;
        uint8_t *stored = adapter.Record()->PacketContext;
        for (size_t i = 0; i < KEP_PACKET_CONTEXT_SIZE; i++) {
            stored[i] = static_cast<uint8_t>(0x40 + i);
        }
        stored[KEP_PACKET_CONTEXT_CHANGED_AT] = 0;
        char fresh[KEP_PACKET_CONTEXT_SIZE];
        std::memcpy(fresh, stored, sizeof fresh);
        fresh[c.Byte] = static_cast<char>(fresh[c.Byte] ^ 0x5A);
        KepStorePacketContext(adapter.Record(), fresh, c.Skipped);
        EXPECT_EQ(c.Mark, stored[KEP_PACKET_CONTEXT_CHANGED_AT]);
        for (size_t i = 0; i < KEP_PACKET_CONTEXT_SIZE; i++) {
            if (i != KEP_PACKET_CONTEXT_CHANGED_AT) {
                EXPECT_EQ(static_cast<uint8_t>(fresh[i]), stored[i]) << "byte " << i;
            }
        }
    }
    // A record handed in place of the stored one is no change.
    TestAdapter adapter;
    adapter.Record()->PacketContext[3] = 7;
    KepStorePacketContext(adapter.Record(), reinterpret_cast<char *>(adapter.Record()->PacketContext), 0);
    EXPECT_EQ(0, adapter.Record()->PacketContext[KEP_PACKET_CONTEXT_CHANGED_AT]);
    EXPECT_EQ(7, adapter.Record()->PacketContext[3]);
}

TEST(PacketContext, ReaderRefusesNullAndLeavesTheRecord)
{
    TestAdapter adapter;
    KEP_PACKET_CONTEXT context{};
    context.Flags = 0x5A5A;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadPacketContext(nullptr, &context));
    EXPECT_EQ(0x5A5Au, context.Flags);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadPacketContext(adapter.Record(), nullptr));
}
} // namespace
