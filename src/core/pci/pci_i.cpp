// Bounded accesses to the PCI header, capability walks and the maximum
// function number of a slot.
#include "pci_i.h"

#include <cstring>

#include "kepbytes.h"
#include "kepos_memory.h"
#include "keposspec.h"

namespace {
// Capability pointers are walked at most this many times, so a list whose
// pointers form a loop ends like a list without the capability.
constexpr uint32_t kMaxCapabilityHops = 64;
constexpr uint32_t kMaxExtendedCapabilityHops = 1024;

// The location to address a function by: a location the access layer built
// is used with its first four bytes only.
KEP_DEVICE_LOCATION Addressable(KEP_DEVICE_LOCATION Location)
{
    if (KepIsKepDeviceLocation(&Location)) {
        KEP_DEVICE_LOCATION plain = {};
        plain.Bus = Location.Bus;
        plain.DeviceFunction = Location.DeviceFunction;
        plain.Reserved0 = Location.Reserved0;
        plain.Segment = Location.Segment;
        return plain;
    }
    return Location;
}

uint32_t ByteMask(uint8_t Mask)
{
    uint32_t result = 0;
    for (uint32_t n = 0; n < 4; n++) {
        if ((Mask & (1u << n)) != 0) {
            result |= 0xFFu << (8 * n);
        }
    }
    return result;
}
} // namespace

