// Sends, RDMA writes and reads and fast registers between two queue pairs of
// one simulated 40-gigabit adapter joined in loopback: the bytes land where
// the receive element or the registered memory says and nowhere else, and
// the completions the CQ poll decodes are the ones each element asks for;
// an element the engine cannot carry out gets the error completion and
// writes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dorviw_layout.h"
#include "dorviw_loopback_fixture.h"

namespace {

constexpr uint32_t kBuffer = 256;
constexpr uint32_t kStagIndex = 5;
constexpr uint8_t kStagKey = 0x3C;
constexpr uint64_t kRegionVa = 0x10000000;
constexpr uint32_t kRegionLength = 192;
constexpr uint64_t kSendId = 0xA1;
constexpr uint64_t kReceiveId = 0xB1;
constexpr uint64_t kRegisterId = 0xC1;

enum Kind { kSend, kInlineSend, kWrite, kInlineWrite, kRead, kSendNoReceive };

struct Row {
    const char *name;
    Kind kind;
    uint32_t length;        // bytes the element moves
    uint32_t fragments;     // local fragments the bytes are split into (1 or 2)
    uint32_t room;          // receive buffer bytes (send) or region offset (write, read)
    uint32_t stag;          // the STag a write or read names
    uint32_t access;        // rights of the fast-registered region
    bool ok;                // completes without error
};

const uint32_t kGoodStag = kStagIndex << 8 | kStagKey;
const uint32_t kRemote = DORVIW_ACCESS_REMOTE_WRITE | DORVIW_ACCESS_REMOTE_READ;

const Row kRows[] = {
    {"send of one fragment", kSend, 100, 1, 200, 0, 0, true},
    {"send of two fragments", kSend, 150, 2, 150, 0, 0, true},
    {"inline send of 17 bytes", kInlineSend, 17, 1, 64, 0, 0, true},
    {"inline send of 112 bytes", kInlineSend, 112, 1, 112, 0, 0, true},
    {"RDMA write at an offset", kWrite, 64, 1, 40, kGoodStag, kRemote, true},
    {"RDMA write of two fragments to the region's end", kWrite, 96, 2, kRegionLength - 96, kGoodStag, kRemote, true},
    {"inline RDMA write", kInlineWrite, 40, 1, 8, kGoodStag, kRemote, true},
    {"RDMA read", kRead, 48, 1, 16, kGoodStag, kRemote, true},
    {"send larger than the posted receive", kSend, 120, 1, 119, 0, 0, false},
    {"send with no receive posted", kSendNoReceive, 32, 1, 0, 0, 0, false},
    {"RDMA write to an unknown STag", kWrite, 32, 1, 0, (kStagIndex + 1) << 8 | kStagKey, kRemote, false},
    {"RDMA write with the wrong STag key", kWrite, 32, 1, 0, kStagIndex << 8 | (kStagKey ^ 1), kRemote, false},
    {"RDMA write past the region's end", kWrite, 64, 1, kRegionLength - 63, kGoodStag, kRemote, false},
    {"RDMA write to a region without remote write", kWrite, 32, 1, 0, kGoodStag, DORVIW_ACCESS_REMOTE_READ, false},
    {"RDMA read from a region without remote read", kRead, 32, 1, 0, kGoodStag, DORVIW_ACCESS_REMOTE_WRITE, false},
};

// Fast-registers a region of B's memory under kStagIndex from B's own send ring.
void Register(DorviwLoopback &l, const dorviw_dma_mem &region, uint32_t access)
{
    dorviw_fast_reg_stag_info fr = {};
    fr.wr_id = kRegisterId;
    fr.reg_addr_pa = region.pa;
    fr.first_page_offset = static_cast<uint16_t>(region.pa & 0xFFF);
    fr.va = kRegionVa;
    fr.total_len = kRegionLength;
    fr.stag_idx = kStagIndex;
    fr.stag_key = kStagKey;
    fr.access_rights = static_cast<uint16_t>(access);
    ASSERT_EQ(DORVIW_SUCCESS, l.e.dev->iw_priv_qp_ops->mr_fast_register(&l.b.qp, &fr, true));
    dorviw_cq_poll_info done = {};
    ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.b, &done));
    EXPECT_EQ(kRegisterId, done.wr_id);
    EXPECT_EQ(DORVIW_SQ_OP_FAST_REG, done.op_type);
    EXPECT_EQ(DORVIW_COMPL_STATUS_SUCCESS, done.comp_status);
    EXPECT_EQ(&l.b.qp.qp_uk, done.qp_handle);
}

