// The host's own answers to the ESXi shell commands the programs run,
// generated from the host description: esxcli listings, vmkload_mod,
// esxcfg-module, ls of the VIB descriptions, interface up/down, and the
// shell probe.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "sim_family.h"
#include "sim_host.h"

namespace {
// Holds just the interfaces that an up or down command has named; one that is absent counts as
// "Up". It lives in the process's memory until SimShellHostReset.
std::map<std::string, std::string> g_adminStatus; // vmnic -> "Up"/"Down"

// Accepts one plain shell word, which is how Answer refuses commands with further arguments,
// paths, quotes or wildcards: "vmnic0" passes, "vmnic0 -x" and "a/b" do not. Empty text is refused
// as well.
bool IsWord(const std::string &text)
{
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // may hold.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != ':') {
            return false;
        }
    }
    return true;
}

bool TakePrefix(const std::string &text, const std::string &prefix, std::string *rest)
{
    // Searching backwards from position 0 can match at the start alone. On a mismatch *rest keeps
    // its old value, so Answer can try one prefix after another with the same variable.
    if (text.rfind(prefix, 0) != 0) {
        return false;
    }
    *rest = text.substr(prefix.size());
    return true;
}

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...)
{
    // Text beyond 511 characters is cut, and the newline at the end of a row would go with it.
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    return line;
}

// The link speed the family's row gives; 10000 for one without.
const char *Speed(const std::string &family)
{
    const char *speed = SimFamilyEntry(family, &SimFamilyModel::shellLinkSpeed);
    return speed != nullptr ? speed : "10000";
}

std::string AdminStatus(const SimAdapter &adapter)
{
    auto found = g_adminStatus.find(adapter.vmnic);
    return found == g_adminStatus.end() ? "Up" : found->second;
}

std::string NicList(void)
{
    std::string text = "Name    PCI Device    Driver     Admin Status  Link Status  Speed   Duplex  MAC Address        "
                       " MTU   Description\n"
                       "------  ------------  ---------  ------------  -----------  ------  ------  -----------------"
                       "  ----  -----------\n";
    for (const auto &a : SimHostCurrent().adapters) {
        // An adapter disappears from the listing when its driver is not loaded, though VibList
        // still names that driver.
        if (!a.esxcliListed || !SimHostDriverLoaded(a.driver)) {
            continue;
        }
        // An interface taken down shows its link as down too, whatever link status the description
        // gives.
        std::string link = AdminStatus(a) == "Up" ? a.linkStatus : "Down";
        // ESXi lists a legacy driver by its bare name ("tesk" for net-tesk).
        std::string driver = a.driver.rfind("net-", 0) == 0 ? a.driver.substr(4) : a.driver;
        // The last three MAC bytes are the adapter's bus, device and function, so 3, 0, 1 gives
        // 00:a0:c9:03:00:01. The widths follow the header above; a longer value pushes the later
        // columns to the right.
        text += Format("%-7s %-13s %-10s %-13s %-12s %-7s %-7s 00:a0:c9:%02x:%02x:%02x  1500  Tarvo Ethernet Adapter\n",
                       a.vmnic.c_str(), SimAdapterLocationText(a).c_str(), driver.c_str(), AdminStatus(a).c_str(),
                       link.c_str(), Speed(a.family), "Full", a.bus, a.device, a.function);
    }
    return text;
}

// Installed drivers with their versions: every adapter's driver, then the
// drivers of [host] drivers.
std::vector<std::pair<std::string, std::string>> InstalledDrivers(void)
{
    std::vector<std::pair<std::string, std::string>> drivers;
    // Two adapters with the same driver give one entry, with the version of the first adapter. An
    // extra driver that an adapter already uses is not repeated either.
    std::set<std::string> seen;
    for (const auto &a : SimHostCurrent().adapters) {
        if (seen.insert(a.driver).second) {
            drivers.emplace_back(a.driver, a.driverVersion);
        }
    }
    for (const auto &extra : SimHostCurrent().extraDrivers) {
        if (seen.insert(extra).second) {
            drivers.emplace_back(extra, "1.0.0");
        }
    }
    return drivers;
}

std::string VibList(void)
{
    std::string text = "Name                 Version              Vendor  Acceptance Level  Install Date\n"
                       "-------------------  -------------------  ------  ----------------  ------------\n";
    for (const auto &[driver, version] : InstalledDrivers()) {
        text += Format("%-20s %-20s Tarvo   VMwareCertified   2026-01-05\n", driver.c_str(), version.c_str());
    }
    return text;
}

std::string ModuleList(void)
{
    std::string text = "Name                     Used Size (kb)\n";
    for (const auto &driver : InstalledDrivers()) {
        // This filter is what sets the module list apart from the VIB list: installed but unloaded
        // drivers are left out here.
        if (SimHostDriverLoaded(driver.first)) {
            text += Format("%-24s %-4d %d\n", driver.first.c_str(), 1, 512);
        }
    }
    return text;
}

bool ModuleInfo(const std::string &driver, std::string *output)
{
    // Looks among the installed drivers without asking whether they are loaded, so a driver
    // missing from "vmkload_mod -l" can still be described here. An unknown name leaves *output
    // alone.
    for (const auto &[name, version] : InstalledDrivers()) {
        if (name == driver) {
            *output = Format("esxcfg-module module information\n"
                             " input file: /usr/lib/vmware/vmkmod/%s\n"
                             " Version: Version %s, Build: 1, Interface: 9.2\n"
                             " License: ThirdParty:Tarvo\n",
                             name.c_str(), version.c_str());
            return true;
        }
    }
    return false;
}

