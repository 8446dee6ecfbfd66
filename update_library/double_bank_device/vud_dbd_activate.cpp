// Activation of a two-bank update: the activation word of the modules
// written in this run, the EMP reset that lets the firmware switch banks,
// the reset the host still needs and the updates pending activation.
#include "kepadminq.h"
#include "kepflash.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_gen_device_handle.h"
#include "vud_reset.h"

namespace {

// Parts of the activation word.
constexpr uint32_t kActivatePreserveAll = 0x80;
constexpr uint32_t kActivatePreserveDefaults = 0x100;
constexpr uint32_t kActivatePreserveSelected = 0x200;
constexpr uint32_t kActivatePreserveRecovery = 0x400;
constexpr uint32_t kActivateNvm = 0x1000;
constexpr uint32_t kActivateOrom = 0x2000;
constexpr uint32_t kActivateNetlist = 0x4000;

// Reset levels the firmware asks for.
constexpr uint32_t kResetLevelNone = 0;
constexpr uint32_t kResetLevelPowerCycle = 1;
constexpr uint32_t kResetLevelReboot = 2;
constexpr uint32_t kResetLevelEmpr = 4;

constexpr uint32_t kAllResetFlags = 0x7F;
constexpr uint32_t kPreservationDefaults = 1;

bool Written(const VUD_MODULE_ACTION &Action) { return Action.Action == VUD_ACTION_DONE; }

}  // namespace

uint32_t _VudDoubleBankDeviceGetActivationWord(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return 0;
    }
    uint32_t word = 0;
    switch (Device->Preservation) {
    case 1:
        word = kActivatePreserveDefaults;
        break;
    case 2:
        word = kActivatePreserveRecovery;
        break;
    case 3:
        word = kActivatePreserveSelected;
        break;
    default:
        word = kActivatePreserveAll;
        break;
    }
    if (Written(Device->Nvm.Action)) {
        const uint32_t flags = _VudDoubleBankDeviceGetUpdateFlags(Device);
        word |= kActivateNvm;
        word |= (flags & VUD_DBD_UPDATE_SKIP_OROM) == 0 ? kActivateOrom : 0;
        word |= (flags & VUD_DBD_UPDATE_SKIP_NETLIST) == 0 ? kActivateNetlist : 0;
    }
    word |= Written(Device->Orom.Action) ? kActivateOrom : 0;
    word |= Written(Device->Netlist.Action) ? kActivateNetlist : 0;
    return word;
}

