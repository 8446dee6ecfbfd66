// The internal KR PHY of the embedded MACs, programmed through the KWBX
// sideband of the port: autonegotiation restart, the KR and KX speeds, the
// forced iXFI speeds (with KR training off on J47EM_x), SGMII towards an
// external or firmware-managed PHY, and the KX4 link.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_flow_control.h"
#include "tesk_j47_features.h"
#include "tesk_j47em_ops.h"
#include "tesk_phy.h"

namespace {
uint32_t Port(const tesk_hw *hw) { return hw->bus.lan_id; }

int32_t Read(tesk_hw *hw, uint32_t reg, uint32_t *value)
{
    return tesk_read_kwbx_sb_reg(hw, reg, TESK_KWBX_TARGET_KR, value);
}

int32_t Write(tesk_hw *hw, uint32_t reg, uint32_t value)
{
    return tesk_write_kwbx_sb_reg(hw, reg, TESK_KWBX_TARGET_KR, value);
}

// The forced-speed bits of iXFI (0 for a speed it cannot force).
uint32_t ForcedSpeed(uint32_t speed)
{
    switch (speed) {
    case TESK_LINK_SPEED_1GB_FULL:
        return TESK_KRM_LINK_CTRL_1_FORCE_1G;
    case TESK_LINK_SPEED_10GB_FULL:
        return TESK_KRM_LINK_CTRL_1_FORCE_10G;
    default:
        return 0;
    }
}
} // namespace

int32_t tesk_krm_update(tesk_hw *hw, uint32_t reg, uint32_t target, uint32_t clear, uint32_t set)
{
    uint32_t value = 0;
    const int32_t status = tesk_read_kwbx_sb_reg(hw, reg, target, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_write_kwbx_sb_reg(hw, reg, target, (value & ~clear) | set);
}

int32_t tesk_restart_an_internal_phy_j47em(tesk_hw *hw)
{
    const uint32_t port = Port(hw);
    uint32_t value = 0;
    int32_t status = Read(hw, TESK_KRM_LINK_CTRL_1(port), &value);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto-negotiation did not complete\n", __func__);
        return status;
    }
    status = Write(hw, TESK_KRM_LINK_CTRL_1(port), value | TESK_KRM_LINK_CTRL_1_AN_RESTART);
    if (status != TESK_SUCCESS || hw->mac.type != tesk_mac_J47EM_a) {
        return status;
    }
    status = Read(hw, TESK_KRM_LANE_MODE(port), &value);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto-negotiation did not complete\n", __func__);
        return status;
    }
    return Write(hw, TESK_KRM_LANE_MODE(port), value | TESK_KRM_LANE_MODE_RESTART);
}

int32_t tesk_setup_kr_speed_j47em(tesk_hw *hw, uint32_t speed)
{
    const uint32_t port = Port(hw);
    uint32_t set = TESK_KRM_LINK_CTRL_1_AN_ENABLE;
    if ((speed & TESK_LINK_SPEED_10GB_FULL) != 0) {
        set |= TESK_KRM_LINK_CTRL_1_KR_10G;
    }
    if ((speed & TESK_LINK_SPEED_1GB_FULL) != 0) {
        set |= TESK_KRM_LINK_CTRL_1_KX_1G;
    }
    int32_t status = tesk_krm_update(hw, TESK_KRM_LINK_CTRL_1(port), TESK_KWBX_TARGET_KR,
                                     TESK_KRM_LINK_CTRL_1_KR_10G | TESK_KRM_LINK_CTRL_1_KX_1G, set);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (hw->mac.type == tesk_mac_J47EM_a) {
        status = tesk_krm_update(hw, TESK_KRM_LANE_MODE(port), TESK_KWBX_TARGET_KR, ~TESK_KRM_LANE_MODE_KR_MASK,
                                 TESK_KRM_LANE_MODE_KR);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    return tesk_restart_an_internal_phy_j47em(hw);
}

int32_t tesk_setup_internal_link_kr_j47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if ((hw->phy.autoneg_advertised & TESK_LINK_SPEED_2_5GB_FULL) != 0 || tesk_check_reset_blocked(hw)) {
        return TESK_SUCCESS;
    }
    return tesk_setup_kr_speed_j47em(hw, hw->phy.autoneg_advertised);
}

