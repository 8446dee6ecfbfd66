// Firmware-table discovery: the SMBIOS entry point and structure table, the
// PCI IRQ routing table ($PIR) and the iSCSI Boot Firmware Table (iBFT).
#include <cstring>

#include "kepbios.h"
#include "kepbios_i.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"


namespace {
constexpr uint32_t kPirHeaderSize = 32;
constexpr uint32_t kIbftHeaderSize = 48;
constexpr uint64_t kLowMemoryStart = 0xA0000;
constexpr uint64_t kLastIbftStart = 0xFFE29; // 1 MiB - 471
constexpr uint32_t kIbftFirstChunk = 0x60000;
constexpr uint32_t kIbftAttempts = 10;

bool CopyFromMapped(void *Destination, const uint8_t *Mapped, uint32_t Length)
{
    return KepKtoUMemcpy(Destination, Mapped, Length) != nullptr;
}

// The bus/device/function word of an iBFT NIC section against a location.
bool NicMatches(const uint8_t *Table, uint32_t Offset, int Nic, const KEP_DEVICE_LOCATION *Location)
{
    uint16_t word = KepGetLe16(Table + Offset);
    uint32_t bus = word >> 8;
    uint32_t device = (word >> 3) & 0x1F;
    uint32_t function = word & 0x7;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Testing against nic %d @ b/d/f = %d/%d/%d\n", Nic, static_cast<int>(bus),
                  static_cast<int>(device), static_cast<int>(function));
    return bus == Location->Bus && device == KepLocationDevice(Location) && function == KepLocationFunction(Location);
}
} // namespace

uint64_t _KepFindSmbiosEntryPoint(void)
{
    void *mapped = nullptr;
    uint32_t length = KEP_BIOS_AREA_SIZE;
    if (KepMmapAddress(&mapped, KEP_BIOS_AREA_START, &length) != KEP_SUCCESS || mapped == nullptr) {
        return 0;
    }
    uint64_t found = 0;
    for (uint32_t offset = 0; offset < KEP_BIOS_AREA_SIZE && found == 0; offset += 16) {
        uint8_t signature[4] = {};
        if (CopyFromMapped(signature, static_cast<uint8_t *>(mapped) + offset, 4) &&
            std::memcmp(signature, "_SM_", 4) == 0) {
            found = KEP_BIOS_AREA_START + offset;
        }
    }
    (void)KepUnmapAddress(mapped, KEP_BIOS_AREA_START, KEP_BIOS_AREA_SIZE);
    return found;
}

