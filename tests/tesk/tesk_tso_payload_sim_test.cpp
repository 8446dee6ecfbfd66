// The payload length of the 10-gigabit advanced data descriptor (w3 bits
// 31-14) on a simulated J23: a transmit takes the frame length into it,
// except under segmentation of a TCP frame or the FCoE CRC offload without
// an FCoE frame length, where the length the offload set-up wrote stays.
// The emulated MAC cuts a segmented frame by that field, so a frame sent
// with segmentation leaves the port as its segments only when the field
// holds the TCP payload: a shorter field sends less, a longer one nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "keppacketcontext.h"
#include "keptxrx.h"
#include "sim_fw10_queues.h"
#include "sim_os_session.h"
#include "tesk_i.h"
#include "tesk_sim_writes.h"
#include "tesk_txrx.h"

namespace {

constexpr uint8_t kJ23Bus = 0x43;
constexpr uint32_t kPolls = 10;
constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n"
                         "\n[adapter j23]\nfamily = 10g\nlocation = 0000:43:00.0\ndevice = 0x10FB\ndriver = teskn\n"
                         "proc_listed = yes\n";

constexpr size_t kMac = 14, kIp = 20, kTcp = 20, kHeaders = kMac + kIp + kTcp;
constexpr uint32_t kMss = 500, kPayload = 1300, kFrameLength = kHeaders + kPayload;
constexpr uint32_t kPayloadShift = 14;
constexpr uint32_t kOffloadWordBits = 0x3FF0u;  // w3 bits 13-4
// An FCoE frame length the offload takes (its CRC and end-of-frame included).
constexpr uint16_t kFcoeFrameLength = 0x164;

using Frame = std::vector<uint8_t>;

// An IPv4/TCP frame (10.0.0.1 to 10.0.0.2) of kPayload payload bytes.
Frame TcpFrame()
{
    Frame f = {0x00, 0x1B, 0x21, 0x00, 0x00, 0x02, 0x00, 0x1B, 0x21, 0x00, 0x00, 0x01, 0x08, 0x00};
    const size_t total = kIp + kTcp + kPayload;
    const uint8_t ip[kIp] = {0x45, 0,    static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total),
                             0x12, 0x34, 0x40, 0, 64, 6, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2};
    f.insert(f.end(), ip, ip + kIp);
    const uint8_t tcp[kTcp] = {0x03, 0xE8, 0x07, 0xD0, 0, 0, 0x03, 0xE8, 0, 0, 0, 0, 0x50, 0x18, 0xFF, 0xFF, 0, 0, 0, 0};
    f.insert(f.end(), tcp, tcp + kTcp);
    for (uint32_t i = 0; i < kPayload; i++) {
        f.push_back(static_cast<uint8_t>(i * 5 + 1));
    }
    return f;
}

// The packet-context record of TcpFrame with the given protocol flags and
// FCoE frame length.
KEP_PACKET_CONTEXT ContextOf(uint16_t Flags, uint16_t FcoeFrameLength)
{
    KEP_PACKET_CONTEXT c = {};
    c.Flags = Flags;
    c.MacHeaderLength = kMac;
    c.IpHeaderLength = kIp;
    c.IpVersionMark = KEP_PACKET_CONTEXT_IP_IPV4;
    c.L4HeaderLength = kTcp;
    c.L4Kind = (Flags & KEP_PACKET_CONTEXT_UDP) != 0 ? KEP_PACKET_CONTEXT_L4_UDP : KEP_PACKET_CONTEXT_L4_TCP;
    c.MaximumSegmentSize = kMss;
    c.PayloadLength = kPayload;
    c.Constant = 10;
    c.FcoeFrameLength = FcoeFrameLength;
    return c;
}

constexpr uint16_t kTcpFlags = KEP_PACKET_CONTEXT_IPV4 | KEP_PACKET_CONTEXT_TCP;
constexpr uint16_t kUdpFlags = KEP_PACKET_CONTEXT_IPV4 | KEP_PACKET_CONTEXT_UDP;

class TeskTsoPayloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session_.Start(kHost));
        KEP_DEVICE_LOCATION location = {};
        location.Bus = kJ23Bus;
        ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(location, nullptr, &handle_, 0));
        ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle_, TESK_DESCRIPTOR_ADVANCED));
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle_, 0));
        ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle_, true));
    }
    void TearDown() override
    {
        if (handle_ != nullptr) {
            _KepTeskGetAdapter(handle_)->ApiState.OffloadMode = 0;
            (void)KepReleaseAdapter(handle_);
        }
        session_.Stop();
    }
    // The offload words as the diagnostics leave them for a transmit: the
    // mode in the adapter record and the record of the packet.
    void UseOffloads(uint32_t Mode, KEP_PACKET_CONTEXT Context)
    {
        ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(handle_, reinterpret_cast<char *>(&Context)));
        _KepTeskGetAdapter(handle_)->ApiState.OffloadMode = Mode;
    }
    // The descriptor written last on queue 0, as the ring holds it.
    std::vector<uint32_t> LastDescriptor() const
    {
        const TESK_TX_QUEUE &queue = _KepTeskGetInterface(handle_)->TxQueues[0];
        uint32_t w[4] = {};
        EXPECT_EQ(KEP_SUCCESS, _KepTeskReadRingDescriptor(queue.Ring, (queue.Next + queue.Count - 1) % queue.Count, w));
        return std::vector<uint32_t>(w, w + 4);
    }
    std::vector<Frame> Wire() const { return SimFw10WireFrames(TeskSimDevice(kJ23Bus)); }
    SimOsSession session_;
    KEP_ADAPTER_HANDLE handle_ = nullptr;
};

