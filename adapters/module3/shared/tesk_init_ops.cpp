// The per-generation initializers of the operation tables. They build on
// one another: J21, J23 and J46 start from the generic PHY and MAC
// operations, J47 from J46, J47EM from J47, J47EM_x and J47EM_a from J47EM,
// and J63 from J47, each then overriding and adding its own. Slots whose
// routines are not built stay empty, and the dispatch layer answers them
// with its defaults.
#include "tesk_common.h"
#include "tesk_eeprom.h"
#include "tesk_nvm_blocks.h"
#include "tesk_semaphore.h"

namespace {
// Device IDs of the emulated (FPGA) platforms.
constexpr uint16_t kFpgaJ23 = 0xF0C4;
constexpr uint16_t kFpgaJ46 = 0xF0C2;
constexpr uint16_t kFpgaJ47 = 0xF0C6;
constexpr uint16_t kFpgaJ47EM_x = 0xF0C7;
constexpr uint16_t kFpgaJ47EM_a = 0xF0C9;
constexpr uint16_t kFpgaJ63 = 0x57AC;
// The I2C address of the J47EM_x link device.
constexpr uint8_t kLinkAddressJ47EM_x = 0xBE;
} // namespace

int32_t tesk_init_phy_ops_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    hw->phy.sfp_type = TESK_SFP_TYPE_NOT_PRESENT;
    return TESK_SUCCESS;
}

int32_t tesk_init_ops_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    hw->mac.ops.acquire_swfw_sync = tesk_acquire_swfw_sync;
    hw->mac.ops.release_swfw_sync = tesk_release_swfw_sync;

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
    return TESK_SUCCESS;
}

int32_t tesk_init_ops_J21(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_phy_ops_generic(hw);
    return tesk_init_ops_generic(hw);
}

int32_t tesk_init_ops_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_phy_ops_generic(hw);
    int32_t status = tesk_init_ops_generic(hw);
    if (hw->device_id == kFpgaJ23) {
        hw->mac.fpga_platform = true;
    }
    return status;
}

int32_t tesk_init_ops_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_phy_ops_generic(hw);
    int32_t status = tesk_init_ops_generic(hw);
    hw->mac.ops.acquire_swfw_sync = tesk_acquire_swfw_sync_J46;
    hw->mac.ops.release_swfw_sync = tesk_release_swfw_sync_J46;
    hw->mac.ops.init_sw_fw_semaphores = tesk_init_swfw_sync_J46;
    if (hw->device_id == kFpgaJ46) {
        hw->mac.fpga_platform = true;
    }
    return status;
}

int32_t tesk_init_ops_J47(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_init_ops_J46(hw);
    if (hw->device_id == kFpgaJ47) {
        hw->mac.fpga_platform = true;
    }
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
    return status;
}

int32_t tesk_init_ops_J47EM_x(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_init_ops_J47EM(hw);
    hw->link.addr = kLinkAddressJ47EM_x;
    hw->mac.ops.acquire_swfw_sync = tesk_acquire_swfw_sync_J47em;
    hw->mac.ops.release_swfw_sync = tesk_release_swfw_sync_J47em;
    return status;
}

int32_t tesk_init_ops_J47EM_a(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_init_ops_J47EM(hw);
    hw->mac.ops.acquire_swfw_sync = tesk_acquire_swfw_sync_J47a;
    hw->mac.ops.release_swfw_sync = tesk_release_swfw_sync_J47a;
    return status;
}

int32_t tesk_init_ops_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_init_ops_J47(hw);
    if (hw->device_id == kFpgaJ63) {
        hw->mac.fpga_platform = true;
    }
    return status;
}

int32_t tesk_init_ops_vf(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    hw->mac.fpga_platform = true;
    return TESK_SUCCESS;
}
