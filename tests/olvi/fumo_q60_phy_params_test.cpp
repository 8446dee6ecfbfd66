// PHY parameters of the server family: the operations installed per media,
// SGMII and MAC type, the supported-PHY table with its extra steps, the PHY
// identification on each road, and the pre-silicon identity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_q60.h"
#include "fumo_q60_nvm.h"
#include "fumo_q60_phy.h"
#include "fumo_q60_phy_fakes.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

using namespace fumo_q60_test;

using FumoQ60PhyParamsTest = Q60VirtualClockTest;

// The three media values stand for the non-copper road through fumo_init_phy_params_Q60: it
// succeeds with type FUMO_PHY_TYPE_NONE, so a port without a PHY is not an error for the caller. A
// new model is built for each value, so operations or writes left by one pass cannot satisfy the
// checks of the next.
TEST_F(FumoQ60PhyParamsTest, MediaOtherThanCopperHasNoPhyButGetsTheI2cByteRoutines)
{
    const uint32_t media[] = {FUMO_MEDIA_TYPE_UNKNOWN, FUMO_MEDIA_TYPE_FIBER, FUMO_MEDIA_TYPE_INTERNAL_SERDES};
    for (uint32_t m : media) {
        SCOPED_TRACE(m);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = fumo_Q64;
        hw.phy.media_type = m;
        EXPECT_EQ(FUMO_SUCCESS, fumo_init_phy_params_Q60(&hw));
        EXPECT_EQ(FUMO_PHY_TYPE_NONE, hw.phy.type);
        EXPECT_EQ(fumo_read_i2c_byte_generic, hw.phy.ops.read_i2c_byte);
        EXPECT_EQ(fumo_write_i2c_byte_generic, hw.phy.ops.write_i2c_byte);
        // A null read_reg shows that the choice of register road by MAC type, checked in the next
        // test, is not reached for these media. The I2C byte routines are therefore installed
        // before that choice, and moving them behind the copper branch would break this test.
        EXPECT_EQ(nullptr, hw.phy.ops.read_reg);
        EXPECT_TRUE(model.Writes().empty());
    }
}

