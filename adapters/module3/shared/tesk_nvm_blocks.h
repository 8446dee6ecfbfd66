// What in a 10-gigabit adapter's NVM belongs to the board rather than to
// an image: the part number (PBA) in its string and legacy formats, and the
// protected blocks, the device-specific words that a per-generation table
// describes and that an image write keeps. The table is resolved against a
// device or an image into a list of blocks with their sizes, whose contents
// are read and then merged into a new image or back into the device.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// ---- PBA -----------------------------------------------------------------------------------

#define TESK_PBANUM0_PTR 0x15u // string marker, or the high half of a legacy PBA
#define TESK_PBANUM1_PTR 0x16u // pointer to the PBA block, or the low half
#define TESK_PBANUM_PTR_GUARD 0xFAFAu
// An image must reach past word 0x16 to hold both PBA words.
#define TESK_PBA_IMAGE_MIN_WORDS 23u
// Characters of a legacy PBA ("123456-078") and its terminator.
#define TESK_PBANUM_LENGTH 11u

// The raw PBA words: words 0x15 and 0x16, then the caller's buffer for the
// PBA block (its first word the block length).
struct tesk_pba {
    uint16_t word[2];
    uint16_t *pba_block;
};

int32_t tesk_read_pba_string_generic(tesk_hw *hw, uint8_t *pba_num, uint32_t pba_num_size);
int32_t tesk_read_pba_num_generic(tesk_hw *hw, uint32_t *pba_num);
// image may be null (the device); pba_block_size may be null.
int32_t tesk_get_pba_block_size(tesk_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size,
                                uint16_t *pba_block_size);
int32_t tesk_read_pba_words(tesk_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size,
                            uint16_t max_pba_block_size, tesk_pba *pba);
int32_t tesk_write_pba_words(tesk_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size, tesk_pba *pba);

// ---- Protected blocks ------------------------------------------------------------------------

// Category bits whose size the NVM gives (an entry of size 0).
#define TESK_PROTECTED_CATEGORY_LENGTH_WORD 0x200u // the section's first word + 1
#define TESK_PROTECTED_CATEGORY_SIGNED 0x1000u     // (first word + 1) >> 9; starts with the signature
#define TESK_PROTECTED_CATEGORY_HALF_LENGTH 0x80u  // (first word + 1) >> 1
// First word of a valid block of category TESK_PROTECTED_CATEGORY_SIGNED.
#define TESK_PROTECTED_BLOCK_SIGNATURE 0x4C56u
#define TESK_PROTECTED_POINTER_ABSENT 0xFFFFu
#define TESK_PROTECTED_MASK_ALL 0xFFFFu

// One table entry, also the element of a resolved list.
struct tesk_protected_block {
    uint32_t index;      // the block's first NVM word, or for a pointer entry the word holding the pointer
    uint32_t category;   // one bit, matched against the caller's filter
    bool pointer;        // index is a pointer word
    uint32_t offset;     // pointer entry: the block's start within the pointed section
    uint32_t size;       // words; 0: computed from the NVM
    uint16_t word_mask;  // the bits of each word that belong to the block
    uint16_t *data;      // size words, owned by the caller
};

// Entries of the J47 table.
#define TESK_PROTECTED_BLOCKS_J47_COUNT 31u

int32_t tesk_get_protected_block_size_generic(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image,
                                              uint32_t image_size);
// list may be null: *count then receives the number of blocks the table
// yields. Computed sizes are stored into the table's entries.
int32_t tesk_get_protected_blocks_from_table(tesk_hw *hw, tesk_protected_block *table, uint32_t table_length,
                                             tesk_protected_block *list, uint32_t *count, uint32_t category_filter,
                                             uint16_t *image, uint32_t image_size);
int32_t tesk_get_protected_blocks_J47(tesk_hw *hw, tesk_protected_block *list, uint32_t *count,
                                      uint32_t category_filter, uint16_t *image, uint32_t image_size);
int32_t tesk_read_eeprom_protected_block_generic(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image,
                                                 uint32_t image_size);
int32_t tesk_read_protected_blocks_generic(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length,
                                           uint16_t *image, uint32_t image_size);
int32_t tesk_write_eeprom_protected_block_generic(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image,
                                                  uint32_t image_size);
int32_t tesk_write_protected_blocks_generic(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length,
                                            uint16_t *image, uint32_t image_size);
int32_t tesk_validate_protected_block(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image,
                                      uint32_t image_size, bool *invalid);
