// The RDMA engine's virtual channel between a PF and its VFs, over an
// in-process pair: the PF receiver's answers (bytes and return codes), its
// per-VF records and deferred work, and the VF's requests.
#include <gtest/gtest.h>

#include <cstring>

#include "debug_capture.h"
#include "dorviw_engine_fixture.h"
#include "dorviw_hmc.h"
#include "dorviw_vchnl_pair.h"
#include "kepdebugcategories.h"

namespace {
// Eight different bytes, so a swapped or truncated context shows up in a comparison.
constexpr uint64_t kContext = 0x1122334455667788ull;
// An answer carries its status in 16 bits, so negative values wrap: -3 becomes 0xFFFD.
constexpr uint16_t kCode(int32_t Status) { return static_cast<uint16_t>(Status); }

// An initialised PF engine with a channel on top. The pair is declared after the engine and so is
// destroyed first, which it needs because its destructor still works on the PF device.
struct PfChannel {
    DorviwEngine e;
    std::unique_ptr<DorviwVchnlPair> pair;
    PfChannel()
    {
        // EXPECT rather than ASSERT, since a fatal assertion returns from the function and cannot
        // be used in a constructor.
        EXPECT_EQ(DORVIW_SUCCESS, e.Init());
        EXPECT_EQ(DORVIW_SUCCESS, e.StartCqp());
        pair = std::make_unique<DorviwVchnlPair>(e.dev.get());
    }
    dorviw_vf_dev *Slot(uint32_t Index) const { return e.dev->vf_dev[Index]; }
    // Counts the occupied slots of the PF's table; a null slot is a free one.
    uint32_t Records() const
    {
        uint32_t n = 0;
        for (dorviw_vf_dev *vf : e.dev->vf_dev) {
            n += vf != nullptr ? 1 : 0;
        }
        return n;
    }
};

TEST(DorviwVchnlPf, RefusesBadArgumentsAndMessagesWithoutHeaderUnanswered)
{
    PfChannel c;
    uint8_t message[DORVIW_VCHNL_REQ_LEN_STATS] = {};
    // Each of the first three calls spoils one argument: the device, the message, then the length.
    EXPECT_EQ(DORVIW_ERR_PARAM, dorviw_vchnl_recv_pf(nullptr, 1, message, DORVIW_VCHNL_REQ_LEN_SHORT));
    EXPECT_EQ(DORVIW_ERR_PARAM, dorviw_vchnl_recv_pf(c.e.dev.get(), 1, nullptr, DORVIW_VCHNL_REQ_LEN_SHORT));
    EXPECT_EQ(DORVIW_ERR_PARAM, dorviw_vchnl_recv_pf(c.e.dev.get(), 1, message, 0));
    // Too short to hold a header: nothing to answer to, nothing read beyond it.
    EXPECT_EQ(DORVIW_ERR_PARAM, dorviw_vchnl_recv_pf(c.e.dev.get(), 1, message, 12));
    EXPECT_TRUE(c.pair->answers.empty());
    // With valid arguments but no way to answer, the status changes from a parameter error to not
    // ready.
    c.e.dev->vchnl_send = nullptr;
    EXPECT_EQ(DORVIW_ERR_NOT_READY, dorviw_vchnl_recv_pf(c.e.dev.get(), 1, message, DORVIW_VCHNL_REQ_LEN_SHORT));
    EXPECT_TRUE(c.pair->answers.empty());
    EXPECT_EQ(0u, c.Records());
}

TEST(DorviwVchnlPf, TheDeviceInitInstallsThePfReceiver)
{
    // No pair is built here, so the device keeps exactly what its own initialisation installed.
    DorviwEngine e;
    ASSERT_EQ(DORVIW_SUCCESS, e.Init());
    EXPECT_EQ(&dorviw_vchnl_recv_pf, e.dev->vchnl_receive);
    // The 40-gigabit PF has no send routine: every message is refused.
    uint8_t message[DORVIW_VCHNL_REQ_LEN_SHORT] = {};
    EXPECT_EQ(DORVIW_ERR_NOT_READY, e.dev->vchnl_receive(e.dev.get(), 0, message, sizeof message));
}

TEST(DorviwVchnlPf, AnswersTheVersionToAnyVfWithoutARecord)
{
    PfChannel c;
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(5, DORVIW_VCHNL_OP_GET_VER, kContext));
    ASSERT_EQ(1u, c.pair->answers.size());
    const DorviwVchnlAnswer &a = c.pair->answers[0];
    // Context low byte first in bytes 0 to 7, length 20 in bytes 8 and 9, return code 0 in bytes
    // 10 and 11. The data starts at byte 16 and holds version 0 in four bytes.
    const std::vector<uint8_t> expected = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 20, 0, 0, 0,
                                           0,    0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(5u, a.vfId);
    EXPECT_EQ(expected, a.bytes);
    EXPECT_EQ(0u, c.Records());
}

