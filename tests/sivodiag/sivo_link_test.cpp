// The 100-gigabit link test through the library's test entry: it passes
// while the port has a link and fails when the port has none, after the
// MAC type's default wait for the link (55 s on the second W26
// generation, 20 s on the others).
#include <gtest/gtest.h>

#include <string>

#include "broxtestids.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "sivo_d_tests.h"
#include "sivodiag_fixture.h"

namespace {

uint64_t NowMilliseconds() { return KepGetTimeStamp() / KepGetTimeStampsPerMillisecond(); }

TEST_F(SivoDiagTest, LinkTestPassesWithALinkAndFailsAfterTheMacTypesWaitWithout)
{
    for (const bool down : {false, true}) {
        SCOPED_TRACE(down ? "no link" : "a link");
        std::string faults;
        for (const SivoPort *port : kSivoPorts) {
            faults += down ? std::string(port->Name) + ".link_down = yes\n" : std::string();
        }
        ASSERT_NO_FATAL_FAILURE(Start(faults));
        for (const SivoPort *port : kSivoPorts) {
            SCOPED_TRACE(port->Name);
            BROX_ADAPTER_NODE *node = Open(*port);
            ASSERT_NE(nullptr, node);
            const uint64_t start = NowMilliseconds();
            EXPECT_EQ(down ? BROX_STATUS_LINK_TEST_FAILED : KEP_SUCCESS, Run(node, BROX_TEST_LINK));
            const uint64_t waited = NowMilliseconds() - start;
            if (down) {
                const uint64_t timeout = port == &kSivoW26B ? 55000 : 20000;
                EXPECT_GE(waited, timeout);
                EXPECT_LT(waited, timeout + 2000);
            } else {
                EXPECT_LT(waited, 5000u);
            }
            EXPECT_EQ(KEP_SUCCESS, BroxReleaseAdapter(node));
        }
        TearDown();
    }
}

// A given time-out is kept; a stop request ends the wait at once.
TEST_F(SivoDiagTest, LinkPollKeepsAGivenTimeoutAndStopsOnRequest)
{
    ASSERT_NO_FATAL_FAILURE(Start("w26b.link_down = yes\n"));
    BROX_ADAPTER_NODE *node = Open(kSivoW26B);
    ASSERT_NE(nullptr, node);
    int32_t stop = 0;
    uint64_t start = NowMilliseconds();
    EXPECT_FALSE(_BroxSivoPollForValidLink(node, &stop, 3000));
    EXPECT_GE(NowMilliseconds() - start, 3000u);
    EXPECT_LT(NowMilliseconds() - start, 4000u);
    stop = 1;
    start = NowMilliseconds();
    EXPECT_FALSE(_BroxSivoPollForValidLink(node, &stop, 0));
    EXPECT_LT(NowMilliseconds() - start, 200u);
    EXPECT_FALSE(_BroxSivoPollForValidLink(nullptr, &stop, 0));
    EXPECT_EQ(KEP_SUCCESS, BroxReleaseAdapter(node));
}

} // namespace
