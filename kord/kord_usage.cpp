// The port tool's three usage texts: the general one and those of -get and
// -set, chosen by the topic of -h, -? or -help.
#include <cstdio>
#include <cstring>

#include "kepos_debug.h"
#include "kord_cmdline.h"
#include "kord_device.h"

namespace {

constexpr const char *kGeneralUsage[] = {
    "Options:",
    "    -? [get | set] | -h [get | set] | -help [get | set]",
    "      Displays command line help if no argument is specified, otherwise usage help is printed for specified command line parameter.",
    "    -devices [branding | siov | tx_balancing]",
    "      Displays supported devices present in the system. If optional parameter is specified displays alternative view: 'branding' for branding view, 'siov' for S-IOV view, 'tx_balancing' for transmit topology scheduler view.",
    "    -get [siov | tx_balancing | max_pwr]",
    "      Displays device settings for specified feature and device. If no parameter is specified port configuration is displayed.",
    "    -nic <device_index>",
    "      Selects device with specified index.",
    "    -cage <cage_index>",
    "      Selects cage with specified index.",
    "    -set ['<option>' | 'siov [enable | disable]' | 'tx_balancing [enable | disable]' | 'max_pwr <power>']",
    "      Configures device with specified settings for specified feature. If only <option> setting is specified sets provided port option.",
    "    -location <Segment:Bus>",
    "      Selects device with specified PCIe Address.",
};

constexpr const char *kGetUsage[] = {
    "Usage:",
    " Get available port options for specified device:",
    "  kord -nic <device_index> -get",
    "  kord -location <Segment:Bus> -get",
    " Get S-IOV settings for specified device:",
    "  kord -nic <device_index> -get siov",
    " Get tx_balancing settings for specified device:",
    "  kord -nic <device_index> -get tx_balancing",
    " Get MAX Cage Power settings for specified device:",
    "  kord -nic <device_index> -get max_pwr",
    "Where:",
    "  device_index - index returned by the tool invoked with -devices switch",
    "  Segment:Bus  - PCIe Address in one of following formats: X:X, X:XX, X:XXX, XX:X, XX:XX, XX:XXX",
};

constexpr const char *kSetUsage[] = {
    "Usage:",
    " Set port option for specified device:",
    "  kord -nic <device_index> -set <option>",
    "  kord -location <Segment:Bus> -set <option>",
    " Enable or disable S-IOV for specified device:",
    "  kord -nic <device_index> -set 'siov [enable | disable]'",
    " Enable or disable tx_balancing for specified device:",
    "  kord -nic <device_index> -set 'tx_balancing [enable | disable]'",
    " Set specific MAX Cage Power for specified device and cage:",
    "  kord -nic <device_index> -cage <cage_index> -set 'max_pwr <power>'",
    "Where:",
    "  device_index - index returned by the tool invoked with -devices switch",
    "  cage_index   - cage index returned by the tool invoked with '-get max_pwr' switch",
    "  option       - one of the options returned by the tool with -get switch",
    "  power        - value of max power in the range returned by the tool invoked with '-get max_pwr' switch",
    "  Segment:Bus  - PCIe Address in one of following formats: X:X, X:XX, X:XXX, XX:X, XX:XX, XX:XXX",
};

static_assert(sizeof(kGeneralUsage) / sizeof(kGeneralUsage[0]) == 15, "general usage lines");
static_assert(sizeof(kGetUsage) / sizeof(kGetUsage[0]) == 13, "get usage lines");
static_assert(sizeof(kSetUsage) / sizeof(kSetUsage[0]) == 16, "set usage lines");

template <size_t Count>
void PrintLines(const char *const (&Lines)[Count])
{
    for (const char *line : Lines) {
        std::puts(line);
    }
}

}  // namespace

KORD_STATUS KordPrintUsage(void)
{
    KepDebugPrint(KORD_TRACE_CATEGORY, "Entering %s\n", __func__);
    char topic[KORD_ARGUMENT_SIZE] = {};
    const char *option = KordIsCommandOptionPresent("h") ? "h" : KordIsCommandOptionPresent("?") ? "?" : "help";
    KORD_STATUS status = KordGetStringCmdLineArgument(option, topic);
    if (status != KORD_SUCCESS) {
        return status;
    }
    if (topic[0] == '\0') {
        PrintLines(kGeneralUsage);
    } else if (std::strcmp(topic, "get") == 0) {
        PrintLines(kGetUsage);
    } else if (std::strcmp(topic, "set") == 0) {
        PrintLines(kSetUsage);
    } else {
        std::puts("Incorrect parameter for -help switch.");
        return KORD_BAD_COMMAND_LINE;
    }
    return KORD_SUCCESS;
}
