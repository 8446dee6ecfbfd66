/*
 * Brings the RDMA engine up on a simulated adapter for one test and takes it down again. The
 * constructor allocates and zeroes the buffers; Init hands the FPM buffers to the device, StartCqp
 * starts the control queue pair, and StartCcq creates the completion queue through it, so a test
 * calls the three in that order. Blocks from Dma are recorded in m_blocks and live until the
 * destructor, while two started flags tell Release what is left to stop.
 */
#include "dorviw_engine_fixture.h"

#include "dorviw_hmc.h"
#include "dorviw_layout.h"
#include "kepmemoryaccess.h"
#include "sim_fw40_i.h"

namespace {
constexpr uint32_t kBarControl = 0xBE484;
constexpr uint32_t kCcqEntries = 64;
} // namespace

DorviwEngine::DorviwEngine(const std::string &Faults, bool DoorbellOn, uint32_t RingSize)
    : adapter(0x1572, Faults), ringSize(RingSize)
{
    // A failed adapter leaves dev null and every buffer empty, so a test has to check adapter.Ok()
    // before it calls Init.
    if (!adapter.Ok()) {
        return;
    }
    if (DoorbellOn) {
        adapter.WriteRegister(kBarControl, adapter.Register(kBarControl) | SIM_FW40_RDMA_DOORBELL_ENABLED);
    }
    hw.back = adapter.Hw().back;
    dev = std::make_unique<dorviw_sc_dev>();
    *dev = {};
    hmc = std::make_unique<hmc_info>();
    *hmc = {};
    hmc->hmc_obj = objects;
    dev->hmc_info_ptr = hmc.get();
    query = Dma(DORVIW_FPM_BUFFER_SIZE);
    commit = Dma(DORVIW_FPM_BUFFER_SIZE);
    ring = Dma(RingSize * DORVIW_WQE_SIZE, 256);
    context = Dma(DORVIW_CQP_CTX_SIZE);
    ccqRing = Dma(kCcqEntries * 32);
    shadow = Dma(64);
    scratch.assign(RingSize, 0);
    engine = SimFw40RdmaOf(SimFw40Of(adapter.Family().Device()));
}

DorviwEngine::~DorviwEngine()
{
    // The queues stop before any memory goes, because the engine works on rings held in m_blocks.
    Release();
    if (dev) {
        dorviw_free_sd_table(dev.get(), hmc.get());
    }
    for (auto &block : m_blocks) {
        (void)dorviw_free_dma_mem(&hw, &block);
    }
}

dorviw_dma_mem DorviwEngine::Dma(uint32_t Size, uint32_t Alignment)
{
    dorviw_dma_mem mem = {};
    // On failure the caller gets the zeroed record, with a null va, and nothing is recorded for
    // the destructor to free.
    if (dorviw_allocate_dma_mem(&hw, &mem, Size, Alignment) == DORVIW_SUCCESS) {
        (void)KepKMemset(mem.va, 0, Size);
        m_blocks.push_back(mem);
    }
    return mem;
}

uint64_t DorviwEngine::Qword(const void *Dma, uint32_t Index)
{
    uint64_t q = 0;
    dorviw_get_qwords(static_cast<const uint8_t *>(Dma) + 8 * Index, &q, 1);
    return q;
}

std::vector<uint64_t> DorviwEngine::Element(uint32_t Index)
{
    std::vector<uint64_t> q(DORVIW_WQE_QWORDS);
    dorviw_get_qwords(static_cast<uint8_t *>(ring.va) + Index * DORVIW_WQE_SIZE, q.data(), DORVIW_WQE_QWORDS);
    return q;
}

dorviw_status DorviwEngine::Init()
{
    dorviw_device_init_info info = {};
    info.fpm_query_buf_pa = query.pa;
    info.fpm_commit_buf_pa = commit.pa;
    info.fpm_query_buf = query.va;
    info.fpm_commit_buf = commit.va;
    info.hw = &hw;
    info.bar0 = registerBase;
    info.qs_handle = 0x1A5;
    info.hmc_fn_id = 0;
    info.is_pf = 1;
    return dorviw_device_init(dev.get(), &info);
}

dorviw_status DorviwEngine::StartCqp()
{
    dorviw_cqp_init_info info = {};
    info.host_ctx_pa = context.pa;
    info.host_ctx = context.va;
    info.sq_pa = ring.pa;
    info.sq = ring.va;
    info.dev = dev.get();
    info.scratch_array = scratch.data();
    info.sq_size = ringSize;
    dorviw_status status = dev->cqp_ops->cqp_init(&cqp, &info);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    dev->cqp = &cqp;
    uint16_t major = 0, minor = 0;
    status = dev->cqp_ops->cqp_start(&cqp, 0, &major, &minor);
    // Set only on success, so Release leaves a queue pair alone that did not start.
    m_cqpStarted = status == DORVIW_SUCCESS;
    return status;
}

dorviw_status DorviwEngine::StartCcq(bool CeqValid)
{
    dorviw_ccq_init_info info = {};
    info.cq_base = ccqRing.va;
    info.cq_pa = ccqRing.pa;
    info.shadow_area = shadow.va;
    info.shadow_area_pa = shadow.pa;
    info.dev = dev.get();
    info.num_entries = kCcqEntries;
    info.ceq_id_valid = CeqValid ? 1 : 0;
    dorviw_status status = dev->ccq_ops->ccq_setup(&ccq, &info);
    if (status == DORVIW_SUCCESS) {
        status = dev->ccq_ops->ccq_start(&ccq, 0, 0, true);
    }
    m_ccqStarted = status == DORVIW_SUCCESS;
    return status;
}

void DorviwEngine::Release()
{
    // The CCQ goes first, while the CQP still runs. Clearing each flag lets the destructor call
    // this again after a test has done so.
    if (m_ccqStarted) {
        (void)dev->ccq_ops->ccq_stop(&ccq, 0, true);
        m_ccqStarted = false;
    }
    if (m_cqpStarted) {
        (void)dev->cqp_ops->cqp_stop(&cqp);
        m_cqpStarted = false;
    }
}
