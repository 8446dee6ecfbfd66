// The board's own NVM contents: the PBA part number in its string and
// legacy formats, and the protected blocks that an image write keeps. A
// table of entries is resolved against a device or an image into a list of
// blocks with their sizes; the blocks' words are read from one NVM and
// merged into another under each entry's word mask.
#include "tesk_nvm_blocks.h"

#include <algorithm>
#include <array>

#include "kepdebugcategories.h"
#include "tesk_common.h"

namespace {
constexpr uint16_t kPointerAbsent = TESK_PROTECTED_POINTER_ABSENT;

// The J47 protected blocks: index, category, pointer entry, offset, size,
// word mask. Sizes of 0 come from the NVM.
constexpr std::array<tesk_protected_block, TESK_PROTECTED_BLOCKS_J47_COUNT> kProtectedBlocksJ47 = {{
    {0x09, 0x1, true, 0x01, 3, 0xFFFF, nullptr},
    {0x0A, 0x1, true, 0x01, 3, 0xFFFF, nullptr},
    {0x17, 0x80, true, 0x00, 0, 0xFFFF, nullptr},
    {0x28, 0x400, true, 0x00, 6, 0xFFFF, nullptr},
    {0x27, 0x800, true, 0x00, 9, 0xFFFF, nullptr},
    {0x30, 0x40, false, 0x00, 7, 0xFFFF, nullptr},
    {0x37, 0x2, true, 0x00, 6, 0xFFFF, nullptr},
    {0x38, 0x20, false, 0x00, 1, 0x01EF, nullptr},
    {0x20, 0x1000, true, 0x00, 0, 0xFFFF, nullptr},
    {0x01, 0x20, false, 0x00, 1, 0x8F0A, nullptr},
    {0x06, 0x4000, true, 0x04, 4, 0xFFFF, nullptr},
    {0x06, 0x20, true, 0x10, 2, 0xFFFF, nullptr},
    {0x06, 0x20, true, 0x1C, 1, 0xFFFF, nullptr},
    {0x07, 0x8000, true, 0x02, 1, 0x0008, nullptr},
    {0x08, 0x8000, true, 0x02, 1, 0x0008, nullptr},
    {0x09, 0x10000, true, 0x04, 2, 0xFFFF, nullptr},
    {0x0A, 0x10000, true, 0x04, 2, 0xFFFF, nullptr},
    {0x09, 0x20000, true, 0x06, 1, 0xFFFF, nullptr},
    {0x0A, 0x20000, true, 0x06, 1, 0xFFFF, nullptr},
    {0x10, 0x40000, false, 0x00, 1, 0xFFFF, nullptr},
    {0x2C, 0x80000, false, 0x00, 1, 0xFFFF, nullptr},
    {0x2F, 0x100000, true, 0x00, 512, 0xFFFF, nullptr},
    {0x06, 0x200000, true, 0x08, 1, 0x0001, nullptr},
    {0x06, 0x2000, true, 0x0A, 1, 0x0020, nullptr},
    {0x06, 0x20, true, 0x02, 1, 0xFFFF, nullptr},
    {0x06, 0x20, true, 0x20, 1, 0xFFFF, nullptr},
    {0x07, 0x8000, true, 0x00, 2, 0xFFFF, nullptr},
    {0x08, 0x8000, true, 0x00, 2, 0xFFFF, nullptr},
    {0x09, 0x20, true, 0x00, 1, 0xFFFF, nullptr},
    {0x0A, 0x20, true, 0x00, 1, 0xFFFF, nullptr},
    {0x25, 0x20, false, 0x00, 2, 0xFFFF, nullptr},
}};

// One NVM word of the device through the read operation; an address past
// 16 bits is refused rather than wrapped to the start of the NVM.
int32_t ReadDeviceWord(tesk_hw *hw, uint32_t offset, uint16_t *data)
{
    if (offset > 0xFFFFu) {
        return TESK_ERR_EEPROM;
    }
    return tesk_read_eeprom(hw, static_cast<uint16_t>(offset), data);
}

// One word of the image when one is given (beyond its end: -32), else of
// the device.
int32_t ReadBlockWord(tesk_hw *hw, uint32_t offset, const uint16_t *image, uint32_t image_size, uint16_t *data)
{
    if (image != nullptr) {
        if (offset >= image_size) {
            return TESK_ERR_INVALID_ARGUMENT;
        }
        *data = image[offset];
        return TESK_SUCCESS;
    }
    return ReadDeviceWord(hw, offset, data);
}

// The value of an entry's pointer word, from the image or the device.
int32_t ReadPointer(tesk_hw *hw, const tesk_protected_block *entry, const uint16_t *image, uint32_t image_size,
                    uint16_t *pointer)
{
    return ReadBlockWord(hw, entry->index, image, image_size, pointer);
}

// Checks a list before any of its entries is read or written.
int32_t CheckList(const tesk_protected_block *list, uint32_t list_length)
{
    if (list == nullptr) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    for (uint32_t i = 0; i < list_length; i++) {
        if (list[i].data == nullptr) {
            return TESK_ERR_INVALID_ARGUMENT;
        }
    }
    return TESK_SUCCESS;
}

char HexDigit(uint32_t nibble) { return "0123456789ABCDEF"[nibble & 0xFu]; }

// Words 0x15 and 0x16 from an image (at least 23 words) or the device.
int32_t ReadPbaWords(tesk_hw *hw, const uint16_t *image, uint32_t image_size, uint16_t words[2])
{
    if (image != nullptr) {
        if (image_size < TESK_PBA_IMAGE_MIN_WORDS) {
            return TESK_ERR_PARAM;
        }
        words[0] = image[TESK_PBANUM0_PTR];
        words[1] = image[TESK_PBANUM1_PTR];
        return TESK_SUCCESS;
    }
    return tesk_read_eeprom_buffer(hw, TESK_PBANUM0_PTR, 2, words);
}
} // namespace

