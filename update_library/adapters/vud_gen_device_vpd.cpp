// Where the VPD area lies (slots 18 and 19): the word offset that the
// preservation record of the VPD (id 12) resolves to on the device or in an
// image.
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_nvm_log.h"
#include "vud_preserve.h"

namespace {

uint32_t VpdRecord(KEP_ADAPTER_HANDLE Handle, VUD_PRESERVE_RECORD *Record)
{
    *Record = {};
    uint32_t status = _VudGetPreserveRecord(Handle, 0, VUD_PRESERVE_ID_VPD, Record);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetPreserveRecord", status);
        return status;
    }
    if (Record->Id != VUD_PRESERVE_ID_VPD) {
        VUD_GEN_LOG_ERROR("VPD preserve record", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudGenGetVpdOffset(VUD_DEVICE *Device, void *, uint32_t *Offset)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, Offset != nullptr, __func__, &handle);
    VUD_PRESERVE_RECORD record;
    if (status != VUD_SUCCESS || (status = VpdRecord(handle, &record)) != VUD_SUCCESS) {
        return status;
    }
    VUD_NVM_OFFSET offset = {};
    if ((status = _VudGetNvmLocation(handle, &offset, record.Location)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    *Offset = offset.Offset;
    return VUD_SUCCESS;
}

uint32_t _VudGenGetVpdOffsetFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset)
{
    if (Device == nullptr || Image == nullptr || Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    VUD_PRESERVE_RECORD record;
    if (status != VUD_SUCCESS || (status = VpdRecord(handle, &record)) != VUD_SUCCESS) {
        return status;
    }
    VUD_NVM_OFFSET offset = {};
    if ((status = _VudGetNvmLocationFromBuffer(handle, Image, &offset, record.Location)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
        return status;
    }
    *Offset = offset.Offset;
    return VUD_SUCCESS;
}
