// The firmware's link and PHY commands: PHY capabilities and configuration,
// MAC configuration, link restart, PHY interrupt mask, advertisement
// registers, loopback modes and PHY activities.
#include "dorv_aq_cmds_i.h"
#include "dorv_link.h"
#include "dorv_osdep.h"
#include "dorv_services.h"
#include "dorv_type.h"

namespace {
constexpr uint32_t kCapabilityRetries = 500;
constexpr uint32_t kCapabilityRetryMs = 1;
constexpr uint32_t kQualifiedModules = 0x1;
constexpr uint32_t kReportInit = 0x2;
constexpr uint8_t kMacCrcEnable = 0x04;
constexpr uint8_t kMacPacingMask = 0x7F;
constexpr uint8_t kMacDropMode = 0x80;
constexpr uint16_t kMacFlowControlRefresh = 0x7FFF;
constexpr uint8_t kRestartAn = 0x02;
constexpr uint8_t kLinkEnable = 0x04;
constexpr uint16_t kApiMinorReread = 7;

dorv_status ReadAdvertisement(struct dorv_hw *hw, uint16_t opcode, uint64_t *advt_reg,
                              struct dorv_asq_cmd_details *details)
{
    if (advt_reg == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS) {
        *advt_reg = static_cast<uint64_t>(dorv_desc_get16(&desc, 20)) << 32 | dorv_desc_get32(&desc, 16);
    }
    return status;
}

void DecodeCapabilities(const uint8_t *buffer, struct dorv_phy_capabilities *abilities)
{
    auto get16 = [buffer](uint32_t at) { return static_cast<uint16_t>(buffer[at] | buffer[at + 1] << 8); };
    auto get32 = [&](uint32_t at) { return static_cast<uint32_t>(get16(at)) | static_cast<uint32_t>(get16(at + 2)) << 16; };
    abilities->phy_type = get32(0);
    abilities->link_speed = buffer[4];
    abilities->abilities = buffer[5];
    abilities->eee_capability = get16(6);
    abilities->eeer_val = get32(8);
    abilities->d3_lpan = buffer[12];
    abilities->phy_type_ext = buffer[13];
    abilities->fec_cfg = buffer[14];
    for (uint32_t i = 0; i < 3; i++) {
        abilities->module_type[i] = buffer[20 + i];
    }
}
} // namespace

dorv_status dorv_aq_get_phy_capabilities(struct dorv_hw *hw, bool qualified_modules, bool report_init,
                                         struct dorv_phy_capabilities *abilities,
                                         struct dorv_asq_cmd_details *details)
{
    if (abilities == nullptr) {
        return DORV_ERR_PARAM;
    }
    uint8_t buffer[DORV_PHY_CAPABILITIES_SIZE];
    dorv_status status = DORV_ERR_TIMEOUT;
    for (uint32_t attempt = 0; attempt < kCapabilityRetries; attempt++) {
        KEP_ADMINQ_DESCRIPTOR desc;
        dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_PHY_CAPABILITIES);
        dorv_desc_add_buffer_flags(&desc, sizeof(buffer), false);
        dorv_desc_put32(&desc, 16, (qualified_modules ? kQualifiedModules : 0u) | (report_init ? kReportInit : 0u));
        for (uint8_t &byte : buffer) {
            byte = 0;
        }
        status = dorv_aq_send_cmd(hw, &desc, buffer, sizeof(buffer), details);
        if (status != DORV_SUCCESS && hw->aq.asq_last_status == DORV_AQ_RC_EIO) {
            return DORV_ERR_UNKNOWN_PHY;
        }
        if (status == DORV_SUCCESS || hw->aq.asq_last_status != DORV_AQ_RC_EAGAIN) {
            break;
        }
        status = DORV_ERR_TIMEOUT;
        dorv_msec_delay(kCapabilityRetryMs);
    }
    if (status != DORV_SUCCESS) {
        return status;
    }
    DecodeCapabilities(buffer, abilities);
    if (report_init) {
        if (hw->mac_type == DORV_MAC_GENERATION_1 && hw->aq.api_maj_ver == 1 && hw->aq.api_min_ver >= kApiMinorReread) {
            return dorv_aq_get_link_info(hw, true, nullptr, nullptr);
        }
        hw->phy_types = static_cast<uint64_t>(abilities->phy_type) | static_cast<uint64_t>(abilities->phy_type_ext) << 32;
    }
    return DORV_SUCCESS;
}