uint32_t _VudDoubleBankDeviceActivateNvmModules(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    KEP_STATUS kep = KepWriteActivate(handle, _VudDoubleBankDeviceGetActivationWord(Device));
    if (kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepWriteActivate", kep);
        return VUD_UPDATE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceRequestEmpr(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    bool restriction = false;
    KEP_STATUS kep = KepIsResetRestrictionSupported(handle, &restriction);
    if (kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepIsResetRestrictionSupported", kep);
        return VUD_DEVICE_ERROR;
    }
    if (Device->Nvm.Action.Action != VUD_ACTION_DONE ||
        VudIsResetFlagSet(Device->ResetType, VUD_RESET_FLAG_DELAYED_REBOOT) ||
        _VudDoubleBankDeviceIsInRecoveryMode(Device) || (!restriction && Device->Preservation == kPreservationDefaults)) {
        return VUD_DBD_NO_EMPR;
    }
    kep = KepActivateNewFirmware(handle);
    if (kep == KEP_STATUS_EMPR_NOT_POSSIBLE) {
        VudDebugPrint("EMPR is not allowed and wasn't performed.\n");
        return VUD_DBD_NO_EMPR;
    }
    if (kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepActivateNewFirmware", kep);
        return VUD_UPDATE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceSetResetLevel(VUD_DEVICE *Device, bool EmprDone, bool DpllUpgraded,
                                           bool PowerCycleRequired)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (DpllUpgraded) {
        VudDebugPrint("DPLL FW upgrade complete.\n");
        if (PowerCycleRequired) {
            VudUnsetResetFlag(&Device->ResetType, kAllResetFlags);
            VudSetResetFlag(&Device->ResetType, VUD_RESET_FLAG_POWER);
            return VUD_SUCCESS;
        }
    }
    uint32_t level = 0;
    KEP_STATUS kep = KepGetRequiredResetLevel(handle, &level);
    if (kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepGetRequiredResetLevel", kep);
        return VUD_UPDATE_ERROR;
    }
    uint32_t flag = 0;
    switch (level) {
    case kResetLevelNone:
        break;
    case kResetLevelPowerCycle:
        flag = VUD_RESET_FLAG_POWER;
        break;
    case kResetLevelReboot:
        flag = VUD_RESET_FLAG_REBOOT;
        break;
    case kResetLevelEmpr:
        flag = EmprDone ? 0 : VUD_RESET_FLAG_REBOOT;
        break;
    default:
        VudDebugPrint("Unexpected reset type - %X.\n", level);
        return VUD_UPDATE_ERROR;
    }
    VudUnsetResetFlag(&Device->ResetType, kAllResetFlags);
    if (flag != 0) {
        VudSetResetFlag(&Device->ResetType, flag);
    }
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceGetPendingUpdateCapabilities(VUD_DEVICE *Device, uint32_t *)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = VUD_SUCCESS;
    if (!_VudDoubleBankDeviceIsInRecoveryMode(Device)) {
        KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
        uint32_t bits = 0;
        KEP_STATUS kep = handle == nullptr ? KEP_SUCCESS : KepIsPendingUpdate(handle, &bits);
        if (handle == nullptr) {
            status = VUD_DEVICE_ERROR;
        } else if (kep != KEP_SUCCESS) {
            VUD_DBD_LOG_ERROR("KepIsPendingUpdate", kep);
            status = VUD_DEVICE_ERROR;
        } else {
            Device->NvmUpdatePending |= (bits & VUD_DBD_PENDING_NVM) != 0 ? 1 : 0;
            Device->Orom.UpdatePending |= (bits & VUD_DBD_PENDING_OROM) != 0 ? 1 : 0;
            Device->Netlist.UpdatePending |= (bits & VUD_DBD_PENDING_NETLIST) != 0 ? 1 : 0;
        }
    }
    VudDebugPrint("Pending NVM update    : %d\n", Device->NvmUpdatePending);
    VudDebugPrint("Pending OROM update   : %d\n", Device->Orom.UpdatePending);
    VudDebugPrint("Pending Netlist update: %d\n", Device->Netlist.UpdatePending);
    return status;
}

uint32_t _VudDoubleBankDeviceActivateDevice(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    Device->Activation.Action = VUD_ACTION_IN_PROGRESS;
    if ((status = _VudDoubleBankDeviceActivateNvmModules(Device)) != VUD_SUCCESS) {
        Device->Activation.Action = VUD_ACTION_DONE;
        Device->Activation.Result = status;
        return _VudDoubleBankDeviceRecoveryResult(Device, status);
    }
    bool ccu = false;
    if (uint32_t asked = _VudSivoIsCcuConfigSupported(Device, &ccu); asked != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudSivoIsCcuConfigSupported", asked);
        ccu = false;
    }
    const uint32_t empr = _VudDoubleBankDeviceRequestEmpr(Device);
    Device->Activation.Action = VUD_ACTION_DONE;
    Device->Activation.Result = empr;
    status = empr == VUD_DBD_NO_EMPR ? _VudDoubleBankDeviceGetPendingUpdateCapabilities(Device, nullptr) : empr;
    bool upgraded = false;
    bool powerCycle = false;
    if (status == VUD_SUCCESS && ccu) {
        VudDebugPrint("Checking if DPLL FW upgrade is available.\n");
        if (KEP_STATUS kep = KepCheckDpllFwUpgrade(handle, &upgraded, &powerCycle); kep != KEP_SUCCESS) {
            VUD_DBD_LOG_ERROR("KepCheckDpllFwUpgrade", kep);
            status = VUD_UPDATE_ERROR;
        }
    }
    if (status == VUD_SUCCESS) {
        status = _VudDoubleBankDeviceSetResetLevel(Device, empr == VUD_SUCCESS, upgraded, powerCycle);
    }
    if (Device->NvmUpdatePending != 0) {
        Device->Eeprom.Versions.PendingETrackId = Device->Eeprom.Versions.ImageETrackId;
    }
    if (Device->Netlist.UpdatePending != 0) {
        Device->Netlist.PendingVersion = Device->Netlist.ImageVersion;
    }
    return _VudDoubleBankDeviceRecoveryResult(Device, status);
}
