// Which host is in use, loading it on first use, and the default host.
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "sim_control.h"
#include "sim_device.h"
#include "sim_drivers.h"
#include "sim_folder_watch.h"
#include "sim_host.h"
#include "sim_moxdriver.h"
#include "sim_sriov.h"
#include "sim_ini.h"

namespace {
std::string g_pinnedDirectory;
bool g_loaded = false;
// The host in use was loaded whole (its description read and its state in place).
bool g_usable = false;
SimHost g_host;

bool IsAbsolute(const char *path) { return path != nullptr && path[0] == '/'; }

// A directory of ours: created with mode 0700 when missing, never a
// symbolic link, owned by the real user; with mustBePrivate, closed to group
// and others too.
bool PrepareOwnDirectory(const std::string &path, bool mustBePrivate)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !SimMakeDirectories(path.substr(0, slash))) {
        return false;
    }
    mkdir(path.c_str(), 0700);
    struct stat info = {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        return false;
    }
    return !mustBePrivate || (info.st_mode & 077) == 0;
}

bool LoadDirectory(const std::string &directory, SimHost *host, std::string *error)
{
    SimHost parsed;
    if (!SimHostReadDescription(directory, &parsed, error)) {
        return false;
    }
    if (!SimHostMaterialize(parsed, error)) {
        return false;
    }
    *host = parsed;
    return true;
}

// The default host's directory, created (with its description) when missing.
bool PrepareDefaultHost(std::string *directory, std::string *error)
{
    *directory = SimHostDefaultDirectory();
    if (!PrepareOwnDirectory(*directory, directory->rfind("/tmp/", 0) == 0)) {
        *error = "cannot use " + *directory + " as the default host directory (not a private directory of ours)";
        directory->clear();
        return false;
    }
    std::string text;
    if (!SimReadFile(*directory + "/host.ini", &text) &&
        !SimWriteFile(*directory + "/host.ini", SimHostDefaultDescriptionText())) {
        *error = "cannot write " + *directory + "/host.ini";
        return false;
    }
    return true;
}

// Loads the host in use; a host that cannot be loaded stays empty.
bool Load(std::string *error)
{
    g_loaded = true;
    g_usable = false;
    g_host = SimHost();
    std::string directory = g_pinnedDirectory;
    const char *variable = std::getenv("KEP_SIMHOST");
    const bool named = directory.empty() && variable != nullptr && variable[0] != '\0';
    if (named) {
        directory = SimAbsolutePath(variable);
    }
    if (directory.empty() && !PrepareDefaultHost(&directory, error)) {
        return false;
    }
    g_host.directory = directory;
    if (!LoadDirectory(directory, &g_host, error)) {
        *error = std::string(named ? "KEP_SIMHOST names no usable simulated host" : "cannot load host") + ": " +
                 *error + (named ? " (simhost create DIR makes one)" : "");
        return false;
    }
    g_usable = true;
    if (g_host.virtualClock && !SimClockIsVirtual()) {
        SimClockStartVirtualAtRealTime();
    }
    return true;
}
} // namespace

bool SimHostReadDescription(const std::string &given, SimHost *host, std::string *error)
{
    const std::string directory = SimAbsolutePath(given);
    std::string text;
    if (!SimReadFile(directory + "/host.ini", &text)) {
        *error = "cannot read " + directory + "/host.ini";
        return false;
    }
    *host = SimHost();
    if (!SimHostParseDescription(text, host, error)) {
        *error = directory + "/host.ini: " + *error;
        return false;
    }
    host->directory = directory;
    return true;
}

const SimHost &SimHostCurrent(void)
{
    if (!g_loaded) {
        std::string error;
        if (!Load(&error)) {
            std::fprintf(stderr, "simhost: %s\n", error.c_str());
        }
    }
    return g_host;
}

const SimHost *SimHostIfLoaded(void) { return g_loaded ? &g_host : nullptr; }

bool SimHostUsable(void)
{
    (void)SimHostCurrent();
    return g_usable;
}

std::string SimHostFile(const std::string &relative)
{
    const std::string &directory = SimHostCurrent().directory;
    return directory.empty() ? std::string() : directory + "/" + relative;
}

