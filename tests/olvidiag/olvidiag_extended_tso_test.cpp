// The 1-gigabit extended loopback's segmentation pass. From MAC id 20 on
// (the Q36 is MAC id 20) the family's transmit segmentation is carried by
// descriptor format 1 only: a large TCP packet sent in the legacy format
// leaves whole, and its first segment, held against the software cut,
// differs at the IP total length. The extended loopback's TSO pass selects
// format 1 on these MAC ids, so the segments coming back are the software
// cut; with the segmenter's last sequence number wrong the pass fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "olvidiag_fixture.h"
#include "sim_device.h"
#include "sim_fw1_queues.h"
#include "sim_host.h"
#include "tcpdump_check.h"

namespace {

constexpr uint16_t kQ36 = 0x1DC0;  // MAC id 20
constexpr uint16_t kQ38 = 0x1DE0;  // MAC id 30
constexpr uint32_t kLargePacket = 2562;
constexpr uint64_t kTcpPacketFormat = 0xFF060001u;
constexpr uint32_t kSegmentImageBytes = 18252;
constexpr uint32_t kSegmentTableEntries = 32;
constexpr uint32_t kLegacyDescriptors = 0;
constexpr uint32_t kFormatOneDescriptors = 1;
// Where an Ethernet frame's IPv4 total length stands.
constexpr size_t kIpTotalLengthAt = 16;
// The engine's progress lines.
constexpr uint32_t kEngineLines = 0x100000u;

SimDevice *OnlyDevice()
{
    const SimHost &host = SimHostCurrent();
    return host.adapters.empty() ? nullptr : SimDeviceOf(host.adapters.front());
}

// A large TCP packet, what went on the wire for it and the software cut.
struct Sent {
    std::vector<std::vector<uint8_t>> Frames;
    std::vector<std::vector<uint8_t>> Cut;
    std::vector<uint8_t> Packet;
};

class OlviExtendedTso : public OlviDiagTest {
protected:
    // Sends one large TCP packet out of the port (no loopback: the frames
    // go to the wire) with segmentation on, in the descriptor format given.
    Sent SendLarge(uint32_t DescriptorType)
    {
        Sent sent;
        KEP_ADAPTER_HANDLE handle = node_->AdapterHandle;
        EXPECT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, DescriptorType));
        EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(handle));
        EXPECT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, true));
        EXPECT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle, node_->MacAddress));
        EXPECT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, BROX_OFFLOAD_SEGMENTATION));
        BROX_TXRX_PARAMETERS parameters = {};
        parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
        parameters.PacketSize = kLargePacket;
        parameters.PacketFormat = kTcpPacketFormat;
        parameters.EnableOffloads = BROX_OFFLOAD_SEGMENTATION;
        std::vector<uint8_t> packet(BROX_FEATURE_BUFFER_BYTES);
        const uint32_t length = BroxBuildTestPacket(node_, &parameters, node_->MacAddress, 0, nullptr, packet.data());
        sent.Packet.assign(packet.begin(), packet.begin() + length);
        std::vector<uint8_t> image(kSegmentImageBytes);
        uint32_t lengths[kSegmentTableEntries] = {};
        uint32_t count = 0;
        EXPECT_EQ(KEP_SUCCESS, _BroxBuildPacketSegments(node_, packet.data(), length, image.data(), lengths, &count));
        EXPECT_LE(count, kSegmentTableEntries);
        size_t at = 0;
        for (uint32_t i = 0; i < count && i < kSegmentTableEntries; i++) {
            sent.Cut.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at),
                                  image.begin() + static_cast<std::ptrdiff_t>(at + lengths[i]));
            at += lengths[0];  // every segment but the last is as long as the first
        }
        SimDevice *device = OnlyDevice();
        EXPECT_NE(nullptr, device);
        const size_t before = device != nullptr ? SimFw1WireFrames(device).size() : 0;
        uint32_t options = 1;
        EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(node_, &parameters, 0, packet.data(), length, &options));
        if (device != nullptr) {
            const std::vector<std::vector<uint8_t>> all = SimFw1WireFrames(device);
            sent.Frames.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        }
        (void)KepSetOffloadMode(handle, 0);
        (void)KepStopAdapter(handle);
        return sent;
    }
};

