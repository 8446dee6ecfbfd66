// The RDMA engine's queue pairs at work: a QP doorbell makes the engine read
// the QP's host context and carry out the send-ring elements that carry the
// pass's valid bit: a send lands in the receive element its loopback peer
// posted, an RDMA write or read moves bytes to or from the memory a fast
// register installed under an STag, a fast register installs that memory and
// an invalidate removes it. Each element completes on the QP's send CQ (a
// send's receive on the peer's receive CQ), in error when the element cannot
// be carried out; nothing is written outside the buffers an element names.
#include <cstring>
#include <vector>

#include "dorviw_layout.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_fw40_rdma.h"
#include "sim_fw_loopback_faults.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint32_t kMaxElementQwords = DORVIW_SQ_LINE_SIZE / 8;
constexpr uint32_t kInlineFirstBytes = 16;
constexpr uint32_t kStagKeyBits = 8;
constexpr uint32_t kStagKeyMask = 0xFF;
constexpr uint32_t kSmallEntry = 32;
constexpr uint32_t kLargeEntry = 64;
constexpr uint32_t kSizeBase = 2; // an encoded ring size n means 2^(n + 2)

struct Context {
    uint64_t sqPa = 0; // or, PBL-mapped, the ring's first PBL index
    uint64_t rqPa = 0;
    bool mapped = false;
    uint32_t function = 0;
    uint32_t sqQuanta = 0;
    uint32_t rqElements = 0;
    uint32_t rqElementBytes = 0;
    uint32_t sendCq = 0;
    uint32_t receiveCq = 0;
    uint32_t peer = 0;
    uint64_t completionContext = 0;
    // The connection: local and remote port and the ARP entry of the next hop.
    uint32_t localPort = 0;
    uint32_t remotePort = 0;
    uint32_t arpIndex = 0;
};

struct Completion {
    uint32_t major = 0;
    uint32_t op = 0;
    uint32_t index = 0;
    uint32_t bytes = 0;
    bool send = true;
};

bool ReadQwords(uint64_t pa, uint64_t *q, uint32_t count) { return SimFw40RdmaReadQwords(pa, q, count); }

// Where byte `offset` of a QP ring lies. A PBL-mapped ring names the PBLE
// of its first 4 KiB page; the PBLE of page n is found in the function's
// PBLE range of the host-memory cache: its FPM address picks the SD, the SD
// (programmed by the update-PE-SDs element) a 2 MiB page or a page of page
// descriptors, whose entry gives the host page holding the PBLE.
bool RingByte(SimFw40Rdma *e, const Context &c, uint64_t ring, uint64_t offset, uint64_t *pa)
{
    if (!c.mapped) {
        *pa = ring + offset;
        return true;
    }
    constexpr uint64_t kPage = 4096;
    constexpr uint64_t kSdBytes = 0x200000;
    constexpr uint64_t kAddressMask = ~0xFFFull;
    constexpr uint64_t kPdPerSd = 512;
    constexpr uint64_t kPbleType = SIM_FW40_RDMA_TYPES - 1;
    const auto function = e->functions.find(c.function);
    if (function == e->functions.end() || !function->second.committed) {
        return false;
    }
    const uint64_t fpm = function->second.bases[kPbleType] + (ring + offset / kPage) * 8;
    const auto sd = e->sds.find(static_cast<uint32_t>(fpm / kSdBytes));
    if (sd == e->sds.end()) {
        return false;
    }
    uint64_t pbleAt = 0;
    if ((sd->second & DORVIW_SD_DATA_DIRECT) != 0) {
        pbleAt = (sd->second & kAddressMask) + fpm % kSdBytes;
    } else {
        uint64_t entry = 0;
        if (!ReadQwords((sd->second & kAddressMask) + (fpm / kPage % kPdPerSd) * 8, &entry, 1) ||
            (entry & DORVIW_SD_DATA_VALID) == 0) {
            return false;
        }
        pbleAt = (entry & kAddressMask) + fpm % kPage;
    }
    uint64_t pble = 0;
    if (!ReadQwords(pbleAt, &pble, 1)) {
        return false;
    }
    *pa = pble + offset % kPage;
    return true;
}

