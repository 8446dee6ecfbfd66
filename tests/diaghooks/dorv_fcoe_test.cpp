// The library's FCoE transmit and receive features test through the
// dispatcher on a simulated 40-gigabit board with LAN queues: the module's
// FCoE receive filtering turns the port's FCoE on, so that the emulator
// completes every FCoE frame sent without its FC CRC and distributes the
// looped frames by OX_ID, frame i of a pass on queue i mod 7. The board
// runs one round in the default mode without the mode operation. A wrong
// FC CRC, none at all, or a frame on the wrong queue fails the test with
// its status and line; filtering is off again afterwards.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepregister.h"
#include "kepstatus.h"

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
        // The port's FCoE stays on, its FCoE classes are no longer distributed.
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

} // namespace
