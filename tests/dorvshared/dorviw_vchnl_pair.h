// An in-process virtual channel between a PF device of the RDMA shared code
// and its VF devices: each send is delivered at once to the other side's
// receive routine, every PF answer is kept, and the channel's hooks run
// the deferred work and the HMC-function request (at once, or when the
// test says so).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "dorviw_pble.h"
#include "dorviw_vchnl.h"

struct DorviwVchnlAnswer {
    uint32_t vfId;
    std::vector<uint8_t> bytes;
    uint64_t Context() const;
    uint16_t Length() const;
    uint16_t Code() const;
};

class DorviwVchnlPair {
public:
    // The PF device gets the channel's send routine and hooks.
    explicit DorviwVchnlPair(dorviw_sc_dev *Pf);
    ~DorviwVchnlPair();
    DorviwVchnlPair(const DorviwVchnlPair &) = delete;
    DorviwVchnlPair &operator=(const DorviwVchnlPair &) = delete;

    // A VF device record (signature, VF flag, the channel's send routine,
    // the VF receiver) that the PF knows by a VF id.
    void AddVf(dorviw_sc_dev *Vf, uint32_t VfId);
    // A raw request from a VF id to the PF receiver; its result.
    dorviw_status Request(uint32_t VfId, uint32_t Op, uint64_t Context, uint16_t Length = DORVIW_VCHNL_REQ_LEN_SHORT,
                          uint32_t Type = 0, uint32_t First = 0, uint32_t Count = 0);
    // Completes the oldest held HMC-function request.
    void CompleteHmcFcn();
    // Runs the oldest held deferred work.
    void RunWork();

    static uint16_t FunctionOf(uint32_t VfId) { return static_cast<uint16_t>(DORVIW_FIRST_VF_HMC_FN + VfId); }

    std::vector<DorviwVchnlAnswer> answers;
    uint32_t hmcFcnRequests = 0;
    bool completeAtOnce = true;
    bool completionError = false;
    bool workAtOnce = true;
    dorviw_status pfSendResult = DORVIW_SUCCESS;
    dorviw_status vfSendResult = DORVIW_SUCCESS;
    // When set, a VF request is answered with this message instead of going to the PF.
    std::vector<uint8_t> vfReply;

private:
    static dorviw_status PfSend(dorviw_sc_dev *Dev, uint32_t VfId, uint8_t *Message, uint16_t Length);
    static dorviw_status VfSend(dorviw_sc_dev *Dev, uint32_t VfId, uint8_t *Message, uint16_t Length);
    static void Schedule(dorviw_sc_dev *Dev, dorviw_vchnl_work_fn Work, dorviw_vf_dev *VfDev, uint16_t Slot);
    static dorviw_status HmcFcn(dorviw_sc_dev *Dev, dorviw_vchnl_hmc_fcn_request *Request);
    static dorviw_status Wait(dorviw_sc_dev *Dev, dorviw_vchnl_wait *Wait);
    static DorviwVchnlPair *s_current;

    dorviw_sc_dev *m_pf;
    std::map<dorviw_sc_dev *, uint32_t> m_vfIds;
    std::map<uint32_t, dorviw_sc_dev *> m_vfs;
    std::vector<dorviw_vchnl_hmc_fcn_request> m_held;
    std::vector<std::pair<dorviw_vchnl_work_fn, dorviw_vf_dev *>> m_work;
    dorviw_vchnl_hooks m_hooks;
};
