// The RDMA engine's FPM values, event queues and statistics on a simulated
// 40-gigabit adapter: the query and commit answered from the engine's
// object table, the sizing loop for several SD limits, a refused commit,
// CEQ and AEQ entries the engine posts, and the counters it keeps.
#include <gtest/gtest.h>

#include "debug_capture.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_eq.h"
#include "dorviw_engine_fixture.h"
#include "dorviw_hmc.h"
#include "dorviw_layout.h"
#include "kepdebugcategories.h"
#include "sim_device.h"

namespace {

// The order matters: the CCQ's create is itself an element on the CQP's ring, so the CQP must run
// first. With ceqValid the CCQ is tied to a CEQ and can post events there. A failed ASSERT returns
// from this helper alone; the calling test goes on.
void BringUp(DorviwEngine &e, bool ceqValid = false)
{
    ASSERT_TRUE(e.adapter.Ok()) << e.adapter.Error();
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCcq(ceqValid));
}

TEST(DorviwHmc, SizesCommitsAndReadsBackTheCountsTheEngineGranted)
{
    DorviwEngine e;
    BringUp(e);
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_config_fpm_values(e.dev.get(), 128));
    EXPECT_EQ(1u, dorviw_last_sizing_passes());
    const SimFw40RdmaFunction &granted = e.engine->functions.at(0);
    EXPECT_TRUE(granted.committed);
    // Counts by object type for 128 queue pairs. Sizing took a single pass, so these are the
    // counts before any reduction for lack of SDs.
    const uint32_t expected[DORVIW_HMC_OBJECT_TYPES] = {128, 256, 0,   512, 4096, 1, 512, 256,
                                                        32,  4096, 256, 8,   0,    0, 0x80000};
    for (uint32_t type = 0; type < DORVIW_HMC_OBJECT_TYPES; ++type) {
        // One type has no qword in the commit buffer: the engine never hears of its count and
        // holds 0, while the host's own record keeps the sized value.
        const uint32_t sent = type == DORVIW_HMC_TYPE_NO_QWORD ? 0 : expected[type];
        EXPECT_EQ(sent, granted.counts[type]) << type;
        EXPECT_EQ(expected[type], e.objects[type].cnt) << type;
        EXPECT_EQ(granted.bases[type], e.objects[type].base) << type;
    }
    EXPECT_EQ(512u, e.objects[0].size);
    EXPECT_EQ(8192u, e.objects[5].size);
    EXPECT_EQ(4u, e.objects[8].size);
    EXPECT_EQ(8u, e.objects[14].size);
    EXPECT_EQ(1u, e.hmc->first_sd_index);
    EXPECT_EQ(2048u, e.dev->hmc_fpm_misc.max_sd_cnt);
    EXPECT_EQ(DORVIW_SIG_HMC, e.hmc->signature);
    // The 0x80000 objects of type 14 at 8 bytes take 4 MiB, two SDs of 2 MiB. The other types
    // together add less than one SD more, which rounds up to 3.
    EXPECT_EQ(3u, e.hmc->sd_cnt);
    EXPECT_NE(nullptr, e.hmc->sd_entry);
}

TEST(DorviwHmc, TheSizingLoopEndsWithinItsBoundForEverySdLimit)
{
    // Fewer SDs cost more passes and leave fewer objects of type 14. The rows fit a step of 128000
    // a pass: 524288 - 128000 = 396288 after pass 2, and two steps more give 140288 after pass 4.
    // By the bound the next test checks, bytes / 2 MiB + 11, the full 4 MiB needs 13 SDs, 396288
    // objects need 12 and 140288 need 11. A limit of 10 cannot be met even with no type 14 objects
    // left.
    const struct {
        uint32_t maxSds;
        dorviw_status status;
        uint32_t passes;
        uint32_t pbles;
    } rows[] = {{2048, DORVIW_SUCCESS, 1, 0x80000}, {13, DORVIW_SUCCESS, 1, 0x80000}, {12, DORVIW_SUCCESS, 2, 396288},
                {11, DORVIW_SUCCESS, 4, 140288},    {10, DORVIW_ERR_INVALID_SIZE, 5, 0}, {0, DORVIW_ERR_INVALID_SIZE, 5, 0}};
    for (const auto &row : rows) {
        DorviwEngine e;
        BringUp(e);
        // The limit has to be in place before the sizing call, which queries the engine for it.
        e.engine->maxSds = row.maxSds;
        EXPECT_EQ(row.status, dorviw_config_fpm_values(e.dev.get(), 128)) << row.maxSds;
        EXPECT_EQ(row.passes, dorviw_last_sizing_passes()) << row.maxSds;
        if (row.status == DORVIW_SUCCESS) {
            EXPECT_EQ(row.pbles, e.engine->functions.at(0).counts[14]) << row.maxSds;
        } else {
            // Nothing was committed and nothing allocated.
            EXPECT_FALSE(e.engine->functions.at(0).committed);
            EXPECT_EQ(nullptr, e.hmc->sd_table_mem.va);
        }
    }
}

