// The Nistrum PHYs' cable test (PHY types 4 and 6) on a simulated Q36
// port: a table of described cables gives each pair's verdict and the
// nearest fault within the meters table's resolution; a capture too short
// to analyse fails the pair after 50 attempts; the raw results and the
// capture dump the run leaves; and the slot 82 TDR test over it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "debug_capture.h"
#include "devicegen_i.h"
#include "diag_port_host.h"
#include "kepregister.h"
#include "olvi_d_tdr.h"
#include "olvi_d_tdr_nistrum.h"
#include "sim_control.h"
#include "sim_fw1_phy.h"

namespace {

constexpr uint32_t kGood = BROX_CABLE_FAULT_NONE;
constexpr uint32_t kOpen = BROX_CABLE_FAULT_OPEN;
constexpr uint32_t kShort = BROX_CABLE_FAULT_SHORT;

// clang-format off
const CableCase kSingleFaults[] = {
    {"good@100", 9, kGood, 0, 0, {{kGood, 0}, {kGood, 0}, {kGood, 0}, {kGood, 0}}},
    {"open@7, good@90, good@90, good@90", 0, kOpen, 7, 1, {{kOpen, 7}, {kGood, 0}, {kGood, 0}, {kGood, 0}}},
    {"good@100, open@50, good@100, good@100", 0, kOpen, 50, 1, {{kGood, 0}, {kOpen, 50}, {kGood, 0}, {kGood, 0}}},
    {"good@80, good@80, short@3, good@80", 0, kShort, 3, 1, {{kGood, 0}, {kGood, 0}, {kShort, 3}, {kGood, 0}}},
    {"good@60, good@60, good@60, short@75", 0, kShort, 75, 1, {{kGood, 0}, {kGood, 0}, {kGood, 0}, {kShort, 75}}},
    {"good@150, good@150, good@150, open@190", 0, kOpen, 190, 1, {{kGood, 0}, {kGood, 0}, {kGood, 0}, {kOpen, 190}}},
};
const CableCase kSeveralFaults[] = {
    {"open@35", 0, kOpen, 35, 4, {{kOpen, 35}, {kOpen, 35}, {kOpen, 35}, {kOpen, 35}}},
    {"short@12", 0, kShort, 12, 4, {{kShort, 12}, {kShort, 12}, {kShort, 12}, {kShort, 12}}},
    {"open@140", 0, kOpen, 140, 4, {{kOpen, 140}, {kOpen, 140}, {kOpen, 140}, {kOpen, 140}}},
    // Within the first five samples the near-end echo gives the verdict.
    {"open@2, good@90, short@1, good@90", 0, kShort, 1, 2, {{kOpen, 2}, {kGood, 0}, {kShort, 1}, {kGood, 0}}},
    // The nearest fault wins; at the same distance the earlier pair stays.
    {"open@120, short@60, good@120, good@120", 0, kShort, 60, 2, {{kOpen, 120}, {kShort, 60}, {kGood, 0}, {kGood, 0}}},
    {"good@40, open@20, short@20, good@40", 0, kOpen, 20, 2, {{kGood, 0}, {kOpen, 20}, {kShort, 20}, {kGood, 0}}},
    {"short@90, open@30, open@60, short@45", 0, kOpen, 30, 4, {{kShort, 90}, {kOpen, 30}, {kOpen, 60}, {kShort, 45}}},
};
// clang-format on

// The meters table's samples are 0.8 m apart and the distance is truncated.
constexpr uint32_t kResolution = 1;
bool Near(uint32_t Expected, uint32_t Measured) { return CableNear(Expected, Measured, kResolution); }

// The pulses fired: writes of 0xB9 (page 5 register 25) with bit 0 set.
size_t Pulses(SimDevice *Device)
{
    size_t pulses = 0;
    for (const SimFw1PhyWriteRecord &write : SimFw1PhyWrites(Device)) {
        pulses += write.page == 5 && write.reg == 25 && (write.value & 1u) != 0 ? 1 : 0;
    }
    return pulses;
}

} // namespace

