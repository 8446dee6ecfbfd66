// The completion-queue layer on the adapter's DMA memory, with entries the
// test writes as the engine would: initialization, the empty poll, arming,
// an error completion that flushes the rest of a send ring, receive
// completions, a full CQ, an entry that names no QP, and dropping a QP's
// entries.
#include <gtest/gtest.h>

#include <vector>

#include "dorviw_engine_fixture.h"
#include "dorviw_layout.h"
#include "dorviw_qp.h"

namespace {

// Small enough that a test can fill the ring and wrap it; each entry takes 32 bytes, or four
// qwords.
constexpr uint32_t kEntries = 8;

// One engine with a completion queue and a queue pair set up on its DMA memory. The constructor
// cannot assert, so it gathers each result in ok, and a test checks that first.
struct Queues {
    Queues()
    {
        // The order matters: && stops at the first failure, so the engine is initialized only on a
        // usable adapter and the protection domain only on an initialized engine.
        ok = e.adapter.Ok() && e.Init() == DORVIW_SUCCESS && iwarp_pd_init(e.dev.get(), &pd, 1) == DORVIW_SUCCESS;
        ring = e.Dma(kEntries * 32);
        shadow = e.Dma(64);
        doorbell = e.Dma(64);
        sq = e.Dma(4096, 256);
        rq = e.Dma(4096, 256);
        qpShadow = e.Dma(64);
        sqIds.assign(128, 0);
        rqIds.assign(32, 0);
        dorviw_cq_init_info info = {};
        info.dev = e.dev.get();
        info.cq_base_pa = ring.pa;
        // The doorbell pointer stays null here, and the arming test sets it later. The 5 is the
        // number that arming writes to the doorbell.
        info.cq_uk_init_info = {nullptr, ring.va, shadow.va, kEntries, 5, 0};
        ok = ok && e.dev->iw_priv_cq_ops->cq_init(&cq, &info) == DORVIW_SUCCESS;
        dorviw_qp_init_info qinfo = {};
        qinfo.qp_uk_init_info = {sq.va,         rq.va, nullptr, qpShadow.va, sqIds.data(), rqIds.data(), nullptr,
                                 nullptr,       9,     32,      32,          4,            4};
        qinfo.pd = &pd;
        ok = ok && dorviw_sc_qp_init(&qp, &qinfo) == DORVIW_SUCCESS;
    }
    // An entry at an index as the engine writes it.
    void Put(uint32_t index, uint64_t q0, uint64_t context, uint64_t q2, uint64_t q3)
    {
        // The context sits in qword 1, and qword 3 carries the valid bit and the other flags. The
        // caller picks the valid bit, so a test can also write an entry that the queue must take
        // as not yet written.
        const uint64_t q[4] = {q0, context, q2, q3};
        dorviw_put_qwords(static_cast<uint8_t *>(ring.va) + 32 * index, q, 4);
    }
    // The index counts qwords, not entries: qword 1 of entry 2 is at 4 * 2 + 1 = 9.
    uint64_t Word(const dorviw_dma_mem &m, uint32_t index)
    {
        uint64_t q = 0;
        dorviw_get_qwords(static_cast<uint8_t *>(m.va) + 8 * index, &q, 1);
        return q;
    }
    // With advance 1 the entry is handed back at once through the shadow area. With 0 it stays
    // held until cq_release_entries, which lets a test fill the queue.
    dorviw_status Poll(dorviw_cq_poll_info *info, uint8_t advance = 1)
    {
        *info = {};
        return cq.cq_ops.iw_cq_poll_completion(&cq, info, advance);
    }
    // The poll finds its queue pair through this address, so an entry written with it belongs to
    // qp.
    uint64_t Context() { return reinterpret_cast<uintptr_t>(&qp.qp_uk); }
    DorviwEngine e;
    dorviw_sc_pd pd = {};
    dorviw_sc_cq cq = {};
    dorviw_sc_qp qp = {};
    dorviw_dma_mem ring = {}, shadow = {}, doorbell = {}, sq = {}, rq = {}, qpShadow = {};
    std::vector<uint64_t> sqIds, rqIds;
    bool ok = false;
};

constexpr uint64_t kValid = 1ull << 63;
constexpr uint64_t kSend = 1ull << 62;
constexpr uint64_t kError = 1ull << 55;

TEST(DorviwCq, InitializationChecksTheSizeAndThePblIndex)
{
    Queues s;
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(DORVIW_SIG_CQ, s.cq.signature);
    EXPECT_EQ(1u, s.cq.polarity);
    EXPECT_EQ(kEntries, s.cq.ring_size);
    EXPECT_EQ(1u, s.cq.ccq_value);
    dorviw_sc_cq other = {};
    dorviw_cq_init_info info = {};
    info.dev = s.e.dev.get();
    info.cq_uk_init_info.cq_base = s.ring.va;
    info.cq_uk_init_info.cq_size = 0;
    EXPECT_EQ(DORVIW_ERR_INVALID_SIZE, iwarp_cq_init(&other, &info));
    info.cq_uk_init_info.cq_size = DORVIW_MAX_CQ_ENTRIES + 1;
    EXPECT_EQ(DORVIW_ERR_INVALID_SIZE, iwarp_cq_init(&other, &info));
    info.cq_uk_init_info.cq_size = 4;
    info.virtual_map = 1;
    info.first_pm_pbl_idx = 0;
    EXPECT_EQ(DORVIW_ERR_INVALID_PBLE_INDEX, iwarp_cq_init(&other, &info)); // no PBLEs counted
    // None of the refused set-ups may leave a signature behind, since that is what marks the
    // structure as initialized.
    EXPECT_EQ(0u, other.signature);
}

TEST(DorviwCq, AnEmptyPollChangesNothingAndArmingAdvancesTheSequence)
{
    Queues s;
    ASSERT_TRUE(s.ok);
    dorviw_cq_poll_info info = {};
    EXPECT_EQ(DORVIW_ERR_QUEUE_EMPTY, s.Poll(&info));
    EXPECT_EQ(0u, s.cq.head);
    EXPECT_EQ(0u, s.cq.tail);
    EXPECT_EQ(0u, s.Word(s.shadow, 0));
    s.cq.cq_doorbell = static_cast<uint32_t *>(s.doorbell.va);
    // The seed tells kept bits from rewritten ones: 0x1234 in the low bits must survive, while the
    // bits from 40 up must be gone after arming.
    const uint64_t kept = 0x1234 | 0xFFull << 40;
    dorviw_put_qwords(static_cast<uint8_t *>(s.shadow.va) + 32, &kept, 1);
    ASSERT_EQ(DORVIW_SUCCESS, s.cq.cq_ops.cq_arm(&s.cq, 0));
    ASSERT_EQ(DORVIW_SUCCESS, s.cq.cq_ops.cq_arm(&s.cq, 0));
    // Two arms put the sequence 2 at bit 16, and argument 0 sets bit 14 beside bit 15, which gives
    // 0x2D234.
    EXPECT_EQ(0x1234u | 1u << 14 | 1u << 15 | 2u << 16, s.Word(s.shadow, 4));
    ASSERT_EQ(DORVIW_SUCCESS, s.cq.cq_ops.cq_arm(&s.cq, 1));
    // Argument 1 clears bit 14 again, and the sequence goes on to 3, which gives 0x39234.
    EXPECT_EQ(0x1234u | 1u << 15 | 3u << 16, s.Word(s.shadow, 4));
    EXPECT_EQ(5u, s.Word(s.doorbell, 0));
    EXPECT_EQ(DORVIW_ERR_BAD_PTR, cq_arm(nullptr, 0));
}

TEST(DorviwCq, AnErrorCompletionFlushesTheSendRingSkippingThePadding)
{
    Queues s;
    ASSERT_TRUE(s.ok);
    dorviw_qp_uk &uk = s.qp.qp_uk;
    dorviw_sge frags[2] = {{0x1000, 8, 0}, {0x2000, 8, 0}};
    dorviw_post_send_info send = {};
    send.op_type = DORVIW_SQ_OP_SEND;
    send.u.frags = {frags, 1};
    send.wr_id = 0x11;
    ASSERT_EQ(DORVIW_SUCCESS, uk.ops.send_post(&uk, &send, 0, false)); // quantum 1
    send.wr_id = 0x12;
    ASSERT_EQ(DORVIW_SUCCESS, uk.ops.send_post(&uk, &send, 0, false)); // quantum 2
    send.wr_id = 0x13;
    send.u.frags.num_sges = 2;
    ASSERT_EQ(DORVIW_SUCCESS, uk.ops.send_post(&uk, &send, 0, false)); // padding at 3, element at 4..5
    ASSERT_EQ(6u, uk.sq_ring.head);
    // The engine writes a single entry, which names quantum 1. The completions for the other two
    // requests have to come from the send ring itself.
    s.Put(0, 0, s.Context(), 9ull << 32, kValid | kSend | kError | 0x8001ull << 16 | 1ull << 32 | 3ull << 56);
    const uint64_t ids[] = {0x11, 0x12, 0x13};
    for (uint32_t i = 0; i < 3; ++i) {
        dorviw_cq_poll_info info = {};
        ASSERT_EQ(DORVIW_SUCCESS, s.Poll(&info)) << i;
        EXPECT_EQ(ids[i], info.wr_id);
        EXPECT_EQ(DORVIW_COMPL_STATUS_ERROR, info.comp_status);
        EXPECT_EQ(1u, info.major_err);
        EXPECT_EQ(0u, info.minor_err);
        EXPECT_EQ(DORVIW_SQ_OP_SEND, info.op_type);
        EXPECT_EQ(9u, info.qp_id);
        // The one entry serves three polls. The head stays at 0 while requests are left to flush
        // and moves to 1 with the last, so the poll keeps meeting the same entry until the ring is
        // empty.
        EXPECT_EQ(i < 2 ? 0u : 1u, s.cq.head) << i;
    }
    // The tail reaches the head at 6, so the padding quantum at 3 was passed over without a
    // completion of its own.
    EXPECT_EQ(6u, uk.sq_ring.tail);
    EXPECT_EQ(1u, s.Word(s.shadow, 0));
    dorviw_cq_poll_info info = {};
    EXPECT_EQ(DORVIW_ERR_QUEUE_EMPTY, s.Poll(&info));
}

TEST(DorviwCq, ReceiveCompletionsNameTheirElementInQuanta)
{
    Queues s;
    ASSERT_TRUE(s.ok);
    dorviw_qp_uk &uk = s.qp.qp_uk;
    dorviw_sge buffer = {0x1000, 64, 0};
    for (uint64_t id = 0x21; id <= 0x23; ++id) {
        dorviw_post_rq_info receive = {id, &buffer, 1};
        ASSERT_EQ(DORVIW_SUCCESS, uk.ops.receive_post(&uk, &receive));
    }
    // Element 2 of 128-byte elements is at 32-byte offset 8; with value valid.
    s.Put(0, 0x2A | 0x5Bull << 32, s.Context(), 9ull << 32 | 0xCAFE, kValid | 1ull << 53 | 8ull << 32);
    dorviw_cq_poll_info info = {};
    ASSERT_EQ(DORVIW_SUCCESS, s.Poll(&info));
    EXPECT_EQ(0x23u, info.wr_id);
    EXPECT_EQ(DORVIW_RECEIVE_OPCODE, info.op_type);
    EXPECT_EQ(0x2Au, info.bytes_xfered);
    EXPECT_EQ(0x5Bu, info.byte_value);
    EXPECT_EQ(1u, info.value_valid);
    EXPECT_EQ(0xCAFEu, info.value);
    // The entry names the third element, and the tail goes to the one after it. The elements of
    // 0x21 and 0x22 are therefore retired without being reported.
    EXPECT_EQ(3u, uk.rq_ring.tail);
}

TEST(DorviwCq, AFullCqAndAnEntryNamingNoQp)
{
    Queues s;
    ASSERT_TRUE(s.ok);
    dorviw_qp_uk &uk = s.qp.qp_uk;
    // The send ring's first request lands in quantum 1, so entry i names quantum 1 + i.
    for (uint32_t i = 0; i < kEntries; ++i) {
        ASSERT_EQ(DORVIW_SUCCESS, uk.ops.nop_post(&uk, 0x30 + i, 1, false));
        s.Put(i, 0, s.Context(), 0, kValid | kSend | uint64_t(1 + i) << 32 | uint64_t(DORVIW_SQ_OP_NOP) << 56);
    }
    dorviw_cq_poll_info info = {};
    for (uint32_t i = 0; i < kEntries - 1; ++i) {
        ASSERT_EQ(DORVIW_SUCCESS, s.Poll(&info, 0)) << i;
        EXPECT_EQ(0x30u + i, info.wr_id);
    }
    // Seven entries read and not handed back: the eighth waits.
    EXPECT_EQ(DORVIW_ERR_RING_FULL, s.Poll(&info, 0));
    // The ring counts as full when the next head would meet the tail: (7 + 1) % 8 is 0, where the
    // tail still stands. The refused poll leaves the head at 7.
    EXPECT_EQ(kEntries - 1, s.cq.head);
    ASSERT_EQ(DORVIW_SUCCESS, s.cq.cq_ops.cq_release_entries(&s.cq, 7));
    EXPECT_EQ(7u, s.cq.tail);
    EXPECT_EQ(7u, s.Word(s.shadow, 0));
    // Entry 7 names no QP: it is consumed with -44, and the next pass begins.
    s.Put(7, 0, 0, 0, kValid | kSend);
    EXPECT_EQ(DORVIW_ERR_BAD_CONTEXT, s.Poll(&info));
    EXPECT_EQ(0u, s.cq.head);
    // Wrapping from 7 to 0 flips the polarity from 1 to 0. The old entries still carry a valid bit
    // of 1, so the new pass does not take them for fresh ones.
    EXPECT_EQ(0u, s.cq.polarity);
}

TEST(DorviwCq, DroppingAQpsEntriesClearsTheirContextUpToTheFirstInvalidEntry)
{
    Queues s;
    ASSERT_TRUE(s.ok);
    // Entries 0 and 2 match and lose their context, and entry 1 belongs to another. Entry 3
    // matches too, but its valid bit is clear, so the walk ends before it.
    s.Put(0, 0, 0x1111, 0, kValid);
    s.Put(1, 0, 0x2222, 0, kValid);
    s.Put(2, 0, 0x1111, 0, kValid);
    s.Put(3, 0, 0x1111, 0, 0);
    ASSERT_EQ(DORVIW_SUCCESS, s.cq.cq_ops.cq_drop_qp_entries(0x1111, &s.cq));
    EXPECT_EQ(0u, s.Word(s.ring, 1));
    EXPECT_EQ(0x2222u, s.Word(s.ring, 4 + 1));
    EXPECT_EQ(0u, s.Word(s.ring, 8 + 1));
    EXPECT_EQ(0x1111u, s.Word(s.ring, 12 + 1));
}

} // namespace
