// The J47's SCTP CRC and RSS tests run a pass behind a CTS L2 tag and one
// behind an SIA tag besides their plain pass; the emulated J47 parses
// behind both tags as its parser registers say. Through the dispatcher:
// every pass succeeds on a healthy port, and with the parser switched off
// (tag_parser_off) the plain pass still succeeds while the first tagged
// pass fails.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"

namespace {

constexpr uint64_t kSctpTxCrcTest = 33;
constexpr uint64_t kSctpRxCrcTest = 40;
constexpr uint64_t kRssTest = 41;
constexpr const char kParserOff[] = "j47phy.tag_parser_off = yes\n";

// A J47 with its external copper PHY beside the fixture's ports.
constexpr uint8_t kBusJ47Phy = 0x7C;
class TagParserOffloadTest : public DiagHooksFaultsTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("j47phy", "10g", kBusJ47Phy, "0x1563", "teskn") +
               "external_phy = mdio\nphy_id = 0x01540240\n" + DiagHooksFaultsTest::MoreAdapters();
    }
};

struct TagRow {
    uint64_t Test;
    const char *Faults;
    KEP_STATUS Expected;
    const char *PlainPassed;  // what the plain pass prints when it succeeds
    const char *LastPass;     // the last pass the run reaches
};

TEST_F(TagParserOffloadTest, J47SctpAndRssTestsPassBehindTheirTagsAndFailWhenTheParserIsOff)
{
    constexpr KEP_STATUS kFailed = BROX_STATUS_PACKET_VALIDATION_FAILED;
    const TagRow rows[] = {
        {kSctpTxCrcTest, "", KEP_SUCCESS, "SCTP Tx CRC offload passed.\n",
         "Testing CTSL2 SCTP IPV4 Tx checksum offload.....\n"},
        {kSctpTxCrcTest, kParserOff, kFailed, "SCTP Tx CRC offload passed.\n",
         "Testing CTSL2 SCTP IPV4 Tx checksum offload.....\n"},
        {kSctpRxCrcTest, "", KEP_SUCCESS, "TestPass1: SCTP CRC error bit set passed.\n",
         "Testing SIA SCTP IPV4 RX checksum offload.....\n"},
        {kSctpRxCrcTest, kParserOff, kFailed, "TestPass1: SCTP CRC error bit set passed.\n",
         "Testing CTSL2 SCTP IPV4 RX checksum offload.....\n"},
        {kRssTest, "", KEP_SUCCESS, "Testing RSS offload.....\n", "Testing SIA RSS offload.....\n"},
        {kRssTest, kParserOff, kFailed, "Testing RSS offload.....\n", "Testing CTSL2 RSS offload.....\n"},
    };
    for (const TagRow &row : rows) {
        SCOPED_TRACE("test " + std::to_string(row.Test) + " " + row.Faults);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(kBusJ47Phy);
        ASSERT_NE(nullptr, node);
        DebugCapture capture(KEP_DEBUG_DIAG | BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, row.Test, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        const size_t tagged = text.find(row.LastPass);
        ASSERT_NE(std::string::npos, tagged) << text.substr(0, 4000);
        // The plain pass ran first and succeeded.
        const size_t plain = text.find(row.PlainPassed);
        EXPECT_LT(plain, tagged) << text.substr(0, 4000);
        // Under the fault the run ends in the first tagged pass.
        if (row.Expected != KEP_SUCCESS) {
            EXPECT_EQ(std::string::npos, text.find("Testing SIA ", tagged)) << text.substr(tagged, 4000);
        }
        EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

}  // namespace
