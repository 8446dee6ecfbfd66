// PHY register roads of the server family (SGMII over I2C and the Q64 MDIO
// pair under the PHY semaphore), the SGMII PHY's soft reset, the init
// scripts of the M88E1512 and M88E1543 PHYs, and the EMI registers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q60_phy.h"
#include "fumo_q60_phy_fakes.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

using namespace fumo_q60_test;

using Script = std::vector<std::pair<uint32_t, uint16_t>>;

// Checks PHY register access, the SGMII PHY reset and the PHY init scripts, mostly on a fake PHY
// behind the record's operation pointers, and on a bus answering at register level where the route
// itself matters. InstallFakePhy replaces the shared g_fakePhy with a fresh one, so log, counters
// and chosen failures start again, and a failure has to be set after that call. The scripts list
// register and value in write order, and WrittenScript brings the fake's log into the same form.
// The fixture's virtual clock lets waiting times be measured.
const Script kM88E1512 = {
    {22, 0x00FF}, {17, 0x214B}, {16, 0x2144}, {17, 0x0C28}, {16, 0x2146}, {17, 0xB233}, {16, 0x214D},
    {17, 0xCC0C}, {16, 0x2159}, {22, 0x00FB}, {7, 0x000D}, {22, 0x0012}, {20, 0x8001}, {22, 0x0000},
};
// Register 22 selects the page, so the order matters: 0xC00D goes to register 7 of page 0x00FB.
// Against the M88E1512 script, two values differ (0xDC0C for 0xCC0C, 0xC00D for 0x000D), and a
// write of 0x9140 to register 0 of page 1 is added before the return to page 0.
const Script kM88E1543 = {
    {22, 0x00FF}, {17, 0x214B}, {16, 0x2144}, {17, 0x0C28}, {16, 0x2146}, {17, 0xB233}, {16, 0x214D},
    {17, 0xDC0C}, {16, 0x2159}, {22, 0x00FB}, {7, 0xC00D}, {22, 0x0012}, {20, 0x8001}, {22, 0x0001},
    {0, 0x9140},  {22, 0x0000},
};

// Takes only successful writes. Reads, commits and failed writes, logged as 'x', drop out, while
// page changes stay in as writes to register 22.
Script WrittenScript()
{
    Script written;
    for (const FakePhyAccess &access : g_fakePhy.Writes()) {
        written.emplace_back(access.Register, access.Value);
    }
    return written;
}

using FumoQ60PhyAccessTest = Q60VirtualClockTest;

TEST_F(FumoQ60PhyAccessTest, AnSgmiiRegisterAbove255IsRefusedWithoutTakingThePhy)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    InstallFakePhy(hw);
    hw.phy.addr = 1;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // A recognisable pattern, to show that a refused read leaves the caller's variable alone.
    uint16_t data = 0x5A5A;
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_read_phy_reg_sgmii_Q60(&hw, 256, &data));
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_write_phy_reg_sgmii_Q60(&hw, 300, 1));
    EXPECT_EQ(0x5A5A, data);
    // The range check comes before the semaphore, so there is nothing to release on this way out.
    EXPECT_EQ(0u, g_fakePhy.Acquires);
    EXPECT_TRUE(model.Writes().empty());
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_read_phy_reg_sgmii_Q60: PHY Address 256 is out of range\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_write_phy_reg_sgmii_Q60: PHY Address 300 is out of range\n"));
}

