// The files a host's description implies, created when missing: existing
// files are kept, so edits made by tests and state written by earlier runs
// survive a reload.
#include <cstdio>
#include <set>
#include <sys/stat.h>

#include "sim_device.h"
#include "sim_family.h"
#include "sim_host.h"

namespace {
const char *const kHostFolders[] = {"root/proc/bus/pci", "root/etc/vmware", "root/var/log",
                                    "root/var/db/esximg/vibs", "root/var/run", "root/dev/char/vmkdriver", "state"};

bool Exists(const std::string &path)
{
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0;
}

bool WriteIfMissing(const std::string &path, const std::string &content, std::string *error)
{
    if (Exists(path) || SimWriteFile(path, content)) {
        return true;
    }
    *error = "cannot write " + path;
    return false;
}

// The NVM image of a new adapter: erased, or the synthetic valid NVM of a
// family whose firmware emulator builds one.
bool WriteNvmIfMissing(const SimAdapter &a, const std::string &hostDirectory, const std::string &path,
                       std::string *error)
{
    if (Exists(path)) {
        return true;
    }
    std::string image(a.nvmSize, '\xFF');
    const auto build = SimFamilyEntry(a.family, &SimFamilyModel::buildNvm);
    if (build != nullptr && !build(a, hostDirectory, &image, error)) {
        return false;
    }
    return WriteIfMissing(path, image, error);
}

// esx.conf names each function's vmnic on a line with its location in
// decimal ("/device/000:059:00.0/vmkname").
std::string EsxConf(const SimHost &host)
{
    std::string text = "/adv/Misc/HostName = \"simhost\"\n";
    for (const auto &a : host.adapters) {
        char line[128];
        std::snprintf(line, sizeof line, "/device/%03d:%03d:%02d.%d/vmkname = \"%s\"\n", a.segment, a.bus, a.device,
                      a.function, a.vmnic.c_str());
        text += line;
    }
    return text;
}

// The per-adapter state (configuration space and an erased NVM image) and,
// for functions listed there, the /proc/bus/pci file ("%02x/%02x.%x").
bool MaterializeAdapter(const SimHost &host, const SimAdapter &a, std::string *error)
{
    const std::string state = host.directory + "/state/" + a.name;
    std::string config = SimConfigSpaceBuild(a);
    if (!SimMakeDirectories(state) || !WriteIfMissing(state + "/config.bin", config, error) ||
        !WriteNvmIfMissing(a, host.directory, state + "/nvm.bin", error)) {
        *error = error->empty() ? "cannot create " + state : *error;
        return false;
    }
    if (!a.procListed) {
        return true;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/root/proc/bus/pci/%02x/%02x.%x", a.bus, a.device, a.function);
    std::string current;
    if (!SimReadFile(state + "/config.bin", &current)) {
        *error = "cannot read " + state + "/config.bin";
        return false;
    }
    return WriteIfMissing(host.directory + name, current, error);
}

std::string VibDescription(const std::string &driver, const std::string &version)
{
    return "<vib version=\"5.0\">\n  <type>bootbank</type>\n  <name>" + driver + "</name>\n  <version>" + version +
           "</version>\n  <vendor>Tarvo</vendor>\n</vib>\n";
}
} // namespace

bool SimHostMaterialize(const SimHost &host, std::string *error)
{
    for (const char *folder : kHostFolders) {
        if (!SimMakeDirectories(host.directory + "/" + folder)) {
            *error = "cannot create " + host.directory + "/" + folder;
            return false;
        }
    }
    const std::string root = host.directory + "/root";
    if (!WriteIfMissing(root + "/etc/vmware/esx.conf", EsxConf(host), error)) {
        return false;
    }
    std::set<std::string> drivers;
    for (const auto &a : host.adapters) {
        if (!MaterializeAdapter(host, a, error)) {
            return false;
        }
        if (drivers.insert(a.driver).second &&
            !WriteIfMissing(root + "/var/db/esximg/vibs/" + a.driver + "-" + a.driverVersion + ".xml",
                            VibDescription(a.driver, a.driverVersion), error)) {
            return false;
        }
        if (a.legacy && !WriteIfMissing(root + "/dev/char/vmkdriver/" + a.vmnic, "", error)) {
            return false;
        }
    }
    return true;
}
