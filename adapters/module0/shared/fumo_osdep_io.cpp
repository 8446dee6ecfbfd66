// The 1-gigabit shared code's register window through the PCI I/O space:
// the module's I/O-window routes behind a handle check. Kept apart from the
// rest of the OS glue, which needs nothing of the module.
#include "fumo_osdep.h"

#include "device_priv_i.h"

// The module's I/O-window register routes.
[[nodiscard]] KEP_STATUS _KepOlviReadMacRegisterIo(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteMacRegisterIo(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);

uint32_t fumo_read_reg_io(KEP_ADAPTER_HANDLE handle, uint32_t reg)
{
    if (!KepIsAdapterHandleValid(handle)) {
        return 0;
    }
    uint32_t value = 0;
    return _KepOlviReadMacRegisterIo(handle, reg, &value) == KEP_SUCCESS ? value : 0;
}

KEP_STATUS fumo_write_reg_io(KEP_ADAPTER_HANDLE handle, uint32_t reg, uint32_t value)
{
    if (!KepIsAdapterHandleValid(handle)) {
        return KEP_SUCCESS;
    }
    return _KepOlviWriteMacRegisterIo(handle, reg, value);
}
