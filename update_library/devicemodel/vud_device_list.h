// The device list: one device record per adapter, built from the adapter
// list with one function record per PCI function; walking, copying and
// freeing it.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "vud_device.h"
#include "vud_list.h"

[[nodiscard]] uint32_t VudGetDevicesList(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t _VudAddNewAdapter(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t _VudAddNewFunction(VUD_DEVICE *Device, BROX_ADAPTER_NODE *Node);
// The node's device (or function) when its flags share a bit with the mask,
// else null; 0, 101 for a null node, 3 for a node without data.
[[nodiscard]] uint32_t VudGetDeviceStruct(VUD_LIST_NODE *Node, uint32_t FlagMask, VUD_DEVICE **Device);
[[nodiscard]] uint32_t VudGetFunctionStruct(VUD_LIST_NODE *Node, uint32_t FlagMask, VUD_FUNCTION **Function);
// Calls Each for every selected device of the list, in list order; a node
// that cannot be read ends the walk with LookupFailure, else 0.
template <typename Visit>
[[nodiscard]] uint32_t VudForEachSelectedDevice(VUD_LIST *DeviceList, uint32_t LookupFailure, Visit Each)
{
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        if (VudGetDeviceStruct(node, VUD_FLAG_SELECTED, &device) != VUD_SUCCESS) {
            return LookupFailure;
        }
        if (device != nullptr) {
            Each(device);
        }
    }
    return VUD_SUCCESS;
}
void _VudPropagateDeviceState(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSetDefaultFunction(VUD_DEVICE *Device);
VUD_LIST_NODE *_VudFindSupportedFunction(VUD_DEVICE *Device);
bool _VudIsDeviceSupported(BROX_ADAPTER_NODE *Node);
// True when the library holds a device configuration record for the MAC type.
bool _VudHasDeviceConfigurationRecord(uint64_t MacType);
void _VudFreeDevice(VUD_DEVICE *Device, bool ReleaseAdapters);
// The release routine of the list: 101 for a null list, else the list's own
// release status, which the release paths may ignore.
uint32_t VudFreeDevicesList(VUD_LIST *DeviceList, bool ReleaseAdapters);
void VudFreeAdapterList(void);
[[nodiscard]] uint32_t VudGetNextSystemDevice(BROX_ADAPTER_NODE **Node);
VUD_DEVICE *VudIterateThroughDeviceList(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t _VudCopyDeviceInformation(VUD_DEVICE *Target, VUD_DEVICE *Source, bool CopyImages);
[[nodiscard]] uint32_t _VudCopyFlashTypeImages(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Target,
                                               const VUD_IMAGE_HANDLE *Source, bool CopyImages);
[[nodiscard]] uint32_t _VudAddDeviceList(VUD_LIST *Target, VUD_LIST *Source);
// Action and comment in one word: action in the low 32 bits, comment above.
void VudSetActionByMode(VUD_LIST *DeviceList, uint32_t ModeMask, uint64_t ActionAndComment);
// Test support: forgets the adapter list (the caller frees it) and resets
// the cursors.
void _VudResetDeviceListStateForTest(void);
