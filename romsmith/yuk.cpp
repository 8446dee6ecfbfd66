// The update tool's main routine: command line, banner, log, instance lock,
// device list, configuration, initialization and filters, the one action
// the options choose, then the exit message, the exit code and the release
// of everything, on every path.
#include "yuk.h"

#include <cstdio>
#include <cstring>

#include "cmdparse.h"
#include "jup.h"
#include "kepbringup.h"
#include "qelos_i.h"
#include "vud_log.h"
#include "vud_config_file.h"
#include "vud_device.h"
#include "vud_device_filter.h"
#include "vud_device_init.h"
#include "vud_device_inventory.h"
#include "vud_device_list.h"
#include "vud_device_match.h"
#include "vud_device_optin.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_image_cache.h"
#include "vud_messages.h"
#include "vud_path.h"
#include "vud_platform.h"

namespace {

// State of one run of the main routine.
struct RomsmithRun {
    uint32_t ArgumentCount;
    char **Arguments;
    VUD_LIST Devices;
    VUD_LIST Configs;
    char Message[ROMSMITH_MESSAGE_SIZE];
    char ExitMessage[ROMSMITH_EXIT_MESSAGE_SIZE];
    char FileName[ROMSMITH_FILE_NAME_SIZE];
    uint32_t ExitCode;
    uint32_t ModeFilter;
    uint32_t YukConfig;
};

const ROMSMITH_CALLBACKS &Callbacks(void) { return *_GetRomsmithCallbacks(); }

uint32_t Map(uint32_t Status, uint32_t Fallback) { return Callbacks().StatusToErrorCode(Status, Fallback); }

// Each step returns false when the run takes the exit path.
bool Fail(RomsmithRun &Run, uint32_t Code)
{
    Run.ExitCode = Code;
    return false;
}

bool OpenLog(RomsmithRun &Run)
{
    bool whole = _GetOptionFileName("l", Run.FileName, sizeof(Run.FileName));
    VudSetLogPrefixes(nullptr, "Error:   ", "Warning: ", "");
    VudSetLogFlags(VUD_LOG_FLAG_WRITE);
    if (!whole || VudOpenLogFile(Run.FileName) != 0) {
        std::printf("Can't open log file (%s).\n", Run.FileName);
        std::fflush(stdout);
        return Fail(Run, VUD_LOG_FILE_ERROR);
    }
    if (Run.FileName[0] != '\0') {
        VudLogMessage(VUD_LOG_INFO, "%s\n%s\n%s\n\n", ROMSMITH_PRODUCT_TITLE, ROMSMITH_VERSION_LINE,
                      ROMSMITH_NOTICE_LINE);
        for (uint32_t i = 0; i < Run.ArgumentCount; i++) {
            VudLogMessage(VUD_LOG_INFO, "%s ", Run.Arguments[i] == nullptr ? "" : Run.Arguments[i]);
        }
        VudLogMessage(VUD_LOG_INFO, "\n\n");
    }
    return true;
}

bool CheckInterfaceOption(RomsmithRun &Run)
{
    if (IsCommandSubParamPresent("if", "devlink")) {
        VudLogMessage(VUD_LOG_WARNING, "Devlink interface is available only under Linux OS.\n");
        return Fail(Run, VUD_BAD_COMMAND_PARAMETER);
    }
    if (IsCommandSubParamPresent("if", "vendor")) {
        VudLogMessage(VUD_LOG_WARNING, "Vendor interface is available only under Linux & FreeBSD OSes.\n");
        return Fail(Run, VUD_BAD_COMMAND_PARAMETER);
    }
    if (IsCommandSubParamPresent("if", "ioctl")) {
        VudLogMessage(VUD_LOG_WARNING, "Please note that '%s' interface has been changed to '%s'.\n", "ioctl",
                      "vendor");
        return Fail(Run, VUD_BAD_COMMAND_PARAMETER);
    }
    return true;
}

bool ConnectMoxDriver(RomsmithRun &Run)
{
    if (!IsCommandParamPresent("ziv") && !IsCommandParamPresent("debug_mox_driver")) {
        return true;
    }
    VudSetBaseDriverModeAllowed(0);
    KEP_STATUS status = KepInitializeMoxDriverConnection(0);
    if (status != KEP_SUCCESS && status != KEP_STATUS_NOT_IMPLEMENTED) {
        VUD_LOG_CALL_ERROR("KepInitializeMoxDriverConnection", status);
        VudLogMessage(VUD_LOG_WARNING, "Cannot connect to Mox driver. Verify if driver is installed.\n");
        return Fail(Run, VUD_BAD_COMMAND_PARAMETER);
    }
    KepSetMoxDriverMode(true);
    VudLogMessage(VUD_LOG_INFO, "Tool will use Mox driver.\n");
    return true;
}

// Steps 3 to 17: checks, command line, banner, log, early options, lock.
bool Prepare(RomsmithRun &Run)
{
    if (!KepGetOsType(nullptr)) {
        VudLogMessage(VUD_LOG_ERROR, "Wrong OS.\n");
        return Fail(Run, VUD_GENERIC_ERROR);
    }
    uint32_t parsed = ParseCommandLine(static_cast<int32_t>(Run.ArgumentCount), Run.Arguments, Run.Message,
                                       sizeof(Run.Message));
    if (parsed != 0) {
        PrintBanner();
        std::printf("%s\n", Run.Message);
        std::fflush(stdout);
        return Fail(Run, parsed == VUD_CUSTOM_MESSAGES_ERROR ? VUD_CUSTOM_MESSAGES_ERROR
                                                             : VUD_BAD_COMMAND_PARAMETER);
    }
    if (!IsCommandParamPresent("s")) {
        PrintBanner();
    }
    SetOemCallbacks();
    if (IsCommandParamPresent("a")) {
        _VudSetArchivePath(GetCommandStringParam("a"));
    }
    uint32_t outputs = _RefuseOutputNamingAnInput();
    if (outputs != VUD_SUCCESS) {
        return Fail(Run, outputs);
    }
    if (IsCommandParamPresent("l") && !OpenLog(Run)) {
        return false;
    }
    VudDebugPrint("Process PID: %d.\n", static_cast<int>(_VudGetProcessId()));
    if (IsCommandParamPresent("h") || IsCommandParamPresent("?")) {
        Callbacks().PrintUsage();
        return false;
    }
    if (!CheckInterfaceOption(Run) || !ConnectMoxDriver(Run)) {
        return false;
    }
    if (IsCommandParamPresent("v")) {
        PrintVersions();
        return false;
    }
    if (IsCommandParamPresent("messages") && LoadCustomMessages() != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Error loading messages from file.\n");
        return Fail(Run, VUD_CUSTOM_MESSAGES_ERROR);
    }
    if (IsInteractiveMode()) {
        PrintUpdateWarning();
    }
    const char *location = GetCommandStringParam("location");
    if (location != nullptr && !IsLocationParamValid(location)) {
        VudLogMessage(VUD_LOG_WARNING, "Incorrect format of location parameter.\n");
        return Fail(Run, VUD_BAD_COMMAND_PARAMETER);
    }
    uint32_t locked = JupLockInstance(location);
    if (locked != 0) {
        VudLogMessage(VUD_LOG_WARNING, "Another instance of the Romsmith is running. Exiting.\n");
        return Fail(Run, locked);
    }
    return true;
}

// Steps 18 to 27: run flags, device list, configuration, initialization
// and filters.
bool BuildDeviceList(RomsmithRun &Run)
{
    Run.ModeFilter = SetRunFlags();
    Run.ExitCode = VudGetDevicesList(&Run.Devices);
    if (Run.ExitCode != 0 && Run.ExitCode != VUD_DEVICE_NOT_FOUND) {
        return false;
    }
    uint32_t status = 0;
    const char *location = GetCommandStringParam("location");
    if (location != nullptr) {
        VudSetFlag(VUD_RUN_LOCATION);
        if ((status = VudFilterDevicesByPciSegmentBus(&Run.Devices, location)) != 0) {
            return Fail(Run, status);
        }
        if (VudListGetSize(&Run.Devices) == 0) {
            VudLogMessage(VUD_LOG_WARNING, "No device was found at the specified location.\n");
            return Fail(Run, VUD_DEVICE_NOT_FOUND);
        }
        if ((status = VudCheckAvailabilityForParallelModeForDevicesOnList(&Run.Devices)) != 0) {
            return Fail(Run, status);
        }
    }
    if ((Run.ExitCode = ReadConfigFile(&Run.Configs)) != 0) {
        return false;
    }
    bool haveConfig = VudListGetSize(&Run.Configs) != 0;
    if (haveConfig && (status = VudMarkFunctionsShouldNotBeInitialized(&Run.Devices, &Run.Configs)) != 0) {
        return Fail(Run, status);
    }
    Run.ExitCode = VudInitializeDevices(&Run.Devices);
    if (IsCommandParamPresent("m") && (status = _FilterDevicesByMacOption(&Run.Devices)) != 0) {
        return Fail(Run, status);
    }
    if (IsCommandParamPresent("nvmsettings") && (status = SetNvmSettingsFilePath(&Run.Devices)) != 0) {
        return Fail(Run, status);
    }
    if (!IsInteractiveMode() && (VudIsFlagSet(VUD_RUN_RECOVERY_DEVICES) || VudIsFlagSet(VUD_RUN_UPDATE_DEVICES)) &&
        (status = VudFilterDevicesByMode(&Run.Devices, Run.ModeFilter)) != 0) {
        return Fail(Run, status);
    }
    if (haveConfig) {
        if ((status = VudUpdateDevicesList(&Run.Devices, &Run.Configs, 1)) != 0) {
            return Fail(Run, Map(status, VUD_CONFIG_FILE_ERROR));
        }
        if ((status = VudFilterDevicesUnsupportedByRsb(&Run.Devices)) != 0) {
            return Fail(Run, status);
        }
    }
    return true;
}

void NothingSelected(RomsmithRun &Run, const char *Message, uint32_t Code)
{
    if (Run.ExitCode != 0) {
        VudDebugPrint("A device list is empty because of an initialization error.\n");
        return;
    }
    VudLogMessage(VUD_LOG_INFO, "%s", Message);
    Run.ExitCode = Code;
}

// A failing call of an action step is logged and becomes the exit code.
#define SET_ON_FAILURE(Run, Callee, Call)            \
    do {                                             \
        uint32_t failure_ = (Call);                  \
        if (failure_ != 0) {                         \
            VUD_LOG_CALL_ERROR(Callee, failure_); \
            (Run).ExitCode = failure_;               \
        }                                            \
    } while (0)

void RunUpdate(RomsmithRun &Run)
{
    if (!_GetOptionFileName("u", Run.FileName, sizeof(Run.FileName))) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open XML file '%s'.\n", Run.FileName);
        Run.ExitCode = VUD_RESULTANT_FILE_ERROR;
        return;
    }
    uint32_t status = Callbacks().UpdateDevices(&Run.Devices, Run.FileName);
    if (status != 0) {
        Run.ExitCode = Map(status, VUD_UPDATE_ERROR);
        return;
    }
    VudLogMessage(VUD_LOG_INFO, "Checking update availability for next tool run.\n");
    SET_ON_FAILURE(Run, "VudCheckUpdateAvailability", VudCheckUpdateAvailability(&Run.Devices, &Run.Configs));
}

