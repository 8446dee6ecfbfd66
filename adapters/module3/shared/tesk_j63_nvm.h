// The J63 NVM road of the shared code. The J63 keeps its NVM behind the
// firmware: every read, erase, write, activation, checksum and
// configuration access is one admin command (opcodes 0x0701-0x070C) sent
// through tesk_aci_send_cmd. On top of the read command sit the flat reads
// (never crossing a 4 KB sector), the reads inside a bank of the three
// two-bank areas (NVM, option ROM, netlist), the NVM initialisation (flash
// size, active banks, versions), the Shadow-RAM word access that forms the
// J63 EEPROM operation set, and the Preserved-Field-Array TLV lookup with
// the part-number string.
//
// Every routine takes the hardware record first and returns a shared-code
// status (0 success, a negative error); results come back through
// out-parameters. Offsets of the Shadow-RAM routines are in 16-bit words,
// those of the flash reads in bytes.
#pragma once

#include <cstdint>

#include "kepadminq.h"
#include "tesk_j63_aci.h"
#include "tesk_type.h"

// ---- Statuses of the NVM road -----------------------------------------------------
// Besides the command interface's own (invalid parameter -5, out of memory
// -34, command failed -100 with the firmware's answer in the last ACI
// status).

// The Shadow-RAM control word does not read bits 7-6 = 01.
#define TESK_ERR_NVM_INVALID_CONTROL_WORD (-4)
// The netlist's identification block could not be allocated.
#define TESK_ERR_NVM_NETLIST_NO_MEMORY (-25)
// The netlist area does not hold the expected link-topology module.
#define TESK_ERR_NVM_NETLIST_UNEXPECTED (-50)
// The firmware's checksum verify did not answer 0xBABA.
#define TESK_ERR_NVM_CHECKSUM (-51)
// The flash is in blank mode (register 0xB6108 bit 6 clear).
#define TESK_ERR_NVM_BLANK_MODE (-53)
// A PFA TLV of length 0, or a PBA block whose size does not fit its TLV.
#define TESK_ERR_NVM_TLV_INVALID (-54)
// The PFA holds no TLV of the wanted type.
#define TESK_ERR_NVM_TLV_NOT_FOUND (-55)

// ---- Opcodes -------------------------------------------------------------------------

#define TESK_ACI_OPC_NVM_READ 0x0701u
#define TESK_ACI_OPC_NVM_ERASE 0x0702u
#define TESK_ACI_OPC_NVM_WRITE 0x0703u
#define TESK_ACI_OPC_NVM_CFG_READ 0x0704u
#define TESK_ACI_OPC_NVM_CFG_WRITE 0x0705u
#define TESK_ACI_OPC_NVM_CHECKSUM 0x0706u
#define TESK_ACI_OPC_NVM_WRITE_ACTIVATE 0x0707u
#define TESK_ACI_OPC_NVM_SAVE_FACTORY_SETTINGS 0x0708u
#define TESK_ACI_OPC_NVM_UPDATE_EMPR 0x0709u
#define TESK_ACI_OPC_NVM_PKG_DATA 0x070Au
#define TESK_ACI_OPC_NVM_PASS_COMPONENT_TBL 0x070Bu
#define TESK_ACI_OPC_NVM_SANITIZE 0x070Cu

// ---- Parameters of the NVM commands (parameter bytes 0-15) ---------------------------

// 0x0701 / 0x0703: offset bits 0-15 at 0, bits 16-23 at 2, command flags
// at 3, module type ID at 4, length at 6.
#define TESK_NVM_PARAM_OFFSET_LOW 0u
#define TESK_NVM_PARAM_OFFSET_HIGH 2u
#define TESK_NVM_PARAM_CMD_FLAGS 3u
#define TESK_NVM_PARAM_MODULE_TYPE 4u
#define TESK_NVM_PARAM_LENGTH 6u
// The largest byte offset a read or write may carry (24 bits).
#define TESK_NVM_MAX_OFFSET 0xFFFFFFu

// Command flags of 0x0701 and 0x0703.
#define TESK_NVM_LAST_CMD 0x01u
#define TESK_NVM_PRESERVED_FIELD_ARRAY_TLV 0x40u // a PFA TLV written as a module (0x130, 0x146)
#define TESK_NVM_FLASH_ONLY 0x80u

// 0x0703 answer, parameter byte 3 bits 0-1: the reset the firmware needs.
#define TESK_NVM_RESET_LEVEL_MASK 0x03u

