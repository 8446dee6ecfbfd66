/*
 * Joins a PF device and its VF devices in one process by having each side's send call the other
 * side's receiver directly. The device callbacks get no pair pointer, so they find the pair
 * through a static pointer that the constructor sets and the destructor clears; one pair may be
 * live at a time. A VF request therefore nests: VfSend, PF receiver, hooks, PfSend, VF receiver.
 * Only held work or a held completion lets the request return before its answer.
 */
#include "dorviw_vchnl_pair.h"

#include "dorviw.h"

DorviwVchnlPair *DorviwVchnlPair::s_current = nullptr;

namespace {
// Reads little-endian and treats bytes past the end as zero, so a short answer can still be
// queried: bytes 0xD2, 0xFF at offset 10 give 0xFFD2.
uint64_t Field(const std::vector<uint8_t> &Bytes, uint32_t Offset, uint32_t Width)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < Width && Offset + i < Bytes.size(); ++i) {
        value |= static_cast<uint64_t>(Bytes[Offset + i]) << (8 * i);
    }
    return value;
}

// Writes low byte first with no bounds check; the caller must provide Width bytes.
void Put(uint8_t *At, uint64_t Value, uint32_t Width)
{
    for (uint32_t i = 0; i < Width; ++i) {
        At[i] = static_cast<uint8_t>(Value >> (8 * i));
    }
}
} // namespace

uint64_t DorviwVchnlAnswer::Context() const { return Field(bytes, 0, 8); }
uint16_t DorviwVchnlAnswer::Length() const { return static_cast<uint16_t>(Field(bytes, 8, 2)); }
uint16_t DorviwVchnlAnswer::Code() const { return static_cast<uint16_t>(Field(bytes, 10, 2)); }

// The hooks are filled by position, so their order here must follow the members of
// dorviw_vchnl_hooks.
DorviwVchnlPair::DorviwVchnlPair(dorviw_sc_dev *Pf) : m_pf(Pf), m_hooks{Schedule, HmcFcn, Wait}
{
    s_current = this;
    m_pf->vchnl_send = PfSend;
    m_pf->vchnl_receive = dorviw_vchnl_recv_pf;
    m_pf->vchnl_hooks = &m_hooks;
}

DorviwVchnlPair::~DorviwVchnlPair()
{
    dorviw_vchnl_free_vf_devs(m_pf);
    m_pf->vchnl_hooks = nullptr;
    s_current = nullptr;
}

void DorviwVchnlPair::AddVf(dorviw_sc_dev *Vf, uint32_t VfId)
{
    Vf->signature = DORVIW_SIG_DEVICE;
    Vf->is_pf = 0;
    Vf->vchnl_send = VfSend;
    Vf->vchnl_receive = dorviw_vchnl_recv_vf;
    Vf->vchnl_hooks = &m_hooks;
    // Two maps for two directions: VfSend looks up the id by device, PfSend the device by id.
    m_vfIds[Vf] = VfId;
    m_vfs[VfId] = Vf;
}

dorviw_status DorviwVchnlPair::Request(uint32_t VfId, uint32_t Op, uint64_t Context, uint16_t Length, uint32_t Type,
                                       uint32_t First, uint32_t Count)
{
    // The buffer never shrinks below the statistics length, so the fixed offsets below can be
    // written even when a shorter Length is announced.
    std::vector<uint8_t> message(Length > DORVIW_VCHNL_REQ_LEN_STATS ? Length : DORVIW_VCHNL_REQ_LEN_STATS, 0);
    Put(message.data(), Op, 4);
    Put(message.data() + 4, Length, 2);
    Put(message.data() + 8, Context, 8);
    Put(message.data() + 16, Type, 2);
    Put(message.data() + 20, First, 4);
    Put(message.data() + 24, Count, 4);
    return dorviw_vchnl_recv_pf(m_pf, VfId, message.data(), Length);
}

void DorviwVchnlPair::CompleteHmcFcn()
{
    if (m_held.empty()) {
        return;
    }
    // Copied and removed before the callback runs, because the callback may send an answer and
    // lead to another request that changes m_held.
    dorviw_vchnl_hmc_fcn_request request = m_held.front();
    m_held.erase(m_held.begin());
    dorviw_ccq_cqe_info completion = {};
    completion.op_ret_val = FunctionOf(request.vf_id);
    completion.error = completionError ? 1 : 0;
    completion.maj_err_code = completionError ? 0x1234 : 0;
    completion.min_err_code = completionError ? 0x5678 : 0;
    request.callback(m_pf, request.vf_dev, &completion);
}

void DorviwVchnlPair::RunWork()
{
    if (m_work.empty()) {
        return;
    }
    const auto work = m_work.front();
    m_work.erase(m_work.begin());
    work.first(work.second);
}

dorviw_status DorviwVchnlPair::PfSend(dorviw_sc_dev *, uint32_t VfId, uint8_t *Message, uint16_t Length)
{
    DorviwVchnlPair *self = s_current;
    // Recorded before the result is chosen, so answers whose send is made to fail are kept too.
    self->answers.push_back({VfId, std::vector<uint8_t>(Message, Message + Length)});
    if (self->pfSendResult != DORVIW_SUCCESS) {
        return self->pfSendResult;
    }
    // An id never given to AddVf, as in raw Request calls, has its answer recorded only.
    const auto vf = self->m_vfs.find(VfId);
    if (vf != self->m_vfs.end()) {
        (void)vf->second->vchnl_receive(vf->second, VfId, Message, Length);
    }
    return DORVIW_SUCCESS;
}

dorviw_status DorviwVchnlPair::VfSend(dorviw_sc_dev *Dev, uint32_t, uint8_t *Message, uint16_t Length)
{
    DorviwVchnlPair *self = s_current;
    if (self->vfSendResult != DORVIW_SUCCESS) {
        return self->vfSendResult;
    }
    if (!self->vfReply.empty()) {
        std::vector<uint8_t> reply = self->vfReply;
        // The request's context sits at byte 8 and the answer's at byte 0; echoing it ties the
        // canned reply to this request, so vfReply needs at least 8 bytes.
        for (uint32_t i = 0; i < 8; ++i) {
            reply[i] = Message[8 + i];
        }
        return Dev->vchnl_receive(Dev, 0, reply.data(), static_cast<uint16_t>(reply.size()));
    }
    return self->m_pf->vchnl_receive(self->m_pf, self->m_vfIds[Dev], Message, Length);
}

void DorviwVchnlPair::Schedule(dorviw_sc_dev *, dorviw_vchnl_work_fn Work, dorviw_vf_dev *VfDev, uint16_t)
{
    DorviwVchnlPair *self = s_current;
    if (self->workAtOnce) {
        Work(VfDev);
    } else {
        self->m_work.emplace_back(Work, VfDev);
    }
}

dorviw_status DorviwVchnlPair::HmcFcn(dorviw_sc_dev *, dorviw_vchnl_hmc_fcn_request *Request)
{
    DorviwVchnlPair *self = s_current;
    ++self->hmcFcnRequests;
    // Stored by value so it can be completed after this call returns.
    self->m_held.push_back(*Request);
    if (self->completeAtOnce) {
        self->CompleteHmcFcn();
    }
    return DORVIW_SUCCESS;
}

// Every answer is delivered within the send, so nothing is left to wait for.
dorviw_status DorviwVchnlPair::Wait(dorviw_sc_dev *, dorviw_vchnl_wait *) { return DORVIW_SUCCESS; }
