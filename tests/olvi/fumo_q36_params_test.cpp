// The Q36 generation's initializers: the table rows of MAC types 13-17,
// the media and operations the MAC part chooses by device ID and MAC type,
// the SMBI clean-up of the first and the second port, and the PHY part
// with its identification.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_manage.h"
#include "fumo_phy.h"
#include "fumo_q36.h"
#include "fumo_q36_chip_model.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"

using namespace fumo_q36_test;

namespace {

class FumoQ36ParamsTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

void SetUpMac(FumoQ36Chip &chip, uint16_t DeviceId)
{
    fumo_hw &hw = chip.Hw();
    hw.device_id = DeviceId;
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, false));
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_mac_params(&hw));
}

TEST_F(FumoQ36ParamsTest, EveryMacTypeOfTheGenerationGetsTheInitializers)
{
    for (uint32_t type = fumo_Q36; type <= fumo_Q39_sibling; type++) {
        SCOPED_TRACE("MAC type " + std::to_string(type));
        FumoQ36Chip chip(type);
        chip.Hw().device_id = OlviDeviceIdOfMacType(type);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&chip.Hw(), false));
        EXPECT_EQ(type, chip.Hw().mac.type);
        EXPECT_EQ(fumo_init_mac_params_Q36, chip.Hw().mac.ops.init_mac_params);
        EXPECT_EQ(fumo_init_nvm_params_Q36, chip.Hw().nvm.ops.init_nvm_params);
        EXPECT_EQ(fumo_init_phy_params_Q36, chip.Hw().phy.ops.init_phy_params);
    }
}

