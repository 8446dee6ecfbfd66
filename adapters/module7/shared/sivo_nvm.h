// NVM access of the 100-gigabit shared code: the NVM admin commands, flat
// flash reads that never cross a 4 KB sector, shadow-RAM words and buffers,
// the NVM ownership lock, the flash size, the active flash banks and the
// module pointers, the versions kept in the NVM, option-ROM and netlist
// modules, the part number (PBA), the checksums, write-activate, the
// minimum security revisions, sanitization, SPDM certificates and the
// register-access handler of the NVM tools.
#pragma once

#include <cstdint>

struct sivo_hw;
struct sivo_cmd_details;

// ---- Admin command opcodes -------------------------------------------------

constexpr uint16_t SIVO_AQC_OPC_NVM_READ = 0x0701;
constexpr uint16_t SIVO_AQC_OPC_NVM_ERASE = 0x0702;
constexpr uint16_t SIVO_AQC_OPC_NVM_WRITE = 0x0703;
constexpr uint16_t SIVO_AQC_OPC_NVM_CFG_READ = 0x0704;
constexpr uint16_t SIVO_AQC_OPC_NVM_CFG_WRITE = 0x0705;
constexpr uint16_t SIVO_AQC_OPC_NVM_CHECKSUM = 0x0706;
constexpr uint16_t SIVO_AQC_OPC_NVM_WRITE_ACTIVATE = 0x0707;
constexpr uint16_t SIVO_AQC_OPC_NVM_SAVE_FACTORY_SETTINGS = 0x0708;
constexpr uint16_t SIVO_AQC_OPC_NVM_UPDATE_EMPR = 0x0709;
constexpr uint16_t SIVO_AQC_OPC_NVM_PKG_DATA = 0x070A;
constexpr uint16_t SIVO_AQC_OPC_NVM_PASS_COMPONENT_TBL = 0x070B;
constexpr uint16_t SIVO_AQC_OPC_NVM_SANITIZE = 0x070C;
constexpr uint16_t SIVO_AQC_OPC_GET_SPDM_URL = 0xDD02;
constexpr uint16_t SIVO_AQC_OPC_PROGRAM_SPDM_CERT = 0xDD03;

// Command flags of descriptor byte 19 of a read or update.
constexpr uint8_t SIVO_AQC_NVM_LAST_CMD = 0x01;
constexpr uint8_t SIVO_AQC_NVM_FLASH_ONLY = 0x80;
// Checksum command values of descriptor byte 16, and the verified answer.
constexpr uint8_t SIVO_AQC_NVM_CHECKSUM_VERIFY = 0x01;
constexpr uint8_t SIVO_AQC_NVM_CHECKSUM_RECALC = 0x02;
constexpr uint16_t SIVO_AQC_NVM_CHECKSUM_CORRECT = 0xBABA;
// Sanitize: command flag and the answer's done/success pairs.
constexpr uint8_t SIVO_AQC_NVM_SANITIZE_REQ_CLEAN = 0x01;
constexpr uint8_t SIVO_AQC_NVM_SANITIZE_OPERATE_HOST_CLEAN_DONE = 0x01;
constexpr uint8_t SIVO_AQC_NVM_SANITIZE_OPERATE_HOST_CLEAN_SUCCESS = 0x02;
constexpr uint8_t SIVO_AQC_NVM_SANITIZE_OPERATE_BMC_CLEAN_DONE = 0x04;
constexpr uint8_t SIVO_AQC_NVM_SANITIZE_OPERATE_BMC_CLEAN_SUCCESS = 0x08;
// Minimum-security-revision writes.
constexpr uint8_t SIVO_AQC_NVM_MINSREV_WRITE_FLAGS = 0x40;

// ---- NVM layout ------------------------------------------------------------

