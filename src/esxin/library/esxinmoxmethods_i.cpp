// Thin wrappers of the Mox driver's methods: one method record each, filled
// and read back at the driver's byte offsets.
//
// A wrapper returns the payload's result field, preset to the value a failed
// call must give. Where that preset would read as success (a copy's
// destination, a PCI status of 0), a failed invocation is reported as such.
#include <cstring>

#include "esxinmoxdriver_i.h"
#include "kepbytes.h"

namespace {

void PutLocation(KEP_MOX_METHOD &Record, uint32_t Offset, const KEP_DEVICE_LOCATION &Location)
{
    uint8_t *b = Record.Bytes;
    b[Offset] = Location.Bus;
    b[Offset + 1] = Location.DeviceFunction;
    b[Offset + 2] = Location.Reserved0;
    b[Offset + 3] = Location.Segment;
    KepPutLe32(b + Offset + 4, Location.KindTag);
    KepPutLe32(b + Offset + 8, Location.AccessRoute);
    KepPutLe16(b + Offset + 12, Location.NativeFlag);
    b[Offset + 14] = Location.VirtualFunction;
    b[Offset + 15] = Location.Reserved1;
}

KEP_DEVICE_LOCATION GetLocation(const KEP_MOX_METHOD &Record, uint32_t Offset)
{
    const uint8_t *b = Record.Bytes;
    KEP_DEVICE_LOCATION location = {};
    location.Bus = b[Offset];
    location.DeviceFunction = b[Offset + 1];
    location.Reserved0 = b[Offset + 2];
    location.Segment = b[Offset + 3];
    location.KindTag = KepGetLe32(b + Offset + 4);
    location.AccessRoute = KepGetLe32(b + Offset + 8);
    location.NativeFlag = KepGetLe16(b + Offset + 12);
    location.VirtualFunction = b[Offset + 14];
    location.Reserved1 = b[Offset + 15];
    return location;
}

// Kernel copies: the destination the driver hands back, 0 when the call failed.
uint64_t CopyMethod(uint64_t Method, uint64_t Word16, uint64_t Word24, uint64_t Length, bool FillIs32)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, Method, 24);
    if (FillIs32) {
        KepPutLe32(record.Bytes + 16, static_cast<uint32_t>(Word16));
    } else {
        KepPutLe64(record.Bytes + 16, Word16);
    }
    KepPutLe64(record.Bytes + 24, Word24);
    KepPutLe64(record.Bytes + 32, Length);
    if (_KepInvokeMoxMethod(KEP_MOX_CALLBACK_MEMORY, &record) != KEP_SUCCESS) {
        return 0;
    }
    return KepGetLe64(record.Bytes + 24);
}

// PCI methods carrying a status at 16 and a location at 24.
void PciMethod(KEP_MOX_METHOD &Record, uint64_t Method, uint32_t Size, const KEP_DEVICE_LOCATION &Location)
{
    _KepMoxMethodInit(&Record, Method, Size);
    PutLocation(Record, 24, Location);
}

KEP_STATUS InvokePci(KEP_MOX_METHOD &Record)
{
    KEP_STATUS status = _KepInvokeMoxMethod(KEP_MOX_CALLBACK_PCI, &Record);
    return status != KEP_SUCCESS ? status : KepGetLe32(Record.Bytes + 16);
}

} // namespace

// ---- Callback 16 ---------------------------------------------------------------

KEP_STATUS _KepMoxMapAddress(uint64_t PhysicalAddress, uint32_t Length, uint64_t *Mapped, uint32_t *ActualLength)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 25, 40);
    KepPutLe32(record.Bytes + 16, 1);
    KepPutLe64(record.Bytes + 32, PhysicalAddress);
    KepPutLe32(record.Bytes + 40, Length);
    // The method answers through the record, zeroed when the call fails.
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_MEMORY, &record);
    if (Mapped != nullptr) {
        *Mapped = KepGetLe64(record.Bytes + 24);
    }
    if (ActualLength != nullptr) {
        *ActualLength = KepGetLe32(record.Bytes + 40);
    }
    return KepGetLe32(record.Bytes + 16);
}

KEP_STATUS _KepMoxUnmapAddress(uint64_t Mapped, uint64_t PhysicalAddress, uint32_t Length)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 26, 40);
    KepPutLe32(record.Bytes + 16, 1);
    KepPutLe64(record.Bytes + 24, Mapped);
    KepPutLe64(record.Bytes + 32, PhysicalAddress);
    KepPutLe32(record.Bytes + 40, Length);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_MEMORY, &record);
    return KepGetLe32(record.Bytes + 16);
}

