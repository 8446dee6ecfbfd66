// The RDMA engine's reading and execution of the control elements: each
// element between the engine's tail and the doorbell's head is read from
// the send ring, checked (its valid bit against the pass's polarity, its op
// code, the objects it names), carried out on the engine's state and
// completed on the control completion queue, or with the tail register's
// error bit while no CCQ exists.
#include <cstring>

#include "dorviw_layout.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_fw40_rdma.h"
#include "sim_fw_common.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint32_t kMajorShift = 16;
constexpr uint32_t kCcqId = 0;
constexpr uint32_t kLargeEntry = 64;
constexpr uint32_t kSmallEntry = 32;
constexpr uint32_t kMaxQpId = 0x3FFFF;
constexpr uint32_t kLocalEntries = 64;
constexpr uint32_t kSdBufferEntries = 8;
constexpr uint32_t kSdIndexMask = 0x7FFF;
constexpr uint64_t kSdValid = 0x1;
// Drops the low six bits of the element's third qword, so 0x1007F addresses the buffer at 0x10040.
constexpr uint64_t kSdBufferAddressMask = ~0x3Full;
constexpr uint32_t kAeqSourceQp = 1;
constexpr uint32_t kCounterElements = 0x10200; // 64-bit counter 0 of function 0 (+ 8 x function)
constexpr uint32_t kCounterErrors = 0x10400;   // 64-bit counter 1

// The result of one element, handed from its handler to Complete. A nonzero major makes the
// completion an error; retval is the value a successful command gives back, such as an allocated
// index or an STag's kind.
struct Outcome {
    uint32_t major = 0; // 0: success
    uint32_t retval = 0;
};

Outcome Fail(uint32_t major) { return Outcome{major, 0}; }

bool ReadQwords(uint64_t pa, uint64_t *q, uint32_t count) { return SimFw40RdmaReadQwords(pa, q, count); }

// The whole range is resolved before a byte is written, so a false result means that memory was
// left as it was.
bool WriteQwords(uint64_t pa, const uint64_t *q, uint32_t count)
{
    uint8_t *bytes = SimMoxResolveMemory(pa, count * 8ull);
    if (bytes == nullptr) {
        return false;
    }
    dorviw_bytes_from_qwords(q, bytes, count);
    return true;
}

// Adds one to a 64-bit counter held as two 32-bit registers, the low half first. The sum is formed
// in 64 bits so that the carry reaches the high half: low 0xFFFFFFFF and high 0 become low 0 and
// high 1.
void Bump(SimFw40 *fw, uint32_t offset)
{
    const uint32_t low = SimDeviceStoredRegister(fw->device, offset);
    const uint32_t high = SimDeviceStoredRegister(fw->device, offset + 4);
    const uint64_t value = (static_cast<uint64_t>(high) << 32 | low) + 1;
    (void)SimDeviceStoreRegister(fw->device, offset, static_cast<uint32_t>(value));
    (void)SimDeviceStoreRegister(fw->device, offset + 4, static_cast<uint32_t>(value >> 32));
}

// Writes one event at the queue's head, with the valid bit set to the polarity of the current
// pass, which is how the host tells a new entry from one of the pass before. In a ring of 4, the
// event at head 3 takes the head back to 0 and turns polarity 1 into 0. The queue must have a
// nonzero entry count, which Ceq and Aeq check on create.
void PostEq(SimFw40RdmaEq *eq, const uint64_t *entry, uint32_t qwords, const dorviw_field &valid)
{
    // Works on a copy, and reads a second qword only if there is one: CompletionEvent passes the
    // address of a single uint64_t.
    uint64_t q[2] = {entry[0], qwords > 1 ? entry[1] : 0};
    dorviw_set(q, valid, eq->polarity);
    if (WriteQwords(eq->ringPa + static_cast<uint64_t>(eq->head) * qwords * 8, q, qwords)) {
        eq->head = (eq->head + 1) % eq->entries;
        if (eq->head == 0) {
            eq->polarity ^= 1u;
        }
    }
}

// A completion event for an armed CQ whose CEQ exists.
void CompletionEvent(SimFw40Rdma *e, SimFw40RdmaCq *cq)
{
    if (!cq->armed || !cq->ceqValid) {
        return;
    }
    auto ceq = e->ceqs.find(cq->ceqId);
    if (ceq == e->ceqs.end()) {
        return;
    }
    uint64_t entry = 0;
    dorviw_set(&entry, DORVIW_CEQE_CQ_CONTEXT, cq->context);
    PostEq(&ceq->second, &entry, 1, DORVIW_CEQE_VALID);
    // Arming is good for one event. The host gets the next one only after it has armed the CQ
    // again through the engine's registers.
    cq->armed = false;
}

