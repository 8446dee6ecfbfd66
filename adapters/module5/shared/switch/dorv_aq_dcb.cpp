// Admin commands of transmit bandwidth and the transmit scheduler, of DCB
// and of the firmware's LLDP agent, and the partition bandwidth kept in
// the alternate RAM.
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_osdep.h"
#include "dorv_services.h"
#include "dorv_switch_cmds.h"

namespace {
constexpr uint8_t kIgnorePfcRequest = 0x80;
constexpr uint16_t kDcbEnable = 0x0101;
constexpr uint8_t kMibTypeMask = 0x0C;
constexpr uint8_t kBridgeTypeMask = 0x3;
constexpr uint8_t kLldpShutdown = 0x01;
constexpr uint8_t kLldpPersistent = 0x02;
constexpr uint8_t kLldpStart = 0x01;
constexpr uint8_t kLldpRestore = 0x01;
constexpr uint16_t kPartitionBwSize = 34;
constexpr uint32_t kAltRamPfStride = 64;
constexpr uint32_t kAltRamMaxBw = 15;
constexpr uint32_t kAltRamMinBw = 14;
constexpr uint32_t kAltRamValid = 0x80000000u;

// Transmit-scheduler commands: those that configure send their buffer.
const uint16_t kSchedulerConfigure[] = {0x0406, 0x0407, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417};
const uint16_t kSchedulerQuery[] = {0x0408, 0x040A, 0x0418, 0x0419, 0x041A};

bool OneOf(uint16_t opcode, const uint16_t *list, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        if (list[i] == opcode) {
            return true;
        }
    }
    return false;
}

dorv_status BandwidthLimit(struct dorv_hw *hw, uint16_t opcode, uint16_t seid, uint16_t credit, uint8_t max_credit,
                           struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    dorv_desc_put16(&desc, 16, seid);
    dorv_desc_put16(&desc, 20, credit);
    dorv_desc_put8(&desc, 24, max_credit);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status Plain(struct dorv_hw *hw, uint16_t opcode, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

// An LLDP TLV command: the MIB length comes back at byte 4.
dorv_status TlvCommand(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buff, uint16_t buff_size,
                       uint16_t *mib_len, struct dorv_asq_cmd_details *details)
{
    dorv_desc_add_buffer_flags(desc, buff_size, true);
    KepAdminQSetDataLength(desc, buff_size);
    dorv_status status = dorv_aq_send_cmd(hw, desc, buff, buff_size, details);
    if (status == DORV_SUCCESS && mib_len != nullptr) {
        *mib_len = KepAdminQGetDataLength(desc);
    }
    return status;
}

bool Persistent(const struct dorv_hw *hw)
{
    return (hw->flags & DORV_HW_FLAG_FW_LLDP_PERSISTENT) != 0;
}
} // namespace

dorv_status dorv_aq_config_vsi_bw_limit(struct dorv_hw *hw, uint16_t seid, uint16_t credit, uint8_t max_credit,
                                        struct dorv_asq_cmd_details *details)
{
    return BandwidthLimit(hw, DORV_AQC_OPC_CONFIGURE_VSI_BW_LIMIT, seid, credit, max_credit, details);
}

dorv_status dorv_aq_config_switch_comp_bw_limit(struct dorv_hw *hw, uint16_t seid, uint16_t credit, uint8_t max_bw,
                                                struct dorv_asq_cmd_details *details)
{
    return BandwidthLimit(hw, DORV_AQC_OPC_CONFIGURE_SWITCH_COMP_BW_LIMIT, seid, credit, max_bw, details);
}

dorv_status dorv_aq_tx_sched_cmd(struct dorv_hw *hw, uint16_t seid, void *buff, uint16_t buff_size, uint16_t opcode,
                                 struct dorv_asq_cmd_details *details)
{
    const bool configure = OneOf(opcode, kSchedulerConfigure, sizeof(kSchedulerConfigure) / sizeof(uint16_t));
    if (!configure && !OneOf(opcode, kSchedulerQuery, sizeof(kSchedulerQuery) / sizeof(uint16_t))) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    dorv_desc_add_buffer_flags(&desc, buff_size, configure);
    KepAdminQSetDataLength(&desc, buff_size);
    dorv_desc_put16(&desc, 16, seid);
    return dorv_aq_send_cmd(hw, &desc, buff, buff_size, details);
}

dorv_status dorv_aq_resume_port_tx(struct dorv_hw *hw, struct dorv_asq_cmd_details *details)
{
    return Plain(hw, DORV_AQC_OPC_RESUME_PORT_TX, details);
}

dorv_status dorv_aq_configure_partition_bw(struct dorv_hw *hw, void *bw_data, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_CONFIGURE_PARTITION_BW);
    dorv_desc_add_buffer_flags(&desc, kPartitionBwSize, true);
    KepAdminQSetDataLength(&desc, kPartitionBwSize);
    return dorv_aq_send_cmd(hw, &desc, bw_data, kPartitionBwSize, details);
}

