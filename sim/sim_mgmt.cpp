// The kernel management library as the simulated host answers it.
#include <cstdarg>

#include "sim_moxdriver.h"
#include "vmkmgmt.h"

int vmk_MgmtUserInit(vmk_MgmtApiSignature *signature, uint64_t, vmk_MgmtUserHandle *handle)
{
    int result = -1;
    if (SimMoxTryInit(signature, handle, &result)) {
        return result;
    }
    // No other driver of the simulated host registers a management interface yet.
    return -1;
}

int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtUserHandle handle, uint64_t, uint32_t callbackId, uint32_t paramCount, ...)
{
    if (SimMoxOwnsHandle(handle)) {
        va_list args;
        va_start(args, paramCount);
        void *record = va_arg(args, void *);
        va_end(args);
        return SimMoxInvoke(handle, callbackId, paramCount, record);
    }
    return -1;
}

int vmk_MgmtUserDestroy(vmk_MgmtUserHandle handle)
{
    if (SimMoxOwnsHandle(handle)) {
        return SimMoxDestroy(handle);
    }
    return -1;
}
