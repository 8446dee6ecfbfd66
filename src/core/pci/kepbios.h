// Firmware tables in the legacy BIOS areas of physical memory: the ACPI
// RSDP/RSDT with the MCFG and ASF! tables, the SMBIOS entry point, the PCI
// IRQ routing table ($PIR) and the iSCSI Boot Firmware Table. Physical
// memory is read through the OS layer's mapping and kernel copies, which
// only the Mox driver serves: in driverless mode nothing is found.
#pragma once

#include <cstdint>

#include "kepdevicelocation.h"
#include "kepstatus.h"

#define KEP_BIOS_AREA_START 0xE0000u
#define KEP_BIOS_AREA_SIZE 0x20000u
#define KEP_SMBIOS_ENTRY_POINT_SIZE 31u
#define KEP_IBFT_SIZE 470u

uint32_t _KepReadKernelDword(uint64_t KernelAddress);
uint64_t _KepFindRsdp(uint64_t Start);
uint64_t _KepOsSpecFindRsdpByOs(void);
uint64_t _KepGetMcfgBaseAddress(uint64_t RsdpSearchStart);
[[nodiscard]] KEP_STATUS _KepGetPciExpressConfigAddress(const KEP_DEVICE_LOCATION *Location, uint64_t *Address);
[[nodiscard]] KEP_STATUS KepIsMcfgTablePresent(void);
[[nodiscard]] KEP_STATUS KepIsAsfTablePresent(void);
uint64_t _KepFindAsfTable(uint32_t *TableLength, uint64_t RsdpSearchStart);
uint64_t _KepFindSmbiosEntryPoint(void);
// EntryPoint receives the 31-byte entry point; Buffer and Length may be null.
[[nodiscard]] KEP_STATUS KepGetSmbiosTable(uint8_t *EntryPoint, uint8_t *Buffer, uint32_t *Length);
// Start is a mapped address; the mapped address of the table, or null.
uint8_t *_KepFindPirTable(uint8_t *MappedStart);
[[nodiscard]] KEP_STATUS KepGetPirTable(uint8_t *Buffer, uint32_t *Length);
uint64_t _KepFindIbftInChunk(uint64_t Start, uint32_t ChunkSize);
uint64_t _KepFindIbftTable(void);
bool KepIsIscsiBootAdapter(const KEP_DEVICE_LOCATION *Location);
