// Newer EEPROM images of a simulated 1-gigabit adapter, built from the words
// the emulator gives a new adapter of the same description.
#include "sim_fw1_update_image.h"

#include <cstdio>

#include "fumo_mac_type.h"
#include "sim_config_entry.h"
#include "sim_fw1.h"
#include "sim_fw1_eeprom.h"

namespace {

// What makes an image newer than the adapter's own words: one more minor
// version (bits 11-4 of word 5) and a later ETrack ID.
constexpr uint16_t kNewerMinor = 0x10;
constexpr uint32_t kNewerEtrackStep = 0x15;
constexpr uint32_t kVersionWord = 5;
constexpr uint32_t kEtrackLowWord = 0x42;
constexpr uint32_t kEtrackHighWord = 0x43;
constexpr uint32_t kDefaultEtrack = 0x80000A5C; // the emulator's ETrack ID when the description gives none
constexpr uint16_t kChecksumTarget = 0xBABA;
constexpr uint16_t kEmptyPointer = 0xFFFF;

// ---- The manageability modules of a generation ----------------------------------------
// A module CRC sits in the high byte of the module's first word, whose low
// byte is the module's length in words; a sideband block's first word is
// the count of words it covers from its third word on, and its second word
// holds the CRC.
enum ModuleKind : uint8_t { MODULE_CRC, SIDEBAND_CRC };

struct ModuleRef {
    uint32_t pointerWord; // the word that designates the module (relative to the firmware module when relative)
    bool relative;
    ModuleKind kind;
};

// Where a generation keeps its management mode: an absolute word, or the
// second word of the module that a firmware-module pointer designates.
struct GenerationModules {
    uint32_t firstMacType;
    uint32_t lastMacType;
    uint32_t modeWord;         // 0: none
    uint32_t firmwarePointer;  // 0: no firmware module
    uint32_t modePointer;      // relative pointer word of the module holding the mode (firmware module only)
    uint32_t oemPointer;       // relative word of the OEM module list (0xFFFF: none)
    std::vector<ModuleRef> modules;
};

constexpr uint16_t kManagedMode = 0x0200; // bits 10-8 = 010: the full set of modules is in use
constexpr uint32_t kModuleWords = 8;
constexpr uint32_t kSidebandCovered = 6;
constexpr uint32_t kFirmwareModuleWords = 16;
constexpr uint32_t kModuleArea = 0x140;      // behind the MAC address sections of the other ports
constexpr uint32_t kSmallestModulePart = 511; // the CRC routines need parts of more than 510 words

const GenerationModules kGenerationModules[] = {
    {fumo_Q60,
     fumo_Q61,
     0x54,
     0,
     0,
     0,
     {{0x50, false, MODULE_CRC},
      {0x57, false, MODULE_CRC},
      {0x56, false, MODULE_CRC},
      {0x58, false, MODULE_CRC},
      {0x59, false, MODULE_CRC},
      {0x5B, false, MODULE_CRC}}},
    {fumo_Q64, fumo_Q64, 0x54, 0, 0, 0, {{0x57, false, SIDEBAND_CRC}, {0x11, false, SIDEBAND_CRC}}},
    {fumo_Q73,
     fumo_Q74,
     0,
     0x51,
     3,
     12,
     {{3, true, MODULE_CRC},
      {7, true, MODULE_CRC},
      {11, true, MODULE_CRC},
      {15, true, SIDEBAND_CRC},
      {6, true, MODULE_CRC},
      {5, true, MODULE_CRC},
      {8, true, MODULE_CRC},
      {13, true, MODULE_CRC},
      {14, true, MODULE_CRC}}},
};

const GenerationModules *ModulesOf(uint16_t deviceId)
{
    const uint32_t macType = SimFw1MacType(deviceId);
    for (const GenerationModules &row : kGenerationModules) {
        if (macType >= row.firstMacType && macType <= row.lastMacType) {
            return &row;
        }
    }
    return nullptr;
}

uint16_t WordAt(const std::vector<uint16_t> &words, uint32_t index)
{
    return index < words.size() ? words[index] : kEmptyPointer;
}

uint8_t ModuleCrc(const std::vector<uint16_t> &words, uint32_t start)
{
    const uint32_t length = WordAt(words, start) & 0xFFu;
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < length; i++) {
        const uint16_t word = i == 0 ? static_cast<uint16_t>(WordAt(words, start) & 0xFFu) : WordAt(words, start + i);
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return SimFw1Crc8(bytes);
}

uint8_t SidebandCrc(const std::vector<uint16_t> &words, uint32_t start)
{
    const uint32_t covered = WordAt(words, start);
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < covered; i++) {
        const uint16_t word = WordAt(words, start + 2 + i);
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return SimFw1Crc8(bytes);
}

// The absolute pointer word of a module reference (0 when the firmware
// module it is relative to is absent).
uint32_t PointerWordOf(const GenerationModules &G, const ModuleRef &ref, const std::vector<uint16_t> &words)
{
    if (!ref.relative) {
        return ref.pointerWord;
    }
    const uint16_t firmware = WordAt(words, G.firmwarePointer);
    return firmware == 0 || firmware == kEmptyPointer ? 0 : firmware + ref.pointerWord;
}

// Lays the modules of the generation out behind the port sections, each
// with data of its own (Seed makes them differ from image to image), and
// sets the mode that makes the writer keep all of them.
void PlaceModules(const GenerationModules &G, uint16_t seed, std::vector<uint16_t> *words)
{
    uint32_t next = kModuleArea;
    auto take = [&](uint32_t count) {
        const uint32_t at = next;
        next += count;
        return at;
    };
    if (G.firmwarePointer != 0) {
        const uint32_t firmware = take(kFirmwareModuleWords);
        for (uint32_t i = 0; i < kFirmwareModuleWords; i++) {
            (*words)[firmware + i] = 0;
        }
        (*words)[firmware + G.oemPointer] = kEmptyPointer; // no OEM modules
        (*words)[G.firmwarePointer] = static_cast<uint16_t>(firmware);
    }
    for (const ModuleRef &ref : G.modules) {
        const uint32_t pointer = PointerWordOf(G, ref, *words);
        const uint32_t size = ref.kind == MODULE_CRC ? kModuleWords : kSidebandCovered + 2;
        const uint32_t at = take(size);
        (*words)[pointer] = static_cast<uint16_t>(at);
        for (uint32_t i = 0; i < size; i++) {
            (*words)[at + i] = static_cast<uint16_t>(seed + (at + i) * 0x0101u);
        }
        if (ref.kind == MODULE_CRC) {
            (*words)[at] = static_cast<uint16_t>(kModuleWords);
            if (G.firmwarePointer != 0 && ref.relative && ref.pointerWord == G.modePointer) {
                (*words)[at + 1] = kManagedMode;
            }
            (*words)[at] = static_cast<uint16_t>(ModuleCrc(*words, at) << 8 | kModuleWords);
        } else {
            (*words)[at] = static_cast<uint16_t>(kSidebandCovered);
            (*words)[at + 1] = SidebandCrc(*words, at);
        }
    }
    if (G.modeWord != 0) {
        (*words)[G.modeWord] = kManagedMode;
    }
}

void SetChecksum(std::vector<uint16_t> *words)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i < SIM_FW1_CHECKSUM_WORD; i++) {
        sum = static_cast<uint16_t>(sum + (*words)[i]);
    }
    (*words)[SIM_FW1_CHECKSUM_WORD] = static_cast<uint16_t>(kChecksumTarget - sum);
}

} // namespace

