// Link checks of the generic MAC on the register model: forcing a fiber or
// SerDes link without /C/ ordered sets and giving it back to
// autonegotiation, the SerDes sync states, the fiber/SerDes set-up and
// poll on the virtual clock, the copper check's early answers, and speed
// and duplex.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic_mac_fixture.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_mac_fakes.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"

namespace {

// Tests the link checks by placing the control, status, receive and transmit words in simulated
// registers and calling the functions directly. A check without link and without ordered sets
// first notes autoneg_failed and on the next call forces the link; ordered sets on a forced link
// undo this. Set-up commits the flow control word, releases the link reset and polls, and the poll
// falls back on the check when no link comes. The debug text often tells which branch ran, since
// several of them return the same code.
constexpr uint32_t kSignalDetect = 0x00080000;
constexpr uint32_t kSetLinkUp = 0x00000040;
constexpr uint32_t kFullDuplex = 0x00000001;
constexpr uint32_t kLinkUp = 0x00000002;
constexpr uint32_t kOrderedSets = 0x20000000;
constexpr uint32_t kSynchronized = 0x40000000;
constexpr uint32_t kInvalidCodeWords = 0x08000000;
// Set while the link is autonegotiated and cleared while it is forced; the checks tell the two
// states apart by it.
constexpr uint32_t kTxcwAutoneg = 0x80000000;
constexpr uint32_t kTxcwFull = 0x800001A0;

class FumoMacLinkTest : public FumoGenericMacTest {
protected:
    // The base set-up comes first, then the state the checks rely on: forcing writes mac.txcw
    // without its top bit and giving back writes it whole, while the forced flow control bits come
    // from current_mode.
    void SetUp() override
    {
        FumoGenericMacTest::SetUp();
        hw().mac.txcw = kTxcwFull;
        hw().fc.current_mode = FUMO_FC_FULL;
    }
};

using CheckFunction = int32_t (*)(fumo_hw *);

// Lets fiber and SerDes share a test body. Name is also part of the expected debug text, so it
// must match the name of the function in Check.
struct MediaCase {
    const char *Name;
    CheckFunction Check;
    uint32_t Media;
    uint32_t Ctrl;      // the signal detect the fiber check needs
};
const MediaCase kMediaCases[] = {
    {"fiber", fumo_check_for_fiber_link_generic, FUMO_MEDIA_TYPE_FIBER, kSignalDetect},
    {"serdes", fumo_check_for_serdes_link_generic, FUMO_MEDIA_TYPE_INTERNAL_SERDES, 0},
};

TEST_F(FumoMacLinkTest, WithoutOrderedSetsTheSecondCheckForcesTheLink)
{
    for (const MediaCase &c : kMediaCases) {
        SCOPED_TRACE(c.Name);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        hw().phy.media_type = c.Media;
        // Must start at 0, or the first call would force the link at once instead of noting the
        // failure.
        hw().mac.autoneg_failed = 0;
        model_.Register(kTestCtrl) = c.Ctrl;
        model_.Register(kTestStatus) = 0;
        model_.Register(kTestRxcw) = 0;
        model_.Register(kTestTxcw) = kTxcwFull;
        model_.ClearLog();
        EXPECT_EQ(FUMO_SUCCESS, c.Check(&hw()));
        EXPECT_EQ(1, hw().mac.autoneg_failed);
        EXPECT_TRUE(model_.Writes().empty()) << "the first call only notes the failure";

        EXPECT_EQ(FUMO_SUCCESS, c.Check(&hw()));
        EXPECT_EQ(kTxcwFull & ~kTxcwAutoneg, model_.Register(kTestTxcw));
        // For fiber this is 0x18080041: signal detect, forced link, full duplex and both flow
        // control bits, as the mode is full.
        EXPECT_EQ(c.Ctrl | kSetLinkUp | kFullDuplex | 0x18000000u, model_.Register(kTestCtrl))
            << "forced link with the MAC's flow control";
        EXPECT_NE(std::string::npos, debug.Text().find(std::string("fumo_check_for_") + c.Name +
                                                       "_link_generic: NOT Rx'ing /C/, disable AutoNeg and force link.\n"));
    }
}

TEST_F(FumoMacLinkTest, OrderedSetsOnAForcedLinkGiveItBackToAutonegotiation)
{
    for (const MediaCase &c : kMediaCases) {
        SCOPED_TRACE(c.Name);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        hw().phy.media_type = c.Media;
        hw().mac.serdes_has_link = 0;
        // This and the next three lines build a link as the forcing leaves it, with ordered sets
        // now arriving from the partner.
        model_.Register(kTestCtrl) = c.Ctrl | kSetLinkUp | kFullDuplex;
        model_.Register(kTestStatus) = kLinkUp;
        model_.Register(kTestRxcw) = kOrderedSets | kSynchronized;
        model_.Register(kTestTxcw) = kTxcwFull & ~kTxcwAutoneg;
        EXPECT_EQ(FUMO_SUCCESS, c.Check(&hw()));
        EXPECT_EQ(kTxcwFull, model_.Register(kTestTxcw));
        // Only the forced link bit is dropped; the duplex bit stays.
        EXPECT_EQ(c.Ctrl | kFullDuplex, model_.Register(kTestCtrl));
        EXPECT_EQ(1, hw().mac.serdes_has_link);
        EXPECT_NE(std::string::npos, debug.Text().find(std::string("fumo_check_for_") + c.Name +
                                                       "_link_generic: Rx'ing /C/, enable AutoNeg and stop forcing link.\n"));
    }
}

TEST_F(FumoMacLinkTest, FiberWithoutSignalOrWithLinkLeavesEverything)
{
    hw().phy.media_type = FUMO_MEDIA_TYPE_FIBER;
    // Each row holds control, status and receive word: no signal, link already up, and ordered
    // sets on a link that is not forced, where there is nothing to give back.
    const uint32_t states[][3] = {{0, 0, 0}, {kSignalDetect, kLinkUp, 0}, {kSignalDetect, 0, kOrderedSets}};
    for (const auto &state : states) {
        SCOPED_TRACE(OlviHex(state[0] | state[1] | state[2]));
        model_.Register(kTestCtrl) = state[0];
        model_.Register(kTestStatus) = state[1];
        model_.Register(kTestRxcw) = state[2];
        // With the failure already noted, a check that took the forcing branch by mistake would
        // write registers at once and be caught.
        hw().mac.autoneg_failed = 1;
        model_.ClearLog();
        EXPECT_EQ(FUMO_SUCCESS, fumo_check_for_fiber_link_generic(&hw()));
        EXPECT_TRUE(model_.Writes().empty());
    }
}

TEST_F(FumoMacLinkTest, SerdesLinkStates)
{
    struct Case {
        const char *Name;
        uint32_t Txcw;
        uint32_t Status;
        uint32_t Rxcw;
        uint8_t HasLink;
        const char *Message;   // after "fumo_check_for_serdes_link_generic: SERDES: "
    };
    // Without the top bit in Txcw the link counts as forced and synchronisation decides. With it,
    // the link bit, synchronisation and invalid code words are tested in turn. Link up or ordered
    // sets in a row keep the check out of the branch that forces the link.
    const Case cases[] = {
        {"forced, no sync", 0x000001A0, kLinkUp, 0, 0, "Link down - force failed.\n"},
        {"forced, sync", 0x000001A0, kLinkUp, kSynchronized, 1, "Link up - forced.\n"},
        {"autoneg, no link", kTxcwFull, 0, kOrderedSets, 0, "Link down - autoneg failed\n"},
        {"autoneg, no sync", kTxcwFull, kLinkUp, kOrderedSets, 0, "Link down - no sync.\n"},
        {"autoneg, invalid code words", kTxcwFull, kLinkUp, kOrderedSets | kSynchronized | kInvalidCodeWords, 0,
         "Link down - invalid codewords detected in autoneg.\n"},
        {"autoneg, good", kTxcwFull, kLinkUp, kOrderedSets | kSynchronized, 1,
         "Link up - autoneg completed successfully.\n"},
    };
    hw().phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        // Starts as the opposite of the expected result, so the check has to write the flag.
        hw().mac.serdes_has_link = c.HasLink != 0 ? 0 : 1;
        model_.Register(kTestCtrl) = 0;
        model_.Register(kTestTxcw) = c.Txcw;
        model_.Register(kTestStatus) = c.Status;
        model_.Register(kTestRxcw) = c.Rxcw;
        const uint64_t start = SimClockNow();
        EXPECT_EQ(FUMO_SUCCESS, fumo_check_for_serdes_link_generic(&hw()));
        EXPECT_EQ(c.HasLink, hw().mac.serdes_has_link);
        EXPECT_NE(std::string::npos,
                  debug.Text().find(std::string("fumo_check_for_serdes_link_generic: SERDES: ") + c.Message));
        // The clock counts nanoseconds, so the limit is one millisecond.
        EXPECT_LT(SimClockNow() - start, 1000000u) << "only microsecond waits";
    }
    // A forced link that is synchronised but sees invalid code words keeps its state.
    for (uint8_t before : {uint8_t{0}, uint8_t{1}}) {
        // The status still has the link bit from the last row, which keeps the check from forcing.
        // Both starting values are tried because one alone could not tell a kept flag from a
        // written one.
        hw().mac.serdes_has_link = before;
        model_.Register(kTestTxcw) = 0x000001A0;
        model_.Register(kTestRxcw) = kSynchronized | kInvalidCodeWords;
        EXPECT_EQ(FUMO_SUCCESS, fumo_check_for_serdes_link_generic(&hw()));
        EXPECT_EQ(before, hw().mac.serdes_has_link);
    }
}

