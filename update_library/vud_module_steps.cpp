// The module update steps the family update sequences call, one per module:
// each logs its start, runs the module's write, reports the outcome on the
// console, in the system log and in the debug log and, on failure, rewrites
// the sequence's mask so that the modules still pending are skipped.
#include <cstdio>

#include "kepflash.h"
#include "kepphynvm.h"
#include "vud_device_facts.h"
#include "vud_device_image.h"
#include "vud_device_log.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_messages.h"
#include "vud_update_log.h"
#include "vud_update_steps.h"

namespace {

// One run of a step: the module's names, whether its lines reach the
// console, and the function whose location and branding the system log
// names.
struct Step {
    const char *Routine;       // the step routine, in the debug line
    const char *Module;        // in the console lines
    const char *SyslogModule;  // in the system-log lines
    bool Supported;
    VUD_DEVICE *Device;
    VUD_FUNCTION *Function;
    char Branding[1024];
};

void Start(Step &S)
{
    _VudDeviceBrandingName(S.Device, S.Function, S.Branding, sizeof(S.Branding));
    _VudLogModuleOperation(VUD_LOG_INFO, S.Module, "update", "started", S.Supported);
}

const KEP_DEVICE_LOCATION *StepLocation(const Step &S)
{
    if (S.Function != nullptr && S.Function->AdapterNode != nullptr) {
        return &S.Function->AdapterNode->DeviceLocation;
    }
    return _VudGetDeviceLocation(S.Device);
}

void SyslogOutcome(const Step &S, uint32_t Level, const char *Outcome)
{
    static const KEP_DEVICE_LOCATION kNone = {};
    const KEP_DEVICE_LOCATION *location = StepLocation(S);
    if (location == nullptr) {
        location = &kNone;
    }
    VudSyslog(Level, "%s update %s for [" VUD_LOCATION_FORMAT "] - %s", S.SyslogModule, Outcome,
              VUD_LOCATION_ARGS(location), S.Branding);
}

// The failure of the step's operation (Failure: "<operation> error"). ErrorTextFormat is the format of the
// second system-log line with the error text of Returned (none for the PHY
// step). Returns Returned.
uint32_t Fail(Step &S, const char *Failure, uint32_t Status, uint32_t Returned, const char *ErrorTextFormat,
              uint32_t *Mask)
{
    KEP_LOG_FAILURE_TEXT(VUD_UPDATE_LOG_TAG, S.Routine, Failure, Status, VudDebugPrint);
    _VudLogModuleOperation(VUD_LOG_ERROR, S.Module, "update", "failed", S.Supported);
    SyslogOutcome(S, VUD_LOG_ERROR, "failed");
    if (ErrorTextFormat != nullptr) {
        VudSyslog(VUD_LOG_ERROR, ErrorTextFormat, VudGetMessage(VUD_MESSAGE_KIND_ERROR, Returned));
    }
    VUD_FUNCTION *function = S.Function != nullptr ? S.Function : S.Device->DefaultFunction;
    uint32_t mask = _VudGetUpdateModuleMask(S.Device, function, true);
    if (Mask != nullptr) {
        *Mask = mask;
    }
    return Returned;
}

// The success of the step; Detail is the line naming the versions (null
// for none). Returns Status.
uint32_t Succeed(const Step &S, uint32_t Status, const char *Detail)
{
    _VudLogModuleOperation(VUD_LOG_INFO, S.Module, "update", "successful", S.Supported);
    SyslogOutcome(S, VUD_LOG_INFO, "successful");
    if (Detail != nullptr) {
        VudLogMessage(VUD_LOG_INFO, "%s\n", Detail);
        VudSyslog(VUD_LOG_INFO, "%s", Detail);
    }
    return Status;
}

bool WriteSucceeded(uint32_t Status) { return Status == VUD_SUCCESS || Status == VUD_VPD_INTEGRITY_WARNING; }

void FourPartVersion(char *Buffer, size_t Size, const uint32_t *From, const uint32_t *To)
{
    std::snprintf(Buffer, Size, "  Updated from %i.%i.%i.%i to %i.%i.%i.%i", static_cast<int>(From[0]),
                  static_cast<int>(From[1]), static_cast<int>(From[2]), static_cast<int>(From[3]),
                  static_cast<int>(To[0]), static_cast<int>(To[1]), static_cast<int>(To[2]), static_cast<int>(To[3]));
}

void ETrackLine(char *Buffer, size_t Size, const VUD_DEVICE *Device)
{
    std::snprintf(Buffer, Size, "  Updated from %X to %X", Device->Eeprom.Versions.DeviceETrackId,
                  Device->Eeprom.Versions.ImageETrackId);
}

// Ends a module that records its own final state.
void Finish(VUD_MODULE_ACTION &Action, uint32_t Status)
{
    Action.Action = VUD_ACTION_DONE;
    Action.Result = VudStatusToErrorCode(Status, VUD_UPDATE_ERROR);
}

}  // namespace

uint32_t _VudUpdateFlashModule(VUD_DEVICE *Device, uint32_t *Mask)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Step step = {__func__, "Flash", "Flash", _VudIsFlashSupported(Device), Device, nullptr, ""};
    Start(step);
    uint32_t status = _VudUpdateFlash(Device);
    if (!WriteSucceeded(status)) {
        return Fail(step, "_VudUpdateFlash error", status, status, "  %s", Mask);
    }
    char detail[64];
    ETrackLine(detail, sizeof(detail), Device);
    return Succeed(step, status, detail);
}

