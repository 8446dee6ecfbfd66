// The version decisions of the inventory: NVM module and module records,
// and the availability check of a later run on a copy of the device list.
#include "vud_inventory.h"

#include "vud_device_facts.h"
#include "vud_device_image.h"
#include "vud_device_inventory.h"
#include "vud_device_list.h"
#include "vud_device_log.h"
#include "vud_device_match.h"
#include "vud_device_runflags.h"
#include "vud_inventory_log.h"
#include "vud_netlist.h"
#include "vud_orom.h"
#include "vud_reset_flags.h"
#include "vud_status.h"

namespace {

// The activation block's result after a firmware activation that failed.
constexpr uint32_t kActivationFailed = 129;

// -1, 0, 1 as above for the device's version-compare mode; 2 when the mode
// compares nothing.
int CompareNvm(VUD_DEVICE *Device)
{
    const VUD_NVM_VERSION_BLOCK &v = Device->Eeprom.Versions;
    bool pending = v.ComparePending != 0;
    switch (Device->VersionCompareMode) {
    case VUD_COMPARE_ETRACKID: {
        uint32_t device = pending ? v.PendingETrackId : v.DeviceETrackId;
        return v.ImageETrackId == device ? 0 : (v.ImageETrackId < device ? -1 : 1);
    }
    case VUD_COMPARE_VERSION:
        return _VudCompareVersions(v.ImageNvmVersion, pending ? v.PendingNvmVersion : v.DeviceNvmVersion);
    default:
        return 2;
    }
}

bool CommentIs(const VUD_MODULE_ACTION &Action, uint32_t A, uint32_t B)
{
    return Action.ActionComment == A || Action.ActionComment == B;
}

}  // namespace

bool _VudIsNvmVersionEqual(VUD_DEVICE *Device) { return Device != nullptr && CompareNvm(Device) == 0; }

bool _VudIsImageOlder(VUD_DEVICE *Device) { return Device != nullptr && CompareNvm(Device) == -1; }

bool _VudIsRollbackBlocked(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return false;
    }
    auto blocked = [](const VUD_MODULE_ACTION &a) {
        return a.Action == VUD_ACTION_SKIP && a.ActionComment == VUD_COMMENT_ROLLBACK_BLOCKED;
    };
    return blocked(Device->Nvm.Action) || blocked(Device->Eeprom.Action);
}

uint64_t _VudDetermineNvmAction(VUD_DEVICE *Device, uint32_t Kind, bool UseRunFlags, bool SkipSame)
{
    if (Device == nullptr) {
        return 0;
    }
    const char *path = Kind == VUD_NVM_KIND_EEPROM       ? Device->Eeprom.ImagePath
                       : Kind == VUD_NVM_KIND_SHADOW_RAM ? Device->Nvm.ImagePath
                                                         : nullptr;
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    bool equal = _VudIsNvmVersionEqual(Device);
    bool older = _VudIsImageOlder(Device);
    bool force = UseRunFlags && VudIsFlagSet(VUD_RUN_SKIP_BINARY_COMPARE);
    bool skipVerify = UseRunFlags && VudIsFlagSet(VUD_RUN_SKIP_VERIFY);
    uint64_t answer;
    if (_VudIsRollbackBlocked(Device)) {
        answer = 0;
    } else if (!force && equal) {
        answer = (skipVerify || SkipSame) ? VUD_ACTION_AND_COMMENT(VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE)
                                          : VUD_ACTION_AND_COMMENT(VUD_ACTION_SAME_VERSION, 0);
    } else if (Device->Eeprom.Versions.HasReplaces == 0 && older &&
               Device->Eeprom.Versions.ImageDowngradeAllowed == 0) {
        answer = VUD_ACTION_AND_COMMENT(VUD_ACTION_SKIP, VUD_COMMENT_OLDER_IMAGE);
    } else if (Device->Activation.Result == kActivationFailed &&
               VudIsResetFlagSet(Device->ResetType, VUD_RESET_FLAG_REBOOT)) {
        // The firmware written before could not be activated: nothing more
        // is written until the host has been rebooted.
        VudDebugPrint("New FW activation failed. Reboot required.\n");
        answer = 0;
    } else {
        answer = VUD_ACTION_AND_COMMENT(VUD_ACTION_UPDATE_REQUIRED, 0);
    }
    if (Kind == VUD_NVM_KIND_SHADOW_RAM && _VudIsDebugModeEnabled(Device) && _VudIsDebugModeUpdateBlocked(Device)) {
        answer = VUD_ACTION_AND_COMMENT(VUD_ACTION_SKIP, VUD_COMMENT_NON_SECURE_MODE);
    }
    return answer;
}

