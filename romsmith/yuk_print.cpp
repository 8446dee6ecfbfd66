// What the update tool prints on its own: the banner, the version listing
// with the installed drivers, and the wait for a key at the end of
// interactive mode.
#include <cstdio>
#include <termios.h>
#include <unistd.h>

#include "cmdparse.h"
#include "kepdrivers.h"
#include "yuk.h"

namespace {

// Base drivers in the order of the listing: access-layer id and name.
struct BaseDriverRow {
    uint32_t Id;
    const char *Name;
};

const BaseDriverRow kBaseDrivers[] = {
    {7, "xol"}, {8, "tesk"}, {9, "dorv"}, {0, "xoln"}, {1, "teskn"}, {3, "dorvn"}, {5, "sivon"},
};

}  // namespace

void PrintBanner(void)
{
    std::printf("\n%s\n%s\n%s\n\n", ROMSMITH_PRODUCT_TITLE, ROMSMITH_VERSION_LINE, ROMSMITH_NOTICE_LINE);
    std::fflush(stdout);
}

void PrintVersions(void)
{
    std::printf("Version:\n");
    std::printf("Mox SDK    - %d.%.2d.%.2d.%.2d\n", 2, 43, 8, 0);
    _GetRomsmithCallbacks()->PrintDriverVersions();
    std::fflush(stdout);
}

void PrintDriverVersions(void)
{
    if (IsCommandParamPresent("debug_mox_driver")) {
        char version[64] = "";
        if (KepGetDriverVersion(version) == 0) {
            std::printf("Mox driver - %s\n", version);
        } else {
            std::printf("Mox driver - unknown\n");
        }
    }
    for (const BaseDriverRow &driver : kBaseDrivers) {
        char version[64] = "";
        bool known = KepGetBaseDriverVersionById(driver.Id, version, sizeof(version)) == 0;
        std::printf("%-10s- %s\n", driver.Name, known ? version : "unknown");
    }
    std::fflush(stdout);
}

void WaitForKeyPress(void)
{
    struct termios saved;
    bool haveTerminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerminal) {
        struct termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    char key = 0;
    ssize_t got = read(STDIN_FILENO, &key, 1);
    (void)got;
    if (haveTerminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }
}