KEP_STATUS KepGetSmbiosTable(uint8_t *EntryPoint, uint8_t *Buffer, uint32_t *Length)
{
    uint64_t entry = _KepFindSmbiosEntryPoint();
    if (entry == 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (EntryPoint == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepReadPhysicalMemory(entry, EntryPoint, KEP_SMBIOS_ENTRY_POINT_SIZE)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    uint32_t tableAddress = KepGetLe32(EntryPoint + 24);
    uint32_t tableLength = KepGetLe16(EntryPoint + 22);
    if (Buffer == nullptr && Length == nullptr) {
        return KEP_SUCCESS;
    }
    if (Buffer == nullptr) {
        *Length = tableLength;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (*Length < tableLength) {
        *Length = tableLength;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    void *mapped = nullptr;
    uint32_t mappedLength = tableLength;
    KEP_STATUS status = KepMmapAddress(&mapped, tableAddress, &mappedLength);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool copied = CopyFromMapped(Buffer, static_cast<uint8_t *>(mapped), mappedLength);
    *Length = mappedLength;
    (void)KepUnmapAddress(mapped, tableAddress, mappedLength);
    // A table the driver cannot copy is reported, not handed back as read.
    return copied ? KEP_SUCCESS : KEP_STATUS_NOT_IMPLEMENTED;
}

uint8_t *_KepFindPirTable(uint8_t *MappedStart)
{
    uintptr_t start = reinterpret_cast<uintptr_t>(MappedStart);
    if (start > UINTPTR_MAX - KEP_BIOS_AREA_SIZE) {
        return nullptr;
    }
    for (uint32_t offset = 0; offset < KEP_BIOS_AREA_SIZE; offset += 16) {
        uint8_t header[kPirHeaderSize] = {};
        if (!CopyFromMapped(header, MappedStart + offset, 4) || std::memcmp(header, "$PIR", 4) != 0 ||
            !CopyFromMapped(header, MappedStart + offset, kPirHeaderSize)) {
            continue;
        }
        uint32_t size = KepGetLe16(header + 6);
        if (size <= kPirHeaderSize || size % 16 != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "IRQ table size of %d bytes not valid.\n", static_cast<int>(size));
            continue;
        }
        return MappedStart + offset;
    }
    return nullptr;
}

KEP_STATUS KepGetPirTable(uint8_t *Buffer, uint32_t *Length)
{
    uint8_t *header = static_cast<uint8_t *>(KEP_ALLOCATE(kPirHeaderSize));
    if (header == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    void *mapped = nullptr;
    uint32_t mappedLength = KEP_BIOS_AREA_SIZE;
    KEP_STATUS status = KepMmapAddress(&mapped, KEP_BIOS_AREA_START, &mappedLength);
    if (status != KEP_SUCCESS) {
        KEP_FREE(header);
        return status;
    }
    uint8_t *table = _KepFindPirTable(static_cast<uint8_t *>(mapped));
    if (table == nullptr) {
        status = KEP_STATUS_NOT_IMPLEMENTED;
    } else if (!CopyFromMapped(header, table, kPirHeaderSize) || Length == nullptr) {
        status = KEP_INVALID_PARAMETER;
    } else {
        uint32_t size = KepGetLe16(header + 6);
        uint32_t given = *Length;
        *Length = size;
        if (given < size) {
            status = KEP_STATUS_NOT_ENOUGH_SPACE;
        } else if (Buffer == nullptr) {
            status = KEP_INVALID_PARAMETER;
        } else {
            status = CopyFromMapped(Buffer, table, size) ? KEP_SUCCESS : KEP_STATUS_NOT_IMPLEMENTED;
        }
    }
    KEP_FREE(header);
    (void)KepUnmapAddress(mapped, KEP_BIOS_AREA_START, KEP_BIOS_AREA_SIZE);
    return status;
}

uint64_t _KepFindIbftInChunk(uint64_t Start, uint32_t ChunkSize)
{
    void *mapped = nullptr;
    uint32_t length = ChunkSize;
    if (KepMmapAddress(&mapped, Start, &length) != KEP_SUCCESS || mapped == nullptr) {
        return 0;
    }
    uint64_t found = 0;
    const uint8_t *base = static_cast<uint8_t *>(mapped);
    for (uint32_t offset = 0; ChunkSize > KEP_IBFT_SIZE && offset < ChunkSize - KEP_IBFT_SIZE && found == 0;
         offset += 16) {
        uint8_t header[kIbftHeaderSize + 1] = {};
        if (!CopyFromMapped(header, base + offset, 4) || std::memcmp(header, "iBFT", 4) != 0) {
            continue;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Found a match for the table's signature. Checking for TARVO OEM ID\n");
        if (!CopyFromMapped(header, base + offset, kIbftHeaderSize)) {
            continue;
        }
        if (std::memcmp(header + 10, "TARVO", 5) == 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "OEM ID Matched. Returning address of the table.\n");
            found = Start + offset;
        } else {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "OEM ID did not match (%s)\n", reinterpret_cast<char *>(header + 16));
        }
    }
    (void)KepUnmapAddress(mapped, Start, ChunkSize);
    return found;
}

uint64_t _KepFindIbftTable(void)
{
    uint32_t chunk = kIbftFirstChunk;
    for (uint32_t attempt = 0; attempt < kIbftAttempts; attempt++) {
        void *mapped = nullptr;
        uint32_t length = chunk;
        if (KepMmapAddress(&mapped, kLowMemoryStart, &length) == KEP_SUCCESS && mapped != nullptr) {
            (void)KepUnmapAddress(mapped, kLowMemoryStart, chunk);
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Scanning low mem for iBFT table in %d byte chunks\n",
                          static_cast<int>(chunk));
            for (uint64_t start = kLowMemoryStart; start <= kLastIbftStart; start += chunk) {
                uint64_t table = _KepFindIbftInChunk(start, chunk);
                if (table != 0) {
                    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Found iSCSI table at address 0x%08x\n",
                                  static_cast<unsigned>(table));
                    return table;
                }
            }
            return 0;
        }
        chunk /= 2;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Scanning low mem for iBFT table in %d byte chunks\n", static_cast<int>(chunk));
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "KepMmapFailed, cannot look for iSCSI table\n");
    return 0;
}

bool KepIsIscsiBootAdapter(const KEP_DEVICE_LOCATION *Location)
{
    if (Location == nullptr) {
        return false;
    }
    uint8_t *table = static_cast<uint8_t *>(KEP_ALLOCATE(KEP_IBFT_SIZE));
    if (table == nullptr) {
        return false;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Testing adapter for iSCSI boot\n");
    bool found = false;
    uint64_t address = _KepFindIbftTable();
    if (address != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Table was found. Comparing bus/dev/funcs.\n");
        if (_KepReadPhysicalMemory(address, table, KEP_IBFT_SIZE)) {
            found = NicMatches(table, 248, 1, Location) || NicMatches(table, 408, 2, Location);
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "iSCSI table was %s\n", found ? "Found" : "Not Found");
    }
    KEP_FREE(table);
    return found;
}