// Reports one element in up to three places: the counters, the error registers and the CCQ. The
// index is the element's own place in the send ring, since the caller has already moved the tail
// past it.
void Complete(SimFw40 *fw, SimFw40Rdma *e, uint32_t index, uint8_t op, const Outcome &outcome)
{
    const uint32_t function = fw->device->adapter->function;
    ++e->completed;
    Bump(fw, kCounterElements + 8 * function);
    if (outcome.major != 0) {
        ++e->errors;
        Bump(fw, kCounterErrors + 8 * function);
        // The major code fills the upper half and the op code the lowest byte: major 0x8002 with
        // op code 0x05 reads 0x80020005.
        e->errorCode = outcome.major << kMajorShift | op;
        e->tailError = true;
    }
    // This looks at the state after the command ran. The create of the CCQ is therefore completed
    // in the new CCQ's entry 0, while its destroy shows up only in the counters and the tail
    // register. With no CCQ, errorInCcq stays false and the tail's error bit holds until the next
    // doorbell.
    if (!e->hasCcq) {
        return;
    }
    SimFw40RdmaCq &ccq = e->ccq;
    uint64_t cqe[DORVIW_CCQE_QWORDS] = {};
    dorviw_set(cqe, DORVIW_CCQE_CONTEXT, e->completionContext);
    dorviw_set(cqe, DORVIW_CCQE_RETVAL, outcome.retval);
    dorviw_set(cqe, DORVIW_CCQE_WQE_INDEX, index);
    if (outcome.major != 0) {
        dorviw_set(cqe, DORVIW_CCQE_MINOR, op);
        dorviw_set(cqe, DORVIW_CCQE_MAJOR, outcome.major);
        dorviw_set(cqe, DORVIW_CCQE_ERROR, 1);
    }
    dorviw_set(cqe, DORVIW_CCQE_VALID, ccq.polarity);
    // The entry size sets only the distance between entries, not how much is written: entry 3 lies
    // 192 bytes into a ring of large entries and 96 bytes into one of small entries.
    const uint32_t stride = ccq.largeEntries ? kLargeEntry : kSmallEntry;
    if (WriteQwords(ccq.ringPa + static_cast<uint64_t>(ccq.head) * stride, cqe, DORVIW_CCQE_QWORDS)) {
        if (outcome.major != 0) {
            // Taken before the head moves, so that it names the entry holding this error. The tail
            // register's read compares the host's head with it to decide whether the error has
            // been taken.
            e->errorCompletion = ccq.head;
            e->errorInCcq = true;
        }
        ccq.head = (ccq.head + 1) % ccq.entries;
        if (ccq.head == 0) {
            ccq.polarity ^= 1u;
        }
    }
    // The event comes after the entry, so a host woken by it finds the completion already in the
    // ring.
    CompletionEvent(e, &ccq);
}

// Decodes the fields that create and modify share. Head, polarity and armed keep their defaults of
// 0, 1 and false, which suit a new ring; nothing is checked here.
SimFw40RdmaCq CqFrom(const uint64_t *q)
{
    SimFw40RdmaCq cq;
    cq.entries = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_Q0));
    cq.context = dorviw_get(q, DORVIW_WQE_Q1);
    cq.ringPa = dorviw_get(q, DORVIW_WQE_Q4);
    cq.shadowPa = dorviw_get(q, DORVIW_WQE_Q5);
    cq.ceqValid = dorviw_get(q, DORVIW_WQE_BIT49) != 0;
    cq.ceqId = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HDR_CEQID));
    cq.largeEntries = dorviw_get(q, DORVIW_WQE_BIT61) != 0;
    return cq;
}

// Whether the fault switch refuses the create of this queue ("ccq", "ceq" or "aeq").
bool Refused(SimFw40 *fw, const char *queue) { return SimFwFaultValue(fw->device, "rdma_queue_fail") == queue; }

