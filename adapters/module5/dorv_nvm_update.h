// The 40-gigabit whole-image update: the update type an image needs on a
// device, the transition firmware, and the checks that run before and after
// an image is written (validation, verification, security revisions).
#pragma once

#include <cstdint>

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
// Slot 177.
bool _KepDorvIsOptInSupported(KEP_ADAPTER_HANDLE Handle);
// Slot 179: Mask points to the 32-bit module mask.
[[nodiscard]] KEP_STATUS _KepDorvUpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Mask);
// Slot 413.
[[nodiscard]] KEP_STATUS _KepDorvIsSecurityCheckDisabled(KEP_ADAPTER_HANDLE Handle, bool *Disabled);
