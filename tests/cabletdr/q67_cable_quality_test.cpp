// The Q67 PHY's cable test (MAC id 40): the tester at register 0xB0 runs
// once a test, after the PHY's soft reset and the wait; its invalid answer
// names a test error at pair A and fails; a tester that never finishes
// fails after its polls and is stopped.
#include <cstring>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "kepregister.h"
#include "olvi_d_tdr.h"
#include "sim_control.h"
#include "sim_fw1_phy.h"

namespace {

constexpr uint32_t kQ67TesterPage = 5;
constexpr uint32_t kQ67TesterReg = 16;  // the PHY's register 0xB0
constexpr uint16_t kQ67Run = 0x8000;

size_t TesterStarts(SimDevice *Device)
{
    size_t runs = 0;
    for (const SimFw1PhyWriteRecord &write : SimFw1PhyWrites(Device)) {
        runs += write.page == kQ67TesterPage && write.reg == kQ67TesterReg && (write.value & kQ67Run) != 0 ? 1 : 0;
    }
    return runs;
}

uint64_t ElapsedMs(uint64_t Since) { return (SimClockSeamNow() - Since) / 1000000u; }

uint16_t TesterControl(BROX_ADAPTER_NODE *Node)
{
    uint16_t value = 0xFFFF;
    EXPECT_EQ(KEP_SUCCESS, KepReadPhyRegister16(Node->AdapterHandle, 0xB0, &value));
    return value;
}

} // namespace

TEST_F(CableTdrTest, TheQ67TesterRunsOnceAfterTheSoftResetAndTheWait)
{
    ASSERT_TRUE(StartPort(kPortQ67, "good@30, short@30, good@30, good@30"));
    BROX_ADAPTER_NODE *node = Open(kPortQ67);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kPortQ67);
    SimFw1PhyClearWrites(device);
    const uint64_t started = SimClockSeamNow();
    OLVI_M88_TDR_RESULT result;
    std::memset(&result, 0xA5, sizeof result);
    ASSERT_EQ(KEP_SUCCESS, _BroxOlviQ67PerformTdr(node, &result));
    EXPECT_EQ(1u, TesterStarts(device));
    // The soft reset's second, 10 ms, then the test's 4 s.
    EXPECT_GE(ElapsedMs(started), 1000u + 10u + 4000u);
    EXPECT_FALSE(result.Good);
    EXPECT_EQ(0u, result.Words[0]);
    EXPECT_EQ(0x2000u, result.Words[1] & 0x6000u);
    EXPECT_EQ(0u, result.Words[2]);
    EXPECT_EQ(0u, result.Words[3]);
    // The soft reset after it gives the register back to the PHY.
    EXPECT_EQ(0, TesterControl(node) & kQ67Run);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxOlviQ67PerformTdr(node, nullptr));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(CableTdrTest, TheQ67InvalidAnswerIsATestErrorAndATesterThatNeverFinishesTimesOut)
{
    struct Row {
        const char *Why;
        const char *Faults;
        uint32_t WorstFault;
        uint32_t WorstDistance;
        uint32_t PairAStatus;
        uint64_t AtLeastMs;
    } rows[] = {
        // Every pair says status 3: pair A, met first, ends the test.
        {"invalid", "q66.tdr_invalid = yes\n", BROX_CABLE_FAULT_TEST_ERROR, 20, BROX_CABLE_FAULT_TEST_ERROR, 5010},
        // 4 s, then 129 polls 100 ms apart.
        {"stuck", "q66.tdr_stuck = yes\n", BROX_CABLE_FAULT_NONE, 0, BROX_CABLE_FAULT_NONE, 5010 + 129 * 100},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Why);
        ASSERT_TRUE(StartPort(kPortQ67, "open@20", row.Faults));
        BROX_ADAPTER_NODE *node = Open(kPortQ67);
        ASSERT_NE(nullptr, node);
        const uint64_t started = SimClockSeamNow();
        uint32_t quality = BROX_CABLE_QUALITY_GOOD;
        BROX_CABLE_QUALITY details;
        std::memset(&details, 0xA5, sizeof details);
        EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, BroxGetCableQuality(node, &quality, &details));
        EXPECT_GE(ElapsedMs(started), row.AtLeastMs);
        EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
        EXPECT_EQ(row.WorstFault, details.WorstFault);
        EXPECT_TRUE(CableNear(row.WorstDistance, details.WorstDistance, 1)) << details.WorstDistance;
        EXPECT_EQ(0u, details.FaultyPairs);
        EXPECT_EQ(row.PairAStatus, details.Pairs[0].Status);
        EXPECT_EQ(0, TesterControl(node) & kQ67Run) << "the soft reset stops the test";
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}
