// The 100-gigabit shared code's alternate-structure write, security,
// fuse, root-of-trust, debug-dump, manageability-error, sideband and
// clock-unit commands.
#include "sivo_service_cmds.h"

#include <cstring>

#include "sivo_aq_desc.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_osdep.h"

namespace {

// Sideband request as sent: 12 bytes for a read, 16 for a write.
constexpr uint16_t kSbqReadLength = 12;
constexpr uint16_t kSbqWriteLength = 16;
constexpr uint32_t kSbqCompletionData = 4;
constexpr uint8_t kSbqFlagsByte3 = 0x40;
constexpr uint8_t kSbqFlagsByte4 = 0x0F;
constexpr uint8_t kSrevSendValueMask = 0x03;
constexpr uint8_t kSrevSendValue = 0x01;
constexpr uint8_t kSrevInFuses = 0x04;

sivo_status SendPlain(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc)
{
    return sivo_aq_send_cmd(hw, desc, nullptr, 0, nullptr);
}

} // namespace

sivo_status sivo_aq_alternate_write(sivo_hw *hw, uint32_t reg_addr0, uint32_t reg_val0, uint32_t reg_addr1,
                                    uint32_t reg_val1)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_ALTERNATE_WRITE);
    sivo_desc_set32(&desc, 16, reg_addr0);
    sivo_desc_set32(&desc, 20, reg_val0);
    sivo_desc_set32(&desc, 24, reg_addr1);
    sivo_desc_set32(&desc, 28, reg_val1);
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_ctrl_srev(sivo_hw *hw, uint8_t flags, uint32_t value, bool *in_fuses, uint32_t *min_srev,
                              uint32_t *cur_srev)
{
    if (in_fuses == nullptr || min_srev == nullptr || cur_srev == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_CTRL_SREV);
    sivo_desc_set8(&desc, 16, flags);
    if ((flags & kSrevSendValueMask) == kSrevSendValue) {
        sivo_desc_set32(&desc, 20, value);
    }
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *in_fuses = (sivo_desc_get8(&desc, 16) & kSrevInFuses) != 0;
        *min_srev = sivo_desc_get32(&desc, 20);
        *cur_srev = sivo_desc_get32(&desc, 24);
    }
    return status;
}

sivo_status sivo_aq_program_fuse_bits(sivo_hw *hw, uint32_t address, bool flag, void *data, uint16_t length)
{
    if (data == nullptr || length == 0) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_PROGRAM_FUSE_BITS);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set32(&desc, 16, address);
    sivo_desc_set8(&desc, 20, flag ? 1 : 0);
    return sivo_aq_send_cmd(hw, &desc, data, length, nullptr);
}

sivo_status sivo_aq_read_fuse_bits(sivo_hw *hw, uint32_t address, void *buf, uint16_t length, bool *status0,
                                   bool *status1, uint16_t *value)
{
    if (buf == nullptr || length == 0 || status0 == nullptr || status1 == nullptr || value == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_READ_FUSE_BITS);
    sivo_desc_set32(&desc, 16, address);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, length, nullptr);
    if (status == SIVO_SUCCESS) {
        *status0 = (sivo_desc_get8(&desc, 20) & 0x01) != 0;
        *status1 = (sivo_desc_get8(&desc, 20) & 0x02) != 0;
        *value = sivo_desc_get16(&desc, 22);
    }
    return status;
}

sivo_status sivo_aq_update_oem_rot_revocation(sivo_hw *hw, void *buf, uint16_t length)
{
    if (buf == nullptr || length != SIVO_AQC_OEM_ROT_REVOCATION_SIZE) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_OEM_ROT_REVOCATION);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    return sivo_aq_send_cmd(hw, &desc, buf, length, nullptr);
}

sivo_status sivo_aq_rot_revocation_cmd(sivo_hw *hw, uint8_t sub_command, void *buf, uint16_t length)
{
    if (buf == nullptr || length != SIVO_AQC_ROT_REVOCATION_SIZE) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_ROT_REVOCATION);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set8(&desc, 16, sub_command);
    return sivo_aq_send_cmd(hw, &desc, buf, length, nullptr);
}

