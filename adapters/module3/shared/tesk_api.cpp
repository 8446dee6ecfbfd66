// The 10-gigabit shared code's entry points: the MAC type from the PCI
// identity, the installation of a generation's operations, the register
// access through the owning adapter record, and the dispatch layer.
#include "tesk_api.h"

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepregister.h"
#include "kepvendorid.h"
#include "tesk_common.h"
#include "tesk_nvm_blocks.h"

// ---- Register access ------------------------------------------------------------------

uint32_t tesk_read_reg(tesk_hw *hw, uint32_t reg) { return KepReadMacRegister32Value(hw->back, reg); }

void tesk_write_reg(tesk_hw *hw, uint32_t reg, uint32_t value)
{
    // The shared code has no use for the access layer's status: a failed
    // write shows in what the registers read afterwards.
    (void)KepWriteMacRegister32(hw->back, reg, value);
}

void tesk_write_flush(tesk_hw *hw) { (void)tesk_read_reg(hw, TESK_STATUS_REGISTER); }

// ---- MAC type and initialization --------------------------------------------------------

int32_t tesk_set_mac_type(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->vendor_id != KEP_VENDOR_ID) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unsupported vendor id: %x\n", __func__, hw->vendor_id);
        return TESK_ERR_DEVICE_NOT_SUPPORTED;
    }
    hw->reg_values = &tesk_reg_values_base;
    const KEP_FAMILY_DEVICE_ID_ROW *row = tesk_find_device_id(hw->vendor_id, hw->device_id);
    if (row == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unsupported device id: %x\n", __func__, hw->device_id);
        return TESK_ERR_DEVICE_NOT_SUPPORTED;
    }
    hw->mac.type = static_cast<tesk_mac_type>(row->MacType);
    hw->reg_values = tesk_reg_values_for_mac_type(hw->mac.type);
    return TESK_SUCCESS;
}

int32_t tesk_init_shared_code(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_set_mac_type(hw);
    int32_t status;
    switch (hw->mac.type) {
    case tesk_mac_J21:
        status = tesk_init_ops_J21(hw);
        break;
    case tesk_mac_J23:
        status = tesk_init_ops_J23(hw);
        break;
    case tesk_mac_J46:
        status = tesk_init_ops_J46(hw);
        break;
    case tesk_mac_J47:
        status = tesk_init_ops_J47(hw);
        break;
    case tesk_mac_J47EM_x:
        status = tesk_init_ops_J47EM_x(hw);
        break;
    case tesk_mac_J47EM_a:
        status = tesk_init_ops_J47EM_a(hw);
        break;
    case tesk_mac_J63:
        status = tesk_init_ops_J63(hw);
        break;
    case tesk_mac_J23_vf:
    case tesk_mac_J46_vf:
    case tesk_mac_J47_vf:
    case tesk_mac_J47EM_x_vf:
    case tesk_mac_J47EM_a_vf:
    case tesk_mac_J63_vf:
        status = tesk_init_ops_vf(hw);
        break;
    default:
        status = TESK_ERR_DEVICE_NOT_SUPPORTED;
        break;
    }
    hw->mac.max_link_up_polls = TESK_MAX_LINK_UP_POLLS;
    return status;
}

// ---- Dispatch layer ---------------------------------------------------------------------

// The slot of a table, or null for a missing record.
#define TESK_SLOT(part, slot) (hw != nullptr ? hw->part.ops.slot : nullptr)

uint32_t tesk_get_num_of_tx_queues(tesk_hw *hw) { return hw->mac.max_tx_queues; }
uint32_t tesk_get_num_of_rx_queues(tesk_hw *hw) { return hw->mac.max_rx_queues; }
uint32_t tesk_get_num_rx_addrs(tesk_hw *hw) { return hw->mac.num_rar_entries; }

