// Flash, NVM module and update entry points: flash geometry and identity,
// modules by id, the PFA area, byte/word/dword and block access, image
// writes, flash ownership, verification, validation and activation. The
// entry points that add nothing to the plain pattern (KepGetFlashAddress,
// KepGetFlashMode, KepGetFlashWindowSize, KepEnableFlashWrite,
// KepDisableFlashWrite, KepWriteFlash32/16/8, KepEraseFlashImage,
// KepWriteActivate, KepIsOptInSupported, KepGetSecurityRevisionInfo,
// KepRunOemPostUpdate, KepActivateNewFirmware, KepPrepareUpdate, ...) are
// generated with the table.
#pragma once

#include <cstdint>

#include "kepflashinfo.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// The flash part whose region erases, module updates and shared writes are
// guarded.
#define KEP_FLASH_ID_GUARDED_PART 0x0120u
// Module id of the whole image in a failed verification.
#define KEP_FLASH_MODULE_WHOLE_IMAGE 40u

// Valid flash module ids: 0-37 and 39.
bool _KepIsFlashModuleIdValid(uint32_t Module);

[[nodiscard]] KEP_STATUS KepGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS KepGetFlashChipSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS KepGetFlashId(KEP_ADAPTER_HANDLE Handle, uint16_t *FlashId);
// The name of a flash part by its ID (the flash-part table, else its
// generic record); 0xC86A200D for the IDs that mean no flash at all. Name
// may be null.
[[nodiscard]] KEP_STATUS KepGetFlashPartName(uint16_t FlashId, const char **Name);
// The name of the adapter's flash part into Buffer (Length in: its size;
// out: the name's length): the family's answer when it has one, else the
// part the flash detection identified or the part of the flash ID; "No
// FLASH" with 0xC86A200D, "Unknown [<id>]" with 0x086A200E.
[[nodiscard]] KEP_STATUS KepGetFlashPartNameString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length,
                                                   uint32_t Argument1, uint32_t Argument2, uint32_t Argument3);
[[nodiscard]] KEP_STATUS KepGetFlashInfo(KEP_ADAPTER_HANDLE Handle, KEP_FLASH_INFO *FlashInfo);
bool KepIsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
bool KepIsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
[[nodiscard]] KEP_STATUS KepUpdateBlockChecksum(KEP_ADAPTER_HANDLE Handle, void *Block);

[[nodiscard]] KEP_STATUS KepGetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size);
[[nodiscard]] KEP_STATUS KepGetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                           uint32_t ImageSize, uint32_t *Size);
[[nodiscard]] KEP_STATUS KepGetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t ImageSize,
                                      void **ModuleStart, uint32_t *ModuleSize);
[[nodiscard]] KEP_STATUS KepGetFlashModulePointerOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset);
[[nodiscard]] KEP_STATUS KepGetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *FlashOffset);

[[nodiscard]] KEP_STATUS KepFindPfaSubmoduleOffsetInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t TlvId, uint16_t *PfaWords,
                                             uint16_t WordCount, uint32_t *Offset);
[[nodiscard]] KEP_STATUS KepFindPfaSubmoduleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t TlvId, void *Image, uint32_t ImageSize,
                                     uint32_t *Offset);
[[nodiscard]] KEP_STATUS KepGetPfaSubmoduleSize(KEP_ADAPTER_HANDLE Handle, uint32_t TlvId, void *Image, uint32_t ImageSize,
                                  uint32_t *Size);
[[nodiscard]] KEP_STATUS KepScanPfaModule(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount, uint32_t *Position,
                            uint32_t *Second);
[[nodiscard]] KEP_STATUS KepFindPfaSubmoduleInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t TlvId, uint16_t *PfaWords,
                                       uint16_t WordCount, void *Out1, void *Out2);
[[nodiscard]] KEP_STATUS KepReadPfaModule(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount, uint16_t *PfaSize,
                            uint16_t *Buffer);

[[nodiscard]] KEP_STATUS KepReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                             KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepReadFlashBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer, uint32_t Length);
[[nodiscard]] KEP_STATUS KepReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Buffer,
                              uint32_t Length);

[[nodiscard]] KEP_STATUS KepEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size);
[[nodiscard]] KEP_STATUS KepUpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Size);
[[nodiscard]] KEP_STATUS KepUpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Size,
                                  uint32_t Flags);
[[nodiscard]] KEP_STATUS KepReserved159(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
[[nodiscard]] KEP_STATUS KepWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Argument1, uint32_t Argument2,
                               KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepWriteFlashRegionEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Argument1, uint32_t Argument2,
                                 uint32_t Argument3, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                      KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepWriteSharedFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                    KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepReserved167(KEP_ADAPTER_HANDLE Handle, void *Pointer);

// Write false: read ownership.
[[nodiscard]] KEP_STATUS KepAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess);
[[nodiscard]] KEP_STATUS KepReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle);

[[nodiscard]] KEP_STATUS KepVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t FlashOffset, void *Image, uint32_t ImageSize,
                          uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress);
// The flash size in bytes the EEPROM words declare;
// KEP_STATUS_NOT_IMPLEMENTED as the value when the family has no such
// operation.
uint32_t KepGetEepromFlashSize(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepVerifyNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t *FailedModule,
                        uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepVerifyNvmModule(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t Module,
                              uint32_t *MismatchOffset, KEP_MODULE_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepValidateImageForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Size);
[[nodiscard]] KEP_STATUS KepUpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Record);
bool KepIsOptInSupported(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepPrepareUpdate(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t PackageSize, void *Image,
                                         uint32_t ImageSize, uint8_t CheckImage, uint32_t Flags);

[[nodiscard]] KEP_STATUS KepIsEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done);
[[nodiscard]] KEP_STATUS KepReadSerialNumber(KEP_ADAPTER_HANDLE Handle, void *SerialNumber);
[[nodiscard]] KEP_STATUS KepValidateModuleForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Argument, void *Image,
                                      uint32_t Size);
[[nodiscard]] KEP_STATUS KepGetRequiredResetLevel(KEP_ADAPTER_HANDLE Handle, uint32_t *ResetLevel);
[[nodiscard]] KEP_STATUS KepIsResetRestrictionSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported);
[[nodiscard]] KEP_STATUS KepIsNvmUnifiedUpdateSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported);

// The generic module verification (installed in VerifyNvmModule, and the
// fallback of KepVerifyNvmModule).
[[nodiscard]] KEP_STATUS _KepGenericVerifyNvmModule(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageLength, uint32_t Module,
                                      uint32_t *MismatchOffset, KEP_MODULE_PROGRESS_CALLBACK Progress);
