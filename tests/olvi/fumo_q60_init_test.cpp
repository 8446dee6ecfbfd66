// Initialization of the server family and its base routines against the
// register model: init_hw and the base init, the PHY semaphore by port, the
// configuration-done wait that gives up after 100 ms and still answers 0,
// copper power-down, and the receive FIFO flush of Q60.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q60.h"
#include "fumo_q60_test_support.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"

using namespace fumo_q60_test;

namespace {

// What the fakes of the operations saw.
struct Seen {
    std::vector<uint16_t> Acquired;
    std::vector<uint16_t> Released;
    int SetupLinks = 0;
    int ResetBlockChecks = 0;
    // The answer FakeSetupLink gives; a test changes it to see whether the caller passes it on.
    int32_t SetupLinkStatus = FUMO_SUCCESS;
    int32_t ResetBlock = FUMO_SUCCESS;
};
// The fakes are plain functions, so their record lives at file scope. It is replaced with a new
// Seen before each test, or counts would leak from one test to the next.
Seen g_seen;

// Records the mask but always refuses, so a caller that returns this status is shown to pass on
// the operation's answer.
int32_t FakeAcquire(fumo_hw *, uint16_t mask)
{
    g_seen.Acquired.push_back(mask);
    return FUMO_ERR_SWFW_SYNC;
}
void FakeRelease(fumo_hw *, uint16_t mask) { g_seen.Released.push_back(mask); }
int32_t FakeSetupLink(fumo_hw *)
{
    g_seen.SetupLinks++;
    return g_seen.SetupLinkStatus;
}
int32_t FakeResetBlock(fumo_hw *)
{
    g_seen.ResetBlockChecks++;
    return g_seen.ResetBlock;
}

class FumoQ60Init : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = Seen();
        SimClockUseVirtual(true);
    }
    void TearDown() override { SimClockUseVirtual(false); }
};

TEST_F(FumoQ60Init, InitZeroesTheTablesSetsUpTheLinkClearsStatisticsAndAnswersAsTheLinkSetUp)
{
    struct Case {
        uint32_t MacType;
        // How many of the 128 registers from 0xA000 must be zeroed; 0 means that the table has to
        // stay untouched.
        uint32_t UnicastRegisters;
        uint32_t ReceiveAddresses;
        int32_t LinkStatus;
    };
    const Case cases[] = {
        {fumo_Q60, 0, 16, FUMO_SUCCESS},
        {fumo_Q61, 128, 24, FUMO_ERR_PHY},
        {fumo_Q73, 128, 32, FUMO_SUCCESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.MacType);
        // SetUp runs once for the whole test, so each row has to clear the record itself.
        g_seen = Seen();
        g_seen.SetupLinkStatus = c.LinkStatus;
        OlviRegisterModel model;
        SetUpServerMac(model, c.MacType);
        fumo_hw &hw = model.Hw();
        hw.mac.ops.setup_link = FakeSetupLink;
        const uint8_t address[FUMO_ETH_ADDR_LEN] = {0x00, 0xA0, 0xC9, 0x01, 0x02, 0x03};
        for (uint32_t i = 0; i < FUMO_ETH_ADDR_LEN; i++) {
            hw.mac.addr[i] = address[i];
        }
        // Fills the three tables with ones so that zeroing shows, and so that a register left
        // alone can be told from a cleared one.
        for (uint32_t i = 0; i < 128; i++) {
            model.Register(0x5200 + 4 * i) = 0xFFFFFFFF;
            model.Register(0xA000 + 4 * i) = 0xFFFFFFFF;
            model.Register(0x5600 + 4 * i) = 0xFFFFFFFF;
        }
        // A stale second receive address, eight bytes after the first, which initialization must
        // wipe.
        model.Register(0x5400 + 8) = 0x12345678;
        model.Register(0x5404 + 8) = 0x80001234;
        model.ClearLog();
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        // The Q61 row makes link set-up fail. The status comes back, yet all checks below hold for
        // that row too, so the failure must not cut the statistics clearing short.
        EXPECT_EQ(c.LinkStatus, fumo_init_hw(&hw));
        EXPECT_EQ(1, g_seen.SetupLinks);
        EXPECT_EQ(1500u, hw.dev_spec._Q60.mtu);
        for (uint32_t i = 0; i < 128; i++) {
            EXPECT_EQ(0u, model.Register(0x5200 + 4 * i)) << "multicast " << i;
            EXPECT_EQ(0u, model.Register(0x5600 + 4 * i)) << "VLAN " << i;
            // For Q60 the limit is 0, so all 128 registers must still hold ones; for the other two
            // MACs all must be 0.
            EXPECT_EQ(i < c.UnicastRegisters ? 0u : 0xFFFFFFFFu, model.Register(0xA000 + 4 * i)) << "unicast " << i;
        }
        // The first four address bytes with the first one lowest: 00 A0 C9 01 becomes 0x01C9A000.
        EXPECT_EQ(0x01C9A000u, model.Register(0x5400));
        // The last two bytes, 02 03, become 0x0302 in the same order, with bit 31 set on top.
        EXPECT_EQ(0x80000302u, model.Register(0x5404));
        EXPECT_EQ(0u, model.Register(0x5408)) << "entry 1 cleared";
        EXPECT_EQ(0u, model.Register(0x540C));
        // Base statistics twice (base init, family clear), the family's once.
        EXPECT_EQ(2u, CountReads(model, 0x4000));
        EXPECT_EQ(1u, CountReads(model, 0x4138));
        const std::string text = debug.Text();
        EXPECT_NE(std::string::npos, text.find("fumo_init_hw_Q60: Initializing the IEEE VLAN\n"));
        EXPECT_NE(std::string::npos, text.find("fumo_init_hw_base: Zeroing the MTA\n"));
        EXPECT_NE(std::string::npos, text.find("fumo_init_hw_base: Zeroing the UTA\n"));
    }
}

