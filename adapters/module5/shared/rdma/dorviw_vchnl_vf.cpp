// The VF side of the virtual channel: the five requests, built in the
// device's message buffer and sent to the PF, and the receiver that hands
// an answer to the wait record named by its context.
#include <cstring>

#include "dorviw.h"
#include "dorviw_vchnl.h"
#include "dorviw_vchnl_msg.h"
#include "kepos_string.h"

namespace {
constexpr uint32_t kTraceMask = 0x40;
constexpr uint32_t kDataSizeVersion = 4;
constexpr uint32_t kDataSizeHmcFcn = 2;
constexpr uint32_t kDataSizeStats = sizeof(dorviw_pestat_record);
constexpr uint32_t kRangeClear = 8;

// One request: the header (and the first data bytes) cleared, the op, the
// length and the context, the range of an add or delete, then the send and
// the wait. The result is the answer's return code.
struct Request {
    uint32_t op;
    uint16_t length;
    void *data;
    uint16_t data_size;
    const char *name;
    const char *send_format; // the first failure line, when the request has one
    const char *send_name;
};

dorviw_status Run(dorviw_sc_dev *dev, const Request &r, uint32_t rsrc_type = 0, uint32_t start = 0,
                  uint32_t count = 0)
{
    if (!dorviw_dev_valid(dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (dev->vchnl_send == nullptr) {
        return DORVIW_ERR_NOT_READY;
    }
    uint8_t *buffer = dev->vchnl_message;
    dorviw_vchnl_wait wait = {dev, buffer, r.data, r.data_size, 0};
    const bool range = r.op == DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE || r.op == DORVIW_VCHNL_OP_DEL_HMC_OBJ_RANGE;
    std::memset(buffer, 0, DORVIW_VCHNL_REQ_HEADER + (range ? kRangeClear : 1u));
    dorviw_vchnl_put(buffer, r.op, 4);
    dorviw_vchnl_put(buffer + 4, r.length, 2);
    dorviw_vchnl_put(buffer + 8, reinterpret_cast<uintptr_t>(&wait), 8);
    if (range) {
        dorviw_vchnl_put(buffer + 16, rsrc_type, 2);
        dorviw_vchnl_put(buffer + 20, start, 4);
        dorviw_vchnl_put(buffer + 24, count, 4);
    }
    dorviw_status status = dev->vchnl_send(dev, 0, buffer, r.length);
    if (status != DORVIW_SUCCESS) {
        if (r.send_format != nullptr) {
            dorviw_debug_print(dev, kTraceMask, r.send_format, r.send_name, static_cast<uint32_t>(status));
        }
        dorviw_debug_print(dev, kTraceMask, "%s Send message failed 0x%0x\n", r.name, static_cast<uint32_t>(status));
        return status;
    }
    status = dorviw_vchnl_hooks_of(dev)->wait_response(dev, &wait);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    return static_cast<dorviw_status>(wait.ret_code);
}
} // namespace

dorviw_status dorviw_vchnl_recv_vf(dorviw_sc_dev *dev, uint32_t, uint8_t *message, uint16_t length)
{
    // An answer without its header names no waiting request.
    if (message == nullptr || length < DORVIW_VCHNL_RESP_HEADER) {
        return DORVIW_SUCCESS;
    }
    auto *wait = reinterpret_cast<dorviw_vchnl_wait *>(static_cast<uintptr_t>(dorviw_vchnl_get(message, 8)));
    if (wait == nullptr) {
        return DORVIW_SUCCESS;
    }
    wait->ret_code = static_cast<int16_t>(dorviw_vchnl_get(message + 10, 2));
    const uint32_t expected = wait->data_size + DORVIW_VCHNL_RESP_HEADER;
    if (length == expected) {
        if (wait->data_size != 0 && wait->data != nullptr) {
            KepMemoryCopy(wait->data, message + DORVIW_VCHNL_RESP_HEADER, wait->data_size);
        }
        dorviw_debug_print(dev, kTraceMask, "%s: Got response, data size %u\n", "dorviw_vchnl_recv_vf",
                           wait->data_size);
    } else {
        dorviw_debug_print(dev, kTraceMask, "%s: error length on response, Got %u, expected %u\n",
                           "dorviw_vchnl_recv_vf", length, expected);
    }
    return DORVIW_SUCCESS;
}

dorviw_status dorviw_vchnl_vf_get_ver(dorviw_sc_dev *dev, uint32_t *version)
{
    uint8_t data[kDataSizeVersion] = {};
    const Request r = {DORVIW_VCHNL_OP_GET_VER, DORVIW_VCHNL_REQ_LEN_SHORT, data, kDataSizeVersion,
                       "dorviw_vchnl_vf_get_ver", nullptr, nullptr};
    const dorviw_status status = Run(dev, r);
    if (status == DORVIW_SUCCESS && version != nullptr) {
        *version = static_cast<uint32_t>(dorviw_vchnl_get(data, kDataSizeVersion));
    }
    return status;
}

dorviw_status dorviw_vchnl_vf_get_hmc_fcn(dorviw_sc_dev *dev, uint16_t *hmc_fcn)
{
    uint8_t data[kDataSizeHmcFcn] = {};
    const Request r = {DORVIW_VCHNL_OP_GET_HMC_FCN,
                       DORVIW_VCHNL_REQ_LEN_SHORT,
                       data,
                       kDataSizeHmcFcn,
                       "dorviw_vchnl_vf_get_hmc_fcn",
                       "%s: vchnl_send_get_hmc_fcn_req: virt channel send failed 0x%x\n",
                       "vchnl_vf_send_get_hmc_fcn_req"};
    const dorviw_status status = Run(dev, r);
    if (status == DORVIW_SUCCESS && hmc_fcn != nullptr) {
        *hmc_fcn = static_cast<uint16_t>(dorviw_vchnl_get(data, kDataSizeHmcFcn));
    }
    return status;
}

dorviw_status dorviw_vchnl_vf_add_hmc_objs(dorviw_sc_dev *dev, uint32_t rsrc_type, uint32_t start_index,
                                           uint32_t count)
{
    const Request r = {DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE,
                       DORVIW_VCHNL_REQ_LEN_RANGE,
                       nullptr,
                       0,
                       "dorviw_vchnl_vf_add_hmc_objs",
                       "%s: vchnl_vf_send_add_hmc_objs_req: virt channel send failed 0x%x\n",
                       "vchnl_vf_send_add_hmc_objs_req"};
    return Run(dev, r, rsrc_type, start_index, count);
}

dorviw_status dorviw_vchnl_vf_del_hmc_obj(dorviw_sc_dev *dev, uint32_t rsrc_type, uint32_t start_index,
                                          uint32_t count)
{
    const Request r = {DORVIW_VCHNL_OP_DEL_HMC_OBJ_RANGE,
                       DORVIW_VCHNL_REQ_LEN_RANGE,
                       nullptr,
                       0,
                       "dorviw_vchnl_vf_del_hmc_obj",
                       nullptr,
                       nullptr};
    return Run(dev, r, rsrc_type, start_index, count);
}

dorviw_status dorviw_vchnl_vf_get_pe_stats(dorviw_sc_dev *dev, dorviw_pestat_record *stats)
{
    const Request r = {DORVIW_VCHNL_OP_GET_PE_STATS,
                       DORVIW_VCHNL_REQ_LEN_STATS,
                       stats,
                       kDataSizeStats,
                       "dorviw_vchnl_vf_get_pe_stats",
                       "%s: vchnl_vf_send_get_pe_stats_req: virt channel send failed 0x%x\n",
                       "vchnl_vf_send_get_pe_stats_req"};
    return Run(dev, r);
}
