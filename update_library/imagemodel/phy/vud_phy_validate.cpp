// PHY records from the configuration's PHY sections, the PHY image-file
// helpers they need, and the configuration check of the PHY sections.
#include "vud_phy_validate.h"

#include <cstdio>
#include <cstring>

#include "device_i.h"
#include "kepbytes.h"
#include "kepos_memory.h"
#include "kepphynvm.h"
#include "vud_config_match.h"
#include "vud_config_reject.h"
#include "vud_device.h"
#include "vud_device_facts.h"
#include "vud_device_image.h"
#include "vud_file.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_phy_identity.h"
#include "vud_string.h"

namespace {

constexpr uint32_t kPhyNvmEeprom = 1;  // KepGetPhyNvmType answers
constexpr uint32_t kPhyNvmFlash = 2;
constexpr uint32_t kImageKindPhyEeprom = 1;
constexpr uint32_t kImageKindPhyFlash = 3;
constexpr uint32_t kImageKindNone = 0;
constexpr uint32_t kFamilyIdWord = 0x1A;
constexpr uint32_t kAnyPhy = 0xFFFFFFFFu;
// The identifier cannot be read (callers treat it as "any PHY").


// Marvell image headers: the next header's offset and the version bytes.
constexpr uint32_t kMrvlNextHeader = 12;
constexpr uint32_t kMrvlVersion = 288;
constexpr uint32_t kMrvlVersionBytes = 4;

void CopyPath(char *Target, const char *Source)
{
    std::snprintf(Target, VUD_PATH_SIZE, "%s", Source);
}

// The size of an image file of the kind; 23 when it cannot be read or is too
// small to be a PHY image.
uint32_t PhyImageSize(VUD_DEVICE *Device, const char *Path, uint32_t Kind, uint32_t *Size)
{
    *Size = 0;
    uint32_t status = _VudReadImageFromFile(Device, Path, Kind, nullptr, Size);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadImageFromFile", status);
        return VUD_FLASH_BAD_IMAGE;
    }
    return *Size <= VUD_PHY_IMAGE_MIN_SIZE ? VUD_FLASH_BAD_IMAGE : VUD_SUCCESS;
}

bool SectionMatches(const VUD_CONFIG_PHY *Section, uint16_t FamilyId, uint32_t Identifier, bool AnyIdentifier)
{
    return Section->Family == FamilyId && (AnyIdentifier || Section->Id == Identifier || Section->Id == kAnyPhy);
}

// The name of the function's device for messages.
struct BrandingName {
    explicit BrandingName(VUD_FUNCTION *Function)
    {
        _VudDeviceBrandingName(Function->Device, Function, Text, sizeof(Text));
    }
    char Text[1024];
};

}  // namespace

uint32_t _VudGetPhyType(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->AdapterNode == nullptr) {
        return VUD_PHY_TYPE_UNKNOWN;
    }
    KEP_DEVICE information{};
    if (KepGetDeviceInformation(Function->AdapterNode->DeviceLocation, &information) != KEP_SUCCESS) {
        return VUD_PHY_TYPE_UNKNOWN;
    }
    switch (information.DeviceId) {
    case 0x15AD:
    case 0x15C8:
    case 0x1586:
    case 0x1589:
    case 0x37D2:
        return VUD_PHY_TYPE_FAMILY;
    case 0x15AC:
    case 0x15CE:
    case 0x37D3:
        return VUD_PHY_TYPE_DOTTED3;
    default:
        break;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetFunctionAdapterHandle(Function);
    if (handle == nullptr) {
        return VUD_PHY_TYPE_UNKNOWN;
    }
    switch (KepGetPhyType(handle)) {
    case 1:
        return VUD_PHY_TYPE_HEX4;
    case 2:
        return VUD_PHY_TYPE_FAMILY;
    case 3:
        return VUD_PHY_TYPE_MARVELL;
    default:
        return VUD_PHY_TYPE_UNKNOWN;
    }
}