TEST(DorviwHmc, TheSizingLoopEndsForEveryObjectTableItIsGiven)
{
    constexpr uint64_t kSdBytes = 0x200000;
    // The rows vary the engine's own table rather than the request. With 4096 entries, as in the
    // first test, type 9 at 1 << 12 bytes takes 16 MiB, or 8 SDs; 8 + 11 = 19, which is why a
    // limit of 19 can still be met and 15 cannot. A maximum of 0 queue pairs is accepted and
    // yields a count of 0.
    const struct {
        uint32_t qpMax;     // type 0's maximum count
        uint32_t log2Type9; // type 9's object size
        uint32_t maxSds;
        bool fits;
    } rows[] = {{64, 6, 2048, true},  {16384, 12, 40, true}, {16384, 12, 19, true},
                {16384, 12, 15, false}, {1, 6, 12, true},     {0, 6, 2048, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.maxSds);
        DorviwEngine e;
        BringUp(e);
        e.engine->types[0].maxCount = row.qpMax;
        e.engine->types[9].log2Size = row.log2Type9;
        e.engine->maxSds = row.maxSds;
        const dorviw_status status = dorviw_config_fpm_values(e.dev.get(), 128);
        // The sizing loop must end by itself on a table that cannot fit, so the pass count is
        // checked before the status is looked at.
        EXPECT_LT(dorviw_last_sizing_passes(), 10u);
        if (!row.fits) {
            EXPECT_EQ(DORVIW_ERR_INVALID_SIZE, status);
            EXPECT_FALSE(e.engine->functions.at(0).committed);
            continue;
        }
        ASSERT_EQ(DORVIW_SUCCESS, status);
        uint64_t bytes = 0;
        for (uint32_t type = 0; type < DORVIW_HMC_OBJECT_TYPES; ++type) {
            bytes += static_cast<uint64_t>(e.objects[type].cnt) * e.objects[type].size;
            EXPECT_EQ(type == DORVIW_HMC_TYPE_NO_QWORD ? 0 : e.objects[type].cnt,
                      e.engine->functions.at(0).counts[type]);
        }
        // The division rounds down, so a part of an SD is not counted here: 3.5 MiB of objects
        // gives 1 + 11 = 12.
        EXPECT_LE(bytes / kSdBytes + 11, row.maxSds);
        // The count granted is the smaller of the 128 asked for and the engine's maximum.
        EXPECT_EQ(row.qpMax < 128 ? row.qpMax : 128, e.objects[0].cnt);
    }
}

TEST(DorviwHmc, ARefusedCommitReachesTheCallerAndLeavesNothingAllocated)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    // The fault is read by the simulated adapter and hits only the commit; the bring-up before it
    // still succeeds.
    DorviwEngine e("port0.rdma_commit_fail = yes\n");
    BringUp(e);
    EXPECT_EQ(DORVIW_ERR_CQP_COMPL_ERROR, dorviw_config_fpm_values(e.dev.get(), 128));
    // The SD table is allocated only after a commit that succeeded, so there is nothing for the
    // caller to undo.
    EXPECT_EQ(nullptr, e.hmc->sd_table_mem.va);
    EXPECT_FALSE(e.engine->functions.at(0).committed);
    EXPECT_NE(std::string::npos, capture.Text().find("configure_iw_fpm returned error_cde[x80040021]\n"));
}

