// Configuration matching: marks the functions no configuration entry lists
// (so they are never opened), finds the entry that applies to each selected
// function, validates it and hands its settings to the device.
#include "vud_config_match.h"

#include <cstring>

#include "kepbranding.h"
#include "kepmodule.h"
#include "kepos_memory.h"
#include "kepphynvm.h"
#include "vud_config_validate.h"
#include "vud_device_list.h"
#include "vud_device_log.h"
#include "vud_device_match.h"
#include "vud_device_runflags.h"
#include "vud_family_device_rules.h"
#include "vud_file.h"
#include "vud_orom.h"
#include "vud_phy_validate.h"
#include "vud_status.h"

namespace {

constexpr uint8_t kAnyRevision = 0xFF;
constexpr uint32_t kAnyNumber = 0xFF;

bool InList(const uint16_t *List, uint32_t Count, uint16_t Id)
{
    for (uint32_t i = 0; i < Count && i < VUD_CONFIG_MAX_IDS; i++) {
        if (List[i] == Id) {
            return true;
        }
    }
    return false;
}

KEP_DEVICE_LOCATION *FunctionLocation(VUD_FUNCTION *Function)
{
    return Function->AdapterNode != nullptr ? &Function->AdapterNode->DeviceLocation : nullptr;
}

// The PCI identity of the function's adapter node.
bool ReadIdentity(VUD_FUNCTION *Function, KEP_DEVICE *Information)
{
    std::memset(Information, 0, sizeof(*Information));
    KEP_DEVICE_LOCATION *location = FunctionLocation(Function);
    KEP_STATUS status = location != nullptr ? KepGetDeviceInformation(*location, Information) : VUD_INVALID_PARAMETER;
    if (status != KEP_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("KepGetDeviceInformation", status);
        return false;
    }
    return true;
}

bool VendorDeviceRevisionMatch(const KEP_DEVICE *Information, const VUD_CONFIG_DEVICE *Entry)
{
    return _VudIsIdInConfigList(Information, Entry, VUD_ID_VENDOR) &&
           _VudIsIdInConfigList(Information, Entry, VUD_ID_DEVICE) &&
           (Entry->Revision == kAnyRevision || Entry->Revision == Information->RevisionId);
}

// The entry's PBA is the device's PBA or its first six characters.
bool PbaMatches(const char *EntryPba, const char *DevicePba)
{
    return std::strcmp(EntryPba, DevicePba) == 0 || (std::strlen(EntryPba) == 6 && std::strncmp(EntryPba, DevicePba, 6) == 0);
}

bool PbaComparable(const VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry)
{
    return std::strcmp(Device->Pba, "N/A") != 0 && Entry->Pba[0] != '\0';
}

// Which best-match callback the list search uses, and with which function.
struct MatchKey {
    VUD_FUNCTION *Function;
    uint32_t (*Match)(VUD_FUNCTION *, const VUD_CONFIG_DEVICE *);
};

uint32_t CompareEntry(const void *Key, const void *Data)
{
    const auto *key = static_cast<const MatchKey *>(Key);
    return key->Match(key->Function, static_cast<const VUD_CONFIG_DEVICE *>(Data));
}

void CopyPath(char *Target, const char *Source, size_t Size)
{
    std::snprintf(Target, Size, "%s", Source);
}

void SetActionFromEntry(VUD_MODULE_ACTION *Action, uint32_t EntryAction)
{
    Action->Action = EntryAction;
    if (EntryAction == VUD_ACTION_SKIP) {
        Action->ActionComment = VUD_COMMENT_NOT_REQUESTED;
    }
}

void BlockUpdateInNonSecureMode(VUD_DEVICE *Device, VUD_MODULE_ACTION *Action)
{
    if (Action->Action == VUD_ACTION_UPDATE_REQUIRED && _VudIsDebugModeEnabled(Device) &&
        _VudIsDebugModeUpdateBlocked(Device)) {
        Action->Action = VUD_ACTION_SKIP;
        Action->ActionComment = VUD_COMMENT_NON_SECURE_MODE;
    }
}

bool MarkedNotListed(VUD_FUNCTION *Function, VUD_LIST *ConfigList)
{
    return _VudFindBestEntry(ConfigList, Function, _VudMatchConfigFile4PartId) == nullptr;
}

// A later function of a first-generation 40-gigabit device without a PCI
// subsystem ID takes its listing from the device's first function.
bool InheritsListing(VUD_FUNCTION *Function)
{
    KEP_DEVICE_LOCATION *location = FunctionLocation(Function);
    if (location == nullptr || KepLocationFunction(location) < 1 ||
        !_VudMacTypeHasFacts(KepGetMacTypeFromDeviceLocation(location), VUD_MAC_FACT_INHERITS_LISTING)) {
        return false;
    }
    KEP_DEVICE information;
    return ReadIdentity(Function, &information) && information.SubsystemId == 0;
}

uint32_t ConfigureFunction(VUD_DEVICE *Device, VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry,
                           VUD_CONFIG_DEVICE *Scratch, bool FirstMatched, uint32_t KeepFlags)
{
    Function->Flags |= VUD_FLAG_MATCHED;
    std::memcpy(Scratch, Entry, sizeof(*Scratch));
    uint32_t status = _VudValidateConfigDevice(Device, Scratch, KeepFlags);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudValidateConfigDevice", status);
        return status;
    }
    if (FirstMatched && (status = _VudUpdateDeviceStruct(Device, Scratch, KeepFlags)) != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudUpdateDeviceStruct", status);
        return status;
    }
    if ((status = _VudUpdateFunctionStruct(Function, Entry, KeepFlags)) != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudUpdateFunctionStruct", status);
    }
    return status;
}