// Each row runs the whole initialisation and then compares function pointers. Two questions pick
// the register road: is SGMII active, and if so, is the PHY on external MDIO. SGMII without MDIO
// takes the I2C routines whatever the MAC type; the other rows take the routines of their MAC
// type.
TEST_F(FumoQ60PhyParamsTest, CopperGetsTheFamilyOperationsTheResetAndTheRegisterRoadOfItsMacType)
{
    using ReadReg = int32_t (*)(fumo_hw *, uint32_t, uint16_t *);
    using WriteReg = int32_t (*)(fumo_hw *, uint32_t, uint16_t);
    struct Case {
        const char *Name;
        uint32_t MacType;
        bool Sgmii;
        // Matters together with Sgmii. Q64 with SGMII and Mdio false gets
        // fumo_read_phy_reg_sgmii_Q60, while the same MAC with Mdio true gets
        // fumo_read_phy_reg_Q64, the routine it also has without SGMII.
        bool Mdio;
        ReadReg Read;
        WriteReg Write;
    };
    const Case cases[] = {
        {"Q60", fumo_Q60, false, false, fumo_read_phy_reg_kyt, fumo_write_phy_reg_kyt},
        {"Q61", fumo_Q61, false, false, fumo_read_phy_reg_kyt, fumo_write_phy_reg_kyt},
        {"Q64", fumo_Q64, false, false, fumo_read_phy_reg_Q64, fumo_write_phy_reg_Q64},
        {"Q73", fumo_Q73, false, false, fumo_read_phy_reg_Q64, fumo_write_phy_reg_Q64},
        {"Q74", fumo_Q74, false, false, fumo_read_phy_reg_Q64, fumo_write_phy_reg_Q64},
        {"Q70", fumo_Q70, false, false, fumo_read_phy_reg_q79, fumo_write_phy_reg_q79},
        {"Q70 without flash", fumo_Q70_flashless, false, false, fumo_read_phy_reg_q79, fumo_write_phy_reg_q79},
        {"Q64 SGMII over I2C", fumo_Q64, true, false, fumo_read_phy_reg_sgmii_Q60, fumo_write_phy_reg_sgmii_Q60},
        {"Q61 SGMII over I2C", fumo_Q61, true, false, fumo_read_phy_reg_sgmii_Q60, fumo_write_phy_reg_sgmii_Q60},
        {"Q64 SGMII over MDIO", fumo_Q64, true, true, fumo_read_phy_reg_Q64, fumo_write_phy_reg_Q64},
        {"Q60 SGMII over MDIO", fumo_Q60, true, true, fumo_read_phy_reg_kyt, fumo_write_phy_reg_kyt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = c.MacType;
        hw.phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        hw.dev_spec._Q60.sgmii_active = c.Sgmii ? 1 : 0;
        // The identification inside the initialisation goes through the PHY semaphore, so the
        // semaphore is freed first, before the call.
        FreeSwFwSync(hw);
        // Q60 and Q61 keep the external-MDIO flag in MDIC, the other types in MDICNFG. The
        // conditional yields a reference, so the assignment lands in the register that the row's
        // MAC type consults. Setting the wrong one would leave an MDIO row looking like an I2C
        // row.
        model.Register(c.MacType == fumo_Q60 || c.MacType == fumo_Q61 ? kMdic : kMdicnfg) = c.Mdio ? kExternalMdio : 0;
        // The start value is the opposite of what is expected for the I2C enable bit: SGMII rows
        // start without it and must gain it, the others start with it and must lose it. Code that
        // left CTRL_EXT alone would fail in both groups.
        model.Register(kCtrlExt) = c.Sgmii ? kSgmiiMode : kI2cEnable;
        // The identification decides the result; the operations are in place before it.
        (void)fumo_init_phy_params_Q60(&hw);
        const fumo_phy_ops &ops = hw.phy.ops;
        EXPECT_EQ(100u, hw.phy.reset_delay_us);
        EXPECT_EQ(0x2Fu, hw.phy.autoneg_mask);
        EXPECT_EQ(fumo_power_up_phy_copper, ops.power_up);
        EXPECT_EQ(fumo_power_down_phy_copper_base, ops.power_down);
        EXPECT_EQ(fumo_acquire_phy_base, ops.acquire);
        EXPECT_EQ(fumo_release_phy_base, ops.release);
        EXPECT_EQ(fumo_check_reset_block_generic, ops.check_reset_block);
        EXPECT_EQ(fumo_phy_sw_reset_generic, ops.commit);
        EXPECT_EQ(fumo_get_cfg_done_Q60, ops.get_cfg_done);
        EXPECT_EQ(fumo_read_i2c_byte_generic, ops.read_i2c_byte);
        // The reset routine and the I2C enable bit follow SGMII alone, not the register road. The
        // two rows with SGMII over MDIO also expect the SGMII reset and the enabled I2C interface,
        // although their PHY registers are reached by the MDIO routines.
        if (c.Sgmii) {
            EXPECT_EQ(fumo_phy_hw_reset_sgmii_Q60, ops.reset);
            EXPECT_EQ(kI2cEnable, model.Register(kCtrlExt) & kI2cEnable);
        } else {
            EXPECT_EQ(fumo_phy_hw_reset_generic, ops.reset);
            EXPECT_EQ(0u, model.Register(kCtrlExt) & kI2cEnable);
        }
        EXPECT_EQ(c.Read, ops.read_reg);
        EXPECT_EQ(c.Write, ops.write_reg);
    }
}

// The pre-silicon flag replaces two things the ordinary copper road depends on: the semaphore pair
// becomes null functions, and the PHY id is a constant. That is why this test frees no semaphore
// and attaches no PHY bus, yet requires success.
TEST_F(FumoQ60PhyParamsTest, APreSiliconDeviceHasNoPhySemaphoreAndTheInternalPhyWithoutReadingIt)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    hw.mac.type = fumo_Q64;
    hw.mac.pre_silicon = 1;
    hw.phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_phy_params_Q60(&hw));
    EXPECT_EQ(fumo_null_ops_generic, hw.phy.ops.acquire);
    EXPECT_EQ(fumo_null_phy_generic, hw.phy.ops.release);
    EXPECT_EQ(FUMO_Q60_PHY_ID_Q64_INTERNAL, hw.phy.id);
    // Type 13 is what the supported-PHY table gives for FUMO_Q60_PHY_ID_Q64_INTERNAL. With the
    // polarity check it shows that the preset id still passes through that table, so a change to
    // the internal PHY's row also reaches pre-silicon devices.
    EXPECT_EQ(13u, hw.phy.type);
    EXPECT_EQ(fumo_check_polarity_Q63, hw.phy.ops.check_polarity);
}

