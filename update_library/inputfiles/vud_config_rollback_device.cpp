// The rollback configuration of a device: the facts the writer needs are
// read from the device record (identity, module outcomes, option-ROM
// components, PHY image names) and handed to the facts writer.
#include <cstring>

#include "kepbranding.h"
#include "kepos_memory.h"
#include "vud_config_rollback.h"
#include "vud_device_image.h"
#include "vud_device_list.h"
#include "vud_device_log.h"
#include "vud_file.h"
#include "vud_platform.h"
#include "vud_status.h"

namespace {

// Offsets inside an option-ROM component record of the device's list.
constexpr size_t kComponentTypeOffset = 0;
constexpr size_t kComponentFlagsOffset = 20;
constexpr size_t kComponentRecordSize = 28;
constexpr uint32_t kComponentOnDevice = 0x1;
// What callers pass as the size of the branding name.
constexpr uint32_t kBrandingSize = 1023;
static_assert(VUD_ROLLBACK_PHY_NAME_SIZE == VUD_PHY_NVM_NAME_SIZE, "a PHY image name fits its entry");

uint32_t ReadU32(const uint8_t *Record, size_t Offset)
{
    uint32_t value = 0;
    std::memcpy(&value, Record + Offset, sizeof(value));
    return value;
}

void GatherOromComponents(VUD_DEVICE *Device, VUD_ROLLBACK_FACTS *Facts)
{
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->Orom.Components); node != nullptr;
         node = VudListGetNext(node)) {
        auto *record = static_cast<const uint8_t *>(VudListGetItemData(node));
        if (record == nullptr) {
            continue;
        }
        if (Facts->OromComponentCount == VUD_ROLLBACK_MAX_OROM_COMPONENTS) {
            VUD_DEVICE_LOG_ERROR("option-ROM component count", VUD_ROLLBACK_MAX_OROM_COMPONENTS);
            return;
        }
        static_assert(kComponentFlagsOffset + sizeof(uint32_t) <= kComponentRecordSize, "within the record");
        VUD_ROLLBACK_OROM_COMPONENT &component = Facts->OromComponents[Facts->OromComponentCount++];
        component.Type = ReadU32(record, kComponentTypeOffset);
        component.Present = (ReadU32(record, kComponentFlagsOffset) & kComponentOnDevice) != 0 ? 1 : 0;
    }
}

// One PHY entry per selected function whose PHY record differs from the
// previous selected function's; a failed function lookup is the last entry.
void GatherPhys(VUD_DEVICE *Device, const char *ImageName, VUD_ROLLBACK_FACTS *Facts)
{
    if (VudListGetSize(&Device->PhyList) == 0) {
        return;
    }
    const VUD_PHY *previous = nullptr;
    bool first = true;
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr;
         node = VudListGetNext(node)) {
        VUD_FUNCTION *function = nullptr;
        uint32_t status = VudGetFunctionStruct(node, VUD_FLAG_SELECTED, &function);
        if (Facts->PhyCount == VUD_ROLLBACK_MAX_PHYS) {
            VUD_DEVICE_LOG_ERROR("PHY count", VUD_ROLLBACK_MAX_PHYS);
            return;
        }
        if (status != VUD_SUCCESS) {
            Facts->Phys[Facts->PhyCount++].Status = VUD_INVALID_PARAMETER;
            return;
        }
        if (function == nullptr) {
            continue;
        }
        bool differs = first || function->Phy != previous;
        first = false;
        previous = function->Phy;
        if (!differs || !_VudIsPhyNvmSupported(function) || !_VudIsPhyAccessSupported(Device)) {
            continue;
        }
        VUD_ROLLBACK_PHY &phy = Facts->Phys[Facts->PhyCount++];
        phy.Identifier = 0;
        phy.Status = _VudPreparePhyNvmFileName(function, ImageName, &phy.Identifier, phy.ImageName);
    }
}

}  // namespace

