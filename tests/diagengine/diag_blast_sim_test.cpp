// The custom blast on the simulated 10-gigabit port in MAC loopback: the
// payloads of the packet file are loaded in turn into every queue's blast
// ring and come back in that order; the stop flag ends the blast, and what
// the rings' re-arming handed the hardware is counted as sent. A packet
// file that is missing or holds a record without a byte sends nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "broxeng_txrx.h"
#include "diag_engine_fixture.h"
#include "diag_round_trip.h"
#include "tesk_i.h"

namespace {

constexpr uint64_t kRawFromFile = 0xFF010003u;  // an 802.3 frame, its payload from the packet file
constexpr uint32_t kEthernetHeader = 14;

// A packet file in the test's temporary folder, removed at the end.
class PacketFile {
public:
    explicit PacketFile(const std::string &Text)
    {
        std::string pattern = ::testing::TempDir() + "blastXXXXXX";
        const int fd = mkstemp(pattern.data());
        EXPECT_LE(0, fd);
        if (fd >= 0) {
            EXPECT_EQ(static_cast<ssize_t>(Text.size()), write(fd, Text.data(), Text.size()));
            close(fd);
            path_ = pattern;
        }
    }
    ~PacketFile()
    {
        if (!path_.empty()) {
            std::remove(path_.c_str());
        }
    }
    const char *Path() const { return path_.c_str(); }

private:
    std::string path_;
};

const std::vector<std::vector<uint8_t>> kPayloads = {
    {0x01, 0x02, 0x03, 0x04, 0x05}, {0xA1, 0xA2, 0xA3}, {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7}};
constexpr char kFileText[] = "01 02 03 04 05;\nA1A2A3;\nB1 B2 B3 B4 B5 B6 B7;\n";

class DiagCustomBlast : public DiagTxrxEngines {
protected:
    BROX_ADAPTER_NODE *OpenTesk()
    {
        BROX_ADAPTER_NODE *node = Open(kDiagAdapters[1]);
        node->Functions.FuncCustomBlastTransmit = _BroxCustomBlastTransmit;
        return node;
    }
    static BROX_TXRX_PARAMETERS BlastParameters(uint64_t Packets)
    {
        BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
        p.PacketFormat = kRawFromFile;
        p.PacketSize = 64;
        p.PacketsToSend = Packets;
        p.DontResetAdapter = 1;
        p.PacketPacingMicrosecondValue = 1000;
        return p;
    }
    static std::vector<std::vector<uint8_t>> ReceiveAll(BROX_ADAPTER_NODE *Node)
    {
        std::vector<std::vector<uint8_t>> frames;
        for (;;) {
            std::vector<uint8_t> frame(BROX_ENGINE_BUFFER_SIZE);
            uint32_t length = BROX_ENGINE_BUFFER_SIZE;
            if (KepReceiveData(Node->AdapterHandle, frame.data(), &length, nullptr) != KEP_SUCCESS) {
                return frames;
            }
            frame.resize(length);
            frames.push_back(frame);
        }
    }
};

TEST_F(DiagCustomBlast, FramesOfTheFileComeBackInOrderUntilStoppedAndAreCounted)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = OpenTesk();
    ASSERT_NE(nullptr, node->AdapterHandle);
    PacketFile file(kFileText);
    const uint32_t queues = KepGetTxQueueCount(node->AdapterHandle);
    ASSERT_LT(0u, queues);
    // Two packets a queue: the file is read again from its start.
    BROX_TXRX_PARAMETERS p = BlastParameters(2 * queues);
    int32_t stop = 0;
    StopAfter stopper = {&stop, 3};
    node->TxRxCallback = {1, StopAfter::Run, 0, &stopper};
    ASSERT_EQ(0u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestCustomBlast(node, &p, nullptr, nullptr, file.Path(), &stop));
    EXPECT_EQ(BROX_STOP_NOW, stop);
    EXPECT_EQ(64u, p.PacketSize);
    EXPECT_EQ(BROX_PROGRESS_TRANSMITTING, node->TestProgress);

    // Each ring holds eight descriptors; every sweep until the stop handed
    // seven of each queue's to the hardware.
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(node->AdapterHandle);
    ASSERT_NE(nullptr, interface);
    const uint32_t ring = interface->TxQueues[0].Count;
    EXPECT_EQ(8u, ring);
    const uint64_t sweep = uint64_t{queues} * (ring - 1);
    const uint64_t sent = Counter(node, BROX_STATISTIC_PACKETS_SENT);
    EXPECT_LE(sweep, sent);
    EXPECT_GE(3 * sweep, sent);
    EXPECT_EQ(0u, sent % sweep);

    // Packet n of the load holds payload n of the file (read in turn), the
    // rings filled queue after queue; queue 0's frames come first, its
    // descriptors in ring order.
    const std::vector<std::vector<uint8_t>> frames = ReceiveAll(node);
    ASSERT_LE(ring - 1, frames.size());
    for (uint32_t n = 0; n < ring - 1; n++) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> &payload = kPayloads[n % kPayloads.size()];
        ASSERT_LE(kEthernetHeader + payload.size(), frames[n].size());
        EXPECT_EQ(payload, std::vector<uint8_t>(frames[n].begin() + kEthernetHeader,
                                                frames[n].begin() + kEthernetHeader + payload.size()));
        EXPECT_EQ(std::vector<uint8_t>(6, 0xFF), std::vector<uint8_t>(frames[n].begin(), frames[n].begin() + 6));
        EXPECT_EQ(payload.size(), static_cast<size_t>(frames[n][12] << 8 | frames[n][13]));
    }
}

TEST_F(DiagCustomBlast, AMissingOrMalformedPacketFileSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = OpenTesk();
    ASSERT_NE(nullptr, node->AdapterHandle);
    PacketFile malformed("0102;zz;0304;");
    PacketFile empty("");
    struct {
        const char *Path;
        KEP_STATUS Expected;
    } const cases[] = {
        {"/nonexistent/blast-packets.txt", KEP_STATUS_NO_SUCH_FILE},
        {nullptr, KEP_STATUS_NO_SUCH_FILE},
        {malformed.Path(), KEP_INVALID_PARAMETER},
        {empty.Path(), KEP_INVALID_PARAMETER},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path != nullptr ? c.Path : "(null)");
        BROX_TXRX_PARAMETERS p = BlastParameters(4);
        int32_t stop = 0;
        StopAfter stopper = {&stop, 1};
        node->TxRxCallback = {1, StopAfter::Run, 0, &stopper};
        EXPECT_EQ(c.Expected, _BroxGenericTestCustomBlast(node, &p, nullptr, nullptr, c.Path, &stop));
        EXPECT_EQ(0u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_TRUE(ReceiveAll(node).empty());
    }
    BROX_TXRX_PARAMETERS unlimited = BlastParameters(0);
    int32_t stop = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxGenericTestCustomBlast(node, &unlimited, nullptr, nullptr, nullptr, &stop));
}

} // namespace
