// Builders of the misc table's elements: push pages, the PM function table,
// HMC function values, FPM query and commit, ARP cache, APBVT, QHASH, the
// local MAC/IP table, no-op, suspend and resume.
#include "dorviw.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_layout.h"

namespace {
constexpr uint32_t kMaxPushIndex = 4095;
constexpr uint32_t kMaxArpIndex = 4095;
constexpr uint32_t kMaxPmIndex = 126;
constexpr uint32_t kTailPolls = 100000;
constexpr uint32_t kStaticPagesPolls = 1000;
constexpr uint32_t kFunctionValuesPolls = 1000000;

uint64_t MacValue(const uint8_t *mac)
{
    uint64_t value = 0;
    for (int i = 0; i < 6; ++i) {
        value = value << 8 | mac[i];
    }
    return value;
}

// The FPM elements and the two others that offer the wait by the tail: read
// the tail before posting, post, then wait as asked.
dorviw_status PostAndWait(dorviw_sc_cqp *cqp, uint64_t scratch, uint64_t *q, const char *label, bool post,
                          uint32_t tailPolls, uint8_t op, bool byTail, bool wait)
{
    uint32_t before = 0;
    dorviw_status status = cqp_check_tail(cqp, &before);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    status = dorviw_wqe_submit(cqp, scratch, q, label, post);
    if (status != DORVIW_SUCCESS || !post || !wait) {
        return status;
    }
    return byTail ? cqp_wait_tail(cqp, before, tailPolls) : dorviw_sc_poll_for_cqp_op_done(cqp, op, nullptr);
}

dorviw_status FpmElement(dorviw_sc_cqp *cqp, uint8_t op, uint8_t hmc_fn_id, dorviw_fpm_buffer *buffer,
                         uint64_t scratch, bool post, uint8_t wait_type, const char *label)
{
    if (buffer == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_HMC_FN, hmc_fn_id);
    dorviw_set(q, DORVIW_WQE_Q4, buffer->pa);
    dorviw_set(q, DORVIW_WQE_OPCODE, op);
    return PostAndWait(cqp, scratch, q, label, post, kTailPolls, op, wait_type == DORVIW_WAIT_TAIL,
                       wait_type == DORVIW_WAIT_TAIL || wait_type == DORVIW_WAIT_COMPLETION);
}

dorviw_status Simple(dorviw_sc_cqp *cqp, uint64_t *q, uint8_t op, uint64_t scratch, const char *label, bool post)
{
    dorviw_set(q, DORVIW_WQE_OPCODE, op);
    return dorviw_wqe_submit(cqp, scratch, q, label, post);
}
} // namespace

dorviw_status dorviw_wqe_submit(dorviw_sc_cqp *cqp, uint64_t scratch, uint64_t *q, const char *label, bool post)
{
    uint64_t *wqe = dorviw_sc_cqp_get_next_send_wqe(cqp, scratch);
    if (wqe == nullptr) {
        return DORVIW_ERR_RING_FULL;
    }
    dorviw_set(q, DORVIW_WQE_VALID, cqp->polarity);
    dorviw_put_qwords(wqe, q, 3);
    dorviw_put_qwords(wqe + 4, q + 4, 4);
    dorviw_put_qwords(wqe + 3, q + 3, 1);
    dorviw_debug_buf(cqp->dev, 0, label, wqe, DORVIW_WQE_SIZE);
    return post ? dorviw_sc_cqp_post_sq(cqp) : DORVIW_SUCCESS;
}

dorviw_status push_page_manage(dorviw_sc_cqp *cqp, dorviw_push_page_info *info, uint64_t scratch, bool post)
{
    if (info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (info->push_idx > kMaxPushIndex) {
        return DORVIW_ERR_INVALID_PUSH_PAGE_INDEX;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_QS_HANDLE, info->qs_handle);
    dorviw_set(q, DORVIW_WQE_HDR_INDEX10, info->push_idx);
    dorviw_set(q, DORVIW_WQE_BIT62, info->free_page);
    return Simple(cqp, q, DORVIW_OP_MANAGE_PUSH_PAGES, scratch, "MANAGE_PUSH_PAGES WQE", post);
}

dorviw_status pm_function_table_manage(dorviw_sc_cqp *cqp, uint8_t vf_index, uint8_t free_entry, uint64_t scratch,
                                       bool post)
{
    if (vf_index > kMaxPmIndex) {
        return DORVIW_ERR_INVALID_HMCFN_ID;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_HDR_INDEX8, vf_index);
    dorviw_set(q, DORVIW_WQE_BIT62, free_entry);
    return Simple(cqp, q, DORVIW_OP_MANAGE_HMC_PM_FUNC_TABLE, scratch, "MANAGE_HMC_PM_FUNC_TABLE WQE", post);
}

dorviw_status hmc_function_values_set(dorviw_sc_cqp *cqp, uint8_t value3, uint8_t value6, uint64_t scratch, bool post,
                                      bool poll_registers)
{
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_VALUE3, value3);
    dorviw_set(q, DORVIW_WQE_VALUE6, value6);
    dorviw_set(q, DORVIW_WQE_OPCODE, DORVIW_OP_SET_HMC_RESOURCE_PROFILE);
    return PostAndWait(cqp, scratch, q, nullptr, post, kFunctionValuesPolls,
                       DORVIW_OP_SET_HMC_RESOURCE_PROFILE, poll_registers, true);
}