bool ReadRing(SimFw40Rdma *e, const Context &c, uint64_t ring, uint64_t offset, uint64_t *q, uint32_t count)
{
    uint64_t pa = 0;
    return RingByte(e, c, ring, offset, &pa) && ReadQwords(pa, q, count);
}

bool ReadContext(const SimFw40RdmaQp &qp, Context *c)
{
    c->mapped = qp.pblMapped;
    uint64_t w[DORVIW_QPC_QWORDS] = {};
    if (!ReadQwords(qp.contextPa, w, DORVIW_QPC_QWORDS)) {
        return false;
    }
    c->sqPa = dorviw_get(w, DORVIW_QPC_SQ_PA);
    c->rqPa = dorviw_get(w, DORVIW_QPC_RQ_PA);
    const uint32_t shift = static_cast<uint32_t>(dorviw_get(w, DORVIW_QPC_RQ_SHIFT));
    c->sqQuanta = 1u << (dorviw_get(w, DORVIW_QPC_SQ_SIZE) + kSizeBase);
    const uint32_t rqQuanta = 1u << (dorviw_get(w, DORVIW_QPC_RQ_SIZE) + kSizeBase);
    c->rqElements = rqQuanta >> shift;
    c->rqElementBytes = DORVIW_QUANTUM_SIZE << shift;
    c->sendCq = static_cast<uint32_t>(dorviw_get(w, DORVIW_QPC_CQ_FIRST));
    c->receiveCq = static_cast<uint32_t>(dorviw_get(w, DORVIW_QPC_CQ_SECOND));
    c->peer = static_cast<uint32_t>(dorviw_get(w, DORVIW_QPC_C21));
    c->completionContext = dorviw_get(w, DORVIW_QPC_CONTEXT);
    c->localPort = static_cast<uint32_t>(dorviw_get(w, DORVIW_QPC_C12));
    c->remotePort = static_cast<uint32_t>(dorviw_get(w, DORVIW_QPC_C13));
    c->arpIndex = static_cast<uint32_t>(dorviw_get(w, DORVIW_QPC_C20));
    return c->sqQuanta != 0 && c->rqElements != 0;
}

// Writes a completion entry unless the CQ has no room left: the host's
// head (shadow qword 0, written as it hands entries back) one ahead of
// the engine's head means full.
void Complete(SimFw40Rdma *e, uint32_t cqId, const Context &c, uint32_t qpId, const Completion &done)
{
    ++e->workDone;
    if (done.major != 0) {
        ++e->workErrors;
    }
    auto found = e->cqs.find(cqId);
    if (found == e->cqs.end()) {
        ++e->cqOverflows;
        return;
    }
    SimFw40RdmaCq &cq = found->second;
    uint64_t shadow = 0;
    (void)ReadQwords(cq.shadowPa, &shadow, 1);
    const uint32_t hostHead = static_cast<uint32_t>(shadow % cq.entries);
    if ((cq.head + 1) % cq.entries == hostHead) {
        ++e->cqOverflows;
        return;
    }
    uint64_t q[DORVIW_CQE_QWORDS] = {};
    dorviw_set(q, DORVIW_CQE_BYTES, done.bytes);
    dorviw_set(q, DORVIW_CQE_CONTEXT, c.completionContext);
    dorviw_set(q, DORVIW_CQE_QPID, qpId);
    dorviw_set(q, DORVIW_CQE_INDEX, done.index);
    dorviw_set(q, DORVIW_CQE_SEND, done.send ? 1 : 0);
    if (done.send) {
        dorviw_set(q, DORVIW_CQE_OPCODE, done.op);
    }
    if (done.major != 0) {
        dorviw_set(q, DORVIW_CQE_ERROR, 1);
        dorviw_set(q, DORVIW_CQE_MAJOR, done.major);
        dorviw_set(q, DORVIW_CQE_MINOR, done.op);
    }
    dorviw_set(q, DORVIW_CQE_VALID, cq.polarity);
    const uint32_t stride = cq.largeEntries ? kLargeEntry : kSmallEntry;
    uint8_t *entry = SimMoxResolveMemory(cq.ringPa + static_cast<uint64_t>(cq.head) * stride, kSmallEntry);
    if (entry == nullptr) {
        ++e->cqOverflows;
        return;
    }
    // The valid bit goes last, as the host reads it first.
    dorviw_bytes_from_qwords(q, entry, 3);
    dorviw_bytes_from_qwords(&q[3], entry + 24, 1);
    cq.head = (cq.head + 1) % cq.entries;
    if (cq.head == 0) {
        cq.polarity ^= 1u;
    }
}