// 0x0704 / 0x0705.
#define TESK_NVM_CFG_PARAM_FLAGS 0u
#define TESK_NVM_CFG_PARAM_COUNT 2u
#define TESK_NVM_CFG_PARAM_FIELD_ID 4u

// 0x0706: byte 0 the operation, answer bytes 2-3 the verify result.
#define TESK_NVM_CHECKSUM_PARAM_FLAGS 0u
#define TESK_NVM_CHECKSUM_PARAM_RESULT 2u
#define TESK_NVM_CHECKSUM_VERIFY 0x01u
#define TESK_NVM_CHECKSUM_RECALC 0x02u
#define TESK_NVM_CHECKSUM_CORRECT 0xBABAu

// 0x0707: activation flags bits 8-15 at byte 2, bits 0-7 at byte 3; the
// answer's response flags at byte 3.
#define TESK_NVM_ACTIVATE_PARAM_FLAGS_HIGH 2u
#define TESK_NVM_ACTIVATE_PARAM_FLAGS_LOW 3u
#define TESK_NVM_ACTIVATE_PARAM_RESPONSE 3u
// Response flag: the firmware can bring the update in with an EMP reset.
#define TESK_NVM_ACTIVATE_EMPR_AVAILABLE 0x01u
// The activation flags of the Shadow-RAM checksum update.
#define TESK_NVM_ACTIVATE_SR_CHECKSUM_UPDATE 0x0100u

// 0x070A: byte 3 bit 0 deletes the package data.
#define TESK_NVM_PKG_PARAM_FLAGS 3u
#define TESK_NVM_PKG_DELETE 0x01u

// 0x070B: byte 3 the transfer flag; answer byte 0 the component response,
// byte 1 its code.
#define TESK_NVM_COMP_PARAM_TRANSFER_FLAG 3u
#define TESK_NVM_COMP_PARAM_RESPONSE 0u
#define TESK_NVM_COMP_PARAM_RESPONSE_CODE 1u
#define TESK_NVM_COMP_TBL_FIRST 0x01u
#define TESK_NVM_COMP_TBL_MIDDLE 0x02u
#define TESK_NVM_COMP_TBL_LAST 0x04u
#define TESK_NVM_COMP_TBL_FIRST_AND_LAST 0x05u

// 0x070C: byte 0 the operation, answer byte 1 the status.
#define TESK_NVM_SANITIZE_PARAM_OPERATION 0u
#define TESK_NVM_SANITIZE_PARAM_STATUS 1u
#define TESK_NVM_SANITIZE_CLEAN 0x01u
#define TESK_NVM_SANITIZE_CLEAN_DONE 0x01u    // status bit 0
#define TESK_NVM_SANITIZE_CLEAN_SUCCESS 0x02u // status bit 1
#define TESK_NVM_SANITIZE_FACTORY_DONE 0x04u  // status bit 2
#define TESK_NVM_SANITIZE_FACTORY_SUCCESS 0x08u // status bit 3

// ---- Module type IDs ----------------------------------------------------------------

#define TESK_NVM_MODULE_FLAT 0x0000u       // the flat NVM (with the Shadow-RAM flag, the Shadow RAM)
#define TESK_NVM_MODULE_NVM_BANK 0x0042u   // area selectors of the bank reads
#define TESK_NVM_MODULE_OROM_BANK 0x0044u
#define TESK_NVM_MODULE_NETLIST_BANK 0x0046u
#define TESK_NVM_MODULE_MINSREV 0x0130u     // minimum security revisions of NVM and option ROM
#define TESK_NVM_MODULE_NETLIST_MINSREV 0x0146u

// ---- The NVM resource -----------------------------------------------------------------

#define TESK_NVM_RES_ID 1u
#define TESK_NVM_RES_READ 1u
#define TESK_NVM_RES_WRITE 2u
#define TESK_NVM_RES_TIMEOUT_MS 360000u

// The NVM flash-access register: bit 6 set when the flash is in use (a
// resource exists); clear in blank mode.
#define TESK_J63_NVM_FLASH_ACCESS 0xB6108u
#define TESK_J63_NVM_FLASH_ACCESS_ENABLED 0x40u
// The NVM general status register: bits 5-7 of the low byte size the
// Shadow RAM as 512 << n words.
#define TESK_J63_NVM_GENERAL_STATUS 0xB6100u
#define TESK_J63_NVM_SR_SIZE_MASK 0xE0u
#define TESK_J63_NVM_SR_SIZE_SHIFT 5u
#define TESK_J63_NVM_SR_WORDS_BASE 512u

