#include "vud_gen_device_handle.h"

#include "vud_log.h"

namespace {
void LogMissing(const char *Routine, int Line)
{
    VudDebugPrint("%s:%s:%d: %s [0x%lX]\n", "adapters/vud_gen_device.c", Routine, Line, "VudGetKepAdapterHandle error",
                  0ul);
}
}  // namespace

KEP_ADAPTER_HANDLE _VudGenDeviceHandle(VUD_DEVICE *Device, const char *Routine)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        LogMissing(Routine, __LINE__);
    }
    return handle;
}

KEP_ADAPTER_HANDLE _VudGenFunctionHandle(VUD_FUNCTION *Function, const char *Routine)
{
    KEP_ADAPTER_HANDLE handle =
        Function == nullptr || Function->AdapterNode == nullptr ? nullptr : VudGetKepAdapterHandle(Function->AdapterNode);
    if (handle == nullptr) {
        LogMissing(Routine, __LINE__);
    }
    return handle;
}