class NistrumCableTest : public CableTdrTest {
protected:
    void Check(const CableCase &cable)
    {
        SCOPED_TRACE(cable.Cable);
        ASSERT_TRUE(StartPort(kPortNistrum, cable.Cable));
        BROX_ADAPTER_NODE *node = Open(kPortNistrum);
        ASSERT_NE(nullptr, node);
        SimDevice *device = Device(kPortNistrum);
        uint16_t control = 0;
        uint16_t gigabitControl = 0;
        ASSERT_TRUE(SimFw1PhyRegister(device, 1, 0, 0, &control));
        ASSERT_TRUE(SimFw1PhyRegister(device, 1, 0, 9, &gigabitControl));
        SimFw1PhyClearWrites(device);
        uint32_t quality = 0xFF;
        BROX_CABLE_QUALITY details;
        std::memset(&details, 0xA5, sizeof details);
        ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
        ExpectCableReport(cable, quality, details, kResolution);
        for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
            if (cable.Pairs[pair].Status == kGood) {
                EXPECT_EQ(0u, details.Pairs[pair].Distance) << pair;
            }
        }
        // Each pair: one capture after the set-up that is not used, then eight.
        EXPECT_EQ(4u * 9u, Pulses(device));
        // The PHY's control registers as the run found them.
        uint16_t value = 0;
        ASSERT_TRUE(SimFw1PhyRegister(device, 1, 0, 0, &value));
        EXPECT_EQ(control, value);
        ASSERT_TRUE(SimFw1PhyRegister(device, 1, 0, 9, &value));
        EXPECT_EQ(gigabitControl, value);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
};

TEST_F(NistrumCableTest, AFaultOnOnePairIsReportedOnThatPairWithItsDistance)
{
    for (const CableCase &cable : kSingleFaults) {
        Check(cable);
    }
}

TEST_F(NistrumCableTest, OfSeveralFaultsTheNearestWinsAndAtTheSameDistanceTheEarlierPair)
{
    for (const CableCase &cable : kSeveralFaults) {
        Check(cable);
    }
}

