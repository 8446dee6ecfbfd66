// Firmware-table discovery: ACPI (RSDP, RSDT, MCFG, ASF!) and the cached
// PCI Express configuration base.
#include "kepbios.h"

#include <cstring>

#include "kepbios_i.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keposspec.h"


namespace {
constexpr uint32_t kAcpiHeaderSize = 36;
constexpr uint32_t kMcfgReadSize = 52;

// Walks the RSDT found from Start for the table with Signature; logs as the
// MCFG search or, with Asf, as the ASF! search. The table's address or 0.
uint64_t FindInRsdt(uint64_t Start, const char *Signature, bool Asf)
{
    uint64_t rsdp = _KepFindRsdp(Start);
    if (rsdp == 0) {
        return 0;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Rsdp entry found in SMBIOS table, address 0x%llx!!\n",
                  static_cast<unsigned long long>(rsdp));
    uint8_t word[4] = {};
    if (!_KepReadPhysicalMemory(rsdp + 16, word, sizeof(word))) {
        return 0;
    }
    uint32_t rsdt = KepGetLe32(word);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "the physical addres for RSD table is 0x%x\n", rsdt);
    uint8_t header[kAcpiHeaderSize] = {};
    if (!_KepReadPhysicalMemory(rsdt, header, sizeof(header)) || std::memcmp(header, "RSDT", 4) != 0) {
        // No second place for the RSDP on this OS.
        if (_KepOsSpecFindRsdpByOs() == 0) {
            return 0;
        }
    }
    uint32_t length = KepGetLe32(header + 4);
    uint32_t count = length > kAcpiHeaderSize ? (length - kAcpiHeaderSize) / 4 : 0;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, Asf ? "max entries 0x%x\n" : "max entries in hex %x\n", count);
    uint32_t size = count * 4 + kAcpiHeaderSize;
    uint8_t *table = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (table == nullptr) {
        return 0;
    }
    uint64_t found = 0;
    if (_KepReadPhysicalMemory(rsdt, table, size)) {
        for (uint32_t i = 0; i < count && found == 0; i++) {
            uint32_t entry = KepGetLe32(table + kAcpiHeaderSize + 4 * i);
            KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                          Asf ? "The physical address of Entry no. %d is %08x\n"
                              : "The physical address of Entry no. %d is 0x%08x\n",
                          static_cast<int>(i), entry);
            uint8_t signature[4] = {};
            if (!_KepReadPhysicalMemory(entry, signature, sizeof(signature)) || signature[0] == 0) {
                continue;
            }
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Some signature found\n");
            if (std::memcmp(signature, Signature, 4) == 0) {
                found = entry;
            } else if (Asf) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ASF signature doesnt match.\n");
            }
        }
    }
    KEP_FREE(table);
    return found;
}
} // namespace

bool _KepReadPhysicalMemory(uint64_t PhysicalAddress, void *Buffer, uint32_t Length)
{
    void *mapped = nullptr;
    uint32_t length = Length;
    if (KepMmapAddress(&mapped, PhysicalAddress, &length) != KEP_SUCCESS || mapped == nullptr) {
        return false;
    }
    bool copied = KepKtoUMemcpy(Buffer, mapped, Length) != nullptr;
    (void)KepUnmapAddress(mapped, PhysicalAddress, Length);
    return copied;
}

uint32_t _KepReadKernelDword(uint64_t KernelAddress)
{
    if (KernelAddress == 0) {
        return 0;
    }
    uint8_t bytes[4] = {};
    KepKtoUMemcpy(bytes, reinterpret_cast<void *>(static_cast<uintptr_t>(KernelAddress)), sizeof(bytes));
    return KepGetLe32(bytes);
}

uint64_t _KepFindRsdp(uint64_t Start)
{
    for (uint64_t address = Start; address < Start + KEP_BIOS_AREA_SIZE; address += 16) {
        uint8_t signature[8] = {};
        if (_KepReadPhysicalMemory(address, signature, sizeof(signature)) &&
            std::memcmp(signature, "RSD PTR ", 8) == 0) {
            return address;
        }
    }
    return 0;
}

uint64_t _KepOsSpecFindRsdpByOs(void) { return 0; }

uint64_t _KepGetMcfgBaseAddress(uint64_t RsdpSearchStart)
{
    uint64_t mcfg = FindInRsdt(RsdpSearchStart, "MCFG", false);
    uint8_t table[kMcfgReadSize] = {};
    if (mcfg == 0 || !_KepReadPhysicalMemory(mcfg, table, sizeof(table))) {
        return 0;
    }
    return KepGetLe64(table + 44);
}

KEP_STATUS _KepGetPciExpressConfigAddress(const KEP_DEVICE_LOCATION *Location, uint64_t *Address)
{
    if (Location == nullptr || Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint64_t base = 0;
    if (_KepOsSpecGetCachedPciExpressBase(&base)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Mcfg ACPI table Base Address was already found = %llX\n",
                      static_cast<unsigned long long>(base));
        if (base == 0) {
            return KEP_STATUS_ACPI_TABLE_NOT_FOUND;
        }
    } else {
        base = _KepGetMcfgBaseAddress(KEP_BIOS_AREA_START);
        if (base == 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Mcfg ACPI table not found\n");
            return KEP_STATUS_ACPI_TABLE_NOT_FOUND;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Mcfg ACPI table Base Address = %llX\n", static_cast<unsigned long long>(base));
        _KepOsSpecSetCachedPciExpressBase(base);
    }
    *Address = base | (static_cast<uint64_t>(Location->Bus) << 20) |
               (static_cast<uint64_t>(KepLocationDevice(Location)) << 15) |
               (static_cast<uint64_t>(KepLocationFunction(Location)) << 12);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PCI-E Base Address for current adapter = %llX\n",
                  static_cast<unsigned long long>(*Address));
    return KEP_SUCCESS;
}

KEP_STATUS KepIsMcfgTablePresent(void)
{
    if (_KepFindRsdp(KEP_BIOS_AREA_START) == 0) {
        return KEP_STATUS_RSDP_NOT_FOUND;
    }
    if (_KepGetMcfgBaseAddress(KEP_BIOS_AREA_START) != 0) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Mcfg table not found\n");
    return KEP_STATUS_ACPI_TABLE_NOT_FOUND;
}

uint64_t _KepFindAsfTable(uint32_t *TableLength, uint64_t RsdpSearchStart)
{
    uint64_t table = FindInRsdt(RsdpSearchStart, "ASF!", true);
    if (table == 0) {
        return 0;
    }
    if (TableLength != nullptr) {
        uint8_t length[4] = {};
        _KepReadPhysicalMemory(table + 4, length, sizeof(length));
        *TableLength = KepGetLe32(length);
    }
    return table;
}

KEP_STATUS KepIsAsfTablePresent(void)
{
    uint64_t rsdp = _KepFindRsdp(KEP_BIOS_AREA_START);
    if (rsdp == 0) {
        return KEP_STATUS_RSDP_NOT_FOUND;
    }
    return _KepFindAsfTable(nullptr, rsdp) != 0 ? KEP_SUCCESS : KEP_STATUS_ACPI_TABLE_NOT_FOUND;
}
