#include "vud_gen_device_handle.h"

#include "vud_nvm_log.h"

KEP_ADAPTER_HANDLE _VudGenDeviceHandle(VUD_DEVICE *Device, const char *Routine)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        KEP_LOG_FAILURE_IN(VUD_GEN_LOG_TAG, Routine, "VudGetKepAdapterHandle", 0, VudDebugPrint);
    }
    return handle;
}

KEP_ADAPTER_HANDLE _VudGenFunctionHandle(VUD_FUNCTION *Function, const char *Routine)
{
    KEP_ADAPTER_HANDLE handle = _VudGetFunctionAdapterHandle(Function);
    if (handle == nullptr) {
        KEP_LOG_FAILURE_IN(VUD_GEN_LOG_TAG, Routine, "VudGetKepAdapterHandle", 0, VudDebugPrint);
    }
    return handle;
}

uint32_t _VudGenTakeDeviceHandle(VUD_DEVICE *Device, bool Given, const char *Routine, KEP_ADAPTER_HANDLE *Handle)
{
    if (Device == nullptr || !Given) {
        return VUD_INVALID_PARAMETER;
    }
    *Handle = _VudGenDeviceHandle(Device, Routine);
    return *Handle == nullptr ? VUD_DEVICE_ERROR : VUD_SUCCESS;
}
