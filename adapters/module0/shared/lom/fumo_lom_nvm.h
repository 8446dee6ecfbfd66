// The LAN-on-motherboard chipsets' NVM: two banks of the NVM image in a
// region of the chipset's SPI flash, reached through the flash-controller
// window, with a shadow RAM in front of them; the flash entry points the
// module calls for its flash slots of these MAC types.
//
// Up to MAC type fumo_vog_dro the window is the module's mapping of the
// controller (hw->flash_address); from fumo_vog_kaw on it lies inside the
// register space and the status and control registers form one 32-bit
// register written only as a whole.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// ---- Flash-controller registers (offsets inside the window) ---------------------------
#define FUMO_LOM_FLASH_REGION 0x00u          // MAC types up to 24: the NVM region's sectors
#define FUMO_LOM_FLASH_STATUS 0x04u          // 16 bits (the low half of the 32-bit register from type 25)
#define FUMO_LOM_FLASH_CONTROL 0x06u         // 16 bits (the high half from type 25)
#define FUMO_LOM_FLASH_ADDRESS 0x08u         // 24 bits used
#define FUMO_LOM_FLASH_DATA 0x10u            // first data dword

// Region register: first and last 4 KB sector of the NVM region.
#define FUMO_LOM_REGION_BASE_MASK 0x1FFFu
#define FUMO_LOM_REGION_LIMIT_SHIFT 16u
#define FUMO_LOM_SECTOR_SIZE 4096u

// Status bits.
#define FUMO_LOM_STATUS_DONE 0x0001u         // cycle done (write 1 to clear)
#define FUMO_LOM_STATUS_ERROR 0x0002u        // cycle error (write 1 to clear)
#define FUMO_LOM_STATUS_ACCESS_ERROR 0x0004u // further error flag (write 1 to clear)
#define FUMO_LOM_STATUS_ERASE_SIZE_SHIFT 3u  // bits 4-3: erase block size code
#define FUMO_LOM_STATUS_ERASE_SIZE_MASK 0x0018u
#define FUMO_LOM_STATUS_IN_PROGRESS 0x0020u  // cycle in progress
#define FUMO_LOM_STATUS_DESCRIPTOR_VALID 0x4000u

// Erase block size codes.
#define FUMO_LOM_ERASE_256 0u
#define FUMO_LOM_ERASE_4K 1u
#define FUMO_LOM_ERASE_8K 2u
#define FUMO_LOM_ERASE_64K 3u

// Control bits.
#define FUMO_LOM_CONTROL_GO 0x0001u
#define FUMO_LOM_CONTROL_CYCLE_SHIFT 1u      // bits 2-1: 0 read, 2 write, 3 erase
#define FUMO_LOM_CONTROL_READ 0x0000u
#define FUMO_LOM_CONTROL_WRITE 0x0004u
#define FUMO_LOM_CONTROL_ERASE 0x0006u
#define FUMO_LOM_CONTROL_COUNT_SHIFT 8u      // bits 9-8: byte count minus one
#define FUMO_LOM_CONTROL_KEEP 0xFCF9u        // what a read or write cycle keeps of the control register
// The 32-bit form's read set-up: the control half kept, four bytes, read.
#define FUMO_LOM_CONTROL32_KEEP 0xFCF90000u
#define FUMO_LOM_CONTROL32_READ_DWORD 0x03000000u
#define FUMO_LOM_CONTROL_WRITE_DWORD 0x0304u

// Every flash cycle is polled this many times, 1 us apart.
#define FUMO_LOM_CYCLE_POLLS 10000000u
#define FUMO_LOM_FLASH_ADDRESS_LIMIT 0x00FFFFFFu
#define FUMO_LOM_CYCLE_ATTEMPTS 11u
#define FUMO_LOM_WRITE_RETRIES 100u
#define FUMO_LOM_RETRY_DELAY_US 100u
#define FUMO_LOM_COMMIT_DELAY_US 100u
#define FUMO_LOM_COMMIT_SETTLE_MS 10u
#define FUMO_LOM_ERASE_FAILURES 10u

