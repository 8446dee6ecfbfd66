// Protected NVM blocks of the 1-gigabit shared code: the words of a device's
// NVM that the module keeps when it writes a new image (identity, board
// settings). A block sits at a fixed word offset, or, when indirect, where a
// pointer word names (plus an adjustment); the sized types take their word
// count from the block itself. Blocks are saved from the device or an image
// and merged back under a mask, the bits of the mask coming from the saved
// copy and the others from the device's current word.
#include "fumo_nvm.h"

#include "fumo_api.h"
#include "fumo_q60_nvm.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kSizeWordOffset = 1;     // the sized types' length word follows the first
constexpr uint32_t kBytesPerWordShift = 1;  // type 0x0080: length in bytes
constexpr uint32_t kSignedBlockShift = 9;   // type 0x1000: length in 512-byte units

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// The server family's Q73 reads and writes its protected blocks its own
// way (fumo_q60_nvm.h).
bool UsesQ73Variant(const fumo_hw *hw) { return hw->mac.type == fumo_Q73; }

// One word from the image (offset inside it) or from the device.
int32_t ReadWord(fumo_hw *hw, uint32_t Offset, uint16_t *image, uint32_t image_size, uint16_t *Word)
{
    if (image != nullptr) {
        if (Offset >= image_size) {
            return FUMO_ERR_INVALID_ARGUMENT;
        }
        *Word = image[Offset];
        return FUMO_SUCCESS;
    }
    return fumo_read_nvm(hw, static_cast<uint16_t>(Offset), 1, Word);
}

// Count words from the image (start + count inside it) or from the device.
int32_t ReadWords(fumo_hw *hw, uint32_t Start, uint32_t Count, uint16_t *image, uint32_t image_size,
                  uint16_t *Buffer)
{
    if (image != nullptr) {
        if (Start + Count > image_size) {
            return FUMO_ERR_INVALID_ARGUMENT;
        }
        for (uint32_t i = 0; i < Count; i++) {
            Buffer[i] = image[Start + i];
        }
        return FUMO_SUCCESS;
    }
    return fumo_read_nvm(hw, static_cast<uint16_t>(Start), static_cast<uint16_t>(Count), Buffer);
}

} // namespace

