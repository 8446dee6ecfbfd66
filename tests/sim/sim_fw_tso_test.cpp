// The emulators' transmit segmentation on a simulated 10-gigabit port:
// one large TCP frame cut at the MSS, each segment read back by tcpdump
// (headers and checksums right, the sequence numbers running on by the
// payload sent, FIN and PSH on the last segment only); with tso_bad_seq
// the last segment's sequence number is one too high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_fw10_test_host.h"
#include "sim_fw_tso.h"
#include "tcpdump_check.h"

namespace {

constexpr size_t kMac = 14, kIp = 20, kTcp = 20, kMss = 500, kPayload = 1300;
constexpr uint32_t kFirstSequence = 1000;

// An IPv4/TCP frame (10.0.0.1:1000 to 10.0.0.2:2000, FIN and PSH) of
// kPayload bytes, its checksums left zero for the segmentation to fill.
std::vector<uint8_t> LargeFrame()
{
    std::vector<uint8_t> f = {0x00, 0x1B, 0x21, 0x00, 0x00, 0x02, 0x00, 0x1B, 0x21, 0x00, 0x00, 0x01, 0x08, 0x00};
    const size_t total = kIp + kTcp + kPayload;
    const uint8_t ip[kIp] = {0x45, 0,    static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total),
                             0x12, 0x34, 0x40, 0, 64, 6, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2};
    f.insert(f.end(), ip, ip + kIp);
    const uint8_t tcp[kTcp] = {0x03, 0xE8, 0x07, 0xD0, 0, 0, kFirstSequence >> 8, kFirstSequence & 0xFF, 0, 0, 0, 0,
                               0x50, 0x19, 0xFF, 0xFF, 0, 0, 0, 0};
    f.insert(f.end(), tcp, tcp + kTcp);
    for (size_t i = 0; i < kPayload; i++) {
        f.push_back(static_cast<uint8_t>(i * 7 + 3));
    }
    return f;
}

class SimFwTsoTest : public SimFw10HostTest {
protected:
    std::vector<std::vector<uint8_t>> Segments(const std::string &Faults)
    {
        StartHost("[host]\nvirtual_clock = yes\n[adapter j23]\nlocation = 0000:10:00.0\ndevice = 0x10FB\n"
                  "driver = teskn\nfamily = 10g\n" +
                  (Faults.empty() ? std::string() : "[faults]\nj23." + Faults + " = yes\n"));
        SimFwTsoRequest request;
        request.macLength = kMac;
        request.ipLength = kIp;
        request.l4Length = kTcp;
        request.mss = kMss;
        request.ipChecksum = true;
        request.l4Checksum = true;
        SimDevice *device = Device("j23");
        if (device == nullptr) {
            return {};
        }
        return SimFwSegmentFrame(device, LargeFrame(), request);
    }
};

TEST_F(SimFwTsoTest, SegmentsReadBackAsTcpWithTheirSequenceNumbers)
{
    KEP_SKIP_WITHOUT_TCPDUMP("the segments are read back by tcpdump");
    const std::vector<std::vector<uint8_t>> segments = Segments("");
    ASSERT_EQ(3u, segments.size());
    EXPECT_EQ(kMac + kIp + kTcp + kMss, segments[0].size());
    EXPECT_EQ(kMac + kIp + kTcp + kPayload - 2 * kMss, segments[2].size());
    // The payload is the frame's, cut in order.
    const std::vector<uint8_t> frame = LargeFrame();
    std::vector<uint8_t> joined;
    for (const std::vector<uint8_t> &s : segments) {
        joined.insert(joined.end(), s.begin() + kMac + kIp + kTcp, s.end());
    }
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + kMac + kIp + kTcp, frame.end()), joined);
    const std::string shown = TcpdumpText(segments);
    EXPECT_EQ(0u, CountOf(shown, "bad cksum")) << shown;
    EXPECT_EQ(3u, CountOf(shown, "(correct)")) << shown;
    EXPECT_NE(std::string::npos, shown.find("id 4660,")) << shown;
    EXPECT_NE(std::string::npos, shown.find("id 4661,")) << shown;
    EXPECT_NE(std::string::npos, shown.find("id 4662,")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Flags [.], cksum")) << shown;
    EXPECT_NE(std::string::npos, shown.find("seq 1000:1500,")) << shown;
    EXPECT_NE(std::string::npos, shown.find("seq 1500:2000,")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Flags [FP.], cksum")) << shown;
    EXPECT_NE(std::string::npos, shown.find("seq 2000:2300,")) << shown;
    EXPECT_EQ(1u, CountOf(shown, "[FP.]")) << shown;
}

TEST_F(SimFwTsoTest, BadSequenceFaultMovesTheLastSegment)
{
    KEP_SKIP_WITHOUT_TCPDUMP("the segments are read back by tcpdump");
    const std::string shown = TcpdumpText(Segments("tso_bad_seq"));
    EXPECT_EQ(3u, CountOf(shown, "(correct)")) << shown;
    EXPECT_NE(std::string::npos, shown.find("seq 1500:2000,")) << shown;
    EXPECT_NE(std::string::npos, shown.find("seq 2001:2301,")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("seq 2000:2300,")) << shown;
}

} // namespace