sivo_status sivo_aq_get_fw_debug_dump(sivo_hw *hw, uint16_t cluster, uint16_t table, uint32_t start, void *buf,
                                      uint16_t length, uint16_t *returned_length, uint16_t *next_cluster,
                                      uint16_t *next_table, uint32_t *next_index)
{
    if (buf == nullptr || length == 0 || returned_length == nullptr || next_cluster == nullptr ||
        next_table == nullptr || next_index == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_FW_DEBUG_DUMP);
    sivo_desc_set16(&desc, 16, cluster);
    sivo_desc_set16(&desc, 18, table);
    sivo_desc_set32(&desc, 20, start);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, length, nullptr);
    if (status == SIVO_SUCCESS) {
        *returned_length = KepAdminQGetDataLength(&desc);
        *next_cluster = sivo_desc_get16(&desc, 16);
        *next_table = sivo_desc_get16(&desc, 18);
        *next_index = sivo_desc_get32(&desc, 20);
    }
    return status;
}

sivo_status sivo_aq_get_mgblty_error_code_resp(sivo_hw *hw, uint8_t value, uint64_t *first, uint64_t *last)
{
    if (first == nullptr || last == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_MGBLTY_ERROR_CODE);
    sivo_desc_set8(&desc, 16, value);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *first = static_cast<uint64_t>(sivo_desc_get32(&desc, 16)) |
                 (static_cast<uint64_t>(sivo_desc_get32(&desc, 20)) << 32);
        *last = static_cast<uint64_t>(sivo_desc_get32(&desc, 24)) |
                (static_cast<uint64_t>(sivo_desc_get32(&desc, 28)) << 32);
    }
    return status;
}

sivo_status sivo_sbq_rw_reg_lp(sivo_hw *hw, sivo_sbq_msg_input *in, uint16_t flags, bool lock)
{
    if (hw == nullptr || in == nullptr) {
        return SIVO_ERR_PARAM;
    }
    uint8_t request[kSbqWriteLength] = {};
    request[0] = in->dest_dev;
    request[2] = in->opcode;
    request[3] = kSbqFlagsByte3;
    request[4] = kSbqFlagsByte4;
    request[6] = static_cast<uint8_t>(in->msg_addr_low);
    request[7] = static_cast<uint8_t>(in->msg_addr_low >> 8);
    for (uint32_t i = 0; i < 4; i++) {
        request[8 + i] = static_cast<uint8_t>(in->msg_addr_high >> (8 * i));
        request[12 + i] = static_cast<uint8_t>(in->data >> (8 * i));
    }
    const bool write = in->opcode == SIVO_SBQ_MSG_WRITE;
    const uint16_t length = write ? kSbqWriteLength : kSbqReadLength;

    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SBQ_RW_REG);
    KepAdminQSetFlags(&desc, flags);
    sivo_desc_set16(&desc, 16, length);
    sivo_status status;
    if (sivo_is_sideband_supported(hw)) {
        status = sivo_sq_send_cmd(hw, &hw->sbq, &desc, request, length, nullptr);
    } else if (lock) {
        status = sivo_aq_send_cmd(hw, &desc, request, length, nullptr);
    } else {
        status = sivo_sq_send_cmd(hw, &hw->adminq, &desc, request, length, nullptr);
    }
    if (status == SIVO_SUCCESS && !write) {
        in->data = static_cast<uint32_t>(request[kSbqCompletionData]) |
                   (static_cast<uint32_t>(request[kSbqCompletionData + 1]) << 8) |
                   (static_cast<uint32_t>(request[kSbqCompletionData + 2]) << 16) |
                   (static_cast<uint32_t>(request[kSbqCompletionData + 3]) << 24);
    }
    return status;
}

sivo_status sivo_sbq_rw_reg(sivo_hw *hw, sivo_sbq_msg_input *in, uint16_t flags)
{
    return sivo_sbq_rw_reg_lp(hw, in, flags, true);
}

