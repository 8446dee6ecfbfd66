// Records of the RDMA engine's shared code: the hardware and device records,
// the control queue pair and completion queues, the event queues, the
// statistics block, the host-memory cache and the deferred CQP requests.
// Every record starts with its 32-bit signature.
#pragma once

#include <cstdint>

#include "dorv_type.h"
#include "dorviw_status.h"
#include "kepadapter.h"

// Sizes both per-VF tables of the device record, vf_dev and vf_fpm_query_buf, so the two can share
// one index.
#define DORVIW_MAX_VF_PER_PF 32u
#define DORVIW_MAX_CEQS 256u
// One more than the highest command number, 30, because commands start at 1 and index the
// statistics array directly. A new command in dorviw_request.h needs this raised, or
// cqp_request_run refuses it.
#define DORVIW_CQP_REQUEST_COMMANDS 31u
// The two counter counts size the arrays of dorviw_pestat and also fix the layout of
// dorviw_pestat_record, so changing either one trips the size assertion below.
#define DORVIW_PESTAT_32 9u
#define DORVIW_PESTAT_64 26u
#define DORVIW_HMC_OBJECT_TYPES 15u
#define DORVIW_HMC_SD_INDEX_LIST 2048u
#define DORVIW_HMC_PD_PER_SD 512u
#define DORVIW_SD_REQUEST_ENTRIES 11u

struct dorviw_sc_dev;
struct dorviw_sc_cqp;
struct dorviw_sc_cq;
struct dorviw_sc_ceq;
struct dorviw_sc_aeq;
struct dorviw_sc_qp;
struct dorviw_pestat_record;

// The mapped register base and the adapter every register access names.
struct dorviw_hw {
    uint8_t *hw_addr;
    KEP_ADAPTER_HANDLE back;
};

// The size is a 32-bit byte count, so a single block stays below 4 GiB.
struct dorviw_dma_mem {
    void *va;
    uint64_t pa;
    uint32_t size;
};
struct dorviw_virt_mem {
    void *va;
    uint32_t size;
};
// Holds a single word. The request lock hooks are handed the device record, not this one.
struct dorviw_lock {
    uint32_t unused;
};
// Links embedded in the queued record itself, so queueing allocates nothing, but one record can be
// on just one list at a time through the same links.
struct dorviw_list {
    dorviw_list *next;
    dorviw_list *prev;
};

// ---- Statistics block ---------------------------------------------------------------
struct dorviw_pestat;
// The two read calls return a 32-bit result and hand the counter value back through the pointer,
// so the return value must not be taken for the counter.
struct dorviw_pestat_ops {
    void (*pestat_setup)(dorviw_pestat *stats, uint8_t function, dorviw_hw *hw, bool pf);
    uint32_t (*pestat_read32)(dorviw_pestat *stats, uint32_t index, uint32_t *value);
    uint32_t (*pestat_read64)(dorviw_pestat *stats, uint32_t index, uint64_t *value);
    void (*pestat_gather)(dorviw_pestat *stats, struct dorviw_pestat_record *out);
    void (*pestat_refresh)(dorviw_pestat *stats);
};
// The arrays of each width have equal lengths, so one counter index fits the total, the last value
// and the offset alike: 0 to 8 for the 32-bit set, 0 to 25 for the 64-bit set.
struct dorviw_pestat {
    uint32_t signature;
    dorviw_hw *hw;
    dorviw_pestat_ops ops;
    uint32_t accumulated32[DORVIW_PESTAT_32];
    uint64_t accumulated64[DORVIW_PESTAT_64];
    uint32_t last32[DORVIW_PESTAT_32];
    uint64_t last64[DORVIW_PESTAT_64];
    uint32_t offsets32[DORVIW_PESTAT_32];
    uint32_t offsets64[DORVIW_PESTAT_64];
    dorviw_lock lock;
};
// What pestat_gather hands out (248 bytes).
struct dorviw_pestat_record {
    uint32_t counters32[DORVIW_PESTAT_32];
    // Nine 4-byte counters end at byte 36; this word moves the 64-bit counters to byte 40, an
    // 8-byte boundary, without relying on compiler padding.
    uint32_t reserved;
    uint64_t counters64[DORVIW_PESTAT_64];
};
// The sum is 36 bytes of 32-bit counters, 4 reserved and 208 of 64-bit counters.
static_assert(sizeof(dorviw_pestat_record) == 248, "statistics record is 248 bytes");

// ---- Host-memory cache ---------------------------------------------------------------
struct dorviw_hmc_obj_info {
    uint64_t base;
    uint32_t max_cnt;
    uint32_t cnt;
    uint64_t size;
};
// The reference count and the valid flag are kept per entry, apart from the counts in the segment
// entry that points to these records.
struct dorviw_hmc_pd_entry {
    dorviw_dma_mem bp;
    uint32_t page_index;
    uint32_t ref_cnt;
    uint32_t sd_index;
    uint8_t rsrc_pg;
    uint8_t valid;
};
#define DORVIW_SD_TYPE_PAGED 1u
#define DORVIW_SD_TYPE_DIRECT 2u
// The paged and direct groups are separate members, not a union, so both take up space in every
// entry. Read entry_type first to know which group, and which of the two reference counts,
// applies.
struct dorviw_hmc_sd_entry {
    uint32_t entry_type;
    uint8_t valid;
    // paged
    dorviw_dma_mem pd_page;
    dorviw_hmc_pd_entry *pd_entry;
    dorviw_virt_mem pd_entry_virt_mem;
    uint32_t pd_ref_cnt;
    // direct
    dorviw_dma_mem bp;
    uint32_t bp_sd_index;
    uint32_t bp_ref_cnt;
};
// Large, since the index list alone takes 2048 times 4, or 8192 bytes. The device record points to
// one, while each dorviw_vf_dev contains its own.
struct hmc_info {
    uint32_t signature;
    uint8_t hmc_fn_id;
    uint16_t first_sd_index;
    dorviw_hmc_obj_info *hmc_obj;
    dorviw_virt_mem sd_table_mem;
    uint32_t sd_cnt;
    uint32_t valid_sd_cnt;
    dorviw_hmc_sd_entry *sd_entry;
    uint32_t sd_indexes[DORVIW_HMC_SD_INDEX_LIST];
};
// Filled from the query buffer by the same call that fills hmc_info: fpm_query_parse takes the
// buffer as const and both records as writable.
struct dorviw_hmc_limits {
    uint32_t signature;
    uint32_t max_sd_cnt;
    uint16_t first_sd_index;
    uint32_t divisor8;
    uint32_t divisor10;
    uint32_t multiplier3;
    uint32_t multiplier11;
    uint8_t value;
};

