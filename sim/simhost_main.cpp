// simhost: creates, lists and fault-injects simulated ESXi hosts.
//   simhost create DIR [--description FILE]
//   simhost list DIR
//   simhost fault DIR NAME VALUE
//   simhost stats DIR
//   simhost hold DIR ADAPTER MS|off   (another agent keeps the adapter's NVM, renewing its MS grant, until off)
//   simhost reboot DIR ADAPTER   (the adapter's power is cycled as at a host reboot)
//   simhost image40 FILE [--device ID] [--nvm-version W] [--map-version W] [--structure W] [--etrack N]
//                   [--srev N] [--read-only-seed N] [--kept-words-seed N] [--flat [--tfw-to-structured]]
//   simhost image100 FILE [--host DIR] [--adapter NAME] [--config FILE] [--device ID] [--nvm-version W]
//                    [--etrack N] [--orom-civd N] [--netlist-minor N] [--srev N] [--damaged-css]
//                    [--phy-version H.H.H.H] [--ideeprom FILE [--ideeprom-version D.D.D.D]]
//                    [--mrvl-image FILE --mrvl-helper FILE [--mrvl-version D.D.D.D]]
//   simhost netlist100 FILE [--host DIR] [--adapter NAME] [--config FILE] [--netlist-minor N] [--srev N]
//                      [--entry-type TEXT] [--entry-version TEXT]
//   simhost orom100 FILE [--host DIR] [--adapter NAME] [--config FILE] [--version M.m.b] [--civd N]
//                   [--iscsi-blocks N]   (an FLB file of a combo option ROM for the adapter)
//   simhost image10 FILE [--host DIR] [--adapter NAME] [--config FILE] [--version W] [--etrack N] [--srev N]
//                   [--device ID]   (the newer NVM image of a J46 or J47-family adapter)
//                   [--netlist-minor N] [--damaged-css]   (J63 only: the newer update package)
//   simhost image1 FILE [--host DIR] [--adapter NAME] [--config FILE] [--version W] [--etrack N] [--device ID]
//                  [--bin]   (the newer EEPROM image of a 1-gigabit adapter, as EEPROM text or words;
//                  for a Q70 or Q71 with a flash its newer flash image, binary)
//   simhost sample DIR   (the sample configuration romsmith.cfg and its images for the default host)
// Exit codes: 0 done, 1 the operation failed, 2 usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kep_platform.h"
#include "sim_config_entry.h"
#include "sim_control.h"
#include "sim_fw100_board.h"
#include "sim_fw100_layout.h"
#include "sim_fw100_update_image.h"
#include "sim_fw10_j63_update_image.h"
#include "sim_fw10_update_image.h"
#include "sim_fw10.h"
#include "tesk_mac_type.h"
#include "sim_fw1_update_image.h"
#include "sim_fw40_nvm_image.h"
#include "sim_fw_nvm_owner.h"
#include "sim_device.h"
#include "sim_family.h"
#include "sim_host.h"
#include "sim_orom_image.h"
#include "sim_phy.h"
#include "sim_run_stats.h"

