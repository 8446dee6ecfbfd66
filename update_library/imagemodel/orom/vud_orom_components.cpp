// The option-ROM component records of a device: versions read from the
// components in flash, the components found on the device or in an
// option-ROM image, the components of the new image, and the list rebuilt
// from a configuration entry's component versions.
#include <cstring>

#include "kepflash.h"
#include "vud_log.h"
#include "vud_orom.h"
#include "wyxflash.h"
#include "wyxorom.h"

namespace {

// Offsets from a component's start.
constexpr uint32_t kPxeVersionPointer = 0x1E;
constexpr uint32_t kPcirRevision = 0x12;

// Types that are never recorded as components.
bool IsNeverRecorded(uint32_t Type)
{
    return Type == WYX_IMAGE_TYPE_ISCSI_SETUP ||
           (Type >= WYX_IMAGE_TYPE_40G_INTERFACE && Type <= WYX_IMAGE_TYPE_SHARED_1G);
}

uint32_t StoredType(uint32_t Type) { return Type == WYX_IMAGE_TYPE_CLP_LOADER ? WYX_IMAGE_TYPE_SETUP : Type; }

VUD_OROM_COMPONENT *FindComponent(VUD_DEVICE *Device, uint32_t Type)
{
    VUD_LIST_NODE *node = VudListFindItem(&Device->Orom.Components, nullptr, &Type, _VudCompareOromComponentType);
    return node == nullptr ? nullptr : static_cast<VUD_OROM_COMPONENT *>(VudListGetItemData(node));
}

uint32_t AppendComponent(VUD_DEVICE *Device, const VUD_OROM_COMPONENT &Component)
{
    uint32_t status = VudListAddItemData(&Device->Orom.Components, &Component, sizeof(Component));
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("VudListAddItemData", status);
        return VUD_INVENTORY_ERROR;
    }
    return VUD_SUCCESS;
}

void SplitRevision(uint16_t Revision, uint8_t *Version)
{
    Version[0] = static_cast<uint8_t>(Revision >> 12);
    Version[1] = static_cast<uint8_t>((Revision >> 8) & 0xF);
    Version[2] = static_cast<uint8_t>(Revision & 0xFF);
    Version[3] = 0;
}

// The version slot a recorded type takes its device version from: SMCLP
// and the CLP loader share the loader's slot, or SMCLP's own when the
// loader's is empty.
const uint8_t *DeviceVersionOf(uint32_t Type, const WYX_COMBO_VERSIONS *Versions)
{
    static const uint8_t kNone[4] = {};
    if (Versions == nullptr) {
        return kNone;
    }
    if (Type == WYX_IMAGE_TYPE_SETUP || Type == WYX_IMAGE_TYPE_CLP_LOADER) {
        uint32_t loader = WyxGetVersionIndexForImageType(WYX_IMAGE_TYPE_CLP_LOADER);
        if (WyxIsComponentVersionSet(Versions, loader)) {
            return Versions->Slot[loader];
        }
        Type = WYX_IMAGE_TYPE_SETUP;
    }
    uint32_t slot = WyxGetVersionIndexForImageType(Type);
    return slot < WYX_COMBO_VERSION_SLOTS ? Versions->Slot[slot] : kNone;
}

}  // namespace

uint32_t _VudCompareOromComponentType(const void *Type, const void *Component)
{
    if (Type == nullptr || Component == nullptr) {
        return 1;
    }
    return static_cast<const VUD_OROM_COMPONENT *>(Component)->Type == *static_cast<const uint32_t *>(Type) ? 0 : 1;
}

