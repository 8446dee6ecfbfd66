// The MAC's link check: link state and speed from LINKS, with the module
// presence check of the fiber boards whose link may show without a module.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_port_services.h"

namespace {
constexpr uint32_t kLinkPollMs = 100;
constexpr uint32_t kPresenceRecheckMs = 5;
// The copper devices whose "other" speed is 10 Mb/s.
constexpr uint16_t kTenMegabitDevices[] = {0x15E4, 0x15E5};

bool ModulePresent(tesk_hw *hw)
{
    uint32_t pin = 0;
    switch (hw->mac.type) {
    case tesk_mac_J23:
        pin = TESK_ESDP_SDP2;
        break;
    case tesk_mac_J47EM_x:
    case tesk_mac_J47EM_a:
        pin = TESK_ESDP_SDP0;
        break;
    default:
        return false;
    }
    return (tesk_read_reg(hw, TESK_ESDP) & pin) != 0;
}

bool PresenceChecked(tesk_hw *hw) { return hw->mac.module_presence_check && tesk_media_is_fiber(hw); }

bool TenMegabitDevice(uint16_t device_id)
{
    for (uint16_t id : kTenMegabitDevices) {
        if (id == device_id) {
            return true;
        }
    }
    return false;
}
} // namespace

bool tesk_media_is_fiber(tesk_hw *hw)
{
    return hw->phy.media_type == TESK_MEDIA_TYPE_FIBER || hw->phy.media_type == TESK_MEDIA_TYPE_FIBER_QSFP;
}

uint32_t tesk_links_speed_by_rules(uint32_t links, const tesk_links_speed_rules &rules)
{
    const bool alternate = (links & TESK_LINKS_SPEED_NON_STD) != 0;
    switch ((links >> TESK_LINKS_SPEED_SHIFT) & TESK_LINKS_SPEED_MASK) {
    case TESK_LINKS_SPEED_10G:
        return alternate && rules.alternate_2_5g ? TESK_LINK_SPEED_2_5GB_FULL : TESK_LINK_SPEED_10GB_FULL;
    case TESK_LINKS_SPEED_1G:
        return TESK_LINK_SPEED_1GB_FULL;
    case TESK_LINKS_SPEED_100:
        return alternate && rules.alternate_5g ? TESK_LINK_SPEED_5GB_FULL : TESK_LINK_SPEED_100_FULL;
    default:
        return rules.other_is_10m ? TESK_LINK_SPEED_10_FULL : TESK_LINK_SPEED_UNKNOWN;
    }
}

uint32_t tesk_links_speed(tesk_hw *hw, uint32_t links)
{
    const tesk_links_speed_rules rules = {
        .alternate_2_5g = hw->mac.type > tesk_mac_J46_vf,
        .alternate_5g = hw->mac.type == tesk_mac_J47 || hw->mac.type == tesk_mac_J63,
        .other_is_10m = TenMegabitDevice(hw->device_id),
    };
    return tesk_links_speed_by_rules(links, rules);
}

int32_t tesk_check_mac_link_generic(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    if (PresenceChecked(hw) && !ModulePresent(hw)) {
        *link_up = false;
        *speed = TESK_LINK_SPEED_UNKNOWN;
        return TESK_SUCCESS;
    }
    const uint32_t first = tesk_read_reg(hw, TESK_LINKS);
    uint32_t links = tesk_read_reg(hw, TESK_LINKS);
    if (first != links) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: LINKS changed from %08X to %08X\n", __func__, first, links);
    }
    if (link_up_wait_to_complete) {
        for (uint32_t i = 0; i < hw->mac.max_link_up_polls; i++) {
            if ((links & TESK_LINKS_UP) != 0) {
                *link_up = true;
                break;
            }
            *link_up = false;
            KepDelayMilliseconds(kLinkPollMs);
            links = tesk_read_reg(hw, TESK_LINKS);
        }
    } else if ((links & TESK_LINKS_UP) == 0) {
        *link_up = false;
    } else {
        if (PresenceChecked(hw)) {
            KepDelayMilliseconds(kPresenceRecheckMs);
            links = tesk_read_reg(hw, TESK_LINKS);
            if ((links & TESK_LINKS_UP) == 0) {
                *link_up = false;
                *speed = TESK_LINK_SPEED_UNKNOWN;
                return TESK_SUCCESS;
            }
        }
        *link_up = true;
    }
    *speed = tesk_links_speed(hw, links);
    return TESK_SUCCESS;
}
