// Ownership of the J63 tools' command window: first acquisition with the
// owner marker, time stamp and PF context, nesting and release, foreign and
// stale owners, refresh failures and blank-flash mode.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "kepos_time.h"
#include "tesk_j63_aci_fake.h"
#include "tesk_j63_fw.h"
#include "tesk_tools_aci.h"

namespace {

// Cut to 32 bits so that it compares directly with the time stamp register's values and with
// State.ToolsAciTimestamp.
uint32_t Now() { return static_cast<uint32_t>(KepGetSystemTime()); }

// Runs Body with the wall clock's second and repeats it when the second
// changed meanwhile, so that a case on the boundary of an age does not
// depend on a clock tick.
template <typename R, typename F>
R AtStableSecond(F Body)
{
    // Body may run up to five times, so it must build its own fixture on each call and hand its
    // findings back as a value. An EXPECT inside Body would also record failures of attempts that
    // are thrown away. If the second changes during all five attempts, the last result is returned
    // as it is.
    R result{};
    for (int attempt = 0; attempt < 5; ++attempt) {
        const uint32_t now = Now();
        result = Body(now);
        if (Now() == now) {
            break;
        }
    }
    return result;
}

// Sets the mode before the test body runs, so the first acquire already goes the tools' way.
struct ToolsFake : J63AciFake {
    ToolsFake() { Hw()->tools_aci_mode = true; }
};

// Uses the plain J63AciFake, so the flag that ToolsFake sets is left alone here. Acquire and
// release must both report success without a register write and without counting.
TEST(TeskToolsAciOwner, OutsideToolsModeNothingIsTouched)
{
    J63AciFake fake;
    EXPECT_EQ(KEP_SUCCESS, _KepTeskAcquireToolsAci(fake.Handle()));
    EXPECT_EQ(KEP_SUCCESS, _KepTeskReleaseToolsAci(fake.Handle()));
    EXPECT_TRUE(fake.Writes().empty());
    EXPECT_EQ(0, fake.Interface().State.ToolsAciNesting);
}

TEST(TeskToolsAciOwner, FirstAcquireMarksOwnerStampsAndSetsThePfContext)
{
    ToolsFake fake;
    // A function number other than 0 makes the later check on the descriptor meaningful, as an
    // unfilled byte would read 0.
    fake.Hw()->bus.func = 1;
    // The clock may tick during the call, so the stamp is checked against the range from before to
    // after instead of one exact second.
    const uint32_t before = Now();
    ASSERT_EQ(KEP_SUCCESS, _KepTeskAcquireToolsAci(fake.Handle()));
    const uint32_t after = Now();
    EXPECT_EQ(1, fake.Interface().State.ToolsAciNesting);
    const std::vector<uint32_t> owner = fake.WritesTo(TESK_TOOLS_ACI_DESC_WINDOW);
    ASSERT_FALSE(owner.empty());
    // Only the first write is compared, because the PF context command then goes through the same
    // window.
    EXPECT_EQ(TESK_TOOLS_ACI_OWNER_MARKER, owner.front());
    const std::vector<uint32_t> stamps = fake.WritesTo(TESK_TOOLS_ACI_TIMESTAMP);
    ASSERT_FALSE(stamps.empty());
    EXPECT_GE(stamps.front(), before);
    EXPECT_LE(stamps.front(), after);
    // The state must keep the last stamp written: a nested acquire compares it with the register
    // and refuses when they differ.
    EXPECT_EQ(stamps.back(), fake.Interface().State.ToolsAciTimestamp);
    // The PF context went through the tools' window.
    ASSERT_EQ(1u, fake.Commands.size());
    EXPECT_TRUE(fake.Commands[0].Tools);
    EXPECT_EQ(TESK_ACI_OPC_SET_PF_CONTEXT, KepAdminQGetOpcode(&fake.Commands[0].Desc));
    // Byte 16 of the descriptor carries the PF number, here the 1 set in bus.func.
    EXPECT_EQ(1u, fake.Commands[0].Desc.Bytes[16]);
    // No write to the regular control register shows that the command did not take the ordinary
    // command path.
    EXPECT_EQ(0u, fake.WritesTo(TESK_J63_HICR).size());
    // The window stays ours: the owner word is not freed yet.
    EXPECT_NE(TESK_TOOLS_ACI_OWNER_FREE, fake.Reg(TESK_TOOLS_ACI_DESC_WINDOW));
}

TEST(TeskToolsAciOwner, NestingCountsAndOnlyTheLastReleaseFreesTheWindow)
{
    ToolsFake fake;
    ASSERT_EQ(KEP_SUCCESS, _KepTeskAcquireToolsAci(fake.Handle()));
    ASSERT_EQ(KEP_SUCCESS, _KepTeskAcquireToolsAci(fake.Handle()));
    EXPECT_EQ(2, fake.Interface().State.ToolsAciNesting);
    // Drops the writes of the two acquires, so the checks below see those of the releases alone.
    fake.ClearLog();
    ASSERT_EQ(KEP_SUCCESS, _KepTeskReleaseToolsAci(fake.Handle()));
    EXPECT_EQ(1, fake.Interface().State.ToolsAciNesting);
    // Going from 2 to 1 must not touch the owner word, or another tool could take the window while
    // the outer holder still uses it.
    EXPECT_TRUE(fake.WritesTo(TESK_TOOLS_ACI_DESC_WINDOW).empty());
    ASSERT_EQ(KEP_SUCCESS, _KepTeskReleaseToolsAci(fake.Handle()));
    EXPECT_EQ(0, fake.Interface().State.ToolsAciNesting);
    EXPECT_EQ(std::vector<uint32_t>{TESK_TOOLS_ACI_OWNER_FREE}, fake.WritesTo(TESK_TOOLS_ACI_DESC_WINDOW));
    // A release without ownership changes nothing.
    ASSERT_EQ(KEP_SUCCESS, _KepTeskReleaseToolsAci(fake.Handle()));
    EXPECT_EQ(0, fake.Interface().State.ToolsAciNesting);
}

TEST(TeskToolsAciOwner, ForeignOwnersAreTakenOverOnlyWhenFreeOrStale)
{
    struct Case {
        const char *Name;
        uint32_t Owner;
        // When false, the register is set to 0 and StampAge is ignored.
        bool StampSet;
        int32_t StampAge; // seconds before now (negative: in the future)
        bool Taken;
    };
    // The upper 16 bits of the owner word decide: 0x0000 and 0xFFFF there mean free whatever the
    // stamp, while 0x1234 means owned. An owned window is taken over from 206 s of age or from 6 s
    // in the future; 205 s and 5 s ahead still count as live. A zero stamp does not count as
    // stale, although its plain age would be huge.
    const Case cases[] = {
        {"free, opcode field 0", 0x00001234u, true, 0, true},
        {"free, opcode field all-ones", 0xFFFF0000u, true, 0, true},
        {"owned, zero stamp", 0x12340000u, false, 0, false},
        {"owned, fresh stamp", 0x12340000u, true, 10, false},
        {"owned, 205 s old", 0x12340000u, true, 205, false},
        {"owned, 206 s old", 0x12340000u, true, 206, true},
        {"owned, 5 s ahead", 0x12340000u, true, -5, false},
        {"owned, 6 s ahead", 0x12340000u, true, -6, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        struct Result {
            KEP_STATUS Status;
            int32_t Nesting;
            uint32_t OwnerWord;
            std::string Log;
        };
        const Result r = AtStableSecond<Result>([&c](uint32_t now) {
            DebugCapture capture(KEP_DEBUG_FAILURE);
            ToolsFake fake;
            fake.SetReg(TESK_TOOLS_ACI_DESC_WINDOW, c.Owner);
            // Unsigned wrap-around handles future stamps: with StampAge -5 the subtraction gives
            // now + 5.
            fake.SetReg(TESK_TOOLS_ACI_TIMESTAMP, c.StampSet ? now - static_cast<uint32_t>(c.StampAge) : 0);
            Result result;
            result.Status = _KepTeskAcquireToolsAci(fake.Handle());
            result.Nesting = fake.Interface().State.ToolsAciNesting;
            const std::vector<uint32_t> owner = fake.WritesTo(TESK_TOOLS_ACI_DESC_WINDOW);
            // 0 stands for "no write", so a refused case also proves that the foreign owner's word
            // was left alone.
            result.OwnerWord = owner.empty() ? 0 : owner.front();
            // Copied out here because the capture ends with the lambda, before the checks run.
            result.Log = capture.Text();
            return result;
        });
        if (c.Taken) {
            EXPECT_EQ(KEP_SUCCESS, r.Status);
            EXPECT_EQ(1, r.Nesting);
            EXPECT_EQ(TESK_TOOLS_ACI_OWNER_MARKER, r.OwnerWord);
        } else {
            EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, r.Status);
            EXPECT_EQ(0, r.Nesting);
            EXPECT_EQ(0u, r.OwnerWord);
            EXPECT_NE(std::string::npos, r.Log.find("Tools ACI is busy\n"));
        }
    }
}

TEST(TeskToolsAciOwner, WindowDisabledOrBusyIsUnavailable)
{
    struct Case {
        const char *Name;
        uint32_t Enable;
        uint32_t Control;
        // nullptr means that the refusal must not log any "Tools ACI" text.
        const char *Log;
    };
    const Case cases[] = {
        {"not enabled", 0, 0, "Tools ACI is not enabled\n"},
        {"command in progress", TESK_TOOLS_ACI_ENABLE_BIT, TESK_J63_HICR_C, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(KEP_DEBUG_FAILURE);
        ToolsFake fake;
        fake.SetReg(TESK_TOOLS_ACI_ENABLE, c.Enable);
        fake.SetReg(TESK_TOOLS_ACI_CONTROL, c.Control);
        EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepTeskAcquireToolsAci(fake.Handle()));
        EXPECT_EQ(0, fake.Interface().State.ToolsAciNesting);
        // Both conditions must be found before the marker or a stamp is written.
        EXPECT_TRUE(fake.Writes().empty());
        const std::string text = capture.Text();
        if (c.Log != nullptr) {
            EXPECT_NE(std::string::npos, text.find(c.Log));
        } else {
            EXPECT_EQ(std::string::npos, text.find("Tools ACI"));
        }
    }
}

// The holder's own limit is tighter than the one for takeover: it may refresh up to 200 s and is
// refused from 201 s, while another tool gets in only from 206 s. A late holder thus stops before
// its window can be claimed.
TEST(TeskToolsAciOwner, NestedAcquireRefreshesTheStampOrFails)
{
    struct Case {
        const char *Name;
        int32_t Age;        // of the stamp kept and in the register
        bool Overwritten;   // another tool wrote its own stamp
        bool Refreshed;
        const char *Log;
    };
    const Case cases[] = {
        {"200 s old", 200, false, true, nullptr},
        {"201 s old", 201, false, false, "Cannot update CSR mechanism (Tools ACI time-out).\n"},
        {"another tool's stamp", 3, true, false, "Cannot update CSR mechanism (timestamp overwrite).\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        struct Result {
            KEP_STATUS Status;
            int32_t Nesting;
            uint32_t Stamp;
            // The second of the attempt that counted; the refreshed stamp must equal it.
            uint32_t Now;
            std::string Log;
        };
        const Result r = AtStableSecond<Result>([&c](uint32_t now) {
            ToolsFake fake;
            Result result{};
            // A failed first acquire leaves Nesting at 0, which matches neither 2 nor 1, so the
            // checks outside report it.
            if (_KepTeskAcquireToolsAci(fake.Handle()) != KEP_SUCCESS) {
                return result;
            }
            // Started after the first acquire, so the log holds only messages of the nested one.
            DebugCapture capture(KEP_DEBUG_FAILURE);
            const uint32_t stamp = now - static_cast<uint32_t>(c.Age);
            // In the overwritten case the kept stamp is one second off the register. Both are only
            // about 3 s old, so the mismatch alone can cause the refusal.
            fake.Interface().State.ToolsAciTimestamp = c.Overwritten ? stamp + 1 : stamp;
            fake.SetReg(TESK_TOOLS_ACI_TIMESTAMP, stamp);
            result.Status = _KepTeskAcquireToolsAci(fake.Handle());
            result.Nesting = fake.Interface().State.ToolsAciNesting;
            result.Stamp = fake.Reg(TESK_TOOLS_ACI_TIMESTAMP);
            result.Now = now;
            result.Log = capture.Text();
            return result;
        });
        if (c.Refreshed) {
            EXPECT_EQ(KEP_SUCCESS, r.Status);
            EXPECT_EQ(2, r.Nesting);
            EXPECT_EQ(r.Now, r.Stamp);
        } else {
            EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, r.Status);
            // A failed refresh does not drop the first ownership; the count stays at 1.
            EXPECT_EQ(1, r.Nesting);
            EXPECT_NE(std::string::npos, r.Log.find(c.Log));
        }
    }
}

