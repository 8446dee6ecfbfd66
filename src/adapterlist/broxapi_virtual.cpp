// The virtual functions of an opened adapter as an adapter list of their
// own, each node opened.
#include "broxapi.h"
#include "broxapi_i.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepvirtualdevicelocations.h"

void _BroxScanForVirtualAdapters(KEP_ADAPTER_HANDLE Handle, BROX_ADAPTER_LIST *List)
{
    if (List == nullptr) {
        return;
    }
    if (*List != nullptr) {
        BroxFreeAdapterList(List);
    }
    uint32_t count = 0;
    // A failure leaves the count 0: no virtual devices.
    (void)KepGetVirtualDeviceLocations(Handle, nullptr, &count);
    if (count == 0) {
        return;
    }
    KEP_DEVICE_LOCATION *locations = _BroxAllocateLocations(count);
    uint32_t capacity = count;
    if (locations == nullptr || KepGetVirtualDeviceLocations(Handle, locations, &count) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unable to scan the bus\n");
        KEP_FREE(locations);
        return;
    }
    // The second answer may not claim more locations than the first.
    if (count > capacity) {
        count = capacity;
    }
    for (uint32_t i = 0; i < count; i++) {
        KEP_DEVICE device;
        KEP_STATUS status = KepGetDeviceInformation(locations[i], &device);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "KepGetDeviceInformation failed %x!\n", status);
            continue;
        }
        BroxNodeImage image = _BroxAllocateNodeImage();
        if (image == nullptr) {
            break;
        }
        // A node that cannot be opened is listed all the same, without a handle.
        (void)BroxInitializeAdapterNodeSafe(locations[i], &device, sizeof(device), 1, 0, image.get());
        _BroxListNodeImage(List, image.get());
    }
    KEP_FREE(locations);
}

KEP_STATUS BroxGenerateVirtualAdapterList(KEP_ADAPTER_HANDLE Handle, BROX_ADAPTER_LIST *List)
{
    _BroxScanForVirtualAdapters(Handle, List);
    if (List == nullptr || *List == nullptr) {
        return BROX_STATUS_ADAPTER_LIST_NOT_GENERATED;
    }
    return KEP_SUCCESS;
}

BROX_ADAPTER_LIST BroxInitializeVirtualAdapters(BROX_ADAPTER_NODE *Node, uint32_t Maximum)
{
    if (Node == nullptr) {
        return nullptr;
    }
    BROX_ADAPTER_LIST list = nullptr;
    if (BroxGenerateVirtualAdapterList(Node->AdapterHandle, &list) != KEP_SUCCESS) {
        return list;
    }
    uint32_t count = BroxGetAdapterCount(list);
    uint32_t opened = count < Maximum ? count : Maximum;
    for (uint32_t i = 0; i < opened; i++) {
        BROX_ADAPTER_NODE *vf = BroxGetNthAdapter(list, static_cast<int32_t>(i));
        const KEP_DEVICE_LOCATION &location = vf->DeviceLocation;
        KepDebugPrint(KEP_DEBUG_DIAG, " Found VF #%d at %d/%d.%d\n", static_cast<int>(i), location.Bus,
                      location.DeviceFunction & 0x7F, location.DeviceFunction >> 7);
        KEP_STATUS status = BroxInitializeAdapter(0xFF000000u, vf);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_DIAG, " Couldn't init VF adapter #%d. Failed code 0x%08x, %s",
                          static_cast<int>(i), status, KepGetStatusCodeTextOrEmpty(status));
        }
    }
    return list;
}
