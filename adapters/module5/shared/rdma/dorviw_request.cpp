// Deferred CQP requests: one command with its builder's arguments, run at
// once while the send ring has room and nothing waits, else queued and run
// in order when room comes.
#include "dorviw.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_request.h"

namespace {
// The parameter keeps just the address of the info record. For a queued request the record must
// therefore stay alive and unchanged until cqp_request_drain has run it.
template <typename T> T *Arg(const dorviw_cqp_request *request, uint32_t index)
{
    return reinterpret_cast<T *>(static_cast<uintptr_t>(request->parameters[index]));
}
// The cast keeps the low bits of the 64-bit parameter: 0x101 read as uint8_t gives 1.
template <typename T> T Value(const dorviw_cqp_request *request, uint32_t index)
{
    return static_cast<T>(request->parameters[index]);
}

// Maps a command to its builder and unpacks the arguments that builder takes. The object's real
// type depends on the command, and nothing here checks that the two agree, so whoever fills the
// request must pair them correctly.
dorviw_status RunCommand(dorviw_sc_dev *dev, dorviw_cqp_request *r)
{
    const bool post = r->post_sq != 0;
    // Casting from void pointer checks nothing. For commands on a queue or device the object is
    // another type, and those cases cast it again and leave this pointer unused.
    auto *cqp = static_cast<dorviw_sc_cqp *>(r->object);
    switch (r->cmd) {
    case DORVIW_CMD_DELETE_LOCAL_IP:
        return delete_local_ipaddr_entry(cqp, Value<uint8_t>(r, 0), Value<uint8_t>(r, 1), r->scratch, post);
    case DORVIW_CMD_CEQ_DESTROY:
        return ceq_stop(static_cast<dorviw_sc_ceq *>(r->object), r->scratch, post);
    case DORVIW_CMD_AEQ_DESTROY:
        return aeq_stop(static_cast<dorviw_sc_aeq *>(r->object), r->scratch, post);
    case DORVIW_CMD_DELETE_ARP:
        return delete_arp_cache_entry(cqp, Value<uint16_t>(r, 0), r->scratch, post);
    case DORVIW_CMD_MANAGE_APBVT:
        return manage_apbvt_entry(cqp, Arg<dorviw_apbvt_info>(r, 0), r->scratch, post);
    case DORVIW_CMD_CEQ_CREATE:
        return ceq_start(static_cast<dorviw_sc_ceq *>(r->object), r->scratch, post);
    case DORVIW_CMD_AEQ_CREATE:
        return aeq_start(static_cast<dorviw_sc_aeq *>(r->object), r->scratch, post);
    case DORVIW_CMD_ALLOC_LOCAL_MAC_IP:
        return alloc_local_mac_ipaddr_entry(cqp, r->scratch, post);
    case DORVIW_CMD_ADD_LOCAL_MAC_IP:
        return add_local_mac_ipaddr_entry(cqp, Arg<dorviw_local_mac_ipaddr_entry_info>(r, 0), r->scratch, post);
    case DORVIW_CMD_MANAGE_QHASH:
        return qhash_entry_manage(cqp, Arg<dorviw_qhash_table_info>(r, 0), r->scratch, post);
    case DORVIW_CMD_QP_MODIFY:
        return qp_change_state(static_cast<dorviw_sc_qp *>(r->object), Arg<dorviw_qp_modify_info>(r, 0), r->scratch,
                               post);
    case DORVIW_CMD_QP_UPLOAD_CONTEXT:
        return qp_read_context(static_cast<dorviw_sc_qp *>(r->object), Arg<dorviw_upload_context_info>(r, 0),
                               r->scratch, post);
    case DORVIW_CMD_CQ_CREATE:
        return iwarp_cq_create(static_cast<dorviw_sc_cq *>(r->object), r->scratch, Value<uint8_t>(r, 0), post);
    case DORVIW_CMD_CQ_DESTROY:
        return iwarp_cq_destroy(static_cast<dorviw_sc_cq *>(r->object), r->scratch, post);
    case DORVIW_CMD_QP_CREATE:
        return qp_start(static_cast<dorviw_sc_qp *>(r->object), Arg<dorviw_qp_create_info>(r, 0), r->scratch, post);
    case DORVIW_CMD_QP_DESTROY:
        return iwarp_qp_destroy(static_cast<dorviw_sc_qp *>(r->object), r->scratch, Value<uint8_t>(r, 0),
                                Value<uint8_t>(r, 1), post);
    case DORVIW_CMD_ALLOC_STAG:
        return alloc_stag(static_cast<dorviw_sc_dev *>(r->object), Arg<dorviw_allocate_stag_info>(r, 0), r->scratch,
                          post);
    case DORVIW_CMD_MR_REG_NON_SHARED:
        return mr_reg_non_shared(static_cast<dorviw_sc_dev *>(r->object), Arg<dorviw_reg_ns_stag_info>(r, 0),
                                 r->scratch, post);
    case DORVIW_CMD_DEALLOC_STAG:
        return dealloc_stag(static_cast<dorviw_sc_dev *>(r->object), Arg<dorviw_dealloc_stag_info>(r, 0), r->scratch,
                            post);
    case DORVIW_CMD_MW_ALLOC:
        return window_alloc(static_cast<dorviw_sc_dev *>(r->object), Value<uint32_t>(r, 0), Value<uint16_t>(r, 1),
                            r->scratch, post);
    case DORVIW_CMD_QP_FLUSH_WQES:
        return qp_flush_queues(static_cast<dorviw_sc_qp *>(r->object), Arg<dorviw_qp_flush_info>(r, 0), r->scratch,
                               post);
    case DORVIW_CMD_ADD_ARP_CACHE_ENTRY:
        return add_arp_cache_entry(cqp, Arg<dorviw_arp_entry_info>(r, 0), r->scratch, post);
    case DORVIW_CMD_MANAGE_PUSH_PAGE:
        return push_page_manage(cqp, Arg<dorviw_push_page_info>(r, 0), r->scratch, post);
    case DORVIW_CMD_UPDATE_PE_SDS:
        // Uses the device passed in rather than the request's object, and the post flag has no
        // part in it.
        return sd_update_post(dev, Arg<dorviw_sd_request>(r, 0), r->scratch);
    case DORVIW_CMD_MANAGE_HMC_PM_FUNC_TABLE:
        // Posts whatever post_sq says, as do the VF PBLE and FPM commands below.
        return pm_function_table_manage(cqp, Value<uint8_t>(r, 0), Value<uint8_t>(r, 1), r->scratch, true);
    case DORVIW_CMD_SUSPEND:
        return qp_suspend(static_cast<dorviw_sc_qp *>(r->object), r->scratch);
    case DORVIW_CMD_RESUME:
        return qp_resume(static_cast<dorviw_sc_qp *>(r->object), r->scratch);
    case DORVIW_CMD_MANAGE_VF_PBLE_BP:
        return vf_pble_backing_manage(cqp, Arg<dorviw_vf_pble_info>(r, 0), r->scratch, true);
    case DORVIW_CMD_QUERY_FPM_VALUES:
        // The function id takes parameter 0, so the buffer record sits at parameter 1, unlike the
        // other info records.
        return fpm_query(cqp, Value<uint8_t>(r, 0), Arg<dorviw_fpm_buffer>(r, 1), r->scratch, true,
                         DORVIW_WAIT_NONE);
    case DORVIW_CMD_COMMIT_FPM_VALUES:
        return fpm_commit(cqp, Value<uint8_t>(r, 0), Arg<dorviw_fpm_buffer>(r, 1), r->scratch, true,
                          DORVIW_WAIT_NONE);
    default:
        return DORVIW_ERR_BAD_REQUEST;
    }
}
} // namespace