KEP_STATUS KepReadPciConfigSpace(KEP_DEVICE_LOCATION Location, uint32_t *Buffer, uint32_t DwordCount)
{
    if (Buffer == nullptr || DwordCount == 0 || DwordCount > KEP_PCI_HEADER_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    // The OS layer may fill the whole 256-byte header whatever is asked.
    uint32_t dwords[KEP_PCI_HEADER_DWORDS] = {};
    KEP_STATUS status = _KepFillPciConfigSpec(&Location, dwords, DwordCount);
    if (status == KEP_SUCCESS) {
        std::memcpy(Buffer, dwords, DwordCount * sizeof(uint32_t));
    }
    return status;
}

KEP_STATUS KepReadPciConfigDword(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t *Value)
{
    if (Value == nullptr || Index >= KEP_PCI_HEADER_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepOsSpecReadPciConfigDword(&Location, Index, Value);
}

KEP_STATUS KepWritePciConfigDword(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t Value)
{
    if (Index >= KEP_PCI_HEADER_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepOsSpecWritePciConfigDword(&Location, Index, Value);
}

KEP_STATUS KepReadPciConfigDwordMasked(KEP_DEVICE_LOCATION Location, uint32_t Index, uint8_t Mask, uint32_t *Value)
{
    if (Value == nullptr || Index >= KEP_PCI_HEADER_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t dword = 0;
    KEP_STATUS status = KepReadPciConfigDword(Location, Index, &dword);
    if (status == KEP_SUCCESS) {
        *Value = dword & ByteMask(Mask);
    }
    return status;
}

KEP_STATUS KepWritePciConfigDwordMasked(KEP_DEVICE_LOCATION Location, uint32_t Index, uint8_t Mask, uint32_t Value)
{
    if (Index >= KEP_PCI_HEADER_DWORDS) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepOsSpecWritePciConfigMasked(&Location, Index, Mask, Value);
}

KEP_STATUS KepReadPciConfigWord(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint16_t *Value)
{
    if (Value == nullptr || Offset > KEP_PCI_HEADER_BYTES) {
        return KEP_INVALID_PARAMETER;
    }
    const bool low = (Offset & 0x3) == 0;
    uint32_t dword = 0;
    KEP_STATUS status = KepReadPciConfigDwordMasked(Location, Offset / 4, low ? 0x3 : 0xC, &dword);
    if (status == KEP_SUCCESS) {
        *Value = static_cast<uint16_t>(low ? dword : dword >> 16);
    }
    return status;
}

KEP_STATUS KepWritePciConfigWord(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint16_t Value)
{
    if (Offset > KEP_PCI_HEADER_BYTES) {
        return KEP_INVALID_PARAMETER;
    }
    const bool low = (Offset & 0x3) == 0;
    return KepWritePciConfigDwordMasked(Location, Offset / 4, low ? 0x3 : 0xC,
                                        low ? Value : static_cast<uint32_t>(Value) << 16);
}

bool _KepFindPciCapabilityInImage(const uint8_t *Image, uint32_t ImageSize, uint8_t CapabilityId, uint32_t *Offset)
{
    if (Image == nullptr || Offset == nullptr || ImageSize < KEP_PCI_HEADER_BYTES) {
        return false;
    }
    if ((KepGetLe16(Image + 0x06) & 0x10) == 0) {
        return false;
    }
    uint32_t pointer = Image[0x34];
    for (uint32_t hop = 0; hop < kMaxCapabilityHops && pointer >= 1 && pointer <= 254; hop++) {
        if (Image[pointer] == CapabilityId) {
            *Offset = pointer;
            return true;
        }
        pointer = Image[pointer + 1];
    }
    return false;
}

KEP_STATUS _KepFindPciCapabilityThroughReads(KEP_DEVICE_LOCATION Location, uint8_t CapabilityId, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_DEVICE_LOCATION target = Addressable(Location);
    uint32_t dword = 0;
    KEP_STATUS status = KepReadPciConfigDword(target, 0x34 / 4, &dword);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t pointer = dword & 0xFF;
    for (uint32_t hop = 0; hop < kMaxCapabilityHops; hop++) {
        if (pointer == 0 || pointer == 0xFF) {
            break;
        }
        status = KepReadPciConfigDword(target, pointer / 4, &dword);
        if (status != KEP_SUCCESS) {
            return status;
        }
        const uint32_t shift = 8 * (pointer & 0x3);
        if (((dword >> shift) & 0xFF) == CapabilityId) {
            *Offset = pointer;
            return KEP_SUCCESS;
        }
        // The next pointer is the byte after the ID (it may start the next dword).
        if ((pointer & 0x3) == 3) {
            status = KepReadPciConfigDword(target, pointer / 4 + 1, &dword);
            if (status != KEP_SUCCESS) {
                return status;
            }
            pointer = dword & 0xFF;
        } else {
            pointer = (dword >> (shift + 8)) & 0xFF;
        }
    }
    return KEP_STATUS_CAPABILITY_NOT_FOUND;
}

bool KepFindPciCapability(KEP_DEVICE_LOCATION Location, uint8_t CapabilityId, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return false;
    }
    uint32_t dwords[KEP_PCI_HEADER_DWORDS] = {};
    if (KepReadPciConfigSpace(Addressable(Location), dwords, KEP_PCI_HEADER_DWORDS) != KEP_SUCCESS) {
        return false;
    }
    uint8_t image[KEP_PCI_HEADER_BYTES];
    for (uint32_t i = 0; i < KEP_PCI_HEADER_DWORDS; i++) {
        KepPutLe32(image + 4 * i, dwords[i]);
    }
    return _KepFindPciCapabilityInImage(image, sizeof(image), CapabilityId, Offset);
}

bool KepHasPciXCapability(KEP_DEVICE_LOCATION Location)
{
    uint32_t offset = 0;
    return KepFindPciCapability(Location, KEP_PCI_CAPABILITY_PCI_X, &offset);
}

KEP_STATUS KepCheckPciExpressCapability(KEP_DEVICE_LOCATION Location)
{
    uint32_t offset = 0;
    return _KepFindPciCapabilityThroughReads(Location, KEP_PCI_CAPABILITY_PCI_EXPRESS, &offset);
}

KEP_STATUS _KepFindExtendedCapabilityInImage(const uint8_t *Image, uint16_t CapabilityId, uint32_t *Offset)
{
    if (Image == nullptr || Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t offset = 0x100;
    for (uint32_t hop = 0; hop < kMaxExtendedCapabilityHops && offset + 4 <= 4096; hop++) {
        const uint32_t header = KepGetLe32(Image + offset);
        if ((header & 0xFFFF) == CapabilityId) {
            *Offset = offset;
            return KEP_SUCCESS;
        }
        const uint32_t next = (header >> 20) & 0xFFC;
        if (next <= offset) {
            break;
        }
        offset = next;
    }
    return KEP_STATUS_CAPABILITY_NOT_FOUND;
}

KEP_STATUS _KepGetEnumeratedLocations(KEP_DEVICE_LOCATION **Locations, uint32_t *Count)
{
    *Locations = nullptr;
    *Count = 0;
    uint32_t count = 0;
    KEP_STATUS status = KepScanPciBus(nullptr, &count);
    if (status != KEP_STATUS_NOT_ENOUGH_SPACE) {
        return status;
    }
    if (count == 0) {
        return KEP_SUCCESS;
    }
    auto *array = static_cast<KEP_DEVICE_LOCATION *>(KEP_ALLOCATE(count * sizeof(KEP_DEVICE_LOCATION)));
    if (array == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    uint32_t filled = count;
    status = KepScanPciBus(array, &filled);
    *Locations = array;
    *Count = filled < count ? filled : count;
    return status;
}

KEP_STATUS KepGetPciMaxFunction(KEP_DEVICE_LOCATION Location, uint32_t *MaxFunction)
{
    if (MaxFunction == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_DEVICE_LOCATION *locations = nullptr;
    uint32_t count = 0;
    KEP_STATUS status = _KepGetEnumeratedLocations(&locations, &count);
    if (locations == nullptr && status != KEP_SUCCESS) {
        return status;
    }
    *MaxFunction = 0;
    for (uint32_t i = 0; i < count; i++) {
        const KEP_DEVICE_LOCATION &entry = locations[i];
        if (entry.Bus == Location.Bus && entry.Segment == Location.Segment &&
            KepLocationDevice(&entry) == KepLocationDevice(&Location) &&
            KepLocationFunction(&entry) > *MaxFunction) {
            *MaxFunction = KepLocationFunction(&entry);
        }
    }
    KEP_FREE(locations);
    return status;
}
