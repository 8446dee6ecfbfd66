// The QP host context the engine reads (31 qwords): written from the QP
// record and a set-context record with its connection-context and
// RDMA-context values, and the default values of those two records.
#include <initializer_list>

#include "dorviw.h"
#include "dorviw_layout.h"
#include "dorviw_qp.h"

namespace {
constexpr uint32_t kDefaultMss = 1482;
constexpr uint32_t kDefaultC35 = 50;
constexpr uint8_t kDefaultC41 = 50;
constexpr uint8_t kDefaultC8 = 0xFF;
constexpr uint8_t kDefaultR6 = 4;
// Indexes of C29, C31, C35 and C37 in the pair array (C26 first).
constexpr uint32_t kPairC29 = 3;
constexpr uint32_t kPairC31 = 5;
constexpr uint32_t kPairC35 = 9;
constexpr uint32_t kPairC37 = 11;

void PutWord(uint8_t *host_ctx, const uint64_t *ctx, uint32_t word)
{
    dorviw_put_qwords(host_ctx + 8 * word, &ctx[word], 1);
}
} // namespace

dorviw_status qp_write_context(dorviw_sc_qp *qp, uint8_t *host_ctx, dorviw_qp_host_ctx_info *info)
{
    uint64_t ctx[DORVIW_QPC_QWORDS] = {};
    dorviw_set(ctx, DORVIW_QPC_FLAG1, qp->context_flags[0]);
    dorviw_set(ctx, DORVIW_QPC_FLAG2, qp->context_flags[1]);
    dorviw_set(ctx, DORVIW_QPC_FLAG3, qp->context_flags[2]);
    dorviw_set(ctx, DORVIW_QPC_FLAG4, qp->context_flags[3]);
    dorviw_set(ctx, DORVIW_QPC_RQ_SHIFT, qp->qp_uk.rq_wqe_size);
    dorviw_set(ctx, DORVIW_QPC_VALUE10, info->value10);
    dorviw_set(ctx, DORVIW_QPC_BIT47, info->bit47);
    dorviw_set(ctx, DORVIW_QPC_RQ_SIZE, qp->hw_rq_size);
    dorviw_set(ctx, DORVIW_QPC_SQ_SIZE, qp->hw_sq_size);
    dorviw_set(ctx, DORVIW_QPC_SQ_PA, qp->sq_pa);
    dorviw_set(ctx, DORVIW_QPC_RQ_PA, qp->rq_pa);
    dorviw_set(ctx, DORVIW_QPC_CQ_FIRST, info->first_cq_id);
    dorviw_set(ctx, DORVIW_QPC_CQ_SECOND, info->second_cq_id);
    dorviw_set(ctx, DORVIW_QPC_CONTEXT, info->context_value);
    dorviw_set(ctx, DORVIW_QPC_VALUE_A, qp->context_value_a);
    dorviw_set(ctx, DORVIW_QPC_VALUE_B, qp->context_value_b);
    dorviw_set(ctx, DORVIW_QPC_QS_HANDLE, qp->qs_handle);
    dorviw_set(ctx, DORVIW_QPC_EXCEPTION_QUEUE, qp->exception_lan_queue);
    for (uint32_t word : {1u, 2u, 17u, 21u, 22u}) {
        PutWord(host_ctx, ctx, word);
    }
    if (info->rdma_info_valid != 0 && info->rdma_info != nullptr) {
        const dorviw_rdma_ctx_info &r = *info->rdma_info;
        dorviw_set(ctx, DORVIW_QPC_R4, r.r4);
        dorviw_set(ctx, DORVIW_QPC_R5, r.r5);
        dorviw_set(ctx, DORVIW_QPC_R3, r.r3);
        dorviw_set(ctx, DORVIW_QPC_Q2_PA, qp->q2_pa);
        dorviw_set(ctx, DORVIW_QPC_R19, r.r19);
        dorviw_set(ctx, DORVIW_QPC_R1, r.r1);
        dorviw_set(ctx, DORVIW_QPC_R2, r.r2);
        dorviw_set(ctx, DORVIW_QPC_R6, r.r6);
        dorviw_set(ctx, DORVIW_QPC_R7, r.r7);
        dorviw_set(ctx, DORVIW_QPC_R8, r.r8);
        dorviw_set(ctx, DORVIW_QPC_R9, r.r9);
        dorviw_set(ctx, DORVIW_QPC_R10, r.r10);
        dorviw_set(ctx, DORVIW_QPC_R11, r.r11);
        dorviw_set(ctx, DORVIW_QPC_R12, r.r12);
        dorviw_set(ctx, DORVIW_QPC_R13, r.r13);
        dorviw_set(ctx, DORVIW_QPC_R14, r.r14);
        dorviw_set(ctx, DORVIW_QPC_R16, r.r16 & 1u);
        dorviw_set(ctx, DORVIW_QPC_R17, r.r17);
        dorviw_set(ctx, DORVIW_QPC_R18, r.r18);
        for (uint32_t word : {18u, 19u, 20u}) {
            PutWord(host_ctx, ctx, word);
        }
    }
    if (info->conn_info_valid != 0 && info->conn_info != nullptr) {
        const dorviw_conn_ctx_info &c = *info->conn_info;
        dorviw_set(ctx, DORVIW_QPC_C1, c.c1);
        dorviw_set(ctx, DORVIW_QPC_C2, c.c2);
        dorviw_set(ctx, DORVIW_QPC_C3, c.c3);
        dorviw_set(ctx, DORVIW_QPC_C4, c.c4);
        dorviw_set(ctx, DORVIW_QPC_C5, c.c5);
        dorviw_set(ctx, DORVIW_QPC_C6, c.c6);
        dorviw_set(ctx, DORVIW_QPC_C7, c.c7);
        dorviw_set(ctx, DORVIW_QPC_C8, c.c8);
        dorviw_set(ctx, DORVIW_QPC_C9, c.c9);
        dorviw_set(ctx, DORVIW_QPC_C10, c.c10);
        dorviw_set(ctx, DORVIW_QPC_C11, c.c11);
        dorviw_set(ctx, DORVIW_QPC_C12, c.c12);
        dorviw_set(ctx, DORVIW_QPC_C13, c.c13);
        dorviw_set(ctx, DORVIW_QPC_C14, c.c14);
        dorviw_set(ctx, DORVIW_QPC_C15, c.c15);
        dorviw_set(ctx, DORVIW_QPC_C16, c.c16);
        dorviw_set(ctx, DORVIW_QPC_C17, c.c17);
        dorviw_set(ctx, DORVIW_QPC_C18, c.c18);
        dorviw_set(ctx, DORVIW_QPC_C19, c.c19);
        dorviw_set(ctx, DORVIW_QPC_C20, c.c20);
        dorviw_set(ctx, DORVIW_QPC_C21, c.c21);
        dorviw_set(ctx, DORVIW_QPC_C22, c.c22);
        dorviw_set(ctx, DORVIW_QPC_C23, c.c23);
        dorviw_set(ctx, DORVIW_QPC_C24, c.c24);
        dorviw_set(ctx, DORVIW_QPC_C25, c.c25);
        dorviw_set(ctx, DORVIW_QPC_C46, c.c46);
        dorviw_set(ctx, DORVIW_QPC_C47, c.c47);
        for (uint32_t i = 0; i < 2 * DORVIW_QPC_PAIR_WORDS; ++i) {
            dorviw_set(ctx, dorviw_qpc_pair(DORVIW_QPC_PAIR_FIRST_WORD + i / 2, i % 2), c.pairs[i]);
        }
        dorviw_set(ctx, DORVIW_QPC_C40, c.c40);
        dorviw_set(ctx, DORVIW_QPC_C41, c.c41);
        dorviw_set(ctx, DORVIW_QPC_C42, c.c42);
        dorviw_set(ctx, DORVIW_QPC_C43, c.c43);
        dorviw_set(ctx, DORVIW_QPC_C44, c.c44);
        dorviw_set(ctx, DORVIW_QPC_C45, c.c45);
        for (uint32_t word : {4u, 5u, 6u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 23u, 24u}) {
            PutWord(host_ctx, ctx, word);
        }
    }
    for (uint32_t word : {0u, 3u, 7u}) {
        PutWord(host_ctx, ctx, word);
    }
    dorviw_debug_buf(qp->dev, 0, "QP_HOST)CTX WQE", host_ctx, DORVIW_QPC_SIZE);
    return DORVIW_SUCCESS;
}

void _KepDorvSetDefaultConnectionValues(dorviw_conn_ctx_info *info)
{
    if (info == nullptr) {
        return;
    }
    *info = {};
    info->c1 = 1;
    info->c2 = 1;
    info->c6 = 1;
    info->c8 = kDefaultC8;
    info->c18 = kDefaultMss;
    info->pairs[kPairC29] = kDefaultMss;
    info->pairs[kPairC31] = kDefaultMss;
    info->pairs[kPairC35] = kDefaultC35;
    info->pairs[kPairC37] = kDefaultMss;
    info->c40 = kDefaultMss;
    info->c41 = kDefaultC41;
}

void _KepDorvSetDefaultRdmaValues(dorviw_rdma_ctx_info *info)
{
    if (info == nullptr) {
        return;
    }
    *info = {};
    info->r6 = kDefaultR6;
    info->r7 = 1;
    info->r8 = 1;
    info->r9 = 1;
    info->r10 = 1;
    info->r11 = 1;
    info->r12 = 1;
    info->r13 = 1;
    info->r14 = 1;
    info->r16 = 1;
    info->r18 = 1;
}
