// PHY flash, PHY EEPROM, helper-image and PHY ID NVM entry points: the size
// and range checks against the cached PHY NVM information, the PHY flash
// ownership flag and the recovery-mode gate of the PHY ID NVM.
#include <cstring>

#include "device_entry_i.h"
#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepphynvm.h"

namespace {
constexpr uint32_t kDebugRange = KEP_DEBUG_PHY_READ | KEP_DEBUG_PHY_WRITE | KEP_DEBUG_FLASH;
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;
constexpr uint8_t kPhyFwVersionSize = 8;

// Which PHY NVM a check runs against.
struct NvmKind {
    KEP_STATUS (*Size)(KEP_ADAPTER_HANDLE, uint32_t *);
    const char *OffsetMessage;
};
const NvmKind kFlash = {KepGetPhyFlashSize, "Specified offset is not in range of FLASH.\n"};
const NvmKind kEeprom = {KepGetPhyEepromSize, "Specified offset is not in range of EEPROM.\n"};

// A byte access: the offset may not lie beyond the NVM's size (an offset
// equal to the size passes; the family bounds its own addressing).
template <auto Slot, typename Value>
KEP_STATUS AccessByte(const NvmKind &Kind, KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Value Argument, bool Valid)
{
    if (!KepIsAdapterHandleValid(Handle) || !Valid) {
        return kRefused;
    }
    uint32_t size = 0;
    KEP_STATUS status = Kind.Size(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (size < Offset) {
        KepDebugPrint(kDebugRange, "%s", Kind.OffsetMessage);
        return kRefused;
    }
    return _KepCallStatusSlot<Slot>(Handle, Offset, Argument);
}

template <auto Slot>
KEP_STATUS WriteImage(const NvmKind &Kind, KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint8_t Flag,
                      KEP_PROGRESS_CALLBACK Progress)
{
    if (!KepIsAdapterHandleValid(Handle) || Image == nullptr) {
        return kRefused;
    }
    uint32_t size = 0;
    KEP_STATUS status = Kind.Size(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (size < Length) {
        KepDebugPrint(kDebugRange, "Flash size is too small to fit image.\n");
        return kRefused;
    }
    return _KepCallStatusSlot<Slot>(Handle, Image, Length, Flag, Progress);
}

template <auto Slot>
KEP_STATUS ReadImage(const NvmKind &Kind, KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                     KEP_PROGRESS_CALLBACK Progress)
{
    if (!KepIsAdapterHandleValid(Handle) || Buffer == nullptr) {
        return kRefused;
    }
    uint32_t size = 0;
    KEP_STATUS status = Kind.Size(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Length < size) {
        KepDebugPrint(kDebugRange, "Buffer is too small to fit image.\n");
        return kRefused;
    }
    return _KepCallStatusSlot<Slot>(Handle, Buffer, Length, Progress);
}

// The cached information: the family is asked only until the record is
// marked detected; the record is copied out in every case.
template <auto Slot, typename Information>
KEP_STATUS GetCachedInformation(KEP_ADAPTER_HANDLE Handle, void *Out, Information KEP_ADAPTER_API_STATE::*Field)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr || Out == nullptr) {
        return kRefused;
    }
    Information *own = &(record->ApiState.*Field);
    KEP_STATUS status = own->Detected ? KEP_SUCCESS : _KepCallStatusSlot<Slot>(Handle, static_cast<void *>(own));
    std::memcpy(Out, own, sizeof(*own));
    return status;
}

// The PHY ID NVM entry points: invalid handle, then the support question.
template <auto Slot, typename... Arguments>
KEP_STATUS ForwardPhyIdNvm(KEP_ADAPTER_HANDLE Handle, Arguments... Args)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!KepIsPhyIdNvmSupported(Handle)) {
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    return _KepCallStatusSlot<Slot>(Handle, Args...);
}
} // namespace

// ---- Ownership ------------------------------------------------------------------

