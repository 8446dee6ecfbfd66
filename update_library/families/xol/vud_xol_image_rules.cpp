// The image rules of the 1-gigabit family: its preservation tables, its
// shadow-RAM banks and its EEPROM layout (the option-ROM control word, the
// checksum, and the identity words an image must match).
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

}  // namespace

const VUD_FAMILY_IMAGE_RULES VudXolImageRules = {
    VudXolConfigRecords,
    VUD_XOL_CONFIG_RECORD_COUNT,
    nullptr,  // no preservation rules module
    0,
    nullptr,  // no NVM structure versions
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // no CRC words
    kBanks,
    sizeof(kBanks) / sizeof(kBanks[0]),
    false,
    kOromControlWord,
    false,
    &kChecksum,
    true,     // an image matches the device's identity words
    nullptr,  // the access layer's PHY identifier
    nullptr,
    nullptr,
};
