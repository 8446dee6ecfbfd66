// The library's BCN transmit test on the 10-gigabit ports J23 to J47EM-X
// through the dispatcher: with the EtherType 0x8886 offload on, the port
// inserts the congestion-management tag of each tested transmit queue (0
// and 1) into every frame the test sends, four bytes behind its VLAN tag;
// a tag with the queue byte uncomplemented fails the test on both queues.
// J21 and J63 leave the slot empty.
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

namespace {

constexpr uint8_t kBusJ47Copper = 0x79;
constexpr char kJ47Phy[] = "external_phy = mdio\nphy_address = 1\nphy_id = 0x03A1B420\n"
                           "phy_registers = 1.4=0x0031, 7.0x10=0x0180, 7.0xC400=0x0000, 4.0=0x0001\n";

constexpr const char *kStarted = "BCN Tx Test Info: Test Started.\n";
constexpr const char *kPassed = "BCN Tx test passed: CM tag inserted correctly.\n";
constexpr const char *kWrongTag = "BCN tag not inserted correctly.\n";

struct BcnTxCase {
    const char *Name;
    uint8_t Bus;
    const char *Faults;
    KEP_STATUS Expected;
    const char *Lines[2]; // lines the run prints (the second may be null)
    size_t WrongTags;     // how many times the run finds a wrong tag
};

const BcnTxCase kBcnTxCases[] = {
    {"J23", kBusTeskJ23, "", KEP_SUCCESS, {kPassed, nullptr}, 0},
    {"J46", kBusTeskJ46, "", KEP_SUCCESS, {kPassed, nullptr}, 0},
    {"J47", kBusJ47Copper, "", KEP_SUCCESS, {kPassed, nullptr}, 0},
    // Each queue's first packet: queue 0's tag byte 0 instead of 0xFF, then queue 1's 1 instead of 0xFE.
    {"J46TagWrong", kBusTeskJ46, "j46.bcn_tag_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
     {"  BCN tag Received: 88 86 0 0  Expected: 88 86 0 FF \n", "  BCN tag Received: 88 86 0 1  Expected: 88 86 0 FE \n"},
     2},
};

class TeskBcnTxTest : public DiagHooksFaultTest, public ::testing::WithParamInterface<BcnTxCase> {
protected:
    std::string ExtraAdapters() const override
    {
        return DiagAdapterSection("j47copper", "10g", kBusJ47Copper, "0x1563", "teskn") + kJ47Phy;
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

TEST_P(TeskBcnTxTest, EachQueuesFramesLeaveWithTheQueuesCongestionTag)
{
    const BcnTxCase &c = GetParam();
    if (c.Faults[0] != '\0') {
        Restart(c.Faults);
    }
    BROX_ADAPTER_NODE *node = Open(c.Bus);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(_BroxGenericTestBcnTx, node->Functions.FuncTestBcnTx);
    node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    const KEP_STATUS status =
        BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_BCN_CM_TAG_OFFLOAD, nullptr, nullptr, nullptr);
    const std::string text = capture.Text();
    EXPECT_EQ(c.Expected, status) << text.substr(0, 6000);
    EXPECT_EQ(1u, Count(text, kStarted));
    for (const char *line : c.Lines) {
        if (line != nullptr) {
            EXPECT_NE(std::string::npos, text.find(line)) << text.substr(0, 6000);
        }
    }
    EXPECT_EQ(c.WrongTags, Count(text, kWrongTag)) << text.substr(0, 6000);
    EXPECT_EQ(0u, Count(text, "was not received on expected queue"));
    // The test switches the offload off again.
    EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

INSTANTIATE_TEST_SUITE_P(Generations, TeskBcnTxTest, ::testing::ValuesIn(kBcnTxCases),
                         [](const ::testing::TestParamInfo<BcnTxCase> &Info) { return std::string(Info.param.Name); });

// The first and the last generation leave the slot empty: the J21 has no
// tag offload, so the dispatcher reports the test not supported; the J63
// reports the offload but has no test, which the dispatcher reports not
// implemented.
TEST_F(TeskBcnTxTest, J21AndJ63LeaveTheSlotEmpty)
{
    const struct {
        uint8_t Bus;
        KEP_STATUS Expected;
    } rows[] = {{kBusTeskJ21, BROX_STATUS_TEST_NOT_SUPPORTED}, {kBusTeskJ63, KEP_STATUS_NOT_IMPLEMENTED}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.Bus));
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(nullptr, node->Functions.FuncTestBcnTx);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected,
                  BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_BCN_CM_TAG_OFFLOAD, nullptr, nullptr, nullptr));
        EXPECT_EQ(std::string::npos, capture.Text().find(kStarted));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

} // namespace
