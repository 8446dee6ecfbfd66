// The protocol-engine entry points' shared steps: finding the engine, waiting
// for a posted element and checking a shared-code result.
#include "dorv_d_pe.h"
#include "dorv_d_pe_i.h"
#include "dorviw.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepstatus.h"

dorviw_sc_dev *_KepDorvPeEngine(KEP_ADAPTER_HANDLE Handle, KEP_STATUS *Status)
{
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr) {
        *Status = KEP_STATUS_ADAPTER_HANDLE_INVALID;
        return nullptr;
    }
    if (dev->cqp == nullptr) {
        *Status = KEP_STATUS_QUEUE_ENABLE_FAILED;
        return nullptr;
    }
    *Status = KEP_SUCCESS;
    return dev;
}

dorviw_sc_dev *_KepDorvPeEnter(KEP_ADAPTER_HANDLE Handle, const char *Name, bool ArgumentsGiven, KEP_STATUS *Status)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Name);
    dorviw_sc_dev *dev = _KepDorvPeEngine(Handle, Status);
    if (dev != nullptr && !ArgumentsGiven) {
        *Status = KEP_INVALID_PARAMETER;
        return nullptr;
    }
    return dev;
}

KEP_STATUS _KepDorvPeWait(dorviw_sc_dev *Dev, uint8_t Op, dorviw_ccq_cqe_info *Completion)
{
    dorviw_ccq_cqe_info info = {};
    dorviw_ccq_cqe_info *into = Completion != nullptr ? Completion : &info;
    const dorviw_status status = Dev->cqp_ops->poll_for_cqp_op_done(Dev->cqp, Op, into);
    if (status != DORVIW_SUCCESS) {
        KepDebugPrint(DORV_PE_FAILURE_MASK, "poll_for_cqp_op_done returned error 0x%x \n",
                      static_cast<uint32_t>(status));
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvPeCheck(dorviw_status Status, const char *Name)
{
    if (Status == DORVIW_SUCCESS) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(DORV_PE_FAILURE_MASK, "%s returned error 0x%x \n", Name, static_cast<uint32_t>(Status));
    return KEP_STATUS_INITIALIZATION_FAILED;
}

KEP_STATUS _KepDorvPePosted(dorviw_sc_dev *Dev, dorviw_status Posted, const char *Name, uint8_t Op,
                            dorviw_ccq_cqe_info *Completion)
{
    const KEP_STATUS status = _KepDorvPeCheck(Posted, Name);
    return status != KEP_SUCCESS ? status : _KepDorvPeWait(Dev, Op, Completion);
}

void *_KepDorvPeZeroed(uint32_t Bytes)
{
    auto *block = static_cast<uint8_t *>(KEP_ALLOCATE(Bytes));
    for (uint32_t i = 0; block != nullptr && i < Bytes; ++i) {
        block[i] = 0;
    }
    return block;
}