// ---- Minimum security revisions (module 0x130) -------------------------------------

// Byte layout of the 12 bytes at offset 0 of module 0x130.
#define TESK_NVM_MINSREV_LENGTH 12u
#define TESK_NVM_MINSREV_VALIDITY 2u
#define TESK_NVM_MINSREV_NVM 4u
#define TESK_NVM_MINSREV_OROM 8u
#define TESK_NVM_MINSREV_NVM_VALID 0x01u
#define TESK_NVM_MINSREV_OROM_VALID 0x02u

struct tesk_minsrev_info {
    uint32_t nvm;
    uint32_t orom;
    uint8_t flags; // TESK_NVM_MINSREV_*_VALID
};

// ---- Flash layout ------------------------------------------------------------------------

// Flat reads are sent in pieces that end at 4 KB sector boundaries.
#define TESK_NVM_SECTOR_SIZE 4096u
// The size discovery's upper bound (16 MB) and the status that marks an
// offset past the end of the flash.
#define TESK_NVM_MAX_FLASH_SIZE 0x1000000u
#define TESK_ACI_RC_EINVAL 14u

// Bank selectors.
#define TESK_NVM_ACTIVE_BANK 0u
#define TESK_NVM_INACTIVE_BANK 1u

// Shadow-RAM words.
#define TESK_SR_CONTROL_WORD 0x00u
#define TESK_SR_NVM_DEV_STARTER_VER 0x18u
#define TESK_SR_VPD_PTR 0x2Fu
#define TESK_SR_NVM_EETRACK_LO 0x2Du
#define TESK_SR_NVM_EETRACK_HI 0x2Eu
#define TESK_SR_PCIE_ALT_AUTO_LOAD_PTR 0x3Eu
#define TESK_SR_SW_CHECKSUM_WORD 0x3Fu
#define TESK_SR_PFA_PTR 0x40u
#define TESK_SR_NVM_BANK_PTR 0x42u
#define TESK_SR_NVM_BANK_SIZE 0x43u
#define TESK_SR_OROM_BANK_PTR 0x44u
#define TESK_SR_OROM_BANK_SIZE 0x45u
#define TESK_SR_NETLIST_BANK_PTR 0x46u
#define TESK_SR_NETLIST_BANK_SIZE 0x47u

// Control word: bits 7-6 read 01 in a valid word; the three bank bits.
#define TESK_SR_CTRL_WORD_VALID_MASK 0x00C0u
#define TESK_SR_CTRL_WORD_VALID 0x0040u
#define TESK_SR_CTRL_WORD_NVM_BANK 0x0020u
#define TESK_SR_CTRL_WORD_NETLIST_BANK 0x0010u
#define TESK_SR_CTRL_WORD_OROM_BANK 0x0008u

// Pointer words: bit 15 set counts 4 KB units in bits 0-14, else words.
#define TESK_SR_PTR_4K_UNITS 0x8000u
#define TESK_SR_PTR_VALUE_MASK 0x7FFFu
#define TESK_SR_4K_UNIT 4096u

// The software checksum skips these many words after each of the VPD and
// PCIe alternate auto-load pointers, and reads 2048 words at a time.
#define TESK_SR_VPD_SIZE_WORDS 512u
#define TESK_SR_PCIE_ALT_SIZE_WORDS 512u
#define TESK_SR_SECTOR_WORDS 2048u

// NVM version word 0x18: major in bits 12-15, minor in bits 0-7.
#define TESK_NVM_VER_MAJOR_SHIFT 12u
#define TESK_NVM_VER_MAJOR_MASK 0xF000u
#define TESK_NVM_VER_MINOR_MASK 0x00FFu
// The NVM bank's own security revision (two words, low first).
#define TESK_NVM_BANK_SREV_LOW 0x28u
#define TESK_NVM_BANK_SREV_HIGH 0x2Au
// The bank's Shadow-RAM copy follows a header sized by the 32-bit value at
// bank bytes 4 (low) and 6 (high).
#define TESK_NVM_BANK_CSS_LEN_LOW 4u
#define TESK_NVM_BANK_CSS_LEN_HIGH 6u

