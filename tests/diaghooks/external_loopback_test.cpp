// The 40- and 10-gigabit external loopback tests through the library's
// single test entry: with a loopback plug in the port the frames of every
// asked speed the port runs come back verified and the test passes; without
// one nothing comes back and the first speed fails with its text; some
// boards run one speed only; counts that ask for nothing are refused before
// the adapter is touched.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "dorv_d_loopback.h"
#include "kepstatus.h"
#include "tesk_d_external.h"

namespace {

constexpr uint8_t kBusDorvPlugged = 0x21;
constexpr uint8_t kBusDorvGen2Plugged = 0x22;
constexpr uint8_t kBusTeskCopperPlugged = 0x23;
constexpr uint8_t kBusTeskFibrePlugged = 0x24;
constexpr uint8_t kBusDorvBare = 0x25;
constexpr uint8_t kBusTeskFibreBare = 0x26;
constexpr char kPlug[] = "loopback_plug = yes\n";
// A module in the cage: the 40-gigabit port's QSFP+, the 10-gigabit port's SFP+.
constexpr char kQsfp[] = "module_identifier = 0x0D\nlan_queues = 64\n";
constexpr char kSfp[] = "module_eeprom = sfp_sr\n";

class ExternalLoopbackTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("dorvplug", "40g", kBusDorvPlugged, "0x1572", "dorvn") + kQsfp + kPlug +
               DiagAdapterSection("dorvg2plug", "40g", kBusDorvGen2Plugged, "0x37D2", "dorvn") + kQsfp + kPlug +
               DiagAdapterSection("j46plug", "10g", kBusTeskCopperPlugged, "0x1528", "teskn") +
               "external_phy = mdio\nphy_id = 0x01540250\nphy_registers = 1.4=0x31\n" + kPlug +
               DiagAdapterSection("j23plug", "10g", kBusTeskFibrePlugged, "0x10FB", "teskn") + kSfp + kPlug +
               DiagAdapterSection("dorvbare", "40g", kBusDorvBare, "0x1572", "dorvn") + kQsfp +
               DiagAdapterSection("j23bare", "10g", kBusTeskFibreBare, "0x10FB", "teskn") + kSfp;
    }
};

// The test openings; the 40-gigabit ports without the switch loopback of
// their main VSI, which would bring every frame back without a plug.
constexpr uint32_t kVsiLoopback = 0x01000000u;
constexpr uint32_t kDorvFlags = kTestFlags & ~kVsiLoopback;

// Counts by speed: 100 Mb/s half, full, 1, 2.5, 5, 10, 25, 40, 50, 100 Gb/s.
using Counts = BROX_EXTERNAL_LOOPBACK_SETTINGS;

struct ExternalCase {
    const char *Name;
    uint8_t Bus;
    uint32_t Flags;  // the opening's
    Counts Settings;
    KEP_STATUS Expected;
    const char *Text;      // the result text afterwards
    const char *Lines[2];  // lines the run logs (or null)
    const char *Absent;    // a line it does not log
    uint64_t Sent;         // frames sent at the last speed run, all its attempts
};

constexpr char kAllPassed[] = "ExternalLoopback test - successful.\n";