// What an unknown VF gets for each op but the HMC function: nothing, or the
// invalid-op answer.
TEST(DorviwVchnlPf, UnknownVfIsIgnoredOrRefusedByOp)
{
    struct Case {
        uint32_t op;
        bool answered;
    };
    // The value 0x10005 checks an op wider than 16 bits: it is refused like the others, and the
    // log line shows only its low half, 0x5.
    const Case cases[] = {{DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE, false},
                          {DORVIW_VCHNL_OP_DEL_HMC_OBJ_RANGE, false},
                          {DORVIW_VCHNL_OP_GET_PE_STATS, false},
                          {5, true},
                          {7, true},
                          {0x10005, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.op);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        // A new channel for each case, so the record and answer counts start from zero.
        PfChannel c;
        const uint16_t length = k.op == DORVIW_VCHNL_OP_GET_PE_STATS ? DORVIW_VCHNL_REQ_LEN_STATS
                                                                     : DORVIW_VCHNL_REQ_LEN_RANGE;
        // The receiver reports success even for a refused op; the refusal travels only in the
        // answer's return code.
        EXPECT_EQ(DORVIW_SUCCESS, c.pair->Request(9, k.op, kContext, length, 1, 0, 4));
        EXPECT_EQ(0u, c.Records());
        ASSERT_EQ(k.answered ? 1u : 0u, c.pair->answers.size());
        if (k.answered) {
            EXPECT_EQ(DORVIW_VCHNL_RESP_LEN_CODE, c.pair->answers[0].bytes.size());
            EXPECT_EQ(DORVIW_VCHNL_RESP_LEN_CODE, c.pair->answers[0].Length());
            // 0xFFD2 is 65490, which is -46 as a signed 16-bit status.
            EXPECT_EQ(0xFFD2u, c.pair->answers[0].Code());
            EXPECT_EQ(kContext, c.pair->answers[0].Context());
            char line[96];
            std::snprintf(line, sizeof line, "dorviw_vchnl_recv_pf: dorviw_vchnl_recv_pf: Invalid OpCode 0x%x\n",
                          k.op & 0xFFFF);
            EXPECT_NE(std::string::npos, capture.Text().find(line));
        }
    }
}

