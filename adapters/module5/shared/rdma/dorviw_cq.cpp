// Completion queues of the RDMA engine: initialization, arming, handing
// entries back, dropping a QP's entries and the completion poll, which
// steps the send or receive ring of the QP an entry names.
#include "dorviw.h"
#include "dorviw_layout.h"
#include "dorviw_qp_i.h"
#include "kepmemoryaccess.h"

namespace {
constexpr uint32_t kLargeEntry = 64;
constexpr uint32_t kSmallEntry = 32;
constexpr uint32_t kArmSequenceLimit = 4;
constexpr uint32_t kIndexMask = 0x3FFF;

bool CqValid(const dorviw_sc_cq *cq)
{
    return cq != nullptr && cq->signature == DORVIW_SIG_CQ && cq->cq_base != nullptr;
}

uint8_t *Entry(const dorviw_sc_cq *cq, uint32_t index)
{
    return static_cast<uint8_t *>(cq->cq_base) +
           static_cast<uint64_t>(index) * (cq->avoid_mem_cflct != 0 ? kLargeEntry : kSmallEntry);
}

void WriteHead(dorviw_sc_cq *cq)
{
    const uint64_t head = cq->head;
    if (cq->shadow_area != nullptr) {
        dorviw_put_qwords(cq->shadow_area, &head, 1);
    }
}

// The quanta of the send element at an index.
uint32_t SendQuanta(const dorviw_qp_uk *qp, uint32_t index, uint32_t *op)
{
    uint64_t header[DORVIW_QUANTUM_QWORDS] = {};
    dorviw_get_qwords(static_cast<uint8_t *>(qp->sq_base) + static_cast<uint64_t>(index) * DORVIW_QUANTUM_SIZE + 24,
                      &header[3], 1);
    if (op != nullptr) {
        *op = static_cast<uint32_t>(dorviw_get(header, DORVIW_SQ_OPCODE));
    }
    return send_size_for_fragments(static_cast<uint32_t>(dorviw_get(header, DORVIW_SQ_FRAG_COUNT)) + 1) /
           DORVIW_QUANTUM_SIZE;
}

bool RingEmpty(const dorviw_ring *ring) { return ring->head == ring->tail; }
} // namespace

dorviw_status cq_ring_init(dorviw_sc_cq *cq, dorviw_cq_uk_init_info *info)
{
    if (info->cq_size < 1 || info->cq_size > DORVIW_MAX_CQ_ENTRIES) {
        return DORVIW_ERR_INVALID_SIZE;
    }
    cq->signature = DORVIW_SIG_CQ;
    cq->cq_base = info->cq_base;
    cq->cq_id = info->cq_id;
    cq->num_entries = info->cq_size;
    cq->cq_doorbell = info->cqe_alloc_reg;
    cq->shadow_area = info->shadow_area;
    cq->head = 0;
    cq->tail = 0;
    cq->ring_size = info->cq_size;
    cq->polarity = 1;
    cq->avoid_mem_cflct = info->avoid_mem_cflct;
    cq->cq_ops = {cq_arm, iw_cq_poll_completion, cq_release_entries, cq_drop_qp_entries};
    return DORVIW_SUCCESS;
}

