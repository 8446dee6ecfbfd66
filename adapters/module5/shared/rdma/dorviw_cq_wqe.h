// The element builders of the control queue pair: the shared slot-and-post
// step, and one builder per command (misc, MR, QP, CQ, CEQ, AEQ, SD, VF).
#pragma once

#include "dorviw_type.h"

// Takes a slot for the scratch value, writes qwords 0..7 with the header
// (qword 3) last and the polarity as its valid bit, dumps it and, when asked,
// rings the doorbell. −51 when the ring has no free slot.
dorviw_status dorviw_wqe_submit(dorviw_sc_cqp *cqp, uint64_t scratch, uint64_t *q, const char *label, bool post);
// The CQ create (op 0x03) or destroy (op 0x05) element of a CQ or the CCQ.
dorviw_status dorviw_cq_build(dorviw_sc_cqp *cqp, dorviw_sc_cq *cq, uint8_t op, uint8_t flag, uint64_t scratch,
                              const char *label);

// Misc table.
dorviw_status push_page_manage(dorviw_sc_cqp *cqp, dorviw_push_page_info *info, uint64_t scratch, bool post);
dorviw_status pm_function_table_manage(dorviw_sc_cqp *cqp, uint8_t vf_index, uint8_t free_entry, uint64_t scratch,
                                       bool post);
dorviw_status hmc_function_values_set(dorviw_sc_cqp *cqp, uint8_t value3, uint8_t value6, uint64_t scratch, bool post,
                                      bool poll_registers);
// Wait modes of the FPM elements.
#define DORVIW_WAIT_TAIL 1u
#define DORVIW_WAIT_COMPLETION 2u
#define DORVIW_WAIT_NONE 3u
dorviw_status fpm_commit(dorviw_sc_cqp *cqp, uint8_t hmc_fn_id, dorviw_fpm_buffer *buffer, uint64_t scratch,
                         bool post, uint8_t wait_type);
dorviw_status fpm_query(dorviw_sc_cqp *cqp, uint8_t hmc_fn_id, dorviw_fpm_buffer *buffer, uint64_t scratch, bool post,
                        uint8_t wait_type);
dorviw_status static_hmc_pages_allocated(dorviw_sc_cqp *cqp, uint8_t hmc_fn_id, uint64_t scratch, bool post,
                                         bool poll_registers);
dorviw_status add_arp_cache_entry(dorviw_sc_cqp *cqp, dorviw_arp_entry_info *info, uint64_t scratch, bool post);
dorviw_status delete_arp_cache_entry(dorviw_sc_cqp *cqp, uint16_t index, uint64_t scratch, bool post);
dorviw_status arp_cache_entry_lookup(dorviw_sc_cqp *cqp, uint16_t index, uint64_t scratch, bool post);
dorviw_status manage_apbvt_entry(dorviw_sc_cqp *cqp, dorviw_apbvt_info *info, uint64_t scratch, bool post);
dorviw_status qhash_entry_manage(dorviw_sc_cqp *cqp, dorviw_qhash_table_info *info, uint64_t scratch, bool post);
dorviw_status alloc_local_mac_ipaddr_entry(dorviw_sc_cqp *cqp, uint64_t scratch, bool post);
dorviw_status add_local_mac_ipaddr_entry(dorviw_sc_cqp *cqp, dorviw_local_mac_ipaddr_entry_info *info,
                                         uint64_t scratch, bool post);
dorviw_status delete_local_ipaddr_entry(dorviw_sc_cqp *cqp, uint8_t index, uint8_t ignore_ref, uint64_t scratch,
                                        bool post);
dorviw_status cqp_no_op(dorviw_sc_cqp *cqp, uint64_t scratch, bool post);
dorviw_status qp_suspend(dorviw_sc_qp *qp, uint64_t scratch);
dorviw_status qp_resume(dorviw_sc_qp *qp, uint64_t scratch);

// MR table.
dorviw_status alloc_stag(dorviw_sc_dev *dev, dorviw_allocate_stag_info *info, uint64_t scratch, bool post);
dorviw_status mr_reg_non_shared(dorviw_sc_dev *dev, dorviw_reg_ns_stag_info *info, uint64_t scratch, bool post);
dorviw_status mr_reg_share_region(dorviw_sc_dev *dev, dorviw_register_shared_stag *info, uint64_t scratch,
                                  bool post);
dorviw_status dealloc_stag(dorviw_sc_dev *dev, dorviw_dealloc_stag_info *info, uint64_t scratch, bool post);
dorviw_status stag_lookup(dorviw_sc_dev *dev, uint32_t stag_idx, uint64_t scratch, bool post);
dorviw_status window_alloc(dorviw_sc_dev *dev, uint32_t stag_idx, uint16_t pd_id, uint64_t scratch, bool post);

// QP table.
dorviw_status qp_start(dorviw_sc_qp *qp, dorviw_qp_create_info *info, uint64_t scratch, bool post);
dorviw_status qp_change_state(dorviw_sc_qp *qp, dorviw_qp_modify_info *info, uint64_t scratch, bool post);
dorviw_status iwarp_qp_destroy(dorviw_sc_qp *qp, uint64_t scratch, uint8_t flag1, uint8_t flag2, bool post);
dorviw_status qp_flush_queues(dorviw_sc_qp *qp, dorviw_qp_flush_info *info, uint64_t scratch, bool post);
dorviw_status qp_read_context(dorviw_sc_qp *qp, dorviw_upload_context_info *info, uint64_t scratch, bool post);

// CQ table.
dorviw_status iwarp_cq_create(dorviw_sc_cq *cq, uint64_t scratch, uint8_t flag, bool post);
dorviw_status iwarp_cq_destroy(dorviw_sc_cq *cq, uint64_t scratch, bool post);
dorviw_status cq_change(dorviw_sc_cq *cq, dorviw_cq_modify_info *info, uint64_t scratch, bool post);

// CEQ and AEQ elements.
dorviw_status ceq_start(dorviw_sc_ceq *ceq, uint64_t scratch, bool post);
dorviw_status ceq_stop(dorviw_sc_ceq *ceq, uint64_t scratch, bool post);
dorviw_status aeq_start(dorviw_sc_aeq *aeq, uint64_t scratch, bool post);
dorviw_status aeq_stop(dorviw_sc_aeq *aeq, uint64_t scratch, bool post);

// VF element.
dorviw_status vf_pble_backing_manage(dorviw_sc_cqp *cqp, dorviw_vf_pble_info *info, uint64_t scratch, bool post);
