// The protocol engine's bring-up on a simulated 40-gigabit adapter: a
// fault at the device, CQP, cache, CCQ, CEQ or AEQ step fails the bring-up with its status
// and message and undoes the steps before it in reverse order, leaving the engine's
// records, the VSI's switches and the device memory as they were; a
// bring-up that succeeds is released the same way.
#include <gtest/gtest.h>

#include <vector>

#include "debug_capture.h"
#include "dorv_d_pe.h"
#include "dorv_pe_adapter.h"
#include "dorviw.h"
#include "kepdebugcategories.h"
#include "kepstatus.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint32_t kPeEnabled = 0xB81A0;
// Base of a register array with four bytes for each VSI: VSI 5 is at 0x20D800 + 20 = 0x20D814. The
// loopback switches below are laid out in the same way.
constexpr uint32_t kVsiPe = 0x20D800;
constexpr uint32_t kVsiLoopback = 0x209800;
// As the index is not zero, a register written without its VSI offset is noticed.
constexpr uint16_t kVsi = 5;

// Nothing of the engine is left.
void ExpectEmpty(DorvPeAdapter &p)
{
    EXPECT_EQ(nullptr, p.dev.cqp);
    EXPECT_EQ(nullptr, p.dev.ccq);
    EXPECT_EQ(nullptr, p.dev.ceq[0]);
    EXPECT_EQ(nullptr, p.dev.aeq);
    EXPECT_EQ(nullptr, p.dev.hmc_info_ptr);
    EXPECT_EQ(nullptr, p.dev.pble_info);
    EXPECT_EQ(nullptr, p.dev.fpm_query_buf);
    EXPECT_EQ(nullptr, p.dev.fpm_commit_buf);
    EXPECT_EQ(0u, p.a.Register(kVsiPe + 4 * kVsi));
    EXPECT_EQ(0u, p.a.Register(kVsiLoopback + 4 * kVsi));
}

// Whether the lines come in this order in a text.
bool InOrder(const std::string &Text, const std::vector<std::string> &Lines)
{
    size_t at = 0;
    for (const std::string &line : Lines) {
        // Each search begins where the last match ended, so other lines may stand between, but a
        // line listed twice must also appear twice. An empty list is in order in any text.
        at = Text.find(line, at);
        if (at == std::string::npos) {
            return false;
        }
        at += line.size();
    }
    return true;
}

// The line a function logs on entry; it is captured only while KEP_DEBUG_ENTRY is in the mask.
std::string Entering(const char *Name) { return std::string("Entering ") + Name + "\n"; }

TEST(DorvPeBringUp, AFailedStepUndoesTheStepsBeforeInReverse)
{
    struct Case {
        const char *faults;
        bool doorbell;
        const char *message; // the step's failure message, when it has one
        std::vector<const char *> undone;
    };
    // The lists name the undoing calls in the order they must run, last step first. Each later
    // point of failure puts one more call in front of the list of the point before it.
    const std::vector<const char *> afterCqp = {"_KepDorvDestroyPeControlQueuePair", "_KepDorvEnableVsiLoopback",
                                                "_KepDorvEnableProtocolEngineForVsi",
                                                "_KepDorvFreeProtocolEngineSharedCodeDevice"};
    std::vector<const char *> afterHmc = afterCqp;
    afterHmc.insert(afterHmc.begin(), "_KepDorvFreeHmcForProtocolEngine");
    std::vector<const char *> afterCcq = afterHmc;
    afterCcq.insert(afterCcq.begin(), "_KepDorvDestroyPeControlCompletionQueuePair");
    std::vector<const char *> afterCeq = afterCcq;
    afterCeq.insert(afterCeq.begin(), "_KepDorvDestroyPeControlCompletionEventQueue");
    // The step that fails is not in its own undo list, as it has to clean up after itself: a
    // failed cache set-up expects the control queue pair's destroy first, not the cache's free.
    // The first case has the doorbell off and fails at the device step, with nothing to undo and
    // no message to look for.
    const Case cases[] = {
        {"", false, nullptr, {}},
        {"port0.rdma_no_start = yes\n",
         true,
         "Failed to initialize PE: Failed to initialize CQP\n",
         {"_KepDorvEnableVsiLoopback", "_KepDorvEnableProtocolEngineForVsi",
          "_KepDorvFreeProtocolEngineSharedCodeDevice"}},
        {"port0.rdma_commit_fail = yes\n", true, "Failed to initialize PE: Failed to setup HMC for Protocol Engine\n",
         afterCqp},
        {"port0.rdma_ring_stall = yes\n", true, "Failed to initialize PE: Failed to setup HMC for Protocol Engine\n",
         afterCqp},
        {"port0.rdma_queue_fail = ccq\n", true, "Failed to initialize PE: Failed to initialize CCQ/CQ0\n", afterHmc},
        {"port0.rdma_queue_fail = ceq\n", true, "Failed to initialize PE: Failed to initialize CCEQ/CEQ0\n", afterCcq},
        {"port0.rdma_queue_fail = aeq\n", true, "Failed to initialize PE: Failed to initialize AEQ\n", afterCeq},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.faults);
        // Counted before the capture and the adapter exist, and compared after both are gone, so
        // that blocks they hold themselves do not disturb the result.
        const size_t before = SimMoxLiveBlockCount();
        {
            DebugCapture capture(KEP_DEBUG_ENTRY | KEP_DEBUG_INIT);
            DorvPeAdapter p(k.faults, k.doorbell);
            ASSERT_TRUE(p.a.Ok()) << p.a.Error();
            EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvInitializeProtocolEngine(p.handle, kVsi, true));
            // Checked while the adapter still lives, since the records and registers belong to it.
            ExpectEmpty(p);
            const std::string text = capture.Text();
            EXPECT_EQ(std::string::npos, text.find("initialization completed successfully"));
            std::vector<std::string> lines;
            if (k.message != nullptr) {
                // The message goes first, so the undoing calls are searched only behind it. An
                // entry of the same function logged on the way up, before the failure, cannot
                // stand in for the undoing one.
                lines.push_back(k.message);
            }
            for (const char *name : k.undone) {
                lines.push_back(Entering(name));
            }
            EXPECT_TRUE(InOrder(text, lines)) << text;
        }
        EXPECT_EQ(before, SimMoxLiveBlockCount());
    }
}

