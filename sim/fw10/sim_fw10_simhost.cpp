// simhost's 10-gigabit image command: the newer NVM image of a J46 or
// J47-family adapter or the newer update package of a J63 (image10), and the
// image of the sample.
#include "sim_fw10_simhost.h"

#include <cstdint>
#include <vector>

#include "sim_config_entry.h"
#include "sim_fw10.h"
#include "sim_fw10_j63_update_image.h"
#include "sim_fw10_update_image.h"
#include "tesk_mac_type.h"
#include "sim_byte_text.h"

namespace {
const char kFamily[] = "10g";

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
        return SimCommandFail(error);
    }
    return SimCommandWriteImage(file, SimBytesText(package), config,
                                [&] { return SimFw10J63ConfigEntry(adapter, spec, SimCommandBaseName(file)); });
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
            return SIM_COMMAND_USAGE;
        }
        const char *text = argv[++i];
        if (SimCommandTakeAdapterOption(option, text, &directory, &name, &config) ||
            SimCommandTakeVersionOption(option, text, &spec)) {
        } else if (option == "--srev" && SimCommandParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.securityRevision = value;
            spec.securityRevisionGiven = true;
        } else if (option == "--netlist-minor" && SimCommandParseNumber(text, 0xFFFFFFFFu, &value)) {
            netlistMinor = value;
            netlistGiven = true;
        } else {
            return SIM_COMMAND_USAGE;
        }
    }
    SimAdapter adapter;
    std::string error;
    if (!SimCommandAdapterOf(kFamily, directory, name, &adapter, &error)) {
        return SimCommandFail(error);
    }
    if (SimFw10MacType(adapter.deviceId) == tesk_mac_J63) {
        return ImageJ63(adapter, spec, netlistMinor, netlistGiven, damagedCss, argv[2], config);
    }
    if (netlistGiven || damagedCss) {
        return SIM_COMMAND_USAGE; // a J46 or J47 image has no netlist or CSS header to choose
    }
    std::vector<uint8_t> image;
    if (!SimFw10BuildUpdateImage(adapter, spec, &image, &error)) {
        return SimCommandFail(error);
    }
    return SimCommandWriteImage(argv[2], SimBytesText(image), config,
                                [&] { return SimFw10ConfigEntry(adapter, spec, SimCommandBaseName(argv[2])); });
}
} // namespace

const SimImageCommand kSimFw10ImageCommands[] = {
    {"image10", Image10},
    {nullptr, nullptr},
};

// The sample's image: the default newer NVM image, named after the version
// it holds as the inventory table shows it.
bool SimFw10SampleImage(const SimAdapter &adapter, const std::string &directory, std::string *entry,
                        std::string *error)
{
    const SimFw10ImageSpec spec;
    std::vector<uint8_t> nvm;
    if (!SimFw10BuildUpdateImage(adapter, spec, &nvm, error)) {
        return false;
    }
    const std::string image =
        adapter.name + "_" + SimFw10NvmVersionText(adapter.deviceId, SimFw10ImageNvmVersion(adapter, spec)) + ".bin";
    if (!SimCommandWriteSampleImage(directory, image, SimBytesText(nvm), error)) {
        return false;
    }
    *entry = SimConfigEntry(adapter, "10 Gigabit Ethernet Controller", image, SimFw10ImageEtrack(adapter, spec));
    return true;
}
