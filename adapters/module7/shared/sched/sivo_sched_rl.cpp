// Rate-limit profiles: the conversion of a rate into the firmware's profile
// fields, the per-layer lists of profiles shared by reference count, the
// layer that serves a node, and setting a node's minimum, maximum or shared
// limit through them.
#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sched_bw.h"

namespace {
constexpr uint32_t kCountIn = 16;
constexpr uint32_t kCountOut = 18;
constexpr int64_t kBitsPerByte = 8;
constexpr int64_t kKilo = 1000;
constexpr int64_t kRlPrecision = 10000;
constexpr int64_t kRlRound = 5000;
constexpr int64_t kRlMinMultiplier = 1290000;
constexpr int64_t kTimeSliceBase = 32;
constexpr int64_t kMaxEncode = 64;
constexpr int64_t kWakeUpIntMax = 63;
constexpr uint16_t kWakeUpIntFlag = 0x8000;
constexpr int64_t kWakeUpFracShift = 9;
constexpr int64_t kWakeUpFracUnits = 512;
constexpr int64_t kWakeUpFracMask = 0x1FF;

sivo_status sivo_aq_rl_profile(sivo_hw *hw, uint16_t opcode, uint16_t num_profiles, uint8_t *buf, uint16_t buf_size,
                               uint16_t *num_processed, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, opcode);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set16(&desc, kCountIn, num_profiles);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    if (status == SIVO_SUCCESS && num_processed != nullptr) {
        *num_processed = sivo_desc_get16(&desc, kCountOut);
    }
    return status;
}

sivo_rl_profile *sivo_rl_of(sivo_list_head *link)
{
    return sivo_list_entry_of<sivo_rl_profile>(link, offsetof(sivo_rl_profile, list_entry));
}

uint8_t sivo_rl_prof_type(const sivo_rl_profile *rl) { return rl->profile[SIVO_RL_PROF_FLAGS] & SIVO_RL_PROF_TYPE_M; }
uint16_t sivo_rl_prof_id(const sivo_rl_profile *rl) { return KepGetLe16(rl->profile + SIVO_RL_PROF_ID); }

// Whether a layer's property record offers profiles of a rate type.
bool sivo_layer_offers(const sivo_hw *hw, uint8_t layer, uint8_t rl_type)
{
    const uint8_t *props = hw->sched_layer_props + SIVO_SCHED_LAYER_PROPS_SIZE * layer;
    switch (rl_type) {
    case SIVO_MIN_BW:
        return KepGetLe16(props + SIVO_SCHED_LAYER_MAX_CIR_PROFILES) != 0;
    case SIVO_MAX_BW:
        return KepGetLe16(props + SIVO_SCHED_LAYER_MAX_EIR_PROFILES) != 0;
    case SIVO_SHARED_BW:
        return KepGetLe16(props + SIVO_SCHED_LAYER_MAX_SRL_PROFILES) != 0;
    default:
        return false;
    }
}

// Finds the profile of (type, rate) in a layer's list or adds it in the firmware.
sivo_rl_profile *sivo_sched_add_rl_profile(sivo_hw *hw, uint8_t rl_type, uint32_t bw, uint8_t layer_num)
{
    if (layer_num >= SIVO_MAX_TRAFFIC_CLASSES_LAYERS || rl_type == SIVO_UNKNOWN_BW || rl_type > SIVO_SHARED_BW) {
        return nullptr;
    }
    const uint8_t profile_type = static_cast<uint8_t>(rl_type - 1);
    sivo_list_head *head = &hw->rl_profiles[layer_num];
    if (!sivo_list_unset_or_empty(head)) {
        for (sivo_list_head *p = head->next; p != head; p = p->next) {
            sivo_rl_profile *rl = sivo_rl_of(p);
            if (sivo_rl_prof_type(rl) == profile_type && rl->bw == bw) {
                return rl;
            }
        }
    }
    auto *rl = static_cast<sivo_rl_profile *>(sivo_malloc(hw, sizeof(sivo_rl_profile)));
    if (rl == nullptr) {
        return nullptr;
    }
    if (!sivo_sched_bw_to_rl_profile(hw, bw, rl->profile)) {
        sivo_free(hw, rl);
        return nullptr;
    }
    rl->bw = bw;
    rl->profile[SIVO_RL_PROF_LEVEL] = static_cast<uint8_t>(layer_num + 1);
    rl->profile[SIVO_RL_PROF_FLAGS] = profile_type;
    KepPutLe16(rl->profile + SIVO_RL_PROF_MAX_BURST, hw->rl_burst_size);
    uint16_t processed = 0;
    const sivo_status status =
        sivo_aq_add_rl_profile(hw, 1, rl->profile, SIVO_RL_PROF_ELEM_SIZE, &processed, nullptr);
    if (status != SIVO_SUCCESS || processed != 1) {
        sivo_free(hw, rl);
        return nullptr;
    }
    rl->prof_id_ref = 0;
    if (head->next == nullptr) {
        sivo_list_init_head(head);
    }
    sivo_list_add_tail(&rl->list_entry, head);
    return rl;
}

