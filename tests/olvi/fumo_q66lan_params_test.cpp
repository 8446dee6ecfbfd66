// The server chipset LAN MAC's initializers: the set-up picks them for MAC
// type 18, the MAC parameters of the copper and SerDes device IDs with the
// manageability state from the firmware status register, the SPI EEPROM
// geometry from the EEPROM control register, and the PHY parameters with
// the Q67 identification.
#include <gtest/gtest.h>

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_manage.h"
#include "fumo_nvm.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_q66lan.h"
#include "fumo_q66lan_fixture.h"
#include "fumo_q66lan_model.h"

namespace {

// Each test plants values in a register model, runs the initializers and then reads back the
// fumo_hw they filled, comparing operation tables by function address. The planting has to come
// first, because the registers are read while the initializers run and later changes would not
// reach the struct. Two tests go through fumo_setup_init_funcs as a driver would. The others call
// a single initializer directly, with a fresh model for each table row, so that no row sees what
// the previous one left.
constexpr uint32_t kEecd = 0x10;
constexpr uint32_t kFwsm = 0x5B54;
constexpr uint32_t kStatus = 0x8;

class FumoQ66lanParams : public Q66lanVirtualClockTest {};

TEST_F(FumoQ66lanParams, SetUpInstallsTheGenerationAndItsCopperTables)
{
    Q66lanModel model(0x1E10);
    // Bit 2 lies inside the field of bits 3-1 (0x4 & 0xE is not zero), so arc_subsystem_valid must
    // come out as 1 further down.
    model.Register(kFwsm) = 0x4;        // a manageability mode
    model.Register(kStatus) = 0x4;      // LAN id 1
    // Bit 10 selects the geometry with 16 address bits, and the size field of 2 stands for 1 << (2
    // + 6) = 256 words.
    model.Register(kEecd) = 0x400 | (2u << 11);
    fumo_hw &hw = model.Hw();
    // This one call has to fill the MAC, NVM and PHY parts, as every check below reads the struct
    // without calling another initializer.
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, true));
    EXPECT_EQ(static_cast<uint32_t>(fumo_Q66lan), hw.mac.type);
    EXPECT_EQ(fumo_init_mac_params_Q66lan, hw.mac.ops.init_mac_params);
    EXPECT_EQ(fumo_init_nvm_params_Q66lan, hw.nvm.ops.init_nvm_params);
    EXPECT_EQ(fumo_init_phy_params_Q66lan, hw.phy.ops.init_phy_params);

    EXPECT_EQ(FUMO_MEDIA_TYPE_COPPER, hw.phy.media_type);
    EXPECT_EQ(128u, hw.mac.mta_reg_count);
    EXPECT_EQ(15u, hw.mac.rar_entry_count);
    EXPECT_EQ(1u, hw.mac.asf_firmware_present);
    EXPECT_EQ(1u, hw.mac.has_fwsm);
    EXPECT_EQ(0u, hw.mac.adaptive_ifs);
    EXPECT_EQ(1u, hw.mac.arc_subsystem_valid);
    EXPECT_EQ(1u, hw.bus.func) << "the LAN id from the status register";

    const fumo_mac_ops &mac = hw.mac.ops;
    EXPECT_EQ(fumo_reset_hw_Q66lan, mac.reset_hw);
    EXPECT_EQ(fumo_init_hw_Q66lan, mac.init_hw);
    EXPECT_EQ(fumo_setup_link_generic, mac.setup_link);
    EXPECT_EQ(fumo_setup_copper_link_Q66lan, mac.setup_physical_interface);
    EXPECT_EQ(fumo_check_for_copper_link_generic, mac.check_for_link);
    EXPECT_EQ(fumo_check_mng_mode_generic, mac.check_mng_mode);
    EXPECT_EQ(fumo_read_mac_addr_Q66lan, mac.read_mac_addr);
    EXPECT_EQ(fumo_clear_hw_cntrs_Q66lan, mac.clear_hw_cntrs);
    EXPECT_EQ(fumo_get_link_up_info_Q66lan, mac.get_link_up_info);
    EXPECT_EQ(fumo_clear_vfta_generic, mac.clear_vfta);
    EXPECT_EQ(fumo_id_led_init_generic, mac.id_led_init);
    EXPECT_EQ(fumo_acquire_swfw_sync_Q66lan, mac.acquire_swfw_sync);

    const fumo_phy_ops &phy = hw.phy.ops;
    EXPECT_EQ(FUMO_PHY_TYPE_Q67, hw.phy.type);
    EXPECT_EQ(FUMO_PHY_ID_Q67, hw.phy.id);
    // The revision is the low four bits of the second identifier word. They are masked out of
    // phy.id, so one identifier constant matches all sixteen revisions.
    EXPECT_EQ(2u, hw.phy.revision);
    EXPECT_EQ(1u, hw.phy.addr);
    EXPECT_EQ(100u, hw.phy.reset_delay_us);
    EXPECT_EQ(0x2Fu, hw.phy.autoneg_mask);
    EXPECT_EQ(fumo_read_phy_reg_q67_Q66lan, phy.read_reg);
    EXPECT_EQ(fumo_write_phy_reg_q67_Q66lan, phy.write_reg);
    EXPECT_EQ(fumo_acquire_phy_Q66lan, phy.acquire);
    EXPECT_EQ(fumo_release_phy_Q66lan, phy.release);
    EXPECT_EQ(fumo_phy_force_speed_duplex_Q66lan, phy.force_speed_duplex);
    EXPECT_EQ(fumo_get_cable_length_Q66lan, phy.get_cable_length);
    EXPECT_EQ(fumo_get_cfg_done_Q66lan, phy.get_cfg_done);
    EXPECT_EQ(fumo_cfg_on_link_up_Q66lan, phy.cfg_on_link_up);
    // Polarity and PHY information use the shared m88 operations, although a PHY with an m88
    // identifier is itself refused by the PHY initializer.
    EXPECT_EQ(fumo_check_polarity_m88, phy.check_polarity);
    EXPECT_EQ(fumo_get_phy_info_m88, phy.get_info);
    EXPECT_EQ(fumo_phy_sw_reset_generic, phy.commit);
    EXPECT_EQ(fumo_phy_hw_reset_generic, phy.reset);
    EXPECT_EQ(fumo_power_down_phy_copper_Q66lan, phy.power_down);

    const fumo_nvm_ops &nvm = hw.nvm.ops;
    EXPECT_EQ(fumo_acquire_nvm_Q66lan, nvm.acquire);
    EXPECT_EQ(fumo_release_nvm_Q66lan, nvm.release);
    EXPECT_EQ(fumo_read_nvm_eerd, nvm.read);
    EXPECT_EQ(fumo_write_nvm_Q66lan, nvm.write);
    EXPECT_EQ(fumo_update_nvm_checksum_generic, nvm.update);
    EXPECT_EQ(fumo_validate_nvm_checksum_generic, nvm.validate);
    EXPECT_EQ(fumo_valid_led_default_generic, nvm.valid_led_default);
}

