// Switch resources: one element of a resource type allocated or freed with
// the allocate/free command, the RSS global lookup tables and switch IDs
// built on it, the resource queries, mirror rules and storm control.
#include "sivo_sw_res.h"

#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"

namespace {
constexpr uint32_t kResTypeOffset = 0;
constexpr uint32_t kResCountOffset = 2;
constexpr uint32_t kResElemOffset = 4;
constexpr uint16_t kSharedDescType = 0x80;
constexpr uint16_t kDescTypeMask = 0x7F;
constexpr uint16_t kMirrorRuleIdMask = 0x3F;
constexpr uint16_t kMirrorRuleIdValid = 0x80;
constexpr uint16_t kMirrorRuleTypeMask = 0x7;
} // namespace

sivo_status sivo_alloc_free_one_res(sivo_hw *hw, uint16_t res_type, uint16_t opc, uint16_t *res_id)
{
    uint8_t buf[SIVO_ONE_RES_BUF_SIZE] = {};
    KepPutLe16(buf + kResTypeOffset, res_type);
    KepPutLe16(buf + kResCountOffset, 1);
    if (opc == SIVO_AQC_OPC_FREE_RES) {
        KepPutLe16(buf + kResElemOffset, *res_id);
    }
    const sivo_status status = sivo_aq_alloc_free_res(hw, 1, buf, sizeof(buf), opc, nullptr);
    if (status == SIVO_SUCCESS && opc == SIVO_AQC_OPC_ALLOC_RES) {
        *res_id = KepGetLe16(buf + kResElemOffset);
    }
    return status;
}

sivo_status sivo_alloc_rss_global_lut(sivo_hw *hw, bool shared_res, uint16_t *global_lut_id)
{
    const uint16_t type = shared_res ? SIVO_AQC_RES_TYPE_GLOBAL_RSS_HASH_SHARED : SIVO_AQC_RES_TYPE_GLOBAL_RSS_HASH;
    const sivo_status status = sivo_alloc_free_one_res(hw, type, SIVO_AQC_OPC_ALLOC_RES, global_lut_id);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_RES, "Failed to allocate %s RSS global LUT, status %d\n",
                         shared_res ? "shared" : "dedicated", status);
    }
    return status;
}

sivo_status sivo_free_rss_global_lut(sivo_hw *hw, uint16_t global_lut_id)
{
    const sivo_status status =
        sivo_alloc_free_one_res(hw, SIVO_AQC_RES_TYPE_GLOBAL_RSS_HASH, SIVO_AQC_OPC_FREE_RES, &global_lut_id);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_RES, "Failed to free RSS global LUT %d, status %d\n", global_lut_id, status);
    }
    return status;
}

sivo_status sivo_alloc_sw(sivo_hw *hw, bool ena_stats, bool shared_res, uint16_t *sw_id, uint16_t *counter_id)
{
    const uint16_t type = shared_res ? SIVO_AQC_RES_TYPE_SWID_SHARED : SIVO_AQC_RES_TYPE_SWID;
    sivo_status status = sivo_alloc_free_one_res(hw, type, SIVO_AQC_OPC_ALLOC_RES, sw_id);
    if (status == SIVO_SUCCESS && ena_stats) {
        status = sivo_alloc_free_one_res(hw, SIVO_AQC_RES_TYPE_VEB_COUNTER, SIVO_AQC_OPC_ALLOC_RES, counter_id);
    }
    return status;
}

sivo_status sivo_free_sw(sivo_hw *hw, uint16_t sw_id, uint16_t counter_id)
{
    const sivo_status status = sivo_alloc_free_one_res(hw, SIVO_AQC_RES_TYPE_SWID, SIVO_AQC_OPC_FREE_RES, &sw_id);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SWITCH, "CQ CMD Buffer:\n");
    }
    const sivo_status counter_status =
        sivo_alloc_free_one_res(hw, SIVO_AQC_RES_TYPE_VEB_COUNTER, SIVO_AQC_OPC_FREE_RES, &counter_id);
    if (counter_status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SWITCH, "VEB counter resource could not be freed\n");
        return counter_status;
    }
    return status;
}

sivo_status sivo_aq_get_res_alloc(sivo_hw *hw, uint16_t *num_entries, void *buf, uint16_t buf_size,
                                  sivo_cmd_details *cd)
{
    if (buf == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    if (buf_size < SIVO_AQ_GET_RES_ALLOC_BUF_LEN) {
        return SIVO_ERR_INVAL_SIZE;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_RES_ALLOC);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    if (status == SIVO_SUCCESS && num_entries != nullptr) {
        *num_entries = sivo_desc_get16(&desc, 16);
    }
    return status;
}

sivo_status sivo_aq_get_res_descs(sivo_hw *hw, uint16_t num_entries, void *buf, uint16_t buf_size, uint16_t res_type,
                                  bool res_shared, uint16_t *desc_id, sivo_cmd_details *cd)
{
    sivo_debug_print(hw, SIVO_DBG_TRACE, "%s\n", "sivo_aq_get_res_descs");
    if (buf == nullptr || buf_size != 2u * num_entries) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_RES_DESC);
    sivo_desc_set16(&desc, 16,
                    static_cast<uint16_t>((res_type & kDescTypeMask) | (res_shared ? kSharedDescType : 0)));
    sivo_desc_set16(&desc, 18, *desc_id);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    if (status == SIVO_SUCCESS) {
        *desc_id = sivo_desc_get16(&desc, 18);
    }
    return status;
}