TEST_F(FumoQ60PhyAccessTest, AFailingPhySemaphoreStopsEachRoadBeforeTheBus)
{
    using Read = int32_t (*)(fumo_hw *, uint32_t, uint16_t *);
    using Write = int32_t (*)(fumo_hw *, uint32_t, uint16_t);
    struct Case {
        const char *Name;
        Read ReadReg;
        Write WriteReg;
    };
    const Case cases[] = {
        {"SGMII", fumo_read_phy_reg_sgmii_Q60, fumo_write_phy_reg_sgmii_Q60},
        {"Q64", fumo_read_phy_reg_Q64, fumo_write_phy_reg_Q64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        InstallFakePhy(hw);
        // Set after InstallFakePhy, which would put the status back to success.
        g_fakePhy.AcquireStatus = FUMO_ERR_SWFW_SYNC;
        hw.phy.addr = 1;
        uint16_t data = 0;
        EXPECT_EQ(FUMO_ERR_SWFW_SYNC, c.ReadReg(&hw, 2, &data));
        EXPECT_EQ(FUMO_ERR_SWFW_SYNC, c.WriteReg(&hw, 0, 0x1140));
        EXPECT_EQ(2u, g_fakePhy.Acquires);
        // A semaphore that was not obtained must not be released, or the count would no longer
        // match its real holder.
        EXPECT_EQ(0u, g_fakePhy.Releases);
        EXPECT_TRUE(model.Writes().empty());
    }
}

TEST_F(FumoQ60PhyAccessTest, EachRoadReachesItsBusUnderThePhySemaphore)
{
    // Has to come before the models below, because the probe builds a register model and a bus of
    // its own.
    SKIP_UNLESS_PHY_ROAD();
    using Read = int32_t (*)(fumo_hw *, uint32_t, uint16_t *);
    using Write = int32_t (*)(fumo_hw *, uint32_t, uint16_t);
    struct Case {
        const char *Name;
        Read ReadReg;
        Write WriteReg;
        uint32_t Bus;
    };
    const Case cases[] = {
        {"SGMII over I2CCMD", fumo_read_phy_reg_sgmii_Q60, fumo_write_phy_reg_sgmii_Q60, kBusI2ccmd},
        {"Q64 over MDIC", fumo_read_phy_reg_Q64, fumo_write_phy_reg_Q64, kBusMdic},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        // Declared after the model so that it is destroyed first: its destructor puts the write
        // function back into the model's adapter table.
        Q60PhyBus bus(model);
        fumo_hw &hw = model.Hw();
        hw.mac.type = fumo_Q64;
        // The access routines are called directly, so of the fake only the semaphore operations
        // matter here; the data comes from the bus.
        InstallFakePhy(hw);
        hw.phy.addr = 3;
        // The bus answers a register that is not in this map with its error bit, so the value has
        // to be entered before the read.
        bus.PhyRegisters[{3, 2}] = 0x0141;
        uint16_t data = 0;
        EXPECT_EQ(FUMO_SUCCESS, c.ReadReg(&hw, 2, &data));
        EXPECT_EQ(0x0141, data);
        EXPECT_EQ(FUMO_SUCCESS, c.WriteReg(&hw, 4, 0x01E1));
        // Over I2C the bus swaps the two bytes before storing them, so the routine has to send
        // 0xE101 for 0x01E1 to arrive.
        EXPECT_EQ(0x01E1, (bus.PhyRegisters[{3, 4}]));
        EXPECT_EQ(2u, g_fakePhy.Acquires);
        EXPECT_EQ(2u, g_fakePhy.Releases);
        bool usedBus = false;
        // Both kinds of command end in the same register map, so correct data does not tell which
        // way it came. Only a write to the expected command register does.
        for (const auto &write : model.Writes()) {
            usedBus = usedBus || write.first == c.Bus;
        }
        EXPECT_TRUE(usedBus);
    }
}

TEST_F(FumoQ60PhyAccessTest, TheSgmiiPhyResetWritesItsControlCommitsAndRunsTheM88E1512Script)
{
    struct Case {
        const char *Name;
        uint32_t Id;
        bool Script;
    };
    const Case cases[] = {
        {"M88E1512", FUMO_Q60_PHY_ID_M88E1512, true},
        {"M88E1543 gets no script here", FUMO_Q60_PHY_ID_M88E1543, false},
        {"other m88", FUMO_Q60_PHY_ID_M88_CC0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        InstallFakePhy(hw);
        hw.phy.id = c.Id;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        ASSERT_EQ(FUMO_SUCCESS, fumo_phy_hw_reset_sgmii_Q60(&hw));
        EXPECT_NE(std::string::npos, debug.Text().find("fumo_phy_hw_reset_sgmii_Q60: Soft resetting SGMII attached PHY...\n"));
        // The control write comes first for any PHY. For the M88E1512 the 14 script writes follow,
        // 15 in all, and the script's own commit makes the second one.
        Script expected = {{27, 0x8084}};
        if (c.Script) {
            expected.insert(expected.end(), kM88E1512.begin(), kM88E1512.end());
        }
        EXPECT_EQ(expected, WrittenScript());
        EXPECT_EQ(c.Script ? 2u : 1u, g_fakePhy.Commits);
        EXPECT_EQ('c', g_fakePhy.Log[1].Kind) << "committed right after the control write";
    }
}

TEST_F(FumoQ60PhyAccessTest, TheSgmiiPhyResetStopsAtAFailureAndDoesNothingWithoutAWriteOperation)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    InstallFakePhy(hw);
    // A missing write operation counts as nothing to do: the result is success, and no commit
    // takes place.
    hw.phy.ops.write_reg = nullptr;
    EXPECT_EQ(FUMO_SUCCESS, fumo_phy_hw_reset_sgmii_Q60(&hw));
    EXPECT_EQ(0u, g_fakePhy.Commits);

    // Puts the write operation back and clears the counters before the next failure is chosen.
    InstallFakePhy(hw);
    hw.phy.id = FUMO_Q60_PHY_ID_M88E1512;
    // Register 27 is the first one written, so the reset ends before its commit.
    g_fakePhy.FailRegister = 27;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_phy_hw_reset_sgmii_Q60(&hw));
    EXPECT_EQ(0u, g_fakePhy.Commits);

    InstallFakePhy(hw);
    hw.phy.id = FUMO_Q60_PHY_ID_M88E1512;
    // A distinct status shows that the commit's own result is handed on, not a general PHY error.
    g_fakePhy.CommitStatus = -9;
    EXPECT_EQ(-9, fumo_phy_hw_reset_sgmii_Q60(&hw));
    EXPECT_EQ(1u, g_fakePhy.Writes().size()) << "no script after a failed commit";
}

