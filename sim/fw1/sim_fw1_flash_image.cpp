// The module layout of the simulated Q70 and Q71 flash: a new adapter's
// factory flash and the newer flash image an update writes.
#include <cstdio>

#include "fumo_mac_type.h"
#include "sim_config_entry.h"
#include "sim_fw1.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_shadow.h"
#include "sim_fw1_update_image.h"

namespace {
constexpr uint32_t kBankBytes = SIM_FW1_SHADOW_BANK_BYTES;
constexpr uint32_t kBankControlWord = SIM_FW1_BANK_CONTROL_WORD;
constexpr uint16_t kBankValid = SIM_FW1_BANK_VALID;
constexpr uint16_t kBankControlMask = SIM_FW1_BANK_CONTROL_MASK;
constexpr uint32_t kVersionWord = 5;
constexpr uint32_t kEtrackLowWord = 0x42;
constexpr uint32_t kEtrackHighWord = 0x43;
constexpr uint32_t kFirmwarePointerWord = 0x10;
constexpr uint32_t kFreeAreaPointerWord = 0x40;
constexpr uint32_t kFreeAreaSizeWord = 0x41;
constexpr uint32_t kSecuredPointerWord = 0x4A;
constexpr uint32_t kSecuredFallbackWord = 0x7F0;
constexpr uint16_t kEmptyPointer = 0xFFFF;
constexpr uint16_t kChecksumTarget = 0xBABA;
constexpr uint32_t kUnit = 0x1000;
constexpr uint16_t kUnitPointer = 0x8000;
constexpr uint32_t kQ71FirmwareBehindSecured = 0x20000;
// The setup a unit is configured with: bits of word 0x24 and words
// 0x30-0x36. A factory flash and a maker's image carry different ones, as a
// configured adapter and a new image do, so that an update shows what it
// keeps of the device's.
constexpr uint32_t kSetupWord = 0x24;
constexpr uint16_t kFactorySetup = 0x0080;
constexpr uint16_t kImageSetup = 0x0441;
constexpr uint32_t kBootSetupFirst = 0x30;
constexpr uint32_t kBootSetupWords = 7;
constexpr uint16_t kFactoryBootSetup = 0x1100;
constexpr uint16_t kImageBootSetup = 0x2200;

// Where a generation keeps its firmware (or secured) module and its free
// area in a factory flash; an update image swaps the two places.
struct ModulePlaces {
    uint32_t lower;
    uint32_t upper;
    uint32_t size;
    uint32_t smallestFlash; // the flash must be at least (Q70) or above (Q71) this
};
constexpr ModulePlaces kQ70Places = {0x10000, 0x50000, 0x40000, 0x100000};
constexpr ModulePlaces kQ71Places = {0x80000, 0xFB000, 0x7B000, 0x100000};

uint16_t UnitPointer(uint32_t offset) { return static_cast<uint16_t>(kUnitPointer | offset / kUnit); }

uint32_t FlashSizeOf(const SimAdapter &adapter)
{
    const uint32_t base = SimFw1FlashCopyBase(adapter);
    return adapter.nvmSize > base ? adapter.nvmSize - base : 0;
}

const ModulePlaces &PlacesOf(const SimAdapter &adapter)
{
    return SimFw1MacType(adapter.deviceId) == fumo_Q71 ? kQ71Places : kQ70Places;
}

void SetChecksum(std::vector<uint16_t> *words)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i < SIM_FW1_CHECKSUM_WORD; i++) {
        sum = static_cast<uint16_t>(sum + (*words)[i]);
    }
    (*words)[SIM_FW1_CHECKSUM_WORD] = static_cast<uint16_t>(kChecksumTarget - sum);
}

void PutSetup(std::vector<uint16_t> *words, uint16_t setup, uint16_t bootSetup)
{
    if (words->size() < kBootSetupFirst + kBootSetupWords) {
        words->resize(SIM_FW1_SHADOW_WORDS, 0xFFFF);
    }
    (*words)[kSetupWord] = setup;
    for (uint32_t i = 0; i < kBootSetupWords; i++) {
        (*words)[kBootSetupFirst + i] = static_cast<uint16_t>(bootSetup + i);
    }
}

