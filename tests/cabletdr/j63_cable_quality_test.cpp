// The J63's firmware cable test: its messages for each pair, the missing
// arguments, a firmware that refuses or never starts the test, and an
// adapter that cannot be reset; the cable quality reports each failure as
// 3 and names no fault.
#include <cstring>
#include <string>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "debug_capture.h"
#include "tesk_d_tdr.h"

namespace {

// Starts a simulated J63 port with a described cable, opens its node and runs the cable test,
// either through the _BroxJ63 functions directly or through BroxGetCableQuality. The tests compare
// the returned status, the outputs and the debug messages. A DebugCapture has to exist before the
// call whose messages it collects, and Has then looks for a line anywhere in its text. Each test
// releases its node at the end.
constexpr uint32_t kCategories = 0x100000u | 0x10000u;
// The cable quality's status for a failed reset or check.
constexpr KEP_STATUS kJ63Failed = 3;

bool Has(const std::string &Text, const std::string &Line) { return Text.find(Line) != std::string::npos; }

} // namespace

TEST_F(CableTdrTest, TheJ63CheckLogsEachPairsTerminationAndLength)
{
    // The four entries go to pairs A to D in order, so pair B is open at 25 and pair C is shorted
    // at 12.
    ASSERT_TRUE(StartPort(kPortJ63, "good@60, open@25, short@12, good@60"));
    BROX_ADAPTER_NODE *node = Open(kPortJ63);
    ASSERT_NE(nullptr, node);
    uint8_t codes[BROX_CABLE_PAIRS] = {};
    uint8_t lengths[BROX_CABLE_PAIRS] = {};
    std::string text;
    {
        DebugCapture debug(kCategories);
        ASSERT_EQ(KEP_SUCCESS, _BroxJ63PerformTdrCheck(node, codes, lengths));
        // Copied out because the capture ends with this block, before the second one is made for
        // the cable quality.
        text = debug.Text();
    }
    EXPECT_TRUE(Has(text, "Entering _BroxJ63PerformTdrCheck\n")) << text;
    EXPECT_TRUE(Has(text, "TDR Pair A termination code: Pair okay, no fault\n")) << text;
    EXPECT_TRUE(Has(text, "TDR Pair B termination code: Pair open\n")) << text;
    EXPECT_TRUE(Has(text, "TDR Pair B cable length - 25 meters\n")) << text;
    EXPECT_TRUE(Has(text, "TDR Pair C termination code: Intra pair short\n")) << text;
    EXPECT_TRUE(Has(text, "TDR Pair C cable length - 12 meters\n")) << text;
    EXPECT_TRUE(Has(text, "TDR Pair D termination code: Pair okay, no fault\n")) << text;
    // Index 1 is pair B, whose code 2 goes with the "Pair open" message; index 2 in the next check
    // is pair C.
    EXPECT_EQ(2u, codes[1]);
    EXPECT_EQ(12u, lengths[2]);

    DebugCapture quality(kCategories);
    uint32_t value = 0xFF;
    BROX_CABLE_QUALITY details = {};
    ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &value, &details));
    EXPECT_TRUE(Has(quality.Text(), "Entering _BroxJ63GetCableQuality\n"));
    EXPECT_TRUE(Has(quality.Text(), "TDR results indicate bad cable\n"));
    EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, value);
    EXPECT_EQ(BROX_CABLE_FAULT_SHORT, details.WorstFault);
    // Pair C's short at 12 is nearer than pair B's open at 25, so it is the worst fault, while
    // both pairs count as faulty.
    EXPECT_EQ(12u, details.WorstDistance);
    EXPECT_EQ(2u, details.FaultyPairs);
    // A good pair keeps its length.
    EXPECT_EQ(BROX_CABLE_FAULT_NONE, details.Pairs[0].Status);
    EXPECT_EQ(60u, details.Pairs[0].Distance);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(CableTdrTest, TheJ63CableTestWantsItsNodeAndOutputs)
{
    ASSERT_TRUE(StartPort(kPortJ63, "good@60"));
    BROX_ADAPTER_NODE *node = Open(kPortJ63);
    ASSERT_NE(nullptr, node);
    uint32_t quality = 0;
    BROX_CABLE_QUALITY details = {};
    uint8_t codes[BROX_CABLE_PAIRS] = {};
    uint8_t lengths[BROX_CABLE_PAIRS] = {};
    struct Row {
        const char *Why;
        // One pointer type lets a single loop drive two functions with different parameters. Each
        // lambda captures nothing, which the conversion to a plain function pointer requires, and
        // passes on only the arguments its function takes.
        KEP_STATUS (*Run)(BROX_ADAPTER_NODE *, uint32_t *, BROX_CABLE_QUALITY *, uint8_t *, uint8_t *);
        // Null in the rows that test the node check; the other rows pass the open node, so that
        // the missing output is what gets refused.
        BROX_ADAPTER_NODE *Node;
        const char *Message;
    } rows[] = {
        {"quality without a node",
         [](BROX_ADAPTER_NODE *n, uint32_t *q, BROX_CABLE_QUALITY *d, uint8_t *, uint8_t *) {
             return _BroxJ63GetCableQuality(n, q, d);
         },
         nullptr, "ERROR: Invalid node.\n"},
        {"quality without outputs",
         [](BROX_ADAPTER_NODE *n, uint32_t *, BROX_CABLE_QUALITY *d, uint8_t *, uint8_t *) {
             // Only the quality pointer is null here, and the expected message is the same as for
             // the check without lengths.
             return _BroxJ63GetCableQuality(n, nullptr, d);
         },
         node, "ERROR: TerminationCodes or Lengths is NULL.\n"},
        {"check without a node",
         [](BROX_ADAPTER_NODE *n, uint32_t *, BROX_CABLE_QUALITY *, uint8_t *c, uint8_t *l) {
             return _BroxJ63PerformTdrCheck(n, c, l);
         },
         nullptr, "ERROR: Invalid node.\n"},
        {"check without lengths",
         [](BROX_ADAPTER_NODE *n, uint32_t *, BROX_CABLE_QUALITY *, uint8_t *c, uint8_t *) {
             return _BroxJ63PerformTdrCheck(n, c, nullptr);
         },
         node, "ERROR: TerminationCodes or Lengths is NULL.\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Why);
        DebugCapture debug(kCategories);
        EXPECT_EQ(KEP_INVALID_PARAMETER, row.Run(row.Node, &quality, &details, codes, lengths));
        EXPECT_TRUE(Has(debug.Text(), row.Message)) << debug.Text();
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(CableTdrTest, AJ63TestTheFirmwareRefusesOrNeverStartsFailsWithItsMessage)
{
    struct Row {
        // Simulator settings that stop the run at different points: setting the test, its start,
        // reading its results, and the adapter reset.
        const char *Faults;
        // Searched as part of the text, so the reset row can end at "0x" and leave the status
        // digits unchecked.
        const char *Message;
    } rows[] = {
        {"j63.tdr_not_started = refused\n", "ERROR: Failed to set TDR test\n"},
        {"j63.tdr_not_started = yes\n", "ERROR: TDR test has not started\n\n"},
        {"j63.tdr_not_started = unanswered\n", "ERROR: Failed to get TDR test results\n"},
        {"j63.reset_stuck = yes\n", "ERROR: Failed to reset adapter, KepStatus = 0x"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Faults);
        ASSERT_TRUE(StartPort(kPortJ63, "open@30", row.Faults));
        BROX_ADAPTER_NODE *node = Open(kPortJ63);
        ASSERT_NE(nullptr, node);
        DebugCapture debug(kCategories);
        // Starts as good, so the fault value expected below must have been written by the failing
        // call.
        uint32_t quality = BROX_CABLE_QUALITY_GOOD;
        BROX_CABLE_QUALITY details;
        // Filled with 0xA5 so that the zero count checked below proves the details are written on
        // failure too.
        std::memset(&details, 0xA5, sizeof details);
        EXPECT_EQ(kJ63Failed, BroxGetCableQuality(node, &quality, &details));
        EXPECT_TRUE(Has(debug.Text(), row.Message)) << debug.Text();
        EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
        EXPECT_EQ(BROX_CABLE_FAULT_NONE, details.WorstFault);
        EXPECT_EQ(0u, details.FaultyPairs);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(CableTdrTest, AGoodCableOnTheJ63SaysItsChannelsAreGood)
{
    ASSERT_TRUE(StartPort(kPortJ63, "good@70"));
    BROX_ADAPTER_NODE *node = Open(kPortJ63);
    ASSERT_NE(nullptr, node);
    DebugCapture debug(kCategories);
    uint32_t quality = 0;
    BROX_CABLE_QUALITY details;
    std::memset(&details, 0xA5, sizeof details);
    ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
    EXPECT_TRUE(Has(debug.Text(), "Final Result: Channels are Good\n"));
    EXPECT_EQ(BROX_CABLE_QUALITY_GOOD, quality);
    const BROX_CABLE_QUALITY cleared = {};
    // The whole structure must be zero, pair distances included: the 70 of the good cable is not
    // reported, whereas pair A kept its 60 when other pairs were faulty.
    EXPECT_EQ(0, std::memcmp(&cleared, &details, sizeof details));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