int32_t tesk_disable_kr_training_j47em_x(tesk_hw *hw)
{
    const uint32_t port = Port(hw);
    int32_t status = tesk_krm_update(hw, TESK_KRM_TX_COEFF_CTRL_1(port), TESK_KWBX_TARGET_KR, 0,
                                     TESK_KRM_TX_COEFF_CTRL_1_OVRRD_EN);
    if (status == TESK_SUCCESS) {
        status = tesk_krm_update(hw, TESK_KRM_RX_TRN_LINKUP_CTRL(port), TESK_KWBX_TARGET_KR, TESK_KRM_TRAINING_BITS, 0);
    }
    if (status == TESK_SUCCESS) {
        status = tesk_krm_update(hw, TESK_KRM_PMD_DFX_BURNIN(port), TESK_KWBX_TARGET_KR, TESK_KRM_TRAINING_BITS, 0);
    }
    if (status == TESK_SUCCESS) {
        status = tesk_krm_update(hw, TESK_KRM_DSP_TXFFE_STATE_4(port), TESK_KWBX_TARGET_KR, 0,
                                 TESK_KRM_DSP_TXFFE_STATE_4_BITS);
    }
    return status;
}

int32_t tesk_setup_ixfi_j47em(tesk_hw *hw, uint32_t *speed)
{
    if (hw->mac.type != tesk_mac_J47EM_x) {
        return TESK_ERR_LINK_SETUP;
    }
    const uint32_t forced = ForcedSpeed(*speed);
    if (forced == 0) {
        return TESK_ERR_LINK_SETUP;
    }
    int32_t status = tesk_krm_update(hw, TESK_KRM_LINK_CTRL_1(Port(hw)), TESK_KWBX_TARGET_KR,
                                     TESK_KRM_LINK_CTRL_1_AN_ENABLE | TESK_KRM_LINK_CTRL_1_FORCE_SPEED_MASK, forced);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_disable_kr_training_j47em_x(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_restart_an_internal_phy_j47em(hw);
}

int32_t tesk_set_ixfi_speed_j47em_a(tesk_hw *hw, uint32_t *speed)
{
    uint32_t mode = 0;
    switch (*speed) {
    case TESK_LINK_SPEED_1GB_FULL:
        mode = TESK_KRM_LANE_MODE_1G;
        break;
    case TESK_LINK_SPEED_10GB_FULL:
        mode = TESK_KRM_LANE_MODE_10G;
        break;
    default:
        return TESK_ERR_LINK_SETUP;
    }
    const int32_t status =
        tesk_krm_update(hw, TESK_KRM_LANE_MODE(Port(hw)), TESK_KWBX_TARGET_KR, TESK_KRM_LANE_MODE_SPEED_MASK, mode);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_restart_an_internal_phy_j47em(hw);
}

int32_t tesk_setup_sgmii_link_j47em_a(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    const uint32_t port = Port(hw);
    int32_t status = tesk_krm_update(hw, TESK_KRM_LINK_CTRL_1(port), TESK_KWBX_TARGET_KR,
                                     ~TESK_KRM_LINK_CTRL_1_SGMII_MASK, TESK_KRM_LINK_CTRL_1_SGMII_SET);
    if (status == TESK_SUCCESS) {
        status = tesk_krm_update(hw, TESK_KRM_AN_CTRL_8(port), TESK_KWBX_TARGET_KR, 0, TESK_KRM_AN_CTRL_8_SGMII_BITS);
    }
    if (status == TESK_SUCCESS) {
        status = tesk_krm_update(hw, TESK_KRM_LANE_MODE(port), TESK_KWBX_TARGET_KR, ~TESK_KRM_LANE_MODE_SGMII_MASK,
                                 TESK_KRM_LANE_MODE_SGMII);
    }
    if (status == TESK_SUCCESS) {
        status = tesk_restart_an_internal_phy_j47em(hw);
    }
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_setup_phy_link_speed(hw, speed, autoneg_wait_to_complete);
}

int32_t tesk_setup_sgmii_fw_link_j47em_a(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    const uint32_t port = Port(hw);
    uint32_t control = 0;
    int32_t status = Read(hw, TESK_KRM_LINK_CTRL_1(port), &control);
    if (status != TESK_SUCCESS) {
        return status;
    }
    control &= ~(TESK_KRM_LINK_CTRL_1_AN_ENABLE | TESK_KRM_LINK_CTRL_1_FORCE_SPEED_MASK);
    control |= TESK_KRM_LINK_CTRL_1_SGMII_EN | TESK_KRM_LINK_CTRL_1_CLAUSE_37_EN;
    status = Write(hw, TESK_KRM_LINK_CTRL_1(port), control);
    if (status == TESK_SUCCESS) {
        status = tesk_krm_update(hw, TESK_KRM_AN_CTRL_8(port), TESK_KWBX_TARGET_KR, TESK_KRM_AN_CTRL_8_SGMII_BITS, 0);
    }
    if (status == TESK_SUCCESS) {
        status = Write(hw, TESK_KRM_LINK_CTRL_1(port), control);
    }
    if (status == TESK_SUCCESS) {
        status = tesk_krm_update(hw, TESK_KRM_LANE_MODE(port), TESK_KWBX_TARGET_KR, ~TESK_KRM_LANE_MODE_SGMII_MASK,
                                 TESK_KRM_LANE_MODE_SGMII_FW);
    }
    if (status != TESK_SUCCESS) {
        return status;
    }
    (void)tesk_restart_an_internal_phy_j47em(hw);
    return tesk_setup_phy_link_speed(hw, speed, autoneg_wait_to_complete);
}

int32_t tesk_setup_kx4_link_j47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    uint32_t value = 0;
    int32_t status = tesk_read_kwbx_sb_reg(hw, TESK_KX4_LINK_CNTL_1, TESK_KWBX_TARGET_KX4, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint32_t advertised = hw->phy.autoneg_advertised;
    constexpr uint32_t kKx4Speeds =
        TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_2_5GB_FULL | TESK_LINK_SPEED_1GB_FULL;
    if ((advertised & kKx4Speeds) == TESK_LINK_SPEED_2_5GB_FULL) {
        value = (value & ~TESK_KX4_LINK_CNTL_1_AN_ENABLE) | TESK_KX4_LINK_CNTL_1_2_5G_SET;
    } else {
        value &= ~(TESK_KX4_LINK_CNTL_1_2_5G | TESK_KX4_LINK_CNTL_1_10G | TESK_KX4_LINK_CNTL_1_1G);
        value |= TESK_KX4_LINK_CNTL_1_AN_ENABLE;
        if ((advertised & TESK_LINK_SPEED_10GB_FULL) != 0) {
            value |= TESK_KX4_LINK_CNTL_1_10G;
        }
        if ((advertised & TESK_LINK_SPEED_1GB_FULL) != 0) {
            value |= TESK_KX4_LINK_CNTL_1_1G;
        }
        value |= TESK_KX4_LINK_CNTL_1_AN_RESTART;
    }
    status = tesk_write_kwbx_sb_reg(hw, TESK_KX4_LINK_CNTL_1, TESK_KWBX_TARGET_KX4, value);
    return status;
}

int32_t tesk_setup_kx4_pcs_j47em(tesk_hw *hw)
{
    const uint32_t port = Port(hw);
    int32_t status = tesk_krm_update(hw, TESK_KRM_LINK_CTRL_1(port), TESK_KWBX_TARGET_KR,
                                     TESK_KRM_LINK_CTRL_1_AN_ENABLE | TESK_KRM_LINK_CTRL_1_FORCE_SPEED_MASK,
                                     TESK_KRM_LINK_CTRL_1_FORCE_10G);
    if (status == TESK_SUCCESS) {
        status = tesk_krm_update(hw, TESK_KRM_PCS_KX4_CTRL(port), TESK_KWBX_TARGET_KR, 0, TESK_KRM_PCS_KX4_CTRL_BITS);
    }
    if (status == TESK_SUCCESS) {
        status = tesk_krm_update(hw, TESK_KRM_PMA_KX4_CTRL(port), TESK_KWBX_TARGET_KR, 0, TESK_KRM_PMA_KX4_CTRL_BITS);
    }
    if (status == TESK_SUCCESS) {
        status = tesk_krm_update(hw, TESK_KRM_TX_COEFF_CTRL_1(port), TESK_KWBX_TARGET_KR, 0,
                                 TESK_KRM_TX_COEFF_CTRL_1_CMINUS1_OVRRD);
    }
    return status;
}
