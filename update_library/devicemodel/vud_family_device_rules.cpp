// The look-ups of the families' device rules: every family in use is asked
// through its row, in module-id order. No MAC type belongs to two families,
// so the order decides nothing but the order of a walk over all of them.
#include "vud_family_device_rules.h"

#include "kepmactypes.h"
#include "vud_family_table.h"

namespace {

// What Pick gives for the first family in use with rules for which it gives
// anything (a pointer), or null.
template <typename Pick>
auto FirstOfFamilies(Pick PickOf) -> decltype(PickOf(nullptr))
{
    for (KEP_MODULE_ID module = 0; module < KEP_MODULE_NUMBER_COUNT; module++) {
        const VUD_FAMILY_DEVICE_RULES *rules = _VudFindDeviceRulesOfModule(module);
        if (rules == nullptr) {
            continue;
        }
        if (auto found = PickOf(rules); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

const VUD_FAMILY_DEVICE_RULES *_VudFindDeviceRulesOfModule(KEP_MODULE_ID Module)
{
    const VUD_FAMILY_FILLER_ROW *row = _VudFindFamilyFillers(Module);
    return row != nullptr ? row->DeviceRules : nullptr;
}

bool _VudFamilyHasFacts(KEP_MODULE_ID Module, uint32_t Facts)
{
    const VUD_FAMILY_DEVICE_RULES *rules = _VudFindDeviceRulesOfModule(Module);
    return rules != nullptr && (rules->Facts & Facts) == Facts;
}

bool _VudVisitFamilyDeviceRules(bool (*Visit)(const VUD_FAMILY_DEVICE_RULES *Rules, void *Context), void *Context)
{
    return FirstOfFamilies([&](const VUD_FAMILY_DEVICE_RULES *Rules) {
               return Visit(Rules, Context) ? Rules : nullptr;
           }) != nullptr;
}

const VUD_FAMILY_DEVICE_RULES *_VudFindDeviceRulesOfMacType(uint64_t MacType)
{
    return FirstOfFamilies([MacType](const VUD_FAMILY_DEVICE_RULES *Rules) {
        return MacType >= Rules->MacTypeFirst && MacType <= Rules->MacTypeLast ? Rules : nullptr;
    });
}

const VUD_MAC_TYPE_RULES *_VudFindMacTypeRules(uint64_t MacType)
{
    return FirstOfFamilies([MacType](const VUD_FAMILY_DEVICE_RULES *Rules) -> const VUD_MAC_TYPE_RULES * {
        for (uint32_t i = 0; i < Rules->MacTypeCount; i++) {
            if (Rules->MacTypes[i].MacType == MacType) {
                return &Rules->MacTypes[i];
            }
        }
        return nullptr;
    });
}

bool _VudMacTypeHasFacts(uint64_t MacType, uint32_t Facts)
{
    const VUD_MAC_TYPE_RULES *rules = _VudFindMacTypeRules(MacType);
    return rules != nullptr && (rules->Facts & Facts) == Facts;
}
