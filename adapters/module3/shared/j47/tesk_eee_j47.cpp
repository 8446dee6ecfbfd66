// Energy-efficient Ethernet of the J47 generation: the copper PHY's EEE
// advertisement or the KR PHY's EEE abilities, and the MAC's low-power idle.
#include "tesk_common.h"
#include "tesk_flow_control.h"
#include "tesk_j47_features.h"

namespace {
constexpr uint16_t kEeeEnableKrDevices[] = {0x15A7, 0x15C2, 0x15C3};
constexpr uint16_t kEeeDisableKrDevices[] = {0x15A7, 0x15AB, 0x15C2, 0x15C3};
constexpr uint16_t kPhyEeeBits = TESK_PHY_EEE_10G | TESK_PHY_EEE_1G;

int32_t ChangePhyEee(tesk_hw *hw, bool on)
{
    uint16_t value = 0;
    int32_t status = tesk_read_phy_reg(hw, TESK_PHY_EEE_ADVT, TESK_MDIO_MMD_AN, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    value = on ? static_cast<uint16_t>(value | kPhyEeeBits) : static_cast<uint16_t>(value & ~kPhyEeeBits);
    return tesk_write_phy_reg(hw, TESK_PHY_EEE_ADVT, TESK_MDIO_MMD_AN, value);
}

int32_t ChangeKrEee(tesk_hw *hw, bool on)
{
    const uint32_t reg = TESK_KWBX_LINK_CNTL_1(hw->bus.lan_id);
    uint32_t value = 0;
    int32_t status = tesk_read_kwbx_sb_reg(hw, reg, TESK_KWBX_TARGET_KR, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (on) {
        value = (value & ~TESK_KWBX_LINK_CNTL_1_EEE_DISABLE) | TESK_KWBX_LINK_CNTL_1_EEE_ABILITIES;
    } else {
        value = (value | TESK_KWBX_LINK_CNTL_1_EEE_DISABLE) & ~TESK_KWBX_LINK_CNTL_1_EEE_ABILITIES;
    }
    return tesk_write_kwbx_sb_reg(hw, reg, TESK_KWBX_TARGET_KR, value);
}
} // namespace

int32_t tesk_enable_eee_j47(tesk_hw *hw)
{
    if (hw->mac.type == tesk_mac_J47) {
        return ChangePhyEee(hw, true);
    }
    if (tesk_device_listed(kEeeEnableKrDevices, hw->device_id)) {
        return ChangeKrEee(hw, true);
    }
    return TESK_SUCCESS;
}

int32_t tesk_disable_eee_j47(tesk_hw *hw)
{
    if (hw->mac.type == tesk_mac_J47 || hw->mac.type == tesk_mac_J63) {
        return ChangePhyEee(hw, false);
    }
    if (tesk_device_listed(kEeeDisableKrDevices, hw->device_id)) {
        return ChangeKrEee(hw, false);
    }
    return TESK_SUCCESS;
}

int32_t tesk_setup_eee_J47(tesk_hw *hw, bool enable_eee)
{
    TESK_DEBUG_ENTER();
    const int32_t status = enable_eee ? tesk_enable_eee_j47(hw) : tesk_disable_eee_j47(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint32_t lpi = TESK_EEE_TX_LPI_EN | TESK_EEE_RX_LPI_EN;
    const uint32_t eeer = tesk_read_reg(hw, TESK_EEE_CTRL);
    tesk_write_reg(hw, TESK_EEE_CTRL, enable_eee ? eeer | lpi : eeer & ~lpi);
    return TESK_SUCCESS;
}