// Netlist area: module id word at byte 0, link-topology length at 4, node
// count word at 6 (low 10 bits), the identification block at 4 n + 12.
#define TESK_NETLIST_LINK_TOPO_MOD_ID 0x011Bu
#define TESK_NETLIST_MODULE_ID_OFFSET 0u
#define TESK_NETLIST_LENGTH_OFFSET 4u
#define TESK_NETLIST_NODE_COUNT_OFFSET 6u
#define TESK_NETLIST_NODE_COUNT_MASK 0x03FFu
#define TESK_NETLIST_MIN_LENGTH 48u
#define TESK_NETLIST_ID_BLOCK_SIZE 96u
// The block starts at byte 4 n + 12 of the area.
#define TESK_NETLIST_ID_BLOCK_NODE_BYTES 4u
#define TESK_NETLIST_ID_BLOCK_BASE 12u
// Fields of the identification block (byte offsets).
#define TESK_NETLIST_ID_MAJOR 4u
#define TESK_NETLIST_ID_MINOR 8u
#define TESK_NETLIST_ID_TYPE 12u
#define TESK_NETLIST_ID_REV 16u
#define TESK_NETLIST_ID_HASH 48u
#define TESK_NETLIST_ID_CUST_VER 94u

// PFA TLV of the part number.
#define TESK_SR_PBA_BLOCK_TLV 0x16u

// ---- Records of the NVM information -------------------------------------------------
// The records themselves (tesk_nvm_ver_info, tesk_netlist_info,
// tesk_bank_info, tesk_nvm_info) live in tesk_type.h, as part of tesk_hw.

// ---- NVM commands and the NVM resource ----------------------------------------------

// Takes the NVM resource for read or write (TESK_NVM_RES_*); with the
// flash in blank mode there is no resource and the answer is 0 at once.
int32_t tesk_acquire_nvm(tesk_hw *hw, uint16_t access);
// Gives the NVM resource back (nothing in blank mode).
void tesk_release_nvm(tesk_hw *hw);

// 0x0701: reads length bytes at a 24-bit offset of a module.
int32_t tesk_aci_read_nvm(tesk_hw *hw, uint16_t module_typeid, uint32_t offset, uint16_t length, void *data,
                          bool last_command, bool read_shadow_ram);
// 0x0702: erases a module, its length read from the Shadow RAM.
int32_t tesk_aci_erase_nvm(tesk_hw *hw, uint16_t module_typeid);
// 0x0703: writes length bytes at a 24-bit offset of a module.
int32_t tesk_aci_update_nvm(tesk_hw *hw, uint16_t module_typeid, uint32_t offset, uint16_t length, void *data,
                            bool last_command, uint8_t command_flags);
// 0x0704: reads configuration entries; the count returned when asked.
int32_t tesk_aci_read_nvm_cfg(tesk_hw *hw, uint8_t cmd_flags, uint16_t field_id, void *data, uint16_t buf_size,
                              uint16_t *elem_count);
// 0x0705: writes configuration entries.
int32_t tesk_aci_write_nvm_cfg(tesk_hw *hw, uint8_t cmd_flags, void *data, uint16_t buf_size, uint16_t elem_count);
// 0x0706 verify: 0 when the firmware answers 0xBABA, else
// TESK_ERR_NVM_CHECKSUM.
int32_t tesk_nvm_validate_checksum(tesk_hw *hw);
// 0x0706 recalculate.
int32_t tesk_nvm_recalculate_checksum(tesk_hw *hw);
// 0x0707: activation flags; the response flags stored when asked.
int32_t tesk_nvm_write_activate(tesk_hw *hw, uint16_t cmd_flags, uint8_t *response_flags);
// The J63 EEPROM update-checksum operation: recalculate, then activate
// with TESK_NVM_ACTIVATE_SR_CHECKSUM_UPDATE.
int32_t tesk_update_eeprom_checksum_J63(tesk_hw *hw);
// 0x0708.
int32_t tesk_nvm_save_factory_settings(tesk_hw *hw);
// 0x0709: the firmware brings the new NVM in with an EMP reset.
int32_t tesk_aci_nvm_update_empr(tesk_hw *hw);
// 0x070A.
int32_t tesk_nvm_set_pkg_data(tesk_hw *hw, bool del_pkg_data_flag, uint8_t *data, uint16_t length);
// 0x070B: one component-table entry; both answer bytes stored.
int32_t tesk_nvm_pass_component_tbl(tesk_hw *hw, uint8_t *data, uint16_t length, uint8_t transfer_flag,
                                    uint8_t *comp_response, uint8_t *comp_response_code);
