// The 40-gigabit flash layout: the image every NVM image of the emulator
// starts from, and the module regions it knows by Shadow RAM pointer word.
//
// Flash (8 MiB):
//   0x000000 Shadow RAM bank 1, 0x010000 bank 2 (a copy)
//   0x020000 NVM bank (module 14, pointer 0x42/0x43), its second copy at 0x040000
//   0x060000 free provision area of the small modules (0x46/0x47)
//   0x070000 small modules of 8 KiB (pointers 0x03 0x04 0x09 0x0E 0x0F 0x53 0x3D 0x54 0x56 0x57)
//   0x090000 configuration metadata (0x4D), 0x0B0000 module 9 (0x4F, 0x52)
//   0x0F0000 free provision area of 0x4D and 0x4F (0x44/0x45)
//   0x130000 preservation rules (0x70), 0x131000 its free provision area (0x71/0x72, 0x50/0x51)
//   0x140000 EMP image (0x0B), 0x280000 module 8 (0x0C), 0x3C0000 option ROM (0x05)
//   0x500000 free provision area of the large modules (0x40/0x41)
#include <cstring>

#include "kepbytes.h"
#include "sim_fw40_i.h"

namespace {
// Module regions by pointer word: the area an update of the module erases
// first and the module's factory place.
const SimFw40Region kRegions[] = {
    {0x03, 0x46, 0x070000, 0x2000},   {0x04, 0x46, 0x072000, 0x2000},   {0x09, 0x46, 0x074000, 0x2000},
    {0x0E, 0x46, 0x076000, 0x2000},   {0x0F, 0x46, 0x078000, 0x2000},   {0x53, 0x46, 0x07A000, 0x2000},
    {0x3D, 0x46, 0x07C000, 0x2000},   {0x54, 0x46, 0x07E000, 0x2000},   {0x56, 0x46, 0x080000, 0x2000},
    {0x57, 0x46, 0x082000, 0x2000},   {0x4D, 0x44, 0x090000, 0x20000},  {0x4F, 0x44, 0x0B0000, 0x40000},
    {0x52, 0x50, 0x0B0000, 0x40000},  {0x42, 0x42, 0x020000, 0x20000},  {0x70, 0x71, 0x130000, 0x1000},
    {0x0B, 0x40, 0x140000, 0x138000}, {0x0C, 0x40, 0x280000, 0x138000}, {0x05, 0x40, 0x3C0000, 0x138000},
    {0x01, 0x46, 0x060000, 0x2000}, // RO update module: staged in the small modules' area
};

// Free provision areas: pointer word, flash offset, size in 4 KiB units.
struct Area {
    uint8_t pointer;
    uint32_t offset;
    uint16_t pages;
};
const Area kAreas[] = {
    {0x40, 0x500000, 0x138}, {0x42, 0x020000, 0x20}, {0x44, 0x0F0000, 0x40},
    {0x46, 0x060000, 0x10},  {0x50, 0x131000, 0x01}, {0x71, 0x131000, 0x01},
};

// Shadow RAM words of the layout (pointer words of modules and areas
// come from the two tables).
struct Word {
    uint16_t index;
    uint16_t value;
};
const Word kWords[] = {
    {0x00, 0x0040}, // control: valid, structured NVM, first NVM bank copy
    {0x07, 0x0A00}, // auto-generated pointers section
    {0x10, 0x0000}, // no bank switch wanted
    {0x15, 0xFAFA}, // PBA flags
    {0x16, 0x0200}, // PBA block
    {0x17, 0x1000}, // iSCSI boot configuration block (protected, kind 0x80)
    {0x2F, 0x0400}, // VPD area
    {0x30, 0x0700}, // protected blocks of kind 0x40
    {0x31, 0x0710},
    {0x33, 0x1234}, // protected word
    {0x37, 0x0720}, // protected block of kind 0x1000
    {0x3E, 0x0800}, // PCIe alternate area
    {0x48, 0x0780}, // EMP settings
    {0x49, 0x7FFF}, // no feature configuration
    {0x4E, 0x7FFF}, // no immediate fields
};

// Blocks the pointers above name: first word, then its contents.
const uint16_t kPbaBlock[] = {0x0006, 0x4835, 0x3839, 0x3230, 0x2D30, 0x3035}; // "H58920-005"
const uint16_t kOemVersion[] = {0x0001, 0x0203};                                 // words p + 0x83, p + 0x84

// The iSCSI boot configuration block at word 0x17: the signature, its length
// in bytes (the form with two port records), then the default contents.
constexpr uint32_t kIscsiBlock = 0x1000;
constexpr uint16_t kIscsiSignature = 0x5369;
constexpr uint16_t kIscsiBytes = 1504;
struct IscsiByte {
    uint16_t byte;
    uint16_t value;
};
const IscsiByte kIscsiDefaults[] = {{4, 0x0001}, {296, 0x3D03}, {316, 0x0CBC}, {900, 0x3D03}, {920, 0x0CBC}};

// Areas of the auto-generated pointers section (word 0x07): the section
// word at each offset and the next one add up to the area's first word;
// the three words before it are the area's header, the last of them its
// attribute (length in 2-word units in bits 15-5).
const uint8_t kSectionAreas[] = {0x01, 0x09, 0x1B, 0x1D, 0x25, 0x27, 0x2F, 0x31,
                                 0x33, 0x35, 0x39, 0x3B, 0x3D, 0x3F, 0x41};
// The second generation keeps one more area there, at offset 0x37 (placed
// after the first generation's areas in the Shadow RAM), and has no module
// 9: its word 0x4F names no flash module.
const uint8_t kSecondSectionAreas[] = {0x37};
constexpr uint32_t kModule9Pointer = 0x4F;
constexpr uint16_t kNoPointer = 0x7FFF;
constexpr uint32_t kSectionAreaBase = 0x1400;
constexpr uint32_t kSectionAreaStride = 8;
constexpr uint16_t kSectionAreaUnits = 2;
constexpr uint32_t kAutoPointersSection = 0x0A00;

// Modules 0x0E and 0x0F hold sections by relative pointer: the word at a
// header offset plus its own index gives the section, whose first word is
// its length in words.
struct ModuleSections {
    uint8_t pointer;
    uint8_t first; // first header word with a section pointer
    uint8_t count;
};
const ModuleSections kModuleSections[] = {{0x0E, 0x03, 6}, {0x0F, 0x06, 1}};
constexpr uint32_t kModuleSectionStart = 0x20; // words from the module's start
constexpr uint16_t kModuleSectionWords = 15;

// Areas the firmware checks by CRC: modules 0x09 and 0x0E start with one of
// kModuleHeadWords words, and every section above is one. An area's first
// word is its length N in words (itself included); the low byte of the word
// after it holds the CRC-8 (polynomial 0x07, initial 0) of its words, each
// fed low byte first.
const uint8_t kHeadAreaModules[] = {0x09, 0x0E};
constexpr uint16_t kModuleHeadWords = 0x10;

void PutWord(uint8_t *bank, uint32_t word, uint16_t value) { KepPutLe16(bank + 2 * word, value); }

uint16_t PointerOf(uint32_t offset) { return static_cast<uint16_t>(0x8000u | (offset / SIM_FW40_SECTOR)); }

void FillModule(uint8_t *image, uint32_t offset, uint32_t size, uint8_t seed)
{
    for (uint32_t i = 0; i < size; i++) {
        image[offset + i] = static_cast<uint8_t>(seed + i * 7u + (i >> 8));
    }
}

// Puts area number Index of the auto-generated pointers section at Offset
// of the section.
void PutSectionArea(uint8_t *bank, uint32_t Index, uint8_t Offset)
{
    const uint32_t data = kSectionAreaBase + kSectionAreaStride * Index + 3;
    PutWord(bank, kAutoPointersSection + Offset, static_cast<uint16_t>(data));
    PutWord(bank, kAutoPointersSection + Offset + 1u, 0);
    PutWord(bank, data - 1, static_cast<uint16_t>(kSectionAreaUnits << 5));
    for (uint32_t k = 0; k < 2u * kSectionAreaUnits; k++) {
        PutWord(bank, data + k, static_cast<uint16_t>(Offset << 8 | k));
    }
}

void BuildShadowRam(uint8_t *bank, uint16_t macType, const SimFw40Versions &versions)
{
    std::memset(bank, 0, SIM_FW40_SR_BANK_SIZE);
    for (const Word &word : kWords) {
        PutWord(bank, word.index, word.value);
    }
    for (const SimFw40WordValue &word : SimFw40LayoutPointerWords(macType)) {
        PutWord(bank, word.index, word.value);
    }
    PutWord(bank, 0x18, versions.nvmVersion);
    PutWord(bank, 0x29, versions.mapVersion);
    PutWord(bank, 0x2B, versions.structureWord);
    PutWord(bank, 0x2D, static_cast<uint16_t>(versions.etrack));
    PutWord(bank, 0x2E, static_cast<uint16_t>(versions.etrack >> 16));
    for (uint32_t i = 0; i < sizeof kPbaBlock / sizeof kPbaBlock[0]; i++) {
        PutWord(bank, 0x200 + i, kPbaBlock[i]);
    }
    PutWord(bank, kIscsiBlock, kIscsiSignature);
    PutWord(bank, kIscsiBlock + 1, kIscsiBytes);
    for (const IscsiByte &field : kIscsiDefaults) {
        PutWord(bank, kIscsiBlock + field.byte / 2u, field.value);
    }
    PutWord(bank, kIscsiBlock + 0x83, kOemVersion[0]);
    PutWord(bank, kIscsiBlock + 0x84, kOemVersion[1]);
    for (uint32_t i = 0; i < sizeof kSectionAreas; i++) {
        PutSectionArea(bank, i, kSectionAreas[i]);
    }
    if (macType == SIM_FW40_MAC_SECOND) {
        PutWord(bank, kModule9Pointer, kNoPointer);
        for (uint32_t i = 0; i < sizeof kSecondSectionAreas; i++) {
            PutSectionArea(bank, static_cast<uint32_t>(sizeof kSectionAreas) + i, kSecondSectionAreas[i]);
        }
    }
    PutWord(bank, 0x700, 7); // block lengths (words after the length word)
    PutWord(bank, 0x710, 3);
    PutWord(bank, 0x720, 5);
    PutWord(bank, 0x780 + 4, 0x0000); // OEM word of the EMP settings
    SimFw40PutAutoloadModules(bank);
    PutWord(bank, 0x3F, SimFw40Checksum(bank));
}

// The EMP image: its signed header at its start, the firmware version at
// byte 968 (major in the first half).
void BuildEmpImage(uint8_t *module, uint32_t size, uint16_t macType, const SimFw40Versions &versions)
{
    FillModule(module, 0, size, 0x21);
    std::memset(module, 0, SIM_FW40_SIGNED_HEADER_SIZE);
    KepPutLe32(module + SIM_FW40_HEADER_MODULE_SIZE, size);
    KepPutLe32(module + SIM_FW40_HEADER_SECURITY_REVISION, 1);
    KepPutLe32(module + SIM_FW40_HEADER_MODULE_ID, 21);
    KepPutLe16(module + SIM_FW40_HEADER_DEVICE_ID, macType == SIM_FW40_MAC_SECOND ? 0x37D0 : 0x1572);
    KepPutLe16(module + 968, versions.firmwareMajor);
    KepPutLe16(module + 970, versions.firmwareMinor);
}
} // namespace

