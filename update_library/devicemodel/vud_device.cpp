// The run flags the front end sets from its options and the base-driver mode
// switch (process-wide words of the library that the device flow tests),
// and the services of one device record: its adapter and location, the
// action comments, the module-updated queries and the module progress line.
#include "vud_device.h"

#include <initializer_list>

#include "vud_device_runflags.h"
#include "vud_log.h"

namespace {

uint32_t g_runFlags = 0;
uint8_t g_baseDriverModeAllowed = 1;

}  // namespace

void VudSetFlag(uint32_t Mask) { g_runFlags |= Mask; }

void VudClearFlag(uint32_t Mask) { g_runFlags &= ~Mask; }

bool VudIsFlagSet(uint32_t Mask) { return (g_runFlags & Mask) == Mask; }

void VudSetBaseDriverModeAllowed(uint8_t Allowed) { g_baseDriverModeAllowed = Allowed; }

uint8_t VudIsBaseDriverModeAllowed(void) { return g_baseDriverModeAllowed; }

void _VudResetRunFlagsStateForTest(void)
{
    g_runFlags = 0;
    g_baseDriverModeAllowed = 1;
}

// ---- Device record services ------------------------------------------------------

bool _VudIsDevlinkDevice(VUD_DEVICE *Device)
{
    return Device != nullptr && Device->DefaultFunction != nullptr && Device->DefaultFunction->DevlinkHandle != nullptr;
}

KEP_ADAPTER_HANDLE _VudGetDeviceAdapterHandle(VUD_DEVICE *Device)
{
    if (Device == nullptr || Device->DefaultFunction == nullptr) {
        return nullptr;
    }
    return VudGetKepAdapterHandle(Device->DefaultFunction->AdapterNode);
}

KEP_ADAPTER_HANDLE _VudGetFunctionAdapterHandle(VUD_FUNCTION *Function)
{
    return Function == nullptr || Function->AdapterNode == nullptr ? nullptr
                                                                   : VudGetKepAdapterHandle(Function->AdapterNode);
}

KEP_DEVICE_LOCATION *_VudGetDeviceLocation(VUD_DEVICE *Device)
{
    if (Device == nullptr || Device->DefaultFunction == nullptr || Device->DefaultFunction->AdapterNode == nullptr) {
        return nullptr;
    }
    return &Device->DefaultFunction->AdapterNode->DeviceLocation;
}

namespace {

struct ActionComment {
    uint32_t Comment;
    const char *Text;
};

const ActionComment kActionComments[] = {
    {1, "No image - skipping update"},
    {2, "Requested image is same as on the NIC - skipping update"},
    {3, "Requested image version is older than on the NIC - skipping update"},
    {4, "Image update is not requested - skipping update"},
    {5, "Cannot access component - skipping update"},
    {6, "The device is running in non-secure mode - skipping update"},
    {8, "One of the module updates failed - skipping update"},
    {9, "Pending reboot - skipping update"},
    {10, "Cannot revert the last update while in recovery mode. Reboot the system and then perform the desired update"},
    {11, "Requested image is not compatible with the image on the device - skipping update"},
    {12, "Rollback option is not supported on this device"},
    {13, "Image validation failed for this device"},
    {14, "Cannot update the module while in recovery mode. Reboot the system and then run the Romsmith tool again"},
    {17, "Rollback blocked - skipping update"},
    {19, "Cannot prepare the update image - skipping update"},
    {21, "NVM/Firmware Lockdown Feature is on - skipping update"},
    {22, "PHY NVM is not supported in devlink. Run the Romsmith tool again with ioctl interface"},
};

// The action block of a module bit; null for a bit without one.
const VUD_MODULE_ACTION *ModuleAction(const VUD_DEVICE *Device, uint32_t ModuleBit, VUD_MODULE_ACTION *Scratch)
{
    switch (ModuleBit) {
    case VUD_MODULE_EEPROM:
        return &Device->Eeprom.Action;
    case VUD_MODULE_NVM:
        return &Device->Nvm.Action;
    case VUD_MODULE_OROM:
        return &Device->Orom.Action;
    case VUD_MODULE_PHY_NVM:
        return &Device->PhyNvm.Action;
    case VUD_MODULE_RO:
        return &Device->Ro.Action;
    case VUD_MODULE_NETLIST:
        return &Device->Netlist.Action;
    case VUD_MODULE_MIN_SREV:
        Scratch->Action = Device->Security.OptInAction;
        Scratch->ActionComment = Device->Security.OptInActionComment;
        Scratch->Result = Device->Security.OptInResult;
        return Scratch;
    case VUD_MODULE_VPD:
        return &Device->Vpd.Action;
    case VUD_MODULE_ACTIVATION:
        return &Device->Activation;
    default:
        return nullptr;
    }
}

}  // namespace

const char *_VudGetActionComment(uint32_t Comment)
{
    for (const ActionComment &row : kActionComments) {
        if (row.Comment == Comment) {
            return row.Text;
        }
    }
    return "Incorrect action comment";
}

uint32_t _VudGetActionCommentCountForTest(void) { return sizeof(kActionComments) / sizeof(kActionComments[0]); }

bool _VudIsModuleUpdated(VUD_DEVICE *Device, uint32_t ModuleBit)
{
    if (Device == nullptr) {
        return false;
    }
    VUD_MODULE_ACTION scratch = {};
    const VUD_MODULE_ACTION *action = ModuleAction(Device, ModuleBit, &scratch);
    return action != nullptr && action->Action == VUD_ACTION_DONE && action->Result == VUD_SUCCESS;
}

bool _VudGetModuleAction(const VUD_DEVICE *Device, uint32_t ModuleBit, VUD_MODULE_ACTION *Action)
{
    if (Device == nullptr || Action == nullptr) {
        return false;
    }
    // The module-updated query leaves the ID EEPROM out; the outcome
    // queries read its block too.
    VUD_MODULE_ACTION scratch = {};
    const VUD_MODULE_ACTION *action =
        ModuleBit == VUD_MODULE_IDEEPROM ? &Device->Ideeprom.Action : ModuleAction(Device, ModuleBit, &scratch);
    if (action == nullptr) {
        return false;
    }
    *Action = *action;
    return true;
}

bool _VudIsAnyModuleUpdated(VUD_DEVICE *Device)
{
    for (uint32_t bit : {VUD_MODULE_EEPROM, VUD_MODULE_NVM, VUD_MODULE_OROM, VUD_MODULE_PHY_NVM, VUD_MODULE_RO,
                         VUD_MODULE_NETLIST}) {
        if (_VudIsModuleUpdated(Device, bit)) {
            return true;
        }
    }
    return false;
}

void _VudLogModuleOperation(uint32_t Level, const char *Module, const char *Operation, const char *State,
                            bool ModuleSupported)
{
    if (ModuleSupported) {
        VudLogMessage(Level, "\t%s %s %s.\n", Module, Operation, State);
    }
}

// The written banks never become the running ones after a failed
// activation: the adapter keeps its old image, so the device was not updated
// even though every module write succeeded. An activation that only left the
// EMP reset to a later reboot is not a failure.
bool _VudIsActivationFailed(const VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return false;
    }
    const VUD_MODULE_ACTION &activation = Device->Activation;
    return activation.Action == VUD_ACTION_DONE && activation.Result != VUD_SUCCESS &&
           activation.Result != VUD_DBD_NO_EMPR;
}
