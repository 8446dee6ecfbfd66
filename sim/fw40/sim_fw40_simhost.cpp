// simhost's 40-gigabit image command: a synthetic NVM image with chosen
// versions (image40), and the image of the sample.
#include "sim_fw40_simhost.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "sim_config_entry.h"
#include "sim_fw40_nvm_image.h"
#include "sim_byte_text.h"

namespace {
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
            return SIM_COMMAND_USAGE;
        }
        const char *text = argv[++i];
        if (option == "--device" && SimCommandParseNumber(text, 0xFFFF, &value)) {
            spec.deviceId = static_cast<uint16_t>(value);
        } else if (option == "--nvm-version" && SimCommandParseNumber(text, 0xFFFF, &value)) {
            spec.versions.nvmVersion = static_cast<uint16_t>(value);
        } else if (option == "--map-version" && SimCommandParseNumber(text, 0xFFFF, &value)) {
            spec.versions.mapVersion = static_cast<uint16_t>(value);
        } else if (option == "--structure" && SimCommandParseNumber(text, 0xFFFF, &value)) {
            spec.versions.structureWord = static_cast<uint16_t>(value);
            structureGiven = true;
        } else if (option == "--etrack" && SimCommandParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.versions.etrack = value;
        } else if (option == "--srev" && SimCommandParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.securityRevision = value;
        } else if (option == "--read-only-seed" && SimCommandParseNumber(text, 0xFFFF, &value)) {
            spec.readOnlySeed = static_cast<uint16_t>(value);
        } else if (option == "--kept-words-seed" && SimCommandParseNumber(text, 0xFFFF, &value)) {
            spec.keptWordsSeed = static_cast<uint16_t>(value);
        } else {
            return SIM_COMMAND_USAGE;
        }
    }
    if (spec.tfwToStructured && !spec.flat) {
        return SIM_COMMAND_USAGE; // only a flat bank brings a transition firmware
    }
    // Without --structure the image has the structure the device's own
    // generation keeps in its NVM.
    if (!structureGiven) {
        spec.versions.structureWord = SimFw40TableStructure(spec.deviceId);
    }
    const std::vector<uint8_t> image = SimFw40BuildNvmImage(spec);
    return SimCommandWriteImage(argv[2], SimBytesText(image), "", [] { return std::string(); });
}
} // namespace

const SimImageCommand kSimFw40ImageCommands[] = {
    {"image40", Image40},
    {nullptr, nullptr},
};

// The sample's image, named after the NVM version it holds as the
// inventory table shows it (in decimal).
bool SimFw40SampleImage(const SimAdapter &adapter, const std::string &directory, std::string *entry,
                        std::string *error)
{
    const SimFw40NvmImageSpec spec = SimFw40SampleNvmImageSpec(adapter);
    char image[64];
    std::snprintf(image, sizeof image, "%s_%u.%02u.bin", adapter.name.c_str(),
                  static_cast<unsigned>(spec.versions.nvmVersion >> 12),
                  static_cast<unsigned>(spec.versions.nvmVersion & 0xFFu));
    const std::vector<uint8_t> nvm = SimFw40BuildNvmImage(spec);
    if (!SimCommandWriteSampleImage(directory, image, SimBytesText(nvm), error)) {
        return false;
    }
    *entry = SimConfigEntry(adapter, "40 Gigabit Ethernet Controller", image, spec.versions.etrack);
    return true;
}
