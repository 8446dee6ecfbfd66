// The Gorlance flow filter test through the dispatcher on the 10-gigabit
// ports that have the unit: the library fills the filters, the module
// programs them, the emulator steers each frame a filter holds to the
// filter's queue and leaves the table packets on the default queue, and
// the test passes both rounds; it fails with its status and lines when the
// filters match nothing or put the frame on another queue.
#include <gtest/gtest.h>

#include <cstring>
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
#include "sim_fw10_i.h"

namespace {

constexpr uint64_t kGorlanceTest = 45;
constexpr KEP_STATUS kMissing = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
const std::string kStarting = "Starting Gorlance Filter Support in HW test\n";
const std::string kMissed = "No packet received in Gorlance offload test.\n";
const std::string kFirstMiss = "Missed count 1, Packet count 0 \n";
const std::string kOnDefault = "Received in default queue instead \n";
const std::string kPassedExit = "Exiting Gorlance Offload test with status 0.\n";
const std::string kMissedExit =
    "Exiting Gorlance Offload test with status " + std::to_string(static_cast<int>(kMissing)) + ".\n";

size_t Count(const std::string &Text, const std::string &Line)
{
    size_t count = 0;
    for (size_t at = Text.find(Line); at != std::string::npos; at = Text.find(Line, at + 1)) {
        count++;
    }
    return count;
}

struct GorlanceRow {
    uint8_t Bus;
    const char *Faults;
    KEP_STATUS Expected;
    std::vector<std::string> Lines;   // lines the run prints
    std::vector<std::string> Absent;  // lines it must not print
};

class GorlanceOffloadTest : public DiagHooksFaultsTest {
protected:
    template <size_t N>
    void RunRows(const GorlanceRow (&Rows)[N])
    {
        for (const GorlanceRow &row : Rows) {
            SCOPED_TRACE(std::to_string(row.Bus) + " " + row.Faults);
            if (faults_ != row.Faults) {
                Restart(row.Faults);
            }
            BROX_ADAPTER_NODE *node = Open(row.Bus);
            ASSERT_NE(nullptr, node);
            ASSERT_EQ(_BroxGenericTestGorlanceOffload, node->Functions.FuncTestGorlanceOffload);
            node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
            KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
            const uint32_t filters = KepGetFilterCount(handle, KEP_FILTER_KIND_FLOW_STEERING);
            const uint32_t queues = KepGetRxQueueCount(handle);
            ASSERT_EQ(8191u, filters);
            ASSERT_GT(queues, 2u);
            DebugCapture capture(KEP_DEBUG_DIAG | BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
            EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kGorlanceTest, nullptr, nullptr, nullptr));
            const std::string text = capture.Text();
            for (const std::string &line : row.Lines) {
                EXPECT_NE(std::string::npos, text.find(line)) << line << text.substr(0, 4000);
            }
            for (const std::string &line : row.Absent) {
                EXPECT_EQ(std::string::npos, text.find(line)) << line << text.substr(0, 4000);
            }
            if (row.Expected == KEP_SUCCESS) {
                // Round 1 one packet a filter, round 2 two; the table
                // packets (every other one of round 2) on queue 0, the
                // filters' on their target queues up to the last queue.
                EXPECT_EQ(2u, Count(text, kStarting));
                EXPECT_EQ(3u * filters, Count(text, "Packet received in queue "));
                for (uint32_t queue : {0u, 1u, 5u, queues - 1}) {
                    size_t expected = queue == 0 ? filters : 0;
                    for (uint32_t i = 0; i < filters; i++) {
                        expected += (i + 1) % queues == queue ? 2 : 0;
                    }
                    EXPECT_EQ(expected, Count(text, "Packet received in queue " + std::to_string(queue) + "\n"))
                        << queue;
                }
                // The filters stay in the adapter; the unit is off again.
                KEP_GORLANCE_CONFIGURATION read;
                std::memset(&read, 0, sizeof(read));
                std::vector<KEP_GORLANCE_FILTER_ENTRY> entries(filters);
                read.Filters = entries.data();
                ASSERT_EQ(KEP_SUCCESS, KepGetGorlanceConfiguration(handle, &read));
                EXPECT_EQ(1u, read.TablePackets);
                EXPECT_EQ(0x7u, read.Layer4KindMask);
                EXPECT_EQ(1u, entries[9].EnableMark);
                EXPECT_EQ(10u % queues, entries[9].TargetQueue);
                EXPECT_EQ(266u, entries[9].DestinationAddress[3]);
                EXPECT_TRUE(SimFw10Of(DiagDeviceOnBus(row.Bus))->gorlanceFilters.filters.empty());
            } else {
                EXPECT_EQ(1u, Count(text, kStarting));
            }
            EXPECT_EQ(0u, KepGetOffloadMode(handle));
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
        }
    }
};