namespace {
const int kExitDone = 0;
const int kExitFailed = 1;
const int kExitUsage = 2;

int Usage(void)
{
    std::fprintf(stderr, "usage: simhost create DIR [--description FILE]\n"
                         "       simhost list DIR\n"
                         "       simhost fault DIR NAME VALUE   (VALUE \"off\" removes the switch)\n"
                         "       simhost stats DIR   (what the runs with KEP_SIMHOST_STATS set sent)\n"
                         "       simhost hold DIR ADAPTER MS|off   (another agent keeps the adapter's NVM,"
                         " renewing an MS grant, until off)\n"
                         "       simhost reboot DIR ADAPTER   (the adapter's power cycled as at a host reboot)\n"
                         "       simhost image40 FILE [--device ID] [--nvm-version W] [--map-version W]"
                          " [--structure W] [--etrack N] [--srev N] [--read-only-seed N]\n"
                         "                       [--kept-words-seed N] [--flat [--tfw-to-structured]]\n"
                         "       simhost image100 FILE [--host DIR] [--adapter NAME] [--config FILE] [--device ID]\n"
                         "                        [--nvm-version W] [--etrack N] [--orom-civd N] [--netlist-minor N]"
                         " [--srev N] [--damaged-css]\n"
                         "                        [--phy-version H.H.H.H] [--ideeprom FILE"
                         " [--ideeprom-version D.D.D.D]]\n"
                         "                        [--mrvl-image FILE --mrvl-helper FILE [--mrvl-version D.D.D.D]]\n"
                         "       simhost netlist100 FILE [--host DIR] [--adapter NAME] [--config FILE]"
                         " [--netlist-minor N] [--srev N]\n"
                         "                          [--entry-type TEXT] [--entry-version TEXT]\n"
                         "       simhost orom100 FILE [--host DIR] [--adapter NAME] [--config FILE]"
                         " [--version M.m.b] [--civd N] [--iscsi-blocks N]\n"
                         "       simhost image10 FILE [--host DIR] [--adapter NAME] [--config FILE] [--version W]"
                         " [--etrack N] [--srev N] [--device ID]\n"
                         "                       [--netlist-minor N] [--damaged-css]   (J63)\n"
                         "       simhost image1 FILE [--host DIR] [--adapter NAME] [--config FILE] [--version W]"
                         " [--etrack N] [--device ID] [--bin]\n"
                         "       simhost sample DIR\n");
    return kExitUsage;
}

int Fail(const std::string &reason)
{
    std::fprintf(stderr, "simhost: %s\n", reason.c_str());
    return kExitFailed;
}

int Create(int argc, char **argv)
{
    std::string description;
    if (argc == 5 && std::strcmp(argv[3], "--description") == 0) {
        if (!SimReadFile(argv[4], &description)) {
            return Fail(std::string("cannot read ") + argv[4]);
        }
        if (description.empty()) {
            return Fail(std::string(argv[4]) + " is empty");
        }
    } else if (argc != 3) {
        return Usage();
    }
    std::string error;
    return SimHostCreate(argv[2], description, &error) ? kExitDone : Fail(error);
}

int List(const char *directory)
{
    SimHost host;
    std::string error;
    if (!SimHostReadDescription(directory, &host, &error)) {
        return Fail(error);
    }
    for (const auto &a : host.adapters) {
        std::printf("%s %s %04x:%04x %s %s %s\n", a.name.c_str(), SimAdapterLocationText(a).c_str(), a.vendorId,
                    a.deviceId, a.driver.c_str(), a.vmnic.c_str(), a.legacy ? "legacy" : "native");
    }
    return kExitDone;
}

// The adapter of that name on the host in Directory, which it takes into
// use; null (with the reason) when there is none.
const SimAdapter *HostAdapter(const char *Directory, const std::string &Adapter, std::string *error)
{
    if (!SimHostUse(Directory, error)) {
        return nullptr;
    }
    for (const SimAdapter &a : SimHostCurrent().adapters) {
        if (a.name == Adapter) {
            return &a;
        }
    }
    *error = "no adapter " + Adapter;
    return nullptr;
}

// simhost hold: another agent (not a process of the host) takes the
// adapter's NVM and keeps it, taking it again each time its grant of
// Milliseconds runs out, until "off" gives it back. Any grant then kept,
// also a tool's, ends with "off".
int Hold(const char *Directory, const std::string &Adapter, const std::string &Milliseconds)
{
    std::string error;
    const SimAdapter *adapter = HostAdapter(Directory, Adapter, &error);
    if (adapter == nullptr) {
        return Fail(error);
    }
    SimFwNvmOwner owner;
    if (Milliseconds != "off") {
        char *end = nullptr;
        const unsigned long long hold = std::strtoull(Milliseconds.c_str(), &end, 10);
        uint64_t now = 0;
        if (Milliseconds.empty() || *end != '\0' || hold == 0 || hold > 0xFFFFFFFFull ||
            KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now) != 0) {
            return Fail("bad hold time " + Milliseconds + " (milliseconds 1-4294967295, or off)");
        }
        owner.agent = "simhost hold";
        owner.write = true;
        owner.grantedMs = now / 1000000u;
        owner.holdMs = hold;
        owner.renews = true;
    }
    return SimFwStoreNvmOwner(*adapter, owner) ? kExitDone : Fail("cannot keep the NVM owner of " + Adapter);
}

