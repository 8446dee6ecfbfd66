// Generic EEPROM size detection and the manageability checksums of the NVM
// (ASF1 and module/sideband/firmware CRC-8s, the ASF2 16-bit sum), which the
// 1-gigabit and 10-gigabit families call. Every checksum routine works on the
// device's EEPROM (image null, count 0) or on an image of 16-bit words.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// The SMBus CRC-8 (polynomial 0x07, initial 0, not reflected) of Count bytes
// continued from Crc.
uint8_t _KepCrc8(uint8_t Crc, const uint8_t *Bytes, uint32_t Count);

// Marker-based size probe; leaves the size in the adapter's EEPROM record.
[[nodiscard]] KEP_STATUS _KepGenericDetectEepromSize(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *SizeInWords);

// One word of the image (index below Count, else
// KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, then KEP_INVALID_PARAMETER for a null
// out) or, with no image, of the device.
[[nodiscard]] KEP_STATUS _KepReadEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t *Image, uint32_t Count,
                                  uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepWriteEepromOrImageWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t *Image, uint32_t Count,
                                      uint16_t Value);

[[nodiscard]] KEP_STATUS _KepCalculateEepromAsf1Crc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                      uint32_t ByteOffset, uint8_t *Crc);
[[nodiscard]] KEP_STATUS _KepEvaluateEepromAsf1Crc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                     uint32_t CrcWordIndex, uint32_t ByteOffset, bool Update);

[[nodiscard]] KEP_STATUS _KepCalculateEepromAsf2Checksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                           uint32_t Pointer, uint16_t *Checksum);
[[nodiscard]] KEP_STATUS _KepEvaluateEepromAsf2Checksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count, bool Update);

[[nodiscard]] KEP_STATUS _KepCalculateEepromModuleCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                        uint32_t PointerIndex, uint8_t *Crc, uint32_t *ModuleStart);
[[nodiscard]] KEP_STATUS _KepEvaluateEepromModuleCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                       uint32_t PointerIndex, bool Update);

[[nodiscard]] KEP_STATUS _KepCalculateEepromSidebandCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                          uint32_t PointerIndex, uint8_t *Crc, uint32_t *BlockStart);
[[nodiscard]] KEP_STATUS _KepEvaluateEepromSidebandCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                         uint32_t PointerIndex, bool Update);

[[nodiscard]] KEP_STATUS _KepCalculateEepromFwCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                    uint32_t SectionStart, uint8_t *Crc, uint32_t *SectionEnd);
[[nodiscard]] KEP_STATUS _KepEvaluateEepromFwCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                   uint32_t SectionStart, bool Update);
