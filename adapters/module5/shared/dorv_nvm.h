// NVM access of the 40-gigabit shared code: the NVM information, the
// firmware's NVM lock, Shadow RAM reads through the control registers or
// the NVM read command, sector-split buffer reads, writes, the Shadow RAM
// checksum and the protected blocks saved and merged back across updates.
#pragma once

#include <cstdint>

#include "dorv_type.h"

// Registers.
#define DORV_GLNVM_GENS 0xB6100u
#define DORV_GLNVM_FLA 0xB6108u
#define DORV_GLNVM_SRCTL 0xB6110u
#define DORV_GLNVM_SRDATA 0xB6114u
#define DORV_GLVFGEN_TIMER 0x881BCu
#define DORV_GLNVM_FLA_LOCKED 0x40u
#define DORV_GLNVM_SRCTL_DONE 0x80000000u
#define DORV_GLNVM_SRCTL_START 0x40000000u
#define DORV_GLNVM_SRCTL_ADDR_SHIFT 14u

// NVM lock time-out and the sector of the NVM commands.
#define DORV_MAX_NVM_TIMEOUT 18000u
#define DORV_SR_SECTOR_SIZE_IN_WORDS 0x800u

// Shadow RAM words.
#define DORV_SR_PBA_FLAGS 0x15u
#define DORV_SR_PBA_BLOCK_PTR 0x16u
#define DORV_SR_BOOT_CONFIG_PTR 0x17u
#define DORV_SR_NVM_DEV_STARTER_VERSION 0x18u
#define DORV_SR_NVM_EETRACK_LO 0x2Du
#define DORV_SR_NVM_EETRACK_HI 0x2Eu
#define DORV_SR_VPD_PTR 0x2Fu
#define DORV_SR_PCIE_ALT_AUTO_LOAD_PTR 0x3Eu
#define DORV_SR_SW_CHECKSUM_WORD 0x3Fu
#define DORV_SR_VPD_MODULE_MAX_SIZE 512u
#define DORV_SR_PCIE_ALT_MODULE_MAX_SIZE 512u
#define DORV_SR_SW_CHECKSUM_BASE 0xBABAu
#define DORV_NVM_OEM_VER_OFF 0x83u

// Kinds of protected blocks (also their selection bits).
#define DORV_SR_PROTECTED_KIND_VPD 0x40u
#define DORV_SR_PROTECTED_KIND_BOOT 0x80u
#define DORV_SR_PROTECTED_KIND_PCIE 0x1000u

// A device-specific NVM block whose contents a caller saves and restores.
struct dorv_protected_block {
    uint32_t location;    // the word pointing to the block, or its first word
    uint32_t kind;        // DORV_SR_PROTECTED_KIND_*
    bool is_pointer;      // location is a pointer word
    uint32_t offset;      // words added to the pointer value
    uint32_t size;        // words; 0 until computed
    uint16_t write_mask;  // bits merged back
    uint16_t *data;       // size words, owned by the caller
};

[[nodiscard]] dorv_status dorv_init_nvm(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_acquire_nvm(struct dorv_hw *hw, uint32_t access);
[[nodiscard]] dorv_status dorv_acquire_nvm_ex(struct dorv_hw *hw, uint32_t access, uint32_t msecs);
void dorv_release_nvm(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_poll_sr_srctl_done_bit(struct dorv_hw *hw);

[[nodiscard]] dorv_status dorv_read_nvm_word_srctl(struct dorv_hw *hw, uint16_t offset, uint16_t *data);
[[nodiscard]] dorv_status dorv_read_nvm_word_aq(struct dorv_hw *hw, uint16_t offset, uint16_t *data);
[[nodiscard]] dorv_status __dorv_read_nvm_word(struct dorv_hw *hw, uint16_t offset, uint16_t *data);
[[nodiscard]] dorv_status dorv_read_nvm_word(struct dorv_hw *hw, uint16_t offset, uint16_t *data);
[[nodiscard]] dorv_status dorv_read_nvm_aq(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset,
                                           uint16_t words, void *data, bool last_command);
// words: in the count asked for, out the count read.
[[nodiscard]] dorv_status dorv_read_nvm_buffer_srctl(struct dorv_hw *hw, uint16_t offset, uint16_t *words,
                                                     uint16_t *data);
[[nodiscard]] dorv_status dorv_read_nvm_buffer_aq(struct dorv_hw *hw, uint16_t offset, uint16_t *words,
                                                  uint16_t *data);
[[nodiscard]] dorv_status __dorv_read_nvm_buffer(struct dorv_hw *hw, uint16_t offset, uint16_t *words,
                                                 uint16_t *data);
[[nodiscard]] dorv_status dorv_read_nvm_buffer(struct dorv_hw *hw, uint16_t offset, uint16_t *words,
                                               uint16_t *data);
[[nodiscard]] dorv_status dorv_read_nvm_module_data(struct dorv_hw *hw, uint8_t module_ptr, uint16_t module_offset,
                                                    uint16_t data_offset, uint16_t words_data_size,
                                                    uint16_t *data_ptr);

[[nodiscard]] dorv_status dorv_write_nvm_aq(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset,
                                            uint16_t words, void *data, bool last_command);
[[nodiscard]] dorv_status __dorv_write_nvm_word(struct dorv_hw *hw, uint32_t offset, void *data);
[[nodiscard]] dorv_status __dorv_write_nvm_buffer(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset,
                                                  uint16_t words, void *data);

[[nodiscard]] dorv_status dorv_calc_nvm_checksum(struct dorv_hw *hw, uint16_t *checksum);
[[nodiscard]] dorv_status dorv_update_nvm_checksum(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_validate_nvm_checksum(struct dorv_hw *hw, uint16_t *checksum);

// image/image_words (optional): the blocks are sized, read and merged in a
// Shadow RAM image instead of the device.
[[nodiscard]] dorv_status dorv_get_protected_blocks(struct dorv_hw *hw, struct dorv_protected_block *blocks,
                                                    uint16_t *blocks_count, uint32_t kind_mask,
                                                    const uint16_t *image, uint32_t image_words);
[[nodiscard]] dorv_status dorv_get_protected_blocks_from_table(struct dorv_hw *hw,
                                                               const struct dorv_protected_block *table,
                                                               uint16_t table_length,
                                                               struct dorv_protected_block *blocks,
                                                               uint16_t *blocks_count, uint32_t kind_mask,
                                                               const uint16_t *image, uint32_t image_words);
[[nodiscard]] dorv_status dorv_get_protected_block_size(struct dorv_hw *hw, struct dorv_protected_block *block,
                                                        const uint16_t *image, uint32_t image_words);
[[nodiscard]] dorv_status dorv_read_protected_block(struct dorv_hw *hw, struct dorv_protected_block *block,
                                                    const uint16_t *image, uint32_t image_words);
[[nodiscard]] dorv_status dorv_read_protected_blocks(struct dorv_hw *hw, struct dorv_protected_block *blocks,
                                                     uint16_t blocks_count, const uint16_t *image,
                                                     uint32_t image_words);
[[nodiscard]] dorv_status dorv_write_protected_block(struct dorv_hw *hw, struct dorv_protected_block *block,
                                                     uint16_t *image, uint32_t image_words);
[[nodiscard]] dorv_status dorv_write_protected_blocks(struct dorv_hw *hw, struct dorv_protected_block *blocks,
                                                      uint16_t blocks_count, uint16_t *image, uint32_t image_words);
