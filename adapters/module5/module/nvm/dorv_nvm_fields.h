// The Shadow RAM words of a 40-gigabit NVM that the update tool reads or
// keeps: NVM and map versions, the structure word, MAC address locations,
// immediate fields and the PF-to-port table, read on the device or inside an
// image buffer (image words are 16-bit values, word N of the Shadow RAM at
// index N).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// ---- Shadow RAM words -----------------------------------------------------------------
#define DORV_SR_CONTROL_WORD 0x00u
#define DORV_SR_AUTO_POINTERS 0x07u // the auto-generated pointers section
#define DORV_SR_BANK_SWITCH_WORD 0x10u
#define DORV_SR_NVM_VERSION 0x18u
#define DORV_SR_MAP_VERSION_EXT_LOW 0x21u
#define DORV_SR_MAP_VERSION_EXT_HIGH 0x22u
#define DORV_SR_SAN_MAC_POINTER 0x28u
#define DORV_SR_MAP_VERSION 0x29u
#define DORV_SR_STRUCTURE_WORD 0x2Bu
#define DORV_SR_ETRACK_LOW 0x2Du
#define DORV_SR_ETRACK_HIGH 0x2Eu
#define DORV_SR_PORT_MAC_BASE 0x3Bu
#define DORV_SR_PFA_POINTER 0x40u
#define DORV_SR_EMP_SETTINGS 0x48u
#define DORV_SR_FEATURE_CONFIG_POINTER 0x49u
#define DORV_SR_METADATA_POINTER 0x4Du
#define DORV_SR_IMMEDIATE_FIELDS_POINTER 0x4Eu

#define DORV_MAP_VERSION_EXTENDED 0xFAFAu
#define DORV_MAP_VERSION_NONE 0xFFFFu
#define DORV_POINTER_NOT_SET 0x7FFFu   // low 15 bits of an unset pointer word
#define DORV_POINTER_IN_4K_UNITS 0x8000u
#define DORV_POINTER_4K_WORDS 2048u

// MAC address kinds.
#define DORV_MAC_KIND_LAN 0u
#define DORV_MAC_KIND_SAN 1u
#define DORV_MAC_KIND_BMC 2u
#define DORV_MAC_KIND_PORT 3u
#define DORV_MAC_KIND_LAN_ALT 4u
#define DORV_MAC_KIND_PCIE_SERIAL 5u
#define DORV_MAC_PER_PF_COUNT 16u
#define DORV_MAC_PORT_COUNT 4u
#define DORV_MAC_WORDS 3u
#define DORV_MAC_BYTES 6u

// Immediate field ids.
#define DORV_IMMEDIATE_PORT_MAC_BASE 60u
#define DORV_IMMEDIATE_SERIAL_MAC_BASE 70u
#define DORV_IMMEDIATE_PXE_VERSION 0x4846u
#define DORV_IMMEDIATE_WOZ_CAPABILITIES 0x5246u
// The immediate field of the OEM technology word, and that word's place in
// the EMP settings (DORV_SR_EMP_SETTINGS).
#define DORV_IMMEDIATE_OEM_TECHNOLOGY 0x2C00u
#define DORV_EMP_OEM_TECHNOLOGY_WORD 4u
// The Shadow RAM words those two immediate fields carry.
#define DORV_SR_PXE_VERSION 0x32u
#define DORV_SR_WOZ_CAPABILITIES 0x33u

// Map versions the Parts compare against.
#define DORV_MAP_VERSION_1_16 0x100016u
#define DORV_MAP_VERSION_1_90 0x100090u
#define DORV_MAP_VERSION_1_95 0x100095u
#define DORV_MAP_VERSION_1_99 0x100099u
#define DORV_MAP_VERSION_2_03 0x200003u
#define DORV_MAP_VERSION_2_10 0x200010u
#define DORV_MAP_VERSION_2_11 0x200011u
#define DORV_MAP_VERSION_2_23 0x200023u
#define DORV_MAP_VERSION_2_47 0x200047u
// Structure words.
#define DORV_STRUCTURE_OLD_EMP_SETTINGS 0x2000u
#define DORV_STRUCTURE_IMMEDIATE_FIELDS 0x3FFFu

#define DORV_NVM_VERSION_TEXT_SIZE 64u

// The word source: word N of the image when one is given, else the device's
// Shadow RAM (in blank mode through the flash).
[[nodiscard]] KEP_STATUS _KepDorvReadNvmWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value,
                                             const uint16_t *ImageWords, uint32_t WordCount);