uint8_t SimFw40AreaCrc(const uint8_t *area, uint16_t words)
{
    uint8_t crc = 0;
    for (uint32_t i = 0; i < 2u * words; i++) {
        crc ^= area[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = static_cast<uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
        }
    }
    return crc;
}

void SimFw40SealArea(uint8_t *area, uint16_t words)
{
    KepPutLe16(area, words);
    area[2u * words] = SimFw40AreaCrc(area, words);
}

uint16_t SimFw40Checksum(const uint8_t *bank)
{
    uint32_t vpd = KepGetLe16(bank + 2 * 0x2F);
    uint32_t alternate = KepGetLe16(bank + 2 * 0x3E);
    uint16_t sum = 0;
    for (uint32_t i = 0; i < SIM_FW40_SR_WORDS; i++) {
        if (i == 0x3F || (i >= vpd && i < vpd + 512) || (i >= alternate && i < alternate + 512)) {
            continue;
        }
        sum = static_cast<uint16_t>(sum + KepGetLe16(bank + 2 * i));
    }
    return static_cast<uint16_t>(SIM_FW40_CHECKSUM_BASE - sum);
}

std::vector<uint8_t> SimFw40BuildImage(uint16_t macType, const SimFw40Versions &versions)
{
    std::vector<uint8_t> image(SIM_FW40_FLASH_SIZE, 0xFF);
    uint32_t largeSize = macType == SIM_FW40_MAC_SECOND ? 0x138000 : 0x122000;
    for (const SimFw40Region &region : kRegions) {
        if (region.pointer == 0x01 || region.pointer == 0x52) {
            continue; // staged only, or a second name of module 9's region
        }
        uint32_t size = region.size == 0x138000 ? largeSize : region.size;
        if (region.pointer == 0x0B) {
            BuildEmpImage(image.data() + region.offset, size, macType, versions);
        } else {
            FillModule(image.data(), region.offset, size, region.pointer);
        }
    }
    for (const ModuleSections &module : kModuleSections) {
        uint8_t *start = image.data() + SimFw40FindRegion(module.pointer)->offset;
        for (uint32_t k = 0; k < module.count; k++) {
            const uint32_t header = module.first + k;
            const uint32_t section = kModuleSectionStart + 16 * k;
            KepPutLe16(start + 2 * header, static_cast<uint16_t>(section - header));
            SimFw40SealArea(start + 2 * section, kModuleSectionWords);
        }
    }
    for (uint8_t pointer : kHeadAreaModules) {
        SimFw40SealArea(image.data() + SimFw40FindRegion(pointer)->offset, kModuleHeadWords);
    }
    // The NVM bank's second copy.
    FillModule(image.data(), 0x040000, 0x20000, 0x42 + 1);
    BuildShadowRam(image.data(), macType, versions);
    std::memcpy(image.data() + SIM_FW40_SR_BANK_SIZE, image.data(), SIM_FW40_SR_BANK_SIZE);
    return image;
}

