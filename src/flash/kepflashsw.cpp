// The flash-software register protocol and its single accesses. A command
// is accepted when the control register reads back bit 28; the controller
// is done when bit 30 is set and bit 29 (working) is clear.
#include "kepflashsw.h"

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepregister.h"
#include "kepos_debug.h"
#include "kepos_time.h"


namespace {
const uint32_t kAccepted = 1u << 28;
const uint32_t kWorking = 1u << 29;
const uint32_t kDone = 1u << 30;
const uint32_t kFlag = 1u << 31;
const uint32_t kDonePolls = 10000000;
const uint32_t kMaximumBurst = 4095;

const KEP_FLASH_INFO &Info(KEP_ADAPTER_HANDLE Handle) { return _KepGetAdapterStructure(Handle)->FlashInfo; }

bool BeyondFlash(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Width)
{
    uint32_t size = 0;
    (void)KepGetFlashSize(Handle, &size);
    return static_cast<uint64_t>(Offset) + Width > size;
}
} // namespace

KEP_STATUS _KepFlswWaitForDone(KEP_ADAPTER_HANDLE Handle, bool *Flag)
{
    uint32_t control = Info(Handle).FlashSoftwareControlRegister;
    for (uint32_t i = 0; i < kDonePolls; i++) {
        uint32_t value = 0;
        (void)KepReadMacRegister32(Handle, control, &value);
        if (Flag != nullptr) {
            *Flag = (value & kFlag) != 0 && (value & kWorking) == 0;
        }
        if ((value & kDone) != 0 && (value & kWorking) == 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(1);
    }
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepFlswSendCommand(KEP_ADAPTER_HANDLE Handle, uint32_t Opcode, uint32_t Address)
{
    if (Address > 0xFFFFFFu || (Opcode & ~0x0F000000u) != 0) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t control = Info(Handle).FlashSoftwareControlRegister;
    (void)KepWriteMacRegister32(Handle, control, Address | Opcode);
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, control, &value);
    if ((value & kAccepted) != 0) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Hardware rejected opcode=%x, addr=%x\n", Opcode, Address);
    return KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepFlswSetBurstCount(KEP_ADAPTER_HANDLE Handle, uint32_t Bytes)
{
    if (Bytes > kMaximumBurst) {
        return KEP_INVALID_PARAMETER;
    }
    // A refused count write would leave the next command moving a stale
    // number of bytes, so it fails the burst.
    KEP_STATUS status = KepWriteMacRegister32(Handle, Info(Handle).FlashSoftwareCountRegister, Bytes);
    if (status != KEP_SUCCESS) {
        KEP_LOG_CALL_ERROR(KEP_DEBUG_FLASH, "KepWriteMacRegister32", status);
    }
    return status;
}

KEP_STATUS _KepFlswWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Width, uint32_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (BeyondFlash(Handle, Offset, Width)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Trying to write beyond Flash Size");
        return KEP_INVALID_PARAMETER;
    }
    if (Width > 4) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepFlswWaitForDone(Handle, nullptr);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to acquire flash ownership - %08X", status);
        return status;
    }
    status = _KepFlswSetBurstCount(Handle, Width);
    if (status == KEP_SUCCESS) {
        status = _KepFlswSendCommand(Handle, KEP_FLSW_WRITE, Offset);
    }
    if (status == KEP_SUCCESS) {
        // Only the wait after the data write decides the status.
        (void)_KepFlswWaitForDone(Handle, nullptr);
        // A refused data write never reaches the flash: it fails the write
        // even when the controller then reports done.
        status = KepWriteMacRegister32(Handle, Info(Handle).FlashSoftwareDataRegister, Value);
        if (status != KEP_SUCCESS) {
            KEP_LOG_CALL_ERROR(KEP_DEBUG_FLASH, "KepWriteMacRegister32", status);
        } else {
            status = _KepFlswWaitForDone(Handle, nullptr);
        }
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}

// The read waits for the command's end before it takes the data: data taken
// from a controller that never finished would be reported as read.
KEP_STATUS _KepFlswRead(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Width, uint32_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr || BeyondFlash(Handle, Offset, Width) || Width > 4) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepFlswWaitForDone(Handle, nullptr);
    if (status == KEP_SUCCESS) {
        status = _KepFlswSetBurstCount(Handle, Width);
    }
    if (status == KEP_SUCCESS) {
        status = _KepFlswSendCommand(Handle, KEP_FLSW_READ, Offset);
    }
    if (status == KEP_SUCCESS) {
        status = _KepFlswWaitForDone(Handle, nullptr);
    }
    if (status == KEP_SUCCESS) {
        status = KepReadMacRegister32(Handle, Info(Handle).FlashSoftwareDataRegister, Value);
    }
    return status;
}

KEP_STATUS KepFlswWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return _KepFlswWrite(Handle, Offset, 1, Value);
}

KEP_STATUS KepFlswWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    return _KepFlswWrite(Handle, Offset, 2, Value);
}

KEP_STATUS KepFlswWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return _KepFlswWrite(Handle, Offset, 4, Value);
}

KEP_STATUS KepFlswReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    uint32_t value = 0;
    KEP_STATUS status = _KepFlswRead(Handle, Offset, 1, Value != nullptr ? &value : nullptr);
    if (Value != nullptr) {
        *Value = static_cast<uint8_t>(value);
    }
    return status;
}

KEP_STATUS KepFlswReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    uint32_t value = 0;
    KEP_STATUS status = _KepFlswRead(Handle, Offset, 2, Value != nullptr ? &value : nullptr);
    if (Value != nullptr) {
        *Value = static_cast<uint16_t>(value);
    }
    return status;
}

KEP_STATUS KepFlswReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return _KepFlswRead(Handle, Offset, 4, Value);
}