// With completeAtOnce left on, the whole chain runs inside Request: the PF receiver makes the
// record, the HmcFcn hook completes the request, and the callback stores the function and sends
// the answer.
TEST(DorviwVchnlPf, FirstHmcFunctionRequestMakesTheVfRecordAndTheCompletionAnswers)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    PfChannel c;
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(3, DORVIW_VCHNL_OP_GET_HMC_FCN, kContext));
    ASSERT_EQ(1u, c.Records());
    dorviw_vf_dev *vf = c.Slot(0);
    EXPECT_EQ(c.e.dev.get(), vf->dev);
    EXPECT_EQ(3u, vf->vf_id);
    EXPECT_EQ(0u, vf->vf_slot);
    // The HMC info must point at the object array inside the same record, not at the PF's.
    EXPECT_EQ(vf->hmc_obj, vf->vf_hmc_info.hmc_obj);
    EXPECT_EQ(1u, vf->stats_initialized);
    EXPECT_EQ(0u, vf->msg_in_progress);
    EXPECT_EQ(DorviwVchnlPair::FunctionOf(3), vf->vf_hmc_fn_id);
    ASSERT_EQ(1u, c.pair->answers.size());
    // Length 18 is the 16 bytes before the data plus a two-byte function number. FunctionOf(3) is
    // 19, low byte first, which the log line below prints as 0x13.
    const std::vector<uint8_t> expected = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 18,
                                           0,    0,    0,    0,    0,    0,    0,    19,   0};
    EXPECT_EQ(expected, c.pair->answers[0].bytes);
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("vf_dev 0x"));
    EXPECT_NE(std::string::npos, text.find("CQP Completion Operation Return information = 0x00000013\n"));
    // A known VF asking again is answered at once from its record.
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(3, DORVIW_VCHNL_OP_GET_HMC_FCN, kContext + 1));
    // The count stays at one: the second answer came from the stored function number without
    // another call of the HmcFcn hook.
    EXPECT_EQ(1u, c.pair->hmcFcnRequests);
    ASSERT_EQ(2u, c.pair->answers.size());
    EXPECT_EQ(kContext + 1, c.pair->answers[1].Context());
    EXPECT_EQ(expected.back() - 0 + 0, c.pair->answers[1].bytes.back());
    EXPECT_EQ(19u, c.pair->answers[1].bytes[16]);
}

TEST(DorviwVchnlPf, FailedHmcFunctionRequestAnswersCompletionErrorAndFreesTheRecord)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    PfChannel c;
    // Makes CompleteHmcFcn report an error with major code 0x1234 and minor code 0x5678, the
    // values expected in the log.
    c.pair->completionError = true;
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(4, DORVIW_VCHNL_OP_GET_HMC_FCN, kContext));
    // The record was made before the hook ran, so the completion has to take it away again;
    // otherwise a failed VF would keep a slot.
    EXPECT_EQ(0u, c.Records());
    ASSERT_EQ(1u, c.pair->answers.size());
    // 0xFFE3 is -29 as a signed 16-bit status. The answer is the short form that ends after the
    // code, with no function number.
    EXPECT_EQ(0xFFE3u, c.pair->answers[0].Code());
    EXPECT_EQ(DORVIW_VCHNL_RESP_LEN_CODE, c.pair->answers[0].bytes.size());
    EXPECT_EQ(kContext, c.pair->answers[0].Context());
    EXPECT_NE(std::string::npos,
              capture.Text().find("CQP Completion Error on Get HMC Function.  Maj = 0x1234, Minor = 0x5678\n"));
    // The VF may ask again: a new record.
    c.pair->completionError = false;
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(4, DORVIW_VCHNL_OP_GET_HMC_FCN, kContext));
    EXPECT_EQ(1u, c.Records());
    // Index 1 is the second request's answer; the first, failed one is still kept at index 0.
    EXPECT_EQ(0u, c.pair->answers[1].Code());
}