TEST(DorvPeBringUp, ComesUpAndIsReleasedToNothing)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DebugCapture capture(KEP_DEBUG_INIT);
        DorvPeAdapter p("");
        ASSERT_TRUE(p.a.Ok()) << p.a.Error();
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializeProtocolEngine(p.handle, kVsi, true));
        EXPECT_NE(std::string::npos, capture.Text().find("Protocol Engine initialization completed successfully\n"));
        EXPECT_NE(nullptr, p.dev.cqp);
        EXPECT_NE(nullptr, p.dev.ccq);
        EXPECT_NE(nullptr, p.dev.ceq[0]);
        EXPECT_NE(nullptr, p.dev.aeq);
        EXPECT_NE(nullptr, p.dev.hmc_info_ptr);
        EXPECT_EQ(0x2Eu, p.a.Register(kVsiPe + 4 * kVsi));
        EXPECT_EQ(1u << 20, p.a.Register(kVsiLoopback + 4 * kVsi));
        // The release has to be called here: the adapter's destructor only takes back the record's
        // interface and frees nothing of the engine.
        ASSERT_EQ(KEP_SUCCESS, _KepDorvReleaseProtocolEngine(p.handle));
        EXPECT_EQ(nullptr, p.dev.cqp);
        EXPECT_EQ(nullptr, p.dev.ccq);
        EXPECT_EQ(nullptr, p.dev.ceq[0]);
        EXPECT_EQ(nullptr, p.dev.aeq);
        EXPECT_EQ(nullptr, p.dev.hmc_info_ptr);
        EXPECT_EQ(nullptr, p.dev.fpm_query_buf);
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

TEST(DorvPeBringUp, IsRefusedBeforeAnyStep)
{
    DorvPeAdapter p("");
    ASSERT_TRUE(p.a.Ok()) << p.a.Error();
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepDorvInitializeProtocolEngine(nullptr, kVsi, true));
    // The count is the first index out of range; the last valid VSI is one below it.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvInitializeProtocolEngine(p.handle, DORV_PE_VSI_COUNT, true));
    {
        DebugCapture capture(KEP_DEBUG_INIT);
        // The last argument switches the engine off for this call although the register has it
        // enabled, and the refusal is logged as disabled.
        EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvInitializeProtocolEngine(p.handle, kVsi, false));
        EXPECT_NE(std::string::npos, capture.Text().find("Failed to initialize PE: Protocol Engine is disabled\n"));
    }
    // Now the argument asks for the engine but the register, which the adapter's constructor had
    // set to 1, says no. Both are needed for a bring-up.
    p.a.WriteRegister(kPeEnabled, 0);
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvInitializeProtocolEngine(p.handle, kVsi, true));
    // None of the refused calls may have left a record or a VSI switch behind.
    ExpectEmpty(p);
}
} // namespace
