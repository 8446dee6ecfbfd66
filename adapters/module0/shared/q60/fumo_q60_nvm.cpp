// NVM of the server family: its parameters from EECD and its operation
// table, the LED default word, and the checksums of the NVMs that keep one
// 64-word section per port (Q64 and Q73), each adding up to 0xBABA.
#include "fumo_q60_nvm.h"

#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_q60.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

constexpr uint16_t kSizeExponentBase = 6;    // EECD's field counts from 64 words
constexpr uint16_t kMaxSizeExponent = 15;    // 32K words; these parts are read over SPI
constexpr uint16_t kDelayUs = 1;
constexpr uint16_t kOpcodeBits = 8;
constexpr uint16_t kWidePageBytes = 32;
constexpr uint16_t kWideAddressBits = 16;
constexpr uint16_t kNarrowPageBytes = 8;
constexpr uint16_t kNarrowAddressBits = 8;
constexpr uint16_t kLargePageBytes = 128;    // parts of 32K words and more
constexpr uint16_t kUnsetWord = 0xFFFF;

// The per-port checksum sections in the order they are checked and updated.
constexpr uint16_t kSections[] = {FUMO_NVM_SECTION_PORT0, FUMO_NVM_SECTION_PORT1, FUMO_NVM_SECTION_PORT2,
                                  FUMO_NVM_SECTION_PORT3};

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Sum of count words from the offset; logs the caller's read error.
int32_t SumSection(fumo_hw *hw, uint16_t offset, uint16_t count, const char *readError, const char *Function,
                   uint16_t *sum)
{
    *sum = 0;
    for (uint16_t i = 0; i < count; i++) {
        uint16_t word = 0;
        const int32_t status = fumo_read_nvm(hw, static_cast<uint16_t>(offset + i), 1, &word);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: %s\n", Function, readError);
            return status;
        }
        *sum = static_cast<uint16_t>(*sum + word);
    }
    return FUMO_SUCCESS;
}

// Runs a section routine over the first count sections, stopping at the
// first failure.
int32_t ForSections(fumo_hw *hw, size_t count, int32_t (*sectionOp)(fumo_hw *, uint16_t))
{
    for (size_t i = 0; i < count; i++) {
        const int32_t status = sectionOp(hw, kSections[i]);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return FUMO_SUCCESS;
}

constexpr size_t kAllSections = sizeof(kSections) / sizeof(kSections[0]);

} // namespace

int32_t fumo_init_nvm_params_Q60(fumo_hw *hw)
{
    Trace(__func__);
    fumo_nvm_part *nvm = &hw->nvm;
    const uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
    const uint16_t field = static_cast<uint16_t>((eecd & FUMO_EECD_SIZE_EX_MASK) >> FUMO_EECD_SIZE_EX_SHIFT);
    const uint16_t uncapped = static_cast<uint16_t>(field + kSizeExponentBase);
    const uint16_t exponent = uncapped > kMaxSizeExponent ? kMaxSizeExponent : uncapped;
    nvm->word_size = static_cast<uint16_t>(1u << exponent);

    if (hw->mac.type <= fumo_Q74) {
        nvm->type = FUMO_NVM_EEPROM_SPI;
        nvm->delay_usec = kDelayUs;
        nvm->opcode_bits = kOpcodeBits;
        if ((eecd & FUMO_EECD_ADDR_BITS) != 0) {
            nvm->page_size = kWidePageBytes;
            nvm->address_bits = kWideAddressBits;
        } else {
            nvm->page_size = kNarrowPageBytes;
            nvm->address_bits = kNarrowAddressBits;
        }
        if (uncapped >= kMaxSizeExponent) {
            nvm->page_size = kLargePageBytes;
        }
    } else {
        nvm->type = FUMO_NVM_FLASH_HW;
    }

    fumo_nvm_ops *ops = &nvm->ops;
    ops->acquire = fumo_acquire_nvm_Q60;
    ops->release = fumo_release_nvm_Q60;
    ops->read = exponent == kMaxSizeExponent ? fumo_read_nvm_spi : fumo_read_nvm_eerd;
    if (hw->mac.type == fumo_Q73) {
        ops->write = fumo_write_nvm_q73;
        ops->validate = fumo_validate_nvm_checksum_q73;
        ops->update = fumo_update_nvm_checksum_q73;
        ops->get_protected_blocks = fumo_get_protected_blocks_q73;
    } else {
        ops->write = fumo_write_nvm_spi;
        ops->validate = fumo_validate_nvm_checksum_generic;
        ops->update = fumo_update_nvm_checksum_generic;
        if (hw->mac.type == fumo_Q61) {
            ops->get_protected_blocks = fumo_get_protected_blocks_Q61;
        } else if (hw->mac.type == fumo_Q64) {
            ops->get_protected_blocks = fumo_get_protected_blocks_Q64;
            ops->validate = fumo_validate_nvm_checksum_Q64;
            ops->update = fumo_update_nvm_checksum_Q64;
        } else if (hw->mac.type == fumo_Q74) {
            ops->get_protected_blocks = fumo_get_protected_blocks_Q64;
        }
    }
    ops->valid_led_default = fumo_valid_led_default_Q60;
    return FUMO_SUCCESS;
}

