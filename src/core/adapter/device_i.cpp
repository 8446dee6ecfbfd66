// Device records: building a KEP_DEVICE from configuration space (identity
// and the BAR walk), conversions between records and images, and the small
// record helpers.
#include <cstring>

#include "device_i.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepmodule.h"
#include "kepos_debug.h"
#include "keposspec.h"
#include "kepvendorid.h"


namespace {
constexpr uint32_t kHeaderDwords = 16;

void AddResource(KEP_DEVICE *Device, uint32_t Type, uint64_t Address)
{
    if (Device->ResourceCount < KEP_DEVICE_MAX_RESOURCES) {
        Device->Resources[Device->ResourceCount].Type = Type;
        Device->Resources[Device->ResourceCount].Address = Address;
        Device->ResourceCount++;
    }
}

// The six base address registers (dwords 4-9) in order.
void WalkBars(const uint32_t *Dwords, KEP_DEVICE *Device)
{
    for (uint32_t bar = 0; bar < 6; bar++) {
        uint32_t value = Dwords[4 + bar];
        if (value == 0 && bar != 0) {
            continue;
        }
        if ((value & 0x1) != 0) {
            AddResource(Device, KEP_RESOURCE_TYPE_IO, value & ~0xFu);
        } else if ((value & 0x6) == 0x4) {
            if (bar == 5) {
                break;
            }
            uint64_t address = (value & ~0xFull) | (static_cast<uint64_t>(Dwords[4 + bar + 1]) << 32);
            AddResource(Device, KEP_RESOURCE_TYPE_MEMORY, address);
            bar++;
        } else {
            AddResource(Device, KEP_RESOURCE_TYPE_MEMORY, value & ~0xFu);
        }
    }
}

// Puts the device-ID override into a record, if one is registered.
void ApplyOverride(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    uint16_t deviceId = 0;
    if (_KepGetDeviceIdOverride(Location, &deviceId) == KEP_SUCCESS) {
        Device->DeviceId = deviceId;
        if (Device->VendorId != KEP_OVERRIDE_KEPT_VENDOR_ID) {
            Device->VendorId = KEP_VENDOR_ID;
        }
    }
}
} // namespace

void KepPciDeviceFromDwords(const uint32_t *Dwords, uint32_t DwordCount, PCI_DEVICE *Image)
{
    uint8_t bytes[sizeof(PCI_DEVICE)] = {};
    for (uint32_t i = 0; i < DwordCount && i < sizeof(PCI_DEVICE) / 4; i++) {
        KepPutLe32(bytes + 4 * i, Dwords[i]);
    }
    PCI_DEVICE &p = *Image;
    p.VendorId = KepGetLe16(bytes + 0x00);
    p.DeviceId = KepGetLe16(bytes + 0x02);
    p.Command = KepGetLe16(bytes + 0x04);
    p.Status = KepGetLe16(bytes + 0x06);
    p.RevisionId = bytes[0x08];
    p.ProgIf = bytes[0x09];
    p.SubClass = bytes[0x0A];
    p.BaseClass = bytes[0x0B];
    p.CacheLineSize = bytes[0x0C];
    p.LatencyTimer = bytes[0x0D];
    p.HeaderType = bytes[0x0E];
    p.Bist = bytes[0x0F];
    for (uint32_t i = 0; i < 6; i++) {
        p.BaseAddresses[i] = KepGetLe32(bytes + 0x10 + 4 * i);
    }
    p.CardbusCis = KepGetLe32(bytes + 0x28);
    p.SubsystemVendorId = KepGetLe16(bytes + 0x2C);
    p.SubsystemId = KepGetLe16(bytes + 0x2E);
    p.ExpansionRom = KepGetLe32(bytes + 0x30);
    p.CapabilitiesPointer = bytes[0x34];
    std::memcpy(p.Reserved, bytes + 0x35, sizeof(p.Reserved));
    p.InterruptLine = bytes[0x3C];
    p.InterruptPin = bytes[0x3D];
    p.MinGrant = bytes[0x3E];
    p.MaxLatency = bytes[0x3F];
    std::memcpy(p.DeviceSpecific, bytes + 0x40, sizeof(p.DeviceSpecific));
}

