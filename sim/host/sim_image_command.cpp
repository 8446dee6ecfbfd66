// The parts simhost's image commands share (sim_image_command.h).
#include "sim_image_command.h"
#include "sim_byte_text.h"

#include <cstdio>
#include <cstdlib>

int SimCommandFail(const std::string &reason)
{
    std::fprintf(stderr, "simhost: %s\n", reason.c_str());
    return SIM_COMMAND_FAILED;
}

bool SimCommandParseNumber(const char *text, uint32_t limit, uint32_t *value)
{
    char *end = nullptr;
    unsigned long number = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || number > limit) {
        return false;
    }
    *value = static_cast<uint32_t>(number);
    return true;
}

bool SimCommandParseVersionFields(const char *text, int base, uint16_t fields[4])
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

bool SimCommandAdapterOf(const std::string &family, const std::string &directory, const std::string &name,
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

bool SimCommandTakeAdapterOption(const std::string &option, const char *text, std::string *directory,
                                 std::string *name, std::string *config)
{
    std::string *target = option == "--host" ? directory : option == "--adapter" ? name
                                                         : option == "--config"  ? config
                                                                                 : nullptr;
    if (target != nullptr) {
        *target = text;
    }
    return target != nullptr;
}

std::string SimCommandBaseName(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SimCommandWriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    return SimWriteFile(path, SimBytesText(bytes));
}

int SimCommandWriteImage(const std::string &file, const std::string &image, const std::string &config,
                         const std::function<std::string()> &entry)
{
    if (!SimWriteFile(file, image)) {
        return SimCommandFail("cannot write " + file);
    }
    if (!config.empty() && !SimWriteFile(config, entry())) {
        return SimCommandFail("cannot write " + config);
    }
    return SIM_COMMAND_DONE;
}

bool SimCommandWriteSampleImage(const std::string &directory, const std::string &name, const std::string &image,
                                std::string *error)
{
    if (!SimWriteFile(directory + "/" + name, image)) {
        *error = "cannot write the sample into " + directory;
        return false;
    }
    return true;
}