uint32_t _VudGetOromVersionsFromDevice(VUD_DEVICE *Device, WYX_COMBO_VERSIONS *Versions, uint32_t Type,
                                       uint32_t ComponentOffset)
{
    if (Device == nullptr || Versions == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Type == WYX_IMAGE_TYPE_INVALID || Type == WYX_IMAGE_TYPE_NVM || Type == WYX_IMAGE_TYPE_SIGNED_NVM_HEAD ||
        Type > WYX_IMAGE_TYPE_FCODE) {
        return VUD_INVENTORY_ERROR;
    }
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    if (adapter == nullptr) {
        VUD_LOG_CALL_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint8_t version[4] = {};
    if (Type == WYX_IMAGE_TYPE_PXE) {
        uint32_t start = 0;
        if (WyxGetOpRomStart(adapter, &start) != KEP_SUCCESS) {
            return VUD_SUCCESS;
        }
        uint16_t pointer = 0;
        uint8_t bytes[3] = {};
        if (KepReadFlash16(adapter, ComponentOffset + kPxeVersionPointer, &pointer) != KEP_SUCCESS ||
            KepReadFlash8(adapter, ComponentOffset + pointer, &bytes[0]) != KEP_SUCCESS ||
            KepReadFlash8(adapter, ComponentOffset + pointer + 1, &bytes[1]) != KEP_SUCCESS ||
            KepReadFlash8(adapter, ComponentOffset + pointer + 2, &bytes[2]) != KEP_SUCCESS) {
            return VUD_INVENTORY_ERROR;
        }
        SplitRevision(static_cast<uint16_t>(bytes[0] * 4096u + bytes[1] * 256u + bytes[2]), version);
    } else {
        uint16_t pcir = 0;
        uint16_t revision = 0;
        if (KepReadFlash16(adapter, ComponentOffset + WYX_OROM_HEADER_PCIR_OFFSET, &pcir) != KEP_SUCCESS ||
            KepReadFlash16(adapter, ComponentOffset + pcir + kPcirRevision, &revision) != KEP_SUCCESS) {
            return VUD_INVENTORY_ERROR;
        }
        if (Type == WYX_IMAGE_TYPE_UEFI32 || Type == WYX_IMAGE_TYPE_UEFIX64 || Type == WYX_IMAGE_TYPE_UEFIAARCH64) {
            SplitRevision(revision, version);
            // The build is the low byte read as two decimal digits.
            version[2] = static_cast<uint8_t>(((revision >> 4) & 0xF) * 10 + (revision & 0xF));
        } else if (Type == WYX_IMAGE_TYPE_FCODE) {
            version[1] = static_cast<uint8_t>(revision & 0xFF);
            version[2] = static_cast<uint8_t>(revision >> 8);
        } else {
            SplitRevision(revision, version);
        }
    }
    uint32_t slot = WyxGetVersionIndexForImageType(Type);
    if (slot < WYX_COMBO_VERSION_SLOTS) {
        std::memcpy(Versions->Slot[slot], version, sizeof(version));
    }
    return VUD_SUCCESS;
}

uint32_t _VudInventoryOromComponentOnDevice(VUD_DEVICE *Device, uint32_t Type, const WYX_COMBO_VERSIONS *Versions)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (IsNeverRecorded(Type)) {
        return VUD_SUCCESS;
    }
    const uint8_t *version = DeviceVersionOf(Type, Versions);
    uint32_t type = StoredType(Type);
    VUD_OROM_COMPONENT *existing = FindComponent(Device, type);
    if (existing != nullptr) {
        existing->Flags |= VUD_OROM_COMPONENT_ON_DEVICE;
        std::memcpy(existing->DeviceVersion, version, sizeof(existing->DeviceVersion));
        existing->ChecksumState = VUD_OROM_CHECKSUM_UNTESTED;
        return VUD_SUCCESS;
    }
    VUD_OROM_COMPONENT component = {};
    component.Type = type;
    std::memcpy(component.DeviceVersion, version, sizeof(component.DeviceVersion));
    component.Flags = VUD_OROM_COMPONENT_ON_DEVICE;
    return AppendComponent(Device, component);
}

uint32_t _VudInventoryOromImage(VUD_DEVICE *Device, uint32_t Which, VUD_IMAGE_HANDLE *Image, uint32_t Type,
                                const uint8_t *Version)
{
    if (Device == nullptr || Image == nullptr || Version == nullptr ||
        (Which != VUD_OROM_VERSION_DEVICE && Which != VUD_OROM_VERSION_PENDING)) {
        return VUD_INVALID_PARAMETER;
    }
    bool valid = false;
    KEP_STATUS kepStatus = WyxValidateChecksumForOprom(Image->Data, Image->DataSize, Type, &valid);
    if (kepStatus != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("WyxValidateChecksumForOprom", kepStatus);
        return VUD_INVENTORY_ERROR;
    }
    uint32_t type = StoredType(Type);
    VUD_OROM_COMPONENT fresh = {};
    fresh.Type = type;
    VUD_OROM_COMPONENT *component = FindComponent(Device, type);
    if (component == nullptr) {
        component = &fresh;
    }
    component->Flags |= VUD_OROM_COMPONENT_ON_DEVICE;
    if (Which == VUD_OROM_VERSION_DEVICE) {
        std::memcpy(component->DeviceVersion, Version, sizeof(component->DeviceVersion));
        component->ChecksumState = valid ? VUD_OROM_CHECKSUM_VALID : VUD_OROM_CHECKSUM_INVALID;
    } else {
        std::memcpy(component->PendingVersion, Version, sizeof(component->PendingVersion));
    }
    return component == &fresh ? AppendComponent(Device, fresh) : VUD_SUCCESS;
}

