// NVM word access of the older 10-gigabit generations: the EEPROM
// parameters, word reads and writes through the EEPROM read and write
// registers (EERD, EEWR), reads and writes of the SPI EEPROM by bit-banging
// the EEC register, the detection of the EEPROM's page size, and the NVM
// checksum (the covered words sum to 0xBABA). tesk_init_ops_generic installs
// these for every generation; later generations override some of them.
// Offsets and counts are in 16-bit words.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// ---- EEPROM parameters ------------------------------------------------------------

// eeprom.type
#define TESK_EEPROM_TYPE_UNKNOWN 0u
#define TESK_EEPROM_TYPE_SPI 1u
#define TESK_EEPROM_TYPE_FLASH 2u // shadow RAM backed by flash
#define TESK_EEPROM_TYPE_NONE 3u

// Wait after the EEPROM resource is given back, ms.
#define TESK_EEPROM_SEMAPHORE_DELAY_MS 10u
// The smallest EEPROM: 64 << size exponent words.
#define TESK_EEPROM_WORD_SIZE_SHIFT 6u

// ---- EEC bits ----------------------------------------------------------------------------
// The register's address comes from the MAC type's tesk_reg_values.

#define TESK_EEC_SK 0x00000001u        // serial clock
#define TESK_EEC_CS 0x00000002u        // chip select (1 deselects)
#define TESK_EEC_DI 0x00000004u        // data to the EEPROM
#define TESK_EEC_DO 0x00000008u        // data from the EEPROM
#define TESK_EEC_REQ 0x00000040u       // software requests the EEPROM
#define TESK_EEC_GNT 0x00000080u       // the EEPROM is granted
#define TESK_EEC_PRES 0x00000100u      // EEPROM present and valid
#define TESK_EEC_ADDR_SIZE 0x00000400u // 16 address bits (clear: 8)
#define TESK_EEC_SIZE 0x00007800u      // size exponent
#define TESK_EEC_SIZE_SHIFT 11u

// ---- EERD and EEWR --------------------------------------------------------------------------

#define TESK_EERD 0x10014u
#define TESK_EEWR 0x10018u
#define TESK_EEPROM_RW_REG_START 0x1u // start a read or write
#define TESK_EEPROM_RW_REG_DONE 0x2u  // the read or write is done
#define TESK_EEPROM_RW_ADDR_SHIFT 2u
#define TESK_EEPROM_RW_REG_DATA_SHIFT 16u

// Which register tesk_poll_eerd_eewr_done polls.
#define TESK_NVM_POLL_READ 0u
#define TESK_NVM_POLL_WRITE 1u
#define TESK_EERD_EEWR_POLL_ATTEMPTS 100000u
#define TESK_EERD_EEWR_POLL_DELAY_US 5u

// ---- SPI EEPROM ---------------------------------------------------------------------------

#define TESK_EEPROM_READ_OPCODE_SPI 0x03u
#define TESK_EEPROM_WRITE_OPCODE_SPI 0x02u
#define TESK_EEPROM_WREN_OPCODE_SPI 0x06u
#define TESK_EEPROM_RDSR_OPCODE_SPI 0x05u
// With 8 address bits, address bit 8 travels in the opcode.
#define TESK_EEPROM_A8_OPCODE_SPI 0x08u
// Status register: a write is still in progress.
#define TESK_EEPROM_STATUS_RDY_SPI 0x01u
#define TESK_EEPROM_OPCODE_BITS 8u
// The first word address whose byte address needs a ninth bit.
#define TESK_EEPROM_A8_WORD 128u

#define TESK_EEPROM_GRANT_ATTEMPTS 1000u
#define TESK_EEPROM_GRANT_DELAY_US 5u
#define TESK_EEPROM_MAX_RETRY_SPI 1000u
#define TESK_EEPROM_READY_DELAY_US 5u
#define TESK_EEPROM_BIT_DELAY_US 1u
// Wait after each write command, ms.
#define TESK_EEPROM_WRITE_DELAY_MS 10u
// The bit-bang buffer routines move at most this many words at a time.
#define TESK_EEPROM_RD_BUFFER_MAX_COUNT 256u
#define TESK_EEPROM_WR_BUFFER_MAX_COUNT 256u
// Writes of more words than this detect the page size first; the
// detection writes this many words.
#define TESK_EEPROM_PAGE_SIZE_MAX 128u

