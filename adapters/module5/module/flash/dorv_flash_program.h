// 40-gigabit flash programming without the firmware: the flash control and
// byte-programming registers, the bit-banged SPI lines, the SPI flash
// controller of the second generation, the blank-mode Shadow RAM (found and
// checksummed in the flash itself) and the whole-image writers of both kinds.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// Registers.
#define DORV_GLNVM_PROGRAM_CONTROL 0xB6120u // 31 done, 30 and 27 busy, 23-0 offset
#define DORV_GLNVM_PROGRAM_DATA 0xB6124u
#define DORV_FLA_ERASE_ALL 0x80000000u
#define DORV_FLA_ERASE_SECTOR 0x20000000u
#define DORV_FLA_SECTOR_SHIFT 18u
#define DORV_FLA_CLOCK 0x1u
#define DORV_FLA_CHIP_SELECT 0x2u
#define DORV_FLA_DATA_OUT 0x4u
#define DORV_FLA_DATA_IN 0x8u
#define DORV_FLA_DATA_IN_SHIFT 3u
#define DORV_SPI_COMMAND 0xB70F4u
#define DORV_SPI_OFFSET 0xB70F8u
#define DORV_SPI_COUNT 0xB70FCu
#define DORV_SPI_STATUS 0xB7024u
#define DORV_SPI_WRITE_DATA 0xB7100u
#define DORV_SPI_READ_DATA 0xB7300u

#define DORV_FLASH_SECTOR 4096u
// A pointer word that names no flash sector (the section lies in the Shadow RAM).
#define DORV_BLANK_NOT_A_SECTOR 0xFFFFFFFFu
// Image writer flags.
#define DORV_IMAGE_NO_ERASE 0x1u
#define DORV_IMAGE_NO_DEVICE_FIELDS 0x2u

// ---- Registers: byte programming, erase, sectors -----------------------------------
void _KepDorvPrepareFlashWrite(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvEmpWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepDorvEmpWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepDorvEmpWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepDorvEraseFlashImage(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvEraseFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector);
// Length: in the buffer's size, out 4096.
[[nodiscard]] KEP_STATUS _KepDorvReadFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, uint8_t *Buffer,
                                                 uint32_t *Length);
[[nodiscard]] KEP_STATUS _KepDorvWriteFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, const uint8_t *Data,
                                                  uint32_t Length);

// ---- Bit-banged SPI lines ------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvRequestFlashAccess(KEP_ADAPTER_HANDLE Handle);
void _KepDorvReleaseFlashAccess(KEP_ADAPTER_HANDLE Handle);
void _KepDorvSetSerialFlashInterface(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvSerialReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvSerialReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvSerialReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);

// ---- SPI flash controller (second generation) ------------------------------------------
// Byte counts: multiples of 4, at most 64.
[[nodiscard]] KEP_STATUS _KepYthReadFlash(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Dwords, uint32_t Count);
[[nodiscard]] KEP_STATUS _KepYthWriteFlash(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const uint32_t *Dwords,
                                           uint32_t Count);
[[nodiscard]] KEP_STATUS _KepYthReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepYthReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepYthReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepYthWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepYthEraseFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector);
[[nodiscard]] KEP_STATUS _KepYthEraseFlashImage(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepYthWriteFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, const uint8_t *Data,
                                                 uint32_t Length);
// The halving search of the flash size (11 probes from 0x400000, up after a
// probe the flash answers, down after one it does not); Probe reads at an
// offset and tells whether the flash answered.
typedef bool (*DORV_FLASH_SIZE_PROBE)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Context);
[[nodiscard]] uint32_t _KepYthSearchFlashSize(KEP_ADAPTER_HANDLE Handle, DORV_FLASH_SIZE_PROBE Probe, void *Context);
// The flash size of an SPI-controller device: in debug flash mode, once,
// Discover finds it, it becomes the adapter's and the flash window is mapped
// again with it (Caller names the operation in the log); then the adapter's
// size.
typedef KEP_STATUS (*DORV_FLASH_SIZE_DISCOVERY)(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepYthAnswerFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size,
                                                DORV_FLASH_SIZE_DISCOVERY Discover, const char *Caller);
[[nodiscard]] KEP_STATUS _KepYthDiscoverFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepYthGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);

// ---- Blank-mode Shadow RAM -------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashGetShadowRamOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset);
// The Shadow RAM pointer word of a section id (1 for an id without one).
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashGetSectionPointerWord(uint32_t Section, uint32_t *Word);
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashGetSectionPointer(KEP_ADAPTER_HANDLE Handle, uint32_t Section,
                                                             uint32_t *Offset);
// Sector: the 4 KB sector the pointer names, or DORV_BLANK_NOT_A_SECTOR.
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashIsSectionInShadowRam(KEP_ADAPTER_HANDLE Handle, uint16_t Pointer,
                                                                uint32_t *Sector);
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashCalculateChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum);
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashUpdateChecksum(KEP_ADAPTER_HANDLE Handle);
// Rewrites a whole 4 KB sector (erase, then program) by the adapter's kind of flash programming.
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashWriteSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector,
                                                       const uint8_t *Data, uint32_t Length);
// Count Shadow RAM words from Word on, read from the valid bank in the flash.
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashReadShadowRamBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Word,
                                                               uint32_t Count, uint16_t *Words);
// The value of an immediate field in the flash (0xC86A0007 when the flash has none).
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashWriteImmediateField(KEP_ADAPTER_HANDLE Handle, uint16_t FieldId,
                                                               uint16_t Value);
// Slot 291 in blank mode.
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                                  uint8_t *MacAddress, uint32_t Index);

// ---- Flash regions (slots 156, 164, 165) and the whole flash through the window (147) ----
[[nodiscard]] KEP_STATUS _KepDorvEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepDorvWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length,
                                                  uint32_t Offset, KEP_PROGRESS_CALLBACK Progress);
// Flags: bit 0 leaves the region unerased before programming.
[[nodiscard]] KEP_STATUS _KepDorvWriteFlashRegionEx(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length,
                                                    uint32_t Offset, uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
// Length: in the buffer's size, out the flash size when it is too small.
[[nodiscard]] KEP_STATUS _KepDorvReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                                KEP_PROGRESS_CALLBACK Progress);

// ---- Whole-image writers (slots 160, 161, 166) ----------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                   uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                 KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepYthWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                                  KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepYthWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                KEP_PROGRESS_CALLBACK Progress);
