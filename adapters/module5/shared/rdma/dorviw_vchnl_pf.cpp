// The PF side of the virtual channel: the receiver that keeps one record per
// VF in the device's 32 slots, its answers, the deferred HMC object work and
// the completion of a VF's HMC-function request.
#include "dorv_osdep.h"
#include "dorviw.h"
#include "dorviw_eq.h"
#include "dorviw_hmc.h"
#include "dorviw_pble_i.h"
#include "dorviw_vchnl.h"
#include "dorviw_vchnl_msg.h"
#include "kepos_string.h"

namespace {
constexpr uint32_t kTraceMask = 0x40;
// The op code is the low half of the request's first u32; the upper 16 bits are ignored, so
// 0x00010002 is handled as op 2.
constexpr uint32_t kOpMask = 0xFFFF;
constexpr uint32_t kRangeTypeOffset = 16;
constexpr uint32_t kRangeIndexOffset = 20;
constexpr uint32_t kRangeCountOffset = 24;

void EmptySchedule(dorviw_sc_dev *, dorviw_vchnl_work_fn, dorviw_vf_dev *, uint16_t) {}
dorviw_status EmptyHmcFcnRequest(dorviw_sc_dev *, dorviw_vchnl_hmc_fcn_request *) { return DORVIW_SUCCESS; }
dorviw_status EmptyWait(dorviw_sc_dev *, dorviw_vchnl_wait *) { return DORVIW_SUCCESS; }
// Stands in when a device has no hook table, so callers can call through the result of
// dorviw_vchnl_hooks_of without a null test.
const dorviw_vchnl_hooks kEmptyHooks = {EmptySchedule, EmptyHmcFcnRequest, EmptyWait};

// Reads four bytes, so the caller must have checked the length first; dorviw_vchnl_recv_pf does
// this for every message.
uint16_t OpOf(const uint8_t *message) { return static_cast<uint16_t>(dorviw_vchnl_get(message, 4) & kOpMask); }

// Builds an answer {context, length, code, 0, data} and sends it; a failed
// send is logged under the answer's name and otherwise ignored.
void SendResponse(dorviw_sc_dev *dev, uint32_t vf_id, const uint8_t *request, uint16_t ret_code,
                  const void *data, uint16_t data_size, uint16_t length, const char *format, const char *name)
{
    // Sized for the longest answer and zeroed, so the reserved u32 at offset 12 and any data bytes
    // the caller leaves unset go out as zero. It lives on this stack, so the pointer is valid only
    // until the send routine returns.
    uint8_t response[DORVIW_VCHNL_RESP_LEN_STATS] = {};
    // The context at offset 8 of the request goes back unchanged at offset 0, which is how the VF
    // matches the answer to its waiting request.
    dorviw_vchnl_put(response, dorviw_vchnl_get(request + 8, 8), 8);
    // The length counts header and data together: a version answer is 16 + 4 = 20.
    dorviw_vchnl_put(response + 8, length, 2);
    dorviw_vchnl_put(response + 10, ret_code, 2);
    // There is no bounds check here: data_size must stay within the 264 - 16 = 248 bytes behind
    // the header.
    if (data != nullptr && data_size != 0) {
        KepMemoryCopy(response + DORVIW_VCHNL_RESP_HEADER, data, data_size);
    }
    const dorviw_status status = dev->vchnl_send(dev, vf_id, response, length);
    if (status != DORVIW_SUCCESS) {
        dorviw_debug_print(dev, kTraceMask, format, name, static_cast<uint32_t>(status));
    }
}

// Status codes are negative and travel as their low 16 bits, so -46 is sent as 0xFFD2; the VF must
// read the field as signed to get it back.
uint16_t Code(dorviw_status status) { return static_cast<uint16_t>(status); }

// Releases the record but leaves its slot alone; the caller must empty the slot, or the next
// lookup would read freed memory. The SD table goes first because its bookkeeping sits inside the
// record.
void FreeVfDev(dorviw_sc_dev *dev, dorviw_vf_dev *vf)
{
    dorviw_free_sd_table(dev, &vf->vf_hmc_info);
    // AddVf does not keep its allocation descriptor, so it is rebuilt here; the size must match
    // the one allocated there.
    dorviw_virt_mem mem = {vf, sizeof(dorviw_vf_dev)};
    (void)dorviw_free_virt_mem(dev->hw, &mem);
}

void InvalidOp(dorviw_sc_dev *dev, uint32_t vf_id, const uint8_t *message, uint16_t op)
{
    dorviw_debug_print(dev, kTraceMask, "%s: dorviw_vchnl_recv_pf: Invalid OpCode 0x%x\n", "dorviw_vchnl_recv_pf",
                       op);
    vchnl_pf_send_error_resp(dev, vf_id, message, Code(DORVIW_ERR_INVALID_OPCODE));
}

void vchnl_pf_send_get_pe_stats_resp(dorviw_sc_dev *dev, uint32_t vf_id, const uint8_t *message, dorviw_vf_dev *vf)
{
    dorviw_pestat_record record = {};
    // This is the lock of the device's own statistics, not one per VF, so gathers for different
    // VFs run one after another. It is released before the send.
    dorv_acquire_lock(reinterpret_cast<dorv_spinlock *>(&dev->dev_pestat.lock));
    // Until AddVf has set up the statistics block, the VF gets an all-zero record with return code
    // 0.
    if (vf->stats_initialized != 0) {
        vf->pestat.ops.pestat_gather(&vf->pestat, &record);
    }
    dorv_release_lock(reinterpret_cast<dorv_spinlock *>(&dev->dev_pestat.lock));
    SendResponse(dev, vf_id, message, 0, &record, sizeof record, DORVIW_VCHNL_RESP_LEN_STATS,
                 "%s: vchnl_pf_send_get_pe_stats_resp: virt channel send failed 0x%x\n",
                 "vchnl_pf_send_get_pe_stats_resp");
}

// The range of an add or delete request must name an object type of the
// table and fit the stored-message area.
bool RangeRequestFits(const uint8_t *message, uint16_t length)
{
    // The length tests come first so that the type bytes are known to be present. The type is read
    // with the same two-byte width that the deferred work uses on the stored copy, so what is
    // checked here is what is used there.
    return length >= DORVIW_VCHNL_REQ_LEN_RANGE && length <= DORVIW_VCHNL_STORED_MESSAGE_SIZE &&
           dorviw_vchnl_get(message + kRangeTypeOffset, 2) < DORVIW_HMC_OBJECT_TYPES;
}

// A known VF's request.
void HandleKnown(dorviw_sc_dev *dev, uint32_t vf_id, uint8_t *message, uint16_t length, dorviw_vf_dev *vf,
                 uint16_t slot)
{
    const uint16_t op = OpOf(message);
    // A record stores one message, so a second request that arrives before the first is finished
    // is logged and dropped without an answer.
    if (vf->msg_in_progress != 0) {
        dorviw_debug_print(dev, kTraceMask, "VF%u already has a channel message in progress.\n", vf_id);
        return;
    }
    // Requests answered on the spot clear the flag before returning; a scheduled range request
    // keeps it set until its work routine has answered.
    vf->msg_in_progress = 1;
    switch (op) {
    case DORVIW_VCHNL_OP_GET_HMC_FCN:
        // A repeated request is answered from the function number stored by vf_hmc_fcn_done,
        // without a new CQP operation.
        vchnl_pf_send_get_hmc_fcn_resp(dev, vf_id, message, vf->vf_hmc_fn_id);
        vf->msg_in_progress = 0;
        return;
    case DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE:
    case DORVIW_VCHNL_OP_DEL_HMC_OBJ_RANGE:
        if (!RangeRequestFits(message, length)) {
            vchnl_pf_send_error_resp(dev, vf_id, message, Code(DORVIW_ERR_PARAM));
            vf->msg_in_progress = 0;
            return;
        }
        // The work may run after the caller has reused its buffer, so it reads the range and the
        // context to echo from this copy.
        KepMemoryCopy(vf->vf_msg_buffer, message, length);
        dorviw_vchnl_hooks_of(dev)->schedule_work(
            dev, op == DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE ? vf_add_hmc_objs_work : vf_del_hmc_objs_work, vf, slot);
        return;
    case DORVIW_VCHNL_OP_GET_PE_STATS:
        vchnl_pf_send_get_pe_stats_resp(dev, vf_id, message, vf);
        vf->msg_in_progress = 0;
        return;
    default:
        // Op 0 was answered before the slot lookup, so only codes above 4 get here.
        InvalidOp(dev, vf_id, message, op);
        vf->msg_in_progress = 0;
        return;
    }
}

// The first HMC-function request of a VF: its record, the CQP request
// that yields its function (answered from the completion) and its
// statistics block.
dorviw_status AddVf(dorviw_sc_dev *dev, uint32_t vf_id, uint8_t *message, uint16_t length, int32_t empty)
{
    // No free slot. The refusal goes to the VF, and the receiver still reports success because the
    // message has been dealt with.
    if (empty < 0) {
        vchnl_pf_send_error_resp(dev, vf_id, message, Code(DORVIW_ERR_NO_MEMORY));
        return DORVIW_SUCCESS;
    }
    dorviw_virt_mem mem = {};
    const dorviw_status status = dorviw_allocate_virt_mem(dev->hw, &mem, sizeof(dorviw_vf_dev));
    if (status != DORVIW_SUCCESS || mem.va == nullptr) {
        dorviw_debug_print(dev, kTraceMask, "VF%u Unable to allocate a VF device structure.\n", vf_id);
        vchnl_pf_send_error_resp(dev, vf_id, message, Code(DORVIW_ERR_NO_MEMORY));
        return DORVIW_SUCCESS;
    }
    dorviw_vf_dev *vf = static_cast<dorviw_vf_dev *>(mem.va);
    *vf = {};
    // The deferred work routines receive only the record and find the device through this pointer.
    vf->dev = dev;
    // Points into the record itself, so a record must not be copied or moved once this is set.
    vf->vf_hmc_info.hmc_obj = vf->hmc_obj;
    vf->vf_slot = static_cast<uint16_t>(empty);
    vf->stats_initialized = 0;
    // Set before the record becomes visible in its slot, so other requests from this VF that need
    // the record are dropped until the completion has been handled.
    vf->msg_in_progress = 1;
    vf->vf_id = vf_id;
    vf->hmc_initialized = 0;
    dorviw_debug_print(dev, kTraceMask, "vf_dev %p, hmc_info %p, hmc_obj %p\n", static_cast<void *>(vf),
                       static_cast<void *>(&vf->vf_hmc_info), static_cast<void *>(vf->vf_hmc_info.hmc_obj));
    // The slot is filled before the hook runs, because a completion inside the hook compares it
    // with the record and empties it on failure.
    dev->vf_dev[empty] = vf;
    // Only the header is needed later, to echo the context, so a longer message is cut to the size
    // of the area instead of being refused.
    const uint16_t stored = length < DORVIW_VCHNL_STORED_MESSAGE_SIZE ? length : DORVIW_VCHNL_STORED_MESSAGE_SIZE;
    KepMemoryCopy(vf->vf_msg_buffer, message, stored);
    // The request is a local, so a hook that completes later must copy what it needs before it
    // returns.
    dorviw_vchnl_hmc_fcn_request request = {vf_hmc_fcn_done, vf, vf_id, vf->vf_slot, 0};
    if (dorviw_vchnl_hooks_of(dev)->hmc_fcn_request(dev, &request) != DORVIW_SUCCESS) {
        dorviw_debug_print(dev, kTraceMask, "VF%u error CQP HMC Function operation.\n", vf_id);
    }
    // A hook that completes at once may have answered a failure and freed
    // the record already.
    if (dev->vf_dev[empty] != vf) {
        return status;
    }
    if (dorviw_device_init_pestat(&vf->pestat) != DORVIW_SUCCESS) {
        dorviw_debug_print(dev, kTraceMask, "VF%u - dorviw_device_init_pestat failed\n", vf_id);
    }
    vf->pestat.ops.pestat_setup(&vf->pestat, static_cast<uint8_t>(vf->vf_hmc_fn_id), dev->hw, false);
    // From here on a statistics request gathers real values.
    vf->stats_initialized = 1;
    return status;
}
} // namespace

