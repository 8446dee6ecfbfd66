// The flash modules of the integrated-NVM generations (MAC ids 70 and 72),
// whose flash is reached through the FLSW registers and owned by their
// firmware: which modules exist, where each lies in the device's flash and
// in an image buffer, how large it is, how a module is read and cut out of
// a combined image, flash ownership, and the installers of the generation's
// flash operation slots.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// ---- Module ids (the access layer's NVM module numbers) -----------------------------------

#define OLVI_MODULE_SHADOW_RAM 0u   // two 4,096-byte banks at 0x0000 and 0x1000
#define OLVI_MODULE_OPTION_ROM 7u   // at 0x2000 (MAC id 70, flash above 1 MB)
#define OLVI_MODULE_FIRMWARE 21u    // signed on MAC id 70
#define OLVI_MODULE_FREE_AREA 30u   // where a new firmware image is staged
#define OLVI_MODULE_SECURED 37u     // MAC id 72

// ---- Shadow RAM words that locate modules --------------------------------------------------

#define OLVI_WORD_FIRMWARE_POINTER 0x10u
#define OLVI_WORD_BANK_CONTROL 0x12u
#define OLVI_WORD_FREE_AREA_POINTER 0x40u
#define OLVI_WORD_FREE_AREA_SIZE 0x41u     // in 4,096-byte units
#define OLVI_WORD_SECURED_POINTER 0x4Au    // MAC id 72: secured-module pointer and option-ROM presence
#define OLVI_WORD_SECURED_DEFAULT 0x7F0u   // the secured module's pointer word when word 0x4A is empty

// A pointer word with bit 15 set counts in 4,096-byte units, otherwise in
// bytes; 0 and 0xFFFF mean empty.
#define OLVI_POINTER_IN_SECTORS 0x8000u
#define OLVI_POINTER_SECTOR_MASK 0x7FFFu
#define OLVI_POINTER_SECTOR_SHIFT 12u
#define OLVI_POINTER_EMPTY 0x0000u
#define OLVI_POINTER_ERASED 0xFFFFu
// Word 0x10 of an image whose firmware lies right behind the two Shadow RAM
// banks (no option ROM in the image).
#define OLVI_POINTER_FIRMWARE_BEHIND_BANKS 0x8002u

// ---- Layout --------------------------------------------------------------------------------

#define OLVI_SHADOW_RAM_BANK_BYTES 0x1000u
#define OLVI_SHADOW_RAM_BANK1_OFFSET 0x1000u
#define OLVI_OPTION_ROM_OFFSET 0x2000u
#define OLVI_FLASH_MODULE_LARGE_FLASH 0x100000u   // the option ROM needs a flash above 1 MB
#define OLVI_FREE_AREA_UNIT 0x1000u
// In an image buffer: bank 0's control byte, bank 1's, and the values that
// mark a valid bank.
#define OLVI_IMAGE_BANK0_CONTROL_BYTE 0x25u
#define OLVI_IMAGE_BANK1_CONTROL_BYTE 0x1025u
#define OLVI_IMAGE_BANK_VALID_FIRST 0x40u
#define OLVI_IMAGE_BANK_VALID_LAST 0x7Fu
// The smallest combined image that holds module 0.
#define OLVI_COMBO_IMAGE_MIN_BYTES 0x2000u
// MAC id 72 sizes and offsets.
#define OLVI_Q71_OPTION_ROM_SIZE 0x80000u
#define OLVI_Q71_MODULE_SIZE_WITH_OPTION_ROM 0xFB000u
#define OLVI_Q71_MODULE_SIZE_WITHOUT_OPTION_ROM 0x7B000u
#define OLVI_Q71_FIRMWARE_BACKOFF_WITH_OPTION_ROM 0xA0000u
#define OLVI_Q71_FIRMWARE_BACKOFF_WITHOUT_OPTION_ROM 0x20000u

// Flash ownership for writing: tries and the pause between them.
#define OLVI_FLASH_OWNERSHIP_TRIES 10u
#define OLVI_FLASH_OWNERSHIP_PAUSE_MS 800u

// The two device IDs of an integrated-NVM adapter whose NVM is blank (no
// valid image yet): MAC id 70's and MAC id 72's.
#define OLVI_BLANK_NVM_DEVICE_ID_Q70 0x1F3Au
#define OLVI_BLANK_NVM_DEVICE_ID_Q71 0x1F5Bu
bool _KepOlviIsBlankNvmDeviceId(uint16_t DeviceId);

// ---- Pointer words and their decoding ------------------------------------------------------

// The byte offset a non-empty pointer word points at.
uint32_t _KepOlviDecodeFlashModulePointer(uint16_t Pointer);
bool _KepOlviIsFlashModulePointerEmpty(uint16_t Pointer);
// Word Word of an image buffer of Length bytes (little-endian); false when
// the image does not hold it.
bool _KepOlviImageWord(const void *Image, uint32_t Length, uint32_t Word, uint16_t *Value);
// The flash size is known and above 1 MB.
bool _KepOlviFlashExceedsOneMegabyte(KEP_ADAPTER_HANDLE Handle);

[[nodiscard]] KEP_STATUS _KepOlviGetFlashModulePointerOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                             uint32_t *PointerWord);
// MAC id 72: the pointer word of a module (0x40, 0x4A or 0x7F0, 0x10).
[[nodiscard]] KEP_STATUS _KepQ71GetFlashModulePointer(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                      uint16_t *PointerWord);

// ---- Supported and signed modules ----------------------------------------------------------

bool _KepQ70IsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
bool _KepQ71IsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
bool _KepQ70IsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t Module);

// ---- Module sizes --------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepQ70GetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepQ71GetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepQ70GetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                             uint32_t Length, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepQ71GetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                             uint32_t Length, uint32_t *Size);

// ---- Module offsets ------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepQ70GetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepQ71GetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset);
// A module's offset inside an image buffer of Length bytes.
[[nodiscard]] KEP_STATUS _KepQ70GetModuleOffsetFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                          const void *Image, uint32_t Length, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepQ71GetModuleOffsetFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                          const void *Image, uint32_t Length, uint32_t *Offset);

// ---- Module read and the combined image ----------------------------------------------------

[[nodiscard]] KEP_STATUS _KepQ70ReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                void *Buffer, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepQ71ReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                void *Buffer, uint32_t Length);
// Points *ModuleData at the module inside Image and gives its size.
[[nodiscard]] KEP_STATUS _KepQ70GetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                        uint32_t Length, void **ModuleData, uint32_t *ModuleSize);
[[nodiscard]] KEP_STATUS _KepQ71GetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                        uint32_t Length, void **ModuleData, uint32_t *ModuleSize);

// ---- Flash ownership -----------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess);
[[nodiscard]] KEP_STATUS _KepOlviReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle);

// ---- Slot installers -----------------------------------------------------------------------

// Install the generation's flash operation slots by its flash mode and
// device ID (the rows of olvi_flash_module_slots.inc). Nothing is done for
// another MAC id.
[[nodiscard]] KEP_STATUS _KepQ70InstallFlashOperations(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepQ71InstallFlashOperations(KEP_ADAPTER_HANDLE Handle);