uint32_t _VudUpdateEepromModule(VUD_DEVICE *Device, uint32_t *Mask)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Step step = {__func__, "EEPROM", "EEPROM", _VudIsEepromModuleSupported(Device), Device, nullptr, ""};
    Start(step);
    uint32_t status = _VudUpdateEeprom(Device);
    if (!WriteSucceeded(status)) {
        // Whatever the cause, a failed EEPROM write is a failed module update.
        return Fail(step, "_VudUpdateEeprom error", status, VUD_UPDATE_ERROR, "%s", Mask);
    }
    char detail[64];
    ETrackLine(detail, sizeof(detail), Device);
    return Succeed(step, status, detail);
}

uint32_t _VudUpdatePhyNvmModule(VUD_FUNCTION *Function, uint32_t *Mask)
{
    if (Function == nullptr || Function->Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Step step = {__func__, "PHY NVM", "PHY NVM", _VudIsPhyNvmSupported(Function), Function->Device, Function, ""};
    Start(step);
    uint32_t status = _VudUpdatePhyNvm(Function);
    if (status != VUD_SUCCESS) {
        return Fail(step, "_VudUpdatePhyNvm error", status, status, nullptr, Mask);
    }
    return Succeed(step, status, nullptr);
}

uint32_t _VudUpdateNetlistModule(VUD_DEVICE *Device, uint32_t *Mask)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Step step = {__func__, "Netlist", "Netlist", _VudIsNetlistSupported(Device), Device, nullptr, ""};
    Start(step);
    uint32_t status = _VudUpdateNetlist(Device);
    if (status != VUD_SUCCESS) {
        return Fail(step, "_VudUpdateNetlist error", status, status, "%s", Mask);
    }
    char detail[96];
    FourPartVersion(detail, sizeof(detail), Device->Netlist.DeviceVersion.Words, Device->Netlist.EntryVersion.Words);
    return Succeed(step, status, detail);
}

uint32_t _VudUpdateIdeepromModule(VUD_DEVICE *Device, uint32_t *Mask)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Step step = {__func__, "ID EEPROM", "ID EEPROM", _VudIsIdeepromSupported(Device), Device, nullptr, ""};
    Start(step);
    uint32_t status = _VudUpdateIdeeprom(Device);
    if (status != VUD_SUCCESS) {
        return Fail(step, "_VudUpdateIdeeprom error", status, status, "%s", Mask);
    }
    char detail[96];
    FourPartVersion(detail, sizeof(detail), Device->Ideeprom.DeviceVersion, Device->Ideeprom.ImageVersion);
    return Succeed(step, status, detail);
}

uint32_t _VudUpdateRoModule(VUD_DEVICE *Device, uint32_t *Mask)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Step step = {__func__, "RO module", "RO Module", _VudIsRoModuleSupported(Device), Device, nullptr, ""};
    Start(step);
    uint32_t status = _VudUpdateRoTrailer(Device);
    if (status != VUD_SUCCESS) {
        return Fail(step, "_VudUpdateRoTrailer error", status, status, "%s", Mask);
    }
    char detail[32];
    std::snprintf(detail, sizeof(detail), "  Updated to 0x%X", Device->Ro.ImageVersion[0]);
    return Succeed(step, status, detail);
}

uint32_t _VudUpdateIdeeprom(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_MODULE_ACTION &action = Device->Ideeprom.Action;
    if (!_VudIsIdeepromSupported(Device)) {
        Finish(action, VUD_SUCCESS);
        return VUD_SUCCESS;
    }
    action.Action = VUD_ACTION_IN_PROGRESS;
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudCreateIdeepromImage(Device, &image);
    KEP_ADAPTER_HANDLE handle = nullptr;
    if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("_VudCreateIdeepromImage", status);
    } else if ((handle = _VudGetDeviceAdapterHandle(Device)) == nullptr) {
        VUD_UPDATE_LOG_ERROR("VudGetKepAdapterHandle", VUD_INVALID_PARAMETER);
        status = VUD_INVALID_PARAMETER;
    } else {
        KEP_STATUS written = KepWritePhyIdNvmImage(handle, image.Data, image.DataSize, VudShowProgress);
        if (written != KEP_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("KepWritePhyIdNvmImage", written);
            status = VUD_UPDATE_ERROR;
        } else if (VudIsFlagSet(VUD_RUN_SKIP_VERIFY)) {
            _VudLogModuleOperation(VUD_LOG_INFO, "ID EEPROM", "verification", "skipped", true);
        } else {
            uint32_t verified = _VudVerifyIdeeprom(Device, image);
            if (verified != VUD_SUCCESS) {
                VUD_UPDATE_LOG_ERROR("_VudVerifyIdeeprom", verified);
                status = VUD_UPDATE_ERROR;
            }
        }
    }
    Finish(action, status);
    _VudFreeImageHandle(&image);
    return status;
}

uint32_t _VudUpdateRoTrailer(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_MODULE_ACTION &action = Device->Ro.Action;
    action.Action = VUD_ACTION_IN_PROGRESS;
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudCreateRoImage(Device, &image);
    KEP_ADAPTER_HANDLE handle = nullptr;
    if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("_VudCreateRoImage", status);
    } else if ((handle = _VudGetDeviceAdapterHandle(Device)) == nullptr) {
        VUD_UPDATE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        status = VUD_DEVICE_ERROR;
    } else {
        KEP_STATUS written = KepUpdateFlashModule(handle, VUD_FLASH_MODULE_RO, image.Data, image.DataSize);
        if (written != KEP_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("KepUpdateFlashModule", written);
            status = VUD_UPDATE_ERROR;
        }
    }
    Finish(action, status);
    if (action.Result != VUD_SUCCESS) {
        Device->UpdateError = action.Result;
    }
    _VudFreeImageHandle(&image);
    return status;
}
