// Small facts of a device record.
#include "vud_device_facts.h"

#include "kepbranding.h"
#include "kepmodule.h"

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