int32_t fumo_get_protected_block_size_generic(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                              uint32_t image_size)
{
    Trace(__func__);
    if (block == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    if (block->block_size != 0) {
        return FUMO_SUCCESS;
    }
    uint16_t pointer = 0;
    if (block->indirect != 0) {
        const int32_t status = ReadWord(hw, block->word_address, image, image_size, &pointer);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        if (pointer == FUMO_PROTECTED_BLOCK_ABSENT) {
            block->block_size = 0;
            return FUMO_SUCCESS;
        }
    }
    uint32_t shift = 0;
    if (block->block_type == FUMO_PROTECTED_BLOCK_SIZED_BY_BYTES) {
        shift = kBytesPerWordShift;
    } else if (block->block_type == FUMO_PROTECTED_BLOCK_SIGNED) {
        shift = kSignedBlockShift;
    } else {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    uint16_t length = 0;
    const int32_t status = ReadWord(hw, pointer + kSizeWordOffset, image, image_size, &length);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    block->block_size = static_cast<uint32_t>(length) >> shift;
    return FUMO_SUCCESS;
}

int32_t fumo_read_protected_block_generic(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                          uint32_t image_size)
{
    Trace(__func__);
    if (block == nullptr || block->buffer == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    if (UsesQ73Variant(hw)) {
        return fumo_read_protected_block_q73(hw, block, image, image_size);
    }
    uint32_t start = block->word_address;
    if (block->indirect != 0) {
        uint16_t pointer = 0;
        const int32_t status = ReadWord(hw, block->word_address, image, image_size, &pointer);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        start = pointer + block->pointer_adjust;
    }
    return ReadWords(hw, start, block->block_size, image, image_size, block->buffer);
}

namespace {

// Runs one block operation over a list, after making sure that every block
// has its buffer, and stops at the first block that fails.
int32_t ForEachBlock(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count, uint16_t *image,
                     uint32_t image_size,
                     int32_t (*blockOp)(fumo_hw *, fumo_protected_block *, uint16_t *, uint32_t))
{
    if (blocks == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    for (uint16_t i = 0; i < block_count; i++) {
        if (blocks[i].buffer == nullptr) {
            return FUMO_ERR_INVALID_ARGUMENT;
        }
    }
    for (uint16_t i = 0; i < block_count; i++) {
        const int32_t status = blockOp(hw, &blocks[i], image, image_size);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return FUMO_SUCCESS;
}

} // namespace

int32_t fumo_read_protected_blocks_generic(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count,
                                           uint16_t *image, uint32_t image_size)
{
    Trace(__func__);
    return ForEachBlock(hw, blocks, block_count, image, image_size, fumo_read_protected_block_generic);
}

int32_t fumo_write_protected_block_generic(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                           uint32_t image_size)
{
    Trace(__func__);
    if (block == nullptr || block->buffer == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    if (UsesQ73Variant(hw)) {
        return fumo_write_protected_block_q73(hw, block, image, image_size);
    }
    uint32_t start = block->word_address;
    if (block->indirect != 0) {
        uint16_t pointer = 0;
        const int32_t status = ReadWord(hw, block->word_address, image, image_size, &pointer);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        if (pointer == FUMO_PROTECTED_BLOCK_ABSENT) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error. Cannot merge record %d", __func__,
                          static_cast<int>(block->word_address));
            return FUMO_ERR_NVM;
        }
        start = pointer + block->pointer_adjust;
    }
    if (image != nullptr && start + block->block_size > image_size) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    // The unmasked bits always come from the device's current word, also
    // when the merge goes into an image.
    for (uint32_t i = 0; i < block->block_size; i++) {
        const uint16_t offset = static_cast<uint16_t>(start + i);
        uint16_t current = 0;
        int32_t status = fumo_read_nvm(hw, offset, 1, &current);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        uint16_t merged = static_cast<uint16_t>((current & ~block->mask) | (block->buffer[i] & block->mask));
        if (image != nullptr) {
            image[start + i] = merged;
            continue;
        }
        status = fumo_write_nvm(hw, offset, 1, &merged);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return FUMO_SUCCESS;
}

int32_t fumo_write_protected_blocks_generic(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count,
                                            uint16_t *image, uint32_t image_size)
{
    Trace(__func__);
    return ForEachBlock(hw, blocks, block_count, image, image_size, fumo_write_protected_block_generic);
}

int32_t fumo_validate_protected_block(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                      uint32_t image_size, bool *skip)
{
    Trace(__func__);
    if (block == nullptr || skip == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    *skip = false;
    if (block->block_type != FUMO_PROTECTED_BLOCK_SIGNED) {
        return FUMO_SUCCESS;
    }
    // The block's first word, read the way the block itself is read.
    uint16_t signature = 0;
    fumo_protected_block first = *block;
    first.block_size = 1;
    first.buffer = &signature;
    const int32_t status = fumo_read_protected_block_generic(hw, &first, image, image_size);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    *skip = signature != FUMO_PROTECTED_BLOCK_SIGNATURE;
    return FUMO_SUCCESS;
}

int32_t fumo_get_protected_blocks_from_table(fumo_hw *hw, const fumo_protected_block *table,
                                             uint16_t table_entries, fumo_protected_block *blocks,
                                             uint16_t *block_count, uint32_t block_type_mask, uint16_t *image,
                                             uint32_t image_size)
{
    Trace(__func__);
    if (table == nullptr || block_count == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    const uint16_t capacity = *block_count;
    uint16_t found = 0;
    for (uint16_t i = 0; i < table_entries; i++) {
        fumo_protected_block entry = table[i];
        if ((entry.block_type & block_type_mask) == 0) {
            continue;
        }
        if (entry.indirect != 0) {
            // A section the device does not carry has nothing to keep.
            uint16_t pointer = 0;
            const int32_t status = fumo_read_nvm(hw, static_cast<uint16_t>(entry.word_address), 1, &pointer);
            if (status != FUMO_SUCCESS) {
                return status;
            }
            if (pointer == FUMO_PROTECTED_BLOCK_ABSENT) {
                continue;
            }
        }
        bool skip = false;
        int32_t status = fumo_validate_protected_block(hw, &entry, image, image_size, &skip);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        if (skip) {
            continue;
        }
        if (blocks != nullptr) {
            if (found >= capacity) {
                return FUMO_ERR_NO_SPACE;
            }
            blocks[found] = entry;
            status = fumo_get_protected_block_size(hw, &blocks[found], image, image_size);
            if (status != FUMO_SUCCESS) {
                return status;
            }
        }
        found++;
    }
    *block_count = found;
    return FUMO_SUCCESS;
}
