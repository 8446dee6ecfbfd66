// The host's firmware tables in the legacy BIOS area: an ACPI RSDP, an RSDT
// and an MCFG table whose one allocation (segment 0, buses 0-255) places the
// PCI Express memory-mapped configuration window (ECAM) at SIM_ECAM_BASE.
// Each function's 4 KB configuration space sits in that window at
// (bus << 20 | device << 15 | function << 12). A host described with
// "mcfg = no" has none of it: its BIOS area holds nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_host.h"

#define SIM_BIOS_AREA_BASE 0xE0000u
#define SIM_BIOS_AREA_SIZE 0x20000u
#define SIM_ACPI_RSDP 0xE0000u
#define SIM_ACPI_RSDT 0xE0040u
#define SIM_ACPI_MCFG 0xE0080u
#define SIM_ECAM_BASE 0xE0000000ull
#define SIM_ECAM_BUSES 256u
#define SIM_ECAM_FUNCTION_BYTES 0x1000u
#define SIM_ECAM_SIZE (static_cast<uint64_t>(SIM_ECAM_BUSES) << 20)

// The bytes of the BIOS area (SIM_BIOS_AREA_SIZE from SIM_BIOS_AREA_BASE)
// with the tables, or nothing when the host has no MCFG table.
std::vector<uint8_t> SimFirmwareBiosArea(const SimHost &host);

// The function (bus, device/function byte) and the offset in its
// configuration space of Length bytes at Address in the host's ECAM window;
// false outside the window, across a function's 4 KB, or on a host without
// the MCFG table.
bool SimEcamDecode(const SimHost &host, uint64_t Address, uint64_t Length, uint8_t *bus, uint8_t *deviceFunction,
                   uint32_t *offset);
