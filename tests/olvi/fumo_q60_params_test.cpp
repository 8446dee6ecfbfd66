// The server family's initializer and MAC parameters per MAC type, the
// pre-silicon device IDs, the permanent address, collision distance, the
// Q73/Q74 VLAN filter table, the statistics, the switch controls and the
// receive packet buffer sizes, against the register model.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_vf.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_q60.h"
#include "fumo_q60_nvm.h"
#include "fumo_q60_phy.h"
#include "fumo_q60_test_support.h"
#include "fumo_q70.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

using namespace fumo_q60_test;

namespace {

// Puts the server family's set-up and MAC operations to work on a register model in memory and
// compares operation pointers, record fields and logged register traffic with fixed values. Tests
// build a fresh model, mostly bring it up through SetUpServerMac for one MAC type, and clear the
// log before the call they measure, so that set-up traffic is not counted. Tables of cases drive
// the loops, and SCOPED_TRACE names the failing case. Registers are filled in advance with
// patterns that show both what an operation changes and what it must leave alone.
TEST(FumoQ60Params, TheInitializerFillsTheFirstSlotOfEachPartForEveryServerMac)
{
    for (uint32_t type : {fumo_Q60, fumo_Q61, fumo_Q64, fumo_Q73, fumo_Q74}) {
        SCOPED_TRACE(type);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        // Only the device ID is given here, not mac.type, so the set-up has to find the family
        // from the ID.
        hw.device_id = OlviDeviceIdOfMacType(type);
        // With false the set-up stops after the first slots: no parameter routine has run yet,
        // which is why reset_hw still holds the generic null operation at the end of the loop
        // body.
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, false));
        EXPECT_EQ(fumo_init_mac_params_Q60, hw.mac.ops.init_mac_params);
        EXPECT_EQ(fumo_init_nvm_params_Q60, hw.nvm.ops.init_nvm_params);
        EXPECT_EQ(fumo_init_phy_params_Q60, hw.phy.ops.init_phy_params);
        EXPECT_EQ(fumo_init_mbx_params_pf, hw.mbx.ops.init_mbx_params);
        // Nothing else of the tables is the family's yet.
        EXPECT_EQ(fumo_null_ops_generic, hw.mac.ops.reset_hw);
    }
}

