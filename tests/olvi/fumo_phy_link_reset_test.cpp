// PHY resets, the configuration-done wait, the KYT 3 script, copper power,
// the ZBT link stall and each family's copper set-up.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_mac_type.h"
#include "fumo_phy_link.h"
#include "fumo_phy_link_fake.h"
#include "kepdebugcategories.h"

namespace {

using PhyLinkReset = PhyLinkFake;

constexpr uint32_t kCtrl = 0x0;

TEST_F(PhyLinkReset, SoftwareResetSetsTheResetBit)
{
    Reg(0) = 0x1140;
    ASSERT_EQ(fumo_phy_sw_reset_generic(&Hw()), 0);
    EXPECT_EQ(Reg(0), 0x9140);
    FailReads(0);
    EXPECT_EQ(fumo_phy_sw_reset_generic(&Hw()), FUMO_ERR_PHY);
    Hw().phy.ops.read_reg = nullptr;
    EXPECT_EQ(fumo_phy_sw_reset_generic(&Hw()), 0);
}

TEST_F(PhyLinkReset, HardwareResetPulsesThePhyResetBitAndRunsConfigurationDone)
{
    static int acquired = 0;
    static int released = 0;
    acquired = released = 0;
    Hw().phy.ops.acquire = [](fumo_hw *) -> int32_t {
        acquired++;
        return 0;
    };
    Hw().phy.ops.release = [](fumo_hw *) { released++; };
    Hw().phy.ops.get_cfg_done = fumo_get_cfg_done_generic;
    Hw().phy.reset_delay_us = 100;
    Model().Register(kCtrl) = 0x00000041;
    ASSERT_EQ(fumo_phy_hw_reset_generic(&Hw()), 0);
    std::vector<uint32_t> ctrl_writes;
    for (const auto &write : Model().Writes()) {
        if (write.first == kCtrl) {
            ctrl_writes.push_back(write.second);
        }
    }
    EXPECT_EQ(ctrl_writes, (std::vector<uint32_t>{0x80000041u, 0x00000041u}));
    EXPECT_EQ(acquired, 1);
    EXPECT_EQ(released, 1);
    // Reset delay, 150 us settle and the 10 ms configuration wait.
    EXPECT_EQ(ElapsedMicroseconds(), 100u + 150u + 10000u);
}

TEST_F(PhyLinkReset, ABlockedResetDoesNothing)
{
    Hw().phy.ops.check_reset_block = [](fumo_hw *) -> int32_t { return FUMO_BLK_PHY_RESET; };
    static int acquired = 0;
    acquired = 0;
    Hw().phy.ops.acquire = [](fumo_hw *) -> int32_t {
        acquired++;
        return 0;
    };
    EXPECT_EQ(fumo_phy_hw_reset_generic(&Hw()), 0);
    EXPECT_EQ(acquired, 0);
    EXPECT_TRUE(Model().Writes().empty());
    EXPECT_EQ(ElapsedMicroseconds(), 0u);
}

TEST_F(PhyLinkReset, AFailedAcquireIsReturnedWithoutReset)
{
    Hw().phy.ops.acquire = [](fumo_hw *) -> int32_t { return FUMO_ERR_SWFW_SYNC; };
    EXPECT_EQ(fumo_phy_hw_reset_generic(&Hw()), FUMO_ERR_SWFW_SYNC);
    EXPECT_TRUE(Model().Writes().empty());
}

TEST_F(PhyLinkReset, TheTwoAndAHalfGigabitMacPollsItsResetDone)
{
    Hw().mac.type = fumo_Q71;
    Model().Register(0x0E14) = 0;  // never done: every poll is used
    ASSERT_EQ(fumo_phy_hw_reset_generic(&Hw()), 0);
    size_t polls = 0;
    for (uint32_t read : Model().Reads()) {
        polls += read == 0x0E14 ? 1 : 0;
    }
    EXPECT_EQ(polls, 1u + 10000u);
}

TEST_F(PhyLinkReset, APreSiliconPhyGetsItsRegisterAfterTheResetAndKeepsTheResult)
{
    Hw().mac.pre_silicon = 1;
    Hw().phy.id = 0x01410C00;
    Hw().phy.ops.get_cfg_done = [](fumo_hw *) -> int32_t { return FUMO_ERR_RESET; };
    EXPECT_EQ(fumo_phy_hw_reset_generic(&Hw()), FUMO_ERR_RESET);
    EXPECT_EQ(WritesTo(24), std::vector<uint16_t>{0x4104});
}

TEST_F(PhyLinkReset, DspResetAndConfigurationDone)
{
    ASSERT_EQ(fumo_phy_reset_dsp_generic(&Hw()), 0);
    EXPECT_EQ(PhyWrites(), (std::vector<std::pair<uint32_t, uint16_t>>{{30, 0xC1}, {30, 0}}));
    Hw().phy.ops.write_reg = nullptr;
    EXPECT_EQ(fumo_phy_reset_dsp_generic(&Hw()), 0);
    const uint64_t start = ElapsedMicroseconds();
    EXPECT_EQ(fumo_get_cfg_done_generic(&Hw()), 0);
    EXPECT_EQ(ElapsedMicroseconds() - start, 10000u);
}

TEST_F(PhyLinkReset, Kyt3ScriptWritesEveryStepInOrderEvenAfterAFailure)
{
    FailWrites(0x2010);
    ASSERT_EQ(fumo_phy_init_script_kyt3(&Hw()), 0);
    ASSERT_EQ(PhyWrites().size(), 32u);
    EXPECT_EQ(PhyWrites().front(), (std::pair<uint32_t, uint16_t>{0x2F5B, 0x9018}));
    EXPECT_EQ(PhyWrites()[4], (std::pair<uint32_t, uint16_t>{0x2010, 0x10B0}));
    EXPECT_EQ(PhyWrites()[10], (std::pair<uint32_t, uint16_t>{0x0000, 0x0140}));
    EXPECT_EQ(PhyWrites()[20], (std::pair<uint32_t, uint16_t>{0x1F77, 0x1DEC}));
    EXPECT_EQ(PhyWrites().back(), (std::pair<uint32_t, uint16_t>{0x0000, 0x1340}));
}

TEST_F(PhyLinkReset, CopperPowerUpAndDown)
{
    Reg(0) = 0x1140;
    fumo_power_down_phy_copper(&Hw());
    EXPECT_EQ(Reg(0), 0x1940);
    EXPECT_EQ(ElapsedMicroseconds(), 1000u);
    fumo_power_up_phy_copper(&Hw());
    EXPECT_EQ(Reg(0), 0x1140);
    EXPECT_EQ(ElapsedMicroseconds(), 1300u);
}

TEST_F(PhyLinkReset, ZbtLinkStallKicksPage776Only)
{
    const struct {
        const char *Name;
        uint32_t Type;
        uint16_t Ctrl;
        uint16_t Status;
        bool Kick;
    } cases[] = {
        {"stalled", 9, 0x1140, 0x8C00, true},       {"stalled, other bits", 9, 0x1140, 0x8C15, true},
        {"loopback", 9, 0x5140, 0x8C00, false},     {"linked", 9, 0x1140, 0xCC00, false},
        {"other PHY type", 2, 0x1140, 0x8C00, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ClearLogs();
        const uint64_t start = ElapsedMicroseconds();
        Hw().phy.type = c.Type;
        Reg(0) = c.Ctrl;
        Reg(17) = c.Status;
        ASSERT_EQ(fumo_link_stall_workaround_zbt(&Hw()), 0);
        const uint32_t offset = (776u << 5) | 16u;
        if (c.Kick) {
            EXPECT_EQ(WritesTo(offset), (std::vector<uint16_t>{0x0404, 0x0400}));
            EXPECT_EQ(ElapsedMicroseconds() - start, 200000u);
        } else {
            EXPECT_TRUE(PhyWrites().empty());
        }
    }
}

TEST_F(PhyLinkReset, M88CopperSetUpCrossoverAndPolarity)
{
    const struct {
        uint8_t Mdix;
        uint8_t NoCorrection;
        uint16_t Reg16;
    } cases[] = {{0, 0, 0x0860}, {1, 0, 0x0800}, {2, 1, 0x0822}, {3, 0, 0x0840}};
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mdix));
        Hw().phy.type = 15;
        Hw().phy.mdix = c.Mdix;
        Hw().phy.disable_polarity_correction = c.NoCorrection;
        Reg(16) = 0x0062;
        ASSERT_EQ(fumo_copper_link_setup_m88(&Hw()), 0);
        EXPECT_EQ(Reg(16), c.Reg16);
    }
}

