// The 1-gigabit ports' transmit segmentation on their links, read by
// tcpdump: a large TCP packet that the library sends with segmentation on
// leaves the port (MAC id 64 in the advanced descriptor format, the LOM
// part's MAC id 53 in the extended one) as the segments the library cuts
// in software, whose checksums tcpdump finds correct and whose TCP
// sequence numbers run on by the payload each carried; under the IPsec
// offload of MAC id 64 as well, each segment carries its own AH header,
// its sequence number one more than the segment's before. With
// tso_bad_seq the last segment's sequence number is one too high.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "diaghooks_fixture.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "keptxrx.h"
#include "sim_fw1_queues.h"
#include "tcpdump_check.h"

namespace {

constexpr uint32_t kLargePacket = 1842;
constexpr uint64_t kTcpPacketFormat = 0xFF060001u;
constexpr uint32_t kSegmentImageBytes = 18252;
constexpr uint32_t kSegmentTableEntries = 32;
constexpr uint32_t kAdvancedDescriptors = 1;

// What went on the link, and what the library expected of it.
struct Sent {
    std::vector<std::vector<uint8_t>> Frames;
    std::vector<uint32_t> ExpectedLengths;  // of the segments cut in software
};

class FeatureTsoWireTest : public DiagHooksFaultsTest {
protected:
    // Sends one large packet out of a port's link under the offload mode.
    Sent SendLarge(uint8_t Bus, uint32_t Offloads, uint64_t Format)
    {
        Sent sent;
        BROX_ADAPTER_NODE *node = Open(Bus);
        EXPECT_NE(nullptr, node);
        if (node == nullptr) {
            return sent;
        }
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        EXPECT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, kAdvancedDescriptors));
        EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(handle));
        EXPECT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, true));
        EXPECT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle, node->MacAddress));
        std::vector<KEP_IPSEC_SA_ENTRY> entries(KepGetMaxIpsecSaCount(handle));
        if ((Offloads & BROX_OFFLOAD_IPSEC) != 0) {
            EXPECT_EQ(KEP_SUCCESS, _BroxInstallIpsecTestTable(node, entries.data(),
                                                              static_cast<uint32_t>(entries.size()), true));
        }
        EXPECT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, Offloads));
        BROX_TXRX_PARAMETERS parameters = {};
        parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
        parameters.PacketSize = kLargePacket;
        parameters.PacketFormat = Format;
        parameters.EnableOffloads = Offloads;
        std::vector<uint8_t> packet(BROX_FEATURE_BUFFER_BYTES);
        if ((Offloads & BROX_OFFLOAD_IPSEC) != 0) {
            EXPECT_EQ(KEP_SUCCESS, _BroXsetIpSec(node, &parameters, 0));
        }
        const uint32_t length = BroxBuildTestPacket(node, &parameters, node->MacAddress, 0, nullptr, packet.data());
        std::vector<uint8_t> image(kSegmentImageBytes);
        uint32_t lengths[kSegmentTableEntries] = {};
        uint32_t count = 0;
        EXPECT_EQ(KEP_SUCCESS, _BroxBuildPacketSegments(node, packet.data(), length, image.data(), lengths, &count));
        EXPECT_LE(count, kSegmentTableEntries);
        sent.ExpectedLengths.assign(lengths, lengths + std::min(count, kSegmentTableEntries));
        SimDevice *device = DiagDeviceOnBus(Bus);
        const size_t before = SimFw1WireFrames(device).size();
        uint32_t options = 1;
        EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(node, &parameters, 0, packet.data(), length, &options));
        const std::vector<std::vector<uint8_t>> all = SimFw1WireFrames(device);
        sent.Frames.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        (void)KepSetOffloadMode(handle, 0);
        (void)KepStopAdapter(handle);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        return sent;
    }
};

// The AH sequence numbers ("seq=0x" N) in tcpdump's text, in order.
std::vector<unsigned long> AhSequences(const std::string &Text)
{
    std::vector<unsigned long> numbers;
    for (size_t at = Text.find("AH("); at != std::string::npos; at = Text.find("AH(", at + 1)) {
        const size_t seq = Text.find("seq=0x", at);
        if (seq != std::string::npos) {
            numbers.push_back(std::stoul(Text.substr(seq + 6), nullptr, 16));
        }
    }
    return numbers;
}

// The segments left as cut in software; tcpdump finds every checksum
// correct and the TCP sequence numbers running on (the last one too high
// under tso_bad_seq).
void ExpectSegments(const Sent &S, const std::string &Shown, bool BadSequence)
{
    ASSERT_GE(S.ExpectedLengths.size(), 2u);
    ASSERT_EQ(S.ExpectedLengths.size(), S.Frames.size()) << Shown;
    for (size_t i = 0; i < S.Frames.size(); i++) {
        EXPECT_EQ(S.ExpectedLengths[i], S.Frames[i].size()) << i;
    }
    EXPECT_EQ(0u, CountOf(Shown, "bad cksum")) << Shown;
    EXPECT_EQ(S.Frames.size(), CountOf(Shown, "(correct)")) << Shown;
    const auto ranges = TcpSequenceRanges(Shown);
    ASSERT_EQ(S.Frames.size(), ranges.size()) << Shown;
    for (size_t i = 1; i < ranges.size(); i++) {
        const bool last = i + 1 == ranges.size();
        EXPECT_EQ(ranges[i - 1].second + (last && BadSequence ? 1 : 0), ranges[i].first) << Shown;
    }
}

TEST_F(FeatureTsoWireTest, SegmentsOfATcpPacketReadBackWithRunningSequenceNumbers)
{
    KEP_SKIP_WITHOUT_TCPDUMP("the segments were not dissected");
    const struct {
        const char *Name;
        uint8_t Bus;
    } ports[] = {{"olvi0", kBusOlviQ61}, {"lom", kBusOlviLom}};
    for (const auto &port : ports) {
        for (const bool bad : {false, true}) {
            SCOPED_TRACE(std::string(port.Name) + (bad ? " tso_bad_seq" : " healthy"));
            Restart(bad ? std::string(port.Name) + ".tso_bad_seq = yes\n" : std::string());
            const Sent sent = SendLarge(port.Bus, BROX_OFFLOAD_SEGMENTATION, kTcpPacketFormat);
            ExpectSegments(sent, TcpdumpText(sent.Frames), bad);
        }
    }
}

TEST_F(FeatureTsoWireTest, SegmentsSealedUnderAhCarryRunningAhSequenceNumbers)
{
    KEP_SKIP_WITHOUT_TCPDUMP("the segments were not dissected");
    for (const bool bad : {false, true}) {
        SCOPED_TRACE(bad ? "tso_bad_seq" : "healthy");
        Restart(bad ? "olvi0.tso_bad_seq = yes\n" : "");
        const Sent sent = SendLarge(kBusOlviQ61, BROX_OFFLOAD_IPSEC | BROX_OFFLOAD_SEGMENTATION, 0);
        const std::string shown = TcpdumpText(sent.Frames);
        ExpectSegments(sent, shown, bad);
        const std::vector<unsigned long> ah = AhSequences(shown);
        ASSERT_EQ(sent.Frames.size(), ah.size()) << shown;
        for (size_t i = 1; i < ah.size(); i++) {
            EXPECT_EQ(ah[i - 1] + 1, ah[i]) << shown;
        }
    }
}

} // namespace
