// The 100-gigabit shared code's service commands: the alternate structure
// in firmware RAM, security revisions, fuse bits, root-of-trust revocation,
// the firmware debug dump, the manageability error report, sideband register
// access and the clock generation unit. Each wrapper refuses null outputs and
// wrong sizes with -1 before sending, returns the send status and writes its
// outputs only on success.
#pragma once

#include <cstdint>

#include "sivo_status.h"
#include "sivo_type.h"

constexpr uint16_t SIVO_AQC_OPC_OEM_ROT_REVOCATION = 0x000E;
constexpr uint16_t SIVO_AQC_OPC_ROT_REVOCATION = 0x000F;
constexpr uint16_t SIVO_AQC_OPC_ALTERNATE_WRITE = 0x0900;
constexpr uint16_t SIVO_AQC_OPC_SBQ_RW_REG = 0x0C00;
constexpr uint16_t SIVO_AQC_OPC_GET_CGU_ABILITIES = 0x0C61;
constexpr uint16_t SIVO_AQC_OPC_SET_CGU_INPUT_CFG = 0x0C62;
constexpr uint16_t SIVO_AQC_OPC_GET_CGU_INPUT_CFG = 0x0C63;
constexpr uint16_t SIVO_AQC_OPC_SET_CGU_OUTPUT_CFG = 0x0C64;
constexpr uint16_t SIVO_AQC_OPC_GET_CGU_OUTPUT_CFG = 0x0C65;
constexpr uint16_t SIVO_AQC_OPC_GET_CGU_DPLL_STATUS = 0x0C66;
constexpr uint16_t SIVO_AQC_OPC_SET_CGU_REF_PRIO = 0x0C68;
constexpr uint16_t SIVO_AQC_OPC_GET_CGU_REF_PRIO = 0x0C69;
constexpr uint16_t SIVO_AQC_OPC_GET_CGU_INFO = 0x0C6A;
constexpr uint16_t SIVO_AQC_OPC_CTRL_SREV = 0x0C93;
constexpr uint16_t SIVO_AQC_OPC_PROGRAM_FUSE_BITS = 0xDD00;
constexpr uint16_t SIVO_AQC_OPC_READ_FUSE_BITS = 0xDD01;
constexpr uint16_t SIVO_AQC_OPC_FW_DEBUG_DUMP = 0xFF08;
constexpr uint16_t SIVO_AQC_OPC_MGBLTY_ERROR_CODE = 0xFF12;

constexpr uint16_t SIVO_AQC_OEM_ROT_REVOCATION_SIZE = 3476;
constexpr uint16_t SIVO_AQC_ROT_REVOCATION_SIZE = 38;
constexpr uint16_t SIVO_AQC_CGU_ABILITIES_SIZE = 24;

// Root-of-trust revocation sub-commands.
enum : uint8_t {
    SIVO_ROT_READ_REVOCATION = 2,
    SIVO_ROT_REVOKE_SIG_FUSE = 6,
    SIVO_ROT_APPLY_OEM_REVOCATION = 7,
};

// ---- Alternate structure ------------------------------------------------------------------
[[nodiscard]] sivo_status sivo_aq_alternate_write(sivo_hw *hw, uint32_t reg_addr0, uint32_t reg_val0,
                                                  uint32_t reg_addr1, uint32_t reg_val1);

// ---- Security revisions, fuses, root of trust ----------------------------------------------
// flags: bits 1-0 equal to 1 send the value. Outputs: stored in fuses (bit 2 of
// byte 16), the minimal and the current security revision.
[[nodiscard]] sivo_status sivo_aq_ctrl_srev(sivo_hw *hw, uint8_t flags, uint32_t value, bool *in_fuses,
                                           uint32_t *min_srev, uint32_t *cur_srev);
[[nodiscard]] sivo_status sivo_aq_program_fuse_bits(sivo_hw *hw, uint32_t address, bool flag, void *data,
                                                    uint16_t length);
[[nodiscard]] sivo_status sivo_aq_read_fuse_bits(sivo_hw *hw, uint32_t address, void *buf, uint16_t length,
                                                 bool *status0, bool *status1, uint16_t *value);
[[nodiscard]] sivo_status sivo_aq_update_oem_rot_revocation(sivo_hw *hw, void *buf, uint16_t length);
[[nodiscard]] sivo_status sivo_aq_rot_revocation_cmd(sivo_hw *hw, uint8_t sub_command, void *buf, uint16_t length);

// ---- Debug dump and manageability errors -------------------------------------------------
// Next cluster, table and index come back in the outputs; returned_length
// is the data length the firmware answered.
[[nodiscard]] sivo_status sivo_aq_get_fw_debug_dump(sivo_hw *hw, uint16_t cluster, uint16_t table,
                                                    uint32_t start, void *buf, uint16_t length,
                                                    uint16_t *returned_length, uint16_t *next_cluster,
                                                    uint16_t *next_table, uint32_t *next_index);
// The first and the last error record (8 bytes each: flags, command, 16-bit
// response code, ...).
[[nodiscard]] sivo_status sivo_aq_get_mgblty_error_code_resp(sivo_hw *hw, uint8_t value, uint64_t *first,
                                                            uint64_t *last);