const dorviw_vchnl_hooks *dorviw_vchnl_hooks_of(const dorviw_sc_dev *dev)
{
    // Never returns null, not even for a null device.
    return dev != nullptr && dev->vchnl_hooks != nullptr ? dev->vchnl_hooks : &kEmptyHooks;
}

void vchnl_pf_send_get_ver_resp(dorviw_sc_dev *dev, uint32_t vf_id, const uint8_t *request)
{
    uint8_t version[4] = {};
    dorviw_vchnl_put(version, DORVIW_VCHNL_CHNL_VER, 4);
    SendResponse(dev, vf_id, request, 0, version, sizeof version, DORVIW_VCHNL_RESP_LEN_VER,
                 "%s: vchnl_pf_send_get_ver_resp: virt channel send failed 0x%x\n", "vchnl_pf_send_get_ver_resp");
}

void vchnl_pf_send_get_hmc_fcn_resp(dorviw_sc_dev *dev, uint32_t vf_id, const uint8_t *request, uint16_t hmc_fcn)
{
    uint8_t function[2] = {};
    dorviw_vchnl_put(function, hmc_fcn, 2);
    SendResponse(dev, vf_id, request, 0, function, sizeof function, DORVIW_VCHNL_RESP_LEN_HMC_FCN,
                 "%s: vchnl_send_get_hmc_fcn_resp: virt channel send failed 0x%x\n",
                 "vchnl_pf_send_get_hmc_fcn_resp");
}

