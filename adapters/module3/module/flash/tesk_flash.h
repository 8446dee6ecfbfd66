// The 10-gigabit module's flash operations of the register-driven
// generations (J21 to J47): the flash layout of J46 and the J47 family
// (modules, pointer words, sizes, signing), flash ownership and write
// control, the flash mapping and identification and its four queries, the
// J46 sector erase, the J47 host-interface flash commands, and the module
// update road that writes a combined NVM image module by module. Each
// routine keeps the argument list of the operation slot it serves.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "kepflashinfo.h"

// Flash module numbers as the family uses them.
#define TESK_FLASH_MODULE_SHADOW_RAM 0u
#define TESK_FLASH_MODULE_OPTION_ROM 7u
#define TESK_FLASH_MODULE_PHY 9u
#define TESK_FLASH_MODULE_J47_SMALL_12 12u
#define TESK_FLASH_MODULE_FIRMWARE 21u
#define TESK_FLASH_MODULE_J47_SMALL_22 22u
#define TESK_FLASH_MODULE_FPA 30u
// Update loops walk the module numbers 1 to 27.
#define TESK_FLASH_MODULE_LOOP_FIRST 1u
#define TESK_FLASH_MODULE_LOOP_LAST 27u

// Shadow RAM bank sizes in bytes.
#define TESK_J46_SHADOW_RAM_BANK_BYTES 0x1000u
#define TESK_J47_SHADOW_RAM_BANK_BYTES 0x4000u

// J47 flash modes (KepGetFlashMode).
#define TESK_J47_FLASH_MODE_NORMAL 0u
#define TESK_J47_FLASH_MODE_FIRMWARE 1u
#define TESK_J47_FLASH_MODE_NO_FLASH 2u
#define TESK_J47_FLASH_MODE_BLANK 4u

// ---- Layout, ownership, write control (J46, J47 family) -----------------------------------

bool _KepJ46IsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
bool _KepJ47IsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
bool _KepJ47emIsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
bool _KepTeskIsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
// Word: the shadow RAM word number of the module's pointer.
[[nodiscard]] KEP_STATUS _KepJ46GetFlashModulePointerOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                            uint32_t *Word);
[[nodiscard]] KEP_STATUS _KepJ47GetFlashModulePointerOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                            uint32_t *Word);
// Offset: bytes from the start of the flash.
[[nodiscard]] KEP_STATUS _KepJ46GetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepJ47GetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepJ46GetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepJ47GetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepJ46GetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                             uint32_t ImageSize, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepJ47GetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                             uint32_t ImageSize, uint32_t *Size);

[[nodiscard]] KEP_STATUS _KepTeskAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool ForWrite);
[[nodiscard]] KEP_STATUS _KepTeskReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskAcquireFlashOwnershipNone(KEP_ADAPTER_HANDLE Handle, bool ForWrite);
[[nodiscard]] KEP_STATUS _KepTeskReleaseFlashOwnershipNone(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskEnableFlashWrite(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskDisableFlashWrite(KEP_ADAPTER_HANDLE Handle);

// A TESK_J47_FLASH_MODE_* value.
uint32_t _KepJ47GetFlashMode(KEP_ADAPTER_HANDLE Handle);
// Text: 64 characters.
[[nodiscard]] KEP_STATUS _KepJ47GetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Text);
[[nodiscard]] KEP_STATUS _KepJ47GetFirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode);
[[nodiscard]] KEP_STATUS _KepTeskReloadPhyFirmware(KEP_ADAPTER_HANDLE Handle);
// The flash size in bytes that the NVM declares.
uint32_t _KepTeskGetEepromFlashSize(KEP_ADAPTER_HANDLE Handle);
// Moves the start of the generic flash verification past both shadow RAM banks.
[[nodiscard]] KEP_STATUS _KepJ46AdjustFlashVerifyStart(KEP_ADAPTER_HANDLE Handle, uint32_t *Start);

