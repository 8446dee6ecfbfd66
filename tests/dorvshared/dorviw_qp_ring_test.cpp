// The queue layer of a queue pair on the adapter's DMA memory (no engine
// behind the doorbell): initialization, queue-size checks, padding of an
// element that would cross a 128-byte line, the polarity flip at the ring's
// wrap, element formats, the checks made before a slot is taken, the
// doorbell's condition and the connection-setup elements of quantum 0.
#include <gtest/gtest.h>

#include <vector>

#include "dorviw_engine_fixture.h"
#include "dorviw_layout.h"
#include "dorviw_qp.h"

namespace {

struct Rings {
    explicit Rings(uint32_t Size = 32, uint8_t Fragments = 4)
    {
        ok = e.adapter.Ok() && e.Init() == DORVIW_SUCCESS && iwarp_pd_init(e.dev.get(), &pd, 1) == DORVIW_SUCCESS;
        sq = e.Dma(4096, 256);
        rq = e.Dma(4096, 256);
        shadow = e.Dma(64);
        doorbell = e.Dma(64);
        sqIds.assign(1024, 0);
        rqIds.assign(1024, 0);
        info.qp_uk_init_info = {sq.va, rq.va, nullptr, shadow.va, sqIds.data(), rqIds.data(), nullptr, nullptr,
                                9, Size, Size, Fragments, Fragments};
        info.pd = &pd;
    }
    dorviw_status Init() { return e.dev->iw_priv_qp_ops->qp_init(&qp, &info); }
    std::vector<uint64_t> Quantum(uint32_t index)
    {
        std::vector<uint64_t> q(4);
        dorviw_get_qwords(static_cast<uint8_t *>(sq.va) + 32 * index, q.data(), 4);
        return q;
    }
    uint32_t DoorbellWord()
    {
        uint64_t q = 0;
        dorviw_get_qwords(doorbell.va, &q, 1);
        return static_cast<uint32_t>(q);
    }
    DorviwEngine e;
    dorviw_sc_pd pd = {};
    dorviw_dma_mem sq = {}, rq = {}, shadow = {}, doorbell = {};
    std::vector<uint64_t> sqIds, rqIds;
    dorviw_qp_init_info info = {};
    dorviw_sc_qp qp = {};
    bool ok = false;
};

dorviw_status Nop(dorviw_sc_qp &qp, uint64_t id)
{
    return qp.qp_uk.ops.nop_post(&qp.qp_uk, id, 0, false);
}

TEST(DorviwQpRing, ANewQpWith32ElementQueuesAndFourFragments)
{
    Rings r;
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(DORVIW_SUCCESS, r.Init());
    const dorviw_qp_uk &uk = r.qp.qp_uk;
    EXPECT_EQ(DORVIW_SIG_QP_UK, uk.signature);
    EXPECT_EQ(128u, uk.sq_ring.size);
    EXPECT_EQ(1u, uk.sq_ring.head);
    EXPECT_EQ(1u, uk.sq_ring.tail);
    EXPECT_EQ(1u, uk.swqe_polarity);
    EXPECT_EQ(0u, uk.rwqe_polarity);
    EXPECT_EQ(32u, uk.rq_ring.size);
    EXPECT_EQ(16u, uk.rq_wqe_size_multiplier);
    EXPECT_EQ(5u, r.qp.hw_sq_size);
    EXPECT_EQ(5u, r.qp.hw_rq_size);
    EXPECT_EQ(1u, r.qp.qp_type);
    EXPECT_EQ(9u, r.qp.qp_id);
    EXPECT_EQ(0x1A5u, r.qp.qs_handle);
    EXPECT_EQ(nullptr, uk.wqe_alloc_reg); // no register base
    dorviw_sge buffer = {0x1000, 64, 0};
    dorviw_post_rq_info receive = {0x77, &buffer, 1};
    ASSERT_EQ(DORVIW_SUCCESS, r.qp.qp_uk.ops.receive_post(&r.qp.qp_uk, &receive));
    EXPECT_EQ(1u, r.qp.qp_uk.rwqe_polarity);
    EXPECT_EQ(0x77u, r.rqIds[0]);
    std::vector<uint64_t> element(4);
    dorviw_get_qwords(r.rq.va, element.data(), 4);
    EXPECT_EQ(0x1000u, element[0]);
    EXPECT_EQ(64u, element[1]);
    EXPECT_EQ(1ull << 63, element[3]);
}

TEST(DorviwQpRing, QueueSizesAndFragmentCountsAreChecked)
{
    struct Row {
        uint32_t size;
        uint8_t fragments;
        dorviw_status status;
    };
    const Row rows[] = {{2, 4, DORVIW_ERR_INVALID_SIZE},    {48, 4, DORVIW_ERR_INVALID_SIZE},
                        {8192, 4, DORVIW_ERR_INVALID_SIZE}, {4096, 4, DORVIW_SUCCESS},
                        {4, 1, DORVIW_SUCCESS},             {16, 8, DORVIW_ERR_INVALID_FRAG_COUNT}};
    for (const Row &row : rows) {
        Rings r(row.size, row.fragments);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(row.status, r.Init()) << row.size << " " << int(row.fragments);
    }
}

TEST(DorviwQpRing, AnElementThatWouldCrossALineIsPaddedWithNoOps)
{
    Rings r;
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(DORVIW_SUCCESS, r.Init());
    ASSERT_EQ(DORVIW_SUCCESS, Nop(r.qp, 1));
    ASSERT_EQ(DORVIW_SUCCESS, Nop(r.qp, 2));
    dorviw_sge frags[2] = {{0x2000, 10, 0}, {0x3000, 20, 0}};
    dorviw_post_send_info send = {};
    send.wr_id = 0x64;
    send.op_type = DORVIW_SQ_OP_SEND;
    send.u.frags = {frags, 2};
    ASSERT_EQ(DORVIW_SUCCESS, r.qp.qp_uk.ops.send_post(&r.qp.qp_uk, &send, 0xBEEF, false));
    const std::vector<uint64_t> pad = r.Quantum(3);
    EXPECT_EQ(0u, pad[0]);
    EXPECT_EQ(1ull << 63 | uint64_t(DORVIW_SQ_OP_NOP) << 32, pad[3] & 0xFFFFFFFF00000000ull);
    EXPECT_EQ(0x5555u, pad[3] >> 16 & 0xFFFF);
    EXPECT_EQ(0x64u, r.sqIds[4]);
    EXPECT_EQ(0u, r.sqIds[3]);
    const std::vector<uint64_t> element = r.Quantum(4);
    const std::vector<uint64_t> second = r.Quantum(5);
    EXPECT_EQ(0x2000u, element[0]);
    EXPECT_EQ(10u, element[1]);
    EXPECT_EQ(0x3000u, second[0]);
    EXPECT_EQ(20u, second[1]);
    EXPECT_EQ(1ull << 63 | 1ull << 38 | uint64_t(DORVIW_SQ_OP_SEND) << 32 | 0xBEEF, element[3]);
    EXPECT_EQ(6u, r.qp.qp_uk.sq_ring.head);
    // The quantum at the new head does not look valid to the engine.
    EXPECT_EQ(0u, r.Quantum(6)[3] >> 63);
}

TEST(DorviwQpRing, TheFirstElementAfterTheWrapCarriesTheFlippedPolarityAfterAFullRingRefusedIt)
{
    Rings r(4, 1);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(DORVIW_SUCCESS, r.Init());
    EXPECT_EQ(4u, r.qp.qp_uk.sq_ring.size);
    for (uint64_t id = 1; id <= 3; ++id) {
        ASSERT_EQ(DORVIW_SUCCESS, Nop(r.qp, id));
    }
    // The ring is full until the engine's completions move the tail.
    EXPECT_EQ(DORVIW_ERR_QP_TOOMANY_WRS_POSTED, Nop(r.qp, 4));
    r.qp.qp_uk.sq_ring.head = 0;
    r.qp.qp_uk.sq_ring.tail = 3;
    ASSERT_EQ(DORVIW_SUCCESS, Nop(r.qp, 5));
    EXPECT_EQ(0u, r.qp.qp_uk.swqe_polarity);
    EXPECT_EQ(0u, r.Quantum(0)[3] >> 63);
    EXPECT_EQ(5u, r.sqIds[0]);
}

TEST(DorviwQpRing, InlineElementsCarryTheirDataAroundTheHeader)
{
    Rings r;
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(DORVIW_SUCCESS, r.Init());
    uint8_t data[17];
    for (uint8_t i = 0; i < 17; ++i) {
        data[i] = static_cast<uint8_t>(0xA0 + i);
    }
    dorviw_post_send_info send = {};
    send.wr_id = 0x17;
    send.op_type = DORVIW_SQ_OP_SEND;
    send.u.inline_data = {data, 17};
    ASSERT_EQ(DORVIW_SUCCESS, r.qp.qp_uk.ops.inline_send_post(&r.qp.qp_uk, &send, 0x42, false));
    // 64 bytes at quantum 1 (bytes 32..95 of the ring's first line).
    const uint32_t at = 1;
    EXPECT_EQ(0x17u, r.sqIds[at]);
    const std::vector<uint64_t> first = r.Quantum(at);
    const std::vector<uint64_t> second = r.Quantum(at + 1);
    EXPECT_EQ(0xA7A6A5A4A3A2A1A0ull, first[0]);
    EXPECT_EQ(0xAFAEADACABAAA9A8ull, first[1]);
    EXPECT_EQ(0xB0u, second[0] & 0xFF);
    EXPECT_EQ(17u, first[3] >> 48 & 0x7F);
    EXPECT_EQ(1u, first[3] >> 57 & 1);
    EXPECT_EQ(0u, first[3] >> 56 & 1);
    EXPECT_EQ(0x42u, first[3] & 0xFFFFFFFF);
    send.u.inline_data.len = 113;
    EXPECT_EQ(DORVIW_ERR_INVALID_INLINE_LENGTH, r.qp.qp_uk.ops.inline_send_post(&r.qp.qp_uk, &send, 0, false));
}

TEST(DorviwQpRing, AnRdmaWriteTooLongOrWithoutStagTakesNoSlot)
{
    Rings r;
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(DORVIW_SUCCESS, r.Init());
    dorviw_sge frags[2] = {{0x2000, 0x7FC00000u, 0}, {0x3000, 1, 0}};
    dorviw_post_send_info write = {};
    write.u.frags = {frags, 2};
    write.remote_stag = 0x500;
    EXPECT_EQ(DORVIW_ERR_INVALID_LENGTH, r.qp.qp_uk.ops.rdma_write_post(&r.qp.qp_uk, &write, false));
    frags[1].len = 0;
    write.remote_stag = 0;
    EXPECT_EQ(DORVIW_ERR_BAD_STAG, r.qp.qp_uk.ops.rdma_write_post(&r.qp.qp_uk, &write, false));
    write.u.frags.num_sges = 5;
    EXPECT_EQ(DORVIW_ERR_INVALID_FRAG_COUNT, r.qp.qp_uk.ops.rdma_write_post(&r.qp.qp_uk, &write, false));
    EXPECT_EQ(1u, r.qp.qp_uk.sq_ring.head);
    write.u.frags.num_sges = 2;
    write.remote_stag = 0x500;
    ASSERT_EQ(DORVIW_SUCCESS, r.qp.qp_uk.ops.rdma_write_post(&r.qp.qp_uk, &write, false));
}

TEST(DorviwQpRing, TheDoorbellRingsOnlyWhenTheEngineCaughtUp)
{
    Rings r;
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(DORVIW_SUCCESS, r.Init());
    dorviw_qp_uk &uk = r.qp.qp_uk;
    uk.wqe_alloc_reg = static_cast<uint32_t *>(r.doorbell.va);
    ASSERT_EQ(DORVIW_SUCCESS, Nop(r.qp, 1));
    // The engine's tail equals the head: nothing is written, the head is recorded.
    uint64_t tail = uk.sq_ring.head;
    dorviw_put_qwords(r.shadow.va, &tail, 1);
    uk.ops.qp_doorbell(&uk);
    EXPECT_EQ(0u, r.DoorbellWord());
    EXPECT_EQ(2u, uk.initial_ring_head);
    // The engine idle at the previous doorbell's head: the QP id is written.
    ASSERT_EQ(DORVIW_SUCCESS, Nop(r.qp, 2));
    uk.ops.qp_doorbell(&uk);
    EXPECT_EQ(9u, r.DoorbellWord());
    EXPECT_EQ(3u, uk.initial_ring_head);
    // The engine still short of the previous head: it will see the element itself.
    dorviw_put_qwords(r.doorbell.va, std::vector<uint64_t>{0}.data(), 1);
    tail = 1;
    dorviw_put_qwords(r.shadow.va, &tail, 1);
    ASSERT_EQ(DORVIW_SUCCESS, Nop(r.qp, 3));
    uk.ops.qp_doorbell(&uk);
    EXPECT_EQ(0u, r.DoorbellWord());
}

TEST(DorviwQpRing, ConnectionSetupAndFastRegisterElements)
{
    Rings r;
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(DORVIW_SUCCESS, r.Init());
    const dorviw_qp_ops *ops = r.e.dev->iw_priv_qp_ops;
    ops->qp_send_lsmm(&r.qp, reinterpret_cast<void *>(0x4000), 0x30, 0x1234);
    std::vector<uint64_t> q = r.Quantum(0);
    EXPECT_EQ((std::vector<uint64_t>{0x4000, 0x1234ull << 32 | 0x30, 0,
                                     1ull << 63 | 3ull << 58 | uint64_t(DORVIW_SQ_OP_SEND) << 32}),
              q);
    ops->qp_send_lsmm_nostag(&r.qp, reinterpret_cast<void *>(0x4000), 0x30);
    EXPECT_EQ(0x30u, r.Quantum(0)[1]);
    ops->qp_send_rtr(&r.qp, true);
    EXPECT_EQ((std::vector<uint64_t>{0, 0xABCD00000000ull, 0, 1ull << 63 | 1ull << 32 | 0x1234}), r.Quantum(0));
    ops->qp_send_rtr(&r.qp, false);
    EXPECT_EQ((std::vector<uint64_t>{0, 0, 0, 1ull << 63}), r.Quantum(0));
    EXPECT_EQ(1u, r.qp.qp_uk.sq_ring.head);

    dorviw_fast_reg_stag_info fr = {};
    fr.wr_id = 0xF1;
    fr.reg_addr_pa = 0x12345000;
    fr.first_page_offset = 0xABC;
    fr.va = 0x7700;
    fr.fbo = 0x11;
    fr.total_len = 0x1000;
    fr.value47 = 2;
    fr.value45 = 1;
    fr.value16 = 0xBEEF;
    fr.addr_type = 1;
    fr.stag_idx = 0x1234;
    fr.access_rights = 0x1F;
    fr.stag_key = 0x5A;
    fr.flag61 = 1;
    ASSERT_EQ(DORVIW_SUCCESS, ops->mr_fast_register(&r.qp, &fr, false));
    EXPECT_EQ(0xF1u, r.sqIds[1]);
    EXPECT_EQ((std::vector<uint64_t>{0x11, 0x12345ABC, 0xBEEFull << 48 | 0x1000,
                                     1ull << 63 | 1ull << 61 | 1ull << 53 | 0x1Full << 48 | 2ull << 46 | 1ull << 44 |
                                         uint64_t(DORVIW_SQ_OP_FAST_REG) << 32 | 0x1234ull << 8 | 0x5A}),
              r.Quantum(1));
}

} // namespace

