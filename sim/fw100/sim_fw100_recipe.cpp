// Switch recipes in the simulated 100-gigabit firmware: recipe IDs handed
// out from a limited space (the recipe_space fault makes it smaller),
// claimed again by their ID and freed; recipes programmed from those IDs
// (all elements of a command or none), read back, and associated with
// switch profiles.
#include "sim_fw100.h"
#include "sim_fw100_i.h"

namespace {
// The low seven bits hold the type, so a claim word such as 0xC005 still compares equal to
// kRecipeType.
constexpr uint16_t kTypeMask = 0x7F;
constexpr uint16_t kRecipeType = 5;
constexpr uint16_t kClaimFlags = 0xC000; // claim the named, existing ID
constexpr uint32_t kResHeader = 4;
constexpr uint32_t kElemSize = 64;
constexpr uint32_t kMaxElems = 64;
constexpr uint32_t kProfiles = 256;
constexpr uint8_t kRootFlag = 0x80;

// The fault can only shrink the space: a number above the full size falls back to the full size,
// and 0 makes every fresh allocation end in ENOSPC.
uint32_t RecipeSpace(const SimDevice *device)
{
    const uint32_t all = SIM_FW100_RECIPES - SIM_FW100_FIRST_FREE_RECIPE;
    if (!SimFwFaultSet(device, "recipe_space")) {
        return all;
    }
    const uint64_t n = SimFwFaultNumber(device, "recipe_space", all);
    return n < all ? static_cast<uint32_t>(n) : all;
}

// The element a fixed recipe answers with: its own ID, a root of itself,
// every lookup slot free.
std::vector<uint8_t> FixedElement(uint16_t rid)
{
    // For ID 3 byte 0 is 3, the word at byte 4 is 0x8 and byte 16 is 0x83. The shift works on 32
    // bits, so rid has to stay below 32.
    std::vector<uint8_t> e(kElemSize, 0);
    e[0] = static_cast<uint8_t>(rid);
    SimFwPut32(e.data(), 4, 1u << rid);
    e[16] = static_cast<uint8_t>(kRootFlag | rid);
    for (uint32_t k = 18; k <= 21; k++) {
        e[k] = 0x80;
    }
    SimFwPut16(e.data(), 22, 0x00FF);
    return e;
}

// Claims and elements are kept apart: an ID that was handed out counts as programmed only once
// SimFw100AddRecipe has stored elements for it.
bool Programmed(const SimFw100Recipes &recipes, uint16_t rid) { return recipes.elements.count(rid) != 0; }

// A bitmap of 0x5 asks for recipes 0 and 2, and one that is not held refuses the whole bitmap. An
// empty bitmap passes, so a profile's associations can be cleared.
bool ValidBitmap(SimFw100 *firmware, uint64_t bitmap)
{
    for (uint16_t r = 0; r < SIM_FW100_RECIPES; r++) {
        if (((bitmap >> r) & 1u) != 0 && !SimFw100RecipeHeld(firmware, r)) {
            return false;
        }
    }
    return true;
}
} // namespace

bool SimFw100IsRecipeResource(uint16_t type) { return (type & kTypeMask) == kRecipeType; }

// The fixed recipes exist without being programmed. For the others a claim alone is not enough,
// because a profile must not point at a recipe without elements.
bool SimFw100RecipeHeld(SimFw100 *firmware, uint16_t rid)
{
    return rid < SIM_FW100_FIRST_FREE_RECIPE || Programmed(firmware->recipes, rid);
}

// The request carries the type word at byte 0, a count at byte 2 that must be 1, and the ID at
// byte 4. A fresh ID is written back over that same field.
uint16_t SimFw100AllocateRecipeId(SimFw100Command *command)
{
    std::vector<uint8_t> &buf = command->buffer;
    if (buf.size() < kResHeader + 2 || SimFwGet16(buf.data(), 2) != 1) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100Recipes &recipes = command->firmware->recipes;
    const uint16_t type = SimFwGet16(buf.data(), 0);
    // Both flag bits must be set for a claim; with only one of them the request is an ordinary
    // allocation.
    if ((type & kClaimFlags) == kClaimFlags) {
        auto held = recipes.claims.find(SimFwGet16(buf.data(), kResHeader));
        if (held == recipes.claims.end()) {
            return SIM_FW_RC_ENOENT;
        }
        // The function holds the ID once, however often it claims it.
        command->answerLength = static_cast<uint32_t>(buf.size());
        return SIM_FW_RC_OK;
    }
    // The bound is exclusive: a space of 3 gives the first free ID and the two after it.
    const uint32_t last = SIM_FW100_FIRST_FREE_RECIPE + RecipeSpace(command->device);
    for (uint16_t rid = SIM_FW100_FIRST_FREE_RECIPE; rid < last; rid++) {
        // The search starts from the bottom on each call, so a freed low ID is handed out again
        // before a higher unused one.
        if (recipes.claims.count(rid) == 0) {
            recipes.claims[rid] = 1;
            SimFwPut16(buf.data(), kResHeader, rid);
            command->answerLength = static_cast<uint32_t>(buf.size());
            return SIM_FW_RC_OK;
        }
    }
    return SIM_FW_RC_ENOSPC;
}

