// The RDMA engine's device record, control queue pair and completion queue
// on a simulated 40-gigabit adapter: bring-up and release, the ring's
// sizes and slots, completions out of order, a stalled ring, deferred
// requests, and the fault switches' failures reaching the caller.
#include <gtest/gtest.h>

#include "debug_capture.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_engine_fixture.h"
#include "dorviw_eq.h"
#include "dorviw_layout.h"
#include "dorviw_request.h"
#include "kepdebugcategories.h"
#include "sim_moxdriver.h"

namespace {

TEST(DorviwCqp, BringsUpTheCqpAndCcqAndReleasesEverything)
{
    // Counted before the engine exists and compared after its scope has closed, so a block left
    // behind by bring-up, release or the destructor shows up as a difference.
    const size_t before = SimMoxLiveBlockCount();
    {
        DorviwEngine e;
        ASSERT_TRUE(e.adapter.Ok()) << e.adapter.Error();
        ASSERT_EQ(DORVIW_SUCCESS, e.Init());
        EXPECT_EQ(DORVIW_SIG_DEVICE, e.dev->signature);
        EXPECT_EQ(DORVIW_SIG_DEVICE, e.dev->dev_pestat.signature);
        EXPECT_TRUE(dorviw_list_empty(&e.dev->cqp_cmd_head));
        ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
        EXPECT_TRUE(e.engine->running);
        EXPECT_EQ(e.ring.pa, e.engine->sqPa);
        EXPECT_EQ(32u, e.engine->sqSize);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&e.cqp), e.engine->completionContext);
        // Until the completion queue exists, an update can only be waited for by watching the
        // ring's tail; once it is up, the method becomes sd_update_noop.
        EXPECT_EQ(sd_update_by_tail, e.cqp.process_sd);
        ASSERT_EQ(DORVIW_SUCCESS, e.StartCcq());
        EXPECT_TRUE(e.engine->hasCcq);
        EXPECT_EQ(e.ccqRing.pa, e.engine->ccq.ringPa);
        EXPECT_EQ(sd_update_noop, e.cqp.process_sd);
        // The CCQ's shadow area holds the head after the first completion.
        EXPECT_EQ(1u, e.Qword(e.shadow.va, 0));
        e.Release();
        // Release has to stop the engine and drop the completion queue while the fixture is still
        // alive, so that the simulated engine's own view can be checked.
        EXPECT_FALSE(e.engine->running);
        EXPECT_FALSE(e.engine->hasCcq);
        EXPECT_EQ(nullptr, e.cqp.sdbuf.va);
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

TEST(DorviwCqp, RefusesADeviceWhosePeDoorbellIsOff)
{
    // The capture has to be in place before Init, whose message is checked below.
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    // The second argument leaves the protocol engine's doorbell switched off.
    DorviwEngine e(std::string(), false);
    ASSERT_TRUE(e.adapter.Ok());
    EXPECT_EQ(DORVIW_ERR_INVALID_DOORBELL, e.Init());
    EXPECT_NE(std::string::npos, capture.Text().find("dorviw_device_init: PE doorbell is not enabled in CSR val 0x"));
}

TEST(DorviwCqp, TakesRingSizesThatArePowersOfTwoFrom4To2048)
{
    DorviwEngine e;
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    const struct {
        uint32_t size;
        dorviw_status status;
        uint8_t encoded;
    } rows[] = {{3, DORVIW_ERR_INVALID_SIZE, 0}, {6, DORVIW_ERR_INVALID_SIZE, 0}, {4096, DORVIW_ERR_INVALID_SIZE, 0},
                {4, DORVIW_SUCCESS, 1},          {2048, DORVIW_SUCCESS, 10},       {32, DORVIW_SUCCESS, 4}};
    for (const auto &row : rows) {
        dorviw_cqp_init_info info = {};
        info.sq = e.ring.va;
        info.dev = e.dev.get();
        info.sq_size = row.size;
        dorviw_sc_cqp cqp = {};
        EXPECT_EQ(row.status, dorviw_sc_cqp_init(&cqp, &info)) << row.size;
        if (row.status == DORVIW_SUCCESS) {
            EXPECT_EQ(row.encoded, cqp.encoded_size) << row.size;
            EXPECT_EQ(DORVIW_SIG_CQP, cqp.signature);
            EXPECT_EQ(DORVIW_SIZE_CQP, cqp.size);
        }
    }
}

TEST(DorviwCqp, WritesTheHostContextTheEngineReads)
{
    DorviwEngine e;
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    // The encoded size sits at bit 8; the fixture's ring of 32 elements encodes as 4, so the qword
    // reads 0x400.
    EXPECT_EQ(4u << 8, e.Qword(e.context.va, 0));
    EXPECT_EQ(e.ring.pa, e.Qword(e.context.va, 1));
    // The engine hands this address back as its completion context, which is how a completion
    // leads to its CQP.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&e.cqp), e.Qword(e.context.va, 3));
    EXPECT_EQ(0u, e.adapter.Register(0x8080));
}

TEST(DorviwCqp, RefusesTheFourthSlotOfAFourElementRingWhoseTailStands)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    DorviwEngine e(std::string(), true, 4);
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    // Taking a slot only moves the head. No doorbell is rung, so the engine consumes nothing and
    // the tail stays at 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(nullptr, dorviw_sc_cqp_get_next_send_wqe(&e.cqp, 0x100u + i));
    }
    // One slot stays empty so that a full ring differs from an empty one: with head 3, (3 + 1) % 4
    // meets the tail at 0.
    EXPECT_EQ(nullptr, dorviw_sc_cqp_get_next_send_wqe(&e.cqp, 0x200));
    EXPECT_NE(std::string::npos,
              capture.Text().find("dorviw_sc_cqp_get_next_send_wqe: ring is full head 3 tail 0 size 4\n"));
    // Each slot keeps the caller's scratch value at its own index, and the refused 0x200 has
    // overwritten none of them.
    EXPECT_EQ(0x102u, e.scratch[2]);
    // A builder that finds no slot answers −51 and leaves the ring alone.
    EXPECT_EQ(DORVIW_ERR_RING_FULL, cqp_no_op(&e.cqp, 0, true));
    EXPECT_EQ(3u, e.cqp.head);
}