uint32_t _VudGetRollbackFacts(VUD_DEVICE *Device, const char *ImageName, VUD_ROLLBACK_FACTS *Facts)
{
    if (Device == nullptr || ImageName == nullptr || Facts == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::memset(Facts, 0, sizeof(*Facts));
    uint32_t size = kBrandingSize;
    Facts->BrandingStatus =
        KepGetDeviceBrandingString(_VudGetDeviceLocation(Device), Facts->BrandingName, &size);
    Facts->BrandingName[VUD_ROLLBACK_NAME_SIZE - 1] = '\0';
    Facts->ResetStatus = _VudGetRollbackRequiredReset(Device, &Facts->ResetFlags);
    KEP_VENDOR_INFORMATION pci = {};
    _VudGetPciVendorInformation(Device, &pci);
    Facts->VendorId = pci.VendorId;
    Facts->DeviceId = pci.DeviceId;
    Facts->SubVendorId = pci.SubsystemVendorId;
    Facts->SubDeviceId = pci.SubsystemId;
    Facts->NvmAction = Device->Nvm.Action;
    Facts->EepromAction = Device->Eeprom.Action;
    Facts->ImageETrackId = Device->Eeprom.Versions.ImageETrackId;
    Facts->DeviceETrackId = Device->Eeprom.Versions.DeviceETrackId;
    Facts->HasAdapterHandle = _VudGetDeviceAdapterHandle(Device) != nullptr ? 1 : 0;
    if (Device->DefaultFunction != nullptr) {
        std::memcpy(Facts->MacAddress, Device->DefaultFunction->LanMacAddress, sizeof(Facts->MacAddress));
    }
    if (Facts->HasAdapterHandle == 0) {
        // The writer stops at the missing handle before it needs the rest.
        return VUD_SUCCESS;
    }
    Facts->PhysicalEeprom = _VudIsPhysicalEepromSupported(Device) ? 1 : 0;
    Facts->OromSupported = Facts->PhysicalEeprom != 0 && _VudIsOromSupported(Device) ? 1 : 0;
    Facts->SinglePhy = _VudCheckNumberOfPhys(Device->DefaultFunction) == 1 ? 1 : 0;
    if (Facts->OromSupported != 0) {
        GatherOromComponents(Device, Facts);
    }
    GatherPhys(Device, ImageName, Facts);
    return VUD_SUCCESS;
}

uint32_t _VudCreateConfigFile(VUD_DEVICE *Device, FILE *File, const char *ImageName)
{
    if (Device == nullptr || File == nullptr || ImageName == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    auto *facts = static_cast<VUD_ROLLBACK_FACTS *>(KEP_ALLOCATE(sizeof(VUD_ROLLBACK_FACTS)));
    if (facts == nullptr) {
        VUD_DEVICE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    uint32_t status = _VudGetRollbackFacts(Device, ImageName, facts);
    if (status == VUD_SUCCESS) {
        status = _VudWriteRollbackConfig(facts, File, ImageName);
    }
    KEP_FREE(facts);
    return status;
}

namespace {

uint32_t SaveConfigFile(VUD_DEVICE *Device, const char *Name, bool BeforeUpdate)
{
    if (Device == nullptr || Name == nullptr || Name[0] == '\0') {
        return VUD_INVALID_PARAMETER;
    }
    auto *facts = static_cast<VUD_ROLLBACK_FACTS *>(KEP_ALLOCATE(sizeof(VUD_ROLLBACK_FACTS)));
    if (facts == nullptr) {
        VUD_DEVICE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    char mac[13] = {};
    if (Device->DefaultFunction != nullptr) {
        _VudFormatBackupDirectoryName(Device->DefaultFunction->LanMacAddress, mac, sizeof(mac));
    }
    uint32_t status = _VudGetRollbackFacts(Device, mac, facts);
    if (status == VUD_SUCCESS) {
        facts->BeforeUpdate = BeforeUpdate ? 1 : 0;
        status = _VudSaveRollbackConfigFile(facts, Name);
    }
    KEP_FREE(facts);
    return status;
}

}  // namespace

uint32_t _VudSaveConfigFile(VUD_DEVICE *Device, const char *Name) { return SaveConfigFile(Device, Name, false); }

uint32_t _VudSaveConfigFileBeforeUpdate(VUD_DEVICE *Device, const char *Name)
{
    return SaveConfigFile(Device, Name, true);
}