dorviw_status fpm_commit(dorviw_sc_cqp *cqp, uint8_t hmc_fn_id, dorviw_fpm_buffer *buffer, uint64_t scratch,
                         bool post, uint8_t wait_type)
{
    return FpmElement(cqp, DORVIW_OP_COMMIT_FPM_VALUES, hmc_fn_id, buffer, scratch, post, wait_type,
                      "COMMIT_FPM_VALUES WQE");
}

dorviw_status fpm_query(dorviw_sc_cqp *cqp, uint8_t hmc_fn_id, dorviw_fpm_buffer *buffer, uint64_t scratch, bool post,
                        uint8_t wait_type)
{
    return FpmElement(cqp, DORVIW_OP_QUERY_FPM_VALUES, hmc_fn_id, buffer, scratch, post, wait_type, "QUERY_FPM WQE");
}

dorviw_status static_hmc_pages_allocated(dorviw_sc_cqp *cqp, uint8_t hmc_fn_id, uint64_t scratch, bool post,
                                         bool poll_registers)
{
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_HMC_FN6, hmc_fn_id);
    dorviw_set(q, DORVIW_WQE_OPCODE, DORVIW_OP_SHMC_PAGES_ALLOCATED);
    return PostAndWait(cqp, scratch, q, "SHMC_PAGES_ALLOCATED WQE", post, kStaticPagesPolls,
                       DORVIW_OP_SHMC_PAGES_ALLOCATED, poll_registers, true);
}

dorviw_status add_arp_cache_entry(dorviw_sc_cqp *cqp, dorviw_arp_entry_info *info, uint64_t scratch, bool post)
{
    if (info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (info->arp_index > kMaxArpIndex) {
        return DORVIW_ERR_INVALID_ARP_INDEX;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_Q1, info->reach_max);
    dorviw_set(q, DORVIW_WQE_MAC_Q2, MacValue(info->mac_addr));
    dorviw_set(q, DORVIW_WQE_HDR_INDEX16, info->arp_index);
    dorviw_set(q, DORVIW_WQE_BIT42, 1);
    dorviw_set(q, DORVIW_WQE_BIT43, info->permanent);
    return Simple(cqp, q, DORVIW_OP_MANAGE_ARP, scratch, "ARP_CACHE_ENTRY WQE", post);
}

dorviw_status delete_arp_cache_entry(dorviw_sc_cqp *cqp, uint16_t index, uint64_t scratch, bool post)
{
    if (index > kMaxArpIndex) {
        return DORVIW_ERR_INVALID_ARP_INDEX;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_HDR_INDEX16, index);
    return Simple(cqp, q, DORVIW_OP_MANAGE_ARP, scratch, "ARP_CACHE_DEL_ENTRY WQE", post);
}

dorviw_status arp_cache_entry_lookup(dorviw_sc_cqp *cqp, uint16_t index, uint64_t scratch, bool post)
{
    if (index > kMaxArpIndex) {
        return DORVIW_ERR_INVALID_ARP_INDEX;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_HDR_INDEX16, index);
    dorviw_set(q, DORVIW_WQE_BIT44, 1);
    return Simple(cqp, q, DORVIW_OP_MANAGE_ARP, scratch, "QUERY_ARP_CACHE_ENTRY WQE", post);
}

dorviw_status manage_apbvt_entry(dorviw_sc_cqp *cqp, dorviw_apbvt_info *info, uint64_t scratch, bool post)
{
    if (info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_PORT, info->port);
    dorviw_set(q, DORVIW_WQE_BIT62, info->add);
    return Simple(cqp, q, DORVIW_OP_MANAGE_APBVT, scratch, "MANAGE_APBVT WQE", post);
}

dorviw_status qhash_entry_manage(dorviw_sc_cqp *cqp, dorviw_qhash_table_info *info, uint64_t scratch, bool post)
{
    if (info == nullptr || !dorviw_cqp_valid(cqp)) {
        return DORVIW_ERR_BAD_PTR;
    }
    constexpr uint8_t kManageAdd = 1;
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_QH_MAC, MacValue(info->mac_addr));
    dorviw_set(q, DORVIW_WQE_QH_DEST_PORT, info->dest_port);
    if (info->manage == kManageAdd) {
        dorviw_set(q, DORVIW_WQE_QH_SRC_PORT, info->src_port);
    }
    dorviw_set(q, DORVIW_WQE_QH_QPID, info->qp_num);
    dorviw_set(q, DORVIW_WQE_QH_QS_HANDLE, cqp->dev->qs_handle);
    if (info->vlan_valid != 0) {
        dorviw_set(q, DORVIW_WQE_QH_VLAN, info->vlan_id);
    }
    if (info->manage == kManageAdd) {
        if (info->ipv4_valid != 0) {
            q[4] = info->src_ip[0];
        } else {
            q[5] = static_cast<uint64_t>(info->src_ip[0]) << 32 | info->src_ip[1];
            q[4] = static_cast<uint64_t>(info->src_ip[2]) << 32 | info->src_ip[3];
        }
    }
    if (info->ipv4_valid != 0) {
        q[6] = info->dest_ip[0];
    } else {
        q[7] = static_cast<uint64_t>(info->dest_ip[0]) << 32 | info->dest_ip[1];
        q[6] = static_cast<uint64_t>(info->dest_ip[2]) << 32 | info->dest_ip[3];
    }
    dorviw_set(q, DORVIW_WQE_QH_KIND, info->manage);
    dorviw_set(q, DORVIW_WQE_BIT59, info->vlan_valid);
    dorviw_set(q, DORVIW_WQE_BIT60, info->ipv4_valid);
    dorviw_set(q, DORVIW_WQE_QH_ENTRY_TYPE, info->entry_type);
    return Simple(cqp, q, DORVIW_OP_MANAGE_QHASH_TABLE_ENTRY, scratch, "MANAGE_QHASH WQE", post);
}

