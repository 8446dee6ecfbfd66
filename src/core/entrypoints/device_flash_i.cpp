// Flash entry points: geometry and identity with their fallbacks to the
// adapter's flash description, flash ownership and its flags, the
// byte-assembled reads, block access and the guards of one flash part.
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepflash.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kEntryLog = 0x10000;
constexpr uint32_t kFlashLog = 0x80000;
constexpr uint32_t kGuardedRegionEnd = 0x20000;

using T = KEP_ADAPTER_FUNCTION_TABLE;

// The flash-part status of a flash ID: 0xC86A200D for the IDs that name no
// flash at all.
KEP_STATUS FlashPartStatus(uint16_t FlashId) { return KepGetFlashPartName(FlashId, nullptr); }

// The start of the geometry and identity entry points: the handle's table,
// the output pointer, then the slot when filled. True (with the status)
// when that settles the call; false when the slot is empty or answered
// "not implemented", in which case the entry point's fallback runs.
template <auto Slot, typename Output>
bool SettledBeforeFallback(KEP_ADAPTER_HANDLE Handle, Output *Out, KEP_STATUS *Status)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        *Status = KEP_STATUS_ADAPTER_HANDLE_INVALID;
        return true;
    }
    if (Out == nullptr) {
        *Status = KEP_INVALID_PARAMETER;
        return true;
    }
    *Status = _KepCallFamilySlot<Slot>(table, Handle, Out);
    return *Status != KEP_STATUS_NOT_IMPLEMENTED;
}

// The guard of the flash part 0x0120: the flash description's status, and
// whether the adapter carries that part.
KEP_STATUS ReadGuardInfo(KEP_ADAPTER_HANDLE Handle, bool *GuardedPart)
{
    KEP_FLASH_INFO info = {};
    KEP_STATUS status = KepGetFlashInfo(Handle, &info);
    *GuardedPart = info.FlashId == KEP_FLASH_ID_GUARDED_PART;
    return status;
}

// Whole images and modules are refused on the guarded part: the flash
// description's status when it cannot be read, "chip not supported" on
// that part, success otherwise.
KEP_STATUS RefuseGuardedPart(KEP_ADAPTER_HANDLE Handle)
{
    bool guarded = false;
    KEP_STATUS status = ReadGuardInfo(Handle, &guarded);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return guarded ? KEP_STATUS_FLASH_CHIP_NOT_SUPPORTED : KEP_SUCCESS;
}

// Reads Width bytes with KepReadFlash8 and assembles them little-endian.
template <typename Value>
KEP_STATUS ReadAssembled(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Value *Out)
{
    Value value = 0;
    for (uint32_t i = 0; i < sizeof(Value); i++) {
        uint8_t byte = 0;
        KEP_STATUS status = KepReadFlash8(Handle, Offset + i, &byte);
        if (status != KEP_SUCCESS) {
            return status;
        }
        value = static_cast<Value>(value | (static_cast<Value>(byte) << (8 * i)));
    }
    *Out = value;
    return KEP_SUCCESS;
}

} // namespace

bool _KepIsFlashModuleIdValid(uint32_t Module) { return Module <= 37 || Module == 39; }

// ---- Geometry and identity ----------------------------------------------------------

KEP_STATUS KepGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KEP_STATUS status;
    if (SettledBeforeFallback<&T::GetFlashSize>(Handle, Size, &status)) {
        return status;
    }
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    *Size = info.WindowSize;
    return FlashPartStatus(info.FlashId);
}

KEP_STATUS KepGetFlashChipSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_SUCCESS;
    }
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    *Size = info.FlashSize;
    return FlashPartStatus(info.FlashId);
}

KEP_STATUS KepGetFlashId(KEP_ADAPTER_HANDLE Handle, uint16_t *FlashId)
{
    KEP_STATUS status;
    if (SettledBeforeFallback<&T::GetFlashId>(Handle, FlashId, &status)) {
        return status;
    }
    *FlashId = _KepGetAdapterStructure(Handle)->FlashInfo.FlashId;
    return FlashPartStatus(*FlashId);
}