// ---- PBA ------------------------------------------------------------------------------------

int32_t tesk_read_pba_string_generic(tesk_hw *hw, uint8_t *pba_num, uint32_t pba_num_size)
{
    TESK_DEBUG_ENTER();
    if (pba_num == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PBA string buffer was null\n", __func__);
        return TESK_ERR_INVALID_ARGUMENT;
    }
    uint16_t data[2] = {};
    for (uint16_t i = 0; i < 2; i++) {
        int32_t status = tesk_read_eeprom(hw, static_cast<uint16_t>(TESK_PBANUM0_PTR + i), &data[i]);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
            return status;
        }
    }
    if (data[0] != TESK_PBANUM_PTR_GUARD) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM PBA number is not stored as string\n", __func__);
        if (pba_num_size < TESK_PBANUM_LENGTH) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PBA string buffer too small\n", __func__);
            return TESK_ERR_NO_SPACE;
        }
        // Six digits, a dash, a zero and two digits: 0x1234 0x5678 is 123456-078.
        pba_num[0] = static_cast<uint8_t>(HexDigit(data[0] >> 12));
        pba_num[1] = static_cast<uint8_t>(HexDigit(data[0] >> 8));
        pba_num[2] = static_cast<uint8_t>(HexDigit(data[0] >> 4));
        pba_num[3] = static_cast<uint8_t>(HexDigit(data[0]));
        pba_num[4] = static_cast<uint8_t>(HexDigit(data[1] >> 12));
        pba_num[5] = static_cast<uint8_t>(HexDigit(data[1] >> 8));
        pba_num[6] = '-';
        pba_num[7] = '0';
        pba_num[8] = static_cast<uint8_t>(HexDigit(data[1] >> 4));
        pba_num[9] = static_cast<uint8_t>(HexDigit(data[1]));
        pba_num[10] = '\0';
        return TESK_SUCCESS;
    }
    const uint16_t pointer = data[1];
    uint16_t length = 0;
    int32_t status = tesk_read_eeprom(hw, pointer, &length);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
        return status;
    }
    if (length == 0 || length == kPointerAbsent || length > hw->eeprom.word_size) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM PBA number section invalid length\n", __func__);
        return TESK_ERR_PBA_SECTION;
    }
    // Two characters a word after the length word, and the terminator.
    if (2u * length - 1u > pba_num_size) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PBA string buffer too small\n", __func__);
        return TESK_ERR_NO_SPACE;
    }
    for (uint32_t i = 1; i < length; i++) {
        uint16_t word = 0;
        status = ReadDeviceWord(hw, static_cast<uint32_t>(pointer) + i, &word);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
            return status;
        }
        pba_num[2 * (i - 1)] = static_cast<uint8_t>(word >> 8);
        pba_num[2 * (i - 1) + 1] = static_cast<uint8_t>(word & 0xFFu);
    }
    pba_num[2u * (length - 1u)] = '\0';
    return TESK_SUCCESS;
}