struct Fragment {
    uint64_t address;
    uint32_t length;
    uint32_t stag;
};

std::vector<Fragment> Fragments(const uint64_t *q, uint32_t count)
{
    std::vector<Fragment> list;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t *f = q + dorviw_frag_qword(i);
        list.push_back({dorviw_get(f, DORVIW_FRAG_ADDR), static_cast<uint32_t>(dorviw_get(f, DORVIW_FRAG_LENGTH)),
                        static_cast<uint32_t>(dorviw_get(f, DORVIW_FRAG_STAG))});
    }
    return list;
}

// The host memory of a fragment: within the region a non-shared
// registration made under the fragment's STag (key matching, range inside,
// local write when written), or else at its address.
uint8_t *FragmentBytes(SimFw40Rdma *e, const Fragment &f, bool write)
{
    auto found = e->regions.find(f.stag >> kStagKeyBits);
    if (found == e->regions.end() || !found->second.registered) {
        return SimMoxResolveMemory(f.address, f.length);
    }
    const SimFw40RdmaRegion &r = found->second;
    if (r.key != (f.stag & kStagKeyMask) || (write && (r.access & DORVIW_ACCESS_LOCAL_WRITE) == 0) ||
        f.address < r.va || f.length > r.length || f.address - r.va > r.length - f.length) {
        return nullptr;
    }
    return SimMoxResolveMemory(r.pa + (f.address - r.va), f.length);
}

// The bytes an element sends: its inline data, or its fragments' bytes.
bool Payload(SimFw40Rdma *e, const uint64_t *q, std::vector<uint8_t> *data)
{
    if (dorviw_get(q, DORVIW_SQ_INLINE) != 0) {
        const uint32_t length = static_cast<uint32_t>(dorviw_get(q, DORVIW_SQ_INLINE_LENGTH));
        uint8_t bytes[DORVIW_SQ_LINE_SIZE] = {};
        dorviw_bytes_from_qwords(q, bytes, kMaxElementQwords);
        data->assign(bytes, bytes + (length < kInlineFirstBytes ? length : kInlineFirstBytes));
        if (length > kInlineFirstBytes) {
            const uint8_t *rest = bytes + DORVIW_QUANTUM_SIZE;
            data->insert(data->end(), rest, rest + length - kInlineFirstBytes);
        }
        return true;
    }
    const uint32_t count = static_cast<uint32_t>(dorviw_get(q, DORVIW_SQ_FRAG_COUNT)) + 1;
    for (const Fragment &f : Fragments(q, count)) {
        if (f.length == 0) {
            continue;
        }
        const uint8_t *from = FragmentBytes(e, f, false);
        if (from == nullptr) {
            return false;
        }
        data->insert(data->end(), from, from + f.length);
    }
    return true;
}