TEST_F(CableTdrTest, ANistrumPulseIsCapturedIn2048BytePacketsStartingWithTheMark)
{
    ASSERT_TRUE(Start("open@35"));
    BROX_ADAPTER_NODE *node = Open(kPortNistrum);
    ASSERT_NE(nullptr, node);
    // The pair's run resets the adapter first: its receive ring is ready then.
    ASSERT_EQ(KEP_SUCCESS, KepResetAdapter(node->AdapterHandle));
    ASSERT_EQ(KEP_SUCCESS, _BroxOlviNistrumTdrSetup(node));
    std::vector<uint8_t> capture(OLVI_NISTRUM_CAPTURE_BYTES);
    uint32_t length = 0;
    ASSERT_EQ(KEP_SUCCESS, _BroxOlviNistrumTdrPulseAndExtract(node, 1, capture.data(), &length));
    EXPECT_EQ(0u, length % OLVI_NISTRUM_PACKET_BYTES);
    EXPECT_GE(length, OLVI_NISTRUM_PACKET_BYTES);
    EXPECT_EQ(0x7F, capture[0]);
    OLVI_NISTRUM_RESULT result = {};
    ASSERT_EQ(KEP_SUCCESS, _BroxOlviNistrumTdrAnalyze(capture.data(), length, &result));
    EXPECT_EQ(OLVI_NISTRUM_KIND_OPEN, result.Kind);
    EXPECT_TRUE(Near(35, result.Distance)) << result.Distance;
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

namespace {

// Runs the test in a directory of its own, removed afterwards with the
// files the run left there.
class OwnDirectory {
public:
    OwnDirectory()
    {
        char folder[] = "/tmp/c127nistrumXXXXXX";
        if (mkdtemp(folder) != nullptr) {
            path_ = folder;
        }
        char *previous = getcwd(nullptr, 0);
        if (previous != nullptr) {
            previous_ = previous;
            free(previous);
        }
        ok_ = !path_.empty() && !previous_.empty() && chdir(path_.c_str()) == 0;
    }
    ~OwnDirectory()
    {
        if (!previous_.empty()) {
            (void)chdir(previous_.c_str());
        }
        (void)unlink((path_ + "/GcdRxPac.hex").c_str());
        (void)rmdir((path_ + "/gone").c_str());
        (void)rmdir(path_.c_str());
    }
    bool Ok() const { return ok_; }
    const std::string &Path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
    bool ok_ = false;
};

} // namespace

TEST_F(CableTdrTest, ANistrumCaptureTooShortToAnalyseFailsThePairAfterFiftyAttempts)
{
    ASSERT_TRUE(StartPort(kPortNistrum, "open@30", "q36.tdr_capture_short = yes\n"));
    BROX_ADAPTER_NODE *node = Open(kPortNistrum);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kPortNistrum);
    SimFw1PhyClearWrites(device);
    OLVI_NISTRUM_RESULT result = {};
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxOlviNistrumTdr(node, 2, &result));
    // The capture after the set-up, then 50 attempts; no iteration was counted.
    EXPECT_EQ(51u, Pulses(device));
    for (const SimFw1PhyWriteRecord &write : SimFw1PhyWrites(device)) {
        EXPECT_FALSE(write.page == 0x1F97 >> 5 && write.reg == (0x1F97 & 0x1F)) << "an iteration was counted";
    }
    // The cable quality runs each pair twice and reports a failed test.
    SimFw1PhyClearWrites(device);
    uint32_t quality = BROX_CABLE_QUALITY_GOOD;
    BROX_CABLE_QUALITY details = {};
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, BroxGetCableQuality(node, &quality, &details));
    EXPECT_EQ(4u * 2u * 51u, Pulses(device));
    EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
    EXPECT_EQ(BROX_CABLE_FAULT_TEST_ERROR, details.WorstFault);
    EXPECT_EQ(4u, details.FaultyPairs);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(CableTdrTest, ANistrumPairRunLeavesItsRawResultsAndWithTheFlagItsCapturesInTheWorkingDirectory)
{
    _BroxOlviNistrumResetStateForTest();
    ASSERT_TRUE(StartPort(kPortNistrum, "good@80, short@25, good@80, good@80"));
    BROX_ADAPTER_NODE *node = Open(kPortNistrum);
    ASSERT_NE(nullptr, node);
    OwnDirectory directory;
    ASSERT_TRUE(directory.Ok());
    _BroxOlviNistrumEnableCapture();
    OLVI_NISTRUM_RESULT result = {};
    ASSERT_EQ(KEP_SUCCESS, _BroxOlviNistrumTdr(node, 1, &result));
    EXPECT_EQ(OLVI_NISTRUM_KIND_SHORT, result.Kind);
    EXPECT_TRUE(Near(25, result.Distance)) << result.Distance;
    EXPECT_DOUBLE_EQ(0.1818, result.Weights[0]);
    EXPECT_DOUBLE_EQ(-0.1818, result.Weights[1]);
    // Eight captures, each closed by 15 asterisks; the first starts with the mark.
    const std::vector<std::string> lines = FileLines(directory.Path() + "/GcdRxPac.hex");
    size_t ends = 0;
    for (const std::string &line : lines) {
        ends += line == "***************" ? 1 : 0;
    }
    EXPECT_EQ(8u, ends);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0u, lines[0].rfind("7F04040404", 0)) << lines[0].substr(0, 16);

    uint32_t count = 0;
    uint32_t kinds[32], distances[32], indexes[32], peaks[32], minimums[32], thresholds[32];
    _BroxOlviNistrumGetRawResults(&count, kinds, distances, indexes, peaks, minimums, thresholds);
    EXPECT_EQ(8u, count);
    for (uint32_t i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(OLVI_NISTRUM_KIND_SHORT, kinds[8 + i]);
        EXPECT_EQ(result.Distance, distances[8 + i]);
        EXPECT_EQ(indexes[8], indexes[8 + i]);
        EXPECT_EQ(-116, static_cast<int32_t>(minimums[8 + i]));
        EXPECT_EQ(0u, kinds[i]) << "pair A did not run";
    }

    // A working directory that cannot be written fails the pair.
    const std::string gone = directory.Path() + "/gone";
    ASSERT_EQ(0, mkdir(gone.c_str(), 0700));
    ASSERT_EQ(0, chdir(gone.c_str()));
    ASSERT_EQ(0, rmdir(gone.c_str()));
    {
        DebugCapture failures(0x900000u);
        EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxOlviNistrumTdr(node, 1, &result));
        EXPECT_NE(std::string::npos, failures.Text().find("_BroxOlviNistrumDumpCapture: cannot open GcdRxPac.hex"));
    }
    ASSERT_EQ(0, chdir(directory.Path().c_str()));
    _BroxOlviNistrumResetStateForTest();
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(CableTdrTest, TheTdrTestOverTheNistrumCableQualityNamesTheFault)
{
    struct Row {
        const char *Cable;
        KEP_STATUS Status;
        const char *Text;
    } rows[] = {
        {"good@70", KEP_SUCCESS, ""},
        {"good@70, good@70, open@33, good@70", BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable is OPEN\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Cable);
        ASSERT_TRUE(StartPort(kPortNistrum, row.Cable));
        BROX_ADAPTER_NODE *node = Open(kPortNistrum);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(reinterpret_cast<const void *>(_BroxOlviNistrumGetCableQuality),
                  reinterpret_cast<const void *>(node->Functions.FuncGetCableQuality));
        ASSERT_EQ(reinterpret_cast<const void *>(_BroxOlviTdrTest),
                  reinterpret_cast<const void *>(node->Functions.FuncTestTdr));
        char text[BROX_TDR_TEXT_BYTES] = {};
        EXPECT_EQ(row.Status, node->Functions.FuncTestTdr(node, text, nullptr));
        EXPECT_STREQ(row.Text, text);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(CableTdrTest, TheNistrumSetUpNeedsTheLinkDownAndAPulseOfAnotherTypeOnlyCaptures)
{
    ASSERT_TRUE(StartPort(kPortNistrum, "open@35"));
    BROX_ADAPTER_NODE *node = Open(kPortNistrum);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE adapter = node->AdapterHandle;
    ASSERT_EQ(KEP_SUCCESS, KepResetAdapter(adapter));
    // The PHY's link status (register 17 bit 10) reads up and stays up.
    ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(adapter, 17, 0x0400));
    EXPECT_EQ(KEP_SUCCESS, _BroxOlviWaitForPhyLink(adapter, 1));
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxOlviWaitForPhyLink(adapter, 0));
    // 0xC86B6012: the PHY would not take its TDR configuration.
    EXPECT_EQ(BROX_STATUS_CORRELATION_INVALID_SPEED_OR_DUPLEX, _BroxOlviNistrumTdrSetup(node));
    ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(adapter, 17, 0));
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxOlviWaitForPhyLink(adapter, 1));
    EXPECT_EQ(KEP_SUCCESS, _BroxOlviWaitForPhyLink(adapter, 0));
    ASSERT_EQ(KEP_SUCCESS, _BroxOlviNistrumTdrSetup(node));

    SimFw1PhyClearWrites(Device(kPortNistrum));
    std::vector<uint8_t> capture(OLVI_NISTRUM_CAPTURE_BYTES);
    uint32_t length = 0;
    DebugCapture debug(0x100000u);
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE,
              _BroxOlviNistrumTdrPulseAndExtract(node, 4, capture.data(), &length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(0u, Pulses(Device(kPortNistrum)));
    EXPECT_NE(std::string::npos, debug.Text().find("_BroxOlviNistrumTdrPulseAndExtract: We shouldn't be here\n"));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// Captures of a pair that disagree (an open's echo, then a short's, and so
// on) leave no clear majority: each pair averages to the undetermined kind,
// which the cable quality reports as a failed test, and the TDR test as a
// test error.
TEST_F(CableTdrTest, ANistrumPairWhoseCapturesSplitBetweenOpenAndShortFailsTheTest)
{
    _BroxOlviNistrumResetStateForTest();
    ASSERT_TRUE(StartPort(kPortNistrum, "open@30", "q36.tdr_unsteady = yes\n"));
    BROX_ADAPTER_NODE *node = Open(kPortNistrum);
    ASSERT_NE(nullptr, node);
    uint32_t quality = BROX_CABLE_QUALITY_GOOD;
    BROX_CABLE_QUALITY details = {};
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, BroxGetCableQuality(node, &quality, &details));
    EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
    EXPECT_EQ(BROX_CABLE_FAULT_TEST_ERROR, details.WorstFault);
    EXPECT_EQ(4u, details.FaultyPairs);
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        EXPECT_EQ(BROX_CABLE_FAULT_TEST_ERROR, details.Pairs[pair].Status) << pair;
    }
    // Each pair's eight iterations: four opens and four shorts near 30 m.
    uint32_t count = 0;
    uint32_t kinds[32], distances[32], indexes[32], peaks[32], minimums[32], thresholds[32];
    _BroxOlviNistrumGetRawResults(&count, kinds, distances, indexes, peaks, minimums, thresholds);
    ASSERT_EQ(8u, count);
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        SCOPED_TRACE(pair);
        uint32_t opens = 0;
        uint32_t shorts = 0;
        for (uint32_t i = 0; i < 8; i++) {
            opens += kinds[pair * 8 + i] == OLVI_NISTRUM_KIND_OPEN ? 1 : 0;
            shorts += kinds[pair * 8 + i] == OLVI_NISTRUM_KIND_SHORT ? 1 : 0;
            EXPECT_TRUE(Near(30, distances[pair * 8 + i])) << distances[pair * 8 + i];
        }
        EXPECT_EQ(4u, opens);
        EXPECT_EQ(4u, shorts);
    }
    char text[BROX_TDR_TEXT_BYTES];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, node->Functions.FuncTestTdr(node, text, nullptr));
    EXPECT_STREQ(" Cable TEST ERROR\n", text);
    _BroxOlviNistrumResetStateForTest();
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// The later Nistrum PHY (PHY type 6, identifier 0x04B10060) in the same
// MAC gets the same cable test and reports its cable alike.
TEST_F(CableTdrTest, TheLaterNistrumPhyGetsTheNistrumCableTestAndReportsTheCable)
{
    constexpr uint8_t kBus = 0x3D;
    const DiagPort port = {kBus, "q36kyt3", "1g", "0x1DC0", "xoln\nphy_id = 0x04B10060"};
    ASSERT_TRUE(StartHost(DiagPortHostText(&port, 1, "media = copper\ncable = good@80, good@80, open@44, good@80\n",
                                           std::string())));
    BROX_ADAPTER_NODE *node = Open(kBus);
    ASSERT_NE(nullptr, node);
    uint16_t id1 = 0;
    uint16_t id2 = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(node->AdapterHandle, 2, &id1));
    ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(node->AdapterHandle, 3, &id2));
    EXPECT_EQ(0x04B10060u, (static_cast<uint32_t>(id1) << 16 | id2) & 0xFFFFFFF0u);
    EXPECT_EQ(reinterpret_cast<const void *>(_BroxOlviNistrumGetCableQuality),
              reinterpret_cast<const void *>(node->Functions.FuncGetCableQuality));
    EXPECT_EQ(reinterpret_cast<const void *>(_BroxOlviTdrTest),
              reinterpret_cast<const void *>(node->Functions.FuncTestTdr));
    const CableCase cable = {"good@80, good@80, open@44, good@80", 0, kOpen, 44, 1,
                             {{kGood, 0}, {kGood, 0}, {kOpen, 44}, {kGood, 0}}};
    uint32_t quality = 0xFF;
    BROX_CABLE_QUALITY details;
    std::memset(&details, 0xA5, sizeof details);
    ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
    ExpectCableReport(cable, quality, details, kResolution);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// A capture too short to analyse fails that iteration only: with every
