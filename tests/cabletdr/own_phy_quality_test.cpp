// The cable quality of the LSI and Ath PHYs (slot 44) against described
// cables: each pair's status and meters, the last faulty pair as the worst,
// the quality 0 for an open (on the LSI an open or short) and 7 - n for n
// pairs of the lesser fault (a mismatch on the LSI, a short on the Ath);
// invalid and unfinished tests fail after their retries and leave the PHY
// reset; the TDR test of slot 82 over them.
#include <cstring>
#include <vector>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "kepregister.h"
#include "olvi_d_tdr.h"
#include "sim_control.h"
#include "sim_fw1_phy.h"

namespace {

constexpr uint32_t kGood = BROX_CABLE_FAULT_NONE;
constexpr uint32_t kOpen = BROX_CABLE_FAULT_OPEN;
constexpr uint32_t kShort = BROX_CABLE_FAULT_SHORT;
constexpr uint32_t kMismatch = BROX_CABLE_FAULT_IMPEDANCE;

struct Verdict {
    uint32_t Quality;
    uint32_t WorstFault;
    uint32_t WorstDistance;
    uint32_t FaultyPairs;
    uint32_t Status[BROX_CABLE_PAIRS];
};

struct OwnCableCase {
    const char *Cable;
    uint32_t Meters[BROX_CABLE_PAIRS];  // as described
    Verdict Lsi;    // PHY types 10, 11 and 13: opens and shorts alike
    Verdict LsiEx;  // PHY type 12: a short apart from an open, no mismatch
    Verdict Ath;    // PHY type 9: no mismatch, a short degrades
};

const Verdict kAllGood = {9, 0, 0, 0, {kGood, kGood, kGood, kGood}};

// clang-format off
const OwnCableCase kOwnCables[] = {
    {"good@100", {100, 100, 100, 100}, kAllGood, kAllGood, kAllGood},
    {"good@3", {3, 3, 3, 3}, kAllGood, kAllGood, kAllGood},
    {"open@35", {35, 35, 35, 35},
     {0, kOpen, 35, 4, {kOpen, kOpen, kOpen, kOpen}},
     {0, kOpen, 35, 4, {kOpen, kOpen, kOpen, kOpen}},
     {0, kOpen, 35, 4, {kOpen, kOpen, kOpen, kOpen}}},
    {"short@12", {12, 12, 12, 12},
     {0, kOpen, 12, 4, {kOpen, kOpen, kOpen, kOpen}},
     {0, kShort, 12, 4, {kShort, kShort, kShort, kShort}},
     {3, kShort, 12, 4, {kShort, kShort, kShort, kShort}}},
    {"mismatch@40", {40, 40, 40, 40},
     {3, kMismatch, 40, 4, {kMismatch, kMismatch, kMismatch, kMismatch}}, kAllGood, kAllGood},
    {"good@80, mismatch@30, good@80, good@80", {80, 30, 80, 80},
     {6, kMismatch, 30, 1, {kGood, kMismatch, kGood, kGood}}, kAllGood, kAllGood},
    {"good@60, good@60, good@60, short@75", {60, 60, 60, 75},
     {0, kOpen, 75, 1, {kGood, kGood, kGood, kOpen}},
     {0, kShort, 75, 1, {kGood, kGood, kGood, kShort}},
     {6, kShort, 75, 1, {kGood, kGood, kGood, kShort}}},
    {"good@90, good@90, open@66, good@90", {90, 90, 66, 90},
     {0, kOpen, 66, 1, {kGood, kGood, kOpen, kGood}},
     {0, kOpen, 66, 1, {kGood, kGood, kOpen, kGood}},
     {0, kOpen, 66, 1, {kGood, kGood, kOpen, kGood}}},
    {"short@18, good@90, good@90, good@90", {18, 90, 90, 90},
     {0, kOpen, 18, 1, {kOpen, kGood, kGood, kGood}},
     {0, kShort, 18, 1, {kShort, kGood, kGood, kGood}},
     {6, kShort, 18, 1, {kShort, kGood, kGood, kGood}}},
    {"open@140, good@150, good@150, good@150", {140, 150, 150, 150},
     {0, kOpen, 140, 1, {kOpen, kGood, kGood, kGood}},
     {0, kOpen, 140, 1, {kOpen, kGood, kGood, kGood}},
     {0, kOpen, 140, 1, {kOpen, kGood, kGood, kGood}}},
    // The last faulty pair is the worst, however near an earlier one is.
    {"open@120, short@60, good@120, good@120", {120, 60, 120, 120},
     {0, kOpen, 60, 2, {kOpen, kOpen, kGood, kGood}},
     {0, kShort, 60, 2, {kOpen, kShort, kGood, kGood}},
     {0, kShort, 60, 2, {kOpen, kShort, kGood, kGood}}},
    {"short@90, open@30, open@60, short@45", {90, 30, 60, 45},
     {0, kOpen, 45, 4, {kOpen, kOpen, kOpen, kOpen}},
     {0, kShort, 45, 4, {kShort, kOpen, kOpen, kShort}},
     {0, kShort, 45, 4, {kShort, kOpen, kOpen, kShort}}},
    {"short@3, short@140, good@10, short@0", {3, 140, 10, 0},
     {0, kOpen, 0, 3, {kOpen, kOpen, kGood, kOpen}},
     {0, kShort, 0, 3, {kShort, kShort, kGood, kShort}},
     {4, kShort, 0, 3, {kShort, kShort, kGood, kShort}}},
    // An open or short outranks the mismatches but the last of them is the worst.
    {"mismatch@20, short@50, good@70, mismatch@5", {20, 50, 70, 5},
     {0, kMismatch, 5, 3, {kMismatch, kOpen, kGood, kMismatch}},
     {0, kShort, 50, 1, {kGood, kShort, kGood, kGood}},
     {6, kShort, 50, 1, {kGood, kShort, kGood, kGood}}},
};
// clang-format on

enum Family { kLsiFamily, kLsiExFamily, kAthFamily };

struct OwnPort {
    const char *Name;
    uint8_t Port;
    Family Rule;
};
const OwnPort kOwnPorts[] = {
    {"LSI, PHY type 10", kPortLsi, kLsiFamily},
    {"LSI, PHY type 11", kPortLsiLater, kLsiFamily},
    {"LSI, PHY type 13", kPortLsiQ64, kLsiFamily},
    {"LSI indirect form, PHY type 12", kPortLsiEx, kLsiExFamily},
    {"Ath, PHY type 9", kPortAth, kAthFamily},
};

const Verdict &VerdictOf(const OwnCableCase &Cable, Family Rule)
{
    return Rule == kLsiFamily ? Cable.Lsi : Rule == kLsiExFamily ? Cable.LsiEx : Cable.Ath;
}

uint16_t PhyRegister(BROX_ADAPTER_NODE *Node, uint32_t Reg)
{
    uint16_t value = 0xFFFF;
    EXPECT_EQ(KEP_SUCCESS, KepReadPhyRegister16(Node->AdapterHandle, Reg, &value));
    return value;
}

// Writes of the register (on whatever page) with all of the bits: the
// tests a check started.
size_t Runs(SimDevice *Device, uint32_t Reg, uint16_t Bits)
{
    size_t runs = 0;
    for (const SimFw1PhyWriteRecord &write : SimFw1PhyWrites(Device)) {
        runs += write.reg == Reg && (write.value & Bits) == Bits ? 1 : 0;
    }
    return runs;
}

uint64_t ElapsedMs(uint64_t Since) { return (SimClockSeamNow() - Since) / 1000000u; }

} // namespace