// Id 0 is the CCQ and is kept apart from the other CQs in e->ccq. A second create of id 0 fails
// with a state error and never lands in the map.
Outcome CqCreate(SimFw40 *fw, SimFw40Rdma *e, const uint64_t *q)
{
    const uint32_t id = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HDR_CQID));
    SimFw40RdmaCq cq = CqFrom(q);
    // Ring positions wrap modulo the entry count, so a count of 0 would make Complete divide by
    // zero.
    if (cq.entries == 0) {
        return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
    }
    if (id == kCcqId && !e->hasCcq) {
        if (Refused(fw, "ccq")) {
            return Fail(SIM_FW40_RDMA_MAJOR_REFUSED);
        }
        if (cq.ringPa == 0) {
            return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
        }
        e->ccq = cq;
        e->hasCcq = true;
        return {};
    }
    if ((id == kCcqId && e->hasCcq) || e->cqs.count(id) != 0) {
        return Fail(SIM_FW40_RDMA_MAJOR_STATE);
    }
    e->cqs[id] = cq;
    return {};
}

// Looks in the map only, so a modify naming the CCQ fails with a state error. Context, shadow
// address, entry size, head, polarity and arming of the CQ stay as they were.
Outcome CqModify(SimFw40Rdma *e, const uint64_t *q)
{
    auto found = e->cqs.find(static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HDR_CQID)));
    if (found == e->cqs.end()) {
        return Fail(SIM_FW40_RDMA_MAJOR_STATE);
    }
    const SimFw40RdmaCq changed = CqFrom(q);
    found->second.entries = changed.entries;
    found->second.ceqValid = changed.ceqValid;
    found->second.ceqId = changed.ceqId;
    // Without this bit the ring address in the element is ignored and the CQ stays on its present
    // ring.
    if (dorviw_get(q, DORVIW_WQE_BIT43) != 0) {
        found->second.ringPa = changed.ringPa;
    }
    return {};
}

Outcome CqDestroy(SimFw40Rdma *e, const uint64_t *q)
{
    const uint32_t id = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HDR_CQID));
    if (id == kCcqId && e->hasCcq && e->cqs.count(id) == 0) {
        e->hasCcq = false;
        // Back to defaults, so no address or ring position of the old CCQ remains.
        e->ccq = {};
        return {};
    }
    return e->cqs.erase(id) != 0 ? Outcome{} : Fail(SIM_FW40_RDMA_MAJOR_STATE);
}

// Carries out the QP op codes on the map of QPs. Create needs an unused id; all the others need an
// existing QP and fail with a state error without one.
Outcome QpCommand(SimFw40 *, SimFw40Rdma *e, uint8_t op, const uint64_t *q)
{
    // Suspend, resume and context upload carry the QP id in another header field than the rest, so
    // the op code has to choose the field before the lookup.
    const uint32_t id = static_cast<uint32_t>(
        dorviw_get(q, op == DORVIW_OP_SUSPEND || op == DORVIW_OP_RESUME || op == DORVIW_OP_UPLOAD_CONTEXT
                          ? DORVIW_WQE_HDR_QPID18
                          : DORVIW_WQE_HDR_ID32));
    auto found = e->qps.find(id);
    if (op == DORVIW_OP_QP_CREATE) {
        // Valid ids run from 1 to 0x3FFFF (262143).
        if (id == 0 || id > kMaxQpId) {
            return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
        }
        if (found != e->qps.end()) {
            return Fail(SIM_FW40_RDMA_MAJOR_STATE);
        }
        SimFw40RdmaQp qp;
        qp.contextPa = dorviw_get(q, DORVIW_WQE_Q2);
        qp.shadowPa = dorviw_get(q, DORVIW_WQE_Q5);
        qp.pblMapped = dorviw_get(q, DORVIW_WQE_BIT45) != 0;
        qp.state = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_QP_STATE));
        // Needs shadowPa, so it follows the decoding, and it runs before the copy into the map so
        // that whatever it sets in the QP is stored too.
        SimFw40RdmaQpStarted(&qp);
        e->qps[id] = qp;
        return {};
    }
    if (found == e->qps.end()) {
        return Fail(SIM_FW40_RDMA_MAJOR_STATE);
    }
    SimFw40RdmaQp &qp = found->second;
    switch (op) {
    case DORVIW_OP_QP_MODIFY:
        qp.state = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_QP_STATE));
        return {};
    case DORVIW_OP_QP_DESTROY:
        // The reference qp points into the map and dangles after this erase, so the case must
        // return without using it.
        e->qps.erase(found);
        return {};
    case DORVIW_OP_FLUSH_WQES:
        ++qp.flushes;
        // The flush itself is only counted. An asynchronous event follows when the element asks
        // for one by bit 59 and an AEQ exists; without an AEQ the flush still succeeds.
        if (dorviw_get(q, DORVIW_WQE_BIT59) != 0 && e->hasAeq) {
            uint64_t entry[2] = {};
            dorviw_set(entry, DORVIW_AEQE_CONTEXT, qp.contextPa);
            dorviw_set(entry, DORVIW_AEQE_QPCQ_ID, id);
            dorviw_set(entry, DORVIW_AEQE_EVENT_CODE, dorviw_get(q, DORVIW_WQE_FLUSH_EVENT_CODE));
            dorviw_set(entry, DORVIW_AEQE_SOURCE, kAeqSourceQp);
            dorviw_set(entry, DORVIW_AEQE_STATE3, qp.state);
            PostEq(&e->aeq, entry, 2, DORVIW_AEQE_VALID);
        }
        return {};
    case DORVIW_OP_UPLOAD_CONTEXT: {
        // The upload is two qwords: the QP's context address, then its state.
        const uint64_t context[2] = {qp.contextPa, qp.state};
        return WriteQwords(dorviw_get(q, DORVIW_WQE_Q2), context, 2) ? Outcome{} : Fail(SIM_FW40_RDMA_MAJOR_RANGE);
    }
    case DORVIW_OP_SUSPEND:
        // Suspend and resume must alternate: a second suspend in a row, or a resume of a QP that
        // runs, is a state error.
        if (qp.suspended) {
            return Fail(SIM_FW40_RDMA_MAJOR_STATE);
        }
        qp.suspended = true;
        return {};
    case DORVIW_OP_RESUME:
        if (!qp.suspended) {
            return Fail(SIM_FW40_RDMA_MAJOR_STATE);
        }
        qp.suspended = false;
        return {};
    default:
        return Fail(SIM_FW40_RDMA_MAJOR_MALFORMED);
    }
}

