// FLB3 container walks of the update library: component fields, the
// component type table, the search by component index and the test of a
// component's supported-device entries.
#include <climits>

#include "kepbytes.h"
#include "vud_wyx.h"

// The type table: {type code, component index, carries a version, name}.
// "efix64" shares code 8 with "efi" and is reached only by its name.
const VUD_FLB3_COMPONENT_TYPE VudFlb3ComponentTypes[VUD_FLB3_TYPE_ROWS] = {
    {0, 0, false, ""},
    {1, 1, false, ""},
    {2, 2, false, ""},
    {3, 3, true, "pxe"},
    {4, 4, false, ""},
    {8, 5, true, "efi"},
    {8, 5, true, "efix64"},
    {16, 6, true, "iscsi"},
    {32, 7, true, "fcoe"},
    {64, 8, true, "clp"},
    {128, 9, true, "fcode"},
    {256, 10, true, "combo"},
    {512, 11, true, "efi32"},
    {1024, 12, true, "efi_aarch64"},
    {4096, 13, true, "civd"},
    {8192, 14, true, "ocd"},
    {16384, 15, false, ""},
    {16385, 16, false, ""},
    {16386, 17, false, ""},
    {32768, 18, true, "clploader"},
    {65536, 19, true, ""},
    {131072, 20, true, "40G"},
    {262144, 21, false, "10G"},
    {524288, 22, false, "1G"},
    {1048576, 23, true, "efcoe"},
    {2097152, 24, false, "signature"},
    {2097153, 25, false, ""},
    {4194304, 26, false, ""},
    {8388608, 27, true, ""},
};

static const VUD_FLB3_COMPONENT_TYPE kUnknownType = {0, 0, false, ""};

// True when Count bytes from Offset + Field lie inside the buffer.
static bool _VudFlb3FieldInside(const uint8_t *Buffer, uint32_t Length, uint32_t Offset, uint32_t Field,
                                uint32_t Count)
{
    uint64_t end = static_cast<uint64_t>(Offset) + Field + Count;
    return Buffer != nullptr && end <= Length;
}

static uint32_t _VudFlb3ReadU32(const uint8_t *Buffer, uint32_t Length, uint32_t Offset, uint32_t Field)
{
    return _VudFlb3FieldInside(Buffer, Length, Offset, Field, 4) ? KepGetLe32(Buffer + Offset + Field) : 0;
}

static uint16_t _VudFlb3ReadU16(const uint8_t *Buffer, uint32_t Length, uint32_t Offset, uint32_t Field)
{
    return _VudFlb3FieldInside(Buffer, Length, Offset, Field, 2) ? KepGetLe16(Buffer + Offset + Field) : 0;
}

uint32_t _VudValidateFlb3ImageSignature(const uint8_t *Buffer, uint32_t Length, uint32_t Offset)
{
    if (!_VudFlb3FieldInside(Buffer, Length, Offset, 0, 4)) {
        return VUD_INVALID_PARAMETER;
    }
    return KepGetLe32(Buffer + Offset) == VUD_FLB3_SIGNATURE ? VUD_SUCCESS : VUD_COMPONENT_NOT_FOUND;
}

uint32_t _VudGetFlb3ComponentHeaderSize(const uint8_t *Buffer, uint32_t Length, uint32_t Offset)
{
    return _VudFlb3ReadU32(Buffer, Length, Offset, VUD_FLB3_HEADER_SIZE_OFFSET);
}

uint32_t _VudGetFlb3ComponentDataSize(const uint8_t *Buffer, uint32_t Length, uint32_t Offset)
{
    return _VudFlb3ReadU32(Buffer, Length, Offset, VUD_FLB3_DATA_SIZE_OFFSET);
}

uint32_t _VudGetFlb3ComponentSize(const uint8_t *Buffer, uint32_t Length, uint32_t Offset)
{
    uint64_t size = static_cast<uint64_t>(_VudGetFlb3ComponentHeaderSize(Buffer, Length, Offset)) +
                    _VudGetFlb3ComponentDataSize(Buffer, Length, Offset);
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

void _VudNextFlb3Component(const uint8_t *Buffer, uint32_t Length, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return;
    }
    uint64_t next = static_cast<uint64_t>(*Offset) + _VudGetFlb3ComponentSize(Buffer, Length, *Offset);
    *Offset = next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
}

uint32_t _VudGetFlb3ComponentTypeCode(const uint8_t *Buffer, uint32_t Length, uint32_t Offset)
{
    return _VudFlb3ReadU32(Buffer, Length, Offset, VUD_FLB3_TYPE_CODE_OFFSET);
}

VUD_FLB3_VERSION _VudGetFlb3ComponentVersion(const uint8_t *Buffer, uint32_t Length, uint32_t Offset)
{
    VUD_FLB3_VERSION version = {};
    if (_VudFlb3FieldInside(Buffer, Length, Offset, VUD_FLB3_VERSION_OFFSET, 2)) {
        version.Major = Buffer[Offset + VUD_FLB3_VERSION_OFFSET];
        version.Minor = Buffer[Offset + VUD_FLB3_VERSION_OFFSET + 1];
    }
    version.Build = _VudFlb3ReadU16(Buffer, Length, Offset, VUD_FLB3_VERSION_OFFSET + 2);
    return version;
}