sivo_status sivo_aq_get_cgu_abilities(sivo_hw *hw, void *abilities)
{
    if (abilities == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_CGU_ABILITIES);
    uint8_t answer[SIVO_AQC_CGU_ABILITIES_SIZE] = {};
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, answer, sizeof(answer), nullptr);
    if (status == SIVO_SUCCESS) {
        std::memcpy(abilities, answer, sizeof(answer));
    }
    return status;
}

sivo_status sivo_aq_set_cgu_input_config(sivo_hw *hw, uint8_t input, uint8_t flags1, uint8_t flags2, uint32_t freq,
                                         int32_t phase_delay)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_CGU_INPUT_CFG);
    sivo_desc_set8(&desc, 16, input);
    sivo_desc_set8(&desc, 17, flags1);
    sivo_desc_set8(&desc, 18, flags2);
    sivo_desc_set32(&desc, 20, freq);
    sivo_desc_set32(&desc, 24, static_cast<uint32_t>(phase_delay));
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_get_cgu_input_config(sivo_hw *hw, uint8_t input, uint8_t *config)
{
    if (config == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_CGU_INPUT_CFG);
    sivo_desc_set8(&desc, 16, input);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        for (uint32_t i = 0; i < 16; i++) {
            config[i] = sivo_desc_get8(&desc, 16 + i);
        }
    }
    return status;
}

sivo_status sivo_aq_set_cgu_output_config(sivo_hw *hw, uint8_t output, uint8_t flags, uint8_t src_sel, uint32_t freq,
                                          int32_t phase_delay)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_CGU_OUTPUT_CFG);
    sivo_desc_set8(&desc, 16, output);
    sivo_desc_set8(&desc, 17, flags);
    sivo_desc_set8(&desc, 18, src_sel);
    sivo_desc_set32(&desc, 20, freq);
    sivo_desc_set32(&desc, 24, static_cast<uint32_t>(phase_delay));
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_get_cgu_output_config(sivo_hw *hw, uint8_t output, uint8_t *flags, uint8_t *src_sel,
                                          uint32_t *freq, uint32_t *phase_delay)
{
    if (flags == nullptr || src_sel == nullptr || freq == nullptr || phase_delay == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_CGU_OUTPUT_CFG);
    sivo_desc_set8(&desc, 16, output);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *flags = sivo_desc_get8(&desc, 17);
        *src_sel = sivo_desc_get8(&desc, 18);
        *freq = sivo_desc_get32(&desc, 20);
        *phase_delay = sivo_desc_get32(&desc, 24);
    }
    return status;
}

sivo_status sivo_aq_get_cgu_dpll_status(sivo_hw *hw, uint8_t dpll, uint8_t *ref_state, uint16_t *dpll_state,
                                        int64_t *phase_offset, uint8_t *mode)
{
    if (ref_state == nullptr || dpll_state == nullptr || phase_offset == nullptr || mode == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_CGU_DPLL_STATUS);
    sivo_desc_set8(&desc, 16, dpll);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *ref_state = sivo_desc_get8(&desc, 17);
        *dpll_state = sivo_desc_get16(&desc, 18);
        *phase_offset = KepAdminQGetDpllPhaseOffset(&desc);
        *mode = sivo_desc_get8(&desc, 28);
    }
    return status;
}

sivo_status sivo_aq_set_cgu_ref_priority(sivo_hw *hw, uint8_t dpll, uint8_t ref, uint8_t priority)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_CGU_REF_PRIO);
    sivo_desc_set8(&desc, 16, dpll);
    sivo_desc_set8(&desc, 17, ref);
    sivo_desc_set8(&desc, 18, priority);
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_get_cgu_ref_priority(sivo_hw *hw, uint8_t dpll, uint8_t ref, uint8_t *priority)
{
    if (priority == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_CGU_REF_PRIO);
    sivo_desc_set8(&desc, 16, dpll);
    sivo_desc_set8(&desc, 17, ref);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *priority = sivo_desc_get8(&desc, 18);
    }
    return status;
}