TEST(DorviwVchnlPf, RequestWhileThePreviousIsHandledIsDroppedAndOp7LeavesTheVfFree)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    PfChannel c;
    // Holding the completion keeps the first request open, which is the only way to catch the VF
    // with a message in progress in this otherwise synchronous channel.
    c.pair->completeAtOnce = false;
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(6, DORVIW_VCHNL_OP_GET_HMC_FCN, kContext));
    EXPECT_TRUE(c.pair->answers.empty());
    ASSERT_EQ(1u, c.Records());
    EXPECT_EQ(1u, c.Slot(0)->msg_in_progress);
    // A dropped request still returns success and gets no answer, so the log line is the only
    // trace of it.
    EXPECT_EQ(DORVIW_SUCCESS, c.pair->Request(6, DORVIW_VCHNL_OP_GET_PE_STATS, kContext, DORVIW_VCHNL_REQ_LEN_STATS));
    EXPECT_TRUE(c.pair->answers.empty());
    EXPECT_NE(std::string::npos, capture.Text().find("VF6 already has a channel message in progress.\n"));
    // The completion answers the first request and clears the in-progress mark, so the VF can be
    // heard again.
    c.pair->CompleteHmcFcn();
    ASSERT_EQ(1u, c.pair->answers.size());
    EXPECT_EQ(kContext, c.pair->answers[0].Context());
    EXPECT_EQ(0u, c.Slot(0)->msg_in_progress);
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(6, 7, kContext + 7));
    ASSERT_EQ(2u, c.pair->answers.size());
    EXPECT_EQ(0xFFD2u, c.pair->answers[1].Code());
    EXPECT_EQ(DORVIW_VCHNL_RESP_LEN_CODE, c.pair->answers[1].bytes.size());
    // A refused op must not leave the mark set; if it did, this request would be dropped and the
    // third answer would be absent.
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(6, DORVIW_VCHNL_OP_GET_HMC_FCN, kContext + 8));
    ASSERT_EQ(3u, c.pair->answers.size());
    EXPECT_EQ(0u, c.pair->answers[2].Code());
}

TEST(DorviwVchnlPf, The33rdVfGetsNoMemory)
{
    PfChannel c;
    // Each id is new, so each request takes a slot of its own until the table is full.
    for (uint32_t vf = 0; vf < DORVIW_MAX_VF_PER_PF; ++vf) {
        ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(100 + vf, DORVIW_VCHNL_OP_GET_HMC_FCN, vf));
    }
    EXPECT_EQ(DORVIW_MAX_VF_PER_PF, c.Records());
    c.pair->answers.clear();
    // An id outside the range used above, so it cannot be answered from an existing record.
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(200, DORVIW_VCHNL_OP_GET_HMC_FCN, kContext));
    ASSERT_EQ(1u, c.pair->answers.size());
    // 0xFFF7 is -9 as a signed 16-bit status.
    EXPECT_EQ(0xFFF7u, c.pair->answers[0].Code());
    EXPECT_EQ(DORVIW_MAX_VF_PER_PF, c.Records());
    // The refused VF never reached the HmcFcn hook; the count covers only the VFs that got a slot.
    EXPECT_EQ(DORVIW_MAX_VF_PER_PF, c.pair->hmcFcnRequests);
}

TEST(DorviwVchnlPf, StatisticsAreTheVfBlocksGatheredRecord)
{
    PfChannel c;
    // The function request comes first because statistics are answered only for a VF that has a
    // record.
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(2, DORVIW_VCHNL_OP_GET_HMC_FCN, 1));
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(2, DORVIW_VCHNL_OP_GET_PE_STATS, kContext, DORVIW_VCHNL_REQ_LEN_STATS));
    ASSERT_EQ(2u, c.pair->answers.size());
    const DorviwVchnlAnswer &a = c.pair->answers[1];
    ASSERT_EQ(DORVIW_VCHNL_RESP_LEN_STATS, a.bytes.size());
    EXPECT_EQ(DORVIW_VCHNL_RESP_LEN_STATS, a.Length());
    EXPECT_EQ(0u, a.Code());
    EXPECT_EQ(kContext, a.Context());
    dorviw_pestat_record record = {};
    // Gathers again straight from the VF's statistics block and compares with the answer's data.
    // The two match only as long as the counters do not move between both gathers.
    c.Slot(0)->pestat.ops.pestat_gather(&c.Slot(0)->pestat, &record);
    EXPECT_EQ(0, std::memcmp(&record, a.bytes.data() + DORVIW_VCHNL_RESP_HEADER, sizeof record));
    EXPECT_EQ(0u, c.Slot(0)->msg_in_progress);
}

