// The lookup of a family's row, and of its image rules, by module id or by
// MAC type: the one place of the image side that asks the core's MAC-type
// facts which family a MAC type belongs to.
#include "vud_family_lookup.h"

#include "kepmactypefacts.h"
#include "kepoffload.h"
#include "vud_family_image_rules.h"

const VUD_FAMILY_IMAGE_RULES *_VudFindImageRulesOfModule(KEP_MODULE_ID ModuleId)
{
    const VUD_FAMILY_FILLER_ROW *row = _VudFindFamilyFillers(ModuleId);
    return row == nullptr ? nullptr : row->ImageRules;
}

const VUD_FAMILY_FILLER_ROW *_VudFindFamilyOfMacType(uint64_t MacType)
{
    const KEP_MAC_TYPE_FACTS *facts = KepGetMacTypeFacts(MacType);
    return facts == nullptr ? nullptr : _VudFindFamilyFillers(facts->Module);
}

const VUD_FAMILY_IMAGE_RULES *_VudFindImageRulesOfMacType(uint64_t MacType)
{
    const VUD_FAMILY_FILLER_ROW *row = _VudFindFamilyOfMacType(MacType);
    return row == nullptr ? nullptr : row->ImageRules;
}

const VUD_FAMILY_IMAGE_RULES *_VudFindImageRules(KEP_ADAPTER_HANDLE Adapter)
{
    return _VudFindImageRulesOfMacType(KepGetMacType(Adapter));
}
