// The device record of a 1-gigabit virtual function: built from its parent
// physical function (MAC id 64) and the parent's SR-IOV capability, which
// places the VF's register and MSI-X windows.
#include <cstring>

#include "device_i.h"
#include "fumo_api.h"
#include "kepdebugcategories.h"
#include "kepdevicelocation.h"
#include "kepos_debug.h"
#include "module0.h"
#include "olvi_devids.h"
#include "olvi_i.h"
#include "olvi_vf_pf.h"
#include "pciexp_i.h"

namespace {

constexpr uint32_t kVfIndexBase = 8;
constexpr uint32_t kNetworkController = 2;
constexpr uint32_t kVfResourceCount = 2;
constexpr uint32_t kMsixResource = 3;
constexpr uint64_t kBarFlags = 7;

// The VF device ID of the parents of MAC id 64 (the first the table lists).
uint16_t VfDeviceId()
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == fumo_Q61_vf) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

uint32_t ConfigDword(const KEP_DEVICE_LOCATION &Location, uint32_t Index)
{
    uint32_t value = 0;
    (void)KepReadPciExConfigDword(Location, Index, &value);
    return value;
}

} // namespace

uint32_t _KepOlviVirtualFunctionIndex(const KEP_DEVICE_LOCATION *Location)
{
    return ((static_cast<uint32_t>(Location->DeviceFunction) >> 1) & 0x3Fu) - kVfIndexBase;
}

KEP_STATUS _KepOlviBuildVirtualDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    if (Location == nullptr || Device == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Location->VirtualFunction == 0) {
        return KEP_STATUS_INVALID_PCI_SLOT;
    }
    std::memset(Device, 0, sizeof *Device);
    KEP_DEVICE_LOCATION parent = {};
    KEP_STATUS status = KepGetDeviceLocationFromPciExpressSlot(Location->Bus, &parent);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "KepGetDeviceLocationFromPciExpressSlot failed 0x%08x\n", status);
        return status;
    }
    KEP_DEVICE parentDevice = {};
    status = KepGetDeviceInformation(parent, &parentDevice);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "KepGetDeviceInformation for parent device failed 0x%08x\n", status);
        return status;
    }
    fumo_hw work{};
    work.device_id = parentDevice.DeviceId;
    work.vendor_id = parentDevice.VendorId;
    (void)fumo_set_mac_type(&work);
    if (_KepOlviMacIdFromSharedMacType(work.mac.type) != KEP_MAC_TYPE_1G_64) {
        Device->DeviceId = 0;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Couldn't find a matching MAC type for the parent device: 0x%04x\n",
                      parentDevice.DeviceId);
        return KEP_STATUS_INVALID_PCI_SLOT;
    }
    uint64_t stride = static_cast<uint64_t>(ConfigDword(parent, OLVI_SRIOV_PAGE_SIZE_DWORD)) << 12;
    stride = stride > OLVI_VF_MIN_STRIDE ? stride : OLVI_VF_MIN_STRIDE;
    const uint64_t index = _KepOlviVirtualFunctionIndex(Location);
    Device->KindTag = KEP_DEVICE_TAG;
    Device->DeviceId = VfDeviceId();
    Device->VendorId = parentDevice.VendorId;
    Device->SubsystemVendorId = parentDevice.SubsystemVendorId;
    Device->SubsystemId = parentDevice.SubsystemId;
    Device->RevisionId = parentDevice.RevisionId;
    Device->SubClass = parentDevice.SubClass;
    Device->ClassCode = kNetworkController;
    Device->ResourceCount = kVfResourceCount;
    Device->Resources[0].Type = KEP_RESOURCE_TYPE_MEMORY;
    Device->Resources[0].Address = (ConfigDword(parent, OLVI_SRIOV_VF_BAR0_DWORD) & ~kBarFlags) + index * stride;
    Device->Resources[kMsixResource].Type = KEP_RESOURCE_TYPE_MEMORY;
    Device->Resources[kMsixResource].Address =
        (ConfigDword(parent, OLVI_SRIOV_VF_BAR3_DWORD) & ~kBarFlags) + index * 2 * stride;
    Device->Location = *Location;
    return KEP_SUCCESS;
}
