// The Nistrum TDR's analysis of hand-made captures (the start mark, the DC
// level, the peak and dip and how a distance is read from the meters
// table), the average of a pair's eight iterations, and how the pair
// results make the cable quality.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "olvi_d_tdr_nistrum.h"
#include "olvi_d_tdr_nistrum_tables.h"

namespace {

// Feeds hand-built bytes and result structures to the Nistrum TDR functions, with no adapter
// involved. The tests follow the data through its stages: the lookup tables, one capture analysed
// into a kind, distance and index, eight iterations averaged into a pair result, and four pair
// results combined into the quality and its details. The thresholds are process-wide and the first
// analysis loads them, so the fixture resets that state before and after each test.
constexpr uint32_t kEchoOffset = 19;
constexpr int kDc = 6;

// A capture of Lead bytes before the mark, the mark, the DC level and a
// flat echo; Set puts echo sample i at DC + level.
struct Capture {
    explicit Capture(uint32_t Lead = 3, uint32_t After = 300, int Dc = kDc) : lead(Lead)
    {
        // The layout is Lead zero bytes, the mark 0x7F, then After bytes of the DC level. The
        // resize fills only the bytes it adds, so the lead and the mark stay as they are.
        bytes.assign(Lead, 0x00);
        bytes.push_back(0x7F);
        // Going through int8_t keeps the sign in two's complement: a DC of -101 is stored as 0x9B.
        bytes.resize(Lead + 1 + After, static_cast<uint8_t>(static_cast<int8_t>(Dc)));
    }
    Capture &Set(uint32_t Sample, int Level)
    {
        // With the default lead of 3, echo sample 60 is byte 3 + 19 + 60 = 82. Samples start at
        // offset 19 from the mark, past the bytes 5 to 14 that give the DC level, so setting one
        // does not shift the mean. The level is added to kDc and not to the constructor's Dc, and
        // the sum must fit a signed byte, which limits Level to 121 at most.
        bytes[lead + kEchoOffset + Sample] = static_cast<uint8_t>(static_cast<int8_t>(kDc + Level));
        return *this;
    }
    OLVI_NISTRUM_RESULT Analyse(KEP_STATUS Expected = KEP_SUCCESS)
    {
        OLVI_NISTRUM_RESULT result = {};
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void. After a mismatch the result is still returned.
        EXPECT_EQ(Expected, _BroxOlviNistrumTdrAnalyze(bytes.data(), static_cast<uint32_t>(bytes.size()), &result));
        return result;
    }
    uint32_t lead;
    std::vector<uint8_t> bytes;
};

// Cuts off the fraction as the analysis does for its whole-metre distance: 202.1 becomes 202.
uint32_t Meters(double Value) { return static_cast<uint32_t>(Value); }

class NistrumAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override { _BroxOlviNistrumResetStateForTest(); }
    void TearDown() override { _BroxOlviNistrumResetStateForTest(); }
};

} // namespace

