// The 10-gigabit DCE arbiter test through the library's dispatcher on
// simulated adapters whose emulator steers frames by traffic class: it
// passes on every generation and fails with its status when the
// emulator's switch breaks the steering it checks.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "tesk_d_features.h"

namespace {

// A fibre J21 and a J47 with a copper PHY, whose MAC loopback the
// emulator sets (the fixture's J21 and J47 are copper ports without a PHY
// it knows), and each also with traffic classes that send every frame to
// queue 0.
constexpr uint8_t kBusJ21Fibre = 0x78;
constexpr uint8_t kBusJ47Copper = 0x79;
constexpr uint8_t kBusJ21Wrong = 0x7A;
constexpr uint8_t kBusJ47Wrong = 0x7B;
constexpr char kJ47Phy[] = "external_phy = mdio\nphy_address = 1\nphy_id = 0x03A1B420\n"
                           "phy_registers = 1.4=0x0031, 7.0x10=0x0180, 7.0xC400=0x0000, 4.0=0x0001\n";

class TeskFeaturesTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("j21fibre", "10g", kBusJ21Fibre, "0x10C6", "teskn") +
               DiagAdapterSection("j47copper", "10g", kBusJ47Copper, "0x1563", "teskn") + kJ47Phy +
               DiagAdapterSection("j21dce", "10g", kBusJ21Wrong, "0x10C6", "teskn") +
               DiagAdapterSection("j47dce", "10g", kBusJ47Wrong, "0x1563", "teskn") + kJ47Phy +
               "\n[faults]\nj21dce.dce_class_wrong = yes\nj47dce.dce_class_wrong = yes\n";
    }
    // One run of a test in MAC loopback; its status and the lines it printed.
    struct Run {
        KEP_STATUS Status = KEP_SUCCESS;
        std::string Text;
    };
    Run RunTest(BROX_ADAPTER_NODE *Node, uint64_t Test)
    {
        Run run;
        Node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        run.Status = BroxPerformDiagnosticTest(Node, nullptr, 0, Test, nullptr, nullptr, nullptr);
        run.Text = capture.Text();
        return run;
    }
};

size_t Count(const std::string &Text, const std::string &Line)
{
    size_t count = 0;
    for (size_t at = Text.find(Line); at != std::string::npos; at = Text.find(Line, at + Line.size())) {
        count++;
    }
    return count;
}

// One run of the DCE arbiter test: the adapter, the hook its table holds
// (the library's on J21, the family's after it) and the test's status.
struct DceCase {
    const char *Name;
    uint8_t Bus;
    bool Library;
    KEP_STATUS Expected;
};
constexpr DceCase kDceCases[] = {
    {"J21", kBusJ21Fibre, true, KEP_SUCCESS},
    {"J23", kBusTeskJ23, false, KEP_SUCCESS},
    {"J46", kBusTeskJ46, false, KEP_SUCCESS},
    {"J47", kBusJ47Copper, false, KEP_SUCCESS},
    {"J63", kBusTeskJ63, false, KEP_SUCCESS},
    {"J21ClassesWrong", kBusJ21Wrong, true, BROX_STATUS_PACKET_VALIDATION_FAILED},
    {"J47ClassesWrong", kBusJ47Wrong, false, BROX_STATUS_PACKET_VALIDATION_FAILED},
};

// The cases run apart: each sends its 4,000 packets on a host of its own.
class TeskDceArbitersTest : public TeskFeaturesTest, public ::testing::WithParamInterface<DceCase> {};

TEST_P(TeskDceArbitersTest, PassOnEveryGenerationAndFailWhenTheClassesAreWrong)
{
    const DceCase &c = GetParam();
    BROX_ADAPTER_NODE *node = Open(c.Bus);
    ASSERT_NE(nullptr, node);
    const auto hook = c.Library ? _BroxGenericTestDceArbiters : _BroxTeskTestDceArbiters;
    EXPECT_EQ(hook, node->Functions.FuncTestDceArbiters);
    const Run run = RunTest(node, BROX_TEST_DCE);
    EXPECT_EQ(c.Expected, run.Status) << run.Text.substr(0, 3000);
    EXPECT_EQ(1u, Count(run.Text, "Running DCE Arbiter test\n"));
    const std::string received = "Packet WAS received on expected queue in DCE arbiter test.\n";
    const std::string missed = "Packet was not received on expected queue in DCE arbiter test.\n";
    if (c.Expected == KEP_SUCCESS) {
        // Eight classes a round, 500 rounds; the library's test does not tell each packet.
        EXPECT_EQ(c.Library ? 0u : 4000u, Count(run.Text, received));
        EXPECT_EQ(0u, Count(run.Text, missed));
    } else {
        // Class 0 arrives on queue 0; class 1 is looked for on its own queue.
        EXPECT_EQ(c.Library ? 0u : 1u, Count(run.Text, received));
        EXPECT_EQ(1u, Count(run.Text, missed));
    }
    EXPECT_EQ(0u, Count(run.Text, "Unable to transmit error"));
    // The DCE mode is switched off again in every case.
    EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

INSTANTIATE_TEST_SUITE_P(Generations, TeskDceArbitersTest, ::testing::ValuesIn(kDceCases),
                         [](const ::testing::TestParamInfo<DceCase> &Info) { return std::string(Info.param.Name); });

} // namespace
