// The 10-gigabit module's EEPROM and shadow RAM operations of the
// register-driven generations (J21 to J47): word and buffer access, the
// checksum, the size and its size word, detection by trial, the identity
// words (MAC addresses, port number, versions, ETrack ID, manageability
// CRCs) and the image writes that keep the device's own words. The hardware
// work is the shared code's, through the EEPROM operations of tesk_hw; these
// routines check parameters, map the shared code's results to KEP_STATUS and
// hold the adapter's EEPROM information.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// MAC address types shared with the update library.
#define TESK_MAC_ADDRESS_LAN 0u
#define TESK_MAC_ADDRESS_SAN 1u
#define TESK_MAC_ADDRESS_SERIAL 5u
#define TESK_MAC_ADDRESS_ALTERNATE_SAN 6u

// The size of the NVM version text buffer, in characters.
#define TESK_NVM_VERSION_TEXT_SIZE 64u

// ---- Word access and detection ------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepTeskGetEepromSize(KEP_ADAPTER_HANDLE Handle, uint32_t *SizeInWords);
[[nodiscard]] KEP_STATUS _KepTeskReadEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepTeskReadEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint32_t Count,
                                                    uint16_t *Buffer);
[[nodiscard]] KEP_STATUS _KepTeskWriteEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepTeskWriteEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint32_t Count,
                                                     uint16_t *Buffer);
[[nodiscard]] KEP_STATUS _KepTeskUpdateEepromChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskCalculateEepromChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum);
[[nodiscard]] KEP_STATUS _KepTeskValidateEepromChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskCalculateEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *SizeWord);
// With an image and a non-zero use-image value the word is fixed in image
// word 0; else on the device. Only an SPI EEPROM has a size word to keep.
[[nodiscard]] KEP_STATUS _KepTeskUpdateEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t UseImage,
                                                      bool *Changed);
[[nodiscard]] KEP_STATUS _KepTeskVerifyEepromSizeWord(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskManuallyDetectEeprom(KEP_ADAPTER_HANDLE Handle);
// Words 3 to 15 and word 43.
bool _KepTeskIsNvmWordReadOnly(KEP_ADAPTER_HANDLE Handle, uint32_t Offset);

// Internal steps, reachable for the identity words and the tests.
void _KepTeskFillEepromInfo(KEP_ADAPTER_STRUCTURE *Adapter);
bool _KepTeskAreStoredSettingsWorkable(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskSetEepromMode(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t AddressBits);
bool _KepTeskDoesEepromAccessWork(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskDetermineEepromType(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepTeskInitializeEepromSettings(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskComputeEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *SizeWord,
                                                       const uint16_t *Image, bool UseImage);
bool _KepTeskIsEepromChecksumValid(KEP_ADAPTER_HANDLE Handle);

// ---- Identity words ---------------------------------------------------------------------

uint32_t _KepTeskGetPortNumber(KEP_ADAPTER_HANDLE Handle);
// Out: the 6 address bytes (the three NVM words, low byte first).
[[nodiscard]] KEP_STATUS _KepTeskReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type,
                                                          uint8_t *Address);
[[nodiscard]] KEP_STATUS _KepTeskWriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type,
                                                         uint8_t *Address);
[[nodiscard]] KEP_STATUS _KepTeskReadMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address,
                                                       uint32_t Index);
// Text: TESK_NVM_VERSION_TEXT_SIZE characters.
[[nodiscard]] KEP_STATUS _KepTeskGetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Text);
[[nodiscard]] KEP_STATUS _KepTeskReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *ETrackId);
[[nodiscard]] KEP_STATUS _KepTeskWriteETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t ETrackId);
// Update true stores the CRC bytes, false only checks them.
[[nodiscard]] KEP_STATUS _KepTeskUpdateManageabilityCrcs(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                         uint32_t ImageWords, bool Update);
uint32_t _KepTeskGetManageabilityCrcKind(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageWords);

bool _KepTeskIsLanFunctionSwapped(KEP_ADAPTER_STRUCTURE *Adapter);
// Found false (with success) when the NVM names no serial MAC location.
[[nodiscard]] KEP_STATUS _KepTeskGetSerialMacAddressLocation(KEP_ADAPTER_STRUCTURE *Adapter, const uint16_t *Image,
                                                             uint32_t ImageWords, uint32_t *Location, bool *Found);
[[nodiscard]] KEP_STATUS _KepITeskReadSerialMacAddress(KEP_ADAPTER_HANDLE Handle, uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepTeskWriteSerialMacAddress(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                                       const uint8_t *Address);
[[nodiscard]] KEP_STATUS _KepTeskCalculateModuleCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                                    uint16_t *Bank, uint32_t BankWords, uint32_t Base,
                                                    uint32_t *Module, uint16_t *First, uint8_t *Crc);
[[nodiscard]] KEP_STATUS _KepTeskEvaluateModule6Crc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                                    uint16_t *Bank, uint32_t BankWords, uint32_t Base,
                                                    bool Update);

// ---- Image writes -----------------------------------------------------------------------

void _KepTeskPreserveMacAddressesInImage(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t *Image, uint32_t Count);
void _KepTeskPreserveFlashPointersInImage(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t *Image, uint32_t Count);
[[nodiscard]] KEP_STATUS _KepTeskWriteSharedEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                                        uint8_t SkipAddressPreservation,
                                                        uint8_t SkipPointerPreservation, uint16_t *Current);
// Current: the device's current image words, or null.
[[nodiscard]] KEP_STATUS _KepTeskWriteEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                                  uint8_t SkipAddressPreservation, void *Current);
// ClassMask: the categories of the protected blocks to keep; Blocks and
// BlockCount: a block list of the caller's (tesk_protected_block records,
// freed here), or null and 0.
[[nodiscard]] KEP_STATUS KepTeskWriteEepromImageKeepConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                           uint32_t Count, uint8_t WriteToDevice, uint16_t *Current,
                                                           uint32_t ClassMask, void *Blocks, uint16_t BlockCount);
[[nodiscard]] KEP_STATUS _KepTeskWriteShadowRamImageToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Source,
                                                             uint32_t SourceWords, uint8_t SkipAddressPreservation,
                                                             uint16_t *Destination, uint32_t DestinationWords);
