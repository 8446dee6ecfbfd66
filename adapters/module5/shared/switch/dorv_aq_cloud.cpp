// Admin commands of the switch's control-packet filters, cloud filters and
// mirror rules.
#include <cstring>

#include "dorv_adminq.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_devids.h"
#include "dorv_switch_cmds.h"
#include "kepbytes.h"

namespace {
constexpr uint32_t kMacLength = 6;
constexpr uint32_t kFilterStatisticsSize = 8;
constexpr uint16_t kTunnelTypeShift = 9;
constexpr uint16_t kTunnelTypeMask = 0xF;
constexpr uint32_t kTenantShift = 8;
constexpr uint16_t kReplaceDataLength = 32;
constexpr uint32_t kReplaceBufferSize = 64;
constexpr uint16_t kReplaceFirmwareMajor = 6;
constexpr uint16_t kMirrorRuleTypeMask = 0x7;
constexpr uint16_t kMirrorAllIngress = 4;
constexpr uint16_t kMirrorAllEgress = 5;
constexpr uint16_t kMirrorVlan = 3;

dorv_status SendCloudFilters(struct dorv_hw *hw, uint16_t opcode, uint16_t seid, void *filters, uint8_t count,
                             uint32_t entry_size, bool big_buffer)
{
    const uint16_t length = static_cast<uint16_t>(count * entry_size);
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    dorv_desc_add_buffer_flags(&desc, length, true);
    KepAdminQSetDataLength(&desc, length);
    dorv_desc_put8(&desc, 16, count);
    dorv_desc_put16(&desc, 18, seid);
    if (big_buffer) {
        dorv_desc_put8(&desc, 20, 1);
    }
    dorv_fix_up_geneve_vni(static_cast<uint8_t *>(filters), count, entry_size);
    return dorv_aq_send_cmd(hw, &desc, filters, length, nullptr);
}

dorv_status MirrorRule(struct dorv_hw *hw, uint16_t opcode, uint16_t sw_seid, uint16_t rule_type, uint16_t id,
                       uint16_t count, uint16_t *mr_list, struct dorv_asq_cmd_details *details, uint16_t *rule_id,
                       uint16_t *rules_used, uint16_t *rules_free)
{
    const uint16_t length = static_cast<uint16_t>(count * 2);
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    if (count != 0 && mr_list != nullptr) {
        dorv_desc_add_buffer_flags(&desc, length, true);
        KepAdminQSetDataLength(&desc, length);
    }
    dorv_desc_put16(&desc, 16, sw_seid);
    dorv_desc_put16(&desc, 18, static_cast<uint16_t>(rule_type & kMirrorRuleTypeMask));
    dorv_desc_put16(&desc, 20, count);
    dorv_desc_put16(&desc, 22, id);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, count != 0 ? mr_list : nullptr, count != 0 ? length : 0,
                                          details);
    // The counts come back also when the firmware ran out of rules.
    if (status == DORV_SUCCESS || hw->aq.asq_last_status == DORV_AQ_RC_ENOSPC) {
        if (rule_id != nullptr) {
            *rule_id = dorv_desc_get16(&desc, 18);
        }
        if (rules_used != nullptr) {
            *rules_used = dorv_desc_get16(&desc, 20);
        }
        if (rules_free != nullptr) {
            *rules_free = dorv_desc_get16(&desc, 22);
        }
    }
    return status;
}
} // namespace

dorv_status dorv_aq_add_rem_control_packet_filter(struct dorv_hw *hw, const uint8_t *mac_addr, uint16_t ethtype,
                                                  uint16_t flags, uint16_t vsi_seid, uint16_t queue, bool is_add,
                                                  uint8_t *stats, struct dorv_asq_cmd_details *details)
{
    if (vsi_seid == 0) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, is_add ? DORV_AQC_OPC_ADD_CONTROL_PACKET_FILTER
                                             : DORV_AQC_OPC_REMOVE_CONTROL_PACKET_FILTER);
    if (mac_addr != nullptr) {
        for (uint32_t i = 0; i < kMacLength; i++) {
            dorv_desc_put8(&desc, 16 + i, mac_addr[i]);
        }
    }
    dorv_desc_put16(&desc, 22, ethtype);
    dorv_desc_put16(&desc, 24, flags);
    dorv_desc_put16(&desc, 26, vsi_seid);
    if (is_add) {
        dorv_desc_put16(&desc, 28, queue);
    }
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS && stats != nullptr) {
        for (uint32_t i = 0; i < kFilterStatisticsSize; i++) {
            stats[i] = dorv_desc_get8(&desc, 16 + i);
        }
    }
    return status;
}

