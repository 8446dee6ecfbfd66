// The LAN transmit queues of a VSI: a queue added under a free queue-group
// node of the VSI's branch and recorded in its queue context, queues
// removed with their leaves, and the VSI's queue layers sized per class.
#include "kepbytes.h"
#include "sivo_debug.h"
#include "sivo_lan_txq.h"
#include "sivo_osdep.h"
#include "sivo_sched.h"
#include "sivo_sched_bw.h"
#include "sivo_vsi.h"

namespace {
constexpr uint32_t kElemInfoValid = 1;
constexpr uint32_t kElemInfoGeneric = 2;
constexpr uint32_t kElemInfoCirId = 4;
constexpr uint32_t kElemInfoCirWeight = 6;
constexpr uint32_t kElemInfoEirId = 8;
constexpr uint32_t kElemInfoEirWeight = 10;

bool sivo_port_ready(const sivo_port_info *pi)
{
    return pi != nullptr && pi->sched_state == SIVO_SCHED_PORT_STATE_READY;
}
} // namespace

sivo_lan_q_ctx *sivo_find_lan_q_ctx(sivo_hw *hw, uint16_t vsi_handle, uint8_t tc, uint16_t q_handle)
{
    sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw, vsi_handle);
    if (vsi == nullptr || tc >= SIVO_MAX_TRAFFIC_CLASS || vsi->lan_q_ctx[tc] == nullptr) {
        return nullptr;
    }
    if (q_handle >= vsi->num_lan_q_entries[tc]) {
        sivo_debug_print(hw, SIVO_DBG_QCTX, "q_handle %d is out of range\n", q_handle);
        return nullptr;
    }
    return &vsi->lan_q_ctx[tc][q_handle];
}