void RunRow(const Row &row)
{
    SCOPED_TRACE(row.name);
    DorviwLoopback l;
    ASSERT_EQ(DORVIW_SUCCESS, l.Status());
    dorviw_qp_uk *a = &l.a.qp.qp_uk;
    const dorviw_dma_mem source = l.Buffer(kBuffer, 0x11);
    const dorviw_dma_mem target = l.Buffer(kBuffer, 0x80);
    const std::vector<uint8_t> sourceBytes = l.Bytes(source, 0, kBuffer);
    const std::vector<uint8_t> targetBefore = l.Bytes(target, 0, kBuffer);
    // Where the bytes must land in the target buffer, and from where they come.
    uint32_t landAt = 0;
    uint32_t takeFrom = 0;
    const bool remote = row.kind == kWrite || row.kind == kInlineWrite || row.kind == kRead;
    if (remote) {
        Register(l, target, row.access);
        landAt = row.room;
    }
    if (row.kind == kSend || row.kind == kInlineSend) {
        dorviw_sge buffer = {target.pa + 16, row.room, 0};
        dorviw_post_rq_info receive = {kReceiveId, &buffer, 1};
        ASSERT_EQ(DORVIW_SUCCESS, l.b.qp.qp_uk.ops.receive_post(&l.b.qp.qp_uk, &receive));
        landAt = 16;
    }
    dorviw_sge frags[2] = {{source.pa + 8, row.fragments == 1 ? row.length : row.length / 2, 0},
                           {source.pa + 8 + kBuffer / 2, row.length - row.length / 2, 0}};
    dorviw_post_send_info send = {};
    send.wr_id = kSendId;
    send.op_type = DORVIW_SQ_OP_SEND;
    send.remote_stag = row.stag;
    send.remote_addr = kRegionVa + row.room;
    dorviw_status posted = DORVIW_ERR_PARAM;
    switch (row.kind) {
    case kSend:
    case kSendNoReceive:
        send.u.frags = {frags, static_cast<uint8_t>(row.fragments)};
        posted = a->ops.send_post(a, &send, 0, true);
        break;
    case kWrite:
        send.u.frags = {frags, static_cast<uint8_t>(row.fragments)};
        posted = a->ops.rdma_write_post(a, &send, true);
        break;
    case kInlineSend:
    case kInlineWrite:
        send.u.inline_data = {sourceBytes.data() + 8, row.length};
        posted = row.kind == kInlineSend ? a->ops.inline_send_post(a, &send, 0, true)
                                         : a->ops.inline_write_post(a, &send, true);
        break;
    case kRead:
        // The read brings region bytes into the source buffer.
        send.u.local = {source.pa + 8, row.length, 0};
        posted = a->ops.rdma_read_post(a, &send, false, true);
        break;
    }
    ASSERT_EQ(DORVIW_SUCCESS, posted);
    takeFrom = 8;

    dorviw_cq_poll_info sent = {};
    ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.a, &sent));
    EXPECT_EQ(kSendId, sent.wr_id);
    EXPECT_EQ(a, sent.qp_handle);
    EXPECT_EQ(DORVIW_LOOPBACK_QP_A, sent.qp_id);
    EXPECT_EQ(row.ok ? DORVIW_COMPL_STATUS_SUCCESS : DORVIW_COMPL_STATUS_ERROR, sent.comp_status);
    EXPECT_EQ(row.ok ? 0u : 1u, sent.error);
    EXPECT_EQ(row.ok ? 0u : 1u, sent.major_err);
    const uint32_t op = row.kind == kWrite || row.kind == kInlineWrite ? DORVIW_SQ_OP_RDMA_WRITE
                        : row.kind == kRead                            ? DORVIW_SQ_OP_RDMA_READ
                                                                       : DORVIW_SQ_OP_SEND;
    EXPECT_EQ(op, sent.op_type);
    dorviw_cq_poll_info more = {};
    EXPECT_EQ(DORVIW_ERR_QUEUE_EMPTY, l.Poll(l.a, &more));

    dorviw_cq_poll_info received = {};
    if (row.kind == kSend || row.kind == kInlineSend) {
        ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.b, &received));
        EXPECT_EQ(kReceiveId, received.wr_id);
        EXPECT_EQ(DORVIW_RECEIVE_OPCODE, received.op_type);
        EXPECT_EQ(&l.b.qp.qp_uk, received.qp_handle);
        EXPECT_EQ(DORVIW_LOOPBACK_QP_B, received.qp_id);
        EXPECT_EQ(row.ok ? row.length : 0u, received.bytes_xfered);
        EXPECT_EQ(row.ok ? DORVIW_COMPL_STATUS_SUCCESS : DORVIW_COMPL_STATUS_ERROR, received.comp_status);
    }
    EXPECT_EQ(DORVIW_ERR_QUEUE_EMPTY, l.Poll(l.b, &received));

    // Byte for byte: the target range holds the source bytes, the rest is untouched.
    std::vector<uint8_t> expected = targetBefore;
    std::vector<uint8_t> expectedSource = sourceBytes;
    if (row.ok && row.kind == kRead) {
        std::memcpy(expectedSource.data() + takeFrom, targetBefore.data() + landAt, row.length);
    } else if (row.ok && row.fragments == 2) {
        std::memcpy(expected.data() + landAt, sourceBytes.data() + takeFrom, row.length / 2);
        std::memcpy(expected.data() + landAt + row.length / 2, sourceBytes.data() + takeFrom + kBuffer / 2,
                    row.length - row.length / 2);
    } else if (row.ok) {
        std::memcpy(expected.data() + landAt, sourceBytes.data() + takeFrom, row.length);
    }
    EXPECT_EQ(expected, l.Bytes(target, 0, kBuffer));
    EXPECT_EQ(expectedSource, l.Bytes(source, 0, kBuffer));
}