KEP_STATUS _KepReadDeviceRecordFromConfigSpace(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    if (Location == nullptr || Device == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Room for a whole space: the Mox driver hands back all 64 dwords.
    uint32_t dwords[KEP_PCI_CONFIG_DWORDS] = {};
    KEP_STATUS status = _KepFillPciConfigSpec(Location, dwords, kHeaderDwords);
    if (status != KEP_SUCCESS) {
        return status;
    }
    PCI_DEVICE image;
    KepPciDeviceFromDwords(dwords, kHeaderDwords, &image);
    std::memset(Device, 0, sizeof(*Device));
    Device->KindTag = KEP_DEVICE_TAG;
    Device->VendorId = image.VendorId;
    Device->DeviceId = image.DeviceId;
    Device->SubsystemId = image.SubsystemId;
    Device->SubsystemVendorId = image.SubsystemVendorId;
    Device->RevisionId = image.RevisionId;
    Device->ClassCode = image.BaseClass;
    Device->SubClass = image.SubClass;
    Device->InterruptLine = image.InterruptLine;
    std::memcpy(&Device->Location, Location, sizeof(*Location));
    Device->FromConfigSpace = 1;
    Device->ResourceCount = 0;
    WalkBars(dwords, Device);
    return KEP_SUCCESS;
}

KEP_STATUS KepGetDeviceInformation(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device)
{
    if (Device == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Virtual functions are described by the family module their location
    // names (modules 0 and 3; any other number gives 1).
    KEP_STATUS status = Location.VirtualFunction != 0
                            ? _KepGetVfDeviceInformationOfModule(Location.NativeFlag, &Location, Device)
                            : _KepOsSpecGetDeviceInformation(&Location, Device);
    ApplyOverride(&Location, Device);
    return status;
}

KEP_STATUS _KepOsSpecGetDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    return _KepReadDeviceRecordFromConfigSpace(Location, Device);
}

KEP_STATUS _KepOsSpecGetPciDeviceFromKepDevice(const KEP_DEVICE *Device, PCI_DEVICE *Image)
{
    uint32_t dwords[KEP_PCI_CONFIG_DWORDS] = {};
    // The record is packed: its location is copied out before use.
    KEP_DEVICE_LOCATION location;
    std::memcpy(&location, &Device->Location, sizeof(location));
    KEP_STATUS status = _KepFillPciConfigSpec(&location, dwords, kHeaderDwords);
    if (status == KEP_SUCCESS) {
        // Only the 64-byte header is filled; the rest of the image stays.
        PCI_DEVICE header;
        KepPciDeviceFromDwords(dwords, kHeaderDwords, &header);
        std::memcpy(Image, &header, 64);
    }
    return status;
}

KEP_STATUS KepGetPciDeviceFromKepDevice(const KEP_DEVICE *Device, PCI_DEVICE *Image)
{
    if (Device == nullptr || Image == nullptr || !KepIsKepDevice(Device)) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepOsSpecGetPciDeviceFromKepDevice(Device, Image);
}

bool KepIsKepDevice(const void *Record)
{
    if (Record == nullptr) {
        return false;
    }
    uint32_t tag = 0;
    std::memcpy(&tag, Record, sizeof(tag));
    return tag == KEP_DEVICE_TAG;
}

bool KepIsKepDeviceLocation(const KEP_DEVICE_LOCATION *Location)
{
    return Location != nullptr && Location->KindTag == KEP_DEVICE_TAG;
}

KEP_STATUS KepGetLocationFromKepDevice(const KEP_DEVICE *Device, KEP_DEVICE_LOCATION *Location)
{
    if (Device == nullptr || Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!KepIsKepDevice(Device)) {
        return KEP_STATUS_DEVICE_NOT_FOUND;
    }
    std::memcpy(Location, &Device->Location, sizeof(*Location));
    return KEP_SUCCESS;
}

KEP_STATUS KepGetVendorInformationFromKepDevice(const KEP_DEVICE *Device, KEP_VENDOR_INFORMATION *Information)
{
    if (Device == nullptr || Information == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Information->VendorId = Device->VendorId;
    Information->DeviceId = Device->DeviceId;
    Information->SubsystemVendorId = Device->SubsystemVendorId;
    Information->SubsystemId = Device->SubsystemId;
    Information->RevisionId = Device->RevisionId;
    return KEP_SUCCESS;
}

KEP_STATUS KepApplyVendorInformationToPciDevice(PCI_DEVICE *Image, const KEP_VENDOR_INFORMATION *Information)
{
    if (Image == nullptr || Information == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Information->VendorId != 0xFFFF) {
        Image->VendorId = Information->VendorId;
    }
    if (Information->DeviceId != 0xFFFF) {
        Image->DeviceId = Information->DeviceId;
    }
    if (Information->SubsystemVendorId != 0xFFFF) {
        Image->SubsystemVendorId = Information->SubsystemVendorId;
    }
    if (Information->SubsystemId != 0xFFFF) {
        Image->SubsystemId = Information->SubsystemId;
    }
    if (Information->RevisionId != 0xFF) {
        Image->RevisionId = Information->RevisionId;
    }
    return KEP_SUCCESS;
}

uint64_t KepGetDeviceBarAddress(const KEP_DEVICE *Device, uint32_t Index, uint32_t Type)
{
    if (!KepIsKepDevice(Device)) {
        return 0;
    }
    uint32_t seen = 0;
    for (uint32_t i = 0; i < Device->ResourceCount && i < KEP_DEVICE_MAX_RESOURCES; i++) {
        if (Device->Resources[i].Type == Type) {
            if (seen == Index) {
                return Device->Resources[i].Address;
            }
            seen++;
        }
    }
    return 0;
}

void KepGetDeviceIoPortAddress(void *, const KEP_DEVICE *Device, uint16_t *IoPort)
{
    if (IoPort != nullptr) {
        *IoPort = static_cast<uint16_t>(KepGetDeviceBarAddress(Device, 0, KEP_RESOURCE_TYPE_IO));
    }
}

KEP_STATUS KepEnablePciCommandRegister(const KEP_DEVICE_LOCATION *Location, bool EnableIo)
{
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    KEP_STATUS status = _KepOsSpecReadPciConfigDword(Location, 1, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t updated = value | 0x6u | (EnableIo ? 0x1u : 0u);
    if (updated != value) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN | 0x200u, "Updating PCI command register to %04X.\n", updated & 0xFFFFu);
        // Best effort: in driverless mode the base driver has enabled it.
        (void)_KepOsSpecWritePciConfigDword(Location, 1, updated);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepIsFirstBar64Bit(const KEP_DEVICE_LOCATION *Location, uint8_t *Is64Bit)
{
    if (Location == nullptr || Is64Bit == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    KEP_STATUS status = _KepOsSpecReadPciConfigDword(Location, 4, &value);
    if (status == KEP_SUCCESS) {
        *Is64Bit = static_cast<uint8_t>((value >> 2) & 1u);
    }
    return status;
}

bool KepIsListedDeviceId(const void *Record)
{
    if (Record == nullptr) {
        return false;
    }
    uint8_t bytes[4];
    std::memcpy(bytes, Record, sizeof(bytes));
    uint16_t deviceId = KepGetLe16(bytes + 2);
    return deviceId == 0x1014 || deviceId == 0x1078 || deviceId == 0x1209 || deviceId == 0x2459 ||
           deviceId == 0x245D;
}

bool KepIsSameDeviceLocation(const KEP_DEVICE_LOCATION *First, const KEP_DEVICE_LOCATION *Second)
{
    return First != nullptr && Second != nullptr && std::memcmp(First, Second, 8) == 0;
}