KEP_STATUS KepGetFlashInfo(KEP_ADAPTER_HANDLE Handle, KEP_FLASH_INFO *FlashInfo)
{
    KEP_STATUS status;
    if (SettledBeforeFallback<&T::GetFlashInfo>(Handle, FlashInfo, &status)) {
        return status;
    }
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    status = FlashPartStatus(info.FlashId);
    if (status == KEP_SUCCESS) {
        *FlashInfo = info;
    }
    return status;
}

bool KepIsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    if (!_KepIsFlashModuleIdValid(Module)) {
        return false;
    }
    return _KepCallSlot<&T::IsFlashModuleSupported, bool>(false, false, Handle, Module);
}

bool KepIsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    if (!_KepIsFlashModuleIdValid(Module)) {
        return false;
    }
    return _KepCallSlot<&T::IsFlashModuleSigned, bool>(false, false, Handle, Module);
}

KEP_STATUS KepUpdateBlockChecksum(KEP_ADAPTER_HANDLE Handle, void *Block)
{
    // The slot takes the block alone; the handle only selects the table, and
    // an unregistered one is refused rather than followed.
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (table->UpdateBlockChecksum == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return table->UpdateBlockChecksum(Block);
}

// ---- Ownership --------------------------------------------------------------------------

KEP_STATUS KepAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess)
{
    KepDebugPrint(kEntryLog, "Entering KepAcquireFlashOwnership\n");
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    uint8_t &requested = WriteAccess ? info.WriteOwnershipHeld : info.ReadOwnershipHeld;
    uint8_t &other = WriteAccess ? info.ReadOwnershipHeld : info.WriteOwnershipHeld;
    if (requested) {
        KepDebugPrint(kFlashLog, "Warning! Trying to reacquire FLASH ownership!\n");
        return KEP_SUCCESS;
    }
    if (other) {
        KepDebugPrint(kFlashLog, "Warning! Trying to reacquire FLASH ownership!\n");
        (void)KepReleaseFlashOwnership(Handle);
    }
    if (table->AcquireFlashOwnership == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    KEP_STATUS status = table->AcquireFlashOwnership(Handle, WriteAccess);
    if (status == KEP_SUCCESS) {
        requested = 1;
    }
    return status;
}

KEP_STATUS KepReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kEntryLog, "Entering KepReleaseFlashOwnership\n");
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    if (!info.ReadOwnershipHeld && !info.WriteOwnershipHeld) {
        KepDebugPrint(kFlashLog, "Warning! Trying to release FLASH ownership that was not acquired!\n");
        return KEP_SUCCESS;
    }
    if (table->ReleaseFlashOwnership == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    KEP_STATUS status = table->ReleaseFlashOwnership(Handle);
    if (status == KEP_SUCCESS) {
        info.ReadOwnershipHeld = 0;
        info.WriteOwnershipHeld = 0;
    }
    return status;
}

// ---- Reads ----------------------------------------------------------------------------------

KEP_STATUS KepReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    KEP_STATUS status = _KepCallStatusSlot<&T::ReadFlash32>(Handle, Value != nullptr, Offset, Value);
    return status == KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE ? ReadAssembled(Handle, Offset, Value) : status;
}

KEP_STATUS KepReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    KEP_STATUS status = _KepCallStatusSlot<&T::ReadFlash16>(Handle, Value != nullptr, Offset, Value);
    return status == KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE ? ReadAssembled(Handle, Offset, Value) : status;
}

KEP_STATUS KepReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return _KepCallStatusSlot<&T::ReadFlash8>(Handle, Value != nullptr, Offset, Value);
}

KEP_STATUS KepReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                             KEP_PROGRESS_CALLBACK Progress)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr || Buffer == nullptr || Length == nullptr || *Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepCallFamilySlot<&T::ReadFlashImage>(table, Handle, Buffer, Length, Progress);
}

