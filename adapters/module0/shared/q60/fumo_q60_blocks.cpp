// Protected NVM blocks of the server family: the words of Q61, Q64 (also
// Q74) and Q73 that the module keeps when it writes a new image, and Q73's
// own block read and write. Q73 marks its settings pointer (type 0x2000)
// with a flag in bit 15, and such a block must leave the image's last 128
// words free.
#include "fumo_q60_nvm.h"

#include "fumo_api.h"
#include "fumo_nvm.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

constexpr uint8_t kDirect = 0;
constexpr uint8_t kIndirect = 1;
constexpr uint16_t kAllBits = 0xFFFF;
constexpr uint16_t kInitControlBits = 0x0480;
constexpr uint16_t kLedBitsQ61 = 0x2000;
constexpr uint16_t kSdpBitsQ61 = 0x0700;
constexpr uint16_t kSdpBitsQ64 = 0x0720;
constexpr uint16_t kSettingsBitsQ73 = 0x0001;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// One table row: offset, type, indirect, word count, mask (adjust 0, no buffer).
constexpr fumo_protected_block Row(uint32_t offset, uint32_t type, uint8_t indirect, uint32_t count, uint16_t mask)
{
    return fumo_protected_block{offset, type, indirect, 0, count, mask, nullptr};
}

} // namespace

const fumo_protected_block fumo_protected_blocks_table_Q61[FUMO_PROTECTED_BLOCKS_Q61] = {
    Row(0x00, FUMO_PROTECTED_BLOCK_MAC_ADDRESS, kDirect, 3, kAllBits),
    Row(0x14, FUMO_PROTECTED_BLOCK_INIT_CONTROL, kDirect, 1, kInitControlBits),
    Row(0x24, FUMO_PROTECTED_BLOCK_INIT_CONTROL, kDirect, 1, kInitControlBits),
    Row(0x30, FUMO_PROTECTED_BLOCK_OEM, kDirect, 7, kAllBits),
    Row(0x38, FUMO_PROTECTED_BLOCK_OEM, kDirect, 4, kAllBits),
    Row(0x37, FUMO_PROTECTED_BLOCK_PBA, kIndirect, 3, kAllBits),
    Row(0x3D, FUMO_PROTECTED_BLOCK_SIZED_BY_BYTES, kIndirect, 0, kAllBits),
    Row(0x14, FUMO_PROTECTED_BLOCK_LED, kDirect, 1, kLedBitsQ61),
    Row(0x24, FUMO_PROTECTED_BLOCK_LED, kDirect, 1, kLedBitsQ61),
    Row(0x0F, FUMO_PROTECTED_BLOCK_LED, kDirect, 1, kSdpBitsQ61),
    Row(0x3C, FUMO_PROTECTED_BLOCK_SIGNED, kIndirect, 0, kAllBits),
};

const fumo_protected_block fumo_protected_blocks_table_Q64[FUMO_PROTECTED_BLOCKS_Q64] = {
    Row(0x000, FUMO_PROTECTED_BLOCK_MAC_ADDRESS, kDirect, 3, kAllBits),
    Row(0x080, FUMO_PROTECTED_BLOCK_MAC_ADDRESS, kDirect, 3, kAllBits),
    Row(0x0C0, FUMO_PROTECTED_BLOCK_MAC_ADDRESS, kDirect, 3, kAllBits),
    Row(0x100, FUMO_PROTECTED_BLOCK_MAC_ADDRESS, kDirect, 3, kAllBits),
    Row(0x024, FUMO_PROTECTED_BLOCK_INIT_CONTROL, kDirect, 1, kInitControlBits),
    Row(0x0A4, FUMO_PROTECTED_BLOCK_INIT_CONTROL, kDirect, 1, kInitControlBits),
    Row(0x0E4, FUMO_PROTECTED_BLOCK_INIT_CONTROL, kDirect, 1, kInitControlBits),
    Row(0x124, FUMO_PROTECTED_BLOCK_INIT_CONTROL, kDirect, 1, kInitControlBits),
    Row(0x030, FUMO_PROTECTED_BLOCK_OEM, kDirect, 7, kAllBits),
    Row(0x038, FUMO_PROTECTED_BLOCK_OEM, kDirect, 4, kAllBits),
    Row(0x037, FUMO_PROTECTED_BLOCK_PBA, kIndirect, 12, kAllBits),
    Row(0x03D, FUMO_PROTECTED_BLOCK_SIZED_BY_BYTES, kIndirect, 0, kAllBits),
    Row(0x00F, FUMO_PROTECTED_BLOCK_LED, kDirect, 1, kSdpBitsQ64),
    Row(0x03C, FUMO_PROTECTED_BLOCK_SIGNED, kIndirect, 0, kAllBits),
};