TEST(DorviwCqp, CarriesThePolarityOfItsPassAcrossAWrap)
{
    DorviwEngine e(std::string(), true, 4);
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    // Creating the completion queue takes element 0 of the first pass, which is why the loop
    // starts at element 1.
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCcq());
    // Elements 1..3 of the first pass and 0 of the second, each completed.
    for (uint32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(DORVIW_SUCCESS, cqp_no_op(&e.cqp, i, true));
        ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_poll_for_cqp_op_done(&e.cqp, DORVIW_OP_NOP, nullptr)) << i;
    }
    // The valid bit is the top bit of qword 3: 1 in the first pass and 0 in the second. An element
    // left from the pass before thus does not look newly written.
    EXPECT_EQ(1u, e.Element(3)[3] >> 63);
    EXPECT_EQ(0u, e.Element(0)[3] >> 63);
    // Four no-ops and the creation of the completion queue.
    EXPECT_EQ(5u, e.engine->completed);
    EXPECT_EQ(0u, e.engine->errors);
}

TEST(DorviwCqp, PollSurvivesCompletionsOfOtherElementsFirst)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    DorviwEngine e;
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCcq());
    // The last argument holds back the doorbell. The no-op's doorbell then hands over both
    // elements, and the completion of this one arrives first.
    ASSERT_EQ(DORVIW_SUCCESS, alloc_local_mac_ipaddr_entry(&e.cqp, 0x51, false));
    ASSERT_EQ(DORVIW_SUCCESS, cqp_no_op(&e.cqp, 0x52, true));
    dorviw_ccq_cqe_info info = {};
    EXPECT_EQ(DORVIW_SUCCESS, dorviw_sc_poll_for_cqp_op_done(&e.cqp, DORVIW_OP_NOP, &info));
    // A completion with another op code is logged and passed over, so info ends up describing the
    // awaited no-op and not the first completion.
    EXPECT_EQ(0x52u, info.scratch);
    EXPECT_EQ(&e.cqp, info.cqp);
    EXPECT_NE(std::string::npos,
              capture.Text().find("dorviw_sc_poll_for_cqp_op_done: opcode mismatch for my op code 0x24, returned "
                                  "opcode 14\n"));
    // The CQP's tail followed both completions.
    EXPECT_EQ(e.cqp.head, e.cqp.tail);
}

