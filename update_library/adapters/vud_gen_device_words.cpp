// Generic word and flash access of a device (slots 74-77): the access
// layer's EEPROM and flash reads and the EEPROM write.
#include "kepeeprom.h"
#include "kepflash.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_nvm_log.h"

namespace {

// The access-layer call on the device's handle: 0 stays 0; a failure is
// logged under the access-layer name (FailureText) and gives 8.
template <typename Access>
uint32_t Accessed(VUD_DEVICE *Device, const char *Routine, const char *FailureText, Access Call)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, true, Routine, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    KEP_STATUS status = Call(handle);
    if (status == KEP_SUCCESS) {
        return VUD_SUCCESS;
    }
    KEP_LOG_FAILURE_TEXT(VUD_GEN_LOG_TAG, Routine, FailureText, status, VudDebugPrint);
    return VUD_DEVICE_ERROR;
}

}  // namespace

uint32_t _VudGenReadEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t *Value)
{
    return Accessed(Device, __func__, "KepReadEeprom16 error",
                    [&](KEP_ADAPTER_HANDLE Handle) { return KepReadEeprom16(Handle, WordOffset, Value); });
}

uint32_t _VudGenReadEepromBuffer16(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t WordCount, uint16_t *Buffer,
                                   uint32_t, uint32_t)
{
    return Accessed(Device, __func__, "KepReadEepromBuffer16 error", [&](KEP_ADAPTER_HANDLE Handle) {
        return KepReadEepromBuffer16(Handle, WordOffset, WordCount, Buffer);
    });
}

uint32_t _VudGenReadFlash16(VUD_DEVICE *Device, uint32_t ByteOffset, uint16_t *Value)
{
    return Accessed(Device, __func__, "KepReadFlash16 error",
                    [&](KEP_ADAPTER_HANDLE Handle) { return KepReadFlash16(Handle, ByteOffset, Value); });
}

uint32_t _VudGenWriteEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t Value)
{
    return Accessed(Device, __func__, "KepWriteEeprom16 error",
                    [&](KEP_ADAPTER_HANDLE Handle) { return KepWriteEeprom16(Handle, WordOffset, Value); });
}