const fumo_protected_block fumo_protected_blocks_table_q73[FUMO_PROTECTED_BLOCKS_Q73] = {
    Row(0x000, FUMO_PROTECTED_BLOCK_MAC_ADDRESS, kDirect, 3, kAllBits),
    Row(0x080, FUMO_PROTECTED_BLOCK_MAC_ADDRESS, kDirect, 3, kAllBits),
    Row(0x0C0, FUMO_PROTECTED_BLOCK_MAC_ADDRESS, kDirect, 3, kAllBits),
    Row(0x100, FUMO_PROTECTED_BLOCK_MAC_ADDRESS, kDirect, 3, kAllBits),
    Row(0x025, FUMO_PROTECTED_BLOCK_Q73_SETTINGS, kDirect, 1, kSettingsBitsQ73),
    Row(0x02F, FUMO_PROTECTED_BLOCK_Q73_POINTER, kIndirect, 128, kAllBits),
    Row(0x024, FUMO_PROTECTED_BLOCK_INIT_CONTROL, kDirect, 1, kInitControlBits),
    Row(0x0A4, FUMO_PROTECTED_BLOCK_INIT_CONTROL, kDirect, 1, kInitControlBits),
    Row(0x0E4, FUMO_PROTECTED_BLOCK_INIT_CONTROL, kDirect, 1, kInitControlBits),
    Row(0x124, FUMO_PROTECTED_BLOCK_INIT_CONTROL, kDirect, 1, kInitControlBits),
    Row(0x030, FUMO_PROTECTED_BLOCK_OEM, kDirect, 7, kAllBits),
    Row(0x038, FUMO_PROTECTED_BLOCK_OEM, kDirect, 4, kAllBits),
    Row(0x037, FUMO_PROTECTED_BLOCK_PBA, kIndirect, 12, kAllBits),
    Row(0x03D, FUMO_PROTECTED_BLOCK_SIZED_BY_BYTES, kIndirect, 0, kAllBits),
    Row(0x00F, FUMO_PROTECTED_BLOCK_LED, kDirect, 1, kSdpBitsQ64),
    Row(0x03C, FUMO_PROTECTED_BLOCK_SIGNED, kIndirect, 0, kAllBits),
};

