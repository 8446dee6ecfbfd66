// The kernel management library as the simulated host answers it.
#include <cstdarg>

#include "vmkmgmt.h"

// No driver of the simulated host registers a management interface yet.
int vmk_MgmtUserInit(vmk_MgmtApiSignature *, uint64_t, vmk_MgmtUserHandle *) { return -1; }

int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtUserHandle, uint64_t, uint32_t, uint32_t, ...) { return -1; }

int vmk_MgmtUserDestroy(vmk_MgmtUserHandle) { return -1; }
