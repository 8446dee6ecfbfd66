// The family-independent NVM layer of the 1-gigabit shared code: ownership
// of the EEPROM interface, the bit-banged SPI and Microwire protocols through
// the EEPROM control register, word reads through the EEPROM read register,
// the 0xBABA checksum, the board part number (PBA), the NVM version record
// and the protected blocks that the module keeps when it writes a new NVM
// image. A generation's init_nvm_params installs a selection of these in the
// NVM operation table; the default table is fumo_init_nvm_ops_generic
// (fumo_api.h), its null routines are in fumo_generic.h.
//
// Word offsets and counts are u16, as in the dispatch functions. An image
// argument is the u16 words of a file image with its size in words; when it
// is null the routine works on the device through the NVM read and write
// operations.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// ---- Registers and bits ----------------------------------------------------------------

#define FUMO_EECD 0x00010u                   // EEPROM control
#define FUMO_EECD_SK 0x00000001u             // clock
#define FUMO_EECD_CS 0x00000002u             // chip select
#define FUMO_EECD_DI 0x00000004u             // data in to the EEPROM
#define FUMO_EECD_DO 0x00000008u             // data out of the EEPROM
#define FUMO_EECD_REQ 0x00000040u            // request the interface
#define FUMO_EECD_GNT 0x00000080u            // interface granted
#define FUMO_EECD_PRES 0x00000100u           // EEPROM present and valid
#define FUMO_EECD_FLASH_PRESENT 0x00080000u  // integrated-NVM MACs: a flash sits behind the shadow RAM
#define FUMO_EECD_Q73_WRITE_ERROR 0x00010000u
#define FUMO_EECD_Q73_ERROR_CLEAR 0x00040000u

#define FUMO_EERD 0x00014u                   // EEPROM read register
#define FUMO_EEWR 0x0102Cu                   // EEPROM write register (same layout)
#define FUMO_NVM_RW_REG_START 0x00000001u
#define FUMO_NVM_RW_REG_DONE 0x00000002u
#define FUMO_NVM_RW_ADDR_SHIFT 2u
#define FUMO_NVM_RW_REG_DATA_SHIFT 16u
// fumo_poll_eerd_eewr_done's register choice.
#define FUMO_NVM_POLL_READ 0
#define FUMO_NVM_POLL_WRITE 1

#define FUMO_CTRL_EXT 0x00018u
#define FUMO_CTRL_EXT_EE_RST 0x00002000u     // reload the settings from the NVM

// ---- Protocols ---------------------------------------------------------------------------

// SPI opcodes, shifted out with the NVM opcode-bit count.
#define FUMO_NVM_READ_OPCODE_SPI 0x03u
#define FUMO_NVM_WRITE_OPCODE_SPI 0x02u
#define FUMO_NVM_A8_OPCODE_SPI 0x08u         // ninth address bit of 8-address-bit parts
#define FUMO_NVM_WREN_OPCODE_SPI 0x06u
#define FUMO_NVM_RDSR_OPCODE_SPI 0x05u
#define FUMO_NVM_STATUS_RDY_SPI 0x01u        // busy while set
// Microwire opcodes: read and write with the opcode-bit count, erase/write
// enable and disable with two bits more.
#define FUMO_NVM_READ_OPCODE_MICROWIRE 0x6u
#define FUMO_NVM_WRITE_OPCODE_MICROWIRE 0x5u
#define FUMO_NVM_EWEN_OPCODE_MICROWIRE 0x13u
#define FUMO_NVM_EWDS_OPCODE_MICROWIRE 0x10u

// ---- Layout ------------------------------------------------------------------------------

#define FUMO_NVM_CHECKSUM_REG 0x003Fu        // last word of the checksum run
#define FUMO_NVM_SUM 0xBABAu                 // words 0x00..0x3F add up to this
#define FUMO_NVM_VERSION 0x0005u
#define FUMO_NVM_PBA_OFFSET_0 0x0008u
#define FUMO_NVM_PBA_OFFSET_1 0x0009u
#define FUMO_NVM_PBA_PTR_GUARD 0xFAFAu       // word 0x08: word 0x09 points to a PBA block
#define FUMO_NVM_PBA_LEGACY_LENGTH 11u       // ten characters and the terminating 0
#define FUMO_NVM_COMB_VER_PTR 0x003Du        // option-ROM version pointer
#define FUMO_NVM_COMB_VER_OFF 0x0083u
#define FUMO_NVM_ETRACK_WORD 0x0042u
#define FUMO_NVM_ETRACK_HIWORD 0x0043u

// Protected-block types with a meaning in the generic mechanism.
#define FUMO_PROTECTED_BLOCK_SIZED_BY_BYTES 0x0080u   // size from the block's second word, in bytes
#define FUMO_PROTECTED_BLOCK_SIGNED 0x1000u           // size in 512-byte units, signature checked
#define FUMO_PROTECTED_BLOCK_Q73_POINTER 0x2000u      // pointer with a flag bit (server family)
#define FUMO_PROTECTED_BLOCK_SIGNATURE 0x4C56u
#define FUMO_PROTECTED_BLOCK_ABSENT 0xFFFFu           // pointer value of a missing section