sivo_status sivo_aq_add_update_mirror_rule(sivo_hw *hw, uint16_t rule_type, uint16_t dest_vsi, uint16_t count,
                                           const uint16_t *mr_list, sivo_cmd_details *cd, uint16_t *rule_id)
{
    uint8_t *buf = nullptr;
    uint16_t buf_size = 0;
    switch (rule_type) {
    case SIVO_AQC_RULE_TYPE_VPORT_INGRESS:
    case SIVO_AQC_RULE_TYPE_VPORT_EGRESS:
        if (count == 0 || mr_list == nullptr) {
            return SIVO_ERR_PARAM;
        }
        buf_size = static_cast<uint16_t>(2u * count);
        buf = static_cast<uint8_t *>(sivo_malloc(hw, buf_size));
        if (buf == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
        for (uint32_t i = 0; i < count; i++) {
            const uint16_t vsi = mr_list[i] & SIVO_AQC_RULE_MIRRORING_VSI_M;
            if (vsi >= SIVO_MAX_VSI) {
                sivo_debug_print(hw, SIVO_DBG_SWITCH, "Error VSI index (%u) out-of-range\n", vsi);
                sivo_free(hw, buf);
                return SIVO_ERR_OUT_OF_RANGE;
            }
            KepPutLe16(buf + 2 * i, static_cast<uint16_t>(vsi | (mr_list[i] & SIVO_AQC_RULE_ACT_M)));
        }
        break;
    case SIVO_AQC_RULE_TYPE_PPORT_INGRESS:
    case SIVO_AQC_RULE_TYPE_PPORT_EGRESS:
        if (count != 0 || mr_list != nullptr) {
            return SIVO_ERR_PARAM;
        }
        break;
    default:
        sivo_debug_print(hw, SIVO_DBG_SWITCH, "Error due to unsupported rule_type %u\n", rule_type);
        return SIVO_ERR_OUT_OF_RANGE;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_ADD_UPDATE_MIR_RULE);
    if (buf != nullptr) {
        sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    }
    if (*rule_id != SIVO_MIRROR_RULE_ID_NEW) {
        sivo_desc_set16(&desc, 16, static_cast<uint16_t>((*rule_id & kMirrorRuleIdMask) | kMirrorRuleIdValid));
    }
    sivo_desc_set16(&desc, 18, static_cast<uint16_t>(rule_type & kMirrorRuleTypeMask));
    sivo_desc_set16(&desc, 20, count);
    sivo_desc_set16(&desc, 22, dest_vsi);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    if (status == SIVO_SUCCESS) {
        *rule_id = sivo_desc_get16(&desc, 16) & kMirrorRuleIdMask;
    }
    sivo_free(hw, buf);
    return status;
}

sivo_status sivo_aq_delete_mirror_rule(sivo_hw *hw, uint16_t rule_id, bool keep_allocd, sivo_cmd_details *cd)
{
    if (rule_id >= SIVO_MIRROR_RULE_ID_MAX) {
        return SIVO_ERR_OUT_OF_RANGE;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_DEL_MIR_RULE);
    sivo_desc_set16(&desc, 16, static_cast<uint16_t>(rule_id | kMirrorRuleIdValid));
    if (keep_allocd) {
        sivo_desc_set16(&desc, 20, 1);
    }
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
}

sivo_status sivo_aq_set_storm_ctrl(sivo_hw *hw, uint32_t bcast_thresh, uint32_t mcast_thresh, uint32_t ctl_bitmask)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_STORM_CFG);
    sivo_desc_set32(&desc, 16, bcast_thresh & SIVO_AQ_THRESHOLD_M);
    sivo_desc_set32(&desc, 20, mcast_thresh & SIVO_AQ_THRESHOLD_M);
    sivo_desc_set32(&desc, 24, ctl_bitmask);
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, nullptr);
}

sivo_status sivo_aq_get_storm_ctrl(sivo_hw *hw, uint32_t *bcast_thresh, uint32_t *mcast_thresh,
                                   uint32_t *ctl_bitmask)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_STORM_CFG);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, nullptr, 0, nullptr);
    if (status == SIVO_SUCCESS) {
        if (bcast_thresh != nullptr) {
            *bcast_thresh = sivo_desc_get32(&desc, 16) & SIVO_AQ_THRESHOLD_M;
        }
        if (mcast_thresh != nullptr) {
            *mcast_thresh = sivo_desc_get32(&desc, 20) & SIVO_AQ_THRESHOLD_M;
        }
        if (ctl_bitmask != nullptr) {
            *ctl_bitmask = sivo_desc_get32(&desc, 24);
        }
    }
    return status;
}