// Keeps two maps by STag index: stags holds the kind of every STag, regions the memory behind
// registered ones. The kind decides which later commands are allowed.
Outcome StagCommand(SimFw40Rdma *e, uint8_t op, const uint64_t *q)
{
    const uint32_t index = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_STAG_INDEX));
    const bool present = e->stags.count(index) != 0;
    switch (op) {
    case DORVIW_OP_ALLOC_STAG:
        if (present) {
            return Fail(SIM_FW40_RDMA_MAJOR_STATE);
        }
        // A plain STag can later be given memory by REG_MR; a window cannot, as REG_MR refuses
        // that kind.
        e->stags[index] = dorviw_get(q, DORVIW_WQE_BIT43) != 0 ? SIM_FW40_STAG : SIM_FW40_STAG_WINDOW;
        return {};
    case DORVIW_OP_REG_MR: {
        // Registration takes an unused index or a plain allocated STag. Once it succeeds the kind
        // is SIM_FW40_STAG_MR, so registering the same index again fails.
        if (present && e->stags[index] != SIM_FW40_STAG) {
            return Fail(SIM_FW40_RDMA_MAJOR_STATE);
        }
        e->stags[index] = SIM_FW40_STAG_MR;
        // A region of contiguous memory from the first-page address, named
        // from 0 (tagged offset) or from its virtual address.
        SimFw40RdmaRegion region;
        region.key = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_STAG_KEY));
        region.va = dorviw_get(q, DORVIW_WQE_BIT59) != 0 ? dorviw_get(q, DORVIW_WQE_Q0) : 0;
        region.pa = dorviw_get(q, DORVIW_WQE_Q4);
        region.length = dorviw_get(q, DORVIW_WQE_MR_LENGTH);
        region.access = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_ACCESS));
        region.registered = true;
        e->regions[index] = region;
        return {};
    }
    case DORVIW_OP_REG_SMR: {
        auto parent = e->stags.find(static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_PARENT_STAG)));
        // The parent must itself be a registered region, so a shared STag cannot be the parent of
        // another. Only the kind is recorded for the new STag, with no region of its own.
        if (present || parent == e->stags.end() || parent->second != SIM_FW40_STAG_MR) {
            return Fail(SIM_FW40_RDMA_MAJOR_STATE);
        }
        e->stags[index] = SIM_FW40_STAG_SHARED;
        return {};
    }
    case DORVIW_OP_QUERY_STAG:
        // The kind is returned as its enum value: 0 plain, 1 registered, 2 shared, 3 window.
        return present ? Outcome{0, static_cast<uint32_t>(e->stags[index])} : Fail(SIM_FW40_RDMA_MAJOR_STATE);
    case DORVIW_OP_DEALLOC_STAG:
        // The region goes together with the STag, or a later STag with the same index would find
        // the old memory. Erasing an absent region does nothing.
        e->regions.erase(index);
        return e->stags.erase(index) != 0 ? Outcome{} : Fail(SIM_FW40_RDMA_MAJOR_STATE);
    default:
        return Fail(SIM_FW40_RDMA_MAJOR_MALFORMED);
    }
}