dorv_status dorv_read_bw_from_alt_ram(struct dorv_hw *hw, uint32_t *max_bw, uint32_t *min_bw, bool *min_valid,
                                      bool *max_valid)
{
    const uint32_t base = hw->pf_id * kAltRamPfStride;
    dorv_status status = dorv_aq_alternate_read(hw, base + kAltRamMaxBw, max_bw, base + kAltRamMinBw, min_bw, nullptr);
    *min_valid = (*min_bw & kAltRamValid) != 0;
    *max_valid = (*max_bw & kAltRamValid) != 0;
    return status;
}

dorv_status dorv_aq_dcb_ignore_pfc(struct dorv_hw *hw, uint8_t tcmap, bool request, uint8_t *tcmap_ret,
                                   struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_DCB_IGNORE_PFC);
    dorv_desc_put8(&desc, 16, tcmap);
    if (request) {
        dorv_desc_put8(&desc, 17, kIgnorePfcRequest);
    }
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS && tcmap_ret != nullptr) {
        *tcmap_ret = dorv_desc_get8(&desc, 16);
    }
    return status;
}

dorv_status dorv_aq_dcb_updated(struct dorv_hw *hw, struct dorv_asq_cmd_details *details)
{
    return Plain(hw, DORV_AQC_OPC_DCB_UPDATED, details);
}