// The segments' lengths, and their payloads joined.
std::vector<size_t> LengthsOf(const std::vector<Frame> &Frames)
{
    std::vector<size_t> lengths;
    for (const Frame &f : Frames) {
        lengths.push_back(f.size());
    }
    return lengths;
}
Frame PayloadOf(const std::vector<Frame> &Frames)
{
    Frame joined;
    for (const Frame &f : Frames) {
        if (f.size() >= kHeaders) {
            joined.insert(joined.end(), f.begin() + kHeaders, f.end());
        }
    }
    return joined;
}

TEST_F(TeskTsoPayloadTest, ASegmentedTransmitKeepsThePayloadLengthAndLeavesAsItsSegments)
{
    UseOffloads(KEP_OFFLOAD_SEGMENTATION, ContextOf(kTcpFlags, 0));
    Frame frame = TcpFrame();
    ASSERT_EQ(KEP_SUCCESS, KepTransmitDataAndConfirmOnQueue(handle_, 0, frame.data(), kFrameLength, kPolls, nullptr));
    const std::vector<uint32_t> w = LastDescriptor();
    EXPECT_EQ(kPayload, w[3] >> kPayloadShift);
    EXPECT_EQ(kFrameLength, w[2] & 0xFFFFu);
    const std::vector<Frame> wire = Wire();
    EXPECT_EQ((std::vector<size_t>{kHeaders + kMss, kHeaders + kMss, kHeaders + kPayload - 2 * kMss}), LengthsOf(wire));
    EXPECT_EQ(Frame(frame.begin() + kHeaders, frame.end()), PayloadOf(wire));
}

// Which length the payload field of a transmitted frame's descriptor holds.
TEST_F(TeskTsoPayloadTest, ThePayloadFieldHoldsTheFrameLengthUnlessAnOffloadSetItUp)
{
    // The FCoE set-up writes (frame length - 8) from bit 14; without a frame
    // length that is the 32-bit wrap of -8 there.
    constexpr uint32_t kFcoeWithoutLength = (0u - 8u) << kPayloadShift >> kPayloadShift;
    const struct {
        const char *What;
        uint32_t Mode;
        KEP_PACKET_CONTEXT Context;
        uint32_t Field;      // w3 bits 31-14
        uint32_t WordBits;   // w3 bits 13-4
    } cases[] = {
        {"no offload", 0, ContextOf(kTcpFlags, 0), kFrameLength, 0},
        {"segmentation of a TCP frame", KEP_OFFLOAD_SEGMENTATION, ContextOf(kTcpFlags, 0), kPayload, 0x300},
        {"segmentation mode, a UDP frame checksummed", KEP_OFFLOAD_SEGMENTATION | KEP_OFFLOAD_UDP_CHECKSUM,
         ContextOf(kUdpFlags, 0), kFrameLength, 0x200},
        {"FCoE CRC without an FCoE frame length", KEP_OFFLOAD_FCOE_CRC, ContextOf(kTcpFlags, 0), kFcoeWithoutLength,
         0x80},
        {"FCoE CRC with an FCoE frame length", KEP_OFFLOAD_FCOE_CRC, ContextOf(kTcpFlags, kFcoeFrameLength),
         kFrameLength, 0x80},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        UseOffloads(c.Mode, c.Context);
        Frame frame = TcpFrame();
        ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle_, 0, frame.data(), kFrameLength, nullptr));
        const std::vector<uint32_t> w = LastDescriptor();
        EXPECT_EQ(c.Field, w[3] >> kPayloadShift);
        EXPECT_EQ(c.WordBits, w[3] & kOffloadWordBits);
        EXPECT_EQ(kFrameLength, w[2] & 0xFFFFu);
    }
}

// A caller-built segmentation pair whose data descriptor carries a given
// payload field: the emulated MAC cuts what the field says.
TEST_F(TeskTsoPayloadTest, TheMacCutsTheTcpPayloadThePayloadFieldGives)
{
    const struct {
        const char *What;
        uint32_t Field;
        std::vector<size_t> Lengths;
    } cases[] = {
        {"the TCP payload", kPayload, {kHeaders + kMss, kHeaders + kMss, kHeaders + kPayload - 2 * kMss}},
        {"less than the payload", kPayload - kMss, {kHeaders + kMss, kHeaders + kPayload - 2 * kMss}},
        {"one byte more than the buffers hold", kPayload + 1, {}},
        {"the frame length", kFrameLength, {}},
    };
    UseOffloads(KEP_OFFLOAD_SEGMENTATION, ContextOf(kTcpFlags, 0));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        uint32_t context[4] = {kMac << 9 | kIp, 0, TESK_TX_KIND_CONTEXT | 0xC00u, kMss << 16 | kTcp << 8};
        ASSERT_EQ(KEP_SUCCESS, KepTransmitContextDescriptorOnQueue(handle_, 0, context));
        uint32_t data[4] = {0, 0, TESK_TX_ADVANCED_COMMAND | 0x82000000u, c.Field << kPayloadShift | 0x300u};
        Frame frame = TcpFrame();
        const size_t before = Wire().size();
        ASSERT_EQ(KEP_SUCCESS, KepTransmitDataAndDescriptorOnQueue(handle_, 0, frame.data(), kFrameLength, data, nullptr));
        const std::vector<Frame> all = Wire();
        const std::vector<Frame> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(c.Lengths, LengthsOf(sent));
        const size_t cut = c.Lengths.empty() ? 0 : c.Field;
        EXPECT_EQ(Frame(frame.begin() + kHeaders, frame.begin() + static_cast<std::ptrdiff_t>(kHeaders + cut)),
                  PayloadOf(sent));
    }
}

} // namespace
