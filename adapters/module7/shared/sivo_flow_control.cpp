// Flow control of a port in the 100-gigabit shared code: the pause bits of
// the PHY configuration for a requested mode, the check of a configuration
// record's bits, and the print of a port record.
#include "kepos_memory.h"
#include "kepos_time.h"
#include "sivo_debug.h"
#include "sivo_link.h"
#include "sivo_osdep.h"
#include "sivo_port.h"
#include "sivo_port_cmds.h"

namespace {

// Turns a port's requested flow control mode into the two pause bits of its PHY configuration and
// sends the configuration only if those bits change. The active configuration is read first and
// used as the base, so that the other settings are carried over. After a successful set the link
// information is refreshed with retries. Failures are reported twice, as the returned status and
// as a stage number that tells which command failed. Two helpers stand apart from this path: a bit
// test on a configuration record and a debug print of a port record.
constexpr uint32_t kFcNone = 0;
constexpr uint32_t kFcReceive = 1;
constexpr uint32_t kFcTransmit = 2;
constexpr uint32_t kFcFull = 3;
constexpr uint32_t kFcFromTopology = 4;
constexpr uint8_t kPauseBits = SIVO_AQC_PHY_EN_TX_LINK_PAUSE | SIVO_AQC_PHY_EN_RX_LINK_PAUSE;
constexpr uint32_t kLinkRefreshes = 10;
constexpr uint32_t kLinkRefreshDelayMs = 100;
// Stage numbers stored through aq_failures; 0 means that no stage was recorded.
constexpr uint8_t kStageCaps = 1;
constexpr uint8_t kStageSetConfig = 2;
constexpr uint8_t kStageLinkUpdate = 3;
constexpr uint8_t kCheckCaps = 0x10;
constexpr uint8_t kCheckByte17 = 0x0E;
constexpr uint8_t kPortFlagVf = 0x01;

// The 560-byte answer of a report mode, parsed.
sivo_status ReadCaps(sivo_port_info *pi, uint8_t mode, sivo_aqc_get_phy_caps_data *caps)
{
    // The raw answer lives in a temporary buffer that is freed on success and failure alike. The
    // caller's record is written only on success, so callers zero it beforehand.
    uint8_t *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(SIVO_AQC_GET_PHY_CAPS_BUF_SIZE));
    if (buffer == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    const sivo_status status = sivo_aq_get_phy_caps(pi, false, mode, buffer, nullptr);
    if (status == SIVO_SUCCESS) {
        sivo_parse_phy_caps(buffer, caps);
    }
    KEP_FREE(buffer);
    return status;
}

} // namespace