// Exercises the table step by itself: the id is placed in hw.phy.id by hand and
// fumo_install_phy_ops_by_id_Q60 is called without identification. A row states the complete set
// of operations expected, so it also catches an operation installed by mistake.
TEST_F(FumoQ60PhyParamsTest, EachSupportedPhyGetsItsTypeAndOperations)
{
    using Op = int32_t (*)(fumo_hw *);
    using Lplu = int32_t (*)(fumo_hw *, bool);
    struct Case {
        const char *Name;
        uint32_t Id;
        uint32_t Type;
        Op Polarity;
        Op Info;
        Op Cable;
        Lplu D0;
        Lplu D3;
        Op Force;
    };
    // Operations that a row keeps carry this marker.
    const Op keep = fumo_null_ops_generic;
    // The marker for the two low-power link operations, which have a different signature from Op
    // and so need their own null function.
    const Lplu keepLplu = fumo_null_lplu_state;
    // The m88 rows are not uniform. CD0 keeps the generic cable length and forced-speed operations
    // where CC0, DC0 and DF0 get m88 ones, and the internal m88 has type 15 and the Q64 low-power
    // functions where the external ones have type 2 and keep theirs.
    const Case cases[] = {
        {"m88 internal", FUMO_Q60_PHY_ID_M88_INTERNAL, 15, fumo_check_polarity_m88, fumo_get_phy_info_m88,
         fumo_get_cable_length_m88_gen2, fumo_set_d0_lplu_state_Q64, fumo_set_d3_lplu_state_Q64, fumo_phy_force_speed_duplex_m88},
        {"m88 CC0", FUMO_Q60_PHY_ID_M88_CC0, 2, fumo_check_polarity_m88, fumo_get_phy_info_m88,
         fumo_get_cable_length_m88_gen2, keepLplu, keepLplu, fumo_phy_force_speed_duplex_m88},
        {"m88 CD0", FUMO_Q60_PHY_ID_M88_CD0, 2, fumo_check_polarity_m88, fumo_get_phy_info_m88, keep, keepLplu, keepLplu, keep},
        {"m88 DC0", FUMO_Q60_PHY_ID_M88_DC0, 2, fumo_check_polarity_m88, fumo_get_phy_info_m88,
         fumo_get_cable_length_m88_gen2, keepLplu, keepLplu, fumo_phy_force_speed_duplex_m88},
        {"m88 DF0", FUMO_Q60_PHY_ID_M88_DF0, 2, fumo_check_polarity_m88, fumo_get_phy_info_m88,
         fumo_get_cable_length_m88_gen2, keepLplu, keepLplu, fumo_phy_force_speed_duplex_m88},
        {"internal PHY", FUMO_Q60_PHY_ID_Q64_INTERNAL, 13, fumo_check_polarity_Q63, fumo_get_phy_info_Q63,
         fumo_get_cable_length_Q63, fumo_set_d0_lplu_state_Q64, fumo_set_d3_lplu_state_Q64, fumo_phy_force_speed_duplex_Q63},
        {"internal PHY 2", FUMO_Q60_PHY_ID_Q64_INTERNAL_2, 13, fumo_check_polarity_Q63, fumo_get_phy_info_Q63,
         fumo_get_cable_length_Q63, fumo_set_d0_lplu_state_Q64, fumo_set_d3_lplu_state_Q64, fumo_phy_force_speed_duplex_Q63},
        {"kyt", FUMO_Q60_PHY_ID_KYT, 6, fumo_check_polarity_kyt, fumo_get_phy_info_kyt, fumo_get_cable_length_kyt_2,
         fumo_set_d0_lplu_state_Q60, fumo_set_d3_lplu_state_generic, fumo_phy_force_speed_duplex_kyt},
        {"kyt 2", FUMO_Q60_PHY_ID_KYT_2, 6, fumo_check_polarity_kyt, fumo_get_phy_info_kyt, fumo_get_cable_length_kyt_2,
         fumo_set_d0_lplu_state_Q60, fumo_set_d3_lplu_state_generic, fumo_phy_force_speed_duplex_kyt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        // Fills the operations with the null functions first. Without this step a row that expects
        // a kept operation would have nothing to compare with, since the markers are exactly what
        // this call installs.
        fumo_init_phy_ops_generic(&hw);
        hw.phy.id = c.Id;
        ASSERT_EQ(FUMO_SUCCESS, fumo_install_phy_ops_by_id_Q60(&hw));
        const fumo_phy_ops &ops = hw.phy.ops;
        EXPECT_EQ(c.Type, hw.phy.type);
        EXPECT_EQ(c.Polarity, ops.check_polarity);
        EXPECT_EQ(c.Info, ops.get_info);
        EXPECT_EQ(c.Cable, ops.get_cable_length);
        EXPECT_EQ(c.D0, ops.set_d0_lplu_state);
        EXPECT_EQ(c.D3, ops.set_d3_lplu_state);
        EXPECT_EQ(c.Force, ops.force_speed_duplex);
        // The id alone decides for these PHYs: no MAC register is written while the operations are
        // chosen. The media-swap PHY is tested apart because its row does talk to the PHY.
        EXPECT_TRUE(model.Writes().empty());
    }
}

// The refusal has to come before anything is stored. A caller that gets FUMO_ERR_PHY still finds
// the type it had and the null operations, not a mixture of two PHYs.
TEST_F(FumoQ60PhyParamsTest, AnUnsupportedPhyIsRefusedAndKeepsItsOperations)
{
    // The values cover an absent id (0), two near the 0x0141 vendor and one with nearly every bit
    // set. 0x01410DD1 has a nonzero low nibble, the place where identification finds the revision,
    // so the table expects an id from which the revision has already been removed.
    const uint32_t ids[] = {0, 0x01410C10, 0x01410DD1, 0xFFFFFFF0};
    for (uint32_t id : ids) {
        SCOPED_TRACE(OlviHex(id));
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        fumo_init_phy_ops_generic(&hw);
        hw.phy.id = id;
        hw.phy.type = 0;
        EXPECT_EQ(FUMO_ERR_PHY, fumo_install_phy_ops_by_id_Q60(&hw));
        EXPECT_EQ(0u, hw.phy.type);
        EXPECT_EQ(fumo_null_ops_generic, hw.phy.ops.check_polarity);
    }
}

// One supported PHY needs a look at its own registers before the link check can be chosen. The
// installer selects page 2, reads register 16 and replaces the MAC's check_for_link when the mode
// field holds 2 or 3; the other modes tried here leave it.
TEST_F(FumoQ60PhyParamsTest, TheMediaSwapPhyChecksItsLinkOnBothMediaOnlyInTheSwappingModes)
{
    struct Case {
        uint16_t Mode;  // page 2 register 16 bits 9-7
        bool Swap;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {7, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Mode);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        InstallFakePhy(hw);
        // Installed by hand because the table step replaces this pointer but does not set a
        // default. For modes 0, 1, 4 and 7 the check that it is unchanged needs a known starting
        // value.
        hw.mac.ops.check_for_link = fumo_check_for_link_Q60;
        hw.phy.id = FUMO_Q60_PHY_ID_M88_SWAP;
        // 0x0C01 sets bits 11, 10 and 0, all outside the mode field, so the probe must mask as
        // well as shift. Mode 2 gives 0x0D01: shifted right by 7 that is 26, and only the mask of
        // three bits brings it back to 2.
        g_fakePhy.At(2, 16) = static_cast<uint16_t>((c.Mode << 7) | 0x0C01);
        ASSERT_EQ(FUMO_SUCCESS, fumo_install_phy_ops_by_id_Q60(&hw));
        EXPECT_EQ(2u, hw.phy.type);
        EXPECT_EQ(c.Swap ? fumo_check_for_link_media_swap : fumo_check_for_link_Q60, hw.mac.ops.check_for_link);
        // Later code that reads a paged register of this PHY has to select its page itself, since
        // the installer does not go back to the page that was selected before.
        EXPECT_EQ(2u, g_fakePhy.Page) << "the page is left at 2";
        // Exactly two accesses are allowed, in this order. Register 22 selects the page, so
        // reading register 16 before that write would return the register of whatever page was
        // selected last.
        ASSERT_EQ(2u, g_fakePhy.Log.size());
        EXPECT_EQ('w', g_fakePhy.Log[0].Kind);
        EXPECT_EQ(22u, g_fakePhy.Log[0].Register);
        EXPECT_EQ('r', g_fakePhy.Log[1].Kind);
        EXPECT_EQ(16u, g_fakePhy.Log[1].Register);
    }
}

// The probe can fail at the page write (22) or at the mode read (16). In both cases the status of
// the failing access is handed back unchanged and the link check stays as it was.
TEST_F(FumoQ60PhyParamsTest, AFailingMediaSwapProbeIsReturned)
{
    const uint32_t failing[] = {22, 16};
    for (uint32_t reg : failing) {
        SCOPED_TRACE(reg);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        InstallFakePhy(hw);
        hw.mac.ops.check_for_link = fumo_check_for_link_Q60;
        hw.phy.id = FUMO_Q60_PHY_ID_M88_SWAP;
        // Mode 2, one that would swap. If a failure were ignored and the value used anyway,
        // check_for_link would change, so the last check would notice it.
        g_fakePhy.At(2, 16) = 2u << 7;
        g_fakePhy.FailRegister = reg;
        g_fakePhy.FailStatus = -7;
        EXPECT_EQ(-7, fumo_install_phy_ops_by_id_Q60(&hw));
        EXPECT_EQ(fumo_check_for_link_Q60, hw.mac.ops.check_for_link);
    }
}

// ---- Identification -------------------------------------------------------------------

TEST_F(FumoQ60PhyParamsTest, WithoutSgmiiThePhyIsReadAtAddressOne)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    hw.mac.type = fumo_Q64;
    // Starts at an address other than 1, so the check passes only if the identification really
    // sets it. The status is dropped because no PHY is set up here and the address alone matters.
    hw.phy.addr = 5;
    (void)fumo_get_phy_id_Q60(&hw);
    EXPECT_EQ(1u, hw.phy.addr);
}

