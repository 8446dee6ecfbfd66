// Word access of the preboot and setup word routines: every failed read is
// "EEPROM read failed" and every failed write "EEPROM write failed", an
// index outside the EEPROM included.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS _WyxPrebootReadWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value);
[[nodiscard]] KEP_STATUS _WyxPrebootWriteWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t Value);
// The EEPROM checksum update; a failure is "EEPROM write failed".
[[nodiscard]] KEP_STATUS _WyxPrebootUpdateChecksum(KEP_ADAPTER_HANDLE Handle);
