// The per-generation initializers of the operation tables. They build on
// one another: J21, J23 and J46 start from the generic PHY and MAC
// operations (J21 and J23 in their own folders), J47 from J46, J47EM from J47, J47EM_x and J47EM_a from J47EM,
// and J63 from J47, each then overriding and adding its own. Slots whose
// routines are not built stay empty, and the dispatch layer answers them
// with its defaults.
#include "tesk_J46.h"
#include "tesk_J47_eeprom.h"
#include "tesk_common.h"
#include "tesk_eeprom.h"
#include "tesk_i2c.h"
#include "tesk_flow_control.h"
#include "tesk_j47_features.h"
#include "tesk_j47em_ops.h"
#include "tesk_j63_fw.h"
#include "tesk_j63_link.h"
#include "tesk_j63_nvm.h"
#include "tesk_mbx.h"
#include "tesk_mac_generic.h"
#include "tesk_nvm_blocks.h"
#include "tesk_phy.h"
#include "tesk_port_services.h"
#include "tesk_rx_filters.h"
#include "tesk_semaphore.h"
#include "tesk_sfp.h"

namespace {
// Device IDs of the emulated (FPGA) platforms.
constexpr uint16_t kFpgaJ46 = 0xF0C2;
constexpr uint16_t kFpgaJ47 = 0xF0C6;
constexpr uint16_t kFpgaJ47EM_x = 0xF0C7;
constexpr uint16_t kFpgaJ47EM_a = 0xF0C9;
constexpr uint16_t kFpgaJ63 = 0x57AC;
// The I2C address of the J47EM_x link device.
constexpr uint8_t kLinkAddressJ47EM_x = 0xBE;
// The bus type of the embedded MACs (an internal bus).
constexpr uint32_t kBusTypeInternal = 4;
// The J47 copper boards whose LEDs the PHY drives too, and the J47EM_x
// board without LEDs, flow-control or EEE set-up of its own.
constexpr uint16_t kPhyLedDevices[] = {0x15AD, 0x15C8};
constexpr uint16_t kReducedDevice = 0x15AE;
// The J47EM_a copper devices whose PHY the firmware manages, and their EEE
// speeds (100 Mb/s and 1 Gb/s).
constexpr uint16_t kFirmwarePhyDevices[] = {0x15E4, 0x15E5};
constexpr uint32_t kEeeSpeedsFirmwarePhy = TESK_LINK_SPEED_100_FULL | TESK_LINK_SPEED_1GB_FULL;
// The J63's energy-efficient-Ethernet speeds (10 Mb/s, 100 Mb/s, 1 Gb/s).
constexpr uint32_t kEeeSpeedsJ63 = TESK_LINK_SPEED_10_FULL | TESK_LINK_SPEED_100_FULL | TESK_LINK_SPEED_1GB_FULL;
} // namespace

int32_t tesk_init_phy_ops_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_phy_operations &phy = hw->phy.ops;
    phy.identify = tesk_identify_phy_generic;
    phy.identify_module = tesk_identify_module_generic;
    phy.reset = tesk_reset_phy_generic;
    phy.read_reg = tesk_read_phy_reg_generic;
    phy.write_reg = tesk_write_phy_reg_generic;
    phy.read_reg_mdi = tesk_read_phy_reg_mdi;
    phy.write_reg_mdi = tesk_write_phy_reg_mdi;
    phy.setup_link = tesk_setup_phy_link_generic;
    phy.setup_link_speed = tesk_setup_phy_link_speed_generic;
    phy.check_link = nullptr;
    phy.get_firmware_version = tesk_get_phy_firmware_version_generic;
    phy.read_i2c_byte = tesk_read_i2c_byte_locked;
    phy.write_i2c_byte = tesk_write_i2c_byte_locked;
    phy.read_i2c_byte_unlocked = tesk_read_i2c_byte_nolock;
    phy.write_i2c_byte_unlocked = tesk_write_i2c_byte_nolock;
    phy.i2c_bus_clear = tesk_i2c_bus_clear;
    phy.read_i2c_eeprom = tesk_read_i2c_eeprom_generic;
    phy.write_i2c_eeprom = tesk_write_i2c_eeprom_generic;
    phy.read_i2c_sff8472 = tesk_read_i2c_sff8472_generic;
    phy.check_overtemp = tesk_tn_check_overtemp;
    hw->phy.sfp_type = TESK_SFP_TYPE_UNKNOWN;
    return TESK_SUCCESS;
}

