// Building the recipe of an advanced rule: the lookups' field-vector words
// grouped four to a sub-recipe, an existing recipe with the same words
// reused, else a single recipe or a chain of sub-recipes joined by a root
// through result indexes programmed into the firmware, recorded in the
// switch record and associated with every profile that holds the words.
#include <bit>
#include <cstring>

#include "kepbytes.h"
#include "sivo_adv.h"
#include "sivo_ddp.h"
#include "sivo_debug.h"
#include "sivo_flex_pipe.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"
#include "sivo_vlan.h"

namespace {
constexpr uint64_t kResultIdxs = (1ull << SIVO_MAX_FV_WORDS) - 1;
constexpr uint16_t kChainMask = 0xFFFF;
constexpr uint32_t kTemplateRecipe = 1;

// Profile classes a rule's tunnel type may use (types 0-11).
constexpr uint32_t kClassOfTunnel[] = {0x1, 0xFF, 0x2, 0x2, 0x2, 0x2, 0x2, 0x4, 0x2, 0x8, 0x10, 0x1E};

uint32_t ClassMask(uint32_t tun_type)
{
    return tun_type < sizeof kClassOfTunnel / sizeof kClassOfTunnel[0] ? kClassOfTunnel[tun_type] : 0xFF;
}

uint8_t LowestBit(uint64_t bits, uint8_t none)
{
    return bits == 0 ? none : static_cast<uint8_t>(std::countr_zero(bits));
}

// The work of one recipe build: freed on every path.
struct Work {
    sivo_hw *hw;
    sivo_prot_lkup_ext *ext = nullptr;
    sivo_sw_recipe *rm = nullptr;
    sivo_list_head fv_list;
    uint8_t *tmpl = nullptr;
    uint8_t *elems = nullptr;
    // Recipe IDs this build allocated, given back when it fails before the
    // recipe is recorded.
    uint64_t allocated = 0;
    bool recorded = false;