TEST_F(NistrumAnalysisTest, TheTablesHoldTheirRowsAndRiseOrFallSmoothly)
{
    const double meters[] = {0.0, 0.0, 0.1, 0.9, 1.7, 2.5, 3.3, 4.2};
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_DOUBLE_EQ(meters[i], kOlviNistrumMeters[i]) << i;
    }
    EXPECT_DOUBLE_EQ(200.4, kOlviNistrumMeters[248]);
    EXPECT_DOUBLE_EQ(201.2, kOlviNistrumMeters[249]);
    EXPECT_DOUBLE_EQ(202.1, kOlviNistrumMeters[250]);
    EXPECT_DOUBLE_EQ(202.1, kOlviNistrumMeters[251]);
    EXPECT_DOUBLE_EQ(-147.0, kOlviNistrumShortThreshold[0]);
    EXPECT_DOUBLE_EQ(-11.0, kOlviNistrumShortThreshold[250]);
    EXPECT_DOUBLE_EQ(0.0, kOlviNistrumShortThreshold[251]);
    EXPECT_DOUBLE_EQ(92.0, kOlviNistrumOpenThreshold[0]);
    EXPECT_DOUBLE_EQ(19.0, kOlviNistrumOpenThreshold[250]);
    EXPECT_DOUBLE_EQ(0.0, kOlviNistrumOpenThreshold[251]);
    double highest = 0;
    for (uint32_t i = 0; i + 1 < OLVI_NISTRUM_SAMPLES; i++) {
        SCOPED_TRACE(i);
        EXPECT_LE(kOlviNistrumMeters[i], kOlviNistrumMeters[i + 1]);
        // The small allowance covers binary rounding, since a difference such as 202.1 - 201.2 can
        // come out slightly above 0.9.
        EXPECT_LE(kOlviNistrumMeters[i + 1] - kOlviNistrumMeters[i], 0.9 + 1e-9);
        // Leaves out the step from entry 250 to 251, where both threshold tables jump to 0, from
        // -11 and from 19.
        if (i + 2 < OLVI_NISTRUM_SAMPLES) {
            EXPECT_LE(kOlviNistrumShortThreshold[i], kOlviNistrumShortThreshold[i + 1]);
            EXPECT_LE(kOlviNistrumShortThreshold[i + 1] - kOlviNistrumShortThreshold[i], 1.0);
            // The open thresholds both rise and fall, from 92 up to 94 and down to 19, so only the
            // size of each step is limited.
            EXPECT_LE(std::abs(kOlviNistrumOpenThreshold[i + 1] - kOlviNistrumOpenThreshold[i]), 1.0);
        }
        highest = std::max(highest, kOlviNistrumOpenThreshold[i]);
    }
    EXPECT_DOUBLE_EQ(94.0, highest);
}

TEST_F(NistrumAnalysisTest, ACaptureWithoutRoomAfterItsMarkOrWithItsDcOffTheScaleFails)
{
    // Must come before any analysis in this test, since even the failing one below loads the
    // defaults.
    EXPECT_FALSE(_BroxOlviNistrumThresholdsSet());
    // 269 bytes after the mark are too few; 270 do.
    Capture(3, 269).Analyse(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE);
    EXPECT_TRUE(_BroxOlviNistrumThresholdsSet()) << "the defaults are loaded before the first analysis";
    // With 270 bytes after the mark the last byte is echo sample 251, as 19 + 251 = 270; one byte
    // less cuts that sample off.
    EXPECT_EQ(OLVI_NISTRUM_KIND_GOOD, Capture(3, 270).Analyse().Kind);
    // No mark at all: the capture is all DC.
    std::vector<uint8_t> flat(4096, kDc);
    // The buffer is far longer than the analysis needs, so the failure comes from the missing mark
    // and not from the length.
    OLVI_NISTRUM_RESULT result = {};
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxOlviNistrumTdrAnalyze(flat.data(), 4096, &result));
    // The DC level: the mean of bytes 5 to 14 after the mark, at most 100 either way.
    for (int dc : {101, -101, 127, -128}) {
        SCOPED_TRACE(dc);
        Capture(0, 400, dc).Analyse(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE);
    }
    // Exactly 100 either way is still accepted; only the status is checked here, not the kind.
    for (int dc : {100, -100}) {
        SCOPED_TRACE(dc);
        Capture(0, 400, dc).Analyse();
    }
}

