// Protected NVM blocks: the device-specific blocks a caller saves before an
// image write and merges back after it, chosen from a fixed table, sized
// from their length words, read and written in the device or in an image.
#include "dorv_nvm.h"
#include "dorv_osdep.h"

namespace {
constexpr uint16_t kPointerAbsent = 0x7FFF;
constexpr uint16_t kPointerUnset = 0xFFFF;
constexpr uint16_t kFullMask = 0xFFFF;

const struct dorv_protected_block kProtectedBlocks[] = {
    {DORV_SR_BOOT_CONFIG_PTR, DORV_SR_PROTECTED_KIND_BOOT, true, 0, 0, kFullMask, nullptr},
    {0x30, DORV_SR_PROTECTED_KIND_VPD, true, 0, 0, kFullMask, nullptr},
    {0x31, DORV_SR_PROTECTED_KIND_VPD, true, 0, 0, kFullMask, nullptr},
    {0x33, DORV_SR_PROTECTED_KIND_VPD, false, 0, 1, kFullMask, nullptr},
    {0x37, DORV_SR_PROTECTED_KIND_PCIE, true, 0, 0, kFullMask, nullptr},
};
constexpr uint16_t kProtectedBlockCount = sizeof(kProtectedBlocks) / sizeof(kProtectedBlocks[0]);

// One word of the image when given, else of the device.
dorv_status ReadWord(struct dorv_hw *hw, uint32_t word, const uint16_t *image, uint32_t image_words, uint16_t *value)
{
    if (image != nullptr) {
        if (word >= image_words) {
            return DORV_ERR_PARAM;
        }
        *value = image[word];
        return DORV_SUCCESS;
    }
    return dorv_read_nvm_word(hw, static_cast<uint16_t>(word), value);
}

// First word of a block with its data buffer; pointer holds the pointer
// word's value for a pointer block.
dorv_status StartOf(struct dorv_hw *hw, const struct dorv_protected_block *block, const uint16_t *image,
                    uint32_t image_words, uint32_t *start, uint16_t *pointer)
{
    if (block == nullptr || block->data == nullptr) {
        return DORV_ERR_PARAM;
    }
    *pointer = 0;
    if (!block->is_pointer) {
        *start = block->location;
        return DORV_SUCCESS;
    }
    dorv_status status = ReadWord(hw, block->location, image, image_words, pointer);
    if (status == DORV_SUCCESS) {
        *start = static_cast<uint32_t>(*pointer) + block->offset;
    }
    return status;
}

// Runs one operation on each block of a list, after checking that every
// block has its data buffer; stops at the first failure.
template <typename Operation>
dorv_status ForEachBlock(struct dorv_protected_block *blocks, uint16_t count, Operation operation)
{
    if (blocks == nullptr) {
        return DORV_ERR_PARAM;
    }
    for (uint16_t i = 0; i < count; i++) {
        if (blocks[i].data == nullptr) {
            return DORV_ERR_PARAM;
        }
    }
    for (uint16_t i = 0; i < count; i++) {
        dorv_status status = operation(&blocks[i]);
        if (status != DORV_SUCCESS) {
            return status;
        }
    }
    return DORV_SUCCESS;
}
} // namespace

dorv_status dorv_get_protected_block_size(struct dorv_hw *hw, struct dorv_protected_block *block,
                                          const uint16_t *image, uint32_t image_words)
{
    if (block->size != 0 || !block->is_pointer) {
        return DORV_SUCCESS;
    }
    uint16_t pointer = 0;
    dorv_status status = ReadWord(hw, block->location, image, image_words, &pointer);
    if (status != DORV_SUCCESS) {
        return status;
    }
    if ((pointer & kPointerAbsent) == kPointerAbsent) {
        block->size = 0;
        return DORV_SUCCESS;
    }
    uint16_t length = 0;
    switch (block->kind) {
    case DORV_SR_PROTECTED_KIND_BOOT:
        status = ReadWord(hw, static_cast<uint32_t>(pointer) + 1, image, image_words, &length);
        if (status == DORV_SUCCESS) {
            block->size = length >> 1;
        }
        return status;
    case DORV_SR_PROTECTED_KIND_VPD:
    case DORV_SR_PROTECTED_KIND_PCIE:
        status = ReadWord(hw, pointer, image, image_words, &length);
        if (status == DORV_SUCCESS) {
            block->size = static_cast<uint32_t>(length) + 1;
        }
        return status;
    default:
        return DORV_ERR_PARAM;
    }
}

