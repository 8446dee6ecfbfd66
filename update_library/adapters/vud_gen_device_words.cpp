// Generic word and flash access of a device (slots 74-77): the access
// layer's EEPROM and flash reads and the EEPROM write.
#include "kepeeprom.h"
#include "kepflash.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_nvm_log.h"

namespace {

// 0 stays 0; a failure is logged under the access-layer name and gives 8.
uint32_t Mapped(KEP_STATUS Status, const char *Routine, const char *Callee, int Line)
{
    if (Status == KEP_SUCCESS) {
        return VUD_SUCCESS;
    }
    VudDebugPrint("%s:%s:%d: %s error [0x%lX]\n", "adapters/vud_gen_device.c", Routine, Line, Callee,
                  static_cast<unsigned long>(Status));
    return VUD_DEVICE_ERROR;
}

}  // namespace

uint32_t _VudGenReadEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t *Value)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    return Mapped(KepReadEeprom16(handle, WordOffset, Value), __func__, "KepReadEeprom16", __LINE__);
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
    return Mapped(KepReadEepromBuffer16(handle, WordOffset, WordCount, Buffer), __func__, "KepReadEepromBuffer16",
                  __LINE__);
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
    return Mapped(KepReadFlash16(handle, ByteOffset, Value), __func__, "KepReadFlash16", __LINE__);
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
    return Mapped(KepWriteEeprom16(handle, WordOffset, Value), __func__, "KepWriteEeprom16", __LINE__);
}