TEST(DorviwVchnlPf, FailedSendsAreLoggedByAnswer)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    PfChannel c;
    // Every PF send now fails with -3, which the log prints as the 32-bit value 0xfffffffd. The
    // requests below still return success, since the receiver logs a failed send and does not pass
    // it on.
    c.pair->pfSendResult = -3;
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(1, DORVIW_VCHNL_OP_GET_VER, kContext));
    // Must precede the statistics request: without a record that one would be ignored and no send
    // would be tried.
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(1, DORVIW_VCHNL_OP_GET_HMC_FCN, kContext));
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(1, DORVIW_VCHNL_OP_GET_PE_STATS, kContext, DORVIW_VCHNL_REQ_LEN_STATS));
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(1, 9, kContext));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos,
              text.find("vchnl_pf_send_get_ver_resp: vchnl_pf_send_get_ver_resp: virt channel send failed 0xfffffffd\n"));
    // Here and in the unsupported-op line the name inside the message differs from the prefix; the
    // text is compared exactly, so both spellings matter.
    EXPECT_NE(std::string::npos, text.find("vchnl_pf_send_get_hmc_fcn_resp: vchnl_send_get_hmc_fcn_resp: virt "
                                           "channel send failed 0xfffffffd\n"));
    EXPECT_NE(std::string::npos, text.find("vchnl_pf_send_get_pe_stats_resp: vchnl_pf_send_get_pe_stats_resp: virt "
                                           "channel send failed 0xfffffffd\n"));
    EXPECT_NE(std::string::npos, text.find("vchnl_pf_send_error_resp: vchnl_send_unsupported_resp: virt channel "
                                           "send failed 0xfffffffd\n"));
    // The PF goes on: the VF is not left with a message in progress.
    EXPECT_EQ(0u, c.Slot(0)->msg_in_progress);
}

// Add and delete finish in deferred work: answered only when it runs.
TEST(DorviwVchnlPf, AddAndDeleteAreAnsweredByTheirDeferredWork)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    PfChannel c;
    ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(8, DORVIW_VCHNL_OP_GET_HMC_FCN, 1));
    c.pair->answers.clear();
    // Switched off only after the record exists, so that the following requests stop between
    // receipt and answer.
    c.pair->workAtOnce = false;
    ASSERT_EQ(DORVIW_SUCCESS,
              c.pair->Request(8, DORVIW_VCHNL_OP_DEL_HMC_OBJ_RANGE, kContext, DORVIW_VCHNL_REQ_LEN_RANGE, 3, 0, 2));
    EXPECT_TRUE(c.pair->answers.empty());
    // The mark stays set while the work is queued, which keeps the VF from starting a second
    // request on the same record.
    EXPECT_EQ(1u, c.Slot(0)->msg_in_progress);
    c.pair->RunWork();
    // The VF's HMC was never set up: nothing to delete, success.
    ASSERT_EQ(1u, c.pair->answers.size());
    EXPECT_EQ(0u, c.pair->answers[0].Code());
    EXPECT_EQ(DORVIW_VCHNL_RESP_LEN_CODE, c.pair->answers[0].bytes.size());
    EXPECT_EQ(kContext, c.pair->answers[0].Context());
    EXPECT_EQ(0u, c.Slot(0)->msg_in_progress);
    // The add sets up the VF's HMC first; the VF function's FPM query has
    // no body in this system, so the set-up's status is the answer.
    ASSERT_EQ(DORVIW_SUCCESS,
              c.pair->Request(8, DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE, kContext + 1, DORVIW_VCHNL_REQ_LEN_RANGE, 3, 0, 2));
    c.pair->RunWork();
    ASSERT_EQ(2u, c.pair->answers.size());
    // The request itself returned success above; the failure of the deferred part reaches the VF
    // only as this code.
    EXPECT_EQ(kCode(DORVIW_ERR_NOT_READY), c.pair->answers[1].Code());
    EXPECT_EQ(kContext + 1, c.pair->answers[1].Context());
    // A failed set-up must not mark the HMC as initialised, or a later add would skip the set-up.
    EXPECT_EQ(0u, c.Slot(0)->hmc_initialized);
    EXPECT_EQ(0u, c.Slot(0)->msg_in_progress);
}