uint32_t UpdateDevice(VUD_DEVICE *Device, VUD_LIST *ConfigList, VUD_CONFIG_DEVICE *Scratch, uint32_t KeepFlags)
{
    bool firstMatched = true;
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        VUD_FUNCTION *function = nullptr;
        uint32_t status = VudGetFunctionStruct(node, VUD_FLAG_SELECTED, &function);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("VudGetFunctionStruct", status);
            return status;
        }
        if (function == nullptr) {
            continue;
        }
        const VUD_CONFIG_DEVICE *entry = _VudFindBestEntry(ConfigList, function, _VudMatchFunction);
        if (entry == nullptr) {
            function->Flags &= ~VUD_FLAG_SELECTED;
            continue;
        }
        if ((status = ConfigureFunction(Device, function, entry, Scratch, firstMatched, KeepFlags)) != VUD_SUCCESS) {
            return status;
        }
        firstMatched = false;
    }
    return VUD_SUCCESS;
}

}  // namespace

bool _VudIsIdInConfigList(const KEP_DEVICE *Information, const VUD_CONFIG_DEVICE *Entry, uint32_t Kind)
{
    if (Information == nullptr || Entry == nullptr) {
        return false;
    }
    switch (Kind) {
    case VUD_ID_VENDOR:
        return InList(Entry->VendorIds, Entry->VendorCount, Information->VendorId);
    case VUD_ID_DEVICE:
        return InList(Entry->DeviceIds, Entry->DeviceCount, Information->DeviceId);
    case VUD_ID_SUBVENDOR:
        return InList(Entry->SubVendorIds, Entry->SubVendorCount, Information->SubsystemVendorId);
    case VUD_ID_SUBDEVICE:
        return InList(Entry->SubDeviceIds, Entry->SubDeviceCount, Information->SubsystemId);
    default:
        return false;
    }
}

