// Flash services of the 100-gigabit module: flash ownership (the
// firmware's NVM resource), the flash mode, size and window, single reads
// through the firmware's NVM read command, the layout of the flash modules
// on the device and inside an NVM image, and the NVM module update engine
// (chunked reads, erase and page writes with their completion events, the
// required reset level, whole-image updates and activation by EMP reset).
// The declarations the module's core already names stay in sivo_i.h.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "sivo_i.h"

// ---- Flash modules --------------------------------------------------------------------

#define SIVO_FLASH_MODULE_SHADOW_RAM 0u
#define SIVO_FLASH_MODULE_OROM 7u
#define SIVO_FLASH_MODULE_NETLIST 13u
#define SIVO_FLASH_MODULE_NVM 14u
// Module numbers listed by the whole-image update and the verify.
#define SIVO_FLASH_MODULE_FIRST_LISTED 1u
#define SIVO_FLASH_MODULE_LAST_LISTED 27u

#define SIVO_FLASH_SECTOR_SIZE 4096u
#define SIVO_SHADOW_RAM_BANK_SIZE 0x10000u
#define SIVO_SHADOW_RAM_SECOND_BANK 0x10000u
// Flash size assumed when the discovery fails.
#define SIVO_DEFAULT_FLASH_SIZE 0x800000u
#define SIVO_FLASH_ID_UNKNOWN 0xFAFAu

// Flash image types.
#define SIVO_FLASH_IMAGE_TYPE_SPI_HEADER 1u
#define SIVO_FLASH_IMAGE_TYPE_PLAIN 2u
#define SIVO_FLASH_IMAGE_TYPE_SIGNATURE 3u
#define SIVO_FLASH_IMAGE_TYPE_PLDM 4u

// ---- Update flags of the module engine --------------------------------------------------

#define SIVO_UPDATE_FLAG_SKIP_OROM 0x4u
#define SIVO_UPDATE_FLAG_EMPR 0x80u
#define SIVO_UPDATE_FLAG_WORKAROUND 0x100u
#define SIVO_UPDATE_FLAG_NO_PRESERVE 0x200u
#define SIVO_UPDATE_FLAG_PRESERVE_SELECTED 0x400u
#define SIVO_UPDATE_FLAG_SKIP_NETLIST 0x800u
#define SIVO_UPDATE_FLAG_ACTIVATE_NVM 0x1000u
#define SIVO_UPDATE_FLAG_ACTIVATE_OROM 0x2000u
#define SIVO_UPDATE_FLAG_ACTIVATE_NETLIST 0x4000u
#define SIVO_UPDATE_FLAGS_ACTIVATE 0x7000u
#define SIVO_UPDATE_FLAG_REVERT 0x10000u
#define SIVO_UPDATE_FLAG_NO_EMPR 0x20000u
#define SIVO_UPDATE_FLAG_ROLLBACK_FIRST 0x40000u

// Pending-update bits of the pending query.
#define SIVO_PENDING_OROM 0x80000u
#define SIVO_PENDING_NETLIST 0x100000u
#define SIVO_PENDING_NVM 0x200000u

// Required reset levels.
#define SIVO_RESET_LEVEL_NONE 0u
#define SIVO_RESET_LEVEL_POR 1u
#define SIVO_RESET_LEVEL_PERST 2u
#define SIVO_RESET_LEVEL_EMPR 4u

// Reset kind of the access layer's adapter reset that activates new firmware.
#define SIVO_RESET_KIND_ACTIVATE_FIRMWARE 9u

// ---- Operation slots ------------------------------------------------------------------


// ---- Ownership, mode, size and single reads ---------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess);
[[nodiscard]] KEP_STATUS _KepSivoReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepSivoGetFlashMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoGetFlashImageType(void *Buffer, uint32_t Size, uint32_t *Type);
[[nodiscard]] KEP_STATUS _KepSivoDiscoverFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepSivoReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);

// The family record of a handle with the tools queue taken for it; an
// invalid handle gives 0xC86A2001.
[[nodiscard]] KEP_STATUS _KepSivoTakeToolsQueueOf(KEP_ADAPTER_HANDLE Handle, sivo_hw **Hw);

// ---- Register SPI road (debug mode and blank flash) -------------------------------------

