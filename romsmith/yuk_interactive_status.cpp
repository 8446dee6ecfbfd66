// The status texts of the inventory table's devices.
#include "vud_messages.h"
#include "yuk_interactive.h"

namespace {

const char *Status(uint32_t Id) { return VudGetMessage(VUD_MESSAGE_KIND_STATUS, Id); }

bool Is(const VUD_MODULE_ACTION &A, uint32_t Action) { return A.Action == Action; }

bool SkippedWith(const VUD_MODULE_ACTION &A, uint32_t Comment)
{
    return (A.Action == VUD_ACTION_SKIP || A.Action == VUD_ACTION_SKIP_REPORTED) && A.ActionComment == Comment;
}

const char *RecoveryStatus(VUD_DEVICE *Device)
{
    const VUD_MODULE_ACTION &nvm = Device->Nvm.Action;
    if (Is(nvm, VUD_ACTION_DONE)) {
        return Status(nvm.Result == 0 ? VUD_STATUS_RECOVERY_SUCCESS : VUD_STATUS_RECOVERY_FAIL);
    }
    if (Is(nvm, VUD_ACTION_UPDATE_REQUIRED) && Device->Nvm.ImagePath[0] != '\0') {
        return Status(VUD_STATUS_RECOVERY_AVAILABLE);
    }
    if (Is(Device->Eeprom.Action, VUD_ACTION_SKIP) && Device->Eeprom.Action.ActionComment == 7) {
        return Status(VUD_STATUS_RECOVERY_SKIP);
    }
    auto blocked = [](const VUD_MODULE_ACTION &A) {
        return A.Action == VUD_ACTION_SKIP && A.ActionComment == VUD_COMMENT_ROLLBACK_BLOCKED;
    };
    if (blocked(nvm) || blocked(Device->Orom.Action)) {
        return Status(VUD_STATUS_SREV_MISMATCH_FAIL);
    }
    return Status(VUD_STATUS_RECOVERY_NOT_AVAILABLE);
}

}  // namespace

const char *GetDeviceStatus(VUD_DEVICE *Device)
{
    if (Device == nullptr || Device->DefaultFunction == nullptr || Device->DefaultFunction->Flags == 0) {
        return Status(VUD_STATUS_NOT_FOUND);
    }
    uint32_t flags = Device->DefaultFunction->Flags;
    if ((flags & VUD_FLAG_UNSUPPORTED) != 0) {
        return Status(VUD_STATUS_NOT_SUPPORTED);
    }
    if ((flags & VUD_FLAG_INIT_FAILED) != 0) {
        return Status(VUD_STATUS_ACCESS_ERROR);
    }
    if ((flags & VUD_FLAG_SEE_OEM) != 0) {
        return Status(VUD_STATUS_DEVICE_REQUIRES_OEM_RSB);
    }
    if ((flags & VUD_FLAG_NOT_LISTED) != 0) {
        return Status(VUD_STATUS_UPDATE_NOT_AVAILABLE);
    }
    if ((flags & VUD_FLAG_INITIALIZED) != 0) {
        return GetDeviceUpdateStatus(Device);
    }
    return "";
}

const char *GetDeviceUpdateStatus(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return Status(VUD_STATUS_NOT_FOUND);
    }
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
        return RecoveryStatus(Device);
    }
    const VUD_MODULE_ACTION *firstThree[] = {&Device->Eeprom.Action, &Device->Nvm.Action, &Device->Orom.Action};
    const VUD_MODULE_ACTION *six[] = {&Device->Eeprom.Action,  &Device->Nvm.Action,     &Device->Orom.Action,
                                      &Device->Netlist.Action, &Device->Ideeprom.Action, &Device->PhyNvm.Action};
    for (const VUD_MODULE_ACTION *a : firstThree) {
        if (SkippedWith(*a, VUD_COMMENT_ROLLBACK_BLOCKED) || SkippedWith(*a, 18)) {
            return Status(VUD_STATUS_SREV_MISMATCH_FAIL);
        }
    }
    if (Is(Device->Eeprom.Action, VUD_ACTION_UPDATE_REQUIRED) ||
        (Is(Device->Nvm.Action, VUD_ACTION_UPDATE_REQUIRED) && Device->Nvm.ImagePath[0] != '\0') ||
        Is(Device->Orom.Action, VUD_ACTION_UPDATE_REQUIRED) || Is(Device->Netlist.Action, VUD_ACTION_UPDATE_REQUIRED) ||
        Is(Device->Ideeprom.Action, VUD_ACTION_UPDATE_REQUIRED) ||
        Is(Device->PhyNvm.Action, VUD_ACTION_UPDATE_REQUIRED)) {
        return Status(VUD_STATUS_UPDATE_AVAILABLE);
    }
    bool done = false;
    bool clean = Device->UpdateLoopState == 0;
    for (const VUD_MODULE_ACTION *a : six) {
        done = done || Is(*a, VUD_ACTION_DONE);
        clean = clean && a->Result == 0;
    }
    if (done) {
        return Status(clean ? VUD_STATUS_UPDATE_SUCCESS : VUD_STATUS_UPDATE_FAIL);
    }
    bool pending = Device->Eeprom.Versions.ComparePending != 0;
    const VUD_MODULE_ACTION *sameImage[] = {&Device->Eeprom.Action, &Device->Nvm.Action, &Device->Orom.Action,
                                            &Device->PhyNvm.Action};
    for (const VUD_MODULE_ACTION *a : sameImage) {
        if (SkippedWith(*a, VUD_COMMENT_SAME_IMAGE)) {
            return Status(pending ? VUD_STATUS_PENDING_REBOOT : VUD_STATUS_UP_TO_DATE);
        }
    }
    for (const VUD_MODULE_ACTION *a : six) {
        if (Is(*a, VUD_ACTION_SKIP) && a->ActionComment == 7) {
            return Status(VUD_STATUS_UPDATE_SKIP);
        }
    }
    return Status(pending ? VUD_STATUS_PENDING_REBOOT : VUD_STATUS_UPDATE_NOT_AVAILABLE);
}