uint32_t _VudCreatePhyImage(VUD_FUNCTION *Function, VUD_IMAGE_HANDLE *Image, bool Utility)
{
    if (Function == nullptr || Function->Phy == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetFunctionAdapterHandle(Function);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    const char *path = Utility ? Function->Phy->UtilityImagePath : Function->Phy->ImagePath;
    uint32_t kind = Utility ? VUD_IMAGE_KIND_PHY_UTILITY : VUD_IMAGE_KIND_PHY_NVM;
    uint32_t size = 0;
    uint32_t status = PhyImageSize(Function->Device, path, kind, &size);
    if (status != VUD_SUCCESS) {
        return status;
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (buffer == nullptr) {
        VUD_LOG_CALL_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    if ((status = _VudReadImageFromFile(Function->Device, path, kind, buffer, &size)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadImageFromFile", status);
        KEP_FREE(buffer);
        return VUD_FLASH_BAD_IMAGE;
    }
    uint32_t nvm = KepGetPhyNvmType(handle);
    uint32_t imageKind = nvm == kPhyNvmEeprom ? kImageKindPhyEeprom
                         : nvm == kPhyNvmFlash ? kImageKindPhyFlash
                                               : kImageKindNone;
    if ((status = _VudInitializeImageHandle(Function->Device, imageKind, buffer, size, Image)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudInitializeImageHandle", status);
        _VudFreeImageHandle(Image);  // the handle took the buffer over
    }
    return status;
}

uint32_t _VudMrvlReadImageVersion(const VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    if (Image == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Image->Data == nullptr || Image->DataSize < kMrvlVersion) {
        return VUD_IMAGE_SIZE_MISMATCH;
    }
    const uint8_t *data = Image->Data;
    uint64_t size = Image->DataSize;
    uint64_t header = 0;
    for (;;) {
        if (header + kMrvlNextHeader + 4 > size) {
            return VUD_INDEX_OUT_OF_RANGE;
        }
        uint32_t next = KepGetLe32(data + header + kMrvlNextHeader);
        if (next == 0) {
            break;
        }
        // Offsets only move forward, so the walk ends.
        if (next <= header + kMrvlNextHeader) {
            return VUD_POINTER_NOT_SET;
        }
        if (next >= size) {
            return VUD_INDEX_OUT_OF_RANGE;
        }
        header = next;
    }
    if (header + kMrvlVersion + kMrvlVersionBytes > size) {
        return VUD_INDEX_OUT_OF_RANGE;
    }
    for (uint32_t i = 0; i < kMrvlVersionBytes; i++) {
        Version[i] = data[header + kMrvlVersion + i];
    }
    return VUD_SUCCESS;
}

uint32_t _VudMrvlUpdatePhyNvmVersionFromImage(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->Phy == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudGetPhyType(Function) != VUD_PHY_TYPE_MARVELL) {
        return VUD_NO_OPERATION_TABLE;
    }
    VUD_IMAGE_HANDLE image{};
    uint32_t status = _VudCreatePhyImage(Function, &image, false);
    if (status == VUD_SUCCESS) {
        uint32_t version[kMrvlVersionBytes] = {};
        status = _VudMrvlReadImageVersion(&image, version);
        if (status == VUD_SUCCESS) {
            std::memcpy(Function->Phy->ImageVersion, version, sizeof(version));
            VudDebugPrint("PHY NVM version read from file: %d.%d.%d.%d\n", static_cast<int>(version[0]),
                          static_cast<int>(version[1]), static_cast<int>(version[2]), static_cast<int>(version[3]));
        }
    }
    _VudFreeImageHandle(&image);
    return status;
}

uint32_t _VudGetPhyFamilyIdFromNvmImage(VUD_FUNCTION *Function, uint16_t *FamilyId)
{
    if (Function == nullptr || Function->Device == nullptr || FamilyId == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_DEVICE *device = Function->Device;
    if (device->Nvm.ImagePath[0] == '\0') {
        *FamilyId = VUD_PHY_FAMILY_NONE;
        return VUD_SUCCESS;
    }
    VUD_IMAGE_HANDLE image{};
    uint32_t status = _VudReadImageIntoHandle(device, device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, &image);
    if (status == VUD_SUCCESS && (status = _VudGetImageValue16(&image, kFamilyIdWord, FamilyId)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetImageValue16", status);
    }
    _VudFreeImageHandle(&image);
    return status;
}

uint32_t _VudFillPhyStructFromSections(VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry, uint32_t Flags,
                                       uint16_t FamilyId, uint32_t Identifier, bool AnyIdentifier)
{
    if (Function == nullptr || Function->Phy == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_PHY *phy = Function->Phy;
    bool keepDowngrade = (Flags & VUD_KEEP_IMAGE_DOWNGRADE) != 0;
    bool found = false;
    bool anyDowngrade = false;
    uint32_t result = VUD_SUCCESS;
    // A file that cannot be used ends the walk; the record is still
    // completed below before its status is returned.
    for (VUD_LIST_NODE *node = VudListGetHead(&Entry->PhyList);
         node != nullptr && result == VUD_SUCCESS; node = VudListGetNext(node)) {
        const auto *section = static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(node));
        if (section == nullptr || !SectionMatches(section, FamilyId, Identifier, AnyIdentifier)) {
            continue;
        }
        CopyPath(phy->ImagePath, section->ImagePath);
        std::memcpy(phy->ImageVersion, section->Version, sizeof(phy->ImageVersion));
        uint32_t size = 0;
        if (phy->ImagePath[0] != '\0') {
            found = true;
            if ((result = PhyImageSize(Function->Device, phy->ImagePath, VUD_IMAGE_KIND_PHY_NVM, &size)) !=
                VUD_SUCCESS) {
                break;
            }
            if (_VudIsVersionZero(phy->ImageVersion)) {
                uint32_t status = _VudMrvlUpdatePhyNvmVersionFromImage(Function);
                if (status == VUD_NO_OPERATION_TABLE) {
                    VudDebugPrint("VudMrvlUpdatePhyNvmVersionFromImage warning - feature not supported");
                } else if (status != VUD_SUCCESS) {
                    VUD_LOG_CALL_ERROR("_VudMrvlUpdatePhyNvmVersionFromImage", status);
                    return status;
                }
            }
        }
        if (!keepDowngrade) {
            phy->DowngradeAllowed = section->Downgrade;
        }
        anyDowngrade = anyDowngrade || section->Downgrade != 0;
        CopyPath(phy->UtilityImagePath, section->UtilityImagePath);
        if (phy->UtilityImagePath[0] != '\0') {
            result = PhyImageSize(Function->Device, phy->UtilityImagePath, VUD_IMAGE_KIND_PHY_UTILITY, &size);
        }
    }
    if (!found) {
        BrandingName name(Function);
        VudLogMessage(VUD_LOG_ERROR,
                      "Cannot find valid PHY NVM image in config file for device '%s' with PHY ID 0x%X and PHY "
                      "Family ID 0x%X.\n",
                      name.Text, Identifier, static_cast<unsigned>(FamilyId));
        return VUD_CONFIG_FILE_ERROR;
    }
    if (VudDetermineFileType(phy->ImagePath) == VUD_FILE_TYPE_FLB) {
        uint32_t size = 0;
        uint32_t status =
            _VudReadImageFromFlb(Function->Device, phy->ImagePath, VUD_IMAGE_KIND_PHY_NVM, FamilyId, nullptr, &size);
        if (status != VUD_SUCCESS) {
            BrandingName name(Function);
            VudLogMessage(VUD_LOG_ERROR, "FLB file does not have valid PHY NVM image for device '%s'.\n", name.Text);
            return status;
        }
    }
    phy->Skip = Entry->SkipPhy;
    if (!keepDowngrade) {
        phy->DowngradeAllowed = anyDowngrade ? 1 : Entry->PhyDowngrade;
    }
    return result;
}

uint32_t _VudUpdatePhyStruct(VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry, uint32_t Flags)
{
    if (Function == nullptr || Function->Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!_VudIsPhyNvmSupported(Function)) {
        return VUD_SUCCESS;
    }
    VUD_PHY *phy = Function->Phy;
    if (phy == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (VudListGetSize(&Entry->PhyList) == 0) {
        phy->Skip = Entry->SkipPhy;
        if ((Flags & VUD_KEEP_IMAGE_DOWNGRADE) == 0) {
            phy->DowngradeAllowed = Entry->PhyDowngrade;
        }
        return VUD_SUCCESS;
    }
    if (_VudGetFunctionAdapterHandle(Function) == nullptr) {
        VUD_LOG_CALL_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint16_t family = 0;
    uint32_t status = _VudGetPhyFamilyIdFromNvmImage(Function, &family);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetPhyFamilyIdFromNvmImage", status);
        return status;
    }
    uint32_t identifier = 0;
    status = _VudGetPhyIdentifier(Function, &identifier);
    if (status == VUD_PHY_NOT_AVAILABLE) {
        return VUD_SUCCESS;
    }
    bool anyIdentifier = status == VUD_PHY_IDENTIFIER_UNAVAILABLE;
    if (status != VUD_SUCCESS && !anyIdentifier) {
        VUD_LOG_CALL_ERROR("_VudGetPhyIdentifier", status);
        return status;
    }
    return _VudFillPhyStructFromSections(Function, Entry, Flags, family, identifier, anyIdentifier);
}

uint32_t _VudValidatePhynvmConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudIsDevlinkDevice(Device) || VudListGetSize(&Entry->PhyList) == 0) {
        return VUD_SUCCESS;
    }
    if (!_VudIsPhyNvmSupported(Device->DefaultFunction)) {
        char name[1024];
        _VudDeviceBrandingName(Device, nullptr, name, sizeof(name));
        VudLogMessage(VUD_LOG_ERROR, "No support for PHY NVM update for device '%s'.\n", name);
        return VUD_CONFIG_FILE_ERROR;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(&Entry->PhyList); node != nullptr; node = VudListGetNext(node)) {
        const auto *section = static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(node));
        if (section == nullptr) {
            continue;
        }
        if (!_VudIsImageFileReadable(section->ImagePath)) {
            return _VudRejectUnreadableImage("PHY NVM", section->ImagePath);
        }
        if (!_VudIsFileNameValid(section->ImagePath)) {
            return _VudRejectImageFileName("PHY", section->ImagePath);
        }
        if (section->UtilityImagePath[0] == '\0') {
            continue;
        }
        if (!_VudIsImageFileReadable(section->UtilityImagePath)) {
            return _VudRejectUnreadableImage("PHY Utility", section->UtilityImagePath);
        }
        if (!_VudIsFileNameValid(section->UtilityImagePath)) {
            return _VudRejectImageFileName("PHY Utility", section->UtilityImagePath);
        }
    }
    return VUD_SUCCESS;
}
