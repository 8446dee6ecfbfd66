// Flash access through the memory-mapped flash window, plain and wrapped in
// flash ownership.
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepflash.h"
#include "kepflashlayer.h"
#include "kepmemoryaccess.h"
#include "kepos_time.h"

namespace {

// The window address of an access of Width bytes at Offset, or the status
// that refuses it.
KEP_STATUS WindowAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Width, uint8_t **Address)
{
    uint32_t flashSize = 0;
    (void)KepGetFlashSize(Handle, &flashSize);
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    if (info.WindowBase == nullptr || static_cast<uint64_t>(Offset) + Width > flashSize) {
        return KEP_INVALID_PARAMETER;
    }
    *Address = info.WindowBase + Offset;
    return KEP_SUCCESS;
}

template <typename Value>
KEP_STATUS WindowRead(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Value *Out)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Out == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t *address = nullptr;
    KEP_STATUS status = WindowAddress(Handle, Offset, sizeof(Value), &address);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((sizeof(Value) == 4 && Offset % 4 != 0) || (sizeof(Value) == 2 && Offset % 4 == 3)) {
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    if constexpr (sizeof(Value) == 4) {
        *Out = KepReadRegister32Ex(adapter, address);
    } else if constexpr (sizeof(Value) == 2) {
        *Out = KepReadRegister16Ex(adapter, address);
    } else {
        *Out = KepReadRegister8Ex(adapter, address);
    }
    return KEP_SUCCESS;
}

template <typename Value>
KEP_STATUS WindowWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Value In)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint8_t *address = nullptr;
    KEP_STATUS status = WindowAddress(Handle, Offset, sizeof(Value), &address);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    KepDelayMicroseconds(2);
    if constexpr (sizeof(Value) == 4) {
        (void)KepWriteRegister32Ex(adapter, address, In);
    } else if constexpr (sizeof(Value) == 2) {
        (void)KepWriteRegister16Ex(adapter, address, In);
    } else {
        (void)KepWriteRegister8Ex(adapter, address, In);
    }
    return KEP_SUCCESS;
}

// Runs an access inside flash ownership unless the caller already holds it.
template <typename Access>
KEP_STATUS Owned(KEP_ADAPTER_HANDLE Handle, bool Write, Access Run)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    if (Write ? info.WriteOwnershipHeld : info.ReadOwnershipHeld) {
        return Run();
    }
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, Write);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Run();
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}

} // namespace

KEP_STATUS KepMemReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return WindowRead(Handle, Offset, Value);
}

KEP_STATUS KepMemReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return WindowRead(Handle, Offset, Value);
}

KEP_STATUS KepMemReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return WindowRead(Handle, Offset, Value);
}

KEP_STATUS KepMemWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return WindowWrite(Handle, Offset, Value);
}

KEP_STATUS KepMemWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    return WindowWrite(Handle, Offset, Value);
}

KEP_STATUS KepMemWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return WindowWrite(Handle, Offset, Value);
}

KEP_STATUS KepMemReadFlash32Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return Owned(Handle, false, [&] { return KepMemReadFlash32(Handle, Offset, Value); });
}

KEP_STATUS KepMemReadFlash16Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return Owned(Handle, false, [&] { return KepMemReadFlash16(Handle, Offset, Value); });
}

KEP_STATUS KepMemReadFlash8Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return Owned(Handle, false, [&] { return KepMemReadFlash8(Handle, Offset, Value); });
}

KEP_STATUS KepMemWriteFlash32Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return Owned(Handle, true, [&] { return KepMemWriteFlash32(Handle, Offset, Value); });
}

KEP_STATUS KepMemWriteFlash16Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    return Owned(Handle, true, [&] { return KepMemWriteFlash16(Handle, Offset, Value); });
}

KEP_STATUS KepMemWriteFlash8Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return Owned(Handle, true, [&] { return KepMemWriteFlash8(Handle, Offset, Value); });
}

KEP_STATUS _KepEnableFlashWriteNoOp(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }
KEP_STATUS _KepDisableFlashWriteNoOp(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }
