// The OTP memory of the integrated-NVM generations: its description, the
// dword read, the verified dword write with retries, the lock bits and the
// protection status. Every programming step is framed by the control
// register's write-enable value and a 0.
#include "olvi_otp.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_i.h"

namespace {

uint32_t OneBitTimeout(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    return adapter != nullptr ? adapter->ApiState.OtpInfo.OneBitWriteTimeoutUs : 0u;
}

void EnableProgramming(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_OTP_CONTROL, OLVI_OTP_CONTROL_WRITE_ENABLE);
}

void DisableProgramming(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_OTP_CONTROL, OLVI_OTP_CONTROL_DISABLE);
}

KEP_STATUS WaitReady(KEP_ADAPTER_HANDLE Handle, uint32_t BudgetUs)
{
    return _KepQ70WaitOtpReady(Handle, OLVI_OTP_READY_MASK, OLVI_OTP_READY_VALUE, BudgetUs, OLVI_OTP_POLL_STEP_US);
}

void LogWriteFailure(KEP_STATUS Status, uint32_t ByteOffset, uint32_t Value, uint32_t Read)
{
    KepDebugPrint(KEP_DEBUG_EEPROM,
                  "_KepQ70WriteOtp32:\t%s\n\tByteOffset\t\t= %08X\n\tBuffer\t\t=%08X\n\t\tReg32Value\t\t=%08X\n\n",
                  KepGetStatusCodeText(Status), ByteOffset, Value, Read);
}

void LogLockFailure(KEP_STATUS Status, uint32_t Index, bool LockBit)
{
    KepDebugPrint(KEP_DEBUG_EEPROM,
                  "_KepQ70SetOtpLockBit:\t%s\n\tLockBitIndex\t\t= %08X\n\tLockBit\t\t=%08X\n\t\tReg32Value\t\t=%08X\n\n",
                  KepGetStatusCodeText(Status), Index, LockBit ? 1u : 0u, 0u);
}
} // namespace

uint32_t _KepQ70OtpLockBitIndex(uint32_t ByteOffset)
{
    return ByteOffset / (OLVI_OTP_ACCESS_UNIT_BYTES * OLVI_OTP_UNITS_PER_LOCK_BIT);
}

KEP_STATUS _KepQ70InitializeOtp(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OTP_INFO &info = adapter->ApiState.OtpInfo;
    info.AccessUnitSizeInBytes = OLVI_OTP_ACCESS_UNIT_BYTES;
    info.SizeInAccessUnits = OLVI_OTP_SIZE_IN_UNITS;
    info.AccessUnitsPerLockBit = OLVI_OTP_UNITS_PER_LOCK_BIT;
    info.OneBitWriteTimeoutUs = OLVI_OTP_ONE_BIT_WRITE_TIMEOUT_US;
    KepDebugPrint(KEP_DEBUG_EEPROM,
                  "_KepQ70InitializeOtp:\n\tAccessUnitSizeInBytes\t\t= %08X\n\tAccessUnitsPerLockBit\t\t=%08X\n"
                  "\tSizeInAccessUnits\t\t= %08X\n\tOneBitWriteTimeoutUs\t\t=%08X\n\n",
                  info.AccessUnitSizeInBytes, info.AccessUnitsPerLockBit, info.SizeInAccessUnits,
                  info.OneBitWriteTimeoutUs);
    return KEP_SUCCESS;
}

