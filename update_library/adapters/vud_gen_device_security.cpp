// Generic opt-in and signed-module answers (slots 71, 65).
#include "kepflash.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"

bool _VudGenIsOptInSupported(VUD_DEVICE *Device, uint64_t *)
{
    if (Device == nullptr) {
        return false;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    return handle != nullptr && KepIsOptInSupported(handle);
}

uint64_t _VudGenGetMaskForExtendedSecurityModule(VUD_DEVICE *Device, uint32_t Module)
{
    constexpr uint32_t kMaskBits = 64;
    if (Device == nullptr) {
        return 0;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr || !KepIsFlashModuleSigned(handle, Module)) {
        return 0;
    }
    return 1ull << (Module % kMaskBits);
}