TEST_F(FumoMacLinkTest, PollFindsTheLinkOrRunsTheCheckAfterFiftyTries)
{
    hw().phy.media_type = FUMO_MEDIA_TYPE_FIBER;
    // Seeded as failed, so the 0 afterwards shows that finding the link clears the flag.
    hw().mac.autoneg_failed = 1;
    model_.Register(kTestStatus) = kLinkUp;
    {
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_SUCCESS, fumo_poll_fiber_serdes_link_generic(&hw()));
        EXPECT_EQ(0, hw().mac.autoneg_failed);
        EXPECT_NE(std::string::npos, debug.Text().find("fumo_poll_fiber_serdes_link_generic: Valid Link Found\n"));
    }
    // No link: 50 polls of 10 ms, then the link check runs with the failure noted.
    static uint8_t seen_failed;
    // The variable is static so that the lambda can write it without a capture; being static, it
    // is also reset here.
    seen_failed = 0;
    hw().mac.ops.check_for_link = [](fumo_hw *h) -> int32_t {
        seen_failed = h->mac.autoneg_failed;
        return FUMO_SUCCESS;
    };
    model_.Register(kTestStatus) = 0;
    model_.ClearLog();
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    const uint64_t waits = SimClockWaitCount();
    EXPECT_EQ(FUMO_SUCCESS, fumo_poll_fiber_serdes_link_generic(&hw()));
    EXPECT_EQ(50u, SimClockWaitCount() - waits);
    EXPECT_EQ(500u, (SimClockNow() - start) / 1000000u) << "50 x 10 ms";
    // One register read per try, all of them counted since the log was cleared.
    EXPECT_EQ(50u, model_.Reads().size());
    // The flag is 1 only while the check runs, which makes the check force the link on this first
    // call; success then clears it.
    EXPECT_EQ(1, seen_failed);
    EXPECT_EQ(0, hw().mac.autoneg_failed);
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_poll_fiber_serdes_link_generic: Never got a valid link from auto-neg!!!\n"));

    hw().mac.ops.check_for_link = [](fumo_hw *) -> int32_t { return FUMO_ERR_PHY; };
    EXPECT_EQ(FUMO_ERR_PHY, fumo_poll_fiber_serdes_link_generic(&hw()));
    // If the check fails, its error is passed on and the flag stays set.
    EXPECT_EQ(1, hw().mac.autoneg_failed);
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_poll_fiber_serdes_link_generic: Error while checking for link\n"));
}

