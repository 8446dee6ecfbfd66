// Writes one action and comment into several module blocks of a device.
#include "vud_inventory.h"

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