TEST(DorviwLoopback, ElementsBetweenTwoQueuePairsLandByteForByteWithTheirCompletions)
{
    for (const Row &row : kRows) {
        RunRow(row);
    }
}

} // namespace

namespace {

dorviw_status SendTo(DorviwLoopback &l, const dorviw_dma_mem &source, uint64_t id, uint32_t length, bool post)
{
    dorviw_sge frag = {source.pa, length, 0};
    dorviw_post_send_info send = {};
    send.wr_id = id;
    send.op_type = DORVIW_SQ_OP_SEND;
    send.u.frags = {&frag, 1};
    dorviw_qp_uk *a = &l.a.qp.qp_uk;
    return a->ops.send_post(a, &send, 0, post);
}

dorviw_status ReceiveInto(DorviwLoopback &l, const dorviw_dma_mem &target, uint64_t id, uint32_t offset,
                          uint32_t length)
{
    dorviw_sge buffer = {target.pa + offset, length, 0};
    dorviw_post_rq_info receive = {id, &buffer, 1};
    return l.b.qp.qp_uk.ops.receive_post(&l.b.qp.qp_uk, &receive);
}

TEST(DorviwLoopback, AFullSendRingRefusesTheElementAndOneDoorbellRunsWhatWasPosted)
{
    DorviwLoopback l(4, 1); // four quanta: three elements at most
    ASSERT_EQ(DORVIW_SUCCESS, l.Status());
    const dorviw_dma_mem source = l.Buffer(64, 0x20);
    const dorviw_dma_mem target = l.Buffer(256, 0x90);
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(DORVIW_SUCCESS, ReceiveInto(l, target, 0xB0 + i, 64 * i, 64));
        ASSERT_EQ(DORVIW_SUCCESS, SendTo(l, source, 0xA0 + i, 16 + i, false));
    }
    EXPECT_EQ(DORVIW_ERR_QP_TOOMANY_WRS_POSTED, SendTo(l, source, 0xAF, 16, false));
    EXPECT_EQ(0u, l.e.engine->workDone);
    l.a.qp.qp_uk.ops.qp_doorbell(&l.a.qp.qp_uk);
    EXPECT_EQ(6u, l.e.engine->workDone);
    for (uint32_t i = 0; i < 3; ++i) {
        dorviw_cq_poll_info done = {};
        ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.a, &done));
        EXPECT_EQ(0xA0u + i, done.wr_id);
        ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.b, &done));
        EXPECT_EQ(0xB0u + i, done.wr_id);
        EXPECT_EQ(16u + i, done.bytes_xfered);
        EXPECT_EQ(l.Bytes(source, 0, 16 + i), l.Bytes(target, 64 * i, 16 + i));
    }
    // The completions moved the tail: the ring takes elements again, and
    // the one after the wrap carries the next pass's valid bit.
    ASSERT_EQ(DORVIW_SUCCESS, ReceiveInto(l, target, 0xB3, 192, 64));
    ASSERT_EQ(DORVIW_SUCCESS, SendTo(l, source, 0xA3, 20, true));
    dorviw_cq_poll_info done = {};
    ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.a, &done));
    EXPECT_EQ(0xA3u, done.wr_id);
    EXPECT_EQ(DORVIW_COMPL_STATUS_SUCCESS, done.comp_status);
    EXPECT_EQ(l.Bytes(source, 0, 20), l.Bytes(target, 192, 20));
}

