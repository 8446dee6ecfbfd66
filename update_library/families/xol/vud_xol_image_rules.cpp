// The image rules of the 1-gigabit family: its preservation tables, its
// shadow-RAM banks and its EEPROM layout (the option-ROM control word, the
// checksum, the identity words an image must match and the PBA block).
#include "vud_xol_image_rules.h"

#include "kepmactypes.h"
#include "vud_xol_preserve_tables.h"

namespace {

const VUD_SHADOW_RAM_BANKS kBanks[] = {
    {KEP_MAC_TYPE_1G_70, 0x1000, 0x25},
    {KEP_MAC_TYPE_1G_72, 0x1000, 0x25},
};

// The option ROM is disabled by bit 11 of word 3.
constexpr uint32_t kOromControlWord = 3;

// The words 0 to 0x3F sum to 0xBABA.
const VUD_EEPROM_CHECKSUM_RULE kChecksum = {0x3F, 0xBABA};

// Word 0x08 reading 0xFAFA: word 0x09 points to the PBA block.
const VUD_EEPROM_PBA_BLOCK_RULE kPbaBlock = {0x08, 0xFAFA, 0x09};

// The family's record; every field it does not set stays null or 0.
constexpr VUD_FAMILY_IMAGE_RULES Fill()
{
    VUD_FAMILY_IMAGE_RULES rules = {};
    rules.ConfigRecords = VudXolConfigRecords;
    rules.ConfigRecordCount = VUD_XOL_CONFIG_RECORD_COUNT;
    rules.ShadowRamBanks = kBanks;
    rules.ShadowRamBankCount = sizeof(kBanks) / sizeof(kBanks[0]);
    rules.OromControlWord = kOromControlWord;
    rules.EepromChecksum = &kChecksum;
    rules.EepromPbaBlock = &kPbaBlock;
    rules.ImageMatchesIdentityWords = true;
    return rules;
}

}  // namespace

const VUD_FAMILY_IMAGE_RULES VudXolImageRules = Fill();