const ExternalCase kCases[] = {
    // 40 gigabit: the port runs 10 and 40 Gb/s, each with its own count, its
    // link up at the speed the attempt advertises.
    {"40G plugged", kBusDorvPlugged, kDorvFlags, {{0, 0, 0, 0, 0, 20, 0, 30, 0, 0}}, KEP_SUCCESS, "",
     {"External Loopback success - 0 data verify failure, 30 data successes\n",
      "_BroxCheckForValidLinkState - link: TRUE, speed: 0x200, loopback: 0x0"},
     "loopback failed", 30},
    {"40G plugged, one speed", kBusDorvPlugged, kDorvFlags, {{0, 0, 0, 0, 0, 25, 0, 0, 0, 0}}, KEP_SUCCESS, "",
     {kAllPassed, "_BroxCheckForValidLinkState - link: TRUE, speed: 0x80, loopback: 0x0"},
     "Performing Ext. Loopback @ 40000Mbps", 25},
    {"40G without a plug", kBusDorvBare, kDorvFlags, {{0, 0, 0, 0, 0, 20, 0, 30, 0, 0}},
     BROX_STATUS_EXTERNAL_LOOPBACK_FAILED, "External Loopback Test failed loopback at 10000Mbps.\n",
     {"_BroxGenericTestTransmitAndReceiveLockStep returns 0xc86b7014, attempt 5 of 5\n",
      "ExternalLoopback test error: External loopback failed\n"},
     "@ 40000Mbps", 5},
    // The second generation's 10GBASE-T board runs 10 Gb/s only.
    {"40G BASE-T board", kBusDorvGen2Plugged, kDorvFlags, {{0, 0, 40, 0, 0, 20, 0, 30, 0, 0}}, KEP_SUCCESS, "",
     {"Performing Ext. Loopback @ 10000Mbps ...\n", kAllPassed}, "@ 40000Mbps", 20},
    {"40G nothing asked", kBusDorvPlugged, kDorvFlags, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, KEP_INVALID_PARAMETER,
     "left from before", {"Incorrect number of packets set for all supported speeds", nullptr}, "Performing", 0},
    // 10 gigabit: a copper port with 10 Gb/s runs only that speed.
    {"10G copper plugged", kBusTeskCopperPlugged, kTestFlags, {{0, 10, 15, 0, 0, 20, 0, 0, 0, 0}}, KEP_SUCCESS, "",
     {"10G copper adapters support only 10G speed setting for External Loopback Test\n", kAllPassed}, "@ 1000Mbps",
     20},
    // The fibre port's MAC is set to 1 Gb/s.
    {"10G fibre plugged", kBusTeskFibrePlugged, kTestFlags, {{0, 0, 15, 0, 0, 20, 0, 0, 0, 0}}, KEP_SUCCESS, "",
     {"External Loopback success - 0 data verify failure, 15 data successes\n", kAllPassed}, "@ 10000Mbps", 15},
    {"10G without a plug", kBusTeskFibreBare, kTestFlags, {{0, 0, 15, 0, 0, 20, 0, 0, 0, 0}},
     BROX_STATUS_EXTERNAL_LOOPBACK_FAILED, "External Loopback Test failed loopback at 1000Mbps.\n",
     {"_BroxGenericTestTransmitAndReceiveLockStep returns 0xc86b7014, attempt 9 of 5\n",
      "Extlb returns: External loopback failed\n"},
     "successful", 5},
    // Counts only of speeds the family never runs ask for nothing.
    {"10G nothing asked", kBusTeskFibrePlugged, kTestFlags, {{0, 0, 0, 9, 9, 0, 9, 9, 9, 9}}, KEP_INVALID_PARAMETER,
     "left from before", {"Incorrect number of packets set for all supported speeds", nullptr}, "Performing", 0},
};

TEST_F(ExternalLoopbackTest, RunsTheAskedSpeedsThroughThePlugAndFailsWithoutOne)
{
    for (const ExternalCase &row : kCases) {
        SCOPED_TRACE(row.Name);
        BROX_ADAPTER_NODE *node = Open(row.Bus, row.Flags);
        ASSERT_NE(nullptr, node);
        Counts settings = row.Settings;
        char text[128] = "left from before";
        int32_t stop = 0;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE | BROX_DEBUG_LINK_CHECK |
                             BROX_EXTERNAL_LOOPBACK_NO_COUNT_CATEGORY);
        EXPECT_EQ(row.Expected,
                  BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_EXTERNAL_LOOPBACK, &stop, &settings, text));
        EXPECT_STREQ(row.Text, text);
        const std::string log = capture.Text();
        for (const char *line : row.Lines) {
            if (line != nullptr) {
                EXPECT_NE(std::string::npos, log.find(line)) << line;
            }
        }
        EXPECT_EQ(std::string::npos, log.find(row.Absent)) << row.Absent;
        EXPECT_EQ(row.Sent, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
        (void)BroxReleaseAdapter(node);
    }
}

// A speed the operator stopped ends as cancelled, with its line in the text,
// after the adapter was taken out of the loop and stopped.
struct StoppedCase {
    const char *Name;
    uint8_t Bus;
    uint32_t Flags;
    KEP_STATUS (*AtSpeed)(BROX_ADAPTER_NODE *, uint32_t, uint32_t, char *, int32_t *);
    uint32_t Speed;  // the family's speed argument: a speed bit (40G) or Mb/s (10G)
};

const StoppedCase kStopped[] = {
    {"40G", kBusDorvPlugged, kDorvFlags, _BroxDorvExternalLoopbackAtSpeed, BROX_LINK_SPEED_10G},
    {"10G", kBusTeskCopperPlugged, kTestFlags, _BroxTeskExternalLoopbackAtSpeed, 10000},
};

TEST_F(ExternalLoopbackTest, ASpeedTheOperatorStoppedEndsAsCancelled)
{
    for (const StoppedCase &row : kStopped) {
        SCOPED_TRACE(row.Name);
        BROX_ADAPTER_NODE *node = Open(row.Bus, row.Flags);
        ASSERT_NE(nullptr, node);
        char text[128] = "";
        int32_t stop = BROX_STOP_NOW;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(BROX_STATUS_OPERATOR_TERMINATION, row.AtSpeed(node, row.Speed, 10, text, &stop));
        EXPECT_STREQ("External Loopback Test cancelled by user during 10000Mbps test.\n", text);
        const std::string log = capture.Text();
        EXPECT_NE(std::string::npos, log.find("ExternalLoopback @ 10000Mbps cancelled by user.\n"));
        EXPECT_EQ(std::string::npos, log.find("External Loopback success"));
        (void)BroxReleaseAdapter(node);
    }
}

} // namespace