TEST(DorviwLoopback, AfterAnErrorTheQpRunsNothingMoreAndItsNextElementIsReportedFlushed)
{
    DorviwLoopback l;
    ASSERT_EQ(DORVIW_SUCCESS, l.Status());
    const dorviw_dma_mem source = l.Buffer(64, 0x20);
    const dorviw_dma_mem target = l.Buffer(128, 0x90);
    const std::vector<uint8_t> before = l.Bytes(target, 0, 128);
    ASSERT_EQ(DORVIW_SUCCESS, ReceiveInto(l, target, 0xB0, 0, 8));
    ASSERT_EQ(DORVIW_SUCCESS, ReceiveInto(l, target, 0xB1, 64, 64));
    // The first send does not fit its receive; the second is never carried out.
    ASSERT_EQ(DORVIW_SUCCESS, SendTo(l, source, 0xA0, 9, false));
    ASSERT_EQ(DORVIW_SUCCESS, SendTo(l, source, 0xA1, 9, true));
    EXPECT_EQ(2u, l.e.engine->workDone);
    EXPECT_EQ(2u, l.e.engine->workErrors);
    const uint64_t ids[] = {0xA0, 0xA1};
    for (uint64_t id : ids) {
        dorviw_cq_poll_info done = {};
        ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.a, &done));
        EXPECT_EQ(id, done.wr_id);
        EXPECT_EQ(DORVIW_COMPL_STATUS_ERROR, done.comp_status);
    }
    dorviw_cq_poll_info done = {};
    EXPECT_EQ(DORVIW_ERR_QUEUE_EMPTY, l.Poll(l.a, &done));
    // The receiver's two elements: the first in error, the second flushed.
    for (uint64_t id : {0xB0ull, 0xB1ull}) {
        ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.b, &done));
        EXPECT_EQ(id, done.wr_id);
        EXPECT_EQ(DORVIW_COMPL_STATUS_ERROR, done.comp_status);
        EXPECT_EQ(0u, done.bytes_xfered);
    }
    EXPECT_EQ(before, l.Bytes(target, 0, 128));
}

TEST(DorviwLoopback, TheCqDoorbellArmsTheEnginesCq)
{
    DorviwLoopback l(32, 4);
    ASSERT_EQ(DORVIW_SUCCESS, l.Status());
    ASSERT_EQ(1u, l.e.engine->cqs.count(l.a.cq.cq_id));
    EXPECT_FALSE(l.e.engine->cqs[l.a.cq.cq_id].armed);
    ASSERT_EQ(DORVIW_SUCCESS, l.a.cq.cq_ops.cq_arm(&l.a.cq, 0));
    EXPECT_TRUE(l.e.engine->cqs[l.a.cq.cq_id].armed);
    EXPECT_FALSE(l.e.engine->cqs[l.b.cq.cq_id].armed);
}

