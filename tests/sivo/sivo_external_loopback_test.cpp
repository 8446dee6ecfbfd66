// The 100-gigabit external loopback test through the library's test entry:
// with a loopback plug in the port the frames of the asked speed come back
// and the test passes; without one nothing comes back and it fails as an
// external loopback failure; counts only below 10 Gb/s ask for nothing.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "kepstatus.h"
#include "sivo_txrx_fixture.h"

namespace {

constexpr char kPlug[] = "loopback_plug = yes\n";

struct ExternalCase {
    const char *Name;
    const char *Keys;  // the adapter's further keys
    BROX_EXTERNAL_LOOPBACK_SETTINGS Settings;  // 100 Mb/s half, full, 1, 2.5, 5, 10, 25, 40, 50, 100 Gb/s
    KEP_STATUS Expected;
    const char *Text;  // the result text afterwards
    const char *Line;  // a line the run logs
};

const ExternalCase kCases[] = {
    // The port runs 10 Gb/s, whatever the higher speeds ask.
    {"plugged", kPlug, {{0, 0, 0, 0, 0, 300, 0, 0, 0, 400}}, KEP_SUCCESS, "",
     "Running external loopback with speed 0x80\n"},
    {"unplugged", "", {{0, 0, 0, 0, 0, 300, 0, 0, 0, 0}}, BROX_STATUS_EXTERNAL_LOOPBACK_FAILED, "",
     "External Loopback test failed: Expected packet was not received\n"},
    {"nothing asked", kPlug, {{7, 7, 7, 7, 7, 0, 0, 0, 0, 0}}, KEP_INVALID_PARAMETER, "left from before",
     "ERROR: Incorrect number of packets set for all supported speeds\n"},
};

class SivoExternalLoopback : public SivoTxRx, public ::testing::WithParamInterface<ExternalCase> {
protected:
    std::string ExtraAdapterKeys() const override { return GetParam().Keys; }
};

TEST_P(SivoExternalLoopback, RunsTheAskedSpeedThroughThePlugAndFailsWithoutOne)
{
    const ExternalCase &row = GetParam();
    BROX_ADAPTER_NODE *node = DiagNode();
    ASSERT_NE(nullptr, node);
    BROX_EXTERNAL_LOOPBACK_SETTINGS settings = row.Settings;
    char text[128] = "left from before";
    int32_t stop = 0;
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(row.Expected,
              BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_EXTERNAL_LOOPBACK, &stop, &settings, text));
    EXPECT_STREQ(row.Text, text);
    const std::string log = capture.Text();
    EXPECT_NE(std::string::npos, log.find(row.Line)) << row.Line;
    if (row.Expected == KEP_SUCCESS) {
        EXPECT_EQ(0u, node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_ERRORS]);
        EXPECT_NE(0u, node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
    }
    EXPECT_FALSE(SimFw100Of(SivoSimDevice())->macLoopback);
}

INSTANTIATE_TEST_SUITE_P(Cases, SivoExternalLoopback, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExternalCase> &Info) {
                             std::string name = Info.param.Name;
                             for (char &c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

} // namespace