void dorv_fix_up_geneve_vni(uint8_t *filters, uint8_t filter_count, uint32_t entry_size)
{
    for (uint8_t i = 0; i < filter_count; i++) {
        uint8_t *entry = filters + i * entry_size;
        const uint16_t tunnel = (KepGetLe16(entry + DORV_AQC_CLOUD_FILTER_FLAGS_OFFSET) >> kTunnelTypeShift) &
                                kTunnelTypeMask;
        if (tunnel == DORV_AQC_CLOUD_TUNNEL_GENEVE) {
            uint8_t *tenant = entry + DORV_AQC_CLOUD_FILTER_TENANT_OFFSET;
            KepPutLe32(tenant, KepGetLe32(tenant) << kTenantShift);
        }
    }
}

dorv_status dorv_aq_add_cloud_filters(struct dorv_hw *hw, uint16_t seid, void *filters, uint8_t filter_count)
{
    return SendCloudFilters(hw, DORV_AQC_OPC_ADD_CLOUD_FILTERS, seid, filters, filter_count,
                            DORV_AQC_CLOUD_FILTER_SIZE, false);
}

dorv_status dorv_aq_remove_cloud_filters(struct dorv_hw *hw, uint16_t seid, void *filters, uint8_t filter_count)
{
    return SendCloudFilters(hw, DORV_AQC_OPC_REMOVE_CLOUD_FILTERS, seid, filters, filter_count,
                            DORV_AQC_CLOUD_FILTER_SIZE, false);
}

dorv_status dorv_aq_add_cloud_filters_bb(struct dorv_hw *hw, uint16_t seid, void *filters, uint8_t filter_count)
{
    return SendCloudFilters(hw, DORV_AQC_OPC_ADD_CLOUD_FILTERS, seid, filters, filter_count,
                            DORV_AQC_CLOUD_FILTER_BB_SIZE, true);
}

dorv_status dorv_aq_rem_cloud_filters_bb(struct dorv_hw *hw, uint16_t seid, void *filters, uint8_t filter_count)
{
    return SendCloudFilters(hw, DORV_AQC_OPC_REMOVE_CLOUD_FILTERS, seid, filters, filter_count,
                            DORV_AQC_CLOUD_FILTER_BB_SIZE, true);
}

dorv_status dorv_aq_replace_cloud_filters(struct dorv_hw *hw, const uint8_t *request, uint8_t *buffer)
{
    if (hw->mac_type == DORV_MAC_GENERATION_2) {
        return DORV_ERR_DEVICE_NOT_SUPPORTED;
    }
    if (hw->aq.fw_maj_ver < kReplaceFirmwareMajor) {
        return DORV_NOT_SUPPORTED;
    }
    if (request == nullptr || buffer == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_REPLACE_CLOUD_FILTERS);
    dorv_desc_add_buffer_flags(&desc, kReplaceDataLength, true);
    KepAdminQSetDataLength(&desc, kReplaceDataLength);
    dorv_desc_put32(&desc, 16, KepGetLe32(request));
    dorv_desc_put8(&desc, 20, request[4]);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, buffer, kReplaceDataLength, nullptr);
    std::memmove(buffer + kReplaceDataLength, buffer, kReplaceBufferSize - kReplaceDataLength);
    return status;
}

dorv_status dorv_aq_add_mirror_rule(struct dorv_hw *hw, uint16_t sw_seid, uint16_t rule_type, uint16_t dest_vsi,
                                    uint16_t count, uint16_t *mr_list, struct dorv_asq_cmd_details *details,
                                    uint16_t *rule_id, uint16_t *rules_used, uint16_t *rules_free)
{
    const uint16_t type = rule_type & kMirrorRuleTypeMask;
    if (type != kMirrorAllIngress && type != kMirrorAllEgress && (count == 0 || mr_list == nullptr)) {
        return DORV_ERR_PARAM;
    }
    return MirrorRule(hw, DORV_AQC_OPC_ADD_MIRROR_RULE, sw_seid, rule_type, dest_vsi, count, mr_list, details,
                      rule_id, rules_used, rules_free);
}

dorv_status dorv_aq_delete_mirror_rule(struct dorv_hw *hw, uint16_t sw_seid, uint16_t rule_type, uint16_t rule_id,
                                       uint16_t count, uint16_t *mr_list, struct dorv_asq_cmd_details *details,
                                       uint16_t *rules_used, uint16_t *rules_free)
{
    if ((rule_type & kMirrorRuleTypeMask) == kMirrorVlan && (count == 0 || mr_list == nullptr)) {
        return DORV_ERR_PARAM;
    }
    return MirrorRule(hw, DORV_AQC_OPC_DELETE_MIRROR_RULE, sw_seid, rule_type, rule_id, count, mr_list, details,
                      nullptr, rules_used, rules_free);
}
