// The 100-gigabit family's EEPROM operations, which work on the shadow RAM:
// its size, word and buffer access, the checksums, image writes that keep
// the device's MAC addresses, write-activate and the dump to flash, the
// ETrack ID, part number and version texts, PFA searches, factory settings
// and MAC addresses by type and index. Every command runs under the tools
// queue and, unless the adapter holds it, flash ownership.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// Shadow-RAM words these operations read.
inline constexpr uint32_t SIVO_SR_WORD_PCIE_SERIAL_PTR = 0x07;
inline constexpr uint32_t SIVO_SR_WORD_NVM_VERSION = 0x18;
inline constexpr uint32_t SIVO_SR_WORD_MAP_VERSION = 0x29;
inline constexpr uint32_t SIVO_SR_WORD_ETRACK_LOW = 0x2D;
inline constexpr uint32_t SIVO_SR_WORD_ETRACK_HIGH = 0x2E;
inline constexpr uint32_t SIVO_SR_WORD_PFA_POINTER = 0x40;
inline constexpr uint32_t SIVO_SR_WORD_FACTORY_POINTER = 0x61;
inline constexpr uint32_t SIVO_SR_WORD_FACTORY_SIZE = 0x62;

// MAC address types of the access layer as this family maps them.
inline constexpr uint32_t SIVO_MAC_TYPE_PORT = 0;
inline constexpr uint32_t SIVO_MAC_TYPE_SAN = 1;
inline constexpr uint32_t SIVO_MAC_TYPE_MNG = 2;
inline constexpr uint32_t SIVO_MAC_TYPE_LPORT = 3;
inline constexpr uint32_t SIVO_MAC_TYPE_LAN = 4;
inline constexpr uint32_t SIVO_MAC_TYPE_PCIE_SERIAL = 5;
inline constexpr uint32_t SIVO_MAC_TYPE_ALT_RAM = 6;
inline constexpr uint32_t SIVO_MAC_TYPE_MNG_ALIAS = 7;
inline constexpr uint32_t SIVO_MAC_TYPE_SAN_SECOND = 8;
inline constexpr uint32_t SIVO_MAC_TYPE_HLP = 9;

// PFA TLV that no PFA holds (a failed type or index lookup searches for it).
inline constexpr uint16_t SIVO_PFA_TLV_NONE = 0xFFFF;
// The port/PF/LAN MAC table, whose first word the dump writes back.
inline constexpr uint16_t SIVO_PFA_TLV_LAN_MAC = 0x10F;

// Write-activate flag word bits of the callers.
inline constexpr uint32_t SIVO_ACTIVATE_FLAG_EMPR = 0x80;
inline constexpr uint32_t SIVO_ACTIVATE_FLAG_NO_PRESERVE = 0x200;
inline constexpr uint32_t SIVO_ACTIVATE_FLAG_PRESERVE_SELECTED = 0x400;
inline constexpr uint32_t SIVO_ACTIVATE_FLAG_NVM = 0x1000;
inline constexpr uint32_t SIVO_ACTIVATE_FLAG_OROM = 0x2000;
inline constexpr uint32_t SIVO_ACTIVATE_FLAG_NETLIST = 0x4000;
inline constexpr uint32_t SIVO_ACTIVATE_FLAG_SKIP = 0x8000;
inline constexpr uint32_t SIVO_ACTIVATE_FLAG_REVERT = 0x10000;
// Activation value of a flag word of 0: commit the shadow RAM to flash.
inline constexpr uint16_t SIVO_ACTIVATE_DUMP_SHADOW_RAM = 0x100;

// The 16-bit activation flags of admin command 0x0707 for a caller's flag
// word; EmprAccepted and ClearEmprAvailable tell which hardware-record bytes
// the flag word sets or clears.
uint16_t _KepSivoActivationFlags(uint32_t FlagWord, bool *EmprAccepted, bool *ClearEmprAvailable);