// Quanta of a send element from its header.
uint32_t Quanta(const uint64_t *q)
{
    if (dorviw_get(q, DORVIW_SQ_INLINE) != 0) {
        const uint32_t length = static_cast<uint32_t>(dorviw_get(q, DORVIW_SQ_INLINE_LENGTH));
        return length <= 16 ? 1 : (length <= 48 ? 2 : (length <= 80 ? 3 : 4));
    }
    const uint32_t fragments = static_cast<uint32_t>(dorviw_get(q, DORVIW_SQ_FRAG_COUNT)) + 1;
    return fragments <= 1 ? 1 : (fragments <= 3 ? 2 : (fragments <= 5 ? 3 : 4));
}

// The host memory of an STag's range, or null (bad STag, key, rights or range).
uint8_t *RegionBytes(SimFw40Rdma *e, uint32_t stag, uint64_t address, uint64_t length, uint32_t right)
{
    auto found = e->regions.find(stag >> kStagKeyBits);
    if (found == e->regions.end()) {
        return nullptr;
    }
    const SimFw40RdmaRegion &r = found->second;
    if (r.key != (stag & kStagKeyMask) || (r.access & right) == 0 || address < r.va || length > r.length ||
        address - r.va > r.length - length) {
        return nullptr;
    }
    return SimMoxResolveMemory(r.pa + (address - r.va), length);
}

uint32_t RdmaWrite(SimFw40Rdma *e, const uint64_t *q)
{
    std::vector<uint8_t> data;
    if (!Payload(e, q, &data)) {
        return SIM_FW40_RDMA_MAJOR_FRAGMENT;
    }
    uint8_t *to = RegionBytes(e, static_cast<uint32_t>(dorviw_get(q, DORVIW_SQ_HDR_VALUE)),
                              dorviw_get(q, DORVIW_SQ_REMOTE_ADDR), data.size(), DORVIW_ACCESS_REMOTE_WRITE);
    if (to == nullptr) {
        return SIM_FW40_RDMA_MAJOR_STAG;
    }
    std::memcpy(to, data.data(), data.size());
    return 0;
}

uint32_t RdmaRead(SimFw40Rdma *e, const uint64_t *q)
{
    const std::vector<Fragment> local = Fragments(q, 1);
    uint8_t *to = SimMoxResolveMemory(local[0].address, local[0].length);
    if (to == nullptr) {
        return SIM_FW40_RDMA_MAJOR_FRAGMENT;
    }
    const uint8_t *from = RegionBytes(e, static_cast<uint32_t>(dorviw_get(q, DORVIW_SQ_HDR_VALUE)),
                                      dorviw_get(q, DORVIW_SQ_REMOTE_ADDR), local[0].length, DORVIW_ACCESS_REMOTE_READ);
    if (from == nullptr) {
        return SIM_FW40_RDMA_MAJOR_STAG;
    }
    std::memmove(to, from, local[0].length);
    return 0;
}

uint32_t FastRegister(SimFw40Rdma *e, const uint64_t *q)
{
    SimFw40RdmaRegion r;
    r.key = static_cast<uint32_t>(dorviw_get(q, DORVIW_FR_STAG_KEY));
    r.va = dorviw_get(q, DORVIW_FR_VA);
    r.pa = dorviw_get(q, DORVIW_FR_FIRST_PAGE);
    r.length = dorviw_get(q, DORVIW_FR_LENGTH);
    r.access = static_cast<uint32_t>(dorviw_get(q, DORVIW_FR_ACCESS));
    if (SimMoxResolveMemory(r.pa, r.length) == nullptr) {
        return SIM_FW40_RDMA_MAJOR_FRAGMENT;
    }
    e->regions[static_cast<uint32_t>(dorviw_get(q, DORVIW_FR_STAG_INDEX))] = r;
    return 0;
}

