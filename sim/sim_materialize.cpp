// The files a host's description implies, created when missing: existing
// files are kept, so edits made by tests and state written by earlier runs
// survive a reload.
#include <cstdio>
#include <set>
#include <sys/stat.h>

#include "sim_host.h"

namespace {
const char *const kHostFolders[] = {"root/proc/bus/pci", "root/etc/vmware", "root/var/log",
                                    "root/var/db/esximg/vibs", "root/dev/char/vmkdriver", "state"};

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
