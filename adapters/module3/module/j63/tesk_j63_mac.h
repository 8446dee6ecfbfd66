// J63 MAC-address storage: the addresses kept in the PFA's LAN (0x10F) and
// PCIe-serial (0x133) TLVs, written on the device or into an image, and
// the alternate address of each port kept in the firmware's alternate RAM.
// Each routine keeps the argument list of the operation slot it serves.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// MAC address types.
#define TESK_J63_MAC_TYPE_LAN 0u
#define TESK_J63_MAC_TYPE_PORT 3u
#define TESK_J63_MAC_TYPE_PF 4u
#define TESK_J63_MAC_TYPE_SERIAL 5u
#define TESK_J63_MAC_TYPE_ALTERNATE 6u
#define TESK_J63_MAC_TYPE_LAST 9u
#define TESK_J63_MAC_BYTES 6u
// An address occupies three words of its 4-word TLV entry.
#define TESK_J63_MAC_WORDS 3u

// Types 1, 2, 7, 8 and 9 are known but not kept by the J63.
bool _KepJ63IsMacTypeUnsupported(uint32_t Type);
// The three stored words of an address of a type (the serial address is
// kept in reverse), and back.
void _KepJ63MacToWords(uint32_t Type, const uint8_t *Address, uint16_t *Words);
void _KepJ63WordsToMac(uint32_t Type, const uint16_t *Words, uint8_t *Address);

[[nodiscard]] KEP_STATUS _KepJ63WriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address,
                                                       uint32_t Index);
[[nodiscard]] KEP_STATUS _KepJ63WriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address);
// The device's address of a type and index stored into an image's PFA
// (Count in words).
[[nodiscard]] KEP_STATUS _KepJ63WriteMacAddressToImageByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type,
                                                              uint32_t Index, uint16_t *Image, uint32_t Count);
// The device's PCIe serial address and its two PF addresses stored into
// an image, where the image has room for them.
[[nodiscard]] KEP_STATUS _KepJ63WriteMacAddressToImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count);

// ---- Alternate RAM ------------------------------------------------------------------------

// The alternate RAM's size in 32-bit words.
#define TESK_J63_ALT_RAM_WORDS 2048u
// A port's alternate MAC address lives at words 64 f and 64 f + 1.
#define TESK_J63_ALT_RAM_MAC_STRIDE 64u
#define TESK_J63_ALT_RAM_MAC_VALID 0x80000000u

[[nodiscard]] KEP_STATUS _KepJ63GetAltRamSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepJ63ReadAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepJ63WriteAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value);
// Address: 6 bytes. A read of an address whose valid flag is clear fills
// the bytes and answers KEP_STATUS_ALTRAM_MAC_ADDRESS_INVALID.
[[nodiscard]] KEP_STATUS _KepJ63ReadAltRamMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address);
[[nodiscard]] KEP_STATUS _KepJ63WriteAltRamMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address);