uint32_t _VudReadOromVersions(VUD_DEVICE *Device, uint32_t Which, uint8_t *Buffer, uint32_t Size)
{
    if (Device == nullptr || Buffer == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // A handle over the caller's buffer, which stays the caller's.
    VUD_IMAGE_HANDLE image = {};
    image.Kind = VUD_IMAGE_OROM;
    image.Data = Buffer;
    image.DataSize = Size;
    WYX_COMBO_VERSIONS versions = {};
    KEP_STATUS kepStatus = WyxGetVersionsFromOprom(Buffer, Size, &versions);
    if (kepStatus != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("WyxGetVersionsFromOprom", kepStatus);
        return VUD_OUT_OF_MEMORY;
    }
    for (uint32_t type = 0; type < WYX_IMAGE_TYPE_COUNT; type++) {
        uint32_t slot = WyxGetVersionIndexForImageType(type);
        if (IsNeverRecorded(type) || slot >= WYX_COMBO_VERSION_SLOTS || !WyxIsComponentVersionSet(&versions, slot)) {
            continue;
        }
        uint32_t status = _VudInventoryOromImage(Device, Which, &image, type, versions.Slot[slot]);
        if (status != VUD_SUCCESS) {
            KEP_LOG_FAILURE_TEXT(__FILE__, __func__, "_VudInventoryOromType error (OROM type)", type, VudDebugPrint);
            KEP_LOG_FAILURE_TEXT(__FILE__, __func__, "_VudInventoryOromType error (error code)", status,
                                 VudDebugPrint);
            return status;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudSetOromVersions(VUD_DEVICE *Device, const WYX_COMBO_VERSIONS *Versions)
{
    if (Device == nullptr || Versions == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (uint32_t type = 0; type < WYX_IMAGE_TYPE_COUNT; type++) {
        uint32_t slot = WyxGetVersionIndexForImageType(type);
        if (IsNeverRecorded(type) || slot >= WYX_COMBO_VERSION_SLOTS || !WyxIsComponentVersionSet(Versions, slot)) {
            continue;
        }
        uint32_t stored = StoredType(type);
        VUD_OROM_COMPONENT *component = FindComponent(Device, stored);
        if (component != nullptr) {
            component->Flags |= VUD_OROM_COMPONENT_IN_IMAGE;
            std::memcpy(component->ImageVersion, Versions->Slot[slot], sizeof(component->ImageVersion));
            continue;
        }
        VUD_OROM_COMPONENT fresh = {};
        fresh.Type = stored;
        fresh.Flags = VUD_OROM_COMPONENT_IN_IMAGE;
        std::memcpy(fresh.ImageVersion, Versions->Slot[slot], sizeof(fresh.ImageVersion));
        uint32_t status = AppendComponent(Device, fresh);
        if (status != VUD_SUCCESS) {
            return status;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudRebuildOromComponents(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    (void)VudListFree(&Device->Orom.Components);  // emptying a list cannot fail
    VudListInitialize(&Device->Orom.Components);
    static const struct {
        uint32_t Type;
        uint32_t Field;
    } kOrder[] = {
        {WYX_IMAGE_TYPE_PXE, VUD_CONFIG_OROM_PXE},         {WYX_IMAGE_TYPE_SETUP, VUD_CONFIG_OROM_SMCLP},
        {WYX_IMAGE_TYPE_ISCSI, VUD_CONFIG_OROM_ISCSI},     {WYX_IMAGE_TYPE_FCOE, VUD_CONFIG_OROM_FCOE},
        {WYX_IMAGE_TYPE_UEFIX64, VUD_CONFIG_OROM_EFI},     {WYX_IMAGE_TYPE_UEFIAARCH64, VUD_CONFIG_OROM_EFI_AARCH64},
        {WYX_IMAGE_TYPE_OCD, VUD_CONFIG_OROM_OCD},         {WYX_IMAGE_TYPE_UEFI_FCOE, VUD_CONFIG_OROM_EFI_FCOE},
        {WYX_IMAGE_TYPE_FCODE, VUD_CONFIG_OROM_FCODE},
    };
    static const uint8_t kNotConfigured[4] = {};
    if (Device->Orom.ImagePath[0] == '\0') {
        return VUD_SUCCESS;
    }
    for (const auto &row : kOrder) {
        const uint8_t *version = Entry->OromVersions[row.Field];
        if (std::memcmp(version, kNotConfigured, sizeof(kNotConfigured)) == 0) {
            continue;
        }
        VUD_OROM_COMPONENT component = {};
        component.Type = row.Type;
        std::memcpy(component.ImageVersion, version, sizeof(component.ImageVersion));
        component.Flags = VUD_OROM_COMPONENT_IN_IMAGE;
        uint32_t status = VudListAddItemData(&Device->Orom.Components, &component, sizeof(component));
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("VudListAddItemData", status);
            return status;
        }
        Device->Orom.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
    }
    return VUD_SUCCESS;
}
