// The usage texts of the update tool: the generic one and the one of OEM
// flow 1. Each row is printed followed by a new line.
#include <cstdio>

#include "cmdparse.h"

namespace {

const char *const kUsage[] = {
    "\nUsage:",
    "    -? / -h             Displays supported commands with description",
    "    -a <path>           Set the working directory path for all specified input\n"
    "                        and output files",
    "    -b                  Save a backup copy of the current NVM image(s)",
    "    -c <file>           Specifies the configuration database file",
    "    -f                  Skip binary comparison of device and file images if\n"
    "                        image versions are the same",
    "    -i                  Inventory mode",
    "    -if <interface>     Force the tool to use the specified driver interface.\n"
    "                        Supported interfaces are: 'vendor', 'devlink'",
    "    -l <file>           Log reporting status of tool execution",
    "    -location <SS:BBB>  Processes only the device at the specified PCI location",
    "    -m <MAC addr>       Updates only the device with specified MAC address",
    "    -o <file>           XML file reporting result of inventory/update",
    "    -optinminsrev       Set the minimum security revision enforced on the device",
    "    -p                  Keeps existing option-ROM image",
    "    -r                  Roll back mode. Must be used with -m parameter",
    "    -rd                 Reset user settings to default values",
    "    -RecoveryDevices    Recovery mode",
    "    -s                  Silent mode",
    "    -sv                 Skip images verification",
    "    -u                  Update mode",
    "    -UpdateDevices      Ignores devices in recovery mode during update",
    "    -v                  Print version of Mox SDK and ethernet driver installed\n"
    "                        in the system (base driver for Linux, Solaris, ESXi,\n"
    "                        FreeBSD and Mox driver for Windows)",
    "    -nvmsettings <file> Specifies the name of the NVM settings file",
    "    -FusesRevokeSigROT Revoke the Signature Root of Trust (SigROT).\n"
    "                       The revocation structure (KAK and ISK) that defines what\n"
    "                       to be revoked is assumed to be included in the current\n"
    "                       NVM of the device.",
};

const char *const kUsageCustom1[] = {
    "\nUsage:",
    "    -? / -h        Displays supported commands with description",
    "    -a <path>      Set the working directory path for all specified input and",
    "                   output files",
    "    -c <file>      Specifies the configuration database file",
    "    -d             Discovery mode",
    "    -f             Skip binary comparison of device and file images if image",
    "                   versions are the same",
    "    -l <file>      Log reporting status of tool execution",
    "    -m <MAC addr>  Updates only the device with specified MAC address.",
    "    -o <file>      XML file reporting result of inventory/update",
    "    -u <file>      Update mode",
    "    -p             Keeps existing option-ROM image",
    "    -rd            Reset user settings to default values.",
    "    -v             Print version of Mox SDK and ethernet driver installed in",
    "                   the system (base driver for Linux, Solaris, ESXi, FreeBSD",
    "                   and Mox driver for Windows)",
};

template <size_t N> void PrintLines(const char *const (&Lines)[N])
{
    for (const char *line : Lines) {
        std::printf("%s\n", line);
    }
    std::fflush(stdout);
}

}  // namespace

void PrintUsage(void) { PrintLines(kUsage); }

void PrintUsageCustom1(void) { PrintLines(kUsageCustom1); }