// J23: both rounds pass; with no match the first packet is found on the
// default queue, with the wrong queue it is found nowhere it is looked for.
TEST_F(GorlanceOffloadTest, PassesOnJ23AndFailsWhenItsFiltersMissOrMisplace)
{
    const GorlanceRow rows[] = {
        {kBusTeskJ23, "", KEP_SUCCESS, {"Packet received in queue 5\n", kPassedExit}, {kMissed}},
        {kBusTeskJ23, "j23.glnc_no_match = yes\n", kMissing, {kMissed, kFirstMiss, kOnDefault, kMissedExit}, {}},
        {kBusTeskJ23, "j23.glnc_queue_wrong = yes\n", kMissing, {kMissed, kFirstMiss, kMissedExit}, {kOnDefault}},
    };
    RunRows(rows);
}

// J46 runs the same test with the same unit.
TEST_F(GorlanceOffloadTest, PassesOnJ46AndFailsWhenItsFiltersMiss)
{
    const GorlanceRow rows[] = {
        {kBusTeskJ46, "", KEP_SUCCESS, {kPassedExit}, {kMissed}},
        {kBusTeskJ46, "j46.glnc_no_match = yes\n", kMissing, {kMissed, kOnDefault, kMissedExit}, {}},
    };
    RunRows(rows);
}

// The J21 has no Gorlance unit: its slot stays empty and the test is not
// offered. The slot is the table's from J23 on.
TEST_F(GorlanceOffloadTest, TheSlotIsFilledFromJ23On)
{
    for (const uint8_t bus : {kBusTeskJ21, kBusTeskJ23, kBusTeskJ46, kBusTeskJ47, kBusTeskJ63}) {
        SCOPED_TRACE(bus);
        BROX_ADAPTER_NODE *node = Open(bus);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(bus == kBusTeskJ21 ? nullptr : _BroxGenericTestGorlanceOffload,
                  node->Functions.FuncTestGorlanceOffload);
        if (bus == kBusTeskJ21) {
            EXPECT_EQ(BROX_STATUS_TEST_NOT_SUPPORTED,
                      BroxPerformDiagnosticTest(node, nullptr, 0, kGorlanceTest, nullptr, nullptr, nullptr));
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// Without flow filters (the J21 has none) the test sends nothing: the
// empty table is stored, and the start, which cannot turn the flow
// steering offload on, ends the test with its status and the exit line.
TEST_F(GorlanceOffloadTest, WithoutFiltersNothingIsSent)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ21);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(0u, KepGetFilterCount(node->AdapterHandle, KEP_FILTER_KIND_FLOW_STEERING));
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.EnableOffloads = 0x2000000u;
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(BROX_START_OFFLOAD_MODE_FAILED, _BroxGenericTestGorlanceOffload(node, &parameters, nullptr, nullptr));
    const std::string text = capture.Text();
    EXPECT_EQ(std::string::npos, text.find(kStarting)) << text;
    EXPECT_EQ(std::string::npos, text.find("Packet received in queue")) << text;
    EXPECT_NE(std::string::npos, text.find("Exiting Gorlance Offload test with status 1.\n")) << text;
    EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

} // namespace