TEST(DorviwCqp, ErrorCompletionsReachTheCaller)
{
    DorviwEngine e;
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCcq());
    // A QP destroyed before it was created: out of order.
    dorviw_sc_qp qp = {};
    qp.dev = e.dev.get();
    qp.qp_id = 9;
    ASSERT_EQ(DORVIW_SUCCESS, iwarp_qp_destroy(&qp, 7, 0, 0, true));
    dorviw_ccq_cqe_info info = {};
    // The status says only that the command failed; the reason is in info. The minor code repeats
    // the op code, and the scratch value 7 ties the completion to its request.
    EXPECT_EQ(DORVIW_ERR_CQP_COMPL_ERROR, dorviw_sc_poll_for_cqp_op_done(&e.cqp, DORVIW_OP_QP_DESTROY, &info));
    EXPECT_EQ(1u, info.error);
    EXPECT_EQ(SIM_FW40_RDMA_MAJOR_STATE, info.maj_err_code);
    EXPECT_EQ(DORVIW_OP_QP_DESTROY, info.min_err_code);
    EXPECT_EQ(7u, info.scratch);
    // An op code the engine does not know: malformed.
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_OPCODE, 0x3F);
    // The element is otherwise well formed and goes through the normal submit path, so it is the
    // engine and not the driver that refuses it.
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_wqe_submit(&e.cqp, 8, q, nullptr, true));
    EXPECT_EQ(DORVIW_ERR_CQP_COMPL_ERROR, dorviw_sc_poll_for_cqp_op_done(&e.cqp, 0x3F, &info));
    EXPECT_EQ(SIM_FW40_RDMA_MAJOR_MALFORMED, info.maj_err_code);
    // A stale valid bit: the element was never handed over in this pass.
    uint64_t *slot = dorviw_sc_cqp_get_next_send_wqe(&e.cqp, 9);
    ASSERT_NE(nullptr, slot);
    uint64_t stale[DORVIW_WQE_QWORDS] = {};
    dorviw_set(stale, DORVIW_WQE_OPCODE, DORVIW_OP_NOP);
    // The slot is filled by hand because the valid bit must be the opposite of this pass's
    // polarity. The ring is still in its first pass, so the bit is written as 0.
    dorviw_set(stale, DORVIW_WQE_VALID, e.cqp.polarity ^ 1u);
    dorviw_put_qwords(slot, stale, DORVIW_WQE_QWORDS);
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_sc_cqp_post_sq(&e.cqp));
    EXPECT_EQ(DORVIW_ERR_CQP_COMPL_ERROR, dorviw_sc_poll_for_cqp_op_done(&e.cqp, DORVIW_OP_NOP, &info));
    EXPECT_EQ(SIM_FW40_RDMA_MAJOR_MALFORMED, info.maj_err_code);
    // The destroy, the unknown op code and the stale element make three. The no-op that follows
    // proves that an error does not stop the ring.
    EXPECT_EQ(3u, e.engine->errors);
    // The engine goes on with the next element.
    ASSERT_EQ(DORVIW_SUCCESS, cqp_no_op(&e.cqp, 10, true));
    EXPECT_EQ(DORVIW_SUCCESS, dorviw_sc_poll_for_cqp_op_done(&e.cqp, DORVIW_OP_NOP, &info));
}

TEST(DorviwCqp, AStalledRingTimesOut)
{
    DorviwEngine e("port0.rdma_ring_stall = yes\n");
    ASSERT_TRUE(e.adapter.Ok()) << e.adapter.Error();
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    // The stall affects only the ring's elements, so starting the CQP still succeeds.
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    // By the tail register (100,000 polls) and by the completion poll.
    dorviw_fpm_buffer buffer = {e.query.va, e.query.pa};
    EXPECT_EQ(DORVIW_ERR_TIMEOUT, fpm_query(&e.cqp, 0, &buffer, 0, true, DORVIW_WAIT_TAIL));
    EXPECT_EQ(DORVIW_ERR_TIMEOUT, e.StartCcq());
    EXPECT_FALSE(e.engine->hasCcq);
    // Both waits must fail because nothing was executed, not because a completion went missing.
    EXPECT_TRUE(e.engine->opcodes.empty());
}