// Sends a bare return code with one zero data byte, 16 + 1 = 17 bytes. The deferred work also
// reports success through it, with code 0.
void vchnl_pf_send_error_resp(dorviw_sc_dev *dev, uint32_t vf_id, const uint8_t *request, uint16_t ret_code)
{
    const uint8_t zero = 0;
    SendResponse(dev, vf_id, request, ret_code, &zero, 1, DORVIW_VCHNL_RESP_LEN_CODE,
                 "%s: vchnl_send_unsupported_resp: virt channel send failed 0x%x\n", "vchnl_pf_send_error_resp");
}

dorviw_status dorviw_vchnl_recv_pf(dorviw_sc_dev *dev, uint32_t vf_id, uint8_t *message, uint16_t length)
{
    if (dev == nullptr || message == nullptr || length == 0) {
        return DORVIW_ERR_PARAM;
    }
    if (dev->vchnl_send == nullptr) {
        return DORVIW_ERR_NOT_READY;
    }
    // A message without its header carries no context to answer to.
    if (length < DORVIW_VCHNL_REQ_LEN_SHORT) {
        return DORVIW_ERR_PARAM;
    }
    const uint16_t op = OpOf(message);
    // Answered before the slot lookup, so a VF can ask for the version without a record and even
    // while another of its messages is in progress.
    if (op == DORVIW_VCHNL_OP_GET_VER) {
        vchnl_pf_send_get_ver_resp(dev, vf_id, message);
        return DORVIW_SUCCESS;
    }
    // Remembers the lowest free slot, but the search runs on, since a freed slot may lie before
    // the VF's own. With slot 0 empty and the VF in slot 1, empty becomes 0 and the record in slot
    // 1 is still found.
    int32_t empty = -1;
    for (uint32_t slot = 0; slot < DORVIW_MAX_VF_PER_PF; ++slot) {
        dorviw_vf_dev *vf = dev->vf_dev[slot];
        if (vf == nullptr) {
            if (empty < 0) {
                empty = static_cast<int32_t>(slot);
            }
            continue;
        }
        if (vf->vf_id == vf_id) {
            HandleKnown(dev, vf_id, message, length, vf, static_cast<uint16_t>(slot));
            return DORVIW_SUCCESS;
        }
    }
    // Without a record, only the HMC-function request creates one. Ops 2 to 4 are dropped
    // unanswered, and higher codes get the invalid-opcode answer.
    if (op != DORVIW_VCHNL_OP_GET_HMC_FCN) {
        if (op > DORVIW_VCHNL_OP_GET_PE_STATS) {
            InvalidOp(dev, vf_id, message, op);
        }
        return DORVIW_SUCCESS;
    }
    return AddVf(dev, vf_id, message, length, empty);
}

