// The J63 NVM read road over the read command: flat reads in pieces that
// never cross a 4 KB sector (the firmware serves one sector a command), the
// start of a bank of each two-bank area, reads inside a bank under the NVM
// resource, and the Shadow-RAM copy inside an NVM bank.
#include <algorithm>

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_nvm_le.h"

int32_t tesk_read_flat_nvm(tesk_hw *hw, uint32_t offset, uint32_t *length, uint8_t *data, bool read_shadow_ram)
{
    const uint32_t wanted = *length;
    *length = 0;
    if (read_shadow_ram &&
        static_cast<uint64_t>(offset) + wanted > 2u * static_cast<uint64_t>(hw->eeprom.word_size)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM error: requested data is beyond Shadow RAM limit\n", __func__);
        return TESK_ERR_PARAM;
    }
    uint32_t bytes_read = 0;
    int32_t status = TESK_SUCCESS;
    while (bytes_read < wanted) {
        const uint32_t piece_offset = offset + bytes_read;
        const uint32_t sector_left = TESK_NVM_SECTOR_SIZE - (piece_offset % TESK_NVM_SECTOR_SIZE);
        const uint32_t piece = std::min(sector_left, wanted - bytes_read);
        const bool last_command = bytes_read + piece == wanted;
        status = tesk_aci_read_nvm(hw, TESK_NVM_MODULE_FLAT, piece_offset, static_cast<uint16_t>(piece),
                                   data + bytes_read, last_command, read_shadow_ram);
        if (status != TESK_SUCCESS) {
            break;
        }
        bytes_read += piece;
    }
    *length = bytes_read;
    return status;
}

uint32_t tesk_get_flash_bank_offset(tesk_hw *hw, uint32_t bank, uint16_t module)
{
    const tesk_bank_info &banks = hw->flash.banks;
    uint32_t pointer = 0;
    uint32_t size = 0;
    uint32_t active = 0;
    switch (module) {
    case TESK_NVM_MODULE_NVM_BANK:
        pointer = banks.nvm_ptr;
        size = banks.nvm_size;
        active = banks.nvm_bank;
        break;
    case TESK_NVM_MODULE_OROM_BANK:
        pointer = banks.orom_ptr;
        size = banks.orom_size;
        active = banks.orom_bank;
        break;
    case TESK_NVM_MODULE_NETLIST_BANK:
        pointer = banks.netlist_ptr;
        size = banks.netlist_size;
        active = banks.netlist_bank;
        break;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unexpected value for flash module\n", __func__);
        return 0;
    }
    // The first bank sits at the pointer, the second right after it.
    const bool want_active = bank == TESK_NVM_ACTIVE_BANK;
    switch (active) {
    case TESK_NVM_BANK_FIRST:
        return want_active ? pointer : pointer + size;
    case TESK_NVM_BANK_SECOND:
        return want_active ? pointer + size : pointer;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unexpected value for active flash bank\n", __func__);
        return 0;
    }
}

int32_t tesk_read_flash_module(tesk_hw *hw, uint32_t bank, uint16_t module, uint32_t offset, uint8_t *data,
                               uint32_t length)
{
    const uint32_t start = tesk_get_flash_bank_offset(hw, bank, module);
    if (start == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unable to calculate flash bank offset\n", __func__);
        return TESK_ERR_PARAM;
    }
    int32_t status = tesk_acquire_nvm(hw, TESK_NVM_RES_READ);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint32_t read_length = length;
    status = tesk_read_flat_nvm(hw, start + offset, &read_length, data, false);
    tesk_release_nvm(hw);
    return status;
}

namespace {
// A 16-bit word at a byte offset of a bank of an area.
int32_t tesk_read_flash_module_word(tesk_hw *hw, uint32_t bank, uint16_t module, uint32_t offset, uint16_t *value)
{
    uint8_t bytes[2] = {0, 0};
    const int32_t status = tesk_read_flash_module(hw, bank, module, offset, bytes, sizeof(bytes));
    if (status == TESK_SUCCESS) {
        *value = tesk_nvm_get_le16(bytes);
    }
    return status;
}
} // namespace

int32_t tesk_read_nvm_bank_sr_word(tesk_hw *hw, uint32_t bank, uint32_t offset, uint16_t *data)
{
    // The header before the bank's Shadow-RAM copy is sized by the 32-bit
    // value at bank bytes 4 (low) and 6 (high).
    uint16_t low = 0;
    uint16_t high = 0;
    int32_t status = tesk_read_flash_module_word(hw, bank, TESK_NVM_MODULE_NVM_BANK, TESK_NVM_BANK_CSS_LEN_LOW, &low);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_read_flash_module_word(hw, bank, TESK_NVM_MODULE_NVM_BANK, TESK_NVM_BANK_CSS_LEN_HIGH, &high);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint32_t css_length = static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
    const uint32_t header_words = (2u * css_length + 39u) & ~31u;
    return tesk_read_flash_module_word(hw, bank, TESK_NVM_MODULE_NVM_BANK, (header_words + offset) * 2u, data);
}