TEST_F(FumoMacLinkTest, FiberSetupCommitsFlowControlAndPollsOnlyWithASignal)
{
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    hw().phy.media_type = FUMO_MEDIA_TYPE_FIBER;
    hw().fc.current_mode = FUMO_FC_TX_PAUSE;
    model_.Register(kTestCtrl) = 0x00000008;  // link reset
    // A missing signal is no error: the flow control word and collision distance are written and
    // the reset is released, but the poll is skipped.
    EXPECT_EQ(FUMO_SUCCESS, fumo_setup_fiber_serdes_link_generic(&hw()));
    EXPECT_EQ(0x80000120u, model_.Register(kTestTxcw));
    EXPECT_EQ(0u, model_.Register(kTestCtrl));
    EXPECT_EQ(0x3Fu << 12, model_.Register(0x0400)) << "collision distance";
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_setup_fiber_serdes_link_generic: No signal detected\n"));
    EXPECT_EQ(std::string::npos, debug.Text().find("Valid Link Found"));

    // The internal SerDes polls without a signal-detect pin.
    hw().phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
    model_.Register(kTestStatus) = kLinkUp;
    EXPECT_EQ(FUMO_SUCCESS, fumo_setup_fiber_serdes_link_generic(&hw()));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_poll_fiber_serdes_link_generic: Valid Link Found\n"));

    // A bad flow-control mode stops the set-up before the link reset is released.
    hw().fc.current_mode = 9;
    model_.Register(kTestCtrl) = 0x00000008;
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_setup_fiber_serdes_link_generic(&hw()));
    EXPECT_EQ(0x00000008u, model_.Register(kTestCtrl));
}

