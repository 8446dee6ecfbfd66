// The 40-gigabit feature tests through the dispatcher on simulated adapters:
// the IOV mailbox test.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxtestids.h"
#include "debug_capture.h"
#include "dorvdiag_fixture.h"
#include "kepdebugcategories.h"
#include "kepstatus.h"

namespace {

constexpr const char *kIovMessages[] = {
    "_BroxDorvTestIovMailbox: failed to initialize virtual adapter\n",
    "_BroxDorvTestIovMailbox: failed to send message from VF to PF\n",
    "_BroxDorvTestIovMailbox: PF failed to receive message from VF\n",
    "_BroxDorvTestIovMailbox: Incorrect message received from VF\n",
    "_BroxDorvTestIovMailbox: failed to send message from PF to VF\n",
    "_BroxDorvTestIovMailbox: VF failed to receive message from PF\n",
    "_BroxDorvTestIovMailbox: Incorrect message received from PF\n",
    "_BroxDorvTestIovMailbox: failed to release virtual adapter\n",
};

// The failure lines of the IOV test in the captured text.
std::string IovFailures(const std::string &Text)
{
    std::string found;
    for (const char *line : kIovMessages) {
        if (Text.find(line) != std::string::npos) {
            found += line;
        }
    }
    return found;
}

struct IovCase {
    const char *Name;
    const char *Faults;
    KEP_STATUS Status;
    const char *Line;
};

// The access layer of this family carries no message from a virtual
// function to its adapter (its VF send operation is empty), so the
// mailbox test stops at its first message on every adapter; a virtual
// function the firmware will not create stops it one step earlier.
const IovCase kIovCases[] = {
    {"the VF's message has no road", "", BROX_STATUS_IOV_TEST_FAILED,
     "_BroxDorvTestIovMailbox: failed to send message from VF to PF\n"},
    {"the switch refuses the VF's bridge", "dorv0.fw_io_error = always\ndorv0.fw_fault_opcode = 0x0230\n",
     BROX_STATUS_IOV_TEST_FAILED, "_BroxDorvTestIovMailbox: failed to initialize virtual adapter\n"},
};

TEST_F(DorvDiagTest, TheIovMailboxTestReportsTheStepThatFails)
{
    for (const IovCase &c : kIovCases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Start(c.Faults));
        BROX_ADAPTER_NODE *node = Open(kDorvGen1);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncTestIov);
        DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE | KEP_DEBUG_FAILURE);
        EXPECT_EQ(c.Status, Run(node, BROX_TEST_IOV));
        EXPECT_EQ(c.Line, IovFailures(capture.Text()));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

}  // namespace
