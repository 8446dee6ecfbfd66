// The kept words of a simulated 40-gigabit NVM filled from a seed: where
// the first generation's table structure keeps device values (PBA, iSCSI
// block, protected blocks, EMP settings words and sections, PF allocation,
// feature values, the auto-generated pointers section's areas, the VPD, the
// original ETrack ID, the sections of modules 0x09, 0x0E and 0x0F) and which
// of their bits it keeps.
#include "sim_fw40_kept_words.h"

#include "kepbytes.h"
#include "sim_fw40_i.h"

namespace {

constexpr uint32_t kPbaBlock = 0x0200; // word 0x16: its length word, then two characters a word
constexpr uint32_t kPbaWords = 5;
constexpr uint32_t kIscsiBlock = 0x1000; // word 0x17: signature, byte count, contents
constexpr uint32_t kIscsiWords = 752;
constexpr uint32_t kVpd = 0x0400; // word 0x2F: the 512 words the update copies
constexpr uint32_t kVpdWords = 512;
constexpr uint32_t kEmp = 0x0780; // word 0x48
constexpr uint32_t kAutoPointers = 0x0A00; // word 0x07
constexpr uint32_t kPfAllocation = 0x0C00; // EMP settings + 5: length word, then its body
constexpr uint32_t kPfAllocationWords = 8;
constexpr uint32_t kFeaturePointer = 0x49;
constexpr uint16_t kNoPointer = 0x7FFF;
// Sections the layout lacks, placed by the fill: the EMP settings word
// that points at each (relative to itself) and the section's place.
constexpr uint32_t kAddedSections = 0x1800;
constexpr uint32_t kAddedSectionStride = 0x20;
constexpr uint16_t kAddedSectionWords = 12; // words after the length word
constexpr uint32_t kFeatureArea = 0x1A00;   // word 0x49: length word, then (ID, value) pairs
constexpr uint32_t kFeaturePairs = 4;
constexpr uint16_t kFeatureFirstId = 0x0101;
// Flash modules (pointer words) whose CRC-checked areas the fill touches.
constexpr uint8_t kEmpGlobalModule = 0x09;
constexpr uint8_t kSectionModuleE = 0x0E;
constexpr uint8_t kSectionModuleF = 0x0F;
constexpr uint8_t kModule9 = 0x4F;
constexpr uint16_t kModuleSectionWords = 15;

struct Section {
    const char *name;
    uint8_t empOffset;
    bool fromLengthWord; // the update copies the length word with the data
    uint16_t firstWordKeep; // the bits of data word 1 the update keeps
};
const Section kSections[] = {
    {"PHY capability 0", 0x19, false, 0xFF7F}, {"PHY capability 1", 0x1A, false, 0xFF7F},
    {"PHY capability 2", 0x1B, false, 0xFF7F}, {"PHY capability 3", 0x1C, false, 0xFF7F},
    {"PHY mapping 0", 0x25, false, 0xFFFF},    {"PHY mapping 1", 0x26, false, 0xFFFF},
    {"PHY mapping 2", 0x27, false, 0xFFFF},    {"PHY mapping 3", 0x28, false, 0xFFFF},
    {"EMP section 0x29", 0x29, true, 0xFFFF},  {"EMP section 0x2B", 0x2B, false, 0xFFFF},
};

// EMP settings words (relative to word 0x48) and the bits the update keeps.
struct Bits {
    uint8_t offset;
    uint8_t count;
    uint16_t keep;
};
const Bits kEmpWords[] = {{0x01, 2, 0xFEFE}, {0x03, 1, 0x003F}, {0x04, 1, 0x0FFF}, {0x06, 1, 0xFF03},
                          {0x07, 16, 0xFFFF}, {0x1D, 8, 0x0F0F}, {0x2A, 1, 0x5FEF}};
// Single Shadow RAM words (word 0x10 bit 11, kept too, is the LAN-on-
// motherboard bit: an image with it set and an option ROM is refused, so the
// fill leaves it clear).
const Bits kWords[] = {{0x10, 1, 0x0D00}, {0x19, 1, 0x000F}, {0x2C, 1, 0x0012}, {0x34, 2, 0xFFFF}};
constexpr uint32_t kLomWord = 0x10;
constexpr uint16_t kLomBit = 0x0800;
// Protected blocks (word 0x30, 0x31, 0x37): the block's place and length.
struct Block {
    const char *name;
    uint32_t word;
    uint32_t count;
};
const Block kBlocks[] = {{"block 0x30", 0x0700, 7}, {"block 0x31", 0x0710, 3}, {"block 0x37", 0x0720, 5}};

// The areas of the auto-generated pointers section (offset in the
// section): how many of their four data words the update keeps, every
// second one (the data-low records) or the first Count, and under which
// mask.
struct SectionArea {
    uint8_t offset;
    uint8_t count;
    uint8_t step;
    uint16_t keep;
};
constexpr uint32_t kAreaWords = 4;
const SectionArea kSectionAreas[] = {
    {0x01, 2, 2, 0x0001}, {0x09, 2, 1, 0xFFFF}, {0x1B, 4, 1, 0xFFFF}, {0x1D, 4, 1, 0xFFFF}, {0x25, 4, 1, 0xFFFF},
    {0x27, 4, 1, 0xFFFF}, {0x2F, 4, 1, 0xFFFF}, {0x31, 4, 1, 0xFFFF}, {0x33, 4, 1, 0xFFFF}, {0x35, 4, 1, 0xFFFF},
    {0x39, 4, 1, 0xFFFF}, {0x3B, 2, 1, 0xFFFF}, {0x3D, 2, 2, 0x0003}, {0x3F, 2, 2, 0x0003}, {0x41, 2, 2, 0x0F00},
};

// Where the second generation's table structure keeps other bits than the
// first's: whole EMP settings words 1-2 and 0x1D-0x24, fewer bits of words
// 3, 4 and 0x2A, the whole first data word of the PHY capability sections,
// no EMP section 0x2B, and of the auto-generated pointers section's areas
// 0x27, 0x2F, 0x31, 0x3D, 0x3F and 0x41 nothing, of area 0x35 its first two
// words, of areas 0x39 and 0x3B the data-low words under their masks.
struct SecondKeep {
    const char *area;
    uint16_t keep;
};
const SecondKeep kSecondKeeps[] = {
    {"EMP settings word 0x1", 0xFFFF},
    {"EMP settings word 0x3", 0x000F},
    {"EMP settings word 0x4", 0x03FF},
    {"EMP settings word 0x1D", 0xFFFF},
    {"EMP settings word 0x2A", 0x3FFF},
    {"PHY capability 0 word 1", 0xFFFF},
    {"PHY capability 1 word 1", 0xFFFF},
    {"PHY capability 2 word 1", 0xFFFF},
    {"PHY capability 3 word 1", 0xFFFF},
    {"EMP section 0x2B word 1", 0x0000},
    {"EMP section 0x2B", 0x0000},
    {"auto-generated pointers area 0x35 word 2", 0x0000},
    {"auto-generated pointers area 0x35 word 3", 0x0000},
    {"auto-generated pointers area 0x39 word 0", 0x0003},
    {"auto-generated pointers area 0x39 word 1", 0x0000},
    {"auto-generated pointers area 0x39 word 2", 0x0003},
    {"auto-generated pointers area 0x39 word 3", 0x0000},
    {"auto-generated pointers area 0x3B word 0", 0x0F00},
    {"auto-generated pointers area 0x3B word 1", 0x0000},
    {"auto-generated pointers area 0x3B word 2", 0x0F00},
};
// Areas of the auto-generated pointers section the second generation's
// table keeps nothing of.
const uint8_t kSecondUnkeptAreas[] = {0x27, 0x2F, 0x31, 0x3D, 0x3F, 0x41};

// The value the seed gives a word: every bit follows the seed, so two
// seeds whose bits all differ give words whose bits all differ.
uint16_t SeedValue(uint16_t seed, uint32_t word)
{
    return static_cast<uint16_t>(seed ^ static_cast<uint16_t>(word * 0x2F1Bu + 0x1357u));
}

// Two upper-case hex digits of the value, as the PBA text keeps characters.
uint16_t PbaCharacters(uint16_t value)
{
    const char digits[] = "0123456789ABCDEF";
    return static_cast<uint16_t>(digits[(value >> 12) & 0xF] << 8 | digits[(value >> 4) & 0xF]);
}

std::string HexName(uint32_t value)
{
    const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 8; shift >= 0; shift -= 4) {
        if ((value >> shift) != 0 || shift == 0) {
            text += digits[(value >> shift) & 0xF];
        }
    }
    return "0x" + text;
}