int32_t tesk_init_ops_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_mac_operations &mac = hw->mac.ops;
    mac.init_hw = tesk_init_hw_generic;
    mac.start_hw = tesk_start_hw_generic;
    mac.clear_hw_cntrs = tesk_clear_hw_cntrs_generic;
    mac.get_mac_addr = tesk_get_mac_addr_generic;
    mac.stop_adapter = tesk_stop_adapter_generic;
    mac.get_bus_info = tesk_get_bus_info_generic;
    mac.set_lan_id = tesk_set_lan_id_multi_port_pcie;
    mac.enable_rx_dma = tesk_enable_rx_dma_generic;
    mac.acquire_swfw_sync = tesk_acquire_swfw_sync;
    mac.release_swfw_sync = tesk_release_swfw_sync;
    mac.read_link_control = tesk_read_link_control_generic;
    mac.write_link_control = tesk_write_link_control_generic;
    mac.cycle_pool_tx_queues = tesk_cycle_pool_tx_queues_generic;
    mac.disable_rx = tesk_disable_rx_generic;
    mac.enable_rx = tesk_enable_rx_generic;

    // EEPROM: word reads through EERD when EEC says an EEPROM is present
    // and valid (read once, here), else by bit-banging the SPI EEPROM;
    // writes always by bit-banging.
    tesk_eeprom_operations *eeprom = &hw->eeprom.ops;
    eeprom->init_params = tesk_init_eeprom_params_generic;
    if ((tesk_read_reg(hw, hw->reg_values->eec) & TESK_EEC_PRES) != 0) {
        eeprom->read = tesk_read_eerd_word;
        eeprom->read_buffer = tesk_read_eerd_buffer_generic;
    } else {
        eeprom->read = tesk_read_eeprom_bit_bang_generic;
        eeprom->read_buffer = tesk_read_eeprom_buffer_bit_bang_generic;
    }
    eeprom->write = tesk_write_eeprom_generic;
    eeprom->write_buffer = tesk_write_eeprom_buffer_bit_bang_generic;
    eeprom->validate_checksum = tesk_validate_eeprom_checksum_generic;
    eeprom->update_checksum = tesk_update_eeprom_checksum_generic;
    eeprom->calc_checksum = tesk_calc_eeprom_checksum_generic;
    eeprom->get_protected_block_size = tesk_get_protected_block_size_generic;
    eeprom->read_protected_blocks = tesk_read_protected_blocks_generic;
    eeprom->write_protected_blocks = tesk_write_protected_blocks_generic;
    eeprom->read_pba_string = tesk_read_pba_string_generic;

    // LEDs, receive addresses and multicast, flow control.
    tesk_init_led_ops_generic(hw);
    tesk_init_rx_filter_ops_generic(hw);
    tesk_init_fc_ops_generic(hw);
    return TESK_SUCCESS;
}

// The generic operations that J23 and J46 add to the generic set.
void tesk_init_ops_second_gen(tesk_hw *hw)
{
    tesk_mac_operations &mac = hw->mac.ops;
    mac.enable_relaxed_ordering = tesk_enable_relaxed_ordering_gen2;
    mac.setup_rx_packet_buffers = tesk_setup_rx_packet_buffers_generic;
    mac.disable_sec_rx_path = tesk_disable_sec_rx_path_generic;
    mac.enable_sec_rx_path = tesk_enable_sec_rx_path_generic;
    mac.get_device_caps = tesk_get_device_caps_generic;
    mac.get_priority_to_tc_map = tesk_get_rx_priority_tc_map;
    hw->mac.max_msix_vectors = tesk_get_pcie_msix_count_generic(hw);
    // The PF side of every VF's mailbox, set up at adapter initialization.
    for (tesk_mbx_info &mbx : hw->mbx) {
        mbx.ops.init_params = tesk_init_mbx_params_pf;
    }
    tesk_init_pool_filter_ops(hw);
    tesk_init_port_service_ops(hw);
}

