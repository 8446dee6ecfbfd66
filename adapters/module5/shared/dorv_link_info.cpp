// The link information the firmware reports and what is built on it: the
// media type, the refresh of link, FEC and module type, link state and
// speed, flow control and Energy-Efficient Ethernet.
#include <cstring>

#include "dorv_aq_cmds_i.h"
#include "dorv_link.h"
#include "dorv_osdep.h"
#include "dorv_type.h"

namespace {
constexpr uint16_t kLseEnable = 3;
constexpr uint16_t kLseDisable = 2;
constexpr uint32_t kBusyWaitMs = 100;
constexpr uint32_t kBusyLimitMs = 5000;
constexpr uint32_t kSlowPhyType = 18;
constexpr uint32_t kSlowLinkSpeed = 4;
constexpr uint8_t kSlowAnInfo = 0x80;
constexpr uint32_t kOldPhyType = 14;
constexpr uint32_t kOldPhyTypeRecorded = 22;
constexpr uint8_t kAnTxPause = 0x20;
constexpr uint8_t kAnRxPause = 0x40;
constexpr uint8_t kFecAuto = 0x10;
constexpr uint8_t kFecRequests = 0x0C;
constexpr uint32_t kFcRetryMs = 1000;
constexpr uint32_t kEeeEnable = 0x10000;

uint32_t MediaOfMask(uint64_t mask)
{
    struct Group {
        uint64_t bits;
        uint32_t media;
    };
    static const Group kGroups[] = {
        {0xC1E300000ull, DORV_MEDIA_TYPE_FIBER},
        {0xC0000E0000ull, DORV_MEDIA_TYPE_BASET},
        {0x3201C03C00ull, DORV_MEDIA_TYPE_DA},
        {0x14000001Eull, DORV_MEDIA_TYPE_BACKPLANE},
    };
    for (const Group &group : kGroups) {
        if ((mask & group.bits) != 0) {
            return (mask & ~group.bits) == 0 ? group.media : DORV_MEDIA_TYPE_UNKNOWN;
        }
    }
    return DORV_MEDIA_TYPE_UNKNOWN;
}

uint32_t MediaOfType(uint32_t type)
{
    switch (type) {
    case 1: case 2: case 3: case 4: case 30: case 31:
        return DORV_MEDIA_TYPE_BACKPLANE;
    case 10: case 11: case 22: case 23: case 24: case 32: case 36:
        return DORV_MEDIA_TYPE_DA;
    case 12: case 13: case 20: case 21: case 25: case 26: case 27: case 28: case 33: case 34: case 35:
        return DORV_MEDIA_TYPE_FIBER;
    case 17: case 18: case 19: case 48: case 49:
        return DORV_MEDIA_TYPE_BASET;
    default:
        return DORV_MEDIA_TYPE_UNKNOWN;
    }
}

uint32_t FlowControlOf(uint8_t an_info)
{
    bool tx = (an_info & kAnTxPause) != 0;
    bool rx = (an_info & kAnRxPause) != 0;
    return tx && rx ? DORV_FC_FULL : tx ? DORV_FC_TX_PAUSE : rx ? DORV_FC_RX_PAUSE : DORV_FC_NONE;
}

bool FirmwareBelow440(const struct dorv_hw *hw)
{
    return hw->aq.fw_maj_ver < 4 || (hw->aq.fw_maj_ver == 4 && hw->aq.fw_min_ver < 40);
}

void LogLink(struct dorv_hw *hw)
{
    const char *name = "dorv";
    const struct dorv_link_status &l = hw->link_info;
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: phy_type = 0x%x\n", name, l.phy_type);
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: media_type = 0x%x\n", name, hw->media_type);
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: link_speed = 0x%x\n", name, l.link_speed);
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: link_info = 0x%x\n", name, l.link_info);
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: an_info = 0x%x\n", name, l.an_info);
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: ext_info = 0x%x\n", name, l.ext_info);
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: loopback = 0x%x\n", name, l.loopback);
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: lse_enable = 0x%x\n", name, l.lse_enable);
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: max_frame = 0x%x\n", name, l.max_frame_size);
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: pacing = 0x%x\n", name, l.pacing);
}

// The PHY configuration that keeps what the capabilities report.
struct dorv_phy_config ConfigOf(const struct dorv_phy_capabilities &caps)
{
    struct dorv_phy_config config = {};
    config.phy_type = caps.phy_type;
    config.link_speed = caps.link_speed;
    config.abilities = caps.abilities;
    config.eee_capability = caps.eee_capability;
    config.eeer = caps.eeer_val;
    config.low_power_ctrl = caps.d3_lpan;
    config.phy_type_ext = caps.phy_type_ext;
    config.fec_config = static_cast<uint8_t>(caps.fec_cfg & 0x1F);
    return config;
}
} // namespace