TEST(FumoQ60Params, EachMacTypeGetsItsTableSizesAndOperations)
{
    struct Case {
        uint32_t MacType;
        // Expected uta_reg_count; 0 means the MAC type has no unicast table.
        uint16_t Unicast;
        uint16_t ReceiveAddresses;
        int32_t (*Reset)(fumo_hw *);
        // Chooses both VLAN table operations, write_vfta and clear_vfta, which change together.
        bool Q73Vfta;
        bool CrossoverMdi;
        // True where the set-up has to turn the eee_disable value of 1 seeded below into 0.
        bool ClearsEeeDisable;
    };
    const Case cases[] = {
        {fumo_Q60, 0, 16, fumo_reset_hw_Q60, false, false, false},
        {fumo_Q61, 128, 24, fumo_reset_hw_Q60, false, false, false},
        {fumo_Q64, 128, 24, fumo_reset_hw_Q64, false, true, false},
        {fumo_Q73, 128, 32, fumo_reset_hw_Q64, true, true, true},
        {fumo_Q74, 128, 32, fumo_reset_hw_Q64, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.MacType);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        // Starts at 1 because a field that began at 0 would look the same whether the set-up
        // cleared it or left it alone.
        hw.dev_spec._Q60.eee_disable = 1;
        // Both registers are filled before the set-up, since arc_subsystem_valid and bus.func are
        // derived from them while it runs. The mode field starts at bit 1, so mode 2 is 2 << 1 =
        // 0x4; the function field starts at bit 2, so function 2 is 2 << 2 = 0x8.
        model.Register(kFwsm) = 0x4;     // firmware mode 2
        model.Register(kStatus) = 0x8;   // function 2
        SetUpServerMac(model, c.MacType);
        const fumo_mac_ops &ops = hw.mac.ops;
        EXPECT_EQ(128u, hw.mac.mta_reg_count);
        EXPECT_EQ(c.Unicast, hw.mac.uta_reg_count);
        EXPECT_EQ(c.ReceiveAddresses, hw.mac.rar_entry_count);
        EXPECT_EQ(1u, hw.mac.asf_firmware_present);
        EXPECT_EQ(1u, hw.mac.has_fwsm);
        EXPECT_EQ(1u, hw.mac.arc_subsystem_valid);
        EXPECT_EQ(0u, hw.mac.pre_silicon);
        EXPECT_EQ(c.ClearsEeeDisable ? 0u : 1u, hw.dev_spec._Q60.eee_disable);
        EXPECT_EQ(0u, hw.dev_spec._Q60.clear_semaphore_once);
        EXPECT_EQ(2u, hw.bus.func) << "the LAN id is set";
        EXPECT_EQ(fumo_init_mac_params_Q60, ops.init_mac_params) << "kept for a second set-up";
        EXPECT_EQ(c.Reset, ops.reset_hw);
        EXPECT_EQ(fumo_init_hw_Q60, ops.init_hw);
        EXPECT_EQ(fumo_setup_link_generic, ops.setup_link);
        // The expected routine follows the media type the set-up left in the record, so the check
        // holds for copper and for the other media without the case table naming one.
        EXPECT_EQ(hw.phy.media_type == FUMO_MEDIA_TYPE_COPPER ? fumo_setup_copper_link_Q60 : fumo_setup_serdes_link_Q60,
                  ops.setup_physical_interface);
        EXPECT_EQ(fumo_shutdown_serdes_link_Q60, ops.shutdown_serdes);
        EXPECT_EQ(fumo_power_up_serdes_link_Q60, ops.power_up_serdes);
        EXPECT_EQ(fumo_check_for_link_Q60, ops.check_for_link);
        EXPECT_EQ(fumo_get_link_up_info_Q60, ops.get_link_up_info);
        EXPECT_EQ(fumo_read_mac_addr_Q60, ops.read_mac_addr);
        EXPECT_EQ(fumo_config_collision_dist_Q60, ops.config_collision_dist);
        EXPECT_EQ(fumo_update_mc_addr_list_generic, ops.update_mc_addr_list);
        EXPECT_EQ(c.Q73Vfta ? fumo_write_vfta_q73 : fumo_write_vfta_generic, ops.write_vfta);
        EXPECT_EQ(c.Q73Vfta ? fumo_clear_vfta_q73 : fumo_clear_vfta_generic, ops.clear_vfta);
        EXPECT_EQ(c.CrossoverMdi ? fumo_validate_mdi_setting_crossover_generic : fumo_validate_mdi_setting_generic,
                  ops.validate_mdi_setting);
        EXPECT_EQ(fumo_id_led_init_generic, ops.id_led_init);
        EXPECT_EQ(fumo_blink_led_generic, ops.blink_led);
        EXPECT_EQ(fumo_setup_led_generic, ops.setup_led);
        EXPECT_EQ(fumo_cleanup_led_generic, ops.cleanup_led);
        EXPECT_EQ(fumo_led_on_generic, ops.led_on);
        EXPECT_EQ(fumo_led_off_generic, ops.led_off);
        EXPECT_EQ(fumo_clear_hw_cntrs_Q60, ops.clear_hw_cntrs);
        EXPECT_EQ(fumo_get_thermal_sensor_data_generic, ops.get_thermal_sensor_data);
        EXPECT_EQ(fumo_init_thermal_sensor_thresh_generic, ops.init_thermal_sensor_thresh);
        EXPECT_EQ(fumo_acquire_swfw_sync_Q60, ops.acquire_swfw_sync);
        EXPECT_EQ(fumo_release_swfw_sync_Q60, ops.release_swfw_sync);
        // Defaults the family keeps.
        EXPECT_EQ(fumo_rar_set_generic, ops.rar_set);
        EXPECT_EQ(fumo_set_lan_id_from_status, ops.set_lan_id);
    }
}

