// The ZAV PHY's cable test (PHY type 7, pair A only): a table of described
// cables gives the verdict and distance within the tester's 0.8 m counts,
// the PHY's control and MDI registers are put back, a tester whose
// readings never agree is read 100 times and its last reading taken, and
// the TDR test of slot 82 words its failure.
#include <cstring>
#include <string>
#include <vector>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "olvi_d_tdr.h"
#include "sim_fw1_phy.h"

namespace {

constexpr uint32_t kPhyAddress = 1;
constexpr uint32_t kRegTdr = 29;

struct ZavCase {
    const char *Cable;
    uint32_t Fault;
    uint32_t Meters;  // checked for a fault only
};

const ZavCase kZavCables[] = {
    {"good@100", BROX_CABLE_FAULT_NONE, 0},
    {"good@3", BROX_CABLE_FAULT_NONE, 0},
    {"open@35", BROX_CABLE_FAULT_OPEN, 35},
    {"open@140", BROX_CABLE_FAULT_OPEN, 140},
    {"open@2", BROX_CABLE_FAULT_OPEN, 2},
    {"short@12", BROX_CABLE_FAULT_SHORT, 12},
    {"short@77", BROX_CABLE_FAULT_SHORT, 77},
    {"short@250", BROX_CABLE_FAULT_SHORT, 250},
    // The tester looks down pair A only.
    {"good@40, open@20, short@20, good@40", BROX_CABLE_FAULT_NONE, 0},
    {"open@61, short@20, short@20, good@40", BROX_CABLE_FAULT_OPEN, 61},
};

// The reading is count x 0.8 m truncated, the count the nearest to the cable's.
bool WithinACount(uint32_t Expected, uint32_t Measured) { return Measured <= Expected && Expected - Measured <= 1; }

size_t TdrStarts(SimDevice *Device)
{
    size_t starts = 0;
    for (const SimFw1PhyWriteRecord &write : SimFw1PhyWrites(Device)) {
        starts += write.reg == kRegTdr && write.page == 0 && write.value == 0xA000 ? 1 : 0;
    }
    return starts;
}

} // namespace

TEST_F(CableTdrTest, TheZavTesterReportsPairAOfTheDescribedCable)
{
    for (const ZavCase &cable : kZavCables) {
        SCOPED_TRACE(cable.Cable);
        ASSERT_TRUE(Start(cable.Cable));
        BROX_ADAPTER_NODE *node = Open(kPortZav);
        ASSERT_NE(nullptr, node);
        SimDevice *device = Device(kPortZav);
        uint16_t control = 0;
        uint16_t mdi = 0;
        ASSERT_TRUE(SimFw1PhyRegister(device, kPhyAddress, 0, 0, &control));
        ASSERT_TRUE(SimFw1PhyRegister(device, kPhyAddress, 0, 28, &mdi));
        SimFw1PhyClearWrites(device);
        uint32_t quality = 0xFF;
        BROX_CABLE_QUALITY details;
        std::memset(&details, 0xA5, sizeof details);
        ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
        EXPECT_EQ(cable.Fault, details.WorstFault);
        EXPECT_EQ(cable.Fault, details.Pairs[0].Status);
        for (uint32_t pair = 1; pair < BROX_CABLE_PAIRS; pair++) {
            EXPECT_EQ(0u, details.Pairs[pair].Status);
            EXPECT_EQ(0u, details.Pairs[pair].Distance);
        }
        if (cable.Fault == BROX_CABLE_FAULT_NONE) {
            EXPECT_EQ(BROX_CABLE_QUALITY_GOOD, quality);
            const BROX_CABLE_QUALITY cleared = {};
            EXPECT_EQ(0, std::memcmp(&cleared, &details, sizeof details));
            // No fault on the first run: a second one with the other MDI setting.
            EXPECT_EQ(6u, TdrStarts(device));
        } else {
            EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
            EXPECT_EQ(1u, details.FaultyPairs);
            EXPECT_TRUE(WithinACount(cable.Meters, details.WorstDistance)) << details.WorstDistance;
            EXPECT_EQ(details.WorstDistance, details.Pairs[0].Distance);
            EXPECT_EQ(3u, TdrStarts(device));
        }
        // The PHY as it was found: the tester stopped, control and MDI registers back.
        uint16_t value = 0;
        ASSERT_TRUE(SimFw1PhyRegister(device, kPhyAddress, 0, 0, &value));
        EXPECT_EQ(control, value);
        ASSERT_TRUE(SimFw1PhyRegister(device, kPhyAddress, 0, 28, &value));
        EXPECT_EQ(mdi, value);
        ASSERT_TRUE(SimFw1PhyRegister(device, kPhyAddress, 0, kRegTdr, &value));
        EXPECT_EQ(0u, value);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(CableTdrTest, AZavReadingThatNeverRepeatsIsTakenAfterAHundredReads)
{
    // Each reading's count is one more than the last: 20 m is 25 counts,
    // the hundredth reading 125 counts, 100 m.
    ASSERT_TRUE(Start("short@20", "rux8.tdr_unsteady = yes\n"));
    BROX_ADAPTER_NODE *node = Open(kPortZav);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kPortZav);
    SimFw1PhyClearWrites(device);
    uint32_t quality = BROX_CABLE_QUALITY_GOOD;
    BROX_CABLE_QUALITY details = {};
    ASSERT_EQ(KEP_SUCCESS, _BroxOlviZavReadTdrResult(node, &quality, &details));
    EXPECT_EQ(100u, TdrStarts(device));
    EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
    EXPECT_EQ(BROX_CABLE_FAULT_SHORT, details.WorstFault);
    EXPECT_EQ(100u, details.WorstDistance);
    const std::vector<SimFw1PhyWriteRecord> writes = SimFw1PhyWrites(device);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(kRegTdr, writes.back().reg);
    EXPECT_EQ(0u, writes.back().value);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(CableTdrTest, TheZavTdrTestWordsTheProblemItFound)
{
    struct Row {
        const char *Cable;
        KEP_STATUS Status;
        const char *Text;
    } rows[] = {
        {"good@50", KEP_SUCCESS, ""},
        {"open@30", BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, "TDR Test located problem: Open\n"},
        {"short@9", BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, "TDR Test located problem: Short\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Cable);
        ASSERT_TRUE(Start(row.Cable));
        BROX_ADAPTER_NODE *node = Open(kPortZav);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncTestTdr);
        char text[BROX_TDR_TEXT_BYTES] = {};
        EXPECT_EQ(row.Status, node->Functions.FuncTestTdr(node, text, nullptr));
        EXPECT_STREQ(row.Text, text);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxOlviZavTdrTest(nullptr, nullptr, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxOlviZavGetCableQuality(nullptr, nullptr, nullptr));
}
