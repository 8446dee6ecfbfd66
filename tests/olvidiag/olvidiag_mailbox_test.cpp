// The 1-gigabit IOV mailbox check through the library's mailbox entry: a
// port with VF mailboxes reads back the word its physical function wrote,
// and fails when the mailbox memory loses it or the port has no mailboxes.
#include <gtest/gtest.h>

#include <string>

#include "broxfeatures.h"
#include "debug_capture.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

TEST_F(OlviDiagTest, TheIovMailboxReadsBackTheWordThePhysicalFunctionWrote)
{
    const OlviDiagCase rows[] = {
        {"Q61", 0x1EF0, "", KEP_SUCCESS, " Mail sent successfully\n"},
        {"Q61 loses the word", 0x1EF0, "pf_mailbox_lost = yes", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
         " Message was not correct. Received nothing or 0x00000000 instead of 0xDEADBEEF\n"},
        // The Q39 has no VF mailboxes.
        {"Q39", 0x1DF0, "", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
         " Message was not correct. Received nothing or 0x00000000 instead of 0xDEADBEEF\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        ASSERT_NE(nullptr, StartWithFault(row.DeviceId, row.Keys, row.Faults));
        ASSERT_NE(nullptr, node_->Functions.FuncTestIovMailbox);
        std::string text;
        int32_t stop = 0;
        {
            DebugCapture capture(0x100000u);
            EXPECT_EQ(row.Expected, _BroxTestIovMailbox(node_, node_, &stop));
            text = capture.Text();
        }
        EXPECT_NE(std::string::npos, text.find("\n_BroxOlviTestIovMailbox Testing VF Mailbox\n")) << text;
        EXPECT_NE(std::string::npos, text.find(row.Message)) << text;
    }
}

} // namespace