// A create or delete of HMC objects.
struct dorviw_hmc_create_obj_info {
    hmc_info *info;
    uint32_t rsrc_type;
    uint32_t start_idx;
    uint32_t count;
    uint32_t add_sd_cnt; // out
    uint32_t entry_type; // DORVIW_SD_TYPE_PAGED or DORVIW_SD_TYPE_DIRECT
    bool is_pf;
};
struct dorviw_hmc_del_obj_info {
    hmc_info *info;
    uint32_t rsrc_type;
    uint32_t start_idx;
    uint32_t count;
    uint32_t del_sd_cnt; // out
    bool is_pf;
};

// ---- CQP, CQ, PD ------------------------------------------------------------------------
struct dorviw_sd_request_entry {
    uint32_t cmd;
    uint64_t data;
};
// The entry array is fixed at 11, so cnt must not exceed that; a larger update has to be split
// over several requests. As a deferred command the record is passed by pointer at parameter 0.
struct dorviw_sd_request {
    uint32_t cnt;
    uint8_t hmc_fn_id;
    dorviw_sd_request_entry entry[DORVIW_SD_REQUEST_ENTRIES];
};
// Kept as a pointer in the CQP record, so the way segment updates are carried out can differ from
// one CQP to another.
typedef dorviw_status (*dorviw_sd_update_fn)(dorviw_sc_dev *dev, dorviw_sd_request *request);

// State of the control queue, through which the builders post their commands. Its ring position is
// held in loose head, tail and ring_size members instead of a dorviw_ring, so dorviw_ring_full
// does not apply to it; cqp_ring_full is the test used.
struct dorviw_sc_cqp {
    uint32_t signature;
    uint32_t size;
    uint64_t sq_pa;
    uint64_t host_ctx_pa;
    dorviw_sc_dev *dev;
    dorviw_sd_update_fn process_sd;
    dorviw_dma_mem sdbuf;
    uint32_t head;
    uint32_t tail;
    uint32_t ring_size;
    void *sq_base;
    void *host_ctx;
    // Elements have the same type as the scratch value given to cqp_get_next_send_wqe, the
    // caller's own 64-bit tag for a command. dorviw_ccq_cqe_info has a scratch of the same width
    // for the completion side.
    uint64_t *scratch_array;
    uint32_t sq_size;
    uint8_t encoded_size;
    uint8_t context_value;
    uint8_t polarity;
    uint8_t value3; // host context qword 2 bits 2..0
    uint8_t value6; // host context qword 2 bits 37..32
    uint8_t value_extra;
};
// Carries the caller's choices; ring position and polarity are absent because they are running
// state of the CQP record.
struct dorviw_cqp_init_info {
    uint64_t host_ctx_pa;
    uint64_t sq_pa;
    void *host_ctx;
    void *sq;
    dorviw_sc_dev *dev;
    uint64_t *scratch_array;
    uint32_t sq_size;
    uint8_t context_value;
    uint8_t value3;
    uint8_t value6;
    uint8_t value_extra;
};

struct dorviw_cq_poll_info;
// The four CQ operations, in slot order.
struct dorviw_cq_uk_ops {
    dorviw_status (*cq_arm)(dorviw_sc_cq *cq, uint32_t kind);
    dorviw_status (*iw_cq_poll_completion)(dorviw_sc_cq *cq, dorviw_cq_poll_info *info, uint8_t advance);
    dorviw_status (*cq_release_entries)(dorviw_sc_cq *cq, uint8_t count);
    dorviw_status (*cq_drop_qp_entries)(uint64_t context, dorviw_sc_cq *cq);
};
// Serves both the control completion queue and ordinary ones: dorviw_ccq_ops and dorviw_cq_ops
// take the same record, and ccq_value tells them apart.
struct dorviw_sc_cq {
    uint32_t signature;
    void *cq_base;
    uint32_t *cq_doorbell;
    void *shadow_area;
    uint32_t cq_id;
    uint32_t num_entries;
    uint32_t head;
    uint32_t tail;
    uint32_t ring_size;
    uint8_t polarity;
    uint8_t avoid_mem_cflct; // 64-byte entries
    // Held by value, so each queue carries its own copy of the table and a later change to the
    // source table does not reach it.
    dorviw_cq_uk_ops cq_ops;
    uint64_t cq_pa;
    uint64_t shadow_area_pa;
    dorviw_sc_dev *dev;
    uint64_t pbl_list;
    uint32_t ceq_id;
    uint32_t value18;
    uint8_t bit48;
    uint8_t virtual_map;
    uint8_t pbl_field;
    uint8_t ccq_value; // 4 for the CCQ
    // Needed because 0 is a possible ceq_id and so cannot stand for no event queue.
    uint8_t ceq_id_valid;
    uint8_t bit60;
    uint8_t value_q7;
    uint32_t first_pm_pbl_idx;
    uint8_t bit46; // header bit 46 of a CQ modify
};
// Each member has a counterpart of the same name in dorviw_sc_cq. Head, tail and polarity are not
// among them, being running state.
struct dorviw_ccq_init_info {
    void *cq_base;
    uint64_t cq_pa;
    void *shadow_area;
    uint64_t shadow_area_pa;
    dorviw_sc_dev *dev;
    uint32_t num_entries;
    uint32_t ceq_id;
    uint32_t value18;
    uint64_t pbl_list;
    uint8_t bit48;
    uint8_t virtual_map;
    uint8_t pbl_field;
    uint8_t ceq_id_valid;
    uint8_t avoid_mem_cflct;
    uint8_t bit60;
    uint8_t value_q7;
    uint32_t first_pm_pbl_idx;
};

