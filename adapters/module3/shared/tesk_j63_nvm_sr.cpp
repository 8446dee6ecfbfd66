// The J63 Shadow-RAM access that forms its EEPROM operation set: word and
// buffer reads through Shadow-RAM flat reads, word and buffer writes
// through the write command, the firmware's checksum verify, the software
// checksum and the pointer words. Each routine first fills the EEPROM
// parameters when they are not yet known.
#include <new>

#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_fw.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_nvm_le.h"

namespace {
int32_t tesk_ensure_eeprom_params(tesk_hw *hw)
{
    if (hw->eeprom.type == 0) {
        return tesk_init_eeprom_params(hw);
    }
    return TESK_SUCCESS;
}
} // namespace

int32_t tesk_read_sr_word_aci(tesk_hw *hw, uint16_t offset, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_ensure_eeprom_params(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint8_t bytes[2] = {0, 0};
    uint32_t length = sizeof(bytes);
    status = tesk_read_flat_nvm(hw, 2u * offset, &length, bytes, true);
    if (status == TESK_SUCCESS) {
        *data = tesk_nvm_get_le16(bytes);
    }
    return status;
}

int32_t tesk_read_ee_aci_J63(tesk_hw *hw, uint16_t offset, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    return tesk_read_sr_word_aci(hw, offset, data);
}

int32_t tesk_read_sr_buf_aci(tesk_hw *hw, uint16_t offset, uint16_t *words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_ensure_eeprom_params(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // The words arrive as little-endian bytes in the caller's buffer and
    // are turned into words in place.
    uint8_t *bytes = reinterpret_cast<uint8_t *>(data);
    uint32_t length = 2u * *words;
    status = tesk_read_flat_nvm(hw, 2u * offset, &length, bytes, true);
    const uint16_t read_words = static_cast<uint16_t>(length / 2u);
    for (uint16_t i = 0; i < read_words; i++) {
        data[i] = tesk_nvm_get_le16(bytes + 2u * i);
    }
    *words = read_words;
    return status;
}

int32_t tesk_read_ee_aci_buffer_J63(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    uint16_t count = words;
    return tesk_read_sr_buf_aci(hw, offset, &count, data);
}

int32_t tesk_write_sr_word_aci(tesk_hw *hw, uint32_t offset, const uint16_t *data)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_ensure_eeprom_params(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_check_sr_access_params(hw, offset, 1);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint8_t bytes[2];
    tesk_nvm_set_le16(bytes, *data);
    return tesk_aci_update_nvm(hw, TESK_NVM_MODULE_FLAT, 2u * offset, sizeof(bytes), bytes, false, 0);
}

int32_t tesk_write_ee_aci_J63(tesk_hw *hw, uint16_t offset, uint16_t data)
{
    TESK_DEBUG_ENTER();
    return tesk_write_sr_word_aci(hw, offset, &data);
}

int32_t tesk_write_sr_buf_aci(tesk_hw *hw, uint32_t offset, uint16_t words, const uint16_t *data)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_ensure_eeprom_params(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (words != 0 && data == nullptr) {
        return TESK_ERR_PARAM;
    }
    // The firmware takes the words as little-endian bytes.
    const uint32_t byte_count = 2u * words;
    uint8_t *bytes = new (std::nothrow) uint8_t[byte_count == 0 ? 1 : byte_count];
    if (bytes == nullptr) {
        return TESK_ERR_NO_MEMORY;
    }
    for (uint16_t i = 0; i < words; i++) {
        tesk_nvm_set_le16(bytes + 2u * i, data[i]);
    }
    status = tesk_check_sr_access_params(hw, offset, words);
    if (status == TESK_SUCCESS) {
        status = tesk_aci_update_nvm(hw, TESK_NVM_MODULE_FLAT, 2u * offset, static_cast<uint16_t>(byte_count), bytes,
                                     false, 0);
    }
    delete[] bytes;
    return status;
}

int32_t tesk_write_ee_aci_buffer_J63(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    return tesk_write_sr_buf_aci(hw, offset, words, data);
}

int32_t tesk_validate_eeprom_checksum_J63(tesk_hw *hw, uint16_t *checksum_val)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_ensure_eeprom_params(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_nvm_validate_checksum(hw);
    if (status == TESK_SUCCESS && checksum_val != nullptr) {
        status = tesk_read_sr_word_aci(hw, TESK_SR_SW_CHECKSUM_WORD, checksum_val);
    }
    return status;
}

int32_t tesk_calc_eeprom_checksum_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_ensure_eeprom_params(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint16_t *words = new (std::nothrow) uint16_t[TESK_SR_SECTOR_WORDS];
    if (words == nullptr) {
        return TESK_ERR_NO_MEMORY;
    }
    uint16_t vpd_ptr = 0;
    uint16_t alt_ptr = 0;
    status = tesk_read_sr_word_aci(hw, TESK_SR_VPD_PTR, &vpd_ptr);
    if (status == TESK_SUCCESS) {
        status = tesk_read_sr_word_aci(hw, TESK_SR_PCIE_ALT_AUTO_LOAD_PTR, &alt_ptr);
    }
    // The sum covers every word but the checksum word and the VPD and PCIe
    // alternate auto-load areas.
    const uint32_t vpd_end = static_cast<uint32_t>(vpd_ptr) + TESK_SR_VPD_SIZE_WORDS;
    const uint32_t alt_end = static_cast<uint32_t>(alt_ptr) + TESK_SR_PCIE_ALT_SIZE_WORDS;
    uint16_t sum = 0;
    for (uint32_t i = 0; status == TESK_SUCCESS && i < hw->eeprom.word_size; i++) {
        if (i % TESK_SR_SECTOR_WORDS == 0) {
            uint16_t count = TESK_SR_SECTOR_WORDS;
            status = tesk_read_sr_buf_aci(hw, static_cast<uint16_t>(i), &count, words);
            if (status != TESK_SUCCESS) {
                break;
            }
        }
        if (i == TESK_SR_SW_CHECKSUM_WORD || (i >= vpd_ptr && i < vpd_end) || (i >= alt_ptr && i < alt_end)) {
            continue;
        }
        sum = static_cast<uint16_t>(sum + words[i % TESK_SR_SECTOR_WORDS]);
    }
    delete[] words;
    if (status != TESK_SUCCESS) {
        return status;
    }
    return static_cast<uint16_t>(TESK_NVM_CHECKSUM_CORRECT - sum);
}

int32_t tesk_read_sr_pointer(tesk_hw *hw, uint16_t offset, uint32_t *pointer)
{
    uint16_t value = 0;
    const int32_t status = tesk_read_ee_aci_J63(hw, offset, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if ((value & TESK_SR_PTR_4K_UNITS) != 0) {
        *pointer = static_cast<uint32_t>(value & TESK_SR_PTR_VALUE_MASK) * TESK_SR_4K_UNIT;
    } else {
        *pointer = static_cast<uint32_t>(value) * 2u;
    }
    return TESK_SUCCESS;
}
