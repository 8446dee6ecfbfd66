// The server family's initializer and MAC parameters, its permanent address,
// collision distance, VLAN filter table of Q73 and Q74 and its statistics.
#include "fumo_q60.h"

#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_q60_nvm.h"
#include "fumo_vf.h"
#include "fumo_q60_phy.h"
#include "fumo_q60_regs.h"
#include "fumo_q70.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

using namespace fumo_q60_regs;

namespace {

constexpr uint16_t kMulticastTableSize = 128;

// Table sizes and flags of one MAC type of the family.
struct MacTypeParameters {
    uint32_t MacType;
    uint16_t UnicastTableSize;
    uint16_t ReceiveAddresses;
    bool ClearsEeeDisable;
    bool ClearSemaphoreOnce;
};

constexpr MacTypeParameters kMacTypeParameters[] = {
    {fumo_Q60, 0, 16, false, false},
    {fumo_Q61, 128, 24, false, false},
    {fumo_Q64, 128, 24, false, false},
    {fumo_Q73, 128, 32, true, false},
    {fumo_Q74, 128, 32, true, false},
    {fumo_Q70, 128, 16, true, true},
    {fumo_Q70_flashless, 128, 16, true, true},
};

constexpr uint16_t kPreSiliconDeviceIds[] = {
    FUMO_DEV_ID_Q61_FPGA, FUMO_DEV_ID_Q64_FPGA, FUMO_DEV_ID_Q73_FPGA,
    FUMO_DEV_ID_Q74_FPGA, FUMO_DEV_ID_Q70_FPGA, FUMO_DEV_ID_Q71_FPGA,
};

// The statistics of the family beyond the base set.
constexpr uint32_t kFamilyCounters[] = {
    0x405C, 0x4060, 0x4064, 0x4068, 0x406C, 0x4070, 0x40D8, 0x40DC, 0x40E0, 0x40E4, 0x40E8, 0x40EC,
    0x4004, 0x400C, 0x4034, 0x403C, 0x40F8, 0x40FC, 0x40B4, 0x40B8, 0x40BC, 0x4100, 0x4124, 0x4104,
    0x4108, 0x410C, 0x4110, 0x4118, 0x411C, 0x4120, 0x402C, 0x4128, 0x412C, 0x4130, 0x4134, 0x4138,
};

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

const MacTypeParameters *ParametersOf(uint32_t MacType)
{
    for (const MacTypeParameters &row : kMacTypeParameters) {
        if (row.MacType == MacType) {
            return &row;
        }
    }
    return nullptr;
}

bool IsIntegratedNvm(uint32_t MacType) { return MacType == fumo_Q70 || MacType == fumo_Q70_flashless; }

bool HasQ73Vfta(uint32_t MacType) { return MacType == fumo_Q73 || MacType == fumo_Q74; }

} // namespace

bool fumo_is_pre_silicon_device_Q60(uint16_t device_id)
{
    for (uint16_t id : kPreSiliconDeviceIds) {
        if (id == device_id) {
            return true;
        }
    }
    return false;
}

void fumo_init_function_pointers_Q60(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.ops.init_mac_params = fumo_init_mac_params_Q60;
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_Q60;
    hw->phy.ops.init_phy_params = fumo_init_phy_params_Q60;
    hw->mbx.ops.init_mbx_params = fumo_init_mbx_params_pf;
}

