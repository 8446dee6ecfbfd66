// Validation of a matched configuration entry.
#include "vud_config_validate.h"

#include <cstring>

#include "kepbytes.h"
#include "kepflash.h"
#include "kepos_file.h"
#include "vud_backup.h"
#include "vud_config_match.h"
#include "vud_config_reject.h"
#include "vud_device_facts.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_device_log.h"
#include "vud_eepmap_file.h"
#include "vud_family_device_rules.h"
#include "vud_file.h"
#include "vud_gfid.h"
#include "vud_image_identity.h"
#include "vud_netlist_validate.h"
#include "vud_optin.h"
#include "vud_orom_validate.h"
#include "vud_phy_validate.h"
#include "vud_reset.h"
#include "vud_string.h"

namespace {

constexpr uint32_t kRoVersionWord = 330;
constexpr uint32_t kValidateAllModules = 56;

// Whether the image file opens: the run's record of it is made here when no
// step read it before.
bool CanOpen(const char *Path)
{
    const VUD_IMAGE_FILE *file = nullptr;
    return _VudOpenImageFile(Path, &file) == VUD_SUCCESS;
}

// The rejections every image entry shares (vud_config_reject.h).
constexpr auto RejectNotAllowed = _VudRejectImageNotAllowed;
constexpr auto RejectFileName = _VudRejectImageFileName;
constexpr auto RejectUnreadable = _VudRejectUnreadableImage;

// Fills in the entry's ETrackId from the image, or compares them.
uint32_t TakeETrackId(uint32_t *EntryETrackId, uint32_t ImageETrackId, const char *ModuleName)
{
    if (*EntryETrackId == 0) {
        *EntryETrackId = ImageETrackId;
        return VUD_SUCCESS;
    }
    if (*EntryETrackId != ImageETrackId) {
        VudLogMessage(VUD_LOG_ERROR, "Config file ETrackId doesn't match %s image version [config: 0x%X, image: 0x%X].\n",
                      ModuleName, *EntryETrackId, ImageETrackId);
        return VUD_CONFIG_FILE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t CheckNvmImage(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry, VUD_IMAGE_HANDLE *Image)
{
    // An image made for another device is refused as such before any check
    // of its content, which would only find it different.
    uint32_t status = _VudCheckImageIdentity(Device, Image);
    if (status != VUD_SUCCESS) {
        return status;
    }
    status = _VudValidateImageForUpdate(Device, Image, kValidateAllModules);
    if (status != VUD_SUCCESS) {
        // A device that could not be read says so itself; only a verdict
        // on the image blames the image.
        if (status != VUD_DEVICE_ERROR) {
            VudLogMessage(VUD_LOG_ERROR, "Incorrect image %s.\n", Entry->NvmImagePath);
        }
        return status;
    }
    uint32_t etrackId = 0;
    status = _VudGetETrackIdFromBuffer(Device, Image, &etrackId);
    if (status == VUD_VALUE_FORMAT_ERROR) {
        VudLogMessage(VUD_LOG_ERROR, "Invalid EETrackID read from the NVM image.\n");
        return VUD_IMAGE_NOT_USABLE;
    }
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudGetETrackIdFromBuffer", status);
        return VUD_IMAGE_NOT_USABLE;
    }
    if (etrackId == 0) {
        VudLogMessage(VUD_LOG_ERROR, "Cannot determine ETrackId value.\n");
        return VUD_IMAGE_NOT_USABLE;
    }
    status = TakeETrackId(&Entry->ETrackId, etrackId, "NVM");
    if (status != VUD_SUCCESS || (Entry->CurrentGfid.Set == 0 && Entry->OriginalGfid.Set == 0)) {
        return status;
    }
    return _VudCompareGfid(Device, Entry, Image);
}

// A rollback run (-r) writes a flash backup back whole: a backup that does
// not hold exactly the device's flash (cut short, or taken of another
// adapter) is refused before anything is written. Only the flash backup of
// a Shadow RAM device has a size to hold to; the checks of the image
// itself follow as for any update.
uint32_t CheckBackupFitsFlash(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry)
{
    if (!VudIsFlagSet(VUD_RUN_ROLLBACK)) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr || !_VudChooseNvmBackup(handle).Flash) {
        return VUD_SUCCESS;
    }
    uint32_t flashSize = 0;
    KEP_STATUS kep = KepGetFlashSize(handle, &flashSize);
    if (kep != KEP_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("KepGetFlashSize", kep);
        return VUD_DEVICE_ERROR;
    }
    uint32_t imageSize = 0;
    uint32_t status = _VudReadImageFromFile(Device, Entry->NvmImagePath, VUD_IMAGE_KIND_NVM, nullptr, &imageSize);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (imageSize != flashSize) {
        VudDebugPrint("Backup image size 0x%X does not match the flash size 0x%X.\n", imageSize, flashSize);
        VudLogMessage(VUD_LOG_ERROR, "Incorrect image %s.\n", Entry->NvmImagePath);
        return VUD_FLASH_BAD_IMAGE;
    }
    return VUD_SUCCESS;
}

// Runs one named check; its failure is logged with its name.
#define VUD_RUN_CHECK(Name, Call)                      \
    do {                                               \
        uint32_t check_ = (Call);                      \
        if (check_ != VUD_SUCCESS) {                   \
            VUD_DEVICE_LOG_ERROR(Name, check_);        \
            return check_;                             \
        }                                              \
    } while (0)

uint32_t CheckNvmMapFile(const VUD_CONFIG_DEVICE *Entry)
{
    if (!_VudIsFileReadable(Entry->EepromMapPath)) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open NVM map file [%s].\n", Entry->EepromMapPath);
        return VUD_CONFIG_FILE_ERROR;
    }
    if (Entry->EepromMapPath[0] == '\0') {
        return VUD_SUCCESS;
    }
    VUD_LIST map;
    VudListInitialize(&map);
    uint32_t status = _VudReadNvmMapFile(Entry->EepromMapPath, &map);
    (void)VudListFree(&map);
    if (status != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "Error while reading file %s.\n", Entry->EepromMapPath);
    }
    return status;
}

}  // namespace