dorviw_status alloc_local_mac_ipaddr_entry(dorviw_sc_cqp *cqp, uint64_t scratch, bool post)
{
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    return Simple(cqp, q, DORVIW_OP_ALLOCATE_LOC_MAC_IP, scratch, "ALLOCATE_LOCAL_MAC_IPADDR WQE", post);
}

dorviw_status add_local_mac_ipaddr_entry(dorviw_sc_cqp *cqp, dorviw_local_mac_ipaddr_entry_info *info,
                                         uint64_t scratch, bool post)
{
    if (info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_MAC_Q4, MacValue(info->mac_addr));
    dorviw_set(q, DORVIW_WQE_HDR_INDEX6, info->entry_idx);
    return Simple(cqp, q, DORVIW_OP_MANAGE_LOC_MAC_IP, scratch, "ADD_LOCAL_MAC_IPADDR WQE", post);
}

dorviw_status delete_local_ipaddr_entry(dorviw_sc_cqp *cqp, uint8_t index, uint8_t ignore_ref, uint64_t scratch,
                                        bool post)
{
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_HDR_INDEX6, index);
    dorviw_set(q, DORVIW_WQE_BIT61, ignore_ref);
    dorviw_set(q, DORVIW_WQE_BIT62, 1);
    return Simple(cqp, q, DORVIW_OP_MANAGE_LOC_MAC_IP, scratch, "DEL_LOCAL_MAC_IPADDR WQE", post);
}

dorviw_status cqp_no_op(dorviw_sc_cqp *cqp, uint64_t scratch, bool post)
{
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    return Simple(cqp, q, DORVIW_OP_NOP, scratch, "NOP WQE", post);
}

dorviw_status qp_suspend(dorviw_sc_qp *qp, uint64_t scratch)
{
    if (qp == nullptr || !dorviw_dev_valid(qp->dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_HDR_QPID18, qp->qp_id);
    return Simple(qp->dev->cqp, q, DORVIW_OP_SUSPEND, scratch, "SUSPEND_QP WQE", true);
}

dorviw_status qp_resume(dorviw_sc_qp *qp, uint64_t scratch)
{
    if (qp == nullptr || !dorviw_dev_valid(qp->dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_QS_HANDLE, qp->qs_handle);
    dorviw_set(q, DORVIW_WQE_HDR_QPID18, qp->qp_id);
    return Simple(qp->dev->cqp, q, DORVIW_OP_RESUME, scratch, "RESUME_QP WQE", true);
}
