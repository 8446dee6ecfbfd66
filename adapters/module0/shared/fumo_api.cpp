// MAC type selection, set-up of the operation tables, the parameter
// initializers and the dispatch functions of the 1-gigabit shared code, and
// its register access.
#include "fumo_api.h"

#include "fumo_lom_mac.h"
#include "fumo_q13.h"
#include "fumo_q16.h"
#include "fumo_q17.h"
#include "fumo_q19.h"
#include "fumo_q36.h"
#include "fumo_q60.h"
#include "fumo_q66lan.h"
#include "fumo_q70.h"
#include "fumo_q71.h"
#include "fumo_vf.h"

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_devids.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// One moved register of the oldest MAC's layout.
struct LegacyRegisterRow {
    uint32_t Offset;
    uint32_t Legacy;
};

// The oldest MAC's register layout: the offsets that sit elsewhere there.
constexpr LegacyRegisterRow kLegacyRegisters[] = {
    {0x2160, 0x0168}, {0x2168, 0x0160}, {0x2410, 0x8000}, {0x2418, 0x8008}, {0x2800, 0x0110},
    {0x2804, 0x0114}, {0x2808, 0x0118}, {0x2810, 0x0120}, {0x2818, 0x0128}, {0x2820, 0x0108},
    {0x2900, 0x0138}, {0x2904, 0x013C}, {0x2908, 0x0140}, {0x2910, 0x0148}, {0x2918, 0x0150},
    {0x3410, 0x8010}, {0x3418, 0x8018}, {0x3800, 0x0420}, {0x3804, 0x0424}, {0x3808, 0x0428},
    {0x3810, 0x0430}, {0x3818, 0x0438}, {0x3820, 0x0440}, {0x5200, 0x0200}, {0x5400, 0x0040},
    {0x5600, 0x0600},
};

// The generation initializer that fumo_setup_init_funcs runs for a MAC type:
// it fills the first slot of each part for the generation. Rows of
// generations whose code is not built yet are empty, and the set-up leaves
// the generic defaults in place for them.
typedef void (*FumoGenerationInitializer)(fumo_hw *hw);

constexpr FumoGenerationInitializer kGenerationInitializers[fumo_num_macs] = {
    nullptr, // fumo_undefined
    fumo_init_function_pointers_Q17, // fumo_Q17
    fumo_init_function_pointers_Q19, // fumo_Q19
    fumo_init_function_pointers_Q19, // fumo_Q30
    fumo_init_function_pointers_Q13, // fumo_Q13
    fumo_init_function_pointers_Q13, // fumo_Q31
    fumo_init_function_pointers_Q13, // fumo_Q31_rev2
    fumo_init_function_pointers_Q13, // fumo_Q32
    fumo_init_function_pointers_Q13, // fumo_Q32_rev2
    fumo_init_function_pointers_Q16, // fumo_Q16
    fumo_init_function_pointers_Q16, // fumo_Q16_rev2
    fumo_init_function_pointers_Q16, // fumo_Q33
    fumo_init_function_pointers_Q16, // fumo_Q33_rev2
    fumo_init_function_pointers_Q36, // fumo_Q36
    fumo_init_function_pointers_Q36, // fumo_Q36_sibling
    fumo_init_function_pointers_Q36, // fumo_Q38
    fumo_init_function_pointers_Q36, // fumo_Q39
    fumo_init_function_pointers_Q36, // fumo_Q39_sibling
    fumo_init_function_pointers_Q66lan, // fumo_Q66lan
    fumo_init_function_pointers_rux8lan, // fumo_rux8lan
    fumo_init_function_pointers_rux8lan, // fumo_rux9lan
    fumo_init_function_pointers_rux8lan, // fumo_rux10lan
    fumo_init_function_pointers_rux8lan, // fumo_voglan
    fumo_init_function_pointers_rux8lan, // fumo_vog2lan
    fumo_init_function_pointers_rux8lan, // fumo_vog_dro
    fumo_init_function_pointers_rux8lan, // fumo_vog_kaw
    fumo_init_function_pointers_rux8lan, // fumo_vog_26
    fumo_init_function_pointers_rux8lan, // fumo_vog_27
    fumo_init_function_pointers_rux8lan, // fumo_vog_28
    fumo_init_function_pointers_rux8lan, // fumo_vog_29
    fumo_init_function_pointers_rux8lan, // fumo_vog_30
    fumo_init_function_pointers_Q60, // fumo_Q60
    fumo_init_function_pointers_Q60, // fumo_Q61
    fumo_init_function_pointers_Q60, // fumo_Q64
    fumo_init_function_pointers_Q60, // fumo_Q73
    fumo_init_function_pointers_Q60, // fumo_Q74
    fumo_init_function_pointers_invm, // fumo_Q70
    fumo_init_function_pointers_invm, // fumo_Q70_flashless
    fumo_init_function_pointers_2500mbps, // fumo_Q71
    fumo_init_function_pointers_vf, // fumo_Q61_vf
    fumo_init_function_pointers_vf, // fumo_Q73_vf
};