// ---- Sideband register access --------------------------------------------------------------
struct sivo_sbq_msg_input {
    uint8_t dest_dev;
    uint8_t opcode; // 0 read, 1 write
    uint16_t msg_addr_low;
    uint32_t msg_addr_high;
    uint32_t data;
};
enum : uint8_t { SIVO_SBQ_MSG_READ = 0, SIVO_SBQ_MSG_WRITE = 1 };

[[nodiscard]] sivo_status sivo_sbq_rw_reg_lp(sivo_hw *hw, sivo_sbq_msg_input *in, uint16_t flags, bool lock);
[[nodiscard]] sivo_status sivo_sbq_rw_reg(sivo_hw *hw, sivo_sbq_msg_input *in, uint16_t flags);

// ---- Clock generation unit -------------------------------------------------------------------
[[nodiscard]] sivo_status sivo_aq_get_cgu_abilities(sivo_hw *hw, void *abilities);
[[nodiscard]] sivo_status sivo_aq_set_cgu_input_config(sivo_hw *hw, uint8_t input, uint8_t flags1, uint8_t flags2,
                                                       uint32_t freq, int32_t phase_delay);
// config: the 16 parameter bytes of the answer.
[[nodiscard]] sivo_status sivo_aq_get_cgu_input_config(sivo_hw *hw, uint8_t input, uint8_t *config);
[[nodiscard]] sivo_status sivo_aq_set_cgu_output_config(sivo_hw *hw, uint8_t output, uint8_t flags,
                                                        uint8_t src_sel, uint32_t freq, int32_t phase_delay);
[[nodiscard]] sivo_status sivo_aq_get_cgu_output_config(sivo_hw *hw, uint8_t output, uint8_t *flags,
                                                        uint8_t *src_sel, uint32_t *freq, uint32_t *phase_delay);
// phase_offset: the 48-bit signed offset divided by 1000.
[[nodiscard]] sivo_status sivo_aq_get_cgu_dpll_status(sivo_hw *hw, uint8_t dpll, uint8_t *ref_state,
                                                      uint16_t *dpll_state, int64_t *phase_offset, uint8_t *mode);
[[nodiscard]] sivo_status sivo_aq_set_cgu_ref_priority(sivo_hw *hw, uint8_t dpll, uint8_t ref, uint8_t priority);
[[nodiscard]] sivo_status sivo_aq_get_cgu_ref_priority(sivo_hw *hw, uint8_t dpll, uint8_t ref, uint8_t *priority);
[[nodiscard]] sivo_status sivo_aq_get_cgu_info(sivo_hw *hw, uint32_t *value0, uint32_t *value1, uint32_t *value2);

// ---- Further firmware commands ----------------------------------------------------------------
constexpr uint16_t SIVO_AQC_OPC_0904 = 0x0904;
constexpr uint16_t SIVO_AQC_OPC_0906 = 0x0906;
constexpr uint16_t SIVO_AQC_OPC_SET_LLDP_MIB = 0x0A08;
constexpr uint16_t SIVO_AQC_OPC_0A0A = 0x0A0A;
constexpr uint16_t SIVO_AQC_OPC_0A0B = 0x0A0B;
constexpr uint16_t SIVO_AQC_OPC_0C60 = 0x0C60;
constexpr uint16_t SIVO_AQC_OPC_0C67 = 0x0C67;
constexpr uint16_t SIVO_AQC_OPC_0C6E = 0x0C6E;
constexpr uint16_t SIVO_AQC_OPC_0C6F = 0x0C6F;
constexpr uint16_t SIVO_AQC_OPC_0C90 = 0x0C90;
constexpr uint8_t SIVO_AQC_0C6F_MAX_LENGTH = 7;
constexpr uint8_t SIVO_AQC_0C6E_MAX_LENGTH = 16;
constexpr uint8_t SIVO_AQC_0C90_MAX_INDEX = 15;

// bit_one: bit 1 of answer byte 16.
[[nodiscard]] sivo_status sivo_aq_opcode_0904(sivo_hw *hw, uint8_t value, bool *bit_one);
[[nodiscard]] sivo_status sivo_aq_opcode_0906(sivo_hw *hw);
[[nodiscard]] sivo_status sivo_aq_set_lldp_mib(sivo_hw *hw, uint8_t value, void *buf, uint16_t length,
                                               sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_opcode_0a0a(sivo_hw *hw, bool flag, uint16_t value);
[[nodiscard]] sivo_status sivo_aq_opcode_0a0b(sivo_hw *hw);
[[nodiscard]] sivo_status sivo_aq_opcode_0c60(sivo_hw *hw, bool first, bool second);
[[nodiscard]] sivo_status sivo_aq_opcode_0c67(sivo_hw *hw, uint8_t value16, uint8_t value17, uint8_t value19,
                                             uint8_t value28);
// Up to 16 bytes from answer byte 16.
[[nodiscard]] sivo_status sivo_aq_opcode_0c6e(sivo_hw *hw, uint16_t address, uint8_t *data, uint8_t length);
[[nodiscard]] sivo_status sivo_aq_opcode_0c6f(sivo_hw *hw, uint16_t address, const uint8_t *data, uint8_t length);
[[nodiscard]] sivo_status sivo_aq_write_0c90(sivo_hw *hw, uint8_t index, uint32_t value);
[[nodiscard]] sivo_status sivo_aq_read_0c90(sivo_hw *hw, uint8_t index, uint32_t *value);
