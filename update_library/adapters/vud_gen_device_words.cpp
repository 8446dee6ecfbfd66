// Generic word and flash access of a device (slots 74-77): the access
// layer's EEPROM and flash reads and the EEPROM write.
#include "kepeeprom.h"
#include "kepflash.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_nvm_log.h"

// 0 stays 0; a failure is logged under the access-layer name and gives 8.
#define VUD_GEN_MAPPED(status, callee)                       \
    ((status) == KEP_SUCCESS ? VUD_SUCCESS                   \
                             : (VUD_GEN_LOG_ERROR(callee, status), VUD_DEVICE_ERROR))

uint32_t _VudGenReadEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t *Value)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepReadEeprom16(handle, WordOffset, Value);
    return VUD_GEN_MAPPED(status, "KepReadEeprom16");
}

uint32_t _VudGenReadEepromBuffer16(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t WordCount, uint16_t *Buffer,
                                   uint32_t, uint32_t)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepReadEepromBuffer16(handle, WordOffset, WordCount, Buffer);
    return VUD_GEN_MAPPED(status, "KepReadEepromBuffer16");
}

uint32_t _VudGenReadFlash16(VUD_DEVICE *Device, uint32_t ByteOffset, uint16_t *Value)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepReadFlash16(handle, ByteOffset, Value);
    return VUD_GEN_MAPPED(status, "KepReadFlash16");
}

uint32_t _VudGenWriteEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t Value)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepWriteEeprom16(handle, WordOffset, Value);
    return VUD_GEN_MAPPED(status, "KepWriteEeprom16");
}
