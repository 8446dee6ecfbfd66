// The 10-gigabit loopback engine's wait of the J47EM_a in PHY loopback:
// once the loop shows, the engine polls the link (which the loop brings up
// at once) and, behind an external PHY, waits for the PHY to settle before
// the first frame; the J47 in the same loop starts without that wait.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "tesk_d_loopback.h"

namespace {

constexpr uint8_t kBusJ47EmA = 0xA1;
constexpr uint8_t kBusJ47 = 0xA2;
// The J47EM_a's copper board: its M88E1500 PHY answers clause-22 frames at
// MDIO address 0.
constexpr char kJ47EmACopper[] = "external_phy = mdio\nphy_address = 0\n";
// The J47's external 10GBASE-T PHY on its MDIO lines.
constexpr char kJ47Phy[] = "external_phy = mdio\nphy_id = 0x01540240\n";
constexpr uint64_t kPackets = 16;
// The external PHY's settle time after the link poll, and the poll's first
// look at the link.
constexpr uint64_t kSettleMs = 5000;
constexpr uint64_t kFirstPollMs = 100;
constexpr char kLinkCheck[] = "_BroxCheckForValidLinkState - link: ";

class TeskLoopLinkWaitTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("j47ema", "10g", kBusJ47EmA, "0x15E4", "teskn") + kJ47EmACopper +
               DiagAdapterSection("j47plain", "10g", kBusJ47, "0x1563", "teskn") + kJ47Phy;
    }
};

struct WaitCase {
    const char *Name;
    uint8_t Bus;
    const char *FirstCheck;  // the first link check the engine logs, or null
    uint64_t AtLeastMs;      // the run's time on the clock
    uint64_t BelowMs;
};

const WaitCase kCases[] = {
    {"J47EM_a", kBusJ47EmA, "_BroxCheckForValidLinkState - link: TRUE", kSettleMs + kFirstPollMs,
     kSettleMs + BROX_DEFAULT_LINK_TIMEOUT_MS},
    {"J47", kBusJ47, nullptr, 0, kSettleMs},
};

TEST_F(TeskLoopLinkWaitTest, TheJ47EmAPhyLoopWaitsForTheLinkAndItsExternalPhy)
{
    for (const WaitCase &row : kCases) {
        SCOPED_TRACE(row.Name);
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        BROX_TXRX_PARAMETERS parameters = _BroxTeskPreconfiguredParameters();
        parameters.PacketsToSend = kPackets;
        int32_t stop = 0;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE | BROX_DEBUG_LINK_CHECK);
        const uint64_t start = KepGetTimeStamp();
        EXPECT_EQ(KEP_SUCCESS, BroxTestPhyLoopback(node, nullptr, 0, nullptr, &stop, parameters));
        const uint64_t elapsedMs = (KepGetTimeStamp() - start) / KepGetTimeStampsPerMillisecond();
        EXPECT_GE(elapsedMs, row.AtLeastMs);
        EXPECT_LT(elapsedMs, row.BelowMs);
        if (row.FirstCheck != nullptr) {
            const std::string log = capture.Text();
            ASSERT_NE(std::string::npos, log.find(kLinkCheck));
            EXPECT_EQ(log.find(kLinkCheck), log.find(row.FirstCheck));
        }
        EXPECT_EQ(kPackets, node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
        (void)BroxReleaseAdapter(node);
    }
}

} // namespace
