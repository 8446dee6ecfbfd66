// Switch records of the 100-gigabit shared code: the switch-information
// record of a port index with its VSI-list maps and its table of 64
// recipes, the recipe table's allocation, and the recipe-release switch
// decided from the NVM version.
#pragma once

#include <cstdint>

#include "sivo_status.h"
#include "sivo_type.h"

constexpr uint32_t SIVO_MAX_NUM_RECIPES = 64;
constexpr uint32_t SIVO_MAX_NUM_PROFILES = 256;
constexpr uint32_t SIVO_VSI_MAP_WORDS = SIVO_MAX_VSI / 32;

// The field-vector words a lookup list needs, with their masks (the words
// an advanced recipe compares).
constexpr uint32_t SIVO_MAX_CHAIN_WORDS = 20;
struct sivo_prot_lkup_ext {
    uint8_t n_val_words;
    uint16_t field_mask[SIVO_MAX_CHAIN_WORDS];
    sivo_fv_word fv_words[SIVO_MAX_CHAIN_WORDS];
    uint32_t done; // bits 0-19
};

// One VSI list (on the switch record's vsi_list_maps).
struct sivo_vsi_list_map {
    sivo_list_head list_entry;
    uint32_t vsi_map[SIVO_VSI_MAP_WORDS];
    uint16_t vsi_list_id;
    uint16_t ref_cnt;
};

// One recipe of a switch record.
struct sivo_sw_recipe {
    uint8_t root_rid;
    uint8_t is_root;
    uint8_t recp_created;
    uint8_t adv_rule;
    sivo_list_head filt_rules;
    sivo_list_head replay_rules;
    sivo_list_head rg_list;
    sivo_lock rule_lock;
    void *root_buf;
    // Advanced recipes: the words of this recipe (of its own group record),
    // its group and chain, and the extraction a root was built for.
    uint8_t n_ext_words;
    sivo_fv_word ext_words[SIVO_MAX_CHAIN_WORDS];
    uint8_t big_recp;
    uint8_t chain_idx;
    uint8_t n_grp_count;
    uint64_t r_bitmap;
    uint32_t tun_type;
    uint64_t res_idxs;
    uint8_t priority;
    sivo_prot_lkup_ext lkup_exts;
};

// The switch record of one port index.
struct sivo_switch_info {
    sivo_list_head vsi_list_maps;
    sivo_sw_recipe *recipe_table; // SIVO_MAX_NUM_RECIPES records
    uint16_t prof_res_ready;
    uint16_t max_prof_index;
    uint64_t prof_free_words[SIVO_MAX_NUM_PROFILES];
};

sivo_status sivo_alloc_recipe_table(sivo_hw *hw, sivo_sw_recipe **recp_list);
void sivo_set_recipe_release(sivo_hw *hw);
// Rule entries of a recipe (management entries, or advanced ones).
void sivo_free_rule_entries(sivo_hw *hw, sivo_list_head *rule_head);
void sivo_free_adv_rule_entries(sivo_hw *hw, sivo_list_head *rule_head);
// Rules parked for replay.
void sivo_free_replay_rules(sivo_hw *hw, sivo_switch_info *sw);
