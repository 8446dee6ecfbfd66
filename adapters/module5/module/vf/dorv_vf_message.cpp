// Messages between a PF and its VFs: the PF takes a VF's message off its
// own admin receive queue; the VF side has no receive step of its own.
#include "dorv_i.h"
#include "dorv_vf.h"
#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
// The VF's receive step: not provided by this family.
KEP_STATUS VfReceiveStep(KEP_VIRTUAL_ADAPTER_HANDLE, void *, uint16_t *) { return KEP_STATUS_NOT_IMPLEMENTED; }
} // namespace

KEP_STATUS _KepDorvPfReceiveMessageFromVf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Buffer, uint16_t *Length)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (VirtualAdapter == nullptr || Buffer == nullptr || Length == nullptr || *Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    // The PF's admin receive queue carries the VFs' messages; the caller's
    // length word gives the buffer's size.
    KEP_ADAPTER_HANDLE pf = _KepDorvVfObject(VirtualAdapter)->ParentHandle;
    const uint16_t capacity = *Length;
    KEP_STATUS status = KEP_STATUS_NO_RECEIVE_PENDING;
    for (uint32_t attempt = 0; attempt < DORV_VF_MESSAGE_TRIES; attempt++) {
        if (attempt != 0) {
            KepDelayMilliseconds(DORV_VF_MESSAGE_WAIT_MS);
        }
        KEP_ADMINQ_DESCRIPTOR descriptor = {};
        uint32_t pending = 0;
        status = KepReceiveAdminQEvent(pf, &descriptor, sizeof(descriptor), Buffer, capacity, &pending);
        if (status == KEP_SUCCESS && KepAdminQGetCookieHigh(&descriptor) == DORV_VF_MESSAGE_COOKIE) {
            // The bytes delivered, never more than the buffer holds.
            const uint16_t length = KepAdminQGetDataLength(&descriptor);
            *Length = length < capacity ? length : capacity;
            return KEP_SUCCESS;
        }
    }
    // Events of other kinds are not a message from the VF.
    return status == KEP_SUCCESS ? KEP_STATUS_NO_RECEIVE_PENDING : status;
}

KEP_STATUS _KepDorvVfReceiveMessageFromPf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Buffer, uint16_t *Length)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    KEP_STATUS status = KEP_STATUS_NOT_IMPLEMENTED;
    for (uint32_t attempt = 0; attempt < DORV_VF_MESSAGE_TRIES; attempt++) {
        if (attempt != 0) {
            KepDelayMilliseconds(DORV_VF_MESSAGE_WAIT_MS);
        }
        status = VfReceiveStep(VirtualAdapter, Buffer, Length);
        if (status == KEP_SUCCESS) {
            break;
        }
    }
    return status;
}
