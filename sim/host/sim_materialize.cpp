// The files a host's description implies, created when missing: existing
// files are kept, so edits made by tests and state written by earlier runs
// survive a reload.
#include <algorithm>
#include <cstdio>
#include <set>
#include <sys/stat.h>

#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw100.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_shadow.h"
#include "sim_fw1_update_image.h"
#include "sim_fw40.h"
#include "sim_fw40_linkmodes.h"
#include "sim_fw40_nvm_image.h"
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

// The NVM image of a new adapter: erased, or the synthetic valid flash of a
// family whose firmware emulator builds one.
bool WriteNvmIfMissing(const SimAdapter &a, const std::string &hostDirectory, const std::string &path,
                       std::string *error)
{
    if (Exists(path)) {
        return true;
    }
    if (a.family == "100g") {
        return WriteIfMissing(path, SimFw100BuildFlash(a), error);
    }
    if (a.family == "10g") {
        std::string content;
        return SimFw10BuildNvm(a, hostDirectory, &content, error) && WriteIfMissing(path, content, error);
    }
    std::string image(a.nvmSize, '\xFF');
    // The 40-gigabit factory image, which its firmware would write at its
    // first use anyway: a run that only reads the adapter leaves it as it was.
    // A serial chip named in the description comes blank.
    if (a.family == "40g" && SimFw40MacType(a.deviceId) != 0 && a.flashJedec == 0) {
        std::vector<uint8_t> factory = SimFw40BuildNvmImage(SimFw40FactoryNvmImageSpec(a));
        SimFw40PutLinkModeStructures(a, &factory);
        image.replace(0, std::min(image.size(), factory.size()),
                      reinterpret_cast<const char *>(factory.data()), std::min(image.size(), factory.size()));
    }
    // A 1-gigabit adapter's serial EEPROM: its words from the first byte on
    // (the flash copy of a Shadow RAM: from the flash base on).
    // A Q70 or Q71 flash with its modules: the whole flash from its base on.
    if (a.flashModules) {
        std::vector<uint8_t> flash;
        if (!SimFw1BuildFactoryFlash(a, hostDirectory, &flash, error)) {
            return false;
        }
        const size_t base = SimFw1FlashCopyBase(a);
        image.replace(base, flash.size(), reinterpret_cast<const char *>(flash.data()), flash.size());
        return WriteIfMissing(path, image, error);
    }
    if (a.family == "1g") {
        std::vector<uint16_t> words;
        if (!SimFw1EepromBuildWords(a, hostDirectory, &words, error)) {
            return false;
        }
        const size_t base = SimFw1NvmWordsBase(a);
        for (size_t i = 0; i < words.size() && base + 2 * i + 1 < image.size(); i++) {
            image[base + 2 * i] = static_cast<char>(words[i] & 0xFF);
            image[base + 2 * i + 1] = static_cast<char>(words[i] >> 8);
        }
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