// Ranges the records cannot hold are refused with a return code and leave
// the VF free for its next request.
TEST(DorviwVchnlPf, RefusesRangesBeyondTheRecords)
{
    struct Case {
        uint16_t length;
        uint32_t type;
    };
    // The first type past the table, the largest 16-bit type, a message one byte too short for a
    // range, and one a byte longer than the record can store.
    const Case cases[] = {{DORVIW_VCHNL_REQ_LEN_RANGE, DORVIW_HMC_OBJECT_TYPES},
                          {DORVIW_VCHNL_REQ_LEN_RANGE, 0xFFFF},
                          {DORVIW_VCHNL_REQ_LEN_RANGE - 1, 1},
                          {DORVIW_VCHNL_STORED_MESSAGE_SIZE + 1, 1}};
    for (uint32_t op : {DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE, DORVIW_VCHNL_OP_DEL_HMC_OBJ_RANGE}) {
        for (const Case &k : cases) {
            SCOPED_TRACE(testing::Message() << op << " " << k.length << " " << k.type);
            PfChannel c;
            ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(8, DORVIW_VCHNL_OP_GET_HMC_FCN, 1));
            // Nothing in this test calls RunWork, so an answer can only come from the receiver
            // itself: the bad range is refused before any work is queued.
            c.pair->workAtOnce = false;
            ASSERT_EQ(DORVIW_SUCCESS, c.pair->Request(8, op, kContext, k.length, k.type, 0, 1));
            ASSERT_EQ(2u, c.pair->answers.size());
            EXPECT_EQ(kCode(DORVIW_ERR_PARAM), c.pair->answers[1].Code());
            EXPECT_EQ(0u, c.Slot(0)->msg_in_progress);
        }
    }
}

// ---- The VF side ----------------------------------------------------------------

struct VfChannel : PfChannel {
    dorviw_sc_dev vf = {};
    VfChannel() { pair->AddVf(&vf, 11); }
};

TEST(DorviwVchnlVf, EachRequestGetsThePfsAnswer)
{
    VfChannel c;
    // Starts with all bits set, so the version 0 read afterwards must have come from the answer.
    uint32_t version = 0xFFFFFFFF;
    EXPECT_EQ(DORVIW_SUCCESS, dorviw_vchnl_vf_get_ver(&c.vf, &version));
    EXPECT_EQ(0u, version);
    uint16_t function = 0;
    EXPECT_EQ(DORVIW_SUCCESS, dorviw_vchnl_vf_get_hmc_fcn(&c.vf, &function));
    EXPECT_EQ(DorviwVchnlPair::FunctionOf(11), function);
    dorviw_pestat_record stats;
    // The fill pattern shows that the answer overwrote the whole record; the comparison below
    // would otherwise find leftover 0xA5 bytes.
    std::memset(&stats, 0xA5, sizeof stats);
    EXPECT_EQ(DORVIW_SUCCESS, dorviw_vchnl_vf_get_pe_stats(&c.vf, &stats));
    EXPECT_EQ(0, std::memcmp(&stats, c.pair->answers.back().bytes.data() + DORVIW_VCHNL_RESP_HEADER, sizeof stats));
    // The delete goes before the add, while the VF has no HMC objects, and so succeeds. The add
    // then fails in the PF's set-up, and that status comes back through the answer as the call's
    // result.
    EXPECT_EQ(DORVIW_SUCCESS, dorviw_vchnl_vf_del_hmc_obj(&c.vf, 2, 0, 4));
    EXPECT_EQ(DORVIW_ERR_NOT_READY, dorviw_vchnl_vf_add_hmc_objs(&c.vf, 2, 0, 4));
    // The requests' bytes as the PF got them: op, length, 0, context, data.
    const uint8_t *request = c.vf.vchnl_message;
    EXPECT_EQ(DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE, request[0]);
    EXPECT_EQ(DORVIW_VCHNL_REQ_LEN_RANGE, request[4]);
    EXPECT_EQ(2u, request[16]);
    EXPECT_EQ(4u, request[24]);
    // One answer for each of the five requests, the failed add included.
    EXPECT_EQ(5u, c.pair->answers.size());
}

