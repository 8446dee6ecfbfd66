// Flash module, PFA, verification and update entry points: the module-id
// checks, the verification fallbacks and the reset-level default.
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepflash.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kEntryLog = 0x10000;
constexpr uint32_t kVerifyErrorLog = 0xC0000;

using T = KEP_ADAPTER_FUNCTION_TABLE;

// The combined test of the later update operations: an unregistered handle
// and a null pointer both give 1.
template <auto Slot, typename... Arguments>
KEP_STATUS CallWithHandleAndPointer(KEP_ADAPTER_HANDLE Handle, const void *Pointer, Arguments... Args)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr || Pointer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepCallFamilySlot<Slot>(table, Handle, Args...);
}

} // namespace

// ---- Modules --------------------------------------------------------------------------

KEP_STATUS KepGetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size)
{
    return _KepCallStatusSlot<&T::GetFlashModuleSize>(Handle, _KepIsFlashModuleIdValid(Module), Module, Size);
}

KEP_STATUS KepGetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                           uint32_t ImageSize, uint32_t *Size)
{
    return _KepCallStatusSlot<&T::GetFlashModuleSizeFromBuffer>(Handle, _KepIsFlashModuleIdValid(Module), Module,
                                                                Image, ImageSize, Size);
}

KEP_STATUS KepGetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t ImageSize,
                                      void **ModuleStart, uint32_t *ModuleSize)
{
    return _KepCallStatusSlot<&T::GetModuleFromComboImage>(Handle, Image != nullptr, Module, Image, ImageSize,
                                                           ModuleStart, ModuleSize);
}

KEP_STATUS KepGetFlashModulePointerOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset)
{
    return _KepCallStatusSlot<&T::GetFlashModulePointerOffset>(Handle, _KepIsFlashModuleIdValid(Module), Module,
                                                               Offset);
}

KEP_STATUS KepGetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *FlashOffset)
{
    return _KepCallStatusSlot<&T::GetFlashModuleOffset>(Handle, _KepIsFlashModuleIdValid(Module), Module,
                                                        FlashOffset);
}

// ---- PFA ------------------------------------------------------------------------------------

KEP_STATUS KepFindPfaSubmoduleOffsetInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t TlvId, uint16_t *PfaWords,
                                             uint16_t WordCount, uint32_t *Offset)
{
    return _KepCallStatusSlot<&T::FindPfaSubmoduleOffsetInBuffer>(
        Handle, PfaWords != nullptr && WordCount != 0 && Offset != nullptr, TlvId, PfaWords, WordCount, Offset);
}

KEP_STATUS KepFindPfaSubmoduleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t TlvId, void *Image, uint32_t ImageSize,
                                     uint32_t *Offset)
{
    return _KepCallStatusSlot<&T::FindPfaSubmoduleOffset>(Handle, Offset != nullptr, TlvId, Image, ImageSize, Offset);
}

KEP_STATUS KepGetPfaSubmoduleSize(KEP_ADAPTER_HANDLE Handle, uint32_t TlvId, void *Image, uint32_t ImageSize,
                                  uint32_t *Size)
{
    return _KepCallStatusSlot<&T::GetPfaSubmoduleSize>(Handle, Size != nullptr, TlvId, Image, ImageSize, Size);
}

KEP_STATUS KepScanPfaModule(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount, uint32_t *Position,
                            uint32_t *Second)
{
    return _KepCallStatusSlot<&T::ScanPfaModule>(Handle, Position != nullptr, ImageWords, WordCount, Position, Second);
}

KEP_STATUS KepFindPfaSubmoduleInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t TlvId, uint16_t *PfaWords,
                                       uint16_t WordCount, void *Out1, void *Out2)
{
    return _KepCallStatusSlot<&T::FindPfaSubmoduleInBuffer>(
        Handle, WordCount != 0 && Out1 != nullptr && Out2 != nullptr, TlvId, PfaWords, WordCount, Out1, Out2);
}

KEP_STATUS KepReadPfaModule(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount, uint16_t *PfaSize,
                            uint16_t *Buffer)
{
    return _KepCallStatusSlot<&T::ReadPfaModule>(Handle, PfaSize != nullptr, ImageWords, WordCount, PfaSize, Buffer);
}

