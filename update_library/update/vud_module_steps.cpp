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
#include "vud_orom.h"
#include "vud_phy_nvm.h"
#include "vud_update_log.h"
#include "vud_update_steps.h"

namespace {

// What tells the steps apart: the routine and module names, the module's
// supported test and write, what counts as a failure and what the step then
// returns, the format of the system-log line with the error text (none for
// the PHY step) and the line naming the versions (none for the PHY step).
struct STEP_KIND {
    const char *Routine;
    const char *Module;        // in the console lines
    const char *SyslogModule;  // in the system-log lines
    bool (*Supported)(VUD_DEVICE *Device, VUD_FUNCTION *Function);
    uint32_t (*Write)(VUD_DEVICE *Device, VUD_FUNCTION *Function);
    const char *Failure;       // "<write> error"
    bool VpdWarningIsSuccess;  // 119 from the family writer counts as written
    uint32_t FailureStatus;    // what a failure returns; 0: the write's status
    const char *ErrorTextFormat;
    void (*Detail)(const VUD_DEVICE *Device, char *Buffer, size_t Size);
};

void FourPartVersion(char *Buffer, size_t Size, const uint32_t *From, const uint32_t *To)
{
    std::snprintf(Buffer, Size, "  Updated from %i.%i.%i.%i to %i.%i.%i.%i", static_cast<int>(From[0]),
                  static_cast<int>(From[1]), static_cast<int>(From[2]), static_cast<int>(From[3]),
                  static_cast<int>(To[0]), static_cast<int>(To[1]), static_cast<int>(To[2]), static_cast<int>(To[3]));
}

void ETrackLine(const VUD_DEVICE *Device, char *Buffer, size_t Size)
{
    std::snprintf(Buffer, Size, "  Updated from %X to %X", Device->Eeprom.Versions.DeviceETrackId,
                  Device->Eeprom.Versions.ImageETrackId);
}

const STEP_KIND kFlashStep = {
    "_VudUpdateFlashModule", "Flash", "Flash",
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudIsFlashSupported(D); },
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudUpdateFlash(D); },
    "_VudUpdateFlash error", true, 0, "  %s", ETrackLine};

// Whatever the cause, a failed EEPROM write is a failed module update (6),
// but for an image refused as made for another device, which keeps its own
// status (28): nothing was written, and another image is what it takes.
const STEP_KIND kEepromStep = {
    "_VudUpdateEepromModule", "EEPROM", "EEPROM",
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudIsEepromModuleSupported(D); },
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudUpdateEeprom(D); },
    "_VudUpdateEeprom error", true, VUD_UPDATE_ERROR, "%s", ETrackLine};

// The option ROM names the device's CIVD before and the image's after.
const STEP_KIND kOromStep = {
    "_VudUpdateOromModule", "OROM", "OROM",
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudIsOromSupported(D); },
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudUpdateOrom(D); },
    "_VudUpdateOrom error", false, 0, "%s",
    [](const VUD_DEVICE *D, char *Buffer, size_t Size) {
        std::snprintf(Buffer, Size, "  Updated from %X to %X", D->Orom.SecondVersion, D->Orom.Civd);
    }};

const STEP_KIND kPhyNvmStep = {
    "_VudUpdatePhyNvmModule", "PHY NVM", "PHY NVM",
    [](VUD_DEVICE *, VUD_FUNCTION *F) { return _VudIsPhyNvmSupported(F); },
    [](VUD_DEVICE *, VUD_FUNCTION *F) { return _VudUpdatePhyNvm(F); },
    "_VudUpdatePhyNvm error", false, 0, nullptr, nullptr};

const STEP_KIND kNetlistStep = {
    "_VudUpdateNetlistModule", "Netlist", "Netlist",
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudIsNetlistSupported(D); },
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudUpdateNetlist(D); },
    "_VudUpdateNetlist error", false, 0, "%s",
    [](const VUD_DEVICE *D, char *Buffer, size_t Size) {
        FourPartVersion(Buffer, Size, D->Netlist.DeviceVersion.Words, D->Netlist.ImageVersion.Words);
    }};

const STEP_KIND kIdeepromStep = {
    "_VudUpdateIdeepromModule", "ID EEPROM", "ID EEPROM",
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudIsIdeepromSupported(D); },
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudUpdateIdeeprom(D); },
    "_VudUpdateIdeeprom error", false, 0, "%s",
    [](const VUD_DEVICE *D, char *Buffer, size_t Size) {
        FourPartVersion(Buffer, Size, D->Ideeprom.DeviceVersion, D->Ideeprom.ImageVersion);
    }};

