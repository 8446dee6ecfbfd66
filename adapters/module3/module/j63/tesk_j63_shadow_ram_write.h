// The write side of the J63 Shadow RAM and its Preserved Field Array:
// Shadow RAM word writes, the software checksum (calculate, verify,
// update) with the commit of the Shadow RAM to the flash, the checksum
// of an image's Shadow RAM bank, the Factory Settings TLV lookup and the
// factory-settings save. Each routine keeps the argument list of the
// operation slot it serves.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// Shadow RAM words of the Factory Settings area: its pointer (4 KB units
// when bit 15 is set, else words) and its size (low 12 bits, 4 KB units).
#define TESK_J63_SR_FACTORY_SETTINGS_POINTER 0x61u
#define TESK_J63_SR_FACTORY_SETTINGS_SIZE 0x62u
#define TESK_J63_FACTORY_SETTINGS_SIZE_MASK 0x0FFFu
// The Factory Settings area starts with a header of this many words.
#define TESK_J63_FACTORY_SETTINGS_HEADER_WORDS 16u
// PFA TLVs.
#define TESK_J63_PFA_TLV_SW_CHECKSUM 0x3Fu
#define TESK_J63_PFA_TLV_LAN_MAC 0x10Fu
#define TESK_J63_PFA_TLV_SERIAL_MAC 0x133u

[[nodiscard]] KEP_STATUS _KepJ63WriteShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t Value);
// Commits the Shadow RAM to the flash (write-activate without flags).
[[nodiscard]] KEP_STATUS _KepJ63DumpShadowRam(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepJ63UpdateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepJ63CalculateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum);
[[nodiscard]] KEP_STATUS _KepJ63VerifyShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle);
// The PFA checksum TLV of the valid Shadow RAM bank of a combined image
// (ImageSize in bytes), set so that the PFA's words sum to 0xBABA.
[[nodiscard]] KEP_STATUS _KepJ63UpdateChecksumInBuffer(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize);
// The flash word offset of a TLV's data in the PFA of the Factory Settings area.
[[nodiscard]] KEP_STATUS _KepJ63GetFactorySettingsTlvOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Type,
                                                            uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepJ63SaveFactorySettings(KEP_ADAPTER_HANDLE Handle);
