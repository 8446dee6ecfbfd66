// Programming a bare SPI flash chip by bit-banging, shared by the families
// whose adapters can run without firmware (global blank-flash mode): the
// standard SPI flash commands (read, read status, write enable, page
// program, 4 KB subsector erase, bulk erase), the write-in-progress wait,
// range erase, program and read with their 24-bit address and page rules,
// and the whole-flash read, verify, erase and write.
//
// A family keeps what differs in its own files: how its lines are clocked
// (the shift and select-shift-deselect transaction), its log categories and
// message endings, and its flash-mode test. It hands them over in one
// KEP_SPI_BIT_BANG_ROAD filled with its own named routines, each of which
// logs its entry and calls the engine step of the same name here, so a
// family's chain of routines stays visible in its debug log.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kepstatus.h"

// SPI flash geometry and command set of this road.
#define KEP_SPI_BIT_BANG_PAGE_SIZE 256u
#define KEP_SPI_BIT_BANG_SUBSECTOR_SIZE 4096u
#define KEP_SPI_BIT_BANG_ADDRESS_LIMIT 0x1000000u
#define KEP_SPI_BIT_BANG_CHUNK 32u // whole-flash reads, verifies and writes move this much at a time
#define KEP_SPI_BIT_BANG_OP_READ 0x03u
#define KEP_SPI_BIT_BANG_OP_READ_STATUS 0x05u
#define KEP_SPI_BIT_BANG_OP_WRITE_ENABLE 0x06u
#define KEP_SPI_BIT_BANG_OP_PAGE_PROGRAM 0x02u
#define KEP_SPI_BIT_BANG_OP_SUBSECTOR_ERASE 0x20u
#define KEP_SPI_BIT_BANG_OP_BULK_ERASE 0x60u
#define KEP_SPI_BIT_BANG_STATUS_WIP 0x01u // status register: write in progress
// The write-in-progress wait: this many status reads, this far apart (about 228 s).
#define KEP_SPI_BIT_BANG_STATUS_POLLS 12666667u
#define KEP_SPI_BIT_BANG_STATUS_POLL_US 18u

// One family's bit-banged road. Every routine takes the adapter handle first.
struct KEP_SPI_BIT_BANG_ROAD {
    // One select-shift-deselect transaction: the command bytes out, then
    // ReceiveLength answer bytes in.
    KEP_STATUS (*BitBang)(KEP_ADAPTER_HANDLE Handle, const uint8_t *Send, uint32_t SendCount, uint8_t *Receive,
                          uint32_t ReceiveLength);
    KEP_STATUS (*SendCommandRead)(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer, uint32_t Length);
    KEP_STATUS (*SendCommandReadStatusRegister)(KEP_ADAPTER_HANDLE Handle, uint8_t *Status);
    KEP_STATUS (*SendCommandWriteEnable)(KEP_ADAPTER_HANDLE Handle);
    KEP_STATUS (*SendCommandPageProgram)(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data,
                                         uint32_t Length);
    KEP_STATUS (*SendCommandSubsectorErase)(KEP_ADAPTER_HANDLE Handle, uint32_t Address);
    KEP_STATUS (*SendCommandBulkErase)(KEP_ADAPTER_HANDLE Handle);
    KEP_STATUS (*WaitWriteInProgress)(KEP_ADAPTER_HANDLE Handle);
    KEP_STATUS (*Read)(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer, uint32_t Length);
    KEP_STATUS (*ProgramBuffer)(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data, uint32_t Length);
    KEP_STATUS (*ProgramBlank)(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data, uint32_t Length);
    KEP_STATUS (*Erase)(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Size);
    // True when the adapter is in global blank-flash mode.
    bool (*InGlobalBlankMode)(KEP_ADAPTER_HANDLE Handle);
    uint32_t ErrorCategory;  // debug category of the road's error and progress lines
    const char *LineEnd;     // what ends the whole-flash operations' lines ("\n" or "")
};

// ---- SPI flash commands -----------------------------------------------------------------

[[nodiscard]] KEP_STATUS KepSpiBitBangSendCommandRead(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                                      uint32_t Address, uint8_t *Buffer, uint32_t Length);
[[nodiscard]] KEP_STATUS KepSpiBitBangSendCommandReadStatusRegister(const KEP_SPI_BIT_BANG_ROAD *Road,
                                                                    KEP_ADAPTER_HANDLE Handle, uint8_t *Status);
[[nodiscard]] KEP_STATUS KepSpiBitBangSendCommandWriteEnable(const KEP_SPI_BIT_BANG_ROAD *Road,
                                                             KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepSpiBitBangSendCommandPageProgram(const KEP_SPI_BIT_BANG_ROAD *Road,
                                                             KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                                                             const uint8_t *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS KepSpiBitBangSendCommandSubsectorErase(const KEP_SPI_BIT_BANG_ROAD *Road,
                                                                KEP_ADAPTER_HANDLE Handle, uint32_t Address);
[[nodiscard]] KEP_STATUS KepSpiBitBangSendCommandBulkErase(const KEP_SPI_BIT_BANG_ROAD *Road,
                                                           KEP_ADAPTER_HANDLE Handle);
// Status reads until write in progress clears (a failed read is returned);
// KEP_STATUS_TIMEOUT after the last poll.
[[nodiscard]] KEP_STATUS KepSpiBitBangWaitWriteInProgress(const KEP_SPI_BIT_BANG_ROAD *Road,
                                                          KEP_ADAPTER_HANDLE Handle);

// ---- Flash ranges -----------------------------------------------------------------------

// A 4 KB subsector at an aligned address (Size up to 4096) or the whole
// chip (Size equal to the flash size); any other size is not supported.
[[nodiscard]] KEP_STATUS KepSpiBitBangErase(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                            uint32_t Address, uint32_t Size);
// Write enable, page program, wait.
[[nodiscard]] KEP_STATUS KepSpiBitBangProgramBuffer(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                                    uint32_t Address, const uint8_t *Data, uint32_t Length);
// 1-256 bytes inside one page of an erased chip, in runs that leave out
// the 0xFF bytes an erased chip already holds.
[[nodiscard]] KEP_STATUS KepSpiBitBangProgramBlank(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                                   uint32_t Address, const uint8_t *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS KepSpiBitBangRead(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                           uint32_t Address, uint8_t *Buffer, uint32_t Length);

// ---- Whole-flash operations of global blank-flash mode -------------------------------------

[[nodiscard]] KEP_STATUS KepSpiBitBangReadFlashImage(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                                     void *Buffer, uint32_t *Length, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepSpiBitBangVerifyFlash(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                                  const void *Image, uint32_t Length, uint32_t *MismatchOffset,
                                                  KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepSpiBitBangEraseFlashImage(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle);
// Erases the chip (through KepEraseFlashImage) and programs the image from
// offset 0. An image longer than the flash is refused before anything is
// erased: cutting it to the flash would report a partial image as written.
[[nodiscard]] KEP_STATUS KepSpiBitBangWriteFlashImage(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                                      const void *Image, uint32_t Length,
                                                      KEP_PROGRESS_CALLBACK Progress);
