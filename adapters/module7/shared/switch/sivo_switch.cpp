// The switch records of the 100-gigabit shared code as the bring-up creates
// them and the release frees them: one record per port index in BMSM mode,
// else one, each with its VSI-list maps and its table of 64 recipes.
#include "sivo_switch.h"

#include "sivo_adv.h"

#include "sivo_common.h"
#include "sivo_port.h"
#include "sivo_osdep.h"

namespace {
constexpr uint8_t kRecipeReleaseMinNvmMajor = 4;
constexpr uint8_t kRecipeReleaseMinNvmMinor = 48;

// The switch records that carry a recipe table: every enabled port index
// in BMSM mode, else the single record.
template <typename Visit> void sivo_for_each_switch_record(sivo_hw *hw, Visit visit)
{
    if (!hw->bmsm_mode) {
        visit(&hw->switch_info[0]);
        return;
    }
    for (uint32_t i = 0; i <= SIVO_MAX_PORT_INDEX; i++) {
        if (hw->ena_lports & (1u << i)) {
            visit(&hw->switch_info[i]);
        }
    }
}

void sivo_free_switch_record(sivo_hw *hw, sivo_switch_info *sw)
{
    while (!sivo_list_empty(&sw->vsi_list_maps)) {
        sivo_list_head *link = sw->vsi_list_maps.next;
        sivo_list_del(link);
        sivo_free(hw, reinterpret_cast<sivo_vsi_list_map *>(link));
    }
    if (sw->recipe_table == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
        sivo_sw_recipe *recp = &sw->recipe_table[i];
        if (recp->adv_rule) {
            sivo_free_adv_rule_entries(hw, &recp->filt_rules);
        } else {
            sivo_free_rule_entries(hw, &recp->filt_rules);
        }
        sivo_destroy_lock(&recp->rule_lock);
        sivo_free_recp_groups(hw, &recp->rg_list);
        sivo_free(hw, recp->root_buf);
        recp->root_buf = nullptr;
    }
    sivo_free_replay_rules(hw, sw);
    sivo_free(hw, sw->recipe_table);
    sw->recipe_table = nullptr;
}
} // namespace

sivo_status sivo_alloc_recipe_table(sivo_hw *hw, sivo_sw_recipe **recp_list)
{
    sivo_sw_recipe *recps = static_cast<sivo_sw_recipe *>(sivo_calloc(hw, SIVO_MAX_NUM_RECIPES, sizeof(sivo_sw_recipe)));
    if (recps == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
        recps[i].root_rid = static_cast<uint8_t>(i);
        sivo_list_init_head(&recps[i].filt_rules);
        sivo_list_init_head(&recps[i].replay_rules);
        sivo_list_init_head(&recps[i].rg_list);
        sivo_init_lock(&recps[i].rule_lock);
    }
    *recp_list = recps;
    return SIVO_SUCCESS;
}

void sivo_set_recipe_release(sivo_hw *hw)
{
    hw->recipe_release =
        hw->flash.nvm.major >= kRecipeReleaseMinNvmMajor && hw->flash.nvm.minor >= kRecipeReleaseMinNvmMinor;
}

sivo_status sivo_init_fltr_mgmt(sivo_hw *hw)
{
    const uint32_t records = hw->bmsm_mode ? SIVO_MAX_PORTS : 1;
    hw->switch_info = static_cast<sivo_switch_info *>(sivo_calloc(hw, records, sizeof(sivo_switch_info)));
    if (hw->switch_info == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < records; i++) {
        sivo_list_init_head(&hw->switch_info[i].vsi_list_maps);
    }
    sivo_status status = SIVO_SUCCESS;
    sivo_for_each_switch_record(hw, [&](sivo_switch_info *sw) {
        if (status == SIVO_SUCCESS) {
            status = sivo_alloc_recipe_table(hw, &sw->recipe_table);
        }
    });
    if (status != SIVO_SUCCESS) {
        sivo_cleanup_filter_mgmt(hw);
    }
    return status;
}

void sivo_cleanup_filter_mgmt(sivo_hw *hw)
{
    if (hw->switch_info == nullptr) {
        return;
    }
    sivo_for_each_switch_record(hw, [&](sivo_switch_info *sw) { sivo_free_switch_record(hw, sw); });
    sivo_free(hw, hw->switch_info);
    hw->switch_info = nullptr;
}