// Runs one part's parameter initializer with the messages of its part.
int32_t RunParameterInitializer(fumo_hw *hw, int32_t (*Initializer)(fumo_hw *), const char *Function,
                                const char *EmptyMessage, const char *FailureMessage)
{
    if (Initializer == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, EmptyMessage, Function);
        return FUMO_ERR_CONFIG;
    }
    const int32_t status = Initializer(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, FailureMessage, Function);
    }
    return status;
}

} // namespace

// ---- Register access ------------------------------------------------------------------

uint32_t fumo_translate_legacy_register(uint32_t reg)
{
    for (const LegacyRegisterRow &row : kLegacyRegisters) {
        if (row.Offset == reg) {
            return row.Legacy;
        }
    }
    return reg;
}

namespace {
uint32_t RegisterOffset(const fumo_hw *hw, uint32_t reg)
{
    return hw->mac.type < fumo_Q19 ? fumo_translate_legacy_register(reg) : reg;
}
} // namespace

uint32_t fumo_read_reg(fumo_hw *hw, uint32_t reg)
{
    return KepReadMacRegister32Value(hw->back, RegisterOffset(hw, reg));
}

void fumo_write_reg(fumo_hw *hw, uint32_t reg, uint32_t value)
{
    static_cast<void>(KepWriteMacRegister32(hw->back, RegisterOffset(hw, reg), value));
}

void fumo_write_flush(fumo_hw *hw) { static_cast<void>(fumo_read_reg(hw, FUMO_STATUS)); }

// ---- Selection and set-up -------------------------------------------------------------

int32_t fumo_set_mac_type(fumo_hw *hw)
{
    Trace(__func__);
    if (hw == nullptr) {
        return FUMO_ERR_PARAM;
    }
    const uint32_t type = olvi_mac_type_for_device_id(hw->device_id);
    if (type == fumo_undefined) {
        return FUMO_ERR_MAC_INIT;
    }
    hw->mac.type = type;
    return FUMO_SUCCESS;
}