TEST(TeskToolsAciOwner, RefusedPfContextGivesTheWindowBack)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    ToolsFake fake;
    // Answers the command with return value 1 instead of success, after the owner marker has
    // already been written.
    fake.Handler = [](const J63FakeCommand &, KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
        KepAdminQSetReturnValue(&answer, 1);
    };
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, _KepTeskAcquireToolsAci(fake.Handle()));
    EXPECT_EQ(0, fake.Interface().State.ToolsAciNesting);
    // The last write must be the free marker, or other tools would find the window owned until the
    // stamp went stale.
    EXPECT_EQ(TESK_TOOLS_ACI_OWNER_FREE, fake.WritesTo(TESK_TOOLS_ACI_DESC_WINDOW).back());
    EXPECT_NE(std::string::npos, capture.Text().find("ERROR: Failed to set PF context for Tools ACI\n"));
}

TEST(TeskToolsAciOwner, ReleaseOfTheLastOwnershipNeedsAnEnabledIdleWindow)
{
    struct Case {
        const char *Name;
        uint32_t Enable;
        uint32_t Control;
    };
    // The first acquire needs a usable window, so the blocking values are set only after it.
    for (const Case &c : {Case{"not enabled", 0, 0}, Case{"command in progress", 1, TESK_J63_HICR_C}}) {
        SCOPED_TRACE(c.Name);
        ToolsFake fake;
        ASSERT_EQ(KEP_SUCCESS, _KepTeskAcquireToolsAci(fake.Handle()));
        fake.SetReg(TESK_TOOLS_ACI_ENABLE, c.Enable);
        fake.SetReg(TESK_TOOLS_ACI_CONTROL, c.Control);
        fake.ClearLog();
        EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepTeskReleaseToolsAci(fake.Handle()));
        // The count is kept on failure, so a later release still knows that there is an ownership
        // to give back.
        EXPECT_EQ(1, fake.Interface().State.ToolsAciNesting);
        EXPECT_TRUE(fake.Writes().empty());
    }
}

TEST(TeskToolsAciOwner, BlankFlashNeedsNoOwnership)
{
    // Either flag alone is enough to skip the ownership protocol.
    for (bool global : {false, true}) {
        SCOPED_TRACE(global ? "global blank flash" : "blank flash");
        ToolsFake fake;
        if (global) {
            fake.Interface().State.J63Nvm.GlobalBlankFlashDetected = true;
        } else {
            fake.Interface().State.J63Nvm.BlankFlashDetected = true;
        }
        EXPECT_EQ(KEP_SUCCESS, _KepTeskAcquireToolsAci(fake.Handle()));
        EXPECT_EQ(KEP_SUCCESS, _KepTeskAcquireToolsAci(fake.Handle()));
        EXPECT_EQ(2, fake.Interface().State.ToolsAciNesting);
        EXPECT_EQ(KEP_SUCCESS, _KepTeskReleaseToolsAci(fake.Handle()));
        // In this mode acquires still count up, but release returns success before counting down,
        // so 2 remains after one release.
        EXPECT_EQ(2, fake.Interface().State.ToolsAciNesting);
        EXPECT_TRUE(fake.Writes().empty());
        EXPECT_TRUE(fake.Commands.empty());
    }
}

} // namespace