// Shadow-RAM words.
constexpr uint16_t SIVO_SR_NVM_CTRL_WORD = 0x00;
constexpr uint16_t SIVO_SR_NVM_DEV_STARTER_VER = 0x18;
constexpr uint16_t SIVO_SR_NVM_EETRACK_LO = 0x2D;
constexpr uint16_t SIVO_SR_NVM_EETRACK_HI = 0x2E;
constexpr uint16_t SIVO_SR_VPD_PTR = 0x2F;
constexpr uint16_t SIVO_SR_PCIE_ALT_AUTO_LOAD_PTR = 0x3E;
constexpr uint16_t SIVO_SR_SW_CHECKSUM_WORD = 0x3F;
constexpr uint16_t SIVO_SR_PFA_PTR = 0x40;
constexpr uint16_t SIVO_SR_1ST_NVM_BANK_PTR = 0x42;
constexpr uint16_t SIVO_SR_NVM_BANK_SIZE = 0x43;
constexpr uint16_t SIVO_SR_1ST_OROM_BANK_PTR = 0x44;
constexpr uint16_t SIVO_SR_OROM_BANK_SIZE = 0x45;
constexpr uint16_t SIVO_SR_NETLIST_BANK_PTR = 0x46;
constexpr uint16_t SIVO_SR_NETLIST_BANK_SIZE = 0x47;
// Control word: bits 7-6 must read 01; the bank bits say "second bank active".
constexpr uint16_t SIVO_SR_CTRL_WORD_1_MASK = 0x00C0;
constexpr uint16_t SIVO_SR_CTRL_WORD_VALID = 0x0040;
constexpr uint16_t SIVO_SR_CTRL_WORD_NVM_BANK = 0x0020;
constexpr uint16_t SIVO_SR_CTRL_WORD_NETLIST_BANK = 0x0010;
constexpr uint16_t SIVO_SR_CTRL_WORD_OROM_BANK = 0x0008;
// Sizes: sectors, words written at once, the sections skipped by the checksum.
constexpr uint32_t SIVO_AQ_MAX_BUF_LEN = 4096;
constexpr uint16_t SIVO_SR_SECTOR_SIZE_IN_WORDS = 0x800;
constexpr uint16_t SIVO_SR_VPD_SIZE_WORDS = 512;
constexpr uint16_t SIVO_SR_PCIE_ALT_SIZE_WORDS = 512;
constexpr uint32_t SIVO_AQC_NVM_MAX_OFFSET = 0xFFFFFF;
constexpr uint32_t SIVO_AQC_NVM_FLASH_SIZE_BOUND = 0x1000000;

// Flash modules, named by their pointer word, and the module that holds the
// minimum security revisions.
constexpr uint16_t SIVO_SR_MODULE_START = 0x0000;
constexpr uint16_t SIVO_NVM_MODULE = SIVO_SR_1ST_NVM_BANK_PTR;
constexpr uint16_t SIVO_OROM_MODULE = SIVO_SR_1ST_OROM_BANK_PTR;
constexpr uint16_t SIVO_NETLIST_MODULE = SIVO_SR_NETLIST_BANK_PTR;
constexpr uint16_t SIVO_AQC_NVM_MINSREV_MOD_ID = 0x130;

// Bank selection of a read, and the value of an active bank.
constexpr uint32_t SIVO_ACTIVE_FLASH_BANK = 0;
constexpr uint32_t SIVO_INACTIVE_FLASH_BANK = 1;
constexpr uint8_t SIVO_1ST_FLASH_BANK = 1;
constexpr uint8_t SIVO_2ND_FLASH_BANK = 2;

// Part-number block of the preserved field array.
constexpr uint16_t SIVO_SR_PBA_BLOCK_PTR = 0x16;
// Netlist module and its identity block.
constexpr uint16_t SIVO_NETLIST_LINK_TOPO_MOD_ID = 0x011B;
constexpr uint16_t SIVO_NETLIST_ID_BLK_SIZE = 48;

// ---- Records ---------------------------------------------------------------

// Version of the NVM module in one bank.
struct sivo_nvm_info {
    uint32_t eetrack;
    uint32_t srev;
    uint8_t major;
    uint8_t minor;
};

// Version of the option ROM in one bank (from its CIVD record).
struct sivo_orom_info {
    uint8_t major;
    uint8_t patch;
    uint16_t build;
    uint32_t srev;
};

// Identity of the netlist module in one bank.
struct sivo_netlist_info {
    uint32_t major;
    uint32_t minor;
    uint32_t type;
    uint32_t rev;
    uint32_t hash;
    uint16_t cust_ver;
};

