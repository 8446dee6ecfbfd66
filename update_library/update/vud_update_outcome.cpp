// The answers the front end needs after the update loop: the status of a
// step as an exit code, whether a module of some device still waits for its
// update, whether an updated device needs a further run after its reset,
// and the strongest reset action any updated device asks for.
#include "vud_device.h"
#include "vud_device_update.h"
#include "vud_log.h"
#include "vud_reset.h"
#include "vud_update_steps.h"

namespace {

// Every module bit except 0x008 and the firmware activation.
constexpr uint32_t kModulesOfAnUpdate = VUD_MODULE_EEPROM | VUD_MODULE_NVM | VUD_MODULE_OROM | VUD_MODULE_PHY_NVM |
                                        VUD_MODULE_RO | VUD_MODULE_NETLIST | VUD_MODULE_MIN_SREV | VUD_MODULE_VPD |
                                        VUD_MODULE_IDEEPROM;
// The modules whose update can ask for a reset of the whole adapter.
constexpr uint32_t kModulesNeedingReset = VUD_MODULE_EEPROM | VUD_MODULE_NVM | VUD_MODULE_RO | VUD_MODULE_NETLIST;

static_assert(kModulesOfAnUpdate == 0x3F7u && kModulesNeedingReset == 0x63u);

bool IsRequired(const VUD_MODULE_ACTION &Action) { return Action.Action == VUD_ACTION_UPDATE_REQUIRED; }

bool Named(const char *Path) { return Path[0] != '\0'; }

// The reset actions the exit message can name, strongest first. A device
// whose word carries several of them needs the strongest one.
struct ResetAction {
    uint32_t Flag;
    const char *Text;
};

const ResetAction kResetActions[] = {
    {VUD_RESET_FLAG_POWER, "power cycle"},
    {VUD_RESET_FLAG_DOUBLE_REBOOT, "double reboot"},
    {VUD_RESET_FLAG_REBOOT, "reboot"},
    {VUD_RESET_FLAG_BMC, "BMC reset"},
};

constexpr uint32_t kNoResetAction = sizeof(kResetActions) / sizeof(kResetActions[0]);

// The rank of the strongest action of the word (0 strongest); kNoResetAction
// when the word names none.
uint32_t ResetRank(uint32_t Word)
{
    for (uint32_t rank = 0; rank < kNoResetAction; rank++) {
        if (VudIsResetFlagSet(Word, kResetActions[rank].Flag)) {
            return rank;
        }
    }
    return kNoResetAction;
}

void LogDeviceLine(VUD_DEVICE *Device, const char *Format, const char *Text = nullptr)
{
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    if (location == nullptr) {
        return;
    }
    VudDebugPrint(Format, static_cast<int>(location->Bus), static_cast<int>(KepLocationDevice(location)),
                  static_cast<int>(KepLocationFunction(location)), Text);
}

// Sets Out to whether some device of the list passes Test; the
// first one that does is named in the debug line.
uint32_t FindDevice(VUD_LIST *DeviceList, bool (*Test)(VUD_DEVICE *), const char *Line, bool *Out)
{
    if (DeviceList == nullptr || Out == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Out = false;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device != nullptr && Test(device)) {
            LogDeviceLine(device, Line);
            *Out = true;
            break;
        }
    }
    return VUD_SUCCESS;
}

}  // namespace

bool _VudAreModulesUpdated(VUD_DEVICE *Device, uint32_t Mask)
{
    if (Device == nullptr) {
        return false;
    }
    static const uint32_t kOrder[] = {VUD_MODULE_EEPROM, VUD_MODULE_NVM,     VUD_MODULE_OROM,
                                      VUD_MODULE_PHY_NVM, VUD_MODULE_RO,     VUD_MODULE_NETLIST,
                                      VUD_MODULE_MIN_SREV, VUD_MODULE_VPD,   VUD_MODULE_IDEEPROM};
    bool updated = false;
    for (uint32_t bit : kOrder) {
        VUD_MODULE_ACTION action = {};
        if ((Mask & bit) == 0 || !_VudGetModuleAction(Device, bit, &action) || action.Action != VUD_ACTION_DONE) {
            continue;
        }
        if (action.Result != VUD_SUCCESS) {
            return false;
        }
        updated = true;
    }
    // A finished activation alone decides: the modules it activates count
    // only once it succeeded.
    if ((Mask & VUD_MODULE_ACTIVATION) != 0 && Device->Activation.Action == VUD_ACTION_DONE) {
        return Device->Activation.Result == VUD_SUCCESS;
    }
    return updated;
}

bool _VudIsUpdateRequired(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return false;
    }
    return (IsRequired(Device->Eeprom.Action) && Named(Device->Eeprom.ImagePath)) ||
           (IsRequired(Device->Nvm.Action) && Named(Device->Nvm.ImagePath)) ||
           (IsRequired(Device->Orom.Action) && Named(Device->Orom.ImagePath)) ||
           (IsRequired(Device->Netlist.Action) && Named(Device->Netlist.ImagePath)) ||
           IsRequired(Device->PhyNvm.Action) || (IsRequired(Device->Ro.Action) && Named(Device->Ro.ImagePath)) ||
           Device->Security.OptInAction == VUD_ACTION_UPDATE_REQUIRED;
}

bool _VudIsNextUpdateRequired(VUD_DEVICE *Device)
{
    return _VudAreModulesUpdated(Device, kModulesOfAnUpdate) && Device->UpdateAvailable != 0;
}

uint32_t VudNextUpdateAvailable(VUD_LIST *DeviceList, bool *Available)
{
    return FindDevice(DeviceList, _VudIsUpdateRequired, "[%04d.%02d.%02d] device requires update\n", Available);
}

uint32_t VudIsNextUpdateAvailable(VUD_LIST *DeviceList, bool *Next)
{
    return FindDevice(DeviceList, _VudIsNextUpdateRequired, "[%04d.%02d.%02d] device requires next update\n", Next);
}

const char *VudGetExitResetAction(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return "";
    }
    // The strongest action that any updated device needs; on equal actions
    // the first device is named.
    VUD_DEVICE *chosen = nullptr;
    uint32_t best = kNoResetAction;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr || !_VudAreModulesUpdated(device, kModulesOfAnUpdate) ||
            !_VudAreModulesUpdated(device, kModulesNeedingReset)) {
            continue;
        }
        uint32_t rank = ResetRank(device->ResetType);
        if (rank < best) {
            best = rank;
            chosen = device;
        }
    }
    if (chosen == nullptr) {
        return "";
    }
    LogDeviceLine(chosen, "[%04d.%02d.%02d] device requires %s\n", kResetActions[best].Text);
    return kResetActions[best].Text;
}