int32_t tesk_init_ops_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_phy_ops_generic(hw);
    int32_t status = tesk_init_ops_generic(hw);
    if (hw->device_id == kFpgaJ46) {
        hw->mac.fpga_platform = true;
    }
    tesk_init_ops_second_gen(hw);
    tesk_mac_operations &mac = hw->mac.ops;
    mac.reset_hw = tesk_reset_hw_J46;
    mac.start_hw = tesk_start_hw_J46;
    mac.get_link_capabilities = tesk_get_link_capabilities_J46;
    mac.get_media_type = tesk_get_media_type_J46;
    mac.get_supported_physical_layer = tesk_get_supported_physical_layer_J46;
    mac.read_analog_reg8 = nullptr;
    mac.write_analog_reg8 = nullptr;
    mac.acquire_swfw_sync = tesk_acquire_swfw_sync_J46;
    mac.release_swfw_sync = tesk_release_swfw_sync_J46;
    mac.init_sw_fw_semaphores = tesk_init_swfw_sync_J46;
    if (!hw->mac.fpga_platform) {
        mac.setup_link = tesk_setup_mac_link_J46;
    }
    mac.blink_led_start = tesk_blink_led_start_J46;
    mac.blink_led_stop = tesk_blink_led_stop_J46;
    mac.get_thermal_sensor_data = tesk_get_thermal_sensor_data_J46;
    mac.init_thermal_sensor_thresh = tesk_init_thermal_sensor_thresh_J46;
    hw->phy.ops.init = tesk_init_phy_ops_generic;
    hw->phy.ops.reset = nullptr;
    hw->phy.ops.set_phy_power = tesk_switch_copper_phy_power;
    tesk_eeprom_operations &eeprom = hw->eeprom.ops;
    eeprom.init_params = tesk_init_eeprom_params_J46;
    eeprom.read = tesk_read_eerd_J46;
    eeprom.read_buffer = tesk_read_eerd_buffer_J46;
    eeprom.write = tesk_write_eewr_J46;
    eeprom.write_buffer = tesk_write_eewr_buffer_J46;
    eeprom.validate_checksum = tesk_validate_eeprom_checksum_J46;
    eeprom.update_checksum = tesk_update_eeprom_checksum_J46;
    eeprom.calc_checksum = tesk_calc_eeprom_checksum_J46;
    eeprom.get_protected_blocks = tesk_get_protected_blocks_J46;

    hw->mac.mcft_size = TESK_J46_MC_TBL_SIZE;
    hw->mac.vft_size = TESK_J46_VFT_TBL_SIZE;
    hw->mac.num_rar_entries = TESK_J46_RAR_ENTRIES;
    hw->mac.rar_highwater = 1;
    hw->mac.rx_pb_size = TESK_J46_RX_PB_SIZE;
    hw->mac.max_tx_queues = TESK_J46_MAX_TX_QUEUES;
    hw->mac.max_rx_queues = TESK_J46_MAX_RX_QUEUES;
    hw->mac.fw_manageability_present = (tesk_read_reg(hw, hw->reg_values->fwsm) & TESK_FWSM_MODE_MASK) != 0;
    return status;
}

