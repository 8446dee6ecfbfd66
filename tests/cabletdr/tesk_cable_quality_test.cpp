// The 10-gigabit copper PHYs' cable tests of slot 44 against described
// cables: the PHY with its own TDR registers (a J21 port) and the external
// PHYs whose firmware measures the cable (a J46 and a J23 port). A table of
// cables gives the verdict, the nearest fault and each pair's distance; a
// test that never finishes or a pair the PHY cannot measure fails the test;
// the PHY is reset afterwards, and the J46 takes its link reset around the
// test.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "debug_capture.h"
#include "devicegen_i.h"
#include "kepos_time.h"
#include "sim_fw10.h"
#include "sim_phy.h"
#include "tesk_d_tdr.h"

namespace {

// The three kinds of port, by device and PHY identifier.
struct TeskPortKind {
    const char *Device;
    const char *PhyId;
    bool OwnTdr;  // the PHY's own TDR registers, else the firmware-run test
};
const TeskPortKind kOwnTdrPort = {"0x150B", "0x00A19410", true};  // J21, copper PHY with its own TDR (PHY type 2)
const TeskPortKind kJ46Port = {"0x1528", "0x01540250", false};    // J46, external 10GBASE-T PHY (PHY type 7)
const TeskPortKind kJ23Port = {"0x10FB", "0x01540200", false};    // J23, external copper PHY (PHY type 3)

struct TeskPort {
    uint8_t Bus;
    TeskPortKind Kind;
    std::string Cable;
};

// The adapter's name in the host description.
std::string Name(const TeskPort &Port)
{
    char name[16];
    std::snprintf(name, sizeof name, "port%02x", Port.Bus);
    return name;
}

// A host of those ports (function 0 of their buses), each with its cable.
std::string TeskHostText(const std::vector<TeskPort> &Ports, const std::string &Faults = std::string())
{
    std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
    for (const TeskPort &port : Ports) {
        char location[32];
        std::snprintf(location, sizeof location, "0000:%02x:00.0", port.Bus);
        text += "\n[adapter " + Name(port) + "]\nfamily = 10g\nlocation = " + location + "\ndevice = " +
                port.Kind.Device + "\ndriver = teskn\nproc_listed = yes\nmedia = copper\nregister_write_log = yes\n" +
                "external_phy = mdio\nphy_id = " + port.Kind.PhyId + "\ncable = " + port.Cable + "\n";
    }
    if (!Faults.empty()) {
        text += "\n[faults]\n" + Faults;
    }
    return text;
}

// A fault set on every port of the host.
std::string OnEveryPort(const std::vector<TeskPort> &Ports, const std::string &Fault)
{
    std::string faults;
    for (const TeskPort &port : Ports) {
        faults += Name(port) + "." + Fault + "\n";
    }
    return faults;
}

constexpr uint8_t kFirstBus = 0x40;

constexpr uint32_t kGood = BROX_CABLE_FAULT_NONE;
constexpr uint32_t kOpen = BROX_CABLE_FAULT_OPEN;
constexpr uint32_t kShort = BROX_CABLE_FAULT_SHORT;
constexpr uint32_t kError = BROX_CABLE_FAULT_TEST_ERROR;

struct Pair {
    uint32_t Status;
    uint32_t Distance;
};

struct TeskCableCase {
    const char *Cable;
    uint32_t Quality;
    uint32_t WorstFault;
    uint32_t WorstDistance;
    uint32_t FaultyPairs;
    Pair Pairs[BROX_CABLE_PAIRS];
    // The nearest fault lies 100 m or more away: the firmware-run test keeps
    // no fault from 100 m on (worst fault none at 100 m), the own TDR keeps
    // the nearest within 300 m.
    bool BeyondFirmwareReach;
    // Also measured by the own TDR (each of its ports takes long to open).
    bool OwnTdrToo;
};

// clang-format off
const TeskCableCase kTeskCables[] = {
    {"good@100", 9, kGood, 0, 0, {{kGood, 0}, {kGood, 0}, {kGood, 0}, {kGood, 0}}, false, true},
    {"good@5", 9, kGood, 0, 0, {{kGood, 0}, {kGood, 0}, {kGood, 0}, {kGood, 0}}, false, false},
    {"open@35", 0, kOpen, 35, 4, {{kOpen, 35}, {kOpen, 35}, {kOpen, 35}, {kOpen, 35}}, false, true},
    {"short@12", 0, kShort, 12, 4, {{kShort, 12}, {kShort, 12}, {kShort, 12}, {kShort, 12}}, false, false},
    {"open@7, good@90, good@90, good@90", 0, kOpen, 7, 1, {{kOpen, 7}, {kGood, 0}, {kGood, 0}, {kGood, 0}}, false, false},
    {"good@100, short@50, good@100, good@100", 0, kShort, 50, 1, {{kGood, 0}, {kShort, 50}, {kGood, 0}, {kGood, 0}}, false, true},
    {"good@80, good@80, short@3, good@80", 0, kShort, 3, 1, {{kGood, 0}, {kGood, 0}, {kShort, 3}, {kGood, 0}}, false, false},
    {"good@60, good@60, good@60, open@75", 0, kOpen, 75, 1, {{kGood, 0}, {kGood, 0}, {kGood, 0}, {kOpen, 75}}, false, true},
    // The nearest fault wins; at the same distance the earlier pair stays.
    {"open@90, short@60, good@90, good@90", 0, kShort, 60, 2, {{kOpen, 90}, {kShort, 60}, {kGood, 0}, {kGood, 0}}, false, false},
    {"good@40, open@20, short@20, good@40", 0, kOpen, 20, 2, {{kGood, 0}, {kOpen, 20}, {kShort, 20}, {kGood, 0}}, false, true},
    {"short@90, open@30, open@60, short@45", 0, kOpen, 30, 4, {{kShort, 90}, {kOpen, 30}, {kOpen, 60}, {kShort, 45}}, false, false},
    // Faults at or beyond 100 m.
    {"open@140", 0, kOpen, 140, 4, {{kOpen, 140}, {kOpen, 140}, {kOpen, 140}, {kOpen, 140}}, true, true},
    {"good@150, good@150, short@100, good@150", 0, kShort, 100, 1, {{kGood, 0}, {kGood, 0}, {kShort, 100}, {kGood, 0}}, true, false},
};
// clang-format on

uint16_t Stored(const std::string &Name, uint32_t Device, uint32_t Register)
{
    return SimPhyStored(SimPhyFind(Name), Device, Register);
}

// The cable-test results the PHY still holds (none after its reset).
bool HoldsResults(const std::string &Name)
{
    for (uint32_t reg : {0xC800u, 0xC801u, 0xC803u, 0xC805u, 0xC807u, 17u, 18u, 19u, 20u, 21u}) {
        if (Stored(Name, 30, reg) != 0) {
            return true;
        }
    }
    return false;
}

uint64_t ElapsedMilliseconds(uint64_t Since)
{
    return (KepGetTimeStamp() - Since) / KepGetTimeStampsPerMillisecond();
}

constexpr uint32_t kCtrl = 0x0;
constexpr uint32_t kCtrlLinkReset = 0x8;
constexpr uint32_t kCtrlReset = 0x4000000;

// The control register's writes since the Nth logged write: L a link
// reset alone, R an adapter reset, each written value with one of them.
std::string ControlWrites(SimDevice *Device, size_t Since)
{
    std::string sequence;
    const std::vector<SimFw10RegisterWrite> writes = SimFw10RegisterWrites(Device);
    for (size_t i = Since; i < writes.size(); i++) {
        if (writes[i].offset != kCtrl) {
            continue;
        }
        if ((writes[i].value & kCtrlReset) != 0) {
            sequence += 'R';
        } else if ((writes[i].value & kCtrlLinkReset) != 0) {
            sequence += 'L';
        }
    }
    return sequence;
}

class TeskCableTest : public CableTdrTest {
protected:
    void CheckCables(const TeskPortKind &Kind);
};

} // namespace

