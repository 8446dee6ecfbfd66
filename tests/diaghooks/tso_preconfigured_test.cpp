// The preconfigured TSO test on simulated ports: its 50,000 TCP packets of
// random sizes up to the adapter's largest leave the port segmented and
// come back through the loop, on the 10-gigabit J23 and on the 1-gigabit
// ports of both descriptor formats (MAC id 64 advanced, the LOM part
// extended).
#include <gtest/gtest.h>

#include <ostream>

#include "broxtestids.h"
#include "broxtests.h"
#include "diaghooks_fixture.h"
#include "kepoffload.h"

namespace {

struct Port {
    const char *Name;
    uint8_t Bus;
};
// The port's name stands for it in the test's name.
void PrintTo(const Port &P, std::ostream *Out) { *Out << P.Name; }

class TsoPreconfiguredTest : public DiagHooksFaultsTest, public ::testing::WithParamInterface<Port> {};

TEST_P(TsoPreconfiguredTest, LoopsItsSegmentedPacketsAndLeavesTheOffloadModeAsFound)
{
    BROX_ADAPTER_NODE *node = Open(GetParam().Bus);
    ASSERT_NE(nullptr, node);
    node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
    EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_TSO, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

INSTANTIATE_TEST_SUITE_P(Ports, TsoPreconfiguredTest,
                         ::testing::Values(Port{"j23", kBusTeskJ23}, Port{"olvi0", kBusOlviQ61},
                                           Port{"lom", kBusOlviLom}),
                         [](const ::testing::TestParamInfo<Port> &info) { return std::string(info.param.Name); });

} // namespace