int32_t tesk_init_ops_J47(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_init_ops_J46(hw);
    if (hw->device_id == kFpgaJ47) {
        hw->mac.fpga_platform = true;
    }
    tesk_mac_operations &mac = hw->mac.ops;
    mac.dmac_config = tesk_dmac_config_J47;
    mac.dmac_config_tcs = tesk_dmac_config_tcs_J47;
    mac.dmac_update_tcs = tesk_dmac_update_tcs_J47;
    mac.setup_eee = tesk_setup_eee_J47;
    mac.set_pool_source_filter = tesk_set_pool_source_filter_J47;
    mac.set_ethertype_anti_spoofing = tesk_set_ethertype_anti_spoofing_J47;
    mac.enable_mdd = tesk_enable_mdd_J47;
    mac.disable_mdd = tesk_disable_mdd_J47;
    mac.mdd_event = tesk_mdd_event_J47;
    mac.restore_mdd_vf = tesk_restore_mdd_vf_J47;
    mac.disable_rx = tesk_disable_rx_j47;
    if (tesk_device_listed(kPhyLedDevices, hw->device_id)) {
        mac.led_on = tesk_led_on_t_J47em;
        mac.led_off = tesk_led_off_t_J47em;
    } else if (hw->device_id == kReducedDevice) {
        mac.led_on = nullptr;
        mac.led_off = nullptr;
    }
    tesk_eeprom_operations &eeprom = hw->eeprom.ops;
    eeprom.init_params = tesk_init_eeprom_params_J47;
    eeprom.read = tesk_read_ee_hostif_J47;
    eeprom.read_buffer = tesk_read_ee_hostif_buffer_J47;
    eeprom.write = tesk_write_ee_hostif_J47;
    eeprom.write_buffer = tesk_write_ee_hostif_buffer_J47;
    eeprom.validate_checksum = tesk_validate_eeprom_checksum_J47;
    eeprom.update_checksum = tesk_update_eeprom_checksum_J47;
    eeprom.calc_checksum = tesk_calc_eeprom_checksum_J47;
    eeprom.get_protected_blocks = tesk_get_protected_blocks_J47;
    return status;
}

int32_t tesk_init_ops_J47EM(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_init_ops_J47(hw);
    hw->mac.fw_manageability_present = false;
    if (hw->device_id == kFpgaJ47EM_x || hw->device_id == kFpgaJ47EM_a) {
        hw->mac.fpga_platform = true;
    }
    tesk_mac_operations &mac = hw->mac.ops;
    tesk_phy_operations &phy = hw->phy.ops;
    mac.get_thermal_sensor_data = nullptr;
    mac.init_thermal_sensor_thresh = nullptr;
    mac.bypass_rw = nullptr;
    mac.bypass_valid_rd = nullptr;
    mac.bypass_set = nullptr;
    mac.bypass_rd_eep = nullptr;
    mac.get_san_mac_addr = nullptr;
    mac.set_san_mac_addr = nullptr;
    mac.get_wwn_prefix = nullptr;
    mac.get_fcoe_boot_status = nullptr;
    mac.disable_sec_rx_path = nullptr;
    mac.enable_sec_rx_path = nullptr;
    mac.read_link_control = nullptr;
    mac.write_link_control = nullptr;
    mac.get_bus_info = tesk_get_bus_info_J47em;
    hw->bus.type = kBusTypeInternal;
    mac.get_media_type = tesk_get_media_type_J47em;
    mac.setup_sfp = tesk_setup_sfp_modules_J47em;
    mac.get_link_capabilities = tesk_get_link_capabilities_J47em;
    mac.reset_hw = tesk_reset_hw_J47em;
    mac.get_supported_physical_layer = tesk_get_supported_physical_layer_J47em;
    // The board tells the media; the choices below follow it.
    hw->phy.media_type = tesk_get_media_type_J47em(hw);
    const bool copper = hw->phy.media_type == TESK_MEDIA_TYPE_COPPER_PHY;
    // Copper ports advertise pause like the other generations; the others
    // through the KR PHY.
    mac.setup_fc = copper ? tesk_setup_fc_generic : tesk_setup_fc_J47em;
    phy.init = tesk_init_phy_ops_J47em;
    if (tesk_device_listed(kFirmwarePhyDevices, hw->device_id)) {
        phy.identify = tesk_identify_phy_fw_j47em_a;
        mac.setup_fc = nullptr;
        phy.set_phy_power = nullptr;
        phy.get_firmware_version = nullptr;
    } else {
        phy.identify = tesk_identify_phy_j47em;
    }
    if (hw->device_id == kReducedDevice) {
        mac.setup_fc = nullptr;
        phy.set_phy_power = nullptr;
    }
    if (!copper) {
        phy.set_phy_power = nullptr;
    }
    // The shadow RAM is that of J47, its size from the J46 rule over the
    // MAC type's own EEC.
    hw->eeprom.ops.init_params = tesk_init_eeprom_params_J46;
    return status;
}