// One host with a port of the kind for each cable of the table (the own
// TDR's for the cables marked for it): each reports its cable and is reset
// afterwards.
void TeskCableTest::CheckCables(const TeskPortKind &Kind)
{
    const bool ownTdr = Kind.OwnTdr;
    std::vector<TeskPort> ports;
    std::vector<const TeskCableCase *> cases;
    for (const TeskCableCase &cable : kTeskCables) {
        if (!ownTdr || cable.OwnTdrToo) {
            ports.push_back({static_cast<uint8_t>(kFirstBus + ports.size()), Kind, cable.Cable});
            cases.push_back(&cable);
        }
    }
    ASSERT_TRUE(StartHost(TeskHostText(ports)));
    for (size_t i = 0; i < ports.size(); i++) {
        const TeskPort &port = ports[i];
        const TeskCableCase &cable = *cases[i];
        SCOPED_TRACE(cable.Cable);
        BROX_ADAPTER_NODE *node = Open(port.Bus);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(reinterpret_cast<const void *>(ownTdr ? _BroxTeskGetCableQuality : _BroxTeskGetCableQualityAq),
                  reinterpret_cast<const void *>(node->Functions.FuncGetCableQuality));
        uint32_t quality = 0xFF;
        BROX_CABLE_QUALITY details;
        std::memset(&details, 0xA5, sizeof details);
        ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
        EXPECT_EQ(cable.Quality, quality);
        if (cable.BeyondFirmwareReach && !ownTdr) {
            EXPECT_EQ(kGood, details.WorstFault);
            EXPECT_EQ(100u, details.WorstDistance);
        } else {
            EXPECT_EQ(cable.WorstFault, details.WorstFault);
            EXPECT_EQ(cable.WorstDistance, details.WorstDistance);
        }
        EXPECT_EQ(cable.FaultyPairs, details.FaultyPairs);
        for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
            SCOPED_TRACE(pair);
            EXPECT_EQ(cable.Pairs[pair].Status, details.Pairs[pair].Status);
            EXPECT_EQ(cable.Pairs[pair].Distance, details.Pairs[pair].Distance);
        }
        if (cable.Quality == BROX_CABLE_QUALITY_GOOD) {
            const BROX_CABLE_QUALITY cleared = {};
            EXPECT_EQ(0, std::memcmp(&cleared, &details, sizeof details)) << "a good cable clears the details";
        }
        EXPECT_FALSE(HoldsResults(Name(port))) << "the PHY is reset after the test";
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(TeskCableTest, TheFirmwareRunTestReportsTheDescribedCableAndResetsThePhy) { CheckCables(kJ46Port); }

TEST_F(TeskCableTest, TheOwnTdrReportsTheDescribedCableInTenthsOfAMeterAndResetsThePhy) { CheckCables(kOwnTdrPort); }

TEST_F(TeskCableTest, ATestThatNeverFinishesFailsOnTheVirtualClockAndResetsThePhy)
{
    std::vector<TeskPort> ports = {{kFirstBus, kOwnTdrPort, "open@20"}, {kFirstBus + 1, kJ46Port, "open@20"}};
    ASSERT_TRUE(StartHost(TeskHostText(ports, OnEveryPort(ports, "phy_tdr_stuck = yes"))));
    for (const TeskPort &port : ports) {
        const bool ownTdr = port.Kind.OwnTdr;
        SCOPED_TRACE(ownTdr ? "own TDR" : "firmware-run test");
        BROX_ADAPTER_NODE *node = Open(port.Bus);
        ASSERT_NE(nullptr, node);
        uint32_t quality = BROX_CABLE_QUALITY_GOOD;
        BROX_CABLE_QUALITY details = {};
        const uint64_t start = KepGetTimeStamp();
        EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, BroxGetCableQuality(node, &quality, &details));
        const uint64_t elapsed = ElapsedMilliseconds(start);
        EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
        EXPECT_EQ(kGood, details.WorstFault);
        EXPECT_EQ(0u, details.FaultyPairs);
        // Own TDR: 500 ms after the reset, then five runs of 10 ms and 129
        // polls 100 ms apart; the firmware-run test 50 + 10 ms and 199 polls.
        const uint64_t least = ownTdr ? 500 + 5 * (10 + 129 * 100) : 50 + 10 + 199 * 100;
        EXPECT_GE(elapsed, least);
        EXPECT_LT(elapsed, least + 5000);
        // The PHY's reset ended the test that never finished.
        EXPECT_EQ(0, Stored(Name(port), 30, 0) & 0x1000);
        EXPECT_EQ(0, Stored(Name(port), 30, 0xC470) & 0x0010);
        if (ownTdr) {
            uint16_t lengths[BROX_CABLE_PAIRS] = {};
            bool good = true;
            EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxTeskPerformTdr(node, lengths, &good));
            EXPECT_FALSE(good);
            EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTeskPerformTdr(node, nullptr, &good));
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(TeskCableTest, APairThePhyCannotMeasureBeforeAnyFaultIsATestError)
{
    struct Row {
        const char *Why;
        const char *Cable;
        const char *Errors;  // phy_tdr_invalid: a status nibble a pair, pair A lowest
        KEP_STATUS Status;
        uint32_t WorstFault;
        uint32_t WorstDistance;
        uint32_t FaultyPairs;
        Pair Pairs[BROX_CABLE_PAIRS];
    };
    // clang-format off
    const Row rows[] = {
        {"status 1 on pair B of a good cable", "good@100", "0x0010", BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE,
         kError, 0, 1, {{kGood, 0}, {kError, 0}, {kGood, 0}, {kGood, 0}}},
        {"status 2 on pair A ends the test before the faults of B and C", "open@50, short@30, open@20, good@100", "0x0002",
         BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, kError, 50, 1, {{kError, 50}, {kGood, 0}, {kGood, 0}, {kGood, 0}}},
        {"status 3 on pair D after the faults of A to C", "open@60", "0x3000", KEP_SUCCESS,
         kOpen, 60, 3, {{kOpen, 60}, {kOpen, 60}, {kOpen, 60}, {kError, 60}}},
        {"status 3 on pair C after pair A's open", "open@40, good@100, short@10, good@100", "0x0300", KEP_SUCCESS,
         kOpen, 40, 1, {{kOpen, 40}, {kGood, 0}, {kError, 10}, {kGood, 0}}},
    };
    // clang-format on
    std::vector<TeskPort> ports;
    std::string faults;
    for (const Row &row : rows) {
        ports.push_back({static_cast<uint8_t>(kFirstBus + ports.size()), kJ46Port, row.Cable});
    }
    for (size_t i = 0; i < ports.size(); i++) {
        faults += Name(ports[i]) + ".phy_tdr_invalid = " + rows[i].Errors + "\n";
    }
    ASSERT_TRUE(StartHost(TeskHostText(ports, faults)));
    for (size_t i = 0; i < ports.size(); i++) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.Why);
        BROX_ADAPTER_NODE *node = Open(ports[i].Bus);
        ASSERT_NE(nullptr, node);
        uint32_t quality = BROX_CABLE_QUALITY_GOOD;
        BROX_CABLE_QUALITY details;
        std::memset(&details, 0xA5, sizeof details);
        EXPECT_EQ(row.Status, BroxGetCableQuality(node, &quality, &details));
        EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
        EXPECT_EQ(row.WorstFault, details.WorstFault);
        EXPECT_EQ(row.WorstDistance, details.WorstDistance);
        EXPECT_EQ(row.FaultyPairs, details.FaultyPairs);
        for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
            SCOPED_TRACE(pair);
            EXPECT_EQ(row.Pairs[pair].Status, details.Pairs[pair].Status);
            EXPECT_EQ(row.Pairs[pair].Distance, details.Pairs[pair].Distance);
        }
        EXPECT_FALSE(HoldsResults(Name(ports[i]))) << "the PHY is reset after a failed test too";
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(TeskCableTest, TheJ46TakesItsLinkResetAndAnAdapterResetBeforeAndAfterTheFirmwareTest)
{
    std::vector<TeskPort> ports = {{kFirstBus, kJ46Port, "short@25"}, {kFirstBus + 1, kJ23Port, "short@25"}};
    ASSERT_TRUE(StartHost(TeskHostText(ports)));
    for (const TeskPort &port : ports) {
        const bool j46 = port.Bus == kFirstBus;
        SCOPED_TRACE(j46 ? "J46" : "J23");
        BROX_ADAPTER_NODE *node = Open(port.Bus);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(reinterpret_cast<const void *>(_BroxTeskGetCableQualityAq),
                  reinterpret_cast<const void *>(node->Functions.FuncGetCableQuality));
        SimDevice *device = Device(port.Bus);
        // What one adapter reset writes to the control register.
        size_t before = SimFw10RegisterWrites(device).size();
        ASSERT_EQ(KEP_SUCCESS, KepResetAdapter(node->AdapterHandle));
        const std::string reset = ControlWrites(device, before);
        ASSERT_FALSE(reset.empty());

        before = SimFw10RegisterWrites(device).size();
        uint32_t quality = BROX_CABLE_QUALITY_GOOD;
        BROX_CABLE_QUALITY details = {};
        ASSERT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
        EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
        EXPECT_EQ(kShort, details.WorstFault);
        EXPECT_EQ(25u, details.WorstDistance);
        EXPECT_EQ(4u, details.FaultyPairs);
        // The J46: a link reset and an adapter reset, the test's own adapter
        // reset, then a link reset and an adapter reset again; the J23 only
        // the test's own adapter reset.
        const std::string expected = j46 ? "L" + reset + reset + "L" + reset : reset;
        EXPECT_EQ(expected, ControlWrites(device, before));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(TeskCableTest, OnlyTheTestOpeningsGetTheCopperPhysCableSlot)
{
    std::vector<TeskPort> ports = {{kFirstBus, kOwnTdrPort, "good@100"},
                                   {kFirstBus + 1, kJ46Port, "good@100"},
                                   {kFirstBus + 2, kJ23Port, "good@100"}};
    ASSERT_TRUE(StartHost(TeskHostText(ports)));
    for (const TeskPort &port : ports) {
        SCOPED_TRACE(Name(port));
        BROX_ADAPTER_NODE *node = Open(port.Bus, 0x68001020u);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(nullptr, node->Functions.FuncGetCableQuality);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTeskGetCableQuality(nullptr, nullptr, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTeskGetCableQualityAq(nullptr, nullptr, nullptr));
}

TEST_F(TeskCableTest, TheCopperPhysCableTestsLogTheirEntryLengthsAndVerdict)
{
    std::vector<TeskPort> ports = {{kFirstBus, kOwnTdrPort, "open@20, good@50, good@50, good@50"},
                                   {kFirstBus + 1, kOwnTdrPort, "good@50"},
                                   {kFirstBus + 2, kJ46Port, "good@50"},
                                   {kFirstBus + 3, kJ23Port, "good@50, short@30, good@50, good@50"}};
    ASSERT_TRUE(StartHost(TeskHostText(ports)));
    const std::vector<std::vector<std::string>> lines = {
        // 20 m is 200 tenths of a meter.
        {"Entering function _BroxTeskGetCableQuality ...", "TDR Pair A cable length - 00C8\n",
         "TDR Pair B cable length - 0000\n", "TDR Pair D cable length - 0000\n", "TDR results indicate bad cable\n"},
        {"Entering function _BroxTeskGetCableQuality ...", "Final Result: Channel Good\n"},
        {"Entering function _BroxTeskGetCableQualityAq ...", "Final Result: Channel Good\n"},
        // The external PHY's measurement: each pair's worst reflection.
        {"Entering function _BroxTeskGetCableQualityAq ...", "Distance for Pair A worst Reflection - 0 meters\n",
         "Distance for Pair B worst Reflection - 30 meters\n", "Distance for Pair D worst Reflection - 0 meters\n",
         "TDR results indicate bad cable\n"},
    };
    for (size_t i = 0; i < ports.size(); i++) {
        SCOPED_TRACE(ports[i].Cable);
        BROX_ADAPTER_NODE *node = Open(ports[i].Bus);
        ASSERT_NE(nullptr, node);
        std::string text;
        {
            DebugCapture debug(0x100000u);
            uint32_t quality = 0;
            BROX_CABLE_QUALITY details = {};
            EXPECT_EQ(KEP_SUCCESS, BroxGetCableQuality(node, &quality, &details));
            text = debug.Text();
        }
        for (const std::string &line : lines[i]) {
            EXPECT_NE(std::string::npos, text.find(line)) << "missing: " << line << "\nin:\n" << text;
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(TeskCableTest, TheExternalPhysMeasurementThatNeverFinishesSaysSo)
{
    std::vector<TeskPort> ports = {{kFirstBus, kJ23Port, "open@20"}};
    ASSERT_TRUE(StartHost(TeskHostText(ports, OnEveryPort(ports, "phy_tdr_stuck = yes"))));
    BROX_ADAPTER_NODE *node = Open(kFirstBus);
    ASSERT_NE(nullptr, node);
    DebugCapture debug(0x900000u);
    uint32_t quality = BROX_CABLE_QUALITY_GOOD;
    BROX_CABLE_QUALITY details = {};
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, BroxGetCableQuality(node, &quality, &details));
    EXPECT_NE(std::string::npos, debug.Text().find("TDR function did not complete in 20 sec.\n"));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