// The shadow RAM bank of a combined image that holds the valid words: the
// first bank when the top two bits of its first byte read 01, else the
// second when they do there. False for an image shorter than two banks or
// without a valid bank. BankBytes: TESK_J46_SHADOW_RAM_BANK_BYTES or
// TESK_J47_SHADOW_RAM_BANK_BYTES.
bool _KepTeskFindValidShadowRamBank(const uint8_t *Image, uint32_t ImageSize, uint32_t BankBytes,
                                    uint32_t *BankOffset);

// ---- Flash mapping, identification and the J46 erase ----------------------------------------

// Sector: the 4 KB sector number, or 0xFFFFFFFF for the whole device.
[[nodiscard]] KEP_STATUS _KepJ46EraseFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector);
[[nodiscard]] KEP_STATUS _KepJ46EraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Start, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepJ46EraseFlashImage(KEP_ADAPTER_HANDLE Handle);
// Sets the adapter's bit-banged SPI description (FLA lines and the two hooks).
void _KepTeskInitializeFlashAccess(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepTeskSetFlashOpcodes(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepJ47IdentifyFlash(KEP_ADAPTER_HANDLE Handle);
// _KepTeskMapAndIdFlash is declared in tesk_i.h.
[[nodiscard]] KEP_STATUS _KepTeskGetFlashAddress(KEP_ADAPTER_HANDLE Handle, void *Mapped, uint64_t *Physical);
[[nodiscard]] KEP_STATUS _KepTeskGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepTeskGetFlashId(KEP_ADAPTER_HANDLE Handle, uint16_t *Id);
[[nodiscard]] KEP_STATUS _KepTeskGetFlashInfo(KEP_ADAPTER_HANDLE Handle, KEP_FLASH_INFO *Info);

// ---- J47 host-interface flash commands ---------------------------------------------------

// Scale: the progress share of this read, 1 to 100.
[[nodiscard]] KEP_STATUS _KepTeskHostIfReadFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                                     void *Buffer, KEP_PROGRESS_CALLBACK Progress, uint32_t Scale);
[[nodiscard]] KEP_STATUS _KepTeskHostIfWriteFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                                      const void *Data, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepTeskHostIfEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepTeskHostIfWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Size,
                                                        uint32_t Offset, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ47ReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepJ47ReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepJ47ReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepJ47WriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepJ47WriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepJ47WriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepJ47ReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Count,
                                               KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepTeskHostIfReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Count,
                                                      KEP_PROGRESS_CALLBACK Progress);
// Asks the firmware to authenticate and apply the module written to the FPA.
[[nodiscard]] KEP_STATUS _KepTeskHostIfFlashModuleUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
// The firmware's update behaviour byte (1 when it cannot be read).
uint8_t _KepTeskReadUpdateBehavior(KEP_ADAPTER_HANDLE Handle);
uint8_t _KepTeskGetHostIfModuleId(uint32_t Module);

// ---- Module update road (J46, J47 family) ---------------------------------------------------

[[nodiscard]] KEP_STATUS _KepJ46GetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                        uint32_t ImageSize, void **ModuleStart,
                                                        uint32_t *ModuleSize);
[[nodiscard]] KEP_STATUS _KepJ47GetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                        uint32_t ImageSize, void **ModuleStart,
                                                        uint32_t *ModuleSize);
[[nodiscard]] KEP_STATUS _KepJ46ReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                void *Buffer, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ47ReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                void *Buffer, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ46WriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Data,
                                                 uint32_t *Length);
[[nodiscard]] KEP_STATUS _KepJ47WriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Data,
                                                 uint32_t *Length);
[[nodiscard]] KEP_STATUS _KepJ46UpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                  void *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ47UpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                  void *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ46WriteProtectedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                           uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ47WriteProtectedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                           uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ46WriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                        uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ47WriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                        uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ47WriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ47WriteFixedFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                     KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ47VerifyFixedFlashImage(KEP_ADAPTER_HANDLE Handle, uint32_t Flags, void *Image,
                                                      uint32_t Size, uint32_t *MismatchOffset,
                                                      KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ47ValidateImageForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Flags, void *Image,
                                                       uint32_t Size);
// Repairs the shadow RAM part of a J47 image in place (addresses kept, checksum set).
[[nodiscard]] KEP_STATUS _KepJ47FixShadowRamInImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size);