dorv_status dorv_get_protected_blocks_from_table(struct dorv_hw *hw, const struct dorv_protected_block *table,
                                                 uint16_t table_length, struct dorv_protected_block *blocks,
                                                 uint16_t *blocks_count, uint32_t kind_mask, const uint16_t *image,
                                                 uint32_t image_words)
{
    if (table == nullptr || blocks_count == nullptr) {
        return DORV_ERR_PARAM;
    }
    uint16_t taken = 0;
    for (uint16_t i = 0; i < table_length; i++) {
        const struct dorv_protected_block &entry = table[i];
        if ((entry.kind & kind_mask) == 0) {
            continue;
        }
        if (entry.is_pointer) {
            uint16_t pointer = 0;
            dorv_status status = dorv_read_nvm_word(hw, static_cast<uint16_t>(entry.location), &pointer);
            if (status != DORV_SUCCESS) {
                return status;
            }
            if (pointer == kPointerUnset) {
                continue;
            }
        }
        if (blocks != nullptr) {
            if (taken >= *blocks_count) {
                return DORV_ERR_BUF_TOO_SHORT;
            }
            blocks[taken] = entry;
            dorv_status status = dorv_get_protected_block_size(hw, &blocks[taken], image, image_words);
            if (status != DORV_SUCCESS) {
                return status;
            }
        }
        taken++;
    }
    *blocks_count = taken;
    return DORV_SUCCESS;
}

dorv_status dorv_get_protected_blocks(struct dorv_hw *hw, struct dorv_protected_block *blocks,
                                      uint16_t *blocks_count, uint32_t kind_mask, const uint16_t *image,
                                      uint32_t image_words)
{
    return dorv_get_protected_blocks_from_table(hw, kProtectedBlocks, kProtectedBlockCount, blocks, blocks_count,
                                                kind_mask, image, image_words);
}

dorv_status dorv_read_protected_block(struct dorv_hw *hw, struct dorv_protected_block *block, const uint16_t *image,
                                      uint32_t image_words)
{
    uint32_t start = 0;
    uint16_t pointer = 0;
    dorv_status status = StartOf(hw, block, image, image_words, &start, &pointer);
    if (status != DORV_SUCCESS) {
        return status;
    }
    if (image != nullptr) {
        if (static_cast<uint64_t>(start) + block->size > image_words) {
            return DORV_ERR_PARAM;
        }
        for (uint32_t i = 0; i < block->size; i++) {
            block->data[i] = image[start + i];
        }
        return DORV_SUCCESS;
    }
    uint16_t words = static_cast<uint16_t>(block->size);
    return dorv_read_nvm_buffer(hw, static_cast<uint16_t>(start), &words, block->data);
}

dorv_status dorv_read_protected_blocks(struct dorv_hw *hw, struct dorv_protected_block *blocks,
                                       uint16_t blocks_count, const uint16_t *image, uint32_t image_words)
{
    return ForEachBlock(blocks, blocks_count, [&](struct dorv_protected_block *block) {
        return dorv_read_protected_block(hw, block, image, image_words);
    });
}

dorv_status dorv_write_protected_block(struct dorv_hw *hw, struct dorv_protected_block *block, uint16_t *image,
                                       uint32_t image_words)
{
    uint32_t start = 0;
    uint16_t pointer = 0;
    dorv_status status = StartOf(hw, block, image, image_words, &start, &pointer);
    if (status != DORV_SUCCESS) {
        return status;
    }
    if (block->is_pointer && pointer == kPointerUnset) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "%s: Error. Cannot merge record %d", __func__,
                         static_cast<int>(block->location));
        return DORV_ERR_CONFIG;
    }
    if (image != nullptr && static_cast<uint64_t>(start) + block->size > image_words) {
        return DORV_ERR_PARAM;
    }
    for (uint32_t i = 0; i < block->size; i++) {
        uint16_t current = 0;
        status = dorv_read_nvm_word(hw, static_cast<uint16_t>(start + i), &current);
        if (status != DORV_SUCCESS) {
            return status;
        }
        uint16_t merged = static_cast<uint16_t>((current & ~block->write_mask) | (block->data[i] & block->write_mask));
        if (image != nullptr) {
            image[start + i] = merged;
        } else {
            status = __dorv_write_nvm_word(hw, start + i, &merged);
            if (status != DORV_SUCCESS) {
                return status;
            }
        }
    }
    return DORV_SUCCESS;
}

dorv_status dorv_write_protected_blocks(struct dorv_hw *hw, struct dorv_protected_block *blocks,
                                        uint16_t blocks_count, uint16_t *image, uint32_t image_words)
{
    return ForEachBlock(blocks, blocks_count, [&](struct dorv_protected_block *block) {
        return dorv_write_protected_block(hw, block, image, image_words);
    });
}