// ---- Records -----------------------------------------------------------------------------

// The PBA words and block exchanged with the caller.
struct fumo_pba_record {
    uint16_t word[2];                      // NVM words 0x08 and 0x09
    uint16_t *pba_block;                   // the PBA block; its first word is its length
};

// The NVM version record, filled by fumo_get_fw_version.
struct fumo_fw_version {
    uint32_t etrack_id;
    uint16_t eep_major;
    uint16_t eep_minor;
    uint16_t eep_build;
    uint8_t invm_major;
    uint8_t invm_minor;
    uint8_t invm_img_type;
    uint8_t or_valid;                      // option-ROM version valid
    uint16_t or_major;
    uint16_t or_build;
    uint16_t or_patch;
};

// ---- Ownership -----------------------------------------------------------------------

// Request the interface and wait for the grant; -1 (request withdrawn) on timeout.
int32_t fumo_acquire_nvm_generic(fumo_hw *hw);
// Stop the EEPROM and withdraw the request.
void fumo_release_nvm_generic(fumo_hw *hw);

// ---- Word access ---------------------------------------------------------------------
// Every one refuses (-1) a count of 0, an offset at or beyond the word size
// and a count beyond the last word, before it touches the hardware.

int32_t fumo_read_nvm_spi(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_read_nvm_microwire(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
// Through the EEPROM read register; takes no ownership.
int32_t fumo_read_nvm_eerd(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_write_nvm_spi(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_write_nvm_microwire(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
// The SPI write, retried while the controller reports a write error.
int32_t fumo_write_nvm_q73(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);

// ---- Checksum ------------------------------------------------------------------------

int32_t fumo_validate_nvm_checksum_generic(fumo_hw *hw);
int32_t fumo_update_nvm_checksum_generic(fumo_hw *hw);

// ---- Bit-bang and polling primitives ----------------------------------------------------

int32_t fumo_ready_nvm_eeprom(fumo_hw *hw);
void fumo_standby_nvm(fumo_hw *hw);
void fumo_stop_nvm(fumo_hw *hw);
void fumo_shift_out_eec_bits(fumo_hw *hw, uint16_t data, uint16_t count);
uint16_t fumo_shift_in_eec_bits(fumo_hw *hw, uint16_t count);
// Each takes the EECD value to change and keeps it up to date.
void fumo_raise_eec_clk(fumo_hw *hw, uint32_t *eecd);
void fumo_lower_eec_clk(fumo_hw *hw, uint32_t *eecd);
// ee_reg: FUMO_NVM_POLL_READ or FUMO_NVM_POLL_WRITE; -1 on timeout.
int32_t fumo_poll_eerd_eewr_done(fumo_hw *hw, int ee_reg);

// ---- PBA -------------------------------------------------------------------------------

int32_t fumo_read_pba_string_generic(fumo_hw *hw, uint8_t *pba_num, uint32_t pba_num_size);
int32_t fumo_read_pba_length_generic(fumo_hw *hw, uint32_t *pba_num_size);
int32_t fumo_read_pba_num_generic(fumo_hw *hw, uint32_t *pba_num);
int32_t fumo_get_pba_block_size(fumo_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size,
                                uint16_t *pba_block_size);
int32_t fumo_read_pba_raw(fumo_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size, uint32_t max_pba_block_size,
                          fumo_pba_record *pba);
int32_t fumo_write_pba_raw(fumo_hw *hw, uint16_t *eeprom_buf, uint32_t eeprom_buf_size, fumo_pba_record *pba);

// Direct forwarders to the generic PBA routines.
int32_t fumo_read_pba_string(fumo_hw *hw, uint8_t *pba_num, uint32_t pba_num_size);
int32_t fumo_read_pba_length(fumo_hw *hw, uint32_t *pba_num_size);
int32_t fumo_read_pba_num(fumo_hw *hw, uint32_t *pba_num);

// ---- Version -----------------------------------------------------------------------------

// Zeroes the record and fills what the MAC type's NVM holds; read failures
// leave fields as they were.
void fumo_get_fw_version(fumo_hw *hw, fumo_fw_version *fw_vers);

// ---- Protected blocks ----------------------------------------------------------------------

int32_t fumo_get_protected_block_size_generic(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                              uint32_t image_size);
int32_t fumo_read_protected_block_generic(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                          uint32_t image_size);
int32_t fumo_read_protected_blocks_generic(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count,
                                           uint16_t *image, uint32_t image_size);
int32_t fumo_write_protected_block_generic(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                           uint32_t image_size);
int32_t fumo_write_protected_blocks_generic(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count,
                                            uint16_t *image, uint32_t image_size);
// Sets *skip when a signed block's first word is not the signature.
int32_t fumo_validate_protected_block(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                      uint32_t image_size, bool *skip);
// The table's entries of the types in the mask that are present and valid:
// into blocks (capacity *block_count, sized) when given, and their count in
// *block_count.
int32_t fumo_get_protected_blocks_from_table(fumo_hw *hw, const fumo_protected_block *table,
                                             uint16_t table_entries, fumo_protected_block *blocks,
                                             uint16_t *block_count, uint32_t block_type_mask, uint16_t *image,
                                             uint32_t image_size);