uint16_t SimFw100FreeRecipeId(SimFw100Command *command)
{
    std::vector<uint8_t> &buf = command->buffer;
    if (buf.size() < kResHeader + 2 || SimFwGet16(buf.data(), 2) != 1) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100Recipes &recipes = command->firmware->recipes;
    const uint16_t rid = SimFwGet16(buf.data(), kResHeader);
    auto held = recipes.claims.find(rid);
    if (held == recipes.claims.end()) {
        return SIM_FW_RC_ENOENT;
    }
    {
        // The ID goes back: the firmware forgets the recipe.
        recipes.claims.erase(held);
        recipes.elements.erase(rid);
        // The bit is cleared in every profile, or the next holder of this ID would inherit the old
        // associations. Freeing ID 12 clears 0x1000.
        for (auto &profile : recipes.profiles) {
            profile.second &= ~(1ull << rid);
        }
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw100AddRecipe(SimFw100Command *command)
{
    SimFw100Recipes &recipes = command->firmware->recipes;
    const uint32_t count = SimFwGet16(command->descriptor, 16);
    const std::vector<uint8_t> &buf = command->buffer;
    // The size has to match exactly, two elements being 128 bytes, because a root stores the whole
    // buffer and SimFw100GetRecipe works out the element count from the stored size.
    if (count == 0 || count > kMaxElems || buf.size() != count * kElemSize) {
        return SIM_FW_RC_EINVAL;
    }
    // Every ID is checked before the second loop stores anything, so a bad last element leaves the
    // earlier recipes as they were. Allocation starts at the first free recipe, so a fixed ID
    // finds no claim here.
    for (uint32_t i = 0; i < count; i++) {
        const uint16_t rid = buf[i * kElemSize];
        if (rid >= SIM_FW100_RECIPES || recipes.claims.count(rid) == 0) {
            return SIM_FW_RC_EINVAL;
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *e = buf.data() + i * kElemSize;
        // Byte 16 must carry the root flag and the element's own ID: 0x8C in element 0x0C is a
        // root, while 0x8C in element 0x0D only names the root it belongs to.
        const bool root = (e[16] & kRootFlag) != 0 && (e[16] & 0x7F) == e[0];
        // A root answers with its whole group, a sub-recipe with itself.
        if (root) {
            recipes.elements[e[0]] = buf;
        } else {
            recipes.elements[e[0]] = std::vector<uint8_t>(e, e + kElemSize);
        }
    }
    recipes.adds++;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetRecipe(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    const uint16_t rid = SimFwGet16(command->descriptor, 18);
    std::vector<uint8_t> &buf = command->buffer;
    // The buffer must have room for the largest group, 64 * 64 = 4096 bytes, so the copy below
    // fits whatever was stored.
    if (rid >= SIM_FW100_RECIPES || buf.size() < kMaxElems * kElemSize) {
        return SIM_FW_RC_EINVAL;
    }
    std::vector<uint8_t> answer;
    // Stored elements come first; the built-in answer serves only a fixed recipe that has none.
    if (Programmed(firmware->recipes, rid)) {
        answer = firmware->recipes.elements[rid];
    } else if (rid < SIM_FW100_FIRST_FREE_RECIPE) {
        answer = FixedElement(rid);
    } else {
        return SIM_FW_RC_ENOENT;
    }
    std::copy(answer.begin(), answer.end(), buf.begin());
    // The caller learns the group's size from this count: 192 bytes answer as 3 elements.
    SimFwPut16(command->descriptor, 16, static_cast<uint16_t>(answer.size() / kElemSize));
    command->answerLength = static_cast<uint32_t>(answer.size());
    return SIM_FW_RC_OK;
}

uint16_t SimFw100MapRecipeToProfile(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    const uint16_t profile = SimFwGet16(command->descriptor, 16);
    const uint64_t bitmap = SimFwGet64(command->descriptor, 24);
    if (profile >= kProfiles || !ValidBitmap(firmware, bitmap)) {
        return SIM_FW_RC_EINVAL;
    }
    // The new bitmap replaces the old one and is not merged with it, so a caller adding one recipe
    // must send the others again.
    firmware->recipes.profiles[profile] = bitmap;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetRecipeToProfile(SimFw100Command *command)
{
    const uint16_t profile = SimFwGet16(command->descriptor, 16);
    if (profile >= kProfiles) {
        return SIM_FW_RC_EINVAL;
    }
    // Looking up with find keeps a query from creating an entry; a profile that was never mapped
    // reads as 0.
    const auto found = command->firmware->recipes.profiles.find(profile);
    const uint64_t bitmap = found != command->firmware->recipes.profiles.end() ? found->second : 0;
    // The low half goes to byte 24 and the high half to byte 28: 0x100000004 is written as 4 and
    // then 1.
    SimFwPut32(command->descriptor, 24, static_cast<uint32_t>(bitmap));
    SimFwPut32(command->descriptor, 28, static_cast<uint32_t>(bitmap >> 32));
    return SIM_FW_RC_OK;
}
