// Entries shared by the adapter families that differ only in their words
// and the tag of their failure lines.
#include "vud_family_ops.h"

#include "kepeeprom.h"
#include "keplogfailure.h"
#include "vud_gen_device.h"
#include "vud_log.h"

KEP_ADAPTER_HANDLE _VudFamilyDeviceHandle(VUD_DEVICE *Device, const char *Tag, const char *Routine)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        KEP_LOG_FAILURE_IN(Tag, Routine, "VudGetKepAdapterHandle", VUD_DEVICE_ERROR, VudDebugPrint);
    }
    return handle;
}

uint32_t _VudFamilyReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *Supported, uint32_t *Value,
                               const VUD_MIN_SREV_WORDS *Table, size_t Count, const char *Tag, const char *Routine)
{
    if (Device == nullptr || Supported == nullptr || Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_MIN_SREV_WORDS *row = nullptr;
    for (size_t index = 0; index < Count; ++index) {
        if (Table[index].Module == Module) {
            row = &Table[index];
        }
    }
    if (row == nullptr) {
        return VUD_NO_OPERATION_TABLE;
    }
    KEP_ADAPTER_HANDLE handle = _VudFamilyDeviceHandle(Device, Tag, Routine);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    KEP_STATUS read = KepReadEeprom16(handle, row->LowWord, &low);
    if (read == KEP_SUCCESS) {
        read = KepReadEeprom16(handle, row->HighWord, &high);
    }
    if (read != KEP_SUCCESS) {
        KEP_LOG_FAILURE_IN(Tag, Routine, "KepReadEeprom16", read, VudDebugPrint);
        return VUD_DEVICE_ERROR;
    }
    *Value = static_cast<uint32_t>(high) << 16 | low;
    *Supported = 1;
    return VUD_SUCCESS;
}
