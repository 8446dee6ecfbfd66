// Validation of the option-ROM part of a matched configuration entry.
#include "vud_orom_validate.h"

#include <cstring>
#include <string>

#include "kepos_memory.h"
#include "vud_config_reject.h"
#include "vud_device_image.h"
#include "vud_file.h"
#include "vud_log.h"
#include "vud_orom.h"
#include "vud_string.h"
#include "wyxcombo.h"

namespace {

constexpr uint16_t kMaxAllowedCombos = 15;

const uint8_t kTakeFromFlb[4] = {0xFF, 0xFF, 0xFF, 0xFF};
const uint8_t kNotConfigured[4] = {0, 0, 0, 0};

// major.build.patch of a CIVD.
#define VUD_CIVD_ARGS(Civd) \
    static_cast<int>((Civd) >> 24), static_cast<int>(((Civd) >> 8) & 0xFFFF), static_cast<int>((Civd) & 0xFF)

uint32_t CivdFromFlb(const VUD_FLB3_VERSION &Record)
{
    return static_cast<uint32_t>(Record.Major) << 24 | static_cast<uint32_t>(Record.Minor) << 8 |
           (static_cast<uint32_t>(Record.Build) & 0xFF);
}

bool IsFlbVersionSet(const VUD_FLB3_VERSION &Record)
{
    return Record.Major != 0 || Record.Minor != 0 || Record.Build != 0;
}

// SMCLP and the CLP loader share the entry's SMCLP version, and an FLB file
// offers a device one of the two: the version of the one the file does not
// hold is not asked for when the file holds the other.
bool IsSharedVersionInOtherComponent(VUD_CONFIG_DEVICE *Entry, uint32_t Type, const VUD_FLB3_VERSION *Versions)
{
    uint32_t other = 0;
    if (Type == WYX_IMAGE_TYPE_SETUP) {
        other = WYX_IMAGE_TYPE_CLP_LOADER;
    } else if (Type == WYX_IMAGE_TYPE_CLP_LOADER) {
        other = WYX_IMAGE_TYPE_SETUP;
    } else {
        return false;
    }
    uint8_t *version = nullptr;
    uint32_t index = 0;
    return _VudGetOromConfigVersion(Entry, other, &version, &index) == VUD_SUCCESS && IsFlbVersionSet(Versions[index]);
}

void IdentityOf(VUD_DEVICE *Device, KEP_VENDOR_INFORMATION *Identity)
{
    std::memset(Identity, 0, sizeof(*Identity));
    _VudGetPciVendorInformation(Device, Identity);
}

// " NAME" for each type of the list up to its first 0; a tab first.
std::string ComboLine(const WYX_IMAGE_TYPE_LIST &Combo, bool AsAllowed)
{
    std::string line = "\t";
    for (uint32_t i = 0; i < WYX_IMAGE_TYPE_LIST_SLOTS && Combo.Types[i] != 0; i++) {
        uint32_t type = Combo.Types[i];
        if (AsAllowed && (type == WYX_IMAGE_TYPE_ISCSI_SETUP || type == WYX_IMAGE_TYPE_40G_INTERFACE)) {
            continue;
        }
        if (AsAllowed && type == WYX_IMAGE_TYPE_CLP_LOADER) {
            type = WYX_IMAGE_TYPE_SETUP;
        }
        line += " ";
        line += _VudGetImageTypeName(type);
    }
    return line + "\n";
}

// Steps 6 to 8 over the FLB file's versions: the combination of the entry,
// or the device's when the entry names no component, then its check.
uint32_t ValidateCombo(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry, const uint8_t *Flb, uint32_t FlbSize,
                       const VUD_FLB3_VERSION *Versions)
{
    WYX_IMAGE_TYPE_LIST combo = {};
    bool empty = true;
    _VudCreateImageCombiFromConfig(Entry, &combo, &empty);
    if (empty) {
        if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
            KEP_VENDOR_INFORMATION id;
            IdentityOf(Device, &id);
            VudLogMessage(VUD_LOG_WARNING,
                          "No OROM versions found in config file for adapter %04X:%04X:%04X:%04X in recovery mode - "
                          "default OROM versions will be taken from NVM and VPD update will not be performed from "
                          "EEPROM map file.\n",
                          id.VendorId, id.DeviceId, id.SubsystemVendorId, id.SubsystemId);
            Entry->OromImagePath[0] = '\0';
            Entry->EepromMapPath[0] = '\0';
            Entry->Civd = 0;
            return VUD_SUCCESS;
        }
        VudLogMessage(VUD_LOG_WARNING,
                      "Config file doesn't have any OROM components specified for device '%s'. Tool will use "
                      "current device's combo set for the OROM update.\n",
                      Entry->Name);
        uint32_t status = _VudGetOromImageCombi(Device, &combo);
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudGetOromImageCombi", status);
            return status;
        }
        if (WyxIsImageTypeListEmpty(&combo)) {
            return VUD_SUCCESS;
        }
        _VudSetConfigOromVersionsFromFlb(Entry, &combo, Versions);
    }
    uint32_t status = _VudVerifyComboTypes(Device, Flb, FlbSize, &combo);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudVerifyComboTypes", status);
        return status;
    }
    return _VudValidateOromFlb3Version(Entry, Versions);
}

}  // namespace