// ---- Verification ---------------------------------------------------------------------------

KEP_STATUS KepVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t FlashOffset, void *Image, uint32_t ImageSize,
                          uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kEntryLog, "Entering %s function\n", "KepVerifyFlash");
    return _KepCallStatusSlot<&T::VerifyFlash>(Handle, Image != nullptr, FlashOffset, Image, ImageSize,
                                               MismatchOffset, Progress);
}

uint32_t KepGetEepromFlashSize(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kEntryLog, "Entering %s function\n", "KepGetEepromFlashSize");
    return _KepCallSlot<&T::GetEepromFlashSize, uint32_t>(0u, KEP_STATUS_NOT_IMPLEMENTED, Handle);
}

KEP_STATUS KepVerifyNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t *FailedModule,
                        uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kEntryLog, "Entering %s function\n", "KepVerifyNvm");
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr) {
        KepDebugPrint(kVerifyErrorLog, "%s error: invalid input parameter.\n", "KepVerifyNvm");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepCallFamilySlot<&T::VerifyNvm>(table, Handle, Image, ImageSize, FailedModule,
                                                          MismatchOffset, Progress);
    if (status != KEP_STATUS_NOT_IMPLEMENTED) {
        return status;
    }
    status = KepVerifyFlash(Handle, 0, Image, ImageSize, MismatchOffset, Progress);
    if (status != KEP_SUCCESS && status != KEP_STATUS_NOT_IMPLEMENTED && FailedModule != nullptr) {
        *FailedModule = KEP_FLASH_MODULE_WHOLE_IMAGE;
    }
    return status;
}

KEP_STATUS KepVerifyNvmModule(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t Module,
                              uint32_t *MismatchOffset, KEP_MODULE_PROGRESS_CALLBACK Progress)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status =
        _KepCallFamilySlot<&T::VerifyNvmModule>(table, Handle, Image, ImageSize, Module, MismatchOffset, Progress);
    if (status != KEP_STATUS_NOT_IMPLEMENTED) {
        return status;
    }
    return _KepGenericVerifyNvmModule(Handle, Image, ImageSize, Module, MismatchOffset, Progress);
}

KEP_STATUS KepValidateImageForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Size)
{
    return _KepCallStatusSlot<&T::ValidateImageForUpdate>(Handle, Image != nullptr, Module, Image, Size);
}

KEP_STATUS KepUpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    return _KepCallStatusSlot<&T::UpdateMinimalSecurityRevision>(Handle, Record != nullptr, Record);
}

// ---- Update, activation and reset ---------------------------------------------------------

KEP_STATUS KepIsEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done)
{
    return CallWithHandleAndPointer<&T::IsEomDone>(Handle, Done, Done);
}

KEP_STATUS KepReadSerialNumber(KEP_ADAPTER_HANDLE Handle, void *SerialNumber)
{
    return CallWithHandleAndPointer<&T::ReadSerialNumber>(Handle, SerialNumber, SerialNumber);
}

KEP_STATUS KepValidateModuleForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Argument, void *Image,
                                      uint32_t Size)
{
    return _KepCallStatusSlot<&T::ValidateModuleForUpdate>(Handle, Image != nullptr, Module, Argument, Image, Size);
}

KEP_STATUS KepGetRequiredResetLevel(KEP_ADAPTER_HANDLE Handle, uint32_t *ResetLevel)
{
    KEP_STATUS status = CallWithHandleAndPointer<&T::GetRequiredResetLevel>(Handle, ResetLevel, ResetLevel);
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        *ResetLevel = 0;
        return KEP_SUCCESS;
    }
    return status;
}

KEP_STATUS KepIsResetRestrictionSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    return CallWithHandleAndPointer<&T::IsResetRestrictionSupported>(Handle, Supported, Supported);
}

KEP_STATUS KepIsNvmUnifiedUpdateSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    return CallWithHandleAndPointer<&T::IsNvmUnifiedUpdateSupported>(Handle, Supported, Supported);
}
