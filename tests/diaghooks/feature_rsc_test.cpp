// The receive coalescing test through the dispatcher on the simulated
// 10-gigabit generations that have it: the emulator joins each of the
// three interleaved TCP flows into one receive buffer, and the test finds
// three coalesced packets equal to their sources; a receiver that delivers
// every segment on its own (rsc_off) fails with "no RSC packets", one that
// spoils the joined payload (rsc_corrupt) with the validation failure.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepoffload.h"
#include "kepstatus.h"

namespace {

constexpr uint64_t kRscTest = 37;

using FeatureRscTest = DiagHooksFaultTest;

size_t Count(const std::string &Text, const std::string &Line)
{
    size_t n = 0;
    for (size_t at = Text.find(Line); at != std::string::npos; at = Text.find(Line, at + 1)) {
        n++;
    }
    return n;
}

TEST_F(FeatureRscTest, CoalescedFlowsPassAndALostOrSpoiledCoalescingFails)
{
    // Two hosts: every port healthy, then each port with its fault.
    const std::string kFaulty = "j23.rsc_off = yes\nj46.rsc_off = yes\nj63.rsc_corrupt = yes\n";
    const struct {
        const char *Name;
        uint8_t Bus;
        bool Faulty;
        KEP_STATUS Expected;
        size_t Validated;
    } cases[] = {
        {"j23", kBusTeskJ23, false, KEP_SUCCESS, 3},
        {"j46", kBusTeskJ46, false, KEP_SUCCESS, 3},
        {"j63", kBusTeskJ63, false, KEP_SUCCESS, 3},
        {"j23 rsc_off", kBusTeskJ23, true, BROX_STATUS_NO_RSC_PACKETS, 0},
        {"j46 rsc_off", kBusTeskJ46, true, BROX_STATUS_NO_RSC_PACKETS, 0},
        {"j63 rsc_corrupt", kBusTeskJ63, true, BROX_STATUS_PACKET_VALIDATION_FAILED, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Faulty != !faults_.empty()) {
            Restart(c.Faulty ? kFaulty : std::string());
        }
        BROX_ADAPTER_NODE *node = Open(c.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestRscOffload, node->Functions.FuncTestRscOffload);
        DebugCapture capture(BROX_DEBUG_ENGINE);
        EXPECT_EQ(c.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kRscTest, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("RSC Offload: Sending packet segments. 9 Segments created\n")) << text;
        EXPECT_EQ(c.Validated, Count(text, "RSC Offload: Received RSC packet validated against source. PASS!\n"))
            << text;
        // Without coalescing every one of the nine segments arrives alone.
        EXPECT_EQ(c.Expected == BROX_STATUS_NO_RSC_PACKETS ? 9u : 0u,
                  Count(text, "RSC Offload: Packet received was not an RSC packet.\n"));
        EXPECT_EQ(c.Expected == BROX_STATUS_PACKET_VALIDATION_FAILED,
                  text.find("RSC Offload: Received RSC packet did not match source packet as expected.\n") !=
                      std::string::npos);
        // The test leaves the offloads off.
        EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The first 10-gigabit generation (J21) has no coalescing: its node gets no test.
TEST_F(FeatureRscTest, TheFirstGenerationHasNoCoalescingTest)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ21);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(nullptr, node->Functions.FuncTestRscOffload);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

} // namespace
