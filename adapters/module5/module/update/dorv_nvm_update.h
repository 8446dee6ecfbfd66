// The 40-gigabit whole-image update: the update type an image needs on a
// device, the transition firmware, and the checks that run before and after
// an image is written (validation, verification, security revisions).
#pragma once

#include <cstdint>
#include <vector>

#include "dorv_nvm_layout.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// Update types.
#define DORV_UPDATE_FLAT_TO_FLAT 1u
#define DORV_UPDATE_STRUCTURED_TO_STRUCTURED 2u
#define DORV_UPDATE_STRUCTURED_TO_FLAT 3u
#define DORV_UPDATE_FLAT_TO_STRUCTURED 4u

// Image facts.
#define DORV_CONTROL_FLAT 0x1000u      // control word bit 12
#define DORV_BANK_SWITCH_WANTED 0x8000u // Shadow RAM word 0x10 bit 15
#define DORV_MIN_IMAGE_SIZE 0x400000u

// Check flags of the validators.
#define DORV_CHECK_SECURITY_REVISION 0x01u
#define DORV_CHECK_FPA_SIZES 0x02u
#define DORV_CHECK_MODULE_ID 0x04u
#define DORV_CHECK_MODULE_SIZE 0x08u
#define DORV_CHECK_DEVICE_ID 0x10u
#define DORV_CHECK_KEY_BLOCK 0x20u
#define DORV_CHECK_ALL 0xFFFFFFFFu

// The signed module header.
#define DORV_SIGNED_HEADER_SIZE 660u
#define DORV_HEADER_MODULE_SIZE 24u
#define DORV_HEADER_SECURITY_REVISION 40u
#define DORV_HEADER_MODULE_ID 60u
#define DORV_HEADER_KEY_BLOCK 128u
#define DORV_HEADER_KEY_BLOCK_SIZE 260u
#define DORV_HEADER_DEVICE_ID 644u

// Module ids beyond the layout's.
#define DORV_MODULE_LAST_UPDATED 27u
#define DORV_MODULE_FPA_SECOND 31u

// Minimum-security-revision module sets.
#define DORV_SREV_SET_GENERATION_1 0x200086u
#define DORV_SREV_SET_GENERATION_2 0x2F0180u

[[nodiscard]] KEP_STATUS _KepDorvGetRequiredUpdateType(KEP_ADAPTER_HANDLE Handle, uint32_t *Type, void *Image,
                                                       uint32_t ImageSize);
bool _KepDorvIsTransitionFwLoaded(KEP_ADAPTER_HANDLE Handle);

// Slot 176.
[[nodiscard]] KEP_STATUS _KepDorvValidateImageForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Checks, void *Image,
                                                        uint32_t ImageSize);
// Slot 409.
[[nodiscard]] KEP_STATUS _KepDorvValidateModuleForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Checks,
                                                         void *Data, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepDorvGetMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                            uint32_t *Revision);
// Slot 174: the supported modules 1 to 27 against the image's copies.
[[nodiscard]] KEP_STATUS _KepDorvVerifyNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                           uint32_t *FailedModule, uint32_t *MismatchOffset,
                                           KEP_PROGRESS_CALLBACK Progress);
// Whether the image and the device each carry an adaptive NVM (map above
// 2.23 and none of the three configuration pointers unset).
[[nodiscard]] KEP_STATUS _KepDorvIsAdaptiveNvmEnabled(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                                      bool *ImageEnabled, bool *DeviceEnabled);
// Slot 177.
bool _KepDorvIsOptInSupported(KEP_ADAPTER_HANDLE Handle);
// Slot 179: Mask points to the 32-bit module mask.
[[nodiscard]] KEP_STATUS _KepDorvUpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Mask);
// Slot 413.
[[nodiscard]] KEP_STATUS _KepDorvIsSecurityCheckDisabled(KEP_ADAPTER_HANDLE Handle, bool *Disabled);

// Flags of the whole-image write.
#define DORV_FLAG_KEEP_IMAGE_MACS 0x00000002u
#define DORV_FLAG_SKIP_MODULE_7 0x00000004u
#define DORV_FLAG_KEEP_IMAGE_FEATURES 0x00000008u
#define DORV_FLAG_NO_VALIDATION 0x00000020u
#define DORV_FLAG_KEEP_PXE_WOZ 0x00000040u
#define DORV_FLAG_NO_PF_ALLOCATION 0x80000000u
#define DORV_FLAGS_RECOVERY 0x8000004Au
#define DORV_FLAGS_TO_STRUCTURED 0x8000000Au

// Statuses of the whole-image update besides a failed module write
// (KEP_STATUS_MODULE_UPDATE_FAILED_BASE ORed with the module id): the
// Preservation Rules module is missing or not cleaned up.
#define DORV_STATUS_PRESERVATION_RULES_FAILED 0xC86A2F14u

// Rearrangement kinds.
#define DORV_REARRANGE_TO_FLAT 0x20u
#define DORV_REARRANGE_TO_STRUCTURED 0x40u

#define DORV_GLGEN_RSTCTL 0xB8180u
#define DORV_UPDATE_RESET_DELAY 31u

// Slot 166.
[[nodiscard]] KEP_STATUS _KepDorvWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                                         uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvWriteFlatFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                                     uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvWriteStructuredFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image,
                                                           uint32_t ImageSize, uint32_t Flags,
                                                           KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvTransitionToFlatNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                                     uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvTransitionToStructuredNvm(KEP_ADAPTER_HANDLE Handle, void *Image,
                                                           uint32_t ImageSize, uint32_t Flags,
                                                           KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvSwitchNvmBank(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvRearrangeFlash(KEP_ADAPTER_HANDLE Handle, uint8_t Kind);
[[nodiscard]] KEP_STATUS _KepDorvPreUpdateEmpImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize);
[[nodiscard]] KEP_STATUS _KepDorvDowngradePreservationRulesModule(KEP_ADAPTER_HANDLE Handle, void *Image,
                                                                  uint32_t ImageSize);
[[nodiscard]] KEP_STATUS _KepDorvUpdatePreservationRulesModuleAfterEmpr(KEP_ADAPTER_HANDLE Handle, void *Image,
                                                                        uint32_t ImageSize);
// Transitions to a flat NVM: the device's PFA (flat image words from word 0).
[[nodiscard]] KEP_STATUS _KepDorvPreserveFieldsInTransitionToFlat(KEP_ADAPTER_HANDLE Handle, uint32_t Flags,
                                                                  uint16_t *ImageWords, uint32_t ImageSize);

// NVM access through the base driver: a module update with its preservation mode.
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverUpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId,
                                                               uint32_t Preservation, uint32_t Offset, void *Data,
                                                               uint32_t Length);

// Reports a percentage to an optional progress callback.
inline void _KepDorvReportProgress(KEP_PROGRESS_CALLBACK Progress, uint32_t Percent)
{
    if (Progress != nullptr) {
        Progress(Percent);
    }
}
// Image bytes as 16-bit little-endian words.
std::vector<uint16_t> _KepDorvImageWords(const void *Bytes, uint32_t Size);