// Takes no lock itself; submit and drain call it between the lock hooks. A direct caller skips
// both the queue and the test for ring room.
dorviw_status cqp_request_run(dorviw_sc_dev *dev, dorviw_cqp_request *request)
{
    if (!dorviw_dev_valid(dev) || request == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    // Commands 1 to 30 pass. The check also bounds the index into cqp_cmd_stats, which has 31
    // entries, so it must come before the count.
    if (request->cmd == 0 || request->cmd >= DORVIW_CQP_REQUEST_COMMANDS) {
        return DORVIW_ERR_BAD_REQUEST;
    }
    // Counts attempts, including those whose builder then fails.
    ++dev->cqp_cmd_stats[request->cmd];
    return RunCommand(dev, request);
}

// Success can mean that the command was posted or merely that it was queued. A queued request is
// linked in through its own list member, so its memory must stay valid until it is drained. Its
// command number is not checked until then.
dorviw_status cqp_request_submit(dorviw_sc_dev *dev, dorviw_cqp_request *request)
{
    if (!dorviw_dev_valid(dev) || dev->cqp == nullptr || request == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_status status = DORVIW_SUCCESS;
    dorviw_acquire_request_lock(dev);
    // Both conditions are needed to keep order: if A is waiting and room has just appeared, a new
    // B must queue behind A instead of overtaking it.
    if (!cqp_ring_full(dev->cqp) && dorviw_list_empty(&dev->cqp_cmd_head)) {
        status = cqp_request_run(dev, request);
    } else {
        dorviw_list_append(&dev->cqp_cmd_head, &request->list);
    }
    dorviw_release_request_lock(dev);
    return status;
}

// Runs waiting requests from the front until the ring fills, the list empties or one fails. With
// nothing to run it returns success; otherwise it returns the status of the last request run.
dorviw_status cqp_request_drain(dorviw_sc_dev *dev)
{
    if (!dorviw_dev_valid(dev) || dev->cqp == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_status status = DORVIW_SUCCESS;
    dorviw_acquire_request_lock(dev);
    // Room is tested before a request is taken off, so a full ring leaves the list untouched.
    while (!cqp_ring_full(dev->cqp) && !dorviw_list_empty(&dev->cqp_cmd_head)) {
        // The cast from list node to request holds because list is the first member of
        // dorviw_cqp_request.
        auto *request = reinterpret_cast<dorviw_cqp_request *>(dorviw_list_take_first(&dev->cqp_cmd_head));
        status = cqp_request_run(dev, request);
        // The failing request is already off the list and is not put back; those behind it stay
        // queued for the next drain.
        if (status != DORVIW_SUCCESS) {
            break;
        }
    }
    dorviw_release_request_lock(dev);
    return status;
}
