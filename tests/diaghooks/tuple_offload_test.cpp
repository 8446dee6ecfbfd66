// The five-tuple filter test through the dispatcher on the 1-gigabit port
// with five-tuple filters and on a 10-gigabit port: the family fills the
// filters, the emulator steers each frame a filter holds to the filter's
// queue, and the test passes; it fails with its status and line when the
// filters match nothing or put the frame on another queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"

namespace {

constexpr uint64_t kTupleTest = 32;

struct TupleRow {
    uint8_t Bus;
    const char *Faults;
    KEP_STATUS Expected;
    std::vector<std::string> Lines;  // lines the run prints
    size_t Received = 0;             // packets a healthy run receives: two a filter
};

size_t Count(const std::string &Text, const std::string &Line)
{
    size_t count = 0;
    for (size_t at = Text.find(Line); at != std::string::npos; at = Text.find(Line, at + 1)) {
        count++;
    }
    return count;
}

class TupleOffloadTest : public DiagHooksFaultsTest {
protected:
    template <size_t N>
    void RunRows(const TupleRow (&Rows)[N])
    {
        for (const TupleRow &row : Rows) {
            SCOPED_TRACE(std::to_string(row.Bus) + " " + row.Faults);
            if (faults_ != row.Faults) {
                Restart(row.Faults);
            }
            BROX_ADAPTER_NODE *node = Open(row.Bus);
            ASSERT_NE(nullptr, node);
            ASSERT_EQ(_BroxGenericTestTupleOffload, node->Functions.FuncTestTupleOffload);
            node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
            DebugCapture capture(KEP_DEBUG_DIAG | BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
            EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kTupleTest, nullptr, nullptr, nullptr));
            const std::string text = capture.Text();
            EXPECT_NE(std::string::npos, text.find("Starting 5 Tuple Filter Support in HW test\n")) << text.substr(0, 4000);
            for (const std::string &line : row.Lines) {
                EXPECT_NE(std::string::npos, text.find(line)) << line << text.substr(0, 4000);
            }
            if (row.Expected == KEP_SUCCESS) {
                EXPECT_EQ(row.Received, Count(text, "Packet received in queue "));
            }
            EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
        }
    }
};

constexpr KEP_STATUS kMissing = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
const std::string kMissed = "No packet received in 5 Tuple offload test.\n";
const std::string kMissedExit =
    "Exiting 5 tuple Offload test with status " + std::to_string(static_cast<int>(kMissing)) + ".\n";

// The 1-gigabit port (MAC id 66) has eight filters on eight queues: each
// filter's frame on its own queue, the descriptions' on queue 0. Without
// matches filter 1's frame stays on queue 0; with the wrong queue filter
// 0's frame goes to queue 1.
TEST_F(TupleOffloadTest, PassesOnThe1gPortAndFailsWhenItsFiltersMissOrMisplace)
{
    const TupleRow rows[] = {
        {kBusOlviQ64, "", KEP_SUCCESS,
         {"Packet received in queue 1\n", "Packet received in queue 4\n", "Packet received in queue 7\n",
          "Exiting 5 tuple Offload test with status 0.\n"},
         16},
        {kBusOlviQ64, "olvi64.tuple_no_match = yes\n", kMissing, {kMissed, kMissedExit}},
        {kBusOlviQ64, "olvi64.tuple_queue_wrong = yes\n", kMissing, {kMissed, kMissedExit}},
    };
    RunRows(rows);
}

// The J23's 128 filters over its receive queues, each rule's comparison
// in turn; J23 also fails with each fault.
TEST_F(TupleOffloadTest, PassesOnThe10gPortAndFailsWhenItsFiltersMissOrMisplace)
{
    const TupleRow rows[] = {
        {kBusTeskJ23, "", KEP_SUCCESS,
         {"Packet received in queue 5\n", "Packet received in queue 6\n",
          "Exiting 5 tuple Offload test with status 0.\n"},
         256},
        {kBusTeskJ23, "j23.tuple_no_match = yes\n", kMissing, {kMissed, kMissedExit}},
        {kBusTeskJ23, "j23.tuple_queue_wrong = yes\n", kMissing, {kMissed, kMissedExit}},
    };
    RunRows(rows);
}

KEP_STATUS RefusingSetUp(BROX_ADAPTER_NODE *, KEP_TUPLE_FILTER_CONFIGURATION *)
{
    return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
}

// Without the family's filter set-up the test answers "not implemented",
// with a failing one that set-up's status; neither sends a packet.
TEST_F(TupleOffloadTest, EndsWithTheSetUpsStatusWhenTheFiltersCannotBeFilled)
{
    const struct {
        KEP_STATUS (*SetUp)(BROX_ADAPTER_NODE *, KEP_TUPLE_FILTER_CONFIGURATION *);
        KEP_STATUS Expected;
    } rows[] = {{nullptr, KEP_STATUS_NOT_IMPLEMENTED}, {RefusingSetUp, KEP_STATUS_RESOURCE_ALLOCATION_FAILED}};
    for (const auto &row : rows) {
        BROX_ADAPTER_NODE *node = Open(kBusOlviQ64);
        ASSERT_NE(nullptr, node);
        node->Functions.FuncConfigureTupleFilters = row.SetUp;
        BROX_TXRX_PARAMETERS parameters = {};
        parameters.EnableOffloads = 0x4000000u;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, _BroxGenericTestTupleOffload(node, &parameters, nullptr, nullptr));
        const std::string text = capture.Text();
        EXPECT_EQ(std::string::npos, text.find("Starting 5 Tuple Filter Support in HW test\n")) << text;
        EXPECT_NE(std::string::npos, text.find("Exiting 5 tuple Offload test with status " +
                                               std::to_string(static_cast<int>(row.Expected)) + ".\n"))
            << text;
        EXPECT_EQ(0u, parameters.EnableOffloads);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

} // namespace