struct dorviw_sc_pd {
    uint32_t signature;
    uint32_t size;
    dorviw_sc_dev *dev;
    uint16_t pd_id;
};

// Output of both ccq_next_completion and poll_for_cqp_op_done. The op code lets a waiter tell its
// own command's completion from another's, and scratch leads back to the caller's data.
struct dorviw_ccq_cqe_info {
    dorviw_sc_cqp *cqp;
    uint64_t scratch;
    uint32_t op_ret_val;
    uint16_t maj_err_code;
    uint16_t min_err_code;
    uint8_t op_code;
    uint8_t error;
};

// ---- Queue pairs (the queue layer and the engine's record) ---------------------
struct dorviw_qp_uk;
struct dorviw_post_send_info;
struct dorviw_post_rq_info;

// Plain positions with no memory of their own. A queue pair has two, one for sends and one for
// receives, and the elements are found through the base pointers beside them.
struct dorviw_ring {
    uint32_t head;
    uint32_t tail;
    uint32_t size;
};
// The eleven QP operations, in slot order.
struct dorviw_qp_uk_ops {
    void (*qp_doorbell)(dorviw_qp_uk *qp);
    void (*qp_push_doorbell)(dorviw_qp_uk *qp, uint32_t wqe_idx);
    // With post false the element is written but the doorbell is left for later, so three writes
    // posted with false, false and true ring once for all three.
    dorviw_status (*rdma_write_post)(dorviw_qp_uk *qp, dorviw_post_send_info *info, bool post);
    dorviw_status (*rdma_read_post)(dorviw_qp_uk *qp, dorviw_post_send_info *info, bool read_flag, bool post);
    dorviw_status (*send_post)(dorviw_qp_uk *qp, dorviw_post_send_info *info, uint32_t header_value, bool post);
    dorviw_status (*inline_write_post)(dorviw_qp_uk *qp, dorviw_post_send_info *info, bool post);
    dorviw_status (*inline_send_post)(dorviw_qp_uk *qp, dorviw_post_send_info *info, uint32_t header_value,
                                      bool post);
    dorviw_status (*invalidate_post)(dorviw_qp_uk *qp, dorviw_post_send_info *info, bool post);
    dorviw_status (*bind_window_post)(dorviw_qp_uk *qp, dorviw_post_send_info *info, bool post);
    dorviw_status (*receive_post)(dorviw_qp_uk *qp, dorviw_post_rq_info *info);
    dorviw_status (*nop_post)(dorviw_qp_uk *qp, uint64_t wr_id, uint8_t flag, bool post);
};
// Working state of the posting routines. They read limits, polarities and the push page from here,
// and take slots from the two rings.
struct dorviw_qp_uk {
    uint32_t signature;
    void *sq_base;
    void *rq_base;
    uint32_t *wqe_alloc_reg; // the doorbell
    // Indexed by the slot index that send_slot_take returns, so it needs room for every index the
    // send ring can yield. The receive array follows the same rule with receive_slot_take.
    uint64_t *sq_wrid_array;
    uint64_t *rq_wrid_array;
    void *shadow_area;
    uint32_t *push_db;
    // Null means there is no push page; InlinePost tests this to choose between the push and the
    // ordinary doorbell.
    void *push_wqe;
    dorviw_ring sq_ring;
    dorviw_ring rq_ring;
    uint32_t initial_ring_head; // the send head at the previous doorbell
    uint32_t qp_id;
    uint32_t sq_size;
    uint32_t rq_size;
    dorviw_qp_uk_ops ops;
    // Copied into the valid field of each element after its slot is taken. The send and receive
    // rings keep separate values because they advance independently.
    uint8_t swqe_polarity;
    uint8_t rwqe_polarity;
    uint8_t rq_wqe_size; // receive shift: 0, 1 or 2
    // Passed unscaled as the qword count when receive_post writes an element, so it must be in
    // 8-byte words and not in bytes.
    uint8_t rq_wqe_size_multiplier; // receive element size in 8-byte words
    // The highest count allowed: a request with exactly this many fragments passes and one more is
    // refused. The receive limit works the same way.
    uint8_t max_sq_frag_cnt;
    uint8_t max_rq_frag_cnt;
};

// The queue pair: the queue layer's part, the addresses the host context
// and the control elements name, and the values they carry.
struct dorviw_sc_qp {
    dorviw_qp_uk qp_uk;
    uint64_t sq_pa; // with PBL mapping the first PBL index
    uint64_t rq_pa;
    uint64_t hw_host_ctx_pa;
    uint64_t shadow_area_pa;
    uint64_t q2_pa;
    dorviw_sc_dev *dev;
    dorviw_sc_pd *pd;
    void *hw_host_ctx;
    void *q2_buf;
    uint16_t qs_handle;
    uint16_t exception_lan_queue;
    uint8_t context_value_a;
    uint8_t context_value_b;
    uint8_t qp_type; // QP kind
    uint8_t hw_sq_size;
    uint8_t hw_rq_size;
    // Four separate flag bytes, not one packed 32-bit value.
    uint8_t context_flags[4];
    uint8_t virtual_map; // PBL-mapped
    uint8_t flush_rq; // queue A
    uint8_t flush_sq; // queue B
    // The QP id the control elements carry (the queue layer's, copied at initialization).
    uint32_t qp_id;
};

