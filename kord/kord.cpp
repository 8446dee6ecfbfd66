// The port tool's main routine: banner, debug log, command line and usage,
// the device list and its initialization, exactly one action, then the
// release, the final message and the exit code of the run's status.
#include "kord.h"

#include <cstdio>
#include <cstring>

#include "kepbringup.h"
#include "kepos_debug.h"
#include "kepos_util.h"
#include "kord_cmdline.h"
#include "kord_devices.h"
#include "kord_log.h"
#include "kord_status.h"
#include "kord_views.h"

namespace {

constexpr char kKordVersion[] = "1.43.8.0";
constexpr uint32_t kVersionMajor = 1u;
constexpr uint32_t kVersionMinor = 43u;
constexpr uint32_t kVersionBuild = 8u;
constexpr uint32_t kVersionFix = 0u;

constexpr char kPortOptionWarning[] = "\nWarning: Any changes to the port option configuration will require a reboot "
                                      "before the device will function correctly.";

void KordPrintBanner(void)
{
    std::puts("Kord Tool");
    std::printf("KORD version: v%s\n", kKordVersion);
    std::printf("Copyright (C) 2014 - %s Kord Tool developers. All rights reserved.\n\n", KepGetBannerYear());
}

// The remark after a successful action ("devices", "get" or "set") with
// its argument (the first word of -set).
void KordPrintClosingRemark(const char *Command, const char *Argument)
{
    // Stays null for each command and argument that has no remark, and then nothing is printed,
    // not even an empty line.
    const char *remark = nullptr;
    bool empty = Argument == nullptr || Argument[0] == '\0';
    if (std::strcmp(Command, "devices") == 0) {
        // The warning goes with the plain list and with "branding"; another argument of -devices
        // gets none.
        remark = empty || std::strcmp(Argument, "branding") == 0 ? kPortOptionWarning : nullptr;
    } else if (std::strcmp(Command, "get") == 0) {
        remark = empty ? kPortOptionWarning : nullptr;
    } else if (std::strcmp(Command, "set") == 0 && !empty) {
        if (std::strcmp(Argument, "tx_balancing") == 0) {
            remark = "\nThe tx_balancing setting has been changed on this device. Please ensure that you have the "
                     "right drivers that support this feature. You must reboot the system for the change to take "
                     "effect.";
        } else if (std::strcmp(Argument, "siov") == 0) {
            remark = "\nThe S-IOV setting has been changed on this device. Please reboot the system for the change "
                     "to take effect.";
        } else if (std::strcmp(Argument, "max_pwr") == 0) {
            remark = "\nThe max power setting has been changed on this device. Please reboot the system for the "
                     "change to take effect.";
        } else {
            // Any other first word was taken as a port option, just as KordSetDevicesFeature does.
            // A new feature word needs its own branch in both places.
            remark = "\nThe port options have changed for this device. You must reboot for the device to function "
                     "correctly.";
        }
    }
    if (remark != nullptr) {
        std::puts(remark);
    }
}

// Steps 6 to 11: the Mox driver switch, the device list, the selection,
// the initialization and the one action.
KORD_STATUS RunOnDevices(KORD_LIST *Devices)
{
    if (KordIsCommandOptionPresent("debug_mox_driver")) {
        // The flag is set before the device list is built, so that it already holds when the
        // adapters are opened.
        KordSetAdapterOpeningFlags(KORD_OPEN_FLAGS_MOX_DRIVER);
        KEP_STATUS kep = KepInitializeMoxDriverConnection(0);
        // KEP_STATUS_NOT_IMPLEMENTED does not stop the run: the driver mode is switched on in that
        // case too.
        if (kep != KEP_SUCCESS && kep != KEP_STATUS_NOT_IMPLEMENTED) {
            std::puts("\nError: Cannot use Mox driver.");
            return KORD_MOX_DRIVER_MISSING;
        }
        KepSetMoxDriverMode(true);
        std::puts("Tool will use Mox driver.");
    }
    KORD_STATUS status = KordGetDevicesList(Devices);
    if (status != KORD_SUCCESS) {
        return status;
    }
    uint32_t count = KordListGetSize(Devices);
    if (count == 0) {
        return KORD_NO_SUPPORTED_ADAPTERS;
    }
    // Devices are numbered from 1, and 0 stands for no selection. That is why an explicit 0 is
    // refused below: with three devices 1 to 3 pass, while 0 and 4 give KORD_INVALID_ADAPTER. When
    // both options are given, -nic wins over -location.
    uint32_t selected = 0;
    if (KordIsCommandOptionPresent("nic")) {
        status = KordGetNumberCmdLineArgument("nic", &selected);
        if (status == KORD_VALUE_OUT_OF_RANGE) {
            // An index too wide to read selects no device.
            return KORD_INVALID_ADAPTER;
        }
        if (status != KORD_SUCCESS) {
            return status;
        }
        if (selected == 0 || selected > count) {
            return KORD_INVALID_ADAPTER;
        }
    } else if (KordIsCommandOptionPresent("location")) {
        char location[KORD_ARGUMENT_SIZE] = {};
        status = KordGetStringCmdLineArgument("location", location);
        if (status != KORD_SUCCESS) {
            return status;
        }
        selected = KordGetDeviceIndex(Devices, location);
        if (selected == 0 || selected > count) {
            return KORD_INVALID_ADAPTER;
        }
    }
    // The status of the initialization is kept in run, apart from status, because a failure on
    // some adapters does not stop the action but must still reach the exit code after it.
    KORD_STATUS run = KordInitializeDevicesList(Devices, selected);
    bool empty = KordListGetSize(Devices) == 0;
    // The run ends here without the base driver, without any device left, or when the one selected
    // device failed. With no selection, a failed adapter lets the others go on. A list emptied
    // under a success status is reported as KORD_NO_SUPPORTED_ADAPTERS.
    if (run == KORD_BASE_DRIVER_MISSING || empty || (selected != 0 && run == KORD_ADAPTER_INITIALIZATION_FAILED)) {
        return run == KORD_SUCCESS && empty ? KORD_NO_SUPPORTED_ADAPTERS : run;
    }

    char argument[KORD_ARGUMENT_SIZE] = {};
    // The first action found is the one that runs: -devices comes before -get, and -get before
    // -set.
    if (KordIsCommandOptionPresent("devices")) {
        status = KordGetStringCmdLineArgument("devices", argument);
        if (status != KORD_SUCCESS) {
            return status;
        }
        status = KordGetDevicesData(Devices, argument);
        // The list can be shown without this data, so the view below is printed either way.
        // Missing support sets run to success, even over an earlier initialization failure;
        // another failure becomes the result.
        if (status == KORD_FEATURE_NOT_SUPPORTED) {
            run = KORD_SUCCESS;
        } else if (status != KORD_SUCCESS) {
            KORD_LOG_FAILURE("KordGetDevicesData status", status);
            run = status;
        }
        status = KordPrintDevicesListView(Devices, argument);
        if (status != KORD_SUCCESS) {
            run = status;
        }
        KordPrintClosingRemark("devices", argument);
        return run;
    }
    if (KordIsCommandOptionPresent("get")) {
        status = KordGetStringCmdLineArgument("get", argument);
        if (status == KORD_SUCCESS) {
            status = KordGetDevicesData(Devices, argument);
        }
        // Each step needs the one before it, so the data is printed only when it was read. Unlike
        // in -devices, a failure returns at once and no remark follows.
        if (status == KORD_SUCCESS) {
            status = KordPrintDevicesData(Devices, argument);
        }
        if (status != KORD_SUCCESS) {
            return status;
        }
        KordPrintClosingRemark("get", argument);
        return run;
    }
    // Stays 0 without -cage. The maximum power change refuses 0 as out of range, while the other
    // changes do not use the value.
    uint32_t cage = 0;
    if (KordIsCommandOptionPresent("cage")) {
        status = KordGetNumberCmdLineArgument("cage", &cage);
        if (status != KORD_SUCCESS) {
            KORD_LOG_FAILURE("KordGetNumberCmdLineArgument status", status);
            return status;
        }
    }
    if (!KordIsCommandOptionPresent("set")) {
        return run;
    }
    char secondWord[KORD_ARGUMENT_SIZE] = {};
    status = KordGetStringCmdLineArgumentAndOption("set", argument, secondWord);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("KordGetStringCmdLineArgumentAndOption status", status);
        return status;
    }
    status = KordSetDevicesFeature(Devices, argument, secondWord, cage);
    // A setting that was already in place is no error, and since nothing changed the reboot remark
    // is left out as well.
    if (status == KORD_SAME_SETTING_ACTIVE || status == KORD_SETTING_ALREADY_SET) {
        return run;
    }
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("KordSetDevicesFeature status", status);
        return status;
    }
    KordPrintClosingRemark("set", argument);
    return run;
}

}  // namespace