int32_t tesk_read_pba_num_generic(tesk_hw *hw, uint32_t *pba_num)
{
    TESK_DEBUG_ENTER();
    if (pba_num == nullptr) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    uint16_t high = 0;
    int32_t status = tesk_read_eeprom(hw, TESK_PBANUM0_PTR, &high);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
        return status;
    }
    if (high == TESK_PBANUM_PTR_GUARD) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Not supported\n", __func__);
        return TESK_NOT_IMPLEMENTED;
    }
    uint16_t low = 0;
    status = tesk_read_eeprom(hw, TESK_PBANUM1_PTR, &low);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
        return status;
    }
    *pba_num = (static_cast<uint32_t>(high) << 16) | low;
    return TESK_SUCCESS;
}

int32_t tesk_get_pba_block_size(tesk_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size,
                                uint16_t *pba_block_size)
{
    TESK_DEBUG_ENTER();
    uint16_t words[2] = {};
    int32_t status = ReadPbaWords(hw, eeprom_buf, eeprom_buf_size, words);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint16_t length = 0;
    if (words[0] == TESK_PBANUM_PTR_GUARD) {
        if (eeprom_buf != nullptr) {
            if (words[1] >= eeprom_buf_size) {
                return TESK_ERR_PARAM;
            }
            length = eeprom_buf[words[1]];
        } else {
            status = tesk_read_eeprom(hw, words[1], &length);
            if (status != TESK_SUCCESS) {
                return status;
            }
        }
        if (length == 0 || length == kPointerAbsent) {
            return TESK_ERR_PBA_SECTION;
        }
    }
    if (pba_block_size != nullptr) {
        *pba_block_size = length;
    }
    return TESK_SUCCESS;
}

int32_t tesk_read_pba_words(tesk_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size,
                            uint16_t max_pba_block_size, tesk_pba *pba)
{
    TESK_DEBUG_ENTER();
    if (pba == nullptr) {
        return TESK_ERR_PARAM;
    }
    int32_t status = ReadPbaWords(hw, eeprom_buf, eeprom_buf_size, pba->word);
    if (status != TESK_SUCCESS || pba->word[0] != TESK_PBANUM_PTR_GUARD) {
        return status;
    }
    if (pba->pba_block == nullptr) {
        return TESK_ERR_PARAM;
    }
    uint16_t length = 0;
    status = tesk_get_pba_block_size(hw, eeprom_buf, eeprom_buf_size, &length);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (length > max_pba_block_size) {
        return TESK_ERR_PARAM;
    }
    if (eeprom_buf != nullptr) {
        if (static_cast<uint32_t>(pba->word[1]) + length >= eeprom_buf_size) {
            return TESK_ERR_PARAM;
        }
        for (uint32_t i = 0; i < length; i++) {
            pba->pba_block[i] = eeprom_buf[pba->word[1] + i];
        }
        return TESK_SUCCESS;
    }
    return tesk_read_eeprom_buffer(hw, pba->word[1], length, pba->pba_block);
}

int32_t tesk_write_pba_words(tesk_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size, tesk_pba *pba)
{
    TESK_DEBUG_ENTER();
    if (pba == nullptr) {
        return TESK_ERR_PARAM;
    }
    const bool string_format = pba->word[0] == TESK_PBANUM_PTR_GUARD;
    // Everything is checked before the first word changes.
    if (string_format && pba->pba_block == nullptr) {
        return TESK_ERR_PARAM;
    }
    const uint16_t length = string_format ? pba->pba_block[0] : 0;
    if (eeprom_buf != nullptr) {
        if (eeprom_buf_size < TESK_PBA_IMAGE_MIN_WORDS) {
            return TESK_ERR_PARAM;
        }
        if (string_format && static_cast<uint32_t>(pba->word[1]) + length >= eeprom_buf_size) {
            return TESK_ERR_PARAM;
        }
        eeprom_buf[TESK_PBANUM0_PTR] = pba->word[0];
        eeprom_buf[TESK_PBANUM1_PTR] = pba->word[1];
        for (uint32_t i = 0; i < length; i++) {
            eeprom_buf[pba->word[1] + i] = pba->pba_block[i];
        }
        return TESK_SUCCESS;
    }
    int32_t status = tesk_write_eeprom_buffer(hw, TESK_PBANUM0_PTR, 2, pba->word);
    if (status != TESK_SUCCESS || !string_format) {
        return status;
    }
    return tesk_write_eeprom_buffer(hw, pba->word[1], length, pba->pba_block);
}