TEST(DorviwVchnlVf, DeviceInitOfAVfTakesItsHmcFunctionFromThePf)
{
    VfChannel c;
    // Only lends its hardware structure to the VF; the engine itself is not initialised.
    DorviwEngine other;
    dorviw_device_init_info info = {};
    info.hw = &other.hw;
    info.vchnl_send = c.vf.vchnl_send;
    // Zero going in, so the value checked below, FunctionOf(11) or 27, can only come from the PF.
    info.hmc_fn_id = 0;
    info.is_pf = 0;
    EXPECT_EQ(DORVIW_SUCCESS, dorviw_device_init(&c.vf, &info));
    EXPECT_EQ(&dorviw_vchnl_recv_vf, c.vf.vchnl_receive);
    EXPECT_EQ(DorviwVchnlPair::FunctionOf(11), c.vf.hmc_fn_id);
    // Initialisation sends the PF two requests, one of them for the HMC function.
    EXPECT_EQ(2u, c.pair->answers.size());
}

TEST(DorviwVchnlVf, FailedSendIsTheResultAndIsLogged)
{
    // One VF request and the log it leaves when its send fails. A null first means that only the
    // general line is expected, without the sender's own line.
    struct Case {
        const char *name;
        const char *first; // the first line, when the request has one
        dorviw_status (*run)(dorviw_sc_dev *);
    };
    // The null outputs are acceptable here because no answer arrives that could be copied to them.
    const Case cases[] = {
        {"dorviw_vchnl_vf_get_ver", nullptr, [](dorviw_sc_dev *d) { return dorviw_vchnl_vf_get_ver(d, nullptr); }},
        {"dorviw_vchnl_vf_get_hmc_fcn", "vchnl_vf_send_get_hmc_fcn_req: vchnl_send_get_hmc_fcn_req: virt channel",
         [](dorviw_sc_dev *d) { return dorviw_vchnl_vf_get_hmc_fcn(d, nullptr); }},
        {"dorviw_vchnl_vf_add_hmc_objs", "vchnl_vf_send_add_hmc_objs_req: vchnl_vf_send_add_hmc_objs_req: virt",
         [](dorviw_sc_dev *d) { return dorviw_vchnl_vf_add_hmc_objs(d, 1, 0, 1); }},
        {"dorviw_vchnl_vf_del_hmc_obj", nullptr, [](dorviw_sc_dev *d) { return dorviw_vchnl_vf_del_hmc_obj(d, 1, 0, 1); }},
        {"dorviw_vchnl_vf_get_pe_stats", "vchnl_vf_send_get_pe_stats_req: vchnl_vf_send_get_pe_stats_req: virt",
         [](dorviw_sc_dev *d) { return dorviw_vchnl_vf_get_pe_stats(d, nullptr); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        VfChannel c;
        // VfSend returns this before it reaches the PF, so no answer is recorded. The log shows -7
        // as 0xfffffff9.
        c.pair->vfSendResult = -7;
        EXPECT_EQ(-7, k.run(&c.vf));
        EXPECT_TRUE(c.pair->answers.empty());
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find(std::string(k.name) + " Send message failed 0xfffffff9\n"));
        // Checked both ways: the sender's line must be present for requests that have one and
        // absent for the others.
        EXPECT_EQ(k.first != nullptr, text.find("virt channel send failed") != std::string::npos);
        if (k.first != nullptr) {
            EXPECT_NE(std::string::npos, text.find(k.first));
        }
    }
}

TEST(DorviwVchnlVf, AnswerOfTheWrongLengthCopiesNothingButGivesItsCode)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    VfChannel c;
    // A 17-byte answer with return code 0xFFD2 to a statistics request.
    c.pair->vfReply = std::vector<uint8_t>(DORVIW_VCHNL_RESP_LEN_CODE, 0);
    // Length and code are stored low byte first: 17 in byte 8, and 0xD2, 0xFF for the code 0xFFD2.
    c.pair->vfReply[8] = DORVIW_VCHNL_RESP_LEN_CODE;
    c.pair->vfReply[10] = 0xD2;
    c.pair->vfReply[11] = 0xFF;
    dorviw_pestat_record stats;
    std::memset(&stats, 0xA5, sizeof stats);
    // The code takes precedence over the bad length: the 16-bit value comes back as the negative
    // status it stands for.
    EXPECT_EQ(DORVIW_ERR_INVALID_OPCODE, dorviw_vchnl_vf_get_pe_stats(&c.vf, &stats));
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&stats);
    // Each byte must still hold the fill pattern; even a partial copy of the short answer would
    // change some of them.
    for (uint32_t i = 0; i < sizeof stats; ++i) {
        ASSERT_EQ(0xA5u, bytes[i]) << i;
    }
    EXPECT_NE(std::string::npos,
              capture.Text().find("dorviw_vchnl_recv_vf: error length on response, Got 17, expected 264\n"));
}