// Parsing, usage and the device run all end in one status, which then gives both the final message
// and the exit code. No path returns early, so the device list is released and the log closed on
// each of them.
int32_t KordMain(int32_t ArgumentCount, char **Arguments)
{
    KordPrintBanner();
    // Without its log the run goes on: the log serves diagnosis only.
    (void)KordOpenDebugLog();
    KepDebugPrint(KORD_TRACE_CATEGORY, "KORD version: v%u.%.2u.%.2u.%.2u\n", kVersionMajor, kVersionMinor,
                  kVersionBuild, kVersionFix);
    KORD_TRACE_ENTRY();
    KORD_LIST devices;
    // Done before the command line is parsed, because the release below also runs after a parse
    // error and needs a valid, empty list.
    KordListInitialize(&devices);
    KORD_STATUS status = KordParseCommandLine(ArgumentCount, Arguments);
    if (status == KORD_SUCCESS) {
        // An argument count of 1 means just the program name, which is answered with the usage
        // like a help option.
        if (KordIsCommandOptionPresent("h") || KordIsCommandOptionPresent("?") || KordIsCommandOptionPresent("help") ||
            ArgumentCount == 1) {
            status = KordPrintUsage();
        } else {
            status = RunOnDevices(&devices);
        }
    }
    KORD_STATUS released = KordReleaseDevicesList(&devices);
    // A failed release replaces the status of the run, so even a successful action then ends with
    // the release's message and exit code.
    if (released != KORD_SUCCESS) {
        status = released;
    }
    std::printf("\n%s\n", KordErrorToString(status));
    int32_t exitCode = KordStatusToExitCode(status);
    KordCloseDebugLog();
    return exitCode;
}
