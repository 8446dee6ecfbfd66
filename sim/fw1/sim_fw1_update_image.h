// Newer EEPROM images of a simulated 1-gigabit adapter with a serial
// EEPROM: the words the emulator builds for a new adapter of the same
// description (same part size and layout), carrying a newer version word and
// ETrack ID, the manageability modules of the generation with their CRCs
// and a valid checksum; and the configuration entry the update tool reads
// for it. Like a maker's image it carries placeholder identity words (the
// MAC addresses of location 0000:00:00.0, the default PBA), which an update
// replaces with the device's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_host.h"

struct SimFw1ImageSpec {
    uint16_t deviceId = 0;   // 0: the adapter's; another one makes the image of that device's generation
    uint16_t nvmVersion = 0; // word 5; 0: one minor version above the adapter's
    uint32_t etrack = 0;     // words 0x42/0x43; 0: the adapter's ETrack ID plus a step
};

// The image words, or false with a reason: the adapter (or the device ID
// the options give) must be a 1-gigabit device whose generation carries a
// serial EEPROM.
bool SimFw1BuildUpdateImage(const SimAdapter &adapter, const SimFw1ImageSpec &spec, std::vector<uint16_t> *words,
                            std::string *error);

// The version word and ETrack ID the image of Spec carries for the adapter.
uint16_t SimFw1ImageVersion(const SimAdapter &adapter, const SimFw1ImageSpec &spec);
uint32_t SimFw1ImageEtrack(const SimAdapter &adapter, const SimFw1ImageSpec &spec);

// The words as EEPROM text: four hexadecimal digits a word, eight words a
// line separated by single spaces.
std::string SimFw1EepText(const std::vector<uint16_t> &words);
// The words as bytes, low byte first (the form of eeprom_image and nvm.bin).
std::string SimFw1EepromBytes(const std::vector<uint16_t> &words);

// "CONFIG VERSION" and the entry matching the adapter that names the EEPROM
// text image file (beside the configuration file) with the ETrack ID it carries.
std::string SimFw1ConfigEntry(const SimAdapter &adapter, const SimFw1ImageSpec &spec, const std::string &image);
// The entry alone (for a file with the entries of several adapters).
std::string SimFw1ConfigDeviceEntry(const SimAdapter &adapter, const SimFw1ImageSpec &spec, const std::string &image);

// The version word as the inventory shows it: "major.minor" with the major
// version in bits 15-12 and the minor in bits 11-4, both as hexadecimal
// digits ("2.01" for 0x2010).
std::string SimFw1VersionText(uint16_t version);

// ---- Manageability modules --------------------------------------------------------------
// The CRC-8 the modules carry: polynomial 0x07, initial value 0, no
// reflection, each word's low byte before its high byte.
uint8_t SimFw1Crc8(const std::vector<uint8_t> &bytes);
// Whether every manageability module the generation of the device's words
// lists carries its right CRC (true for a generation without any). Why names
// the first wrong one.
bool SimFw1ManageabilityCrcsRight(uint16_t deviceId, const std::vector<uint16_t> &words, std::string *why);
// The manageability words of the image: every word of the modules the
// generation's pointer words designate, those pointer words and the
// management mode word (none when no module is present).
std::vector<uint32_t> SimFw1ManageabilityWords(uint16_t deviceId, const std::vector<uint16_t> &words);