// The profile ID a node's element carries for a rate type.
uint16_t sivo_sched_get_node_rl_prof_id(const sivo_sched_node *node, uint8_t rl_type)
{
    const uint8_t valid = node->element[SIVO_SCHED_ELEM_VALID];
    switch (rl_type) {
    case SIVO_MIN_BW:
        return (valid & SIVO_AQC_ELEM_VALID_CIR) ? KepGetLe16(node->element + SIVO_SCHED_ELEM_CIR_ID)
                                                 : SIVO_SCHED_INVAL_PROF_ID;
    case SIVO_MAX_BW:
        return (valid & SIVO_AQC_ELEM_VALID_EIR) ? KepGetLe16(node->element + SIVO_SCHED_ELEM_EIR_ID)
                                                 : SIVO_SCHED_INVAL_PROF_ID;
    case SIVO_SHARED_BW:
        return (valid & SIVO_AQC_ELEM_VALID_SHARED) ? KepGetLe16(node->element + SIVO_SCHED_ELEM_SRL_ID)
                                                    : SIVO_SCHED_INVAL_PROF_ID;
    default:
        return SIVO_SCHED_INVAL_PROF_ID;
    }
}

// Writes a profile ID into a node's element in the firmware.
sivo_status sivo_sched_cfg_node_bw_lmt(sivo_hw *hw, sivo_sched_node *node, uint8_t rl_type, uint16_t rl_prof_id)
{
    uint8_t elem[SIVO_SCHED_ELEM_SIZE];
    sivo_memcpy(elem, node->element, SIVO_SCHED_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
    switch (rl_type) {
    case SIVO_MIN_BW:
        elem[SIVO_SCHED_ELEM_VALID] |= SIVO_AQC_ELEM_VALID_CIR;
        KepPutLe16(elem + SIVO_SCHED_ELEM_CIR_ID, rl_prof_id);
        break;
    case SIVO_MAX_BW:
        elem[SIVO_SCHED_ELEM_VALID] |= SIVO_AQC_ELEM_VALID_EIR;
        KepPutLe16(elem + SIVO_SCHED_ELEM_EIR_ID, rl_prof_id);
        break;
    case SIVO_SHARED_BW:
        elem[SIVO_SCHED_ELEM_VALID] |= SIVO_AQC_ELEM_VALID_SHARED;
        KepPutLe16(elem + SIVO_SCHED_ELEM_SRL_ID, rl_prof_id);
        break;
    default:
        return SIVO_ERR_PARAM;
    }
    return sivo_sched_update_elem(hw, node, elem);
}

// Drops one reference of the profile (layer, type, ID) and deletes it when unused.
sivo_status sivo_sched_rm_rl_profile(sivo_hw *hw, uint8_t layer_num, uint8_t profile_type, uint16_t profile_id)
{
    if (layer_num >= SIVO_MAX_TRAFFIC_CLASSES_LAYERS) {
        return SIVO_ERR_PARAM;
    }
    sivo_list_head *head = &hw->rl_profiles[layer_num];
    if (sivo_list_unset_or_empty(head)) {
        return SIVO_SUCCESS;
    }
    for (sivo_list_head *p = head->next; p != head; p = p->next) {
        sivo_rl_profile *rl = sivo_rl_of(p);
        if (sivo_rl_prof_type(rl) != profile_type || sivo_rl_prof_id(rl) != profile_id) {
            continue;
        }
        if (rl->prof_id_ref != 0) {
            rl->prof_id_ref--;
        }
        const sivo_status status = sivo_sched_del_rl_profile(hw, rl);
        if (status == SIVO_ERR_IN_USE) {
            return SIVO_SUCCESS;
        }
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_SCHED, "Remove rl profile failed\n");
        }
        return status;
    }
    return SIVO_SUCCESS;
}

// Walks a layer's list; the callback may unlink and free the record it is given.
template <typename F> void sivo_for_each_rl(sivo_hw *hw, uint8_t layer, F fn)
{
    sivo_list_head *head = &hw->rl_profiles[layer];
    if (sivo_list_unset_or_empty(head)) {
        return;
    }
    for (sivo_list_head *p = head->next, *next = p->next; p != head; p = next, next = p->next) {
        fn(sivo_rl_of(p));
    }
}
} // namespace

