// The library's external-PHY cable test on a simulated 40-gigabit BASE-T
// adapter whose plain clause-45 PHY measures the described cable: a good
// cable is reported good with no reflection, a cable with an open and a
// short pair bad with each faulty pair's distance (pair A in the last
// word), and a PHY whose test never finishes times out after its 200 polls.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxsupport.h"
#include "debug_capture.h"
#include "dorvdiag_fixture.h"

namespace {

struct TdrCase {
    const char *Name;
    const char *Cable;   // the adapter's cable line
    const char *Faults;
    uint32_t Finished;
    uint8_t Good;
    uint32_t Distances[BROX_TDR_PAIRS];  // pair D first, pair A last
    const char *Line;
};

const TdrCase kCases[] = {
    {"good cable", "cable = good@100\n", "", 1, 1, {0, 0, 0, 0}, "Distance for Pair A worst Reflection - 0 meters\n"},
    {"open and short pairs", "cable = open@30,good@100,short@12,good@100\n", "", 1, 0, {0, 12, 0, 30},
     "TDR results indicate bad cable\n"},
    {"test never finishes", "cable = good@100\n", "dorvg2.phy_tdr_stuck = yes\n", 0, 0, {0, 0, 0, 0},
     "TDR function did not complete in 20 sec.\n"},
};

TEST_F(DorvDiagTest, TheExternalPhyCableTestReportsTheDescribedCable)
{
    for (const TdrCase &row : kCases) {
        SCOPED_TRACE(row.Name);
        ASSERT_NO_FATAL_FAILURE(Start(row.Faults, kDorvGen2.Name, std::string(kDorvGen2.Lines) + row.Cable));
        BROX_ADAPTER_NODE *node = Open(kDorvGen2);
        ASSERT_NE(nullptr, node);
        uint32_t distances[BROX_TDR_PAIRS] = {7, 7, 7, 7};
        uint8_t good = 7;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Finished, _BroxRunExternalPhyTdr(node, distances, &good));
        const std::string text = capture.Text();
        EXPECT_EQ(row.Good, good);
        for (uint32_t i = 0; i < BROX_TDR_PAIRS; i++) {
            EXPECT_EQ(row.Distances[i], distances[i]) << "word " << i;
        }
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text;
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

// The cable quality of the quad-port BASE-T board (the BASE-T pair's): a
// good cable is good with a clear record; an open and a short pair are two
// faulty pairs, the nearer one the worst; a pair the PHY could not measure
// fails the test. The other boards have no cable quality slot.
struct QualityCase {
    const char *Name;
    const char *Cable;
    const char *Faults;
    KEP_STATUS Status;
    uint32_t Quality;
    uint32_t WorstFault;
    uint32_t WorstDistance;
    uint32_t FaultyPairs;
    const char *Line;
};

const QualityCase kQualityCases[] = {
    {"good cable", "cable = good@100\n", "", KEP_SUCCESS, BROX_CABLE_QUALITY_GOOD, BROX_CABLE_FAULT_NONE, 0, 0,
     "Final Result: Channel Good\n"},
    {"open and short pairs", "cable = open@30,good@100,short@12,good@100\n", "", KEP_SUCCESS,
     BROX_CABLE_QUALITY_FAULT, BROX_CABLE_FAULT_SHORT, 12, 2, "TDR results indicate bad cable\n"},
    {"pair A not measured", "cable = good@100,good@100,short@12,good@100\n", "dorvt.phy_tdr_invalid = 0x0002\n",
     BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, BROX_CABLE_QUALITY_FAULT, BROX_CABLE_FAULT_TEST_ERROR, 0, 1,
     "TDR results indicate bad cable\n"},
};

TEST_F(DorvDiagTest, TheBaseTBoardsCableQualityComesFromItsPhysCableTest)
{
    for (const QualityCase &row : kQualityCases) {
        SCOPED_TRACE(row.Name);
        ASSERT_NO_FATAL_FAILURE(Start(row.Faults, kDorvBaseT.Name, std::string(kDorvBaseT.Lines) + row.Cable));
        BROX_ADAPTER_NODE *node = Open(kDorvBaseT);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncGetCableQuality);
        uint32_t quality = 7;
        BROX_CABLE_QUALITY details = {};
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Status, BroxGetCableQuality(node, &quality, &details));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Entering function _BroxDorvGetCableQualityAq ...")) << text;
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text;
        EXPECT_EQ(row.Quality, quality);
        EXPECT_EQ(row.WorstFault, details.WorstFault);
        EXPECT_EQ(row.WorstDistance, details.WorstDistance);
        EXPECT_EQ(row.FaultyPairs, details.FaultyPairs);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DorvDiagAdapter &adapter : {kDorvGen1, kDorv25G, kDorvGen2}) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(nullptr, node->Functions.FuncGetCableQuality);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

} // namespace
