// Device-level answers of the ESXi platform layer.
#include "vud_platform_device.h"

#include <cstring>

#include "kepoffload.h"
#include "vud_device.h"
#include "vud_device_init.h"
#include "vud_log.h"

bool _VudIsNativeDriverLocation(KEP_ADAPTER_HANDLE Adapter)
{
    KEP_DEVICE_LOCATION location;
    std::memset(&location, 0, sizeof(location));
    KEP_STATUS status = KepGetAdapterLocation(Adapter, &location);
    if (status != KEP_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "KepGetAdapterLocation error [0x%X].\n", status);
        return false;
    }
    return KepLocationIsNative(&location);
}

uint32_t _VudCheckBaseDriverFeatures(VUD_DEVICE *Device, uint8_t *Capabilities)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudGetBaseDriverCapabilities(Device, Capabilities);
    if (status != VUD_SUCCESS) {
        VudDebugPrint("_VudCheckBaseDriverFeatures error [0x%X]\n", status);
    }
    return status;
}

void _VudGetSysVendorInformation(VUD_DEVICE *, KEP_VENDOR_INFORMATION *Information)
{
    if (Information != nullptr) {
        std::memset(Information, 0, sizeof(*Information));
    }
}

uint32_t _VudSysGetNvmVersion(VUD_DEVICE *) { return VUD_NOT_SUPPORTED; }

uint32_t _VudSysUpdateFlash(VUD_DEVICE *) { return VUD_NOT_SUPPORTED; }

uint32_t _VudSysUpdateOrom(VUD_DEVICE *) { return VUD_NOT_SUPPORTED; }

uint32_t _VudSysUpdateNetlist(VUD_DEVICE *) { return VUD_NOT_SUPPORTED; }

uint32_t _VudSysReadMacAddress(VUD_FUNCTION *, uint32_t, uint8_t *) { return VUD_NOT_SUPPORTED; }

uint32_t _VudSysReadETrackId(VUD_DEVICE *, uint32_t) { return VUD_NOT_SUPPORTED; }

uint32_t _VudSysIsOromSupported(VUD_DEVICE *, bool *) { return VUD_NOT_SUPPORTED; }

uint32_t _VudSysReadModuleSecRev(VUD_DEVICE *, uint32_t, uint32_t *) { return VUD_NOT_SUPPORTED; }

void _VudPlatformReleaseDevlinkHandleHook(void *) {}

uint32_t _VudPlatformSpareHook(void) { return 0; }
