// Declarations of the ESXi kernel management library calls the access layer
// uses. The record layouts of the signature and callback descriptions belong
// to the library; only the values the layer fills in are fixed by us.
#pragma once

#include <cstdint>

typedef uint64_t vmk_MgmtUserHandle;

#define VMK_MGMT_NAME_LENGTH 32
#define VMK_MGMT_MAX_CALLBACKS 8

// One kernel callback of a management interface.
typedef struct {
    uint32_t callbackId;     // 16..19
    uint32_t paramCount;     // parameters the callback takes
    uint32_t paramSize[2];   // size in bytes of each parameter
} vmk_MgmtCallbackInfo;

// The signature a user-world program hands to vmk_MgmtUserInit; the kernel
// side accepts it when a loaded module registered the same name, version and
// vendor.
typedef struct {
    uint32_t version;
    char name[VMK_MGMT_NAME_LENGTH];
    char vendor[VMK_MGMT_NAME_LENGTH];
    uint32_t numCallbacks;
    vmk_MgmtCallbackInfo callbacks[VMK_MGMT_MAX_CALLBACKS];
} vmk_MgmtApiSignature;

// 0 on success; the handle is written on success only.
int vmk_MgmtUserInit(vmk_MgmtApiSignature *signature, uint64_t cookie, vmk_MgmtUserHandle *handle);

// Invokes kernel callback callbackId with paramCount pointer arguments; each
// pointer's target is read and written back in place. 0 when the call was
// delivered; the callee's own result travels inside its record.
int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtUserHandle handle, uint64_t instanceId, uint32_t callbackId,
                                  uint32_t paramCount, ...);

// 0 on success.
int vmk_MgmtUserDestroy(vmk_MgmtUserHandle handle);