uint32_t dorv_get_media_type(struct dorv_hw *hw)
{
    uint32_t type = hw->link_info.phy_type;
    if (type < 50) {
        return MediaOfType(type);
    }
    return MediaOfMask(hw->phy_types);
}

dorv_status dorv_aq_get_link_info(struct dorv_hw *hw, bool enable_lse, struct dorv_link_status *link,
                                  struct dorv_asq_cmd_details *details)
{
    const char *name = "dorv";
    if (hw->fpga_platform) {
        hw->link_info.phy_type = kSlowPhyType;
        hw->media_type = dorv_get_media_type(hw);
        hw->link_info.link_speed = kSlowLinkSpeed;
        hw->link_info.an_info = kSlowAnInfo;
        return DORV_SUCCESS;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_status status = DORV_SUCCESS;
    uint32_t waited = 0;
    for (;;) {
        dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_LINK_INFO);
        dorv_desc_put16(&desc, 16, enable_lse ? kLseEnable : kLseDisable);
        status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
        if (status == DORV_SUCCESS || hw->aq.asq_last_status != DORV_AQ_RC_EAGAIN) {
            break;
        }
        dorv_msec_delay(kBusyWaitMs);
        waited += kBusyWaitMs;
        if (waited >= kBusyLimitMs) {
            dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: Link is down.\n", name);
            dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: The installed module is corrupted\n", name);
            dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: or a module communication error occurred\n", name);
            return DORV_ERR_TIMEOUT;
        }
        dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: Get Link Status - EAGAIN error code received\n", name);
    }
    if (status != DORV_SUCCESS) {
        return status;
    }
    dorv_debug_print(hw, DORV_DEBUG_LINK, "%s: Get Link Status - connection successful\n", name);
    hw->link_info_old = hw->link_info;
    struct dorv_link_status &l = hw->link_info;
    l.phy_type = dorv_desc_get8(&desc, 18);
    hw->media_type = dorv_get_media_type(hw);
    l.link_speed = dorv_desc_get8(&desc, 19);
    l.link_info = dorv_desc_get8(&desc, 20);
    l.an_info = dorv_desc_get8(&desc, 21);
    uint8_t byte26 = dorv_desc_get8(&desc, 26);
    l.fec_info = static_cast<uint8_t>(byte26 & 3);
    l.ext_info = dorv_desc_get8(&desc, 22);
    // The whole byte: newer firmware reports the loop in the low six bits and
    // whether it is external in bit 6, which a three-bit cut would lose.
    l.loopback = dorv_desc_get8(&desc, 23);
    l.max_frame_size = dorv_desc_get16(&desc, 24);
    l.pacing = static_cast<uint8_t>(byte26 & 0x78);
    hw->fc.current_mode = FlowControlOf(l.an_info);
    l.crc_enable = static_cast<uint8_t>((byte26 >> 2) & 1);
    l.lse_enable = static_cast<uint8_t>(dorv_desc_get8(&desc, 16) & 1);
    if (hw->mac_type == DORV_MAC_GENERATION_1 && FirmwareBelow440(hw) && l.phy_type == kOldPhyType) {
        l.phy_type = kOldPhyTypeRecorded;
    }
    if ((hw->flags & DORV_HW_FLAG_AQ_PHY_ACCESS_CAPABLE) != 0 && hw->mac_type != DORV_MAC_GENERATION_2) {
        hw->phy_types = static_cast<uint64_t>(dorv_desc_get32(&desc, 27)) |
                        static_cast<uint64_t>(dorv_desc_get8(&desc, 31)) << 32;
    }
    LogLink(hw);
    if (link != nullptr) {
        *link = hw->link_info;
    }
    hw->get_link_info = false;
    return DORV_SUCCESS;
}

dorv_status dorv_update_fec_and_module_type(struct dorv_hw *hw)
{
    struct dorv_phy_capabilities caps = {};
    dorv_status status = dorv_aq_get_phy_capabilities(hw, false, hw->mac_type == DORV_MAC_GENERATION_2, &caps, nullptr);
    if (status != DORV_SUCCESS) {
        return status;
    }
    hw->link_info.req_fec_info = (caps.fec_cfg & kFecAuto) != 0 ? kFecRequests : static_cast<uint8_t>(caps.fec_cfg & kFecRequests);
    std::memcpy(hw->link_info.module_type, caps.module_type, sizeof(caps.module_type));
    return DORV_SUCCESS;
}

