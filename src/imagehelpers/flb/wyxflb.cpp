// FLB container: image types, header fields, the chain and device matching.
#include "wyxflb.h"
#include "kepvendorid.h"
#include "wyxflb_i.h"
#include "wyxstatus.h"

const char *const WyxComponentNames[WYX_IMAGE_TYPE_COUNT] = {
    "Invalid",
    "PXE",
    "Setup",
    "iSCSI",
    "iSCSI Setup",
    "FCoE",
    "UEFI32",
    "UEFIx64",
    "UEFIaarch64",
    "CIVD",
    "Combo Rules",
    "OCD",
    "NVM",
    "Clp-Loader",
    "40G Interface",
    "Shared 10G",
    "Shared 1G",
    "UEFI FCoE",
    "Signed NVM Head",
    "QOB Fcode",
    "PHY NVM",
    "Vpd data",
    "Compressed Preboot Master FLB image",
};

// The mask a header stores for each type 0 to 20.
static const uint32_t WyxImageTypeMasks[] = {
    0x0,      0x3,      0x40,     0x10,      0x10000,  0x20,     0x200,
    0x8,      0x400,    0x1000,   0x100,     0x2000,   0x4002,   0x8000,
    0x20000,  0x40000,  0x80000,  0x100000,  0x200001, 0x80,     0x400000,
};

typedef struct {
    uint32_t Mask;
    uint32_t SecondType;
    uint32_t Type;
} WYX_IMAGE_MASK_ROW;

// Mask to type, searched in this order.
static const WYX_IMAGE_MASK_ROW WyxImageMaskRows[] = {
    {0x100, 0, 10},
    {0x3, 0, 1},
    {0x40, 0, 2},
    {0x8000, 0, 13},
    {0x10000, 0, 4},
    {0x10, 0, 3},
    {0x20, 0, 5},
    {0x20000, 0, 14},
    {0x200, 0, 6},
    {0x8, 0, 7},
    {0x400, 0, 8},
    {0x2000, 0, 11},
    {0x0, 0, 0},
    {0x4000, 0, 12},
    {0x4001, 0, 12},
    {0x4002, 0, 12},
    {0x400000, 0, 20},
    {0x1000, 0, 9},
    {0x100000, 0, 17},
    {0x200000, 0, 18},
    {0x200001, 0, 18},
    {0x80, 0, 19},
    {0x800000, 0, 21},
    {0x1000000, 0, 22},
};

uint32_t WyxGetImageTypeMask(uint32_t Type)
{
    if (Type >= sizeof(WyxImageTypeMasks) / sizeof(WyxImageTypeMasks[0])) {
        return 0;
    }
    return WyxImageTypeMasks[Type];
}

uint32_t WyxGetImageTypeFromMask(uint32_t Mask, uint32_t SecondType)
{
    for (const WYX_IMAGE_MASK_ROW &row : WyxImageMaskRows) {
        if (row.Mask == Mask && row.SecondType == SecondType) {
            return row.Type;
        }
    }
    return WYX_IMAGE_TYPE_INVALID;
}

static const uint8_t *WyxBytes(const void *Buffer) { return (const uint8_t *)Buffer; }

uint32_t WyxGetImageKind(const void *Buffer)
{
    if (Buffer == nullptr) {
        return WYX_IMAGE_KIND_OTHER;
    }
    if (KepGetLe16(WyxBytes(Buffer)) == 0xAA55) {
        return WYX_IMAGE_KIND_OPTION_ROM;
    }
    if (KepGetLe32(WyxBytes(Buffer)) == WYX_FLB_MAGIC) {
        return WYX_IMAGE_KIND_FLB;
    }
    return WYX_IMAGE_KIND_OTHER;
}

bool WyxIsFlbComponent(const void *Buffer) { return WyxGetImageKind(Buffer) == WYX_IMAGE_KIND_FLB; }

static uint32_t WyxHeaderLength(const void *Header) { return KepGetLe32(WyxBytes(Header) + WYX_FLB_HEADER_LENGTH); }

uint32_t WyxGetFlbComponentSize(const void *Header)
{
    if (!WyxIsFlbComponent(Header)) {
        return 0;
    }
    return WyxHeaderLength(Header) + WyxGetFlbComponentDataLength(Header);
}

