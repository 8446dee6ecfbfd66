// The feature configuration area and the feature metadata of the QSFP+
// link modes in a simulated 40-gigabit adapter's NVM.
#include "sim_fw40_linkmodes.h"

#include <cstring>
#include <string>

#include "kepbytes.h"
#include "sim_fw40_i.h"
#include "sim_host.h"

namespace {

// Shadow RAM words.
constexpr uint32_t kFeatureConfigurationPointer = 0x49;
constexpr uint32_t kMetadataPointer = 0x4D;
constexpr uint32_t kImmediateFieldsPointer = 0x4E;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint16_t kFeatureConfigurationArea = 0x0900; // (ID, value) pairs after a count
constexpr uint16_t kImmediateFieldsArea = 0x0980;      // its length word 0: no fields
constexpr uint16_t kOromFeature = 0x0011;
constexpr uint16_t kOromEnabled = 1;

// The metadata module (word offsets inside it).
constexpr uint32_t kMetadataOffset = 0x090000; // flash, where pointer word 0x4D names it
constexpr uint16_t kImmediateOffset = 0x08;
// One super feature follows the count word, so its entry takes words 0x11 to 0x16, below the
// options at 0x20.
constexpr uint16_t kSuperFeatureOffset = 0x10;
constexpr uint16_t kOptionsOffset = 0x20;
constexpr uint16_t kDescriptionsOffset = 0x40;
constexpr uint32_t kSuperFeatureWords = 6;
// The length word counts towards the room, which leaves 30 characters of text.
constexpr uint32_t kDescriptionWords = 16; // room per description

struct Mode {
    uint16_t value;
    const char *description;
};
const Mode kModes[] = {
    {SIM_FW40_MODE_1X40, "1x40"},
    {SIM_FW40_MODE_4X10, "4x10 (four 10 Gbps ports)"},
};

// Takes a word index and doubles it into a byte offset. It checks no bounds, so callers must stay
// inside the image.
void Put(uint8_t *base, uint32_t word, uint16_t value) { KepPutLe16(base + 2 * word, value); }

void PutMetadata(uint8_t *module)
{
    // Clears 192 bytes for two modes. Words not set below, and the spare byte after a text of odd
    // length, rely on reading as zero.
    std::memset(module, 0, 2 * (kDescriptionsOffset + kDescriptionWords * (sizeof kModes / sizeof kModes[0])));
    Put(module, 1, kSuperFeatureOffset);
    Put(module, 2, kImmediateOffset);
    Put(module, 4, 1);                   // one feature
    Put(module, kImmediateOffset, 0);    // no immediate fields
    Put(module, kSuperFeatureOffset, 1); // one super feature
    const uint32_t entry = kSuperFeatureOffset + 1;
    Put(module, entry, SIM_FW40_QSFP_FEATURE);
    Put(module, entry + 3, static_cast<uint16_t>(sizeof kModes / sizeof kModes[0]));
    Put(module, entry + 5, kOptionsOffset);
    static_assert(kSuperFeatureOffset + 1 + kSuperFeatureWords <= kOptionsOffset, "entry fits");
    for (uint32_t j = 0; j < sizeof kModes / sizeof kModes[0]; j++) {
        const uint16_t description = static_cast<uint16_t>(kDescriptionsOffset + kDescriptionWords * j);
        // An option takes three words: value, description offset from the module's start, and a
        // third left zero. The second mode thus starts at word 0x23.
        Put(module, kOptionsOffset + 3 * j, kModes[j].value);
        Put(module, kOptionsOffset + 3 * j + 1, description);
        const std::string text = kModes[j].description;
        // The length is in words, rounded up: the 25 characters of the second description give 13.
        const uint16_t length = static_cast<uint16_t>((text.size() + 1) / 2);
        Put(module, description, length);
        for (uint32_t i = 0; i < text.size(); i++) {
            module[2 * (description + 1u) + i] = static_cast<uint8_t>(text[i]);
        }
    }
}

void PutShadowRam(uint8_t *bank)
{
    Put(bank, kFeatureConfigurationPointer, kFeatureConfigurationArea);
    Put(bank, kImmediateFieldsPointer, kImmediateFieldsArea);
    Put(bank, kFeatureConfigurationArea, 2);
    Put(bank, kFeatureConfigurationArea + 1, kOromFeature);
    Put(bank, kFeatureConfigurationArea + 2, kOromEnabled);
    Put(bank, kFeatureConfigurationArea + 3, SIM_FW40_QSFP_FEATURE);
    Put(bank, kFeatureConfigurationArea + 4, SIM_FW40_MODE_1X40_OTHER);
    Put(bank, kImmediateFieldsArea, 0);
    // Comes last because the checksum is computed from the bank as it then stands.
    Put(bank, kChecksumWord, SimFw40Checksum(bank));
}

} // namespace

void SimFw40PutLinkModeStructures(const SimAdapter &adapter, std::vector<uint8_t> *image)
{
    // The size check covers the metadata sector, which lies beyond both banks, so the writes below
    // need no checks of their own.
    if (!adapter.qsfpLinkModes || image->size() < kMetadataOffset + SIM_FW40_SECTOR) {
        return;
    }
    (void)kMetadataPointer; // the factory layout already points word 0x4D at the module
    PutMetadata(image->data() + kMetadataOffset);
    PutShadowRam(image->data());
    PutShadowRam(image->data() + SIM_FW40_SR_BANK_SIZE);
}

// SimFw40NvmConfigWrite calls this for each feature element, besides keeping the value in its own
// store. A field the area lacks is not added.
void SimFw40StoreFeatureField(SimFw40 *fw, uint16_t id, uint16_t value)
{
    const uint32_t area = SimFw40ShadowWord(fw, kFeatureConfigurationPointer);
    if (area == 0 || area >= SIM_FW40_SR_WORDS) {
        return;
    }
    const uint32_t pairs = SimFw40ShadowWord(fw, area);
    // The bound tests the pair's value word, so a count too large for the Shadow RAM cannot lead
    // the search past its end. With the area at 0x0900, pair 1 has its ID at 0x0903 and its value
    // at 0x0904.
    for (uint32_t pair = 0; pair < pairs && area + 2 + 2 * pair < SIM_FW40_SR_WORDS; pair++) {
        const uint32_t at = area + 1 + 2 * pair;
        if (SimFw40ShadowWord(fw, at) == id) {
            uint8_t bytes[2];
            KepPutLe16(bytes, value);
            (void)SimFw40FlashWrite(fw, SimFw40ShadowBank(fw) + 2 * (at + 1), bytes, 2);
            // Only the first pair with this ID changes, and only in the valid bank.
            return;
        }
    }
}