sivo_status sivo_aq_add_rl_profile(sivo_hw *hw, uint16_t num_profiles, uint8_t *buf, uint16_t buf_size,
                                   uint16_t *num_processed, sivo_cmd_details *cd)
{
    return sivo_aq_rl_profile(hw, SIVO_AQC_OPC_ADD_RL_PROFILES, num_profiles, buf, buf_size, num_processed, cd);
}

sivo_status sivo_aq_query_rl_profile(sivo_hw *hw, uint16_t num_profiles, uint8_t *buf, uint16_t buf_size,
                                     sivo_cmd_details *cd)
{
    return sivo_aq_rl_profile(hw, SIVO_AQC_OPC_QUERY_RL_PROFILES, num_profiles, buf, buf_size, nullptr, cd);
}

sivo_status sivo_aq_remove_rl_profile(sivo_hw *hw, uint16_t num_profiles, uint8_t *buf, uint16_t buf_size,
                                      uint16_t *num_processed, sivo_cmd_details *cd)
{
    return sivo_aq_rl_profile(hw, SIVO_AQC_OPC_REMOVE_RL_PROFILES, num_profiles, buf, buf_size, num_processed, cd);
}

bool sivo_sched_bw_to_rl_profile(sivo_hw *hw, uint32_t bw, uint8_t *profile)
{
    if (bw < SIVO_SCHED_MIN_BW || bw > SIVO_SCHED_MAX_BW) {
        return false;
    }
    const int64_t clock = hw->psm_clock_hz;
    const int64_t bytes_per_sec = (static_cast<int64_t>(bw) * kKilo) / kBitsPerByte;
    for (int64_t encode = 0; encode < kMaxEncode; encode++) {
        // clock / (32 x 2^encode), without overflowing the divisor.
        const int64_t ts_rate = encode + 5 < 63 ? clock / (kTimeSliceBase << encode) : 0;
        if (ts_rate <= 0) {
            continue;
        }
        const int64_t mv_tmp = (bytes_per_sec * kRlPrecision) / ts_rate + kRlRound;
        if (mv_tmp < kRlMinMultiplier) {
            continue;
        }
        const int64_t wu = clock / bytes_per_sec;
        uint16_t wake_up;
        if (wu > kWakeUpIntMax) {
            wake_up = static_cast<uint16_t>(wu | kWakeUpIntFlag);
        } else {
            int64_t frac = (clock * kRlPrecision) / bytes_per_sec - wu * kRlPrecision;
            if (frac > kRlRound) {
                frac++;
            }
            wake_up = static_cast<uint16_t>((wu << kWakeUpFracShift) |
                                            (((frac * kWakeUpFracUnits) / kRlPrecision) & kWakeUpFracMask));
        }
        KepPutLe16(profile + SIVO_RL_PROF_MULTIPLY, static_cast<uint16_t>(mv_tmp / kRlPrecision));
        KepPutLe16(profile + SIVO_RL_PROF_WAKE_UP, wake_up);
        KepPutLe16(profile + SIVO_RL_PROF_ENCODE, static_cast<uint16_t>(encode));
        return true;
    }
    return false;
}

uint8_t sivo_sched_get_rl_prof_layer(sivo_port_info *pi, uint8_t rl_type, uint8_t layer_index)
{
    sivo_hw *hw = pi->hw;
    if (layer_index >= hw->sched_layers || hw->sched_layer_props == nullptr) {
        return SIVO_SCHED_INVAL_LAYER_NUM;
    }
    switch (rl_type) {
    case SIVO_MIN_BW:
    case SIVO_MAX_BW:
        return sivo_layer_offers(hw, layer_index, rl_type) ? layer_index : SIVO_SCHED_INVAL_LAYER_NUM;
    case SIVO_SHARED_BW:
        if (sivo_layer_offers(hw, layer_index, rl_type)) {
            return layer_index;
        }
        if (layer_index + 1 < hw->sched_layers && sivo_layer_offers(hw, layer_index + 1, rl_type)) {
            return static_cast<uint8_t>(layer_index + 1);
        }
        if (layer_index > 0 && sivo_layer_offers(hw, layer_index - 1, rl_type)) {
            return static_cast<uint8_t>(layer_index - 1);
        }
        return SIVO_SCHED_INVAL_LAYER_NUM;
    default:
        return SIVO_SCHED_INVAL_LAYER_NUM;
    }
}