uint16_t Get(const std::vector<uint8_t> &image, uint32_t word) { return KepGetLe16(image.data() + 2 * word); }
void Put(std::vector<uint8_t> *image, uint32_t word, uint16_t value) { KepPutLe16(image->data() + 2 * word, value); }

uint32_t ModuleWord(uint8_t pointer) { return SimFw40FindRegion(pointer)->offset / 2u; }

// The sections a flash module's header words point at (relative to
// themselves): module word of each section's length word.
uint32_t ModuleSection(const std::vector<uint8_t> &image, uint8_t pointer, uint32_t header)
{
    const uint32_t at = ModuleWord(pointer) + header;
    return at + Get(image, at);
}

void AddArea(std::vector<SimFw40KeptArea> *areas, std::string name, uint32_t word, uint32_t count, uint16_t keep,
             uint32_t step = 1, uint16_t fill = 0xFFFF, bool shadowRam = true)
{
    SimFw40KeptArea area;
    area.name = std::move(name);
    area.word = word;
    area.count = count;
    area.step = step;
    area.fill = fill;
    area.keep = keep;
    area.shadowRam = shadowRam;
    areas->push_back(area);
}

// The flash module areas: module 0x09's word 1 (its head area resealed),
// the six sections of module 0x0E (the one behind header word 7 kept only
// in its words 8-12, the others whole) and words 1 and 7 of module 0x0F's
// section, module 9's word 7 (bits 15-14).
void AddModuleAreas(const std::vector<uint8_t> &image, std::vector<SimFw40KeptArea> *areas)
{
    AddArea(areas, "module 0x09 word 1", ModuleWord(kEmpGlobalModule) + 1, 1, 0xFFFF, 1, 0xFFFF, false);
    for (uint32_t header = 3; header <= 8; header++) {
        const uint32_t section = ModuleSection(image, kSectionModuleE, header);
        const std::string name = "module 0x0E section " + std::to_string(header);
        if (header == 7) {
            AddArea(areas, name + " words 1-7", section + 1, 7, 0x0000, 1, 0xFFFF, false);
            AddArea(areas, name + " words 8-12", section + 8, 5, 0xFFFF, 1, 0xFFFF, false);
            AddArea(areas, name + " words 13-14", section + 13, 2, 0x0000, 1, 0xFFFF, false);
        } else {
            AddArea(areas, name, section + 1, kModuleSectionWords - 1u, 0xFFFF, 1, 0xFFFF, false);
        }
    }
    const uint32_t section = ModuleSection(image, kSectionModuleF, 6);
    for (uint32_t word = 1; word < kModuleSectionWords; word++) {
        const bool kept = word == 1 || word == 7;
        AddArea(areas, "module 0x0F section 6 word " + std::to_string(word), section + word, 1,
                kept ? 0xFFFF : 0x0000, 1, 0xFFFF, false);
    }
    AddArea(areas, "module 9 word 7", ModuleWord(kModule9) + 7, 1, 0xC000, 1, 0xC000, false);
}