// Two bits choose among three actions, bit 44 first: set, it queries the index; otherwise bit 42
// set adds or overwrites the entry, and bit 42 clear deletes it. A query only tells by success or
// failure whether the entry exists and does not return the MAC.
Outcome Arp(SimFw40Rdma *e, const uint64_t *q)
{
    const uint32_t index = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HDR_INDEX16));
    if (dorviw_get(q, DORVIW_WQE_BIT44) != 0) {
        return e->arp.count(index) != 0 ? Outcome{} : Fail(SIM_FW40_RDMA_MAJOR_STATE);
    }
    if (dorviw_get(q, DORVIW_WQE_BIT42) != 0) {
        e->arp[index] = dorviw_get(q, DORVIW_WQE_MAC_Q2);
        return {};
    }
    return e->arp.erase(index) != 0 ? Outcome{} : Fail(SIM_FW40_RDMA_MAJOR_STATE);
}

Outcome Local(SimFw40Rdma *e, uint8_t op, const uint64_t *q)
{
    if (op == DORVIW_OP_ALLOCATE_LOC_MAC_IP) {
        for (uint32_t i = 0; i < kLocalEntries; ++i) {
            // The insert both tests and claims the index, so the lowest free one is handed out:
            // with 0, 1 and 3 taken, the host gets 2. After 64 allocations the command fails with
            // a range error.
            if (e->localAllocated.insert(i).second) {
                return Outcome{0, i};
            }
        }
        return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
    }
    const uint32_t index = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HDR_INDEX6));
    if (e->localAllocated.count(index) == 0) {
        return Fail(SIM_FW40_RDMA_MAJOR_STATE);
    }
    // Bit 62 gives the index back along with its entry, which makes it free for the next
    // allocation. Otherwise the MAC is written, over an earlier one if there is one.
    if (dorviw_get(q, DORVIW_WQE_BIT62) != 0) {
        e->localEntries.erase(index);
        e->localAllocated.erase(index);
    } else {
        e->localEntries[index] = dorviw_get(q, DORVIW_WQE_MAC_Q4);
    }
    return {};
}

Outcome Ceq(SimFw40 *fw, SimFw40Rdma *e, uint8_t op, const uint64_t *q)
{
    const uint32_t id = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HDR_ID32));
    // Destroy is handled before the fault switch, which refuses creates only.
    if (op == DORVIW_OP_DESTROY_CEQ) {
        return e->ceqs.erase(id) != 0 ? Outcome{} : Fail(SIM_FW40_RDMA_MAJOR_STATE);
    }
    if (Refused(fw, "ceq")) {
        return Fail(SIM_FW40_RDMA_MAJOR_REFUSED);
    }
    SimFw40RdmaEq eq;
    eq.entries = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_Q2));
    eq.ringPa = dorviw_get(q, DORVIW_WQE_Q4);
    // PostEq wraps its head modulo the entry count and writes at the ring address, so neither may
    // be zero.
    if (eq.entries == 0 || eq.ringPa == 0) {
        return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
    }
    if (e->ceqs.count(id) != 0) {
        return Fail(SIM_FW40_RDMA_MAJOR_STATE);
    }
    e->ceqs[id] = eq;
    return {};
}

Outcome Aeq(SimFw40 *fw, SimFw40Rdma *e, uint8_t op, const uint64_t *q)
{
    if (op == DORVIW_OP_DESTROY_AEQ) {
        if (!e->hasAeq) {
            return Fail(SIM_FW40_RDMA_MAJOR_STATE);
        }
        e->hasAeq = false;
        e->aeq = {};
        return {};
    }
    if (Refused(fw, "aeq")) {
        return Fail(SIM_FW40_RDMA_MAJOR_REFUSED);
    }
    if (e->hasAeq) {
        return Fail(SIM_FW40_RDMA_MAJOR_STATE);
    }
    e->aeq.entries = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_Q2));
    e->aeq.ringPa = dorviw_get(q, DORVIW_WQE_Q4);
    // The AEQ is filled in place, so a rejected create has to clear it again. hasAeq, which the
    // flush event relies on, is set only once both values have passed.
    if (e->aeq.entries == 0 || e->aeq.ringPa == 0) {
        e->aeq = {};
        return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
    }
    e->hasAeq = true;
    return {};
}

