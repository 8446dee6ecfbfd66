// The 40-gigabit NVM module map: which module ids a device has, the Shadow
// RAM pointer word that locates each, its size, the free provision area an
// update of it erases, whether it is signed, and module reads from the
// device or out of a whole flash image.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// ---- Module ids with a role of their own ----------------------------------------------
#define DORV_MODULE_SHADOW_RAM 0u
#define DORV_MODULE_OPTION_ROM 7u
#define DORV_MODULE_LARGE 8u
#define DORV_MODULE_9 9u
#define DORV_MODULE_10 10u
#define DORV_MODULE_11 11u
#define DORV_MODULE_CONFIG_METADATA 12u
#define DORV_MODULE_NVM_BANK 14u
#define DORV_MODULE_PRESERVATION_RULES 20u
#define DORV_MODULE_EMP_IMAGE 21u
#define DORV_MODULE_FPA_FIRST 30u
#define DORV_MODULE_FPA_LAST 35u
#define DORV_MODULE_RO_UPDATE 39u
#define DORV_MODULE_ID_LAST 39u
// The RO Update Module has no pointer word; its writers use this pointer byte.
#define DORV_RO_UPDATE_POINTER_BYTE 1u

// ---- NVM layout facts ------------------------------------------------------------------
#define DORV_SR_BANK_SIZE 0x10000u          // one basic Shadow RAM bank, bytes
#define DORV_SR_SECOND_BANK_OFFSET 0x10000u
#define DORV_NVM_SECTOR_SIZE 0x1000u        // 4 KB: a pointer unit and the most one command carries
#define DORV_NVM_CONTROL_VALID_MASK 0xC0u   // bits 7-6 of the control word ...
#define DORV_NVM_CONTROL_VALID 0x40u        // ... are 01 in a valid bank
#define DORV_NVM_CONTROL_FLAT 0x1000u       // flat NVM (clear: structured)
#define DORV_NVM_CONTROL_SECOND_BANK 0x20u  // the second copy of the NVM bank is in use
#define DORV_POINTER_IN_SECTORS 0x8000u     // pointer word counts 4 KB units
#define DORV_POINTER_VALUE_MASK 0x7FFFu
#define DORV_POINTER_NONE 0xFFFFu
#define DORV_POINTER_NONE_15 0x7FFFu
#define DORV_SR_OPTION_ROM_POINTER 0x05u    // module 7's pointer word in a structured NVM

// A bank's control word is valid (bits 7-6 are 01).
inline bool _KepDorvIsBankControlValid(uint16_t Control)
{
    return (Control & DORV_NVM_CONTROL_VALID_MASK) == DORV_NVM_CONTROL_VALID;
}
// Whether a pointer word names a module.
inline bool _KepDorvIsPointerValid(uint16_t Word) { return Word != DORV_POINTER_NONE && Word != DORV_POINTER_NONE_15; }
// The byte offset a pointer word locates (in 4 KB units with bit 15, else words).
inline uint32_t _KepDorvPointerToOffset(uint16_t Word)
{
    return (Word & DORV_POINTER_IN_SECTORS) != 0 ? (Word & DORV_POINTER_VALUE_MASK) * DORV_NVM_SECTOR_SIZE
                                                 : static_cast<uint32_t>(Word) * 2u;
}

// (_KepDorvIsFlatNvm: dorv_services.h.)
bool _KepDorvIsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId);
bool _KepDorvIsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId);
[[nodiscard]] KEP_STATUS _KepDorvGetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t *Size);
// Image: the image's words; ImageSize in bytes.
[[nodiscard]] KEP_STATUS _KepDorvGetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId,
                                                              void *Image, uint32_t ImageSize, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepDorvGetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, void *Image,
                                                         uint32_t ImageSize, void **Module, uint32_t *Length);
// Pointer: the Shadow RAM word (its byte) that locates the module.
[[nodiscard]] KEP_STATUS _KepDorvGetFlashModulePointerOffset(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId,
                                                             uint32_t *Pointer);
[[nodiscard]] KEP_STATUS _KepDorvGetFlashModuleFpa(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t *Fpa);
[[nodiscard]] KEP_STATUS _KepDorvGetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepDorvReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Offset,
                                                 void *Buffer, uint32_t Length);
