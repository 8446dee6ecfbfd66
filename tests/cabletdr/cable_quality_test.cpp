// The cable tests of slot 44 against described cables: for each PHY, a
// table of cables (good, open and short on each pair at several lengths)
// gives the verdict, the nearest fault and its distance within the PHY's
// resolution; a tester that never finishes fails the test; the PHY is left
// as it was found.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "debug_capture.h"
#include "olvi_d_tdr.h"
#include "olvi_d_tdr_nistrum.h"
#include "sim_fw1_phy.h"
#include "tesk_d_tdr.h"

namespace {

constexpr uint32_t kGood = BROX_CABLE_FAULT_NONE;
constexpr uint32_t kOpen = BROX_CABLE_FAULT_OPEN;
constexpr uint32_t kShort = BROX_CABLE_FAULT_SHORT;

// clang-format off
const CableCase kCables[] = {
    {"good@100", 9, 0, 0, 0, {{kGood, 0}, {kGood, 0}, {kGood, 0}, {kGood, 0}}},
    {"good@3", 9, 0, 0, 0, {{kGood, 0}, {kGood, 0}, {kGood, 0}, {kGood, 0}}},
    {"open@35", 0, kOpen, 35, 4, {{kOpen, 35}, {kOpen, 35}, {kOpen, 35}, {kOpen, 35}}},
    {"short@12", 0, kShort, 12, 4, {{kShort, 12}, {kShort, 12}, {kShort, 12}, {kShort, 12}}},
    {"open@140", 0, kOpen, 140, 4, {{kOpen, 140}, {kOpen, 140}, {kOpen, 140}, {kOpen, 140}}},
    {"open@7, good@90, good@90, good@90", 0, kOpen, 7, 1, {{kOpen, 7}, {kGood, 0}, {kGood, 0}, {kGood, 0}}},
    {"good@100, open@50, good@100, good@100", 0, kOpen, 50, 1, {{kGood, 0}, {kOpen, 50}, {kGood, 0}, {kGood, 0}}},
    {"good@80, good@80, short@3, good@80", 0, kShort, 3, 1, {{kGood, 0}, {kGood, 0}, {kShort, 3}, {kGood, 0}}},
    {"good@60, good@60, good@60, short@75", 0, kShort, 75, 1, {{kGood, 0}, {kGood, 0}, {kGood, 0}, {kShort, 75}}},
    {"good@150, good@150, good@150, open@120", 0, kOpen, 120, 1, {{kGood, 0}, {kGood, 0}, {kGood, 0}, {kOpen, 120}}},
    {"short@18, good@90, good@90, good@90", 0, kShort, 18, 1, {{kShort, 18}, {kGood, 0}, {kGood, 0}, {kGood, 0}}},
    {"good@70, short@44, good@70, good@70", 0, kShort, 44, 1, {{kGood, 0}, {kShort, 44}, {kGood, 0}, {kGood, 0}}},
    {"good@90, good@90, open@66, good@90", 0, kOpen, 66, 1, {{kGood, 0}, {kGood, 0}, {kOpen, 66}, {kGood, 0}}},
    // The nearest fault wins; at the same distance the earlier pair stays.
    {"open@120, short@60, good@120, good@120", 0, kShort, 60, 2, {{kOpen, 120}, {kShort, 60}, {kGood, 0}, {kGood, 0}}},
    {"good@40, open@20, short@20, good@40", 0, kOpen, 20, 2, {{kGood, 0}, {kOpen, 20}, {kShort, 20}, {kGood, 0}}},
    {"open@25, short@25, good@60, good@60", 0, kOpen, 25, 2, {{kOpen, 25}, {kShort, 25}, {kGood, 0}, {kGood, 0}}},
    {"short@90, open@30, open@60, short@45", 0, kOpen, 30, 4, {{kShort, 90}, {kOpen, 30}, {kOpen, 60}, {kShort, 45}}},
};
// clang-format on

struct PortCase {
    const char *Name;
    uint8_t Port;
    uint32_t Resolution;  // meters the reported distance may lie below or above the cable's
};
// The older m88 tester counts 0.8 m steps after its own path (the reading
// is truncated); the later one and the J63 firmware report whole meters.
const PortCase kPortCases[] = {
    {"older m88", kPortM88Older, 1},
    {"later m88", kPortM88Later, 0},
    {"J63", kPortJ63, 0},
    // The 88EC022 counts 0.8 m steps after its own path (truncated).
    {"88EC022", kPortEc022, 1},
    // The Q67 counts as the older m88 does.
    {"Q67", kPortQ67, 1},
};

} // namespace

TEST_F(CableTdrTest, EachPhyReportsTheDescribedCableWithinItsResolution)
{
    for (const CableCase &cable : kCables) {
        SCOPED_TRACE(cable.Cable);
        ASSERT_TRUE(Start(cable.Cable));
        for (const PortCase &port : kPortCases) {
            SCOPED_TRACE(port.Name);
            BROX_ADAPTER_NODE *node = Open(port.Port);
            ASSERT_NE(nullptr, node);
            uint32_t quality = 0xFF;
            BROX_CABLE_QUALITY details;
            std::memset(&details, 0xA5, sizeof details);
            ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
            ExpectCableReport(cable, quality, details, port.Resolution);
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
        }
    }
}