const uint8_t *WyxGetNextFlbComponent(const void *Header)
{
    return Header == nullptr ? nullptr : WyxBytes(Header) + WyxGetFlbComponentSize(Header);
}

const uint8_t *WyxGetFlbComponentData(const void *Header)
{
    return WyxIsFlbComponent(Header) ? WyxBytes(Header) + WyxHeaderLength(Header) : nullptr;
}

uint32_t WyxGetFlbComponentDataLength(const void *Header)
{
    return WyxIsFlbComponent(Header) ? KepGetLe32(WyxBytes(Header) + WYX_FLB_HEADER_DATA_LENGTH) : 0;
}

uint32_t WyxGetFlbHeaderImageType(const void *Header)
{
    const uint8_t *bytes = WyxBytes(Header);
    return WyxGetImageTypeFromMask(KepGetLe32(bytes + WYX_FLB_HEADER_TYPE_MASK),
                                   KepGetLe32(bytes + WYX_FLB_HEADER_SECOND_TYPE));
}

uint32_t WyxGetFlbComponentType(const void *Header)
{
    return WyxIsFlbComponent(Header) ? WyxGetFlbHeaderImageType(Header) : WYX_IMAGE_TYPE_INVALID;
}

static bool WyxIsFlbOfType(const void *Header, uint32_t Type)
{
    return WyxIsFlbComponent(Header) && WyxGetFlbHeaderImageType(Header) == Type;
}

bool WyxIsFlbComboRules(const void *Header) { return WyxIsFlbOfType(Header, WYX_IMAGE_TYPE_COMBO_RULES); }
bool WyxIsFlbNvm(const void *Header) { return WyxIsFlbOfType(Header, WYX_IMAGE_TYPE_NVM); }
bool WyxIsFlbSignedNvmHead(const void *Header) { return WyxIsFlbOfType(Header, WYX_IMAGE_TYPE_SIGNED_NVM_HEAD); }
bool WyxIsFlbPhyNvm(const void *Header) { return WyxIsFlbOfType(Header, WYX_IMAGE_TYPE_PHY_NVM); }
bool WyxIsFlbVpdData(const void *Header) { return WyxIsFlbOfType(Header, WYX_IMAGE_TYPE_VPD_DATA); }
bool WyxIsFlbCompressedMaster(const void *Header)
{
    return WyxIsFlbOfType(Header, WYX_IMAGE_TYPE_COMPRESSED_MASTER);
}
bool WyxIsFlbFcode(const void *Header) { return WyxIsFlbOfType(Header, WYX_IMAGE_TYPE_FCODE); }

bool WyxIsFlbPrebootComponent(const void *Header)
{
    if (!WyxIsFlbComponent(Header)) {
        return false;
    }
    uint32_t type = WyxGetFlbHeaderImageType(Header);
    return type != WYX_IMAGE_TYPE_CIVD && type != WYX_IMAGE_TYPE_COMBO_RULES && type != WYX_IMAGE_TYPE_NVM &&
           type != WYX_IMAGE_TYPE_SIGNED_NVM_HEAD;
}

uint8_t WyxGetFlbLoaderFlag(const void *Header)
{
    return WyxIsFlbComponent(Header) ? WyxBytes(Header)[WYX_FLB_HEADER_LOADER_FLAG] : 255;
}

void WyxGetFlbComponentVersion(const void *Header, uint8_t *Version)
{
    if (Version == nullptr || !WyxIsFlbComponent(Header)) {
        return;
    }
    for (uint32_t i = 0; i < 4; i++) {
        Version[i] = WyxBytes(Header)[WYX_FLB_HEADER_VERSION + i];
    }
}

void WyxGetFlbComponentName(const void *Header, char *Name)
{
    if (Name == nullptr || !WyxIsFlbComponent(Header)) {
        return;
    }
    for (uint32_t i = 0; i < WYX_FLB_NAME_SIZE; i++) {
        Name[i] = (char)WyxBytes(Header)[WYX_FLB_HEADER_NAME + i];
    }
}