TEST_F(FumoQ66lanParams, TheSerDesDeviceHasNoPhyAndReportsGigabitFullDuplex)
{
    Q66lanModel model(FUMO_DEV_ID_Q66LAN_SERDES);
    fumo_hw &hw = model.Hw();
    // Having no PHY is not an error: the set-up must still succeed, with the type set to none and
    // no identifier read.
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, true));
    EXPECT_EQ(FUMO_MEDIA_TYPE_INTERNAL_SERDES, hw.phy.media_type);
    EXPECT_EQ(FUMO_PHY_TYPE_NONE, hw.phy.type);
    EXPECT_EQ(0u, hw.phy.id) << "no identification";
    EXPECT_EQ(0u, hw.phy.addr);
    EXPECT_TRUE(model.PhyLog().empty()) << "nothing asked of MDIC";
    // Installing the copper accessors here would let later code issue MDIC cycles and take PHY
    // locks for a PHY that is not there.
    EXPECT_NE(fumo_read_phy_reg_q67_Q66lan, hw.phy.ops.read_reg);
    EXPECT_NE(fumo_acquire_phy_Q66lan, hw.phy.ops.acquire);
    EXPECT_EQ(fumo_setup_fiber_serdes_link_generic, hw.mac.ops.setup_physical_interface);
    EXPECT_EQ(fumo_check_for_serdes_link_generic, hw.mac.ops.check_for_link);
    EXPECT_EQ(0u, hw.mac.arc_subsystem_valid) << "firmware status bits 3-1 clear";

    uint16_t speed = 0;
    uint16_t duplex = 0;
    // The log is emptied after the set-up, so the two empty checks below cover only the speed
    // query and the link-up hook.
    model.ClearLogs();
    ASSERT_EQ(FUMO_SUCCESS, fumo_get_speed_and_duplex(&hw, &speed, &duplex));
    EXPECT_EQ(FUMO_SPEED_1000, speed);
    EXPECT_EQ(FUMO_FULL_DUPLEX, duplex);
    // Neither call may touch the interconnect on SerDes: the speed and duplex are reported without
    // it, and the link-up hook returns success before its copper adjustments.
    EXPECT_TRUE(model.TrlwLog().empty());
    EXPECT_EQ(FUMO_SUCCESS, fumo_cfg_on_link_up_Q66lan(&hw)) << "nothing to adjust without copper";
    EXPECT_TRUE(model.TrlwLog().empty());
}