uint32_t _VudMatchConfigFile4PartId(VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry)
{
    if (Function == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_DEVICE information;
    if (!ReadIdentity(Function, &information) || !_VudIsIdInConfigList(&information, Entry, VUD_ID_VENDOR) ||
        !_VudIsIdInConfigList(&information, Entry, VUD_ID_DEVICE)) {
        return VUD_MATCH_NONE;
    }
    if (Entry->SubVendorCount != 0 && Entry->SubDeviceCount != 0 &&
        !(_VudIsIdInConfigList(&information, Entry, VUD_ID_SUBVENDOR) &&
          _VudIsIdInConfigList(&information, Entry, VUD_ID_SUBDEVICE))) {
        return VUD_MATCH_NONE;
    }
    return (Entry->Revision == kAnyRevision || Entry->Revision == information.RevisionId) ? VUD_MATCH_FULL
                                                                                          : VUD_MATCH_NONE;
}

uint32_t _VudMatchFunction(VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry)
{
    if (Function == nullptr || Entry == nullptr || Function->Device == nullptr) {
        return VUD_MATCH_NONE;
    }
    VUD_DEVICE *device = Function->Device;
    KEP_DEVICE information;
    if (!ReadIdentity(Function, &information)) {
        return VUD_MATCH_NONE;
    }
    if (Entry->Mode != (VUD_CONFIG_MODE_UPDATE | VUD_CONFIG_MODE_RECOVERY)) {
        if (((device->Flags & VUD_FLAG_RECOVERY_MODE) != 0 && (Entry->Mode & VUD_CONFIG_MODE_RECOVERY) == 0) ||
            ((device->Flags & VUD_FLAG_NORMAL_MODE) != 0 && (Entry->Mode & VUD_CONFIG_MODE_UPDATE) == 0)) {
            return VUD_MATCH_NONE;
        }
    }
    if (!VendorDeviceRevisionMatch(&information, Entry)) {
        return VUD_MATCH_NONE;
    }
    KEP_DEVICE_LOCATION *location = FunctionLocation(Function);
    if (!(Entry->Bus == kAnyNumber && Entry->Device == kAnyNumber) &&
        (Entry->Bus != location->Bus || Entry->Device != KepLocationDevice(location))) {
        return VUD_MATCH_NONE;
    }
    bool subsystem = _VudIsIdInConfigList(&information, Entry, VUD_ID_SUBVENDOR) &&
                     _VudIsIdInConfigList(&information, Entry, VUD_ID_SUBDEVICE);
    uint32_t result;
    if (Entry->ReplacesCount == 0) {
        result = subsystem ? VUD_MATCH_PARTIAL : VUD_MATCH_NONE;
        if (PbaComparable(device, Entry)) {
            if (!PbaMatches(Entry->Pba, device->Pba)) {
                return VUD_MATCH_NONE;
            }
            result = VUD_MATCH_FULL;
        } else if (result == VUD_MATCH_NONE) {
            return VUD_MATCH_NONE;
        }
    } else {
        if (!subsystem && (Entry->SubVendorCount != 0 || Entry->SubDeviceCount != 0)) {
            return VUD_MATCH_NONE;
        }
        uint32_t status = _VudReadETrackId(device, 0);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudReadETrackId", status);
            return VUD_MATCH_NONE;
        }
        bool replaced = false;
        for (uint32_t i = 0; i < Entry->ReplacesCount && i < VUD_CONFIG_MAX_REPLACES; i++) {
            replaced = replaced || Entry->Replaces[i] == device->Eeprom.Versions.DeviceETrackId;
        }
        if (!replaced) {
            return VUD_MATCH_NONE;
        }
        result = VUD_MATCH_FULL;
        if (PbaComparable(device, Entry) && !PbaMatches(Entry->Pba, device->Pba)) {
            return VUD_MATCH_NONE;
        }
    }
    return _VudDoesGfidMatch(device, Entry) ? result : VUD_MATCH_NONE;
}

const VUD_CONFIG_DEVICE *_VudFindBestEntry(VUD_LIST *ConfigList, VUD_FUNCTION *Function,
                                           uint32_t (*Match)(VUD_FUNCTION *, const VUD_CONFIG_DEVICE *))
{
    MatchKey key{Function, Match};
    VUD_LIST_NODE *node = VudListFindBestMatch(ConfigList, &key, CompareEntry);
    return node != nullptr ? static_cast<const VUD_CONFIG_DEVICE *>(VudListGetItemData(node)) : nullptr;
}

