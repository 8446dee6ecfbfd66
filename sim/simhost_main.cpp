// simhost: creates, lists and fault-injects simulated ESXi hosts.
//   simhost create DIR [--description FILE]
//   simhost list DIR
//   simhost fault DIR NAME VALUE
//   simhost stats DIR
//   simhost image40 FILE [--device ID] [--nvm-version W] [--map-version W] [--structure W] [--etrack N]
//                   [--flat]
// Exit codes: 0 done, 1 the operation failed, 2 usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim_control.h"
#include "sim_fw40_nvm_image.h"
#include "sim_host.h"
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
                         "       simhost image40 FILE [--device ID] [--nvm-version W] [--map-version W]"
                         " [--structure W] [--etrack N] [--flat]\n");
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

// A synthetic 40-gigabit NVM image with chosen versions (numbers in C form).
int Image40(int argc, char **argv)
{
    SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
    for (int i = 3; i < argc; i++) {
        std::string option = argv[i];
        uint32_t value = 0;
        if (option == "--flat") {
            spec.flat = true;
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
        } else if (option == "--etrack" && ParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.versions.etrack = value;
        } else {
            return Usage();
        }
    }
    std::vector<uint8_t> image = SimFw40BuildNvmImage(spec);
    if (!SimWriteFile(argv[2], std::string(image.begin(), image.end()))) {
        return Fail(std::string("cannot write ") + argv[2]);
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
    return Usage();
}
