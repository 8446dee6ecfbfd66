// The own kernel access driver's stand-in: installation, loading and
// unloading through vmkload_mod, the management connection and the
// reference counter. Its methods are in sim_moxmethods.cpp.
#include "sim_moxdriver.h"

#include <cstring>
#include <set>
#include <sys/stat.h>

#include "kep_platform.h"
#include "sim_host.h"
#include "sim_ini.h"
#include "sim_moxstate.h"

namespace {
const char kStateFile[] = "state/revazoza64e.ini";
const char kModulePath[] = "/var/log/vmware/revazoza64e.ko";
constexpr vmk_MgmtUserHandle kHandleBase = 0x4D4F580000000000ull;

std::set<vmk_MgmtUserHandle> g_connections;
int g_refusals = 0; // connection attempts still to refuse
vmk_MgmtUserHandle g_nextHandle = kHandleBase + 1;

} // namespace

// The driver's persistent state: loaded flag, version, other users.
std::string SimMoxStateValue(const std::string &key)
{
    std::string text;
    SimIni ini;
    std::string error;
    if (!SimReadFile(SimHostFile(kStateFile), &text) || !SimIniParse(text, &ini, &error)) {
        return std::string();
    }
    for (const auto &section : ini.sections) {
        if (section.kind == "driver") {
            const std::string *value = SimIniGet(section, key);
            return value == nullptr ? std::string() : *value;
        }
    }
    return std::string();
}

void SimMoxSetStateValue(const std::string &key, const std::string &value)
{
    std::string text;
    SimReadFile(SimHostFile(kStateFile), &text);
    SimWriteFile(SimHostFile(kStateFile), SimIniEdit(text, "driver", "", key, &value));
}

namespace {

bool IsInstalled(void)
{
    struct stat info = {};
    return stat(KepPlatHostPath(kModulePath).c_str(), &info) == 0;
}

int OtherUsers(void)
{
    std::string users = SimMoxStateValue("users");
    return users.empty() ? 0 : std::atoi(users.c_str());
}
} // namespace

bool SimMoxIsLoaded(void)
{
    std::string loaded = SimMoxStateValue("loaded");
    if (loaded.empty()) {
        return SimHostDriverLoaded(SIM_OWN_DRIVER_MODULE);
    }
    return loaded == "yes";
}

std::string SimMoxVersion(void)
{
    std::string version = SimMoxStateValue("version");
    return version.empty() ? "1.0.0" : version;
}

void SimMoxSetVersion(const std::string &version) { SimMoxSetStateValue("version", version); }

void SimMoxSetOtherUsers(int users) { SimMoxSetStateValue("users", std::to_string(users)); }

int SimMoxOpenConnections(void) { return static_cast<int>(g_connections.size()); }

int SimMoxReferenceCounter(vmk_MgmtUserHandle caller)
{
    int own = static_cast<int>(g_connections.size()) - (g_connections.count(caller) != 0 ? 1 : 0);
    return OtherUsers() + own;
}

bool SimMoxTryInit(const vmk_MgmtApiSignature *signature, vmk_MgmtUserHandle *handle, int *result)
{
    if (signature == nullptr || std::strncmp(signature->name, "kep", sizeof(signature->name)) != 0) {
        return false;
    }
    // The kernel accepts the signature only from the loaded module that
    // registered exactly this version and vendor.
    bool matches = signature->version == 0x01000001u &&
                   std::strncmp(signature->vendor, "Tarvo Corporation ", sizeof(signature->vendor)) == 0;
    bool refused = !matches || !SimMoxIsLoaded() || handle == nullptr;
    if (!refused && g_refusals > 0) {
        g_refusals--;
        refused = true;
    }
    if (refused) {
        *result = -1;
        return true;
    }
    *handle = g_nextHandle++;
    g_connections.insert(*handle);
    *result = 0;
    return true;
}

bool SimMoxOwnsHandle(vmk_MgmtUserHandle handle) { return g_connections.count(handle) != 0; }

int SimMoxDestroy(vmk_MgmtUserHandle handle) { return g_connections.erase(handle) != 0 ? 0 : -1; }

int SimMoxInvoke(vmk_MgmtUserHandle handle, uint32_t callbackId, uint32_t paramCount, void *record)
{
    // A connection exists only while the module is loaded: the loader does
    // not unload a module that has users.
    if (paramCount != 1 || record == nullptr) {
        return -1;
    }
    return SimMoxServeMethod(handle, callbackId, static_cast<uint8_t *>(record));
}

bool SimMoxShellAnswer(const std::string &command, int *exitStatus, std::string *output)
{
    output->clear();
    if (command == "vmkload_mod -l | grep revazoza64e") {
        *exitStatus = SimMoxIsLoaded() ? 0 : 1;
        if (*exitStatus == 0) {
            *output = "revazoza64e              1    512\n";
        }
    } else if (command == std::string("vmkload_mod ") + kModulePath) {
        // Loading an already loaded module fails, as the module loader does.
        *exitStatus = IsInstalled() && !SimMoxIsLoaded() ? 0 : 1;
        if (*exitStatus == 0) {
            SimMoxSetStateValue("loaded", "yes");
        }
    } else if (command == "vmkload_mod -u revazoza64e") {
        *exitStatus = SimMoxIsLoaded() && g_connections.empty() && OtherUsers() == 0 ? 0 : 1;
        if (*exitStatus == 0) {
            SimMoxSetStateValue("loaded", "no");
        }
    } else {
        return false;
    }
    return true;
}

void SimMoxRefuseConnections(int count) { g_refusals = count; }

void SimMoxReset(void)
{
    g_connections.clear();
    g_refusals = 0;
    SimMoxResetMethods();
}