const STEP_KIND kRoStep = {
    "_VudUpdateRoModule", "RO module", "RO Module",
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudIsRoModuleSupported(D); },
    [](VUD_DEVICE *D, VUD_FUNCTION *) { return _VudUpdateRoTrailer(D); },
    "_VudUpdateRoTrailer error", false, 0, "%s",
    [](const VUD_DEVICE *D, char *Buffer, size_t Size) {
        std::snprintf(Buffer, Size, "  Updated to 0x%X", D->Ro.ImageVersion[0]);
    }};

// The system-log line of the outcome, naming the function's location (the
// device's default function unless the step has its own) and branding.
void SyslogOutcome(const STEP_KIND &Kind, VUD_DEVICE *Device, VUD_FUNCTION *Function, const char *Branding,
                   uint32_t Level, const char *Outcome)
{
    static const KEP_DEVICE_LOCATION kNone = {};
    const KEP_DEVICE_LOCATION *location = Function != nullptr && Function->AdapterNode != nullptr
                                              ? &Function->AdapterNode->DeviceLocation
                                              : _VudGetDeviceLocation(Device);
    if (location == nullptr) {
        location = &kNone;
    }
    VudSyslog(Level, "%s update %s for [" VUD_LOCATION_FORMAT "] - %s", Kind.SyslogModule, Outcome,
              VUD_LOCATION_ARGS(location), Branding);
}

// One run of a step. Function is the PHY step's own function, else null. On
// failure the mask becomes what is still pending.
uint32_t RunStep(const STEP_KIND &Kind, VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *Mask)
{
    char branding[1024] = "";
    _VudDeviceBrandingName(Device, Function, branding, sizeof(branding));
    bool supported = Kind.Supported(Device, Function);
    _VudLogModuleOperation(VUD_LOG_INFO, Kind.Module, "update", "started", supported);
    uint32_t status = Kind.Write(Device, Function);
    bool written = status == VUD_SUCCESS || (Kind.VpdWarningIsSuccess && status == VUD_VPD_INTEGRITY_WARNING);
    if (!written) {
        uint32_t returned =
            Kind.FailureStatus != 0 && status != VUD_NVM_IMAGE_NOT_COMPATIBLE ? Kind.FailureStatus : status;
        KEP_LOG_FAILURE_TEXT(VUD_UPDATE_LOG_TAG, Kind.Routine, Kind.Failure, status, VudDebugPrint);
        // Whether the family's sequence counts this failure as the device's
        // or not, the device's outcome line names it failed.
        Device->ModuleStepFailed = 1;
        _VudLogModuleOperation(VUD_LOG_ERROR, Kind.Module, "update", "failed", supported);
        SyslogOutcome(Kind, Device, Function, branding, VUD_LOG_ERROR, "failed");
        if (Kind.ErrorTextFormat != nullptr) {
            VudSyslog(VUD_LOG_ERROR, Kind.ErrorTextFormat, VudGetMessage(VUD_MESSAGE_KIND_ERROR, returned));
        }
        uint32_t mask = _VudGetUpdateModuleMask(Device, Function != nullptr ? Function : Device->DefaultFunction, true);
        if (Mask != nullptr) {
            *Mask = mask;
        }
        return returned;
    }
    _VudLogModuleOperation(VUD_LOG_INFO, Kind.Module, "update", "successful", supported);
    SyslogOutcome(Kind, Device, Function, branding, VUD_LOG_INFO, "successful");
    if (Kind.Detail != nullptr) {
        char detail[96];
        Kind.Detail(Device, detail, sizeof(detail));
        VudLogMessage(VUD_LOG_INFO, "%s\n", detail);
        VudSyslog(VUD_LOG_INFO, "%s", detail);
    }
    return status;
}

uint32_t RunDeviceStep(const STEP_KIND &Kind, VUD_DEVICE *Device, uint32_t *Mask)
{
    return Device == nullptr ? VUD_INVALID_PARAMETER : RunStep(Kind, Device, nullptr, Mask);
}

// Ends a module that records its own final state.
void Finish(VUD_MODULE_ACTION &Action, uint32_t Status)
{
    Action.Action = VUD_ACTION_DONE;
    Action.Result = VudStatusToErrorCode(Status, VUD_UPDATE_ERROR);
}

