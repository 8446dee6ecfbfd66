// simhost: creates, lists and fault-injects simulated ESXi hosts.
//   simhost create DIR [--description FILE]
//   simhost list DIR
//   simhost fault DIR NAME VALUE
// Exit codes: 0 done, 1 the operation failed, 2 usage error.
#include <cstdio>
#include <cstring>
#include <string>

#include "sim_control.h"
#include "sim_host.h"

namespace {
const int kExitDone = 0;
const int kExitFailed = 1;
const int kExitUsage = 2;

int Usage(void)
{
    std::fprintf(stderr, "usage: simhost create DIR [--description FILE]\n"
                         "       simhost list DIR\n"
                         "       simhost fault DIR NAME VALUE   (VALUE \"off\" removes the switch)\n");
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
    return Usage();
}
