#include "dorviw_loopback_fixture.h"

#include <initializer_list>

#include "dorviw_hmc.h"
#include "dorviw_layout.h"
#include "kepmemoryaccess.h"

namespace {
constexpr uint32_t kCqEntries = 16;
constexpr uint32_t kQ2Size = 348;
constexpr uint32_t kRingAlignment = 256;
constexpr uint32_t kCqIdA = 1;
constexpr uint32_t kCqIdB = 2;
constexpr uint32_t kPbleQps = 128;
constexpr uint32_t kPage = 4096;
} // namespace

DorviwLoopback::DorviwLoopback(uint32_t QueueSize, uint8_t Fragments, const std::string &Faults, bool Mapped)
    : e(Faults), m_queueSize(QueueSize), m_fragments(Fragments), m_mapped(Mapped)
{
    if (!e.adapter.Ok()) {
        return;
    }
    e.registerBase = e.adapter.Family().Record()->MappedRegisterBase;
    m_status = e.Init();
    if (m_status == DORVIW_SUCCESS) {
        m_status = e.StartCqp();
    }
    // The PBLE chunks are backed (their SDs programmed by the tail-waiting
    // road) before the CCQ runs.
    if (m_status == DORVIW_SUCCESS && m_mapped) {
        m_status = Pbles();
    }
    if (m_status == DORVIW_SUCCESS) {
        m_status = e.StartCcq();
    }
    if (m_status == DORVIW_SUCCESS) {
        m_status = iwarp_pd_init(e.dev.get(), &pd, 1);
    }
    if (m_status == DORVIW_SUCCESS) {
        m_status = Side(a, DORVIW_LOOPBACK_QP_A, DORVIW_LOOPBACK_QP_B, kCqIdA);
    }
    if (m_status == DORVIW_SUCCESS) {
        m_status = Side(b, DORVIW_LOOPBACK_QP_B, DORVIW_LOOPBACK_QP_A, kCqIdB);
    }
}

dorviw_status DorviwLoopback::Pbles()
{
    dorviw_status status = dorviw_config_fpm_values(e.dev.get(), kPbleQps);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    // A whole number of 1,024 PBLEs from the committed range, at its base.
    dorviw_hmc_obj_info &range = e.objects[DORVIW_HMC_OBJECT_TYPES - 1];
    range.cnt = range.cnt / 1024 * 1024;
    e.dev->pble_info = &pble;
    status = e.dev->hmc_ops->pf_hmc_init_pble(e.dev.get());
    if (status == DORVIW_SUCCESS) {
        chunks256.assign(pble.rows[DORVIW_PBLE_ROW_256].max_chunk_cnt, dorviw_pble_chunk{});
        chunks4k.assign(pble.rows[DORVIW_PBLE_ROW_4K].max_chunk_cnt, dorviw_pble_chunk{});
        pble.rows[DORVIW_PBLE_ROW_256].chunks = chunks256.data();
        pble.rows[DORVIW_PBLE_ROW_4K].chunks = chunks4k.data();
    }
    for (DorviwLoopbackSide *side : {&a, &b}) {
        if (status == DORVIW_SUCCESS) {
            status = e.dev->hmc_ops->pf_hmc_allocate_pble(e.dev.get(), DORVIW_PBLE_ROW_256, &side->chunk);
        }
    }
    return status;
}

DorviwLoopback::~DorviwLoopback()
{
    if (e.dev && e.dev->pble_info != nullptr) {
        (void)dorviw_sc_pf_hmc_del_pble_objects(e.dev.get(), e.dev->hmc_fn_id);
    }
}

dorviw_status DorviwLoopback::MapRings(DorviwLoopbackSide &S, uint64_t *first)
{
    const uint32_t chunk = S.chunk;
    uint64_t va = 0;
    uint32_t index = 0;
    dorviw_status status = e.dev->hmc_ops->pf_hmc_pble_get_va(&pble, DORVIW_PBLE_ROW_256, chunk, &va);
    if (status == DORVIW_SUCCESS) {
        status = e.dev->hmc_ops->pf_hmc_pble_get_first_fpm_idx(&pble, DORVIW_PBLE_ROW_256, chunk, &index);
    }
    if (status == DORVIW_SUCCESS) {
        const uint64_t pages[2] = {S.sq.pa, S.rq.pa};
        dorviw_put_qwords(reinterpret_cast<void *>(static_cast<uintptr_t>(va)), pages, 2);
        *first = index;
    }
    return status;
}