// ---- Protected blocks -------------------------------------------------------------------------

int32_t tesk_get_protected_block_size_generic(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image,
                                              uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    if (entry == nullptr) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    if (entry->size != 0) {
        return TESK_SUCCESS;
    }
    // A plain entry's section starts at its own word.
    uint32_t start = entry->index;
    if (entry->pointer) {
        uint16_t pointer = 0;
        int32_t status = ReadPointer(hw, entry, image, image_size, &pointer);
        if (status != TESK_SUCCESS) {
            return status;
        }
        if (pointer == kPointerAbsent) {
            entry->size = 0;
            return TESK_SUCCESS;
        }
        start = pointer;
    }
    if (entry->category != TESK_PROTECTED_CATEGORY_LENGTH_WORD && entry->category != TESK_PROTECTED_CATEGORY_SIGNED &&
        entry->category != TESK_PROTECTED_CATEGORY_HALF_LENGTH) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    uint16_t first = 0;
    int32_t status = ReadBlockWord(hw, start, image, image_size, &first);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint32_t words = static_cast<uint32_t>(first) + 1u;
    switch (entry->category) {
    case TESK_PROTECTED_CATEGORY_LENGTH_WORD:
        entry->size = words;
        break;
    case TESK_PROTECTED_CATEGORY_SIGNED:
        entry->size = words >> 9;
        break;
    default:
        entry->size = words >> 1;
        break;
    }
    return TESK_SUCCESS;
}

int32_t tesk_validate_protected_block(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image,
                                      uint32_t image_size, bool *invalid)
{
    TESK_DEBUG_ENTER();
    if (entry == nullptr || invalid == nullptr) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    *invalid = false;
    if (entry->category != TESK_PROTECTED_CATEGORY_SIGNED) {
        return TESK_SUCCESS;
    }
    uint16_t signature = 0;
    tesk_protected_block first = *entry;
    first.size = 1;
    first.data = &signature;
    int32_t status = tesk_read_protected_blocks(hw, &first, 1, image, image_size);
    if (status != TESK_SUCCESS) {
        return status;
    }
    *invalid = signature != TESK_PROTECTED_BLOCK_SIGNATURE;
    return TESK_SUCCESS;
}

int32_t tesk_get_protected_blocks_from_table(tesk_hw *hw, tesk_protected_block *table, uint32_t table_length,
                                             tesk_protected_block *list, uint32_t *count, uint32_t category_filter,
                                             uint16_t *image, uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    if (table == nullptr || count == nullptr) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    uint32_t found = 0;
    for (uint32_t i = 0; i < table_length; i++) {
        tesk_protected_block *entry = &table[i];
        if ((entry->category & category_filter) == 0) {
            continue;
        }
        if (entry->pointer) {
            // Whether the section exists is the device's word, even when
            // an image is resolved.
            uint16_t pointer = 0;
            int32_t status = ReadDeviceWord(hw, entry->index, &pointer);
            if (status != TESK_SUCCESS) {
                return status;
            }
            if (pointer == kPointerAbsent) {
                continue;
            }
        }
        bool invalid = false;
        int32_t status = tesk_validate_protected_block(hw, entry, image, image_size, &invalid);
        if (status != TESK_SUCCESS) {
            return status;
        }
        if (invalid) {
            continue;
        }
        if (list != nullptr) {
            if (found >= *count) {
                return TESK_ERR_NO_SPACE;
            }
            status = tesk_get_protected_block_size(hw, entry, image, image_size);
            list[found] = *entry;
            if (status != TESK_SUCCESS) {
                return status;
            }
        }
        found++;
    }
    *count = found;
    return TESK_SUCCESS;
}

int32_t tesk_get_protected_blocks_J47(tesk_hw *hw, tesk_protected_block *list, uint32_t *count,
                                      uint32_t category_filter, uint16_t *image, uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    if (count == nullptr) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    // Every resolution sizes the blocks from the NVM it is resolved
    // against: a size computed for one adapter or image is not reused for
    // the next.
    std::array<tesk_protected_block, TESK_PROTECTED_BLOCKS_J47_COUNT> table = kProtectedBlocksJ47;
    return tesk_get_protected_blocks_from_table(hw, table.data(), static_cast<uint32_t>(table.size()), list, count,
                                                category_filter, image, image_size);
}