sivo_status sivo_sched_validate_srl_node(sivo_sched_node *node, uint8_t sel_layer)
{
    if (sel_layer == node->layer) {
        return SIVO_SUCCESS;
    }
    if (sel_layer == node->layer + 1 && node->child_count == 1) {
        return SIVO_SUCCESS;
    }
    if (sel_layer + 1 == node->layer && node->parent != nullptr && node->parent->child_count == 1) {
        return SIVO_SUCCESS;
    }
    return SIVO_ERR_CFG;
}

sivo_sched_node *sivo_sched_get_srl_node(sivo_sched_node *node, uint8_t srl_layer)
{
    if (srl_layer > node->layer) {
        return node->child_count != 0 ? node->children[0] : nullptr;
    }
    if (srl_layer < node->layer) {
        return node->parent;
    }
    return node;
}

sivo_status sivo_sched_set_node_bw_lmt(sivo_port_info *pi, sivo_sched_node *node, uint8_t rl_type, uint32_t bw)
{
    if (pi == nullptr || node == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    sivo_sched_purge_rl_profiles(hw);
    const uint8_t layer_num = sivo_sched_get_rl_prof_layer(pi, rl_type, node->layer);
    if (layer_num == SIVO_SCHED_INVAL_LAYER_NUM) {
        return SIVO_ERR_PARAM;
    }
    const uint8_t profile_type = static_cast<uint8_t>(rl_type - 1);
    const uint16_t old_id = sivo_sched_get_node_rl_prof_id(node, rl_type);
    if (bw != SIVO_SCHED_DFLT_BW) {
        sivo_rl_profile *rl = sivo_sched_add_rl_profile(hw, rl_type, bw, layer_num);
        if (rl == nullptr) {
            return SIVO_ERR_PARAM;
        }
        const uint16_t new_id = sivo_rl_prof_id(rl);
        sivo_status status = sivo_sched_cfg_node_bw_lmt(hw, node, rl_type, new_id);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        rl->prof_id_ref++;
        if (old_id == SIVO_SCHED_INVAL_PROF_ID || old_id == new_id ||
            (old_id == SIVO_SCHED_DFLT_RL_PROF_ID && rl_type != SIVO_SHARED_BW)) {
            return SIVO_SUCCESS;
        }
        return sivo_sched_rm_rl_profile(hw, layer_num, profile_type, old_id);
    }
    const uint16_t new_id = rl_type == SIVO_SHARED_BW ? SIVO_SCHED_NO_SHARED_RL_PROF_ID : SIVO_SCHED_DFLT_RL_PROF_ID;
    sivo_status status = sivo_sched_cfg_node_bw_lmt(hw, node, rl_type, new_id);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (old_id != SIVO_SCHED_DFLT_RL_PROF_ID && old_id != SIVO_SCHED_INVAL_PROF_ID) {
        return sivo_sched_rm_rl_profile(hw, layer_num, profile_type, old_id);
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_sched_del_rl_profile(sivo_hw *hw, sivo_rl_profile *rl_info)
{
    if (rl_info->prof_id_ref != 0) {
        return SIVO_ERR_IN_USE;
    }
    uint16_t processed = 0;
    const sivo_status status =
        sivo_aq_remove_rl_profile(hw, 1, rl_info->profile, SIVO_RL_PROF_ELEM_SIZE, &processed, nullptr);
    if (status != SIVO_SUCCESS || processed != 1) {
        return SIVO_ERR_CFG;
    }
    sivo_list_del(&rl_info->list_entry);
    sivo_free(hw, rl_info);
    return SIVO_SUCCESS;
}

void sivo_sched_purge_rl_profiles(sivo_hw *hw)
{
    for (uint8_t layer = 0; layer < hw->sched_layers && layer < SIVO_MAX_TRAFFIC_CLASSES_LAYERS; layer++) {
        sivo_for_each_rl(hw, layer, [hw](sivo_rl_profile *rl) {
            if (sivo_sched_del_rl_profile(hw, rl) == SIVO_SUCCESS) {
                sivo_debug_print(hw, SIVO_DBG_SCHED, "Removed rl profile\n");
            }
        });
    }
}

void sivo_sched_clear_rl_profiles(sivo_hw *hw)
{
    for (uint8_t layer = 0; layer < hw->sched_layers && layer < SIVO_MAX_TRAFFIC_CLASSES_LAYERS; layer++) {
        sivo_for_each_rl(hw, layer, [hw](sivo_rl_profile *rl) {
            rl->prof_id_ref = 0;
            if (sivo_sched_del_rl_profile(hw, rl) != SIVO_SUCCESS) {
                sivo_debug_print(hw, SIVO_DBG_SCHED, "Remove rl profile failed\n");
                sivo_list_del(&rl->list_entry);
                sivo_free(hw, rl);
            }
        });
    }
}
