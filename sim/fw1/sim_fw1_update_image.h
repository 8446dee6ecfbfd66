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
// The description of the device an image is made for: the adapter's, with
// the device ID the options give, its words built afresh (no image file)
// with the placeholder identity of a maker's image.
SimAdapter SimFw1ImageAdapter(const SimAdapter &adapter, const SimFw1ImageSpec &spec);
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

// ---- The flash of Q70 and Q71 -------------------------------------------------------------
// Q70 (MAC type 36) and Q71 (38) with a flash keep their NVM as modules of
// the flash, located by Shadow RAM pointer words (a pointer with bit 15 set
// counts in 4 KB units): the Shadow RAM bank at 0 (its control word 0x12
// marking it valid; bank 1 at 0x1000 is erased), the firmware module and
// the free provisioning area where a new firmware is staged (words 0x40 and
// 0x41: its pointer and size in 4 KB units). Q70 needs a flash of at least
// 1 MB: firmware (word 0x10) and free area of 256 KB each at 0x10000 and
// 0x50000. Q71 needs more than 1 MB: its secured module (word 0x7F0, word
// 0x4A empty) and free area of 0x7B000 bytes each at 0x80000 and 0xFB000;
// word 0x10 points 0x20000 behind the secured module. The two places lie
// one module apart, so that an update and the rollback of its backup each
// put the firmware back where the other found it. A factory flash has
// the firmware in the upper place and the free area in the lower one; an
// update image the other way round, so that its firmware fits below the
// device's and lands in the device's free area. The firmware's bytes are a
// pattern drawn from the version word.

// Whether the adapter keeps its NVM in flash modules (Q70, Q71 with a flash).
bool SimFw1HasFlashModules(const SimAdapter &adapter);
// Why the adapter's flash cannot carry the modules (empty when it can).
std::string SimFw1FlashModulesCheck(const SimAdapter &adapter);
// The flash bytes of a new adapter (its own words, those of eeprom_image
// when given) or of an update image for it (Spec's version and ETrack ID,
// a maker's placeholder identity); false with a reason.
bool SimFw1BuildFactoryFlash(const SimAdapter &adapter, const std::string &hostDirectory,
                             std::vector<uint8_t> *flash, std::string *error);
bool SimFw1BuildUpdateFlash(const SimAdapter &adapter, const SimFw1ImageSpec &spec, std::vector<uint8_t> *flash,
                            std::string *error);
// The byte offset and size of the firmware module a flash of the adapter's
// generation carries (the secured module on Q71), for tests: in a factory
// flash or in an update image.
void SimFw1FirmwareModuleOf(const SimAdapter &adapter, bool update, uint32_t *offset, uint32_t *size);
// "CONFIG VERSION" and the entry of the flash image (NVM IMAGE) with the
// ETrack ID it carries.
std::string SimFw1FlashConfigEntry(const SimAdapter &adapter, const SimFw1ImageSpec &spec, const std::string &image);