TEST(DorviwCqp, ACqpThatNeverStartsTimesOutAndFreesItsSdBuffer)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DorviwEngine e("port0.rdma_no_start = yes\n");
        ASSERT_TRUE(e.adapter.Ok()) << e.adapter.Error();
        ASSERT_EQ(DORVIW_SUCCESS, e.Init());
        // This inner count brackets StartCqp alone, so the failed start must free what it
        // allocated itself. The outer count covers the whole fixture.
        const size_t blocks = SimMoxLiveBlockCount();
        EXPECT_EQ(DORVIW_ERR_TIMEOUT, e.StartCqp());
        EXPECT_EQ(nullptr, e.cqp.sdbuf.va);
        EXPECT_EQ(blocks, SimMoxLiveBlockCount());
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

TEST(DorviwCqp, DefersRequestsWhileTheRingIsFullAndRunsThemInOrder)
{
    DorviwEngine e(std::string(), true, 4);
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCqp());
    ASSERT_EQ(DORVIW_SUCCESS, e.StartCcq());
    ASSERT_EQ(DORVIW_SUCCESS, cqp_no_op(&e.cqp, 1, true));
    ASSERT_EQ(DORVIW_SUCCESS, cqp_no_op(&e.cqp, 2, true));
    ASSERT_EQ(DORVIW_SUCCESS, cqp_no_op(&e.cqp, 3, true));
    // Creating the completion queue used element 0 and was completed, so the tail is at 1. The
    // three no-ops fill elements 1 to 3 and wrap the head to 0, right behind the tail.
    ASSERT_TRUE(cqp_ring_full(&e.cqp));
    dorviw_apbvt_info port = {4791, 1};
    dorviw_cqp_request first = {};
    first.cmd = DORVIW_CMD_MANAGE_APBVT;
    first.post_sq = 1;
    first.object = &e.cqp;
    // This command takes the address of its structure as the parameter, so port has to stay alive
    // until the request has run. The delete below passes its value, 77, directly.
    first.parameters[0] = reinterpret_cast<uintptr_t>(&port);
    dorviw_cqp_request second = {};
    second.cmd = DORVIW_CMD_DELETE_ARP;
    second.post_sq = 1;
    second.object = &e.cqp;
    second.parameters[0] = 77;
    // A submit that finds the ring full still reports success: the request is queued, not
    // executed, as the empty port table shows.
    EXPECT_EQ(DORVIW_SUCCESS, cqp_request_submit(e.dev.get(), &first));
    EXPECT_EQ(DORVIW_SUCCESS, cqp_request_submit(e.dev.get(), &second));
    EXPECT_FALSE(dorviw_list_empty(&e.dev->cqp_cmd_head));
    EXPECT_EQ(0u, e.engine->apbvtPorts.count(4791));
    // Completions make room; the queue runs in order and stops at the first failure.
    dorviw_ccq_cqe_info info = {};
    ASSERT_EQ(DORVIW_SUCCESS, ccq_next_completion(&e.ccq, &info));
    // One completion frees one slot, which the first request takes. The ring is then full again,
    // so the second stays queued, and the drain still reports success.
    EXPECT_EQ(DORVIW_SUCCESS, cqp_request_drain(e.dev.get()));
    EXPECT_EQ(1u, e.engine->apbvtPorts.count(4791));
    EXPECT_FALSE(dorviw_list_empty(&e.dev->cqp_cmd_head));
    ASSERT_EQ(DORVIW_SUCCESS, ccq_next_completion(&e.ccq, &info));
    EXPECT_EQ(DORVIW_SUCCESS, cqp_request_drain(e.dev.get()));
    EXPECT_TRUE(dorviw_list_empty(&e.dev->cqp_cmd_head));
    // Each command is counted once although it was submitted and drained separately.
    EXPECT_EQ(1u, e.dev->cqp_cmd_stats[DORVIW_CMD_MANAGE_APBVT]);
    EXPECT_EQ(1u, e.dev->cqp_cmd_stats[DORVIW_CMD_DELETE_ARP]);
    // Command 0 and commands above 30 are refused.
    dorviw_cqp_request bad = {};
    bad.object = &e.cqp;
    // A zeroed request carries command 0, so a request whose cmd was never filled in is refused.
    EXPECT_EQ(DORVIW_ERR_BAD_REQUEST, cqp_request_run(e.dev.get(), &bad));
    bad.cmd = 31;
    EXPECT_EQ(DORVIW_ERR_BAD_REQUEST, cqp_request_run(e.dev.get(), &bad));
}

} // namespace

