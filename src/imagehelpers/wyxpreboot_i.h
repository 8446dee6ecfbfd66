// Word access of the preboot and setup word routines: every failed read is
// "EEPROM read failed" and every failed write "EEPROM write failed", an
// index outside the EEPROM included.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS _WyxPrebootReadWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value);
[[nodiscard]] KEP_STATUS _WyxPrebootWriteWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t Value);
// The setup words of PCI functions 0 to 3 (ports 0 to 3) outside the
// families that point at theirs.
inline constexpr uint32_t kWyxSetupWordOfPort[] = {0x30u, 0x34u, 0x38u, 0x3Au};

// The capability bits word 0x33 takes: UEFI IA-32 and AArch64 bring the
// x64 bit, and only the bits these routines own are kept.
uint16_t _WyxPrebootCapabilityBits(uint16_t Capabilities);
// Word 0x33, read as 0x4000 (no capability) when its bits 15-14 are not 01.
[[nodiscard]] KEP_STATUS _WyxReadPrebootCapabilityWord(KEP_ADAPTER_HANDLE Handle, uint16_t *Word);