dorv_status dorv_aq_set_dcb_parameters(struct dorv_hw *hw, bool dcb_enable, struct dorv_asq_cmd_details *details)
{
    if ((hw->flags & DORV_HW_FLAG_FW_LLDP_STOPPABLE) == 0) {
        return DORV_ERR_DEVICE_NOT_SUPPORTED;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_DCB_PARAMETERS);
    dorv_desc_put16(&desc, 16, dcb_enable ? kDcbEnable : 0);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_get_lldp_mib(struct dorv_hw *hw, uint8_t bridge_type, uint8_t mib_type, void *buff,
                                 uint16_t buff_size, uint16_t *local_len, uint16_t *remote_len,
                                 struct dorv_asq_cmd_details *details)
{
    if (buff_size == 0 || buff == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LLDP_GET_MIB);
    dorv_desc_add_buffer_flags(&desc, buff_size, false);
    KepAdminQSetDataLength(&desc, buff_size);
    dorv_desc_put8(&desc, 16,
                   static_cast<uint8_t>(((mib_type << 2) & kMibTypeMask) | (bridge_type & kBridgeTypeMask)));
    dorv_status status = dorv_aq_send_cmd(hw, &desc, buff, buff_size, details);
    if (status == DORV_SUCCESS) {
        if (local_len != nullptr) {
            *local_len = dorv_desc_get16(&desc, 18);
        }
        if (remote_len != nullptr) {
            *remote_len = dorv_desc_get16(&desc, 20);
        }
    }
    return status;
}

dorv_status dorv_aq_cfg_lldp_mib_change_event(struct dorv_hw *hw, bool enable_update,
                                              struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LLDP_UPDATE_MIB);
    if (!enable_update) {
        dorv_desc_put8(&desc, 16, 1);
    }
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_add_lldp_tlv(struct dorv_hw *hw, uint8_t bridge_type, void *buff, uint16_t buff_size,
                                 uint16_t tlv_len, uint16_t *mib_len, struct dorv_asq_cmd_details *details)
{
    if (buff_size == 0 || tlv_len == 0 || buff == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LLDP_ADD_TLV);
    dorv_desc_put8(&desc, 16, static_cast<uint8_t>((bridge_type & kBridgeTypeMask) << 2));
    dorv_desc_put16(&desc, 18, tlv_len);
    return TlvCommand(hw, &desc, buff, buff_size, mib_len, details);
}

dorv_status dorv_aq_update_lldp_tlv(struct dorv_hw *hw, uint8_t bridge_type, void *buff, uint16_t buff_size,
                                    uint16_t old_len, uint16_t new_len, uint16_t offset, uint16_t *mib_len,
                                    struct dorv_asq_cmd_details *details)
{
    if (buff_size == 0 || old_len == 0 || new_len == 0 || offset == 0 || buff == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LLDP_UPDATE_TLV);
    dorv_desc_put8(&desc, 16, static_cast<uint8_t>((bridge_type & kBridgeTypeMask) << 2));
    dorv_desc_put16(&desc, 18, old_len);
    dorv_desc_put16(&desc, 20, new_len);
    dorv_desc_put16(&desc, 22, offset);
    return TlvCommand(hw, &desc, buff, buff_size, mib_len, details);
}

dorv_status dorv_aq_delete_lldp_tlv(struct dorv_hw *hw, uint8_t bridge_type, void *buff, uint16_t buff_size,
                                    uint16_t tlv_len, uint16_t *mib_len, struct dorv_asq_cmd_details *details)
{
    if (buff_size == 0 || buff == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LLDP_DELETE_TLV);
    dorv_desc_put8(&desc, 16, static_cast<uint8_t>((bridge_type & kBridgeTypeMask) << 2));
    dorv_desc_put16(&desc, 18, tlv_len);
    return TlvCommand(hw, &desc, buff, buff_size, mib_len, details);
}

dorv_status dorv_aq_stop_lldp(struct dorv_hw *hw, bool shutdown_agent, bool persist,
                              struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LLDP_STOP);
    uint8_t command = shutdown_agent ? kLldpShutdown : 0;
    if (persist) {
        if (Persistent(hw)) {
            command |= kLldpPersistent;
        } else {
            dorv_debug_print(hw, DORV_DEBUG_ALL, "Persistent Stop LLDP not supported by current FW version.\n");
        }
    }
    dorv_desc_put8(&desc, 16, command);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_start_lldp(struct dorv_hw *hw, bool persist, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LLDP_START);
    uint8_t command = kLldpStart;
    if (persist) {
        if (Persistent(hw)) {
            command |= kLldpPersistent;
        } else {
            dorv_debug_print(hw, DORV_DEBUG_ALL, "Persistent Start LLDP not supported by current FW version.\n");
        }
    }
    dorv_desc_put8(&desc, 16, command);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_get_cee_dcb_config(struct dorv_hw *hw, void *buff, uint16_t buff_size,
                                       struct dorv_asq_cmd_details *details)
{
    if (buff_size == 0 || buff == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_CEE_DCB_CFG);
    dorv_desc_add_buffer_flags(&desc, buff_size, false);
    return dorv_aq_send_cmd(hw, &desc, buff, buff_size, details);
}

dorv_status dorv_aq_set_lldp_mib(struct dorv_hw *hw, uint8_t mib_type, void *buff, uint16_t buff_size,
                                 struct dorv_asq_cmd_details *details)
{
    if (buff_size == 0 || buff == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LLDP_SET_LOCAL_MIB);
    dorv_desc_add_buffer_flags(&desc, buff_size, true);
    KepAdminQSetDataLength(&desc, buff_size);
    dorv_desc_put8(&desc, 16, mib_type);
    dorv_desc_put16(&desc, 18, buff_size);
    return dorv_aq_send_cmd(hw, &desc, buff, buff_size, details);
}

dorv_status dorv_aq_start_stop_dcbx(struct dorv_hw *hw, bool start_agent, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LLDP_STOP_START_SPEC_AGENT);
    if (start_agent) {
        dorv_desc_put8(&desc, 16, 1);
    }
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_restore_lldp(struct dorv_hw *hw, uint8_t *setting, bool restore,
                                 struct dorv_asq_cmd_details *details)
{
    if (!Persistent(hw)) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "Restore LLDP not supported by current FW version.\n");
        return DORV_ERR_DEVICE_NOT_SUPPORTED;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_LLDP_RESTORE);
    if (restore) {
        dorv_desc_put8(&desc, 16, kLldpRestore);
    }
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (setting != nullptr) {
        *setting = dorv_desc_get8(&desc, 16) & 1u;
    }
    return status;
}
