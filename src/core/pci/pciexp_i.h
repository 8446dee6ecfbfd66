// PCI Express configuration operations on the 4 KB space: bounded dword,
// masked, word, byte and range accesses, the whole-space read with the
// device-ID override, the serial number, the brute-force bus scan, and the
// second route through the memory-mapped configuration area that the
// firmware tables describe.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepstatus.h"

#define KEP_PCI_EX_SPACE_DWORDS 1024u
#define KEP_PCI_EX_SPACE_BYTES 4096u
#define KEP_PCI_EX_CAPABILITY_SERIAL_NUMBER 0x0003u

[[nodiscard]] KEP_STATUS KepReadPciExConfigDword(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepWritePciExConfigDword(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t Value);
[[nodiscard]] KEP_STATUS KepReadPciExConfigDwordMasked(KEP_DEVICE_LOCATION Location, uint32_t Index, uint8_t Mask, uint32_t *Value);
// Mask 0xF writes the dword, 0x3 the low word, 0xC the high word, any other
// each selected byte on its own (the status of the last byte write; 1 when
// no byte is selected).
[[nodiscard]] KEP_STATUS KepWritePciExConfigDwordMasked(KEP_DEVICE_LOCATION Location, uint32_t Index, uint8_t Mask, uint32_t Value);
[[nodiscard]] KEP_STATUS KepReadPciExConfigRange(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint32_t Length, void *Buffer);
[[nodiscard]] KEP_STATUS KepWritePciExConfigRange(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint32_t Length,
                                    const void *Buffer);
[[nodiscard]] KEP_STATUS KepWritePciExConfigWordAt(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS KepWritePciExConfigByte(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint8_t Value);
// Dwords 0 .. Count-1 (Count 1-1024) with the device-ID override applied;
// the buffer is cleared first and the read stops at the first failure.
[[nodiscard]] KEP_STATUS KepReadPciExConfigSpace(KEP_DEVICE_LOCATION Location, uint32_t *Buffer, uint32_t Count);
bool _KepIsMultiFunctionDevice(KEP_DEVICE_LOCATION Location);
[[nodiscard]] KEP_STATUS KepGetPciExSerialNumber(KEP_DEVICE_LOCATION Location, uint64_t *SerialNumber);
// Brute-force scan of buses 0-255 through PCI Express dword reads, with the
// retries of the OS scan.
[[nodiscard]] KEP_STATUS KepScanPciExBus(KEP_DEVICE_LOCATION *Locations, uint32_t *Count);

// Memory-mapped configuration route.
[[nodiscard]] KEP_STATUS KepGetPciExpressBaseAddress(uint32_t *Base);
[[nodiscard]] KEP_STATUS KepReadPciExConfig32(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepWritePciExConfig32(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t Value);
[[nodiscard]] KEP_STATUS KepReadPciExConfigspace(const KEP_DEVICE_LOCATION *Location, uint32_t Offset, uint32_t Length, void *Out);
[[nodiscard]] KEP_STATUS KepWritePCiExConfigSpace(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint32_t Length, const void *Data);

// The OS layer's range accesses: own-driver mode only
// (KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE otherwise), through the memory-mapped
// route.
[[nodiscard]] KEP_STATUS _KepOsSpecReadPciExConfigRange(const KEP_DEVICE_LOCATION *Location, uint32_t Offset, uint32_t Length,
                                          void *Buffer);
[[nodiscard]] KEP_STATUS _KepOsSpecWritePciExConfigRange(const KEP_DEVICE_LOCATION *Location, uint32_t Offset, uint32_t Length,
                                           const void *Buffer);
