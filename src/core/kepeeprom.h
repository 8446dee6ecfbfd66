// EEPROM, shadow RAM and NVM word entry points of the access layer. Offsets
// and counts are in 16-bit words; MAC addresses are 6 bytes. The entry points
// that add nothing to the plain pattern (KepUpdateEepromChecksum,
// KepValidateEepromChecksum, KepUpdateEepromSizeWord, KepVerifyEepromSizeWord,
// KepIsEepromPresent, KepGetManageabilityCrcType, KepManuallyDetectEeprom,
// KepIsNvmWordProtected, KepRunNvmMaintenance) are generated with the table.
#pragma once

#include <cstdint>

#include "kepeepromrecord.h"
#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS KepReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress);
[[nodiscard]] KEP_STATUS KepGetEepromSize(KEP_ADAPTER_HANDLE Handle, uint32_t *SizeInWords);
[[nodiscard]] KEP_STATUS KepCalculateEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *SizeWord);

[[nodiscard]] KEP_STATUS KepReadEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepReadEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint32_t WordCount,
                                 uint16_t *Buffer);
[[nodiscard]] KEP_STATUS KepWriteEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t Value);
[[nodiscard]] KEP_STATUS KepWriteEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint32_t WordCount,
                                  uint16_t *Buffer);
[[nodiscard]] KEP_STATUS KepUpdateEepromChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepCalculateEepromChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum);

// Image words null: the device's own NVM.
[[nodiscard]] KEP_STATUS KepUpdateManageabilityCrcs(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t ImageSize);
[[nodiscard]] KEP_STATUS KepValidateManageabilityCrcs(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t ImageSize);
[[nodiscard]] KEP_STATUS KepUpdateEepromChecksumAndCrc(KEP_ADAPTER_HANDLE Handle);

[[nodiscard]] KEP_STATUS KepWriteEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount, uint8_t Flags,
                               void *EepromMap);
[[nodiscard]] KEP_STATUS KepWriteEepromImageKeepConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                         uint8_t Flags, uint16_t *SecondBuffer, uint32_t SecondLength,
                                         void *Records, uint16_t RecordCount);
[[nodiscard]] KEP_STATUS KepWriteSharedEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                     uint8_t Flag1, uint8_t Flag2, uint16_t *WordBuffer);
[[nodiscard]] KEP_STATUS KepWriteShadowRamImageToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Source, uint32_t SourceWords,
                                          uint8_t Flag, uint16_t *Destination, uint32_t DestinationWords);
[[nodiscard]] KEP_STATUS KepEraseEeprom(KEP_ADAPTER_HANDLE Handle);

[[nodiscard]] KEP_STATUS KepReadPbaNumber(KEP_ADAPTER_HANDLE Handle, uint32_t *PbaNumber);
[[nodiscard]] KEP_STATUS KepReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length);
[[nodiscard]] KEP_STATUS KepReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *ETrackId);
[[nodiscard]] KEP_STATUS KepWriteETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t ETrackId);

[[nodiscard]] KEP_STATUS KepReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t PortIndex, uint8_t *MacAddress);
[[nodiscard]] KEP_STATUS KepWriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t PortIndex, uint8_t *MacAddress);
[[nodiscard]] KEP_STATUS KepReadMacAddressFromEepromByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t AddressKind, uint8_t *MacAddress,
                                              uint32_t Index);
[[nodiscard]] KEP_STATUS KepWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t AddressKind, uint8_t *MacAddress,
                                     uint32_t Index);

[[nodiscard]] KEP_STATUS KepGetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Text);
[[nodiscard]] KEP_STATUS KepGetNvmMapVersionString(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t ImageWordCount,
                                     char *Text);
[[nodiscard]] KEP_STATUS KepGetNetlistVersion(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t ImageWordCount,
                                void *Version);
// Text: at least 64 bytes.
[[nodiscard]] KEP_STATUS KepGetFirmwareVersionString(KEP_ADAPTER_HANDLE Handle, char *Text);

[[nodiscard]] KEP_STATUS KepReadNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Fields, uint16_t Count,
                                     uint16_t *Result);
[[nodiscard]] KEP_STATUS KepWriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Fields, uint16_t FieldId, uint16_t Count);
[[nodiscard]] KEP_STATUS KepWriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Fields, uint16_t FieldId, uint16_t Count);
[[nodiscard]] KEP_STATUS KepReadNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Fields, uint16_t Count,
                                   uint16_t *Result);

// The adapter's EEPROM information record (asking the family for the size
// first while it is still 0), or null for an unregistered handle.
KEP_EEPROM_INFO *KepGetEepromInfoStructure(KEP_ADAPTER_HANDLE Handle);
