// Images out of an FLB container: the image helpers search the run's copy
// of the whole file for the image of a device.
#include <cstring>

#include "kepos_file.h"
#include "kepos_memory.h"
#include "vud_device.h"
#include "vud_device_image.h"
#include "vud_file.h"
#include "vud_log.h"
#include "vud_status.h"
#include "wyxflb.h"

uint32_t _VudReadFlbImage(const WYX_4PART_DEVICE_ID *Identity, uint16_t Revision, const char *FileName,
                          uint32_t Kind, uint16_t PhyFamily, void *Buffer, uint32_t *Size)
{
    if (Identity == nullptr || FileName == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_IMAGE_FILE *file = nullptr;
    uint32_t status = _VudOpenImageFileForReader(FileName, &file);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (file->Size > 0x7FFFFFFFu) {
        return VUD_FILE_ACCESS_FAILED;
    }
    const uint8_t *flb = file->Bytes;
    const uint32_t flbSize = file->Size;
    if (Kind == VUD_IMAGE_KIND_EEPROM || Kind == VUD_IMAGE_KIND_NVM) {
        uint32_t size = WyxGetNvmImageSize(Identity, Revision, flb, flbSize);
        if (size == 0) {
            VUD_LOG_CALL_ERROR("WyxGetNvmImageSize", VUD_IMAGE_NOT_USABLE);
            status = VUD_IMAGE_NOT_USABLE;
        } else if (Buffer != nullptr && WyxReadNvmFromFlb(Identity, Revision, flb, flbSize, Buffer, *Size) != 0) {
            status = VUD_IMAGE_NOT_USABLE;
        } else {
            *Size = Buffer != nullptr && *Size < size ? *Size : size;
        }
    } else if (Kind == VUD_IMAGE_KIND_PHY_NVM) {
        uint16_t family = PhyFamily;
        uint32_t size = WyxGetPhyNvmImageSize(Identity, Revision, &family, flb, flbSize);
        if (size == 0) {
            VUD_LOG_CALL_ERROR("WyxGetPhyNvmImageSize", VUD_IMAGE_NOT_USABLE);
            status = VUD_IMAGE_NOT_USABLE;
        } else if (Buffer != nullptr &&
                   WyxReadPhyNvmFromFlb(Identity, Revision, &family, flb, flbSize, Buffer, *Size) != 0) {
            status = VUD_IMAGE_NOT_USABLE;
        } else {
            *Size = Buffer != nullptr && *Size < size ? *Size : size;
        }
    }
    return status;
}

uint32_t _VudReadImageFromFlb(VUD_DEVICE *Device, const char *FileName, uint32_t Kind, uint16_t PhyFamily,
                              void *Buffer, uint32_t *Size)
{
    if (Device == nullptr || FileName == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // The device is named for the search by its four PCI IDs and the
    // revision of its default function.
    WYX_4PART_DEVICE_ID identity = {};
    uint32_t status = _VudGetWyxVendorInformation(Device, &identity);
    if (status != VUD_SUCCESS) {
        return status;
    }
    KEP_VENDOR_INFORMATION information = {};
    _VudGetPciVendorInformation(Device, &information);
    return _VudReadFlbImage(&identity, information.RevisionId, FileName, Kind, PhyFamily, Buffer, Size);
}
