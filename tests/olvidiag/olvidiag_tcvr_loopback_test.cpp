// The 1-gigabit transceiver loopback test through the library's entry on
// ports that are not copper: the frames loop in the port's
// SerDes and come back; a SerDes loopback that corrupts a frame fails the test.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxentries.h"
#include "debug_capture.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

TEST_F(OlviDiagTest, TheTransceiverLoopbackLoopsInTheSerdesOfAPortThatIsNotCopper)
{
    const OlviDiagCase rows[] = {
        {"Q61 SerDes", 0x1EF0, "", KEP_SUCCESS, nullptr, "media = serdes\n"},
        {"Q61 fiber", 0x1EF0, "", KEP_SUCCESS, nullptr, "media = fiber\n"},
        {"Q61 SerDes corrupts a frame", 0x1EF0, "loopback_corrupt = 9", BROX_STATUS_PACKET_VALIDATION_FAILED, nullptr,
         "media = serdes\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        ASSERT_NE(nullptr, StartWithFault(row.DeviceId, row.Keys, row.Faults));
        ASSERT_NE(nullptr, node_->Functions.FuncTestTcvrLoopback);
        BROX_TXRX_PARAMETERS parameters = BroxGenericLoopbackPreset();
        parameters.PacketsToSend = 100;
        int32_t stop = 0;
        DebugCapture capture(0x900000u | 0x100000u);
        EXPECT_EQ(row.Expected, BroxTestTcvrLoopback(node_, nullptr, 0, nullptr, &stop, parameters)) << capture.Text();
        const uint64_t sent = node_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
        EXPECT_GE(sent, row.Expected == KEP_SUCCESS ? 100u : 3u);
        if (row.Expected == KEP_SUCCESS) {
            EXPECT_EQ(sent, node_->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
        }
    }
}

} // namespace