// ---- Checksum layout --------------------------------------------------------------------------

#define TESK_EEPROM_CHECKSUM 0x3Fu // the checksum word; words 0 to 0x3E are summed
#define TESK_EEPROM_SUM 0xBABAu
#define TESK_PCIE_ANALOG_PTR 0x03u // first section pointer word
#define TESK_FW_PTR 0x0Fu          // firmware pointer: not followed; the last pointer word is one before it

// ---- Parameters ---------------------------------------------------------------------------

int32_t tesk_init_eeprom_params_generic(tesk_hw *hw);

// ---- EERD / EEWR ------------------------------------------------------------------------------

int32_t tesk_read_eerd_buffer_generic(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_read_eerd_word(tesk_hw *hw, uint16_t offset, uint16_t *data);
int32_t tesk_write_eewr_buffer_generic(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_write_eewr_word(tesk_hw *hw, uint16_t offset, uint16_t data);
// which: TESK_NVM_POLL_READ or TESK_NVM_POLL_WRITE; 0 or TESK_ERR_EEPROM.
int32_t tesk_poll_eerd_eewr_done(tesk_hw *hw, uint32_t which);

// ---- SPI EEPROM by bit-banging EEC ---------------------------------------------------------

int32_t tesk_read_eeprom_bit_bang_generic(tesk_hw *hw, uint16_t offset, uint16_t *data);
int32_t tesk_read_eeprom_buffer_bit_bang_generic(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_write_eeprom_generic(tesk_hw *hw, uint16_t offset, uint16_t data);
int32_t tesk_write_eeprom_buffer_bit_bang_generic(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);

// The steps of SPI access, each on the caller's copy of EEC where it takes one.
int32_t tesk_acquire_eeprom(tesk_hw *hw);
void tesk_release_eeprom(tesk_hw *hw);
int32_t tesk_ready_eeprom(tesk_hw *hw);
void tesk_standby_eeprom(tesk_hw *hw);
void tesk_raise_eeprom_clk(tesk_hw *hw, uint32_t *eec);
void tesk_lower_eeprom_clk(tesk_hw *hw, uint32_t *eec);
void tesk_shift_out_eeprom_bits(tesk_hw *hw, uint16_t data, uint16_t count);
uint16_t tesk_shift_in_eeprom_bits(tesk_hw *hw, uint16_t count);
int32_t tesk_read_eeprom_buffer_bit_bang(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_write_eeprom_buffer_bit_bang(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_detect_eeprom_page_size_generic(tesk_hw *hw, uint16_t offset);

// ---- Checksum -------------------------------------------------------------------------------

// The checksum word (0 to 0xFFFF), or TESK_ERR_EEPROM.
int32_t tesk_calc_eeprom_checksum_generic(tesk_hw *hw);
// 0, TESK_ERR_EEPROM_CHECKSUM or a read error; checksum_val may be null.
int32_t tesk_validate_eeprom_checksum_generic(tesk_hw *hw, uint16_t *checksum_val);
int32_t tesk_update_eeprom_checksum_generic(tesk_hw *hw);
// Reads word 0 through the read operation to prove that the NVM answers,
// before a checksum is validated or updated; a failure is logged under
// the caller's name and returned.
int32_t tesk_probe_eeprom_word0(tesk_hw *hw, const char *caller);
// Compares a computed checksum word with the stored one: 0, or
// TESK_ERR_EEPROM_CHECKSUM logged under the caller's name. checksum_val,
// if not null, receives the computed word either way.
int32_t tesk_compare_eeprom_checksum(uint16_t computed, uint16_t stored, uint16_t *checksum_val, const char *caller);
