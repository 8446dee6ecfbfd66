// OTP entry points. Every write is guarded so that no bit that is already
// programmed would have to be cleared, and no lock bit is ever unlocked:
// the memory is one-time programmable, a refused request leaves it as it is.
#include <cstring>

#include "device_entry_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepphynvm.h"

namespace {
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;
// The part of the OTP that a whole-image write cannot reach.
constexpr uint32_t kOtpReservedBytes = 8;

KEP_STATUS Finish(KEP_STATUS Status) { return _KepFinishOtpCall(Status); }

// Availability: 0 with Available set, or the failure of the question.
KEP_STATUS QueryAvailability(KEP_ADAPTER_HANDLE Handle, bool *Available)
{
    *Available = false;
    return KepIsOtpAvailable(Handle, Available);
}

// The gate of the reads and writes: the question's failure, or
// KEP_STATUS_FEATURE_NOT_ENABLED when the OTP is not available.
KEP_STATUS RequireAvailable(KEP_ADAPTER_HANDLE Handle)
{
    bool available = false;
    KEP_STATUS status = QueryAvailability(Handle, &available);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return available ? KEP_SUCCESS : KEP_STATUS_FEATURE_NOT_ENABLED;
}

uint32_t LockBitCount(const KEP_OTP_INFO &Info)
{
    // A family that reports no access units per lock bit has no lock bits.
    return Info.AccessUnitsPerLockBit == 0 ? 0 : Info.SizeInAccessUnits / Info.AccessUnitsPerLockBit;
}

// The checks shared by the whole-OTP read and write: Reserve bytes of the
// OTP are not part of the data the caller must hold room for.
KEP_STATUS CheckWholeOtpRequest(KEP_ADAPTER_HANDLE Handle, const void *Data, const uint32_t *DataLength,
                                const void *LockBits, const uint32_t *LockBitLength, uint32_t Reserve)
{
    if (!KepIsAdapterHandleValid(Handle) || Data == nullptr || DataLength == nullptr ||
        (LockBits == nullptr) != (LockBitLength == nullptr)) {
        return kRefused;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetOtpSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t needed = size > Reserve ? size - Reserve : 0;
    uint32_t lockBits = LockBitCount(_KepGetAdapterStructure(Handle)->ApiState.OtpInfo);
    if ((LockBitLength != nullptr && *LockBitLength < lockBits) || *DataLength < needed) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepFinishOtpCall(KEP_STATUS Status)
{
    if (Status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "%08x - %s\n", Status, KepGetStatusCodeTextOrEmpty(Status));
    }
    return Status;
}

KEP_STATUS KepDetectOtp(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepDetectOtp function\n");
    return Finish(_KepForwardChecked<KEP_SLOT_OF(DetectOtp)>(kRefused, true, Handle));
}

KEP_STATUS KepIsOtpAvailable(KEP_ADAPTER_HANDLE Handle, bool *Available)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepIsOtpAvailable function\n");
    return Finish(_KepForwardChecked<KEP_SLOT_OF(IsOtpAvailable)>(kRefused, Available != nullptr, Handle, Available));
}

KEP_STATUS KepGetOtpSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepGetOtpSize function\n");
    return Finish(_KepForwardChecked<KEP_SLOT_OF(GetOtpSize)>(kRefused, Size != nullptr, Handle, Size));
}

KEP_STATUS KepGetOtpInfoStructure(KEP_ADAPTER_HANDLE Handle, KEP_OTP_INFO *Information)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepGetOtpInfoStructure function\n");
    if (!KepIsAdapterHandleValid(Handle) || Information == nullptr) {
        return Finish(kRefused);
    }
    bool available = false;
    KEP_STATUS status = QueryAvailability(Handle, &available);
    if (status == KEP_SUCCESS && available) {
        std::memcpy(Information, &_KepGetAdapterStructure(Handle)->ApiState.OtpInfo, sizeof(*Information));
    }
    return Finish(status);
}

KEP_STATUS KepReadOtp32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepReadOtp32 function\n");
    if (Value == nullptr || !KepIsAdapterHandleValid(Handle) || Offset % 4 != 0) {
        return Finish(kRefused);
    }
    KEP_STATUS status = RequireAvailable(Handle);
    if (status != KEP_SUCCESS) {
        return Finish(status);
    }
    uint32_t size = 0;
    status = KepGetOtpSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return Finish(status);
    }
    if (Offset >= size) {
        return Finish(kRefused);
    }
    return Finish(_KepCallStatusSlot<KEP_SLOT_OF(ReadOtp32)>(Handle, Offset, Value));
}