int32_t fumo_setup_init_funcs(fumo_hw *hw, bool init_device)
{
    int32_t status = fumo_set_mac_type(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: ERROR: MAC type could not be set properly.\n", __func__);
        return status;
    }
    if (hw->hw_addr == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: ERROR: Registers not mapped\n", __func__);
        return FUMO_ERR_CONFIG;
    }
    fumo_init_mac_ops_generic(hw);
    fumo_init_phy_ops_generic(hw);
    fumo_init_nvm_ops_generic(hw);
    fumo_init_mbx_ops_generic(hw);
    if (hw->mac.type == fumo_undefined || hw->mac.type >= fumo_num_macs) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Hardware not supported\n", __func__);
        return FUMO_ERR_CONFIG;
    }
    if (kGenerationInitializers[hw->mac.type] != nullptr) {
        kGenerationInitializers[hw->mac.type](hw);
    }
    if (!init_device) {
        return FUMO_SUCCESS;
    }
    status = fumo_init_mac_params(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_init_nvm_params(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_init_phy_params(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_init_mbx_params(hw);
}

int32_t fumo_init_mac_params(fumo_hw *hw)
{
    return RunParameterInitializer(hw, hw->mac.ops.init_mac_params, __func__, "%s: mac.init_mac_params was NULL\n",
                                   "%s: MAC Initialization Error\n");
}

int32_t fumo_init_nvm_params(fumo_hw *hw)
{
    if (hw->nvm.ops.init_nvm_params != nullptr) {
        // The generation's initializer may choose another settle delay.
        hw->nvm.semaphore_delay = FUMO_NVM_DEFAULT_SETTLE_DELAY_MS;
    }
    return RunParameterInitializer(hw, hw->nvm.ops.init_nvm_params, __func__, "%s: nvm.init_nvm_params was NULL\n",
                                   "%s: NVM Initialization Error\n");
}

int32_t fumo_init_phy_params(fumo_hw *hw)
{
    return RunParameterInitializer(hw, hw->phy.ops.init_phy_params, __func__, "%s: phy.init_phy_params was NULL\n",
                                   "%s: PHY Initialization Error\n");
}

int32_t fumo_init_mbx_params(fumo_hw *hw)
{
    return RunParameterInitializer(hw, hw->mbx.ops.init_mbx_params, __func__, "%s: mbx.init_mbx_params was NULL\n",
                                   "%s: Mailbox Initialization Error\n");
}

// ---- Dispatch ---------------------------------------------------------------------------
// Filled slot: the operation's answer. Empty slot: the answer named beside
// each function in fumo_api.h.

int32_t fumo_get_bus_info(fumo_hw *hw) { return hw->mac.ops.get_bus_info ? hw->mac.ops.get_bus_info(hw) : 0; }

void fumo_clear_vfta(fumo_hw *hw)
{
    if (hw->mac.ops.clear_vfta) {
        hw->mac.ops.clear_vfta(hw);
    }
}

void fumo_write_vfta(fumo_hw *hw, uint32_t offset, uint32_t value)
{
    if (hw->mac.ops.write_vfta) {
        hw->mac.ops.write_vfta(hw, offset, value);
    }
}

void fumo_update_mc_addr_list(fumo_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count)
{
    if (hw->mac.ops.update_mc_addr_list) {
        hw->mac.ops.update_mc_addr_list(hw, mc_addr_list, mc_addr_count);
    }
}

int32_t fumo_check_for_link(fumo_hw *hw)
{
    return hw->mac.ops.check_for_link ? hw->mac.ops.check_for_link(hw) : FUMO_ERR_CONFIG;
}

bool fumo_check_mng_mode(fumo_hw *hw) { return hw->mac.ops.check_mng_mode ? hw->mac.ops.check_mng_mode(hw) : false; }

int32_t fumo_reset_hw(fumo_hw *hw) { return hw->mac.ops.reset_hw ? hw->mac.ops.reset_hw(hw) : FUMO_ERR_CONFIG; }

int32_t fumo_init_hw(fumo_hw *hw) { return hw->mac.ops.init_hw ? hw->mac.ops.init_hw(hw) : FUMO_ERR_CONFIG; }

int32_t fumo_setup_link(fumo_hw *hw) { return hw->mac.ops.setup_link ? hw->mac.ops.setup_link(hw) : FUMO_ERR_CONFIG; }

int32_t fumo_get_speed_and_duplex(fumo_hw *hw, uint16_t *speed, uint16_t *duplex)
{
    return hw->mac.ops.get_link_up_info ? hw->mac.ops.get_link_up_info(hw, speed, duplex) : FUMO_ERR_CONFIG;
}

int32_t fumo_setup_led(fumo_hw *hw) { return hw->mac.ops.setup_led ? hw->mac.ops.setup_led(hw) : 0; }

int32_t fumo_cleanup_led(fumo_hw *hw) { return hw->mac.ops.cleanup_led ? hw->mac.ops.cleanup_led(hw) : 0; }

int32_t fumo_blink_led(fumo_hw *hw) { return hw->mac.ops.blink_led ? hw->mac.ops.blink_led(hw) : 0; }

int32_t fumo_id_led_init(fumo_hw *hw) { return hw->mac.ops.id_led_init ? hw->mac.ops.id_led_init(hw) : 0; }

int32_t fumo_led_on(fumo_hw *hw) { return hw->mac.ops.led_on ? hw->mac.ops.led_on(hw) : 0; }

int32_t fumo_led_off(fumo_hw *hw) { return hw->mac.ops.led_off ? hw->mac.ops.led_off(hw) : 0; }

void fumo_config_collision_dist(fumo_hw *hw)
{
    if (hw->mac.ops.config_collision_dist) {
        hw->mac.ops.config_collision_dist(hw);
    }
}

int32_t fumo_rar_set(fumo_hw *hw, uint8_t *addr, uint32_t index)
{
    return hw->mac.ops.rar_set ? hw->mac.ops.rar_set(hw, addr, index) : 0;
}

int32_t fumo_validate_mdi_setting(fumo_hw *hw)
{
    return hw->mac.ops.validate_mdi_setting ? hw->mac.ops.validate_mdi_setting(hw) : 0;
}

void fumo_get_mac_addr(fumo_hw *hw, uint8_t *mac_addr)
{
    if (hw->mac.ops.get_mac_addr) {
        hw->mac.ops.get_mac_addr(hw, mac_addr);
    }
}

void fumo_clear_hw_cntrs(fumo_hw *hw)
{
    if (hw->mac.ops.clear_hw_cntrs) {
        hw->mac.ops.clear_hw_cntrs(hw);
    }
}

int32_t fumo_set_obff_timer(fumo_hw *hw, uint32_t value)
{
    return hw->mac.ops.set_obff_timer ? hw->mac.ops.set_obff_timer(hw, value) : 0;
}

int32_t fumo_read_mac_addr(fumo_hw *hw)
{
    return hw->mac.ops.read_mac_addr ? hw->mac.ops.read_mac_addr(hw) : fumo_read_mac_addr_generic(hw);
}

void fumo_shutdown_serdes_link(fumo_hw *hw)
{
    if (hw->mac.ops.shutdown_serdes) {
        hw->mac.ops.shutdown_serdes(hw);
    }
}

void fumo_power_up_serdes_link(fumo_hw *hw)
{
    if (hw->mac.ops.power_up_serdes) {
        hw->mac.ops.power_up_serdes(hw);
    }
}

int32_t fumo_get_thermal_sensor_data(fumo_hw *hw)
{
    return hw->mac.ops.get_thermal_sensor_data ? hw->mac.ops.get_thermal_sensor_data(hw) : 0;
}

int32_t fumo_init_thermal_sensor_thresh(fumo_hw *hw)
{
    return hw->mac.ops.init_thermal_sensor_thresh ? hw->mac.ops.init_thermal_sensor_thresh(hw) : 0;
}

int32_t fumo_set_eee(fumo_hw *hw, bool adv1g, bool adv100m, bool adv2p5g)
{
    return hw->mac.ops.set_eee ? hw->mac.ops.set_eee(hw, adv1g, adv100m, adv2p5g) : FUMO_ERR_CONFIG;
}

int32_t fumo_read_phy_reg(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    return hw->phy.ops.read_reg ? hw->phy.ops.read_reg(hw, offset, data) : 0;
}

int32_t fumo_write_phy_reg(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    return hw->phy.ops.write_reg ? hw->phy.ops.write_reg(hw, offset, data) : 0;
}

int32_t fumo_acquire_phy(fumo_hw *hw) { return hw->phy.ops.acquire ? hw->phy.ops.acquire(hw) : 0; }

void fumo_release_phy(fumo_hw *hw)
{
    if (hw->phy.ops.release) {
        hw->phy.ops.release(hw);
    }
}

int32_t fumo_check_polarity(fumo_hw *hw) { return hw->phy.ops.check_polarity ? hw->phy.ops.check_polarity(hw) : 0; }

int32_t fumo_check_reset_block(fumo_hw *hw)
{
    return hw->phy.ops.check_reset_block ? hw->phy.ops.check_reset_block(hw) : 0;
}

int32_t fumo_cfg_on_link_up(fumo_hw *hw) { return hw->phy.ops.cfg_on_link_up ? hw->phy.ops.cfg_on_link_up(hw) : 0; }

int32_t fumo_get_cable_length(fumo_hw *hw)
{
    return hw->phy.ops.get_cable_length ? hw->phy.ops.get_cable_length(hw) : 0;
}

int32_t fumo_get_phy_info(fumo_hw *hw) { return hw->phy.ops.get_info ? hw->phy.ops.get_info(hw) : 0; }

int32_t fumo_phy_hw_reset(fumo_hw *hw) { return hw->phy.ops.reset ? hw->phy.ops.reset(hw) : 0; }

int32_t fumo_phy_sw_reset(fumo_hw *hw) { return hw->phy.ops.commit ? hw->phy.ops.commit(hw) : 0; }

int32_t fumo_set_d0_lplu_state(fumo_hw *hw, bool active)
{
    return hw->phy.ops.set_d0_lplu_state ? hw->phy.ops.set_d0_lplu_state(hw, active) : 0;
}

int32_t fumo_set_d3_lplu_state(fumo_hw *hw, bool active)
{
    return hw->phy.ops.set_d3_lplu_state ? hw->phy.ops.set_d3_lplu_state(hw, active) : 0;
}

void fumo_power_down_phy(fumo_hw *hw)
{
    if (hw->phy.ops.power_down) {
        hw->phy.ops.power_down(hw);
    }
}

int32_t fumo_power_up_phy(fumo_hw *hw)
{
    if (hw->phy.ops.power_up) {
        hw->phy.ops.power_up(hw);
    }
    return fumo_setup_link(hw);
}

int32_t fumo_read_nvm(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    return hw->nvm.ops.read ? hw->nvm.ops.read(hw, offset, words, data) : FUMO_ERR_CONFIG;
}

int32_t fumo_write_nvm(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    return hw->nvm.ops.write ? hw->nvm.ops.write(hw, offset, words, data) : 0;
}

int32_t fumo_validate_nvm_checksum(fumo_hw *hw)
{
    return hw->nvm.ops.validate ? hw->nvm.ops.validate(hw) : FUMO_ERR_CONFIG;
}

int32_t fumo_update_nvm_checksum(fumo_hw *hw)
{
    return hw->nvm.ops.update ? hw->nvm.ops.update(hw) : FUMO_ERR_CONFIG;
}

void fumo_reload_nvm(fumo_hw *hw)
{
    if (hw->nvm.ops.reload) {
        hw->nvm.ops.reload(hw);
    }
}

int32_t fumo_get_protected_block_size(fumo_hw *hw, fumo_protected_block *block, uint16_t *image, uint32_t image_size)
{
    return hw->nvm.ops.get_protected_block_size ? hw->nvm.ops.get_protected_block_size(hw, block, image, image_size)
                                                : FUMO_ERR_CONFIG;
}

int32_t fumo_get_protected_blocks(fumo_hw *hw, fumo_protected_block *blocks, uint16_t *block_count,
                                  uint32_t block_type_mask, uint16_t *image, uint32_t image_size)
{
    return hw->nvm.ops.get_protected_blocks
               ? hw->nvm.ops.get_protected_blocks(hw, blocks, block_count, block_type_mask, image, image_size)
               : FUMO_ERR_CONFIG;
}

int32_t fumo_read_protected_blocks(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count, uint16_t *image,
                                   uint32_t image_size)
{
    return hw->nvm.ops.read_protected_blocks
               ? hw->nvm.ops.read_protected_blocks(hw, blocks, block_count, image, image_size)
               : FUMO_ERR_CONFIG;
}

int32_t fumo_write_protected_blocks(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count,
                                    uint16_t *image, uint32_t image_size)
{
    return hw->nvm.ops.write_protected_blocks
               ? hw->nvm.ops.write_protected_blocks(hw, blocks, block_count, image, image_size)
               : FUMO_ERR_CONFIG;
}

int32_t fumo_read_mbx(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    // A longer request reads what the mailbox holds.
    if (size > hw->mbx.size) {
        size = hw->mbx.size;
    }
    return hw->mbx.ops.read ? hw->mbx.ops.read(hw, msg, size, mbx_id) : FUMO_ERR_MBX;
}

int32_t fumo_write_mbx(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    if (size > hw->mbx.size) {
        return FUMO_ERR_MBX;
    }
    return hw->mbx.ops.write ? hw->mbx.ops.write(hw, msg, size, mbx_id) : FUMO_SUCCESS;
}

int32_t fumo_check_for_msg(fumo_hw *hw, uint16_t mbx_id)
{
    return hw->mbx.ops.check_for_msg ? hw->mbx.ops.check_for_msg(hw, mbx_id) : FUMO_ERR_MBX;
}

int32_t fumo_check_for_ack(fumo_hw *hw, uint16_t mbx_id)
{
    return hw->mbx.ops.check_for_ack ? hw->mbx.ops.check_for_ack(hw, mbx_id) : FUMO_ERR_MBX;
}

int32_t fumo_check_for_rst(fumo_hw *hw, uint16_t mbx_id)
{
    return hw->mbx.ops.check_for_rst ? hw->mbx.ops.check_for_rst(hw, mbx_id) : FUMO_ERR_MBX;
}
