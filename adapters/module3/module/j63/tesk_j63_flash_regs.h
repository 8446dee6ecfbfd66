// The J63 flash register path: when the firmware does not serve the NVM
// (blank flash, mode 4, and the debug mode, mode 1) the module drives the
// flash itself through a block of flash command registers: reads and writes
// of up to 64 bytes inside one 64-byte block and 4 KB sector erases. On it
// sit the sector and whole-image routines, the MAC-address write, the
// Shadow RAM checksum, and the flash-size discovery by probing that every
// flash mode uses. Each routine keeps the argument list of the operation
// slot it serves.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// Flash command registers.
#define TESK_J63_REG_FLASH_CONTROL 0xB7020u // bit 31 while an operation runs; written with it to start one
#define TESK_J63_REG_FLASH_RESULT 0xB7024u  // bit 31 the operation failed, bit 30 data-size mismatch
#define TESK_J63_REG_FLASH_COMMAND 0xB70F4u
#define TESK_J63_REG_FLASH_ADDRESS 0xB70F8u
#define TESK_J63_REG_FLASH_SIZE 0xB70FCu
#define TESK_J63_REG_FLASH_WRITE_DATA 0xB7100u
#define TESK_J63_REG_FLASH_READ_DATA 0xB7300u

#define TESK_J63_FLASH_CONTROL_BUSY 0x80000000u
#define TESK_J63_FLASH_RESULT_FAILED 0x80000000u
#define TESK_J63_FLASH_RESULT_SIZE_MISMATCH 0x40000000u
#define TESK_J63_FLASH_COMMAND_READ 0x11000u
#define TESK_J63_FLASH_COMMAND_WRITE 0x21000u
#define TESK_J63_FLASH_COMMAND_ERASE 0x41000u
// Start values: a read adds its word count shifted left by 8.
#define TESK_J63_FLASH_START_READ 0x80000003u
#define TESK_J63_FLASH_START_READ_WORDS_SHIFT 8u
#define TESK_J63_FLASH_START_WRITE 0xC0000003u
// The size an erase is given.
#define TESK_J63_FLASH_ERASE_SIZE 16u

// Geometry of the register path.
#define TESK_J63_FLASH_BLOCK_BYTES 64u
#define TESK_J63_FLASH_SECTOR_BYTES 4096u

// Image-write flags.
#define TESK_J63_SPI_WRITE_NO_ERASE 0x1u
#define TESK_J63_SPI_WRITE_NO_MAC_PRESERVE 0x200u

// True when the wait ran out with an operation still running. Total and
// Step in microseconds; 0 means 500,000 and 10,000.
bool _KepJ63WaitFlashIdle(KEP_ADAPTER_HANDLE Handle, uint32_t TotalUs, uint32_t StepUs);

// At most 64 bytes, a multiple of 4, inside one 64-byte block.
[[nodiscard]] KEP_STATUS _KepJ63ReadFlashDwords(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer,
                                                uint32_t Count);
[[nodiscard]] KEP_STATUS _KepJ63ReadFlash8ByRegisters(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepJ63ReadFlash16ByRegisters(KEP_ADAPTER_HANDLE Handle, uint32_t Offset,
                                                       uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepJ63ReadFlash32ByRegisters(KEP_ADAPTER_HANDLE Handle, uint32_t Offset,
                                                       uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepJ63SpiWriteFlashDwords(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const void *Data,
                                                    uint32_t Count);
[[nodiscard]] KEP_STATUS _KepJ63SpiWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const void *Data);
[[nodiscard]] KEP_STATUS _KepJ63SpiEraseFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector);

// Flash size.
[[nodiscard]] KEP_STATUS _KepJ63DiscoverFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepJ63SpiGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
// The J63 step of the flash mapping (tesk_flash_map.cpp): discovery, or
// the flash exposed in the BAR when discovery fails.
[[nodiscard]] KEP_STATUS _KepJ63MapAndIdFlash(KEP_ADAPTER_STRUCTURE *Adapter);

// Sectors and the whole flash. Length: in/out, at least 4096.
[[nodiscard]] KEP_STATUS _KepJ63SpiReadFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, void *Buffer,
                                                   uint32_t *Length);
[[nodiscard]] KEP_STATUS _KepJ63SpiWriteFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, const void *Data,
                                                    uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ63SpiEraseFlashImage(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepJ63SpiWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                     uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ63SpiWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                   KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ63SpiWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type,
                                                          uint8_t *Address, uint32_t Index);

// The Shadow RAM checksum read and written through the registers.
[[nodiscard]] KEP_STATUS _KepJ63SpiGetShadowRamValidBankOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepJ63SpiCalculateChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum);
[[nodiscard]] KEP_STATUS _KepJ63SpiUpdateChecksum(KEP_ADAPTER_HANDLE Handle);

// PHY-interface ownership through the firmware's PHY-control command.
[[nodiscard]] KEP_STATUS _KepJ63SetPhyInterfaceOwnership(KEP_ADAPTER_HANDLE Handle, bool Extra, bool Take);
