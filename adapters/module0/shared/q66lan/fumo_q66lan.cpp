// The server chipset LAN MAC's initializers: which parameter initializers
// the generation has, and the MAC, NVM and PHY parameters with the
// operation tables they install (copper with the Q67 PHY, or the SerDes
// device with no PHY of its own).
#include "fumo_q66lan.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_manage.h"
#include "fumo_nvm.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_q66lan_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

using namespace fumo_q66lan_regs;

namespace {

constexpr uint16_t kMulticastTableSize = 128;
constexpr uint16_t kReceiveAddresses = 15;
constexpr uint16_t kNvmOpcodeBits = 8;
constexpr uint16_t kNvmBitDelayUs = 1;
constexpr uint16_t kSpiPageBytes16 = 32;
constexpr uint16_t kSpiPageBytes8 = 8;
constexpr uint16_t kSpiAddressBits16 = 16;
constexpr uint16_t kSpiAddressBits8 = 8;
constexpr uint32_t kNvmSizeBase = 6;      // words = 2^(size + 6)
constexpr uint32_t kNvmLargestSize = 8;   // 2^14 = 16384 words at most
constexpr uint32_t kPhyAddress = 1;
constexpr uint32_t kPhyResetDelayUs = 100;
constexpr uint16_t kAutonegMask = 0x2F;   // 10/100 half and full, 1000 full

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

} // namespace

void fumo_init_function_pointers_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.ops.init_mac_params = fumo_init_mac_params_Q66lan;
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_Q66lan;
    hw->phy.ops.init_phy_params = fumo_init_phy_params_Q66lan;
}

int32_t fumo_init_mac_params_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    const bool serdes = hw->device_id == FUMO_DEV_ID_Q66LAN_SERDES;
    hw->phy.media_type = serdes ? FUMO_MEDIA_TYPE_INTERNAL_SERDES : FUMO_MEDIA_TYPE_COPPER;
    fumo_mac_part &mac = hw->mac;
    mac.mta_reg_count = kMulticastTableSize;
    mac.rar_entry_count = kReceiveAddresses;
    mac.asf_firmware_present = 1;
    mac.has_fwsm = 1;
    mac.adaptive_ifs = 0;
    mac.arc_subsystem_valid = (fumo_read_reg(hw, kFwsm) & kFwsmModeMask) != 0 ? 1 : 0;

    fumo_mac_ops &ops = mac.ops;
    ops.reset_hw = fumo_reset_hw_Q66lan;
    ops.init_hw = fumo_init_hw_Q66lan;
    ops.setup_link = fumo_setup_link_generic;
    ops.setup_physical_interface = serdes ? fumo_setup_fiber_serdes_link_generic : fumo_setup_copper_link_Q66lan;
    ops.check_for_link = serdes ? fumo_check_for_serdes_link_generic : fumo_check_for_copper_link_generic;
    ops.check_mng_mode = fumo_check_mng_mode_generic;
    ops.update_mc_addr_list = fumo_update_mc_addr_list_generic;
    ops.write_vfta = fumo_write_vfta_generic;
    ops.clear_vfta = fumo_clear_vfta_generic;
    ops.id_led_init = fumo_id_led_init_generic;
    ops.blink_led = fumo_blink_led_generic;
    ops.setup_led = fumo_setup_led_generic;
    ops.cleanup_led = fumo_cleanup_led_generic;
    ops.led_on = fumo_led_on_generic;
    ops.led_off = fumo_led_off_generic;
    ops.read_mac_addr = fumo_read_mac_addr_Q66lan;
    ops.clear_hw_cntrs = fumo_clear_hw_cntrs_Q66lan;
    ops.get_link_up_info = fumo_get_link_up_info_Q66lan;
    // The generation's SW_FW_SYNC, for callers that take a resource through
    // the MAC table (the module's PHY semaphore of the port among them).
    ops.acquire_swfw_sync = fumo_acquire_swfw_sync_Q66lan;
    ops.release_swfw_sync = fumo_release_swfw_sync_Q66lan;

    if (ops.set_lan_id != nullptr) {
        ops.set_lan_id(hw);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_init_nvm_params_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_nvm_part &nvm = hw->nvm;
    const uint32_t eecd = fumo_read_reg(hw, kEecd);
    nvm.type = FUMO_NVM_EEPROM_SPI;
    nvm.opcode_bits = kNvmOpcodeBits;
    nvm.delay_usec = kNvmBitDelayUs;
    const bool wide = (eecd & kEecdAddressBits16) != 0;
    nvm.page_size = wide ? kSpiPageBytes16 : kSpiPageBytes8;
    nvm.address_bits = wide ? kSpiAddressBits16 : kSpiAddressBits8;
    uint32_t size = (eecd >> kEecdSizeShift) & kEecdSizeMask;
    if (size > kNvmLargestSize) {
        size = kNvmLargestSize;
    }
    nvm.word_size = static_cast<uint16_t>(1u << (size + kNvmSizeBase));

    fumo_nvm_ops &ops = nvm.ops;
    ops.acquire = fumo_acquire_nvm_Q66lan;
    ops.release = fumo_release_nvm_Q66lan;
    ops.read = fumo_read_nvm_eerd;
    ops.write = fumo_write_nvm_Q66lan;
    ops.update = fumo_update_nvm_checksum_generic;
    ops.validate = fumo_validate_nvm_checksum_generic;
    ops.valid_led_default = fumo_valid_led_default_generic;
    return FUMO_SUCCESS;
}

int32_t fumo_init_phy_params_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    if (phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        phy.type = FUMO_PHY_TYPE_NONE;
        return FUMO_SUCCESS;
    }
    phy.addr = kPhyAddress;
    phy.reset_delay_us = kPhyResetDelayUs;
    phy.autoneg_mask = kAutonegMask;
    phy.type = FUMO_PHY_TYPE_Q67;

    fumo_phy_ops &ops = phy.ops;
    ops.acquire = fumo_acquire_phy_Q66lan;
    ops.release = fumo_release_phy_Q66lan;
    ops.read_reg = fumo_read_phy_reg_q67_Q66lan;
    ops.write_reg = fumo_write_phy_reg_q67_Q66lan;
    ops.force_speed_duplex = fumo_phy_force_speed_duplex_Q66lan;
    ops.get_cable_length = fumo_get_cable_length_Q66lan;
    ops.get_cfg_done = fumo_get_cfg_done_Q66lan;
    ops.cfg_on_link_up = fumo_cfg_on_link_up_Q66lan;
    ops.check_polarity = fumo_check_polarity_m88;
    ops.get_info = fumo_get_phy_info_m88;
    ops.check_reset_block = fumo_check_reset_block_generic;
    ops.commit = fumo_phy_sw_reset_generic;
    ops.reset = fumo_phy_hw_reset_generic;
    ops.set_d3_lplu_state = fumo_set_d3_lplu_state_generic;
    ops.power_up = fumo_power_up_phy_copper;
    ops.power_down = fumo_power_down_phy_copper_Q66lan;

    const int32_t status = fumo_get_phy_id(hw);
    if (phy.id != FUMO_PHY_ID_Q67) {
        return FUMO_ERR_PHY;
    }
    return status;
}
