// The J63 NVM initialisation: the Shadow-RAM size, the blank-mode check,
// the flash size found by binary search over one-byte reads, the active
// bank of each two-bank area with the banks' places, and the versions of
// the active banks. Also the installation of the J63 EEPROM operations.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_fw.h"
#include "tesk_j63_nvm.h"

int32_t tesk_discover_flash_size(tesk_hw *hw)
{
    int32_t status = tesk_acquire_nvm(hw, TESK_NVM_RES_READ);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // The firmware refuses a read past the end of the flash with its
    // invalid-argument code.
    uint32_t lower = 0;
    uint32_t upper = TESK_NVM_MAX_FLASH_SIZE;
    while (upper - lower > 1u) {
        const uint32_t middle = (lower + upper) / 2u;
        uint8_t byte = 0;
        uint32_t length = 1;
        status = tesk_read_flat_nvm(hw, middle, &length, &byte, false);
        if (status == TESK_ERR_ACI_ERROR && hw->aci_last_status == TESK_ACI_RC_EINVAL) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: New upper bound\n", __func__);
            upper = middle;
        } else if (status == TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: New lower bound\n", __func__);
            lower = middle;
        } else {
            tesk_release_nvm(hw);
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM init error: failed to discover flash size.\n", __func__);
            return status;
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Predicted flash size\n", __func__);
    hw->flash.flash_size = upper;
    tesk_release_nvm(hw);
    return TESK_SUCCESS;
}

namespace {
// The bank that a control-word bit selects: set is the second bank.
uint32_t tesk_bank_of(uint16_t control_word, uint16_t bit)
{
    return (control_word & bit) != 0 ? TESK_NVM_BANK_SECOND : TESK_NVM_BANK_FIRST;
}

// A bank size word, in 4 KB units.
int32_t tesk_read_bank_size(tesk_hw *hw, uint16_t word, uint32_t *size)
{
    uint16_t value = 0;
    const int32_t status = tesk_read_ee_aci_J63(hw, word, &value);
    if (status == TESK_SUCCESS) {
        *size = static_cast<uint32_t>(value) * TESK_SR_4K_UNIT;
    }
    return status;
}
} // namespace

int32_t tesk_determine_active_flash_banks(tesk_hw *hw)
{
    uint16_t control_word = 0;
    int32_t status = tesk_read_sr_word_aci(hw, TESK_SR_CONTROL_WORD, &control_word);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read the Shadow RAM control word\n", __func__);
        return status;
    }
    if ((control_word & TESK_SR_CTRL_WORD_VALID_MASK) != TESK_SR_CTRL_WORD_VALID) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Shadow RAM control word is invalid\n", __func__);
        return TESK_ERR_NVM_INVALID_CONTROL_WORD;
    }
    tesk_bank_info &banks = hw->flash.banks;
    banks.nvm_bank = tesk_bank_of(control_word, TESK_SR_CTRL_WORD_NVM_BANK);
    banks.orom_bank = tesk_bank_of(control_word, TESK_SR_CTRL_WORD_OROM_BANK);
    banks.netlist_bank = tesk_bank_of(control_word, TESK_SR_CTRL_WORD_NETLIST_BANK);

    status = tesk_read_sr_pointer(hw, TESK_SR_NVM_BANK_PTR, &banks.nvm_ptr);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read NVM bank pointer\n", __func__);
        return status;
    }
    status = tesk_read_bank_size(hw, TESK_SR_NVM_BANK_SIZE, &banks.nvm_size);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read NVM bank area size\n", __func__);
        return status;
    }
    status = tesk_read_sr_pointer(hw, TESK_SR_OROM_BANK_PTR, &banks.orom_ptr);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read OROM bank pointer\n", __func__);
        return status;
    }
    status = tesk_read_bank_size(hw, TESK_SR_OROM_BANK_SIZE, &banks.orom_size);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read OROM bank area size\n", __func__);
        return status;
    }
    status = tesk_read_sr_pointer(hw, TESK_SR_NETLIST_BANK_PTR, &banks.netlist_ptr);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read Netlist bank pointer\n", __func__);
        return status;
    }
    status = tesk_read_bank_size(hw, TESK_SR_NETLIST_BANK_SIZE, &banks.netlist_size);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read Netlist bank area size\n", __func__);
        return status;
    }
    return TESK_SUCCESS;
}

int32_t tesk_init_nvm(tesk_hw *hw)
{
    const uint32_t general = tesk_read_reg(hw, TESK_J63_NVM_GENERAL_STATUS);
    hw->flash.sr_words = static_cast<uint16_t>(
        TESK_J63_NVM_SR_WORDS_BASE << ((general & TESK_J63_NVM_SR_SIZE_MASK) >> TESK_J63_NVM_SR_SIZE_SHIFT));

    if ((tesk_read_reg(hw, TESK_J63_NVM_FLASH_ACCESS) & TESK_J63_NVM_FLASH_ACCESS_ENABLED) == 0) {
        hw->flash.blank_nvm_mode = 1;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM init error: unsupported blank mode.\n", __func__);
        return TESK_ERR_NVM_BLANK_MODE;
    }
    hw->flash.blank_nvm_mode = 0;

    int32_t status = tesk_discover_flash_size(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_determine_active_flash_banks(hw);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to determine active flash banks.\n", __func__);
        return status;
    }
    status = tesk_get_nvm_ver_info(hw, TESK_NVM_ACTIVE_BANK, &hw->flash.nvm);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read NVM info.\n", __func__);
        return status;
    }
    // A netlist that cannot be read leaves the record as it was; the NVM
    // is usable without it.
    if (tesk_get_netlist_info(hw, TESK_NVM_ACTIVE_BANK, &hw->flash.netlist) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read netlist info.\n", __func__);
    }
    return TESK_SUCCESS;
}

void tesk_init_eeprom_ops_J63(tesk_hw *hw)
{
    tesk_eeprom_operations &eeprom = hw->eeprom.ops;
    eeprom.init_params = tesk_init_eeprom_params_J63;
    eeprom.read = tesk_read_ee_aci_J63;
    eeprom.read_buffer = tesk_read_ee_aci_buffer_J63;
    eeprom.write = tesk_write_ee_aci_J63;
    eeprom.write_buffer = tesk_write_ee_aci_buffer_J63;
    eeprom.validate_checksum = tesk_validate_eeprom_checksum_J63;
    eeprom.update_checksum = tesk_update_eeprom_checksum_J63;
    eeprom.calc_checksum = tesk_calc_eeprom_checksum_J63;
    eeprom.read_pba_string = tesk_read_pba_string_J63;
}
