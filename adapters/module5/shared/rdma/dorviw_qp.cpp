// Queue pairs of the RDMA engine: initialization of the QP record and its
// queue-layer part, element sizes, taking send quanta (with no-op padding
// so that no element crosses a 128-byte line) and receive elements, the
// doorbell, the connection-setup elements of quantum 0 and the fast register.
#include "dorviw.h"
#include "dorviw_layout.h"
#include "dorviw_qp.h"
#include "dorviw_qp_i.h"
#include "kepmemoryaccess.h"

namespace {
constexpr uint32_t kMinQueueSize = 4;
constexpr uint32_t kMaxShiftedSize = 0x4000;
constexpr uint32_t kRingIndexMask = 0x3FFF;
constexpr uint32_t kLineMask = DORVIW_SQ_LINE_SIZE - 1;
constexpr uint32_t kQuantaPerLine = DORVIW_SQ_LINE_SIZE / DORVIW_QUANTUM_SIZE;
constexpr uint64_t kRtrQword1 = 0xABCD00000000ull;
constexpr uint32_t kRtrValue = 0x1234;
constexpr uint32_t kLabelLength = DORVIW_QUANTUM_SIZE;
constexpr uint32_t kPushIndexShift = 20;

// The process-wide padding counter (it only marks padding elements).
uint32_t g_padCounter = DORVIW_PAD_COUNTER_START;

dorviw_status queue_size_check(uint32_t size, uint32_t fragments, uint8_t *shift)
{
    *shift = fragments <= 1 ? 0 : (fragments <= 3 ? 1 : 2);
    if ((size & (size - 1)) != 0 || size < kMinQueueSize || (size << *shift) > kMaxShiftedSize) {
        return DORVIW_ERR_INVALID_SIZE;
    }
    return DORVIW_SUCCESS;
}

uint8_t *Quantum(const dorviw_qp_uk *qp, uint32_t index)
{
    return static_cast<uint8_t *>(qp->sq_base) + static_cast<uint64_t>(index) * DORVIW_QUANTUM_SIZE;
}

// Sets bit 63 of the header of a quantum (the rest of it kept).
void SetQuantumValid(const dorviw_qp_uk *qp, uint32_t index, uint32_t valid)
{
    uint64_t header = 0;
    uint8_t *at = Quantum(qp, index) + 8 * 3;
    dorviw_get_qwords(at, &header, 1);
    uint64_t q[DORVIW_QUANTUM_QWORDS] = {0, 0, 0, header};
    dorviw_set(q, DORVIW_SQ_VALID, valid);
    dorviw_put_qwords(at, &q[3], 1);
}

bool Advance(dorviw_ring *ring)
{
    if (dorviw_ring_full(ring)) {
        return false;
    }
    ring->head = (ring->head + 1) % ring->size;
    return true;
}
} // namespace

bool dorviw_ring_full(const dorviw_ring *ring)
{
    return (ring->head - ring->tail + ring->size) % ring->size == ring->size - 1;
}

uint32_t send_size_for_fragments(uint32_t fragments)
{
    return fragments <= 1 ? 32 : (fragments <= 3 ? 64 : (fragments <= 5 ? 96 : 128));
}

uint32_t receive_size_for_fragments(uint32_t fragments)
{
    return fragments <= 1 ? 32 : (fragments <= 3 ? 64 : 128);
}

uint32_t inline_size_for_length(uint32_t length)
{
    return length <= 16 ? 32 : (length <= 48 ? 64 : (length <= 80 ? 96 : (length <= 112 ? 128 : 0)));
}

dorviw_status qp_ring_init(dorviw_qp_uk *qp, dorviw_qp_uk_init_info *info)
{
    if (info->max_sq_frag_cnt > DORVIW_MAX_WQE_FRAGMENTS || info->max_rq_frag_cnt > DORVIW_MAX_WQE_FRAGMENTS) {
        return DORVIW_ERR_INVALID_FRAG_COUNT;
    }
    uint8_t sqShift = 0;
    uint8_t rqShift = 0;
    dorviw_status status = queue_size_check(info->sq_size, info->max_sq_frag_cnt, &sqShift);
    if (status == DORVIW_SUCCESS) {
        status = queue_size_check(info->rq_size, info->max_rq_frag_cnt, &rqShift);
    }
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    qp->signature = DORVIW_SIG_QP_UK;
    qp->sq_base = info->sq;
    qp->rq_base = info->rq;
    qp->wqe_alloc_reg = info->wqe_alloc_reg;
    qp->shadow_area = info->shadow_area;
    qp->sq_wrid_array = info->sq_wrid_array;
    qp->rq_wrid_array = info->rq_wrid_array;
    qp->push_db = info->push_db;
    qp->push_wqe = info->push_wqe;
    qp->qp_id = info->qp_id;
    qp->sq_size = info->sq_size;
    // Quantum 0 stays free for the connection-setup elements.
    qp->sq_ring = {1, 1, info->sq_size << sqShift};
    qp->initial_ring_head = 1;
    qp->swqe_polarity = 1;
    qp->rwqe_polarity = 0;
    qp->rq_size = info->rq_size;
    qp->rq_ring = {0, 0, info->rq_size};
    qp->max_sq_frag_cnt = info->max_sq_frag_cnt;
    qp->max_rq_frag_cnt = info->max_rq_frag_cnt;
    qp->rq_wqe_size = rqShift;
    qp->rq_wqe_size_multiplier = static_cast<uint8_t>(4u << rqShift);
    qp->ops = kDorviwQpUkOps;
    return DORVIW_SUCCESS;
}