// Calls the initializer directly with a hand-set MAC type. Both types share the Q64 reset but have
// their own init and semaphore routines, and their address table has 16 entries against 24 or 32
// on the Q61 to Q74 parts.
TEST(FumoQ60Params, TheIntegratedNvmMacsTakeTheirInitAndSemaphoreAndClearTheSemaphoreOnce)
{
    for (uint32_t type : {fumo_Q70, fumo_Q70_flashless}) {
        SCOPED_TRACE(type);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = type;
        hw.dev_spec._Q60.eee_disable = 1;
        // The slot is filled by hand because fumo_setup_init_funcs, which does it in the first
        // test, is not called here.
        hw.mac.ops.init_mac_params = fumo_init_mac_params_Q60;
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_mac_params_Q60(&hw));
        EXPECT_EQ(128u, hw.mac.uta_reg_count);
        EXPECT_EQ(16u, hw.mac.rar_entry_count);
        EXPECT_EQ(0u, hw.dev_spec._Q60.eee_disable);
        EXPECT_EQ(1u, hw.dev_spec._Q60.clear_semaphore_once);
        // The firmware register is not written in this test, so the mode is 0 and the subsystem
        // counts as not valid; the test above gets 1 from mode 2.
        EXPECT_EQ(0u, hw.mac.arc_subsystem_valid) << "firmware mode 0";
        EXPECT_EQ(fumo_init_hw_q70, hw.mac.ops.init_hw);
        EXPECT_EQ(fumo_reset_hw_Q64, hw.mac.ops.reset_hw);
        EXPECT_EQ(fumo_acquire_swfw_sync_q70, hw.mac.ops.acquire_swfw_sync);
        EXPECT_EQ(fumo_release_swfw_sync_q70, hw.mac.ops.release_swfw_sync);
        EXPECT_EQ(fumo_validate_mdi_setting_crossover_generic, hw.mac.ops.validate_mdi_setting);
    }
}

TEST(FumoQ60Params, AMacTypeOutsideTheFamilyIsRefusedAndTheTableLeftAlone)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    // Q71 is the upper end of the type range walked in the pre-silicon test below, yet this
    // initializer does not take it.
    hw.mac.type = fumo_Q71;
    // Fills the table with the generic defaults first, so that there is a known reset_hw to find
    // unchanged after the refusal.
    fumo_init_mac_ops_generic(&hw);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_init_mac_params_Q60(&hw));
    EXPECT_EQ(fumo_null_ops_generic, hw.mac.ops.reset_hw);
    // The refusal comes before the table sizes are stored, not only before the operations.
    EXPECT_EQ(0u, hw.mac.rar_entry_count);
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_init_mac_params_Q60: Hardware not supported\n"));
}

TEST(FumoQ60Params, OnlyTheSixFpgaDeviceIdsMarkThePartPreSilicon)
{
    const uint16_t fpga[] = {FUMO_DEV_ID_Q61_FPGA, FUMO_DEV_ID_Q64_FPGA, FUMO_DEV_ID_Q73_FPGA,
                             FUMO_DEV_ID_Q74_FPGA, FUMO_DEV_ID_Q70_FPGA, FUMO_DEV_ID_Q71_FPGA};
    for (uint16_t id : fpga) {
        SCOPED_TRACE(OlviHex(id));
        EXPECT_TRUE(fumo_is_pre_silicon_device_Q60(id));
        EXPECT_EQ(0u, olvi_mac_type_for_device_id(id)) << "no production device has the ID";
        OlviRegisterModel model;
        // The part is set up as a Q73 for each of the six IDs and only then given the FPGA ID, so
        // the mark has to come from the ID and not from the MAC type. The second run of the
        // initializer goes through the slot that the first one kept.
        SetUpServerMac(model, fumo_Q73);
        model.Hw().device_id = id;
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_mac_params(&model.Hw()));
        EXPECT_EQ(1u, model.Hw().mac.pre_silicon);
    }
    // Every production device ID of the family is not.
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        const uint32_t type = olvi_device_id_table[i].MacType;
        // The comparison relies on the order of the MAC type values. Table entries of types
        // outside Q60 to Q71 are passed over.
        if (type >= fumo_Q60 && type <= fumo_Q71) {
            EXPECT_FALSE(fumo_is_pre_silicon_device_Q60(olvi_device_id_table[i].DeviceId))
                << OlviHex(olvi_device_id_table[i].DeviceId);
        }
    }
    // 0 is the answer for an ID without an entry, so this one selects no MAC type either, although
    // it is not among the six above.
    EXPECT_EQ(0u, olvi_mac_type_for_device_id(FUMO_DEV_ID_Q64_NO_RESET_FLUSH));
}

TEST(FumoQ60Params, CollisionDistanceSetsBitsNineteenToTenOfTheTransmitControlExtension)
{
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q61);
    // All ones show the cleared bits and the kept ones in a single value. Clearing bits 19 to 10
    // gives 0xFFF003FF, and putting in 0x3F << 10 = 0xFC00 gives 0xFFF0FFFF.
    model.Register(0x0404) = 0xFFFFFFFF;
    model.ClearLog();
    fumo_config_collision_dist(&model.Hw());
    // The field becomes 0x3F; the bits around it stay.
    EXPECT_EQ(0xFFF0FFFFu, model.Register(0x0404));
    EXPECT_EQ(kStatus, model.Reads().back()) << "flushed";
}