// The result is 1 exactly when Fwsm & 0xE is not zero. Bit 0 alone does not count, and neither do
// the bits above 3: 0xFFFFFFF1 gives 0, while 0xFFFFFFF3 gives 1 through bit 1.
TEST_F(FumoQ66lanParams, ManageabilityValidFollowsFirmwareStatusBits3To1)
{
    const struct {
        uint32_t Fwsm;
        uint8_t Valid;
    } rows[] = {{0x0, 0}, {0x1, 0}, {0x2, 1}, {0x8, 1}, {0xE, 1}, {0xFFFFFFF1, 0}, {0xFFFFFFF3, 1}, {0xFFFFFFF0 & ~0xEu, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Fwsm);
        Q66lanModel model;
        model.Register(kFwsm) = row.Fwsm;
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_mac_params_Q66lan(&model.Hw()));
        EXPECT_EQ(row.Valid, model.Hw().mac.arc_subsystem_valid);
    }
}

// Bit 10 chooses between 8-byte pages with 8 address bits and 32-byte pages with 16. Bits 14-11
// hold the size, giving 1 << (size + 6) words: 0 gives 64, 4 gives 1024 and 8 gives 16384. Larger
// sizes stay at 16384; without that limit 15 would give 1 << 21, which does not fit the 16-bit
// word count.
TEST_F(FumoQ66lanParams, EepromGeometryComesFromTheControlRegister)
{
    const struct {
        uint32_t Eecd;
        uint16_t Page;
        uint16_t AddressBits;
        uint16_t Words;
    } rows[] = {
        {0x0, 8, 8, 64},
        {2u << 11, 8, 8, 256},
        {0x400 | (2u << 11), 32, 16, 256},
        {0x400 | (4u << 11), 32, 16, 1024},
        {0x400 | (8u << 11), 32, 16, 16384},
        {0x400 | (9u << 11), 32, 16, 16384},
        {0x400 | (15u << 11), 32, 16, 16384},
        {0xFFFF87FF, 32, 16, 64},  // every other bit set, size 0
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Eecd);
        Q66lanModel model;
        model.Register(kEecd) = row.Eecd;
        fumo_hw &hw = model.Hw();
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_Q66lan(&hw));
        EXPECT_EQ(FUMO_NVM_EEPROM_SPI, hw.nvm.type);
        EXPECT_EQ(8u, hw.nvm.opcode_bits);
        EXPECT_EQ(1u, hw.nvm.delay_usec);
        EXPECT_EQ(row.Page, hw.nvm.page_size);
        EXPECT_EQ(row.AddressBits, hw.nvm.address_bits);
        EXPECT_EQ(row.Words, hw.nvm.word_size);
    }
}

// The two identifier words are joined and the low four bits masked off before the comparison, so
// 0x0050 to 0x005F all match and 0x0060 is the first value that does not.
TEST_F(FumoQ66lanParams, AnotherPhyIdentifierIsRefused)
{
    const struct {
        const char *Name;
        uint16_t Id1;
        uint16_t Id2;
        int32_t Status;
    } rows[] = {
        {"Q67 at revision 0", 0x04B1, 0x0050, FUMO_SUCCESS},
        {"Q67 at revision 15", 0x04B1, 0x005F, FUMO_SUCCESS},
        {"the next identifier", 0x04B1, 0x0060, FUMO_ERR_PHY},
        {"an m88 PHY", 0x0141, 0x0C50, FUMO_ERR_PHY},
        {"nobody answering", 0xFFFF, 0xFFFF, FUMO_ERR_PHY},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Q66lanModel model;
        // Registers 2 and 3 of page 0 are the standard MII identifier registers, high word first.
        model.Phy(0, 2) = row.Id1;
        model.Phy(0, 3) = row.Id2;
        fumo_hw &hw = model.Hw();
        // The MAC step is checked on its own, so the status compared next belongs to the PHY step
        // alone.
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_mac_params_Q66lan(&hw));
        EXPECT_EQ(row.Status, fumo_init_phy_params_Q66lan(&hw));
        // The type is set even when the identifier is refused, so a caller has to go by the
        // returned status and not by phy.type.
        EXPECT_EQ(FUMO_PHY_TYPE_Q67, hw.phy.type);
        // The low 16 bits are the software's lock bits. Reading the identifier takes the PHY lock,
        // and the refusal path has to give it back too.
        EXPECT_EQ(0u, model.Register(Q66lanModel::kSync) & 0xFFFF) << "no PHY lock left taken";
    }
}

} // namespace
