// Accesses to the 4 KB PCI Express configuration space through the OS
// layer, the serial number and the brute-force bus scan.
#include "pciexp_i.h"

#include <cstring>

#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keposspec.h"
#include "kepvendorid.h"
#include "pci_i.h"

namespace {
constexpr uint32_t kScanAttempts = 5;

bool Absent(uint32_t Dword) { return Dword == 0 || Dword == 0xFFFFFFFFu; }

// One brute-force pass; Count is the array's capacity in, the number of
// functions found (or stored) out.
KEP_STATUS BruteForcePass(KEP_DEVICE_LOCATION *Locations, uint32_t *Count)
{
    const uint32_t capacity = *Count;
    uint32_t found = 0;
    for (uint32_t bus = 0; bus < 256; bus++) {
        for (uint32_t device = 0; device < 32; device++) {
            for (uint32_t function = 0; function < 8; function++) {
                KEP_DEVICE_LOCATION location = {};
                location.Bus = static_cast<uint8_t>(bus);
                location.DeviceFunction = KepMakeDeviceFunction(device, function);
                uint32_t dword = 0;
                if (KepReadPciExConfigDword(location, 0, &dword) != KEP_SUCCESS || Absent(dword)) {
                    if (function == 0) {
                        break;
                    }
                    continue;
                }
                if (Locations != nullptr) {
                    if (found == capacity) {
                        *Count = found;
                        return KEP_SUCCESS;
                    }
                    Locations[found] = location;
                }
                found++;
                if (function == 0 && !_KepIsMultiFunctionDevice(location)) {
                    break;
                }
            }
        }
    }
    *Count = found;
    return Locations == nullptr ? KEP_STATUS_NOT_ENOUGH_SPACE : KEP_SUCCESS;
}
} // namespace