// The firmware of the adapter starts again from its flash, as after the
// power cycle of a host reboot.
int Reboot(const char *Directory, const std::string &Adapter)
{
    std::string error;
    const SimAdapter *adapter = HostAdapter(Directory, Adapter, &error);
    if (adapter == nullptr) {
        return Fail(error);
    }
    SimDevice *device = SimDeviceOf(*adapter);
    const SimFamilyModel *model = device != nullptr && device->state != nullptr ? device->state->model : nullptr;
    if (model == nullptr || model->reboot == nullptr) {
        return Fail("the emulator of adapter " + Adapter + " (family " + adapter->family + ") models no reboot");
    }
    if (!model->reboot(device)) {
        return Fail("adapter " + Adapter + " has no firmware that a reboot starts");
    }
    SimDeviceReset();
    return kExitDone;
}

bool ParseNumber(const char *text, uint32_t limit, uint32_t *value)
{
    char *end = nullptr;
    unsigned long number = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || number > limit) {
        return false;
    }
    *value = static_cast<uint32_t>(number);
    return true;
}

// Four fields of that base separated by dots ("3.4.0.0").
bool ParseVersionFields(const char *text, int base, uint16_t fields[4])
{
    const char *at = text;
    for (int i = 0; i < 4; i++) {
        char *end = nullptr;
        unsigned long number = std::strtoul(at, &end, base);
        if (end == at || number > 0xFFFF || *end != (i == 3 ? '\0' : '.')) {
            return false;
        }
        fields[i] = static_cast<uint16_t>(number);
        at = end + 1;
    }
    return true;
}

// A synthetic 40-gigabit NVM image with chosen versions (numbers in C form).
int Image40(int argc, char **argv)
{
    SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
    bool structureGiven = false;
    for (int i = 3; i < argc; i++) {
        std::string option = argv[i];
        uint32_t value = 0;
        if (option == "--flat") {
            spec.flat = true;
            continue;
        }
        if (option == "--tfw-to-structured") { // the flat bank's firmware moves the flash to structured
            spec.tfwToStructured = true;
            continue;
        }
        if (i + 1 >= argc) {
            return Usage();
        }
        const char *text = argv[++i];
        if (option == "--device" && ParseNumber(text, 0xFFFF, &value)) {
            spec.deviceId = static_cast<uint16_t>(value);
        } else if (option == "--nvm-version" && ParseNumber(text, 0xFFFF, &value)) {
            spec.versions.nvmVersion = static_cast<uint16_t>(value);
        } else if (option == "--map-version" && ParseNumber(text, 0xFFFF, &value)) {
            spec.versions.mapVersion = static_cast<uint16_t>(value);
        } else if (option == "--structure" && ParseNumber(text, 0xFFFF, &value)) {
            spec.versions.structureWord = static_cast<uint16_t>(value);
            structureGiven = true;
        } else if (option == "--etrack" && ParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.versions.etrack = value;
        } else if (option == "--srev" && ParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.securityRevision = value;
        } else if (option == "--read-only-seed" && ParseNumber(text, 0xFFFF, &value)) {
            spec.readOnlySeed = static_cast<uint16_t>(value);
        } else if (option == "--kept-words-seed" && ParseNumber(text, 0xFFFF, &value)) {
            spec.keptWordsSeed = static_cast<uint16_t>(value);
        } else {
            return Usage();
        }
    }
    if (spec.tfwToStructured && !spec.flat) {
        return Usage(); // only a flat bank brings a transition firmware
    }
    // Without --structure the image has the structure the device's own
    // generation keeps in its NVM.
    if (!structureGiven) {
        spec.versions.structureWord = SimFw40TableStructure(spec.deviceId);
    }
    std::vector<uint8_t> image = SimFw40BuildNvmImage(spec);
    if (!SimWriteFile(argv[2], std::string(image.begin(), image.end()))) {
        return Fail(std::string("cannot write ") + argv[2]);
    }
    return kExitDone;
}
// The adapter of a family an image is made for: the named one (or the
// first of the family) of a host, or of the built-in default host.
bool AdapterOf(const std::string &family, const std::string &directory, const std::string &name,
               SimAdapter *adapter, std::string *error)
{
    SimHost host;
    bool read = directory.empty() ? SimHostParseDescription(SimHostDefaultDescriptionText(), &host, error)
                                  : SimHostReadDescription(directory, &host, error);
    if (!read) {
        return false;
    }
    for (const SimAdapter &a : host.adapters) {
        if (a.family == family && (name.empty() || a.name == name)) {
            *adapter = a;
            return true;
        }
    }
    *error = name.empty() ? "the host has no adapter of family " + family
                          : "the host has no " + family + " adapter " + name;
    return false;
}