TEST_F(CableTdrTest, ATesterThatNeverFinishesFailsTheCableTest)
{
    ASSERT_TRUE(Start("open@20", "q38.tdr_stuck = yes\nq74.tdr_stuck = yes\nj63.tdr_stuck = yes\nq39.tdr_stuck = yes\n"
                            "q66.tdr_stuck = yes\n"));
    struct Row {
        uint8_t Port;
        KEP_STATUS Expected;
    } rows[] = {
        {kPortM88Older, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE},
        {kPortM88Later, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE},
        // The J63's cable quality reports a failed check as 3.
        {kPortJ63, 3},
        {kPortEc022, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE},
        {kPortQ67, BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(static_cast<int>(row.Port));
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        uint32_t quality = BROX_CABLE_QUALITY_GOOD;
        BROX_CABLE_QUALITY details = {};
        EXPECT_EQ(row.Expected, BroxGetCableQuality(node, &quality, &details));
        EXPECT_NE(BROX_CABLE_QUALITY_GOOD, quality);
        EXPECT_EQ(BROX_CABLE_FAULT_NONE, details.WorstFault);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    // The J63 check itself: the firmware's test never reported done.
    BROX_ADAPTER_NODE *node = Open(kPortJ63);
    ASSERT_NE(nullptr, node);
    uint8_t codes[4] = {};
    uint8_t lengths[4] = {};
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxJ63PerformTdrCheck(node, codes, lengths));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxJ63PerformTdrCheck(node, nullptr, lengths));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(CableTdrTest, TheM88TestersLeaveThePhyAndTheMacAsTheyFoundThem)
{
    ASSERT_TRUE(Start("short@25"));
    for (uint8_t port : {kPortM88Older, kPortM88Later}) {
        SCOPED_TRACE(static_cast<int>(port));
        BROX_ADAPTER_NODE *node = Open(port);
        ASSERT_NE(nullptr, node);
        SimDevice *device = Device(port);
        // A bit of the MAC register the later tester clears for its run.
        uint32_t mac = 0;
        ASSERT_TRUE(SimDeviceReadRegister(device, 0x0E14, &mac));
        ASSERT_TRUE(SimDeviceWriteRegister(device, 0x0E14, mac | 1u));
        uint16_t controlBefore = 0;
        ASSERT_TRUE(SimFw1PhyRegister(device, 1, 0, 0, &controlBefore));
        SimFw1PhyClearWrites(device);

        uint32_t quality = BROX_CABLE_QUALITY_GOOD;
        BROX_CABLE_QUALITY details = {};
        ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
        EXPECT_EQ(BROX_CABLE_FAULT_SHORT, details.WorstFault);

        uint16_t controlAfter = 0;
        ASSERT_TRUE(SimFw1PhyRegister(device, 1, 0, 0, &controlAfter));
        EXPECT_EQ(controlBefore, controlAfter);
        uint32_t macAfter = 0;
        ASSERT_TRUE(SimDeviceReadRegister(device, 0x0E14, &macAfter));
        EXPECT_EQ(mac | 1u, macAfter);
        // The run ends on page 0 with the PHY's soft reset.
        const std::vector<SimFw1PhyWriteRecord> writes = SimFw1PhyWrites(device);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(0u, writes.back().page);
        EXPECT_EQ(0u, writes.back().reg);
        EXPECT_EQ(0x8000, writes.back().value & 0x8000);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(CableTdrTest, TheOlderTesterRunsItsRegisterSequence)
{
    ASSERT_TRUE(Start("good@100"));
    BROX_ADAPTER_NODE *node = Open(kPortM88Older);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kPortM88Older);
    SimFw1PhyClearWrites(device);
    OLVI_M88_TDR_RESULT result = {};
    ASSERT_EQ(KEP_SUCCESS, _BroxM88PerformTdr(node, &result));
    EXPECT_TRUE(result.Good);
    // Page 0 throughout the prelude (register 22 pages every register).
    const std::vector<std::pair<uint32_t, uint16_t>> expected = {
        {29, 30}, {30, 0xCC00}, {30, 0xC800}, {30, 0xC400}, {30, 0xC000}, {30, 0xC100}, {28, 0x8000},
    };
    const std::vector<SimFw1PhyWriteRecord> writes = SimFw1PhyWrites(device);
    ASSERT_GE(writes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].first, writes[i].reg);
        EXPECT_EQ(expected[i].second, writes[i].value);
        EXPECT_EQ(0u, writes[i].page);
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(CableTdrTest, OnlyCopperPortsOpenedForTheTestResourcesGetTheirCableSlots)
{
    ASSERT_TRUE(Start("good@100"));
    struct Row {
        uint8_t Port;
        uint32_t Flags;
        const void *Quality;
        const void *Test;
    } rows[] = {
        {kPortM88Older, kCableTestFlags, reinterpret_cast<const void *>(_BroxM88GetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviConnectionTest)},
        {kPortM88Later, kCableTestFlags, reinterpret_cast<const void *>(_BroxM88GetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviTdrTest)},
        {kPortJ63, kCableTestFlags, reinterpret_cast<const void *>(_BroxJ63GetCableQuality), nullptr},
        {kPortZav, kCableTestFlags, reinterpret_cast<const void *>(_BroxOlviZavGetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviZavTdrTest)},
        {kPortNistrum, kCableTestFlags, reinterpret_cast<const void *>(_BroxOlviNistrumGetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviTdrTest)},
        {kPortZav, 0x68001020u, nullptr, nullptr},
        {kPortNistrum, 0x68001020u, nullptr, nullptr},
        // MAC id 64 with its m88 PHY has no cable test of its own.
        {kPortQ61, kCableTestFlags, nullptr, nullptr},
        // The update tool's openings get none.
        {kPortM88Older, 0x68001020u, nullptr, nullptr},
        {kPortM88Later, 0x68001020u, nullptr, nullptr},
        {kPortJ63, 0x68001020u, nullptr, nullptr},
        // The 88EC022, Ath and LSI PHYs: their cable quality and the TDR test.
        {kPortEc022, kCableTestFlags, reinterpret_cast<const void *>(_BroxOlvi88EC022GetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviTdrTest)},
        {kPortAth, kCableTestFlags, reinterpret_cast<const void *>(_BroxZbtAthGetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviTdrTest)},
        {kPortLsi, kCableTestFlags, reinterpret_cast<const void *>(_BroxZbtLsiGetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviTdrTest)},
        {kPortLsiLater, kCableTestFlags, reinterpret_cast<const void *>(_BroxZbtLsiGetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviTdrTest)},
        {kPortLsiEx, kCableTestFlags, reinterpret_cast<const void *>(_BroxZbtLsiGetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviTdrTest)},
        {kPortLsiQ64, kCableTestFlags, reinterpret_cast<const void *>(_BroxZbtLsiGetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviTdrTest)},
        // The Q67 PHY (PHY type 5): its cable quality and the TDR test.
        {kPortQ67, kCableTestFlags, reinterpret_cast<const void *>(_BroxOlviQ67GetCableQuality),
         reinterpret_cast<const void *>(_BroxOlviTdrTest)},
        {kPortEc022, 0x68001020u, nullptr, nullptr},
        {kPortLsiEx, 0x68001020u, nullptr, nullptr},
        {kPortQ67, 0x68001020u, nullptr, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(static_cast<int>(row.Port));
        SCOPED_TRACE(row.Flags);
        BROX_ADAPTER_NODE *node = Open(row.Port, row.Flags);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(row.Quality, reinterpret_cast<const void *>(node->Functions.FuncGetCableQuality));
        EXPECT_EQ(row.Test, reinterpret_cast<const void *>(node->Functions.FuncTestTdr));
        if (row.Quality == nullptr) {
            uint32_t quality = 0;
            BROX_CABLE_QUALITY details = {};
            EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxGetCableQuality(node, &quality, &details));
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxGetCableQuality(nullptr, nullptr, nullptr));
}

// The later m88 tester's invalid termination codes (0) make each pair's
// word a test error: pair A's, met before any fault, ends the test as its
// worst, at the pair's meters, and fails it; each invalid pair is named.
TEST_F(CableTdrTest, TheLaterM88TestersInvalidCodesAreATestErrorAtPairA)
{
    ASSERT_TRUE(StartPort(kPortM88Later, "good@40, open@20, good@40, good@40", "q74.tdr_invalid = yes\n"));
    BROX_ADAPTER_NODE *node = Open(kPortM88Later);
    ASSERT_NE(nullptr, node);
    std::string text;
    uint32_t quality = BROX_CABLE_QUALITY_GOOD;
    BROX_CABLE_QUALITY details;
    std::memset(&details, 0xA5, sizeof details);
    {
        DebugCapture debug(0x100000u);
        EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, BroxGetCableQuality(node, &quality, &details));
        text = debug.Text();
    }
    EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
    EXPECT_EQ(BROX_CABLE_FAULT_TEST_ERROR, details.WorstFault);
    EXPECT_EQ(40u, details.WorstDistance);
    EXPECT_EQ(0u, details.FaultyPairs);
    EXPECT_EQ(BROX_CABLE_FAULT_TEST_ERROR, details.Pairs[0].Status);
    for (int pair = 0; pair < 4; pair++) {
        const std::string line =
            "Pair #" + std::to_string(pair) + " is invalid, busy or wrong TDR codewas returned: 0x0000\n";
        EXPECT_NE(std::string::npos, text.find(line)) << line << text;
    }
    EXPECT_NE(std::string::npos, text.find("TDR results indicate bad CAT-5 cable\n"));
    // The TDR test over it names the test error.
    char words[BROX_TDR_TEXT_BYTES] = {};
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, node->Functions.FuncTestTdr(node, words, nullptr));
    EXPECT_STREQ(" Cable TEST ERROR\n", words);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
