// Finding the recipe of an extraction among the 64 recipes of the first
// switch record. Recipes the record does not know yet are read back from
// the firmware first (their groups, words, chain and result indexes), and
// the first read of a search refreshes the profile-recipe association maps.
#include <cstring>

#include "kepbytes.h"
#include "sivo_adv.h"
#include "sivo_flex_pipe.h"
#include "sivo_osdep.h"

uint64_t sivo_prof_to_recipes[SIVO_MAX_NUM_PROFILES];
uint64_t sivo_recipe_to_profs[SIVO_MAX_NUM_RECIPES][SIVO_RECIPE_BITMAP_WORDS];

namespace {
constexpr uint32_t kNoProfile = SIVO_MAX_NUM_PROFILES;

// The lowest profile associated with a recipe, or kNoProfile.
uint32_t FirstProfileOf(uint32_t rid)
{
    for (uint32_t p = 0; p < SIVO_MAX_NUM_PROFILES; p++) {
        if ((sivo_recipe_to_profs[rid][p / 64] >> (p % 64)) & 1u) {
            return p;
        }
    }
    return kNoProfile;
}

// The maps as the firmware holds them for every profile in use.
void RefreshAssociations(sivo_hw *hw)
{
    for (uint32_t p = 0; p <= hw->switch_info[0].max_prof_index && p < SIVO_MAX_NUM_PROFILES; p++) {
        uint64_t r_bitmap = 0;
        if (sivo_aq_get_recipe_to_profile(hw, p, &r_bitmap, nullptr) != SIVO_SUCCESS) {
            continue;
        }
        sivo_prof_to_recipes[p] = r_bitmap;
        for (uint32_t r = 0; r < SIVO_MAX_NUM_RECIPES; r++) {
            if ((r_bitmap >> r) & 1u) {
                sivo_recipe_to_profs[r][p / 64] |= 1ull << (p % 64);
            } else {
                sivo_recipe_to_profs[r][p / 64] &= ~(1ull << (p % 64));
            }
        }
    }
}

// One firmware element as a group record of recp, its words appended to
// recp's extraction; the element's own recipe record takes its root flag,
// priority and result index. The element's result index bit, or 0.
uint64_t TakeElement(sivo_hw *hw, sivo_sw_recipe *recps, sivo_sw_recipe *recp, const uint8_t *e,
                     sivo_recp_grp_entry *grp)
{
    sivo_switch_info *sw = &hw->switch_info[0];
    const uint8_t id = e[SIVO_RECP_ID];
    grp->rid = id;
    const bool has_result = (e[SIVO_RECP_RESULT] & SIVO_RECP_RESULT_EN) != 0;
    const uint8_t result = e[SIVO_RECP_RESULT] & 0x7F;
    grp->chain_idx = has_result ? result : SIVO_INVAL_CHAIN_IND;
    const uint32_t prof = id < SIVO_MAX_NUM_RECIPES ? FirstProfileOf(id) : kNoProfile;
    for (uint32_t k = 1; k <= SIVO_NUM_WORDS_RECIPE; k++) {
        const uint8_t idx = e[SIVO_RECP_LKUP_IDX + k];
        const uint16_t mask = KepGetLe16(e + SIVO_RECP_LKUP_MASK + 2 * k);
        grp->fv_idx[k - 1] = idx;
        grp->fv_mask[k - 1] = mask;
        if (idx == 0 || idx >= SIVO_RECP_LKUP_IGNORE || prof == kNoProfile ||
            ((sw->prof_free_words[prof] >> idx) & 1u) != 0) {
            continue;
        }
        sivo_fv_word word = {};
        if (sivo_fv_word_at(hw, SIVO_BLK_SW, static_cast<uint16_t>(prof), idx, &word.prot_id, &word.off) !=
            SIVO_SUCCESS) {
            continue;
        }
        grp->pairs[grp->n_val_pairs] = word;
        grp->mask[grp->n_val_pairs] = mask;
        grp->n_val_pairs++;
        (void)sivo_lkup_ext_add(&recp->lkup_exts, word, mask);
    }
    if (id < SIVO_MAX_NUM_RECIPES) {
        sivo_sw_recipe *own = &recps[id];
        own->is_root = (e[SIVO_RECP_ROOT] & SIVO_RECP_IS_ROOT) != 0;
        own->priority = e[SIVO_RECP_PRIORITY];
        own->chain_idx = grp->chain_idx;
        own->res_idxs = has_result ? 1ull << result : 0;
        if (own->is_root) {
            own->r_bitmap = KepGetLe64(e + SIVO_RECP_BITMAP);
            own->root_rid = e[SIVO_RECP_ROOT] & 0x7F;
        }
    }
    return has_result ? 1ull << result : 0;
}

// Reads recipe rid from the firmware into the record; false when the
// firmware has none.
bool ReadRecipe(sivo_hw *hw, uint16_t rid, bool *refreshed)
{
    const uint32_t size = SIVO_MAX_NUM_RECIPE_ELEMS * SIVO_RECIPE_ELEM_SIZE;
    auto *buf = static_cast<uint8_t *>(sivo_calloc(hw, 1, size));
    if (buf == nullptr) {
        return false;
    }
    uint16_t count = SIVO_MAX_NUM_RECIPE_ELEMS;
    if (sivo_aq_get_recipe(hw, buf, &count, rid, nullptr) != SIVO_SUCCESS || count == 0) {
        sivo_free(hw, buf);
        return false;
    }
    if (count > SIVO_MAX_NUM_RECIPE_ELEMS) {
        count = SIVO_MAX_NUM_RECIPE_ELEMS;
    }
    if (!*refreshed) {
        RefreshAssociations(hw);
        *refreshed = true;
    }
    sivo_sw_recipe *recps = hw->switch_info[0].recipe_table;
    sivo_sw_recipe *recp = &recps[rid];
    sivo_free_recp_groups(hw, &recp->rg_list);
    recp->lkup_exts = {};
    uint64_t res_idxs = 0;
    for (uint32_t i = 0; i < count; i++) {
        auto *grp = static_cast<sivo_recp_grp_entry *>(sivo_calloc(hw, 1, sizeof(sivo_recp_grp_entry)));
        if (grp == nullptr) {
            break;
        }
        res_idxs |= TakeElement(hw, recps, recp, buf + i * SIVO_RECIPE_ELEM_SIZE, grp);
        sivo_list_add_tail(&grp->l_entry, &recp->rg_list);
    }
    recp->big_recp = count > 1;
    recp->n_grp_count = static_cast<uint8_t>(count);
    sivo_free(hw, recp->root_buf);
    recp->root_buf = sivo_memdup(hw, buf, count * SIVO_RECIPE_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
    recp->res_idxs = res_idxs;
    recp->recp_created = 1;
    sivo_free(hw, buf);
    return true;
}

// Whether every wanted word has an equal word in the recipe's extraction.
bool SameWords(const sivo_prot_lkup_ext &have, const sivo_prot_lkup_ext &want)
{
    if (have.n_val_words != want.n_val_words) {
        return false;
    }
    for (uint32_t i = 0; i < want.n_val_words; i++) {
        bool found = false;
        for (uint32_t j = 0; j < have.n_val_words && !found; j++) {
            found = have.fv_words[j].off == want.fv_words[i].off &&
                    have.fv_words[j].prot_id == want.fv_words[i].prot_id &&
                    have.field_mask[j] == want.field_mask[i];
        }
        if (!found) {
            return false;
        }
    }
    return true;
}
} // namespace

void sivo_free_recp_groups(sivo_hw *hw, sivo_list_head *rg_list)
{
    while (!sivo_list_empty(rg_list)) {
        sivo_list_head *link = rg_list->next;
        sivo_list_del(link);
        sivo_free(hw, reinterpret_cast<sivo_recp_grp_entry *>(link));
    }
}

uint16_t sivo_find_recipe(sivo_hw *hw, const sivo_prot_lkup_ext *lkup_exts)
{
    sivo_sw_recipe *recps = hw->switch_info[0].recipe_table;
    bool refreshed = false;
    for (uint16_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
        sivo_sw_recipe *recp = &recps[i];
        if (!recp->recp_created && !ReadRecipe(hw, i, &refreshed)) {
            continue;
        }
        const auto *first = static_cast<const uint8_t *>(recp->root_buf);
        if (first != nullptr && (first[SIVO_RECP_CONTENT_FLAGS] & SIVO_RECP_NOT_FOR_LOOKUP) != 0) {
            continue;
        }
        if (SameWords(recp->lkup_exts, *lkup_exts)) {
            return i;
        }
    }
    return SIVO_MAX_NUM_RECIPES;
}