// The low 15 bits of the command are the SD index, so 0x8005 names SD 5. Bit 0 of the data decides
// between storing and removing; removing an absent SD does nothing.
void ApplySd(SimFw40Rdma *e, uint32_t command, uint64_t data)
{
    const uint32_t index = command & kSdIndexMask;
    if ((data & kSdValid) != 0) {
        e->sds[index] = data;
    } else {
        e->sds.erase(index);
    }
}

// Applies up to eleven SDs: three carried in the element and eight from a buffer in host memory.
// Everything that can fail comes before the first ApplySd, so a failed update changes no SD.
Outcome UpdateSds(SimFw40Rdma *e, const uint64_t *q)
{
    const uint32_t extra = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HDR_SD_COUNT));
    if (extra > kSdBufferEntries) {
        return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
    }
    uint64_t buffer[2 * kSdBufferEntries] = {};
    // Each buffer entry is two qwords, command then data, so 3 extra entries read 48 bytes. With
    // no extra entries the buffer address is not used at all.
    if (extra != 0 && !ReadQwords(dorviw_get(q, DORVIW_WQE_Q2) & kSdBufferAddressMask, buffer, 2 * extra)) {
        return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
    }
    // The first SD has no valid flag in the element and is applied every time; the second and
    // third depend on theirs. If one index appears twice, the later one wins.
    ApplySd(e, static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_SD_CMD0)), dorviw_get(q, DORVIW_WQE_SD_DATA0));
    if (dorviw_get(q, DORVIW_WQE_SD_VALID1) != 0) {
        ApplySd(e, static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_SD_CMD1)), dorviw_get(q, DORVIW_WQE_SD_DATA1));
    }
    if (dorviw_get(q, DORVIW_WQE_SD_VALID2) != 0) {
        ApplySd(e, static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_SD_CMD2)), dorviw_get(q, DORVIW_WQE_SD_DATA2));
    }
    for (uint32_t i = 0; i < extra; ++i) {
        ApplySd(e, static_cast<uint32_t>(buffer[2 * i]), buffer[2 * i + 1]);
    }
    return {};
}

// Writes the engine's limits to the host buffer and marks the function as queried, which CommitFpm
// demands before it grants anything.
Outcome QueryFpm(SimFw40Rdma *e, const uint64_t *q)
{
    const uint32_t function = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HMC_FN));
    uint64_t buffer[DORVIW_FPM_QWORDS] = {};
    dorviw_set(buffer, DORVIW_FPM_FIRST_SD, e->firstSd);
    dorviw_set(buffer, DORVIW_FPM_MAX_SDS, e->maxSds);
    for (uint32_t type = 0; type < SIM_FW40_RDMA_TYPES; ++type) {
        // One object type has no place in the answer. CommitFpm allows at most one object of it.
        if (type != DORVIW_HMC_TYPE_NO_QWORD) {
            dorviw_set(buffer, dorviw_fpm_max_count(type), e->types[type].maxCount);
            dorviw_set(buffer, dorviw_fpm_log2_size(type), e->types[type].log2Size);
        }
    }
    dorviw_set(buffer, DORVIW_FPM_DIVISOR8, e->divisor8);
    dorviw_set(buffer, DORVIW_FPM_DIVISOR10, e->divisor10);
    dorviw_set(buffer, DORVIW_FPM_MULTIPLIER3, e->multiplier3);
    dorviw_set(buffer, DORVIW_FPM_MULTIPLIER11, e->multiplier11);
    if (!WriteQwords(dorviw_get(q, DORVIW_WQE_Q4), buffer, DORVIW_FPM_QWORDS)) {
        return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
    }
    e->functions[function].queried = true;
    return {};
}