void vf_hmc_fcn_done(dorviw_sc_dev *dev, dorviw_vf_dev *vf, dorviw_ccq_cqe_info *completion)
{
    if (dev == nullptr || vf == nullptr || completion == nullptr) {
        return;
    }
    if (completion->error != 0) {
        dorviw_debug_print(dev, kTraceMask,
                           "CQP Completion Error on Get HMC Function.  Maj = 0x%04x, Minor = 0x%04x\n",
                           completion->maj_err_code, completion->min_err_code);
        // Emptied only if it still holds this record. AddVf relies on this to notice that the
        // record is gone when the completion ran inside its hook.
        if (vf->vf_slot < DORVIW_MAX_VF_PER_PF && dev->vf_dev[vf->vf_slot] == vf) {
            dev->vf_dev[vf->vf_slot] = nullptr;
        }
        // Must come before the free, because the VF number and the context to echo are read from
        // the record.
        vchnl_pf_send_error_resp(dev, vf->vf_id, vf->vf_msg_buffer, Code(DORVIW_ERR_CQP_COMPL_ERROR));
        FreeVfDev(dev, vf);
        return;
    }
    dorviw_debug_print(dev, kTraceMask, "CQP Completion Operation Return information = 0x%08x\n",
                       completion->op_ret_val);
    // Keeps the low 16 bits of the result: 0x00010005 would be stored as 5.
    vf->vf_hmc_fn_id = static_cast<uint16_t>(completion->op_ret_val);
    vchnl_pf_send_get_hmc_fcn_resp(dev, vf->vf_id, vf->vf_msg_buffer, vf->vf_hmc_fn_id);
    vf->msg_in_progress = 0;
}

