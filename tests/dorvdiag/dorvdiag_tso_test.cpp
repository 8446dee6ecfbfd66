// The 40-gigabit port's transmit segmentation: a large TCP packet the
// library sends with segmentation on comes back through the MAC loopback
// as the segments the library cuts in software (lengths and bytes), which
// tcpdump finds with correct checksums and TCP sequence numbers running on
// by the payload each carried; with tso_bad_seq the last segment's
// sequence number is one too high. Without segmentation the packet comes
// back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "dorvdiag_fixture.h"
#include "kepeeprom.h"
#include "keplink.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "tcpdump_check.h"

namespace {

constexpr uint32_t kLargePacket = 1842;
constexpr uint64_t kTcpPacketFormat = 0xFF060001u;
constexpr uint32_t kSegmentImageBytes = 18252;
constexpr uint32_t kSegmentTableEntries = 32;
constexpr uint32_t kReceiveBytes = 16 * 1024;
constexpr uint32_t kMostFrames = 64;

// What came back, and what the library cut in software.
struct Looped {
    std::vector<std::vector<uint8_t>> Frames;
    std::vector<std::vector<uint8_t>> Expected;
    uint32_t Sent = 0;
};

// Sends one large TCP packet to the port's own address in MAC loopback
// under the offload mode and takes every frame that came back.
Looped SendLarge(BROX_ADAPTER_NODE *Node, uint32_t Offloads)
{
    Looped looped;
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(handle));
    EXPECT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle, Node->MacAddress));
    KEP_LINK_SETTINGS settings = {};
    EXPECT_EQ(KEP_SUCCESS, KepGetLinkSettings(handle, &settings));
    settings.LoopbackMode = KEP_LOOPBACK_MAC;
    EXPECT_EQ(KEP_SUCCESS, KepResetLink(handle, &settings, nullptr));
    EXPECT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, true));
    EXPECT_EQ(KEP_SUCCESS, KepSetReceiveUnit(handle, true));
    EXPECT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, Offloads));
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
    parameters.PacketSize = kLargePacket;
    parameters.PacketFormat = kTcpPacketFormat;
    parameters.EnableOffloads = Offloads;
    std::vector<uint8_t> packet(BROX_FEATURE_BUFFER_BYTES);
    const uint32_t length = BroxBuildTestPacket(Node, &parameters, Node->MacAddress, 0, nullptr, packet.data());
    looped.Sent = length;
    std::vector<uint8_t> image(kSegmentImageBytes);
    uint32_t lengths[kSegmentTableEntries] = {};
    uint32_t count = 0;
    EXPECT_EQ(KEP_SUCCESS, _BroxBuildPacketSegments(Node, packet.data(), length, image.data(), lengths, &count));
    EXPECT_LE(count, kSegmentTableEntries);
    size_t at = 0;
    for (uint32_t i = 0; i < std::min(count, kSegmentTableEntries); i++) {
        looped.Expected.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at),
                                     image.begin() + static_cast<std::ptrdiff_t>(at + lengths[i]));
        at += lengths[i];
    }
    uint32_t options = 1;
    EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(Node, &parameters, 0, packet.data(), length, &options));
    std::vector<uint8_t> buffer(kReceiveBytes);
    for (uint32_t i = 0; i < kMostFrames; i++) {
        uint32_t size = kReceiveBytes;
        if (KepReceiveDataOnQueue(handle, 0, buffer.data(), &size, 0) != KEP_SUCCESS) {
            break;
        }
        looped.Frames.emplace_back(buffer.begin(), buffer.begin() + size);
    }
    (void)KepSetOffloadMode(handle, 0);
    settings.LoopbackMode = KEP_LOOPBACK_NONE;
    (void)KepResetLink(handle, &settings, nullptr);
    (void)KepStopAdapter(handle);
    return looped;
}

constexpr size_t kTcpSequenceAt = 14 + 20 + 4;  // behind the Ethernet and IPv4 headers

TEST_F(DorvDiagTest, ALargeTcpPacketComesBackAsTheSegmentsCutInSoftware)
{
    for (const bool bad : {false, true}) {
        SCOPED_TRACE(bad ? "tso_bad_seq" : "healthy");
        ASSERT_NO_FATAL_FAILURE(Start(bad ? "dorv0.tso_bad_seq = yes\n" : ""));
        BROX_ADAPTER_NODE *node = Open(kDorvGen1);
        ASSERT_NE(nullptr, node);
        const Looped looped = SendLarge(node, BROX_OFFLOAD_SEGMENTATION);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        ASSERT_GE(looped.Expected.size(), 2u);
        ASSERT_EQ(looped.Expected.size(), looped.Frames.size());
        for (size_t i = 0; i < looped.Frames.size(); i++) {
            SCOPED_TRACE(i);
            const bool last = i + 1 == looped.Frames.size();
            ASSERT_EQ(looped.Expected[i].size(), looped.Frames[i].size());
            // Byte for byte, but for the sequence number (and the TCP
            // checksum behind it) of the last segment under the fault.
            std::vector<uint8_t> expected = looped.Expected[i];
            std::vector<uint8_t> frame = looped.Frames[i];
            if (bad && last) {
                EXPECT_NE(expected, frame);
                const size_t checksumAt = kTcpSequenceAt + 12;
                for (size_t b = 0; b < 4; b++) {
                    expected[kTcpSequenceAt + b] = frame[kTcpSequenceAt + b] = 0;
                }
                expected[checksumAt] = frame[checksumAt] = expected[checksumAt + 1] = frame[checksumAt + 1] = 0;
            }
            EXPECT_EQ(expected, frame);
        }
        KEP_SKIP_WITHOUT_TCPDUMP("the segments were not dissected");
        const std::string shown = TcpdumpText(looped.Frames);
        EXPECT_EQ(0u, CountOf(shown, "bad cksum")) << shown;
        EXPECT_EQ(looped.Frames.size(), CountOf(shown, "(correct)")) << shown;
        const auto ranges = TcpSequenceRanges(shown);
        ASSERT_EQ(looped.Frames.size(), ranges.size()) << shown;
        for (size_t i = 1; i < ranges.size(); i++) {
            const bool last = i + 1 == ranges.size();
            EXPECT_EQ(ranges[i - 1].second + (last && bad ? 1 : 0), ranges[i].first) << shown;
        }
        TearDown();
    }
}

TEST_F(DorvDiagTest, WithoutSegmentationTheLargePacketComesBackWhole)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    const Looped looped = SendLarge(node, 0);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
    ASSERT_EQ(1u, looped.Frames.size());
    EXPECT_EQ(looped.Sent, looped.Frames[0].size());
}

} // namespace