void _KepMoxDelayMicroseconds(uint32_t Microseconds)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 36, 4);
    KepPutLe32(record.Bytes + 16, Microseconds);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_MEMORY, &record);
}

uint64_t _KepMoxGetPhysicalAddress(uint64_t Address)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 37, 24);
    KepPutLe64(record.Bytes + 24, Address);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_MEMORY, &record);
    return KepGetLe64(record.Bytes + 16);
}

uint64_t _KepMoxAllocateNonPaged(uint32_t Size, uint32_t Alignment, uint64_t *PhysicalAddress)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 38, 32);
    KepPutLe32(record.Bytes + 24, Size);
    KepPutLe32(record.Bytes + 28, Alignment);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_MEMORY, &record);
    if (PhysicalAddress != nullptr) {
        *PhysicalAddress = KepGetLe64(record.Bytes + 32);
    }
    return KepGetLe64(record.Bytes + 16);
}

void _KepMoxFreeNonPaged(uint64_t Address)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 39, 16);
    KepPutLe64(record.Bytes + 16, Address);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_MEMORY, &record);
}

uint64_t _KepMoxKernelMemset(uint64_t Destination, uint32_t Value, uint64_t Length)
{
    return CopyMethod(48, Value, Destination, Length, true);
}

uint64_t _KepMoxKernelToUserCopy(void *Destination, uint64_t Source, uint64_t Length)
{
    return CopyMethod(49, Source, reinterpret_cast<uintptr_t>(Destination), Length, false);
}

uint64_t _KepMoxKernelToKernelCopy(uint64_t Destination, uint64_t Source, uint64_t Length)
{
    return CopyMethod(50, Source, Destination, Length, false);
}

uint64_t _KepMoxUserToKernelCopy(uint64_t Destination, const void *Source, uint64_t Length)
{
    return CopyMethod(51, reinterpret_cast<uintptr_t>(Source), Destination, Length, false);
}

// ---- Callback 17 ---------------------------------------------------------------

uint16_t _KepMoxGetDeviceCount(void)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 1, 2);
    if (_KepInvokeMoxMethod(KEP_MOX_CALLBACK_PCI, &record) != KEP_SUCCESS) {
        return 0;
    }
    return KepGetLe16(record.Bytes + 16);
}

KEP_STATUS _KepMoxReadDeviceLocations(KEP_DEVICE_LOCATION *Locations, uint16_t *Count)
{
    if (Locations == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 2, 4088);
    uint16_t request = *Count < 255 ? *Count : 255;
    KepPutLe16(record.Bytes + 20, request);
    KEP_STATUS status = InvokePci(record);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t returned = KepGetLe16(record.Bytes + 20);
    uint16_t stored = returned < *Count ? returned : *Count;
    stored = stored < 255 ? stored : 255;
    for (uint16_t i = 0; i < stored; i++) {
        Locations[i] = GetLocation(record, 24 + 16u * i);
    }
    *Count = stored;
    return KEP_SUCCESS;
}

KEP_STATUS _KepMoxReadPciDevice(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords, uint32_t DwordCount)
{
    if (Location == nullptr || Dwords == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_MOX_METHOD record;
    PciMethod(record, 3, 288, *Location);
    KepPutLe32(record.Bytes + 40, DwordCount);
    KEP_STATUS status = InvokePci(record);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The driver hands back the whole 256-byte space; only the dwords asked
    // for are copied, so a caller's smaller buffer is never overrun.
    for (uint32_t i = 0; i < DwordCount && i < 64; i++) {
        Dwords[i] = KepGetLe32(record.Bytes + 44 + 4 * i);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepMoxReadPciConfigDword(const KEP_DEVICE_LOCATION *Location, uint32_t Index, uint32_t *Value)
{
    if (Location == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_MOX_METHOD record;
    PciMethod(record, 4, 32, *Location);
    KepPutLe32(record.Bytes + 40, Index);
    KEP_STATUS status = InvokePci(record);
    *Value = status == KEP_SUCCESS ? KepGetLe32(record.Bytes + 44) : 0xFFFFFFFFu;
    return status;
}

KEP_STATUS _KepMoxWritePciConfigDword(const KEP_DEVICE_LOCATION *Location, uint32_t Index, uint32_t Value)
{
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_MOX_METHOD record;
    PciMethod(record, 5, 32, *Location);
    KepPutLe32(record.Bytes + 40, Index);
    KepPutLe32(record.Bytes + 44, Value);
    return InvokePci(record);
}

KEP_STATUS _KepMoxWritePciConfigMasked(const KEP_DEVICE_LOCATION *Location, uint32_t Index, uint8_t Mask,
                                       uint32_t Value)
{
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_MOX_METHOD record;
    PciMethod(record, 6, 40, *Location);
    KepPutLe32(record.Bytes + 40, Index);
    record.Bytes[44] = Mask;
    KepPutLe32(record.Bytes + 48, Value);
    return InvokePci(record);
}

// ---- Callback 19 ---------------------------------------------------------------

bool _KepMoxDriverIsDeviceInUse(const KEP_DEVICE_LOCATION *Location)
{
    if (Location == nullptr) {
        return false;
    }
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 1, 24);
    PutLocation(record, 16, *Location);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_DEVICE, &record);
    return record.Bytes[32] != 0;
}

bool _KepMoxMarkDevice(const KEP_DEVICE_LOCATION *Location, uint8_t InUse)
{
    if (Location == nullptr) {
        return false;
    }
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 2, 24);
    PutLocation(record, 16, *Location);
    record.Bytes[33] = InUse;
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_DEVICE, &record);
    return record.Bytes[32] != 0;
}