KEP_STATUS KepReadPciExConfigDword(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t *Value)
{
    if (Value == nullptr || Index >= KEP_PCI_EX_SPACE_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepOsSpecReadPciExConfigDword(Location, Index, Value);
}

KEP_STATUS KepWritePciExConfigDword(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t Value)
{
    if (Index >= KEP_PCI_EX_SPACE_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepOsSpecWritePciConfigDwordByValue(Location, Index, Value);
}

KEP_STATUS KepReadPciExConfigDwordMasked(KEP_DEVICE_LOCATION Location, uint32_t Index, uint8_t Mask, uint32_t *Value)
{
    if (Value == nullptr || Index >= KEP_PCI_EX_SPACE_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t dword = 0;
    KEP_STATUS status = KepReadPciExConfigDword(Location, Index, &dword);
    if (status == KEP_SUCCESS) {
        uint32_t keep = 0;
        for (uint32_t n = 0; n < 4; n++) {
            keep |= (Mask & (1u << n)) != 0 ? 0xFFu << (8 * n) : 0;
        }
        *Value = dword & keep;
    }
    return status;
}

KEP_STATUS KepWritePciExConfigDwordMasked(KEP_DEVICE_LOCATION Location, uint32_t Index, uint8_t Mask, uint32_t Value)
{
    if (Index >= KEP_PCI_EX_SPACE_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t offset = Index * 4;
    switch (Mask & 0xF) {
    case 0xF:
        return KepWritePciExConfigDword(Location, Index, Value);
    case 0x3:
        return KepWritePciExConfigWordAt(Location, offset, static_cast<uint16_t>(Value));
    case 0xC:
        return KepWritePciExConfigWordAt(Location, offset + 2, static_cast<uint16_t>(Value >> 16));
    default:
        break;
    }
    KEP_STATUS status = KEP_INVALID_PARAMETER;
    for (uint32_t n = 0; n < 4; n++) {
        if ((Mask & (1u << n)) != 0) {
            status = KepWritePciExConfigByte(Location, offset + n, static_cast<uint8_t>(Value >> (8 * n)));
        }
    }
    return status;
}

KEP_STATUS KepReadPciExConfigRange(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint32_t Length, void *Buffer)
{
    if (Buffer == nullptr || Offset >= KEP_PCI_EX_SPACE_BYTES || Length > KEP_PCI_EX_SPACE_BYTES - Offset) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepOsSpecReadPciExConfigRange(&Location, Offset, Length, Buffer);
}

KEP_STATUS KepWritePciExConfigRange(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint32_t Length,
                                    const void *Buffer)
{
    if (Buffer == nullptr || Offset >= KEP_PCI_EX_SPACE_BYTES || Length > KEP_PCI_EX_SPACE_BYTES - Offset) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepOsSpecWritePciExConfigRange(&Location, Offset, Length, Buffer);
}

KEP_STATUS KepWritePciExConfigWordAt(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint16_t Value)
{
    if (Offset >= KEP_PCI_EX_SPACE_BYTES - 1) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[2];
    KepPutLe16(bytes, Value);
    return KepWritePciExConfigRange(Location, Offset, sizeof(bytes), bytes);
}

KEP_STATUS KepWritePciExConfigByte(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint8_t Value)
{
    if (Offset >= KEP_PCI_EX_SPACE_BYTES) {
        return KEP_INVALID_PARAMETER;
    }
    return KepWritePciExConfigRange(Location, Offset, 1, &Value);
}

KEP_STATUS KepReadPciExConfigSpace(KEP_DEVICE_LOCATION Location, uint32_t *Buffer, uint32_t Count)
{
    if (Buffer == nullptr || Count == 0 || Count > KEP_PCI_EX_SPACE_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    std::memset(Buffer, 0, Count * sizeof(uint32_t));
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < Count && status == KEP_SUCCESS; i++) {
        status = KepReadPciExConfigDword(Location, i, &Buffer[i]);
    }
    uint16_t deviceId = 0;
    if (_KepGetDeviceIdOverride(&Location, &deviceId) == KEP_SUCCESS) {
        Buffer[0] = (static_cast<uint32_t>(deviceId) << 16) | KEP_VENDOR_ID;
    }
    return status;
}

bool _KepIsMultiFunctionDevice(KEP_DEVICE_LOCATION Location)
{
    uint32_t dword = 0;
    return KepReadPciConfigDword(Location, 3, &dword) == KEP_SUCCESS && (dword & (1u << 23)) != 0;
}

KEP_STATUS KepGetPciExSerialNumber(KEP_DEVICE_LOCATION Location, uint64_t *SerialNumber)
{
    if (SerialNumber == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *dwords = static_cast<uint32_t *>(KEP_ALLOCATE(KEP_PCI_EX_SPACE_BYTES));
    if (dwords == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KEP_STATUS status = KepReadPciExConfigSpace(Location, dwords, KEP_PCI_EX_SPACE_DWORDS);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PCIe Init Error: cannot get PCI device information\n");
        KEP_FREE(dwords);
        return status;
    }
    uint8_t image[KEP_PCI_EX_SPACE_BYTES];
    for (uint32_t i = 0; i < KEP_PCI_EX_SPACE_DWORDS; i++) {
        KepPutLe32(image + 4 * i, dwords[i]);
    }
    KEP_FREE(dwords);
    uint32_t offset = 0;
    status = _KepFindExtendedCapabilityInImage(image, KEP_PCI_EX_CAPABILITY_SERIAL_NUMBER, &offset);
    if (status != KEP_SUCCESS || offset + 12 > KEP_PCI_EX_SPACE_BYTES) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Cannot read extended PCI capability %x\n", KEP_PCI_EX_CAPABILITY_SERIAL_NUMBER);
        return status != KEP_SUCCESS ? status : KEP_STATUS_CAPABILITY_NOT_FOUND;
    }
    *SerialNumber = KepGetLe64(image + offset + 4);
    return KEP_SUCCESS;
}

KEP_STATUS KepScanPciExBus(KEP_DEVICE_LOCATION *Locations, uint32_t *Count)
{
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t capacity = *Count;
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t attempt = 0; attempt < kScanAttempts; attempt++) {
        if (attempt > 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Reattempting scan of PCI bus - no devices were located.\n",
                          "KepScanPciExBus");
        }
        *Count = capacity;
        status = BruteForcePass(Locations, Count);
        if (*Count != 0) {
            break;
        }
    }
    return status;
}
