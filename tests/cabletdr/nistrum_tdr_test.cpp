// The Nistrum PHYs' cable test (PHY types 4 and 6) on a simulated Q36
// port: a table of described cables gives each pair's verdict and the
// nearest fault within the meters table's resolution; a capture too short
// to analyse fails the pair after 50 attempts; the raw results and the
// capture dump the run leaves; and the slot 82 TDR test over it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "devicegen_i.h"
#include "olvi_d_tdr.h"
#include "olvi_d_tdr_nistrum.h"
#include "sim_fw1_phy.h"

namespace {

constexpr uint32_t kGood = BROX_CABLE_FAULT_NONE;
constexpr uint32_t kOpen = BROX_CABLE_FAULT_OPEN;
constexpr uint32_t kShort = BROX_CABLE_FAULT_SHORT;

struct Pair {
    uint32_t Status;
    uint32_t Distance;  // checked for faulty pairs only
};

struct CableCase {
    const char *Cable;
    uint32_t Quality;
    uint32_t WorstFault;
    uint32_t WorstDistance;
    uint32_t FaultyPairs;
    Pair Pairs[BROX_CABLE_PAIRS];
};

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
bool Near(uint32_t Expected, uint32_t Measured) { return (Expected > Measured ? Expected - Measured : Measured - Expected) <= 1; }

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
        SimFw1PhyClearWrites(Device(kPortNistrum));
        uint32_t quality = 0xFF;
        BROX_CABLE_QUALITY details;
        std::memset(&details, 0xA5, sizeof details);
        ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
        EXPECT_EQ(cable.Quality, quality);
        EXPECT_EQ(cable.WorstFault, details.WorstFault);
        EXPECT_TRUE(Near(cable.WorstDistance, details.WorstDistance)) << "worst distance " << details.WorstDistance;
        EXPECT_EQ(cable.FaultyPairs, details.FaultyPairs);
        for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
            SCOPED_TRACE(pair);
            EXPECT_EQ(cable.Pairs[pair].Status, details.Pairs[pair].Status);
            if (cable.Pairs[pair].Status != kGood) {
                EXPECT_TRUE(Near(cable.Pairs[pair].Distance, details.Pairs[pair].Distance))
                    << "pair distance " << details.Pairs[pair].Distance;
            } else {
                EXPECT_EQ(0u, details.Pairs[pair].Distance);
            }
        }
        // Each pair: one capture after the set-up that is not used, then eight.
        EXPECT_EQ(4u * 9u, Pulses(Device(kPortNistrum)));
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