// With the external-MDIO flag set the address is taken from the register itself, so there is no
// scan. The rows fix which MAC types look in MDIC and which in MDICNFG.
TEST_F(FumoQ60PhyParamsTest, AnSgmiiPhyOnMdioIsAtTheAddressOfTheMdioRegisterOfTheMacType)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Register;
    };
    const Case cases[] = {
        {"Q60 by MDIC", fumo_Q60, kMdic},
        {"Q61 by MDIC", fumo_Q61, kMdic},
        {"Q64 by MDICNFG", fumo_Q64, kMdicnfg},
        {"Q74 by MDICNFG", fumo_Q74, kMdicnfg},
        {"Q70 by MDICNFG", fumo_Q70, kMdicnfg},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = c.MacType;
        hw.dev_spec._Q60.sgmii_active = 1;
        // The address sits at bit 21: 6 << 21 is 0x00C00000. The flag above it and the 0x1234
        // below it are there to show that neighbouring bits do not leak into the address, which
        // must come out as 6.
        model.Register(c.Register) = kExternalMdio | (6u << 21) | 0x1234;
        (void)fumo_get_phy_id_Q60(&hw);
        EXPECT_EQ(6u, hw.phy.addr);
    }
}

// Without external MDIO the address has to be searched for over I2C. The empty search must still
// put CTRL_EXT back, as it changes that register to power the module; an early return on failure
// would leave the port altered.
TEST_F(FumoQ60PhyParamsTest, TheSgmiiScanThatFindsNoPhyGivesAddressZeroAndRestoresCtrlExt)
{
    OlviRegisterModel model;
    Q60PhyBus bus(model);
    fumo_hw &hw = model.Hw();
    hw.mac.type = fumo_Q64;
    hw.dev_spec._Q60.sgmii_active = 1;
    // Set by hand because fumo_get_phy_id_Q60 is called directly. In normal use
    // fumo_init_phy_params_Q60 installs this routine before it identifies the PHY.
    hw.phy.ops.read_reg = fumo_read_phy_reg_sgmii_Q60;
    // kSdp3Data is set so that clearing it can be seen, and the other two bits show that the scan
    // changes nothing else in the register.
    const uint32_t before = kSgmiiMode | kSdp3Data | kI2cEnable;
    model.Register(kCtrlExt) = before;
    // Nothing answers at addresses 1 to 7.
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_ERR_PHY, fumo_get_phy_id_Q60(&hw));
    // The virtual clock counts nanoseconds, so 300 * 1000000 is 300 ms. The lower bound leaves
    // room for further time spent on the seven addresses.
    EXPECT_GE(SimClockNow() - start, 300u * 1000000u) << "the PHY settles 300 ms first";
    // Address 0 lies outside the scanned range of 1 to 7 and so marks that no PHY was found.
    EXPECT_EQ(0u, hw.phy.addr);
    EXPECT_EQ(before, model.Register(kCtrlExt));
    const std::string text = debug.Text();
    for (uint32_t address = 1; address <= 7; address++) {
        const std::string line = "fumo_get_phy_id_Q60: PHY address " + std::to_string(address) + " was unreadable\n";
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    }
    std::vector<uint32_t> ctrlExt;
    for (const auto &write : model.Writes()) {
        if (write.first == kCtrlExt) {
            ctrlExt.push_back(write.second);
        }
    }
    // Two writes: the first clears kSdp3Data, the second restores the register. The final value of
    // CTRL_EXT was checked above, so it is enough to count the writes and compare the first.
    ASSERT_EQ(2u, ctrlExt.size());
    EXPECT_EQ(before & ~kSdp3Data, ctrlExt[0]) << "the laser on for the scan";
}

