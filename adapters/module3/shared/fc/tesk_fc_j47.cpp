// Flow control of the J47 embedded MACs: the KR port's advertisement behind
// the KWBX sideband, and the resolution on backplane ports (KWBX), on ports
// whose PHY the firmware manages (its link information) and on fiber
// ports, which do not negotiate.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_flow_control.h"
#include "tesk_j47_features.h"
#include "tesk_j47em_ops.h"

namespace {
constexpr uint16_t kNoFcAutonegDevice = 0x15B0;
constexpr uint16_t kKwbxFcDevices[] = {0x15AB, 0x15C2, 0x15C3};

int32_t NotCompleted(int32_t status, const char *func)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto-Negotiation did not complete\n", func);
    return status != TESK_SUCCESS ? status : TESK_ERR_FC_NOT_NEGOTIATED;
}

int32_t BackplaneResolution(tesk_hw *hw, const char *func)
{
    const uint32_t port = hw->bus.lan_id;
    uint32_t link = 0;
    int32_t status = tesk_read_kwbx_sb_reg(hw, TESK_KWBX_LINK_S1(port), TESK_KWBX_TARGET_KR, &link);
    if (status != TESK_SUCCESS || (link & TESK_KWBX_LINK_S1_AN_COMPLETE) == 0) {
        return NotCompleted(status, func);
    }
    uint32_t local = 0;
    status = tesk_read_kwbx_sb_reg(hw, TESK_KWBX_AN_CNTL_1(port), TESK_KWBX_TARGET_KR, &local);
    if (status != TESK_SUCCESS) {
        return NotCompleted(status, func);
    }
    uint32_t partner = 0;
    status = tesk_read_kwbx_sb_reg(hw, TESK_KWBX_LP_BASE_PAGE_HIGH(port), TESK_KWBX_TARGET_KR, &partner);
    if (status != TESK_SUCCESS) {
        return NotCompleted(status, func);
    }
    return tesk_negotiate_fc(hw, local, partner, TESK_KWBX_AN_CNTL_1_SYM_PAUSE, TESK_KWBX_AN_CNTL_1_ASM_PAUSE,
                             TESK_KWBX_LP_SYM_PAUSE, TESK_KWBX_LP_ASM_PAUSE);
}

int32_t FirmwareResolution(tesk_hw *hw, const char *func)
{
    uint32_t info[TESK_FW_PHY_ACT_DATA_COUNT] = {};
    const int32_t status = tesk_fw_phy_activity(hw, TESK_FW_PHY_ACT_GET_LINK_INFO, &info);
    if (status != TESK_SUCCESS || (info[0] & TESK_FW_PHY_INFO_AN_COMPLETE) == 0) {
        return NotCompleted(status, func);
    }
    return tesk_negotiate_fc(hw, info[0], info[0], TESK_FW_PHY_INFO_LOCAL_SYM, TESK_FW_PHY_INFO_LOCAL_ASM,
                             TESK_FW_PHY_INFO_LP_SYM, TESK_FW_PHY_INFO_LP_ASM);
}
// The resolution runs when the link is ready for it; anything else falls
// back to the requested mode.
void Autonegotiate(tesk_hw *hw, int32_t (*resolve)(tesk_hw *hw, const char *func), const char *func)
{
    uint32_t speed = 0;
    const int32_t status = tesk_fc_link_ready(hw, &speed, func) ? resolve(hw, func) : TESK_ERR_FC_NOT_NEGOTIATED;
    tesk_fc_resolved(hw, status);
}
} // namespace

int32_t tesk_setup_fc_J47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_fc_info &fc = hw->mac.fc;
    const int32_t checked = tesk_fc_check_requested(hw, __func__);
    if (checked != TESK_SUCCESS) {
        return checked;
    }
    if (fc.requested_mode > TESK_FC_FULL) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow control param set incorrectly\n\n", __func__);
        return TESK_ERR_CONFIG;
    }
    const bool sym = fc.requested_mode == TESK_FC_RX_PAUSE || fc.requested_mode == TESK_FC_FULL;
    const bool asym = fc.requested_mode != TESK_FC_NONE;
    if (hw->device_id == kNoFcAutonegDevice) {
        fc.fc_autoneg_disabled = true;
        return TESK_SUCCESS;
    }
    if (!tesk_device_listed(kKwbxFcDevices, hw->device_id)) {
        return TESK_SUCCESS;
    }
    const uint32_t reg = TESK_KWBX_AN_CNTL_1(hw->bus.lan_id);
    uint32_t value = 0;
    int32_t status = tesk_read_kwbx_sb_reg(hw, reg, TESK_KWBX_TARGET_KR, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    value &= ~(TESK_KWBX_AN_CNTL_1_SYM_PAUSE | TESK_KWBX_AN_CNTL_1_ASM_PAUSE);
    if (sym) {
        value |= TESK_KWBX_AN_CNTL_1_SYM_PAUSE;
    }
    if (asym) {
        value |= TESK_KWBX_AN_CNTL_1_ASM_PAUSE;
    }
    status = tesk_write_kwbx_sb_reg(hw, reg, TESK_KWBX_TARGET_KR, value);
    fc.fc_autoneg_disabled = true;
    return status;
}

int32_t tesk_setup_fc_backplane_j47em_a(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_fc_info &fc = hw->mac.fc;
    const int32_t checked = tesk_fc_check_requested(hw, __func__);
    if (checked != TESK_SUCCESS) {
        return checked;
    }
    const uint32_t reg = TESK_KWBX_AN_CNTL_1(hw->bus.lan_id);
    uint32_t value = 0;
    int32_t status = tesk_read_kwbx_sb_reg(hw, reg, TESK_KWBX_TARGET_KR, &value);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto-Negotiation did not complete\n", __func__);
        return status;
    }
    constexpr uint32_t kBoth = TESK_KWBX_AN_CNTL_1_SYM_PAUSE | TESK_KWBX_AN_CNTL_1_ASM_PAUSE;
    switch (fc.requested_mode) {
    case TESK_FC_NONE:
        value &= ~kBoth;
        break;
    case TESK_FC_RX_PAUSE:
    case TESK_FC_FULL:
        value |= kBoth;
        break;
    case TESK_FC_TX_PAUSE:
        value = (value & ~TESK_KWBX_AN_CNTL_1_SYM_PAUSE) | TESK_KWBX_AN_CNTL_1_ASM_PAUSE;
        break;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow control param set incorrectly\n\n", __func__);
        return TESK_ERR_CONFIG;
    }
    status = tesk_write_kwbx_sb_reg(hw, reg, TESK_KWBX_TARGET_KR, value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_restart_an_internal_phy_j47em(hw);
}

void tesk_fc_autoneg_backplane_j47em_a(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    Autonegotiate(hw, BackplaneResolution, __func__);
}

void tesk_fc_autoneg_sgmii_j47em_a(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    Autonegotiate(hw, FirmwareResolution, __func__);
}

void tesk_fc_autoneg_fixed_j47em_a(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_fc_resolved(hw, TESK_ERR_FC_NOT_NEGOTIATED);
}
