// Commands of the deferred CQP requests (the request's command byte) and
// what each request's parameters hold: the builder's info record at
// parameter 0 as a pointer, or its scalar arguments in order.
#pragma once

#include "dorviw_type.h"

enum dorviw_cqp_command {
    DORVIW_CMD_DELETE_LOCAL_IP = 1,
    DORVIW_CMD_CEQ_DESTROY = 2,
    DORVIW_CMD_AEQ_DESTROY = 3,
    DORVIW_CMD_DELETE_ARP = 4,
    DORVIW_CMD_MANAGE_APBVT = 5,
    DORVIW_CMD_CEQ_CREATE = 6,
    DORVIW_CMD_AEQ_CREATE = 7,
    DORVIW_CMD_ALLOC_LOCAL_MAC_IP = 8,
    DORVIW_CMD_ADD_LOCAL_MAC_IP = 9,
    DORVIW_CMD_MANAGE_QHASH = 10,
    DORVIW_CMD_QP_MODIFY = 11,
    DORVIW_CMD_QP_UPLOAD_CONTEXT = 12,
    DORVIW_CMD_CQ_CREATE = 13,
    DORVIW_CMD_CQ_DESTROY = 14,
    DORVIW_CMD_QP_CREATE = 15,
    DORVIW_CMD_QP_DESTROY = 16,
    DORVIW_CMD_ALLOC_STAG = 17,
    DORVIW_CMD_MR_REG_NON_SHARED = 18,
    DORVIW_CMD_DEALLOC_STAG = 19,
    DORVIW_CMD_MW_ALLOC = 20,
    DORVIW_CMD_QP_FLUSH_WQES = 21,
    DORVIW_CMD_ADD_ARP_CACHE_ENTRY = 22,
    DORVIW_CMD_MANAGE_PUSH_PAGE = 23,
    DORVIW_CMD_UPDATE_PE_SDS = 24,
    DORVIW_CMD_MANAGE_HMC_PM_FUNC_TABLE = 25,
    DORVIW_CMD_SUSPEND = 26,
    DORVIW_CMD_RESUME = 27,
    DORVIW_CMD_MANAGE_VF_PBLE_BP = 28,
    DORVIW_CMD_QUERY_FPM_VALUES = 29,
    DORVIW_CMD_COMMIT_FPM_VALUES = 30,
};

// The request lock (the OS layer's lock hooks, empty here).
void dorviw_acquire_request_lock(dorviw_sc_dev *dev);
void dorviw_release_request_lock(dorviw_sc_dev *dev);