KEP_STATUS KepAcquirePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (record->ApiState.PhyFlashOwned) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Warning! Trying to reacquire PHY FLASH ownership!\n");
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(AcquirePhyFlashOwnership)>(Handle);
    if (status == KEP_SUCCESS) {
        record->ApiState.PhyFlashOwned = 1;
    }
    return status;
}

KEP_STATUS KepReleasePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!record->ApiState.PhyFlashOwned) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Warning! Trying to release FLASH ownership that was not acquired!\n");
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(ReleasePhyFlashOwnership)>(Handle);
    if (status == KEP_SUCCESS) {
        record->ApiState.PhyFlashOwned = 0;
    }
    return status;
}

// ---- PHY flash ------------------------------------------------------------------

KEP_STATUS KepWritePhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return AccessByte<KEP_SLOT_OF(WritePhyFlash8)>(kFlash, Handle, Offset, Value, true);
}

KEP_STATUS KepReadPhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return AccessByte<KEP_SLOT_OF(ReadPhyFlash8)>(kFlash, Handle, Offset, Value, Value != nullptr);
}

KEP_STATUS KepReadPhyFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadPhyFlash16)>(kRefused, Value != nullptr, Handle, Offset, Value);
}

KEP_STATUS KepReadPhyFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadPhyFlash32)>(kRefused, Value != nullptr, Handle, Offset, Value);
}

KEP_STATUS KepWritePhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint8_t Flag,
                                 KEP_PROGRESS_CALLBACK Progress)
{
    return WriteImage<KEP_SLOT_OF(WritePhyFlashImage)>(kFlash, Handle, Image, Length, Flag, Progress);
}

KEP_STATUS KepReadPhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                KEP_PROGRESS_CALLBACK Progress)
{
    return ReadImage<KEP_SLOT_OF(ReadPhyFlashImage)>(kFlash, Handle, Buffer, Length, Progress);
}

KEP_STATUS KepGetPhyFlashInfo(KEP_ADAPTER_HANDLE Handle, void *Information)
{
    return GetCachedInformation<KEP_SLOT_OF(GetPhyFlashInfo)>(Handle, Information,
                                                              &KEP_ADAPTER_API_STATE::PhyFlashInfo);
}

KEP_STATUS KepGetPhyFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (!KepIsAdapterHandleValid(Handle) || Size == nullptr) {
        return kRefused;
    }
    KEP_PHY_FLASH_INFO information = {};
    KEP_STATUS status = KepGetPhyFlashInfo(Handle, &information);
    *Size = information.SizeInBytes;
    return status;
}

KEP_STATUS KepUploadFirmwareModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Size,
                                   KEP_PROGRESS_CALLBACK Progress)
{
    return _KepForwardChecked<KEP_SLOT_OF(UploadFirmwareModule)>(kRefused, Image != nullptr && Size != 0, Handle,
                                                                 Module, Image, Size, Progress);
}

KEP_STATUS KepReserved371(KEP_ADAPTER_HANDLE Handle, uint32_t Argument, void *First, void *Second)
{
    return _KepForwardChecked<KEP_SLOT_OF(Reserved371)>(kRefused, First != nullptr && Second != nullptr, Handle,
                                                        Argument, First, Second);
}

KEP_STATUS KepProgramPhyHelperImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                    KEP_PROGRESS_CALLBACK Progress)
{
    return _KepForwardChecked<KEP_SLOT_OF(ProgramPhyHelperImage)>(kRefused, Image != nullptr, Handle, Image, Size,
                                                                  Progress);
}

// ---- PHY EEPROM -----------------------------------------------------------------

KEP_STATUS KepWritePhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return AccessByte<KEP_SLOT_OF(WritePhyEeprom8)>(kEeprom, Handle, Offset, Value, true);
}

KEP_STATUS KepReadPhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return AccessByte<KEP_SLOT_OF(ReadPhyEeprom8)>(kEeprom, Handle, Offset, Value, Value != nullptr);
}