void RunInventory(RomsmithRun &Run)
{
    uint32_t status = VudInventoryDevices(&Run.Devices, VUD_INVENTORY_PRE_UPDATE);
    if (status != 0) {
        Run.ExitCode = Map(status, VUD_INVENTORY_ERROR);
    }
    _ApplyModeActions(&Run.Devices);
    // The text inventory goes to the log only; its failure changes nothing.
    (void)VudLogInventory(&Run.Devices, nullptr, VUD_REPORT_TEXT);
}

void RunDiscovery(RomsmithRun &Run)
{
    uint32_t status = VudInventoryDevices(&Run.Devices, VUD_INVENTORY_PRE_UPDATE);
    if (status != 0) {
        Run.ExitCode = Map(status, VUD_INVENTORY_ERROR);
    }
    if (!_GetOptionFileName("d", Run.FileName, sizeof(Run.FileName))) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open inventory file '%s'.\n", Run.FileName);
        Run.ExitCode = VUD_RESULTANT_FILE_ERROR;
        return;
    }
    status = VudLogInventory(&Run.Devices, Run.FileName, VUD_REPORT_OEM_FLOW1);
    if (status != 0) {
        Run.ExitCode = status;
    } else {
        VudLogMessage(VUD_LOG_INFO, "Discovery report created.\n");
    }
}