TEST(DorviwLoopback, AStalledEngineCompletesNothing)
{
    // With the engine's queue work stalled the doorbell still reaches it, but
    // no element is carried out and no completion comes.
    DorviwLoopback stalled(32, 4, "port0.rdma_qp_stall = yes\n");
    ASSERT_EQ(DORVIW_SUCCESS, stalled.Status()) << stalled.e.adapter.Error();
    const dorviw_dma_mem source = stalled.Buffer(64, 0x20);
    const dorviw_dma_mem target = stalled.Buffer(64, 0x90);
    const std::vector<uint8_t> before = stalled.Bytes(target, 0, 64);
    ASSERT_EQ(DORVIW_SUCCESS, ReceiveInto(stalled, target, 0xB0, 0, 64));
    ASSERT_EQ(DORVIW_SUCCESS, SendTo(stalled, source, 0xA0, 32, true));
    dorviw_cq_poll_info done = {};
    EXPECT_EQ(DORVIW_ERR_QUEUE_EMPTY, stalled.Poll(stalled.a, &done));
    EXPECT_EQ(DORVIW_ERR_QUEUE_EMPTY, stalled.Poll(stalled.b, &done));
    EXPECT_EQ(0u, stalled.e.engine->workDone);
    EXPECT_EQ(before, stalled.Bytes(target, 0, 64));
}

} // namespace

namespace {

TEST(DorviwLoopback, RingsNamedThroughPblesCarryASendAndAnRdmaWrite)
{
    DorviwLoopback l(32, 4, std::string(), true);
    ASSERT_EQ(DORVIW_SUCCESS, l.Status());
    EXPECT_EQ(1u, l.a.qp.virtual_map);
    EXPECT_EQ(l.pble.rows[DORVIW_PBLE_ROW_256].first_fpm_idx, l.a.qp.sq_pa);
    EXPECT_EQ(l.pble.rows[DORVIW_PBLE_ROW_256].first_fpm_idx + 32 + 1, l.b.qp.rq_pa);
    const dorviw_dma_mem source = l.Buffer(128, 0x20);
    const dorviw_dma_mem target = l.Buffer(256, 0x90);
    ASSERT_EQ(DORVIW_SUCCESS, ReceiveInto(l, target, 0xB0, 0, 64));
    ASSERT_EQ(DORVIW_SUCCESS, SendTo(l, source, 0xA0, 50, true));
    dorviw_cq_poll_info done = {};
    ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.a, &done));
    EXPECT_EQ(0xA0u, done.wr_id);
    EXPECT_EQ(DORVIW_COMPL_STATUS_SUCCESS, done.comp_status);
    ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.b, &done));
    EXPECT_EQ(0xB0u, done.wr_id);
    EXPECT_EQ(50u, done.bytes_xfered);
    EXPECT_EQ(l.Bytes(source, 0, 50), l.Bytes(target, 0, 50));
    Register(l, target, DORVIW_ACCESS_REMOTE_WRITE);
    dorviw_sge frag = {source.pa + 60, 32, 0};
    dorviw_post_send_info write = {};
    write.wr_id = 0xA2;
    write.u.frags = {&frag, 1};
    write.remote_stag = kGoodStag;
    write.remote_addr = kRegionVa + 100;
    ASSERT_EQ(DORVIW_SUCCESS, l.a.qp.qp_uk.ops.rdma_write_post(&l.a.qp.qp_uk, &write, true));
    ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.a, &done));
    EXPECT_EQ(0xA2u, done.wr_id);
    EXPECT_EQ(DORVIW_COMPL_STATUS_SUCCESS, done.comp_status);
    EXPECT_EQ(l.Bytes(source, 60, 32), l.Bytes(target, 100, 32));
    // A PBLE that names another page sends the engine there: here nowhere
    // valid, so nothing is carried out at all.
    uint64_t va = 0;
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_pf_hmc_pble_get_va(&l.pble, DORVIW_PBLE_ROW_256, 0, &va));
    const uint64_t nowhere = 0x1000;
    dorviw_put_qwords(reinterpret_cast<void *>(static_cast<uintptr_t>(va)), &nowhere, 1);
    const uint64_t before = l.e.engine->workDone;
    ASSERT_EQ(DORVIW_SUCCESS, ReceiveInto(l, target, 0xB1, 64, 64));
    ASSERT_EQ(DORVIW_SUCCESS, SendTo(l, source, 0xA1, 20, true));
    EXPECT_EQ(before, l.e.engine->workDone);
    EXPECT_EQ(DORVIW_ERR_QUEUE_EMPTY, l.Poll(l.a, &done));
}

} // namespace

