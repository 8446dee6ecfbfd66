// The FCoE transmit and receive features test through the dispatcher on the
// simulated 10-gigabit generations: the emulator appends the FC CRC to each
// FCoE frame sent without it and its FCoE redirection puts frame i of a
// pass on queue i mod 7 by the exchange identifier, in the mode rounds of
// the MAC type (legacy on the J23, legacy then default on a J46 of a
// non-zero revision, default on the J63 with its 64-entry table). A wrong
// CRC fails the test with the validation status, a frame on the wrong
// queue with "expected packet not received"; the last mode stays set.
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

constexpr uint8_t kBusTeskJ46Revision1 = 0x76;
constexpr uint32_t kRedirectionControl = 0xED00;
constexpr uint32_t kRedirectionLegacy = 0x2u;  // bit 0 (on) is cleared again
constexpr char kLegacyLine[] = "Testing FCoE in LEGACY mode.";
constexpr char kDefaultLine[] = "Testing FCoE in default mode.";
constexpr char kMissLine[] =
    "_BroxGenericTestFcoeTxRxFeatures: No packet received in FCoE Rx Filter Test.\n FCoE Redirector did not "
    "forward to correct queue, or packet went to wrong queue.\n";
constexpr char kCrcLine[] = "\n_BroxGenericTestFcoeTxRxFeatures: Fcoe Crc does not match.\n";

class FcoeFeaturesTest : public DiagHooksFaultTest {
protected:
    // A J46 of revision 1 beside the host's J46 of revision 0.
    std::string ExtraAdapters() const override
    {
        return DiagAdapterSection("j46r1", "10g", kBusTeskJ46Revision1, "0x1528", "teskn") +
               "revision = 0x01\nexternal_phy = mdio\nphy_id = 0x01540250\n";
    }
};

struct FcoeRow {
    uint8_t Bus;
    const char *Faults;
    KEP_STATUS Expected;
    const char *Line;      // a line the run prints, or null
    bool Legacy;           // the run prints the legacy round's line
    bool Default;          // and the default round's
    uint32_t ControlAfter; // the redirection control the run leaves
};

void RunRow(BROX_ADAPTER_NODE *Node, const FcoeRow &Row)
{
    ASSERT_EQ(_BroxGenericTestFcoeTxRxFeatures, Node->Functions.FuncTestFcoeTxRxFeatures);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    const KEP_STATUS status =
        BroxPerformDiagnosticTest(Node, nullptr, 0, BROX_TEST_FCOE_FEATURES, nullptr, nullptr, nullptr);
    const std::string text = capture.Text();
    EXPECT_EQ(Row.Expected, status) << text;
    EXPECT_NE(std::string::npos, text.find("Starting FCoE test\n")) << text;
    if (Row.Line != nullptr) {
        EXPECT_NE(std::string::npos, text.find(Row.Line)) << text;
    }
    EXPECT_EQ(Row.Legacy, text.find(kLegacyLine) != std::string::npos) << text;
    EXPECT_EQ(Row.Default, text.find(kDefaultLine) != std::string::npos) << text;
    if (Row.Expected == KEP_SUCCESS) {
        EXPECT_EQ(std::string::npos, text.find(kMissLine)) << text;
        EXPECT_EQ(std::string::npos, text.find(kCrcLine)) << text;
    }
    // Filtering is off again; the mode of the last round stays.
    uint32_t control = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(Node->AdapterHandle, kRedirectionControl, &control));
    EXPECT_EQ(Row.ControlAfter, control);
}

// Healthy emulators: every frame of both passes arrives on its queue with
// the builder's CRC, in each mode round of the generation.
TEST_F(FcoeFeaturesTest, EveryFrameArrivesOnItsExchangeQueueWithItsFcCrc)
{
    const FcoeRow rows[] = {
        {kBusTeskJ23, "", KEP_SUCCESS, nullptr, false, false, 0},
        {kBusTeskJ46, "", KEP_SUCCESS, nullptr, true, false, kRedirectionLegacy},
        {kBusTeskJ46Revision1, "", KEP_SUCCESS, nullptr, true, true, 0},
        {kBusTeskJ63, "", KEP_SUCCESS, nullptr, false, false, 0},
    };
    for (const FcoeRow &row : rows) {
        SCOPED_TRACE(row.Bus);
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        RunRow(node, row);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// A wrong FC CRC fails with the validation status and the CRC bytes; a
// frame redirected to the wrong queue fails as not received.
TEST_F(FcoeFeaturesTest, AWrongCrcOrAWrongQueueFailsTheTest)
{
    const FcoeRow rows[] = {
        {kBusTeskJ46, "j46.fcoe_crc_bad = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED, "FcCrcExpected[0]=", true,
         false, kRedirectionLegacy},
        {kBusTeskJ46, "j46.fcoe_queue_wrong = yes\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, kMissLine, true,
         false, kRedirectionLegacy},
        {kBusTeskJ46, "j46.fcoe_crc_off = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED, kCrcLine, true, false,
         kRedirectionLegacy},
        {kBusTeskJ23, "j23.fcoe_queue_wrong = yes\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, kMissLine, false,
         false, 0},
        {kBusTeskJ63, "j63.fcoe_queue_wrong = yes\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, kMissLine, false,
         false, 0},
        {kBusTeskJ63, "j63.fcoe_crc_bad = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED, kCrcLine, false, false, 0},
    };
    for (const FcoeRow &row : rows) {
        SCOPED_TRACE(row.Faults);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        RunRow(node, row);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The J21 has no FCoE: its slot stays empty and the test is not offered.
// The slot is the table's from J23 on.
TEST_F(FcoeFeaturesTest, TheSlotIsFilledFromJ23On)
{
    for (const uint8_t bus : {kBusTeskJ21, kBusTeskJ23, kBusTeskJ46, kBusTeskJ47, kBusTeskJ63}) {
        SCOPED_TRACE(bus);
        BROX_ADAPTER_NODE *node = Open(bus);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(bus == kBusTeskJ21 ? nullptr : _BroxGenericTestFcoeTxRxFeatures,
                  node->Functions.FuncTestFcoeTxRxFeatures);
        if (bus == kBusTeskJ21) {
            EXPECT_EQ(BROX_STATUS_TEST_NOT_SUPPORTED,
                      BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_FCOE_FEATURES, nullptr, nullptr, nullptr));
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// A missing node or parameter record ends the test at once with 1 and its line.
TEST_F(FcoeFeaturesTest, AMissingNodeOrParameterRecordIsRefused)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ46);
    ASSERT_NE(nullptr, node);
    BROX_TXRX_PARAMETERS parameters = {};
    {
        DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxGenericTestFcoeTxRxFeatures(nullptr, &parameters, nullptr, nullptr));
        EXPECT_NE(std::string::npos, capture.Text().find("ERROR: Invalid Adapter Node\n")) << capture.Text();
    }
    {
        DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxGenericTestFcoeTxRxFeatures(node, nullptr, nullptr, nullptr));
        EXPECT_NE(std::string::npos, capture.Text().find("ERROR: Invalid TxRx Parameters\n")) << capture.Text();
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

} // namespace