int32_t tesk_init_ops_J47EM_x(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_init_ops_J47EM(hw);
    hw->link.addr = kLinkAddressJ47EM_x;
    tesk_init_kwbx_ops(hw);
    hw->mac.ops.acquire_swfw_sync = tesk_acquire_swfw_sync_J47em;
    hw->mac.ops.release_swfw_sync = tesk_release_swfw_sync_J47em;
    tesk_link_operations &link = hw->link.ops;
    link.read_link = tesk_read_link_locked_J47em_x;
    link.read_link_unlocked = tesk_read_link_unlocked_J47em_x;
    link.write_link = tesk_write_link_locked_J47em_x;
    link.write_link_unlocked = tesk_write_link_unlocked_J47em_x;
    if (hw->device_id == kReducedDevice) {
        hw->mac.ops.setup_fc = nullptr;
        hw->mac.ops.setup_eee = nullptr;
        hw->mac.ops.find_link_activity_led = nullptr;
    }
    return status;
}

int32_t tesk_init_ops_J47EM_a(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_init_ops_J47EM(hw);
    tesk_init_kwbx_ops(hw);
    hw->mac.ops.acquire_swfw_sync = tesk_acquire_swfw_sync_J47a;
    hw->mac.ops.release_swfw_sync = tesk_release_swfw_sync_J47a;
    if (tesk_fc_fiber_media(hw)) {
        hw->mac.ops.setup_fc = nullptr;
        hw->mac.ops.fc_autoneg = tesk_fc_autoneg_fixed_j47em_a;
    } else if (hw->phy.media_type == TESK_MEDIA_TYPE_BACKPLANE) {
        hw->mac.ops.fc_autoneg = tesk_fc_autoneg_backplane_j47em_a;
        hw->mac.ops.setup_fc = tesk_setup_fc_backplane_j47em_a;
    }
    if (tesk_device_listed(kFirmwarePhyDevices, hw->device_id)) {
        hw->mac.ops.fc_autoneg = tesk_fc_autoneg_sgmii_j47em_a;
        hw->mac.ops.setup_fc = tesk_setup_fc_fw_j47em_a;
        hw->mac.ops.setup_eee = tesk_setup_eee_fw_j47em_a;
        hw->phy.eee_speeds_supported = kEeeSpeedsFirmwarePhy;
        hw->phy.eee_speeds_advertised = kEeeSpeedsFirmwarePhy;
    }
    return status;
}

int32_t tesk_init_ops_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_init_ops_J47(hw);
    if (hw->device_id == kFpgaJ63) {
        hw->mac.fpga_platform = true;
    }
    tesk_mac_operations &mac = hw->mac.ops;
    mac.get_san_mac_addr = nullptr;
    mac.set_san_mac_addr = nullptr;
    mac.get_wwn_prefix = nullptr;
    mac.get_thermal_sensor_data = nullptr;
    mac.init_thermal_sensor_thresh = nullptr;
    // J63 reaches media, link and its shadow RAM through its firmware's
    // command interface, not through the J46 answers or the J47 host
    // interface.
    tesk_init_link_ops_J63(hw);
    // Reset and start of a MAC whose PHY the firmware manages.
    mac.reset_hw = tesk_reset_hw_J63;
    mac.start_hw = tesk_bring_up_hw_J63;
    // Firmware version, driver version and reception through the firmware.
    mac.get_fw_ver = tesk_aci_get_fw_ver;
    mac.get_nvm_ver = tesk_get_active_nvm_ver;
    mac.set_fw_drv_ver = tesk_set_fw_drv_ver_J63;
    mac.disable_rx = tesk_disable_rx_J63;
    // Energy-efficient Ethernet at 10 Mb/s, 100 Mb/s and 1 Gb/s.
    hw->phy.eee_speeds_supported = kEeeSpeedsJ63;
    hw->phy.eee_speeds_advertised = kEeeSpeedsJ63;
    // The shadow RAM through the firmware's NVM commands.
    tesk_init_eeprom_ops_J63(hw);
    if (mac.set_lan_id != nullptr) {
        mac.set_lan_id(hw);
    }
    return status;
}