TEST_F(CableTdrTest, TheLsiAndAthPhysReportTheDescribedCable)
{
    for (const OwnCableCase &cable : kOwnCables) {
        SCOPED_TRACE(cable.Cable);
        ASSERT_TRUE(Start(cable.Cable));
        for (const OwnPort &port : kOwnPorts) {
            SCOPED_TRACE(port.Name);
            const Verdict &expected = VerdictOf(cable, port.Rule);
            BROX_ADAPTER_NODE *node = Open(port.Port);
            ASSERT_NE(nullptr, node);
            uint32_t quality = 0xFF;
            BROX_CABLE_QUALITY details;
            std::memset(&details, 0xA5, sizeof details);
            ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
            EXPECT_EQ(expected.Quality, quality);
            EXPECT_EQ(expected.WorstFault, details.WorstFault);
            EXPECT_EQ(expected.WorstDistance, details.WorstDistance);
            EXPECT_EQ(expected.FaultyPairs, details.FaultyPairs);
            for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
                SCOPED_TRACE(pair);
                EXPECT_EQ(expected.Status[pair], details.Pairs[pair].Status);
                if (expected.Status[pair] != kGood) {
                    EXPECT_EQ(cable.Meters[pair], details.Pairs[pair].Distance);
                }
            }
            if (expected.Quality == BROX_CABLE_QUALITY_GOOD) {
                const BROX_CABLE_QUALITY cleared = {};
                EXPECT_EQ(0, std::memcmp(&cleared, &details, sizeof details)) << "a good cable clears the details";
            }
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
        }
    }
}