std::vector<SimFw40WordValue> SimFw40LayoutPointerWords(uint16_t macType)
{
    std::vector<SimFw40WordValue> words;
    for (const SimFw40Region &region : kRegions) {
        if (region.pointer > 0x01) {
            const bool none = macType == SIM_FW40_MAC_SECOND && region.pointer == kModule9Pointer;
            words.push_back({region.pointer, none ? kNoPointer : PointerOf(region.offset)});
        }
    }
    for (const Area &area : kAreas) {
        words.push_back({area.pointer, PointerOf(area.offset)});
        words.push_back({static_cast<uint16_t>(area.pointer + 1u), area.pages});
    }
    return words;
}

const SimFw40Region *SimFw40FindRegion(uint8_t pointer)
{
    for (const SimFw40Region &region : kRegions) {
        if (region.pointer == pointer) {
            return &region;
        }
    }
    return nullptr;
}

bool SimFw40ModuleOffset(SimFw40 *fw, uint8_t pointer, uint32_t *offset)
{
    if (pointer == 0x01) { // the RO update module has no pointer word
        *offset = 0x060000;
        return true;
    }
    uint16_t word = SimFw40ShadowWord(fw, pointer);
    if ((word & 0x7FFF) == 0x7FFF) {
        return false;
    }
    *offset = (word & 0x8000) != 0 ? (word & 0x7FFFu) * SIM_FW40_SECTOR : SimFw40ShadowBank(fw) + 2u * word;
    return true;
}

bool SimFw40AreaOf(SimFw40 *fw, uint8_t pointer, uint32_t *offset, uint32_t *size)
{
    if (SimFw40FlatBankStage(fw, pointer, offset, size)) {
        return true;
    }
    bool known = false;
    for (const Area &area : kAreas) {
        known = known || area.pointer == pointer;
    }
    if (!known || !SimFw40ModuleOffset(fw, pointer, offset)) {
        return false;
    }
    *size = SimFw40ShadowWord(fw, pointer + 1u) * SIM_FW40_SECTOR;
    return *size != 0;
}