std::vector<SimFw40KeptArea> Areas(const std::vector<uint8_t> &image)
{
    std::vector<SimFw40KeptArea> areas;
    AddArea(&areas, "PBA", kPbaBlock + 1, kPbaWords, 0xFFFF, 1, 0x0000); // text, filled on its own
    AddArea(&areas, "iSCSI", kIscsiBlock + 2, kIscsiWords - 2, 0xFFFF);
    AddArea(&areas, "VPD", kVpd, kVpdWords, 0xFFFF, 1, 0x0000); // the device's own VPD, not the seed's
    for (const Block &block : kBlocks) {
        AddArea(&areas, block.name, block.word + 1, block.count, 0xFFFF);
    }
    for (const Bits &bits : kWords) {
        const uint16_t fill = bits.offset == kLomWord ? static_cast<uint16_t>(bits.keep & ~kLomBit) : bits.keep;
        AddArea(&areas, "word " + HexName(bits.offset), bits.offset, bits.count, bits.keep, 1, fill);
    }
    for (const Bits &bits : kEmpWords) {
        AddArea(&areas, "EMP settings word " + HexName(bits.offset), kEmp + bits.offset, bits.count, bits.keep,
                1, bits.keep);
    }
    AddArea(&areas, "PF allocation", kPfAllocation + 1, kPfAllocationWords, 0xFFFF);
    for (uint32_t i = 0; i < sizeof kSections / sizeof kSections[0]; i++) {
        const uint32_t section = kAddedSections + kAddedSectionStride * i;
        AddArea(&areas, std::string(kSections[i].name) + " word 1", section + 1, 1, kSections[i].firstWordKeep);
        AddArea(&areas, kSections[i].name, section + 2, kAddedSectionWords - 1u, 0xFFFF);
    }
    AddArea(&areas, "feature values", kFeatureArea + 2, kFeaturePairs, 0xFFFF, 2);
    for (const SectionArea &area : kSectionAreas) {
        const uint32_t data = Get(image, kAutoPointers + area.offset) + Get(image, kAutoPointers + area.offset + 1u);
        const std::string name = "auto-generated pointers area " + HexName(area.offset);
        // Every data word is filled; those the update does not keep take
        // the image's value.
        for (uint32_t k = 0; k < kAreaWords; k++) {
            const bool kept = k % area.step == 0 && k / area.step < area.count;
            AddArea(&areas, name + " word " + std::to_string(k), data + k, 1, kept ? area.keep : 0x0000);
        }
    }
    AddModuleAreas(image, &areas);
    return areas;
}

