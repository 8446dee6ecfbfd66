// The queue layer of the RDMA engine's queue pairs and completion queues:
// the requests a caller posts, the initialization records, the completion
// record a poll fills, the set-context records of the QP host context and
// the routines behind the QP, CQ and ring-initializer tables.
#pragma once

#include "dorviw_type.h"

#define DORVIW_SIG_QP_UK 0x51505347u  // "GSPQ"
#define DORVIW_SIG_SHARED_RQ 0x53525347u // "GSRS"
#define DORVIW_MAX_WQE_FRAGMENTS 7u
#define DORVIW_MAX_INLINE_DATA 112u
#define DORVIW_MAX_SEND_LENGTH 0x7FC00000u
#define DORVIW_MAX_CQ_ENTRIES 0xFFFFFu
#define DORVIW_RECEIVE_OPCODE 7u
#define DORVIW_PAD_COUNTER_START 0x55550000u
#define DORVIW_ERR_INVALID_LENGTH (-19)
#define DORVIW_ERR_INVALID_INLINE_LENGTH (-26)
#define DORVIW_ERR_BAD_CONTEXT (-44)
#define DORVIW_ERR_BAD_STAG (-66)

struct dorviw_sge {
    uint64_t tag_off; // address
    uint32_t len;
    uint32_t stag;
};
static_assert(sizeof(dorviw_sge) == 16, "a fragment is 16 bytes");

// One record for every send-ring operation; the union holds what the kind uses.
struct dorviw_post_send_info {
    uint64_t wr_id;
    uint8_t op_type;
    uint8_t flag62;
    uint8_t flag60;
    uint8_t flag61;
    union {
        struct {
            dorviw_sge *sg_list;
            uint8_t num_sges;
        } frags; // send, RDMA write
        struct {
            const void *data;
            uint32_t len;
        } inline_data; // inline send, inline write
        dorviw_sge local; // RDMA read
        uint32_t stag; // invalidate
        struct {
            uint32_t q1_low;
            uint64_t q2;
        } bind;
    } u;
    uint64_t remote_addr; // or the bind's qword 0
    uint32_t bind_kind;
    uint32_t remote_stag; // or the bind's two flags (bytes 0 and 1)
    uint32_t q1_high; // the bind's qword 1 bits 63..32
};
struct dorviw_post_rq_info {
    uint64_t wr_id;
    dorviw_sge *sg_list;
    uint32_t num_sges;
};
struct dorviw_fast_reg_stag_info {
    uint64_t wr_id;
    uint64_t reg_addr_pa; // first-page address
    uint64_t va;
    uint64_t fbo; // offset
    uint64_t total_len;
    uint32_t value47; // header bits 47..46
    uint32_t value45; // header bits 45..44
    uint16_t value16; // qword 2 bits 63..48
    uint16_t first_page_offset; // 12 bits
    uint32_t addr_type; // 1 selects the offset for qword 0
    uint32_t stag_idx;
    uint16_t access_rights; // 5 bits
    uint8_t stag_key;
    uint8_t flag61;
    uint8_t flag60;
    uint8_t flag62;
};

struct dorviw_qp_uk_init_info {
    void *sq;
    void *rq;
    uint32_t *wqe_alloc_reg;
    void *shadow_area;
    uint64_t *sq_wrid_array;
    uint64_t *rq_wrid_array;
    uint32_t *push_db;
    void *push_wqe;
    uint32_t qp_id;
    uint32_t sq_size;
    uint32_t rq_size;
    uint8_t max_sq_frag_cnt;
    uint8_t max_rq_frag_cnt;
};
struct dorviw_qp_init_info {
    dorviw_qp_uk_init_info qp_uk_init_info;
    dorviw_sc_pd *pd;
    void *host_ctx;
    void *q2;
    uint64_t sq_pa;
    uint64_t rq_pa;
    uint64_t host_ctx_pa;
    uint64_t q2_pa;
    uint64_t shadow_area_pa;
    uint8_t context_value_a;
    uint8_t context_value_b;
    uint8_t type;
    uint8_t context_flags[4];
    uint8_t virtual_map;
};

struct dorviw_cq_uk_init_info {
    uint32_t *cqe_alloc_reg; // the CQ doorbell
    void *cq_base;
    void *shadow_area;
    uint32_t cq_size;
    uint32_t cq_id;
    uint8_t avoid_mem_cflct; // 64-byte entries
};
struct dorviw_cq_init_info {
    dorviw_sc_dev *dev;
    uint64_t cq_base_pa;
    uint64_t shadow_area_pa;
    uint32_t ceq_id;
    uint32_t value18;
    uint8_t virtual_map;
    uint8_t bit48;
    uint8_t pbl_field;
    uint32_t first_pm_pbl_idx;
    uint8_t ceq_id_valid;
    uint8_t bit60;
    uint8_t value_q7;
    uint8_t ccq_value; // 0 becomes 1
    dorviw_cq_uk_init_info cq_uk_init_info;
};