const VUD_FLB3_COMPONENT_TYPE *_VudGetFlb3ComponentTypeRow(uint32_t TypeCode)
{
    for (const VUD_FLB3_COMPONENT_TYPE &row : VudFlb3ComponentTypes) {
        if (row.TypeCode == TypeCode) {
            return &row;
        }
    }
    return &kUnknownType;
}

const VUD_FLB3_COMPONENT_TYPE *_VudGetFlb3ComponentType(const uint8_t *Buffer, uint32_t Length, uint32_t Offset)
{
    return _VudGetFlb3ComponentTypeRow(_VudGetFlb3ComponentTypeCode(Buffer, Length, Offset));
}

bool _VudIsFlb3ComponentInside(const uint8_t *Buffer, uint32_t Length, uint32_t Offset)
{
    uint32_t header = _VudGetFlb3ComponentHeaderSize(Buffer, Length, Offset);
    uint32_t data = _VudGetFlb3ComponentDataSize(Buffer, Length, Offset);
    // The header must at least hold the fields that locate the component.
    if (header < VUD_FLB3_DATA_SIZE_OFFSET + 4) {
        return false;
    }
    return _VudFlb3FieldInside(Buffer, Length, Offset, header, data);
}

uint32_t _VudIsFlb3ComponentOfType(const uint8_t *Buffer, uint32_t Length, uint32_t Offset, uint32_t Index)
{
    return _VudGetFlb3ComponentType(Buffer, Length, Offset)->Index == Index ? VUD_SUCCESS : VUD_COMPONENT_NOT_FOUND;
}

uint32_t _VudFindFlb3Component(const uint8_t *Buffer, uint32_t Length, uint32_t Index)
{
    uint32_t offset = 0;
    while (Buffer != nullptr && offset < Length) {
        if (_VudValidateFlb3ImageSignature(Buffer, Length, offset) == VUD_SUCCESS &&
            _VudIsFlb3ComponentOfType(Buffer, Length, offset, Index) == VUD_SUCCESS) {
            // A component that runs past the buffer is no component.
            return _VudIsFlb3ComponentInside(Buffer, Length, offset) ? offset : Length;
        }
        if (_VudGetFlb3ComponentSize(Buffer, Length, offset) == 0) {
            break;
        }
        _VudNextFlb3Component(Buffer, Length, &offset);
    }
    return Length;
}

uint32_t VudCheckFlb3ImageExistence(const uint8_t *Buffer, uint32_t Length, uint32_t Index)
{
    if (Buffer == nullptr || Length == 0) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudFindFlb3Component(Buffer, Length, Index) < Length ? VUD_SUCCESS : VUD_COMPONENT_NOT_FOUND;
}

static bool _VudFlb3IdMatches(uint16_t Entry, uint16_t Device)
{
    return Entry == Device || Entry == VUD_FLB3_ANY_ID;
}

uint32_t _VudValidateFlb3SupportedDevices(const uint8_t *Buffer, uint32_t Length, uint32_t Index, uint32_t Offset,
                                          const KEP_VENDOR_INFORMATION *DeviceId, uint16_t Revision,
                                          bool IgnoreRevision)
{
    if (Index == VUD_FLB3_INDEX_COMBO || Index == VUD_FLB3_INDEX_CIVD) {
        return VUD_SUCCESS;
    }
    uint32_t header = _VudGetFlb3ComponentHeaderSize(Buffer, Length, Offset);
    if (header < VUD_FLB3_MIN_HEADER_WITH_ENTRIES) {
        return VUD_SUCCESS;
    }
    if (DeviceId == nullptr) {
        return VUD_COMPONENT_NOT_FOUND;
    }
    // Entries past the end of the buffer are not read: they would read as
    // zero IDs and could match a device without IDs.
    uint32_t left = Offset < Length ? Length - Offset : 0;
    uint32_t end = header < left ? header : left;
    for (uint32_t entry = VUD_FLB3_DEVICE_ENTRIES_OFFSET; entry + VUD_FLB3_DEVICE_ENTRY_SIZE <= end;
         entry += VUD_FLB3_DEVICE_ENTRY_SIZE) {
        uint16_t vendor = _VudFlb3ReadU16(Buffer, Length, Offset, entry);
        uint16_t device = _VudFlb3ReadU16(Buffer, Length, Offset, entry + 2);
        uint16_t subvendor = _VudFlb3ReadU16(Buffer, Length, Offset, entry + 4);
        uint16_t subdevice = _VudFlb3ReadU16(Buffer, Length, Offset, entry + 6);
        uint16_t revision = _VudFlb3ReadU16(Buffer, Length, Offset, entry + 8);
        bool revisionMatches = IgnoreRevision || revision == Revision || revision == VUD_FLB3_ANY_ID ||
                               Revision == VUD_FLB3_ANY_ID;
        if (device == DeviceId->DeviceId && _VudFlb3IdMatches(vendor, DeviceId->VendorId) &&
            _VudFlb3IdMatches(subvendor, DeviceId->SubsystemVendorId) &&
            _VudFlb3IdMatches(subdevice, DeviceId->SubsystemId) && revisionMatches) {
            return VUD_SUCCESS;
        }
    }
    return VUD_COMPONENT_NOT_FOUND;
}