TEST_F(FumoQ60PhyAccessTest, EachInitScriptRunsOnlyForItsPhyAndSettlesASecondAfterItsCommit)
{
    using Init = int32_t (*)(fumo_hw *);
    struct Case {
        const char *Name;
        Init Function;
        uint32_t Id;
        // Null means that the function is called for the other PHY and has to succeed without
        // touching it.
        const Script *Expected;
    };
    const Case cases[] = {
        {"M88E1512", fumo_initialize_M88E1512_phy, FUMO_Q60_PHY_ID_M88E1512, &kM88E1512},
        {"M88E1543", fumo_initialize_M88E1543_phy, FUMO_Q60_PHY_ID_M88E1543, &kM88E1543},
        {"M88E1512 script on M88E1543", fumo_initialize_M88E1512_phy, FUMO_Q60_PHY_ID_M88E1543, nullptr},
        {"M88E1543 script on M88E1512", fumo_initialize_M88E1543_phy, FUMO_Q60_PHY_ID_M88E1512, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        InstallFakePhy(hw);
        hw.phy.id = c.Id;
        const uint64_t start = SimClockNow();
        ASSERT_EQ(FUMO_SUCCESS, c.Function(&hw));
        // The clock counts nanoseconds; dividing by 1000000 gives milliseconds, so the second of
        // settling shows as 1000.
        const uint64_t elapsedMs = (SimClockNow() - start) / 1000000u;
        if (c.Expected == nullptr) {
            EXPECT_TRUE(g_fakePhy.Log.empty());
            EXPECT_EQ(0u, elapsedMs);
            continue;
        }
        EXPECT_EQ(*c.Expected, WrittenScript());
        EXPECT_EQ(1u, g_fakePhy.Commits);
        EXPECT_EQ('c', g_fakePhy.Log.back().Kind) << "the commit follows the last write";
        EXPECT_EQ(1000u, elapsedMs);
    }
}

TEST_F(FumoQ60PhyAccessTest, AnInitScriptStopsAtTheFirstFailingWriteOrReportsAFailedCommit)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    InstallFakePhy(hw);
    hw.phy.id = FUMO_Q60_PHY_ID_M88E1543;
    // The index counts from 0, so the fourth write, 0x0C28 to register 17, fails. The three before
    // it are in the list of writes; the failed one is logged as 'x' and not counted there.
    g_fakePhy.FailAtWrite = 3;
    g_fakePhy.FailStatus = -7;
    EXPECT_EQ(-7, fumo_initialize_M88E1543_phy(&hw));
    EXPECT_EQ(3u, g_fakePhy.Writes().size());
    EXPECT_EQ(0u, g_fakePhy.Commits);

    // Only the fake and the operations are renewed; hw.phy.id keeps the M88E1543 ID set above.
    InstallFakePhy(hw);
    g_fakePhy.CommitStatus = -9;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(-9, fumo_initialize_M88E1543_phy(&hw));
    // All 16 writes were made, so the error comes from the commit and not from the script.
    EXPECT_EQ(kM88E1543.size(), g_fakePhy.Writes().size());
    EXPECT_EQ(0u, (SimClockNow() - start) / 1000000u) << "no settling after a failed commit";
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_initialize_M88E1543_phy: Error committing the PHY changes\n"));
}

TEST_F(FumoQ60PhyAccessTest, EmiRegistersAreReachedThroughTheAddressAndDataRegisters)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    InstallFakePhy(hw);
    // Stands for the value behind the data register, register 17 on page 0.
    g_fakePhy.At(0, 17) = 0xBEEF;
    uint16_t data = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_emi_reg(&hw, 0x0410, &data));
    EXPECT_EQ(0xBEEF, data);
    uint16_t value = 0x1234;
    // False selects a write. It goes through the same address register as the read, with 17 then
    // written instead of read.
    ASSERT_EQ(FUMO_SUCCESS, __fumo_access_emi_reg(&hw, 0x0411, &value, false));
    // Two entries for each access: the address write, then the read or write of the data.
    ASSERT_EQ(4u, g_fakePhy.Log.size());
    EXPECT_EQ(16u, g_fakePhy.Log[0].Register);
    EXPECT_EQ(0x0410, g_fakePhy.Log[0].Value);
    EXPECT_EQ('r', g_fakePhy.Log[1].Kind);
    EXPECT_EQ(17u, g_fakePhy.Log[1].Register);
    EXPECT_EQ(0x0411, g_fakePhy.At(0, 16));
    EXPECT_EQ(0x1234, g_fakePhy.At(0, 17));

    // The address write now fails. It adds one 'x' entry to the four already logged, and stopping
    // there keeps data at the wrong address from being used.
    g_fakePhy.FailRegister = 16;
    g_fakePhy.FailStatus = -7;
    EXPECT_EQ(-7, fumo_read_emi_reg(&hw, 0x0410, &data));
    ASSERT_EQ(5u, g_fakePhy.Log.size()) << "the data register is not reached";
    EXPECT_EQ('x', g_fakePhy.Log.back().Kind);
}

} // namespace