uint64_t _VudDetermineModuleAction(VUD_MODULE *Module)
{
    if (Module == nullptr) {
        return 0;
    }
    if (Module->Skip != 0 || Module->ImagePath[0] == '\0') {
        uint64_t previous = VUD_ACTION_AND_COMMENT(Module->Action.Action, Module->Action.ActionComment);
        Module->Action.Action = VUD_ACTION_SKIP;
        Module->Action.ActionComment = VUD_COMMENT_NOT_REQUESTED;
        return previous;
    }
    return _VudDeterminePhyNvmAction(Module->ImageVersion, Module->DeviceVersion, Module->DowngradeAllowed);
}

uint64_t _VudDeterminePhyNvmAction(const uint32_t *ImageVersion, const uint32_t *DeviceVersion,
                                   uint8_t DowngradeAllowed)
{
    if (ImageVersion == nullptr || DeviceVersion == nullptr) {
        return 0;
    }
    int order = _VudCompareVersions(ImageVersion, DeviceVersion);
    if (order > 0) {
        return VUD_ACTION_AND_COMMENT(VUD_ACTION_UPDATE_REQUIRED, 0);
    }
    if (order == 0) {
        if (VudIsFlagSet(VUD_RUN_SKIP_BINARY_COMPARE)) {
            return VUD_ACTION_AND_COMMENT(VUD_ACTION_UPDATE_REQUIRED, VUD_COMMENT_SAME_IMAGE);
        }
        if (VudIsFlagSet(VUD_RUN_SKIP_VERIFY)) {
            return VUD_ACTION_AND_COMMENT(VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE);
        }
        return VUD_ACTION_AND_COMMENT(VUD_ACTION_SAME_VERSION, VUD_COMMENT_SAME_IMAGE);
    }
    return DowngradeAllowed != 0 ? VUD_ACTION_AND_COMMENT(VUD_ACTION_UPDATE_REQUIRED, VUD_COMMENT_OLDER_IMAGE)
                                 : VUD_ACTION_AND_COMMENT(VUD_ACTION_SKIP, VUD_COMMENT_OLDER_IMAGE);
}

uint8_t _VudIsModuleUpdatePending(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return 0;
    }
    // The NVM module record carries no pending flag of its own.
    if (Device->Orom.UpdatePending != 0) {
        return Device->Orom.UpdatePending;
    }
    return Device->Netlist.UpdatePending;
}

bool _VudCheckNvmUpdateAvailability(VUD_DEVICE *Device)
{
    uint32_t kind;
    if (!_VudIsPhysicalEepromSupported(Device)) {
        kind = VUD_NVM_KIND_SHADOW_RAM;
    } else {
        kind = VUD_NVM_KIND_EEPROM;
    }
    if ((_VudDetermineNvmAction(Device, kind, false, false) & 0xFFFFFFFFu) != VUD_ACTION_UPDATE_REQUIRED) {
        return false;
    }
    VudDebugPrint("NVM update is available: Device EtrackId: %08X, Image EtrackId: %08X\n",
                  Device->Eeprom.Versions.DeviceETrackId, Device->Eeprom.Versions.ImageETrackId);
    return true;
}