// The three kinds of answer met by the scan are told apart by the log: no answer at 1, a foreign
// vendor at 2, the wanted vendor at 4. Neither an unreadable address nor another vendor ends the
// search.
TEST_F(FumoQ60PhyParamsTest, TheSgmiiScanStopsAtTheFirstAddressWithTheM88Vendor)
{
    SKIP_UNLESS_PHY_ROAD();
    OlviRegisterModel model;
    Q60PhyBus bus(model);
    fumo_hw &hw = model.Hw();
    hw.mac.type = fumo_Q61;
    hw.dev_spec._Q60.sgmii_active = 1;
    hw.phy.ops.read_reg = fumo_read_phy_reg_sgmii_Q60;
    // Another vendor at 2, the m88 PHY at 4 and at 6.
    bus.PhyRegisters[{2, 2}] = 0x0022;
    // The key is the PHY address followed by the register number. Register 2 carries the vendor
    // part that the scan compares, and 0x0141 is the value it stops at.
    bus.PhyRegisters[{4, 2}] = 0x0141;
    // Registers 2 and 3 join to 0x01410DD3. The low four bits become revision 3 and are removed
    // from the id before it is compared with the known PHYs.
    bus.PhyRegisters[{4, 3}] = 0x0DD3;
    bus.PhyRegisters[{6, 2}] = 0x0141;
    model.Register(kCtrlExt) = kSgmiiMode;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    ASSERT_EQ(FUMO_SUCCESS, fumo_get_phy_id_Q60(&hw));
    EXPECT_EQ(4u, hw.phy.addr);
    EXPECT_EQ(FUMO_Q60_PHY_ID_M88E1512, hw.phy.id);
    EXPECT_EQ(3u, hw.phy.revision);
    EXPECT_EQ(kSgmiiMode, model.Register(kCtrlExt));
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_get_phy_id_Q60: PHY address 1 was unreadable\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_get_phy_id_Q60: Vendor ID 0x00000022 read at address 2\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_get_phy_id_Q60: Vendor ID 0x00000141 read at address 4\n"));
    // Address 6 answers with the same vendor, so a scan that went on would log it, and one that
    // kept the last match would report 6 instead of 4.
    EXPECT_EQ(std::string::npos, text.find("at address 6")) << "the scan stopped at 4";
}