namespace {

TEST(DorviwQpRing, AnInlineElementOnAQpWithAPushPageGoesThroughThePushPath)
{
    Rings r;
    ASSERT_TRUE(r.ok);
    // The push page is mapped into the program (a plain copy reaches it).
    std::vector<uint8_t> push(128, 0);
    dorviw_dma_mem pushDoorbell = r.e.Dma(64);
    r.info.qp_uk_init_info.push_wqe = push.data();
    r.info.qp_uk_init_info.push_db = static_cast<uint32_t *>(pushDoorbell.va);
    ASSERT_EQ(DORVIW_SUCCESS, r.Init());
    r.qp.qp_uk.wqe_alloc_reg = static_cast<uint32_t *>(r.doorbell.va);
    uint8_t data[20];
    for (uint8_t i = 0; i < 20; ++i) {
        data[i] = static_cast<uint8_t>(0x40 + i);
    }
    dorviw_post_send_info send = {};
    send.wr_id = 0x99;
    send.remote_stag = 0x777;
    send.remote_addr = 0x5000;
    send.u.inline_data = {data, 20};
    ASSERT_EQ(DORVIW_SUCCESS, r.qp.qp_uk.ops.inline_write_post(&r.qp.qp_uk, &send, true));
    const std::vector<uint64_t> element = r.Quantum(1);
    EXPECT_EQ(0x5000u, element[2]);
    EXPECT_EQ(1u, element[3] >> 56 & 1); // push
    EXPECT_EQ(0x777u, element[3] & 0xFFFFFFFF);
    // max(20, 16) + 16 bytes of the element at 32 x (index mod 4) of the push page.
    std::vector<uint64_t> pushed(8);
    dorviw_qwords_from_bytes(push.data() + 32, pushed.data(), 8);
    EXPECT_EQ(element[0], pushed[0]);
    EXPECT_EQ(element[1], pushed[1]);
    EXPECT_EQ(element[2], pushed[2]);
    EXPECT_EQ(element[3], pushed[3]);
    EXPECT_EQ(0x53525150u, pushed[4]); // data bytes 16..19, then nothing more
    EXPECT_EQ(0u, pushed[5]);
    uint64_t word = 0;
    dorviw_get_qwords(pushDoorbell.va, &word, 1);
    EXPECT_EQ(9u, word); // index 1 / 4 = 0 in bits 31..20, the QP id
    EXPECT_EQ(0u, r.DoorbellWord());
}

TEST(DorviwQpRing, InvalidateBindAndReadElements)
{
    Rings r;
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(DORVIW_SUCCESS, r.Init());
    dorviw_qp_uk &uk = r.qp.qp_uk;
    dorviw_post_send_info info = {};
    info.wr_id = 1;
    info.flag60 = 1;
    info.u.stag = 0xABCDE;
    ASSERT_EQ(DORVIW_SUCCESS, uk.ops.invalidate_post(&uk, &info, false));
    EXPECT_EQ((std::vector<uint64_t>{0, 0xABCDEull << 32, 0, 1ull << 63 | 1ull << 60 | 0x0Aull << 32}), r.Quantum(1));
    info = {};
    info.wr_id = 2;
    info.remote_addr = 0x1111;
    info.u.bind = {0x2222, 0x3333};
    info.q1_high = 0x4444;
    info.bind_kind = 1;
    info.remote_stag = 0x0101; // both flags
    ASSERT_EQ(DORVIW_SUCCESS, uk.ops.bind_window_post(&uk, &info, false));
    EXPECT_EQ((std::vector<uint64_t>{0x1111, 0x4444ull << 32 | 0x2222, 0x3333,
                                     1ull << 63 | 1ull << 53 | 1ull << 51 | 1ull << 50 | 0x08ull << 32}),
              r.Quantum(2));
    info = {};
    info.wr_id = 3;
    info.u.local = {0x6000, 0x40, 0x12};
    info.remote_addr = 0x7000;
    info.remote_stag = 0x3456;
    ASSERT_EQ(DORVIW_SUCCESS, uk.ops.rdma_read_post(&uk, &info, true, false));
    EXPECT_EQ((std::vector<uint64_t>{0x6000, 0x12ull << 32 | 0x40, 0x7000, 1ull << 63 | 0x0Bull << 32 | 0x3456}),
              r.Quantum(3));
    EXPECT_EQ((std::vector<uint64_t>{1, 2, 3}), (std::vector<uint64_t>{r.sqIds[1], r.sqIds[2], r.sqIds[3]}));
}

TEST(DorviwQpRing, APblMappedQpNeedsRingIndexesBelowThePbleCount)
{
    Rings r;
    ASSERT_TRUE(r.ok);
    r.e.objects[DORVIW_HMC_OBJECT_TYPES - 1].cnt = 64;
    r.info.virtual_map = 1;
    r.info.sq_pa = 10;
    r.info.rq_pa = 64;
    EXPECT_EQ(DORVIW_ERR_INVALID_PBLE_INDEX, r.Init());
    EXPECT_EQ(DORVIW_SIG_QP_UK, r.qp.qp_uk.signature); // after the queue layer
    r.info.rq_pa = 63;
    EXPECT_EQ(DORVIW_SUCCESS, r.Init());
    EXPECT_EQ(1u, r.qp.virtual_map);
}

} // namespace