// Minimum security revisions (module 0x130).
constexpr uint8_t SIVO_MINSREV_NVM_VALID = 0x01;
constexpr uint8_t SIVO_MINSREV_OROM_VALID = 0x02;
struct sivo_minsrev_info {
    uint32_t nvm;
    uint32_t orom;
    uint8_t valid; // SIVO_MINSREV_NVM_VALID | SIVO_MINSREV_OROM_VALID
};

// Pointers, sizes and active banks of the three two-bank modules.
struct sivo_bank_info {
    uint32_t nvm_ptr;
    uint32_t nvm_size;
    uint32_t orom_ptr;
    uint32_t orom_size;
    uint32_t netlist_ptr;
    uint32_t netlist_size;
    uint8_t nvm_bank;     // SIVO_1ST_FLASH_BANK or SIVO_2ND_FLASH_BANK
    uint8_t orom_bank;
    uint8_t netlist_bank;
};

// The flash record of the hardware record, filled by sivo_init_nvm.
struct sivo_flash_info {
    uint32_t flash_size;  // bytes
    uint16_t sr_words;    // shadow-RAM size in words
    uint8_t blank_nvm_mode;
    sivo_bank_info banks;
    sivo_nvm_info nvm;       // of the active bank
    sivo_orom_info orom;     // of the active bank
    sivo_netlist_info netlist; // of the active bank
};

// NVM access request of the NVM tools (sivo_handle_nvm_access).
constexpr uint32_t SIVO_NVM_CMD_READ = 11;
constexpr uint32_t SIVO_NVM_CMD_WRITE = 12;
struct sivo_nvm_access_cmd {
    uint32_t command;   // SIVO_NVM_CMD_READ or SIVO_NVM_CMD_WRITE
    uint32_t config;    // bits 7-0 module, 11-8 flags, 15-12 zero, 31-16 device ID
    uint32_t offset;    // register address
    uint32_t data_size; // bytes
};
struct sivo_nvm_features {
    uint8_t major;
    uint8_t minor;
    uint16_t size;
    uint8_t features[12];
};
union sivo_nvm_access_data {
    uint32_t regval;
    sivo_nvm_features drv_features;
};

// ---- Operations ------------------------------------------------------------

int32_t sivo_aq_read_nvm(sivo_hw *hw, uint16_t module_typeid, uint32_t offset, uint16_t length, void *data,
                         bool last_command, bool read_shadow_ram, sivo_cmd_details *cd);
int32_t sivo_read_flat_nvm(sivo_hw *hw, uint32_t offset, uint32_t *length, uint8_t *data, bool read_shadow_ram);
int32_t sivo_aq_update_nvm(sivo_hw *hw, uint16_t module_typeid, uint32_t offset, uint16_t length, void *data,
                           bool last_command, uint8_t command_flags, sivo_cmd_details *cd);
int32_t sivo_aq_erase_nvm(sivo_hw *hw, uint16_t module_typeid, sivo_cmd_details *cd);
int32_t sivo_aq_read_nvm_cfg(sivo_hw *hw, uint8_t cmd_flags, uint16_t field_id, void *data, uint16_t buf_size,
                             uint16_t *elem_count, sivo_cmd_details *cd);
int32_t sivo_aq_write_nvm_cfg(sivo_hw *hw, uint8_t cmd_flags, void *data, uint16_t buf_size, uint16_t elem_count,
                              sivo_cmd_details *cd);

// Shadow RAM; the _aq forms and the writes expect the NVM lock held.
int32_t sivo_read_sr_word_aq(sivo_hw *hw, uint16_t offset, uint16_t *data);
int32_t sivo_read_sr_buf_aq(sivo_hw *hw, uint16_t offset, uint16_t *words, uint16_t *data);
int32_t sivo_read_sr_word(sivo_hw *hw, uint16_t offset, uint16_t *data);
int32_t sivo_read_sr_buf(sivo_hw *hw, uint16_t offset, uint16_t *words, uint16_t *data);
int32_t sivo_write_sr_aq(sivo_hw *hw, uint32_t offset, uint16_t words, const uint16_t *data, bool last_command);
int32_t __sivo_write_sr_word(sivo_hw *hw, uint32_t offset, const uint16_t *data);
int32_t __sivo_write_sr_buf(sivo_hw *hw, uint32_t offset, uint16_t words, const uint16_t *data);