// The write of a module that builds its own image and records its own final
// state: in progress, the image built, written through the default
// function's adapter (NoHandle when there is none), done with the result.
template <typename Write>
uint32_t WriteOwnImage(VUD_DEVICE *Device, VUD_MODULE_ACTION &Action, const char *CreateFailure,
                       uint32_t (*Create)(VUD_DEVICE *, VUD_IMAGE_HANDLE *), uint32_t NoHandle, Write WriteImage)
{
    Action.Action = VUD_ACTION_IN_PROGRESS;
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = Create(Device, &image);
    KEP_ADAPTER_HANDLE handle = nullptr;
    if (status != VUD_SUCCESS) {
        KEP_LOG_FAILURE_TEXT(VUD_UPDATE_LOG_TAG, __func__, CreateFailure, status, VudDebugPrint);
    } else if ((handle = _VudGetDeviceAdapterHandle(Device)) == nullptr) {
        VUD_UPDATE_LOG_ERROR("VudGetKepAdapterHandle", NoHandle);
        status = NoHandle;
    } else {
        status = WriteImage(handle, image);
    }
    Finish(Action, status);
    _VudFreeImageHandle(&image);
    return status;
}

}  // namespace

uint32_t _VudUpdateFlashModule(VUD_DEVICE *Device, uint32_t *Mask) { return RunDeviceStep(kFlashStep, Device, Mask); }

uint32_t _VudUpdateEepromModule(VUD_DEVICE *Device, uint32_t *Mask)
{
    return RunDeviceStep(kEepromStep, Device, Mask);
}

uint32_t _VudUpdateOromModule(VUD_DEVICE *Device, uint32_t *Mask) { return RunDeviceStep(kOromStep, Device, Mask); }

uint32_t _VudUpdatePhyNvmModule(VUD_FUNCTION *Function, uint32_t *Mask)
{
    if (Function == nullptr || Function->Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return RunStep(kPhyNvmStep, Function->Device, Function, Mask);
}

uint32_t _VudUpdateNetlistModule(VUD_DEVICE *Device, uint32_t *Mask)
{
    return RunDeviceStep(kNetlistStep, Device, Mask);
}

uint32_t _VudUpdateIdeepromModule(VUD_DEVICE *Device, uint32_t *Mask)
{
    return RunDeviceStep(kIdeepromStep, Device, Mask);
}

uint32_t _VudUpdateRoModule(VUD_DEVICE *Device, uint32_t *Mask) { return RunDeviceStep(kRoStep, Device, Mask); }

uint32_t _VudUpdateIdeeprom(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!_VudIsIdeepromSupported(Device)) {
        Finish(Device->Ideeprom.Action, VUD_SUCCESS);
        return VUD_SUCCESS;
    }
    return WriteOwnImage(Device, Device->Ideeprom.Action, "_VudCreateIdeepromImage error", _VudCreateIdeepromImage,
                         VUD_INVALID_PARAMETER, [&](KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE &Image) {
                             KEP_STATUS written =
                                 KepWritePhyIdNvmImage(Handle, Image.Data, Image.DataSize, VudShowProgress);
                             if (written != KEP_SUCCESS) {
                                 VUD_UPDATE_LOG_ERROR("KepWritePhyIdNvmImage", written);
                                 return VUD_UPDATE_ERROR;
                             }
                             if (VudIsFlagSet(VUD_RUN_SKIP_VERIFY)) {
                                 _VudLogModuleOperation(VUD_LOG_INFO, "ID EEPROM", "verification", "skipped", true);
                                 return VUD_SUCCESS;
                             }
                             uint32_t verified = _VudVerifyIdeeprom(Device, Image);
                             if (verified != VUD_SUCCESS) {
                                 VUD_UPDATE_LOG_ERROR("_VudVerifyIdeeprom", verified);
                                 return VUD_UPDATE_ERROR;
                             }
                             return VUD_SUCCESS;
                         });
}

uint32_t _VudUpdateRoTrailer(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = WriteOwnImage(Device, Device->Ro.Action, "_VudCreateRoImage error", _VudCreateRoImage,
                                    VUD_DEVICE_ERROR, [](KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE &Image) {
                                        KEP_STATUS written = KepUpdateFlashModule(Handle, VUD_FLASH_MODULE_RO,
                                                                                  Image.Data, Image.DataSize);
                                        if (written != KEP_SUCCESS) {
                                            VUD_UPDATE_LOG_ERROR("KepUpdateFlashModule", written);
                                            return VUD_UPDATE_ERROR;
                                        }
                                        return VUD_SUCCESS;
                                    });
    if (Device->Ro.Action.Result != VUD_SUCCESS) {
        Device->UpdateError = Device->Ro.Action.Result;
    }
    return status;
}
