// The VSI table of the 100-gigabit shared code: handles 0-767 of the
// hardware record and their contexts, which the table owns.
#include "sivo_vsi.h"

#include "sivo_osdep.h"

bool sivo_is_vsi_valid(sivo_hw *hw, uint16_t vsi_handle)
{
    return vsi_handle < SIVO_MAX_VSI && hw->vsi_ctx[vsi_handle] != nullptr;
}

uint16_t sivo_get_hw_vsi_num(sivo_hw *hw, uint16_t vsi_handle) { return hw->vsi_ctx[vsi_handle]->vsi_num; }

sivo_vsi_ctx *sivo_get_vsi_ctx(sivo_hw *hw, uint16_t vsi_handle)
{
    return vsi_handle >= SIVO_MAX_VSI ? nullptr : hw->vsi_ctx[vsi_handle];
}

void sivo_clear_vsi_q_ctx(sivo_hw *hw, uint16_t vsi_handle)
{
    sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw, vsi_handle);
    if (vsi == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < SIVO_MAX_TRAFFIC_CLASS; i++) {
        if (vsi->lan_q_ctx[i] != nullptr) {
            sivo_free(hw, vsi->lan_q_ctx[i]);
            vsi->lan_q_ctx[i] = nullptr;
        }
    }
}

void sivo_remove_vsi_ctx(sivo_hw *hw, uint16_t vsi_handle)
{
    sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw, vsi_handle);
    if (vsi == nullptr) {
        return;
    }
    sivo_clear_vsi_q_ctx(hw, vsi_handle);
    sivo_free(hw, vsi);
    hw->vsi_ctx[vsi_handle] = nullptr;
}

void sivo_clear_all_vsi_ctx(sivo_hw *hw)
{
    for (uint16_t i = 0; i < SIVO_MAX_VSI; i++) {
        sivo_remove_vsi_ctx(hw, i);
    }
}