// The QP a send of a QP reaches: the one its context names as loopback
// peer; without one, the connection's: the frame goes to the MAC of the
// QP's ARP entry, which loops back when it is one of the engine's local
// MACs, to the other QP whose ports mirror the sender's, when its port is
// in the accelerated port table. 0 when the send reaches nobody.
uint32_t PeerOf(SimFw40Rdma *e, const Context &own, uint32_t ownId)
{
    if (own.peer != 0) {
        return own.peer;
    }
    const auto arp = e->arp.find(own.arpIndex);
    if (arp == e->arp.end()) {
        return 0;
    }
    bool local = false;
    for (const auto &entry : e->localEntries) {
        local = local || entry.second == arp->second;
    }
    if (!local || e->apbvtPorts.count(own.remotePort) == 0) {
        return 0;
    }
    for (const auto &qp : e->qps) {
        Context other;
        if (qp.first != ownId && ReadContext(qp.second, &other) && other.localPort == own.remotePort &&
            other.remotePort == own.localPort) {
            return qp.first;
        }
    }
    return 0;
}

// A send: the peer's next receive element takes the bytes; its completion
// goes to the peer's receive CQ, in error as well when the bytes do not fit.
uint32_t Send(SimFw40 *fw, SimFw40Rdma *e, const uint64_t *q, const Context &own, uint32_t ownId)
{
    std::vector<uint8_t> data;
    if (!Payload(e, q, &data)) {
        return SIM_FW40_RDMA_MAJOR_FRAGMENT;
    }
    const uint32_t peerId = PeerOf(e, own, ownId);
    // Over a connection the bytes go through the port's loopback and its
    // fault switches: a lost frame reaches no receive.
    if (own.peer == 0 && peerId != 0 && !SimFwLoopbackFrame(fw->device, &data)) {
        return SIM_FW40_RDMA_MAJOR_NO_RECEIVE;
    }
    auto peer = e->qps.find(peerId);
    Context pc;
    // A peer in error takes nothing.
    if (peer == e->qps.end() || peer->second.failed || !ReadContext(peer->second, &pc)) {
        return SIM_FW40_RDMA_MAJOR_NO_RECEIVE;
    }
    SimFw40RdmaQp &p = peer->second;
    uint64_t r[kMaxElementQwords] = {};
    const uint32_t qwords = pc.rqElementBytes / 8;
    pc.function = own.function;
    if (!ReadRing(e, pc, pc.rqPa, static_cast<uint64_t>(p.rqTail) * pc.rqElementBytes, r, qwords) ||
        dorviw_get(r, DORVIW_RQ_VALID) != p.rqPolarity) {
        return SIM_FW40_RDMA_MAJOR_NO_RECEIVE;
    }
    Completion received;
    received.send = false;
    received.index = p.rqTail * (pc.rqElementBytes / DORVIW_QUANTUM_SIZE);
    const std::vector<Fragment> buffers = Fragments(r, static_cast<uint32_t>(dorviw_get(r, DORVIW_RQ_FRAG_COUNT)) + 1);
    uint64_t room = 0;
    bool resolvable = true;
    for (const Fragment &f : buffers) {
        room += f.length;
        resolvable = resolvable && (f.length == 0 || FragmentBytes(e, f, true) != nullptr);
    }
    uint32_t major = 0;
    if (data.size() > room) {
        major = SIM_FW40_RDMA_MAJOR_LENGTH;
    } else if (!resolvable) {
        major = SIM_FW40_RDMA_MAJOR_FRAGMENT;
    } else {
        size_t done = 0;
        for (const Fragment &f : buffers) {
            const size_t n = data.size() - done < f.length ? data.size() - done : f.length;
            if (n != 0) {
                std::memcpy(FragmentBytes(e, f, true), data.data() + done, n);
            }
            done += n;
        }
        received.bytes = static_cast<uint32_t>(data.size());
    }
    received.major = major;
    received.op = DORVIW_SQ_OP_SEND;
    p.failed = p.failed || major != 0;
    p.rqTail = (p.rqTail + 1) % pc.rqElements;
    if (p.rqTail == 0) {
        p.rqPolarity ^= 1u;
    }
    Complete(e, pc.receiveCq, pc, peerId, received);
    return major;
}