// The SPI controller moves at most this many bytes per transfer.
#define SIVO_SPI_MAX_TRANSFER 64u
// Whole-flash write flags: keep the flash as it is (no erase first), and
// write the image as it is (no MAC addresses carried over).
#define SIVO_SPI_WRITE_FLAG_NO_ERASE 0x1u
#define SIVO_SPI_WRITE_FLAG_NO_PRESERVE 0x200u

// 1 while the controller is still busy after the timeout (0 and 0: 500 ms in
// steps of 10 ms).
uint32_t _KepSivoSpiWaitWhileBusy(KEP_ADAPTER_HANDLE Handle, uint32_t TimeoutUs, uint32_t StepUs);
[[nodiscard]] KEP_STATUS _KepSivoSpiReadFlashDwords(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer,
                                                   uint32_t Count);
[[nodiscard]] KEP_STATUS _KepSivoSpiWriteFlashDwords(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const void *Buffer,
                                                    uint32_t Count);
[[nodiscard]] KEP_STATUS _KepSivoSpiReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoSpiReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoSpiReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoSpiEraseFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector);
[[nodiscard]] KEP_STATUS _KepSivoSpiReadFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, uint8_t *Buffer,
                                                   uint32_t *Length);
[[nodiscard]] KEP_STATUS _KepSivoSpiWriteFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector,
                                                    const uint8_t *Buffer, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepSivoSpiGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepSivoSpiGetShadowRamValidBankOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepSivoSpiEraseFlashImage(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoSpiWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                     uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoSpiWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                   KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoSpiCalculateChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum);
[[nodiscard]] KEP_STATUS _KepSivoSpiUpdateChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoSpiWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Mac,
                                                          uint32_t Index);

// The one valid shadow-RAM bank (0 or 0x10000) by a 16-bit flash reader.
using SivoFlashRead16 = KEP_STATUS (*)(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoFindValidShadowRamBank(KEP_ADAPTER_HANDLE Handle, SivoFlashRead16 Read,
                                                       uint32_t *Offset);

// ---- Module layout ----------------------------------------------------------------------

bool _KepSivoIsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
[[nodiscard]] KEP_STATUS _KepSivoGetFlashModulePointerOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                             uint32_t *PointerWord);
[[nodiscard]] KEP_STATUS _KepSivoGetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepSivoGetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                              uint32_t ImageSize, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepSivoGetShadowRamValidBankOffsetFromImage(const void *Image, uint32_t ImageSize,
                                                                      uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepSivoUpdateChecksumInBuffer(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize);
[[nodiscard]] KEP_STATUS _KepSivoGetFlashModuleOffsetFromImage(KEP_ADAPTER_HANDLE Handle, const void *Image,
                                                               uint32_t ImageSize, uint32_t Module, uint32_t *Offset);
// Flash offset of a pointer word's module: bit 15 counts 4 KB sectors, else words.
uint32_t _KepSivoDecodeModulePointer(uint16_t PointerWord);

// ---- Module engine ----------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoReadFlashImageByPages(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                                      KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoVerifyNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t *Module,
                                          uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoEraseFlashModuleFpa(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
[[nodiscard]] KEP_STATUS _KepSivoWriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Data,
                                                 uint32_t *Length, uint32_t Flags);
[[nodiscard]] KEP_STATUS _KepSivoUpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                  void *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepSivoUpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                    void *Data, uint32_t Length, uint32_t Flags);
[[nodiscard]] KEP_STATUS _KepSivoWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                        uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoCheckAndPerformRollback(KEP_ADAPTER_HANDLE Handle, uint32_t Flags);
[[nodiscard]] KEP_STATUS _KepSivoIsPendingUpdate(KEP_ADAPTER_HANDLE Handle, void *Flags);
[[nodiscard]] KEP_STATUS _KepSivoActivateNewFirmware(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoWaitForResetCompletion(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoApplyUpdateWorkaround(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepSivoGetRequiredResetLevel(KEP_ADAPTER_HANDLE Handle, uint32_t *Level);
[[nodiscard]] KEP_STATUS _KepSivoIsResetRestrictionSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported);
[[nodiscard]] KEP_STATUS _KepSivoIsNvmUnifiedUpdateSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported);

// Module update failure: KEP_STATUS_MODULE_UPDATE_FAILED_BASE plus the
// module number.