// The commit grants the counts asked for, each type's objects placed after
// the previous type's, every base a multiple of 512 bytes.
Outcome CommitFpm(SimFw40 *fw, SimFw40Rdma *e, const uint64_t *q)
{
    const uint32_t function = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HMC_FN));
    // Creates a blank record for a function not seen before; its queried flag is false, so the
    // check below turns the commit away.
    SimFw40RdmaFunction &f = e->functions[function];
    if (!f.queried) {
        return Fail(SIM_FW40_RDMA_MAJOR_STATE);
    }
    if (SimFwFaultSet(fw->device, "rdma_commit_fail")) {
        return Fail(SIM_FW40_RDMA_MAJOR_COMMIT);
    }
    const uint64_t pa = dorviw_get(q, DORVIW_WQE_Q4);
    uint64_t buffer[DORVIW_FPM_QWORDS] = {};
    if (!ReadQwords(pa, buffer, DORVIW_FPM_QWORDS)) {
        return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
    }
    // The counts are gathered and checked here first, so a count over its limit leaves an earlier
    // grant of the function untouched.
    uint32_t counts[SIM_FW40_RDMA_TYPES] = {};
    for (uint32_t type = 0; type < SIM_FW40_RDMA_TYPES; ++type) {
        counts[type] = static_cast<uint32_t>(dorviw_get(buffer, dorviw_fpm_commit_count(type)));
        const uint32_t max = type == DORVIW_HMC_TYPE_NO_QWORD ? 1 : e->types[type].maxCount;
        // A maximum of 0 sets no limit for its type.
        if (counts[type] > max && max != 0) {
            return Fail(SIM_FW40_RDMA_MAJOR_RANGE);
        }
    }
    uint64_t base = 0;
    for (uint32_t type = 0; type < SIM_FW40_RDMA_TYPES; ++type) {
        f.counts[type] = counts[type];
        f.bases[type] = base;
        // All counts were read out in the loop above, so reusing the buffer for the answer loses
        // none of them.
        buffer[type] = 0;
        dorviw_set(buffer, dorviw_fpm_commit_base(type), base / DORVIW_FPM_BASE_UNIT);
        dorviw_set(buffer, dorviw_fpm_commit_count(type), counts[type]);
        // With the default sizes, 3 objects of type 0 (512 bytes each) end at 1536, which is the
        // base of type 1. Ten of those (32 bytes each) end at 1856, rounded up to 2048 for type 2.
        // The host reads these bases in units of 512, as 3 and 4.
        base += static_cast<uint64_t>(counts[type]) << e->types[type].log2Size;
        base = (base + DORVIW_FPM_BASE_UNIT - 1) / DORVIW_FPM_BASE_UNIT * DORVIW_FPM_BASE_UNIT;
    }
    f.committed = true;
    return WriteQwords(pa, buffer, DORVIW_FPM_QWORDS) ? Outcome{} : Fail(SIM_FW40_RDMA_MAJOR_RANGE);
}

// Sends each op code to its handler. The caller has already checked the valid bit, so a malformed
// error from here means an op code the engine does not know.
Outcome Execute(SimFw40 *fw, SimFw40Rdma *e, uint8_t op, const uint64_t *q)
{
    switch (op) {
    case DORVIW_OP_QP_CREATE:
    case DORVIW_OP_QP_MODIFY:
    case DORVIW_OP_QP_DESTROY:
    case DORVIW_OP_FLUSH_WQES:
    case DORVIW_OP_UPLOAD_CONTEXT:
    case DORVIW_OP_SUSPEND:
    case DORVIW_OP_RESUME:
        return QpCommand(fw, e, op, q);
    case DORVIW_OP_CQ_CREATE:
        return CqCreate(fw, e, q);
    case DORVIW_OP_CQ_MODIFY:
        return CqModify(e, q);
    case DORVIW_OP_CQ_DESTROY:
        return CqDestroy(e, q);
    case DORVIW_OP_ALLOC_STAG:
    case DORVIW_OP_REG_MR:
    case DORVIW_OP_QUERY_STAG:
    case DORVIW_OP_REG_SMR:
    case DORVIW_OP_DEALLOC_STAG:
        return StagCommand(e, op, q);
    case DORVIW_OP_MANAGE_ARP:
        return Arp(e, q);
    case DORVIW_OP_ALLOCATE_LOC_MAC_IP:
    case DORVIW_OP_MANAGE_LOC_MAC_IP:
        return Local(e, op, q);
    case DORVIW_OP_MANAGE_VF_PBLE_BP:
        ++e->vfBackingUpdates;
        return {};
    case DORVIW_OP_MANAGE_PUSH_PAGES: {
        const uint32_t index = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HDR_INDEX10));
        // Push pages are strict both ways: freeing a page not held and allocating one already held
        // are state errors.
        if (dorviw_get(q, DORVIW_WQE_BIT62) != 0) {
            return e->pushPages.erase(index) != 0 ? Outcome{} : Fail(SIM_FW40_RDMA_MAJOR_STATE);
        }
        return e->pushPages.insert(index).second ? Outcome{} : Fail(SIM_FW40_RDMA_MAJOR_STATE);
    }
    case DORVIW_OP_MANAGE_HMC_PM_FUNC_TABLE: {
        const uint32_t index = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_HDR_INDEX8));
        if (dorviw_get(q, DORVIW_WQE_BIT62) != 0) {
            return e->pmFunctions.erase(index) != 0 ? Outcome{} : Fail(SIM_FW40_RDMA_MAJOR_STATE);
        }
        // Unlike a push page, a function that is already in the table may be added again without
        // an error.
        e->pmFunctions.insert(index);
        return {};
    }
    case DORVIW_OP_CREATE_CEQ:
    case DORVIW_OP_DESTROY_CEQ:
        return Ceq(fw, e, op, q);
    case DORVIW_OP_CREATE_AEQ:
    case DORVIW_OP_DESTROY_AEQ:
        return Aeq(fw, e, op, q);
    case DORVIW_OP_UPDATE_PE_SDS:
        return UpdateSds(e, q);
    case DORVIW_OP_QUERY_FPM_VALUES:
        return QueryFpm(e, q);
    case DORVIW_OP_COMMIT_FPM_VALUES:
        return CommitFpm(fw, e, q);
    case DORVIW_OP_MANAGE_APBVT: {
        // One bit per port: setting a set bit or clearing a clear one changes nothing.
        const uint32_t port = static_cast<uint32_t>(dorviw_get(q, DORVIW_WQE_PORT));
        if (dorviw_get(q, DORVIW_WQE_BIT62) != 0) {
            e->apbvtPorts.insert(port);
        } else {
            e->apbvtPorts.erase(port);
        }
        return {};
    }
    case DORVIW_OP_NOP:
        return {};
    case DORVIW_OP_MANAGE_QHASH_TABLE_ENTRY:
        // Only the number of these commands is kept, not the entry itself.
        ++e->qhashEntries;
        return {};
    case DORVIW_OP_SHMC_PAGES_ALLOCATED:
        e->staticPages = true;
        return {};
    case DORVIW_OP_SET_HMC_RESOURCE_PROFILE:
        ++e->profileWrites;
        return {};
    default:
        return Fail(SIM_FW40_RDMA_MAJOR_MALFORMED);
    }
}
} // namespace