uint32_t _VudValidateConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry, uint32_t KeepFlags)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_RUN_CHECK("_VudValidateResetType", _VudValidateResetType(Device, Entry));
    bool recovery = (Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0;
    if (recovery) {
        VUD_RUN_CHECK("_VudValidateRecoveryNvmConfigDevice", _VudValidateRecoveryNvmConfigDevice(Device, Entry));
    } else {
        VUD_RUN_CHECK("_VudValidateNvmConfigDevice", _VudValidateNvmConfigDevice(Device, Entry));
    }
    VUD_RUN_CHECK("_VudReadNvmMapFile", CheckNvmMapFile(Entry));
    VUD_RUN_CHECK("_VudValidateOromConfigDevice", _VudValidateOromConfigDevice(Device, Entry, KeepFlags));
    VUD_RUN_CHECK("_VudValidateNetlistConfigDevice", _VudValidateNetlistConfigDevice(Device, Entry));
    if (recovery) {
        return VUD_SUCCESS;
    }
    if (!_VudIsFileReadable(Entry->EepSettingsPath)) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open User Settings file [%s].\n", Entry->EepSettingsPath);
        return VUD_CONFIG_FILE_ERROR;
    }
    VUD_RUN_CHECK("_VudValidateEepromConfigDevice", _VudValidateEepromConfigDevice(Device, Entry));
    VUD_RUN_CHECK("_VudValidatePhynvmConfigDevice", _VudValidatePhynvmConfigDevice(Device, Entry));
    VUD_RUN_CHECK("_VudValidateIdeepromConfigDevice", _VudValidateIdeepromConfigDevice(Device, Entry));
    VUD_RUN_CHECK("_VudValidateRoModuleDevice", _VudValidateRoModuleDevice(Device, Entry));
    VUD_RUN_CHECK("_VudValidateEepLayout", _VudValidateEepLayout(Device, Entry, KeepFlags));
    VUD_RUN_CHECK("_VudValidateDeviceFeatures", _VudValidateDeviceFeatures(Device, Entry));
    return VUD_SUCCESS;
}