TEST_F(FumoQ60Init, ThePhySemaphoreOfAPortIsItsOwnBit)
{
    // The fifth entry is for function number 4, which has no bit of its own and falls back to that
    // of port 0.
    const uint16_t masks[] = {FUMO_SWFW_PHY0_SM, FUMO_SWFW_PHY1_SM, FUMO_SWFW_PHY2_SM, FUMO_SWFW_PHY3_SM,
                              FUMO_SWFW_PHY0_SM};
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q73);
    fumo_hw &hw = model.Hw();
    hw.mac.ops.acquire_swfw_sync = FakeAcquire;
    hw.mac.ops.release_swfw_sync = FakeRelease;
    for (uint16_t func = 0; func < 5; func++) {
        hw.bus.func = func;
        EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_acquire_phy_base(&hw)) << "the operation's answer";
        // Release does not depend on the acquire having succeeded; it hands its mask to the
        // operation regardless.
        fumo_release_phy_base(&hw);
    }
    EXPECT_EQ(std::vector<uint16_t>(masks, masks + 5), g_seen.Acquired);
    EXPECT_EQ(std::vector<uint16_t>(masks, masks + 5), g_seen.Released);

    // With no operations installed the acquire reports a configuration error, and the release must
    // return without calling through the null pointer.
    hw.mac.ops.acquire_swfw_sync = nullptr;
    hw.mac.ops.release_swfw_sync = nullptr;
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_acquire_phy_base(&hw));
    fumo_release_phy_base(&hw);
}

TEST_F(FumoQ60Init, ConfigurationDoneWaitsForThePortsBitAndGivesUpAfter100MsWithSuccess)
{
    struct Case {
        const char *Name;
        uint16_t Func;
        uint32_t Eemngctl;
        uint64_t WaitMs;
        bool Message;
    };
    // The done bit moves up with the port: 0x00040000 is bit 18 for port 0 and 0x00200000 is bit
    // 21 for port 3. Another port's bit does not end the wait, as the third row shows.
    const Case cases[] = {
        {"port 0 done", 0, 0x00040000, 0, false},
        {"port 3 done", 3, 0x00200000, 0, false},
        {"port 1 sees only port 0's bit", 1, 0x00040000, 100, true},
        {"never done", 2, 0, 100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        SetUpServerMac(model, fumo_Q64);
        model.Hw().bus.func = c.Func;
        model.Register(0x1010) = c.Eemngctl;
        model.Register(kEecd) = kEecdPresent;
        model.ClearLog();
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_cfg_done_Q60(&model.Hw()));
        EXPECT_EQ(c.WaitMs, (SimClockNow() - start) / 1000000u);
        // A bit that is already set costs one read and no delay; otherwise there is one read per
        // millisecond, 100 in all.
        EXPECT_EQ(c.WaitMs == 0 ? 1u : 100u, CountReads(model, 0x1010));
        // The comparison works both ways: the message must appear after a timeout and must be
        // absent when the bit was found.
        EXPECT_EQ(c.Message, debug.Text().find("fumo_get_cfg_done_Q60: MNG configuration cycle has not completed.\n") !=
                                 std::string::npos);
        EXPECT_TRUE(model.Writes().empty());
    }
}