// ---- Shadow-RAM size, words and buffers ----------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoGetShadowRamSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepSivoReadShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoReadShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                                      uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepSivoWriteShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
// One word from an image (when given), the valid bank in blank-flash mode
// 4, or the device's shadow RAM.
[[nodiscard]] KEP_STATUS _KepSivoReadShadowRamWord(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value,
                                                  const uint16_t *Image, uint32_t ImageWords);
// 1 when the word is one of the 32 words the firmware keeps read-only.
bool _KepSivoIsShadowRamWordReadOnly(KEP_ADAPTER_HANDLE Handle, uint32_t Offset);

// ---- Checksums, activation and dump ------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoCalculateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum);
[[nodiscard]] KEP_STATUS _KepSivoVerifyShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoUpdateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoWriteActivate(KEP_ADAPTER_HANDLE Handle, uint32_t FlagWord);
[[nodiscard]] KEP_STATUS _KepSivoDumpShadowRam(KEP_ADAPTER_HANDLE Handle);

// ---- Images ------------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoWriteShadowRamImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                                    uint8_t KeepImageMacs, void *PreviousImage);
[[nodiscard]] KEP_STATUS _KepSivoWriteSharedShadowRamImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                          uint32_t WordCount, uint8_t KeepImageMacs, uint8_t Ignored,
                                                          uint16_t *PreviousImage);
[[nodiscard]] KEP_STATUS _KepSivoWriteMacAddressToImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                       uint32_t ImageWords);
[[nodiscard]] KEP_STATUS _KepSivoWriteMacAddressToImageByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type,
                                                              uint32_t Index, uint16_t *Image, uint32_t ImageWords);

// ---- Identity and version texts ------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *ETrackId);
[[nodiscard]] KEP_STATUS _KepSivoWriteETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t ETrackId);
[[nodiscard]] KEP_STATUS _KepSivoReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Text, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepSivoGetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Text);
[[nodiscard]] KEP_STATUS _KepSivoGetNvmVersionStringFromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                             uint32_t WordCount, char *Text);
[[nodiscard]] KEP_STATUS _KepSivoGetNetlistVersion(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageSize,
                                                  void *Text);
[[nodiscard]] KEP_STATUS _KepSivoGetPortIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Value, uint32_t *Index);

// ---- PFA and factory settings ------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoFindPfaSubmoduleOffsetInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t Type,
                                                               uint16_t *Pfa, uint16_t WordCount, uint32_t *Offset);
// Data: out uint16_t* (optional); Length: out uint16_t.
[[nodiscard]] KEP_STATUS _KepSivoFindPfaSubmoduleInBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t Type, uint16_t *Pfa,
                                                         uint16_t WordCount, void *Data, void *Length);
[[nodiscard]] KEP_STATUS _KepSivoFindPfaSubmoduleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Image,
                                                       uint32_t WordCount, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepSivoGetPfaSubmoduleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Image,
                                                    uint32_t WordCount, uint32_t *Length);
[[nodiscard]] KEP_STATUS _KepSivoGetPfaSubmoduleList(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                                    uint32_t *Count, uint32_t *Types);
[[nodiscard]] KEP_STATUS _KepSivoReadPfa(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                        uint16_t *Length, uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepSivoFindFactorySettingsTlvOffset(KEP_ADAPTER_HANDLE Handle, uint16_t Type,
                                                             uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepSivoSaveFactorySettings(KEP_ADAPTER_HANDLE Handle);

// ---- MAC addresses -----------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoGetMacAddressOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t Index,
                                                    uint32_t *Offset, const uint16_t *Image, uint32_t ImageWords);
[[nodiscard]] KEP_STATUS _KepSivoReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Mac);
[[nodiscard]] KEP_STATUS _KepSivoReadMacAddressFromEepromByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type,
                                                                uint8_t *Mac, uint32_t Index);
[[nodiscard]] KEP_STATUS _KepSivoWriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Mac);
[[nodiscard]] KEP_STATUS _KepSivoWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Mac,
                                                       uint32_t Index);