bool SimHostDriverLoaded(const std::string &driver)
{
    const SimHost &host = SimHostCurrent();
    auto fault = host.faults.find("driver." + driver);
    if (fault != host.faults.end()) {
        return fault->second == "loaded";
    }
    for (const auto &extra : host.extraDrivers) {
        if (extra == driver) {
            return true;
        }
    }
    for (const auto &adapter : host.adapters) {
        if (adapter.driver == driver) {
            return true;
        }
    }
    return false;
}

std::string SimHostFault(std::string_view adapter, std::string_view fault)
{
    const SimHost &host = SimHostCurrent();
    if (host.faults.empty()) {
        return std::string(); // the common case, asked at every register read
    }
    std::string key;
    key.reserve(adapter.size() + 1 + fault.size());
    key.append(adapter).append(".").append(fault);
    auto found = host.faults.find(key);
    return found == host.faults.end() ? std::string() : found->second;
}

std::string SimHostDefaultDirectory(void)
{
    const char *state = std::getenv("XDG_STATE_HOME");
    if (IsAbsolute(state)) {
        return std::string(state) + "/kep-simhost";
    }
    const char *home = std::getenv("HOME");
    if (IsAbsolute(home)) {
        return std::string(home) + "/.local/state/kep-simhost";
    }
    return "/tmp/kep-simhost-" + std::to_string(getuid());
}

std::string SimHostDefaultDescription(void) { return SimHostDefaultDescriptionText(); }

bool SimHostCreate(const std::string &given, const std::string &description, std::string *error)
{
    const std::string directory = SimAbsolutePath(given);
    std::string text = description.empty() ? SimHostDefaultDescriptionText() : description;
    SimHost host;
    if (!SimHostParseDescription(text, &host, error)) {
        return false;
    }
    if (directory.empty() || !PrepareOwnDirectory(directory, false)) {
        *error = "cannot create the host directory '" + given + "'";
        return false;
    }
    struct stat info = {};
    if (lstat((directory + "/host.ini").c_str(), &info) == 0) {
        *error = given + " already holds a host";
        return false;
    }
    if (!SimWriteFile(directory + "/host.ini", text)) {
        *error = "cannot write " + directory + "/host.ini";
        return false;
    }
    host.directory = directory;
    return SimHostMaterialize(host, error);
}

bool SimHostUse(const std::string &directory, std::string *error)
{
    g_pinnedDirectory = SimAbsolutePath(directory);
    SimHostReload();
    if (directory.empty()) {
        return true;
    }
    std::string reason;
    if (!Load(&reason)) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    }
    return true;
}

bool SimHostSetFault(const std::string &directory, const std::string &name, const std::string &value,
                     std::string *error)
{
    std::string path = SimAbsolutePath(directory) + "/host.ini";
    std::string text;
    SimHost host;
    if (!SimReadFile(path, &text)) {
        *error = "cannot read " + path;
        return false;
    }
    if (!SimHostParseDescription(text, &host, error)) {
        *error = path + ": " + *error;
        return false;
    }
    if (value != "off" && !SimHostCheckFault(host, name, value, error)) {
        return false;
    }
    std::string edited = SimIniEdit(text, "faults", "", name, value == "off" ? nullptr : &value);
    if (!SimWriteFile(path, edited)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

void SimHostReload(void)
{
    // The devices go first: releasing one may still write its flash, which
    // needs its adapter of the host description.
    SimDeviceReset();
    SimSriovReset(); // the VFs' records, after their devices
    g_loaded = false;
    g_usable = false;
    g_host = SimHost();
    SimShellHostReset();
    SimMgmtReset();
    SimLegacyReset();
    SimMoxReset();
    SimForgetCheckedFolders();
    SimFolderWatchReset();
}

std::string SimHostDirectory(void) { return SimHostCurrent().directory; }

const SimAdapter *SimHostFindVmnic(const std::string &vmnic)
{
    for (const auto &adapter : SimHostCurrent().adapters) {
        if (adapter.vmnic == vmnic) {
            return &adapter;
        }
    }
    return nullptr;
}

std::string SimAdapterLocationText(const SimAdapter &adapter)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%02x:%02x.%x", adapter.segment, adapter.bus, adapter.device,
                  adapter.function);
    return text;
}
