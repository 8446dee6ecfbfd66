// The J23 initializer: the generic operations, the second generation's,
// and the J23 implementations over them, with the J23 limits.
#include "tesk_J23.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"

// Fills a J23 device's operation tables and limits in layers, where a later assignment replaces an
// earlier one, so the order of the calls matters. The generic operations come first, then the J23
// ones, then the second generation's and the link set-up. The PHY and EEPROM entries go in last
// and so override what those calls left there. The returned status is that of
// tesk_init_ops_generic alone.
int32_t tesk_init_ops_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_phy_ops_generic(hw);
    const int32_t status = tesk_init_ops_generic(hw);
    tesk_mac_operations &mac = hw->mac.ops;
    mac.reset_hw = tesk_reset_hw_J23;
    // The choice is made once, here, so revision_id must be filled in before this routine runs.
    mac.start_hw = hw->revision_id == 0 ? tesk_start_hw_rev_0_J23 : tesk_start_hw_J23;
    mac.get_media_type = tesk_get_media_type_J23;
    mac.get_supported_physical_layer = tesk_get_supported_physical_layer_J23;
    mac.enable_rx_dma = tesk_enable_rx_dma_J23;
    mac.read_analog_reg8 = tesk_read_analog_reg8_J23;
    mac.write_analog_reg8 = tesk_write_analog_reg8_J23;
    mac.read_link_control = tesk_prot_autoc_read_J23;
    mac.write_link_control = tesk_prot_autoc_write_J23;
    mac.setup_sfp = tesk_setup_sfp_modules_J23;
    mac.get_link_capabilities = tesk_get_link_capabilities_J23;
    hw->mac.rar_highwater = 1;
    // The generic operations of the second generation (relaxed ordering
    // among them), then the link set-up the media calls for.
    tesk_init_ops_second_gen(hw);
    // tesk_setup_sfp_modules_J23 runs this again later, when the module type is known.
    tesk_init_mac_link_ops_J23(hw);
    hw->mac.mcft_size = TESK_J23_MC_TBL_SIZE;
    hw->mac.vft_size = TESK_J23_VFT_TBL_SIZE;
    hw->mac.num_rar_entries = TESK_J23_RAR_ENTRIES;
    hw->mac.rx_pb_size = TESK_J23_RX_PB_SIZE;
    hw->mac.max_tx_queues = TESK_J23_MAX_TX_QUEUES;
    hw->mac.max_rx_queues = TESK_J23_MAX_RX_QUEUES;
    if (hw->device_id == TESK_DEV_ID_J23_FPGA) {
        hw->mac.fpga_platform = true;
    }
    // This reads the device, so reg_values must be set and the registers reachable by now. Any
    // nonzero mode counts as firmware present.
    hw->mac.fw_manageability_present = (tesk_read_reg(hw, hw->reg_values->fwsm) & TESK_FWSM_MODE_MASK_FIELD) != 0;
    tesk_phy_operations &phy = hw->phy.ops;
    phy.identify = tesk_identify_phy_J23;
    phy.init = tesk_init_phy_ops_J23;
    // Other devices keep the I2C routines that the earlier layers installed.
    if (hw->device_id == TESK_DEV_ID_J23_QSFP) {
        phy.read_i2c_byte = tesk_read_i2c_byte_J23;
        phy.write_i2c_byte = tesk_write_i2c_byte_J23;
    }
    tesk_eeprom_operations &eeprom = hw->eeprom.ops;
    eeprom.read = tesk_read_eeprom_J23;
    eeprom.read_buffer = tesk_read_eeprom_buffer_J23;
    eeprom.get_protected_blocks = tesk_get_protected_blocks_J23;
    return status;
}