// ---- Event queues ---------------------------------------------------------------------------
struct dorviw_sc_ceq {
    uint32_t signature;
    uint32_t size;
    uint64_t ceq_elem_pa;
    dorviw_sc_dev *dev;
    void *ceqe_base;
    uint64_t pbl_list;
    uint32_t ceq_id;
    uint32_t elem_cnt;
    uint32_t head;
    uint32_t tail;
    uint32_t ring_size;
    // The mapping flag, the PBL field and the first PBL index recur in the CQ and AEQ records too;
    // they describe one queue buffer together and should be set together.
    uint8_t virtual_map;
    uint8_t pbl_field;
    uint8_t value1; // header bit 60
    uint8_t value2; // qword 7
    uint32_t first_pm_pbl_idx;
    uint8_t polarity;
};
struct dorviw_ceq_init_info {
    uint64_t ceqe_pa;
    dorviw_sc_dev *dev;
    void *ceqe_base;
    uint64_t pbl_list;
    uint32_t ceq_id;
    uint32_t elem_cnt;
    uint8_t virtual_map;
    uint8_t pbl_field;
    uint8_t value1;
    uint8_t value2;
    uint32_t first_pm_pbl_idx;
};
// Unlike the completion event queue it has no queue number, because the device record has a single
// pointer for it.
struct dorviw_sc_aeq {
    uint32_t signature;
    uint32_t size;
    uint64_t aeq_elem_pa;
    dorviw_sc_dev *dev;
    void *aeqe_base;
    uint64_t pbl_list;
    uint32_t elem_cnt;
    uint32_t head;
    uint32_t tail;
    uint32_t ring_size;
    uint8_t virtual_map;
    uint8_t pbl_field;
    uint32_t first_pm_pbl_idx;
    uint8_t polarity;
};
struct dorviw_aeq_init_info {
    uint64_t aeq_elem_pa;
    dorviw_sc_dev *dev;
    void *aeqe_base;
    uint64_t pbl_list;
    uint32_t elem_cnt;
    uint8_t virtual_map;
    uint8_t pbl_field;
    uint32_t first_pm_pbl_idx;
};
// One asynchronous event in unpacked form, as aeq_next_event hands it out. A single qp_cq_id
// serves two kinds of queue, so the flags must be read before the id is looked up.
struct dorviw_aeqe_info {
    uint64_t compl_ctx;
    uint32_t qp_cq_id;
    uint16_t ae_id;
    uint16_t wqe_idx;
    uint8_t tcp_state;  // the 4-bit state
    uint8_t iwarp_state; // the 3-bit state
    uint8_t qp;
    uint8_t cq;
    uint8_t in_rdrsp_wr;
    uint8_t out_rdrsp;
    uint8_t last_source;
    uint8_t value2;
    uint8_t bit33;
};

// ---- Deferred CQP requests ---------------------------------------------------------------
#define DORVIW_CQP_REQUEST_PARAMETERS 16u
// The list member must stay first, because cqp_request_drain casts a list node straight to a
// request. The command decides the type of the object and the meaning of the parameters, so all
// three must be set together before submitting.
struct dorviw_cqp_request {
    dorviw_list list;
    uint8_t cmd;
    // Any nonzero value counts as true when RunCommand passes it on as the builder's post
    // argument.
    uint8_t post_sq;
    void *object;
    // Sixteen slots are reserved, though the commands RunCommand knows read at most the first two.
    // Pointers are widened to 64 bits to fit.
    uint64_t parameters[DORVIW_CQP_REQUEST_PARAMETERS];
    // Handed to the builder unchanged; nothing in the request code interprets it.
    uint64_t scratch;
};