KEP_STATUS KepReadFlashBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer, uint32_t Length)
{
    return _KepCallStatusSlot<&T::ReadFlashBuffer>(Handle, Buffer != nullptr && Length != 0, Offset, Buffer, Length);
}

KEP_STATUS KepReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Buffer,
                              uint32_t Length)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!KepIsFlashModuleSupported(Handle, Module)) {
        KepDebugPrint(kFlashLog, "Error: FLASH Module %d is not supported by this device.\n", Module);
        return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    }
    if (Buffer == nullptr || Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepCallFamilySlot<&T::ReadFlashModule>(table, Handle, Module, Offset, Buffer, Length);
}

// ---- Erase and writes ---------------------------------------------------------------------

KEP_STATUS KepEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    bool guarded = false;
    KEP_STATUS status = ReadGuardInfo(Handle, &guarded);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (guarded && static_cast<uint64_t>(Offset) + Size > kGuardedRegionEnd) {
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    return _KepCallFamilySlot<&T::EraseFlashRegion>(table, Handle, Offset, Size);
}

namespace {

// The checks the two module updates share.
KEP_STATUS CheckModuleUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const void *Image, uint32_t Size)
{
    KEP_STATUS status = RefuseGuardedPart(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Image == nullptr || Size == 0 || !_KepIsFlashModuleIdValid(Module)) {
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS KepUpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Size)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = CheckModuleUpdate(Handle, Module, Image, Size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepCallFamilySlot<&T::UpdateFlashModule>(table, Handle, Module, 0u, Image, Size);
}

KEP_STATUS KepUpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Size,
                                  uint32_t Flags)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = CheckModuleUpdate(Handle, Module, Image, Size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepCallFamilySlot<&T::UpdateFlashModuleEx>(table, Handle, Module, 0u, Image, Size, Flags);
}

KEP_STATUS KepReserved159(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    return _KepCallStatusSlot<&T::Reserved159>(Handle, _KepIsFlashModuleIdValid(Module), Module);
}

KEP_STATUS KepWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, KEP_PROGRESS_CALLBACK Progress)
{
    return _KepCallStatusSlot<&T::WriteFlashImage>(Handle, Image != nullptr, Image, Size, Progress);
}

KEP_STATUS KepWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                KEP_PROGRESS_CALLBACK Progress)
{
    return _KepCallStatusSlot<&T::WriteFlashImageEx>(Handle, Image != nullptr, Image, Size, Flags, Progress);
}

KEP_STATUS KepWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Argument1, uint32_t Argument2,
                               KEP_PROGRESS_CALLBACK Progress)
{
    return _KepCallStatusSlot<&T::WriteFlashRegion>(Handle, Image != nullptr, Image, Argument1, Argument2, Progress);
}

KEP_STATUS KepWriteFlashRegionEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Argument1, uint32_t Argument2,
                                 uint32_t Argument3, KEP_PROGRESS_CALLBACK Progress)
{
    return _KepCallStatusSlot<&T::WriteFlashRegionEx>(Handle, Image != nullptr, Image, Argument1, Argument2,
                                                      Argument3, Progress);
}

KEP_STATUS KepWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                      KEP_PROGRESS_CALLBACK Progress)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = RefuseGuardedPart(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Image != nullptr) {
        status = _KepCallFamilySlot<&T::WriteSharedFlashImageEx>(table, Handle, Image, Size, Flags, Progress);
    }
    if (status == KEP_SUCCESS && Progress != nullptr) {
        Progress(100);
    }
    return status;
}

KEP_STATUS KepWriteSharedFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                    KEP_PROGRESS_CALLBACK Progress)
{
    return KepWriteSharedFlashImageEx(Handle, Image, Size, 0, Progress);
}

KEP_STATUS KepReserved167(KEP_ADAPTER_HANDLE Handle, void *Pointer)
{
    return _KepCallStatusSlot<&T::Reserved167>(Handle, Pointer != nullptr, Pointer);
}