uint32_t _VudValidateNvmConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Entry->NvmImagePath[0] == '\0' || (Entry->Mode & VUD_CONFIG_MODE_UPDATE) == 0) {
        return VUD_SUCCESS;
    }
    uint64_t securityMask = 0;
    uint32_t security = _VudCheckExtendedSecuritySupport(Device, &securityMask);
    if (security == VUD_NOT_SUPPORTED) {
        VUD_DEVICE_LOG_ERROR("_VudCheckExtendedSecuritySupport", security);
        return security;
    }
    if (!_VudIsNvmModuleSupported(Device)) {
        return RejectNotAllowed("NVM", Entry);
    }
    if (!_VudIsFileNameValid(Entry->NvmImagePath)) {
        return RejectFileName("NVM", Entry->NvmImagePath);
    }
    if (!CanOpen(Entry->NvmImagePath)) {
        return RejectUnreadable("NVM", Entry->NvmImagePath);
    }
    uint32_t fits = CheckBackupFitsFlash(Device, Entry);
    if (fits != VUD_SUCCESS) {
        return fits;
    }
    VUD_IMAGE_HANDLE image{};
    uint32_t status = _VudReadNvmImageFile(Device, Entry->NvmImagePath, &image);
    if (status == VUD_SUCCESS) {
        status = CheckNvmImage(Device, Entry, &image);
    } else if (status == VUD_FLASH_BAD_IMAGE) {
        // A file whose own format is broken (a package cut short) is named,
        // not silently dropped.
        VudLogMessage(VUD_LOG_ERROR, "Incorrect image %s.\n", Entry->NvmImagePath);
    }
    _VudFreeImageHandle(&image);
    return status;
}

uint32_t _VudValidateRecoveryNvmConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Entry->NvmImagePath[0] == '\0' || (Entry->Mode & VUD_CONFIG_MODE_RECOVERY) == 0) {
        return VUD_SUCCESS;
    }
    if (!_VudIsNvmModuleSupported(Device)) {
        return RejectNotAllowed("NVM", Entry);
    }
    if (!CanOpen(Entry->NvmImagePath)) {
        return RejectUnreadable("NVM", Entry->NvmImagePath);
    }
    VUD_IMAGE_HANDLE image{};
    uint32_t status = _VudReadNvmImageFile(Device, Entry->NvmImagePath, &image);
    if (status == VUD_SUCCESS) {
        std::snprintf(Device->Nvm.ImagePath, sizeof(Device->Nvm.ImagePath), "%s", Entry->NvmImagePath);
        uint32_t etrackId = 0;
        if (_VudGetDeviceAdapterHandle(Device) == nullptr) {
            VUD_DEVICE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
            status = VUD_DEVICE_ERROR;
        } else if ((status = _VudGetETrackIdFromBuffer(Device, &image, &etrackId)) == VUD_SUCCESS) {
            if (etrackId == 0) {
                VudLogMessage(VUD_LOG_ERROR, "Cannot determine ETrackId value.\n");
                status = VUD_VALUE_FORMAT_ERROR;
            } else {
                status = TakeETrackId(&Entry->ETrackId, etrackId, "NVM");
            }
        }
    }
    _VudFreeImageHandle(&image);
    return status;
}

uint32_t _VudValidateEepromConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Entry->EepImagePath[0] == '\0') {
        return VUD_SUCCESS;
    }
    if (!_VudIsFileNameValid(Entry->EepImagePath)) {
        return RejectFileName("EEPROM", Entry->EepImagePath);
    }
    if (_VudGetDeviceAdapterHandle(Device) == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    if (!_VudIsPhysicalEepromSupported(Device)) {
        return RejectNotAllowed("EEPROM", Entry);
    }
    if (!CanOpen(Entry->EepImagePath)) {
        return RejectUnreadable("EEPROM", Entry->EepImagePath);
    }
    VUD_IMAGE_HANDLE image{};
    uint32_t status = _VudReadImageIntoHandle(Device, Entry->EepImagePath, VUD_IMAGE_KIND_EEPROM, &image);
    uint32_t etrackId = 0;
    if (status == VUD_SUCCESS && (status = _VudGetETrackIdFromBuffer(Device, &image, &etrackId)) == VUD_SUCCESS) {
        if (etrackId == 0) {
            VudLogMessage(VUD_LOG_ERROR, "Cannot determine ETrackId value.\n");
            status = VUD_CONFIG_FILE_ERROR;
        } else {
            status = TakeETrackId(&Entry->ETrackId, etrackId, "EEPROM");
        }
    }
    _VudFreeImageHandle(&image);
    return status;
}