namespace {

TEST(DorviwDevice, TuningProgramsTheEngineRegisters)
{
    DorviwEngine e;
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    // The seeds tell kept bits from programmed ones. From all ones, bits 2 and 4 to 11 must be
    // cleared, which leaves 0xFFFFF00B.
    e.adapter.WriteRegister(0x1E2400, 0xFFFFFFFFu);
    e.adapter.WriteRegister(0x1E4600, 0x12340000u);
    e.adapter.WriteRegister(0xAC580, 0xFFF00001u);
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_hw_tuning(e.dev.get()));
    EXPECT_EQ(0x8u, e.adapter.Register(0x1E4640));
    EXPECT_EQ(0xFFFFF00Bu & ~0x4u, e.adapter.Register(0x1E2400));
    EXPECT_EQ(0xFFFFu, e.adapter.Register(0x1E4580));
    // The upper half 0x1234 survives while the low fifteen bits are set.
    EXPECT_EQ(0x12347FFFu, e.adapter.Register(0x1E4600));
    // The top 0xFFF is kept, the seeded bit 0 is cleared and bit 11 is set.
    EXPECT_EQ(0xFFF00800u, e.adapter.Register(0xAC580));
    EXPECT_EQ(2048u, e.adapter.Register(0xAC830));
    EXPECT_EQ(512u, e.adapter.Register(0xAC834));
    EXPECT_EQ(0xFFu, e.adapter.Register(0x1C0980));
}

TEST(DorviwDevice, CcqAndEventQueueSetUpsCheckTheirLimits)
{
    DorviwEngine e;
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    // The last object type holds the count that page list indexes are checked against, so with 16
    // the valid indexes run from 0 to 15.
    e.objects[DORVIW_HMC_OBJECT_TYPES - 1].cnt = 16;
    dorviw_ccq_init_info ccq = {};
    ccq.dev = e.dev.get();
    dorviw_sc_cq cq = {};
    // The entry count is still 0 here. Each later step repairs the field just refused and spoils
    // the next, so every refusal has a single cause.
    EXPECT_EQ(DORVIW_ERR_INVALID_SIZE, ccq_setup(&cq, &ccq));
    ccq.num_entries = 0x100000;
    EXPECT_EQ(DORVIW_ERR_INVALID_SIZE, ccq_setup(&cq, &ccq));
    ccq.num_entries = 8;
    ccq.ceq_id = 257;
    EXPECT_EQ(DORVIW_ERR_INVALID_CEQ_ID, ccq_setup(&cq, &ccq));
    ccq.ceq_id = 0;
    ccq.virtual_map = 1;
    ccq.first_pm_pbl_idx = 16;
    EXPECT_EQ(DORVIW_ERR_INVALID_PBLE_INDEX, ccq_setup(&cq, &ccq));
    // Index 15 is the last one under the count of 16, so the same set-up now goes through and
    // signs the queue.
    ccq.first_pm_pbl_idx = 15;
    EXPECT_EQ(DORVIW_SUCCESS, ccq_setup(&cq, &ccq));
    EXPECT_EQ(DORVIW_SIG_CQ, cq.signature);
    EXPECT_EQ(1u, cq.polarity);
    dorviw_sc_aeq aeq = {};
    dorviw_aeq_init_info info = {};
    info.elem_cnt = 0x80000;
    EXPECT_EQ(DORVIW_ERR_INVALID_SIZE, aeq_setup(e.dev.get(), &aeq, &info));
    info.elem_cnt = 4;
    info.virtual_map = 1;
    // The event queue is held to the same count: 16 is the first index past the end.
    info.first_pm_pbl_idx = 16;
    EXPECT_EQ(DORVIW_ERR_INVALID_PBLE_INDEX, aeq_setup(e.dev.get(), &aeq, &info));
    dorviw_sc_pd pd = {};
    EXPECT_EQ(DORVIW_SUCCESS, e.dev->iw_pd_ops->iwarp_pd_init(e.dev.get(), &pd, 77));
    EXPECT_EQ(DORVIW_SIG_PD, pd.signature);
    EXPECT_EQ(DORVIW_SIZE_PD, pd.size);
    EXPECT_EQ(77u, pd.pd_id);
}

} // namespace