// The description of the device the image is made for: the adapter's, with
// the device ID the options give, its words built afresh (no image file)
// with the placeholder identity of a maker's image.
SimAdapter SimFw1ImageAdapter(const SimAdapter &adapter, const SimFw1ImageSpec &spec)
{
    SimAdapter image = adapter;
    if (spec.deviceId != 0) {
        image.deviceId = spec.deviceId;
    }
    image.eepromImage.clear();
    image.macAddresses.clear();
    image.bus = 0;
    image.device = 0;
    image.function = 0;
    image.eepromPba.clear();
    image.eepromChecksumBroken = false;
    return image;
}

uint8_t SimFw1Crc8(const std::vector<uint8_t> &bytes)
{
    uint8_t crc = 0;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; bit++) {
            crc = static_cast<uint8_t>((crc & 0x80u) != 0 ? (crc << 1) ^ 0x07u : crc << 1);
        }
    }
    return crc;
}

uint16_t SimFw1ImageVersion(const SimAdapter &adapter, const SimFw1ImageSpec &spec)
{
    if (spec.nvmVersion != 0) {
        return spec.nvmVersion;
    }
    const uint32_t own = adapter.eepromVersion != 0 ? adapter.eepromVersion : SIM_FW1_DEFAULT_VERSION;
    return static_cast<uint16_t>(own + kNewerMinor);
}

uint32_t SimFw1ImageEtrack(const SimAdapter &adapter, const SimFw1ImageSpec &spec)
{
    if (spec.etrack != 0) {
        return spec.etrack;
    }
    const uint32_t own = adapter.eepromEtrack != 0 ? adapter.eepromEtrack : kDefaultEtrack;
    return own + kNewerEtrackStep;
}