dorv_status dorv_update_link_info(struct dorv_hw *hw)
{
    dorv_status status = dorv_aq_get_link_info(hw, true, nullptr, nullptr);
    if (status != DORV_SUCCESS) {
        return status;
    }
    bool media = (hw->link_info.link_info & DORV_MEDIA_AVAILABLE) != 0;
    bool up = (hw->link_info.link_info & DORV_LINK_UP) != 0;
    bool was_up = (hw->link_info_old.link_info & DORV_LINK_UP) != 0;
    if ((media && (up || !was_up)) || hw->mac_type == DORV_MAC_GENERATION_2) {
        status = dorv_update_fec_and_module_type(hw);
    }
    return status;
}

dorv_status dorv_get_link_status(struct dorv_hw *hw, bool *link_up)
{
    if (hw->get_link_info) {
        dorv_status status = dorv_update_link_info(hw);
        if (status != DORV_SUCCESS) {
            dorv_debug_print(hw, DORV_DEBUG_LINK, "get link failed: status %d\n", status);
            return status;
        }
    }
    *link_up = (hw->link_info.link_info & DORV_LINK_UP) != 0;
    return DORV_SUCCESS;
}

uint32_t dorv_get_link_speed(struct dorv_hw *hw)
{
    if (hw->get_link_info && dorv_aq_get_link_info(hw, true, nullptr, nullptr) != DORV_SUCCESS) {
        return 0;
    }
    return hw->link_info.link_speed;
}

dorv_status dorv_set_fc(struct dorv_hw *hw, uint8_t *aq_failures, bool atomic_restart)
{
    uint8_t pause = 0;
    switch (hw->fc.requested_mode) {
    case DORV_FC_RX_PAUSE: pause = DORV_PHY_ABILITY_RX_PAUSE; break;
    case DORV_FC_TX_PAUSE: pause = DORV_PHY_ABILITY_TX_PAUSE; break;
    case DORV_FC_FULL: pause = DORV_PHY_ABILITY_TX_PAUSE | DORV_PHY_ABILITY_RX_PAUSE; break;
    default: break;
    }
    *aq_failures = 0;
    struct dorv_phy_capabilities caps = {};
    dorv_status status = dorv_aq_get_phy_capabilities(hw, false, false, &caps, nullptr);
    if (status != DORV_SUCCESS) {
        *aq_failures |= DORV_SET_FC_AQ_FAIL_GET;
        return status;
    }
    struct dorv_phy_config config = ConfigOf(caps);
    config.abilities = static_cast<uint8_t>(pause | (caps.abilities & 0xFC));
    if (config.abilities != caps.abilities) {
        if (atomic_restart) {
            config.abilities |= DORV_PHY_ABILITY_ATOMIC_LINK;
        }
        if (hw->mac_type == DORV_MAC_GENERATION_1 && hw->aq.fw_maj_ver > 5) {
            config.abilities &= static_cast<uint8_t>(~DORV_PHY_ABILITY_LOW_POWER);
        }
        status = dorv_aq_set_phy_config(hw, &config, nullptr);
        if (status != DORV_SUCCESS) {
            *aq_failures |= DORV_SET_FC_AQ_FAIL_SET;
        }
    }
    status = dorv_update_link_info(hw);
    if (status != DORV_SUCCESS) {
        dorv_msec_delay(kFcRetryMs);
        status = dorv_update_link_info(hw);
        if (status != DORV_SUCCESS) {
            *aq_failures |= DORV_SET_FC_AQ_FAIL_UPDATE;
        }
    }
    return status;
}

dorv_status dorv_enable_eee(struct dorv_hw *hw, bool enable)
{
    struct dorv_phy_capabilities defaults = {};
    dorv_status status = dorv_aq_get_phy_capabilities(hw, false, true, &defaults, nullptr);
    if (status != DORV_SUCCESS) {
        return status;
    }
    if (defaults.eee_capability == 0) {
        return DORV_ERR_CONFIG;
    }
    struct dorv_phy_capabilities caps = {};
    status = dorv_aq_get_phy_capabilities(hw, false, false, &caps, nullptr);
    if (status != DORV_SUCCESS) {
        return status;
    }
    struct dorv_phy_config config = ConfigOf(caps);
    config.abilities |= DORV_PHY_ABILITY_ATOMIC_LINK;
    config.eee_capability = enable ? defaults.eee_capability : 0;
    config.eeer = enable ? (caps.eeer_val | kEeeEnable) : (caps.eeer_val & ~kEeeEnable);
    return dorv_aq_set_phy_config(hw, &config, nullptr);
}