KEP_STATUS KepWriteOtp32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepWriteOtp32 function\n");
    if (!KepIsAdapterHandleValid(Handle) || Offset % 4 != 0) {
        return Finish(kRefused);
    }
    KEP_STATUS status = RequireAvailable(Handle);
    if (status != KEP_SUCCESS) {
        return Finish(status);
    }
    uint32_t current = 0;
    status = KepReadOtp32(Handle, Offset, &current);
    if (status != KEP_SUCCESS) {
        return Finish(status);
    }
    if (current == Value) {
        return KEP_SUCCESS;
    }
    if ((current & ~Value) != 0) {
        // A programmed bit cannot be cleared.
        return Finish(KEP_STATUS_OTP_CANNOT_BE_UPDATED);
    }
    return Finish(_KepCallStatusSlot<KEP_SLOT_OF(WriteOtp32)>(Handle, Offset, Value));
}

KEP_STATUS KepGetOtpLockBit(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, bool *Locked)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepGetOtpLockBit function\n");
    if (Locked == nullptr || !KepIsAdapterHandleValid(Handle)) {
        return Finish(kRefused);
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetOtpSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return Finish(status);
    }
    if (Offset >= size) {
        return Finish(kRefused);
    }
    return Finish(_KepCallStatusSlot<KEP_SLOT_OF(GetOtpLockBit)>(Handle, Offset, Locked));
}

KEP_STATUS KepSetOtpLockBit(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, bool Lock)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepSetOtpLockBit function\n");
    if (!KepIsAdapterHandleValid(Handle)) {
        return Finish(kRefused);
    }
    bool locked = false;
    KEP_STATUS status = KepGetOtpLockBit(Handle, Offset, &locked);
    if (status != KEP_SUCCESS) {
        return Finish(status);
    }
    if (locked == Lock) {
        return KEP_SUCCESS;
    }
    if (!Lock) {
        // A lock bit cannot be cleared.
        return Finish(KEP_STATUS_OTP_CANNOT_BE_UPDATED);
    }
    return Finish(_KepCallStatusSlot<KEP_SLOT_OF(SetOtpLockBit)>(Handle, Offset, true));
}

KEP_STATUS KepReadOtp(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t *DataLength, void *LockBits,
                      uint32_t *LockBitLength)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepReadOtp function\n");
    KEP_STATUS status = CheckWholeOtpRequest(Handle, Data, DataLength, LockBits, LockBitLength, 0);
    if (status != KEP_SUCCESS) {
        return Finish(status);
    }
    return Finish(_KepCallStatusSlot<KEP_SLOT_OF(ReadOtp)>(Handle, Data, DataLength, LockBits, LockBitLength));
}

KEP_STATUS KepWriteOtp(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t *DataLength, void *LockBits,
                       uint32_t *LockBitLength)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepWriteOtp function\n");
    KEP_STATUS status = CheckWholeOtpRequest(Handle, Data, DataLength, LockBits, LockBitLength, kOtpReservedBytes);
    if (status != KEP_SUCCESS) {
        return Finish(status);
    }
    status = _KepCallStatusSlot<KEP_SLOT_OF(WriteOtp)>(Handle, Data, DataLength, LockBits, LockBitLength);
    auto image = _KepSlotFunction<KEP_SLOT_OF(WriteOtpImage)>(Handle);
    if (status == KEP_SUCCESS && image != nullptr) {
        status = image(Handle, Data, *DataLength);
    }
    return Finish(status);
}

KEP_STATUS KepGetOtpProtectionStatus(KEP_ADAPTER_HANDLE Handle, void *Status)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepGetOtpProtectionStatus function\n");
    if (!KepIsAdapterHandleValid(Handle) || Status == nullptr) {
        return Finish(kRefused);
    }
    KEP_STATUS status = RequireAvailable(Handle);
    if (status != KEP_SUCCESS) {
        return Finish(status);
    }
    return Finish(_KepCallStatusSlot<KEP_SLOT_OF(GetOtpProtectionStatus)>(Handle, Status));
}

KEP_STATUS KepGetAvailableOtpSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepGetAvailableOtpSize function\n");
    if (!KepIsAdapterHandleValid(Handle) || Size == nullptr) {
        return Finish(kRefused);
    }
    if (RequireAvailable(Handle) != KEP_SUCCESS) {
        return Finish(KEP_STATUS_FEATURE_NOT_ENABLED);
    }
    return Finish(_KepCallStatusSlot<KEP_SLOT_OF(GetAvailableOtpSize)>(Handle, Size));
}