TEST_F(CableTdrTest, AnInvalidTestFailsAfterItsRetriesAndLeavesThePhyReset)
{
    struct Row {
        const char *Why;
        const char *Faults;
        uint8_t Port;
        uint32_t Page;
        uint32_t Reg;           // the tester's busy bit
        uint16_t Busy;
    } rows[] = {
        {"LSI answers invalid", "vog.tdr_invalid = yes\n", kPortLsi, 0, 30, 0x8000},
        {"LSI analysis says invalid", "vog.tdr_invalid = analysis\n", kPortLsi, 0, 30, 0x8000},
        {"type 11 answers invalid", "vogd.tdr_invalid = yes\n", kPortLsiLater, 0, 30, 0x8000},
        {"type 13 answers invalid", "q64.tdr_invalid = yes\n", kPortLsiQ64, 0, 30, 0x8000},
        {"indirect form pairs invalid", "vog26.tdr_invalid = yes\n", kPortLsiEx, 0, 0, 0},
        {"indirect form pairs busy", "vog26.tdr_invalid = busy\n", kPortLsiEx, 0, 0, 0},
        {"Ath answers invalid", "vog2.tdr_invalid = yes\n", kPortAth, 0, 22, 0x0001},
        {"88EC022 never finishes", "q39.tdr_stuck = yes\n", kPortEc022, 5, 23, 0x8000},
        {"88EC022 answers invalid", "q39.tdr_invalid = yes\n", kPortEc022, 5, 23, 0x8000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Why);
        ASSERT_TRUE(Start("open@20", row.Faults));
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        uint32_t quality = BROX_CABLE_QUALITY_GOOD;
        BROX_CABLE_QUALITY details;
        std::memset(&details, 0xA5, sizeof details);
        EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, BroxGetCableQuality(node, &quality, &details));
        EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
        const BROX_CABLE_QUALITY cleared = {};
        EXPECT_EQ(0, std::memcmp(&cleared, &details, sizeof details)) << "a failed test names no fault";
        // No test left running, and the LSI out of standby.
        if (row.Busy != 0) {
            uint16_t tester = 0xFFFF;
            ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(node->AdapterHandle, row.Page, row.Reg, &tester));
            EXPECT_EQ(0, tester & row.Busy);
        } else {
            ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(node->AdapterHandle, 16, 0xBA1B));
            EXPECT_EQ(0, PhyRegister(node, 17) & 0x0800);
        }
        EXPECT_EQ(0, PhyRegister(node, 26) & 0x8000);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(CableTdrTest, TheLsiCheckRunsThreeTimesApartAndTheAthThreeTimesAPair)
{
    struct Row {
        const char *Faults;
        uint8_t Port;
        uint32_t Reg;
        uint16_t Start;
        KEP_STATUS Expected;
        size_t Runs;
        uint64_t AtLeastMs;  // of the virtual clock
    } rows[] = {
        // Each invalid answer waits 1 s, and the checks are 1.5 s apart.
        {"vog.tdr_invalid = yes\n", kPortLsi, 30, 0xC000, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, 3,
         3 * 1000 + 2 * 1500},
        {"", kPortLsi, 30, 0xC000, KEP_SUCCESS, 1, 0},
        // The Ath tries the first pair three times (10 s after each invalid
        // answer) in each of its three checks, which follow back to back.
        {"vog2.tdr_invalid = yes\n", kPortAth, 22, 0x0001, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, 9, 9 * 10000},
        {"", kPortAth, 22, 0x0001, KEP_SUCCESS, 4, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Faults);
        SCOPED_TRACE(static_cast<int>(row.Port));
        ASSERT_TRUE(Start("short@30", row.Faults));
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        SimDevice *device = Device(row.Port);
        SimFw1PhyClearWrites(device);
        const uint64_t started = SimClockSeamNow();
        uint32_t quality = 0;
        BROX_CABLE_QUALITY details = {};
        EXPECT_EQ(row.Expected, BroxGetCableQuality(node, &quality, &details));
        EXPECT_EQ(row.Runs, Runs(device, row.Reg, row.Start));
        EXPECT_GE(ElapsedMs(started), row.AtLeastMs);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(CableTdrTest, TheTdrTestOfTheOwnPhysNamesTheirFault)
{
    struct Row {
        const char *Cable;
        const char *Faults;
        uint8_t Port;
        KEP_STATUS Expected;
        const char *Text;
    } rows[] = {
        {"good@100", "", kPortLsi, KEP_SUCCESS, ""},
        {"good@20, open@40, good@20, good@20", "", kPortLsi, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable is OPEN\n"},
        // A mismatch, and a short on the Ath, degrade the cable without failing it.
        {"mismatch@40", "", kPortLsi, KEP_SUCCESS, ""},
        {"good@20, short@40, good@20, good@20", "", kPortAth, KEP_SUCCESS, ""},
        {"short@9", "", kPortLsiEx, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable is SHORT\n"},
        {"open@9", "", kPortAth, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable is OPEN\n"},
        {"short@9", "", kPortEc022, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable is SHORT\n"},
        {"good@50", "", kPortEc022, KEP_SUCCESS, ""},
        {"open@9", "vog.tdr_invalid = yes\n", kPortLsi, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable UNDETERMINED\n"},
        {"good@50", "", kPortQ67, KEP_SUCCESS, ""},
        {"good@20, good@20, short@40, good@20", "", kPortQ67, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable is SHORT\n"},
        {"open@9", "", kPortQ67, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable is OPEN\n"},
        // The Q67's invalid answer is a test error at pair A.
        {"open@9", "q66.tdr_invalid = yes\n", kPortQ67, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable TEST ERROR\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Cable);
        SCOPED_TRACE(static_cast<int>(row.Port));
        ASSERT_TRUE(Start(row.Cable, row.Faults));
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncTestTdr);
        char text[BROX_TDR_TEXT_BYTES];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(row.Expected, node->Functions.FuncTestTdr(node, text, nullptr));
        EXPECT_STREQ(row.Text, text);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// A tester that never finishes (or never enters standby): each check gives
// up after its 10,000 polls a millisecond apart, and the adapter reset
// after it stops the test. One check a case: the retries of the cable
// quality are the invalid answers' test above.
TEST_F(CableTdrTest, ACheckWhoseTesterNeverFinishesTimesOutAndStopsIt)
{
    struct Row {
        const char *Why;
        const char *Faults;
        uint8_t Port;
        KEP_STATUS (*Check)(BROX_ADAPTER_NODE *, OLVI_ZBT_TDR_RESULT *);
        uint64_t AtLeastMs;
    } rows[] = {
        {"LSI never finishes", "vog.tdr_stuck = yes\n", kPortLsi, _BroxZbtLsiPerformTdrCheck, 10000},
        {"indirect form never finishes", "vog26.tdr_stuck = yes\n", kPortLsiEx, _BroxZbtLsiPerformTdrCheckEx, 10000},
        {"indirect form never in standby", "vog26.tdr_invalid = standby\n", kPortLsiEx,
         _BroxZbtLsiPerformTdrCheckEx, 10000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Why);
        ASSERT_TRUE(Start("open@20", row.Faults));
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        const uint64_t started = SimClockSeamNow();
        OLVI_ZBT_TDR_RESULT result;
        std::memset(&result, 0xA5, sizeof result);
        EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, row.Check(node, &result));
        EXPECT_FALSE(result.AllGood);
        EXPECT_GE(ElapsedMs(started), row.AtLeastMs);
        EXPECT_EQ(0, PhyRegister(node, 30) & 0x8000);
        ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(node->AdapterHandle, 16, 0xBA1B));
        EXPECT_EQ(0, PhyRegister(node, 17) & 0x0800);
        EXPECT_EQ(0, PhyRegister(node, 26) & 0x8000);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxZbtLsiPerformTdrCheck(nullptr, nullptr));
}

// The Ath tries each pair three times; a pair whose test never finishes
// fails the check, and the adapter reset after it stops the test.
TEST_F(CableTdrTest, AnAthPairWhoseTestNeverFinishesFailsTheCheckAfterThreeTries)
{
    ASSERT_TRUE(Start("open@20", "vog2.tdr_stuck = yes\n"));
    BROX_ADAPTER_NODE *node = Open(kPortAth);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kPortAth);
    SimFw1PhyClearWrites(device);
    const uint64_t started = SimClockSeamNow();
    OLVI_ZBT_TDR_RESULT result = {};
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxZbtAthPerformTdrCheck(node, &result));
    EXPECT_EQ(3u, Runs(device, 22, 0x0001));
    EXPECT_GE(ElapsedMs(started), 3u * 10000u);
    EXPECT_EQ(0, PhyRegister(node, 22) & 0x0001);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