// The CRC-checked areas the fill touches: module 0x09's head area and the
// sections of modules 0x0E and 0x0F (flash byte offsets).
std::vector<uint32_t> SealedAreas(const std::vector<uint8_t> &image)
{
    std::vector<uint32_t> offsets = {SimFw40FindRegion(kEmpGlobalModule)->offset};
    for (uint32_t header = 3; header <= 8; header++) {
        offsets.push_back(2 * ModuleSection(image, kSectionModuleE, header));
    }
    offsets.push_back(2 * ModuleSection(image, kSectionModuleF, 6));
    return offsets;
}

// The sections and the feature area the layout lacks, at the same places
// whatever the seed: each section a length word and its data, each feature
// an ID of its own.
void AddStructures(std::vector<uint8_t> *image)
{
    for (uint32_t i = 0; i < sizeof kSections / sizeof kSections[0]; i++) {
        const uint32_t pointer = kEmp + kSections[i].empOffset;
        const uint32_t section = kAddedSections + kAddedSectionStride * i;
        Put(image, pointer, static_cast<uint16_t>(section - pointer));
        Put(image, section, kAddedSectionWords);
    }
    if ((Get(*image, kFeaturePointer) & kNoPointer) == kNoPointer) {
        Put(image, kFeaturePointer, kFeatureArea);
        Put(image, kFeatureArea, 2 * kFeaturePairs);
        for (uint32_t pair = 0; pair < kFeaturePairs; pair++) {
            Put(image, kFeatureArea + 1 + 2 * pair, static_cast<uint16_t>(kFeatureFirstId + pair));
        }
    }
}

} // namespace

void SimFw40PutKeptWords(std::vector<uint8_t> *image, uint16_t seed)
{
    AddStructures(image);
    for (const SimFw40KeptArea &area : Areas(*image)) {
        for (uint32_t i = 0; i < area.count; i++) {
            const uint32_t word = area.word + i * area.step;
            const uint16_t value = SeedValue(seed, word);
            Put(image, word, static_cast<uint16_t>((Get(*image, word) & ~area.fill) | (value & area.fill)));
        }
    }
    for (uint32_t i = 1; i <= kPbaWords; i++) {
        Put(image, kPbaBlock + i, PbaCharacters(SeedValue(seed, kPbaBlock + i)));
    }
    for (uint32_t offset : SealedAreas(*image)) {
        SimFw40SealArea(image->data() + offset, KepGetLe16(image->data() + offset));
    }
}

std::vector<SimFw40KeptArea> SimFw40KeptWordAreas(void)
{
    std::vector<uint8_t> image = SimFw40BuildImage(SIM_FW40_MAC_FIRST, SimFw40Versions{});
    AddStructures(&image);
    return Areas(image);
}

std::vector<uint32_t> SimFw40KeptWordSealedAreas(void)
{
    return SealedAreas(SimFw40BuildImage(SIM_FW40_MAC_FIRST, SimFw40Versions{}));
}

std::vector<SimFw40KeptArea> SimFw40SecondKeptWordAreas(void)
{
    std::vector<uint8_t> image = SimFw40BuildImage(SIM_FW40_MAC_SECOND, SimFw40Versions{});
    AddStructures(&image);
    std::vector<SimFw40KeptArea> areas = Areas(image);
    for (SimFw40KeptArea &area : areas) {
        for (const SecondKeep &second : kSecondKeeps) {
            if (area.name == second.area) {
                area.keep = second.keep;
            }
        }
        for (uint8_t offset : kSecondUnkeptAreas) {
            if (area.name.rfind("auto-generated pointers area " + HexName(offset) + " ", 0) == 0) {
                area.keep = 0x0000;
            }
        }
    }
    return areas;
}
