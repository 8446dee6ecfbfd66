// The lookup of a family's row, and of its image rules, by module id or by
// MAC type: the one place of the image side that asks the core's MAC-type
// facts which family a MAC type belongs to. A MAC type those facts do not
// list belongs to the family in use whose device rules take its range, so a
// family the core does not know is found through its row alone.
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
    if (facts != nullptr && facts->Module != KEP_MODULE_ID_NONE) {
        return _VudFindFamilyFillers(facts->Module);
    }
    for (KEP_MODULE_ID module = 0; module < KEP_MODULE_NUMBER_COUNT; module++) {
        const VUD_FAMILY_FILLER_ROW *row = _VudFindFamilyFillers(module);
        const VUD_FAMILY_DEVICE_RULES *rules = row == nullptr ? nullptr : row->DeviceRules;
        if (rules != nullptr && MacType >= rules->MacTypeFirst && MacType <= rules->MacTypeLast) {
            return row;
        }
    }
    return nullptr;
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
