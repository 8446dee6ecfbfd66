// simhost's 100-gigabit image commands: a synthetic update package with
// chosen versions (image100), a netlist image (netlist100) and the FLB file
// of a combo option ROM (orom100), each with the configuration entry that
// names it, and the package of the sample.
#include "sim_fw100_simhost.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "sim_config_entry.h"
#include "sim_fw100_board.h"
#include "sim_fw100_layout.h"
#include "sim_fw100_update_image.h"
#include "sim_orom_image.h"
#include "sim_phy.h"
#include "sim_byte_text.h"

namespace {
const char kFamily[] = "100g";
const char kControllerName[] = "100 Gigabit Ethernet Controller";

// The tail of an image command for one module of a 100-gigabit adapter:
// the adapter named by Directory and Name, the file File that Build makes
// for it and, when Config names a file, the configuration Entry gives.
int WriteImage100(const std::string &Directory, const std::string &Name, const std::string &Config, const char *File,
                  const std::function<std::string(const SimAdapter &)> &Build,
                  const std::function<std::string(const SimAdapter &)> &Entry)
{
    SimAdapter adapter;
    std::string error;
    if (!SimCommandAdapterOf(kFamily, Directory, Name, &adapter, &error)) {
        return SimCommandFail(error);
    }
    return SimCommandWriteImage(File, Build(adapter), Config, [&] { return Entry(adapter); });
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
            return SIM_COMMAND_USAGE;
        }
        const char *text = argv[++i];
        if (SimCommandTakeAdapterOption(option, text, &directory, &name, &config)) {
        } else if (option == "--device" && SimCommandParseNumber(text, 0xFFFF, &value) && value != 0) {
            spec.deviceId = static_cast<uint16_t>(value);
        } else if (option == "--nvm-version" && SimCommandParseNumber(text, 0xFFFF, &value)) {
            spec.nvmVersion = static_cast<uint16_t>(value);
        } else if (option == "--etrack" && SimCommandParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.etrack = value;
        } else if (option == "--orom-civd" && SimCommandParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.oromCivd = value;
        } else if (option == "--netlist-minor" && SimCommandParseNumber(text, 0xFFFF, &value)) {
            spec.netlistMinor = static_cast<uint16_t>(value);
        } else if (option == "--srev" && SimCommandParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.securityRevision = value;
        } else if (option == "--phy-version" && SimCommandParseVersionFields(text, 16, spec.phyVersion.field)) {
        } else if (option == "--ideeprom") {
            idEepromFile = text;
        } else if (option == "--mrvl-image") {
            mrvlImageFile = text;
        } else if (option == "--mrvl-helper") {
            mrvlHelperFile = text;
        } else if (option == "--mrvl-version" && SimCommandParseVersionFields(text, 10, mrvlFields) &&
                   mrvlFields[0] < 256 && mrvlFields[1] < 256 && mrvlFields[2] < 256 && mrvlFields[3] < 256) {
        } else if (option == "--ideeprom-version" && SimCommandParseVersionFields(text, 10, idEepromFields)) {
        } else {
            return SIM_COMMAND_USAGE;
        }
    }
    if (mrvlImageFile.empty() != mrvlHelperFile.empty()) {
        return SIM_COMMAND_USAGE;
    }
    SimAdapter adapter;
    std::string error;
    if (!SimCommandAdapterOf(kFamily, directory, name, &adapter, &error)) {
        return SimCommandFail(error);
    }
    std::vector<uint8_t> package;
    if (!SimFw100BuildUpdatePackage(adapter, spec, &package, &error)) {
        return SimCommandFail(error);
    }
    if (!SimCommandWriteBytes(argv[2], package)) {
        return SimCommandFail(std::string("cannot write ") + argv[2]);
    }
    // The entry names the image by its file name: the tool reads it beside
    // the configuration file.
    const std::string image = SimCommandBaseName(argv[2]);
    std::string sections;
    if (!idEepromFile.empty()) {
        const std::vector<uint8_t> bytes = SimFw100BuildIdEepromImage(
            {idEepromFields[0], idEepromFields[1], idEepromFields[2], idEepromFields[3]});
        if (!SimCommandWriteBytes(idEepromFile, bytes)) {
            return SimCommandFail("cannot write " + idEepromFile);
        }
        sections += SimFw100IdEepromSection(SimCommandBaseName(idEepromFile));
    }
    if (!mrvlImageFile.empty()) {
        const uint8_t version[4] = {static_cast<uint8_t>(mrvlFields[0]), static_cast<uint8_t>(mrvlFields[1]),
                                    static_cast<uint8_t>(mrvlFields[2]), static_cast<uint8_t>(mrvlFields[3])};
        if (!SimCommandWriteBytes(mrvlImageFile, SimPhyMrvlFirmwareImage(version)) ||
            !SimCommandWriteBytes(mrvlHelperFile, SimPhyMrvlHelperImage())) {
            return SimCommandFail("cannot write " + mrvlImageFile + " and " + mrvlHelperFile);
        }
        sections += SimFw100PhySection(SimCommandBaseName(mrvlImageFile), SimCommandBaseName(mrvlHelperFile));
    }
    if (!config.empty() && !SimWriteFile(config, SimFw100ConfigEntry(adapter, spec, image, sections))) {
        return SimCommandFail("cannot write " + config);
    }
    return SIM_COMMAND_DONE;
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
            return SIM_COMMAND_USAGE;
        }
        const char *text = argv[++i];
        if (SimCommandTakeAdapterOption(option, text, &directory, &name, &config)) {
        } else if (option == "--netlist-minor" && SimCommandParseNumber(text, 0xFFFF, &value)) {
            spec.netlistMinor = static_cast<uint16_t>(value);
        } else if (option == "--srev" && SimCommandParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.securityRevision = value;
        } else if (option == "--entry-type") {
            entryType = text;
        } else if (option == "--entry-version") {
            entryVersion = text;
        } else {
            return SIM_COMMAND_USAGE;
        }
    }
    return WriteImage100(
        directory, name, config, argv[2],
        [&](const SimAdapter &adapter) { return SimFw100BuildNetlistImage(adapter, spec); },
        [&](const SimAdapter &adapter) {
            const std::string lines = SimConfigNetlistLines(SimCommandBaseName(argv[2]), entryType, entryVersion);
            return SimConfigFile({SimConfigEntry(adapter, kControllerName, "", 0, lines)});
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
            return SIM_COMMAND_USAGE;
        }
        const char *text = argv[++i];
        const std::string version = std::string(text) + ".0";
        if (SimCommandTakeAdapterOption(option, text, &directory, &name, &config)) {
        } else if (option == "--version" && SimCommandParseVersionFields(version.c_str(), 10, fields) &&
                   fields[0] < 16 && fields[1] < 16 && fields[2] < 100) {
            spec.version = {static_cast<uint8_t>(fields[0]), static_cast<uint8_t>(fields[1]),
                            static_cast<uint8_t>(fields[2])};
        } else if (option == "--civd" && SimCommandParseNumber(text, 0xFFFFFFFFu, &value)) {
            spec.civd = value;
        } else if (option == "--iscsi-blocks" && SimCommandParseNumber(text, 0xFFFF, &value) && value != 0) {
            spec.iscsiBlocks = value;
        } else {
            return SIM_COMMAND_USAGE;
        }
    }
    return WriteImage100(
        directory, name, config, argv[2], [&](const SimAdapter &adapter) { return SimBuildOromFlb(adapter, spec); },
        [&](const SimAdapter &adapter) { return SimOromConfigEntry(adapter, SimCommandBaseName(argv[2])); });
}
} // namespace

const SimImageCommand kSimFw100ImageCommands[] = {
    {"image100", Image100},
    {"netlist100", Netlist100},
    {"orom100", Orom100},
    {nullptr, nullptr},
};

// The sample's package: the default update package, named after the NVM
// version it holds as the inventory table shows it.
bool SimFw100SampleImage(const SimAdapter &adapter, const std::string &directory, std::string *entry,
                         std::string *error)
{
    const SimFw100ImageSpec spec;
    std::vector<uint8_t> package;
    const std::string image = adapter.name + "_" + SimFw100NvmVersionText(spec.nvmVersion) + ".bin";
    if (!SimFw100BuildUpdatePackage(adapter, spec, &package, error)) {
        return false;
    }
    if (!SimCommandWriteSampleImage(directory, image, SimBytesText(package), error)) {
        return false;
    }
    *entry = SimConfigEntry(adapter, kControllerName, image, spec.etrack);
    return true;
}
