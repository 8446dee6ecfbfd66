// The RDMA engine's virtual channel between a PF and its VFs: the message
// formats, the PF receiver with its per-VF records, the PF's answers and
// deferred work, the VF receiver and the VF's requests. Messages leave
// through the device's send routine and arrive through its receive routine;
// the transport behind them belongs to the caller.
#pragma once

#include <cstdint>

#include "dorviw_type.h"

// Op codes (the PF reads the low 16 bits of the request's first u32).
#define DORVIW_VCHNL_OP_GET_VER 0u
#define DORVIW_VCHNL_OP_GET_HMC_FCN 1u
#define DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE 2u
#define DORVIW_VCHNL_OP_DEL_HMC_OBJ_RANGE 3u
#define DORVIW_VCHNL_OP_GET_PE_STATS 4u

#define DORVIW_VCHNL_CHNL_VER 0u
#define DORVIW_ERR_INVALID_OPCODE (-46)

// Request: op (u32), length (u16), 0 (u16), context (u64), data.
#define DORVIW_VCHNL_REQ_HEADER 16u
#define DORVIW_VCHNL_REQ_LEN_SHORT 17u  // ops 0, 1: one data byte
#define DORVIW_VCHNL_REQ_LEN_RANGE 28u  // ops 2, 3: type, first index, count
#define DORVIW_VCHNL_REQ_LEN_STATS 264u // op 4
// Response: context (u64), length (u16), return code (u16), 0 (u32), data.
#define DORVIW_VCHNL_RESP_HEADER 16u
#define DORVIW_VCHNL_RESP_LEN_VER 20u
#define DORVIW_VCHNL_RESP_LEN_HMC_FCN 18u
#define DORVIW_VCHNL_RESP_LEN_CODE 17u
#define DORVIW_VCHNL_RESP_LEN_STATS 264u

// What the VF keeps on its stack while it waits for one answer; the
// request's context is its address.
struct dorviw_vchnl_wait {
    dorviw_sc_dev *dev;
    uint8_t *request;
    void *data;
    uint16_t data_size;
    int16_t ret_code;
};

// Handed to the HMC-function request hook: the hook runs the CQP operation
// that yields the VF's HMC function and calls the completion routine with
// that operation's completion.
typedef void (*dorviw_vchnl_hmc_fcn_done_fn)(dorviw_sc_dev *dev, dorviw_vf_dev *vf_dev,
                                             dorviw_ccq_cqe_info *completion);
struct dorviw_vchnl_hmc_fcn_request {
    dorviw_vchnl_hmc_fcn_done_fn callback;
    dorviw_vf_dev *vf_dev;
    uint32_t vf_id;
    uint16_t vf_slot;
    uint8_t free_entry;
};

// The receivers (one of them is the device's receive routine).
dorviw_status dorviw_vchnl_recv_pf(dorviw_sc_dev *dev, uint32_t vf_id, uint8_t *message, uint16_t length);
dorviw_status dorviw_vchnl_recv_vf(dorviw_sc_dev *dev, uint32_t vf_id, uint8_t *message, uint16_t length);

// The VF's requests; each result is the answer's return code or the failure
// of the send or the wait.
dorviw_status dorviw_vchnl_vf_get_ver(dorviw_sc_dev *dev, uint32_t *version);
dorviw_status dorviw_vchnl_vf_get_hmc_fcn(dorviw_sc_dev *dev, uint16_t *hmc_fcn);
dorviw_status dorviw_vchnl_vf_add_hmc_objs(dorviw_sc_dev *dev, uint32_t rsrc_type, uint32_t start_index,
                                           uint32_t count);
dorviw_status dorviw_vchnl_vf_del_hmc_obj(dorviw_sc_dev *dev, uint32_t rsrc_type, uint32_t start_index,
                                          uint32_t count);
dorviw_status dorviw_vchnl_vf_get_pe_stats(dorviw_sc_dev *dev, dorviw_pestat_record *stats);

// The PF's answers to a request (its context is echoed).
void vchnl_pf_send_get_ver_resp(dorviw_sc_dev *dev, uint32_t vf_id, const uint8_t *request);
void vchnl_pf_send_get_hmc_fcn_resp(dorviw_sc_dev *dev, uint32_t vf_id, const uint8_t *request, uint16_t hmc_fcn);
void vchnl_pf_send_error_resp(dorviw_sc_dev *dev, uint32_t vf_id, const uint8_t *request, uint16_t ret_code);

// The PF's deferred work and the completion of a VF's HMC-function request.
void vf_add_hmc_objs_work(dorviw_vf_dev *vf_dev);
void vf_del_hmc_objs_work(dorviw_vf_dev *vf_dev);
void vf_hmc_fcn_done(dorviw_sc_dev *dev, dorviw_vf_dev *vf_dev, dorviw_ccq_cqe_info *completion);

// Frees the VF records of a PF device (its slots become empty).
void dorviw_vchnl_free_vf_devs(dorviw_sc_dev *dev);