namespace {

TEST(DorviwLoopback, AnInvalidatedStagTakesNoMoreWrites)
{
    DorviwLoopback l;
    ASSERT_EQ(DORVIW_SUCCESS, l.Status());
    const dorviw_dma_mem source = l.Buffer(64, 0x20);
    const dorviw_dma_mem target = l.Buffer(kBuffer, 0x90);
    Register(l, target, DORVIW_ACCESS_REMOTE_WRITE);
    dorviw_post_send_info invalidate = {};
    invalidate.wr_id = 0xC2;
    invalidate.u.stag = kGoodStag;
    ASSERT_EQ(DORVIW_SUCCESS, l.b.qp.qp_uk.ops.invalidate_post(&l.b.qp.qp_uk, &invalidate, true));
    dorviw_cq_poll_info done = {};
    ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.b, &done));
    EXPECT_EQ(0xC2u, done.wr_id);
    EXPECT_EQ(DORVIW_SQ_OP_INVALIDATE, done.op_type);
    EXPECT_EQ(DORVIW_COMPL_STATUS_SUCCESS, done.comp_status);
    const std::vector<uint8_t> before = l.Bytes(target, 0, kBuffer);
    dorviw_sge frag = {source.pa, 16, 0};
    dorviw_post_send_info write = {};
    write.wr_id = 0xA5;
    write.u.frags = {&frag, 1};
    write.remote_stag = kGoodStag;
    write.remote_addr = kRegionVa;
    ASSERT_EQ(DORVIW_SUCCESS, l.a.qp.qp_uk.ops.rdma_write_post(&l.a.qp.qp_uk, &write, true));
    ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.a, &done));
    EXPECT_EQ(0xA5u, done.wr_id);
    EXPECT_EQ(DORVIW_COMPL_STATUS_ERROR, done.comp_status);
    EXPECT_EQ(before, l.Bytes(target, 0, kBuffer));
}

} // namespace

namespace {

TEST(DorviwLoopback, APeerInErrorTakesNoSend)
{
    DorviwLoopback l;
    ASSERT_EQ(DORVIW_SUCCESS, l.Status());
    const dorviw_dma_mem source = l.Buffer(64, 0x20);
    const dorviw_dma_mem target = l.Buffer(64, 0x90);
    const std::vector<uint8_t> before = l.Bytes(target, 0, 64);
    // B's own RDMA write to an unknown STag puts B in error.
    dorviw_sge frag = {source.pa, 8, 0};
    dorviw_post_send_info write = {};
    write.wr_id = 0xB9;
    write.u.frags = {&frag, 1};
    write.remote_stag = kGoodStag;
    ASSERT_EQ(DORVIW_SUCCESS, l.b.qp.qp_uk.ops.rdma_write_post(&l.b.qp.qp_uk, &write, true));
    dorviw_cq_poll_info done = {};
    ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.b, &done));
    EXPECT_EQ(DORVIW_COMPL_STATUS_ERROR, done.comp_status);
    ASSERT_EQ(DORVIW_SUCCESS, ReceiveInto(l, target, 0xB0, 0, 64));
    ASSERT_EQ(DORVIW_SUCCESS, SendTo(l, source, 0xA0, 32, true));
    ASSERT_EQ(DORVIW_SUCCESS, l.Poll(l.a, &done));
    EXPECT_EQ(0xA0u, done.wr_id);
    EXPECT_EQ(DORVIW_COMPL_STATUS_ERROR, done.comp_status);
    EXPECT_EQ(before, l.Bytes(target, 0, 64));
}

} // namespace