int32_t fumo_init_mac_params_Q60(fumo_hw *hw)
{
    Trace(__func__);
    const MacTypeParameters *row = ParametersOf(hw->mac.type);
    if (row == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Hardware not supported\n", __func__);
        return FUMO_ERR_CONFIG;
    }

    // The generic defaults come back, but the slot that runs this routine
    // keeps pointing at it so that the parameters can be set up again.
    int32_t (*const self)(fumo_hw *) = hw->mac.ops.init_mac_params;
    fumo_init_mac_ops_generic(hw);
    hw->mac.ops.init_mac_params = self;
    static_cast<void>(fumo_get_media_type_Q60(hw));

    fumo_mac_part &mac = hw->mac;
    fumo_dev_spec_Q60 &server = hw->dev_spec._Q60;
    mac.mta_reg_count = kMulticastTableSize;
    mac.uta_reg_count = row->UnicastTableSize;
    mac.rar_entry_count = row->ReceiveAddresses;
    if (row->ClearsEeeDisable) {
        server.eee_disable = 0;
    }
    if (row->ClearSemaphoreOnce) {
        server.clear_semaphore_once = 1;
    }
    mac.asf_firmware_present = 1;
    mac.has_fwsm = 1;
    mac.arc_subsystem_valid = (fumo_read_reg(hw, kFwsm) & kFwsmModeMask) != 0 ? 1 : 0;

    fumo_mac_ops &ops = mac.ops;
    ops.reset_hw = (mac.type == fumo_Q60 || mac.type == fumo_Q61) ? fumo_reset_hw_Q60 : fumo_reset_hw_Q64;
    ops.init_hw = IsIntegratedNvm(mac.type) ? fumo_init_hw_q70 : fumo_init_hw_Q60;
    ops.setup_link = fumo_setup_link_generic;
    ops.setup_physical_interface =
        hw->phy.media_type == FUMO_MEDIA_TYPE_COPPER ? fumo_setup_copper_link_Q60 : fumo_setup_serdes_link_Q60;
    ops.shutdown_serdes = fumo_shutdown_serdes_link_Q60;
    ops.power_up_serdes = fumo_power_up_serdes_link_Q60;
    ops.check_for_link = fumo_check_for_link_Q60;
    ops.get_link_up_info = fumo_get_link_up_info_Q60;
    ops.read_mac_addr = fumo_read_mac_addr_Q60;
    ops.config_collision_dist = fumo_config_collision_dist_Q60;
    ops.update_mc_addr_list = fumo_update_mc_addr_list_generic;
    if (HasQ73Vfta(mac.type)) {
        ops.write_vfta = fumo_write_vfta_q73;
        ops.clear_vfta = fumo_clear_vfta_q73;
    } else {
        ops.write_vfta = fumo_write_vfta_generic;
        ops.clear_vfta = fumo_clear_vfta_generic;
    }
    if (mac.type >= fumo_Q64) {
        ops.validate_mdi_setting = fumo_validate_mdi_setting_crossover_generic;
    }
    ops.id_led_init = fumo_id_led_init_generic;
    ops.blink_led = fumo_blink_led_generic;
    ops.setup_led = fumo_setup_led_generic;
    ops.cleanup_led = fumo_cleanup_led_generic;
    ops.led_on = fumo_led_on_generic;
    ops.led_off = fumo_led_off_generic;
    ops.clear_hw_cntrs = fumo_clear_hw_cntrs_Q60;
    ops.get_thermal_sensor_data = fumo_get_thermal_sensor_data_generic;
    ops.init_thermal_sensor_thresh = fumo_init_thermal_sensor_thresh_generic;
    if (IsIntegratedNvm(mac.type)) {
        ops.acquire_swfw_sync = fumo_acquire_swfw_sync_q70;
        ops.release_swfw_sync = fumo_release_swfw_sync_q70;
    } else {
        ops.acquire_swfw_sync = fumo_acquire_swfw_sync_Q60;
        ops.release_swfw_sync = fumo_release_swfw_sync_Q60;
    }

    mac.pre_silicon = fumo_is_pre_silicon_device_Q60(hw->device_id) ? 1 : 0;

    ops.set_lan_id(hw);
    return FUMO_SUCCESS;
}

int32_t fumo_read_mac_addr_Q60(fumo_hw *hw)
{
    Trace(__func__);
    // An alternate address in the NVM goes into entry 0 first, so that the
    // permanent address read from there is the port's alternate one.
    const int32_t status = fumo_check_alt_mac_addr_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_read_mac_addr_generic(hw);
}

void fumo_config_collision_dist_Q60(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t tctl_ext = fumo_read_reg(hw, kTctlExt);
    tctl_ext &= ~kTctlExtColdMask;
    tctl_ext |= kCollisionDistance << kTctlExtColdShift;
    fumo_write_reg(hw, kTctlExt, tctl_ext);
    fumo_write_flush(hw);
}

void fumo_write_vfta_q73(fumo_hw *hw, uint32_t offset, uint32_t value)
{
    Trace(__func__);
    if (offset >= kVftaEntries) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: VLAN filter table offset %u out of range\n", __func__, offset);
        return;
    }
    // These MACs may drop a single write to the table: write it repeatedly.
    for (uint32_t i = 0; i < kVftaWriteRepeats; i++) {
        fumo_write_reg(hw, kVfta + 4 * offset, value);
    }
    fumo_write_flush(hw);
}

void fumo_clear_vfta_q73(fumo_hw *hw)
{
    Trace(__func__);
    for (uint32_t offset = 0; offset < kVftaEntries; offset++) {
        for (uint32_t i = 0; i < kVftaWriteRepeats; i++) {
            fumo_write_reg(hw, kVfta + 4 * offset, 0);
        }
        fumo_write_flush(hw);
    }
}

void fumo_clear_hw_cntrs_Q60(fumo_hw *hw)
{
    Trace(__func__);
    fumo_clear_hw_cntrs_base_generic(hw);
    for (uint32_t reg : kFamilyCounters) {
        static_cast<void>(fumo_read_reg(hw, reg));
    }
    if (hw->phy.media_type == FUMO_MEDIA_TYPE_INTERNAL_SERDES || hw->dev_spec._Q60.sgmii_active != 0) {
        static_cast<void>(fumo_read_reg(hw, kSerdesStatistic));
    }
}