WYX_FLB_POSITION _WyxFlbExamine(const uint8_t *Flb, uint32_t Length, uint32_t Offset, uint32_t *Size)
{
    if (Offset >= Length || Length - Offset < 4 || KepGetLe32(Flb + Offset) != WYX_FLB_MAGIC) {
        return WYX_FLB_AT_OTHER;
    }
    uint64_t left = Length - Offset;
    if (left < WYX_FLB_BASE_HEADER_LENGTH) {
        return WYX_FLB_AT_BROKEN;
    }
    uint64_t headerLength = KepGetLe32(Flb + Offset + WYX_FLB_HEADER_LENGTH);
    uint64_t dataLength = KepGetLe32(Flb + Offset + WYX_FLB_HEADER_DATA_LENGTH);
    if (headerLength < WYX_FLB_BASE_HEADER_LENGTH || headerLength + dataLength > left) {
        return WYX_FLB_AT_BROKEN;
    }
    *Size = (uint32_t)(headerLength + dataLength);
    return WYX_FLB_AT_COMPONENT;
}

bool WyxIsFlbChainValid(const void *Buffer, uint32_t Length)
{
    if (Buffer == nullptr || Length == 0) {
        return false;
    }
    uint32_t offset = 0;
    while (offset < Length) {
        uint32_t size = 0;
        if (_WyxFlbExamine(WyxBytes(Buffer), Length, offset, &size) != WYX_FLB_AT_COMPONENT) {
            return false;
        }
        offset += size;
    }
    return offset == Length;
}

bool _WyxFlbMatchDevice(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Header,
                        bool FirstEntryAnySubsystem)
{
    if (DeviceId == nullptr || !WyxIsFlbComponent(Header)) {
        return false;
    }
    uint32_t headerLength = WyxHeaderLength(Header);
    if (headerLength < WYX_FLB_HEADER_DEVICE_ENTRIES) {
        return false;
    }
    uint32_t count = (headerLength - WYX_FLB_HEADER_DEVICE_ENTRIES) / WYX_FLB_DEVICE_ENTRY_SIZE;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *entry = WyxBytes(Header) + WYX_FLB_HEADER_DEVICE_ENTRIES + i * WYX_FLB_DEVICE_ENTRY_SIZE;
        uint16_t vendor = KepGetLe16(entry);
        uint16_t device = KepGetLe16(entry + 2);
        bool anySubsystem = FirstEntryAnySubsystem && i == 0;
        uint16_t subsystemVendor = anySubsystem ? WYX_FLB_ANY_ID : KepGetLe16(entry + 4);
        uint16_t subsystemDevice = anySubsystem ? WYX_FLB_ANY_ID : KepGetLe16(entry + 6);
        uint16_t variant = KepGetLe16(entry + 8);
        if (device == 0) {
            return false;
        }
        bool match = device == DeviceId->DeviceId && (vendor == KEP_VENDOR_ID || vendor == WYX_FLB_ANY_ID) &&
                     (subsystemVendor == DeviceId->SubsystemVendorId || subsystemVendor == WYX_FLB_ANY_ID) &&
                     (subsystemDevice == DeviceId->SubsystemDeviceId || subsystemDevice == WYX_FLB_ANY_ID);
        if (match) {
            if (Variant == WYX_FLB_ANY_ID || variant == WYX_FLB_ANY_ID) {
                return true;
            }
            return Variant == variant;
        }
    }
    return false;
}

bool WyxIsFlbDeviceSupported(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Header)
{
    return _WyxFlbMatchDevice(DeviceId, Variant, Header, false);
}

bool WyxIsFlbComponentForDevice(const WYX_4PART_DEVICE_ID *DeviceId, const void *Header)
{
    return WyxIsFlbDeviceSupported(DeviceId, WYX_FLB_ANY_ID, Header);
}

bool WyxIsFlbComponentForDeviceVariant(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Header)
{
    return WyxIsFlbDeviceSupported(DeviceId, Variant, Header);
}

KEP_STATUS WyxValidateFlbHeaderChecksums(const void *Flb, uint32_t Length)
{
    if (Flb == nullptr || Length == 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t offset = 0;
    while (offset < Length) {
        uint32_t size = 0;
        if (_WyxFlbExamine(WyxBytes(Flb), Length, offset, &size) != WYX_FLB_AT_COMPONENT) {
            return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        const uint8_t *header = WyxBytes(Flb) + offset;
        uint8_t sum = 0;
        for (uint32_t i = 0; i < WyxHeaderLength(header); i++) {
            sum = (uint8_t)(sum + header[i]);
        }
        if (sum != 0) {
            return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        offset += size;
    }
    return KEP_SUCCESS;
}