// The NVM ownership lock (access: 1 read, 2 write).
int32_t sivo_acquire_nvm(sivo_hw *hw, uint32_t access);
void sivo_release_nvm(sivo_hw *hw);

// Flash modules and banks.
int32_t sivo_discover_flash_size(sivo_hw *hw);
int32_t sivo_determine_active_flash_banks(sivo_hw *hw);
int32_t sivo_read_flash_module(sivo_hw *hw, uint32_t bank, uint16_t module, uint32_t offset, uint8_t *data,
                               uint32_t length);
int32_t sivo_read_sr_word_in_nvm_bank(sivo_hw *hw, uint32_t bank, uint32_t offset, uint16_t *data);
int32_t sivo_get_nvm_ver_info(sivo_hw *hw, uint32_t bank, sivo_nvm_info *nvm);
int32_t sivo_get_orom_ver_info(sivo_hw *hw, uint32_t bank, sivo_orom_info *orom);
int32_t sivo_get_netlist_info(sivo_hw *hw, uint32_t bank, sivo_netlist_info *netlist);
int32_t sivo_get_inactive_nvm_ver(sivo_hw *hw, sivo_nvm_info *nvm);
int32_t sivo_get_inactive_orom_ver(sivo_hw *hw, sivo_orom_info *orom);
int32_t sivo_get_netlist_ver(sivo_hw *hw, sivo_netlist_info *netlist);
int32_t sivo_get_inactive_netlist_ver(sivo_hw *hw, sivo_netlist_info *netlist);
int32_t sivo_init_nvm(sivo_hw *hw);

// Preserved field array and part number.
int32_t sivo_get_pfa_module_tlv(sivo_hw *hw, uint16_t *module_tlv, uint16_t *module_tlv_len, uint16_t module_type);
int32_t sivo_read_pba_string(sivo_hw *hw, uint8_t *pba_num, uint32_t pba_num_size);

// Checksums.
int32_t sivo_calc_sr_checksum(sivo_hw *hw, uint16_t *checksum);
int32_t sivo_update_sr_checksum(sivo_hw *hw);
int32_t sivo_validate_sr_checksum(sivo_hw *hw, uint16_t *checksum);
int32_t sivo_nvm_validate_checksum(sivo_hw *hw);
int32_t sivo_nvm_recalculate_checksum(sivo_hw *hw);

// Activation, security revisions, factory settings, package data, sanitize.
int32_t sivo_nvm_write_activate(sivo_hw *hw, uint16_t cmd_flags, uint8_t *response_flags);
int32_t sivo_get_nvm_minsrevs(sivo_hw *hw, sivo_minsrev_info *minsrevs);
int32_t sivo_update_nvm_minsrevs(sivo_hw *hw, sivo_minsrev_info *minsrevs);
int32_t sivo_aq_nvm_update_empr(sivo_hw *hw);
int32_t sivo_nvm_save_factory_settings(sivo_hw *hw);
int32_t sivo_nvm_set_pkg_data(sivo_hw *hw, bool del_pkg_data_flag, uint8_t *data, uint16_t length,
                              sivo_cmd_details *cd);
int32_t sivo_nvm_pass_component_tbl(sivo_hw *hw, uint8_t *data, uint16_t length, uint8_t transfer_flag,
                                    uint8_t *comp_response, uint8_t *comp_response_code, sivo_cmd_details *cd);
int32_t sivo_nvm_sanitize(sivo_hw *hw, uint8_t cmd_flags, uint8_t *values);
int32_t sivo_nvm_sanitize_clean(sivo_hw *hw);
int32_t sivo_get_distribution_point_url(sivo_hw *hw, char *buf, uint16_t size, uint16_t *returned_len);
int32_t sivo_program_spdm_cert_slot(sivo_hw *hw, uint8_t slot, uint8_t *data, uint16_t size);

// Register access of the NVM tools.
int32_t sivo_handle_nvm_access(sivo_hw *hw, sivo_nvm_access_cmd *cmd, sivo_nvm_access_data *data);