// "ls /var/db/esximg/vibs/<prefix>*.xml": the host's VIB descriptions whose
// names start with prefix, as host paths, sorted like ls.
bool ListVibs(const std::string &prefix, std::string *output)
{
    std::set<std::string> names;
    DIR *folder = opendir(SimHostFile("root/var/db/esximg/vibs").c_str());
    // A folder that cannot be opened gives no names, the same result as a folder without a match.
    if (folder != nullptr) {
        for (struct dirent *entry = readdir(folder); entry != nullptr; entry = readdir(folder)) {
            std::string name = entry->d_name;
            // The length test keeps prefix and ".xml" from sharing characters: for prefix "a.xml"
            // the name "a.xml" fits both tests but is 5 characters long where 9 are needed. Names
            // with a leading dot are skipped, as a shell's wildcard does.
            if (name.rfind(prefix, 0) == 0 && name.size() >= prefix.size() + 4 &&
                name.compare(name.size() - 4, 4, ".xml") == 0 && name[0] != '.') {
                names.insert(name);
            }
        }
        closedir(folder);
    }
    for (const auto &name : names) {
        *output += "/var/db/esximg/vibs/" + name + "\n";
    }
    return !names.empty();
}

// Lines of text that contain word, as grep prints them.
bool Grep(const std::string &text, const std::string &word, std::string *output)
{
    // The word is compared as plain text and not as a pattern, so a dot matches just a dot.
    std::istringstream lines(text);
    std::string line;
    output->clear();
    while (std::getline(lines, line)) {
        if (line.find(word) != std::string::npos) {
            *output += line + "\n";
        }
    }
    return !output->empty();
}

// A base command (no pipe): true with its exit code and output when known.
bool Answer(const std::string &command, int *exitStatus, std::string *output)
{
    // Callers must pass an empty *output, since ListVibs appends to it and some branches leave it
    // alone.
    std::string rest;
    int status = 0;
    if (command == "echo $0") {
        *output = "sh\n";
    } else if (command == "esxcli network nic list") {
        *output = NicList();
    } else if (command == "esxcli software vib list") {
        *output = VibList();
    } else if (command == "vmkload_mod -l") {
        *output = ModuleList();
    } else if (TakePrefix(command, "esxcfg-module -i ", &rest) && rest.size() > 12 &&
               rest.compare(rest.size() - 12, 12, " 2>/dev/null") == 0 && IsWord(rest.substr(0, rest.size() - 12))) {
        // 12 is the length of " 2>/dev/null", and the size test above ensures at least one
        // character of driver name before it. An unknown driver exits with 1 and no output.
        status = ModuleInfo(rest.substr(0, rest.size() - 12), output) ? 0 : 1;
    } else if (TakePrefix(command, "ls /var/db/esximg/vibs/", &rest) && rest.size() > 17 &&
               rest.compare(rest.size() - 17, 17, "*.xml 2>/dev/null") == 0 && IsWord(rest.substr(0, rest.size() - 17))) {
        // 17 is the length of "*.xml 2>/dev/null"; what stands before it is the name prefix, which
        // must be a word and so cannot lead into another folder.
        status = ListVibs(rest.substr(0, rest.size() - 17), output) ? 0 : 2;
    } else if ((TakePrefix(command, "esxcli network nic up -n ", &rest) ||
                TakePrefix(command, "esxcli network nic down -n ", &rest)) && IsWord(rest)) {
        const SimAdapter *adapter = SimHostFindVmnic(rest);
        // An unknown interface, or one whose driver is not loaded, fails with 1 and its recorded
        // status stays as it was.
        status = adapter != nullptr && SimHostDriverLoaded(adapter->driver) ? 0 : 1;
        if (status == 0) {
            // The interface name has passed IsWord and holds no spaces, so " up " can only come
            // from the command itself. After "esxcli network nic down -n vmnic3" NicList shows
            // vmnic3 with both statuses "Down".
            g_adminStatus[rest] = command.find(" up ") != std::string::npos ? "Up" : "Down";
        }
    } else {
        // *exitStatus is left untouched for an unknown command, so the 127 that Lookup in
        // sim_shell.cpp has preset remains.
        return false;
    }
    *exitStatus = status;
    return true;
}
} // namespace

// Brings the interfaces back to "Up", the answer for a name without an entry.
void SimShellHostReset(void) { g_adminStatus.clear(); }

bool SimShellHostAnswer(const std::string &command, int *exitStatus, std::string *output)
{
    output->clear();
    // Splits at the first " | grep ", 8 characters long. All that follows must be a single word,
    // so a second pipe or a quoted pattern makes the whole command unknown.
    size_t pipe = command.find(" | grep ");
    if (pipe == std::string::npos) {
        return Answer(command, exitStatus, output);
    }
    std::string word = command.substr(pipe + 8);
    std::string text;
    // The base command's exit status is replaced below by that of the search, since a shell
    // pipeline reports its last command: 0 with a matching line, 1 without.
    if (!IsWord(word) || !Answer(command.substr(0, pipe), exitStatus, &text)) {
        return false;
    }
    *exitStatus = Grep(text, word, output) ? 0 : 1;
    return true;
}