TEST(FumoQ60Params, TheQ73VlanTableWritesEachValueTenTimes)
{
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q73);
    model.ClearLog();
    fumo_write_vfta(&model.Hw(), 5, 0x00F0000F);
    // Offset 5 lies at 0x5600 + 4 * 5 = 0x5614. Ten writes there and ten writes in total together
    // prove that no other register was written.
    EXPECT_EQ(10u, CountWrites(model, 0x5600 + 4 * 5));
    EXPECT_EQ(10u, model.Writes().size());
    EXPECT_EQ(0x00F0000Fu, model.Register(0x5614));
    // The ten writes share one flush, a status read that pushes posted writes out to the device;
    // it is not repeated for each write.
    EXPECT_EQ(1u, CountReads(model, kStatus));

    // An offset past the table writes nothing.
    model.ClearLog();
    // Valid offsets are 0 to 127, so 128 is the first one refused. The routine is called directly
    // here, not through the operation table.
    fumo_write_vfta_q73(&model.Hw(), 128, 1);
    EXPECT_TRUE(model.Writes().empty());

    // Ones in each register beforehand make sure that the zeros found later come from the clear.
    for (uint32_t i = 0; i < 128; i++) {
        model.Register(0x5600 + 4 * i) = 0xFFFFFFFF;
    }
    model.ClearLog();
    fumo_clear_vfta(&model.Hw());
    // 128 registers times ten writes each.
    EXPECT_EQ(1280u, model.Writes().size());
    EXPECT_EQ(128u, CountReads(model, kStatus)) << "a flush after each register";
    for (uint32_t i = 0; i < 128; i++) {
        EXPECT_EQ(0u, model.Register(0x5600 + 4 * i));
        EXPECT_EQ(10u, CountWrites(model, 0x5600 + 4 * i));
    }
}

// The MAC type is Q64 in all cases; only the media type and the SGMII flag differ. SGMII is the
// case to watch: its media type is copper, but the SerDes counter must still be read.
TEST(FumoQ60Params, StatisticsReadTheFamilyCountersAndTheSerdesCounterOnlyWhereItCounts)
{
    struct Case {
        const char *Name;
        uint32_t Media;
        bool Sgmii;
        bool SerdesCounter;
    };
    const Case cases[] = {
        {"copper", FUMO_MEDIA_TYPE_COPPER, false, false},
        {"SerDes", FUMO_MEDIA_TYPE_INTERNAL_SERDES, false, true},
        {"SGMII", FUMO_MEDIA_TYPE_COPPER, true, true},
    };
    const uint32_t family[] = {0x405C, 0x4004, 0x400C, 0x4034, 0x403C, 0x40F8, 0x40FC, 0x40B4, 0x40B8, 0x40BC,
                               0x4100, 0x4124, 0x4104, 0x4118, 0x402C, 0x4128, 0x4138};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        SetUpServerMac(model, fumo_Q64);
        // Both fields are overwritten after the set-up, which would otherwise decide them itself.
        model.Hw().phy.media_type = c.Media;
        model.Hw().dev_spec._Q60.sgmii_active = c.Sgmii ? 1 : 0;
        model.ClearLog();
        fumo_clear_hw_cntrs(&model.Hw());
        EXPECT_EQ(1u, CountReads(model, 0x4000)) << "base counters";
        EXPECT_EQ(1u, CountReads(model, 0x414C));
        for (uint32_t reg : family) {
            // Exactly one read for each: a counter left out would give 0, and one listed twice in
            // the routine would give 2.
            EXPECT_EQ(1u, CountReads(model, reg)) << OlviHex(reg);
        }
        EXPECT_EQ(c.SerdesCounter ? 1u : 0u, CountReads(model, 0x4228));
        // The routine works by reading alone, so any register write is a failure.
        EXPECT_TRUE(model.Writes().empty());
    }
}