// ---- Operation tables -----------------------------------------------------------------
struct dorviw_cqp_ops {
    dorviw_status (*cqp_init)(dorviw_sc_cqp *cqp, dorviw_cqp_init_info *info);
    // Error details come back through the two pointers, apart from the status. Their 16-bit width
    // matches the shift of 16 and mask of 0xFFFF in dorviw_status.h, by which 0x00050003 splits
    // into major 5 and minor 3.
    dorviw_status (*cqp_start)(dorviw_sc_cqp *cqp, uint8_t flag, uint16_t *major, uint16_t *minor);
    dorviw_status (*cqp_post_sq)(dorviw_sc_cqp *cqp);
    uint64_t *(*cqp_get_next_send_wqe)(dorviw_sc_cqp *cqp, uint64_t scratch);
    dorviw_status (*cqp_stop)(dorviw_sc_cqp *cqp);
    dorviw_status (*poll_for_cqp_op_done)(dorviw_sc_cqp *cqp, uint8_t op, dorviw_ccq_cqe_info *info);
};
// Starting is split in two: ccq_start with its post flag, and ccq_wait_started as a separate call,
// so a caller can do other work in between.
struct dorviw_ccq_ops {
    dorviw_status (*ccq_setup)(dorviw_sc_cq *ccq, dorviw_ccq_init_info *info);
    dorviw_status (*ccq_start)(dorviw_sc_cq *ccq, uint64_t scratch, uint8_t flag, bool post);
    dorviw_status (*ccq_stop)(dorviw_sc_cq *ccq, uint64_t scratch, bool post);
    dorviw_status (*ccq_wait_started)(dorviw_sc_cq *ccq);
    dorviw_status (*ccq_next_completion)(dorviw_sc_cq *ccq, dorviw_ccq_cqe_info *info);
    dorviw_status (*ccq_rearm)(dorviw_sc_cq *ccq);
};
struct dorviw_ceq_ops {
    dorviw_status (*ceq_setup)(dorviw_sc_ceq *ceq, dorviw_ceq_init_info *info);
    dorviw_status (*ceq_start)(dorviw_sc_ceq *ceq, uint64_t scratch, bool post);
    // The two waits take the device rather than a queue, as they concern event queue 0 alone. The
    // start-and-wait call below has no post argument, since waiting needs the command to be
    // posted.
    dorviw_status (*ceq0_wait_started)(dorviw_sc_dev *dev);
    dorviw_status (*ceq0_wait_stopped)(dorviw_sc_dev *dev);
    dorviw_status (*ceq0_start_and_wait)(dorviw_sc_ceq *ceq, uint64_t scratch);
    dorviw_status (*ceq_stop)(dorviw_sc_ceq *ceq, uint64_t scratch, bool post);
    // Returns a queue record instead of a status, so the result must be tested as a pointer.
    dorviw_sc_cq *(*ceq_next_cq)(dorviw_sc_dev *dev, dorviw_sc_ceq *ceq);
};
struct dorviw_aeq_ops {
    dorviw_status (*aeq_setup)(dorviw_sc_dev *dev, dorviw_sc_aeq *aeq, dorviw_aeq_init_info *info);
    dorviw_status (*aeq_start)(dorviw_sc_aeq *aeq, uint64_t scratch, bool post);
    dorviw_status (*aeq_stop)(dorviw_sc_aeq *aeq, uint64_t scratch, bool post);
    dorviw_status (*aeq_next_event)(dorviw_sc_aeq *aeq, dorviw_aeqe_info *info);
    dorviw_status (*aeq_return_entries)(dorviw_sc_dev *dev, uint32_t count);
    dorviw_status (*aeq_wait_started)(dorviw_sc_dev *dev);
    dorviw_status (*aeq_wait_stopped)(dorviw_sc_dev *dev);
};
struct dorviw_pd_ops {
    dorviw_status (*iwarp_pd_init)(dorviw_sc_dev *dev, dorviw_sc_pd *pd, uint16_t pd_id);
};

// Argument records of the builders (in the order the elements name them).
struct dorviw_push_page_info {
    uint32_t push_idx;
    uint16_t qs_handle;
    uint8_t free_page;
};
struct dorviw_arp_entry_info {
    uint8_t mac_addr[6];
    uint32_t reach_max; // the IP field
    uint16_t arp_index;
    uint8_t permanent;  // the valid flag
};
// One record serves for adding and for removing a port, with the add flag choosing the direction.
struct dorviw_apbvt_info {
    uint16_t port;
    uint8_t add;
};
struct dorviw_local_mac_ipaddr_entry_info {
    uint8_t mac_addr[6];
    uint8_t entry_idx;
};
// The address arrays hold four 32-bit words, enough for a 128-bit IPv6 address; ipv4_valid tells
// when the shorter IPv4 form is meant.
struct dorviw_qhash_table_info {
    uint8_t entry_type;
    uint8_t manage;
    uint8_t vlan_valid;
    uint8_t ipv4_valid;
    uint8_t mac_addr[6];
    uint16_t vlan_id;
    uint32_t qp_num;
    uint32_t dest_ip[4];
    uint32_t src_ip[4];
    uint16_t dest_port;
    uint16_t src_port;
};
struct dorviw_fpm_buffer {
    void *va;
    uint64_t pa;
};
// The function index has its own use flag because 0 is a possible index. Without the flag a zeroed
// record could not be told from one that names function 0.
struct dorviw_allocate_stag_info {
    uint64_t total_len;
    uint8_t chunk_size;
    uint32_t stag_idx;
    uint8_t page_size;
    uint16_t pd_id;
    uint8_t access_rights;
    uint8_t remote_access;
    uint8_t use_hmc_fcn_index;
    uint8_t use_pf_rid;
    uint8_t hmc_fcn_index; // the 6-bit field of qword 5
};
struct dorviw_reg_ns_stag_info {
    uint64_t reg_addr_pa;
    uint64_t fbo;
    uint64_t va;
    uint64_t total_len;
    uint8_t page_size;
    uint8_t chunk_size;
    uint32_t first_pm_pbl_index;
    uint8_t addr_type;
    uint32_t stag_idx;
    uint8_t access_rights;
    uint16_t pd_id;
    // In iWARP an STag is a 24-bit index above an 8-bit key, so index 0x12 with key 0x34 makes
    // 0x1234. The two parts are kept apart here.
    uint8_t stag_key;
    uint8_t use_hmc_fcn_index;
    uint8_t hmc_fcn_index;
    uint8_t use_pf_rid;
};
// Names an existing region by its parent index and carries no total length, unlike
// dorviw_reg_ns_stag_info.
struct dorviw_register_shared_stag {
    uint64_t va;
    uint8_t addr_type;
    uint32_t new_stag_idx;
    uint32_t parent_stag_idx;
    uint8_t access_rights;
    uint16_t pd_id;
    uint8_t new_stag_key;
};
struct dorviw_dealloc_stag_info {
    uint32_t stag_idx;
    uint16_t pd_id;
    uint8_t mr;
};
struct dorviw_qp_create_info {
    uint8_t next_iwarp_state;
    uint8_t ord_valid;
    uint8_t tcp_ctx_valid;
    uint8_t cq_num_valid;
    uint8_t arp_cache_idx_valid;
    uint8_t mac_valid;
};
struct dorviw_qp_modify_info {
    uint16_t value14;
    uint8_t value4;
    uint8_t next_iwarp_state;
    // The array index is not an offset from bit 42, because the listed bits have gaps: flags[2] is
    // bit 44, flags[3] is bit 46 and flags[9] is bit 59.
    uint8_t flags[10]; // header bits 42, 43, 44, 46, 47, 52, 53, 55, 58, 59
    uint8_t termlen;
    uint8_t termlen_flag;
};
// The send side has separate 16-bit minor and major codes, while the receive side packs its codes
// into one 32-bit value, so the two cannot be filled the same way.
struct dorviw_qp_flush_info {
    uint16_t sq_minor_code;
    uint16_t sq_major_code;
    uint32_t rq_codes; // the u32 value
    uint16_t ae_code;
    uint8_t ae_source;
    uint8_t sq; // queue B
    uint8_t rq; // queue A
    uint8_t userflushcode;
    uint8_t generate_ae;
};
struct dorviw_upload_context_info {
    uint64_t buf_pa;
    uint8_t freeze_qp;
    uint8_t raw_format;
    uint32_t qp_id;
    uint8_t qp_type;
};
// The change flags stand beside the new values so that a value of 0 can be told from one to be
// left alone.
struct dorviw_cq_modify_info {
    uint64_t cq_pa;
    void *cq_base;
    uint32_t ceq_id;
    uint32_t cq_size;
    uint32_t value18;
    uint8_t virtual_map;
    uint8_t pbl_field;
    uint8_t bit46;
    uint8_t cq_resize;
    uint8_t ceq_change;
    uint8_t bit46_change;
    uint32_t first_pm_pbl_idx;
    uint8_t ceq_valid;
};
struct dorviw_vf_pble_info {
    uint32_t sd_index;
    uint32_t sd_count;
    uint32_t pd_index;
    uint8_t inv_pd_ent;
    uint64_t pd_entry_list_pa;
};