sivo_status sivo_enable_vsi_txq(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint16_t q_handle,
                                uint8_t num_qgrps, uint8_t *buf, uint16_t buf_size, sivo_cmd_details *cd)
{
    if (!sivo_port_ready(pi)) {
        return SIVO_ERR_CFG;
    }
    if (buf == nullptr || buf_size < SIVO_TXQ_GRP_HDR_SIZE + SIVO_TXQ_ENTRY_SIZE) {
        return SIVO_ERR_PARAM;
    }
    if (num_qgrps > 1 || buf[SIVO_TXQ_GRP_NUM_TXQS] > 1) {
        return SIVO_ERR_MAX_LIMIT;
    }
    sivo_hw *hw = pi->hw;
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = SIVO_SUCCESS;
    sivo_acquire_lock(&pi->sched_lock);
    sivo_lan_q_ctx *q_ctx = sivo_find_lan_q_ctx(hw, vsi_handle, tc, q_handle);
    sivo_sched_node *parent =
        q_ctx != nullptr ? sivo_sched_get_free_qparent(pi, vsi_handle, tc, SIVO_SCHED_NODE_OWNER_LAN) : nullptr;
    if (q_ctx == nullptr) {
        sivo_debug_print(hw, SIVO_DBG_QCTX, "Enaq: invalid queue handle %d\n", q_handle);
        status = SIVO_ERR_PARAM;
    } else if (parent == nullptr) {
        status = SIVO_ERR_PARAM;
    }
    uint8_t *entry = buf + SIVO_TXQ_GRP_HDR_SIZE;
    if (status == SIVO_SUCCESS) {
        KepPutLe32(buf + SIVO_TXQ_GRP_PARENT_TEID, sivo_sched_node_teid(parent));
        uint8_t *info = entry + SIVO_TXQ_ENTRY_INFO;
        info[kElemInfoValid] = SIVO_SCHED_DFLT_VALID_SECTIONS;
        info[kElemInfoGeneric] = 0;
        KepPutLe16(info + kElemInfoCirId, SIVO_SCHED_DFLT_RL_PROF_ID);
        KepPutLe16(info + kElemInfoCirWeight, SIVO_SCHED_DFLT_BW_WT);
        KepPutLe16(info + kElemInfoEirId, SIVO_SCHED_DFLT_RL_PROF_ID);
        KepPutLe16(info + kElemInfoEirWeight, SIVO_SCHED_DFLT_BW_WT);
        status = sivo_aq_add_lan_txq(hw, num_qgrps, buf, buf_size, cd);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_QCTX, "enable queue %d failed %d\n",
                             KepGetLe16(entry + SIVO_TXQ_ENTRY_TXQ_ID), hw->adminq.sq_last_status);
        }
    }
    if (status == SIVO_SUCCESS) {
        q_ctx->q_handle = q_handle;
        q_ctx->q_teid = KepGetLe32(entry + SIVO_TXQ_ENTRY_Q_TEID);
        uint8_t element[SIVO_SCHED_ELEM_SIZE] = {};
        KepPutLe32(element + SIVO_SCHED_ELEM_PARENT_TEID, sivo_sched_node_teid(parent));
        KepPutLe32(element + SIVO_SCHED_ELEM_NODE_TEID, q_ctx->q_teid);
        element[SIVO_SCHED_ELEM_TYPE] = SIVO_AQC_ELEM_TYPE_LEAF;
        element[SIVO_SCHED_ELEM_VALID] = entry[SIVO_TXQ_ENTRY_INFO + kElemInfoValid];
        status = sivo_sched_add_node(pi, static_cast<uint8_t>(hw->sched_layers - 1), element, nullptr);
        if (status == SIVO_SUCCESS) {
            status = sivo_sched_replay_q_bw(pi, q_ctx);
        }
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

sivo_status sivo_disable_vsi_txq(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint8_t num_queues,
                                 const uint16_t *q_handles, const uint16_t *q_ids, const uint32_t *q_teids,
                                 uint8_t rst_src, uint16_t vmvf_num, sivo_cmd_details *cd)
{
    if (!sivo_port_ready(pi)) {
        return SIVO_ERR_CFG;
    }
    sivo_hw *hw = pi->hw;
    if (num_queues == 0) {
        if (rst_src == SIVO_NO_RESET) {
            return SIVO_ERR_CFG;
        }
        const sivo_status status = sivo_aq_dis_lan_txq(hw, 0, nullptr, 0, rst_src, vmvf_num, cd);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_QCTX, "VM%d disable failed %d\n", vmvf_num, hw->adminq.sq_last_status);
        }
        return status;
    }
    if (q_handles == nullptr || q_ids == nullptr || q_teids == nullptr) {
        return SIVO_ERR_PARAM;
    }
    // One queue per command: the group with its padding.
    const uint16_t buf_size = SIVO_DIS_TXQ_GRP_Q_IDS + 2;
    auto *qg = static_cast<uint8_t *>(sivo_malloc(hw, buf_size));
    if (qg == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_status status = SIVO_ERR_DOES_NOT_EXIST;
    sivo_acquire_lock(&pi->sched_lock);
    for (uint8_t i = 0; i < num_queues; i++) {
        sivo_sched_node *node = sivo_sched_find_node(pi->sched_root, q_teids[i]);
        if (node == nullptr) {
            continue;
        }
        sivo_lan_q_ctx *q_ctx = sivo_find_lan_q_ctx(hw, vsi_handle, tc, q_handles[i]);
        if (q_ctx == nullptr) {
            sivo_debug_print(hw, SIVO_DBG_QCTX, "invalid queue handle%d\n", q_handles[i]);
            continue;
        }
        if (q_ctx->q_handle != q_handles[i]) {
            sivo_debug_print(hw, SIVO_DBG_QCTX, "Err:handles %d %d\n", q_ctx->q_handle, q_handles[i]);
            continue;
        }
        KepPutLe32(qg, KepGetLe32(node->element + SIVO_SCHED_ELEM_PARENT_TEID));
        qg[SIVO_DIS_TXQ_GRP_NUM_QS] = 1;
        KepPutLe16(qg + SIVO_DIS_TXQ_GRP_Q_IDS, q_ids[i]);
        status = sivo_aq_dis_lan_txq(hw, 1, qg, buf_size, rst_src, vmvf_num, cd);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_QCTX, "disable queue %d failed %d\n", q_ids[i], hw->adminq.sq_last_status);
            break;
        }
        sivo_sched_free_node(pi, node);
        q_ctx->q_handle = SIVO_INVAL_Q_HANDLE;
    }
    sivo_release_lock(&pi->sched_lock);
    sivo_free(hw, qg);
    return status;
}

sivo_status sivo_cfg_vsi_lan(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc_bitmap, const uint16_t *max_lanqs)
{
    if (!sivo_port_ready(pi)) {
        return SIVO_ERR_CFG;
    }
    if (!sivo_is_vsi_valid(pi->hw, vsi_handle) || max_lanqs == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = SIVO_SUCCESS;
    sivo_acquire_lock(&pi->sched_lock);
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS && status == SIVO_SUCCESS; tc++) {
        if (sivo_sched_get_tc_node(pi, tc) == nullptr) {
            continue;
        }
        status = sivo_sched_cfg_vsi(pi, vsi_handle, tc, max_lanqs[tc], SIVO_SCHED_NODE_OWNER_LAN,
                                    (tc_bitmap & (1u << tc)) != 0);
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}