    explicit Work(sivo_hw *h) : hw(h) { sivo_list_init_head(&fv_list); }
    ~Work()
    {
        if (!recorded) {
            for (uint64_t ids = allocated; ids != 0; ids &= ids - 1) {
                uint16_t id = static_cast<uint16_t>(std::countr_zero(ids));
                (void)sivo_free_hw_res(hw, SIVO_AQC_RES_TYPE_RECIPE, 1, &id);
            }
        }
        if (rm != nullptr) {
            sivo_free_recp_groups(hw, &rm->rg_list);
        }
        sivo_free_sw_fv_list(hw, &fv_list);
        sivo_free(hw, tmpl);
        sivo_free(hw, elems);
        sivo_free(hw, rm);
        sivo_free(hw, ext);
    }
    Work(const Work &) = delete;
    Work &operator=(const Work &) = delete;
};

sivo_sw_fv_list_entry *FirstProfile(sivo_list_head *fv_list)
{
    return reinterpret_cast<sivo_sw_fv_list_entry *>(fv_list->next);
}

// Walks the group records of a list.
template <typename F> void ForEachGroup(sivo_list_head *rg_list, F Visit)
{
    for (sivo_list_head *l = rg_list->next; l != rg_list;) {
        sivo_list_head *next = l->next;
        Visit(reinterpret_cast<sivo_recp_grp_entry *>(l));
        l = next;
    }
}

// Step: the words not yet done, four to a group.
sivo_status GroupWords(Work &w)
{
    sivo_recp_grp_entry *grp = nullptr;
    for (uint32_t i = 0; i < w.ext->n_val_words; i++) {
        if ((w.ext->done >> i) & 1u) {
            continue;
        }
        if (grp == nullptr || grp->n_val_pairs == SIVO_NUM_WORDS_RECIPE) {
            grp = static_cast<sivo_recp_grp_entry *>(sivo_calloc(w.hw, 1, sizeof(sivo_recp_grp_entry)));
            if (grp == nullptr) {
                return SIVO_ERR_NO_MEMORY;
            }
            grp->chain_idx = SIVO_INVAL_CHAIN_IND;
            sivo_list_add_tail(&grp->l_entry, &w.rm->rg_list);
            w.rm->n_grp_count++;
        }
        grp->pairs[grp->n_val_pairs] = w.ext->fv_words[i];
        grp->mask[grp->n_val_pairs] = w.ext->field_mask[i];
        grp->n_val_pairs++;
    }
    return SIVO_SUCCESS;
}

// Step: every pair's field-vector index in the first listed profile.
sivo_status PlaceWords(Work &w)
{
    const uint16_t words = w.hw->blk[SIVO_BLK_SW].es.fvw;
    if (words == 0) {
        return SIVO_ERR_PARAM;
    }
    const uint16_t prof = FirstProfile(&w.fv_list)->profile_id;
    sivo_status status = SIVO_SUCCESS;
    ForEachGroup(&w.rm->rg_list, [&](sivo_recp_grp_entry *grp) {
        for (uint32_t k = 0; k < grp->n_val_pairs && status == SIVO_SUCCESS; k++) {
            uint16_t j = 0;
            for (; j < words; j++) {
                sivo_fv_word at = {};
                if (sivo_fv_word_at(w.hw, SIVO_BLK_SW, prof, j, &at.prot_id, &at.off) == SIVO_SUCCESS &&
                    at.prot_id == grp->pairs[k].prot_id && at.off == grp->pairs[k].off) {
                    break;
                }
            }
            if (j == words) {
                status = SIVO_ERR_PARAM;
                break;
            }
            grp->fv_idx[k] = j;
            grp->fv_mask[k] = grp->mask[k];
        }
    });
    return status;
}

void SetElemBitmap(uint8_t *e, uint64_t bitmap) { KepPutLe64(e + SIVO_RECP_BITMAP, bitmap); }

// An element from the template with lookup 0 on word 0 and the given
// lookups 1-4 (free slots ignored).
void StartElem(uint8_t *e, const uint8_t *tmpl, uint16_t id, const uint16_t *idx, const uint16_t *mask, uint32_t n)
{
    std::memcpy(e, tmpl, SIVO_RECIPE_ELEM_SIZE);
    e[SIVO_RECP_ID] = static_cast<uint8_t>(id);
    e[SIVO_RECP_ROOT] = 0;
    e[SIVO_RECP_LKUP_IDX] = 0;
    KepPutLe16(e + SIVO_RECP_LKUP_MASK, SIVO_RECP_LKUP0_MASK);
    for (uint32_t k = 0; k < SIVO_NUM_WORDS_RECIPE; k++) {
        e[SIVO_RECP_LKUP_IDX + 1 + k] = k < n ? static_cast<uint8_t>(idx[k]) : SIVO_RECP_LKUP_IGNORE;
        KepPutLe16(e + SIVO_RECP_LKUP_MASK + 2 + 2 * k, k < n ? mask[k] : 0);
    }
    e[SIVO_RECP_RESULT] = 0;
}

// Steps: the elements of every group and of the root.
sivo_status BuildElements(Work &w, uint64_t free_idxs, bool chaining)
{
    sivo_sw_recipe *rm = w.rm;
    uint8_t chain_idx = LowestBit(free_idxs, SIVO_MAX_FV_WORDS);
    uint32_t n = 0;
    sivo_status status = SIVO_SUCCESS;
    ForEachGroup(&rm->rg_list, [&](sivo_recp_grp_entry *grp) {
        if (status != SIVO_SUCCESS) {
            return;
        }
        uint16_t id = 0;
        status = sivo_alloc_recipe(w.hw, &id);
        if (status != SIVO_SUCCESS) {
            return;
        }
        if (id >= SIVO_MAX_NUM_RECIPES) {
            status = SIVO_ERR_OUT_OF_RANGE;
            return;
        }
        w.allocated |= 1ull << id;
        grp->rid = id;
        uint8_t *e = w.elems + n * SIVO_RECIPE_ELEM_SIZE;
        StartElem(e, w.tmpl, id, grp->fv_idx, grp->fv_mask, grp->n_val_pairs);
        if (chaining) {
            if (chain_idx >= SIVO_MAX_FV_WORDS) {
                sivo_debug_print(w.hw, SIVO_DBG_SWITCH, "No chain index available\n");
                status = SIVO_ERR_MAX_LIMIT;
                return;
            }
            grp->chain_idx = chain_idx;
            e[SIVO_RECP_RESULT] = static_cast<uint8_t>(chain_idx | SIVO_RECP_RESULT_EN);
            free_idxs &= ~(1ull << chain_idx);
            chain_idx = LowestBit(free_idxs, SIVO_MAX_FV_WORDS);
        }
        SetElemBitmap(e, 1ull << id);
        e[SIVO_RECP_PRIORITY] = rm->priority;
        rm->r_bitmap |= 1ull << id;
        n++;
    });
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (!chaining) {
        uint8_t *e = w.elems;
        rm->root_rid = e[SIVO_RECP_ID];
        e[SIVO_RECP_ROOT] = static_cast<uint8_t>(rm->root_rid | SIVO_RECP_IS_ROOT);
        SetElemBitmap(e, rm->r_bitmap);
        e[SIVO_RECP_PRIORITY] = rm->priority;
        return SIVO_SUCCESS;
    }
    uint16_t root = 0;
    status = sivo_alloc_recipe(w.hw, &root);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (root >= SIVO_MAX_NUM_RECIPES) {
        return SIVO_ERR_OUT_OF_RANGE;
    }
    w.allocated |= 1ull << root;
    uint16_t idx[SIVO_NUM_WORDS_RECIPE] = {};
    uint16_t mask[SIVO_NUM_WORDS_RECIPE] = {};
    uint32_t subs = 0;
    ForEachGroup(&rm->rg_list, [&](sivo_recp_grp_entry *grp) {
        if (subs < SIVO_NUM_WORDS_RECIPE) {
            idx[subs] = grp->chain_idx;
            mask[subs] = kChainMask;
            subs++;
        }
    });
    rm->r_bitmap |= 1ull << root;
    rm->root_rid = static_cast<uint8_t>(root);
    uint8_t *e = w.elems + n * SIVO_RECIPE_ELEM_SIZE;
    StartElem(e, w.tmpl, root, idx, mask, subs);
    e[SIVO_RECP_ROOT] = static_cast<uint8_t>(root | SIVO_RECP_IS_ROOT);
    SetElemBitmap(e, rm->r_bitmap);
    e[SIVO_RECP_PRIORITY] = rm->priority;
    auto *grp = static_cast<sivo_recp_grp_entry *>(sivo_calloc(w.hw, 1, sizeof(sivo_recp_grp_entry)));
    if (grp == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    grp->rid = root;
    grp->chain_idx = SIVO_INVAL_CHAIN_IND;
    sivo_list_add_tail(&grp->l_entry, &rm->rg_list);
    return SIVO_SUCCESS;
}

sivo_status ProgramElements(Work &w)
{
    sivo_status status = sivo_take_change_lock(w.hw, SIVO_RES_WRITE);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = sivo_aq_add_recipe(w.hw, w.elems, w.rm->n_grp_count, nullptr);
    sivo_give_change_lock(w.hw);
    return status;
}

// Step: every group in the recipe table at its ID.
sivo_status RecordGroups(Work &w, const sivo_adv_rule_info *rinfo)
{
    sivo_sw_recipe *recps = w.hw->switch_info[0].recipe_table;
    sivo_sw_recipe *rm = w.rm;
    sivo_status status = SIVO_SUCCESS;
    uint64_t root_idxs = 0;
    ForEachGroup(&rm->rg_list, [&](sivo_recp_grp_entry *grp) {
        if (status != SIVO_SUCCESS) {
            return;
        }
        const uint8_t *e = nullptr;
        for (uint32_t i = 0; i < rm->n_grp_count; i++) {
            if (w.elems[i * SIVO_RECIPE_ELEM_SIZE + SIVO_RECP_ID] == grp->rid) {
                e = w.elems + i * SIVO_RECIPE_ELEM_SIZE;
            }
        }
        if (e == nullptr) {
            status = SIVO_ERR_OUT_OF_RANGE;
            return;
        }
        sivo_sw_recipe *r = &recps[grp->rid];
        r->is_root = grp->rid == rm->root_rid;
        r->root_rid = static_cast<uint8_t>(grp->rid);
        r->big_recp = r->is_root && rm->n_grp_count > 1;
        r->n_ext_words = grp->n_val_pairs;
        std::memcpy(r->ext_words, grp->pairs, sizeof grp->pairs);
        r->r_bitmap = KepGetLe64(e + SIVO_RECP_BITMAP);
        r->res_idxs = grp->chain_idx != SIVO_INVAL_CHAIN_IND ? 1ull << grp->chain_idx : 0;
        root_idxs |= r->res_idxs;
        r->chain_idx = grp->chain_idx;
        r->priority = e[SIVO_RECP_PRIORITY];
        r->n_grp_count = rm->n_grp_count;
        r->tun_type = rinfo->tun_type;
        r->lkup_exts = {};
        r->recp_created = 1;
    });
    if (status == SIVO_SUCCESS) {
        recps[rm->root_rid].res_idxs |= root_idxs;
    }
    return status;
}

// Releases the recipe IDs of a group whose profile association failed, and
// takes them out of the recipe table.
void ReleaseGroup(Work &w)
{
    sivo_sw_recipe *recps = w.hw->switch_info[0].recipe_table;
    for (uint64_t ids = w.rm->r_bitmap; ids != 0; ids &= ids - 1) {
        uint16_t id = static_cast<uint16_t>(std::countr_zero(ids));
        (void)sivo_free_hw_res(w.hw, SIVO_AQC_RES_TYPE_RECIPE, 1, &id);
        w.rm->r_bitmap &= ~(1ull << id);
        recps[id].recp_created = 0;
        recps[id].lkup_exts = {};
    }
}

// Step: the recipe associated with every listed profile.
sivo_status Associate(Work &w)
{
    for (sivo_list_head *l = w.fv_list.next; l != &w.fv_list; l = l->next) {
        const uint16_t prof = reinterpret_cast<sivo_sw_fv_list_entry *>(l)->profile_id;
        uint64_t r_bitmap = 0;
        sivo_status status = sivo_aq_get_recipe_to_profile(w.hw, prof, &r_bitmap, nullptr);
        if (status == SIVO_SUCCESS) {
            r_bitmap |= w.rm->r_bitmap;
            status = sivo_take_change_lock(w.hw, SIVO_RES_WRITE);
            if (status == SIVO_SUCCESS) {
                status = sivo_aq_map_recipe_to_profile(w.hw, prof, r_bitmap, nullptr);
                sivo_give_change_lock(w.hw);
            }
        }
        if (status != SIVO_SUCCESS) {
            if (w.hw->recipe_release) {
                ReleaseGroup(w);
            }
            return status;
        }
        sivo_prof_to_recipes[prof] = r_bitmap;
        for (uint64_t ids = w.rm->r_bitmap; ids != 0; ids &= ids - 1) {
            sivo_recipe_to_profs[std::countr_zero(ids)][prof / 64] |= 1ull << (prof % 64);
        }
    }
    return SIVO_SUCCESS;
}
} // namespace

sivo_status sivo_add_adv_recipe(sivo_hw *hw, const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt,
                                const sivo_adv_rule_info *rinfo, uint16_t *rid)
{
    if (lkups_cnt == 0) {
        return SIVO_ERR_PARAM;
    }
    Work w(hw);
    w.ext = static_cast<sivo_prot_lkup_ext *>(sivo_calloc(hw, 1, sizeof(sivo_prot_lkup_ext)));
    if (w.ext == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_status status = sivo_build_lkup_exts(lkups, lkups_cnt, w.ext);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    w.rm = static_cast<sivo_sw_recipe *>(sivo_calloc(hw, 1, sizeof(sivo_sw_recipe)));
    if (w.rm == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_list_init_head(&w.rm->rg_list);

    uint64_t allowed[SIVO_PROFILE_BITMAP_WORDS] = {};
    sivo_switch_profiles_by_class(hw, ClassMask(rinfo->tun_type), allowed);
    status = sivo_switch_profiles_with_words(hw, w.ext, allowed, &w.fv_list);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = sivo_add_special_words(rinfo, w.ext, sivo_is_double_vlan_mode(hw));
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = GroupWords(w);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    w.rm->n_ext_words = w.ext->n_val_words;
    std::memcpy(w.rm->ext_words, w.ext->fv_words, sizeof w.ext->fv_words);
    w.rm->priority = static_cast<uint8_t>(rinfo->priority);
    status = PlaceWords(w);
    if (status != SIVO_SUCCESS) {
        return status;
    }

    uint64_t profiles[SIVO_PROFILE_BITMAP_WORDS] = {};
    for (sivo_list_head *l = w.fv_list.next; l != &w.fv_list; l = l->next) {
        const uint16_t prof = reinterpret_cast<sivo_sw_fv_list_entry *>(l)->profile_id;
        sivo_debug_print(hw, SIVO_DBG_SWITCH, "profile: %d\n", prof);
        profiles[prof / 64] |= 1ull << (prof % 64);
    }

    sivo_sw_recipe *recps = hw->switch_info[0].recipe_table;
    const uint16_t found = sivo_find_recipe(hw, w.ext);
    *rid = found;
    if (found < SIVO_MAX_NUM_RECIPES) {
        if (hw->recipe_release) {
            for (uint64_t ids = recps[found].r_bitmap; ids != 0; ids &= ids - 1) {
                (void)sivo_claim_shared_recipe(hw, static_cast<uint16_t>(std::countr_zero(ids)));
            }
        }
        return SIVO_SUCCESS;
    }

    uint64_t possible = kResultIdxs;
    uint64_t recipes = 0;
    for (uint32_t p = 0; p < SIVO_MAX_NUM_PROFILES; p++) {
        if ((profiles[p / 64] >> (p % 64)) & 1u) {
            recipes |= sivo_prof_to_recipes[p];
            possible &= hw->switch_info[0].prof_free_words[p];
        }
    }
    uint64_t used = 0;
    for (uint64_t ids = recipes; ids != 0; ids &= ids - 1) {
        used |= recps[std::countr_zero(ids)].res_idxs;
    }
    const uint64_t free_idxs = possible & ~used;
    const int slots = std::popcount(free_idxs);
    sivo_debug_print(hw, SIVO_DBG_SWITCH, "Result idx slots: %d, need %d\n", slots, w.rm->n_grp_count);
    const bool chaining = w.rm->n_grp_count > 1;
    if (chaining) {
        if (slots < w.rm->n_grp_count) {
            return SIVO_ERR_MAX_LIMIT;
        }
        w.rm->n_grp_count++;
        if (w.rm->n_grp_count > SIVO_MAX_CHAIN_RECIPE) {
            return SIVO_ERR_MAX_LIMIT;
        }
    }

    w.tmpl = static_cast<uint8_t *>(sivo_calloc(hw, SIVO_MAX_NUM_RECIPE_ELEMS, SIVO_RECIPE_ELEM_SIZE));
    if (w.tmpl == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    w.elems = static_cast<uint8_t *>(sivo_calloc(hw, w.rm->n_grp_count, SIVO_RECIPE_ELEM_SIZE));
    if (w.elems == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    uint16_t count = SIVO_MAX_NUM_RECIPE_ELEMS;
    status = sivo_aq_get_recipe(hw, w.tmpl, &count, kTemplateRecipe, nullptr);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // Without the template element there is nothing to build the recipe
    // from: nothing is programmed and the build fails.
    if (count == 0) {
        return SIVO_ERR_OUT_OF_RANGE;
    }
    status = BuildElements(w, free_idxs, chaining);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = ProgramElements(w);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = RecordGroups(w, rinfo);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    w.recorded = true;
    status = Associate(w);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    *rid = w.rm->root_rid;
    recps[w.rm->root_rid].lkup_exts = *w.ext;
    return SIVO_SUCCESS;
}