uint32_t VudMarkFunctionsShouldNotBeInitialized(VUD_LIST *DeviceList, VUD_LIST *ConfigList)
{
    if (DeviceList == nullptr || ConfigList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (VUD_LIST_NODE *d = VudListGetHead(DeviceList); d != nullptr; d = VudListGetNext(d)) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(d));
        if (device == nullptr) {
            continue;
        }
        VUD_FUNCTION *first = nullptr;
        for (VUD_LIST_NODE *f = VudListGetHead(&device->FunctionList); f != nullptr; f = VudListGetNext(f)) {
            auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(f));
            if (function == nullptr) {
                continue;
            }
            bool notListed = (first != nullptr && InheritsListing(function))
                                 ? (first->Flags & VUD_FLAG_NOT_LISTED) != 0
                                 : MarkedNotListed(function, ConfigList);
            if (notListed) {
                function->Flags |= VUD_FLAG_NOT_LISTED;
                device->Flags |= VUD_FLAG_NOT_LISTED;
            }
            if (first == nullptr) {
                first = function;
            }
        }
    }
    return VUD_SUCCESS;
}

uint32_t VudUpdateDevicesList(VUD_LIST *DeviceList, VUD_LIST *ConfigList, uint32_t KeepFlags)
{
    if (DeviceList == nullptr || ConfigList == nullptr) {
        return VudStatusToErrorCode(VUD_INVALID_PARAMETER, VUD_GENERIC_ERROR);
    }
    auto *scratch = static_cast<VUD_CONFIG_DEVICE *>(KEP_ALLOCATE(sizeof(VUD_CONFIG_DEVICE)));
    if (scratch == nullptr) {
        VUD_DEVICE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VudStatusToErrorCode(VUD_OUT_OF_MEMORY, VUD_GENERIC_ERROR);
    }
    uint32_t status = VUD_SUCCESS;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        if ((status = VudGetDeviceStruct(node, VUD_FLAG_SELECTED, &device)) != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("VudGetDeviceStruct", status);
            break;
        }
        if (device == nullptr) {
            continue;
        }
        status = UpdateDevice(device, ConfigList, scratch, KeepFlags);
        _VudPropagateDeviceState(device);
        if (status != VUD_SUCCESS) {
            break;
        }
    }
    KEP_FREE(scratch);
    return VudStatusToErrorCode(status, VUD_GENERIC_ERROR);
}

