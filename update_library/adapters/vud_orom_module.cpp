// The option-ROM module of the inventory and the update loop: the module's
// inventory around slot 5, the CIVD pre-check of the update decision and
// whether an option-ROM update is available.
#include "vud_device_runflags.h"
#include "vud_gen_device.h"
#include "vud_log.h"
#include "vud_orom.h"

namespace {

// major.build.patch of a CIVD.
#define VUD_CIVD_PARTS(Civd) \
    static_cast<int>((Civd) >> 24), static_cast<int>(((Civd) >> 8) & 0xFFFF), static_cast<int>((Civd) & 0xFF)

}  // namespace

uint32_t _VudInventoryOrom(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool supported = _VudIsOromSupported(Device);
    if (Device->Tdi.VudFuncInventoryOrom == nullptr || !supported) {
        Device->Orom.Action.Action = VUD_ACTION_NONE;
        return VUD_NOT_SUPPORTED;
    }
    _VudLogModuleOperation(VUD_LOG_INFO, "OROM", "inventory", "started", supported);
    uint32_t status = Device->Tdi.VudFuncInventoryOrom(Device);
    if (status == VUD_SUCCESS || status == VUD_LOWER_SECURITY_REVISION) {
        _VudLogModuleOperation(VUD_LOG_INFO, "OROM", "inventory", "finished", supported);
    } else {
        VUD_LOG_CALL_ERROR("VudFuncInventoryOrom", status);
        _VudLogModuleOperation(VUD_LOG_ERROR, "OROM", "inventory", "failed", supported);
    }
    return status;
}

uint64_t _VudCheckOromCivdAction(VUD_DEVICE *Device)
{
    if (Device == nullptr || Device->Orom.ImagePath[0] == '\0' || Device->Orom.SecondVersion == 0) {
        return 0;
    }
    if (_VudIsDebugModeEnabled(Device) && _VudIsDebugModeUpdateBlocked(Device)) {
        return VUD_ACTION_AND_COMMENT(VUD_ACTION_SKIP, VUD_COMMENT_NON_SECURE_MODE);
    }
    if (Device->Orom.Skip != 0) {
        return VUD_ACTION_AND_COMMENT(VUD_ACTION_SKIP, VUD_COMMENT_NOT_REQUESTED);
    }
    bool pending = Device->Orom.UpdatePending != 0;
    uint32_t reference = pending ? Device->Orom.PendingCivd : Device->Orom.SecondVersion;
    if (reference == Device->Orom.Civd && !VudIsFlagSet(VUD_RUN_SKIP_BINARY_COMPARE)) {
        // Up to date by version: only a verification can still ask for an
        // update.
        return pending ? VUD_ACTION_AND_COMMENT(VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE)
                       : VUD_ACTION_AND_COMMENT(VUD_ACTION_SAME_VERSION, 0);
    }
    return 0;
}

uint32_t _VudCheckOromUpdateAvailability(VUD_DEVICE *Device, bool *Available)
{
    if (Device == nullptr || Available == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Available = false;
    if (!_VudIsOromSupported(Device) || _VudIsDevlinkDevice(Device)) {
        return VUD_SUCCESS;
    }
    if (!_VudCanDetermineModuleUpdate(Device, VUD_MODULE_OROM)) {
        VudDebugPrint("OROM must be updated with next tool run\n");
        *Available = true;
        return VUD_SUCCESS;
    }
    // A device without an option-ROM reader answers "not supported": there is
    // nothing to read, and the decision goes on with what the record holds.
    uint32_t status = _VudInventoryDeviceOrom(Device);
    if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
        VUD_LOG_CALL_ERROR("_VudInventoryDeviceOrom", status);
        return status;
    }
    uint64_t decision = _VudGenDetermineOromAction(Device, false);
    if (static_cast<uint32_t>(decision) == VUD_ACTION_UPDATE_REQUIRED) {
        VudDebugPrint("OROM update is available: Device CIVD: %d.%d.%d, Image CIVD: %d.%d.%d\n",
                      VUD_CIVD_PARTS(Device->Orom.SecondVersion), VUD_CIVD_PARTS(Device->Orom.Civd));
        *Available = true;
    }
    return VUD_SUCCESS;
}