// The sum of the words at Offset and Offset + 1 of the auto-generated pointers section.
[[nodiscard]] KEP_STATUS _KepDorvReadSectionPair(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value,
                                                 const uint16_t *ImageWords, uint32_t WordCount);
// The map version as a number from words 0x29, 0x21 and 0x22.
uint32_t _KepDorvMapVersionFromWords(uint16_t Word29, uint16_t Word21, uint16_t Word22);

// Slot 294: "%.1X.%02X MAP%.1X.%02X" into Text (64 bytes).
[[nodiscard]] KEP_STATUS _KepDorvGetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Text);
// Slot 295: the same text of an image.
[[nodiscard]] KEP_STATUS _KepDorvGetNvmVersionStringFromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                              uint32_t WordCount, char *Text);
// (_KepDorvGetNvmMapVersion: dorv_services.h.)

// The first location of a MAC address of a kind and index and, for ports,
// the second (word 2's); Second optional.
[[nodiscard]] KEP_STATUS _KepDorvGetMacAddressOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t Index,
                                                     uint32_t *First, uint32_t *Second,
                                                     const uint16_t *ImageWords, uint32_t WordCount);
// Bits 15-5 of the word before the first port MAC location.
[[nodiscard]] KEP_STATUS _KepDorvGetPortMacTableWord(KEP_ADAPTER_HANDLE Handle, uint16_t *Value,
                                                     const uint16_t *ImageWords, uint32_t WordCount);
// Slots 290 and 291.
[[nodiscard]] KEP_STATUS _KepDorvReadMacAddressFromEepromByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                                 uint8_t *MacAddress, uint32_t Index);
[[nodiscard]] KEP_STATUS _KepDorvWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                        uint8_t *MacAddress, uint32_t Index);
// Slots 288 and 289: the by-index forms with the adapter's own index.
[[nodiscard]] KEP_STATUS _KepDorvReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                          uint8_t *MacAddress);
[[nodiscard]] KEP_STATUS _KepDorvWriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                         uint8_t *MacAddress);
// A port MAC address into the device (image null) or into the image.
[[nodiscard]] KEP_STATUS _KepDorvWritePortMacAddress(KEP_ADAPTER_HANDLE Handle, const uint8_t *MacAddress,
                                                     uint32_t Port, uint16_t *ImageWords, uint32_t WordCount);
// The device's address of a kind and index into the image.
[[nodiscard]] KEP_STATUS _KepDorvWriteMacAddressToImageByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                               uint32_t Index, uint16_t *ImageWords,
                                                               uint32_t WordCount);

// Immediate fields in the NVM's module (image optional).
[[nodiscard]] KEP_STATUS _KepDorvWriteImmediateField(KEP_ADAPTER_HANDLE Handle, uint16_t FieldId, uint16_t Value,
                                                     uint16_t *ImageWords, uint32_t WordCount);
[[nodiscard]] KEP_STATUS _KepDorvWriteMacAddressToImmediateField(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                                 const uint8_t *MacAddress, uint16_t *ImageWords,
                                                                 uint32_t WordCount);
// Immediate fields through the firmware's NVM configuration commands.
[[nodiscard]] KEP_STATUS _KepDorvReadMacAddressFromImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                                   uint8_t *MacAddress, uint32_t Index);
[[nodiscard]] KEP_STATUS _KepDorvWriteMacAddressToImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                                  const uint8_t *MacAddress, uint32_t Index);
// The field id of word K of the MAC address of port or index N.
uint16_t _KepDorvImmediateMacFieldId(uint32_t Base, uint32_t N, uint32_t K);

// PF-to-port table.
[[nodiscard]] KEP_STATUS _KepDorvMapPfToPort(KEP_ADAPTER_HANDLE Handle, uint32_t Pf, uint32_t *Port,
                                             const uint16_t *ImageWords, uint32_t WordCount);
// Slot 464.
[[nodiscard]] KEP_STATUS _KepDorvGetPortIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Pf, uint32_t *Port);

// Slot 298.
bool _KepDorvIsShadowRamPointerWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word);
bool _KepDorvIsFlashModulePointer(KEP_ADAPTER_HANDLE Handle, uint32_t FirmwareVersion, uint32_t Word);

// Blank-flash programming: Shadow RAM word N read from the valid bank in the flash.
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashReadShadowRamWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word,
                                                             uint16_t *Value);