// Bank 0 from Words with the module pointers of the layout, and the
// firmware pattern of Version in its place.
bool Assemble(const SimAdapter &adapter, std::vector<uint16_t> words, bool update, std::vector<uint8_t> *flash,
              std::string *error)
{
    const std::string why = SimFw1FlashModulesCheck(adapter);
    if (!why.empty()) {
        *error = "adapter " + adapter.name + ": " + why;
        return false;
    }
    const ModulePlaces &places = PlacesOf(adapter);
    uint32_t firmware = 0;
    uint32_t size = 0;
    SimFw1FirmwareModuleOf(adapter, update, &firmware, &size);
    const uint32_t freeArea = firmware == places.lower ? places.upper : places.lower;
    words.resize(SIM_FW1_SHADOW_WORDS, 0xFFFF);
    words[kBankControlWord] = static_cast<uint16_t>((words[kBankControlWord] & ~kBankControlMask) | kBankValid);
    words[kFreeAreaPointerWord] = UnitPointer(freeArea);
    words[kFreeAreaSizeWord] = static_cast<uint16_t>(size / kUnit);
    if (SimFw1MacType(adapter.deviceId) == fumo_Q71) {
        words[kSecuredPointerWord] = kEmptyPointer;
        words[kSecuredFallbackWord] = UnitPointer(firmware);
        words[kFirmwarePointerWord] = UnitPointer(firmware + kQ71FirmwareBehindSecured);
    } else {
        words[kFirmwarePointerWord] = UnitPointer(firmware);
    }
    SetChecksum(&words);
    flash->assign(FlashSizeOf(adapter), 0xFF);
    for (uint32_t i = 0; i < SIM_FW1_SHADOW_WORDS && 2 * i + 1 < kBankBytes; i++) {
        (*flash)[2 * i] = static_cast<uint8_t>(words[i]);
        (*flash)[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    const uint16_t version = words[kVersionWord];
    for (uint32_t i = 0; i < size; i++) {
        (*flash)[firmware + i] = static_cast<uint8_t>((i * 31u + (i >> 8) + version) & 0xFFu);
    }
    return true;
}
} // namespace

bool SimFw1HasFlashModules(const SimAdapter &adapter)
{
    const uint32_t macType = SimFw1MacType(adapter.deviceId);
    return adapter.family == "1g" && (macType == fumo_Q70 || macType == fumo_Q71) && SimFw1FlashPresent(adapter);
}

std::string SimFw1FlashModulesCheck(const SimAdapter &adapter)
{
    if (!SimFw1HasFlashModules(adapter)) {
        return "flash modules are for Q70 and Q71 with a flash";
    }
    const ModulePlaces &places = PlacesOf(adapter);
    const uint32_t flash = FlashSizeOf(adapter);
    const bool q71 = SimFw1MacType(adapter.deviceId) == fumo_Q71;
    if (flash < places.upper + places.size || (q71 ? flash <= places.smallestFlash : flash < places.smallestFlash)) {
        return std::string("its flash modules need a flash of ") + (q71 ? "more than 1 MB" : "at least 1 MB");
    }
    return std::string();
}

void SimFw1FirmwareModuleOf(const SimAdapter &adapter, bool update, uint32_t *offset, uint32_t *size)
{
    const ModulePlaces &places = PlacesOf(adapter);
    *offset = update ? places.lower : places.upper;
    *size = places.size;
}

bool SimFw1BuildFactoryFlash(const SimAdapter &adapter, const std::string &hostDirectory,
                             std::vector<uint8_t> *flash, std::string *error)
{
    std::vector<uint16_t> words;
    if (!SimFw1EepromBuildWords(adapter, hostDirectory, &words, error)) {
        return false;
    }
    if (adapter.eepromImage.empty()) {
        PutSetup(&words, kFactorySetup, kFactoryBootSetup); // words of the host's own image stay as given
    }
    return Assemble(adapter, words, false, flash, error);
}

bool SimFw1BuildUpdateFlash(const SimAdapter &adapter, const SimFw1ImageSpec &spec, std::vector<uint8_t> *flash,
                            std::string *error)
{
    // A maker's image: its words built afresh with the placeholder identity.
    SimAdapter image = SimFw1ImageAdapter(adapter, spec);
    std::vector<uint16_t> words;
    if (!SimFw1HasFlashModules(image) || !SimFw1EepromBuildWords(image, "", &words, error) || words.empty()) {
        *error = error->empty() ? "adapter " + adapter.name + " keeps no flash modules an image could be made for"
                                : *error;
        return false;
    }
    PutSetup(&words, kImageSetup, kImageBootSetup);
    words[kVersionWord] = SimFw1ImageVersion(adapter, spec);
    // With 8 in its top four bits the high half of the ETrack ID is word
    // 0x43, otherwise word 0x42 (the emulator's own rule for new parts).
    const uint32_t etrack = SimFw1ImageEtrack(adapter, spec);
    const bool highInLast = (etrack >> 28) == 0x8;
    words[kEtrackLowWord] = static_cast<uint16_t>(highInLast ? etrack : etrack >> 16);
    words[kEtrackHighWord] = static_cast<uint16_t>(highInLast ? etrack >> 16 : etrack);
    return Assemble(image, words, true, flash, error);
}

std::string SimFw1FlashConfigEntry(const SimAdapter &adapter, const SimFw1ImageSpec &spec, const std::string &image)
{
    return SimConfigFile(
        {SimConfigEntry(adapter, "1 Gigabit Ethernet Controller", image, SimFw1ImageEtrack(adapter, spec))});
}