uint32_t _VudCheckPhyUpdateAvailability(VUD_DEVICE *Device, bool *Available)
{
    if (Device == nullptr || Available == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        VUD_FUNCTION *function = nullptr;
        uint32_t status = VudGetFunctionStruct(node, VUD_FLAG_SELECTED, &function);
        if (status != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("VudGetFunctionStruct", status);
            return VUD_INVALID_PARAMETER;
        }
        if (function == nullptr || function->Phy == nullptr) {
            continue;
        }
        const VUD_PHY *phy = function->Phy;
        if ((phy->Action.Action == VUD_UPDATE_PENDING || phy->Action.Action == VUD_UPDATE_PENDING_LIMITED) &&
            phy->ImagePath[0] != '\0') {
            *Available = true;
            VudDebugPrint("PHY NVM update is available (action VUD_UPDATE_PENDING)\n");
            return VUD_SUCCESS;
        }
        if (phy->Action.Action == VUD_ACTION_SKIP && phy->Action.ActionComment == VUD_COMMENT_PHY_NVM_DEVLINK) {
            *Available = true;
            VudDebugPrint("PHY NVM update is available with ioctl\n");
            return VUD_SUCCESS;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudInventoryDeviceToDetermineUpdateAvailability(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudReadETrackId(Device, 0);
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudReadETrackId(VUD_RUNNING_VERSION_TYPE)", status);
        return status;
    }
    status = _VudReadETrackId(Device, 1);
    if (status != VUD_SUCCESS && status != VUD_NO_OPERATION_TABLE) {
        VUD_INVENTORY_LOG_ERROR("_VudReadETrackId(VUD_PENDING_VERSION_TYPE)", status);
        return status;
    }
    if ((status = _VudGetNvmVersion(Device)) != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudGetNvmVersion", status);
        return status;
    }
    const char *path = _VudIsPhysicalEepromSupported(Device) ? Device->Eeprom.ImagePath : Device->Nvm.ImagePath;
    if (path[0] != '\0') {
        status = _VudGetNvmVersionFromImage(Device, 0, Device->Eeprom.Versions.ImageNvmVersion);
        if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
            VUD_INVENTORY_LOG_ERROR("_VudGetNvmVersionFromImage", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudDetermineUpdateAvailability(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        uint32_t status = VudGetDeviceStruct(node, VUD_FLAG_MATCHED, &device);
        if (status != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("VudGetDeviceStruct", status);
            return status;
        }
        if (device == nullptr) {
            continue;
        }
        if (CommentIs(device->Nvm.Action, 17, 18) || CommentIs(device->Eeprom.Action, 17, 18)) {
            _VudSetModuleAction(device, 0xF4, VUD_ACTION_NONE, 0);
            if (device->Nvm.Action.ActionComment == 17 || device->Eeprom.Action.ActionComment == 17) {
                result = VUD_LOWER_SECURITY_REVISION;
            }
            continue;
        }
        if ((status = _VudInventoryDeviceToDetermineUpdateAvailability(device)) != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("_VudInventoryDeviceToDetermineUpdateAvailability", status);
            return status;
        }
        bool nvm = _VudCheckNvmUpdateAvailability(device);
        bool orom = false;
        bool netlist = false;
        bool phy = false;
        if ((status = _VudCheckOromUpdateAvailability(device, &orom)) != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("_VudCheckOromUpdateAvailability", status);
            return status;
        }
        if ((status = _VudCheckNetlistUpdateAvailability(device, &netlist)) != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("_VudCheckNetlistUpdateAvailability", status);
            return status;
        }
        if ((status = _VudCheckPhyUpdateAvailability(device, &phy)) != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("_VudCheckPhyUpdateAvailability", status);
            return status;
        }
        if (nvm || orom || netlist || phy) {
            KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(device);
            VudDebugPrint("[%04d:%02d:%02d] Update available for: %s%s%s%s\n",
                          location != nullptr ? location->Bus : 0,
                          location != nullptr ? static_cast<int>(KepLocationDevice(location)) : 0,
                          location != nullptr ? static_cast<int>(KepLocationFunction(location)) : 0,
                          nvm ? "NVM " : "", orom ? "Orom " : "", netlist ? "Netlist " : "", phy ? "PHY " : "");
            device->UpdateAvailable = 1;
        } else {
            device->UpdateAvailable = 0;
        }
    }
    return result;
}

uint32_t VudCheckUpdateAvailability(VUD_LIST *DeviceList, VUD_LIST *ConfigList)
{
    if (DeviceList == nullptr || ConfigList == nullptr) {
        VUD_INVENTORY_LOG_ERROR("Invalid parameters", VUD_INVALID_PARAMETER);
        return VUD_INVALID_PARAMETER;
    }
    VUD_LIST local;
    VudListInitialize(&local);
    uint32_t status = _VudAddDeviceList(&local, DeviceList);
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudAddDeviceList", status);
    } else if ((status = VudUpdateDevicesList(&local, ConfigList, 1)) != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("VudUpdateDevicesList", status);
    } else if ((status = _VudDetermineUpdateAvailability(&local)) != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudDetermineUpdateAvailability", status);
    } else {
        VUD_LIST_NODE *target = VudListGetHead(DeviceList);
        for (VUD_LIST_NODE *copy = VudListGetHead(&local); copy != nullptr && target != nullptr;
             copy = VudListGetNext(copy), target = VudListGetNext(target)) {
            auto *from = static_cast<VUD_DEVICE *>(VudListGetItemData(copy));
            auto *to = static_cast<VUD_DEVICE *>(VudListGetItemData(target));
            if (from == nullptr || to == nullptr) {
                status = VUD_INVALID_PARAMETER;
                VUD_INVENTORY_LOG_ERROR("VudListCopyField", status);
                break;
            }
            to->UpdateAvailable = from->UpdateAvailable;
        }
    }
    VudFreeDevicesList(&local, false);
    return VudStatusToErrorCode(status, VUD_INVENTORY_ERROR);
}
