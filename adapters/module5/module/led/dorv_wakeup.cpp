// Wake-up: the filters enabled and selected, and the wake-up status read
// and cleared, in the PF's wake-up registers.
#include "dorv_i.h"
#include "dorv_led_ops.h"
#include "dorv_link_ops.h"
#include "dorv_module_aq.h"
#include "dorv_services.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kFilterMagic = 2;
constexpr uint32_t kFilterAll = 0xF00FF;
constexpr uint32_t kSelectMagic = 2;
constexpr uint32_t kSelectAll = 11;
constexpr uint32_t kSelectOther = 1;
constexpr uint32_t kClearAll = 0xFFFFFFFFu;

// The PF's offset of the wake-up registers: 4 x PF ID in flash mode 0.
uint32_t PfOffset(KEP_ADAPTER_HANDLE Handle)
{
    return _KepDorvGetFlashMode(Handle) == DORV_FLASH_MODE_NORMAL ? 4u * _KepDorvGetPfId(Handle) : 0u;
}
} // namespace

KEP_STATUS _KepDorvSetWakeUpFilters(KEP_ADAPTER_HANDLE Handle, uint32_t Filter)
{
    const uint32_t F = PfOffset(Handle);
    (void)_KepDorvAqModifyRegister32(Handle, DORV_WAKEUP_ENABLE + F, 0, DORV_WAKEUP_ENABLE_BIT);
    (void)_KepDorvAqModifyRegister32(Handle, DORV_WAKEUP_CONTROL + F, 0, DORV_WAKEUP_CONTROL_BIT);
    (void)_KepDorvAqModifyRegister32(Handle, DORV_WAKEUP_SHARED, 0, DORV_WAKEUP_SHARED_BIT);
    const uint32_t select = Filter == kFilterMagic ? kSelectMagic : Filter == kFilterAll ? kSelectAll : kSelectOther;
    (void)_KepDorvAqWriteRegister32(Handle, DORV_WAKEUP_FILTER + F, select);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvClearWakeUpStatus(KEP_ADAPTER_HANDLE Handle)
{
    return _KepDorvAqWriteRegister32(Handle, DORV_WAKEUP_STATUS + PfOffset(Handle), kClearAll);
}

KEP_STATUS _KepDorvGetWakeUpStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Status)
{
    if (Status == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, DORV_WAKEUP_STATUS + 4u * _KepDorvGetPfId(Handle), &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((value & DORV_WAKEUP_STATUS_VALID) != 0) {
        *Status |= (value & DORV_WAKEUP_STATUS_CAUSE_0) != 0 ? 1u : 0u;
        *Status |= (value & DORV_WAKEUP_STATUS_CAUSE_1) != 0 ? 2u : 0u;
    }
    return KEP_SUCCESS;
}