TEST_F(PhyLinkReset, M88CopperSetUpFamilyTuning)
{
    Hw().phy.type = 2;
    Hw().phy.revision = 3;
    Reg(20) = 0xFFFF;
    ASSERT_EQ(fumo_copper_link_setup_m88(&Hw()), 0);
    EXPECT_EQ(Reg(20), (0xFFFF & 0xF0FF) | 0x0170);

    Hw().phy.type = 9;
    Reg(20) = 0xFFFF;
    ASSERT_EQ(fumo_copper_link_setup_m88(&Hw()), 0);
    EXPECT_EQ(Reg(20), (0xFFFF & 0xFFE3) | 0x20);

    // The second-revision type 8 writes without carrier sense first, then its page 3.
    ClearLogs();
    Hw().phy.type = 8;
    Hw().phy.id = 0x01410CC0;
    Reg(16) = 0x0800;
    ASSERT_EQ(fumo_copper_link_setup_m88(&Hw()), 0);
    EXPECT_EQ(WritesTo(16), (std::vector<uint16_t>{0x0060, 0x0860}));
    EXPECT_EQ(WritesTo(29), std::vector<uint16_t>{3});
    EXPECT_EQ(WritesTo(30), std::vector<uint16_t>{0});

    ClearLogs();
    Hw().phy.reset_disable = 1;
    ASSERT_EQ(fumo_copper_link_setup_m88(&Hw()), 0);
    EXPECT_TRUE(PhyWrites().empty());
}

