// flashwright: the NVM update tool. The process entry brings the OS layer up
// around the main routine and maps a failed start to exit code 1.
#include <cstdio>

#include "flashwright_families.h"
#include "kepbringup.h"
#include "kepos_debug.h"
#include "vud_log.h"
#include "vud_platform.h"
#include "yuk.h"

namespace {

int StopAndExit(int Code)
{
    (void)KepExitOs();
    (void)KepCloseDebugLogFile();
    return Code;
}

}  // namespace

int main(int argc, char **argv)
{
    FlashwrightComposeFamilies();
    if (_VudPlatformStartHook() != 0) {
        (void)KepExitOs();
        return 1;
    }
    // Without its debug log the run goes on: the log serves diagnosis only.
    (void)VudOpenDebugLog();
    bool restore = false;
    if (_VudCheckRootPrivileges(&restore) != 0) {
        return StopAndExit(1);
    }
    KEP_STATUS status = KepInitializeOsEx(ROMSMITH_OS_QUIET | KepIsDriverlessModeDefault());
    if (status != KEP_SUCCESS) {
        if (status == KEP_STATUS_MOX_WRONG_VERSION) {
            std::printf("Cannot connect to Mox driver due to version incompatibility.\n"
                        "If you are running the tool from a mounted network share, try running it locally.\n");
        } else {
            std::printf("OS layer initialization failed.\n");
        }
        std::fflush(stdout);
        return StopAndExit(1);
    }
    uint32_t code = RomsmithMain(static_cast<uint32_t>(argc), argv);
    if (restore) {
        (void)_VudPlatformEndHook();
    }
    return StopAndExit(static_cast<int>(code));
}