dorviw_status dorviw_sc_qp_init(dorviw_sc_qp *qp, dorviw_qp_init_info *info)
{
    if (qp == nullptr || info == nullptr || info->pd == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_sc_dev *dev = info->pd->dev;
    qp->dev = dev;
    qp->sq_pa = info->sq_pa;
    qp->rq_pa = info->rq_pa;
    qp->hw_host_ctx_pa = info->host_ctx_pa;
    qp->shadow_area_pa = info->shadow_area_pa;
    qp->q2_pa = info->q2_pa;
    qp->q2_buf = info->q2;
    qp->hw_host_ctx = info->host_ctx;
    qp->pd = info->pd;
    info->qp_uk_init_info.wqe_alloc_reg = dorviw_doorbell_at(dev, DORVIW_QP_DOORBELL_PF, DORVIW_QP_DOORBELL_VF);
    dorviw_status status = qp_ring_init(&qp->qp_uk, &info->qp_uk_init_info);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    qp->qp_id = qp->qp_uk.qp_id;
    qp->virtual_map = info->virtual_map;
    if (info->virtual_map != 0 && (info->sq_pa >= dorviw_pble_count(dev) || info->rq_pa >= dorviw_pble_count(dev))) {
        return DORVIW_ERR_INVALID_PBLE_INDEX;
    }
    qp->qp_type = info->type != 0 ? info->type : 1;
    qp->hw_sq_size = static_cast<uint8_t>(size_log2(qp->qp_uk.sq_ring.size, 0));
    dorviw_debug_print(dev, 0, "%s: hw_sq_size[%04d] sq_ring.size[%04d]\n", "dorviw_sc_qp_init", qp->hw_sq_size,
                       qp->qp_uk.sq_ring.size);
    const uint32_t wqeSize = receive_size_for_fragments(qp->qp_uk.max_rq_frag_cnt);
    qp->hw_rq_size = static_cast<uint8_t>(size_log2(wqeSize / DORVIW_QUANTUM_SIZE * qp->qp_uk.rq_size, 0));
    dorviw_debug_print(dev, 0, "%s: hw_rq_size[%04d] qp_uk.rq_size[%04d] wqe_size[%04d]\n", "dorviw_sc_qp_init",
                       qp->hw_rq_size, qp->qp_uk.rq_size, wqeSize);
    qp->context_value_a = info->context_value_a;
    qp->context_value_b = info->context_value_b;
    for (uint32_t i = 0; i < 4; ++i) {
        qp->context_flags[i] = info->context_flags[i];
    }
    if (dev != nullptr) {
        qp->qs_handle = dev->qs_handle;
        qp->exception_lan_queue = dev->exception_lan_queue;
    }
    return DORVIW_SUCCESS;
}

uint8_t *send_slot_take(dorviw_qp_uk *qp, uint32_t *index, uint32_t size)
{
    // A full ring at quantum 0 takes nothing there: the polarity flipped for
    // it is put back, or the next pass's elements would carry the old one.
    bool flipped = false;
    auto refuse = [qp, &flipped]() -> uint8_t * {
        if (flipped && qp->sq_ring.head == 0) {
            qp->swqe_polarity ^= 1u;
        }
        return nullptr;
    };
    *index = qp->sq_ring.head;
    if (*index == 0) {
        qp->swqe_polarity ^= 1u;
        flipped = true;
    }
    const uint32_t offset =
        static_cast<uint32_t>((reinterpret_cast<uintptr_t>(qp->sq_base) + DORVIW_QUANTUM_SIZE * *index) & kLineMask);
    if (offset + size > DORVIW_SQ_LINE_SIZE) {
        const uint32_t pads = (DORVIW_SQ_LINE_SIZE - offset) / DORVIW_QUANTUM_SIZE;
        for (uint32_t i = 0; i < pads; ++i) {
            const uint32_t at = qp->sq_ring.head;
            const uint32_t next = (at + 1) % qp->sq_ring.size;
            // The following quantum must not look valid to the engine yet.
            const uint32_t nextPolarity = next == 0 ? qp->swqe_polarity ^ 1u : qp->swqe_polarity;
            SetQuantumValid(qp, next, nextPolarity ^ 1u);
            uint64_t q[DORVIW_QUANTUM_QWORDS] = {};
            dorviw_set(q, DORVIW_SQ_HDR_VALUE, g_padCounter++);
            dorviw_set(q, DORVIW_SQ_OPCODE, DORVIW_SQ_OP_NOP);
            dorviw_set(q, DORVIW_SQ_VALID, qp->swqe_polarity);
            dorviw_put_qwords(Quantum(qp, at), q, DORVIW_QUANTUM_QWORDS);
            if (!Advance(&qp->sq_ring)) {
                return refuse();
            }
        }
        *index = qp->sq_ring.head;
        flipped = false;
        if (*index == 0) {
            qp->swqe_polarity ^= 1u;
            flipped = true;
        }
    }
    for (uint32_t i = 0; i < size / DORVIW_QUANTUM_SIZE; ++i) {
        if (!Advance(&qp->sq_ring)) {
            return refuse();
        }
    }
    if (qp->sq_ring.head % kQuantaPerLine != 0) {
        SetQuantumValid(qp, qp->sq_ring.head, qp->swqe_polarity ^ 1u);
    }
    return Quantum(qp, *index);
}

uint8_t *receive_slot_take(dorviw_qp_uk *qp, uint32_t *index)
{
    if (dorviw_ring_full(&qp->rq_ring)) {
        return nullptr;
    }
    *index = qp->rq_ring.head;
    qp->rq_ring.head = (qp->rq_ring.head + 1) % qp->rq_ring.size;
    if (*index == 0) {
        qp->rwqe_polarity ^= 1u;
    }
    return static_cast<uint8_t *>(qp->rq_base) + static_cast<uint64_t>(*index) * qp->rq_wqe_size_multiplier * 8;
}

void fragment_put(uint64_t *q, uint32_t fragment, const dorviw_sge *sge)
{
    const uint32_t at = dorviw_frag_qword(fragment);
    dorviw_set(q + at, DORVIW_FRAG_ADDR, sge->tag_off);
    dorviw_set(q + at, DORVIW_FRAG_LENGTH, sge->len);
    dorviw_set(q + at, DORVIW_FRAG_STAG, sge->stag);
}

void dorviw_element_put(uint8_t *element, const uint64_t *q, uint32_t qwords)
{
    // Every qword but the header of the first quantum first, the header last.
    dorviw_put_qwords(element, q, 3);
    if (qwords > DORVIW_QUANTUM_QWORDS) {
        dorviw_put_qwords(element + DORVIW_QUANTUM_SIZE, q + DORVIW_QUANTUM_QWORDS, qwords - DORVIW_QUANTUM_QWORDS);
    }
    dorviw_put_qwords(element + 8 * 3, q + 3, 1);
}

void qp_doorbell(dorviw_qp_uk *qp)
{
    uint64_t shadow = 0;
    if (qp->shadow_area != nullptr) {
        dorviw_get_qwords(qp->shadow_area, &shadow, 1);
    }
    const uint32_t tail = static_cast<uint32_t>(dorviw_get(&shadow, DORVIW_QP_SHADOW_SQ_TAIL)) & kRingIndexMask;
    const uint32_t head = qp->sq_ring.head;
    const uint32_t last = qp->initial_ring_head;
    const uint32_t size = qp->sq_ring.size;
    bool ring = false;
    if (tail != head) {
        ring = last == head || (tail - last + size) % size < (head - last + size) % size;
    }
    if (ring) {
        dorviw_write_doorbell(qp->wqe_alloc_reg, qp->qp_id);
    }
    qp->initial_ring_head = head;
}

void qp_push_doorbell(dorviw_qp_uk *qp, uint32_t wqe_idx)
{
    dorviw_write_doorbell(qp->push_db, (wqe_idx / kQuantaPerLine) << kPushIndexShift | qp->qp_id);
}

namespace {
// Quantum 0's connection-setup element.
void SetupElement(dorviw_sc_qp *qp, uint64_t *q, const char *label)
{
    dorviw_put_qwords(qp->qp_uk.sq_base, q, DORVIW_QUANTUM_QWORDS);
    dorviw_debug_buf(qp->dev, 0, label, qp->qp_uk.sq_base, kLabelLength);
}
} // namespace

namespace {
void Lsmm(dorviw_sc_qp *qp, void *address, uint32_t length, uint32_t stag, const char *label)
{
    uint64_t q[DORVIW_QUANTUM_QWORDS] = {};
    dorviw_set(q, DORVIW_FRAG_ADDR, reinterpret_cast<uintptr_t>(address));
    dorviw_set(q, DORVIW_FRAG_LENGTH, length);
    dorviw_set(q, DORVIW_FRAG_STAG, stag);
    dorviw_set(q, DORVIW_SQ_OPCODE, DORVIW_SQ_OP_SEND);
    dorviw_set(q, DORVIW_SQ_LSMM_BIT58, 1);
    dorviw_set(q, DORVIW_SQ_LSMM_BIT59, 1);
    dorviw_set(q, DORVIW_SQ_VALID, qp->qp_uk.swqe_polarity);
    SetupElement(qp, q, label);
}
} // namespace

void qp_send_lsmm(dorviw_sc_qp *qp, void *address, uint32_t length, uint32_t stag)
{
    Lsmm(qp, address, length, stag, "SEND_LSMM WQE");
}

void qp_send_lsmm_nostag(dorviw_sc_qp *qp, void *address, uint32_t length)
{
    Lsmm(qp, address, length, 0, "SEND_LSMM_NOSTAG WQE");
}

void qp_send_rtr(dorviw_sc_qp *qp, bool flag)
{
    uint64_t q[DORVIW_QUANTUM_QWORDS] = {};
    if (flag) {
        q[1] = kRtrQword1;
        dorviw_set(q, DORVIW_SQ_OPCODE, DORVIW_SQ_OP_RDMA_READ);
        dorviw_set(q, DORVIW_SQ_HDR_VALUE, kRtrValue);
    }
    dorviw_set(q, DORVIW_SQ_VALID, qp->qp_uk.swqe_polarity);
    SetupElement(qp, q, "RTR WQE");
}

dorviw_status dorviw_sc_mr_fast_register(dorviw_sc_qp *qp, dorviw_fast_reg_stag_info *info, bool post)
{
    if (qp == nullptr || info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_qp_uk *uk = &qp->qp_uk;
    uint32_t index = 0;
    uint8_t *element = send_slot_take(uk, &index, DORVIW_QUANTUM_SIZE);
    if (element == nullptr) {
        return DORVIW_ERR_QP_TOOMANY_WRS_POSTED;
    }
    uk->sq_wrid_array[index] = info->wr_id;
    dorviw_debug_print(qp->dev, 0, "%s: wr_id[%llxh] wqe_idx[%04d] location[%p]\n", "dorviw_sc_mr_fast_register",
                       static_cast<unsigned long long>(info->wr_id), index,
                       static_cast<void *>(&uk->sq_wrid_array[index]));
    uint64_t q[DORVIW_QUANTUM_QWORDS] = {};
    dorviw_set(q, DORVIW_FR_VA, info->addr_type == 1 ? info->fbo : info->va);
    dorviw_set(q, DORVIW_FR_FIRST_PAGE, info->reg_addr_pa);
    dorviw_set(q, DORVIW_FR_FIRST_PAGE_OFFSET, info->first_page_offset);
    dorviw_set(q, DORVIW_FR_LENGTH, info->total_len);
    dorviw_set(q, DORVIW_FR_VALUE16, info->value16);
    dorviw_set(q, DORVIW_FR_STAG_KEY, info->stag_key);
    dorviw_set(q, DORVIW_FR_STAG_INDEX, info->stag_idx);
    dorviw_set(q, DORVIW_SQ_OPCODE, DORVIW_SQ_OP_FAST_REG);
    dorviw_set(q, DORVIW_FR_VALUE45, info->value45);
    dorviw_set(q, DORVIW_FR_VALUE47, info->value47);
    dorviw_set(q, DORVIW_FR_ACCESS, info->access_rights);
    dorviw_set(q, DORVIW_FR_ADDR_TYPE, info->addr_type & 1u);
    dorviw_set(q, DORVIW_SQ_FLAG61, info->flag61);
    dorviw_set(q, DORVIW_SQ_FLAG60, info->flag60);
    dorviw_set(q, DORVIW_SQ_FLAG62, info->flag62);
    dorviw_set(q, DORVIW_SQ_VALID, uk->swqe_polarity);
    dorviw_element_put(element, q, DORVIW_QUANTUM_QWORDS);
    dorviw_debug_buf(qp->dev, 0, "FAST_REG WQE", element, kLabelLength);
    if (post) {
        qp_doorbell(uk);
    }
    return DORVIW_SUCCESS;
}
