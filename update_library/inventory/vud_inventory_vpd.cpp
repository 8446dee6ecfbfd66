// The inventory's decision on the VPD module: updated from the VPD data
// component of the FLB file named as the option-ROM image, when that
// component is there for the device.
#include "kepos_memory.h"
#include "vud_file.h"
#include "vud_inventory.h"
#include "vud_inventory_log.h"
#include "vud_wyx.h"

namespace {

// Reads the FLB file (Size bytes) into Flb and marks the VPD module for an
// update when the file carries VPD data for the device.
uint32_t InventoryVpdOfFlb(VUD_DEVICE *Device, uint8_t *Flb, uint32_t Size)
{
    uint32_t status = _VudReadImageFromFile(Device, Device->Orom.ImagePath, VUD_IMAGE_KIND_OROM, Flb, &Size);
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    status = VudCheckFlb3ImageExistence(Flb, Size, VUD_FLB3_INDEX_VPD_DATA);
    if (status == VUD_COMPONENT_NOT_FOUND) {
        VudDebugPrint("VPD_DATA image doesn't exist in FLB file. Skipping update.\n");
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("VudCheckFlb3ImageExistence", status);
        return status;
    }
    KEP_VENDOR_INFORMATION id = {};
    if ((status = _VudGet4PartDeviceId(Device, &id)) != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudGet4PartDeviceId", status);
        return status;
    }
    uint32_t offset = _VudFindFlb3Component(Flb, Size, VUD_FLB3_INDEX_VPD_DATA);
    if (offset >= Size) {
        return VUD_SUCCESS;
    }
    status = _VudValidateFlb3SupportedDevices(Flb, Size, VUD_FLB3_INDEX_VPD_DATA, offset, &id, id.RevisionId, true);
    if (status == VUD_COMPONENT_NOT_FOUND) {
        VudDebugPrint("VPD_DATA image doesn't support this device. Skipping update.\n");
        return VUD_SUCCESS;
    }
    Device->Vpd.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
    return status;
}

}  // namespace

uint32_t _VudInventoryVpd(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // Room for the largest location a family answers (a kind and an offset).
    uint32_t location[2] = {};
    uint32_t status = _VudGetVpdOffset(Device, nullptr, location);
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudGetVpdOffset", status);
        VudDebugPrint("VPD pointer is incorrect. Skipping update.\n");
        return VUD_SUCCESS;
    }
    if (Device->Orom.ImagePath[0] == '\0') {
        VudDebugPrint("FLB file not found. Skipping update.\n");
        return VUD_SUCCESS;
    }
    uint32_t size = 0;
    if ((status = _VudReadImageFromFile(Device, Device->Orom.ImagePath, VUD_IMAGE_KIND_OROM, nullptr, &size)) !=
        VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    uint8_t *flb = static_cast<uint8_t *>(KEP_ALLOCATE(size == 0 ? 1 : size));
    if (flb == nullptr) {
        VUD_INVENTORY_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    status = InventoryVpdOfFlb(Device, flb, size);
    KEP_FREE(flb);
    return status;
}
