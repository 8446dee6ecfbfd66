// Small facts of a device record.
#include "vud_device_facts.h"

#include "kepbranding.h"
#include "kepeeprom.h"
#include "kepmodule.h"

bool _VudDeviceHasPhysicalEeprom(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = Device != nullptr ? _VudGetDeviceAdapterHandle(Device) : nullptr;
    const KEP_EEPROM_INFO *info = handle != nullptr ? KepGetEepromInfoStructure(handle) : nullptr;
    return info != nullptr && info->KindKnown != 0 && info->Kind < KEP_EEPROM_KIND_SHADOW_RAM;
}

uint64_t _VudDeviceMacType(VUD_DEVICE *Device)
{
    KEP_DEVICE_LOCATION *location = Device != nullptr ? _VudGetDeviceLocation(Device) : nullptr;
    return location != nullptr ? KepGetMacTypeFromDeviceLocation(location) : 0;
}

bool _VudDeviceBrandingName(VUD_DEVICE *Device, VUD_FUNCTION *Function, char *Buffer, uint32_t Size)
{
    if (Buffer == nullptr || Size == 0) {
        return false;
    }
    Buffer[0] = '\0';
    KEP_DEVICE_LOCATION *location = nullptr;
    if (Function != nullptr && Function->AdapterNode != nullptr) {
        location = &Function->AdapterNode->DeviceLocation;
    } else if (Device != nullptr) {
        location = _VudGetDeviceLocation(Device);
    }
    uint32_t length = Size - 1;
    if (location == nullptr || KepGetDeviceBrandingString(location, Buffer, &length) != KEP_SUCCESS) {
        Buffer[0] = '\0';
        return false;
    }
    Buffer[Size - 1] = '\0';
    return true;
}
