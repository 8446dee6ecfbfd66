// Firmware download into the external PHY of some 100-gigabit boards,
// entirely over MDIO: a helper program is written into the PHY's RAM and
// started, then the helper, driven through its command register, erases the
// PHY's flash and writes and verifies the firmware buffer by buffer. Also
// the PHY firmware version reads.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// Log categories: the helper-side texts and the download's own.
inline constexpr uint32_t kSivoMtdLog = 0x80000u;
inline constexpr uint32_t kSivoMtdDownloadLog = 0x10000u;

// Part number of the link-topology PHY node of this PHY.
inline constexpr uint8_t kSivoMtdPhyPartNumber = 0x2F;

// Limits of the images.
inline constexpr uint32_t kSivoMtdHelperImageMax = 51200;
inline constexpr uint32_t kSivoMtdFlashImageMax = 0x60100;
inline constexpr uint32_t kSivoMtdSectionHeaderSize = 32;
inline constexpr uint32_t kSivoMtdMaxSections = 8;

// PHY registers (MDIO device, register).
inline constexpr uint32_t kSivoMtdDevPort = 31;
inline constexpr uint32_t kSivoMtdDevPma = 1;
inline constexpr uint32_t kSivoMtdDevRam = 3;
inline constexpr uint16_t kSivoMtdRegDownloadMode = 0xF008; // bit 5
inline constexpr uint16_t kSivoMtdRegReset = 0xF001;        // bit 12
inline constexpr uint16_t kSivoMtdRegBootStatus = 0xC050;   // bits 2-1 = 1 download mode, bit 4 started, bit 6 start
inline constexpr uint16_t kSivoMtdRegReady = 0xC001;        // bits 11-0 0xBFF / 0xBFE: ready for the next section
inline constexpr uint16_t kSivoMtdRegRamAddrLow = 0xD0F0;
inline constexpr uint16_t kSivoMtdRegRamAddrHigh = 0xD0F1;
inline constexpr uint16_t kSivoMtdRegRamData = 0xD0F2;
inline constexpr uint16_t kSivoMtdRegRamChecksum = 0xD0F3;
inline constexpr uint16_t kSivoMtdRegCommand = 0xC02A;
inline constexpr uint16_t kSivoMtdRegMaxBuffer = 0xC028;
inline constexpr uint16_t kSivoMtdRegBufferSize = 0xC029;
inline constexpr uint16_t kSivoMtdRegWordsWritten = 0xC02B;
inline constexpr uint16_t kSivoMtdRegAddrLow = 0xC02C;
inline constexpr uint16_t kSivoMtdRegAddrHigh = 0xC02D;
inline constexpr uint16_t kSivoMtdRegWrittenChecksum = 0xC02F;
inline constexpr uint16_t kSivoMtdRegSections = 0xC032;
inline constexpr uint16_t kSivoMtdRegVersion1 = 0xC011;
inline constexpr uint16_t kSivoMtdRegVersion2 = 0xC012;

// Helper commands and replies.
inline constexpr uint16_t kSivoMtdCmdStartWrite = 2;
inline constexpr uint16_t kSivoMtdCmdWriteVerify = 6;
inline constexpr uint16_t kSivoMtdCmdVerifyImage = 7;
inline constexpr uint16_t kSivoMtdCmdErase = 10;
inline constexpr uint16_t kSivoMtdReplyOk = 0x0100;
inline constexpr uint16_t kSivoMtdReplyBusy = 0x0300;
inline constexpr uint16_t kSivoMtdReplyVerifyFailed = 0x0400;

// The RAM word that holds the boot code's header index, and the base of the
// header slots: section header n goes to (index + base) * 32.
inline constexpr uint16_t kSivoMtdHeaderIndexLow = 0xFE8C;
inline constexpr uint16_t kSivoMtdHeaderIndexHigh = 0x0013;
inline constexpr uint32_t kSivoMtdHeaderSlotBase = 0x9FF7;