void RunOptIn(RomsmithRun &Run)
{
    SET_ON_FAILURE(Run, "VudInventoryDevices", VudInventoryDevices(&Run.Devices, VUD_INVENTORY_PRE_UPDATE));
    if (VudOptIn(&Run.Devices) != 0) {
        Run.ExitCode = VUD_NVM_OPTIN_ERROR;
    }
}

// Step 28: the one action the options choose.
bool RunAction(RomsmithRun &Run)
{
    if (IsInteractiveMode()) {
        uint32_t status = InteractiveMode(&Run.Devices);
        if (status != 0) {
            Run.ExitCode = status;
        } else {
            SET_ON_FAILURE(Run, "VudCheckUpdateAvailability", VudCheckUpdateAvailability(&Run.Devices, &Run.Configs));
        }
        return true;
    }
    uint32_t selected = 0;
    uint32_t status = VudCountDeviceNumberByState(&Run.Devices, VUD_FLAG_SELECTED, &selected);
    if (status != 0) {
        return Fail(Run, status);
    }
    if (IsCommandParamPresent("u") || VudIsFlagSet(VUD_RUN_ROLLBACK)) {
        if (selected > 0) {
            RunUpdate(Run);
        } else {
            NothingSelected(Run, "No devices to update.\n", Map(VUD_DEVICE_NOT_FOUND, VUD_DEVICE_NOT_FOUND));
        }
    } else if (IsCommandParamPresent("i")) {
        if (selected > 0) {
            RunInventory(Run);
        } else {
            NothingSelected(Run, "No devices to inventory.\n", VUD_DEVICE_NOT_FOUND);
        }
    } else if (IsCommandParamPresent("d")) {
        if (selected > 0) {
            RunDiscovery(Run);
        } else {
            VudLogMessage(VUD_LOG_INFO, "No devices to discovery.\n");
        }
    } else if (IsCommandParamPresent("optinminsrev") && selected > 0) {
        RunOptIn(Run);
    }
    return true;
}