TEST(DorviwVchnlVf, AVfDevicesHmcObjectsAreAskedOfThePf)
{
    VfChannel c;
    uint16_t function = 0;
    // Gives the VF its record at the PF. An add or delete from a VF without one is ignored, and no
    // answer would come back.
    ASSERT_EQ(DORVIW_SUCCESS, dorviw_vchnl_vf_get_hmc_fcn(&c.vf, &function));
    hmc_info info = {};
    dorviw_hmc_obj_info objects[DORVIW_HMC_OBJECT_TYPES] = {};
    dorviw_hmc_sd_entry sds[1] = {};
    info.hmc_obj = objects;
    info.sd_entry = sds;
    info.sd_cnt = 1;
    info.signature = DORVIW_SIG_HMC;
    // Eight objects of type 2, so the range used below, indexes 1 to 4, lies within the count.
    objects[2].cnt = 8;
    objects[2].size = 64;
    c.vf.hmc_info_ptr = &info;
    c.vf.hw = &c.e.hw;
    dorviw_hmc_create_obj_info create = {};
    create.info = &info;
    create.rsrc_type = 2;
    create.start_idx = 1;
    create.count = 4;
    // The PF's answer (its HMC set-up for the VF cannot query) is the result.
    EXPECT_EQ(DORVIW_ERR_NOT_READY, Create_hmc_object(&c.vf, &create));
    ASSERT_EQ(2u, c.pair->answers.size());
    // The PF's stored copy of the message, not the VF's own buffer, so the checks show what
    // arrived. The pointer is read again after the delete, when the same buffer holds the newer
    // request.
    const uint8_t *request = c.Slot(0)->vf_msg_buffer;
    EXPECT_EQ(DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE, request[0]);
    EXPECT_EQ(2u, request[16]);
    EXPECT_EQ(0u, request[20]); // a VF always asks from index 0
    EXPECT_EQ(4u, request[24]);
    dorviw_hmc_del_obj_info del = {};
    del.info = &info;
    del.rsrc_type = 2;
    del.start_idx = 1;
    del.count = 4;
    // Succeeds although the add failed: the PF never set up an HMC for this VF, so there is
    // nothing to remove.
    EXPECT_EQ(DORVIW_SUCCESS, delete_hmc_object(&c.vf, &del));
    ASSERT_EQ(3u, c.pair->answers.size());
    EXPECT_EQ(DORVIW_VCHNL_OP_DEL_HMC_OBJ_RANGE, request[0]);
}
} // namespace