dorv_status dorv_aq_set_phy_config(struct dorv_hw *hw, const struct dorv_phy_config *config,
                                   struct dorv_asq_cmd_details *details)
{
    if (config == nullptr) {
        return DORV_ERR_PARAM;
    }
    if (hw->fpga_platform) {
        return DORV_SUCCESS;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_PHY_CONFIG);
    dorv_desc_put32(&desc, 16, config->phy_type);
    dorv_desc_put8(&desc, 20, config->link_speed);
    dorv_desc_put8(&desc, 21, config->abilities);
    dorv_desc_put16(&desc, 22, config->eee_capability);
    dorv_desc_put32(&desc, 24, config->eeer);
    dorv_desc_put8(&desc, 28, config->low_power_ctrl);
    dorv_desc_put8(&desc, 29, config->phy_type_ext);
    dorv_desc_put8(&desc, 30, static_cast<uint8_t>(config->fec_config & 0x1F));
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_set_mac_config(struct dorv_hw *hw, uint16_t max_frame_size, bool crc_en, uint16_t pacing,
                                   bool auto_drop_blocking_packets, struct dorv_asq_cmd_details *details)
{
    if (max_frame_size == 0) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_MAC_CONFIG);
    dorv_desc_put16(&desc, 16, max_frame_size);
    uint8_t params = static_cast<uint8_t>((pacing << 3) & kMacPacingMask);
    if (crc_en) {
        params |= kMacCrcEnable;
    }
    if (auto_drop_blocking_packets) {
        if ((hw->flags & DORV_HW_FLAG_DROP_MODE) != 0) {
            params |= kMacDropMode;
        } else {
            dorv_debug_print(hw, DORV_DEBUG_ALL, "This FW api version does not support drop mode.\n");
        }
    }
    dorv_desc_put8(&desc, 18, params);
    dorv_desc_put16(&desc, 22, kMacFlowControlRefresh);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_set_link_restart_an(struct dorv_hw *hw, bool enable_link, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_LINK_RESTART_AN);
    dorv_desc_put8(&desc, 16, static_cast<uint8_t>(kRestartAn | (enable_link ? kLinkEnable : 0)));
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_set_phy_int_mask(struct dorv_hw *hw, uint16_t mask, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_PHY_INT_MASK);
    dorv_desc_put16(&desc, 24, mask);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_get_local_advt_reg(struct dorv_hw *hw, uint64_t *advt_reg, struct dorv_asq_cmd_details *details)
{
    return ReadAdvertisement(hw, DORV_AQC_OPC_LOCAL_ADVT_REG, advt_reg, details);
}

// Sent with opcode 0x0614, the opcode of the read, the value in its
// parameters.
dorv_status dorv_aq_set_local_advt_reg(struct dorv_hw *hw, uint64_t advt_reg, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LOCAL_ADVT_REG);
    dorv_desc_put32(&desc, 16, static_cast<uint32_t>(advt_reg));
    dorv_desc_put16(&desc, 20, static_cast<uint16_t>(advt_reg >> 32));
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_get_partner_advt(struct dorv_hw *hw, uint64_t *advt_reg, struct dorv_asq_cmd_details *details)
{
    return ReadAdvertisement(hw, DORV_AQC_OPC_GET_PARTNER_ADVT, advt_reg, details);
}

dorv_status dorv_aq_set_loopback_modes(struct dorv_hw *hw, uint8_t type, uint8_t level, uint8_t enable,
                                       struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_LOOPBACK_MODES);
    dorv_desc_put8(&desc, 16, type);
    dorv_desc_put8(&desc, 17, level);
    dorv_desc_put8(&desc, 18, enable);
    dorv_desc_put8(&desc, 19, enable != 0 ? 1 : 0);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_run_phy_activity(struct dorv_hw *hw, uint16_t activity_id, uint32_t data, uint32_t *cmd_status,
                                     uint32_t *data0, uint32_t *data1, struct dorv_asq_cmd_details *details)
{
    if (cmd_status == nullptr || data0 == nullptr || data1 == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_RUN_PHY_ACTIVITY);
    dorv_desc_put16(&desc, 17, activity_id);
    dorv_desc_put32(&desc, 20, data);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS) {
        *cmd_status = dorv_desc_get32(&desc, 20);
        *data0 = dorv_desc_get32(&desc, 24);
        *data1 = dorv_desc_get32(&desc, 28);
    }
    return status;
}