bool SimFw1BuildUpdateImage(const SimAdapter &adapter, const SimFw1ImageSpec &spec, std::vector<uint16_t> *words,
                            std::string *error)
{
    const SimAdapter image = SimFw1ImageAdapter(adapter, spec);
    SimFw1EepromShape shape;
    if (image.family != "1g" || !SimFw1EepromShapeOf(image, &shape)) {
        *error = "adapter " + adapter.name + " has no serial EEPROM an image could be made for";
        return false;
    }
    std::string why;
    if (!SimFw1EepromBuildWords(image, "", words, &why) || words->size() != shape.words) {
        *error = why.empty() ? "cannot build the EEPROM words of adapter " + adapter.name : why;
        return false;
    }
    (*words)[kVersionWord] = SimFw1ImageVersion(adapter, spec);
    // With 8 in its top four bits the high half of the ETrack ID is word
    // 0x43, otherwise word 0x42 (the emulator's own rule for new parts); a
    // part of 64 words has no room for it.
    const uint32_t etrack = SimFw1ImageEtrack(adapter, spec);
    if (words->size() > kEtrackHighWord) {
        const bool highInLast = (etrack >> 28) == 0x8;
        (*words)[kEtrackLowWord] = static_cast<uint16_t>(highInLast ? etrack : etrack >> 16);
        (*words)[kEtrackHighWord] = static_cast<uint16_t>(highInLast ? etrack >> 16 : etrack);
    }
    const GenerationModules *modules = ModulesOf(image.deviceId);
    if (modules != nullptr && shape.words >= kSmallestModulePart) {
        PlaceModules(*modules, static_cast<uint16_t>(etrack), words);
    }
    SetChecksum(words);
    return true;
}

bool SimFw1ManageabilityCrcsRight(uint16_t deviceId, const std::vector<uint16_t> &words, std::string *why)
{
    const GenerationModules *G = ModulesOf(deviceId);
    if (G == nullptr) {
        return true;
    }
    char text[96];
    for (const ModuleRef &ref : G->modules) {
        const uint32_t pointer = PointerWordOf(*G, ref, words);
        const uint16_t at = pointer == 0 ? 0 : WordAt(words, pointer);
        if (at == 0 || at == kEmptyPointer) {
            continue;
        }
        const bool right = ref.kind == MODULE_CRC ? (WordAt(words, at) >> 8) == ModuleCrc(words, at)
                                                  : WordAt(words, at + 1u) == SidebandCrc(words, at);
        if (!right) {
            std::snprintf(text, sizeof text, "the CRC of the module behind word 0x%X (at 0x%X)", pointer, at);
            *why = text;
            return false;
        }
    }
    return true;
}

std::vector<uint32_t> SimFw1ManageabilityWords(uint16_t deviceId, const std::vector<uint16_t> &words)
{
    std::vector<uint32_t> list;
    const GenerationModules *G = ModulesOf(deviceId);
    if (G == nullptr) {
        return list;
    }
    const uint16_t firmware = G->firmwarePointer != 0 ? WordAt(words, G->firmwarePointer) : 0;
    if (firmware != 0 && firmware != kEmptyPointer) {
        list.push_back(G->firmwarePointer);
        for (uint32_t i = 0; i < kFirmwareModuleWords; i++) {
            list.push_back(firmware + i);
        }
    }
    for (const ModuleRef &ref : G->modules) {
        const uint32_t pointer = PointerWordOf(*G, ref, words);
        const uint16_t at = pointer == 0 ? 0 : WordAt(words, pointer);
        if (at == 0 || at == kEmptyPointer) {
            continue;
        }
        list.push_back(pointer);
        const uint32_t size = ref.kind == MODULE_CRC ? (WordAt(words, at) & 0xFFu) : WordAt(words, at) + 2u;
        for (uint32_t i = 0; i < size && at + i < words.size(); i++) {
            list.push_back(at + i);
        }
    }
    if (G->modeWord != 0 && !list.empty()) {
        list.push_back(G->modeWord);
    }
    return list;
}

std::string SimFw1EepText(const std::vector<uint16_t> &words)
{
    std::string text;
    char word[8];
    for (size_t i = 0; i < words.size(); i++) {
        std::snprintf(word, sizeof word, "%04X", words[i]);
        text += word;
        text += (i % 8 == 7 || i + 1 == words.size()) ? "\n" : " ";
    }
    return text;
}

std::string SimFw1EepromBytes(const std::vector<uint16_t> &words)
{
    std::string bytes;
    for (uint16_t word : words) {
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    return bytes;
}

std::string SimFw1ConfigDeviceEntry(const SimAdapter &adapter, const SimFw1ImageSpec &spec, const std::string &image)
{
    char lines[160];
    std::snprintf(lines, sizeof lines, "EEP IMAGE: %s\nEEPID: %08X\n", image.c_str(),
                  SimFw1ImageEtrack(adapter, spec));
    return SimConfigEntry(adapter, "1 Gigabit Ethernet Controller", "", 0, lines);
}

std::string SimFw1ConfigEntry(const SimAdapter &adapter, const SimFw1ImageSpec &spec, const std::string &image)
{
    return SimConfigFile({SimFw1ConfigDeviceEntry(adapter, spec, image)});
}

std::string SimFw1VersionText(uint16_t version)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X.%02X", version >> 12, (version >> 4) & 0xFFu);
    return text;
}