// In format 1 the frames are the software cut; with tso_bad_seq the last
// one carries a TCP sequence number one too high.
TEST_F(OlviExtendedTso, TheQ36CutsItsTcpPacketAsTheSoftwareInFormatOne)
{
    KEP_SKIP_WITHOUT_TCPDUMP("the segments were not dissected");
    for (const bool bad : {false, true}) {
        SCOPED_TRACE(bad ? "tso_bad_seq" : "healthy");
        if (bad) {
            TearDown();
        }
        ASSERT_NE(nullptr, StartWithFault(kQ36, "", bad ? "tso_bad_seq = yes" : ""));
        const Sent sent = SendLarge(kFormatOneDescriptors);
        ASSERT_GE(sent.Cut.size(), 2u);
        ASSERT_EQ(sent.Cut.size(), sent.Frames.size());
        for (size_t i = 0; i < sent.Frames.size(); i++) {
            const bool last = i + 1 == sent.Frames.size();
            EXPECT_EQ(!(bad && last), sent.Cut[i] == sent.Frames[i]) << "segment " << i;
        }
        // An independent reading: every checksum correct, the sequence
        // numbers running on by the payload each segment carried.
        const std::string shown = TcpdumpText(sent.Frames);
        EXPECT_EQ(0u, CountOf(shown, "bad cksum")) << shown;
        EXPECT_EQ(sent.Frames.size(), CountOf(shown, "(correct)")) << shown;
        const auto ranges = TcpSequenceRanges(shown);
        ASSERT_EQ(sent.Frames.size(), ranges.size()) << shown;
        for (size_t i = 1; i < ranges.size(); i++) {
            const bool last = i + 1 == ranges.size();
            EXPECT_EQ(ranges[i - 1].second + (bad && last ? 1 : 0), ranges[i].first) << shown;
        }
    }
}

TEST_F(OlviExtendedTso, TheQ36SendsItsTcpPacketWholeInTheLegacyFormat)
{
    ASSERT_NE(nullptr, Start(kQ36));
    const Sent sent = SendLarge(kLegacyDescriptors);
    ASSERT_GE(sent.Cut.size(), 2u);
    ASSERT_EQ(1u, sent.Frames.size());
    EXPECT_EQ(sent.Packet, sent.Frames[0]);
    // Held against the first segment of the cut, the frame first differs
    // at the IP total length: what the pass reported before it chose the
    // format that segments.
    const std::vector<uint8_t> &frame = sent.Frames[0];
    const std::vector<uint8_t> &first = sent.Cut[0];
    size_t differs = 0;
    while (differs < first.size() && differs < frame.size() && first[differs] == frame[differs]) {
        differs++;
    }
    EXPECT_EQ(kIpTotalLengthAt, differs);
}

// The extended loopback on a segmenting generation, healthy and with the
// segmenter's last sequence number one too high.
struct ExtendedTsoCase {
    const char *Name;
    uint16_t DeviceId;
};
void PrintTo(const ExtendedTsoCase &Case, std::ostream *Out) { *Out << Case.Name; }

class OlviExtendedTsoPass : public OlviDiagTest, public ::testing::WithParamInterface<ExtendedTsoCase> {
protected:
    KEP_STATUS RunExtended(std::string *Lines)
    {
        int32_t stop = 1;  // the dispatcher lowers it before the test
        char result[256] = {};
        DebugCapture capture(kEngineLines);
        const KEP_STATUS status =
            BroxPerformDiagnosticTest(node_, nullptr, 0, BROX_TEST_EXTENDED_LOOPBACK, &stop, nullptr, result);
        *Lines = capture.Text();
        return status;
    }
};

// The offload engine's count after its finish line ("   <Name>: N" or
// "   <Name> = N"); -1 when it is not there.
long long FinishCount(const std::string &Lines, const std::string &Name)
{
    const size_t finish = Lines.find("_BroxGenericTestTransmitAndReceiveLockStepWithTxOffload Finish stats:");
    if (finish == std::string::npos) {
        return -1;
    }
    const size_t at = Lines.find(Name, finish);
    if (at == std::string::npos) {
        return -1;
    }
    const size_t digits = Lines.find_first_of("0123456789", at + Name.size());
    return digits == std::string::npos ? -1 : std::stoll(Lines.substr(digits));
}

TEST_P(OlviExtendedTsoPass, ComparesTheSegmentsThatCameBackWithTheSoftwareCut)
{
    ASSERT_NE(nullptr, Start(GetParam().DeviceId));
    std::string lines;
    EXPECT_EQ(KEP_SUCCESS, RunExtended(&lines)) << lines;
    EXPECT_NE(std::string::npos, lines.find("Running Loopback with TSO enabled\n"));
    // Each large packet came back as several segments, every one matching.
    const long long sentCount = FinishCount(lines, "PacketsSent");
    const long long received = FinishCount(lines, "PacketsReceived");
    EXPECT_GT(sentCount, 0);
    EXPECT_GT(received, sentCount);
    EXPECT_EQ(0, FinishCount(lines, "Verification Errors"));

    TearDown();
    ASSERT_NE(nullptr, StartWithFault(GetParam().DeviceId, "", "tso_bad_seq = yes"));
    EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED, RunExtended(&lines)) << lines;
    EXPECT_GE(FinishCount(lines, "Verification Errors"), 1);
}

const ExtendedTsoCase kExtendedTsoCases[] = {
    {"Q36", kQ36},
    {"Q38", kQ38},
};
INSTANTIATE_TEST_SUITE_P(Generations, OlviExtendedTsoPass, ::testing::ValuesIn(kExtendedTsoCases),
                         [](const ::testing::TestParamInfo<ExtendedTsoCase> &Info) { return Info.param.Name; });

} // namespace
