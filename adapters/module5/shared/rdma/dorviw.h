// Entry points of the RDMA engine's shared code: device initialization, the
// control queue pair and its completion queue, segment-descriptor updates,
// deferred requests, the element builders, the event queues, statistics,
// the host-memory cache and the OS hooks. All return 0 or a status of
// dorviw_status.h unless said otherwise.
#pragma once

#include <cstdint>

#include "dorviw_type.h"

// ---- OS hooks ------------------------------------------------------------------------
dorviw_status dorviw_allocate_dma_mem(dorviw_hw *hw, dorviw_dma_mem *mem, uint64_t size, uint32_t alignment);
dorviw_status dorviw_free_dma_mem(dorviw_hw *hw, dorviw_dma_mem *mem);
dorviw_status dorviw_allocate_virt_mem(dorviw_hw *hw, dorviw_virt_mem *mem, uint32_t size);
dorviw_status dorviw_free_virt_mem(dorviw_hw *hw, dorviw_virt_mem *mem);
void dorviw_debug_print(dorviw_sc_dev *dev, uint32_t mask, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void dorviw_debug_buf(dorviw_sc_dev *dev, uint32_t mask, const char *label, const void *address, uint32_t length);
uint32_t dorviw_rd32(dorviw_hw *hw, uint32_t reg);
void dorviw_wr32(dorviw_hw *hw, uint32_t reg, uint32_t value);
// The engine register of the device's function (PF or VF column).
uint32_t dorviw_reg(const dorviw_sc_dev *dev, dorviw_register reg);
// Qword copies to and from adapter-visible memory.
void dorviw_put_qwords(void *dma, const uint64_t *q, uint32_t count);
void dorviw_get_qwords(const void *dma, uint64_t *q, uint32_t count);
uint32_t size_log2(uint32_t value, uint32_t base);
dorviw_status dorviw_hw_tuning(dorviw_sc_dev *dev);
// Empty hooks.
dorviw_status sd_update_noop(dorviw_sc_dev *dev, dorviw_sd_request *request);

// Writes a 32-bit value to a doorbell through the mapped register window (none: nothing).
void dorviw_write_doorbell(uint32_t *doorbell, uint32_t value);
// A doorbell of the device's function at its PF or VF offset from the
// register base, null when the device has no register base.
uint32_t *dorviw_doorbell_at(const dorviw_sc_dev *dev, uint32_t pf_offset, uint32_t vf_offset);
// The PBLE object count of the device's HMC (every index passes without one).
uint32_t dorviw_pble_count(const dorviw_sc_dev *dev);

// ---- List routines ----------------------------------------------------------------------
void dorviw_list_init(dorviw_list *head);
bool dorviw_list_empty(const dorviw_list *head);
void dorviw_list_append(dorviw_list *head, dorviw_list *entry);
void dorviw_list_unlink(dorviw_list *entry);
dorviw_list *dorviw_list_take_first(dorviw_list *head);

// ---- Device --------------------------------------------------------------------------
dorviw_status dorviw_device_init(dorviw_sc_dev *dev, dorviw_device_init_info *info);
dorviw_status iwarp_pd_init(dorviw_sc_dev *dev, dorviw_sc_pd *pd, uint16_t pd_id);
// True when a record pointer is non-null and carries the signature.
bool dorviw_dev_valid(const dorviw_sc_dev *dev);
bool dorviw_cqp_valid(const dorviw_sc_cqp *cqp);

// ---- CQP ----------------------------------------------------------------------------
dorviw_status dorviw_sc_cqp_init(dorviw_sc_cqp *cqp, dorviw_cqp_init_info *info);
dorviw_status cqp_start(dorviw_sc_cqp *cqp, uint8_t flag, uint16_t *major, uint16_t *minor);
dorviw_status dorviw_sc_cqp_post_sq(dorviw_sc_cqp *cqp);
uint64_t *dorviw_sc_cqp_get_next_send_wqe(dorviw_sc_cqp *cqp, uint64_t scratch);
dorviw_status cqp_stop(dorviw_sc_cqp *cqp);
dorviw_status dorviw_sc_poll_for_cqp_op_done(dorviw_sc_cqp *cqp, uint8_t op, dorviw_ccq_cqe_info *info);
bool cqp_ring_full(const dorviw_sc_cqp *cqp);
// The tail register as read just before a post, and the wait for it to move.
uint32_t cqp_read_tail(dorviw_sc_cqp *cqp);
dorviw_status cqp_wait_tail(dorviw_sc_cqp *cqp, uint32_t before, uint32_t count);
// Reads the tail register before a post: −29 when its error bit is set.
dorviw_status cqp_check_tail(dorviw_sc_cqp *cqp, uint32_t *before);
dorviw_status fpm_commit_wait(dorviw_sc_cqp *cqp);
dorviw_status fpm_query_wait(dorviw_sc_cqp *cqp);
dorviw_status pm_function_table_wait(dorviw_sc_cqp *cqp);

// ---- CCQ ------------------------------------------------------------------------------
dorviw_status ccq_setup(dorviw_sc_cq *ccq, dorviw_ccq_init_info *info);
dorviw_status ccq_start(dorviw_sc_cq *ccq, uint64_t scratch, uint8_t flag, bool post);
dorviw_status ccq_stop(dorviw_sc_cq *ccq, uint64_t scratch, bool post);
dorviw_status ccq_wait_started(dorviw_sc_cq *ccq);
dorviw_status ccq_next_completion(dorviw_sc_cq *ccq, dorviw_ccq_cqe_info *info);
dorviw_status ccq_rearm(dorviw_sc_cq *ccq);

// ---- SD update and deferred requests ---------------------------------------------------
dorviw_status sd_update_build(dorviw_sc_cqp *cqp, dorviw_sd_request *request, uint64_t scratch);
dorviw_status sd_update_by_tail(dorviw_sc_dev *dev, dorviw_sd_request *request);
dorviw_status sd_update_post(dorviw_sc_dev *dev, dorviw_sd_request *request, uint64_t scratch);
dorviw_status sd_program(dorviw_sc_dev *dev, uint8_t hmc_fn_id, uint64_t pa, uint32_t sd_index, uint32_t sd_type,
                         bool set);
dorviw_status cqp_request_run(dorviw_sc_dev *dev, dorviw_cqp_request *request);
dorviw_status cqp_request_submit(dorviw_sc_dev *dev, dorviw_cqp_request *request);
dorviw_status cqp_request_drain(dorviw_sc_dev *dev);

// Bytes out of adapter-visible memory (8 at a time).
void dorviw_memcpy_from_dma(void *destination, const void *dma, uint32_t length);
