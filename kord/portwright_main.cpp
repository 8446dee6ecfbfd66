// portwright: the port-configuration tool. The process entry checks the
// operating system and the user, brings the OS layer up around the main
// routine and maps a failed bring-up to its message and exit code.
#include <cstdio>

#include "kepbringup.h"
#include "kord.h"
#include "portwright_families.h"

namespace {

constexpr int KORD_EXIT_PRE_START_FAILED = 100;
constexpr int KORD_EXIT_WRONG_SYSTEM = 2;
constexpr int KORD_EXIT_NO_DRIVER = 3;
constexpr uint32_t KORD_OS_FLAGS_QUIET = 0x01000000u;
constexpr uint32_t KORD_OS_FLAGS_DRIVERLESS = 0x01u;

// The platform's pre-start hook: nothing to prepare on this platform.
int KordPreInitialize(void)
{
    return 0;
}

typedef struct {
    KEP_STATUS Status;
    const char *Message;
    int ExitCode;
} KORD_BRING_UP_FAILURE;

constexpr KORD_BRING_UP_FAILURE kBringUpFailures[] = {
    {KEP_STATUS_INCORRECT_OS, "\nThis program was built for a different version of operating system.",
     KORD_EXIT_WRONG_SYSTEM},
    {KEP_STATUS_ACCESS_DENIED, "\nInsufficient privileges. Please run this program from the Administrator account.",
     KORD_EXIT_WRONG_SYSTEM},
    {KEP_STATUS_BASE_DRIVER_NOT_FOUND, "\nError: Could not find required base driver.", KORD_EXIT_NO_DRIVER},
    {KEP_STATUS_CONNECTION_FAILED, "\nUnable to locate the driver component. Please reinstall program.",
     KORD_EXIT_NO_DRIVER},
};

int ReportBringUpFailure(KEP_STATUS Status)
{
    for (const KORD_BRING_UP_FAILURE &failure : kBringUpFailures) {
        if (failure.Status == Status) {
            std::puts(failure.Message);
            return failure.ExitCode;
        }
    }
    std::puts("\nError: OS layer initialization failed.");
    return KORD_EXIT_WRONG_SYSTEM;
}

}  // namespace

int main(int argc, char **argv)
{
    PortwrightComposeFamilies();
    if (KordPreInitialize() != 0) {
        return KORD_EXIT_PRE_START_FAILED;
    }
    if (!KepGetOsType(nullptr)) {
        std::puts("\nError: Attempt to run the binary on a wrong operating system.");
        return KORD_EXIT_WRONG_SYSTEM;
    }
    // Only root may touch the adapters; nothing else runs for another user.
    if (KepCheckAdministratorRights() != KEP_SUCCESS) {
        std::puts("\nError: Administrator privileges are required to run the tool.");
        return KORD_EXIT_WRONG_SYSTEM;
    }
    uint32_t flags = KepIsDriverlessModeDefault() != 0 ? KORD_OS_FLAGS_QUIET | KORD_OS_FLAGS_DRIVERLESS
                                                       : KORD_OS_FLAGS_QUIET;
    KEP_STATUS status = KepInitializeOsEx(flags);
    int exitCode = status == KEP_SUCCESS ? KordMain(argc, argv) : ReportBringUpFailure(status);
    (void)KepExitOs();
    return exitCode;
}