TEST_F(FumoQ60Init, CopperPowerDownAsksTheResetBlockCheckFirst)
{
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q73);
    fumo_hw &hw = model.Hw();
    // Without a check operation the function cannot ask whether a reset is allowed, and it then
    // has to leave the PHY alone.
    hw.phy.ops.check_reset_block = nullptr;
    model.ClearLog();
    fumo_power_down_phy_copper_base(&hw);
    EXPECT_TRUE(model.Writes().empty()) << "no check, no power-down";

    hw.phy.ops.check_reset_block = FakeResetBlock;
    g_seen.ResetBlock = FUMO_BLK_PHY_RESET;
    fumo_power_down_phy_copper_base(&hw);
    // Exactly one, as the earlier call had no check to make.
    EXPECT_EQ(1, g_seen.ResetBlockChecks);
    EXPECT_TRUE(model.Writes().empty()) << "blocked";
}

TEST_F(FumoQ60Init, TheReceiveFifoFlushOfQ60CyclesTheReceiverAndRestoresEverything)
{
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q60);
    // The third queue lacks 0x02000000 and must still lack it after the restore. The differing low
    // bits show a value put back into the wrong queue.
    const uint32_t queues[] = {0x02000011, 0x02000022, 0x00000033, 0x02000044};
    for (uint32_t q = 0; q < 4; q++) {
        model.Register(0x2828 + 0x100 * q) = queues[q];
    }
    model.Register(0x5820) = 0x00020000;  // manageability receive
    model.Register(0x5008) = 0x00040001;
    model.Register(0x5004) = 0x2600;
    model.Register(kRctl) = 0x04008006;
    model.ClearLog();
    const uint64_t start = SimClockNow();
    fumo_rx_fifo_flush_base(&model.Hw());
    EXPECT_EQ(3u, (SimClockNow() - start) / 1000000u) << "one poll and the 2 ms flush";
    for (uint32_t q = 0; q < 4; q++) {
        const uint32_t reg = 0x2828 + 0x100 * q;
        // Looks for a write with 0x02000000 cleared for every queue, including the one where that
        // bit was already off.
        EXPECT_GE(FindWrite(model, reg, queues[q] & ~0x02000000u), 0) << q;
        EXPECT_EQ(queues[q], model.Register(reg)) << "restored " << q;
    }
    const long lengthCheckOff = FindWrite(model, 0x5008, 0x00010001);
    // The receive control goes from 0x04008006 to 0x04008020, then gains 0x02, and finally returns
    // to its first value.
    const long temp = FindWrite(model, kRctl, 0x04008020);
    const long enabled = FindWrite(model, kRctl, 0x04008022);
    const long restored = FindWrite(model, kRctl, 0x04008006);
    // One assertion covers all four positions: each of the later ones must be greater than the one
    // before it, so none of them can be negative.
    ASSERT_GE(lengthCheckOff, 0);
    EXPECT_LT(lengthCheckOff, temp);
    EXPECT_LT(temp, enabled);
    EXPECT_LT(enabled, restored);
    EXPECT_GE(FindWrite(model, 0x5004, 0), 0);
    EXPECT_EQ(0x2600u, model.Register(0x5004));
    // The original 0x00040001 comes back with 0x00010000 added, so this register is not restored
    // bit for bit.
    EXPECT_EQ(0x00050001u, model.Register(0x5008)) << "IPv6 extension headers stay off";
    // The last three reads of the whole call must be these registers in this order; a further read
    // after them would fail the comparison.
    const std::vector<uint32_t> tail(model.Reads().end() - 3, model.Reads().end());
    EXPECT_EQ((std::vector<uint32_t>{0x40AC, 0x40A0, 0x4010}), tail);
}

TEST_F(FumoQ60Init, WithoutManageabilityReceiveOrOnOtherMacsTheFlushOnlyTurnsIpv6ExtensionsOff)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Manc;
    };
    // Both conditions are needed for the full flush: the Q60 row lacks 0x00020000, while the other
    // two have it but are a different MAC.
    const Case cases[] = {
        {"Q60 without manageability receive", fumo_Q60, 0},
        {"Q61", fumo_Q61, 0x00020000},
        {"Q73", fumo_Q73, 0x00020000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        SetUpServerMac(model, c.MacType);
        model.Register(0x5820) = c.Manc;
        model.Register(0x5008) = 0x1;
        model.ClearLog();
        fumo_rx_fifo_flush_base(&model.Hw());
        // Stops the test if the count is wrong, since the next lines index the first write.
        ASSERT_EQ(1u, model.Writes().size());
        EXPECT_EQ(0x5008u, model.Writes()[0].first);
        EXPECT_EQ(0x00010001u, model.Writes()[0].second);
    }
}

} // namespace
