// What simhost's commands that build newer images share: their exit codes,
// the failure line, number and version parsing, the adapter an image is made
// for and the options naming it. Each family's emulator keeps its own image
// commands and its part of the sample, and lists them in its family row
// (sim_family.h), through which simhost finds them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim_host.h"

// simhost's exit codes: done, the operation failed, a usage error (the
// caller then prints the usage).
#define SIM_COMMAND_DONE 0
#define SIM_COMMAND_FAILED 1
#define SIM_COMMAND_USAGE 2

// One image command of a family: its name on simhost's command line and
// its routine, which gets the whole command line (argv[2] the file to
// write) and answers a SIM_COMMAND_* code.
struct SimImageCommand {
    const char *name;
    int (*run)(int argc, char **argv);
};

// Prints "simhost: <reason>" on standard error; SIM_COMMAND_FAILED.
int SimCommandFail(const std::string &reason);

// A number in C form (decimal, 0x hexadecimal or 0 octal) of at most Limit.
bool SimCommandParseNumber(const char *text, uint32_t limit, uint32_t *value);
// Four fields of that base separated by dots ("3.4.0.0").
bool SimCommandParseVersionFields(const char *text, int base, uint16_t fields[4]);

// The adapter of a family an image is made for: the named one (or the
// first of the family) of the host in Directory, or of the built-in default
// host when Directory is empty.
bool SimCommandAdapterOf(const std::string &family, const std::string &directory, const std::string &name,
                         SimAdapter *adapter, std::string *error);
// Takes --host, --adapter and --config (the configuration file to write):
// false for another option.
bool SimCommandTakeAdapterOption(const std::string &option, const char *text, std::string *directory,
                                 std::string *name, std::string *config);

// Takes --device, --version and --etrack, each a number other than 0, into
// the image description's deviceId, nvmVersion and etrack: false for
// another option or a value it refuses.
template <typename SPEC>
bool SimCommandTakeVersionOption(const std::string &option, const char *text, SPEC *spec)
{
    uint32_t value = 0;
    if (option == "--device" && SimCommandParseNumber(text, 0xFFFF, &value) && value != 0) {
        spec->deviceId = static_cast<uint16_t>(value);
    } else if (option == "--version" && SimCommandParseNumber(text, 0xFFFF, &value) && value != 0) {
        spec->nvmVersion = static_cast<uint16_t>(value);
    } else if (option == "--etrack" && SimCommandParseNumber(text, 0xFFFFFFFFu, &value) && value != 0) {
        spec->etrack = value;
    } else {
        return false;
    }
    return true;
}

// The file name of a path (the configuration names files beside it).
std::string SimCommandBaseName(const std::string &path);
bool SimCommandWriteBytes(const std::string &path, const std::vector<uint8_t> &bytes);

// The tail of an image command: Image into File and, when Config names a
// file, the configuration Entry gives into Config; SIM_COMMAND_DONE, or
// SIM_COMMAND_FAILED after "cannot write <file>".
int SimCommandWriteImage(const std::string &file, const std::string &image, const std::string &config,
                         const std::function<std::string()> &entry);
// A family's image of simhost sample: Image into Directory/Name (false with
// "cannot write the sample into <directory>").
bool SimCommandWriteSampleImage(const std::string &directory, const std::string &name, const std::string &image,
                                std::string *error);