TEST(DorviwHmc, ACommitBeforeAQueryIsOutOfOrder)
{
    DorviwEngine e;
    BringUp(e);
    // Sizing normally leaves this signature behind. It is set by hand because the query is
    // skipped, so that the refusal comes from the engine and not from the host's side.
    e.hmc->signature = DORVIW_SIG_HMC;
    EXPECT_EQ(DORVIW_ERR_CQP_COMPL_ERROR, configure_iw_fpm(e.dev.get(), 0));
    // The engine reports the major code in the upper 16 bits and the refused opcode in the lower
    // ones.
    EXPECT_EQ(SIM_FW40_RDMA_MAJOR_STATE << 16 | DORVIW_OP_COMMIT_FPM_VALUES, e.adapter.Register(0x8880));
}

TEST(DorviwHmc, RefusesFunctionsItCannotInitialize)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    DorviwEngine e;
    BringUp(e);
    // Ids 12 and 48 fail the range check. Id 47 passes it and fails one step later, because no VF
    // device is registered for it, hence the other status and the message.
    EXPECT_EQ(DORVIW_ERR_INVALID_HMC_FCN, dorviw_sc_init_iw_hmc(e.dev.get(), 12));
    EXPECT_EQ(DORVIW_ERR_BAD_PTR, dorviw_sc_init_iw_hmc(e.dev.get(), 47));
    EXPECT_NE(std::string::npos, capture.Text().find("dorviw_sc_init_iw_hmc: incorrect vf_dev\n"));
    EXPECT_EQ(DORVIW_ERR_INVALID_HMC_FCN, dorviw_sc_init_iw_hmc(e.dev.get(), 48));
}

TEST(DorviwHmc, ACommitCountOfZeroKeepsTheCountAndSetsTheBase)
{
    uint64_t q[DORVIW_FPM_QWORDS] = {};
    // The upper half of a qword is the base in units of 512 bytes, the lower half the count. Type
    // 3 gets base 0x10 * 512 = 0x2000 and a count of 0, which must not overwrite the 9 set below;
    // type 4 gets base 0x4000 and count 77.
    q[3] = 0x10ull << 32 | 0;
    q[4] = 0x20ull << 32 | 77;
    uint8_t bytes[DORVIW_FPM_BUFFER_SIZE] = {};
    dorviw_bytes_from_qwords(q, bytes, DORVIW_FPM_QWORDS);
    dorviw_hmc_obj_info objects[DORVIW_HMC_OBJECT_TYPES] = {};
    objects[3].cnt = 9;
    ASSERT_EQ(DORVIW_SUCCESS, fpm_commit_parse(bytes, objects));
    EXPECT_EQ(9u, objects[3].cnt);
    EXPECT_EQ(0x10u * 512, objects[3].base);
    EXPECT_EQ(77u, objects[4].cnt);
    EXPECT_EQ(0x20u * 512, objects[4].base);
}

