// Blank-flash programming of a J63 adapter by bit-banged SPI: in global
// blank-flash mode (no valid NVM, no firmware serving flash commands) the
// flash chip is driven through the lines of the bit-bang register 0x83110,
// one standard SPI flash command per select-shift-deselect transaction, and
// the whole-flash read, verify, erase and write are built on it. The SPI
// command set and the flash-range rules are the shared bit-banged road's
// (kepspibitbang.h); this family adds its lines, log categories and mode.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kepspibitbang.h"
#include "kepstatus.h"

// The bit-bang register and its lines.
#define TESK_J63_REG_BIT_BANG 0x83110u
#define TESK_J63_BIT_BANG_ENABLE 0x01u     // bit-bang mode on (kept set while clocking)
#define TESK_J63_BIT_BANG_DESELECT 0x02u   // chip deselected
#define TESK_J63_BIT_BANG_CLOCK 0x08u      // serial clock
#define TESK_J63_BIT_BANG_DATA_OUT_SHIFT 5 // data to the chip
#define TESK_J63_BIT_BANG_DATA_IN 0x80u    // data from the chip (read)
// Written at the start (chip selected) and the end (released) of a command.
#define TESK_J63_BIT_BANG_START TESK_J63_BIT_BANG_ENABLE
#define TESK_J63_BIT_BANG_END (TESK_J63_BIT_BANG_ENABLE | TESK_J63_BIT_BANG_DESELECT)

// The J63 road over the shared steps.
extern const KEP_SPI_BIT_BANG_ROAD kTeskJ63BitBangRoad;

// ---- Lines ------------------------------------------------------------------------------

// Clocks one byte, most significant bit first; when not sending, the bits
// read replace *Byte (also after a failure, with the bits gathered so far).
[[nodiscard]] KEP_STATUS _KepJ63ShiftByte(KEP_ADAPTER_HANDLE Handle, uint8_t *Byte, bool Send);
// One complete SPI transaction: select, the command bytes out, the answer
// in (Answer may be null when AnswerLength is 0), deselect.
[[nodiscard]] KEP_STATUS _KepJ63BitBang(KEP_ADAPTER_HANDLE Handle, const uint8_t *Command, uint32_t CommandLength,
                                       uint8_t *Answer, uint32_t AnswerLength);

// ---- SPI flash commands -----------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepJ63BitBangSendCommandRead(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer,
                                                      uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ63BitBangSendCommandReadStatusRegister(KEP_ADAPTER_HANDLE Handle, uint8_t *Status);
[[nodiscard]] KEP_STATUS _KepJ63BitBangSendCommandWriteEnable(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepJ63BitBangSendCommandPageProgram(KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                                                             const uint8_t *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ63BitBangSendCommandSubsectorErase(KEP_ADAPTER_HANDLE Handle, uint32_t Address);
[[nodiscard]] KEP_STATUS _KepJ63BitBangSendCommandBulkErase(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepJ63BitBangWaitWriteInProgress(KEP_ADAPTER_HANDLE Handle);

// ---- Flash ranges -----------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepJ63BitBangRead(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer,
                                           uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ63BitBangErase(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepJ63BitBangProgramBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                                                    const uint8_t *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepJ63BitBangProgramBlank(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const uint8_t *Data,
                                                   uint32_t Length);

// ---- Whole-flash operations of global blank-flash mode (operation slots) -----------------

[[nodiscard]] KEP_STATUS _KepJ63BitBangReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                                     KEP_PROGRESS_CALLBACK Progress);
// The start offset of the verify slot is not used: the whole flash is compared from 0.
[[nodiscard]] KEP_STATUS _KepJ63BitBangVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t StartOffset, void *Image,
                                                  uint32_t Length, uint32_t *MismatchOffset,
                                                  KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepJ63BitBangEraseFlashImage(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepJ63BitBangWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                      KEP_PROGRESS_CALLBACK Progress);