int32_t tesk_identify_phy(tesk_hw *hw)
{
    if (hw->phy.type != TESK_PHY_TYPE_UNKNOWN) {
        return TESK_SUCCESS;
    }
    auto op = TESK_SLOT(phy, identify);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_reset_phy(tesk_hw *hw)
{
    if (hw->phy.type == TESK_PHY_TYPE_UNKNOWN && tesk_identify_phy(hw) != TESK_SUCCESS) {
        return TESK_ERR_PHY;
    }
    auto op = TESK_SLOT(phy, reset);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_phy_reg(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data)
{
    if (hw->phy.id == 0) {
        (void)tesk_identify_phy(hw);
    }
    auto op = TESK_SLOT(phy, read_reg);
    return op != nullptr ? op(hw, reg_addr, device_type, phy_data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_phy_reg(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data)
{
    if (hw->phy.id == 0) {
        (void)tesk_identify_phy(hw);
    }
    auto op = TESK_SLOT(phy, write_reg);
    return op != nullptr ? op(hw, reg_addr, device_type, phy_data) : TESK_NOT_IMPLEMENTED;
}

bool tesk_bypass_valid_rd(tesk_hw *hw, uint32_t in_reg, uint32_t out_reg)
{
    auto op = TESK_SLOT(mac, bypass_valid_rd);
    return op != nullptr ? op(in_reg, out_reg) : true;
}

int32_t tesk_read_pba_num(tesk_hw *hw, uint32_t *pba_num) { return tesk_read_pba_num_generic(hw, pba_num); }

// Every other operation: the slot when it is filled, else the default.
int32_t tesk_init_hw(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, init_hw);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_reset_hw(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, reset_hw);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_start_hw(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, start_hw);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_clear_hw_cntrs(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, clear_hw_cntrs);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

void tesk_enable_relaxed_ordering(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, enable_relaxed_ordering);
    if (op != nullptr) {
        op(hw);
    }
}

uint32_t tesk_get_media_type(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, get_media_type);
    return op != nullptr ? op(hw) : 0;
}

uint64_t tesk_get_supported_physical_layer(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, get_supported_physical_layer);
    return op != nullptr ? op(hw) : 0;
}

int32_t tesk_get_mac_addr(tesk_hw *hw, uint8_t *mac_addr)
{
    auto op = TESK_SLOT(mac, get_mac_addr);
    return op != nullptr ? op(hw, mac_addr) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_san_mac_addr(tesk_hw *hw, uint8_t *san_mac_addr)
{
    auto op = TESK_SLOT(mac, get_san_mac_addr);
    return op != nullptr ? op(hw, san_mac_addr) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_set_san_mac_addr(tesk_hw *hw, uint8_t *san_mac_addr)
{
    auto op = TESK_SLOT(mac, set_san_mac_addr);
    return op != nullptr ? op(hw, san_mac_addr) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_device_caps(tesk_hw *hw, uint16_t *device_caps)
{
    auto op = TESK_SLOT(mac, get_device_caps);
    return op != nullptr ? op(hw, device_caps) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_wwn_prefix(tesk_hw *hw, uint16_t *wwnn_prefix, uint16_t *wwpn_prefix)
{
    auto op = TESK_SLOT(mac, get_wwn_prefix);
    return op != nullptr ? op(hw, wwnn_prefix, wwpn_prefix) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_fcoe_boot_status(tesk_hw *hw, uint16_t *bs)
{
    auto op = TESK_SLOT(mac, get_fcoe_boot_status);
    return op != nullptr ? op(hw, bs) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_bus_info(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, get_bus_info);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_stop_adapter(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, stop_adapter);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_analog_reg8(tesk_hw *hw, uint32_t reg, uint8_t *val)
{
    auto op = TESK_SLOT(mac, read_analog_reg8);
    return op != nullptr ? op(hw, reg, val) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_analog_reg8(tesk_hw *hw, uint32_t reg, uint8_t val)
{
    auto op = TESK_SLOT(mac, write_analog_reg8);
    return op != nullptr ? op(hw, reg, val) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_enable_rx_dma(tesk_hw *hw, uint32_t regval)
{
    auto op = TESK_SLOT(mac, enable_rx_dma);
    return op != nullptr ? op(hw, regval) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_disable_sec_rx_path(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, disable_sec_rx_path);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_enable_sec_rx_path(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, enable_sec_rx_path);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_acquire_swfw_semaphore(tesk_hw *hw, uint32_t mask)
{
    auto op = TESK_SLOT(mac, acquire_swfw_sync);
    return op != nullptr ? op(hw, mask) : TESK_NOT_IMPLEMENTED;
}

void tesk_release_swfw_semaphore(tesk_hw *hw, uint32_t mask)
{
    auto op = TESK_SLOT(mac, release_swfw_sync);
    if (op != nullptr) {
        op(hw, mask);
    }
}

void tesk_init_sw_fw_semaphores(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, init_sw_fw_semaphores);
    if (op != nullptr) {
        op(hw);
    }
}

void tesk_disable_tx_laser(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, disable_tx_laser);
    if (op != nullptr) {
        op(hw);
    }
}

void tesk_enable_tx_laser(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, enable_tx_laser);
    if (op != nullptr) {
        op(hw);
    }
}

void tesk_flap_tx_laser(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, flap_tx_laser);
    if (op != nullptr) {
        op(hw);
    }
}

int32_t tesk_setup_link(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    auto op = TESK_SLOT(mac, setup_link);
    return op != nullptr ? op(hw, speed, autoneg_wait_to_complete) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_setup_mac_link(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    auto op = TESK_SLOT(mac, setup_mac_link);
    return op != nullptr ? op(hw, speed, autoneg_wait_to_complete) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_check_link(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete)
{
    auto op = TESK_SLOT(mac, check_link);
    return op != nullptr ? op(hw, speed, link_up, link_up_wait_to_complete) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_link_capabilities(tesk_hw *hw, uint32_t *speed, bool *autoneg)
{
    auto op = TESK_SLOT(mac, get_link_capabilities);
    return op != nullptr ? op(hw, speed, autoneg) : TESK_NOT_IMPLEMENTED;
}

void tesk_set_rate_select_speed(tesk_hw *hw, uint32_t speed)
{
    auto op = TESK_SLOT(mac, set_rate_select_speed);
    if (op != nullptr) {
        op(hw, speed);
    }
}

int32_t tesk_led_on(tesk_hw *hw, uint32_t index)
{
    auto op = TESK_SLOT(mac, led_on);
    return op != nullptr ? op(hw, index) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_led_off(tesk_hw *hw, uint32_t index)
{
    auto op = TESK_SLOT(mac, led_off);
    return op != nullptr ? op(hw, index) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_blink_led_start(tesk_hw *hw, uint32_t index)
{
    auto op = TESK_SLOT(mac, blink_led_start);
    return op != nullptr ? op(hw, index) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_blink_led_stop(tesk_hw *hw, uint32_t index)
{
    auto op = TESK_SLOT(mac, blink_led_stop);
    return op != nullptr ? op(hw, index) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_set_rar(tesk_hw *hw, uint32_t index, uint8_t *addr, uint32_t vmdq, uint32_t enable_addr)
{
    auto op = TESK_SLOT(mac, set_rar);
    return op != nullptr ? op(hw, index, addr, vmdq, enable_addr) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_clear_rar(tesk_hw *hw, uint32_t index)
{
    auto op = TESK_SLOT(mac, clear_rar);
    return op != nullptr ? op(hw, index) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_insert_mac_addr(tesk_hw *hw, uint8_t *addr, uint32_t vmdq)
{
    auto op = TESK_SLOT(mac, insert_mac_addr);
    return op != nullptr ? op(hw, addr, vmdq) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_set_qorvix(tesk_hw *hw, uint32_t rar, uint32_t vmdq)
{
    auto op = TESK_SLOT(mac, set_qorvix);
    return op != nullptr ? op(hw, rar, vmdq) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_set_qorvix_san_mac(tesk_hw *hw, uint32_t vmdq)
{
    auto op = TESK_SLOT(mac, set_qorvix_san_mac);
    return op != nullptr ? op(hw, vmdq) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_clear_qorvix(tesk_hw *hw, uint32_t rar, uint32_t vmdq)
{
    auto op = TESK_SLOT(mac, clear_qorvix);
    return op != nullptr ? op(hw, rar, vmdq) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_init_rx_addrs(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, init_rx_addrs);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_update_uc_addr_list(tesk_hw *hw, uint8_t *addr_list, uint32_t addr_count, tesk_mc_addr_itr next)
{
    auto op = TESK_SLOT(mac, update_uc_addr_list);
    return op != nullptr ? op(hw, addr_list, addr_count, next) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_update_mc_addr_list(tesk_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count, tesk_mc_addr_itr next, bool clear)
{
    auto op = TESK_SLOT(mac, update_mc_addr_list);
    return op != nullptr ? op(hw, mc_addr_list, mc_addr_count, next, clear) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_enable_mc(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, enable_mc);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_disable_mc(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, disable_mc);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_clear_vfta(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, clear_vfta);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_set_vfta(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, bool vlvf_bypass)
{
    auto op = TESK_SLOT(mac, set_vfta);
    return op != nullptr ? op(hw, vlan, vind, vlan_on, vlvf_bypass) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_set_vlvf(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, uint32_t *vfta_delta, uint32_t vfta, bool vlvf_bypass)
{
    auto op = TESK_SLOT(mac, set_vlvf);
    return op != nullptr ? op(hw, vlan, vind, vlan_on, vfta_delta, vfta, vlvf_bypass) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_init_uta_tables(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, init_uta_tables);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_cycle_pool_tx_queues(tesk_hw *hw, uint32_t pool)
{
    auto op = TESK_SLOT(mac, cycle_pool_tx_queues);
    return op != nullptr ? op(hw, pool) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_fc_enable(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, fc_enable);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_setup_fc(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, setup_fc);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_set_fw_drv_ver(tesk_hw *hw, uint8_t maj, uint8_t min, uint8_t build, uint8_t sub, uint16_t len, const char *driver_ver)
{
    auto op = TESK_SLOT(mac, set_fw_drv_ver);
    return op != nullptr ? op(hw, maj, min, build, sub, len, driver_ver) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_thermal_sensor_data(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, get_thermal_sensor_data);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_init_thermal_sensor_thresh(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, init_thermal_sensor_thresh);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_bypass_rw(tesk_hw *hw, uint32_t cmd, uint32_t *status)
{
    auto op = TESK_SLOT(mac, bypass_rw);
    return op != nullptr ? op(hw, cmd, status) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_bypass_set(tesk_hw *hw, uint32_t cmd, uint32_t event, uint32_t action)
{
    auto op = TESK_SLOT(mac, bypass_set);
    return op != nullptr ? op(hw, cmd, event, action) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_bypass_rd_eep(tesk_hw *hw, uint32_t addr, uint8_t *value)
{
    auto op = TESK_SLOT(mac, bypass_rd_eep);
    return op != nullptr ? op(hw, addr, value) : TESK_NOT_IMPLEMENTED;
}

void tesk_get_priority_to_tc_map(tesk_hw *hw, uint8_t *map)
{
    auto op = TESK_SLOT(mac, get_priority_to_tc_map);
    if (op != nullptr) {
        op(hw, map);
    }
}

void tesk_disable_rx(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, disable_rx);
    if (op != nullptr) {
        op(hw);
    }
}

void tesk_enable_rx(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, enable_rx);
    if (op != nullptr) {
        op(hw);
    }
}

void tesk_set_pool_source_filter(tesk_hw *hw, bool enable, uint32_t pool)
{
    auto op = TESK_SLOT(mac, set_pool_source_filter);
    if (op != nullptr) {
        op(hw, enable, pool);
    }
}

void tesk_set_ethertype_anti_spoofing(tesk_hw *hw, bool enable, uint32_t pool)
{
    auto op = TESK_SLOT(mac, set_ethertype_anti_spoofing);
    if (op != nullptr) {
        op(hw, enable, pool);
    }
}

int32_t tesk_dmac_config(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, dmac_config);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_dmac_update_tcs(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, dmac_update_tcs);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_dmac_config_tcs(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, dmac_config_tcs);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_setup_eee(tesk_hw *hw, bool enable_eee)
{
    auto op = TESK_SLOT(mac, setup_eee);
    return op != nullptr ? op(hw, enable_eee) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_kwbx_sb_reg(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t *data)
{
    auto op = TESK_SLOT(mac, read_kwbx_sb_reg);
    return op != nullptr ? op(hw, reg_addr, device_type, data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_kwbx_sb_reg(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t data)
{
    auto op = TESK_SLOT(mac, write_kwbx_sb_reg);
    return op != nullptr ? op(hw, reg_addr, device_type, data) : TESK_NOT_IMPLEMENTED;
}

void tesk_disable_mdd(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, disable_mdd);
    if (op != nullptr) {
        op(hw);
    }
}

void tesk_enable_mdd(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, enable_mdd);
    if (op != nullptr) {
        op(hw);
    }
}

void tesk_mdd_event(tesk_hw *hw, uint32_t *vf_bitmap)
{
    auto op = TESK_SLOT(mac, mdd_event);
    if (op != nullptr) {
        op(hw, vf_bitmap);
    }
}

void tesk_restore_mdd_vf(tesk_hw *hw, uint32_t vf)
{
    auto op = TESK_SLOT(mac, restore_mdd_vf);
    if (op != nullptr) {
        op(hw, vf);
    }
}

bool tesk_get_fw_state_bit(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, get_fw_state_bit);
    return op != nullptr ? op(hw) : false;
}

int32_t tesk_get_fw_ver(tesk_hw *hw)
{
    auto op = TESK_SLOT(mac, get_fw_ver);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_nvm_ver(tesk_hw *hw, tesk_nvm_ver_info *nvm)
{
    auto op = TESK_SLOT(mac, get_nvm_ver);
    return op != nullptr ? op(hw, nvm) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_setup_phy_link(tesk_hw *hw)
{
    auto op = TESK_SLOT(phy, setup_link);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_setup_internal_phy_link(tesk_hw *hw)
{
    auto op = TESK_SLOT(phy, setup_internal_link);
    return op != nullptr ? op(hw) : 0;
}

int32_t tesk_check_phy_link(tesk_hw *hw, uint32_t *speed, bool *link_up)
{
    auto op = TESK_SLOT(phy, check_link);
    return op != nullptr ? op(hw, speed, link_up) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_setup_phy_link_speed(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    auto op = TESK_SLOT(phy, setup_link_speed);
    return op != nullptr ? op(hw, speed, autoneg_wait_to_complete) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_phy_firmware_version(tesk_hw *hw, uint16_t *firmware_version)
{
    auto op = TESK_SLOT(phy, get_firmware_version);
    return op != nullptr ? op(hw, firmware_version) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_set_phy_power(tesk_hw *hw, bool on)
{
    auto op = TESK_SLOT(phy, set_phy_power);
    return op != nullptr ? op(hw, on) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_enter_low_power_link(tesk_hw *hw)
{
    auto op = TESK_SLOT(phy, enter_low_power_link);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_handle_ext_phy_alarms(tesk_hw *hw)
{
    auto op = TESK_SLOT(phy, handle_ext_phy_alarms);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_i2c_byte(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data)
{
    auto op = TESK_SLOT(phy, read_i2c_byte);
    return op != nullptr ? op(hw, byte_offset, dev_addr, data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_i2c_byte_unlocked(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data)
{
    auto op = TESK_SLOT(phy, read_i2c_byte_unlocked);
    return op != nullptr ? op(hw, byte_offset, dev_addr, data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_i2c_byte(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data)
{
    auto op = TESK_SLOT(phy, write_i2c_byte);
    return op != nullptr ? op(hw, byte_offset, dev_addr, data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_i2c_byte_unlocked(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data)
{
    auto op = TESK_SLOT(phy, write_i2c_byte_unlocked);
    return op != nullptr ? op(hw, byte_offset, dev_addr, data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_i2c_eeprom(tesk_hw *hw, uint8_t byte_offset, uint8_t *eeprom_data)
{
    auto op = TESK_SLOT(phy, read_i2c_eeprom);
    return op != nullptr ? op(hw, byte_offset, eeprom_data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_i2c_eeprom(tesk_hw *hw, uint8_t byte_offset, uint8_t eeprom_data)
{
    auto op = TESK_SLOT(phy, write_i2c_eeprom);
    return op != nullptr ? op(hw, byte_offset, eeprom_data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_link_reg(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val)
{
    auto op = TESK_SLOT(link, read_link);
    return op != nullptr ? op(hw, addr, reg, val) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_link_reg_unlocked(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val)
{
    auto op = TESK_SLOT(link, read_link_unlocked);
    return op != nullptr ? op(hw, addr, reg, val) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_link_reg(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val)
{
    auto op = TESK_SLOT(link, write_link);
    return op != nullptr ? op(hw, addr, reg, val) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_link_reg_unlocked(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val)
{
    auto op = TESK_SLOT(link, write_link_unlocked);
    return op != nullptr ? op(hw, addr, reg, val) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_init_eeprom_params(tesk_hw *hw)
{
    auto op = TESK_SLOT(eeprom, init_params);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_eeprom(tesk_hw *hw, uint16_t offset, uint16_t *data)
{
    auto op = TESK_SLOT(eeprom, read);
    return op != nullptr ? op(hw, offset, data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_eeprom_buffer(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    auto op = TESK_SLOT(eeprom, read_buffer);
    return op != nullptr ? op(hw, offset, words, data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_eeprom(tesk_hw *hw, uint16_t offset, uint16_t data)
{
    auto op = TESK_SLOT(eeprom, write);
    return op != nullptr ? op(hw, offset, data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_eeprom_buffer(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    auto op = TESK_SLOT(eeprom, write_buffer);
    return op != nullptr ? op(hw, offset, words, data) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_validate_eeprom_checksum(tesk_hw *hw, uint16_t *checksum_val)
{
    auto op = TESK_SLOT(eeprom, validate_checksum);
    return op != nullptr ? op(hw, checksum_val) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_update_eeprom_checksum(tesk_hw *hw)
{
    auto op = TESK_SLOT(eeprom, update_checksum);
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_protected_block_size(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image, uint32_t image_size)
{
    auto op = TESK_SLOT(eeprom, get_protected_block_size);
    return op != nullptr ? op(hw, entry, image, image_size) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_get_protected_blocks(tesk_hw *hw, tesk_protected_block *list, uint32_t *count, uint32_t category_filter, uint16_t *image, uint32_t image_size)
{
    auto op = TESK_SLOT(eeprom, get_protected_blocks);
    return op != nullptr ? op(hw, list, count, category_filter, image, image_size) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_protected_blocks(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length, uint16_t *image, uint32_t image_size)
{
    auto op = TESK_SLOT(eeprom, read_protected_blocks);
    return op != nullptr ? op(hw, list, list_length, image, image_size) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_write_protected_blocks(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length, uint16_t *image, uint32_t image_size)
{
    auto op = TESK_SLOT(eeprom, write_protected_blocks);
    return op != nullptr ? op(hw, list, list_length, image, image_size) : TESK_NOT_IMPLEMENTED;
}

int32_t tesk_read_pba_string(tesk_hw *hw, uint8_t *pba_num, uint32_t pba_num_size)
{
    auto op = TESK_SLOT(eeprom, read_pba_string);
    return op != nullptr ? op(hw, pba_num, pba_num_size) : TESK_NOT_IMPLEMENTED;
}