// Both the port and its hardware record must be present, as must aq_failures, which is cleared
// before the first command.
sivo_status sivo_apply_flow_control(sivo_port_info *pi, uint8_t *aq_failures, bool ena_auto_link_update)
{
    if (pi == nullptr || pi->hw == nullptr || aq_failures == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    *aq_failures = 0;
    sivo_aqc_get_phy_caps_data caps = {};
    sivo_status status = ReadCaps(pi, SIVO_AQC_REPORT_ACTIVE_CFG, &caps);
    if (status != SIVO_SUCCESS) {
        *aq_failures = kStageCaps;
        return status;
    }
    sivo_aqc_set_phy_cfg_data cfg = {};
    // Starting from the active configuration matters because the set command carries a whole
    // record, not just the pause bits.
    sivo_copy_phy_caps_to_cfg(pi, &caps, &cfg);
    uint8_t pause = 0;
    switch (pi->req_fc_mode) {
    case kFcFull:
        pause = kPauseBits;
        break;
    case kFcTransmit:
        pause = SIVO_AQC_PHY_EN_TX_LINK_PAUSE;
        break;
    case kFcReceive:
        pause = SIVO_AQC_PHY_EN_RX_LINK_PAUSE;
        break;
    // This mode takes the pause bits from a second report, the topology and media capabilities,
    // instead of fixing them. A bad-pointer status from that read is returned with the stage left
    // at 0; other failures record stage 1.
    case kFcFromTopology: {
        sivo_aqc_get_phy_caps_data topology = {};
        status = ReadCaps(pi, SIVO_AQC_REPORT_TOPO_CAP_MEDIA, &topology);
        if (status != SIVO_SUCCESS) {
            if (status != SIVO_ERR_BAD_PTR) {
                *aq_failures = kStageCaps;
            }
            return status;
        }
        pause = topology.caps & kPauseBits;
        break;
    }
    // No pause, and also an unknown mode value, leaves both bits clear.
    case kFcNone:
    default:
        break;
    }
    // The old value is kept to detect a change. Both pause bits are cleared before the wanted ones
    // are set, so going from full to receive-only drops the transmit bit.
    const uint8_t caps_before = cfg.caps;
    cfg.caps = static_cast<uint8_t>((cfg.caps & ~kPauseBits) | pause);
    pi->curr_fc_mode = pi->req_fc_mode;
    // The comparison comes before the automatic link update bit is added, so that bit alone never
    // causes a set command.
    if (cfg.caps == caps_before) {
        return SIVO_SUCCESS;
    }
    if (ena_auto_link_update) {
        cfg.caps |= SIVO_AQC_PHY_EN_AUTO_LINK_UPDT;
    }
    status = sivo_aq_set_phy_cfg(pi->hw, pi, &cfg, nullptr);
    if (status != SIVO_SUCCESS) {
        *aq_failures = kStageSetConfig;
        return status;
    }
    // Up to ten tries, with a 100 ms wait after each failed one, so a link that never answers
    // holds the caller for at least 10 * 100 = 1000 ms. The status of the last try is returned.
    for (uint32_t attempt = 0; attempt < kLinkRefreshes; attempt++) {
        status = sivo_update_link_info(pi);
        if (status == SIVO_SUCCESS) {
            return SIVO_SUCCESS;
        }
        KepDelayMilliseconds(kLinkRefreshDelayMs);
    }
    *aq_failures = kStageLinkUpdate;
    return status;
}

// True if bit 4 of caps or one of bits 1 to 3 of low_power_ctrl_an is set. With caps at 0, a
// low_power_ctrl_an of 0x08 gives true and 0x01 gives false; a null record gives false.
bool sivo_phy_cfg_check_bits(const sivo_aqc_set_phy_cfg_data *cfg)
{
    return cfg != nullptr && ((cfg->caps & kCheckCaps) != 0 || (cfg->low_power_ctrl_an & kCheckByte17) != 0);
}

void sivo_dump_port_info(sivo_port_info *pi)
{
    if (pi == nullptr || pi->hw == nullptr) {
        return;
    }
    sivo_hw *hw = pi->hw;
    // The physical port number is printed only in switch mode.
    if (hw->switch_mode != 0) {
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tphys_port = %d", pi->phys_port);
    }
    sivo_debug_print(hw, SIVO_DBG_LINK, "\tvirt_port = %d", pi->lport);
    sivo_debug_print(hw, SIVO_DBG_LINK, "\tswid = %d", pi->swid);
    // Bit 0 of the port flags chooses the label, and the number comes from the same field for
    // both.
    sivo_debug_print(hw, SIVO_DBG_LINK, "\t%s_num = %d", (pi->port_flags & kPortFlagVf) != 0 ? "vf" : "pf",
                     pi->pf_vf_num);
    sivo_debug_print(hw, SIVO_DBG_LINK, "\tlast_node_teid = %d", pi->last_node_teid);
    sivo_debug_print(hw, SIVO_DBG_LINK, "\tmedia_type = %d", pi->media_type);
    const uint8_t *mac = pi->mac.lan_addr;
    sivo_debug_print(hw, SIVO_DBG_LINK, "\tmac_addr: %02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                     mac[4], mac[5]);
}