// The file name of a path (the configuration names files beside it).
std::string BaseName(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    return SimWriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// The options naming the host, its adapter and the configuration file to write.
bool TakeAdapterOption(const std::string &option, const char *text, std::string *directory, std::string *name,
                       std::string *config)
{
    std::string *target = option == "--host" ? directory : option == "--adapter" ? name
                                                         : option == "--config"  ? config
                                                                                 : nullptr;
    if (target != nullptr) {
        *target = text;
    }
    return target != nullptr;
}

bool Adapter100(const std::string &directory, const std::string &name, SimAdapter *adapter, std::string *error)
{
    return AdapterOf("100g", directory, name, adapter, error);
}

// The tail of an image command for one module of a 100-gigabit adapter:
// the adapter named by Directory and Name, the file File that Build makes
// for it and, when Config names a file, the configuration Entry gives.
int WriteImage100(const std::string &Directory, const std::string &Name, const std::string &Config, const char *File,
                  const std::function<std::string(const SimAdapter &)> &Build,
                  const std::function<std::string(const SimAdapter &)> &Entry)
{
    SimAdapter adapter;
    std::string error;
    if (!Adapter100(Directory, Name, &adapter, &error)) {
        return Fail(error);
    }
    if (!SimWriteFile(File, Build(adapter))) {
        return Fail(std::string("cannot write ") + File);
    }
    if (!Config.empty() && !SimWriteFile(Config, Entry(adapter))) {
        return Fail("cannot write " + Config);
    }
    return kExitDone;
}

// A synthetic 100-gigabit update package for an adapter, with chosen
// versions, and optionally the configuration entry that names it.
int Image100(int argc, char **argv)
{
    SimFw100ImageSpec spec;
    std::string directory, name, config, idEepromFile, mrvlImageFile, mrvlHelperFile;
    uint16_t mrvlFields[4] = {1, 1, 0, 0};
    const SimFw100IdEepromVersion &factory = kSimFw100FactoryIdEepromVersion;
    uint16_t idEepromFields[4] = {factory.major, factory.minor, static_cast<uint16_t>(factory.build + 1),
                                  factory.revision};
    for (int i = 3; i < argc; i++) {
        std::string option = argv[i];
        uint32_t value = 0;
        if (option == "--damaged-css") {
            spec.damagedCss = true;
            continue;
        }
        if (i + 1 >= argc) {
            return Usage();
        }
        const char *text = argv[++i];
        if (TakeAdapterOption(option, text, &directory, &name, &config)) {
        } else if (option == "--device" && ParseNumber(text, 0xFFFF, &value) && value != 0) {
            spec.deviceId = static_cast<uint16_t>(value);
        } else if (option == "--nvm-version" && ParseNumber(text, 0xFFFF, &value)) {
            spec.nvmVersion = static_cast<uint16_t>(value);
        } else if (option == "--etrack" && ParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.etrack = value;
        } else if (option == "--orom-civd" && ParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.oromCivd = value;
        } else if (option == "--netlist-minor" && ParseNumber(text, 0xFFFF, &value)) {
            spec.netlistMinor = static_cast<uint16_t>(value);
        } else if (option == "--srev" && ParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.securityRevision = value;
        } else if (option == "--phy-version" && ParseVersionFields(text, 16, spec.phyVersion.field)) {
        } else if (option == "--ideeprom") {
            idEepromFile = text;
        } else if (option == "--mrvl-image") {
            mrvlImageFile = text;
        } else if (option == "--mrvl-helper") {
            mrvlHelperFile = text;
        } else if (option == "--mrvl-version" && ParseVersionFields(text, 10, mrvlFields) && mrvlFields[0] < 256 &&
                   mrvlFields[1] < 256 && mrvlFields[2] < 256 && mrvlFields[3] < 256) {
        } else if (option == "--ideeprom-version" && ParseVersionFields(text, 10, idEepromFields)) {
        } else {
            return Usage();
        }
    }
    if (mrvlImageFile.empty() != mrvlHelperFile.empty()) {
        return Usage();
    }
    SimAdapter adapter;
    std::string error;
    if (!Adapter100(directory, name, &adapter, &error)) {
        return Fail(error);
    }
    std::vector<uint8_t> package;
    if (!SimFw100BuildUpdatePackage(adapter, spec, &package, &error)) {
        return Fail(error);
    }
    if (!SimWriteFile(argv[2], std::string(package.begin(), package.end()))) {
        return Fail(std::string("cannot write ") + argv[2]);
    }
    // The entry names the image by its file name: the tool reads it beside
    // the configuration file.
    const std::string image = BaseName(argv[2]);
    std::string sections;
    if (!idEepromFile.empty()) {
        const std::vector<uint8_t> bytes = SimFw100BuildIdEepromImage(
            {idEepromFields[0], idEepromFields[1], idEepromFields[2], idEepromFields[3]});
        if (!WriteBytes(idEepromFile, bytes)) {
            return Fail("cannot write " + idEepromFile);
        }
        sections += SimFw100IdEepromSection(BaseName(idEepromFile));
    }
    if (!mrvlImageFile.empty()) {
        const uint8_t version[4] = {static_cast<uint8_t>(mrvlFields[0]), static_cast<uint8_t>(mrvlFields[1]),
                                    static_cast<uint8_t>(mrvlFields[2]), static_cast<uint8_t>(mrvlFields[3])};
        if (!WriteBytes(mrvlImageFile, SimPhyMrvlFirmwareImage(version)) ||
            !WriteBytes(mrvlHelperFile, SimPhyMrvlHelperImage())) {
            return Fail("cannot write " + mrvlImageFile + " and " + mrvlHelperFile);
        }
        sections += SimFw100PhySection(BaseName(mrvlImageFile), BaseName(mrvlHelperFile));
    }
    if (!config.empty() && !SimWriteFile(config, SimFw100ConfigEntry(adapter, spec, image, sections))) {
        return Fail("cannot write " + config);
    }
    return kExitDone;
}
// A synthetic 100-gigabit netlist image for an adapter (its netlist module
// with version 4.<minor>.7.2), and optionally the configuration entry that
// names it alone. The entry's NETLIST TYPE is the image's unless
// --entry-type gives another; --entry-version adds a NETLIST VERSION.
int Netlist100(int argc, char **argv)
{
    SimFw100ImageSpec spec;
    std::string directory, name, config, entryVersion;
    std::string entryType = std::to_string(SIM_FW100_NETLIST_TYPE);
    for (int i = 3; i < argc; i++) {
        std::string option = argv[i];
        uint32_t value = 0;
        if (i + 1 >= argc) {
            return Usage();
        }
        const char *text = argv[++i];
        if (TakeAdapterOption(option, text, &directory, &name, &config)) {
        } else if (option == "--netlist-minor" && ParseNumber(text, 0xFFFF, &value)) {
            spec.netlistMinor = static_cast<uint16_t>(value);
        } else if (option == "--srev" && ParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.securityRevision = value;
        } else if (option == "--entry-type") {
            entryType = text;
        } else if (option == "--entry-version") {
            entryVersion = text;
        } else {
            return Usage();
        }
    }
    return WriteImage100(
        directory, name, config, argv[2], [&](const SimAdapter &adapter) { return SimFw100BuildNetlistImage(adapter, spec); },
        [&](const SimAdapter &adapter) {
            const std::string lines = SimConfigNetlistLines(BaseName(argv[2]), entryType, entryVersion);
            return SimConfigFile({SimConfigEntry(adapter, "100 Gigabit Ethernet Controller", "", 0, lines)});
        });
}
// The FLB file of a combo option ROM for a 100-gigabit adapter, and the
// configuration entry naming it. A large --iscsi-blocks makes a combination
// that does not fit the adapter's option-ROM module.
int Orom100(int argc, char **argv)
{
    SimOromSpec spec = kSimOromUpdate;
    std::string directory, name, config;
    for (int i = 3; i < argc; i++) {
        std::string option = argv[i];
        uint32_t value = 0;
        uint16_t fields[4] = {};
        if (i + 1 >= argc) {
            return Usage();
        }
        const char *text = argv[++i];
        const std::string version = std::string(text) + ".0";
        if (TakeAdapterOption(option, text, &directory, &name, &config)) {
        } else if (option == "--version" && ParseVersionFields(version.c_str(), 10, fields) && fields[0] < 16 &&
                   fields[1] < 16 && fields[2] < 100) {
            spec.version = {static_cast<uint8_t>(fields[0]), static_cast<uint8_t>(fields[1]),
                            static_cast<uint8_t>(fields[2])};
        } else if (option == "--civd" && ParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.civd = value;
        } else if (option == "--iscsi-blocks" && ParseNumber(text, 0xFFFF, &value) && value != 0) {
            spec.iscsiBlocks = value;
        } else {
            return Usage();
        }
    }
    return WriteImage100(
        directory, name, config, argv[2], [&](const SimAdapter &adapter) { return SimBuildOromFlb(adapter, spec); },
        [&](const SimAdapter &adapter) { return SimOromConfigEntry(adapter, BaseName(argv[2])); });
}

// The newer update package of a J63 adapter (its flash with chosen
// versions, device ID and security revision, or a damaged CSS header), and
// optionally the configuration entry that names it.
int ImageJ63(const SimAdapter &adapter, const SimFw10ImageSpec &common, uint32_t netlistMinor, bool netlistGiven,
             bool damagedCss, const char *file, const std::string &config)
{
    SimFw10J63ImageSpec spec;
    spec.deviceId = common.deviceId;
    if (common.nvmVersion != 0) {
        spec.nvmVersion = common.nvmVersion;
    }
    if (common.etrack != 0) {
        spec.etrack = common.etrack;
    }
    if (common.securityRevisionGiven) {
        spec.securityRevision = common.securityRevision;
    }
    if (netlistGiven) {
        spec.netlistMinor = netlistMinor;
    }
    spec.damagedCss = damagedCss;
    std::vector<uint8_t> package;
    std::string error;
    if (!SimFw10J63BuildUpdatePackage(adapter, spec, &package, &error)) {
        return Fail(error);
    }
    if (!WriteBytes(file, package)) {
        return Fail(std::string("cannot write ") + file);
    }
    if (!config.empty() && !SimWriteFile(config, SimFw10J63ConfigEntry(adapter, spec, BaseName(file)))) {
        return Fail("cannot write " + config);
    }
    return kExitDone;
}

// The newer NVM image of a J46 or J47-family adapter (the whole flash, with
// chosen versions, device ID and security revision), or the newer update
// package of a J63, and optionally the configuration entry that names it.
int Image10(int argc, char **argv)
{
    SimFw10ImageSpec spec;
    std::string directory, name, config;
    uint32_t netlistMinor = 0;
    bool netlistGiven = false;
    bool damagedCss = false;
    for (int i = 3; i < argc; i++) {
        std::string option = argv[i];
        uint32_t value = 0;
        if (option == "--damaged-css") {
            damagedCss = true;
            continue;
        }
        if (i + 1 >= argc) {
            return Usage();
        }
        const char *text = argv[++i];
        if (TakeAdapterOption(option, text, &directory, &name, &config)) {
        } else if (option == "--device" && ParseNumber(text, 0xFFFF, &value) && value != 0) {
            spec.deviceId = static_cast<uint16_t>(value);
        } else if (option == "--version" && ParseNumber(text, 0xFFFF, &value) && value != 0) {
            spec.nvmVersion = static_cast<uint16_t>(value);
        } else if (option == "--etrack" && ParseNumber(text, 0xFFFFFFFFu, &value) && value != 0) {
            spec.etrack = value;
        } else if (option == "--srev" && ParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.securityRevision = value;
            spec.securityRevisionGiven = true;
        } else if (option == "--netlist-minor" && ParseNumber(text, 0xFFFFFFFFu, &value)) {
            netlistMinor = value;
            netlistGiven = true;
        } else {
            return Usage();
        }
    }
    SimAdapter adapter;
    std::string error;
    if (!AdapterOf("10g", directory, name, &adapter, &error)) {
        return Fail(error);
    }
    if (SimFw10MacType(adapter.deviceId) == tesk_mac_J63) {
        return ImageJ63(adapter, spec, netlistMinor, netlistGiven, damagedCss, argv[2], config);
    }
    if (netlistGiven || damagedCss) {
        return Usage(); // a J46 or J47 image has no netlist or CSS header to choose
    }
    std::vector<uint8_t> image;
    if (!SimFw10BuildUpdateImage(adapter, spec, &image, &error)) {
        return Fail(error);
    }
    if (!WriteBytes(argv[2], image)) {
        return Fail(std::string("cannot write ") + argv[2]);
    }
    if (!config.empty() && !SimWriteFile(config, SimFw10ConfigEntry(adapter, spec, BaseName(argv[2])))) {
        return Fail("cannot write " + config);
    }
    return kExitDone;
}

// The newer EEPROM image of a 1-gigabit adapter with a serial EEPROM, as
// EEPROM text (or, with --bin, its words as bytes), or the newer flash image
// of a Q70 or Q71 with a flash, and optionally the configuration entry that
// names it.
int Image1(int argc, char **argv)
{
    SimFw1ImageSpec spec;
    std::string directory, name, config;
    bool binary = false;
    for (int i = 3; i < argc; i++) {
        std::string option = argv[i];
        uint32_t value = 0;
        if (option == "--bin") {
            binary = true;
            continue;
        }
        if (i + 1 >= argc) {
            return Usage();
        }
        const char *text = argv[++i];
        if (TakeAdapterOption(option, text, &directory, &name, &config)) {
        } else if (option == "--device" && ParseNumber(text, 0xFFFF, &value) && value != 0) {
            spec.deviceId = static_cast<uint16_t>(value);
        } else if (option == "--version" && ParseNumber(text, 0xFFFF, &value) && value != 0) {
            spec.nvmVersion = static_cast<uint16_t>(value);
        } else if (option == "--etrack" && ParseNumber(text, 0xFFFFFFFFu, &value) && value != 0) {
            spec.etrack = value;
        } else {
            return Usage();
        }
    }
    if (binary && !config.empty()) {
        return Usage(); // the update tool reads an EEPROM image from its text form only
    }
    SimAdapter adapter;
    std::string error;
    if (!AdapterOf("1g", directory, name, &adapter, &error)) {
        return Fail(error);
    }
    if (SimFw1HasFlashModules(adapter)) {
        // Q70 and Q71 with a flash: the whole flash image, always binary.
        std::vector<uint8_t> flash;
        if (!SimFw1BuildUpdateFlash(adapter, spec, &flash, &error)) {
            return Fail(error);
        }
        if (!WriteBytes(argv[2], flash)) {
            return Fail(std::string("cannot write ") + argv[2]);
        }
        if (!config.empty() && !SimWriteFile(config, SimFw1FlashConfigEntry(adapter, spec, BaseName(argv[2])))) {
            return Fail("cannot write " + config);
        }
        return kExitDone;
    }
    std::vector<uint16_t> words;
    if (!SimFw1BuildUpdateImage(adapter, spec, &words, &error)) {
        return Fail(error);
    }
    if (!SimWriteFile(argv[2], binary ? SimFw1EepromBytes(words) : SimFw1EepText(words))) {
        return Fail(std::string("cannot write ") + argv[2]);
    }
    if (!config.empty() && !SimWriteFile(config, SimFw1ConfigEntry(adapter, spec, BaseName(argv[2])))) {
        return Fail("cannot write " + config);
    }
    return kExitDone;
}

// The sample for the built-in default host: romsmith.cfg with an entry for
// its 100-gigabit, 40-gigabit, 10-gigabit and 1-gigabit adapter, and the
// newer images the entries name.
int Sample(const std::string &directory)
{
    SimAdapter adapter;
    SimAdapter adapter40;
    SimAdapter adapter10;
    SimAdapter adapter1;
    std::string error;
    if (!Adapter100("", "", &adapter, &error) || !AdapterOf("40g", "", "", &adapter40, &error) ||
        !AdapterOf("10g", "", "", &adapter10, &error) || !AdapterOf("1g", "", "", &adapter1, &error)) {
        return Fail(error);
    }
    const SimFw10ImageSpec spec10;
    std::vector<uint8_t> nvm10;
    if (!SimFw10BuildUpdateImage(adapter10, spec10, &nvm10, &error)) {
        return Fail(error);
    }
    const std::string image10 =
        adapter10.name + "_" +
        SimFw10NvmVersionText(adapter10.deviceId, SimFw10ImageNvmVersion(adapter10, spec10)) + ".bin";
    const SimFw1ImageSpec spec1;
    std::vector<uint16_t> eeprom1;
    if (!SimFw1BuildUpdateImage(adapter1, spec1, &eeprom1, &error)) {
        return Fail(error);
    }
    const std::string image1 = adapter1.name + "_" + SimFw1VersionText(SimFw1ImageVersion(adapter1, spec1)) + ".eep";
    SimFw100ImageSpec spec;
    std::vector<uint8_t> package;
    const std::string image = adapter.name + "_" + SimFw100NvmVersionText(spec.nvmVersion) + ".bin";
    if (!SimMakeDirectories(directory) || !SimFw100BuildUpdatePackage(adapter, spec, &package, &error)) {
        return Fail(error.empty() ? "cannot create " + directory : error);
    }
    const SimFw40NvmImageSpec spec40 = SimFw40SampleNvmImageSpec(adapter40);
    const std::vector<uint8_t> nvm40 = SimFw40BuildNvmImage(spec40);
    // Each image is named after the NVM version it holds, as the inventory
    // table shows it (in decimal).
    char image40[64];
    std::snprintf(image40, sizeof image40, "%s_%u.%02u.bin", adapter40.name.c_str(),
                  static_cast<unsigned>(spec40.versions.nvmVersion >> 12),
                  static_cast<unsigned>(spec40.versions.nvmVersion & 0xFFu));
    const std::string config =
        SimConfigFile({SimConfigEntry(adapter, "100 Gigabit Ethernet Controller", image, spec.etrack),
                       SimConfigEntry(adapter40, "40 Gigabit Ethernet Controller", image40, spec40.versions.etrack),
                       SimConfigEntry(adapter10, "10 Gigabit Ethernet Controller", image10,
                                      SimFw10ImageEtrack(adapter10, spec10)),
                       SimFw1ConfigDeviceEntry(adapter1, spec1, image1)});
    if (!SimWriteFile(directory + "/" + image, std::string(package.begin(), package.end())) ||
        !SimWriteFile(directory + "/" + image40, std::string(nvm40.begin(), nvm40.end())) ||
        !WriteBytes(directory + "/" + image10, nvm10) ||
        !SimWriteFile(directory + "/" + image1, SimFw1EepText(eeprom1)) ||
        !SimWriteFile(directory + "/romsmith.cfg", config)) {
        return Fail("cannot write the sample into " + directory);
    }
    return kExitDone;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        return Usage();
    }
    std::string command = argv[1];
    if (command == "create") {
        return Create(argc, argv);
    }
    if (command == "list" && argc == 3) {
        return List(argv[2]);
    }
    if (command == "fault" && argc == 5) {
        std::string error;
        return SimHostSetFault(argv[2], argv[3], argv[4], &error) ? kExitDone : Fail(error);
    }
    if (command == "hold" && argc == 5) {
        return Hold(argv[2], argv[3], argv[4]);
    }
    if (command == "reboot" && argc == 4) {
        return Reboot(argv[2], argv[3]);
    }
    if (command == "stats" && argc == 3) {
        std::string listing;
        std::string error;
        if (!SimRunStatsList(argv[2], &listing, &error)) {
            return Fail(error);
        }
        std::fputs(listing.c_str(), stdout);
        return kExitDone;
    }
    if (command == "image40") {
        return Image40(argc, argv);
    }
    if (command == "image100") {
        return Image100(argc, argv);
    }
    if (command == "netlist100") {
        return Netlist100(argc, argv);
    }
    if (command == "orom100") {
        return Orom100(argc, argv);
    }
    if (command == "image10") {
        return Image10(argc, argv);
    }
    if (command == "image1") {
        return Image1(argc, argv);
    }
    if (command == "sample" && argc == 3) {
        return Sample(argv[2]);
    }
    return Usage();
}
