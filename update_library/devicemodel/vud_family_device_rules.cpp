// The look-ups of the families' device rules: every family in use is asked
// through its row, in module-id order. No MAC type belongs to two families,
// so the order decides nothing but the order of a walk over all of them.
#include "vud_family_device_rules.h"

#include "kepmactypes.h"
#include "vud_family_table.h"

bool _VudVisitFamilyDeviceRules(bool (*Visit)(const VUD_FAMILY_DEVICE_RULES *Rules, void *Context), void *Context)
{
    for (KEP_MODULE_ID module = 0; module < KEP_MODULE_NUMBER_COUNT; module++) {
        const VUD_FAMILY_FILLER_ROW *row = _VudFindFamilyFillers(module);
        if (row != nullptr && row->DeviceRules != nullptr && Visit(row->DeviceRules, Context)) {
            return true;
        }
    }
    return false;
}

const VUD_FAMILY_DEVICE_RULES *_VudFindDeviceRulesOfMacType(uint64_t MacType)
{
    struct Search {
        uint64_t MacType;
        const VUD_FAMILY_DEVICE_RULES *Found;
    } search = {MacType, nullptr};
    _VudVisitFamilyDeviceRules(
        [](const VUD_FAMILY_DEVICE_RULES *Rules, void *Context) {
            Search *s = static_cast<Search *>(Context);
            if (s->MacType < Rules->MacTypeFirst || s->MacType > Rules->MacTypeLast) {
                return false;
            }
            s->Found = Rules;
            return true;
        },
        &search);
    return search.Found;
}

const VUD_MAC_TYPE_RULES *_VudFindMacTypeRules(uint64_t MacType)
{
    struct Search {
        uint64_t MacType;
        const VUD_MAC_TYPE_RULES *Found;
    } search = {MacType, nullptr};
    _VudVisitFamilyDeviceRules(
        [](const VUD_FAMILY_DEVICE_RULES *Rules, void *Context) {
            Search *s = static_cast<Search *>(Context);
            for (uint32_t i = 0; i < Rules->MacTypeCount; i++) {
                if (Rules->MacTypes[i].MacType == s->MacType) {
                    s->Found = &Rules->MacTypes[i];
                    return true;
                }
            }
            return false;
        },
        &search);
    return search.Found;
}

bool _VudMacTypeHasFacts(uint64_t MacType, uint32_t Facts)
{
    const VUD_MAC_TYPE_RULES *rules = _VudFindMacTypeRules(MacType);
    return rules != nullptr && (rules->Facts & Facts) == Facts;
}