// 0x070C: the status byte stored whenever asked, also after a failure.
int32_t tesk_nvm_sanitize(tesk_hw *hw, uint8_t cmd_flags, uint8_t *values);
// Sanitize with the clean operation; a clean the firmware did not complete
// is -100.
int32_t tesk_nvm_sanitize_clean(tesk_hw *hw);
// The minimum security revisions of module 0x130.
int32_t tesk_get_nvm_minsrevs(tesk_hw *hw, tesk_minsrev_info *minsrevs);
int32_t tesk_update_nvm_minsrevs(tesk_hw *hw, tesk_minsrev_info *minsrevs);

// ---- Reads -------------------------------------------------------------------------------

// Reads *length bytes at a byte offset of the flat NVM (or the Shadow RAM)
// in pieces that never cross a 4 KB sector; *length becomes the bytes read
// before the first failing piece.
int32_t tesk_read_flat_nvm(tesk_hw *hw, uint32_t offset, uint32_t *length, uint8_t *data, bool read_shadow_ram);
// The byte offset of a bank (TESK_NVM_*_BANK selector) of an area
// (TESK_NVM_MODULE_*_BANK); 0 when it cannot be computed.
uint32_t tesk_get_flash_bank_offset(tesk_hw *hw, uint32_t bank, uint16_t module);
// Reads inside a bank of an area under the NVM resource.
int32_t tesk_read_flash_module(tesk_hw *hw, uint32_t bank, uint16_t module, uint32_t offset, uint8_t *data,
                               uint32_t length);
// Word n of the Shadow-RAM copy inside an NVM bank.
int32_t tesk_read_nvm_bank_sr_word(tesk_hw *hw, uint32_t bank, uint32_t offset, uint16_t *data);
// The NVM version record of a bank.
int32_t tesk_get_nvm_ver_info(tesk_hw *hw, uint32_t bank, tesk_nvm_ver_info *nvm);
int32_t tesk_get_active_nvm_ver(tesk_hw *hw, tesk_nvm_ver_info *nvm);
int32_t tesk_get_inactive_nvm_ver(tesk_hw *hw, tesk_nvm_ver_info *nvm);
// The netlist record of a bank.
int32_t tesk_get_netlist_info(tesk_hw *hw, uint32_t bank, tesk_netlist_info *netlist);
int32_t tesk_get_inactive_netlist_ver(tesk_hw *hw, tesk_netlist_info *netlist);

// ---- Shadow-RAM access (the J63 EEPROM operations) ---------------------------------

int32_t tesk_read_sr_word_aci(tesk_hw *hw, uint16_t offset, uint16_t *data);
int32_t tesk_read_ee_aci_J63(tesk_hw *hw, uint16_t offset, uint16_t *data);
// *words in: words wanted; out: words read.
int32_t tesk_read_sr_buf_aci(tesk_hw *hw, uint16_t offset, uint16_t *words, uint16_t *data);
int32_t tesk_read_ee_aci_buffer_J63(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_write_sr_word_aci(tesk_hw *hw, uint32_t offset, const uint16_t *data);
int32_t tesk_write_ee_aci_J63(tesk_hw *hw, uint16_t offset, uint16_t data);
int32_t tesk_write_sr_buf_aci(tesk_hw *hw, uint32_t offset, uint16_t words, const uint16_t *data);
int32_t tesk_write_ee_aci_buffer_J63(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_validate_eeprom_checksum_J63(tesk_hw *hw, uint16_t *checksum_val);
// The checksum word (0 to 0xFFFF) or a negative status.
int32_t tesk_calc_eeprom_checksum_J63(tesk_hw *hw);
// A pointer word converted to a byte offset.
int32_t tesk_read_sr_pointer(tesk_hw *hw, uint16_t offset, uint32_t *pointer);

// ---- PFA and part number ------------------------------------------------------------------

// The word offset and length of the PFA TLV of a type.
int32_t tesk_get_pfa_module_tlv(tesk_hw *hw, uint16_t *module_tlv, uint16_t *module_tlv_len, uint16_t module_type);
// The part-number string, zero-terminated, two characters a word.
int32_t tesk_read_pba_string_J63(tesk_hw *hw, uint8_t *pba_num, uint32_t pba_num_size);

// ---- Setup ------------------------------------------------------------------------------------

// Flash size, active banks and the versions of the active banks.
int32_t tesk_init_nvm(tesk_hw *hw);
int32_t tesk_discover_flash_size(tesk_hw *hw);
int32_t tesk_determine_active_flash_banks(tesk_hw *hw);
// Installs the J63 EEPROM operations into the record.
void tesk_init_eeprom_ops_J63(tesk_hw *hw);
