// Admin commands for messages to virtual functions, the alternate RAM, the
// firmware's register read, write and modify, and the internal-state dump.
#include "dorv_aq_cmds.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_osdep.h"

namespace {
constexpr uint32_t kLargeIndirectDwords = 128;
constexpr uint8_t kResetNeededBit = 0x02;

dorv_status SendIndirect(struct dorv_hw *hw, uint16_t opcode, uint32_t addr, uint32_t dw_count, void *buffer,
                         struct dorv_asq_cmd_details *details)
{
    if (buffer == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    uint16_t flags = static_cast<uint16_t>(KepAdminQGetFlags(&desc) | DORV_AQ_FLAG_BUF | DORV_AQ_FLAG_RD);
    if (dw_count > kLargeIndirectDwords) {
        flags |= DORV_AQ_FLAG_LB;
    }
    KepAdminQSetFlags(&desc, flags);
    dorv_desc_put32(&desc, 16, addr);
    dorv_desc_put32(&desc, 20, dw_count);
    return dorv_aq_send_cmd(hw, &desc, buffer, static_cast<uint16_t>(dw_count * 4), details);
}
} // namespace

dorv_status dorv_aq_send_msg_to_vf(struct dorv_hw *hw, uint16_t vfid, uint32_t v_opcode, uint32_t v_retval,
                                   uint8_t *msg, uint16_t msglen, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SEND_MSG_TO_VF);
    dorv_desc_put32(&desc, 16, vfid);
    KepAdminQSetCookieHigh(&desc, v_opcode);
    KepAdminQSetCookieLow(&desc, v_retval);
    if (msglen != 0) {
        dorv_desc_add_buffer_flags(&desc, msglen, true);
        KepAdminQSetDataLength(&desc, msglen);
    }
    return dorv_aq_send_cmd(hw, &desc, msglen != 0 ? msg : nullptr, msglen, details);
}

dorv_status dorv_aq_alternate_write(struct dorv_hw *hw, uint32_t reg_addr0, uint32_t reg_val0, uint32_t reg_addr1,
                                    uint32_t reg_val1, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ALTERNATE_WRITE);
    dorv_desc_put32(&desc, 16, reg_addr0);
    dorv_desc_put32(&desc, 20, reg_val0);
    dorv_desc_put32(&desc, 24, reg_addr1);
    dorv_desc_put32(&desc, 28, reg_val1);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_alternate_write_indirect(struct dorv_hw *hw, uint32_t addr, uint32_t dw_count, void *buffer,
                                             struct dorv_asq_cmd_details *details)
{
    return SendIndirect(hw, DORV_AQC_OPC_ALTERNATE_WRITE_INDIRECT, addr, dw_count, buffer, details);
}

dorv_status dorv_aq_alternate_read(struct dorv_hw *hw, uint32_t reg_addr0, uint32_t *reg_val0, uint32_t reg_addr1,
                                   uint32_t *reg_val1, struct dorv_asq_cmd_details *details)
{
    if (reg_val0 == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ALTERNATE_READ);
    dorv_desc_put32(&desc, 16, reg_addr0);
    dorv_desc_put32(&desc, 24, reg_addr1);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS) {
        *reg_val0 = dorv_desc_get32(&desc, 20);
        if (reg_val1 != nullptr) {
            *reg_val1 = dorv_desc_get32(&desc, 28);
        }
    }
    return status;
}

dorv_status dorv_aq_alternate_read_indirect(struct dorv_hw *hw, uint32_t addr, uint32_t dw_count, void *buffer,
                                            struct dorv_asq_cmd_details *details)
{
    return SendIndirect(hw, DORV_AQC_OPC_ALTERNATE_READ_INDIRECT, addr, dw_count, buffer, details);
}

dorv_status dorv_aq_alternate_write_done(struct dorv_hw *hw, uint8_t bios_mode, bool *reset_needed,
                                         struct dorv_asq_cmd_details *details)
{
    if (reset_needed == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ALTERNATE_WRITE_DONE);
    dorv_desc_put8(&desc, 16, bios_mode);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS) {
        *reset_needed = (dorv_desc_get8(&desc, 16) & kResetNeededBit) != 0;
    }
    return status;
}

dorv_status dorv_aq_set_oem_mode(struct dorv_hw *hw, uint8_t oem_mode, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ALTERNATE_SET_MODE);
    dorv_desc_put8(&desc, 16, oem_mode);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_alternate_clear(struct dorv_hw *hw, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ALTERNATE_CLEAR_PORT);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_debug_read_register(struct dorv_hw *hw, uint32_t reg_addr, uint64_t *reg_val,
                                        struct dorv_asq_cmd_details *details)
{
    if (reg_val == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_DEBUG_READ_REG);
    dorv_desc_put32(&desc, 20, reg_addr);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS) {
        *reg_val = (static_cast<uint64_t>(dorv_desc_get32(&desc, 24)) << 32) | dorv_desc_get32(&desc, 28);
    }
    return status;
}

dorv_status dorv_aq_debug_write_register(struct dorv_hw *hw, uint32_t reg_addr, uint64_t reg_val,
                                         struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_DEBUG_WRITE_REG);
    dorv_desc_put32(&desc, 20, reg_addr);
    dorv_desc_put32(&desc, 24, static_cast<uint32_t>(reg_val >> 32));
    dorv_desc_put32(&desc, 28, static_cast<uint32_t>(reg_val));
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_debug_modify_register(struct dorv_hw *hw, uint32_t reg_addr, uint32_t first, uint32_t second,
                                          uint32_t *result, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_DEBUG_MODIFY_REG);
    dorv_desc_put32(&desc, 16, reg_addr);
    dorv_desc_put32(&desc, 24, first);
    dorv_desc_put32(&desc, 28, second);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS && result != nullptr) {
        *result = dorv_desc_get32(&desc, 20);
    }
    return status;
}

dorv_status dorv_aq_debug_dump(struct dorv_hw *hw, uint8_t cluster_id, uint8_t table_id, uint32_t start_index,
                               uint16_t buff_size, void *buff, uint16_t *ret_buff_size, uint8_t *ret_next_table,
                               uint32_t *ret_next_index, struct dorv_asq_cmd_details *details)
{
    if (buff_size == 0 || buff == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_DEBUG_DUMP_INTERNALS);
    dorv_desc_add_buffer_flags(&desc, buff_size, false);
    dorv_desc_put8(&desc, 16, cluster_id);
    dorv_desc_put8(&desc, 17, table_id);
    dorv_desc_put32(&desc, 20, start_index);
    KepAdminQSetDataLength(&desc, buff_size);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, buff, buff_size, details);
    if (status == DORV_SUCCESS) {
        if (ret_buff_size != nullptr) {
            *ret_buff_size = KepAdminQGetDataLength(&desc);
        }
        if (ret_next_table != nullptr) {
            *ret_next_table = dorv_desc_get8(&desc, 17);
        }
        if (ret_next_index != nullptr) {
            *ret_next_index = dorv_desc_get32(&desc, 20);
        }
    }
    return status;
}