int32_t fumo_valid_led_default_Q60(fumo_hw *hw, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    const int32_t status = fumo_read_nvm(hw, FUMO_NVM_LED_DEFAULT, 1, data);
    if (status != FUMO_SUCCESS) {
        *data = kUnsetWord;
    }
    if (*data == 0 || *data == kUnsetWord) {
        *data = hw->phy.media_type == FUMO_MEDIA_TYPE_INTERNAL_SERDES ? FUMO_LED_DEFAULT_SERDES
                                                                       : FUMO_LED_DEFAULT_COPPER;
    }
    return status;
}

int32_t fumo_validate_nvm_checksum_with_offset(fumo_hw *hw, uint16_t offset)
{
    Trace(__func__);
    uint16_t sum = 0;
    const int32_t status = SumSection(hw, offset, FUMO_NVM_SECTION_WORDS, "NVM Read Error", __func__, &sum);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (sum != FUMO_NVM_SUM) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Checksum Invalid\n", __func__);
        return FUMO_ERR_NVM;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_update_nvm_checksum_with_offset(fumo_hw *hw, uint16_t offset)
{
    Trace(__func__);
    uint16_t sum = 0;
    const int32_t readStatus = SumSection(hw, offset, FUMO_NVM_CHECKSUM_REG, "NVM Read Error while updating checksum.",
                                          __func__, &sum);
    if (readStatus != FUMO_SUCCESS) {
        return readStatus;
    }
    uint16_t checksum = static_cast<uint16_t>(FUMO_NVM_SUM - sum);
    const int32_t status = fumo_write_nvm(hw, static_cast<uint16_t>(offset + FUMO_NVM_CHECKSUM_REG), 1, &checksum);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Write Error while updating checksum.\n", __func__);
    }
    return status;
}

int32_t fumo_validate_nvm_checksum_Q64(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t compat = 0;
    const int32_t status = fumo_read_nvm(hw, FUMO_NVM_COMPAT, 1, &compat);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
        return status;
    }
    // Without the compatibility bit only port 0's section is in use.
    const size_t sections = (compat & FUMO_NVM_COMPAT_ALL_SECTIONS) != 0 ? kAllSections : 1;
    return ForSections(hw, sections, fumo_validate_nvm_checksum_with_offset);
}

int32_t fumo_update_nvm_checksum_Q64(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t compat = 0;
    int32_t status = fumo_read_nvm(hw, FUMO_NVM_COMPAT, 1, &compat);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error while updating checksum compatibility bit.\n", __func__);
        return status;
    }
    if ((compat & FUMO_NVM_COMPAT_ALL_SECTIONS) == 0) {
        compat = static_cast<uint16_t>(compat | FUMO_NVM_COMPAT_ALL_SECTIONS);
        status = fumo_write_nvm(hw, FUMO_NVM_COMPAT, 1, &compat);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Write Error while updating checksum compatibility bit.\n",
                          __func__);
            return status;
        }
    }
    return ForSections(hw, kAllSections, fumo_update_nvm_checksum_with_offset);
}

int32_t fumo_validate_nvm_checksum_q73(fumo_hw *hw)
{
    Trace(__func__);
    return ForSections(hw, kAllSections, fumo_validate_nvm_checksum_with_offset);
}

int32_t fumo_update_nvm_checksum_q73(fumo_hw *hw)
{
    Trace(__func__);
    return ForSections(hw, kAllSections, fumo_update_nvm_checksum_with_offset);
}
