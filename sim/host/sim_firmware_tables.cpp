// The host's ACPI tables (sim_firmware_tables.h): the RSDP first in the BIOS
// area, so that a search from its start finds it at once, the RSDT with the
// one entry, and the MCFG table with its allocation, each with a valid
// checksum.
#include "sim_firmware_tables.h"

#include <cstring>

#include "kepbytes.h"

namespace {
constexpr uint32_t kRsdpLength = 20;  // ACPI 1.0 RSDP
constexpr uint32_t kRsdpChecksum = 8;
constexpr uint32_t kRsdpRsdtAddress = 16;
constexpr uint32_t kHeaderLength = 36;  // ACPI table header
constexpr uint32_t kHeaderSize = 4;
constexpr uint32_t kHeaderRevision = 8;
constexpr uint32_t kHeaderChecksum = 9;
constexpr uint32_t kHeaderOemId = 10;
constexpr uint32_t kRsdtLength = kHeaderLength + 4;        // one entry
constexpr uint32_t kMcfgAllocation = kHeaderLength + 8;    // after 8 reserved bytes
constexpr uint32_t kMcfgLength = kMcfgAllocation + 16;     // one allocation
constexpr uint32_t kAllocationSegment = 8;
constexpr uint32_t kAllocationStartBus = 10;
constexpr uint32_t kAllocationEndBus = 11;
constexpr char kOemId[] = "SIMHST"; // the system firmware's, not the adapters' maker

void Checksum(uint8_t *table, uint32_t length, uint32_t at)
{
    uint8_t sum = 0;
    for (uint32_t i = 0; i < length; i++) {
        sum = static_cast<uint8_t>(sum + table[i]);
    }
    table[at] = static_cast<uint8_t>(table[at] - sum);
}

void Header(uint8_t *table, const char *signature, uint32_t length, uint8_t revision)
{
    std::memcpy(table, signature, 4);
    KepPutLe32(table + kHeaderSize, length);
    table[kHeaderRevision] = revision;
    std::memcpy(table + kHeaderOemId, kOemId, 6);
}
} // namespace

std::vector<uint8_t> SimFirmwareBiosArea(const SimHost &host)
{
    if (!host.mcfg) {
        return {};
    }
    std::vector<uint8_t> area(SIM_BIOS_AREA_SIZE, 0);
    uint8_t *rsdp = &area[SIM_ACPI_RSDP - SIM_BIOS_AREA_BASE];
    std::memcpy(rsdp, "RSD PTR ", 8);
    std::memcpy(rsdp + 9, kOemId, 6);
    KepPutLe32(rsdp + kRsdpRsdtAddress, SIM_ACPI_RSDT);
    Checksum(rsdp, kRsdpLength, kRsdpChecksum);

    uint8_t *rsdt = &area[SIM_ACPI_RSDT - SIM_BIOS_AREA_BASE];
    Header(rsdt, "RSDT", kRsdtLength, 1);
    KepPutLe32(rsdt + kHeaderLength, SIM_ACPI_MCFG);
    Checksum(rsdt, kRsdtLength, kHeaderChecksum);

    uint8_t *mcfg = &area[SIM_ACPI_MCFG - SIM_BIOS_AREA_BASE];
    Header(mcfg, "MCFG", kMcfgLength, 1);
    uint8_t *allocation = mcfg + kMcfgAllocation;
    KepPutLe64(allocation, SIM_ECAM_BASE);
    KepPutLe16(allocation + kAllocationSegment, 0);
    allocation[kAllocationStartBus] = 0;
    allocation[kAllocationEndBus] = static_cast<uint8_t>(SIM_ECAM_BUSES - 1);
    Checksum(mcfg, kMcfgLength, kHeaderChecksum);
    return area;
}

bool SimEcamDecode(const SimHost &host, uint64_t Address, uint64_t Length, uint8_t *bus, uint8_t *deviceFunction,
                   uint32_t *offset)
{
    if (!host.mcfg || Address < SIM_ECAM_BASE || Address - SIM_ECAM_BASE >= SIM_ECAM_SIZE || Length == 0) {
        return false;
    }
    const uint64_t within = Address - SIM_ECAM_BASE;
    const uint32_t at = static_cast<uint32_t>(within & (SIM_ECAM_FUNCTION_BYTES - 1));
    if (Length > SIM_ECAM_FUNCTION_BYTES - at) {
        return false;
    }
    *bus = static_cast<uint8_t>(within >> 20);
    const uint32_t device = static_cast<uint32_t>(within >> 15) & 0x1F;
    const uint32_t function = static_cast<uint32_t>(within >> 12) & 0x7;
    *deviceFunction = static_cast<uint8_t>(device | function << 5);
    *offset = at;
    return true;
}