TEST(DorviwEventQueues, AnArmedCcqPostsOneCompletionEventOnItsCeq)
{
    DorviwEngine e;
    // Without the CEQ flag the CCQ would have no event queue to post to.
    BringUp(e, true);
    dorviw_dma_mem ring = e.Dma(16 * DORVIW_CEQE_SIZE);
    dorviw_sc_ceq ceq = {};
    dorviw_ceq_init_info info = {ring.pa, e.dev.get(), ring.va, 0, 0, 16, 0, 0, 0, 0, 0};
    ASSERT_EQ(DORVIW_SUCCESS, e.dev->ceq_ops->ceq_setup(&ceq, &info));
    EXPECT_EQ(&ceq, e.dev->ceq[0]);
    ASSERT_EQ(DORVIW_SUCCESS, e.dev->ceq_ops->ceq0_start_and_wait(&ceq, 0));
    // Not armed: the completion posts no event.
    ASSERT_EQ(DORVIW_SUCCESS, cqp_no_op(&e.cqp, 0, true));
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_poll_for_cqp_op_done(&e.cqp, DORVIW_OP_NOP, nullptr));
    EXPECT_EQ(nullptr, ceq_next_cq(e.dev.get(), &ceq));
    ASSERT_EQ(DORVIW_SUCCESS, ccq_rearm(&e.ccq));
    EXPECT_EQ(std::vector<uint32_t>{0}, e.engine->rearms);
    // Arming writes a flag at bit 14 and a sequence number from bit 16 up into the shadow area,
    // then tells the engine, which noted queue 0 in rearms.
    EXPECT_EQ(1ull << 14 | 1ull << 16, e.Qword(e.shadow.va, DORVIW_CQ_SHADOW_ARM_QWORD));
    ASSERT_EQ(DORVIW_SUCCESS, cqp_no_op(&e.cqp, 0, true));
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_poll_for_cqp_op_done(&e.cqp, DORVIW_OP_NOP, nullptr));
    // Taking the entry gives back the CCQ's own record and also acknowledges the event to the
    // engine, seen in afterEvents. One arm is good for one event, so the next call finds nothing.
    EXPECT_EQ(&e.ccq, ceq_next_cq(e.dev.get(), &ceq));
    EXPECT_EQ(std::vector<uint32_t>{0}, e.engine->afterEvents);
    EXPECT_EQ(nullptr, ceq_next_cq(e.dev.get(), &ceq));
    // The second arm counts the sequence on.
    ASSERT_EQ(DORVIW_SUCCESS, ccq_rearm(&e.ccq));
    EXPECT_EQ(1ull << 14 | 2ull << 16, e.Qword(e.shadow.va, DORVIW_CQ_SHADOW_ARM_QWORD));
    // Set-up limits.
    dorviw_sc_ceq bad = {};
    info.elem_cnt = 0;
    EXPECT_EQ(DORVIW_ERR_INVALID_SIZE, ceq_setup(&bad, &info));
    // The count is made valid again so that the id alone is at fault.
    info.elem_cnt = 8;
    info.ceq_id = 256;
    EXPECT_EQ(DORVIW_ERR_INVALID_CEQ_ID, ceq_setup(&bad, &info));
}