struct dorviw_qp_ops {
    dorviw_status (*qp_init)(dorviw_sc_qp *qp, struct dorviw_qp_init_info *info);
    dorviw_status (*qp_start)(dorviw_sc_qp *qp, dorviw_qp_create_info *info, uint64_t scratch, bool post);
    dorviw_status (*qp_change_state)(dorviw_sc_qp *qp, dorviw_qp_modify_info *info, uint64_t scratch, bool post);
    dorviw_status (*iwarp_qp_destroy)(dorviw_sc_qp *qp, uint64_t scratch, uint8_t flag1, uint8_t flag2, bool post);
    dorviw_status (*qp_flush_queues)(dorviw_sc_qp *qp, dorviw_qp_flush_info *info, uint64_t scratch, bool post);
    dorviw_status (*qp_read_context)(dorviw_sc_qp *qp, dorviw_upload_context_info *info, uint64_t scratch,
                                     bool post);
    dorviw_status (*qp_write_context)(dorviw_sc_qp *qp, uint8_t *host_ctx, struct dorviw_qp_host_ctx_info *info);
    // The three send calls return nothing, so a caller cannot learn from them whether an element
    // was posted.
    void (*qp_send_lsmm)(dorviw_sc_qp *qp, void *address, uint32_t length, uint32_t stag);
    void (*qp_send_lsmm_nostag)(dorviw_sc_qp *qp, void *address, uint32_t length);
    void (*qp_send_rtr)(dorviw_sc_qp *qp, bool flag);
    // Has no scratch argument, unlike the other operations here that take a post flag.
    dorviw_status (*mr_fast_register)(dorviw_sc_qp *qp, struct dorviw_fast_reg_stag_info *info, bool post);
};
struct dorviw_cq_ops {
    dorviw_status (*cq_init)(dorviw_sc_cq *cq, struct dorviw_cq_init_info *info);
    dorviw_status (*iwarp_cq_create)(dorviw_sc_cq *cq, uint64_t scratch, uint8_t flag, bool post);
    dorviw_status (*iwarp_cq_destroy)(dorviw_sc_cq *cq, uint64_t scratch, bool post);
    dorviw_status (*cq_change)(dorviw_sc_cq *cq, dorviw_cq_modify_info *info, uint64_t scratch, bool post);
};
struct dorviw_mr_ops {
    dorviw_status (*alloc_stag)(dorviw_sc_dev *dev, dorviw_allocate_stag_info *info, uint64_t scratch, bool post);
    dorviw_status (*mr_reg_non_shared)(dorviw_sc_dev *dev, dorviw_reg_ns_stag_info *info, uint64_t scratch,
                                       bool post);
    dorviw_status (*mr_reg_share_region)(dorviw_sc_dev *dev, dorviw_register_shared_stag *info, uint64_t scratch,
                                         bool post);
    dorviw_status (*dealloc_stag)(dorviw_sc_dev *dev, dorviw_dealloc_stag_info *info, uint64_t scratch, bool post);
    dorviw_status (*stag_lookup)(dorviw_sc_dev *dev, uint32_t stag_idx, uint64_t scratch, bool post);
    // Takes its index and protection domain as plain numbers, which is why the deferred form
    // stores them in parameters 0 and 1 instead of pointing to a record.
    dorviw_status (*window_alloc)(dorviw_sc_dev *dev, uint32_t stag_idx, uint16_t pd_id, uint64_t scratch,
                                  bool post);
};
struct dorviw_misc_ops {
    dorviw_status (*push_page_manage)(dorviw_sc_cqp *cqp, dorviw_push_page_info *info, uint64_t scratch, bool post);
    dorviw_status (*pm_function_table_manage)(dorviw_sc_cqp *cqp, uint8_t vf_index, uint8_t free_entry,
                                              uint64_t scratch, bool post);
    dorviw_status (*hmc_function_values_set)(dorviw_sc_cqp *cqp, uint8_t value3, uint8_t value6, uint64_t scratch,
                                             bool post, bool poll_registers);
    // The wait type is chosen by the caller. Deferred requests pass DORVIW_WAIT_NONE, and
    // fpm_commit_wait is a separate slot for waiting afterwards.
    dorviw_status (*fpm_commit)(dorviw_sc_cqp *cqp, uint8_t hmc_fn_id, dorviw_fpm_buffer *buffer, uint64_t scratch,
                                bool post, uint8_t wait_type);
    dorviw_status (*fpm_query)(dorviw_sc_cqp *cqp, uint8_t hmc_fn_id, dorviw_fpm_buffer *buffer, uint64_t scratch,
                               bool post, uint8_t wait_type);
    dorviw_status (*static_hmc_pages_allocated)(dorviw_sc_cqp *cqp, uint8_t hmc_fn_id, uint64_t scratch, bool post,
                                                bool poll_registers);
    dorviw_status (*add_arp_cache_entry)(dorviw_sc_cqp *cqp, dorviw_arp_entry_info *info, uint64_t scratch,
                                         bool post);
    dorviw_status (*delete_arp_cache_entry)(dorviw_sc_cqp *cqp, uint16_t index, uint64_t scratch, bool post);
    dorviw_status (*arp_cache_entry_lookup)(dorviw_sc_cqp *cqp, uint16_t index, uint64_t scratch, bool post);
    dorviw_status (*manage_apbvt_entry)(dorviw_sc_cqp *cqp, dorviw_apbvt_info *info, uint64_t scratch, bool post);
    dorviw_status (*qhash_entry_manage)(dorviw_sc_cqp *cqp, dorviw_qhash_table_info *info, uint64_t scratch,
                                        bool post);
    dorviw_status (*alloc_local_mac_ipaddr_entry)(dorviw_sc_cqp *cqp, uint64_t scratch, bool post);
    dorviw_status (*add_local_mac_ipaddr_entry)(dorviw_sc_cqp *cqp, dorviw_local_mac_ipaddr_entry_info *info,
                                                uint64_t scratch, bool post);
    dorviw_status (*delete_local_ipaddr_entry)(dorviw_sc_cqp *cqp, uint8_t index, uint8_t ignore_ref,
                                               uint64_t scratch, bool post);
    dorviw_status (*cqp_no_op)(dorviw_sc_cqp *cqp, uint64_t scratch, bool post);
    dorviw_status (*fpm_commit_wait)(dorviw_sc_cqp *cqp);
    dorviw_status (*fpm_query_wait)(dorviw_sc_cqp *cqp);
    dorviw_status (*pm_function_table_wait)(dorviw_sc_cqp *cqp);
    // Suspend and resume have no post argument, so RunCommand leaves the request's post flag out
    // when it calls them.
    dorviw_status (*qp_suspend)(dorviw_sc_qp *qp, uint64_t scratch);
    dorviw_status (*qp_resume)(dorviw_sc_qp *qp, uint64_t scratch);
};
// The two parse calls need no device: they read a const buffer and write to the records passed in,
// so they can run on any copy of the buffer.
struct dorviw_hmc_ops {
    dorviw_status (*init_iw_hmc)(dorviw_sc_dev *dev, uint8_t hmc_fn_id);
    dorviw_status (*fpm_query_parse)(const uint8_t *buffer, hmc_info *info, dorviw_hmc_limits *limits);
    dorviw_status (*configure_iw_fpm)(dorviw_sc_dev *dev, uint8_t hmc_fn_id);
    dorviw_status (*fpm_commit_parse)(const uint8_t *buffer, dorviw_hmc_obj_info *objects);
    // The physical buffer lists' slots.
    dorviw_status (*pf_hmc_init_pble)(dorviw_sc_dev *dev);
    // The chosen chunk comes back through the pointer. The caller must keep it with its row, since
    // freeing and both lookups name a list by that pair.
    dorviw_status (*pf_hmc_allocate_pble)(dorviw_sc_dev *dev, uint32_t row, uint32_t *chunk);
    dorviw_status (*pfvf_hmc_free_pble)(struct dorviw_pble_info *info, uint32_t row, uint32_t chunk);
    dorviw_status (*pf_hmc_del_pble_objects)(dorviw_sc_dev *dev, uint8_t hmc_fn_id);
    dorviw_status (*pf_hmc_pble_get_va)(struct dorviw_pble_info *info, uint32_t row, uint32_t chunk, uint64_t *va);
    dorviw_status (*pf_hmc_pble_get_first_fpm_idx)(struct dorviw_pble_info *info, uint32_t row, uint32_t chunk,
                                                   uint32_t *index);
    dorviw_status (*create_hmc_object)(dorviw_sc_dev *dev, dorviw_hmc_create_obj_info *info);
    dorviw_status (*delete_hmc_object)(dorviw_sc_dev *dev, dorviw_hmc_del_obj_info *info);
};
struct dorviw_vf_ops {
    dorviw_status (*vf_pble_backing_manage)(dorviw_sc_cqp *cqp, dorviw_vf_pble_info *info, uint64_t scratch,
                                            bool post);
};

