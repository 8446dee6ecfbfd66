// NVM words of an adapter for the image helpers: the MAC family code that
// decides every layout, the checksum-update switch, word accessors (on the
// device, or in a caller's buffer of 16-bit words when Buffer is not null:
// then the device is never touched), port numbers, MAC-address, identity,
// version and part-number words, and the firmware API version class.
// Failures are image-helper statuses (0xC86Exxxx) or the access layer's
// statuses passed on unchanged.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"
#include "wyxmacfamily.h"

// The MAC family code of the adapter (WYX_MAC_FAMILY_NONE for a null handle
// or when its facts cannot be had).
uint32_t WyxGetMacFamily(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _WyxGetFunctionNumber(KEP_ADAPTER_HANDLE Handle, uint8_t *Function);
bool WyxIsFlashEnabled(KEP_ADAPTER_HANDLE Handle);
uint32_t WyxGetSignatureVariant(KEP_ADAPTER_HANDLE Handle);

// The checksum-update switch of the device word writers (on at start).
[[nodiscard]] KEP_STATUS WyxSetChecksumUpdate(uint32_t Value);
bool _WyxGetChecksumUpdate(void);

[[nodiscard]] KEP_STATUS WyxReadWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t *Value, const uint16_t *Buffer,
                       uint32_t Count);
// A run of Words words from Index on; the run must lie inside the buffer or
// the EEPROM (it is checked whole).
[[nodiscard]] KEP_STATUS WyxReadWordRun(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Words, uint16_t *Values,
                          const uint16_t *Buffer, uint32_t Count);
[[nodiscard]] KEP_STATUS WyxWriteWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t Value, uint16_t *Buffer,
                        uint32_t Count);

[[nodiscard]] KEP_STATUS WyxGetPortNumber(KEP_ADAPTER_HANDLE Handle, uint32_t *Port);
[[nodiscard]] KEP_STATUS WyxGetLanPort(KEP_ADAPTER_HANDLE Handle, uint8_t *Port);

[[nodiscard]] KEP_STATUS WyxReadMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac);
[[nodiscard]] KEP_STATUS _WyxReadTeskMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac);
[[nodiscard]] KEP_STATUS WyxWriteMacAddress(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac);
[[nodiscard]] KEP_STATUS WyxWriteMacAddressToImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac, uint16_t *Buffer, uint32_t Count);
[[nodiscard]] KEP_STATUS WyxReadAltMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac);
// Addresses: room for *AddressCount addresses of 6 bytes; out: how many were read.
[[nodiscard]] KEP_STATUS WyxReadAltMacAddresses(KEP_ADAPTER_HANDLE Handle, uint8_t *Addresses, uint32_t *AddressCount);
[[nodiscard]] KEP_STATUS WyxWriteAltMacAddress(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac);
[[nodiscard]] KEP_STATUS WyxWriteAltMacAddressToImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac, uint16_t *Buffer,
                                        uint32_t Count);
[[nodiscard]] KEP_STATUS WyxWriteAltMacAddresses(KEP_ADAPTER_HANDLE Handle, const uint8_t *Addresses, uint32_t AddressCount,
                                   uint16_t *Buffer, uint32_t Count);

[[nodiscard]] KEP_STATUS WyxWritePortIdentityWord(KEP_ADAPTER_HANDLE Handle, uint16_t Value);
[[nodiscard]] KEP_STATUS WyxReadIdentityWord0E(KEP_ADAPTER_HANDLE Handle, uint16_t *Word);
[[nodiscard]] KEP_STATUS WyxReadIdentityWord0EFromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Word, const uint16_t *Buffer,
                                          uint32_t Count);
[[nodiscard]] KEP_STATUS WyxWriteIdentityWord0E(KEP_ADAPTER_HANDLE Handle, uint16_t Word);
[[nodiscard]] KEP_STATUS WyxReadIdentityWord0B(KEP_ADAPTER_HANDLE Handle, uint16_t *Word);
[[nodiscard]] KEP_STATUS WyxWriteIdentityWord0B(KEP_ADAPTER_HANDLE Handle, uint16_t Word);
[[nodiscard]] KEP_STATUS WyxWriteIdentityWord0BToImage(KEP_ADAPTER_HANDLE Handle, uint16_t Word, uint16_t *Buffer,
                                         uint32_t Count);
[[nodiscard]] KEP_STATUS WyxReadIdentityWord0C(KEP_ADAPTER_HANDLE Handle, uint16_t *Word);
[[nodiscard]] KEP_STATUS WyxWriteIdentityWord0C(KEP_ADAPTER_HANDLE Handle, uint16_t Word);
[[nodiscard]] KEP_STATUS WyxWriteIdentityWord0CToImage(KEP_ADAPTER_HANDLE Handle, uint16_t Word, uint16_t *Buffer,
                                         uint32_t Count);

// Text: at least 18 bytes.
[[nodiscard]] KEP_STATUS WyxGetVersionString(KEP_ADAPTER_HANDLE Handle, char *Text);
[[nodiscard]] KEP_STATUS WyxGetVersionStringFromImage(KEP_ADAPTER_HANDLE Handle, char *Text, const uint16_t *Buffer,
                                        uint32_t Count);
[[nodiscard]] KEP_STATUS WyxGetPbaString(KEP_ADAPTER_HANDLE Handle, char *Text, uint32_t Size);
[[nodiscard]] KEP_STATUS WyxReadWord18Fields(KEP_ADAPTER_HANDLE Handle, uint16_t *High, uint16_t *Low);
[[nodiscard]] uint32_t WyxCheckFirmwareApiVersion(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId);

// Whether the boot configuration allows the option-ROM enable bit (true when
// the boot configuration library cannot be set up for the adapter); the
// second asks only on the 40-gigabit family and is true on all others.
bool WyxIsBootConfigUsable(KEP_ADAPTER_HANDLE Handle);
bool WyxIsDorvBootConfigUsable(KEP_ADAPTER_HANDLE Handle);

// Test support: the checksum-update switch back to its start value.
void _WyxResetEepromStateForTest(void);