sivo_status sivo_aq_get_cgu_info(sivo_hw *hw, uint32_t *value0, uint32_t *value1, uint32_t *value2)
{
    if (value0 == nullptr || value1 == nullptr || value2 == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_CGU_INFO);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *value0 = sivo_desc_get32(&desc, 16);
        *value1 = sivo_desc_get32(&desc, 20);
        *value2 = sivo_desc_get32(&desc, 24);
    }
    return status;
}

sivo_status sivo_aq_opcode_0904(sivo_hw *hw, uint8_t value, bool *bit_one)
{
    if (bit_one == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0904);
    sivo_desc_set8(&desc, 16, value);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *bit_one = (sivo_desc_get8(&desc, 16) & 0x02) != 0;
    }
    return status;
}

sivo_status sivo_aq_opcode_0906(sivo_hw *hw)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0906);
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_set_lldp_mib(sivo_hw *hw, uint8_t value, void *buf, uint16_t length, sivo_cmd_details *cd)
{
    if (buf == nullptr || length == 0) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_LLDP_MIB);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set8(&desc, 16, value);
    sivo_desc_set16(&desc, 18, length);
    return sivo_aq_send_cmd(hw, &desc, buf, length, cd);
}

sivo_status sivo_aq_opcode_0a0a(sivo_hw *hw, bool flag, uint16_t value)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0A0A);
    sivo_desc_set8(&desc, 16, flag ? 0 : 1);
    sivo_desc_set16(&desc, 18, value);
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_opcode_0a0b(sivo_hw *hw)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0A0B);
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_opcode_0c60(sivo_hw *hw, bool first, bool second)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0C60);
    sivo_desc_set8(&desc, 16, static_cast<uint8_t>((first ? 0 : 0x1) | (second ? 0 : 0x2)));
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_opcode_0c67(sivo_hw *hw, uint8_t value16, uint8_t value17, uint8_t value19, uint8_t value28)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0C67);
    sivo_desc_set8(&desc, 16, value16);
    sivo_desc_set8(&desc, 17, value17);
    sivo_desc_set8(&desc, 19, value19);
    sivo_desc_set8(&desc, 28, value28);
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_opcode_0c6e(sivo_hw *hw, uint16_t address, uint8_t *data, uint8_t length)
{
    if (data == nullptr || length > SIVO_AQC_0C6E_MAX_LENGTH) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0C6E);
    sivo_desc_set16(&desc, 16, address);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        for (uint8_t i = 0; i < length; i++) {
            data[i] = sivo_desc_get8(&desc, 16 + i);
        }
    }
    return status;
}

sivo_status sivo_aq_opcode_0c6f(sivo_hw *hw, uint16_t address, const uint8_t *data, uint8_t length)
{
    if (data == nullptr || length > SIVO_AQC_0C6F_MAX_LENGTH) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0C6F);
    sivo_desc_set16(&desc, 16, address);
    sivo_desc_set8(&desc, 18, length);
    for (uint8_t i = 0; i < length; i++) {
        sivo_desc_set8(&desc, 19 + i, data[i]);
    }
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_write_0c90(sivo_hw *hw, uint8_t index, uint32_t value)
{
    if (index > SIVO_AQC_0C90_MAX_INDEX) {
        return SIVO_ERR_OUT_OF_RANGE;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0C90);
    sivo_desc_set8(&desc, 16, 0);
    sivo_desc_set8(&desc, 17, index);
    sivo_desc_set32(&desc, 20, value);
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_read_0c90(sivo_hw *hw, uint8_t index, uint32_t *value)
{
    if (value == nullptr) {
        return SIVO_ERR_PARAM;
    }
    if (index > SIVO_AQC_0C90_MAX_INDEX) {
        return SIVO_ERR_OUT_OF_RANGE;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0C90);
    sivo_desc_set8(&desc, 16, 1);
    sivo_desc_set8(&desc, 17, index);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *value = sivo_desc_get32(&desc, 20);
    }
    return status;
}