struct dorviw_cq_poll_info {
    uint64_t wr_id;
    dorviw_qp_uk *qp_handle;
    uint32_t bytes_xfered;
    uint32_t byte_value;
    uint32_t qp_id;
    uint32_t value;
    uint32_t comp_status; // 0 success, 1 error
    uint16_t major_err;
    uint16_t minor_err;
    uint8_t op_type;
    uint8_t value_valid;
    uint8_t bit51;
    uint8_t error;
    uint8_t bit52;
    uint8_t bit54;
};
#define DORVIW_COMPL_STATUS_SUCCESS 0u
#define DORVIW_COMPL_STATUS_ERROR 1u

// Set-context records of the QP host context.
struct dorviw_conn_ctx_info {
    uint8_t c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11;
    uint8_t unused1;
    uint16_t c12, c13;
    uint32_t c14, c15, c16, c17, c18;
    uint16_t c19, c20;
    uint32_t c21;
    uint8_t c22, c23, c24, c25;
    uint32_t pairs[14]; // C26 .. C39: words 9..15, low half first
    uint32_t c40;
    uint8_t c41;
    uint8_t unused2[3];
    uint32_t c42, c43, c44, c45;
    uint8_t c46, c47;
    uint8_t unused3[2];
};
static_assert(sizeof(dorviw_conn_ctx_info) == 132, "connection-context record is 132 bytes");
struct dorviw_rdma_ctx_info {
    uint16_t r1, r2, r3;
    uint8_t r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16, r17, r18, r19;
};
static_assert(sizeof(dorviw_rdma_ctx_info) == 22, "RDMA-context record is 22 bytes");
struct dorviw_qp_host_ctx_info {
    uint64_t context_value; // word 21
    dorviw_conn_ctx_info *conn_info;
    dorviw_rdma_ctx_info *rdma_info;
    uint32_t first_cq_id;
    uint32_t second_cq_id;
    uint16_t value10;
    uint8_t bit47;
    uint8_t conn_info_valid;
    uint8_t rdma_info_valid;
};
static_assert(sizeof(dorviw_qp_host_ctx_info) == 40, "set-context record is 40 bytes");

// QP initialization, the ring initializer, the QP operations.
dorviw_status dorviw_sc_qp_init(dorviw_sc_qp *qp, dorviw_qp_init_info *info);
dorviw_status qp_ring_init(dorviw_qp_uk *qp, dorviw_qp_uk_init_info *info);
extern const dorviw_qp_uk_ops kDorviwQpUkOps;
// Element size in bytes for a fragment count, a receive fragment count, an inline length (0: too long).
uint32_t send_size_for_fragments(uint32_t fragments);
uint32_t receive_size_for_fragments(uint32_t fragments);
uint32_t inline_size_for_length(uint32_t length);
// Connection-setup elements in send quantum 0, and the fast register.
void qp_send_lsmm(dorviw_sc_qp *qp, void *address, uint32_t length, uint32_t stag);
void qp_send_lsmm_nostag(dorviw_sc_qp *qp, void *address, uint32_t length);
void qp_send_rtr(dorviw_sc_qp *qp, bool flag);
dorviw_status dorviw_sc_mr_fast_register(dorviw_sc_qp *qp, dorviw_fast_reg_stag_info *info, bool post);
// The QP host context.
dorviw_status qp_write_context(dorviw_sc_qp *qp, uint8_t *host_ctx, dorviw_qp_host_ctx_info *info);
void _KepDorvSetDefaultConnectionValues(dorviw_conn_ctx_info *info);
void _KepDorvSetDefaultRdmaValues(dorviw_rdma_ctx_info *info);
// Completion queues.
dorviw_status iwarp_cq_init(dorviw_sc_cq *cq, dorviw_cq_init_info *info);
dorviw_status cq_ring_init(dorviw_sc_cq *cq, dorviw_cq_uk_init_info *info);
dorviw_status cq_arm(dorviw_sc_cq *cq, uint32_t kind);
dorviw_status iw_cq_poll_completion(dorviw_sc_cq *cq, dorviw_cq_poll_info *info, uint8_t advance);
dorviw_status cq_release_entries(dorviw_sc_cq *cq, uint8_t count);
dorviw_status cq_drop_qp_entries(uint64_t context, dorviw_sc_cq *cq);
