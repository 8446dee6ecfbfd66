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
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kep_platform.h"
#include "sim_config_entry.h"
#include "sim_control.h"
#include "sim_fw_nvm_owner.h"
#include "sim_device.h"
#include "sim_family.h"
#include "sim_host.h"
#include "sim_image_command.h"
#include "sim_run_stats.h"

namespace {
const int kExitDone = SIM_COMMAND_DONE;
const int kExitUsage = SIM_COMMAND_USAGE;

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

int Fail(const std::string &reason) { return SimCommandFail(reason); }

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

// The sample for the built-in default host: romsmith.cfg with an entry for
// the first adapter of each family whose emulator gives a sample image, in
// the host's order (its 100-gigabit, 40-gigabit, 10-gigabit and 1-gigabit
// adapter), and the newer images the entries name.
int Sample(const std::string &directory)
{
    SimHost host;
    std::string error;
    if (!SimHostParseDescription(SimHostDefaultDescriptionText(), &host, &error)) {
        return Fail(error);
    }
    if (!SimMakeDirectories(directory)) {
        return Fail("cannot create " + directory);
    }
    std::vector<std::string> entries;
    std::vector<std::string> families;
    for (const SimAdapter &adapter : host.adapters) {
        const auto sampleImage = SimFamilyEntry(adapter.family, &SimFamilyModel::sampleImage);
        if (sampleImage == nullptr ||
            std::find(families.begin(), families.end(), adapter.family) != families.end()) {
            continue;
        }
        families.push_back(adapter.family);
        std::string entry;
        if (!sampleImage(adapter, directory, &entry, &error)) {
            return Fail(error);
        }
        entries.push_back(entry);
    }
    if (!SimWriteFile(directory + "/romsmith.cfg", SimConfigFile(entries))) {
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
    if (const SimImageCommand *image = SimFamilyFindImageCommand(command)) {
        const int exit = image->run(argc, argv);
        return exit == kExitUsage ? Usage() : exit;
    }
    if (command == "sample" && argc == 3) {
        return Sample(argv[2]);
    }
    return Usage();
}
