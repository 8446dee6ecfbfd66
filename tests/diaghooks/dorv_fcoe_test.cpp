// The library's FCoE transmit and receive features test through the
// dispatcher on a simulated 40-gigabit board with LAN queues: the module's
// FCoE receive filtering turns the main VSI's FCoE on, so that the emulator
// completes every FCoE frame sent without its FC CRC and distributes the
// looped frames by OX_ID, frame i of a pass on queue i mod 7. The board
// runs one round in the default mode without the mode operation. A wrong
// FC CRC, none at all, or a frame on the wrong queue fails the test with
// its status and line; filtering is off again afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxpacket_types.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "sim_fw_fcoe.h"

namespace {

constexpr uint8_t kBusDorvFcoe = 0x1E;
constexpr uint32_t kFilterControl = 0x1C0AC0;
constexpr uint32_t kFilterControlFcoe = 1u << 18;
constexpr uint32_t kHashEnableHigh = 0x245980;
constexpr uint32_t kFcoeClasses = 0x30;
constexpr char kStartLine[] = "Starting FCoE test\n";
constexpr char kMissLine[] =
    "_BroxGenericTestFcoeTxRxFeatures: No packet received in FCoE Rx Filter Test.\n FCoE Redirector did not "
    "forward to correct queue, or packet went to wrong queue.\n";
constexpr char kCrcLine[] = "\n_BroxGenericTestFcoeTxRxFeatures: Fcoe Crc does not match.\n";

class DorvFcoeTest : public DiagHooksFaultTest {
protected:
    std::string ExtraAdapters() const override
    {
        return DiagAdapterSection("dorvf", "40g", kBusDorvFcoe, "0x1572", "dorvn") + "lan_queues = 64\n";
    }
};

struct FcoeRow {
    const char *Faults;
    KEP_STATUS Expected;
    const char *Line;  // a line the run prints, or null
};

TEST_F(DorvFcoeTest, EveryFrameArrivesOnItsExchangeQueueWithItsFcCrcAndEachFaultFailsTheTest)
{
    const FcoeRow rows[] = {
        {"", KEP_SUCCESS, nullptr},
        {"dorvf.fcoe_crc_bad = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED, "FcCrcExpected[0]="},
        {"dorvf.fcoe_crc_off = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED, kCrcLine},
        {"dorvf.fcoe_queue_wrong = yes\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, kMissLine},
    };
    for (const FcoeRow &row : rows) {
        SCOPED_TRACE(row.Faults);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(kBusDorvFcoe);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestFcoeTxRxFeatures, node->Functions.FuncTestFcoeTxRxFeatures);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        const KEP_STATUS status =
            BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_FCOE_FEATURES, nullptr, nullptr, nullptr);
        const std::string text = capture.Text();
        EXPECT_EQ(row.Expected, status) << text.substr(0, 4000);
        EXPECT_NE(std::string::npos, text.find(kStartLine)) << text.substr(0, 4000);
        if (row.Line != nullptr) {
            EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 4000);
        } else {
            EXPECT_EQ(std::string::npos, text.find(kMissLine)) << text.substr(0, 4000);
            EXPECT_EQ(std::string::npos, text.find(kCrcLine)) << text.substr(0, 4000);
        }
        // One default-mode round, without the mode operation.
        EXPECT_EQ(std::string::npos, text.find("Testing FCoE in")) << text.substr(0, 4000);
        // The filter control keeps its FCoE bit; the FCoE classes are no longer distributed.
        uint32_t control = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, kFilterControl, &control));
        EXPECT_EQ(kFilterControlFcoe, control & kFilterControlFcoe);
        uint32_t classes = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, kHashEnableHigh, &classes));
        EXPECT_EQ(0u, classes & kFcoeClasses);
        EXPECT_EQ(0, node->TestProgress);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// One FCoE frame of the 64-byte kind built without its FC CRC and trailer,
// its OX_ID 0x0255, sent in MAC loopback: the queue it came back on (-1
// for none) and the frame.
struct Looped {
    int32_t Queue = -1;
    std::vector<uint8_t> Frame;
};

constexpr uint32_t kFcHeaderAt = 32;      // in the builder's FCoE frame
constexpr uint32_t kOriginatorLowAt = 49; // the low byte of OX_ID
constexpr uint32_t kExchangeQueue = 5;    // 0x0255 mod 8
constexpr uint32_t kSelectedQueues = 8;

