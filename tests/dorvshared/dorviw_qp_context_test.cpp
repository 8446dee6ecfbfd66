// The QP host context: the 31 words written for QPs of each kind, receive
// size and validity of the set-context records equal the context layout
// (bit positions written out here, not taken from the layout header), words
// that are not written keep what the block held, and the default records
// give the values the 40-gigabit loopback QP carries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dorviw_engine_fixture.h"
#include "dorviw_layout.h"
#include "dorviw_qp.h"

namespace {

constexpr uint64_t kFill = 0xA5A5A5A5A5A5A5A5ull;

struct Row {
    const char *name;
    uint8_t kind;
    uint8_t fragments;
    uint8_t flags[4];
    bool conn;
    bool rdma;
    uint32_t firstCq;
    uint32_t secondCq;
};

const Row kRows[] = {
    {"kind 1, no records", 1, 4, {0, 0, 0, 0}, false, false, 1, 2},
    {"kind 2, connection record", 2, 2, {1, 0, 1, 0}, true, false, 7, 8},
    {"kind 3, RDMA record", 3, 1, {0, 1, 0, 1}, false, true, 0x1FFFF, 0x20003},
    {"kind 0 (becomes 1), both records", 0, 7, {1, 1, 1, 1}, true, true, 0x12345, 9},
};

// Writes the context of a QP the row describes over a filled block.
std::vector<uint64_t> Written(DorviwEngine &e, const Row &row, dorviw_conn_ctx_info &conn, dorviw_rdma_ctx_info &rdma,
                              dorviw_sc_qp &qp)
{
    dorviw_sc_pd pd = {};
    EXPECT_EQ(DORVIW_SUCCESS, iwarp_pd_init(e.dev.get(), &pd, 1));
    std::vector<uint64_t> sqIds(128), rqIds(32);
    dorviw_qp_init_info info = {};
    info.qp_uk_init_info.qp_id = 6;
    info.qp_uk_init_info.sq_size = 32;
    info.qp_uk_init_info.rq_size = 32;
    info.qp_uk_init_info.max_sq_frag_cnt = row.fragments;
    info.qp_uk_init_info.max_rq_frag_cnt = row.fragments;
    info.qp_uk_init_info.sq_wrid_array = sqIds.data();
    info.qp_uk_init_info.rq_wrid_array = rqIds.data();
    info.pd = &pd;
    info.sq_pa = 0x1111222233334444ull;
    info.rq_pa = 0x5555666677778888ull;
    info.q2_pa = 0x99990000AAAA0000ull;
    info.context_value_a = 0x3A;
    info.context_value_b = 0xC5;
    info.type = row.kind;
    std::memcpy(info.context_flags, row.flags, 4);
    EXPECT_EQ(DORVIW_SUCCESS, dorviw_sc_qp_init(&qp, &info));
    dorviw_dma_mem block = e.Dma(DORVIW_QPC_SIZE);
    std::vector<uint64_t> fill(DORVIW_QPC_QWORDS, kFill);
    dorviw_put_qwords(block.va, fill.data(), DORVIW_QPC_QWORDS);
    dorviw_qp_host_ctx_info ctx = {};
    ctx.context_value = 0x0123456789ABCDEFull;
    ctx.conn_info = &conn;
    ctx.rdma_info = &rdma;
    ctx.first_cq_id = row.firstCq;
    ctx.second_cq_id = row.secondCq;
    ctx.value10 = 0x2F5;
    ctx.bit47 = 1;
    ctx.conn_info_valid = row.conn ? 1 : 0;
    ctx.rdma_info_valid = row.rdma ? 1 : 0;
    EXPECT_EQ(DORVIW_SUCCESS, e.dev->iw_priv_qp_ops->qp_write_context(&qp, static_cast<uint8_t *>(block.va), &ctx));
    std::vector<uint64_t> words(DORVIW_QPC_QWORDS);
    dorviw_get_qwords(block.va, words.data(), DORVIW_QPC_QWORDS);
    return words;
}

// Connection and RDMA records with a distinct value in every field.
void Distinct(dorviw_conn_ctx_info &c, dorviw_rdma_ctx_info &r)
{
    c = {};
    c.c1 = 1, c.c2 = 0, c.c3 = 1, c.c4 = 1, c.c5 = 2, c.c6 = 1, c.c7 = 1, c.c8 = 0x5D, c.c9 = 0x6B, c.c10 = 1;
    c.c11 = 0xE1, c.c12 = 0x1234, c.c13 = 0xFEDC, c.c14 = 0x14141414, c.c15 = 0x15151515, c.c16 = 0x16161616;
    c.c17 = 0x17171717, c.c18 = 0x2ABC, c.c19 = 0x1919, c.c20 = 0xA20, c.c21 = 0xB2121, c.c22 = 1, c.c23 = 1;
    c.c24 = 0xC, c.c25 = 0x5;
    for (uint32_t i = 0; i < 14; ++i) {
        c.pairs[i] = 0x26000000u + i;
    }
    c.c40 = 0x40404040, c.c41 = 0x29, c.c42 = 0x42424242, c.c43 = 0x43434343, c.c44 = 0x44444444;
    c.c45 = 0x45454545, c.c46 = 1, c.c47 = 1;
    r = {};
    r.r1 = 0x1A1, r.r2 = 0x1B2, r.r3 = 0x5A5A, r.r4 = 2, r.r5 = 1, r.r6 = 0x66, r.r7 = 3, r.r8 = 1, r.r9 = 1;
    r.r10 = 1, r.r11 = 1, r.r12 = 1, r.r13 = 1, r.r14 = 1, r.r15 = 1, r.r16 = 1, r.r17 = 1, r.r18 = 1, r.r19 = 0x9F;
}

std::vector<uint64_t> Expected(const Row &row, const dorviw_conn_ctx_info &c, const dorviw_rdma_ctx_info &r,
                               const dorviw_sc_qp &qp)
{
    std::vector<uint64_t> w(DORVIW_QPC_QWORDS, kFill);
    const uint64_t shift = row.fragments <= 1 ? 0 : (row.fragments <= 3 ? 1 : 2);
    const uint64_t rqElements32 = (1ull << shift) * 32;     // receive ring in 32-byte units
    const uint64_t sqQuanta = 32ull << shift;
    auto log2 = [](uint64_t v) { uint64_t l = 0; while ((v >> (l + 1)) != 0) ++l; return l; };
    uint64_t w0 = uint64_t(row.flags[2]) << 28 | uint64_t(row.flags[3]) << 29 | uint64_t(row.flags[1]) << 30 |
                  uint64_t(row.flags[0]) << 31 | shift << 8 | 0x2F5ull << 32 | 1ull << 47;
    uint64_t w3 = (log2(rqElements32) - 2) << 8 | (log2(sqQuanta) - 2) << 12;
    uint64_t w7 = 0;
    w[1] = 0x1111222233334444ull;
    w[2] = 0x5555666677778888ull;
    w[17] = uint64_t(row.firstCq & 0x1FFFF) | uint64_t(row.secondCq & 0x1FFFF) << 32;
    w[21] = 0x0123456789ABCDEFull;
    w[22] = 0x3Aull | 0xC5ull << 8 | uint64_t(qp.qs_handle & 0x3FF) << 16 |
            uint64_t(qp.exception_lan_queue & 0xFFF) << 32;
    if (row.rdma) {
        w0 |= uint64_t(r.r4) | uint64_t(r.r5) << 62;
        w7 |= uint64_t(r.r3 & 0x7FFF) << 48;
        w[18] = 0x99990000AAAA0000ull;
        w[19] = r.r19;
        w[20] = uint64_t(r.r6 & 0x7F) | uint64_t(r.r7 & 3) << 16 | uint64_t(r.r8) << 20 | uint64_t(r.r9) << 21 |
                uint64_t(r.r10) << 22 | uint64_t(r.r12) << 23 | uint64_t(r.r13) << 24 | uint64_t(r.r14) << 25 |
                uint64_t(r.r16 & 1) << 28 | uint64_t(r.r11) << 29 | uint64_t(r.r17) << 30 | uint64_t(r.r18) << 31 |
                uint64_t(r.r1 & 0x1FF) << 33 | uint64_t(r.r2 & 0x1FF) << 48;
    }
    if (row.conn) {
        w0 |= uint64_t(c.c1) << 3 | uint64_t(c.c2) << 4 | uint64_t(c.c3) << 5 | uint64_t(c.c4) << 7 |
              uint64_t(c.c5 & 3) << 12 | uint64_t(c.c6) << 15 | uint64_t(c.c7) << 16;
        w3 |= uint64_t(c.c8) | uint64_t(c.c9 & 0x7F) << 16 | uint64_t(c.c10) << 23 | uint64_t(c.c11) << 24 |
              uint64_t(c.c12) << 32 | uint64_t(c.c13) << 48;
        w[4] = uint64_t(c.c16) << 32 | c.c17;
        w[5] = uint64_t(c.c14) << 32 | c.c15;
        w[6] = uint64_t(c.c18 & 0x3FFF) << 16 | uint64_t(c.c19) << 32 | uint64_t(c.c20 & 0xFFF) << 48;
        w7 |= uint64_t(c.c21 & 0xFFFFF) | uint64_t(c.c22) << 20 | uint64_t(c.c46) << 22 | uint64_t(c.c47) << 23 |
              uint64_t(c.c23) << 28 | uint64_t(c.c25 & 0xF) << 32 | uint64_t(c.c24 & 0xF) << 40;
        for (uint32_t i = 0; i < 7; ++i) {
            w[9 + i] = uint64_t(c.pairs[2 * i + 1]) << 32 | c.pairs[2 * i];
        }
        w[16] = c.c40 | uint64_t(c.c41 & 0x3F) << 48;
        w[23] = uint64_t(c.c44) << 32 | c.c45;
        w[24] = uint64_t(c.c42) << 32 | c.c43;
    }
    w[0] = w0;
    w[3] = w3;
    w[7] = w7;
    return w;
}

TEST(DorviwQpContext, TheThirtyOneWordsOfEachQpEqualTheLayout)
{
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        DorviwEngine e;
        ASSERT_TRUE(e.adapter.Ok()) << e.adapter.Error();
        ASSERT_EQ(DORVIW_SUCCESS, e.Init());
        dorviw_conn_ctx_info conn;
        dorviw_rdma_ctx_info rdma;
        Distinct(conn, rdma);
        dorviw_sc_qp qp = {};
        const std::vector<uint64_t> written = Written(e, row, conn, rdma, qp);
        EXPECT_EQ(row.kind == 0 ? 1u : row.kind, qp.qp_type);
        const std::vector<uint64_t> expected = Expected(row, conn, rdma, qp);
        for (uint32_t i = 0; i < DORVIW_QPC_QWORDS; ++i) {
            EXPECT_EQ(expected[i], written[i]) << "word " << i;
        }
    }
}