void vf_add_hmc_objs_work(dorviw_vf_dev *vf)
{
    dorviw_sc_dev *dev = vf->dev;
    const uint8_t *message = vf->vf_msg_buffer;
    const uint32_t type = static_cast<uint32_t>(dorviw_vchnl_get(message + kRangeTypeOffset, 2));
    const uint32_t first = static_cast<uint32_t>(dorviw_vchnl_get(message + kRangeIndexOffset, 4));
    const uint32_t count = static_cast<uint32_t>(dorviw_vchnl_get(message + kRangeCountOffset, 4));
    // The VF's HMC is set up by its first add request. If that fails, the flag stays 0 and the
    // next add tries again.
    if (vf->hmc_initialized == 0) {
        const dorviw_status status = dorviw_pf_init_vfhmc(dev, static_cast<uint8_t>(vf->vf_hmc_fn_id), nullptr);
        if (status != DORVIW_SUCCESS) {
            vchnl_pf_send_error_resp(dev, vf->vf_id, message, Code(status));
            vf->msg_in_progress = 0;
            return;
        }
        vf->hmc_initialized = 1;
    }
    dorviw_debug_print(dev, kTraceMask, "DORVIW_VCHNL_OP_ADD_HMC_OBJ_RANGE.  Add %u type %u objects\n", count, type);
    dorviw_hmc_create_obj_info info = {};
    info.info = &vf->vf_hmc_info;
    info.rsrc_type = type;
    info.start_idx = first;
    info.count = count;
    // PBLE objects use paged segment descriptors; every other type uses direct ones.
    info.entry_type = type == kDorviwPbleType ? DORVIW_SD_TYPE_PAGED : DORVIW_SD_TYPE_DIRECT;
    info.is_pf = false;
    const dorviw_status status = dorviw_sc_create_hmc_obj(dev, &info);
    // The recorded count changes only after a successful creation, and it is replaced by this
    // request's count, not added to.
    if (status == DORVIW_SUCCESS && type < DORVIW_HMC_OBJECT_TYPES) {
        vf->hmc_obj[type].cnt = count;
    }
    vchnl_pf_send_error_resp(dev, vf->vf_id, message, Code(status));
    // Cleared after the answer, because message points into the stored copy and the next range
    // request may overwrite it once the flag is 0.
    vf->msg_in_progress = 0;
}

void vf_del_hmc_objs_work(dorviw_vf_dev *vf)
{
    dorviw_sc_dev *dev = vf->dev;
    const uint8_t *message = vf->vf_msg_buffer;
    dorviw_status status = DORVIW_SUCCESS;
    // If no add has set up the VF's HMC, there is nothing to delete and the VF gets code 0.
    if (vf->hmc_initialized != 0) {
        const uint32_t type = static_cast<uint32_t>(dorviw_vchnl_get(message + kRangeTypeOffset, 2));
        const uint32_t count = static_cast<uint32_t>(dorviw_vchnl_get(message + kRangeCountOffset, 4));
        dorviw_debug_print(dev, kTraceMask, "DORVIW_VCHNL_OP_DEL_HMC_OBJ_RANGE.  Delete %u type %u objects\n", count,
                           type);
        dorviw_hmc_del_obj_info info = {};
        info.info = &vf->vf_hmc_info;
        info.rsrc_type = type;
        info.start_idx = static_cast<uint32_t>(dorviw_vchnl_get(message + kRangeIndexOffset, 4));
        info.count = count;
        info.is_pf = false;
        status = dorviw_sc_del_hmc_obj(dev, &info);
    }
    vchnl_pf_send_error_resp(dev, vf->vf_id, message, Code(status));
    vf->msg_in_progress = 0;
}

void dorviw_vchnl_free_vf_devs(dorviw_sc_dev *dev)
{
    if (dev == nullptr) {
        return;
    }
    // Iterates by reference so that the slot itself is emptied. Scheduled work and pending
    // completions hold raw record pointers, so none may still be outstanding when this runs.
    for (dorviw_vf_dev *&vf : dev->vf_dev) {
        if (vf != nullptr) {
            FreeVfDev(dev, vf);
            vf = nullptr;
        }
    }
}