void WriteShadowTail(const SimFw40RdmaQp &qp)
{
    uint8_t *shadow = SimMoxResolveMemory(qp.shadowPa, 8);
    if (shadow == nullptr) {
        return;
    }
    uint64_t q = 0;
    dorviw_qwords_from_bytes(shadow, &q, 1);
    dorviw_set(&q, DORVIW_QP_SHADOW_SQ_TAIL, qp.sqTail);
    dorviw_bytes_from_qwords(&q, shadow, 1);
}
} // namespace

void SimFw40RdmaQpStarted(SimFw40RdmaQp *qp) { WriteShadowTail(*qp); }

void SimFw40RdmaQpDoorbell(SimFw40 *fw, SimFw40Rdma *e, uint32_t qpId)
{
    auto found = e->qps.find(qpId);
    Context c;
    if (found == e->qps.end() || found->second.suspended || found->second.failed ||
        !ReadContext(found->second, &c)) {
        return;
    }
    c.function = fw->device->adapter->function;
    for (uint32_t steps = 0; steps < c.sqQuanta; ++steps) {
        // The peer's receive may change the map; look the QP up again.
        SimFw40RdmaQp &qp = e->qps[qpId];
        uint64_t q[kMaxElementQwords] = {};
        const uint64_t at = static_cast<uint64_t>(qp.sqTail) * DORVIW_QUANTUM_SIZE;
        if (!ReadRing(e, c, c.sqPa, at, q, DORVIW_QUANTUM_QWORDS) || dorviw_get(q, DORVIW_SQ_VALID) != qp.sqPolarity) {
            break;
        }
        // An element never crosses a 128-byte line, so never a page.
        const uint32_t quanta = Quanta(q);
        if (quanta > 1 && !ReadRing(e, c, c.sqPa, at, q, quanta * DORVIW_QUANTUM_QWORDS)) {
            break;
        }
        Completion done;
        done.index = qp.sqTail;
        done.op = static_cast<uint32_t>(dorviw_get(q, DORVIW_SQ_OPCODE));
        bool report = true;
        switch (done.op) {
        case DORVIW_SQ_OP_NOP:
            // Padding and unsignalled no-ops complete silently.
            report = dorviw_get(q, DORVIW_SQ_FLAG62) != 0;
            break;
        case DORVIW_SQ_OP_SEND:
            done.major = Send(fw, e, q, c, qpId);
            break;
        case DORVIW_SQ_OP_RDMA_WRITE:
            done.major = RdmaWrite(e, q);
            break;
        case DORVIW_SQ_OP_RDMA_READ:
        case DORVIW_SQ_OP_RDMA_READ_LOCAL:
            done.major = RdmaRead(e, q);
            break;
        case DORVIW_SQ_OP_FAST_REG:
            done.major = FastRegister(e, q);
            break;
        case DORVIW_SQ_OP_INVALIDATE:
            done.major = e->regions.erase(static_cast<uint32_t>(dorviw_get(q, DORVIW_FRAG_STAG)) >> kStagKeyBits) != 0
                             ? 0
                             : SIM_FW40_RDMA_MAJOR_STAG;
            break;
        default:
            done.major = SIM_FW40_RDMA_MAJOR_MALFORMED;
            break;
        }
        SimFw40RdmaQp &after = e->qps[qpId];
        after.sqTail = (after.sqTail + quanta) % c.sqQuanta;
        if (after.sqTail == 0) {
            after.sqPolarity ^= 1u;
        }
        if (report) {
            Complete(e, c.sendCq, c, qpId, done);
        }
        if (done.major != 0) {
            after.failed = true;
            break;
        }
    }
    WriteShadowTail(e->qps[qpId]);
}