TEST(DorviwQpContext, TheDefaultRecordsGiveTheLoopbackQpsValues)
{
    DorviwEngine e;
    ASSERT_TRUE(e.adapter.Ok()) << e.adapter.Error();
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    dorviw_conn_ctx_info conn;
    dorviw_rdma_ctx_info rdma;
    std::memset(&conn, 0xEE, sizeof conn);
    std::memset(&rdma, 0xEE, sizeof rdma);
    _KepDorvSetDefaultConnectionValues(&conn);
    _KepDorvSetDefaultRdmaValues(&rdma);
    _KepDorvSetDefaultConnectionValues(nullptr);
    _KepDorvSetDefaultRdmaValues(nullptr);
    const Row row = {"defaults", 1, 4, {0, 0, 0, 0}, true, true, 1, 2};
    dorviw_sc_qp qp = {};
    const std::vector<uint64_t> w = Written(e, row, conn, rdma, qp);
    EXPECT_EQ(5u, qp.hw_sq_size);
    EXPECT_EQ(5u, qp.hw_rq_size);
    EXPECT_EQ(1ull << 3 | 1ull << 4 | 1ull << 15 | 2ull << 8 | 0x2F5ull << 32 | 1ull << 47, w[0]);
    EXPECT_EQ(0xFFull | 5ull << 8 | 5ull << 12, w[3]);
    EXPECT_EQ(1482ull << 16, w[6]);
    EXPECT_EQ(1482ull << 32, w[10]);
    EXPECT_EQ(1482ull << 32, w[11]);
    EXPECT_EQ(50ull << 32, w[13]);
    EXPECT_EQ(1482ull << 32, w[14]);
    EXPECT_EQ(50ull << 48 | 1482, w[16]);
    EXPECT_EQ(4ull | 1ull << 16 | 0x3Full << 20 | 1ull << 28 | 1ull << 29 | 1ull << 31, w[20]);
    for (uint32_t word : {4u, 5u, 9u, 12u, 15u, 19u, 23u, 24u}) {
        EXPECT_EQ(0u, w[word]) << "word " << word;
    }
    for (uint32_t word : {8u, 25u, 26u, 27u, 28u, 29u, 30u}) {
        EXPECT_EQ(kFill, w[word]) << "word " << word;
    }
}

} // namespace