uint32_t _VudUpdateDeviceStruct(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry, uint32_t KeepFlags)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    CopyPath(Device->Nvm.ImagePath, Entry->NvmImagePath, sizeof(Device->Nvm.ImagePath));
    Device->Nvm.FileType = VudDetermineFileType(Device->Nvm.ImagePath);
    SetActionFromEntry(&Device->Nvm.Action, Entry->NvmAction);
    VUD_NVM_VERSION_BLOCK &versions = Device->Eeprom.Versions;
    versions.ImageETrackId = Entry->ETrackId;
    versions.HasReplaces = Entry->ReplacesCount != 0 ? 1 : 0;
    versions.DeviceETrackId = Entry->ActiveETrackId;
    if ((KeepFlags & VUD_KEEP_RESET_TYPE) == 0) {
        Device->ResetType = Entry->ResetType;
    }
    SetActionFromEntry(&Device->Nvm.Action, Entry->NvmAction);
    if ((KeepFlags & VUD_KEEP_NVM_MAP) == 0) {
        CopyPath(Device->NvmMapPath, Entry->EepromMapPath, sizeof(Device->NvmMapPath));
    }
    CopyPath(Device->Orom.ImagePath, Entry->OromImagePath, sizeof(Device->Orom.ImagePath));
    if ((KeepFlags & VUD_KEEP_OROM_DOWNGRADE) == 0) {
        Device->Orom.DowngradeAllowed = Entry->OromDowngrade;
    }
    if ((KeepFlags & VUD_KEEP_SKIP_OROM) == 0) {
        Device->Orom.Skip = Entry->SkipOrom;
    }
    SetActionFromEntry(&Device->Orom.Action, Entry->OromAction);
    Device->Orom.Civd = Entry->Civd;
    Device->Orom.SecondVersion = Entry->DeviceCivd;
    if ((KeepFlags & VUD_KEEP_REBUILD_OROM_COMPONENTS) != 0) {
        uint32_t rebuilt = _VudRebuildOromComponents(Device, Entry);
        if (rebuilt != VUD_SUCCESS) {
            return rebuilt;
        }
    }
    CopyPath(Device->Netlist.ImagePath, Entry->NetlistImagePath, sizeof(Device->Netlist.ImagePath));
    std::memset(&Device->Netlist.EntryVersion, 0, sizeof(Device->Netlist.EntryVersion));
    Device->Netlist.EntryVersion.Words[0] = Entry->NetlistVersionMajor;
    Device->Netlist.EntryVersion.Words[1] = Entry->NetlistVersionMinor;
    Device->Netlist.EntryVersion.Words[2] = Entry->NetlistVersionBuild;
    Device->Netlist.EntryVersion.Words[3] = Entry->NetlistVersionRevision;
    Device->Netlist.DowngradeAllowed = Entry->NetlistDowngrade;
    Device->Netlist.Skip = Entry->SkipNetlist;
    Device->Netlist.Type = Entry->NetlistType;
    Device->Netlist.Kind = Entry->NetlistTypeSet;
    Device->PhyNvm.Skip = Entry->SkipPhy;
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
        return VUD_SUCCESS;
    }
    if ((KeepFlags & VUD_KEEP_FEATURES) == 0) {
        Device->Features = Entry->Features;
    }
    Device->Nvm.DowngradeAllowed = 0;
    Device->Preservation = Entry->Preservation;
    BlockUpdateInNonSecureMode(Device, &Device->Nvm.Action);
    CopyPath(Device->Eeprom.ImagePath, Entry->EepImagePath, sizeof(Device->Eeprom.ImagePath));
    CopyPath(Device->Eeprom.UserSettingsPath, Entry->EepSettingsPath, sizeof(Device->Eeprom.UserSettingsPath));
    SetActionFromEntry(&Device->Eeprom.Action, Entry->EepromAction);
    Device->Eeprom.CurrentFamily = static_cast<uint32_t>(Entry->CurrentFamily[0]) |
                                   static_cast<uint32_t>(Entry->CurrentFamily[1]) << 8 |
                                   static_cast<uint32_t>(Entry->CurrentFamily[2]) << 16 |
                                   static_cast<uint32_t>(Entry->CurrentFamily[3]) << 24;
    if ((KeepFlags & VUD_KEEP_IMAGE_DOWNGRADE) == 0) {
        versions.ImageDowngradeAllowed = Entry->ImageDowngrade;
    }
    BlockUpdateInNonSecureMode(Device, &Device->Orom.Action);
    CopyPath(Device->Ro.ImagePath, Entry->RoImagePath, sizeof(Device->Ro.ImagePath));
    Device->Ro.ImageVersion[0] = Entry->RoVersion;
    if ((KeepFlags & VUD_KEEP_FORCE_UPDATE) == 0) {
        Device->ForceUpdate = Entry->ForceUpdate;
    }
    uint32_t status = _VudUpdateIdeepromStruct(Device, Entry, KeepFlags);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudUpdateIdeepromStruct", status);
        return status;
    }
    Device->RaiseMinSrev = Entry->MinSrevOptIn;
    Device->SigRotRevocationRequested = Entry->RevokeSigRot;
    _VudSetVersionCompareMode(Device, Entry);
    return VUD_SUCCESS;
}

uint32_t _VudUpdateFunctionStruct(VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry, uint32_t KeepFlags)
{
    if (Function == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::memcpy(Function->LanMacAddress, Entry->MacAddress, sizeof(Function->LanMacAddress));
    Function->SeeOem = Entry->SeeOem;
    if ((Function->Flags & VUD_FLAG_RECOVERY_MODE) != 0 || Function->Phy == nullptr) {
        return VUD_SUCCESS;
    }
    uint32_t status = _VudUpdatePhyStruct(Function, Entry, KeepFlags);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudUpdatePhyStruct", status);
        return status;
    }
    // The PHY record's images and versions come from the PHY sections; the
    // action word is the entry's.
    VUD_MODULE_ACTION &action = Function->Phy->Action;
    if (action.Action != VUD_UPDATE_PENDING && action.Action != VUD_UPDATE_PENDING_LIMITED) {
        SetActionFromEntry(&action, Entry->PhyAction);
    }
    return VUD_SUCCESS;
}

