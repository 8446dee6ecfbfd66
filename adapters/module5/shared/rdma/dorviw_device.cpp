// The RDMA engine's device record: its initialization with the operation
// tables, the PD record, the engine tuning and the deferred CQP requests.
#include "dorviw.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_eq.h"
#include "dorviw_hmc.h"
#include "dorviw_pble.h"
#include "dorviw_qp.h"
#include "dorviw_vchnl.h"
#include "kepregister.h"

namespace {
const dorviw_cqp_ops kCqpOps = {dorviw_sc_cqp_init,
                                cqp_start,
                                dorviw_sc_cqp_post_sq,
                                dorviw_sc_cqp_get_next_send_wqe,
                                cqp_stop,
                                dorviw_sc_poll_for_cqp_op_done};
const dorviw_ccq_ops kCcqOps = {ccq_setup, ccq_start, ccq_stop, ccq_wait_started, ccq_next_completion, ccq_rearm};
const dorviw_ceq_ops kCeqOps = {ceq_setup,           ceq_start, ceq0_wait_started, ceq0_wait_stopped,
                                ceq0_start_and_wait, ceq_stop,  ceq_next_cq};
const dorviw_aeq_ops kAeqOps = {aeq_setup,          aeq_start,        aeq_stop,        aeq_next_event,
                                aeq_return_entries, aeq_wait_started, aeq_wait_stopped};
const dorviw_pd_ops kPdOps = {iwarp_pd_init};
const dorviw_qp_ops kQpOps = {dorviw_sc_qp_init, qp_start,         qp_change_state,     iwarp_qp_destroy,
                              qp_flush_queues,   qp_read_context,  qp_write_context,    qp_send_lsmm,
                              qp_send_lsmm_nostag, qp_send_rtr,    dorviw_sc_mr_fast_register};
const dorviw_cq_ops kCqOps = {iwarp_cq_init, iwarp_cq_create, iwarp_cq_destroy, cq_change};
const dorviw_mr_ops kMrOps = {alloc_stag, mr_reg_non_shared, mr_reg_share_region, dealloc_stag, stag_lookup,
                              window_alloc};
const dorviw_misc_ops kMiscOps = {push_page_manage,
                                  pm_function_table_manage,
                                  hmc_function_values_set,
                                  fpm_commit,
                                  fpm_query,
                                  static_hmc_pages_allocated,
                                  add_arp_cache_entry,
                                  delete_arp_cache_entry,
                                  arp_cache_entry_lookup,
                                  manage_apbvt_entry,
                                  qhash_entry_manage,
                                  alloc_local_mac_ipaddr_entry,
                                  add_local_mac_ipaddr_entry,
                                  delete_local_ipaddr_entry,
                                  cqp_no_op,
                                  fpm_commit_wait,
                                  fpm_query_wait,
                                  pm_function_table_wait,
                                  qp_suspend,
                                  qp_resume};
const dorviw_hmc_ops kHmcOps = {dorviw_sc_init_iw_hmc,
                                fpm_query_parse,
                                configure_iw_fpm,
                                fpm_commit_parse,
                                dorviw_sc_pf_hmc_init_pble,
                                dorviw_sc_pf_hmc_alloc_pble,
                                dorviw_sc_pfvf_hmc_free_pble,
                                dorviw_sc_pf_hmc_del_pble_objects,
                                dorviw_sc_pf_hmc_pble_get_va,
                                dorviw_sc_pf_hmc_pble_get_first_fpm_idx,
                                Create_hmc_object,
                                delete_hmc_object};
const dorviw_vf_ops kVfOps = {vf_pble_backing_manage};

// Register tuning values.
constexpr uint32_t kTuneA = 0x1E4640;
constexpr uint32_t kTuneB = 0x1E2400;
constexpr uint32_t kTuneC = 0x1E4580;
constexpr uint32_t kTuneD = 0x1E4600;
constexpr uint32_t kTune2048[] = {0xAC580, 0xAC480, 0xAC830};
constexpr uint32_t kTune512[] = {0xAC6A0, 0xAC5A0, 0xAC834};
constexpr uint32_t kTuneFinal = 0x1C0980;
constexpr uint32_t kLow20 = 0xFFFFF;
} // namespace

