// J63 flow control: the pause abilities of the PHY configuration set from
// the requested flow-control mode and written only when they change.
#include <memory>
#include <new>

#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_link.h"

namespace {
// One mask serves two uses: clearing the old abilities in a configuration and picking the same
// bits out of the topology's answer.
constexpr uint8_t kPauseBits = TESK_ACI_PHY_ENA_TX_PAUSE_ABILITY | TESK_ACI_PHY_ENA_RX_PAUSE_ABILITY;
// The mode that takes the pause abilities the topology reports.
constexpr uint32_t kFcFromTopology = 4;
} // namespace

// Replaces the two pause bits of cfg->caps and keeps the others. A failure returns before that
// write, so cfg stays as it was; an unlisted mode clears both bits.
int32_t tesk_cfg_phy_fc_J63(tesk_hw *hw, tesk_aci_set_phy_cfg_data *cfg, uint32_t req_mode)
{
    if (cfg == nullptr) {
        return TESK_ERR_PARAM;
    }
    uint8_t pause = 0;
    switch (req_mode) {
    case TESK_FC_RX_PAUSE:
        pause = TESK_ACI_PHY_ENA_RX_PAUSE_ABILITY;
        break;
    case TESK_FC_TX_PAUSE:
        pause = TESK_ACI_PHY_ENA_TX_PAUSE_ABILITY;
        break;
    case TESK_FC_FULL:
        pause = kPauseBits;
        break;
    case kFcFromTopology: {
        // The answer is held by a unique_ptr, so the early return below frees it as well.
        std::unique_ptr<tesk_aci_get_phy_caps_data> caps(new (std::nothrow) tesk_aci_get_phy_caps_data());
        if (!caps) {
            return TESK_ERR_NO_MEMORY;
        }
        const int32_t status = tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_TOPO_CAP_MEDIA, caps.get());
        if (status != TESK_SUCCESS) {
            return status;
        }
        pause = static_cast<uint8_t>(caps->caps & kPauseBits);
        break;
    }
    default:
        break;
    }
    // With caps 0x0B and receive pause requested, 0x0B & ~0x03 leaves 0x08 and adding 0x02 gives
    // 0x0A: the transmit ability goes and the link bit stays.
    cfg->caps = static_cast<uint8_t>((cfg->caps & ~kPauseBits) | pause);
    return TESK_SUCCESS;
}

int32_t tesk_setup_fc_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_aci_get_phy_caps_data caps = {};
    int32_t status = tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_ACTIVE_CFG, &caps);
    if (status != TESK_SUCCESS) {
        return status;
    }
    tesk_aci_set_phy_cfg_data cfg = {};
    tesk_copy_phy_caps_to_cfg(&caps, &cfg);
    // The request starts as a copy of the active configuration, so only the pause abilities can
    // differ from it at this point.
    status = tesk_cfg_phy_fc_J63(hw, &cfg, hw->mac.fc.requested_mode);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // The comparison must come before the auto-update bit is added; afterwards that bit alone
    // could look like a change and send a needless command.
    if (cfg.caps == caps.caps) {
        return TESK_SUCCESS;
    }
    cfg.caps = static_cast<uint8_t>(cfg.caps | TESK_ACI_PHY_ENA_AUTO_LINK_UPDT);
    return tesk_aci_set_phy_cfg(hw, &cfg);
}
