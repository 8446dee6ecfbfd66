// The port tool's main routine: banner, debug log, command line and usage,
// then the final message and exit code of the run's status.
#include "kord.h"

#include <cstdio>

#include "kepos.h"
#include "kord_cmdline.h"
#include "kord_device.h"
#include "kord_status.h"

namespace {

constexpr char kKordVersion[] = "1.43.8.0";
constexpr uint32_t kVersionMajor = 1u;
constexpr uint32_t kVersionMinor = 43u;
constexpr uint32_t kVersionBuild = 8u;
constexpr uint32_t kVersionFix = 0u;

void KordPrintBanner(void)
{
    std::puts("Kord Tool");
    std::printf("KORD version: v%s\n", kKordVersion);
    std::printf("Copyright (C) 2014 - %s Kord Tool developers. All rights reserved.\n\n", KepGetBannerYear());
}

// The actions on devices come with the device list; until then a command
// line that asks for one is answered as not implemented.
KORD_STATUS RunAction(void)
{
    return KORD_NOT_IMPLEMENTED;
}

}  // namespace

int32_t KordMain(int32_t ArgumentCount, char **Arguments)
{
    KordPrintBanner();
    // Without its log the run goes on: the log serves diagnosis only.
    (void)KordOpenDebugLog();
    KepDebugPrint(KORD_TRACE_CATEGORY, "KORD version: v%u.%.2u.%.2u.%.2u\n", kVersionMajor, kVersionMinor,
                  kVersionBuild, kVersionFix);
    KepDebugPrint(KORD_TRACE_CATEGORY, "Entering %s\n", __func__);
    KORD_STATUS status = KordParseCommandLine(ArgumentCount, Arguments);
    if (status == KORD_SUCCESS) {
        if (KordIsCommandOptionPresent("h") || KordIsCommandOptionPresent("?") || KordIsCommandOptionPresent("help") ||
            ArgumentCount == 1) {
            status = KordPrintUsage();
        } else {
            status = RunAction();
        }
    }
    std::printf("\n%s\n", KordErrorToString(status));
    int32_t exitCode = KordStatusToExitCode(status);
    KordCloseDebugLog();
    return exitCode;
}