// ---- NVM layout ----------------------------------------------------------------------
#define FUMO_LOM_NVM_WORDS 2048u
#define FUMO_LOM_NVM_TYPE FUMO_NVM_FLASH_SW
#define FUMO_LOM_SIGNATURE_WORD 0x13u        // bits 15-14: 10b in the valid bank
#define FUMO_LOM_SIGNATURE_BYTE 0x27u        // its high byte inside the bank
#define FUMO_LOM_SIGNATURE_MASK 0xC0u        // in that byte
#define FUMO_LOM_SIGNATURE_VALID 0x80u
#define FUMO_LOM_SIGNATURE_WORD_MASK 0xC000u // the same bits in the word
#define FUMO_LOM_SIGNATURE_WORD_VALID 0x8000u
#define FUMO_LOM_SIGNATURE_DWORD 0x12u       // the dword holding the signature word in its upper half
#define FUMO_LOM_VALID_BIT_WORD_LATE 0x03u   // MAC types 24 to 30: the checksum-valid bit
#define FUMO_LOM_VALID_BIT_LATE 0x0001u
#define FUMO_LOM_VALID_BIT_WORD 0x19u        // the other types
#define FUMO_LOM_VALID_BIT 0x0040u
#define FUMO_LOM_LED_WORD 0x04u
#define FUMO_LOM_LED_DEFAULT 0x1981u

// MAC strap register of types 25 and above: bits 5-1 size the bank.
#define FUMO_LOM_STRAP 0x000Cu
#define FUMO_LOM_STRAP_NVM_SIZE_MASK 0x003Eu
#define FUMO_LOM_STRAP_NVM_SIZE_SHIFT 1u
#define FUMO_LOM_STRAP_BANK_UNIT_WORDS 1024u
// Where the window lies in the register space from type 25 on.
#define FUMO_LOM_WINDOW_IN_CSR 0xE000u

// EECD of types 19 and 20: bits 9-8 both set when bit 22 tells the valid bank.
#define FUMO_LOM_EECD_BANK_VALID_MASK 0x00000300u
#define FUMO_LOM_EECD_BANK1 0x00400000u

// ---- NVM parameters and operations ---------------------------------------------------
// -3 when a type up to 24 has no flash window; else 0 with the operations installed.
int32_t fumo_init_nvm_params_rux8lan(fumo_hw *hw);
int32_t fumo_acquire_nvm_rux8lan(fumo_hw *hw);
void fumo_release_nvm_rux8lan(fumo_hw *hw);
int32_t fumo_read_nvm_rux8lan(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_read_nvm_kaw(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_write_nvm_rux8lan(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_validate_nvm_checksum_rux8lan(fumo_hw *hw);
int32_t fumo_update_nvm_checksum_rux8lan(fumo_hw *hw);
int32_t fumo_update_nvm_checksum_kaw(fumo_hw *hw);
int32_t fumo_valid_led_default_rux8lan(fumo_hw *hw, uint16_t *data);

// ---- Flash controller ----------------------------------------------------------------
int32_t fumo_flash_cycle_init_rux8lan(fumo_hw *hw);
int32_t fumo_flash_cycle_rux8lan(fumo_hw *hw, uint32_t timeout);
int32_t fumo_valid_nvm_bank_detect_rux8lan(fumo_hw *hw, uint32_t *bank);
int32_t fumo_erase_flash_bank_rux8lan(fumo_hw *hw, uint32_t bank);

// Flash entry points; offsets are relative to the NVM region. 0 or -1.
int32_t fumo_read_flash_data_rux8lan(fumo_hw *hw, uint32_t offset, uint8_t size, uint16_t *data);
int32_t fumo_read_flash_data32_rux8lan(fumo_hw *hw, uint32_t offset, uint32_t *data);
int32_t fumo_read_flash_byte_lom(fumo_hw *hw, uint32_t offset, uint8_t *data);
int32_t fumo_read_flash_word_rux8lan(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_read_flash_dword_rux8lan(fumo_hw *hw, uint32_t offset, uint32_t *data);
int32_t fumo_write_flash_data_rux8lan(fumo_hw *hw, uint32_t offset, uint8_t size, uint16_t data);
int32_t fumo_write_flash_data32_rux8lan(fumo_hw *hw, uint32_t offset, uint32_t data);
int32_t fumo_write_flash_byte_rux8lan(fumo_hw *hw, uint32_t offset, uint8_t data);
int32_t fumo_write_flash_word_rux8lan(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_retry_write_flash_byte_rux8lan(fumo_hw *hw, uint32_t offset, uint8_t byte);
int32_t fumo_retry_write_flash_dword_rux8lan(fumo_hw *hw, uint32_t offset, uint32_t dword);