dorviw_status iwarp_pd_init(dorviw_sc_dev *dev, dorviw_sc_pd *pd, uint16_t pd_id)
{
    if (pd == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    pd->signature = DORVIW_SIG_PD;
    pd->size = DORVIW_SIZE_PD;
    pd->dev = dev;
    pd->pd_id = pd_id;
    return DORVIW_SUCCESS;
}

dorviw_status dorviw_device_init(dorviw_sc_dev *dev, dorviw_device_init_info *info)
{
    if (dev == nullptr || info == nullptr || info->hw == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_list_init(&dev->cqp_cmd_head);
    dev->signature = DORVIW_SIG_DEVICE;
    dev->ring_ops = {cq_ring_init, qp_ring_init};
    dev->debug_mask = info->debug_mask;
    const dorviw_status status = dorviw_device_init_pestat(&dev->dev_pestat);
    if (status != DORVIW_SUCCESS) {
        dorviw_debug_print(dev, 0, "%s: dorviw_device_init_pestat failed\n", "dorviw_device_init");
        return status;
    }
    dev->hmc_fn_id = info->hmc_fn_id;
    dev->qs_handle = info->qs_handle;
    dev->exception_lan_queue = info->exception_lan_queue;
    dev->is_pf = info->is_pf;
    dev->fpm_query_buf_pa = info->fpm_query_buf_pa;
    dev->fpm_commit_buf_pa = info->fpm_commit_buf_pa;
    dev->fpm_query_buf = info->fpm_query_buf;
    dev->fpm_commit_buf = info->fpm_commit_buf;
    dev->hw = info->hw;
    dev->hw->hw_addr = info->bar0;
    if (dev->is_pf != 0) {
        pestat_setup(&dev->dev_pestat, dev->hmc_fn_id, dev->hw, true);
        const uint32_t value = dorviw_rd32(dev->hw, DORVIW_REG_PE_DOORBELL_STATUS);
        const uint32_t doorbell = (value >> DORVIW_PE_DOORBELL_SHIFT) & DORVIW_PE_DOORBELL_MASK;
        if (doorbell != DORVIW_PE_DOORBELL_ON && doorbell != DORVIW_PE_DOORBELL_ON_ALT) {
            dorviw_debug_print(dev, 0, "%s: PE doorbell is not enabled in CSR val 0x%x\n", "dorviw_device_init",
                               value);
            return DORVIW_ERR_INVALID_DOORBELL;
        }
        dev->db_addr = info->bar0 != nullptr ? info->bar0 + DORVIW_DOORBELL_BASE_PF : nullptr;
    } else {
        dev->db_addr = info->bar0 != nullptr ? info->bar0 + DORVIW_DOORBELL_BASE_VF : nullptr;
    }
    dev->cqp_ops = &kCqpOps;
    dev->ccq_ops = &kCcqOps;
    dev->ceq_ops = &kCeqOps;
    dev->aeq_ops = &kAeqOps;
    dev->iw_pd_ops = &kPdOps;
    dev->iw_priv_qp_ops = &kQpOps;
    dev->iw_priv_cq_ops = &kCqOps;
    dev->mr_ops = &kMrOps;
    dev->cqp_misc_ops = &kMiscOps;
    dev->hmc_ops = &kHmcOps;
    dev->iw_vf_cqp_ops = &kVfOps;
    dev->vchnl_send = info->vchnl_send;
    if (dev->is_pf != 0) {
        dev->vchnl_receive = dorviw_vchnl_recv_pf;
        return DORVIW_SUCCESS;
    }
    // A VF asks its PF for the channel version and then for its HMC function.
    dev->vchnl_receive = dorviw_vchnl_recv_vf;
    uint32_t version = 0;
    dorviw_status rc = dorviw_vchnl_vf_get_ver(dev, &version);
    dorviw_debug_print(dev, 0, "%s: Get Channel version rc = 0x%0x, version is %u\n", "dorviw_device_init",
                       static_cast<uint32_t>(rc), version);
    if (rc == DORVIW_SUCCESS) {
        uint16_t function = 0;
        rc = dorviw_vchnl_vf_get_hmc_fcn(dev, &function);
        if (rc == DORVIW_SUCCESS) {
            dev->hmc_fn_id = static_cast<uint8_t>(function);
        }
        dorviw_debug_print(dev, 0, "%s Get HMC function rc = 0x%0x, hmc fcn is %u\n", "dorviw_device_init",
                           static_cast<uint32_t>(rc), dev->hmc_fn_id);
    }
    return rc;
}

dorviw_status dorviw_hw_tuning(dorviw_sc_dev *dev)
{
    if (!dorviw_dev_valid(dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_hw *hw = dev->hw;
    dorviw_wr32(hw, kTuneA, dorviw_rd32(hw, kTuneA) | 0x8u);
    dorviw_wr32(hw, kTuneB, (dorviw_rd32(hw, kTuneB) & ~0xFF4u) | 0xAu);
    dorviw_wr32(hw, kTuneC, dorviw_rd32(hw, kTuneC) | 0xFFFFu);
    dorviw_wr32(hw, kTuneD, (dorviw_rd32(hw, kTuneD) & ~0xFFFFu) | 0x7FFFu);
    for (uint32_t reg : kTune2048) {
        dorviw_wr32(hw, reg, (dorviw_rd32(hw, reg) & ~kLow20) | 2048u);
    }
    for (uint32_t reg : kTune512) {
        dorviw_wr32(hw, reg, (dorviw_rd32(hw, reg) & ~kLow20) | 512u);
    }
    // The last write goes through the adapter's operation, whose status is the result.
    return static_cast<dorviw_status>(KepWriteMacRegister32(hw->back, kTuneFinal, dorviw_rd32(hw, kTuneFinal) | 0xFFu));
}
