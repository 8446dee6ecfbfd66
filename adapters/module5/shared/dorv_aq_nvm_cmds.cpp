// Admin commands of the NVM: read, erase, update, rearrangement, the NVM
// configuration, the update state and progress, the minimum rollback
// revision and the OEM post-update step.
#include "dorv_aq_cmds.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_osdep.h"

namespace {
// The firmware's preservation field (bits 2-1 of byte 16): 3 for choice 1
// (selected fields), 1 for choice 2 (all).
constexpr uint8_t kPreserveSelectedBits = 0x06;
constexpr uint8_t kPreserveAllBits = 0x02;
constexpr uint8_t kRearrangeMask = DORV_AQ_NVM_REARRANGE_TO_FLAT | DORV_AQ_NVM_REARRANGE_TO_STRUCT;
constexpr uint8_t kConfigReadHighId = 0x02;

// The parameters the NVM read, erase and update commands share.
void PutNvmAddress(KEP_ADMINQ_DESCRIPTOR *desc, uint8_t module_pointer, uint32_t offset, uint16_t length,
                   bool last_command)
{
    dorv_desc_put8(desc, 16, last_command ? DORV_AQ_NVM_LAST_CMD : 0);
    dorv_desc_put8(desc, 17, module_pointer);
    dorv_desc_put16(desc, 18, length);
    dorv_desc_put32(desc, 20, offset);
}
} // namespace

dorv_status dorv_aq_read_nvm(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset, uint16_t length,
                             void *data, bool last_command, struct dorv_asq_cmd_details *details)
{
    if (offset > DORV_AQ_NVM_MAX_OFFSET) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_NVM_READ);
    dorv_desc_add_buffer_flags(&desc, length, false);
    PutNvmAddress(&desc, module_pointer, offset, length, last_command);
    return dorv_aq_send_cmd(hw, &desc, data, length, details);
}

dorv_status dorv_aq_erase_nvm(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset, uint16_t length,
                              bool last_command, struct dorv_asq_cmd_details *details)
{
    if (offset > DORV_AQ_NVM_MAX_OFFSET) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_NVM_ERASE);
    PutNvmAddress(&desc, module_pointer, offset, length, last_command);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_update_nvm(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset, uint16_t length,
                               void *data, bool last_command, uint8_t preservation_flags,
                               struct dorv_asq_cmd_details *details)
{
    if (offset > DORV_AQ_NVM_MAX_OFFSET) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_NVM_UPDATE);
    dorv_desc_add_buffer_flags(&desc, length, true);
    PutNvmAddress(&desc, module_pointer, offset, length, last_command);
    if (hw->mac_type == DORV_MAC_GENERATION_2) {
        uint8_t flags = dorv_desc_get8(&desc, 16);
        if (preservation_flags == DORV_NVM_PRESERVATION_ALL) {
            flags |= kPreserveAllBits;
        } else if (preservation_flags == DORV_NVM_PRESERVATION_SELECTED) {
            flags |= kPreserveSelectedBits;
        }
        dorv_desc_put8(&desc, 16, flags);
    }
    return dorv_aq_send_cmd(hw, &desc, data, length, details);
}

dorv_status dorv_aq_rearrange_nvm(struct dorv_hw *hw, uint8_t rearrange_nvm, struct dorv_asq_cmd_details *details)
{
    uint8_t flags = rearrange_nvm & kRearrangeMask;
    if (flags == 0) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_NVM_UPDATE);
    dorv_desc_put8(&desc, 16, flags);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_read_nvm_config(struct dorv_hw *hw, uint8_t cmd_flags, uint32_t field_id, void *data,
                                    uint16_t buf_size, uint16_t *element_count,
                                    struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_NVM_CONFIG_READ);
    dorv_desc_add_buffer_flags(&desc, buf_size, false);
    dorv_desc_put16(&desc, 16, cmd_flags);
    dorv_desc_put16(&desc, 20, static_cast<uint16_t>(field_id));
    dorv_desc_put16(&desc, 22, (cmd_flags & kConfigReadHighId) != 0 ? static_cast<uint16_t>(field_id >> 16) : 0);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, data, buf_size, details);
    if (element_count != nullptr) {
        *element_count = dorv_desc_get16(&desc, 18);
    }
    return status;
}

dorv_status dorv_aq_write_nvm_config(struct dorv_hw *hw, uint8_t cmd_flags, void *data, uint16_t buf_size,
                                     uint16_t element_count, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_NVM_CONFIG_WRITE);
    dorv_desc_add_buffer_flags(&desc, buf_size, true);
    dorv_desc_put16(&desc, 16, cmd_flags);
    dorv_desc_put16(&desc, 18, element_count);
    return dorv_aq_send_cmd(hw, &desc, data, buf_size, details);
}

dorv_status dorv_aq_nvm_update_in_process(struct dorv_hw *hw, bool update_flow_state,
                                          struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_NVM_UPDATE_IN_PROCESS);
    dorv_desc_put8(&desc, 16, update_flow_state ? 1 : 0);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_nvm_progress(struct dorv_hw *hw, uint8_t *progress, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_NVM_UPDATE_IN_PROCESS);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (progress != nullptr) {
        *progress = dorv_desc_get8(&desc, 16);
    }
    return status;
}

dorv_status dorv_aq_min_rollback_rev_update(struct dorv_hw *hw, uint8_t first, uint8_t second, uint32_t value,
                                            struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_MIN_ROLLBACK_REV_UPDATE);
    dorv_desc_put8(&desc, 16, first);
    dorv_desc_put8(&desc, 17, second);
    dorv_desc_put32(&desc, 20, value);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_oem_post_update(struct dorv_hw *hw, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_OEM_POST_UPDATE);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status != DORV_SUCCESS && hw->aq.asq_last_status == DORV_AQ_RC_ENOSYS) {
        return DORV_ERR_NOT_IMPLEMENTED;
    }
    return status;
}