dorviw_status DorviwLoopback::Side(DorviwLoopbackSide &S, uint32_t QpId, uint32_t PeerId, uint32_t CqId)
{
    dorviw_sc_dev *dev = e.dev.get();
    S.cqRing = e.Dma(kCqEntries * 32);
    S.cqShadow = e.Dma(64);
    dorviw_cq_init_info cqInfo = {};
    cqInfo.dev = dev;
    cqInfo.cq_base_pa = S.cqRing.pa;
    cqInfo.shadow_area_pa = S.cqShadow.pa;
    cqInfo.cq_uk_init_info.cq_base = S.cqRing.va;
    cqInfo.cq_uk_init_info.shadow_area = S.cqShadow.va;
    cqInfo.cq_uk_init_info.cq_size = kCqEntries;
    cqInfo.cq_uk_init_info.cq_id = CqId;
    dorviw_status status = dev->iw_priv_cq_ops->cq_init(&S.cq, &cqInfo);
    if (status == DORVIW_SUCCESS) {
        status = dev->iw_priv_cq_ops->iwarp_cq_create(&S.cq, 0, 0, true);
    }
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    const uint32_t rqBytes = m_fragments <= 1 ? 32 : (m_fragments <= 3 ? 64 : 128);
    const uint32_t shift = m_fragments <= 1 ? 0 : (m_fragments <= 3 ? 1 : 2);
    // A mapped ring is one page, starting on its boundary.
    S.sq = e.Dma((m_queueSize << shift) * DORVIW_QUANTUM_SIZE, m_mapped ? kPage : kRingAlignment);
    S.rq = e.Dma(m_queueSize * rqBytes, m_mapped ? kPage : kRingAlignment);
    S.qpShadow = e.Dma(64);
    S.context = e.Dma(DORVIW_QPC_SIZE);
    S.q2 = e.Dma(kQ2Size);
    S.sqIds.assign(m_queueSize << shift, 0);
    S.rqIds.assign(m_queueSize, 0);
    dorviw_qp_init_info info = {};
    dorviw_qp_uk_init_info &uk = info.qp_uk_init_info;
    uk.sq = S.sq.va;
    uk.rq = S.rq.va;
    uk.shadow_area = S.qpShadow.va;
    uk.sq_wrid_array = S.sqIds.data();
    uk.rq_wrid_array = S.rqIds.data();
    uk.qp_id = QpId;
    uk.sq_size = m_queueSize;
    uk.rq_size = m_queueSize;
    uk.max_sq_frag_cnt = m_fragments;
    uk.max_rq_frag_cnt = m_fragments;
    info.pd = &pd;
    info.host_ctx = S.context.va;
    info.q2 = S.q2.va;
    info.sq_pa = S.sq.pa;
    info.rq_pa = S.rq.pa;
    info.host_ctx_pa = S.context.pa;
    info.q2_pa = S.q2.pa;
    info.shadow_area_pa = S.qpShadow.pa;
    if (m_mapped) {
        uint64_t first = 0;
        status = MapRings(S, &first);
        if (status != DORVIW_SUCCESS) {
            return status;
        }
        info.sq_pa = first;
        info.rq_pa = first + 1;
        info.virtual_map = 1;
    }
    status = dev->iw_priv_qp_ops->qp_init(&S.qp, &info);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    dorviw_conn_ctx_info conn = {};
    dorviw_rdma_ctx_info rdma = {};
    _KepDorvSetDefaultConnectionValues(&conn);
    _KepDorvSetDefaultRdmaValues(&rdma);
    conn.c21 = PeerId; // the loopback peer
    dorviw_qp_host_ctx_info ctx = {};
    ctx.context_value = reinterpret_cast<uintptr_t>(&S.qp.qp_uk);
    ctx.conn_info = &conn;
    ctx.rdma_info = &rdma;
    ctx.first_cq_id = CqId;
    ctx.second_cq_id = CqId;
    ctx.conn_info_valid = 1;
    ctx.rdma_info_valid = 1;
    status = dev->iw_priv_qp_ops->qp_write_context(&S.qp, static_cast<uint8_t *>(S.context.va), &ctx);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    // Quantum 0 holds the ready-to-receive element with the first pass's
    // valid bit, so that the engine stops there on the next pass until the
    // host writes it again.
    dev->iw_priv_qp_ops->qp_send_rtr(&S.qp, false);
    dorviw_qp_create_info create = {};
    return dev->iw_priv_qp_ops->qp_start(&S.qp, &create, 0, true);
}

dorviw_dma_mem DorviwLoopback::Buffer(uint32_t Size, uint8_t Seed)
{
    dorviw_dma_mem mem = e.Dma(Size);
    std::vector<uint8_t> bytes(Size);
    for (uint32_t i = 0; i < Size; ++i) {
        bytes[i] = static_cast<uint8_t>(Seed + i * 7u);
    }
    if (mem.va != nullptr) {
        (void)KepUtoKMemcpy(mem.va, bytes.data(), Size);
    }
    return mem;
}

std::vector<uint8_t> DorviwLoopback::Bytes(const dorviw_dma_mem &Mem, uint32_t Offset, uint32_t Length)
{
    std::vector<uint8_t> bytes(Length);
    (void)KepKtoUMemcpy(bytes.data(), static_cast<uint8_t *>(Mem.va) + Offset, Length);
    return bytes;
}

dorviw_status DorviwLoopback::Poll(DorviwLoopbackSide &Side, dorviw_cq_poll_info *Info)
{
    *Info = {};
    return Side.cq.cq_ops.iw_cq_poll_completion(&Side.cq, Info, 1);
}