KEP_STATUS _KepQ70IsOtpAvailable(KEP_ADAPTER_HANDLE, bool *Available)
{
    if (Available == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Available = true;
    return KEP_SUCCESS;
}

KEP_STATUS _KepQ70ReadOtp32(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_STATUS status = KepReadMacRegister32(Handle, OLVI_REGISTER_OTP_DATA + (ByteOffset & ~3u), Value);
    KepDebugPrint(KEP_DEBUG_EEPROM, "_KepQ70ReadOtp32:\n\tByteOffset\t\t= %08X\n\t*Buffer\t\t=%08X\n\n", ByteOffset, *Value);
    return status;
}

KEP_STATUS _KepQ70WaitOtpReady(KEP_ADAPTER_HANDLE Handle, uint32_t Mask, uint32_t Expected, uint32_t BudgetUs,
                               uint32_t StepUs)
{
    uint32_t waited = 0;
    while (BudgetUs != 0) {
        uint32_t value = 0;
        if (KepReadMacRegister32(Handle, OLVI_REGISTER_OTP_CONTROL, &value) == KEP_SUCCESS &&
            (value & Mask) == Expected) {
            return KEP_SUCCESS;
        }
        if (StepUs == 0 || waited >= BudgetUs) {
            break;
        }
        KepDelayMicroseconds(StepUs);
        waited += StepUs;
        if (waited >= BudgetUs) {
            break;
        }
    }
    return KEP_STATUS_OTP_ACCESS_FAILED;
}

KEP_STATUS _KepQ70WriteOtp32(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, uint32_t Value)
{
    const uint32_t budget = OneBitTimeout(Handle) * 384u / 10u;
    uint32_t current = 0;
    EnableProgramming(Handle);
    for (uint32_t attempt = 0; attempt < OLVI_OTP_WRITE_ATTEMPTS; attempt++) {
        if (KepReadOtp32(Handle, ByteOffset, &current) == KEP_SUCCESS && current == Value) {
            DisableProgramming(Handle);
            return KEP_SUCCESS;
        }
        const KEP_STATUS status = WaitReady(Handle, budget);
        if (status != KEP_SUCCESS) {
            DisableProgramming(Handle);
            LogWriteFailure(status, ByteOffset, Value, current);
            return status;
        }
        (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_OTP_DATA + (ByteOffset & ~3u), Value);
        (void)WaitReady(Handle, budget);
    }
    DisableProgramming(Handle);
    LogWriteFailure(KEP_STATUS_OTP_ACCESS_FAILED, ByteOffset, Value, current);
    return KEP_STATUS_OTP_ACCESS_FAILED;
}

KEP_STATUS _KepQ70GetOtpLockBit(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, bool *LockBit)
{
    if (LockBit == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t index = _KepQ70OtpLockBitIndex(ByteOffset);
    uint32_t value = 0;
    const KEP_STATUS status = KepReadMacRegister32(Handle, OLVI_REGISTER_OTP_LOCK + 4u * index, &value);
    *LockBit = (value & 1u) != 0;
    KepDebugPrint(KEP_DEBUG_EEPROM, "_KepQ70GetOtpLockBit:\n\tLockBitIndex\t\t= %08X\n\t*LockBit\t\t=%08X\n", index,
                  *LockBit ? 1u : 0u);
    return status;
}

KEP_STATUS _KepQ70SetOtpLockBit(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, bool LockBit)
{
    const uint32_t index = _KepQ70OtpLockBitIndex(ByteOffset);
    const uint32_t oneBit = OneBitTimeout(Handle) * 12u / 10u;
    // The first wait covers a whole dword's bits, every later one a bit.
    uint32_t budget = oneBit * 32u;
    EnableProgramming(Handle);
    for (uint32_t attempt = 0; attempt < OLVI_OTP_WRITE_ATTEMPTS; attempt++) {
        bool current = false;
        if (KepGetOtpLockBit(Handle, ByteOffset, &current) == KEP_SUCCESS && current == LockBit) {
            DisableProgramming(Handle);
            return KEP_SUCCESS;
        }
        const KEP_STATUS status = WaitReady(Handle, budget);
        budget = oneBit;
        if (status != KEP_SUCCESS) {
            DisableProgramming(Handle);
            LogLockFailure(status, index, LockBit);
            return status;
        }
        (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_OTP_LOCK + 4u * index, LockBit ? 1u : 0u);
        (void)WaitReady(Handle, budget);
    }
    DisableProgramming(Handle);
    LogLockFailure(KEP_STATUS_OTP_ACCESS_FAILED, index, LockBit);
    return KEP_STATUS_OTP_ACCESS_FAILED;
}

KEP_STATUS _KepQ70GetOtpProtectionStatus(KEP_ADAPTER_HANDLE Handle, void *Status)
{
    if (Status == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    const KEP_STATUS status = KepReadMacRegister32(Handle, OLVI_REGISTER_OTP_PROTECTION, &value);
    const uint8_t enabled = static_cast<uint8_t>(value & 1u);
    *static_cast<uint8_t *>(Status) = enabled;
    KepDebugPrint(KEP_DEBUG_EEPROM, "_KepQ70GetOtpProtectionStatus:\n\tProtectingEnabled\t\t= %08X\n", enabled);
    return status;
}