namespace {
// The first word of an entry's block: the pointed section's word plus the
// offset, or the entry's own word. pointer receives the pointer word's
// value (0 for a plain entry). An entry without its data buffer is refused.
int32_t BlockStart(tesk_hw *hw, const tesk_protected_block *entry, const uint16_t *image, uint32_t image_size,
                   uint32_t *start, uint16_t *pointer)
{
    if (entry == nullptr || entry->data == nullptr) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    *pointer = 0;
    if (!entry->pointer) {
        *start = entry->index;
        return TESK_SUCCESS;
    }
    int32_t status = ReadPointer(hw, entry, image, image_size, pointer);
    if (status != TESK_SUCCESS) {
        return status;
    }
    *start = static_cast<uint32_t>(*pointer) + entry->offset;
    return TESK_SUCCESS;
}

// Runs one block routine over each entry of a checked list, stopping at
// the first that fails.
int32_t EachBlock(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length, uint16_t *image,
                  uint32_t image_size, int32_t (*block)(tesk_hw *, tesk_protected_block *, uint16_t *, uint32_t))
{
    int32_t status = CheckList(list, list_length);
    for (uint32_t i = 0; i < list_length && status == TESK_SUCCESS; i++) {
        status = block(hw, &list[i], image, image_size);
    }
    return status;
}
} // namespace

int32_t tesk_read_eeprom_protected_block_generic(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image,
                                                 uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    uint32_t start = 0;
    uint16_t pointer = 0;
    int32_t status = BlockStart(hw, entry, image, image_size, &start, &pointer);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint64_t end = static_cast<uint64_t>(start) + entry->size;
    if (image != nullptr) {
        if (end > image_size) {
            return TESK_ERR_INVALID_ARGUMENT;
        }
        for (uint32_t i = 0; i < entry->size; i++) {
            entry->data[i] = image[start + i];
        }
        return TESK_SUCCESS;
    }
    if (entry->size == 0) {
        return TESK_SUCCESS;
    }
    if (end > 0x10000u) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    // Blocks are read in pieces the 16-bit word count of read_buffer holds.
    for (uint32_t done = 0; done < entry->size;) {
        const uint32_t piece = std::min<uint32_t>(entry->size - done, 0x8000u);
        status = tesk_read_eeprom_buffer(hw, static_cast<uint16_t>(start + done), static_cast<uint16_t>(piece),
                                         entry->data + done);
        if (status != TESK_SUCCESS) {
            return status;
        }
        done += piece;
    }
    return TESK_SUCCESS;
}

int32_t tesk_read_protected_blocks_generic(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length,
                                           uint16_t *image, uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    return EachBlock(hw, list, list_length, image, image_size, tesk_read_eeprom_protected_block_generic);
}

int32_t tesk_write_eeprom_protected_block_generic(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image,
                                                  uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    uint32_t start = 0;
    uint16_t pointer = 0;
    int32_t status = BlockStart(hw, entry, image, image_size, &start, &pointer);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (entry->pointer && pointer == kPointerAbsent) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Cannot merge record %d", __func__, static_cast<int>(entry->index));
        return TESK_SUCCESS;
    }
    // The block must also fit the EEPROM whose image it is.
    (void)tesk_init_eeprom_params(hw);
    const uint64_t end = static_cast<uint64_t>(start) + entry->size;
    if ((image != nullptr && end > image_size) || end > hw->eeprom.word_size) {
        return TESK_ERR_INVALID_ARGUMENT;
    }
    for (uint32_t i = 0; i < entry->size; i++) {
        const uint32_t word = start + i;
        uint16_t current = 0;
        if (image != nullptr) {
            current = image[word];
        } else {
            status = tesk_read_eeprom(hw, static_cast<uint16_t>(word), &current);
            if (status != TESK_SUCCESS) {
                return status;
            }
        }
        const uint16_t merged =
            static_cast<uint16_t>((current & ~entry->word_mask) | (entry->data[i] & entry->word_mask));
        if (image != nullptr) {
            image[word] = merged;
        } else {
            status = tesk_write_eeprom(hw, static_cast<uint16_t>(word), merged);
            if (status != TESK_SUCCESS) {
                return status;
            }
        }
    }
    return TESK_SUCCESS;
}

int32_t tesk_write_protected_blocks_generic(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length,
                                            uint16_t *image, uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    return EachBlock(hw, list, list_length, image, image_size, tesk_write_eeprom_protected_block_generic);
}