TEST_F(NistrumAnalysisTest, TheEchoGivesTheVerdictAndTheDistanceFromTheMetersTable)
{
    struct Row {
        const char *Name;
        // Samples not listed stay at the DC level. Neighbours of a peak weigh in by their levels
        // when they differ by at most 2 in these rows: 50 and 52 around 100 give a weighted mean
        // divided by 50 + 100 + 52 = 202, while 50 and 53 leave the peak's own distance.
        std::vector<std::pair<uint32_t, int>> Samples;  // echo sample, level above DC
        uint32_t Kind;
        double Meters;
        // A good result has distance 0 but still carries an index: 60 for the peak that stayed
        // below the open threshold, 5 for the flat echo, the shallow dip and the near end within
        // its limit.
        uint32_t Index;
    } rows[] = {
        {"flat: no problem", {}, OLVI_NISTRUM_KIND_GOOD, 0, 5},
        {"an echo below the open threshold", {{60, 40}}, OLVI_NISTRUM_KIND_GOOD, 0, 60},
        {"a single open peak", {{60, 100}}, OLVI_NISTRUM_KIND_OPEN, kOlviNistrumMeters[60], 60},
        {"a peak flat over two samples: half way", {{60, 100}, {61, 100}}, OLVI_NISTRUM_KIND_OPEN,
         (kOlviNistrumMeters[60] + kOlviNistrumMeters[61]) / 2, 60},
        {"a peak flat over three samples: the middle one", {{60, 100}, {61, 100}, {62, 100}},
         OLVI_NISTRUM_KIND_OPEN, kOlviNistrumMeters[61], 60},
        {"alike neighbours weigh in", {{99, 50}, {100, 100}, {101, 52}}, OLVI_NISTRUM_KIND_OPEN,
         (50 * kOlviNistrumMeters[99] + 100 * kOlviNistrumMeters[100] + 52 * kOlviNistrumMeters[101]) / 202, 100},
        {"neighbours 3 apart do not", {{99, 50}, {100, 100}, {101, 53}}, OLVI_NISTRUM_KIND_OPEN,
         kOlviNistrumMeters[100], 100},
        {"a peak at the last sample", {{250, 100}}, OLVI_NISTRUM_KIND_OPEN, 202.1, 250},
        {"a peak flat up to the last sample", {{248, 100}, {249, 100}, {250, 100}}, OLVI_NISTRUM_KIND_OPEN, 202.1,
         248},
        {"above 125 is open whatever the threshold", {{30, 120}}, OLVI_NISTRUM_KIND_OPEN, kOlviNistrumMeters[30], 30},
        {"a dip below the short threshold", {{40, -120}}, OLVI_NISTRUM_KIND_SHORT, kOlviNistrumMeters[40], 40},
        {"a shallow dip", {{40, -60}}, OLVI_NISTRUM_KIND_GOOD, 0, 5},
        {"near end, in phase", {{0, 50}, {1, 50}, {2, 60}, {3, 50}, {4, 50}}, OLVI_NISTRUM_KIND_OPEN,
         kOlviNistrumMeters[2], 2},
        {"near end, inverted", {{0, -50}, {1, -40}, {2, -50}, {3, -50}, {4, -50}}, OLVI_NISTRUM_KIND_SHORT,
         kOlviNistrumMeters[1], 1},
        {"near end within the limit", {{0, 40}, {1, 40}, {2, 40}, {3, 40}, {4, 40}}, OLVI_NISTRUM_KIND_GOOD, 0, 5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        // A new capture for each row, so that no sample carries over from the row before.
        Capture capture;
        for (const auto &[sample, level] : row.Samples) {
            // The stored byte is the DC level of 6 plus the row's level, so the row with level 120
            // stores 126, just above 125.
            capture.Set(sample, level);
        }
        DebugCapture debug(0x100000u);
        const OLVI_NISTRUM_RESULT result = capture.Analyse();
        EXPECT_EQ(row.Kind, result.Kind);
        EXPECT_EQ(Meters(row.Meters), result.Distance);
        EXPECT_EQ(row.Index, result.Index);
        char line[64];
        if (row.Kind == OLVI_NISTRUM_KIND_GOOD) {
            // The near-end rows, with index 1 and 2, expect the same "OpenS" text for a short as
            // for an open, so there only Kind tells the two apart.
            EXPECT_NE(std::string::npos, debug.Text().find("No problem found in channel\n"));
        } else if (row.Index < 5) {
            std::snprintf(line, sizeof line, "OpenS at %.1f meters\n", row.Meters);
            EXPECT_NE(std::string::npos, debug.Text().find(line)) << debug.Text();
        } else {
            std::snprintf(line, sizeof line, "%s at %.1f meters\n", row.Kind == OLVI_NISTRUM_KIND_OPEN ? "Open" : "Short",
                          row.Meters);
            EXPECT_NE(std::string::npos, debug.Text().find(line)) << debug.Text();
        }
    }
}

TEST_F(NistrumAnalysisTest, TheAverageTakesTheIterationsNearTheMeanAndAgreesOnlyOnAClearMajority)
{
    struct Row {
        const char *Name;
        // Plain kind numbers: 1 is good, 2 impedance, 3 open and 4 short. An average without
        // agreement gets the undetermined kind.
        uint32_t Kinds[OLVI_NISTRUM_ITERATIONS];
        uint32_t Distances[OLVI_NISTRUM_ITERATIONS];
        uint32_t Kind;
        // The mean is truncated: four 30s and four 31s average 30.5 and give 30. With seven 30s
        // and one 0 the result is 30 and not 26, because the 0 is left out. An undetermined result
        // has distance 0.
        uint32_t Distance;
    } rows[] = {
        {"all open", {3, 3, 3, 3, 3, 3, 3, 3}, {30, 30, 31, 31, 30, 30, 31, 31}, OLVI_NISTRUM_KIND_OPEN, 30},
        {"a far-off good one left out", {3, 3, 3, 3, 3, 3, 3, 1}, {30, 30, 30, 30, 30, 30, 30, 0},
         OLVI_NISTRUM_KIND_OPEN, 30},
        {"four shorts, one open", {4, 4, 4, 4, 3, 1, 2, 2}, {20, 20, 20, 20, 20, 20, 20, 20},
         OLVI_NISTRUM_KIND_SHORT, 20},
        {"split 3 and 3", {3, 3, 3, 4, 4, 4, 1, 1}, {20, 20, 20, 20, 20, 20, 20, 20},
         OLVI_NISTRUM_KIND_UNDETERMINED, 0},
        {"five shorts, two opens", {4, 4, 4, 4, 4, 3, 3, 1}, {20, 20, 20, 20, 20, 20, 20, 20},
         OLVI_NISTRUM_KIND_UNDETERMINED, 0},
        {"good", {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}, OLVI_NISTRUM_KIND_GOOD, 0},
        {"four of kind 2", {2, 2, 2, 2, 3, 3, 4, 4}, {10, 10, 10, 10, 10, 10, 10, 10}, OLVI_NISTRUM_KIND_IMPEDANCE,
         10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        OLVI_NISTRUM_RESULT iterations[OLVI_NISTRUM_ITERATIONS] = {};
        for (uint32_t i = 0; i < OLVI_NISTRUM_ITERATIONS; i++) {
            iterations[i].Kind = row.Kinds[i];
            iterations[i].Distance = row.Distances[i];
        }
        OLVI_NISTRUM_RESULT average = {};
        _BroxOlviNistrumTdrGetAverageResults(iterations, &average);
        // The size of the largest group does not decide alone: four shorts against one open make a
        // short, yet five shorts against two opens stay undetermined.
        EXPECT_EQ(row.Kind, average.Kind);
        EXPECT_EQ(row.Distance, average.Distance);
    }
    // A kind outside 1 to 4 is named and not counted.
    OLVI_NISTRUM_RESULT iterations[OLVI_NISTRUM_ITERATIONS] = {};
    for (OLVI_NISTRUM_RESULT &iteration : iterations) {
        iteration.Kind = OLVI_NISTRUM_KIND_GOOD;
        iteration.AmplitudeAverage = 10;
    }
    iterations[5].Kind = 7;
    DebugCapture debug(0x100000u);
    OLVI_NISTRUM_RESULT average = {};
    _BroxOlviNistrumTdrGetAverageResults(iterations, &average);
    EXPECT_EQ(OLVI_NISTRUM_KIND_GOOD, average.Kind);
    // The undefined iteration must not count in the divisor either: seven amplitudes of 10 divided
    // by eight would give 8.75.
    EXPECT_DOUBLE_EQ(10.0, average.AmplitudeAverage);
    EXPECT_NE(std::string::npos,
              debug.Text().find("_BroxOlviNistrumTdrGetAverageResults: Error ChannelStatus of iteration 5 is undefined\n"));
}

TEST_F(NistrumAnalysisTest, ThePairsCombineIntoTheWorstResultAndTheQuality)
{
    struct PairKind {
        uint32_t Kind;
        uint32_t Distance;
    };
    struct Row {
        const char *Name;
        PairKind Pairs[OLVI_NISTRUM_PAIRS];
        KEP_STATUS Status;
        // 9 for a good cable and 0 for an open, a short or an undetermined pair. With kind 2 alone
        // it is 7 less the number of such pairs: two give 5, four give 3.
        uint32_t Quality;
        // The type of fault ranks before the distance: an open at 70 beats an undetermined pair at
        // 0. Between opens and shorts the nearer wins, and at equal distance the earlier pair.
        uint32_t WorstFault;
        uint32_t WorstDistance;
        uint32_t FaultyPairs;
    } rows[] = {
        {"good", {{1, 0}, {1, 0}, {1, 0}, {1, 0}}, KEP_SUCCESS, 9, BROX_CABLE_FAULT_NONE, 0, 0},
        {"same distance: pair A stays", {{3, 20}, {4, 20}, {1, 0}, {1, 0}}, KEP_SUCCESS, 0, BROX_CABLE_FAULT_OPEN, 20,
         2},
        {"same distance, the short first", {{1, 0}, {4, 20}, {3, 20}, {1, 0}}, KEP_SUCCESS, 0,
         BROX_CABLE_FAULT_SHORT, 20, 2},
        {"the nearer fault", {{3, 90}, {4, 40}, {3, 60}, {1, 0}}, KEP_SUCCESS, 0, BROX_CABLE_FAULT_SHORT, 40, 3},
        {"an undetermined pair fails the test", {{1, 0}, {0, 0}, {1, 0}, {1, 0}}, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE,
         0, BROX_CABLE_FAULT_TEST_ERROR, 0, 1},
        {"an open outranks an undetermined pair", {{0, 0}, {3, 70}, {1, 0}, {1, 0}}, KEP_SUCCESS, 0,
         BROX_CABLE_FAULT_OPEN, 70, 2},
        {"two pairs of kind 2", {{2, 30}, {1, 0}, {2, 10}, {1, 0}}, KEP_SUCCESS, 5, BROX_CABLE_FAULT_IMPEDANCE, 10, 2},
        {"four pairs of kind 2", {{2, 30}, {2, 30}, {2, 30}, {2, 30}}, KEP_SUCCESS, 3, BROX_CABLE_FAULT_IMPEDANCE, 30,
         4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        OLVI_NISTRUM_RESULT pairs[OLVI_NISTRUM_PAIRS] = {};
        for (uint32_t p = 0; p < OLVI_NISTRUM_PAIRS; p++) {
            pairs[p].Kind = row.Pairs[p].Kind;
            pairs[p].Distance = row.Pairs[p].Distance;
        }
        uint32_t quality = 0xFF;
        BROX_CABLE_QUALITY details;
        std::memset(&details, 0xA5, sizeof details);
        // The status passed in is a success, so the failure expected for the undetermined pair
        // comes from the pair kinds alone.
        EXPECT_EQ(row.Status, _BroxOlviNistrumReportCableQuality(pairs, KEP_SUCCESS, &quality, &details));
        EXPECT_EQ(row.Quality, quality);
        EXPECT_EQ(row.WorstFault, details.WorstFault);
        EXPECT_EQ(row.WorstDistance, details.WorstDistance);
        EXPECT_EQ(row.FaultyPairs, details.FaultyPairs);
        // Indexed by the kind number, so the order of the entries matters: kind 0, undetermined,
        // is reported as a test error.
        const uint32_t statusOfKind[] = {BROX_CABLE_FAULT_TEST_ERROR, BROX_CABLE_FAULT_NONE, BROX_CABLE_FAULT_IMPEDANCE,
                                         BROX_CABLE_FAULT_OPEN, BROX_CABLE_FAULT_SHORT};
        for (uint32_t p = 0; p < OLVI_NISTRUM_PAIRS; p++) {
            EXPECT_EQ(statusOfKind[row.Pairs[p].Kind], details.Pairs[p].Status) << p;
            EXPECT_EQ(row.Pairs[p].Distance, details.Pairs[p].Distance) << p;
        }
    }
    uint32_t quality = 0;
    // Counts of 1 to 4 give 6 down to 3; 0 and 5 are refused.
    for (uint32_t count = 1; count <= 4; count++) {
        ASSERT_EQ(KEP_SUCCESS, _BroxOlviNistrumQualityFromCount(count, &quality));
        EXPECT_EQ(7 - count, quality);
    }
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxOlviNistrumQualityFromCount(0, &quality));
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxOlviNistrumQualityFromCount(5, &quality));
}
