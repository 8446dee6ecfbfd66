// The board part number (PBA) and the NVM version record of the 1-gigabit
// shared code. The PBA lives in NVM words 0x08 and 0x09: either a legacy
// number in the two words, or, when word 0x08 is the guard 0xFAFA, a
// pointer in word 0x09 to a block whose first word is its length and whose
// other words hold the text, two characters a word, high byte first.
#include <cstring>

#include "fumo_nvm.h"

#include "fumo_api.h"
#include "fumo_q70.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kLegacyPbaCharacters = 10;  // 1234AB-0CD
constexpr uint32_t kPbaWordsBeforeBlock = FUMO_NVM_PBA_OFFSET_1 + 1;  // an image must hold words 0x08 and 0x09
constexpr uint16_t kPbaBlockLengthInvalid = 0xFFFF;
constexpr uint16_t kEtrackFormatMask = 0xF000;
constexpr uint16_t kEtrackHighFirst = 0x8000;   // word 0x43 holds the ETrack ID's upper half
constexpr uint16_t kEtrackAbsentBit = 0x8000;
constexpr uint16_t kNvmWordErased = 0xFFFF;
constexpr uint16_t kOromVersionPatchOffset = FUMO_NVM_COMB_VER_OFF + 1;  // patch and build low byte
constexpr uint16_t kVersionMinorHighDigits = 0x0F00;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

char HexDigit(uint32_t Value)
{
    const uint32_t digit = Value & 0xF;
    return static_cast<char>(digit < 10 ? '0' + digit : 'A' + (digit - 10));
}

// The integrated-NVM MACs keep their PBA and version in the flash behind the
// shadow RAM; without one they have neither.
bool IsFlashlessIntegratedNvm(fumo_hw *hw)
{
    if (hw->mac.type != fumo_Q70 && hw->mac.type != fumo_Q70_flashless) {
        return false;
    }
    return (fumo_read_reg(hw, FUMO_EECD) & FUMO_EECD_FLASH_PRESENT) == 0;
}

// Words 0x08 and 0x09 from the device, one at a time.
int32_t ReadPbaWords(fumo_hw *hw, uint16_t *Word0, uint16_t *Word1, const char *Function)
{
    int32_t status = fumo_read_nvm(hw, FUMO_NVM_PBA_OFFSET_0, 1, Word0);
    if (status == FUMO_SUCCESS) {
        status = fumo_read_nvm(hw, FUMO_NVM_PBA_OFFSET_1, 1, Word1);
    }
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", Function);
    }
    return status;
}

// The length word of the PBA block the pointer names, checked.
int32_t ReadPbaBlockLength(fumo_hw *hw, uint16_t Pointer, uint16_t *Length, const char *Function)
{
    const int32_t status = fumo_read_nvm(hw, Pointer, 1, Length);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", Function);
        return status;
    }
    if (*Length == 0 || *Length == kPbaBlockLengthInvalid) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM PBA number section invalid length\n", Function);
        return FUMO_ERR_NVM_PBA_SECTION;
    }
    return FUMO_SUCCESS;
}

// The version words are read without a check: a failed read leaves the
// word 0, as it was.
uint16_t ReadWordUnchecked(fumo_hw *hw, uint16_t Offset)
{
    uint16_t word = 0;
    static_cast<void>(fumo_read_nvm(hw, Offset, 1, &word));
    return word;
}

} // namespace

// ---- PBA -------------------------------------------------------------------------------------