uint32_t _VudValidateOromFile(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry, bool *Validate)
{
    if (Device == nullptr || Entry == nullptr || Validate == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Validate = false;
    const char *path = Entry->OromImagePath;
    if (path[0] == '\0') {
        VudDebugPrint("Skipping OROM validation.\n");
        return VUD_SUCCESS;
    }
    if (!_VudIsFileNameValid(path)) {
        return _VudRejectImageFileName("OROM", path);
    }
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0 && Entry->NvmImagePath[0] == '\0') {
        KEP_VENDOR_INFORMATION id;
        IdentityOf(Device, &id);
        VudLogMessage(VUD_LOG_WARNING,
                      "%04X:%04X:%04X:%04X adapter is in recovery mode but NVM image is not provided with OROM image "
                      "in the configuration file for device '%s' - OROM update will not be taken.\n",
                      id.VendorId, id.DeviceId, id.SubsystemVendorId, id.SubsystemId, Entry->Name);
        Entry->OromImagePath[0] = '\0';
        return VUD_SUCCESS;
    }
    bool readable = _VudIsImageFileReadable(path);
    if (readable && _VudIsOromSupported(Device)) {
        *Validate = true;
        return VUD_SUCCESS;
    }
    return !readable ? _VudRejectUnreadableImage("OROM", path) : _VudRejectImageNotAllowed("OROM", Entry);
}

uint32_t _VudValidateOromCivd(VUD_CONFIG_DEVICE *Entry, uint32_t FlbCivd, bool DowngradeAllowed)
{
    if (Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (FlbCivd == 0) {
        if (Entry->Civd != 0) {
            VudLogMessage(VUD_LOG_ERROR, "Cannot determine CIVD value.\n");
            return VUD_CONFIG_FILE_ERROR;
        }
    } else if (Entry->Civd == 0) {
        Entry->Civd = FlbCivd;
    } else if (Entry->Civd != FlbCivd) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Config file CIVD doesn't match FLB image version [config: %d.%d.%d, image: %d.%d.%d].\n",
                      VUD_CIVD_ARGS(Entry->Civd), VUD_CIVD_ARGS(FlbCivd));
        return VUD_CONFIG_FILE_ERROR;
    }
    if (Entry->DeviceCivd != 0 && Entry->Civd < Entry->DeviceCivd && !DowngradeAllowed) {
        VudLogMessage(VUD_LOG_ERROR, "OROM downgrade forbidden [config CIVD: 0x%X, image CIVD: 0x%X].\n",
                      Entry->DeviceCivd, Entry->Civd);
        return VUD_CONFIG_FILE_ERROR;
    }
    return VUD_SUCCESS;
}

void _VudCreateImageCombiFromConfig(VUD_CONFIG_DEVICE *Entry, WYX_IMAGE_TYPE_LIST *Combo, bool *Empty)
{
    *Empty = true;
    for (uint32_t type = 0; type < WYX_IMAGE_TYPE_COUNT; type++) {
        uint8_t *version = nullptr;
        uint32_t index = 0;
        if (_VudGetOromConfigVersion(Entry, type, &version, &index) != VUD_SUCCESS ||
            std::memcmp(version, kNotConfigured, sizeof(kNotConfigured)) == 0) {
            continue;
        }
        WyxAddImageTypeToList(type == WYX_IMAGE_TYPE_CLP_LOADER ? WYX_IMAGE_TYPE_SETUP : type, Combo);
        *Empty = false;
    }
}

void _VudSetConfigOromVersionsFromFlb(VUD_CONFIG_DEVICE *Entry, const WYX_IMAGE_TYPE_LIST *Combo,
                                      const VUD_FLB3_VERSION *Versions)
{
    for (uint32_t i = 0; i < WYX_IMAGE_TYPE_LIST_SLOTS && Combo->Types[i] != 0; i++) {
        uint8_t *version = nullptr;
        uint32_t index = 0;
        // Types without a configured version (shared code, iSCSI setup) are
        // part of the combination but carry no version of their own.
        if (_VudGetOromConfigVersion(Entry, Combo->Types[i], &version, &index) == VUD_SUCCESS) {
            const VUD_FLB3_VERSION &record = Versions[index];
            _VudPackFlbComponentVersion(record.Major, record.Minor, record.Build, version);
        }
    }
}