TEST_F(PhyLinkReset, M88CommitFailureIsReported)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    Hw().phy.ops.commit = [](fumo_hw *) -> int32_t { return FUMO_ERR_PHY; };
    EXPECT_EQ(fumo_copper_link_setup_m88(&Hw()), FUMO_ERR_PHY);
    EXPECT_EQ(fumo_copper_link_setup_m88_gen2(&Hw()), FUMO_ERR_PHY);
    EXPECT_NE(capture.Text().find("Error committing the PHY changes"), std::string::npos);
}

TEST_F(PhyLinkReset, M88SecondGenerationSetsDownshiftAndMasterSlave)
{
    Hw().phy.id = 0x01410DC0;
    Hw().phy.mdix = 2;
    Hw().phy.ms_type = 1;
    Reg(16) = 0x7060;
    ASSERT_EQ(fumo_copper_link_setup_m88_gen2(&Hw()), 0);
    EXPECT_EQ(Reg(16), 0x5820);
    EXPECT_EQ(Reg(9), 0x1800);
}

TEST_F(PhyLinkReset, KytCopperSetUpResetsTurnsLowPowerOffAndSetsCrossover)
{
    static int resets = 0;
    static int d0 = 0;
    resets = d0 = 0;
    Hw().phy.ops.reset = [](fumo_hw *) -> int32_t {
        resets++;
        return 0;
    };
    Hw().phy.ops.set_d0_lplu_state = [](fumo_hw *, bool active) -> int32_t {
        d0 += active ? 100 : 1;
        return 0;
    };
    Hw().phy.type = 3;
    Hw().phy.mdix = 2;
    Hw().mac.autoneg = 1;
    Hw().phy.autoneg_advertised = 0x20;
    Hw().phy.ms_type = 3;
    Reg(25) = 0x0004;
    Reg(18) = 0x1000;
    Reg(16) = 0x0080;
    Reg(9) = 0x1200;
    ASSERT_EQ(fumo_copper_link_setup_kyt(&Hw()), 0);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(d0, 1);
    EXPECT_EQ(Reg(25), 0);
    EXPECT_EQ(Reg(18), 0x2000);
    EXPECT_EQ(Reg(16) & 0x0080, 0);
    EXPECT_EQ(Reg(9), 0x0200);
    EXPECT_GE(ElapsedMicroseconds(), 100000u);

    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    Hw().phy.ops.reset = [](fumo_hw *) -> int32_t { return FUMO_ERR_PHY; };
    EXPECT_EQ(fumo_copper_link_setup_kyt(&Hw()), FUMO_ERR_PHY);
    EXPECT_NE(capture.Text().find("Error resetting the PHY."), std::string::npos);
}

TEST_F(PhyLinkReset, Q63CopperSetUp)
{
    const struct {
        uint32_t Type;
        uint8_t Mdix;
        uint16_t Reg22;
        uint16_t Reg18;
    } cases[] = {{11, 0, 0x0C00, 0x0400}, {12, 1, 0x0C00, 0x0000}, {10, 2, 0x8C00, 0x0200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        Reg(22) = 0;
        Reg(18) = 0x0600;
        Hw().phy.type = c.Type;
        Hw().phy.mdix = c.Mdix;
        ASSERT_EQ(fumo_copper_link_setup_Q63(&Hw()), 0);
        EXPECT_EQ(Reg(22), c.Reg22);
        EXPECT_EQ(Reg(18), c.Reg18);
    }
    ClearLogs();
    Hw().phy.reset_disable = 1;
    ASSERT_EQ(fumo_copper_link_setup_Q63(&Hw()), 0);
    EXPECT_TRUE(PhyWrites().empty());
}

}  // namespace