int32_t fumo_read_pba_string_generic(fumo_hw *hw, uint8_t *pba_num, uint32_t pba_num_size)
{
    Trace(__func__);
    if (IsFlashlessIntegratedNvm(hw)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flashless no PBA string\n", __func__);
        return FUMO_ERR_NVM_PBA_SECTION;
    }
    if (pba_num == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PBA string buffer was null\n", __func__);
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    uint16_t word0 = 0;
    uint16_t pointer = 0;
    int32_t status = ReadPbaWords(hw, &word0, &pointer, __func__);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (word0 != FUMO_NVM_PBA_PTR_GUARD) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM PBA number is not stored as string\n", __func__);
        if (pba_num_size <= kLegacyPbaCharacters) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PBA string buffer too small\n", __func__);
            return FUMO_ERR_NO_SPACE;
        }
        const char text[kLegacyPbaCharacters] = {
            HexDigit(word0 >> 12), HexDigit(word0 >> 8), HexDigit(word0 >> 4), HexDigit(word0),
            HexDigit(pointer >> 12), HexDigit(pointer >> 8), '-', '0', HexDigit(pointer >> 4), HexDigit(pointer),
        };
        std::memcpy(pba_num, text, kLegacyPbaCharacters);
        pba_num[kLegacyPbaCharacters] = 0;
        return FUMO_SUCCESS;
    }
    uint16_t length = 0;
    status = ReadPbaBlockLength(hw, pointer, &length, __func__);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (pba_num_size < 2u * length - 1u) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PBA string buffer too small\n", __func__);
        return FUMO_ERR_NO_SPACE;
    }
    // The text follows the length word.
    const uint32_t textWords = length - 1u;
    for (uint32_t i = 0; i < textWords; i++) {
        uint16_t word = 0;
        status = fumo_read_nvm(hw, static_cast<uint16_t>(pointer + 1u + i), 1, &word);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
            return status;
        }
        pba_num[2 * i] = static_cast<uint8_t>(word >> 8);
        pba_num[2 * i + 1] = static_cast<uint8_t>(word);
    }
    pba_num[2 * textWords] = 0;
    return FUMO_SUCCESS;
}