dorviw_status iwarp_cq_init(dorviw_sc_cq *cq, dorviw_cq_init_info *info)
{
    if (cq == nullptr || info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_sc_dev *dev = info->dev;
    if (info->virtual_map != 0 && info->first_pm_pbl_idx >= dorviw_pble_count(dev)) {
        return DORVIW_ERR_INVALID_PBLE_INDEX;
    }
    cq->cq_pa = info->cq_base_pa;
    cq->dev = dev;
    cq->ceq_id = info->ceq_id;
    info->cq_uk_init_info.cqe_alloc_reg = dorviw_doorbell_at(dev, DORVIW_CQ_DOORBELL_PF, DORVIW_CQ_DOORBELL_VF);
    const dorviw_status status = cq_ring_init(cq, &info->cq_uk_init_info);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    cq->virtual_map = info->virtual_map;
    cq->pbl_field = info->pbl_field;
    cq->bit48 = info->bit48;
    cq->ccq_value = info->ccq_value != 0 ? info->ccq_value : 1;
    cq->shadow_area_pa = info->shadow_area_pa;
    cq->value18 = info->value18;
    cq->ceq_id_valid = info->ceq_id_valid;
    cq->bit60 = info->bit60;
    cq->value_q7 = info->value_q7;
    cq->pbl_list = 0;
    cq->first_pm_pbl_idx = info->first_pm_pbl_idx;
    return DORVIW_SUCCESS;
}

dorviw_status cq_arm(dorviw_sc_cq *cq, uint32_t kind)
{
    if (!CqValid(cq)) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t shadow[DORVIW_CQ_SHADOW_QWORDS] = {};
    uint8_t *arm = static_cast<uint8_t *>(cq->shadow_area) + 8 * DORVIW_CQ_SHADOW_ARM_QWORD;
    dorviw_get_qwords(arm, &shadow[DORVIW_CQ_SHADOW_ARM_QWORD], 1);
    const uint64_t keep = dorviw_get(shadow, DORVIW_CQ_ARM_KEEP);
    const uint64_t sequence = (dorviw_get(shadow, DORVIW_CQ_ARM_SEQUENCE) + 1) % kArmSequenceLimit;
    shadow[DORVIW_CQ_SHADOW_ARM_QWORD] = 0;
    dorviw_set(shadow, DORVIW_CQ_ARM_KEEP, keep);
    dorviw_set(shadow, DORVIW_CQ_ARM_SEQUENCE, sequence);
    dorviw_set(shadow, DORVIW_CQ_ARM_KIND, kind == 0 ? 1 : 0);
    dorviw_set(shadow, DORVIW_CQ_ARM_SET, 1);
    dorviw_put_qwords(arm, &shadow[DORVIW_CQ_SHADOW_ARM_QWORD], 1);
    dorviw_write_doorbell(cq->cq_doorbell, cq->cq_id);
    return DORVIW_SUCCESS;
}

dorviw_status cq_release_entries(dorviw_sc_cq *cq, uint8_t count)
{
    if (!CqValid(cq)) {
        return DORVIW_ERR_BAD_PTR;
    }
    cq->tail = (cq->tail + count) % cq->ring_size;
    WriteHead(cq);
    return DORVIW_SUCCESS;
}

dorviw_status cq_drop_qp_entries(uint64_t context, dorviw_sc_cq *cq)
{
    if (!CqValid(cq)) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint32_t index = cq->head;
    for (uint32_t seen = 0; seen < cq->ring_size; ++seen) {
        uint64_t q[DORVIW_CQE_QWORDS] = {};
        dorviw_get_qwords(Entry(cq, index), q, DORVIW_CQE_QWORDS);
        if (dorviw_get(q, DORVIW_CQE_VALID) != cq->polarity) {
            break;
        }
        if (q[1] == context) {
            const uint64_t zero = 0;
            dorviw_put_qwords(Entry(cq, index) + 8, &zero, 1);
        }
        index = (index + 1) % cq->ring_size;
    }
    return DORVIW_SUCCESS;
}

dorviw_status iw_cq_poll_completion(dorviw_sc_cq *cq, dorviw_cq_poll_info *info, uint8_t advance)
{
    if (!CqValid(cq) || info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint8_t *entry = Entry(cq, cq->head);
    uint64_t q[DORVIW_CQE_QWORDS] = {};
    dorviw_get_qwords(entry + 24, &q[3], 1);
    if (dorviw_get(q, DORVIW_CQE_VALID) != cq->polarity) {
        return DORVIW_ERR_QUEUE_EMPTY;
    }
    dorviw_get_qwords(entry, q, 3);
    info->error = static_cast<uint8_t>(dorviw_get(q, DORVIW_CQE_ERROR));
    info->bit51 = static_cast<uint8_t>(dorviw_get(q, DORVIW_CQE_BIT51));
    if (info->error != 0) {
        info->comp_status = DORVIW_COMPL_STATUS_ERROR;
        info->major_err = dorviw_get(q, DORVIW_CQE_MAJOR) != 0 ? 1 : 0;
        info->minor_err = dorviw_get(q, DORVIW_CQE_MINOR) != 0 ? 1 : 0;
    } else {
        info->comp_status = DORVIW_COMPL_STATUS_SUCCESS;
    }
    info->byte_value = static_cast<uint32_t>(dorviw_get(q, DORVIW_CQE_BYTE_VALUE));
    info->qp_id = static_cast<uint32_t>(dorviw_get(q, DORVIW_CQE_QPID));
    const uint64_t context = dorviw_get(q, DORVIW_CQE_CONTEXT);
    info->bit54 = static_cast<uint8_t>(dorviw_get(q, DORVIW_CQE_BIT54));
    info->bit52 = static_cast<uint8_t>(dorviw_get(q, DORVIW_CQE_SHARED_RECEIVE));
    dorviw_qp_uk *qp = reinterpret_cast<dorviw_qp_uk *>(static_cast<uintptr_t>(context));
    // No part of this system creates shared receive queues: such an entry names no QP.
    const bool good = info->bit52 == 0 && qp != nullptr && qp->signature == DORVIW_SIG_QP_UK;
    dorviw_status result = DORVIW_SUCCESS;
    if (good) {
        info->qp_handle = qp;
        uint32_t index = static_cast<uint32_t>(dorviw_get(q, DORVIW_CQE_INDEX));
        dorviw_ring *ring = nullptr;
        if (dorviw_get(q, DORVIW_CQE_SEND) == 0) {
            if (info->comp_status == DORVIW_COMPL_STATUS_ERROR) {
                index = qp->rq_ring.tail;
            } else {
                index = index * 4 / qp->rq_wqe_size_multiplier;
            }
            info->wr_id = qp->rq_wrid_array[index];
            info->op_type = DORVIW_RECEIVE_OPCODE;
            info->value_valid = static_cast<uint8_t>(dorviw_get(q, DORVIW_CQE_VALUE_VALID));
            info->value = info->value_valid != 0 ? static_cast<uint32_t>(dorviw_get(q, DORVIW_CQE_VALUE)) : 0;
            info->bytes_xfered = static_cast<uint32_t>(dorviw_get(q, DORVIW_CQE_BYTES));
            qp->rq_ring.tail = (index + 1) % qp->rq_ring.size;
            ring = &qp->rq_ring;
        } else if (info->comp_status != DORVIW_COMPL_STATUS_ERROR) {
            info->wr_id = qp->sq_wrid_array[index];
            info->op_type = static_cast<uint8_t>(dorviw_get(q, DORVIW_CQE_OPCODE));
            qp->sq_ring.tail = (index + SendQuanta(qp, index, nullptr)) % qp->sq_ring.size;
            ring = &qp->sq_ring;
        } else {
            uint32_t op = DORVIW_SQ_OP_NOP;
            uint32_t at = qp->sq_ring.tail;
            for (uint32_t steps = 0; steps < qp->sq_ring.size && op == DORVIW_SQ_OP_NOP; ++steps) {
                at = qp->sq_ring.tail;
                const uint32_t quanta = SendQuanta(qp, at, &op);
                qp->sq_ring.tail = (at + quanta) % qp->sq_ring.size;
                if (RingEmpty(&qp->sq_ring) && op == DORVIW_SQ_OP_NOP) {
                    break;
                }
            }
            info->wr_id = qp->sq_wrid_array[at];
            info->op_type = static_cast<uint8_t>(op);
            ring = &qp->sq_ring;
        }
        if (info->comp_status == DORVIW_COMPL_STATUS_ERROR && !RingEmpty(ring)) {
            // The next poll reports the ring's next element as flushed.
            dorviw_set(q, DORVIW_CQE_INDEX, ring->tail & kIndexMask);
            dorviw_put_qwords(entry + 24, &q[3], 1);
            return DORVIW_SUCCESS;
        }
    } else {
        result = DORVIW_ERR_BAD_CONTEXT;
    }
    if ((cq->head - cq->tail + cq->ring_size) % cq->ring_size == cq->ring_size - 1) {
        return good ? DORVIW_ERR_RING_FULL : result;
    }
    cq->head = (cq->head + 1) % cq->ring_size;
    if (cq->head == 0) {
        cq->polarity ^= 1u;
    }
    if (advance != 0) {
        cq->tail = (cq->tail + 1) % cq->ring_size;
        WriteHead(cq);
    }
    return result;
}