KEP_STATUS KepWritePhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint8_t Flag,
                                  KEP_PROGRESS_CALLBACK Progress)
{
    return WriteImage<KEP_SLOT_OF(WritePhyEepromImage)>(kEeprom, Handle, Image, Length, Flag, Progress);
}

KEP_STATUS KepReadPhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                 KEP_PROGRESS_CALLBACK Progress)
{
    return ReadImage<KEP_SLOT_OF(ReadPhyEepromImage)>(kEeprom, Handle, Buffer, Length, Progress);
}

KEP_STATUS KepGetPhyEepromInfo(KEP_ADAPTER_HANDLE Handle, void *Information)
{
    return GetCachedInformation<KEP_SLOT_OF(GetPhyEepromInfo)>(Handle, Information,
                                                               &KEP_ADAPTER_API_STATE::PhyEepromInfo);
}

KEP_STATUS KepGetPhyEepromSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (!KepIsAdapterHandleValid(Handle) || Size == nullptr) {
        return kRefused;
    }
    KEP_PHY_EEPROM_INFO information = {};
    KEP_STATUS status = KepGetPhyEepromInfo(Handle, &information);
    *Size = information.SizeInBytes;
    return status;
}

uint32_t KepGetPhyNvmType(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? KEP_PHY_NVM_NONE : record->ApiState.PhyNvmKind;
}

// ---- PHY ID NVM -------------------------------------------------------------------

bool KepIsPhyIdNvmSupported(KEP_ADAPTER_HANDLE Handle)
{
    static const char kName[] = "KepIsPhyIdNvmSupported";
    KepDebugPrint(KEP_DEBUG_FLASH, "Entering %s.\n", kName);
    bool supported = false;
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Invalid adapter handle passed to %s function.\n", kName);
    } else {
        uint32_t recoveryMode = 0;
        if (KepGetFirmwareRecoveryMode(Handle, &recoveryMode) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Can't get recovery mode type.\n");
        } else if (recoveryMode == 0) {
            auto function = _KepSlotFunction<KEP_SLOT_OF(IsPhyIdNvmSupported)>(Handle);
            supported = function != nullptr && function(Handle);
        }
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Exiting %s with %s.\n", kName,
                  supported ? "PhyID NVM supported" : "No PhyID NVM support");
    return supported;
}

KEP_STATUS KepWritePhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return ForwardPhyIdNvm<KEP_SLOT_OF(WritePhyIdNvm8)>(Handle, Offset, Value);
}

KEP_STATUS KepReadPhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return ForwardPhyIdNvm<KEP_SLOT_OF(ReadPhyIdNvm8)>(Handle, Offset, Value);
}

KEP_STATUS KepWritePhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                 KEP_PROGRESS_CALLBACK Progress)
{
    return ForwardPhyIdNvm<KEP_SLOT_OF(WritePhyIdNvmImage)>(Handle, Image, Size, Progress);
}

KEP_STATUS KepReadPhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size,
                                KEP_PROGRESS_CALLBACK Progress)
{
    return ForwardPhyIdNvm<KEP_SLOT_OF(ReadPhyIdNvmImage)>(Handle, Buffer, Size, Progress);
}

// ---- PHY firmware versions ----------------------------------------------------------

KEP_STATUS KepGetPhyFwVersion(KEP_ADAPTER_HANDLE Handle, void *Version, uint8_t RecordSize)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetPhyFwVersion)>(
        kRefused, Version != nullptr && RecordSize == kPhyFwVersionSize, Handle, Version, kPhyFwVersionSize);
}

KEP_STATUS KepGetPhyFwVersionFromNvmBank(KEP_ADAPTER_HANDLE Handle, void *Version, uint8_t RecordSize, uint8_t Bank,
                                         uint32_t Argument)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetPhyFwVersionFromNvmBank)>(
        kRefused, Version != nullptr && RecordSize == kPhyFwVersionSize, Handle, Version, RecordSize, Bank, Argument);
}