uint32_t _VudValidateIdeepromConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (VudListGetSize(&Entry->IdEepromList) == 0) {
        return VUD_SUCCESS;
    }
    if (!_VudIsIdeepromSupported(Device)) {
        char name[1024];
        _VudDeviceBrandingName(Device, nullptr, name, sizeof(name));
        VudLogMessage(VUD_LOG_ERROR, "ID EEPROM not supported for '%s'.\n", name);
        return VUD_CONFIG_FILE_ERROR;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(&Entry->IdEepromList); node != nullptr; node = VudListGetNext(node)) {
        const auto *section = static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(node));
        if (!_VudIsFileNameValid(section->ImagePath)) {
            return RejectFileName("ID EEPROM", section->ImagePath);
        }
        if (!CanOpen(section->ImagePath)) {
            return RejectUnreadable("ID EEPROM", section->ImagePath);
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudValidateRoModuleDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Entry->RoImagePath[0] == '\0') {
        return VUD_SUCCESS;
    }
    uint32_t status = VUD_SUCCESS;
    if (!_VudIsRoModuleSupported(Device)) {
        status = RejectNotAllowed("RO", Entry);
    } else if (!CanOpen(Entry->RoImagePath)) {
        status = RejectUnreadable("RO", Entry->RoImagePath);
    } else {
        std::snprintf(Device->Ro.ImagePath, sizeof(Device->Ro.ImagePath), "%s", Entry->RoImagePath);
        _VudFreeImageHandle(&Device->Ro.Image);
        status = _VudCreateRoImage(Device, &Device->Ro.Image);
        if (status == VUD_SUCCESS) {
            const VUD_IMAGE_HANDLE &image = Device->Ro.Image;
            uint32_t offset = kRoVersionWord * 2;
            if (image.Data == nullptr || image.DataSize < offset + 2) {
                status = VUD_INVALID_PARAMETER;
            } else {
                uint16_t word = KepGetLe16(image.Data + offset);
                if (Entry->RoVersion == 0) {
                    Entry->RoVersion = word;
                } else if (Entry->RoVersion != word) {
                    VudLogMessage(VUD_LOG_ERROR,
                                  "RO Module version from config file does not match version from image [config: "
                                  "0x%X, image: 0x%X].\n",
                                  Entry->RoVersion, word);
                    status = VUD_CONFIG_FILE_ERROR;
                }
            }
        }
    }
    if (status != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Unable to proccess NVM Image File: '%s'.\nPlease verify if 'NVM IMAGE: %s' configuration file "
                      "entry is valid.\n",
                      Entry->NvmImagePath, Entry->NvmImagePath);
    }
    return status;
}

bool _VudIsEepLayoutAllowed(uint64_t MacType, uint32_t Layout)
{
    constexpr uint32_t kLayoutBits = 32;
    const VUD_MAC_TYPE_RULES *rules = _VudFindMacTypeRules(MacType);
    return rules != nullptr && Layout < kLayoutBits && (rules->EepromLayouts & VUD_EEPROM_LAYOUT(Layout)) != 0;
}

uint32_t _VudValidateEepLayout(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry, uint32_t KeepFlags)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if ((KeepFlags & VUD_KEEP_EEP_LAYOUT) != 0 || Entry->EepromLayout == 0 ||
        _VudIsEepLayoutAllowed(_VudDeviceMacType(Device), Entry->EepromLayout)) {
        return VUD_SUCCESS;
    }
    VudLogMessage(VUD_LOG_ERROR, "Incorrect EEPLAYOUT for this type of NIC.\n");
    return VUD_CONFIG_FILE_ERROR;
}

uint32_t _VudValidateDeviceFeatures(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if ((Entry->Features & 0x3F) == 0 || _VudMacTypeHasFacts(_VudDeviceMacType(Device), VUD_MAC_FACT_DOUBLE_REBOOT)) {
        return VUD_SUCCESS;
    }
    char name[1024];
    _VudDeviceBrandingName(Device, nullptr, name, sizeof(name));
    VudLogMessage(VUD_LOG_ERROR, "'Double reboot' feature not allowed for the adapter '%s'.\n", name);
    return VUD_CONFIG_FILE_ERROR;
}