// Send and receive share one signature, so the compiler will not notice if the two hooks are
// exchanged. The length is 16 bits, which limits a message to 65535 bytes.
typedef dorviw_status (*dorviw_vchnl_send_fn)(dorviw_sc_dev *dev, uint32_t vf_id, uint8_t *message, uint16_t length);
typedef dorviw_status (*dorviw_vchnl_receive_fn)(dorviw_sc_dev *dev, uint32_t vf_id, uint8_t *message,
                                                  uint16_t length);

struct dorviw_cq_uk_init_info;
struct dorviw_qp_uk_init_info;
struct dorviw_cq_ring_ops {
    dorviw_status (*cq_ring_init)(dorviw_sc_cq *cq, dorviw_cq_uk_init_info *info);
    dorviw_status (*qp_ring_init)(dorviw_qp_uk *qp, dorviw_qp_uk_init_info *info);
};

#define DORVIW_VCHNL_MESSAGE_SIZE 264u
#define DORVIW_VCHNL_STORED_MESSAGE_SIZE 544u

// The PF's record of one of its VFs: the VF function's statistics block and
// host-memory cache, the request it is handling and its slot on the PF.
struct dorviw_vf_dev {
    dorviw_sc_dev *dev;
    dorviw_pestat pestat;
    hmc_info vf_hmc_info;
    uint8_t vf_msg_buffer[DORVIW_VCHNL_STORED_MESSAGE_SIZE];
    uint32_t vf_id;
    uint32_t msg_in_progress;
    uint8_t hmc_initialized;
    uint16_t vf_hmc_fn_id;
    uint16_t vf_slot;
    uint8_t stats_initialized;
    // hmc_info has just a pointer to its object records; this array gives a VF room for 15 of its
    // own.
    dorviw_hmc_obj_info hmc_obj[DORVIW_HMC_OBJECT_TYPES];
    dorviw_dma_mem fpm_query_buf; // the VF's own query buffer, when it has one
};