// other capture cut short each pair still gets its eight iterations, in
// sixteen pulses (the discarded one included), and the cable its verdict.
TEST_F(CableTdrTest, ANistrumCaptureTooShortFailsOnlyItsIteration)
{
    ASSERT_TRUE(StartPort(kPortNistrum, "good@60, short@22, good@60, good@60", "q36.tdr_capture_short = alternate\n"));
    BROX_ADAPTER_NODE *node = Open(kPortNistrum);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kPortNistrum);
    SimFw1PhyClearWrites(device);
    uint32_t quality = 0xFF;
    BROX_CABLE_QUALITY details = {};
    ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
    const CableCase cable = {"good@60, short@22, good@60, good@60", 0, kShort, 22, 1,
                             {{kGood, 0}, {kShort, 22}, {kGood, 0}, {kGood, 0}}};
    ExpectCableReport(cable, quality, details, kResolution);
    EXPECT_EQ(4u * 16u, Pulses(device));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// An echo canceller that never gets ready: the set-up gives up after its
// ten reads 20 ms apart with 0xC86B6012 (which the cable quality does not
// retry), no pulse is fired and the cable quality reports a failed test.
TEST_F(CableTdrTest, ANistrumEchoCancellerThatNeverGetsReadyFailsTheSetUp)
{
    ASSERT_TRUE(StartPort(kPortNistrum, "open@30", "q36.tdr_invalid = yes\n"));
    BROX_ADAPTER_NODE *node = Open(kPortNistrum);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kPortNistrum);
    ASSERT_EQ(KEP_SUCCESS, KepResetAdapter(node->AdapterHandle));
    const uint64_t started = SimClockSeamNow();
    EXPECT_EQ(BROX_STATUS_CORRELATION_INVALID_SPEED_OR_DUPLEX, _BroxOlviNistrumTdrSetup(node));
    EXPECT_GE((SimClockSeamNow() - started) / 1000000u, 100u + 9u * 20u);
    SimFw1PhyClearWrites(device);
    uint32_t quality = BROX_CABLE_QUALITY_GOOD;
    BROX_CABLE_QUALITY details = {};
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, BroxGetCableQuality(node, &quality, &details));
    EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
    EXPECT_EQ(BROX_CABLE_FAULT_TEST_ERROR, details.WorstFault);
    EXPECT_EQ(0u, Pulses(device)) << "no pulse without the set-up";
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
