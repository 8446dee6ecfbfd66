// The SPI flash of an external copper PHY, reached through the PHY's NVR
// registers (MDIO device 30): taking the interface from the PHY's processor
// and giving it back, the flash part and its size, byte, page and image
// reads and writes, erase, and the PHY firmware version. The families put
// these operations into their PHY-flash slots or call them directly.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"

#define KEP_PHY_NVR_DEVICE 30u
#define KEP_PHY_DATAFLASH_ID 0x2400u

// ---- The NVR interface ------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepAquantiaSetPhyFlashOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Offset);
// Byte counts of the next commands: data bytes, the second count (1 for
// reads, 0 for writes) and address bytes.
[[nodiscard]] KEP_STATUS _KepAquantiaChangePhyNvrConfig(KEP_ADAPTER_HANDLE Handle, uint32_t DataBytes, uint32_t SecondCount,
                                          uint32_t AddressBytes);
// A failed read counts as busy.
bool _KepAquantiaIsPhyNvrBusy(KEP_ADAPTER_HANDLE Handle);
// Up to 300 polls, 10 ms apart; KEP_STATUS_TIMEOUT when the interface stays
// busy.
[[nodiscard]] KEP_STATUS _KepAquantiaWaitForNvr(KEP_ADAPTER_HANDLE Handle);
// The flash's status register.
[[nodiscard]] KEP_STATUS _KepAquantiaGetPhyFlashControl(KEP_ADAPTER_HANDLE Handle, uint16_t *Status);
// A failed status read counts as busy.
bool _KepAquantiaIsPhyFlashBusy(KEP_ADAPTER_HANDLE Handle);

// ---- Holding the flash --------------------------------------------------------------

// Stops the PHY's processor and takes the NVR interface.
[[nodiscard]] KEP_STATUS _KepAquantiaAcquirePhyFlash(KEP_ADAPTER_HANDLE Handle);
// Hands the interface back and lets the processor run again.
[[nodiscard]] KEP_STATUS _KepAquantiaReleasePhyFlash(KEP_ADAPTER_HANDLE Handle);
// The AcquirePhyFlashOwnership operation: waits for the interface, takes
// it, and switches a DataFlash part to power-of-two pages when needed
// (KEP_STATUS_FLASH_WRITE_FAILED: a power-on reset is required).
[[nodiscard]] KEP_STATUS _KepAquantiaPreparePhyFlash(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepAquantiaEnablePhyFlashWrite(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepAquantiaSetPhyFlashPageSize(KEP_ADAPTER_HANDLE Handle);

// ---- Reads and writes ----------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepAquantiaWritePhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepAquantiaReadPhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
// One 256-byte page from Image + PageOffset (bytes at or beyond ImageLength
// go out as 0xFF); the caller set the flash address.
[[nodiscard]] KEP_STATUS _KepAquantiaWritePhyFlashPage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t ImageLength,
                                         uint32_t PageOffset);
// One dword from the flash address, which advances by 4: the read command,
// its wait (3000 polls 10 us apart) and the two data words, byte 0 first.
[[nodiscard]] KEP_STATUS _KepAquantiaReadPhyFlashDword(KEP_ADAPTER_HANDLE Handle, uint8_t Bytes[4]);
// The 64 program commands of one page as _KepAquantiaWritePhyFlashPage sends
// them, without the wait for the flash that follows.
[[nodiscard]] KEP_STATUS _KepAquantiaSendPhyFlashPage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t ImageLength,
                                        uint32_t PageOffset);
// Up to 60 looks 100 us apart until the flash is idle; KEP_STATUS_TIMEOUT
// when it stays busy.
[[nodiscard]] KEP_STATUS _KepAquantiaWaitPhyFlashIdle(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepAquantiaReadPhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                         KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepAquantiaErasePhyFlashWithoutPreparing(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepAquantiaErasePhyFlash(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepAquantiaWritePhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                          uint8_t EraseFirst, KEP_PROGRESS_CALLBACK Progress);
// Reads the flash's JEDEC identification into the adapter's PHY flash
// information (manufacturer, flash ID, size, detected).
[[nodiscard]] KEP_STATUS _KepAquantiaDetectPhyFlash(KEP_ADAPTER_HANDLE Handle);
// The GetPhyFlashInfo operation over _KepAquantiaDetectPhyFlash: the
// access core copies the adapter's record out to the caller.
[[nodiscard]] KEP_STATUS _KepAquantiaGetPhyFlashInfo(KEP_ADAPTER_HANDLE Handle, void *Information);
// The flash size of a JEDEC identification; 0 for a part this layer does not
// know. LowWord carries the manufacturer in bits 7-0 and the memory type in
// bits 15-8, HighWord the capacity byte in bits 7-0.
uint32_t _KepAquantiaPhyFlashSizeOf(uint16_t LowWord, uint16_t HighWord);
// The firmware version word of the PHY (Version points to a u16).
[[nodiscard]] KEP_STATUS _KepAquantiaGetExternalPhyFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Version);

// ---- Word and dword accessors (big-endian in the flash) ----------------------------

[[nodiscard]] KEP_STATUS _KepWritePhyFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepWritePhyFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepReadPhyFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepReadPhyFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);

// ---- Shared by the external-PHY NVM layers -----------------------------------------

// Takes the PHY flash ownership unless the caller already holds it; Taken
// tells whether this call took it (and must give it back).
[[nodiscard]] KEP_STATUS _KepTakePhyOwnership(KEP_ADAPTER_HANDLE Handle, bool *Taken);
// Gives back an ownership that _KepTakePhyOwnership took; 0 otherwise.
[[nodiscard]] KEP_STATUS _KepGivePhyOwnership(KEP_ADAPTER_HANDLE Handle, bool Taken);
// The percentage Done x 100 / Total (0 for a zero total) to a callback that
// may be null.
void _KepReportPhyProgress(KEP_PROGRESS_CALLBACK Progress, uint64_t Done, uint64_t Total);