// Shared with the register code, which reads the host's CCQ head through it. On false, q is left
// untouched, so callers that go on must have set it beforehand.
bool SimFw40RdmaReadQwords(uint64_t pa, uint64_t *q, uint32_t count)
{
    const uint8_t *bytes = SimMoxResolveMemory(pa, count * 8ull);
    if (bytes == nullptr) {
        return false;
    }
    dorviw_qwords_from_bytes(bytes, q, count);
    return true;
}

// Runs when the doorbell is written: each element is read, checked, executed and completed before
// the next one is read, so a command sees everything the earlier ones built. An element in error
// does not stop the ring.
void SimFw40RdmaRing(SimFw40 *fw, SimFw40Rdma *e, uint32_t head)
{
    // The size is 0 until the CQP has started, and the modulo below needs it nonzero.
    if (e->sqSize == 0) {
        return;
    }
    // A new doorbell clears the error shown in the tail register, while errorCode keeps its last
    // value.
    e->tailError = false;
    e->errorInCcq = false;
    // The head is one past the last element to run and wraps with the ring. In a ring of 16, tail
    // 14 and head 2 run elements 14, 15, 0 and 1; a head equal to the tail runs nothing.
    head %= e->sqSize;
    while (e->tail != head && e->running) {
        const uint32_t index = e->tail;
        uint64_t q[DORVIW_WQE_QWORDS] = {};
        const bool read = ReadQwords(e->sqPa + static_cast<uint64_t>(index) * DORVIW_WQE_SIZE, q, DORVIW_WQE_QWORDS);
        const uint8_t op = static_cast<uint8_t>(dorviw_get(q, DORVIW_WQE_OPCODE));
        Outcome outcome;
        // An element left over from the previous pass carries the opposite valid bit, since the
        // expected value flips at every wrap. It is completed as malformed and not executed. If
        // the read failed, q is still all zeros and the op code reported comes from those.
        if (!read || dorviw_get(q, DORVIW_WQE_VALID) != e->polarity) {
            outcome = Fail(SIM_FW40_RDMA_MAJOR_MALFORMED);
        } else {
            // Records what was handed to Execute, including commands it then refuses, but not
            // elements that failed the check above.
            e->opcodes.push_back(op);
            outcome = Execute(fw, e, op, q);
        }
        // Tail and polarity move before the completion is written, so the tail already counts this
        // element when the host sees it completed.
        e->tail = (e->tail + 1) % e->sqSize;
        if (e->tail == 0) {
            e->polarity ^= 1u;
        }
        Complete(fw, e, index, op, outcome);
    }
}
