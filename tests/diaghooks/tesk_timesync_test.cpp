// The 10-gigabit time-sync support test from J47 on, through the
// dispatcher: without link settings it loops the port back in the PHY
// loopback the adapter offers (the J47's external PHY, the J63's firmware),
// with the caller's settings in MAC loopback; the emulator stamps the PTP
// frames both ways, and without a transmit stamp the test fails with
// "The TimeSync test failed".
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "tesk_d.h"
#include "tesk_d_timing.h"

namespace {

constexpr uint64_t kTimeSyncTest = 30;
// A J47 with its external 10GBASE-T PHY on the MDIO lines.
constexpr uint8_t kBusJ47Phy = 0x76;


struct Row {
    const char *Name;   // the adapter's name in the host
    uint8_t Bus;
    bool MacLoopback;   // the caller brings link settings with MAC loopback
    const char *Loopback;  // what the module logs when it sets the loopback
};

const Row kRows[] = {
    {"j47phy", kBusJ47Phy, false, "Setting up PHY System Interface - System Loopback\n"},
    {"j63", kBusTeskJ63, false, "Setting up PHY Loopback with admin command\n"},
    {"j47phy", kBusJ47Phy, true, "Applied MAC loopback mode.\n"},
};

KEP_STATUS RunTest(BROX_ADAPTER_NODE *Node, const Row &R)
{
    if (!R.MacLoopback) {
        return BroxPerformDiagnosticTest(Node, nullptr, 0, kTimeSyncTest, nullptr, nullptr, nullptr);
    }
    KEP_LINK_SETTINGS settings = {};
    EXPECT_EQ(KEP_SUCCESS, _BroxTeskGetDefaultLinkSettings(Node, &settings));
    settings.LoopbackMode = KEP_LOOPBACK_MAC;
    int32_t stop = 0;
    return BroxTestTimeSyncOffload(Node, &settings, &stop);
}

class TeskTimesyncTest : public DiagHooksFaultTest {
protected:
    std::string ExtraAdapters() const override
    {
        return DiagAdapterSection("j47phy", "10g", kBusJ47Phy, "0x1563", "teskn") +
               "external_phy = mdio\nphy_id = 0x01540240\n";
    }
    void Check(const Row &R, bool Stampless)
    {
        SCOPED_TRACE(std::string(R.Name) + (Stampless ? " ptp_no_tx_stamp" : ""));
        BROX_ADAPTER_NODE *node = Open(R.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxTeskTestTimeSyncOffload, node->Functions.FuncTestTimeSyncOffload);
        DebugCapture capture(BROX_DEBUG_ENGINE | KEP_DEBUG_FLASH);
        EXPECT_EQ(Stampless ? BROX_STATUS_TIMESYNC_TEST_FAILED : KEP_SUCCESS, RunTest(node, R));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find(R.Loopback)) << text;
        EXPECT_NE(std::string::npos, text.find("Running TimeSync support test\n"));
        EXPECT_NE(std::string::npos, text.find("TimeSync Test successfully received packet.\n"));
        EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
};

}  // namespace

TEST_F(TeskTimesyncTest, FromJ47OnTheTestPassesInTheLoopbackItPicksAndInMacLoopback)
{
    for (const Row &row : kRows) {
        Check(row, false);
    }
}

TEST_F(TeskTimesyncTest, WithoutTransmitStampsItFailsWithTheTimeSyncStatus)
{
    Restart("j47phy.ptp_no_tx_stamp = yes\nj63.ptp_no_tx_stamp = yes\n");
    for (const Row &row : kRows) {
        Check(row, true);
    }
}