TEST(DorviwEventQueues, AFlushWithAnEventPostsItOnTheAeq)
{
    DorviwEngine e;
    BringUp(e);
    dorviw_dma_mem ring = e.Dma(4 * DORVIW_AEQE_SIZE);
    dorviw_sc_aeq aeq = {};
    dorviw_aeq_init_info info = {ring.pa, e.dev.get(), ring.va, 0, 4, 0, 0, 0};
    ASSERT_EQ(DORVIW_SUCCESS, aeq_setup(e.dev.get(), &aeq, &info));
    ASSERT_EQ(DORVIW_SUCCESS, aeq_start(&aeq, 0, true));
    // The start only posts the create element; the queue counts as running once this wait returns.
    ASSERT_EQ(DORVIW_SUCCESS, aeq_wait_started(e.dev.get()));
    dorviw_sc_qp qp = {};
    qp.dev = e.dev.get();
    qp.qp_id = 5;
    // These values have to come back in the event: the context address as compl_ctx, the id as
    // qp_cq_id, and the state 3 given to the create as iwarp_state.
    qp.hw_host_ctx_pa = 0xABC000;
    dorviw_qp_create_info create = {3, 0, 0, 0, 0, 0};
    ASSERT_EQ(DORVIW_SUCCESS, qp_start(&qp, &create, 0, true));
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_poll_for_cqp_op_done(&e.cqp, DORVIW_OP_QP_CREATE, nullptr));
    dorviw_qp_flush_info flush = {};
    flush.sq = 1;
    // Without this flag the flush would complete on the CQP and leave the AEQ empty.
    flush.generate_ae = 1;
    flush.ae_code = 0x0503;
    ASSERT_EQ(DORVIW_SUCCESS, qp_flush_queues(&qp, &flush, 0, true));
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_poll_for_cqp_op_done(&e.cqp, DORVIW_OP_FLUSH_WQES, nullptr));
    dorviw_aeqe_info event = {};
    ASSERT_EQ(DORVIW_SUCCESS, aeq_next_event(&aeq, &event));
    EXPECT_EQ(1u, event.qp);
    EXPECT_EQ(0u, event.cq);
    EXPECT_EQ(5u, event.qp_cq_id);
    EXPECT_EQ(0x0503u, event.ae_id);
    EXPECT_EQ(3u, event.iwarp_state);
    EXPECT_EQ(0xABC000u, event.compl_ctx);
    EXPECT_EQ(DORVIW_ERR_QUEUE_EMPTY, aeq_next_event(&aeq, &event));
    // An entry of source kind 4 decodes with context 0 and every flag clear.
    uint64_t entry[2] = {0x1234, 0};
    dorviw_set(entry, DORVIW_AEQE_SOURCE, 4);
    dorviw_set(entry, DORVIW_AEQE_QPCQ_ID, 9);
    // An entry counts as new only when its valid bit equals the polarity the queue expects at its
    // tail, so both are taken from the queue.
    dorviw_set(entry, DORVIW_AEQE_VALID, aeq.polarity);
    dorviw_put_qwords(static_cast<uint8_t *>(ring.va) + aeq.tail * DORVIW_AEQE_SIZE, entry, 2);
    ASSERT_EQ(DORVIW_SUCCESS, aeq_next_event(&aeq, &event));
    EXPECT_EQ(0u, event.compl_ctx);
    EXPECT_EQ(9u, event.qp_cq_id);
    EXPECT_EQ(0u, event.qp | event.cq | event.in_rdrsp_wr | event.out_rdrsp | event.last_source);
    // Entries handed back; 256 at once is refused and writes nothing.
    EXPECT_EQ(DORVIW_SUCCESS, aeq_return_entries(e.dev.get(), 2));
    // Two entries were consumed, the engine's and the handwritten one. The refused call must leave
    // the engine's total at 2.
    EXPECT_EQ(DORVIW_ERR_INVALID_SIZE, aeq_return_entries(e.dev.get(), 256));
    EXPECT_EQ(2u, e.engine->aeqReturned);
    ASSERT_EQ(DORVIW_SUCCESS, aeq_stop(&aeq, 0, true));
    EXPECT_EQ(DORVIW_SUCCESS, aeq_wait_stopped(e.dev.get()));
    EXPECT_FALSE(e.engine->hasAeq);
}

TEST(DorviwStatistics, CountsTheEngineElementsAndAddsAWrappedRawValueUnchanged)
{
    DorviwEngine e;
    BringUp(e);
    dorviw_pestat &stats = e.dev->dev_pestat;
    EXPECT_EQ(0x10200u, stats.offsets64[0]);
    EXPECT_EQ(0x10400u, stats.offsets64[1]);
    EXPECT_EQ(0u, stats.offsets64[15]);
    EXPECT_EQ(0x10600u, stats.offsets32[0]);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(DORVIW_SUCCESS, cqp_no_op(&e.cqp, 0, true));
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_poll_for_cqp_op_done(&e.cqp, DORVIW_OP_NOP, nullptr));
    }
    uint64_t elements = 0;
    (void)pestat_read64(&stats, 0, &elements);
    // The bring-up read the counter once, so only what ran after that read is in the sum.
    EXPECT_EQ(4u, elements); // the CCQ's create and three no-ops since the set-up read
    // A raw value below the last one (the counter wrapped) is added as it is.
    SimDeviceStoreRegister(e.adapter.Family().Device(), 0x10200, 2);
    // The raw counter is two 32-bit registers, low half first. Both are written, so the raw value
    // is exactly 2, and the sum becomes 4 + 2 = 6.
    SimDeviceStoreRegister(e.adapter.Family().Device(), 0x10204, 0);
    (void)pestat_read64(&stats, 0, &elements);
    EXPECT_EQ(6u, elements);
    dorviw_pestat_record record = {};
    pestat_gather(&stats, &record);
    // Gathering reads the registers again, but the raw value is still 2, so nothing is added and
    // the sum stays 6.
    EXPECT_EQ(6u, record.counters64[0]);
    EXPECT_EQ(0u, record.counters64[1]);
}

} // namespace
