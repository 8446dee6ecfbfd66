// Blank-flash programming of a 100-gigabit adapter by bit-banged SPI: with
// no firmware running, the flash chip is driven through the lines of a
// bit-bang register (a register of its own on MAC type 0x70003, a 64-bit
// value behind the remote data access mailbox on the others), and the
// whole-flash operations of global blank-flash mode built on it.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kepspibitbang.h"

// The family's bit-banged road: its named routines over the shared steps.
extern const KEP_SPI_BIT_BANG_ROAD kSivoBitBangRoad;

// ---- Register, mailbox and bits ---------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoPollRdaSemaphore(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoAccessRda(KEP_ADAPTER_HANDLE Handle, uint64_t *Value, bool Write);
[[nodiscard]] KEP_STATUS _KepSivoReadBitBangRegister(KEP_ADAPTER_HANDLE Handle, uint64_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoWriteBitBangRegister(KEP_ADAPTER_HANDLE Handle, uint64_t Value);
[[nodiscard]] KEP_STATUS _KepSivoShiftByte(KEP_ADAPTER_HANDLE Handle, uint8_t *Byte, bool Send);
[[nodiscard]] KEP_STATUS _KepW27ShiftByte(KEP_ADAPTER_HANDLE Handle, uint8_t *Byte, bool Send);
[[nodiscard]] KEP_STATUS _KepSivoGenericBitBang(KEP_ADAPTER_HANDLE Handle, const uint8_t *Send, uint32_t SendCount,
                                               uint8_t *Receive, uint32_t ReceiveLength);
[[nodiscard]] KEP_STATUS _KepW27BitBang(KEP_ADAPTER_HANDLE Handle, const uint8_t *Send, uint32_t SendCount,
                                       uint8_t *Receive, uint32_t ReceiveLength);
[[nodiscard]] KEP_STATUS _KepSivoBitBang(KEP_ADAPTER_HANDLE Handle, const uint8_t *Send, uint32_t SendCount,
                                        uint8_t *Receive, uint32_t ReceiveLength);

// ---- SPI flash commands -----------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoBitBangSendCommandRead(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer,
                                                       uint32_t Length);
[[nodiscard]] KEP_STATUS _KepSivoBitBangSendCommandWriteEnable(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoBitBangSendCommandPageProgram(KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                                                              const uint8_t *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepSivoBitBangSendCommandSubsectorErase(KEP_ADAPTER_HANDLE Handle, uint32_t Address);
[[nodiscard]] KEP_STATUS _KepSivoBitBangSendCommandBulkErase(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoBitBangSendCommandReadStatusRegister(KEP_ADAPTER_HANDLE Handle, uint8_t *Status);
[[nodiscard]] KEP_STATUS _KepSivoBitBangWaitWriteInProgress(KEP_ADAPTER_HANDLE Handle);

// ---- Flash ranges -----------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoBitBangErase(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepSivoBitBangProgramBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                                                     const uint8_t *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepSivoBitBangProgramBlank(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data,
                                                    uint32_t Length);
[[nodiscard]] KEP_STATUS _KepSivoBitBangRead(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer,
                                            uint32_t Length);

// ---- Whole-flash operations of global blank-flash mode -------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoBitBangWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                       KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoBitBangReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                                      KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoBitBangEraseFlashImage(KEP_ADAPTER_HANDLE Handle);
// The start offset of the verify slot is not used: the whole flash is compared from 0.
[[nodiscard]] KEP_STATUS _KepSivoBitBangVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t StartOffset, void *Image,
                                                   uint32_t Length, uint32_t *MismatchOffset,
                                                   KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoBitBangWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                               uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