TEST_F(FumoQ36ParamsTest, MediaAndLinkOperationsFollowTheDeviceId)
{
    struct Case {
        uint16_t DeviceId;
        uint32_t Media;
        int32_t (*CheckForLink)(fumo_hw *);
        int32_t (*SetupInterface)(fumo_hw *);
        bool Fpga;
    };
    const Case cases[] = {
        {0x1DC6, FUMO_MEDIA_TYPE_INTERNAL_SERDES, fumo_check_for_serdes_link_Q36, fumo_setup_fiber_serdes_link_Q36,
         false},
        {0x1DD3, FUMO_MEDIA_TYPE_INTERNAL_SERDES, fumo_check_for_serdes_link_Q36, fumo_setup_fiber_serdes_link_Q36,
         false},
        {0x1DC2, FUMO_MEDIA_TYPE_FIBER, fumo_check_for_fiber_link_generic, fumo_setup_fiber_serdes_link_Q36, false},
        {0x1DD1, FUMO_MEDIA_TYPE_FIBER, fumo_check_for_fiber_link_generic, fumo_setup_fiber_serdes_link_Q36, false},
        {0x1DC0, FUMO_MEDIA_TYPE_COPPER, fumo_check_for_copper_link_generic, fumo_setup_copper_link_Q36, false},
        {0x1DE0, FUMO_MEDIA_TYPE_COPPER, fumo_check_for_copper_link_generic, fumo_setup_copper_link_Q36, false},
        {FUMO_DEV_ID_Q39_FPGA, FUMO_MEDIA_TYPE_COPPER, fumo_check_for_copper_link_generic, fumo_setup_copper_link_Q36,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(OlviHex(c.DeviceId));
        FumoQ36Chip chip(fumo_undefined);
        SetUpMac(chip, c.DeviceId);
        const fumo_hw &hw = chip.Hw();
        EXPECT_EQ(c.Media, hw.phy.media_type);
        EXPECT_EQ(c.CheckForLink, hw.mac.ops.check_for_link);
        EXPECT_EQ(c.SetupInterface, hw.mac.ops.setup_physical_interface);
        EXPECT_EQ(c.Fpga, hw.mac.pre_silicon != 0);
        EXPECT_EQ(128u, hw.mac.mta_reg_count);
        EXPECT_EQ(15u, hw.mac.rar_entry_count);
        EXPECT_EQ(1u, hw.mac.asf_firmware_present);
        EXPECT_EQ(fumo_reset_hw_Q36, hw.mac.ops.reset_hw);
        EXPECT_EQ(fumo_clear_vfta_Q36, hw.mac.ops.clear_vfta);
    }
}

TEST_F(FumoQ36ParamsTest, OperationsByMacType)
{
    struct Case {
        uint32_t MacType;
        void (*SetLanId)(fumo_hw *);
        bool (*CheckMngMode)(fumo_hw *);
        int32_t (*LedOn)(fumo_hw *);
        bool HasFwsm;
    };
    const Case cases[] = {
        {fumo_Q36, fumo_set_lan_id_from_status, fumo_check_mng_mode_generic, fumo_led_on_generic, true},
        {fumo_Q36_sibling, fumo_set_lan_id_from_status, fumo_check_mng_mode_generic, fumo_led_on_generic, true},
        {fumo_Q38, fumo_set_lan_id_single, fumo_check_mng_mode_generic, fumo_led_on_generic, true},
        {fumo_Q39, fumo_set_lan_id_single, fumo_check_mng_mode_Q39, fumo_led_on_Q39, false},
        {fumo_Q39_sibling, fumo_set_lan_id_single, fumo_check_mng_mode_Q39, fumo_led_on_Q39, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("MAC type " + std::to_string(c.MacType));
        FumoQ36Chip chip(c.MacType);
        SetUpMac(chip, OlviDeviceIdOfMacType(c.MacType));
        const fumo_hw &hw = chip.Hw();
        EXPECT_EQ(c.SetLanId, hw.mac.ops.set_lan_id);
        EXPECT_EQ(c.CheckMngMode, hw.mac.ops.check_mng_mode);
        EXPECT_EQ(c.LedOn, hw.mac.ops.led_on);
        EXPECT_EQ(c.HasFwsm, hw.mac.has_fwsm != 0);
        EXPECT_NE(fumo_blink_led_generic == hw.mac.ops.blink_led, c.MacType >= fumo_Q39);
    }
    for (uint32_t fwsm : {0x0u, 0x2u, 0x8u, 0x1u}) {
        SCOPED_TRACE("FWSM " + OlviHex(fwsm));
        FumoQ36Chip chip(fumo_Q38);
        chip.Register(kFwsm) = fwsm;
        SetUpMac(chip, 0x1DE0);
        EXPECT_EQ((fwsm & 0xE) != 0, chip.Hw().mac.arc_subsystem_valid != 0);
    }
}

TEST_F(FumoQ36ParamsTest, SmbiCleanUpRunsOnceForAQ36CardAndAlwaysOnNewerTypes)
{
    struct Case {
        const char *Name;
        uint16_t DeviceId;
        uint32_t Mark;
        bool Cleared;
        bool MarkWritten;
    };
    const Case cases[] = {
        {"Q36 first port", 0x1DC0, 0x0, true, true},
        {"Q36 second port", 0x1DC1, 0x2, false, false},
        {"Q36 sibling first port", 0x1DD0, 0x0, true, true},
        {"Q38", 0x1DE0, 0x2, true, false},
        {"Q39", 0x1DF0, 0x0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ36Chip chip(fumo_undefined);
        chip.Register(kSwsm) = kSmbi | 0x100;
        chip.Register(kFirstPortMark) = c.Mark;
        chip.Hw().dev_spec._Q36.smbi_timeout_count = 2;
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        SetUpMac(chip, c.DeviceId);
        EXPECT_EQ(c.Cleared ? 0x100u : (kSmbi | 0x100u), chip.Register(kSwsm));
        EXPECT_EQ(c.MarkWritten, chip.CountWrites(kFirstPortMark) == 1);
        EXPECT_EQ(c.Mark | (c.MarkWritten ? 0x2u : 0u), chip.Register(kFirstPortMark));
        EXPECT_EQ(c.Cleared, capture.Text().find("Please update your Q36 Bootagent\n") != std::string::npos);
        EXPECT_EQ(0u, chip.Hw().dev_spec._Q36.smbi_timeout_count);
    }
}

TEST_F(FumoQ36ParamsTest, PhyPartByMacTypeWithItsIdentification)
{
    struct Case {
        const char *Name;
        uint16_t DeviceId;
        uint32_t PhyId;
        int32_t Status;
        uint32_t PhyType;
        int32_t (*ReadReg)(fumo_hw *, uint32_t, uint16_t *);
        int32_t (*Acquire)(fumo_hw *);
    };
    const Case cases[] = {
        {"Q36 KYT, not read", 0x1DC0, 0, FUMO_SUCCESS, FUMO_PHY_TYPE_KYT2, fumo_read_phy_reg_kyt,
         fumo_get_hw_semaphore_Q36},
        {"Q38 m88", 0x1DE0, FUMO_PHY_ID_M88_0CC0, FUMO_SUCCESS, FUMO_PHY_TYPE_M88, fumo_read_phy_reg_m88,
         fumo_get_hw_semaphore_Q36},
        {"Q38 wrong PHY", 0x1DE0, FUMO_PHY_ID_M88_0C20, FUMO_ERR_PHY, FUMO_PHY_TYPE_M88, fumo_read_phy_reg_m88,
         fumo_get_hw_semaphore_Q36},
        {"Q39 Strevan A", 0x1DF0, FUMO_PHY_ID_STV_A, FUMO_SUCCESS, FUMO_PHY_TYPE_STV, fumo_read_phy_reg_stv2,
         fumo_get_hw_semaphore_Q39},
        {"Q39 sibling Strevan B", 0x1E00, FUMO_PHY_ID_STV_B, FUMO_SUCCESS, FUMO_PHY_TYPE_STV, fumo_read_phy_reg_stv2,
         fumo_get_hw_semaphore_Q39},
        {"Q39 FPGA", FUMO_DEV_ID_Q39_FPGA, FUMO_PHY_ID_STV_A, FUMO_SUCCESS, FUMO_PHY_TYPE_M88, fumo_read_phy_reg_m88,
         fumo_get_hw_semaphore_Q39},
        {"Q39 KYT id", 0x1DF0, FUMO_PHY_ID_KYT2, FUMO_ERR_PHY, FUMO_PHY_TYPE_STV, fumo_read_phy_reg_stv2,
         fumo_get_hw_semaphore_Q39},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ36Chip chip(fumo_undefined);
        chip.Phy(2) = static_cast<uint16_t>(c.PhyId >> 16);
        chip.Phy(3) = static_cast<uint16_t>(c.PhyId | 0x3);
        SetUpMac(chip, c.DeviceId);
        chip.ClearLog();
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        fumo_hw &hw = chip.Hw();
        EXPECT_EQ(c.Status, fumo_init_phy_params_Q36(&hw));
        EXPECT_EQ(c.PhyType, hw.phy.type);
        EXPECT_EQ(c.ReadReg, hw.phy.ops.read_reg);
        EXPECT_EQ(c.Acquire, hw.phy.ops.acquire);
        EXPECT_EQ(1u, hw.phy.addr);
        EXPECT_EQ(0x2Fu, hw.phy.autoneg_mask);
        if (c.PhyType == FUMO_PHY_TYPE_KYT2) {
            EXPECT_EQ(FUMO_PHY_ID_KYT2, hw.phy.id);
            EXPECT_EQ(0u, chip.CountWrites(kMdic));
        } else {
            EXPECT_EQ(c.PhyId, hw.phy.id);
        }
        if (c.Status != FUMO_SUCCESS) {
            char line[80];
            std::snprintf(line, sizeof line, "fumo_init_phy_params_Q36: PHY ID unknown: type = 0x%08x\n", c.PhyId);
            EXPECT_NE(std::string::npos, capture.Text().find(line));
        }
        const bool q39 = hw.mac.type >= fumo_Q39;
        EXPECT_EQ(q39, capture.Text().find("Shared code requesting mutex init, we ignore\n") != std::string::npos);
        if (q39 && c.Status == FUMO_SUCCESS && c.PhyType == FUMO_PHY_TYPE_STV) {
            EXPECT_EQ(3u, hw.phy.revision);
        }
    }
}

TEST_F(FumoQ36ParamsTest, NonCopperBoardsHaveNoPhy)
{
    for (uint16_t id : {uint16_t{0x1DC6}, uint16_t{0x1DC2}}) {
        SCOPED_TRACE(OlviHex(id));
        FumoQ36Chip chip(fumo_undefined);
        SetUpMac(chip, id);
        chip.ClearLog();
        EXPECT_EQ(FUMO_SUCCESS, fumo_init_phy_params_Q36(&chip.Hw()));
        EXPECT_EQ(FUMO_PHY_TYPE_NONE, chip.Hw().phy.type);
        EXPECT_TRUE(chip.Log().empty());
    }
}

} // namespace