uint32_t _VudValidateOromFlb3Version(VUD_CONFIG_DEVICE *Entry, const VUD_FLB3_VERSION *Versions)
{
    if (Entry == nullptr || Versions == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (uint32_t type = 0; type < WYX_IMAGE_TYPE_COUNT; type++) {
        uint8_t *version = nullptr;
        uint32_t index = 0;
        if (_VudGetOromConfigVersion(Entry, type, &version, &index) != VUD_SUCCESS ||
            std::memcmp(version, kNotConfigured, sizeof(kNotConfigured)) == 0) {
            continue;
        }
        const VUD_FLB3_VERSION &record = Versions[index];
        if (!IsFlbVersionSet(record) && IsSharedVersionInOtherComponent(Entry, type, Versions)) {
            continue;
        }
        if (!IsFlbVersionSet(record)) {
            VudLogMessage(VUD_LOG_ERROR, "FLB version invalid (null) for %s.\n", _VudGetImageTypeName(type));
            return VUD_CONFIG_FILE_ERROR;
        }
        uint8_t flb[4];
        _VudPackFlbComponentVersion(record.Major, record.Minor, record.Build, flb);
        if (std::memcmp(version, kTakeFromFlb, sizeof(kTakeFromFlb)) == 0) {
            std::memcpy(version, flb, sizeof(flb));
        } else if (std::memcmp(version, flb, sizeof(flb)) != 0) {
            VudLogMessage(VUD_LOG_ERROR,
                          "Config file OROM version does not match FLB version [%s: config: %d.%d.%d.%d, FLB: "
                          "%d.%d.%d.%d].\n",
                          _VudGetImageTypeName(type), version[0], version[1], version[2], version[3], flb[0], flb[1],
                          flb[2], flb[3]);
            return VUD_CONFIG_FILE_ERROR;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudVerifyComboTypes(VUD_DEVICE *Device, const uint8_t *Flb, uint32_t FlbSize,
                              const WYX_IMAGE_TYPE_LIST *Combo)
{
    if (Device == nullptr || Flb == nullptr || Combo == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    WYX_4PART_DEVICE_ID id = {};
    uint32_t status = _VudGetWyxVendorInformation(Device, &id);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetWyxVendorInformation", status);
        return status;
    }
    if (WyxIsComboAllowed(&id, Flb, FlbSize, Combo)) {
        return VUD_SUCCESS;
    }
    VudLogMessage(VUD_LOG_ERROR, "Unsupported OROM Combo Image for device %X-%X-%X-%X.\n", id.VendorId, id.DeviceId,
                  id.SubsystemVendorId, id.SubsystemDeviceId);
    VudLogMessage(VUD_LOG_PLAIN, "%s", ComboLine(*Combo, false).c_str());
    WYX_IMAGE_TYPE_LIST allowed[kMaxAllowedCombos] = {};
    uint16_t count = kMaxAllowedCombos;
    KEP_STATUS kepStatus = WyxGetAllowedImageTypesFromFlb(&id, Flb, FlbSize, allowed, &count);
    if (kepStatus != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("WyxGetAllowedImageTypesFromFlb", kepStatus);
        return VUD_IMAGE_NOT_USABLE;
    }
    if (count == 0) {
        VudLogMessage(VUD_LOG_WARNING, "No allowed OROM Combo Image.\n");
        return VUD_CONFIG_FILE_ERROR;
    }
    VudLogMessage(VUD_LOG_PLAIN, "Allowed OROM Combo Images:\n");
    for (uint16_t i = 0; i < count && i < kMaxAllowedCombos; i++) {
        VudLogMessage(VUD_LOG_PLAIN, "%s", ComboLine(allowed[i], true).c_str());
    }
    return VUD_CONFIG_FILE_ERROR;
}

uint32_t _VudValidateOromConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry, uint32_t Flags)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool validate = false;
    uint32_t status = _VudValidateOromFile(Device, Entry, &validate);
    if (status != VUD_SUCCESS || !validate) {
        return status;
    }
    uint8_t *flb = nullptr;
    uint32_t size = 0;
    status = _VudReadOromFile(Device, Entry->OromImagePath, &flb, &size);
    VUD_OROM_FLB_VERSIONS versions = {};
    if (status == VUD_SUCCESS) {
        status = VudGetFlb3ComponentsVersions(Device, flb, size, versions);
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("VudGetFlb3ComponentsVersions", status);
        }
    }
    if (status == VUD_SUCCESS) {
        bool downgrade = (Flags & VUD_OROM_VALIDATE_DEVICE_DOWNGRADE) != 0 ? Device->Orom.DowngradeAllowed != 0
                                                                          : Entry->OromDowngrade != 0;
        status = _VudValidateOromCivd(Entry, CivdFromFlb(versions[VUD_FLB3_INDEX_CIVD]), downgrade);
    }
    if (status == VUD_SUCCESS) {
        status = (Flags & VUD_OROM_VALIDATE_FLB_VERSIONS_ONLY) != 0 ? _VudValidateOromFlb3Version(Entry, versions)
                                                                    : ValidateCombo(Device, Entry, flb, size, versions);
    }
    if (flb != nullptr) {
        KEP_FREE(flb);
    }
    return status;
}