KEP_STATUS _KepMoxRequestMemoryRegions(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE_RESOURCE *Regions,
                                       uint64_t *DevicePointer)
{
    if (Location == nullptr || Regions == nullptr || DevicePointer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 3, 104);
    KepPutLe32(record.Bytes + 16, 1);
    PutLocation(record, 24, *Location);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_DEVICE, &record);
    for (uint32_t i = 0; i < KEP_DEVICE_MAX_RESOURCES; i++) {
        Regions[i].Type = KepGetLe32(record.Bytes + 40 + 12 * i);
        Regions[i].Address = KepGetLe64(record.Bytes + 44 + 12 * i);
    }
    *DevicePointer = KepGetLe64(record.Bytes + 112);
    return KepGetLe32(record.Bytes + 16);
}

KEP_STATUS _KepMoxReleaseMemoryRegions(const KEP_DEVICE_LOCATION *Location, uint64_t DevicePointer)
{
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 4, 104);
    KepPutLe32(record.Bytes + 16, KEP_STATUS_CONNECTION_FAILED);
    PutLocation(record, 24, *Location);
    KepPutLe64(record.Bytes + 112, DevicePointer);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_DEVICE, &record);
    return KepGetLe32(record.Bytes + 16);
}

uint64_t _KepMoxDriverAllocateDeviceMemory(uint64_t DevicePointer, uint32_t Size, uint32_t Alignment,
                                           uint64_t *PhysicalAddress)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 10, 40);
    KepPutLe64(record.Bytes + 16, DevicePointer);
    KepPutLe32(record.Bytes + 32, Size);
    KepPutLe32(record.Bytes + 36, Alignment);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_DEVICE, &record);
    if (PhysicalAddress != nullptr) {
        *PhysicalAddress = KepGetLe64(record.Bytes + 40);
    }
    return KepGetLe64(record.Bytes + 24);
}

void _KepMoxDriverFreeDeviceMemory(uint64_t DevicePointer, uint64_t Address, uint64_t PhysicalAddress,
                                   uint32_t Size)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 11, 32);
    KepPutLe64(record.Bytes + 16, DevicePointer);
    KepPutLe64(record.Bytes + 24, Address);
    KepPutLe64(record.Bytes + 32, PhysicalAddress);
    KepPutLe32(record.Bytes + 40, Size);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_DEVICE, &record);
}

// Width 1, 2 or 4 selects methods 13-15.
uint32_t _KepMoxReadRegister(uint64_t DevicePointer, uint64_t Address, uint32_t Width)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, Width == 1 ? 13 : (Width == 2 ? 14 : 15), 24);
    KepPutLe64(record.Bytes + 24, Address);
    KepPutLe64(record.Bytes + 32, DevicePointer);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_DEVICE, &record);
    uint32_t value = KepGetLe32(record.Bytes + 16);
    return Width == 1 ? (value & 0xFF) : (Width == 2 ? (value & 0xFFFF) : value);
}

// Width 1, 2 or 4 selects methods 19-21.
uint8_t _KepMoxWriteRegister(uint64_t DevicePointer, uint64_t Address, uint32_t Value, uint32_t Width)
{
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, Width == 1 ? 19 : (Width == 2 ? 20 : 21), 32);
    KepPutLe64(record.Bytes + 24, Address);
    if (Width == 1) {
        record.Bytes[32] = static_cast<uint8_t>(Value);
    } else if (Width == 2) {
        KepPutLe16(record.Bytes + 32, static_cast<uint16_t>(Value));
    } else {
        KepPutLe32(record.Bytes + 32, Value);
    }
    KepPutLe64(record.Bytes + 40, DevicePointer);
    (void)_KepInvokeMoxMethod(KEP_MOX_CALLBACK_DEVICE, &record);
    return record.Bytes[16];
}
