// Switch rules in the simulated 100-gigabit firmware: the add, update and
// remove commands with their elements (lookup rules, large actions, VSI
// list and prune list set/clear). A command applies all of its elements or
// none: it runs on a copy of the switch that replaces the switch only when
// every element was accepted.
#include "sim_fw100.h"
#include "sim_fw100_i.h"

namespace {
constexpr uint16_t kOpAdd = 0x02A0;
constexpr uint16_t kOpUpdate = 0x02A1;
constexpr uint16_t kOpRemove = 0x02A2;
constexpr uint32_t kLookupHeader = 16;
// The 16-byte fixed part plus the 16-byte packet header of a simple recipe.
constexpr uint32_t kLookupWithHeader = 32;
constexpr uint32_t kListHeader = 8;
constexpr uint32_t kMaxLargeActions = 4;
constexpr uint32_t kMaxTemplate = 256;
constexpr uint32_t kDefaultRuleSpace = 4096;
constexpr uint16_t kFirstRuleIndex = 0x40;
constexpr uint16_t kRecipeVlan = 4;
constexpr uint16_t kRecipePortPrune = 10;
// Action word of a lookup rule.
constexpr uint32_t kActTypeMask = 0x3;
// Bits 0-1 give the kind, bits 4-13 the target, bit 14 marks the target as a list and bit 18 a
// drop. 0x4050 thus forwards to VSI list 5. For a large action, bits 4-16 are all index, so bit 14
// then belongs to the number.
constexpr uint32_t kActToVsi = 0x0;
constexpr uint32_t kActPruneOrPointer = 0x2;
constexpr uint32_t kActList = 0x4000;
constexpr uint32_t kActTargetShift = 4;
constexpr uint32_t kActTargetMask = 0x3FF;
constexpr uint32_t kActPointerMask = 0x1FFF;
constexpr uint32_t kActDrop = 0x40000;

struct Element {
    uint16_t type;
    const uint8_t *bytes;
    uint32_t size;
};

// The size of the element at `at`, or 0 when it does not fit.
uint32_t ElementSize(const std::vector<uint8_t> &buffer, uint32_t at, uint16_t opcode)
{
    if (at + kListHeader > buffer.size()) {
        return 0;
    }
    const uint8_t *e = buffer.data() + at;
    uint32_t size = 0;
    switch (SimFwGet16(e, 0)) {
    case 0:
    case 1:
        if (opcode == kOpRemove) {
            // A removal is identified by its rule index alone and carries no packet header.
            size = kLookupHeader;
        } else if (opcode == kOpUpdate) {
            // An update has a fixed size even for an advanced rule, whose longer template is not
            // sent again.
            size = kLookupWithHeader;
        } else {
            // A lookup rule carries its packet header: the 16-byte one of a
            // simple recipe, or an advanced rule's packet template.
            const uint32_t header = SimFwGet16(e, 14);
            // A header of 16 gives 32 bytes and one of 256 gives 272; lengths outside that range
            // give 0, which refuses the element.
            size = header >= kLookupHeader && header <= kMaxTemplate ? kLookupHeader + header : 0;
        }
        break;
    case 2: {
        const uint32_t count = SimFwGet16(e, 6);
        // Two actions make 8 + 2 * 4 = 16 bytes.
        size = count >= 1 && count <= kMaxLargeActions ? kListHeader + 4 * count : 0;
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
        // Three VSIs make 8 + 3 * 2 = 14 bytes; a list naming none is just its 8-byte head.
        size = kListHeader + 2u * SimFwGet16(e, 6);
        break;
    default:
        return 0;
    }
    // The whole element must lie inside the buffer, which the handlers rely on when they read its
    // payload without further checks.
    return size != 0 && at + size <= buffer.size() ? size : 0;
}

// The resource type fills the upper half, so a replication list and a prune list with the same id
// stay apart.
uint32_t ListKey(uint16_t resourceType, uint16_t id) { return static_cast<uint32_t>(resourceType) << 16 | id; }

bool Allocated(const SimFw100Switch &sw, uint16_t type, uint16_t element)
{
    auto found = sw.resources.find(type);
    return found != sw.resources.end() && found->second.count(element) != 0;
}

// Holding the index under any one of the three resource types is enough, as the stored actions are
// keyed by index alone.
bool LargeActionAllocated(const SimFw100Switch &sw, uint16_t index)
{
    return Allocated(sw, 0x0A, index) || Allocated(sw, 0x0B, index) || Allocated(sw, 0x0C, index);
}

// Whether the target of a lookup rule's action exists.
bool TargetExists(const SimFw100Switch &sw, const SimFw100SwitchRule &rule)
{
    const uint32_t kind = rule.action & kActTypeMask;
    const uint16_t target = static_cast<uint16_t>((rule.action >> kActTargetShift) & kActTargetMask);
    const bool prune = rule.recipe == kRecipeVlan || rule.recipe == kRecipePortPrune;
    // Must come before the target lookup, or the target bits of a drop would be taken for a VSI
    // number.
    if (kind == kActToVsi && (rule.action & kActDrop) != 0) {
        return true; // a drop has no target
    }
    // Kind 2 depends on the recipe: for the VLAN and port prune recipes it names a VSI or a prune
    // list, for the others it points to a large action.
    if (kind == kActToVsi || (kind == kActPruneOrPointer && prune)) {
        if ((rule.action & kActList) != 0) {
            return Allocated(sw, prune ? SIM_FW100_RES_VSI_LIST_PRUNE : SIM_FW100_RES_VSI_LIST_REP, target);
        }
        return sw.vsis.count(target) != 0;
    }
    if (kind == kActPruneOrPointer) {
        return LargeActionAllocated(sw, static_cast<uint16_t>((rule.action >> kActTargetShift) & kActPointerMask));
    }
    // The remaining kinds are accepted without looking at their target.
    return true;
}

// The action is left out on purpose of the match: adding the same lookup with another action is a
// duplicate, and changing the action takes an update.
bool SameLookup(const SimFw100SwitchRule &a, const SimFw100SwitchRule &b)
{
    return a.type == b.type && a.recipe == b.recipe && a.source == b.source && a.header == b.header;
}

// Works on the caller's copy of the switch. The element is writable because an add stores the new
// rule's index in it.
uint16_t LookupRule(SimFw100 *firmware, SimFw100Switch &sw, uint8_t *e, uint16_t opcode, uint32_t ruleSpace)
{
    const uint16_t index = SimFwGet16(e, 12);
    if (opcode == kOpRemove) {
        return sw.rules.erase(index) != 0 ? SIM_FW_RC_OK : SIM_FW_RC_ENOENT;
    }
    SimFw100SwitchRule rule;
    rule.type = SimFwGet16(e, 0);
    rule.recipe = SimFwGet16(e, 4);
    rule.source = SimFwGet16(e, 6);
    rule.action = SimFwGet32(e, 8);
    // Only an add states its header length; an update always brings 16 bytes.
    const uint32_t header = opcode == kOpAdd ? SimFwGet16(e, 14) : kLookupHeader;
    rule.header.assign(e + kLookupHeader, e + kLookupHeader + header);
    if (opcode == kOpUpdate) {
        auto found = sw.rules.find(index);
        if (found == sw.rules.end()) {
            return SIM_FW_RC_ENOENT;
        }
        // An advanced rule keeps its recipe and packet template: the update
        // changes its action.
        if (found->second.header.size() != kLookupHeader) {
            // Restored before the target check, because TargetExists reads the action differently
            // for prune recipes.
            rule.recipe = found->second.recipe;
            rule.header = found->second.header;
        }
        if (!TargetExists(sw, rule)) {
            return SIM_FW_RC_EINVAL;
        }
        // The type, source and action come from the element, so an update must repeat the values
        // it wants to keep.
        found->second = rule;
        return SIM_FW_RC_OK;
    }
    // The order of the checks fixes the code returned: a bad target or recipe wins over a
    // duplicate, and a duplicate over a full table.
    if (!TargetExists(sw, rule) || !SimFw100RecipeHeld(firmware, rule.recipe)) {
        return SIM_FW_RC_EINVAL;
    }
    for (const auto &held : sw.rules) {
        if (SameLookup(held.second, rule)) {
            return SIM_FW_RC_EEXIST;
        }
    }
    // A rule space of 0 refuses every add that gets this far.
    if (sw.rules.size() >= ruleSpace) {
        return SIM_FW_RC_ENOSPC;
    }
    // Takes the lowest free index, so removed ones are reused: with 0x40 and 0x42 held, the next
    // rule gets 0x41.
    uint16_t fresh = kFirstRuleIndex;
    while (sw.rules.count(fresh) != 0) {
        fresh++;
    }
    sw.rules[fresh] = rule;
    // The buffer is also the answer, so this is how the caller learns the index it needs for
    // updates and removals.
    SimFwPut16(e, 12, fresh);
    return SIM_FW_RC_OK;
}

uint16_t LargeAction(SimFw100Switch &sw, const uint8_t *e)
{
    const uint16_t index = SimFwGet16(e, 4);
    if (!LargeActionAllocated(sw, index)) {
        return SIM_FW_RC_EINVAL;
    }
    std::vector<uint32_t> &words = sw.largeActions[index];
    // The new actions replace the old set entirely, so a shorter set leaves no old words behind.
    words.clear();
    for (uint32_t i = 0; i < SimFwGet16(e, 6); i++) {
        words.push_back(SimFwGet32(e, kListHeader + 4 * i));
    }
    return SIM_FW_RC_OK;
}

// A VSI list set or clear: every VSI named must exist (set) or be on the
// list (clear); a clear naming no VSI empties the list.
uint16_t ListRule(SimFw100Switch &sw, const uint8_t *e)
{
    const uint16_t type = SimFwGet16(e, 0);
    // Types 3 and 4 set and clear a replication list, 5 and 6 a prune list.
    const bool prune = type == 5 || type == 6;
    const bool set = type == 3 || type == 5;
    const uint16_t resourceType = prune ? SIM_FW100_RES_VSI_LIST_PRUNE : SIM_FW100_RES_VSI_LIST_REP;
    const uint16_t id = SimFwGet16(e, 4);
    if (!Allocated(sw, resourceType, id)) {
        return SIM_FW_RC_EINVAL;
    }
    // The first use of an allocated list creates it empty.
    std::set<uint16_t> &members = sw.lists[ListKey(resourceType, id)];
    const uint32_t count = SimFwGet16(e, 6);
    if (count == 0) {
        if (set) {
            return SIM_FW_RC_EINVAL;
        }
        members.clear();
        return SIM_FW_RC_OK;
    }
    // A failure part way leaves the earlier VSIs changed, which is harmless only because
    // SwitchRules then drops the whole copy.
    for (uint32_t i = 0; i < count; i++) {
        const uint16_t vsi = SimFwGet16(e, kListHeader + 2 * i);
        if (set) {
            if (sw.vsis.count(vsi) == 0) {
                return SIM_FW_RC_EINVAL;
            }
            // A VSI repeated within one element fails too: for 7, 7 the second insert finds the
            // first.
            if (!members.insert(vsi).second) {
                return SIM_FW_RC_EEXIST;
            }
        } else if (members.erase(vsi) == 0) {
            return SIM_FW_RC_ENOENT;
        }
    }
    return SIM_FW_RC_OK;
}

uint16_t SwitchRules(SimFw100Command *command, uint16_t opcode)
{
    SimFw100 *firmware = command->firmware;
    SimFw100Switch work = SimFw100SwitchOf(firmware);
    // The fault's presence, not its value, selects it, so a configured 0 is honoured instead of
    // falling back to the default.
    const uint32_t ruleSpace = SimFwFaultSet(command->device, "switch_rule_space")
                                   ? static_cast<uint32_t>(SimFwFaultNumber(command->device, "switch_rule_space", 0))
                                   : kDefaultRuleSpace;
    const uint32_t count = SimFwGet16(command->descriptor, 16);
    std::vector<uint8_t> &buffer = command->buffer;
    uint32_t at = 0;
    // Elements run in order on the same copy and see each other's effects: the same lookup added
    // twice in one command fails at the second.
    for (uint32_t i = 0; i < count; i++) {
        // Also 0 once the buffer is used up, so a count larger than the elements present is
        // refused.
        const uint32_t size = ElementSize(buffer, at, opcode);
        if (size == 0) {
            return SIM_FW_RC_EINVAL;
        }
        uint8_t *e = buffer.data() + at;
        uint16_t code = SIM_FW_RC_OK;
        switch (SimFwGet16(e, 0)) {
        case 0:
        case 1:
            code = LookupRule(firmware, work, e, opcode, ruleSpace);
            break;
        case 2:
            code = LargeAction(work, e);
            break;
        default:
            code = ListRule(work, e);
            break;
        }
        if (code != SIM_FW_RC_OK) {
            return code;
        }
        at += size;
    }
    // The elements must fill the buffer exactly; leftover bytes refuse the command even though
    // every element was accepted.
    if (count == 0 || at != buffer.size()) {
        return SIM_FW_RC_EINVAL;
    }
    // The only place the live switch changes; every error return above leaves it untouched.
    firmware->sw = std::move(work);
    command->answerLength = static_cast<uint32_t>(buffer.size());
    return SIM_FW_RC_OK;
}
} // namespace

// The three commands differ only in the opcode, which sets the size and handling of lookup
// elements; large actions and lists are treated alike in all of them.
uint16_t SimFw100AddSwitchRules(SimFw100Command *command) { return SwitchRules(command, kOpAdd); }
uint16_t SimFw100UpdateSwitchRules(SimFw100Command *command) { return SwitchRules(command, kOpUpdate); }
uint16_t SimFw100RemoveSwitchRules(SimFw100Command *command) { return SwitchRules(command, kOpRemove); }