TEST(FumoQ60Params, ThePermanentAddressComesFromEntryZero)
{
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q74);
    NvmWords nvm;
    // The read operation finds its words through this pointer, which refers to a local object. It
    // therefore has to be set before the read and reset before the test returns.
    CurrentNvm() = &nvm;
    model.Hw().nvm.ops.read = ReadNvmWords;
    // The address lies in the registers with its first byte lowest: 0x33221100 gives 00 11 22 33,
    // and the low half of the next register, 0x5544, gives 44 55. Bit 31 of that second register
    // is not part of the address.
    model.Register(0x5400) = 0x33221100;
    model.Register(0x5404) = 0x80005544;
    const int32_t status = fumo_read_mac_addr(&model.Hw());
    // The alternate-address check decides; when it passes, entry 0 is read.
    EXPECT_EQ(fumo_check_alt_mac_addr_generic(&model.Hw()), status);
    // When the check fails, only the status is compared, because the address need not have been
    // read.
    if (status == FUMO_SUCCESS) {
        const uint8_t expected[FUMO_ETH_ADDR_LEN] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        for (uint32_t i = 0; i < FUMO_ETH_ADDR_LEN; i++) {
            EXPECT_EQ(expected[i], model.Hw().mac.perm_addr[i]) << i;
            EXPECT_EQ(expected[i], model.Hw().mac.addr[i]) << i;
        }
    }
    // Without this the pointer would outlive the local words it refers to.
    CurrentNvm() = nullptr;
}

TEST(FumoQ60Params, AntiSpoofingLoopbackAndReplicationUseTheMacTypesSwitchRegister)
{
    struct Case {
        uint32_t MacType;
        uint32_t Switch;  // 0: none
    };
    const Case cases[] = {
        {fumo_Q60, 0}, {fumo_Q61, 0x3500}, {fumo_Q64, 0}, {fumo_Q73, 0x5ACC}, {fumo_Q74, 0x5ACC},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.MacType);
        OlviRegisterModel model;
        SetUpServerMac(model, c.MacType);
        fumo_hw &hw = model.Hw();
        // For a type without a switch register this is just a register to look at, to show that it
        // keeps its value.
        const uint32_t reg = c.Switch != 0 ? c.Switch : 0x3500;
        // Bit 16 lies outside the bits that the calls change, so it has to survive each of them.
        model.Register(0x3500) = 0x00010000;
        model.Register(0x5ACC) = 0x00010000;
        model.ClearLog();
        fumo_set_pf_anti_spoofing(&hw, true, 2);
        // Loopback adds bit 31 to what anti-spoofing left: 0xFFFF ^ 0x0204 is 0xFDFB, so with the
        // seeded bit 16 the register reads 0x8001FDFB.
        fumo_set_pf_loopback(&hw, true);
        if (c.Switch == 0) {
            EXPECT_TRUE(model.Writes().empty());
            EXPECT_EQ(0x00010000u, model.Register(reg));
        } else {
            // All bits on, then PF 2's own MAC and VLAN bits (2 and 9) off.
            EXPECT_EQ(0x80010000u | (0xFFFFu ^ 0x0204u), model.Register(reg));
            // Switching both off has to clear all their bits, whichever PF is named, and bring the
            // register back to the seeded value.
            fumo_set_pf_anti_spoofing(&hw, false, 2);
            fumo_set_pf_loopback(&hw, false);
            EXPECT_EQ(0x00010000u, model.Register(reg));
            model.ClearLog();
            fumo_set_pf_anti_spoofing(&hw, true, 9);
            fumo_set_pf_anti_spoofing(&hw, true, -1);
            EXPECT_TRUE(model.Writes().empty()) << "a PF whose bits are outside the field";
        }
        // Replication is tested outside the branch because it has its own register on all five
        // types. It switches bit 30 alone: 0x1 becomes 0x40000001 and then 0x1 again.
        model.Register(0x581C) = 0x1;
        fumo_set_pf_replication(&hw, true);
        EXPECT_EQ(0x40000001u, model.Register(0x581C));
        fumo_set_pf_replication(&hw, false);
        EXPECT_EQ(0x1u, model.Register(0x581C));
    }
}

TEST(FumoQ60Params, ReceivePacketBufferCodesGiveTheirSizes)
{
    // The index is the register code. The sizes do not rise with it: code 2 stands for 144, code 3
    // for 1 and code 8 for 35.
    const uint16_t sizes[] = {36, 72, 144, 1, 2, 4, 8, 16, 35, 70, 140};
    for (uint32_t code = 0; code < 11; code++) {
        EXPECT_EQ(sizes[code], fumo_rx_packet_buffer_kb_q64(code)) << code;
    }
    // 11 is the first code past the table. The largest 32-bit value shows that the bound is tested
    // on the full code, not on a shortened one.
    for (uint32_t code : {11u, 12u, 0xFFu, 0xFFFFFFFFu}) {
        EXPECT_EQ(0u, fumo_rx_packet_buffer_kb_q64(code)) << code;
    }
}

} // namespace