// The virtual channel's hooks into the platform: running a VF's deferred
// work, running the CQP operation that yields a VF's HMC function, and
// waiting for the answer to a VF request. A device without a table uses the
// empty ones.
struct dorviw_vchnl_wait;
struct dorviw_vchnl_hmc_fcn_request;
typedef void (*dorviw_vchnl_work_fn)(dorviw_vf_dev *vf_dev);
struct dorviw_vchnl_hooks {
    // The VF record is passed along for work that may run later, so it must outlive the scheduled
    // call.
    void (*schedule_work)(dorviw_sc_dev *dev, dorviw_vchnl_work_fn work, dorviw_vf_dev *vf_dev, uint16_t slot);
    dorviw_status (*hmc_fcn_request)(dorviw_sc_dev *dev, dorviw_vchnl_hmc_fcn_request *request);
    dorviw_status (*wait_response)(dorviw_sc_dev *dev, dorviw_vchnl_wait *wait);
};

// ---- Device record ------------------------------------------------------------------------
struct dorviw_sc_dev {
    // Requests are appended here by cqp_request_submit and taken from the front by
    // cqp_request_drain. The links must be set up before the first submit, which tests the list
    // for emptiness.
    dorviw_list cqp_cmd_head;
    dorviw_lock cqp_lock;
    // Comes after the list head and the lock in this record, so it must be read by name and not at
    // offset 0.
    uint32_t signature;
    dorviw_cq_ring_ops ring_ops;
    dorviw_pestat dev_pestat;
    dorviw_dma_mem vf_fpm_query_buf[DORVIW_MAX_VF_PER_PF];
    uint64_t fpm_query_buf_pa;
    void *fpm_query_buf;
    uint64_t fpm_commit_buf_pa;
    void *fpm_commit_buf;
    dorviw_hw *hw;
    uint8_t *db_addr;
    hmc_info *hmc_info_ptr;
    void *pble_info;
    dorviw_vf_dev *vf_dev[DORVIW_MAX_VF_PER_PF];
    // May be null before the control queue exists; submit and drain then return
    // DORVIW_ERR_BAD_PTR.
    dorviw_sc_cqp *cqp;
    dorviw_sc_aeq *aeq;
    dorviw_sc_ceq *ceq[DORVIW_MAX_CEQS];
    dorviw_sc_cq *ccq;
    // The tables from here on are reached through pointers to const, so devices can share them,
    // unlike the tables copied into each queue.
    const dorviw_cqp_ops *cqp_ops;
    const dorviw_ccq_ops *ccq_ops;
    const dorviw_ceq_ops *ceq_ops;
    const dorviw_aeq_ops *aeq_ops;
    const dorviw_pd_ops *iw_pd_ops;
    const dorviw_qp_ops *iw_priv_qp_ops;
    const dorviw_cq_ops *iw_priv_cq_ops;
    const dorviw_mr_ops *mr_ops;
    const dorviw_misc_ops *cqp_misc_ops;
    const dorviw_hmc_ops *hmc_ops;
    dorviw_vchnl_receive_fn vchnl_receive;
    dorviw_vchnl_send_fn vchnl_send;
    const dorviw_vf_ops *iw_vf_cqp_ops;
    dorviw_hmc_limits hmc_fpm_misc;
    // Indexed by command number, so entry 0 stays unused; cqp_request_run is where the counts are
    // raised.
    uint64_t cqp_cmd_stats[DORVIW_CQP_REQUEST_COMMANDS];
    uint16_t qs_handle;
    uint32_t debug_mask;
    uint16_t exception_lan_queue;
    uint8_t hmc_fn_id;
    uint8_t is_pf;
    uint8_t vchnl_message[DORVIW_VCHNL_MESSAGE_SIZE];
    const dorviw_vchnl_hooks *vchnl_hooks;
};

// Supplies a send hook for the virtual channel but no receive hook, and none of the queue pointers
// of the device record.
struct dorviw_device_init_info {
    uint64_t fpm_query_buf_pa;
    uint64_t fpm_commit_buf_pa;
    void *fpm_query_buf;
    void *fpm_commit_buf;
    dorviw_hw *hw;
    uint8_t *bar0;
    dorviw_vchnl_send_fn vchnl_send;
    uint16_t qs_handle;
    uint16_t exception_lan_queue;
    uint8_t hmc_fn_id;
    uint8_t is_pf;
    uint32_t debug_mask;
};