// Covers the complete copper road in one call: the register routines go in, the id is read at
// address 1 through them, and the table turns the id into a type. The earlier tests check these
// steps one by one.
TEST_F(FumoQ60PhyParamsTest, ACopperPortIsIdentifiedAndGetsItsPhyOperations)
{
    SKIP_UNLESS_PHY_ROAD();
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint16_t Id2;
        uint16_t Id3;
        int32_t Expected;
        uint32_t Type;
    };
    // The first row adds revision 1 to the id, so it succeeds only if the revision is masked off
    // before the table lookup. The last row joins to 0x12345670, which the table does not hold:
    // the result is FUMO_ERR_PHY and the type stays 0, though the PHY did answer.
    const Case cases[] = {
        {"Q64 internal PHY", fumo_Q64, FUMO_Q60_PHY_ID_Q64_INTERNAL >> 16, (FUMO_Q60_PHY_ID_Q64_INTERNAL & 0xFFF0) | 1,
         FUMO_SUCCESS, 13},
        {"Q60 kyt PHY", fumo_Q60, FUMO_Q60_PHY_ID_KYT >> 16, FUMO_Q60_PHY_ID_KYT & 0xFFF0, FUMO_SUCCESS, 6},
        {"an unknown PHY", fumo_Q73, 0x1234, 0x5670, FUMO_ERR_PHY, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        Q60PhyBus bus(model);
        fumo_hw &hw = model.Hw();
        hw.mac.type = c.MacType;
        hw.phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        // The PHY semaphore is free and the PHY answers at address 1.
        FreeSwFwSync(hw);
        bus.PhyRegisters[{1, 2}] = c.Id2;
        bus.PhyRegisters[{1, 3}] = c.Id3;
        EXPECT_EQ(c.Expected, fumo_init_phy_params_Q60(&hw));
        EXPECT_EQ(1u, hw.phy.addr);
        EXPECT_EQ(c.Type, hw.phy.type);
    }
}

} // namespace
