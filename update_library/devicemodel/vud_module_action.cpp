// Writes one action and comment into several module blocks of a device;
// the emptiness and order of module versions.
#include "vud_device.h"

namespace {

void Write(VUD_MODULE_ACTION &Block, uint32_t Action, uint32_t Comment)
{
    Block.Action = Action;
    Block.ActionComment = Comment;
}

}  // namespace

void _VudSetModuleAction(VUD_DEVICE *Device, uint32_t Modules, uint32_t Action, uint32_t Comment)
{
    if (Device == nullptr) {
        return;
    }
    if ((Modules & VUD_MODULE_NVM) != 0) {
        Write(Device->Nvm.Action, Action, Comment);
    }
    if ((Modules & VUD_MODULE_EEPROM) != 0) {
        Write(Device->Eeprom.Action, Action, Comment);
    }
    if ((Modules & VUD_MODULE_OROM) != 0) {
        Write(Device->Orom.Action, Action, Comment);
    }
    if ((Modules & VUD_MODULE_PHY_NVM) != 0) {
        Write(Device->PhyNvm.Action, Action, Comment);
    }
    if ((Modules & VUD_MODULE_RO) != 0) {
        Write(Device->Ro.Action, Action, Comment);
    }
    if ((Modules & VUD_MODULE_MIN_SREV) != 0) {
        Device->Security.OptInAction = Action;
        Device->Security.OptInActionComment = Comment;
    }
}

bool _VudIsVersionZero(const uint32_t *Version)
{
    for (uint32_t i = 0; i < VUD_VERSION_PARTS; i++) {
        if (Version[i] != 0) {
            return false;
        }
    }
    return true;
}

int _VudCompareVersions(const uint32_t *Image, const uint32_t *Device)
{
    for (uint32_t i = 0; i < VUD_VERSION_PARTS; i++) {
        if (Image[i] != Device[i]) {
            return Image[i] < Device[i] ? -1 : 1;
        }
    }
    return 0;
}
