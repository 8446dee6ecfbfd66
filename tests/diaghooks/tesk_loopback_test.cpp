// The 10-gigabit loopback tests through the library's entries on simulated
// adapters of each generation: a loop the port can set passes with every
// packet verified and leaves the port without a loop; a loop the port does
// not take (the J46's transceiver, a MAC whose loopback bit does not
// stick) is refused before a packet is sent; without a loop nothing comes
// back; a lost frame fails the test or starts the run again; and the
// preconfigured test runs the family's parameter set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepstatus.h"
#include "tesk_d.h"
#include "tesk_d_loopback.h"

namespace {

// A J21 with a CX4 port and a J47 with its external 10GBASE-T PHY on the
// MDIO lines, besides the host's copper J21 and J47, whose PHYs tell the
// module no loop.
constexpr uint8_t kBusJ21Cx4 = 0x77;
constexpr uint8_t kBusJ47Phy = 0x76;

// Few packets: the loop is the same for each.
constexpr uint64_t kPackets = 64;

BROX_TXRX_PARAMETERS FewPackets()
{
    BROX_TXRX_PARAMETERS parameters = _BroxTeskPreconfiguredParameters();
    parameters.PacketsToSend = kPackets;
    return parameters;
}

uint64_t Count(BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }

// The loop the link state shows.
uint32_t LoopOf(BROX_ADAPTER_NODE *Node)
{
    KEP_LINK_STATE state = {};
    EXPECT_EQ(KEP_SUCCESS, KepGetLinkState(Node->AdapterHandle, &state));
    return BroxLinkStateField(&state, KEP_LINK_STATE_OFFSET_LOOPBACK);
}

typedef KEP_STATUS (*ENTRY)(BROX_ADAPTER_NODE *, KEP_LINK_SETTINGS *, uint32_t, const uint8_t *, int32_t *,
                            BROX_TXRX_PARAMETERS);

struct Row {
    const char *Name;
    uint8_t Bus;
    ENTRY Entry;
    KEP_STATUS Status;
    const char *Line;  // a line of the module or the engine on that road
};

const Row kRows[] = {
    {"J21 MAC", kBusJ21Cx4, BroxTestMacLoopback, KEP_SUCCESS, "Applied MAC loopback mode.\n"},
    {"J21 transceiver", kBusJ21Cx4, BroxTestTcvrLoopback, KEP_SUCCESS, "Setting up Pirrow loopback\n"},
    {"J23 MAC", kBusTeskJ23, BroxTestMacLoopback, KEP_SUCCESS, "Applied MAC loopback mode.\n"},
    {"J23 transceiver", kBusTeskJ23, BroxTestTcvrLoopback, KEP_SUCCESS, "Applied transceiver loopback mode.\n"},
    {"J46 MAC", kBusTeskJ46, BroxTestMacLoopback, KEP_SUCCESS, "Applied MAC loopback mode.\n"},
    {"J46 PHY", kBusTeskJ46, BroxTestPhyLoopback, KEP_SUCCESS, "Setting up PHY 10G PCS DSQ System Loopback\n"},
    {"J47 MAC", kBusJ47Phy, BroxTestMacLoopback, KEP_SUCCESS, "Applied MAC loopback mode.\n"},
    {"J47 PHY", kBusJ47Phy, BroxTestPhyLoopback, KEP_SUCCESS, "Setting up PHY System Interface - System Loopback\n"},
    {"J63 MAC", kBusTeskJ63, BroxTestMacLoopback, KEP_SUCCESS, "Applied MAC loopback mode.\n"},
    {"J63 PHY", kBusTeskJ63, BroxTestPhyLoopback, KEP_SUCCESS, "Setting up PHY Loopback with admin command\n"},
    // The copper J21's PHY gives the module no loop to read: none is set up.
    {"copper J21 MAC", kBusTeskJ21, BroxTestMacLoopback, BROX_STATUS_LOOPBACK_SETUP_ERROR,
     "Failing loopbackmode because loopback state could not be established\n"},
    // The J46's board has no transceiver loop: the link state shows none.
    {"J46 transceiver", kBusTeskJ46, BroxTestTcvrLoopback, BROX_STATUS_LOOPBACK_SETUP_ERROR,
     "Failing loopbackmode because loopback state could not be established\n"},
};

class TeskLoopbackTest : public DiagHooksFaultTest {
protected:
    std::string ExtraAdapters() const override
    {
        return DiagAdapterSection("j21cx4", "10g", kBusJ21Cx4, "0x10DD", "teskn") +
               DiagAdapterSection("j47phy", "10g", kBusJ47Phy, "0x1563", "teskn") +
               "external_phy = mdio\nphy_id = 0x01540240\n";
    }
    void Check(const Row &R)
    {
        SCOPED_TRACE(R.Name);
        BROX_ADAPTER_NODE *node = Open(R.Bus);
        ASSERT_NE(nullptr, node);
        int32_t stop = 0;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE | KEP_DEBUG_FLASH);
        EXPECT_EQ(R.Status, R.Entry(node, nullptr, 0, nullptr, &stop, FewPackets()));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Entering _BroxTeskTestLoopback\n")) << text;
        EXPECT_NE(std::string::npos, text.find(R.Line)) << text;
        const bool passed = R.Status == KEP_SUCCESS;
        EXPECT_EQ(passed ? kPackets : 0, Count(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(passed ? kPackets : 0, Count(node, BROX_STATISTIC_VERIFICATION_SUCCESSES));
        EXPECT_EQ(0u, Count(node, BROX_STATISTIC_VERIFICATION_ERRORS));
        EXPECT_EQ(KEP_LOOPBACK_NONE, LoopOf(node));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
};

TEST_F(TeskLoopbackTest, EachLoopThePortSetsPassesWithEveryPacketVerifiedAndOneItCannotSetIsRefused)
{
    for (const Row &row : kRows) {
        Check(row);
    }
}

TEST_F(TeskLoopbackTest, AMacWhoseLoopbackDoesNotStickIsRefusedBeforeAnyPacketIsSent)
{
    Restart("j23.loopback_refused = yes\n");
    const Row refused = {"J23 MAC, loopback refused", kBusTeskJ23, BroxTestMacLoopback,
                         BROX_STATUS_LOOPBACK_SETUP_ERROR,
                         "Failing loopbackmode because loopback state could not be established\n"};
    Check(refused);
}

// Without a loop the engine sends into the cable-less port: nothing comes back.
TEST_F(TeskLoopbackTest, WithoutALoopNoFrameComesBack)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ23);
    ASSERT_NE(nullptr, node);
    KEP_LINK_SETTINGS settings = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(node->AdapterHandle, &settings));
    settings.LoopbackMode = KEP_LOOPBACK_NONE;
    BROX_TXRX_PARAMETERS parameters = FewPackets();
    parameters.IgnoreLinkStatus = 1;
    int32_t stop = 0;
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
              _BroxTeskLoopback(node, &parameters, &settings, 0, nullptr, &stop));
    EXPECT_EQ(0u, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

struct FaultRow {
    const char *Name;
    const char *Fault;
    KEP_STATUS Status;
    const char *Line;
};

const FaultRow kFaults[] = {
    // The first frame lost: nothing came back since the start, no retry.
    {"first frame lost", "j46.loopback_drop = 1\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
     "   PacketsReceived: 0\n"},
    // A later frame lost: the run starts again from what came back and passes.
    {"later frame lost", "j46.loopback_drop = 20\n", KEP_SUCCESS,
     "_BroxTeskLoopback resetting and continuing. Packets Sent: "},
    {"frame corrupted", "j46.loopback_corrupt = 10\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
     "   Verification Errors: 1\n"},
};

TEST_F(TeskLoopbackTest, ALostOrCorruptedFrameGivesTheStatusOfWhatTheLoopDidToIt)
{
    for (const FaultRow &row : kFaults) {
        SCOPED_TRACE(row.Name);
        Restart(row.Fault);
        BROX_ADAPTER_NODE *node = Open(kBusTeskJ46);
        ASSERT_NE(nullptr, node);
        int32_t stop = 0;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Status, BroxTestMacLoopback(node, nullptr, 0, nullptr, &stop, FewPackets()));
        EXPECT_NE(std::string::npos, capture.Text().find(row.Line)) << capture.Text();
        EXPECT_EQ(KEP_LOOPBACK_NONE, LoopOf(node));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST(TeskLoopbackParameters, ThePreconfiguredSetIsTheFortyGigabitOneWithTenMissingPacketsAllowed)
{
    const BROX_TXRX_PARAMETERS p = _BroxTeskPreconfiguredParameters();
    EXPECT_EQ(50000u, p.PacketsToSend);
    EXPECT_EQ(1008u, p.PacketSize);
    EXPECT_EQ(64u, p.MinRandomPacketSize);
    EXPECT_EQ(4096u, p.MaxRandomPacketSize);
    EXPECT_EQ(0xFF020001u, p.PacketFormat);
    EXPECT_EQ(1u, p.HwStatErrorThreshold);
    EXPECT_EQ(0u, p.ContinueOnMissingPacket);
    EXPECT_EQ(10u, p.DiagTestMaxMissingPackets);
}

}  // namespace

namespace {

// The value a line of the engine's parameter dump gives a field.
std::string DumpedValue(const std::string &Text, const std::string &Field)
{
    const size_t at = Text.find(Field);
    if (at == std::string::npos) {
        return std::string();
    }
    const size_t end = Text.find('\n', at);
    const size_t value = Text.find_last_of(' ', end) + 1;
    return Text.substr(value, end - value);
}

// A line with a status in it.
std::string WithStatus(const char *Format, KEP_STATUS Status)
{
    char line[128];
    std::snprintf(line, sizeof line, Format, Status);
    return line;
}

// The preconfigured tests through the library's entries, on a port whose
// first looped frame is lost (their 50,000 packets pass as any run of the
// table above does; here each ends at once). Slot 48 runs the MAC loop on
// the family's parameter set and ends with the missed packet; slot 49 runs
// the library's TSO test and answers with its status.
TEST_F(TeskLoopbackTest, ThePreconfiguredLoopbackTestsRunTheFamilysSetOrTheTsoTest)
{
    {
        SCOPED_TRACE("slot 48");
        Restart("j23.loopback_drop = 1\n");
        BROX_ADAPTER_NODE *node = Open(kBusTeskJ23);
        ASSERT_NE(nullptr, node);
        int32_t stop = 0;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_PARAMETERS);
        EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, BroxPreconfiguredMacLoopbackTest(node, &stop));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("_BroxTeskPreconfiguredLoopbackTest\n")) << text;
        EXPECT_NE(std::string::npos, text.find("Running MAC loopback\n"));
        EXPECT_NE(std::string::npos, text.find("Entering _BroxTeskTestLoopback\n"));
        EXPECT_NE(std::string::npos, text.find("Loopback function returned c86b7014\n"));
        EXPECT_EQ("50000", DumpedValue(text, "PacketsToSend"));
        EXPECT_EQ("4096", DumpedValue(text, "MaxRandomPacketSize"));
        EXPECT_EQ("10", DumpedValue(text, "DiagTestMaxMissingPackets"));
        EXPECT_EQ(KEP_LOOPBACK_NONE, LoopOf(node));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    {
        SCOPED_TRACE("slot 49");
        BROX_ADAPTER_NODE *node = Open(kBusTeskJ23);
        ASSERT_NE(nullptr, node);
        int32_t stop = 0;
        DebugCapture capture(BROX_DEBUG_ENGINE | KEP_DEBUG_DIAG);
        const KEP_STATUS status = BroxPreconfiguredExtendedMacLoopbackTest(node, &stop);
        const std::string text = capture.Text();
        EXPECT_EQ(KEP_SUCCESS, status);  // the segmented packets came back
        EXPECT_NE(std::string::npos, text.find("_BroxTeskPreconfiguredLoopbackTest\n")) << text;
        EXPECT_NE(std::string::npos, text.find("Preconfigured TSO Test Beginning\n"));
        EXPECT_NE(std::string::npos, text.find(WithStatus("Preconfigured TSO Test ending returning %08x", status)));
        EXPECT_NE(std::string::npos, text.find(WithStatus("TSO test function returned %08x\n", status)));
        EXPECT_EQ(std::string::npos, text.find("Running MAC loopback\n"));
        EXPECT_EQ(KEP_LOOPBACK_NONE, LoopOf(node));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

}  // namespace

namespace {

TEST(TeskLoopbackParameters, WithoutANodeParametersOrEventWordNothingRuns)
{
    BROX_TXRX_PARAMETERS parameters = FewPackets();
    int32_t stop = 0;
    BROX_ADAPTER_NODE node = {};
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTeskLoopback(nullptr, &parameters, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTeskLoopback(&node, nullptr, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTeskTestMacLoopback(nullptr, &parameters, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTeskTestPhyLoopback(&node, nullptr, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTeskTestTcvrLoopback(&node, &parameters, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTeskPreconfiguredLoopback(nullptr, 0, &stop));
    const std::string text = capture.Text();
    size_t lines = 0;
    for (size_t at = text.find("ERROR: Invalid parameter\n"); at != std::string::npos;
         at = text.find("ERROR: Invalid parameter\n", at + 1)) {
        lines++;
    }
    EXPECT_EQ(3u, lines) << text;
}

}  // namespace
