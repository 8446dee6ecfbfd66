// The 40-gigabit module's operations for the QEB PHY (devices 0x158A and
// 0x158B): taking and giving back its EEPROM, its resets, the firmware
// upload into its NIMB RAM and its SBus and SerDes microcontrollers, the
// firmware versions, temperature, loopbacks, FEC, counters and lane state.
// Every PHY register is 16 bits, addressed by MMD device and register.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// Module and firmware kinds of the upload and the version operations.
#define DORV_QEB_MODULE_SBUS 1u
#define DORV_QEB_MODULE_SERDES 2u
#define DORV_QEB_MODULE_NIMB 3u

// Reset parts of _KepDorvQebResetPhyEx.
#define DORV_QEB_RESET_PART1 0x1u
#define DORV_QEB_RESET_PART2 0x2u
#define DORV_QEB_RESET_PART3 0x4u
#define DORV_QEB_RESET_HARDWARE 0x8u

// The NIMB RAM holds this many 16-bit words.
#define DORV_QEB_NIMB_WORDS 0x8000u

// FEC sides and flags of the FEC operations.
#define DORV_QEB_SIDE_LINE 0u
#define DORV_QEB_SIDE_HOST 1u
#define DORV_QEB_FEC_LANES 5u

// Thermal record of ReadThermalData: byte 1 temperature, byte 2 alarm
// threshold (signed degrees Celsius); byte 0 is left as it was.
#define DORV_QEB_THERMAL_TEMPERATURE 1u
#define DORV_QEB_THERMAL_THRESHOLD 2u

// Flags of _KepDorvQebGetTxRxStatistics.
#define DORV_QEB_STATS_LINE 0x1u
#define DORV_QEB_STATS_HOST 0x2u

// ---- EEPROM access and resets --------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvQebPrepareEepromAccess(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvQebReleaseEepromAccess(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvQebResetPhy(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvQebResetPhyEx(KEP_ADAPTER_HANDLE Handle, uint32_t Flags);
// Length, address and device word of the PHY's next EEPROM transfer.
[[nodiscard]] KEP_STATUS _KepDorvQebSetEepromAccessParameters(KEP_ADAPTER_HANDLE Handle, uint32_t Length,
                                                              uint32_t Address, uint16_t Device);
// The slot forms of the access core's QEB EEPROM image write and detection.
[[nodiscard]] KEP_STATUS _KepDorvQebWritePhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                        uint8_t EraseFirst, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepQebGetPhyEepromInfo(KEP_ADAPTER_HANDLE Handle, void *Information);

// ---- Firmware upload ---------------------------------------------------------------
// Image: 16-bit little-endian words, either one module (when smaller than
// NVM module 9) or the combined microcode image.
[[nodiscard]] KEP_STATUS _KepDorvQebUploadFirmwareModule(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *Image,
                                                         uint32_t Size, KEP_PROGRESS_CALLBACK Progress);
// Module Kind of the combined image of WordCount words: its first word and
// its length in words. Refuses headers and modules beyond the image.
[[nodiscard]] KEP_STATUS _KepDorvQebGetUcodeModuleFromBuffer(uint32_t Kind, const uint16_t *Words, uint32_t WordCount,
                                                             const uint16_t **Module, uint32_t *ModuleWords);
[[nodiscard]] KEP_STATUS _KepDorvQebUploadNimbFirmware(KEP_ADAPTER_HANDLE Handle, const uint16_t *Words,
                                                       uint32_t Count, bool Reset, KEP_PROGRESS_CALLBACK Progress);
// Count: 16-bit words (two per 32-bit SBus word).
[[nodiscard]] KEP_STATUS _KepDorvQebUploadFirmwareIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                           const uint16_t *Words, uint32_t Count,
                                                           KEP_PROGRESS_CALLBACK Progress);
// Reads the whole NIMB RAM (DORV_QEB_NIMB_WORDS words) into Words.
[[nodiscard]] KEP_STATUS _KepDorvQebDownloadNimbFirmware(KEP_ADAPTER_HANDLE Handle, uint16_t *Words, uint32_t *Count);

// ---- Versions ----------------------------------------------------------------------
// Record points to a KEP_PHY_FIRMWARE_VERSION.
[[nodiscard]] KEP_STATUS _KepDorvQebGetFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *Record);
[[nodiscard]] KEP_STATUS _KepDorvQebGetFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, char *Text,
                                                               uint64_t Size);

// ---- Temperature -------------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvQebGetPhyTemperature(KEP_ADAPTER_HANDLE Handle, int8_t *Degrees);
[[nodiscard]] KEP_STATUS _KepDorvQebGetPhyTemperatureThreshold(KEP_ADAPTER_HANDLE Handle, int8_t *Degrees);
[[nodiscard]] KEP_STATUS _KepDorvQebSetPhyTemperatureThreshold(KEP_ADAPTER_HANDLE Handle, int32_t Degrees);
// Record: at least three bytes.
[[nodiscard]] KEP_STATUS _KepDorvQebReadThermalData(KEP_ADAPTER_HANDLE Handle, void *Record);

// ---- Loopbacks and FEC -------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvQebSetLineLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable);
// 1 done, 0 failed.
uint32_t _KepDorvQebSetPcsLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable);
// 1 done, 0 failed; turned on, it waits up to 200 x 200 ms for the MAC link.
uint32_t _KepDorvQebSetPmaLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepDorvQebPrepareLoopback(KEP_ADAPTER_HANDLE Handle);
// Side: DORV_QEB_SIDE_HOST or DORV_QEB_SIDE_LINE; Flags points to a u32.
[[nodiscard]] KEP_STATUS _KepDorvQebSetFecMode(KEP_ADAPTER_HANDLE Handle, uint8_t Lane, uint8_t Side, uint32_t Flags);
[[nodiscard]] KEP_STATUS _KepDorvQebGetFecMode(KEP_ADAPTER_HANDLE Handle, uint8_t Lane, uint8_t Side, void *Flags);

// ---- Counters, lane state and KR training ------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvQebClearStatiscs(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvQebGetTxRxStatistics(KEP_ADAPTER_HANDLE Handle, uint32_t Flags);
// Two bits per register of the lane-status list (0 when a read fails).
uint64_t _KepDorvQebGetLaneStatusBits(KEP_ADAPTER_HANDLE Handle);
// The KR training log words of a lane, in the order they are read.
#define DORV_QEB_KR_LOG_WORDS 37u
typedef struct {
    uint16_t Word[DORV_QEB_KR_LOG_WORDS];
} DORV_QEB_KR_TRAINING_LOG;
[[nodiscard]] KEP_STATUS _KepDorvQebGetKrTrainingLogs(KEP_ADAPTER_HANDLE Handle, uint32_t Lane,
                                                      DORV_QEB_KR_TRAINING_LOG *Log);
