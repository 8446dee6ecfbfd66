// The test family's image rules: the shadow-RAM banks of its MAC types (an
// image of the second one is banked, a bank of 16 KB whose signature is its
// first byte). Every other field stays null or 0: nothing of the kind.
#include "test_family.h"
#include "vud_family_image_rules.h"

namespace {

const VUD_SHADOW_RAM_BANKS kBanks[] = {
    {KEP_MAC_TYPE_TEST_2, 0x4000, 0},
};

constexpr VUD_FAMILY_IMAGE_RULES Fill()
{
    VUD_FAMILY_IMAGE_RULES rules = {};
    rules.ShadowRamBanks = kBanks;
    rules.ShadowRamBankCount = sizeof(kBanks) / sizeof(kBanks[0]);
    return rules;
}

}  // namespace

const VUD_FAMILY_IMAGE_RULES TestFamilyImageRules = Fill();