Looped SendFcoeFrame(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, std::vector<uint8_t> *Sent)
{
    Looped looped;
    EXPECT_EQ(KEP_SUCCESS, BroxClearPacketHeaders(Node));
    BROX_PACKET_HEADER *header = BroxAddPacketHeader(Node, BROX_PACKET_FCOE_64);
    EXPECT_NE(nullptr, header);
    if (header == nullptr) {
        return looped;
    }
    BroxFeatures<BROX_FCOE_FEATURES>(header)->AppendFcCrc = 0;
    std::vector<uint8_t> frame(BROX_FEATURE_BUFFER_BYTES);
    uint32_t crc = 0;
    const uint32_t built = _BroxBuildFcoeFrame(Node, Parameters, &crc, frame.data());
    EXPECT_GT(built, kOriginatorLowAt + 8);
    if (built <= kOriginatorLowAt + 8) {
        return looped;
    }
    frame[kOriginatorLowAt] |= kExchangeQueue;
    Sent->assign(frame.begin(), frame.begin() + (built - 8));
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(Node, Parameters, 0, Sent->data(),
                                              static_cast<uint32_t>(Sent->size()), &options));
    for (uint32_t queue = 0; queue < kSelectedQueues; queue++) {
        uint32_t waiting = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetReceiveResourceCountOnQueue(Node->AdapterHandle, queue, &waiting));
        if (waiting == 0) {
            continue;
        }
        EXPECT_EQ(-1, looped.Queue) << "on queue " << queue << " too";
        looped.Queue = static_cast<int32_t>(queue);
        std::vector<uint8_t> received(BROX_FEATURE_BUFFER_BYTES);
        uint32_t length = static_cast<uint32_t>(received.size());
        EXPECT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(Node->AdapterHandle, queue, received.data(), &length, 0));
        received.resize(length);
        looped.Frame = received;
    }
    return looped;
}

// The frame as the port completes it: the CRC of its FC header and
// payload, least significant byte first, and four zero trailer bytes.
std::vector<uint8_t> Completed(const std::vector<uint8_t> &Sent)
{
    std::vector<uint8_t> frame = Sent;
    const uint32_t crc = SimFwFcCrc(Sent.data() + kFcHeaderAt, Sent.size() - kFcHeaderAt);
    for (uint32_t i = 0; i < 4; i++) {
        frame.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    }
    frame.insert(frame.end(), 4, 0);
    return frame;
}

// Before the module's FCoE filtering the port sends an FCoE frame as it is
// and receives it on queue 0; the filtering turns on the FC CRC and the
// distribution by OX_ID (0x0255: queue 5); turning the filtering off ends
// the distribution and leaves the main VSI's FCoE, and so the CRC, on.
TEST_F(DorvFcoeTest, TheModulesFcoeFilteringTurnsOnTheFcCrcAndTheExchangeDistribution)
{
    BROX_ADAPTER_NODE *node = Open(kBusDorvFcoe);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketSize = 1008;
    parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
    KEP_LINK_SETTINGS settings = {};
    ASSERT_EQ(KEP_SUCCESS, _BroxGetDefaultLinkSettings(node, &settings));
    settings.LoopbackMode = KEP_LOOPBACK_MAC;
    ASSERT_EQ(KEP_SUCCESS, _BroxStartAdapterForTest(node, &parameters, &settings, true));
    for (uint32_t queue = 0; queue < kSelectedQueues; queue++) {
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, queue));
    }
    std::vector<uint8_t> sent;
    {
        SCOPED_TRACE("before the filtering");
        const Looped looped = SendFcoeFrame(node, &parameters, &sent);
        EXPECT_EQ(0, looped.Queue);
        EXPECT_EQ(sent, looped.Frame);
    }
    ASSERT_EQ(KEP_SUCCESS, KepEnableRxFcoeFiltering(handle, true));
    {
        SCOPED_TRACE("with the filtering");
        const Looped looped = SendFcoeFrame(node, &parameters, &sent);
        EXPECT_EQ(static_cast<int32_t>(kExchangeQueue), looped.Queue);
        EXPECT_EQ(Completed(sent), looped.Frame);
    }
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepEnableRxFcoeFiltering(handle, false));
    {
        SCOPED_TRACE("after the filtering");
        const Looped looped = SendFcoeFrame(node, &parameters, &sent);
        EXPECT_EQ(0, looped.Queue);
        EXPECT_EQ(Completed(sent), looped.Frame);
    }
    (void)KepStopAdapter(handle);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

} // namespace