// Step 29: key revocation and the XML result file.
void AfterAction(RomsmithRun &Run)
{
    if (IsCommandParamPresent("FusesRevokeSigROT")) {
        SET_ON_FAILURE(Run, "VudSetFusesRevokeSigRot", VudSetFusesRevokeSigRot(&Run.Devices));
    }
    SET_ON_FAILURE(Run, "VudUpdateSigRotKeys", VudUpdateSigRotKeys(&Run.Devices));
    if (!IsCommandParamPresent("o")) {
        return;
    }
    if (!_GetOptionFileName("o", Run.FileName, sizeof(Run.FileName))) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open result file '%s'.\n", Run.FileName);
        Run.ExitCode = VUD_RESULTANT_FILE_ERROR;
        return;
    }
    bool optInOnly = IsCommandParamPresent("optinminsrev") && !IsCommandParamPresent("i");
    bool afterUpdate =
        IsCommandParamPresent("u") || optInOnly || IsInteractiveMode() || VudIsFlagSet(VUD_RUN_ROLLBACK);
    if (afterUpdate && VudInventoryDevices(&Run.Devices, VUD_INVENTORY_POST_UPDATE) != 0) {
        Run.ExitCode = VUD_UPDATE_ERROR;
    }
    SET_ON_FAILURE(Run, "LogXmlInventory", Callbacks().LogXmlInventory(&Run.Devices, Run.FileName));
}

// Steps 30 to 33: exit message and exit code.
uint32_t Finish(RomsmithRun &Run)
{
    uint32_t status = GetExitMessage(&Run.Devices, Run.ExitMessage, sizeof(Run.ExitMessage));
    if (status != 0) {
        Run.ExitCode = status;
    }
    uint32_t code = Map(Run.ExitCode, VUD_GENERIC_ERROR);
    uint32_t result = Callbacks().ConvertReturnCode(&Run.Devices, code);
    if (result != VUD_BAD_COMMAND_PARAMETER && IsInteractiveMode()) {
        std::printf("%s", Run.ExitMessage);
        std::printf("\nTool execution completed with the following status: %s.\n",
                    VudGetMessage(VUD_MESSAGE_KIND_ERROR, result));
        if ((Run.YukConfig & YUK_CONFIG_NO_KEY_PRESS) == 0) {
            std::printf("Press any key to exit.");
            std::fflush(stdout);
            WaitForKeyPress();
        }
        std::fflush(stdout);
    } else if (Run.ExitMessage[0] != '\0') {
        VudLogMessage(VUD_LOG_INFO, "%s", Run.ExitMessage);
    }
    VUD_LOG_CALL_ERROR("Romsmith exit code", result);
    return result;
}

// Step 34: release in order, whatever happened before. The status of the
// log's close: 7 when the log could not be written whole.
uint32_t Release(RomsmithRun &Run)
{
    VudFreeConfigList(&Run.Configs);
    VudFreeDevicesList(&Run.Devices, true);
    VudReleaseImageFileCache();
    VudFreeAdapterList();
    VudFreeCustomMessages();
    (void)JupUnlockInstance();
    uint32_t log = VudCloseLogFile();
    QelInstallInterruptHook(false);
    return log;
}

}  // namespace

uint32_t RomsmithMain(uint32_t ArgumentCount, char **Arguments)
{
    RomsmithRun run{};
    run.ArgumentCount = ArgumentCount;
    run.Arguments = Arguments;
    VudListInitialize(&run.Devices);
    VudListInitialize(&run.Configs);

    QelInstallInterruptHook(true);
    run.YukConfig = GetConfigurationEnvVariableValue();
    if (Prepare(run) && BuildDeviceList(run) && RunAction(run)) {
        AfterAction(run);
    }
    uint32_t result = Finish(run);
    // A log that lost its lines (a full disk) must not pass for a good run;
    // a run that failed on its own keeps its own code.
    uint32_t log = Release(run);
    if (log != 0 && (result == VUD_SUCCESS || result == VUD_NEXT_UPDATE_AVAILABLE || result == VUD_UPDATE_AVAILABLE)) {
        result = VUD_LOG_FILE_ERROR;
    }
    return result;
}