TEST_F(FumoMacLinkTest, CopperCheckAnswersAtOnceUnlessTheLinkStatusIsWanted)
{
    hw().phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    // With the flag at 0 the check returns before it touches a register.
    hw().mac.get_link_status = 0;
    EXPECT_EQ(FUMO_SUCCESS, fumo_check_for_copper_link_generic(&hw()));
    EXPECT_TRUE(model_.Writes().empty());
    EXPECT_TRUE(model_.Reads().empty());

    // A PHY that cannot be read: the failure is returned and the flag stays.
    hw().mac.get_link_status = 1;
    hw().phy.ops.read_reg = [](fumo_hw *, uint32_t, uint16_t *) -> int32_t { return FUMO_ERR_PHY; };
    EXPECT_NE(FUMO_SUCCESS, fumo_check_for_copper_link_generic(&hw()));
    // A cleared flag would make the next check answer at once; by staying 1 it lets that check try
    // the PHY again.
    EXPECT_EQ(1, hw().mac.get_link_status);
}

TEST_F(FumoMacLinkTest, CopperSpeedAndDuplexFromTheStatus)
{
    struct Case {
        uint32_t MacType;
        uint32_t Status;
        uint16_t Speed;
        uint16_t Duplex;
        const char *Message;
    };
    // Bit 0x80 means 1000, 0x40 means 100 and neither means 10, with full duplex in bit 0. The bit
    // 0x00400000 raises 1000 to 2500 on fumo_Q71 only; fumo_Q60 ignores it.
    const Case cases[] = {
        {fumo_Q60, 0x00000081, FUMO_SPEED_1000, FUMO_FULL_DUPLEX, "1000 Mbs, "},
        {fumo_Q60, 0x00400081, FUMO_SPEED_1000, FUMO_FULL_DUPLEX, "1000 Mbs, "},
        {fumo_Q71, 0x00400081, FUMO_SPEED_2500, FUMO_FULL_DUPLEX, "2500 Mbs, "},
        {fumo_Q71, 0x00000080, FUMO_SPEED_1000, FUMO_HALF_DUPLEX, "1000 Mbs, "},
        {fumo_Q60, 0x00000041, FUMO_SPEED_100, FUMO_FULL_DUPLEX, "100 Mbs, "},
        {fumo_Q60, 0x00000000, FUMO_SPEED_10, FUMO_HALF_DUPLEX, "10 Mbs, "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(OlviHex(c.Status));
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        hw().mac.type = c.MacType;
        model_.Register(kTestStatus) = c.Status;
        uint16_t speed = 0;
        uint16_t duplex = 0;
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_speed_and_duplex_copper_generic(&hw(), &speed, &duplex));
        EXPECT_EQ(c.Speed, speed);
        EXPECT_EQ(c.Duplex, duplex);
        const std::string text = debug.Text();
        EXPECT_NE(std::string::npos, text.find(std::string("fumo_get_speed_and_duplex_copper_generic: ") + c.Message));
        EXPECT_NE(std::string::npos, text.find(c.Duplex == FUMO_FULL_DUPLEX ? "Full Duplex\n" : "Half Duplex\n"));
    }
    uint16_t speed = 0;
    uint16_t duplex = 0;
    // The status is still 0 from the last row, which copper reads as 10 half duplex, yet fiber and
    // SerDes report 1000 full duplex.
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_speed_and_duplex_fiber_serdes_generic(&hw(), &speed, &duplex));
    EXPECT_EQ(FUMO_SPEED_1000, speed);
    EXPECT_EQ(FUMO_FULL_DUPLEX, duplex);
}

TEST_F(FumoMacLinkTest, MdiSettingChecks)
{
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const struct {
        uint8_t Autoneg;
        uint8_t Mdix;
        int32_t Status;
        uint8_t After;
    } cases[] = {{1, 0, FUMO_SUCCESS, 0}, {0, 1, FUMO_SUCCESS, 1}, {0, 2, FUMO_SUCCESS, 2}, {0, 0, FUMO_ERR_CONFIG, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Autoneg) + "/" + std::to_string(c.Mdix));
        hw().mac.autoneg = c.Autoneg;
        hw().phy.mdix = c.Mdix;
        EXPECT_EQ(c.Status, fumo_validate_mdi_setting_generic(&hw()));
        EXPECT_EQ(c.After, hw().phy.mdix);
        // The crossover variant accepts each row, including the last, where mdix has already
        // become 1.
        EXPECT_EQ(FUMO_SUCCESS, fumo_validate_mdi_setting_crossover_generic(&hw()));
    }
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_validate_mdi_setting_generic: Invalid MDI setting detected\n"));
}

} // namespace
