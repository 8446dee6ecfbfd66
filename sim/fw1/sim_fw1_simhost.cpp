// simhost's 1-gigabit image command: the newer EEPROM image of an adapter
// with a serial EEPROM or the newer flash image of a Q70 or Q71 (image1),
// and the EEPROM image of the sample.
#include "sim_fw1_simhost.h"

#include <cstdint>
#include <vector>

#include "sim_fw1_update_image.h"
#include "sim_byte_text.h"

namespace {
const char kFamily[] = "1g";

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
        if (option == "--bin") {
            binary = true;
            continue;
        }
        if (i + 1 >= argc) {
            return SIM_COMMAND_USAGE;
        }
        const char *text = argv[++i];
        if (!SimCommandTakeAdapterOption(option, text, &directory, &name, &config) &&
            !SimCommandTakeVersionOption(option, text, &spec)) {
            return SIM_COMMAND_USAGE;
        }
    }
    if (binary && !config.empty()) {
        return SIM_COMMAND_USAGE; // the update tool reads an EEPROM image from its text form only
    }
    SimAdapter adapter;
    std::string error;
    if (!SimCommandAdapterOf(kFamily, directory, name, &adapter, &error)) {
        return SimCommandFail(error);
    }
    const std::string image = SimCommandBaseName(argv[2]);
    if (SimFw1HasFlashModules(adapter)) {
        // Q70 and Q71 with a flash: the whole flash image, always binary.
        std::vector<uint8_t> flash;
        if (!SimFw1BuildUpdateFlash(adapter, spec, &flash, &error)) {
            return SimCommandFail(error);
        }
        return SimCommandWriteImage(argv[2], SimBytesText(flash), config,
                                    [&] { return SimFw1FlashConfigEntry(adapter, spec, image); });
    }
    std::vector<uint16_t> words;
    if (!SimFw1BuildUpdateImage(adapter, spec, &words, &error)) {
        return SimCommandFail(error);
    }
    return SimCommandWriteImage(argv[2], binary ? SimFw1EepromBytes(words) : SimFw1EepText(words), config,
                                [&] { return SimFw1ConfigEntry(adapter, spec, image); });
}
} // namespace

const SimImageCommand kSimFw1ImageCommands[] = {
    {"image1", Image1},
    {nullptr, nullptr},
};

// The sample's EEPROM text, named after the version it holds as the
// inventory table shows it.
bool SimFw1SampleImage(const SimAdapter &adapter, const std::string &directory, std::string *entry,
                       std::string *error)
{
    const SimFw1ImageSpec spec;
    std::vector<uint16_t> eeprom;
    if (!SimFw1BuildUpdateImage(adapter, spec, &eeprom, error)) {
        return false;
    }
    const std::string image = adapter.name + "_" + SimFw1VersionText(SimFw1ImageVersion(adapter, spec)) + ".eep";
    if (!SimCommandWriteSampleImage(directory, image, SimFw1EepText(eeprom), error)) {
        return false;
    }
    *entry = SimFw1ConfigDeviceEntry(adapter, spec, image);
    return true;
}
