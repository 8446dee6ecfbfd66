// The families' timing hooks: the 10-gigabit time-sync support test from
// J47 on, which brings its own default link settings and loopback, passes
// on a healthy port and fails as the library's test does when no transmit
// stamp is latched; the J63's and the 100-gigabit time-to-link hooks
// measure a time on a port that links, and answer 0xFFFFFFFF after the
// link time-out when the link never comes.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxfeatures.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "sivo_d_timing.h"
#include "tesk_d_timing.h"

namespace {

constexpr uint64_t kTimeSyncTest = 30;
// The link polls' waits for a link (the 100-gigabit board's MAC type
// waits longer), and a margin for the resets around them.
constexpr uint64_t kLinkTimeoutMs = 20000;
constexpr uint64_t kSivoLinkTimeoutMs = 55000;
constexpr uint64_t kMarginMs = 5000;
// A second J63 whose host reports its link down, as with the cable pulled.
constexpr uint8_t kBusJ63Unplugged = 0x75;

class TimingHooksTest : public DiagHooksFaultTest {
protected:
    std::string ExtraAdapters() const override
    {
        return DiagAdapterSection("j63down", "10g", kBusJ63Unplugged, "0x57AE", "teskn") + "link = Down\n";
    }
};

uint64_t NowMs() { return KepGetTimeStamp() / KepGetTimeStampsPerMillisecond(); }

TEST_F(TimingHooksTest, TheTimeToLinkHooksMeasureALinkAndFailAfterTheTimeOutWithoutOne)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        uint8_t UnpluggedBus;
        const char *Faults;
        const void *Hook;
        const char *Entering;
        uint64_t TimeoutMs;
    } rows[] = {
        {"J63", kBusTeskJ63, kBusJ63Unplugged, "", reinterpret_cast<const void *>(_BroxJ63TestTimeToLink),
         "Entering _BroxJ63TestTimeToLink\n", kLinkTimeoutMs},
        {"100G", kBusSivo, kBusSivo, "sivo0.link_down = yes\n", reinterpret_cast<const void *>(_BroxSivoTestTimeToLink),
         "Entering _BroxSivoTestTimeToLink\n", kSivoLinkTimeoutMs},
    };
    for (const auto &row : rows) {
        for (const bool pulled : {false, true}) {
            SCOPED_TRACE(std::string(row.Name) + (pulled ? " without link" : " linked"));
            Restart(pulled ? row.Faults : "");
            const uint8_t bus = pulled ? row.UnpluggedBus : row.Bus;
            BROX_ADAPTER_NODE *node = bus == kBusSivo ? OpenSivo() : Open(bus);
            ASSERT_NE(nullptr, node);
            ASSERT_EQ(row.Hook, reinterpret_cast<const void *>(node->Functions.FuncTestTimeToLink));
            DebugCapture capture(KEP_DEBUG_DIAG | BROX_DEBUG_ENGINE);
            const uint64_t start = NowMs();
            const uint32_t measured = BroxTestTimeToLink(node, nullptr, 0);
            const uint64_t elapsed = NowMs() - start;
            const std::string text = capture.Text();
            EXPECT_NE(std::string::npos, text.find(row.Entering)) << text;
            EXPECT_NE(std::string::npos, text.find("Time To Link Test ending returning 00000000 - ")) << text;
            if (pulled) {
                EXPECT_EQ(BROX_TIME_TO_LINK_FAILED, measured);
                EXPECT_NE(std::string::npos, text.find("No link obtained, failing test\n"));
                EXPECT_GE(elapsed, row.TimeoutMs);
                EXPECT_LE(elapsed, row.TimeoutMs + kMarginMs);
            } else {
                EXPECT_NE(BROX_TIME_TO_LINK_FAILED, measured);
                EXPECT_LT(measured, row.TimeoutMs);
                EXPECT_NE(std::string::npos, text.find("Link didn't flop, exiting with pass\n"));
            }
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
        }
    }
}

TEST_F(TimingHooksTest, TheJ63TimeToLinkRefusesANullNodeOrOutput)
{
    uint32_t milliseconds = 7;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxJ63TestTimeToLink(nullptr, nullptr, 0, &milliseconds));
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ63);
    ASSERT_NE(nullptr, node);
    DebugCapture capture(KEP_DEBUG_DIAG);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxJ63TestTimeToLink(node, nullptr, 0, nullptr));
    EXPECT_NE(std::string::npos, capture.Text().find("ERROR: TimeToLink is NULL.\n"));
    EXPECT_EQ(7u, milliseconds);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
