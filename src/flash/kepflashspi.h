// Serial (SPI) flash over bit-banged lines: the clock, chip-select and data
// lines of the part are driven one bit at a time through the two device
// registers that the adapter's flash description names. Identification,
// reads, byte writes, page and word programming, sector and chip erase and
// the status-register write are built on these primitives.
#pragma once

#include <cstdint>

#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepflashparts.h"
#include "kepflash.h"
#include "kepregister.h"
#include "kepstatus.h"

// SPI commands.
#define KEP_SPI_READ 0x03u
#define KEP_SPI_READ_STATUS 0x05u
#define KEP_SPI_WRITE_ENABLE 0x06u
#define KEP_SPI_WRITE_DISABLE 0x04u
#define KEP_SPI_PAGE_PROGRAM 0x02u
#define KEP_SPI_WRITE_STATUS 0x01u
#define KEP_SPI_ENABLE_STATUS_WRITE 0x50u
#define KEP_SPI_READ_JEDEC_ID 0x9Fu
#define KEP_SPI_PAGE_SIZE 256u

// ---- Primitives (the adapter record) -----------------------------------------
void _KepSerialFlashRaiseClock(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepSerialFlashLowerClock(KEP_ADAPTER_STRUCTURE *Adapter);
// Level 1 sets the chip-select bit (deselect), 0 clears it (select).
void _KepSerialFlashSetChipSelect(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Level);
void _KepSerialFlashSetDataOut(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Level);
uint32_t _KepSerialFlashGetDataIn(KEP_ADAPTER_STRUCTURE *Adapter);
uint32_t _KepSerialFlashClockInBit(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepSerialFlashClockOutBit(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Bit);
void _KepSerialFlashShiftOutByte(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t Byte);
[[nodiscard]] KEP_STATUS _KepSerialFlashWriteDataByte(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t Byte);
// The first byte received right after a command or address (bit 7 is on the
// line already) and every further byte of the same transaction.
uint8_t _KepSerialFlashReceiveFirstByte(KEP_ADAPTER_STRUCTURE *Adapter);
uint8_t _KepSerialFlashReceiveNextByte(KEP_ADAPTER_STRUCTURE *Adapter);
// A 24-bit address, bit 23 first.
void _KepSerialFlashShiftOutAddress(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Address);
void _KepSerialFlashWriteEnable(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepSerialFlashWriteDisable(KEP_ADAPTER_STRUCTURE *Adapter);
uint8_t _KepSerialFlashReadStatusRegister(KEP_ADAPTER_STRUCTURE *Adapter);
// The before- and after-access hooks of the flash description, when set.
void _KepSerialFlashBeforeAccess(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepSerialFlashAfterAccess(KEP_ADAPTER_STRUCTURE *Adapter);

// ---- Reads and writes (the handle) -------------------------------------------
[[nodiscard]] KEP_STATUS KepSerialReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepSerialReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepSerialReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepSerialReadFlashImageFromOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint8_t *Buffer,
                                             uint32_t Offset, KEP_PROGRESS_CALLBACK Progress, uint32_t StartPercent);
[[nodiscard]] KEP_STATUS KepSerialReadFlashImage(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint8_t *Buffer);
[[nodiscard]] KEP_STATUS KepSerialWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS KepSerialWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS KepSerialWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepAtmelSerialFlashWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                          uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSstSerialFlashWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                        uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress);

// ---- Erase and status register -----------------------------------------------
[[nodiscard]] KEP_STATUS KepSerialEraseFlashSectors(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size);
[[nodiscard]] KEP_STATUS KepSerialEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepSerialFlashEraseSectors(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Length, uint8_t Opcode,
                                       uint32_t SectorSize);
[[nodiscard]] KEP_STATUS _KepSerialFlashEraseForImage(KEP_ADAPTER_HANDLE Handle, uint32_t Length);
[[nodiscard]] KEP_STATUS KepSerialEraseFlashImage(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSerialFlashWriteStatusRegister(KEP_ADAPTER_HANDLE Handle, uint8_t Unprotect);
void _KepSerialFlashDisableWriteProtection(KEP_ADAPTER_STRUCTURE *Adapter);

// ---- Identification ----------------------------------------------------------
// Reads an ID and looks it up: true when the part table knows it.
bool _KepReadJedecFlashId(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *Size, uint16_t *FlashId,
                          const KEP_FLASH_PART **Record);
bool _KepReadLegacyFlashId(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *Size, uint16_t *FlashId,
                           const KEP_FLASH_PART **Record);
[[nodiscard]] KEP_STATUS KepIdentifySerialFlash(KEP_ADAPTER_STRUCTURE *Adapter);