namespace {

int32_t FromTable(fumo_hw *hw, const fumo_protected_block *table, uint16_t entries, fumo_protected_block *blocks,
                  uint16_t *block_count, uint32_t block_type_mask, uint16_t *image, uint32_t image_size)
{
    if (block_count == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    return fumo_get_protected_blocks_from_table(hw, table, entries, blocks, block_count, block_type_mask, image,
                                                image_size);
}

// Where a Q73 block starts: its offset, or for an indirect block the
// pointer (bit 15 dropped for the 0x2000 type) plus the adjust. The pointer
// comes from the image when there is one. An absent pointer (0xFFFF) logs
// the caller's message and is -1.
int32_t BlockStart(fumo_hw *hw, const fumo_protected_block *block, uint16_t *image, uint32_t image_size,
                   const char *absentMessage, const char *Function, uint32_t *start)
{
    *start = block->word_address;
    if (block->indirect == 0) {
        return FUMO_SUCCESS;
    }
    uint16_t pointer = 0;
    if (image != nullptr) {
        if (block->word_address >= image_size) {
            return FUMO_ERR_INVALID_ARGUMENT;
        }
        pointer = image[block->word_address];
    } else {
        const int32_t status = fumo_read_nvm(hw, static_cast<uint16_t>(block->word_address), 1, &pointer);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    if (pointer == FUMO_PROTECTED_BLOCK_ABSENT) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, absentMessage, Function, static_cast<int>(block->word_address));
        return FUMO_ERR_NVM;
    }
    if (block->block_type == FUMO_PROTECTED_BLOCK_Q73_POINTER) {
        pointer = static_cast<uint16_t>(pointer & ~FUMO_PROTECTED_BLOCK_Q73_POINTER_FLAG);
    }
    *start = pointer + block->pointer_adjust;
    return FUMO_SUCCESS;
}

// With an image the block must lie inside it (-16), and a 0x2000 block must
// also end before the image's last 128 words (-17).
int32_t CheckImageBounds(const fumo_protected_block *block, uint32_t start, uint16_t *image, uint32_t image_size)
{
    if (image == nullptr) {
        return FUMO_SUCCESS;
    }
    const uint64_t end = static_cast<uint64_t>(start) + block->block_size;
    if (end > image_size) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    if (block->block_type == FUMO_PROTECTED_BLOCK_Q73_POINTER && end + FUMO_PROTECTED_BLOCK_Q73_TAIL > image_size) {
        return FUMO_ERR_NO_SPACE;
    }
    return FUMO_SUCCESS;
}

// A block with its buffer, where it starts and that it fits the image: the
// common first steps of a Q73 block read and write.
int32_t LocateBlock(fumo_hw *hw, const fumo_protected_block *block, uint16_t *image, uint32_t image_size,
                    const char *absentMessage, const char *Function, uint32_t *start)
{
    if (block == nullptr || block->buffer == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    const int32_t status = BlockStart(hw, block, image, image_size, absentMessage, Function, start);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return CheckImageBounds(block, *start, image, image_size);
}

} // namespace

int32_t fumo_get_protected_blocks_Q61(fumo_hw *hw, fumo_protected_block *blocks, uint16_t *block_count,
                                      uint32_t block_type_mask, uint16_t *image, uint32_t image_size)
{
    Trace(__func__);
    return FromTable(hw, fumo_protected_blocks_table_Q61, FUMO_PROTECTED_BLOCKS_Q61, blocks, block_count,
                     block_type_mask, image, image_size);
}

int32_t fumo_get_protected_blocks_Q64(fumo_hw *hw, fumo_protected_block *blocks, uint16_t *block_count,
                                      uint32_t block_type_mask, uint16_t *image, uint32_t image_size)
{
    Trace(__func__);
    return FromTable(hw, fumo_protected_blocks_table_Q64, FUMO_PROTECTED_BLOCKS_Q64, blocks, block_count,
                     block_type_mask, image, image_size);
}

int32_t fumo_get_protected_blocks_q73(fumo_hw *hw, fumo_protected_block *blocks, uint16_t *block_count,
                                      uint32_t block_type_mask, uint16_t *image, uint32_t image_size)
{
    Trace(__func__);
    return FromTable(hw, fumo_protected_blocks_table_q73, FUMO_PROTECTED_BLOCKS_Q73, blocks, block_count,
                     block_type_mask, image, image_size);
}

int32_t fumo_read_protected_block_q73(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                      uint32_t image_size)
{
    Trace(__func__);
    uint32_t start = 0;
    int32_t status = LocateBlock(hw, block, image, image_size, "%s: Error. Pointer is invalid from address %d", __func__, &start);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (image != nullptr) {
        for (uint32_t i = 0; i < block->block_size; i++) {
            block->buffer[i] = image[start + i];
        }
        return FUMO_SUCCESS;
    }
    return fumo_read_nvm(hw, static_cast<uint16_t>(start), static_cast<uint16_t>(block->block_size), block->buffer);
}

int32_t fumo_write_protected_block_q73(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                       uint32_t image_size)
{
    Trace(__func__);
    uint32_t start = 0;
    int32_t status = LocateBlock(hw, block, image, image_size, "%s: Error. Cannot merge record %d", __func__, &start);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // The unmasked bits come from the device's current word, also when the
    // merge goes into an image.
    for (uint32_t i = 0; i < block->block_size; i++) {
        const uint16_t offset = static_cast<uint16_t>(start + i);
        uint16_t current = 0;
        status = fumo_read_nvm(hw, offset, 1, &current);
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