// One section header of a helper image.
struct SIVO_MTD_SECTION_HEADER {
    uint32_t DataLength;
    uint32_t RamAddress;
    uint16_t DataChecksum;
    uint8_t DoNotStart; // byte 10 bit 6
    uint8_t Byte11;
    uint32_t NextHeaderOffset; // 0 or 0xFFFFFFFF: last section
    uint16_t HeaderChecksum;
};

// Firmware version record: four fields, each with its own bit 31.
struct SIVO_MTD_PHY_VERSION {
    uint32_t Field[4];
};

// Field helpers on a 16-bit word; a null output is refused with status 1.
[[nodiscard]] KEP_STATUS _KepSivoMtdHwSetRegFieldToWord(uint16_t OldWord, uint16_t FieldValue, uint8_t BitOffset,
                                                        uint8_t BitLength, uint16_t *NewWord);
[[nodiscard]] KEP_STATUS _KepSivoMtdHwGetRegFieldFromWord(uint16_t Word, uint8_t BitOffset, uint8_t BitLength,
                                                          uint16_t *Value);
uint16_t _KepSivoMtdGetLe16(const uint8_t *Bytes);
uint32_t _KepSivoMtdGetLe32(const uint8_t *Bytes);

[[nodiscard]] KEP_STATUS _KepSivoMtdHwSetPhyRegField(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint16_t Register,
                                                     uint8_t BitOffset, uint8_t BitLength, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepSivoMtdHwGetPhyRegField(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint16_t Register,
                                                     uint8_t BitOffset, uint8_t BitLength, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoMtdWaitForRegFieldValue(KEP_ADAPTER_HANDLE Handle, uint32_t Device,
                                                         uint16_t Register, uint8_t BitOffset, uint8_t BitLength,
                                                         uint16_t Expected, uint32_t Polls);
[[nodiscard]] KEP_STATUS _KepSivoMtdWaitForRegFieldValues(KEP_ADAPTER_HANDLE Handle, uint32_t Device,
                                                          uint16_t Register, uint8_t BitOffset, uint8_t BitLength,
                                                          uint16_t First, uint16_t Second, uint32_t Rounds);

[[nodiscard]] KEP_STATUS _KepSivoMtdPutPhyInDownloadMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoMtdIsPhyInMdioDownloadMode(KEP_ADAPTER_HANDLE Handle, uint8_t *InMode);
[[nodiscard]] KEP_STATUS _KepSivoMtdDidHelperCodeStart(KEP_ADAPTER_HANDLE Handle, uint8_t *Started);
[[nodiscard]] KEP_STATUS _KepSivoMtdRamDownloadCalcChecksums(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data,
                                                             uint32_t Length, uint32_t RamAddress,
                                                             uint16_t *ByteChecksum, uint16_t *WordSum);
[[nodiscard]] KEP_STATUS _KepSivoMtdReadRamWords(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint16_t *Words);
// 1 for a valid header (filled in Header), 0 for an invalid one.
uint32_t _KepSivoMtdParseSectionHeader(const uint8_t *Bytes, uint32_t Available, SIVO_MTD_SECTION_HEADER *Header);

[[nodiscard]] KEP_STATUS _KepSivoMtdMdioRamDownload(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepSivoMtdSendHelperCommand(KEP_ADAPTER_HANDLE Handle, uint16_t Command, uint16_t *Reply,
                                                      uint32_t Retries);
[[nodiscard]] KEP_STATUS _KepSivoMtdUpdatePhyFlash(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Size,
                                                   KEP_PROGRESS_CALLBACK Progress);

// The operations of the slots.
[[nodiscard]] KEP_STATUS _KepSivoMrvlProgramPhyHelperImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                           KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoMrvlWritePhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                        uint8_t Ignored, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSivoMrvlGetPhyFlashInfo(KEP_ADAPTER_HANDLE Handle, void *Information);
// Version: a uint16_t output.
[[nodiscard]] KEP_STATUS _KepSivoMrvlGetPhyFwVersion(KEP_ADAPTER_HANDLE Handle, void *Version);
// Version: a SIVO_MTD_PHY_VERSION output.
[[nodiscard]] KEP_STATUS _KepSivoMrvlGetPhyFwVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Version);