uint32_t _VudReadIdeepromIdentifier(VUD_DEVICE *Device, uint16_t *Identifier)
{
    KEP_ADAPTER_HANDLE handle = Device != nullptr ? _VudGetDeviceAdapterHandle(Device) : nullptr;
    if (Identifier == nullptr || handle == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint8_t low = 0;
    uint8_t high = 0;
    KEP_STATUS status = KepReadPhyIdNvm8(handle, 4, &low);
    if (status == KEP_SUCCESS) {
        status = KepReadPhyIdNvm8(handle, 5, &high);
    }
    if (status != KEP_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("KepReadPhyIdNvm8", status);
        return VUD_DEVICE_ERROR;
    }
    *Identifier = static_cast<uint16_t>(high << 8 | low);
    return VUD_SUCCESS;
}

uint32_t _VudUpdateIdeepromStruct(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry, uint32_t KeepFlags)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (VudListGetSize(&Entry->IdEepromList) == 0) {
        return VUD_SUCCESS;
    }
    uint16_t identifier = 0;
    uint32_t status = _VudReadIdeepromIdentifier(Device, &identifier);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudGetIdeepromIdentifier", status);
        return status;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(&Entry->IdEepromList); node != nullptr; node = VudListGetNext(node)) {
        const auto *section = static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(node));
        uint32_t size = 0;
        if ((status = _VudReadImageFromFile(Device, section->ImagePath, VUD_IMAGE_KIND_MODULE, nullptr, &size)) !=
            VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudReadImageFromFile", status);
            break;
        }
        auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size != 0 ? size : 1));
        if (buffer == nullptr) {
            status = VUD_OUT_OF_MEMORY;
            VUD_DEVICE_LOG_ERROR("KepAllocateMemory", status);
            break;
        }
        status = _VudReadImageFromFile(Device, section->ImagePath, VUD_IMAGE_KIND_MODULE, buffer, &size);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudReadImageFromFile", status);
            KEP_FREE(buffer);
            break;
        }
        uint32_t sectionId = section->Id;
        if (sectionId == 0 && size >= 6) {
            sectionId = static_cast<uint32_t>(buffer[4]) | static_cast<uint32_t>(buffer[5]) << 8;
        }
        if (sectionId == identifier) {
            CopyPath(Device->Ideeprom.ImagePath, section->ImagePath, sizeof(Device->Ideeprom.ImagePath));
            std::memcpy(Device->Ideeprom.ImageVersion, section->Version, sizeof(Device->Ideeprom.ImageVersion));
            if ((KeepFlags & VUD_KEEP_IMAGE_DOWNGRADE) == 0) {
                Device->Ideeprom.DowngradeAllowed = section->Downgrade;
            }
        }
        KEP_FREE(buffer);
    }
    if (Device->Ideeprom.ImagePath[0] == '\0') {
        char name[1024] = "";
        uint32_t length = sizeof(name) - 1;
        KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
        if (location != nullptr) {
            // A failure leaves the name empty in the message.
            (void)KepGetDeviceBrandingString(location, name, &length);
        }
        VudLogMessage(VUD_LOG_ERROR, "Cannot find valid ID EEPROM image in config file for device '%s' with ID 0x%X.\n",
                      name, identifier);
        return VUD_CONFIG_FILE_ERROR;
    }
    return status;
}

void _VudSetVersionCompareMode(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return;
    }
    if (VudIsFlagSet(VUD_RUN_OEM_FLOW3) && (Device->Flags & VUD_FLAG_RECOVERY_MODE) == 0 &&
        Device->Tdi.VudFuncGetNvmVersion != nullptr && Device->Tdi.VudFuncGetNvmVersionFromImage != nullptr) {
        Device->VersionCompareMode = Entry->VersionCompare;
    }
    if (Device->VersionCompareMode == 0) {
        Device->VersionCompareMode = 1;
    }
}
