// The recipe admin commands (add, get, map to a profile, get a profile's
// recipes) and the recipe resource: a new recipe ID, or the claim of a
// recipe another function created.
#include <cstring>

#include "kepbytes.h"
#include "sivo_adv.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"

namespace {
constexpr uint32_t kNumRecipes = 16;
constexpr uint32_t kProfileId = 16;
constexpr uint32_t kRecipeRoot = 18;
constexpr uint32_t kRecipeBitmapLow = 24;
constexpr uint32_t kRecipeBitmapHigh = 28;
constexpr uint32_t kResHeader = 4;
constexpr uint32_t kResBufSize = kResHeader + 2;

uint64_t GetBitmap(const KEP_ADMINQ_DESCRIPTOR *desc)
{
    return static_cast<uint64_t>(sivo_desc_get32(desc, kRecipeBitmapHigh)) << 32 | sivo_desc_get32(desc, kRecipeBitmapLow);
}

// One element of the recipe resource: allocated with a type word, or
// claimed by its ID.
sivo_status RecipeResource(sivo_hw *hw, uint16_t type_word, uint16_t *rid)
{
    uint8_t buf[kResBufSize] = {};
    KepPutLe16(buf, type_word);
    KepPutLe16(buf + 2, 1);
    KepPutLe16(buf + kResHeader, *rid);
    const sivo_status status = sivo_aq_alloc_free_res(hw, 1, buf, sizeof(buf), SIVO_AQC_OPC_ALLOC_RES, nullptr);
    if (status == SIVO_SUCCESS) {
        *rid = KepGetLe16(buf + kResHeader);
    }
    return status;
}
} // namespace

sivo_status sivo_aq_add_recipe(sivo_hw *hw, uint8_t *s_recipe_list, uint16_t num_recipes, sivo_cmd_details *cd)
{
    sivo_debug_print(hw, SIVO_DBG_TRACE, "%s\n", "sivo_aq_add_recipe");
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_ADD_RECIPE);
    sivo_desc_set16(&desc, kNumRecipes, num_recipes);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    return sivo_aq_send_cmd(hw, &desc, s_recipe_list, static_cast<uint16_t>(num_recipes * SIVO_RECIPE_ELEM_SIZE), cd);
}

sivo_status sivo_aq_get_recipe(sivo_hw *hw, uint8_t *s_recipe_list, uint16_t *num_recipes, uint16_t recipe_root,
                               sivo_cmd_details *cd)
{
    sivo_debug_print(hw, SIVO_DBG_TRACE, "%s\n", "sivo_aq_get_recipe");
    if (*num_recipes != SIVO_MAX_NUM_RECIPE_ELEMS) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_RECIPE);
    sivo_desc_set16(&desc, kNumRecipes, 0);
    sivo_desc_set16(&desc, kRecipeRoot, recipe_root);
    const sivo_status status = sivo_aq_send_cmd(
        hw, &desc, s_recipe_list, static_cast<uint16_t>(SIVO_MAX_NUM_RECIPE_ELEMS * SIVO_RECIPE_ELEM_SIZE), cd);
    *num_recipes = sivo_desc_get16(&desc, kNumRecipes);
    return status;
}

sivo_status sivo_aq_map_recipe_to_profile(sivo_hw *hw, uint32_t profile_id, uint64_t r_bitmap, sivo_cmd_details *cd)
{
    sivo_debug_print(hw, SIVO_DBG_TRACE, "%s\n", "sivo_aq_map_recipe_to_profile");
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_RECIPE_TO_PROFILE);
    sivo_desc_set16(&desc, kProfileId, static_cast<uint16_t>(profile_id));
    sivo_desc_set32(&desc, kRecipeBitmapLow, static_cast<uint32_t>(r_bitmap));
    sivo_desc_set32(&desc, kRecipeBitmapHigh, static_cast<uint32_t>(r_bitmap >> 32));
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
}

sivo_status sivo_aq_get_recipe_to_profile(sivo_hw *hw, uint32_t profile_id, uint64_t *r_bitmap, sivo_cmd_details *cd)
{
    sivo_debug_print(hw, SIVO_DBG_TRACE, "%s\n", "sivo_aq_get_recipe_to_profile");
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_RECIPE_TO_PROFILE);
    sivo_desc_set16(&desc, kProfileId, static_cast<uint16_t>(profile_id));
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
    if (status == SIVO_SUCCESS) {
        *r_bitmap = GetBitmap(&desc);
    }
    return status;
}

sivo_status sivo_alloc_recipe(sivo_hw *hw, uint16_t *rid)
{
    *rid = 0;
    return RecipeResource(hw, hw->recipe_release ? SIVO_RECIPE_ALLOC_RELEASE : SIVO_RECIPE_ALLOC_DEDICATED, rid);
}

sivo_status sivo_claim_shared_recipe(sivo_hw *hw, uint16_t rid) { return RecipeResource(hw, SIVO_RECIPE_CLAIM_SHARED, &rid); }