int32_t fumo_read_pba_length_generic(fumo_hw *hw, uint32_t *pba_num_size)
{
    Trace(__func__);
    if (pba_num_size == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PBA buffer size was null\n", __func__);
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    uint16_t word0 = 0;
    uint16_t pointer = 0;
    int32_t status = ReadPbaWords(hw, &word0, &pointer, __func__);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (word0 != FUMO_NVM_PBA_PTR_GUARD) {
        *pba_num_size = FUMO_NVM_PBA_LEGACY_LENGTH;
        return FUMO_SUCCESS;
    }
    uint16_t length = 0;
    status = ReadPbaBlockLength(hw, pointer, &length, __func__);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // Two characters a text word and the terminating 0.
    *pba_num_size = 2u * length - 1u;
    return FUMO_SUCCESS;
}

int32_t fumo_read_pba_num_generic(fumo_hw *hw, uint32_t *pba_num)
{
    Trace(__func__);
    if (pba_num == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    uint16_t word0 = 0;
    uint16_t word1 = 0;
    const int32_t status = ReadPbaWords(hw, &word0, &word1, __func__);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (word0 == FUMO_NVM_PBA_PTR_GUARD) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Not Supported\n", __func__);
        return FUMO_NOT_IMPLEMENTED;
    }
    *pba_num = (static_cast<uint32_t>(word0) << 16) | word1;
    return FUMO_SUCCESS;
}

int32_t fumo_get_pba_block_size(fumo_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size,
                                uint16_t *pba_block_size)
{
    Trace(__func__);
    uint16_t word0 = 0;
    uint16_t pointer = 0;
    if (eeprom_buf == nullptr) {
        const int32_t status = fumo_read_nvm(hw, FUMO_NVM_PBA_OFFSET_0, 1, &word0);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        const int32_t status1 = fumo_read_nvm(hw, FUMO_NVM_PBA_OFFSET_1, 1, &pointer);
        if (status1 != FUMO_SUCCESS) {
            return status1;
        }
    } else {
        if (eeprom_buf_size < kPbaWordsBeforeBlock) {
            return FUMO_ERR_PARAM;
        }
        word0 = eeprom_buf[FUMO_NVM_PBA_OFFSET_0];
        pointer = eeprom_buf[FUMO_NVM_PBA_OFFSET_1];
    }
    uint16_t length = 0;
    if (word0 == FUMO_NVM_PBA_PTR_GUARD) {
        if (eeprom_buf == nullptr) {
            const int32_t status = fumo_read_nvm(hw, pointer, 1, &length);
            if (status != FUMO_SUCCESS) {
                return status;
            }
        } else {
            if (pointer >= eeprom_buf_size) {
                return FUMO_ERR_PARAM;
            }
            length = eeprom_buf[pointer];
        }
        if (length == 0 || length == kPbaBlockLengthInvalid) {
            return FUMO_ERR_NVM_PBA_SECTION;
        }
    }
    if (pba_block_size != nullptr) {
        *pba_block_size = length;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_read_pba_raw(fumo_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size, uint32_t max_pba_block_size,
                          fumo_pba_record *pba)
{
    Trace(__func__);
    if (pba == nullptr) {
        return FUMO_ERR_PARAM;
    }
    if (eeprom_buf == nullptr) {
        const int32_t status = fumo_read_nvm(hw, FUMO_NVM_PBA_OFFSET_0, 2, pba->word);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    } else {
        if (eeprom_buf_size < kPbaWordsBeforeBlock) {
            return FUMO_ERR_PARAM;
        }
        pba->word[0] = eeprom_buf[FUMO_NVM_PBA_OFFSET_0];
        pba->word[1] = eeprom_buf[FUMO_NVM_PBA_OFFSET_1];
    }
    if (pba->word[0] != FUMO_NVM_PBA_PTR_GUARD) {
        return FUMO_SUCCESS;
    }
    if (pba->pba_block == nullptr) {
        return FUMO_ERR_PARAM;
    }
    uint16_t length = 0;
    int32_t status = fumo_get_pba_block_size(hw, eeprom_buf, eeprom_buf_size, &length);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (length > max_pba_block_size) {
        return FUMO_ERR_PARAM;
    }
    const uint16_t pointer = pba->word[1];
    if (eeprom_buf == nullptr) {
        return fumo_read_nvm(hw, pointer, length, pba->pba_block);
    }
    if (static_cast<uint32_t>(pointer) + length >= eeprom_buf_size) {
        return FUMO_ERR_PARAM;
    }
    std::memcpy(pba->pba_block, eeprom_buf + pointer, length * sizeof(uint16_t));
    return FUMO_SUCCESS;
}

int32_t fumo_write_pba_raw(fumo_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size, fumo_pba_record *pba)
{
    Trace(__func__);
    if (pba == nullptr) {
        return FUMO_ERR_PARAM;
    }
    if (eeprom_buf != nullptr && eeprom_buf_size < kPbaWordsBeforeBlock) {
        return FUMO_ERR_PARAM;
    }
    // Everything that can refuse the write is checked before the first word
    // is stored, so a refused record leaves the NVM or the image as it was.
    const bool stringForm = pba->word[0] == FUMO_NVM_PBA_PTR_GUARD;
    const uint16_t pointer = pba->word[1];
    if (stringForm) {
        if (pba->pba_block == nullptr) {
            return FUMO_ERR_PARAM;
        }
        if (eeprom_buf != nullptr && static_cast<uint32_t>(pointer) + pba->pba_block[0] >= eeprom_buf_size) {
            return FUMO_ERR_PARAM;
        }
    }
    if (eeprom_buf == nullptr) {
        const int32_t status = fumo_write_nvm(hw, FUMO_NVM_PBA_OFFSET_0, 2, pba->word);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    } else {
        eeprom_buf[FUMO_NVM_PBA_OFFSET_0] = pba->word[0];
        eeprom_buf[FUMO_NVM_PBA_OFFSET_1] = pba->word[1];
    }
    if (!stringForm) {
        return FUMO_SUCCESS;
    }
    const uint16_t length = pba->pba_block[0];
    if (eeprom_buf == nullptr) {
        return fumo_write_nvm(hw, pointer, length, pba->pba_block);
    }
    std::memcpy(eeprom_buf + pointer, pba->pba_block, length * sizeof(uint16_t));
    return FUMO_SUCCESS;
}

int32_t fumo_read_pba_string(fumo_hw *hw, uint8_t *pba_num, uint32_t pba_num_size)
{
    return fumo_read_pba_string_generic(hw, pba_num, pba_num_size);
}

int32_t fumo_read_pba_length(fumo_hw *hw, uint32_t *pba_num_size)
{
    return fumo_read_pba_length_generic(hw, pba_num_size);
}

int32_t fumo_read_pba_num(fumo_hw *hw, uint32_t *pba_num) { return fumo_read_pba_num_generic(hw, pba_num); }

// ---- Version -----------------------------------------------------------------------------------

void fumo_get_fw_version(fumo_hw *hw, fumo_fw_version *fw_vers)
{
    Trace(__func__);
    if (fw_vers == nullptr) {
        return;
    }
    std::memset(fw_vers, 0, sizeof(*fw_vers));
    const uint32_t type = hw->mac.type;
    if (type < fumo_Q60 || type > fumo_Q71) {
        static_cast<void>(ReadWordUnchecked(hw, FUMO_NVM_ETRACK_HIWORD));
        return;
    }
    if (type == fumo_Q70_flashless || (type == fumo_Q70 && IsFlashlessIntegratedNvm(hw))) {
        // The version of a part without flash lives in its integrated NVM.
        static_cast<void>(fumo_read_invm_version(hw, fw_vers));
        return;
    }
    bool decimalMinor = false;
    if (type == fumo_Q73 || type == fumo_Q70 || type == fumo_Q71) {
        static_cast<void>(ReadWordUnchecked(hw, FUMO_NVM_ETRACK_HIWORD));
        // The option ROM's version: major and build high byte in the word at
        // pointer + 0x83, build low byte and patch in the one after it.
        const uint16_t pointer = ReadWordUnchecked(hw, FUMO_NVM_COMB_VER_PTR);
        if (pointer != 0 && pointer != kNvmWordErased) {
            const uint16_t patchWord = ReadWordUnchecked(hw, static_cast<uint16_t>(pointer + kOromVersionPatchOffset));
            const uint16_t majorWord = ReadWordUnchecked(hw, static_cast<uint16_t>(pointer + FUMO_NVM_COMB_VER_OFF));
            if (patchWord != 0 && patchWord != kNvmWordErased && majorWord != 0 && majorWord != kNvmWordErased) {
                fw_vers->or_valid = 1;
                fw_vers->or_major = static_cast<uint16_t>(majorWord >> 8);
                fw_vers->or_build = static_cast<uint16_t>(((majorWord & 0xFF) << 8) | (patchWord >> 8));
                fw_vers->or_patch = static_cast<uint16_t>(patchWord & 0xFF);
            }
        }
        decimalMinor = true;
    } else {
        const uint16_t etrackHigh = ReadWordUnchecked(hw, FUMO_NVM_ETRACK_HIWORD);
        decimalMinor = (etrackHigh & kEtrackFormatMask) == kEtrackHighFirst;
    }
    const uint16_t version = ReadWordUnchecked(hw, FUMO_NVM_VERSION);
    fw_vers->eep_major = static_cast<uint16_t>(version >> 12);
    if (decimalMinor) {
        // The minor byte holds two decimal digits.
        const uint16_t minor =
            (version & kVersionMinorHighDigits) != 0 ? ((version >> 4) & 0xFF) : (version & 0xFF);
        fw_vers->eep_minor = static_cast<uint16_t>((minor >> 4) * 10 + (minor & 0xF));
        fw_vers->eep_build = 0;
    } else {
        fw_vers->eep_minor = static_cast<uint16_t>((version >> 4) & 0xFF);
        fw_vers->eep_build = static_cast<uint16_t>(version & 0xF);
    }
    const uint16_t etrackLow = ReadWordUnchecked(hw, FUMO_NVM_ETRACK_WORD);
    const uint16_t etrackHigh = ReadWordUnchecked(hw, FUMO_NVM_ETRACK_HIWORD);
    if ((etrackHigh & kEtrackFormatMask) == kEtrackHighFirst) {
        fw_vers->etrack_id = (static_cast<uint32_t>(etrackHigh) << 16) | etrackLow;
    } else if ((etrackHigh & kEtrackAbsentBit) == 0) {
        fw_vers->etrack_id = (static_cast<uint32_t>(etrackLow) << 16) | etrackHigh;
    }
}
