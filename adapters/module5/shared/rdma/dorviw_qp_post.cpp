// Posting to a queue pair's rings: the send-ring operations (send, RDMA
// write and read, inline send and write, invalidate, window bind, no-op)
// and the receive element, with the checks made before a slot is taken.
#include <cstring>

#include "dorviw.h"
#include "dorviw_layout.h"
#include "dorviw_qp_i.h"
#include "kepmemoryaccess.h"
#include "kepos_string.h"

namespace {
constexpr uint32_t kMaxQwords = DORVIW_SQ_LINE_SIZE / 8;
// Inline data is split at this length: up to 16 bytes go in qwords 0 and 1 and the rest starts at
// the next quantum, leaving qwords 2 and 3 for the element's own fields. The push copy length in
// InlinePost relies on the same 16.
constexpr uint32_t kInlineFirstBytes = 16;

// The callers pass polarity 0, because the real value is read once a slot is taken; Post and
// InlinePost then set the valid field again.
void Flags(uint64_t *q, const dorviw_post_send_info *info, uint32_t polarity)
{
    dorviw_set(q, DORVIW_SQ_FLAG60, info->flag60);
    dorviw_set(q, DORVIW_SQ_FLAG61, info->flag61);
    dorviw_set(q, DORVIW_SQ_FLAG62, info->flag62);
    dorviw_set(q, DORVIW_SQ_VALID, polarity);
}

// Takes the slot, stores the id, writes the element (header last) and rings.
dorviw_status Post(dorviw_qp_uk *qp, uint64_t wr_id, uint64_t *q, uint32_t size, bool post)
{
    uint32_t index = 0;
    uint8_t *element = send_slot_take(qp, &index, size);
    if (element == nullptr) {
        return DORVIW_ERR_QP_TOOMANY_WRS_POSTED;
    }
    // The id is filed under the slot's index before the header is written and the doorbell rung,
    // so it is in place before the hardware can finish the element.
    qp->sq_wrid_array[index] = wr_id;
    // Read after send_slot_take, so a polarity change made while taking the slot reaches this
    // element.
    dorviw_set(q, DORVIW_SQ_VALID, qp->swqe_polarity);
    dorviw_element_put(element, q, size / 8);
    if (post) {
        qp_doorbell(qp);
    }
    return DORVIW_SUCCESS;
}

void Fragments(uint64_t *q, const dorviw_sge *list, uint32_t count)
{
    // Fragment 0 is written from the list whatever the count.
    if (list == nullptr) {
        return;
    }
    fragment_put(q, 0, &list[0]);
    for (uint32_t i = 1; i < count; ++i) {
        fragment_put(q, i, &list[i]);
    }
    // The field holds the fragments beyond the first: a count of 3 stores 2, while a count of 1
    // leaves the zeroed field alone.
    if (count > 1) {
        dorviw_set(q, DORVIW_SQ_FRAG_COUNT, count - 1);
    }
}

// Common path of rdma_write_post and send_post. All checks on the request come before Post takes a
// slot, so a refused request leaves the ring and the id array as they were. The value goes in the
// header: the remote stag for a write, the caller's header value for a send.
dorviw_status FragmentPost(dorviw_qp_uk *qp, dorviw_post_send_info *info, uint32_t op, uint32_t value, bool write,
                           bool post)
{
    const uint32_t count = info->u.frags.num_sges;
    if (count > qp->max_sq_frag_cnt) {
        return DORVIW_ERR_INVALID_FRAG_COUNT;
    }
    // Sends skip the total length and stag checks; for them the remote address field is later set
    // to 0.
    if (write) {
        uint32_t total = 0;
        for (uint32_t i = 0; i < count; ++i) {
            total += info->u.frags.sg_list[i].len;
        }
        if (total > DORVIW_MAX_SEND_LENGTH) {
            return DORVIW_ERR_INVALID_LENGTH;
        }
        if (info->remote_stag == 0) {
            return DORVIW_ERR_BAD_STAG;
        }
    }
    uint64_t q[kMaxQwords] = {};
    Fragments(q, info->u.frags.sg_list, count);
    dorviw_set(q, DORVIW_SQ_REMOTE_ADDR, write ? info->remote_addr : 0);
    dorviw_set(q, DORVIW_SQ_HDR_VALUE, value);
    dorviw_set(q, DORVIW_SQ_OPCODE, op);
    Flags(q, info, 0);
    return Post(qp, info->wr_id, q, send_size_for_fragments(count), post);
}

// Builds the whole element on the stack, takes a slot, then copies it to the ring. It does not go
// through Post, because an inline send needs its own write order and a push page needs a second
// copy of the element.
dorviw_status InlinePost(dorviw_qp_uk *qp, dorviw_post_send_info *info, uint32_t op, uint32_t value, bool write,
                         bool post)
{
    const uint32_t length = info->u.inline_data.len;
    const uint32_t size = inline_size_for_length(length);
    // Size 0 is how inline_size_for_length rejects a length. Returning here keeps such a length
    // from reaching the copies into the fixed-size buffer below.
    if (size == 0) {
        return DORVIW_ERR_INVALID_INLINE_LENGTH;
    }
    uint8_t bytes[DORVIW_SQ_LINE_SIZE] = {};
    const uint8_t *data = static_cast<const uint8_t *>(info->u.inline_data.data);
    const uint32_t first = length < kInlineFirstBytes ? length : kInlineFirstBytes;
    std::memcpy(bytes, data, first);
    // With a length of 40, bytes 0 to 15 go to the start of the buffer and the other 24 go to the
    // second quantum.
    if (length > kInlineFirstBytes) {
        std::memcpy(bytes + DORVIW_QUANTUM_SIZE, data + kInlineFirstBytes, length - kInlineFirstBytes);
    }
    uint64_t q[kMaxQwords] = {};
    dorviw_qwords_from_bytes(bytes, q, size / 8);
    if (write) {
        dorviw_set(q, DORVIW_SQ_REMOTE_ADDR, info->remote_addr);
    }
    dorviw_set(q, DORVIW_SQ_HDR_VALUE, value);
    dorviw_set(q, DORVIW_SQ_OPCODE, op);
    dorviw_set(q, DORVIW_SQ_INLINE, 1);
    dorviw_set(q, DORVIW_SQ_INLINE_LENGTH, length);
    const bool push = qp->push_wqe != nullptr;
    dorviw_set(q, DORVIW_SQ_PUSH, push ? 1 : 0);
    Flags(q, info, 0);
    uint32_t index = 0;
    uint8_t *element = send_slot_take(qp, &index, size);
    if (element == nullptr) {
        return DORVIW_ERR_QP_TOOMANY_WRS_POSTED;
    }
    qp->sq_wrid_array[index] = info->wr_id;
    dorviw_set(q, DORVIW_SQ_VALID, qp->swqe_polarity);
    // Both branches write the header, qword 3, after the rest, so the hardware does not meet a
    // valid header in front of a half-written body.
    if (!write) {
        // Qword 2 of an inline send is not written.
        dorviw_put_qwords(element, q, 2);
        if (size > DORVIW_QUANTUM_SIZE) {
            dorviw_put_qwords(element + DORVIW_QUANTUM_SIZE, q + DORVIW_QUANTUM_QWORDS,
                              size / 8 - DORVIW_QUANTUM_QWORDS);
        }
        dorviw_put_qwords(element + 8 * 3, q + 3, 1);
    } else {
        dorviw_element_put(element, q, size / 8);
    }
    // With a push page the push doorbell is rung even if post is false; without one, post decides
    // as in the other operations.
    if (push) {
        // The 16 added bytes cover qwords 2 and 3, so a length of 40 copies 56 bytes and a length
        // of 10 copies 32.
        const uint32_t copy = (length > kInlineFirstBytes ? length : kInlineFirstBytes) + kInlineFirstBytes;
        // The page is used as four quantum-sized slots chosen by ring index: index 6 lands in slot
        // 2.
        uint8_t *page = static_cast<uint8_t *>(qp->push_wqe) + DORVIW_QUANTUM_SIZE * (index % 4);
        // The buffer is refilled from the finished qwords, so the pushed copy carries the header
        // and polarity as well as the data.
        dorviw_bytes_from_qwords(q, bytes, size / 8);
        (void)KepMemoryCopy(page, bytes, copy);
        qp_push_doorbell(qp, index);
    } else if (post) {
        qp_doorbell(qp);
    }
    return DORVIW_SUCCESS;
}

dorviw_status rdma_write_post(dorviw_qp_uk *qp, dorviw_post_send_info *info, bool post)
{
    return FragmentPost(qp, info, DORVIW_SQ_OP_RDMA_WRITE, info->remote_stag, true, post);
}

dorviw_status send_post(dorviw_qp_uk *qp, dorviw_post_send_info *info, uint32_t header_value, bool post)
{
    return FragmentPost(qp, info, info->op_type, header_value, false, post);
}

// A read names a single local fragment, so there is no fragment count to check and one quantum is
// enough.
dorviw_status rdma_read_post(dorviw_qp_uk *qp, dorviw_post_send_info *info, bool read_flag, bool post)
{
    uint64_t q[DORVIW_QUANTUM_QWORDS] = {};
    fragment_put(q, 0, &info->u.local);
    dorviw_set(q, DORVIW_SQ_REMOTE_ADDR, info->remote_addr);
    dorviw_set(q, DORVIW_SQ_HDR_VALUE, info->remote_stag);
    dorviw_set(q, DORVIW_SQ_OPCODE, read_flag ? DORVIW_SQ_OP_RDMA_READ_LOCAL : DORVIW_SQ_OP_RDMA_READ);
    Flags(q, info, 0);
    return Post(qp, info->wr_id, q, DORVIW_QUANTUM_SIZE, post);
}

dorviw_status inline_write_post(dorviw_qp_uk *qp, dorviw_post_send_info *info, bool post)
{
    return InlinePost(qp, info, DORVIW_SQ_OP_RDMA_WRITE, info->remote_stag, true, post);
}

dorviw_status inline_send_post(dorviw_qp_uk *qp, dorviw_post_send_info *info, uint32_t header_value, bool post)
{
    return InlinePost(qp, info, info->op_type, header_value, false, post);
}

dorviw_status invalidate_post(dorviw_qp_uk *qp, dorviw_post_send_info *info, bool post)
{
    uint64_t q[DORVIW_QUANTUM_QWORDS] = {};
    dorviw_set(q, DORVIW_FRAG_STAG, info->u.stag);
    dorviw_set(q, DORVIW_SQ_OPCODE, DORVIW_SQ_OP_INVALIDATE);
    Flags(q, info, 0);
    return Post(qp, info->wr_id, q, DORVIW_QUANTUM_SIZE, post);
}

dorviw_status bind_window_post(dorviw_qp_uk *qp, dorviw_post_send_info *info, bool post)
{
    uint64_t q[DORVIW_QUANTUM_QWORDS] = {};
    q[0] = info->remote_addr;
    // The shift binds tighter than the or: a high part of 1 and a low part of 0x20 give
    // 0x100000020.
    q[1] = static_cast<uint64_t>(info->q1_high) << 32 | info->u.bind.q1_low;
    q[2] = info->u.bind.q2;
    dorviw_set(q, DORVIW_SQ_OPCODE, DORVIW_SQ_OP_BIND);
    dorviw_set(q, DORVIW_SQ_BIND_KIND, info->bind_kind == 1 ? 1 : 0);
    // A bind has no remote stag of its own to send; the low two bytes of that field carry two
    // flags. A value of 0x0100 gives 0 for the first and 1 for the second.
    dorviw_set(q, DORVIW_SQ_BIND_FLAG50, info->remote_stag & 0xFFu);
    dorviw_set(q, DORVIW_SQ_BIND_FLAG51, (info->remote_stag >> 8) & 0xFFu);
    Flags(q, info, 0);
    return Post(qp, info->wr_id, q, DORVIW_QUANTUM_SIZE, post);
}

dorviw_status nop_post(dorviw_qp_uk *qp, uint64_t wr_id, uint8_t flag, bool post)
{
    uint64_t q[DORVIW_QUANTUM_QWORDS] = {};
    dorviw_set(q, DORVIW_SQ_OPCODE, DORVIW_SQ_OP_NOP);
    dorviw_set(q, DORVIW_SQ_FLAG62, flag);
    return Post(qp, wr_id, q, DORVIW_QUANTUM_SIZE, post);
}

// Rings no doorbell and has no post argument. The fragment count is checked before the slot is
// taken, so a refused request uses up no receive element.
dorviw_status receive_post(dorviw_qp_uk *qp, dorviw_post_rq_info *info)
{
    if (info->num_sges > qp->max_rq_frag_cnt) {
        return DORVIW_ERR_INVALID_FRAG_COUNT;
    }
    uint32_t index = 0;
    uint8_t *element = receive_slot_take(qp, &index);
    if (element == nullptr) {
        return DORVIW_ERR_QP_TOOMANY_WRS_POSTED;
    }
    qp->rq_wrid_array[index] = info->wr_id;
    uint64_t q[kMaxQwords] = {};
    Fragments(q, info->sg_list, info->num_sges);
    dorviw_set(q, DORVIW_RQ_VALID, qp->rwqe_polarity);
    // The multiplier already counts 8-byte words, so it is not divided by 8 as the send sizes are.
    dorviw_element_put(element, q, static_cast<uint32_t>(qp->rq_wqe_size_multiplier));
    return DORVIW_SUCCESS;
}
} // namespace

// The initializer is positional and must follow the member order of dorviw_qp_uk_ops. Several
// slots share a signature, such as rdma_write_post and inline_write_post, so swapping those would
// still compile.
const dorviw_qp_uk_ops kDorviwQpUkOps = {qp_doorbell,     qp_push_doorbell, rdma_write_post, rdma_read_post,
                                         send_post,       inline_write_post, inline_send_post, invalidate_post,
                                         bind_window_post, receive_post,    nop_post};
