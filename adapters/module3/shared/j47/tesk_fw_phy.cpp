// The firmware-managed PHY of the J47EM_a copper devices: link requests
// and PHY information through the management firmware's PHY-activity
// command of the host interface.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_host_if.h"
#include "tesk_j47_features.h"

namespace {
constexpr uint32_t kSpeedPairs[][2] = {
    {0x1u, TESK_LINK_SPEED_10_FULL},    {0x2u, TESK_LINK_SPEED_100_FULL},   {0x4u, TESK_LINK_SPEED_1GB_FULL},
    {0x8u, TESK_LINK_SPEED_2_5GB_FULL}, {0x10u, TESK_LINK_SPEED_5GB_FULL}, {0x20u, TESK_LINK_SPEED_10GB_FULL},
};
constexpr uint32_t kPhyIdBlank = 0xFFFFFFF0u;

void PutBe32(uint32_t *buffer, uint32_t offset, uint32_t value)
{
    for (uint32_t i = 0; i < 4; i++) {
        tesk_hi_set_byte(buffer, offset + i, static_cast<uint8_t>(value >> (24 - 8 * i)));
    }
}

uint32_t GetBe32(const uint32_t *buffer, uint32_t offset)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < 4; i++) {
        value = value << 8 | tesk_hi_get_byte(buffer, offset + i);
    }
    return value;
}

bool ResetBlocked(tesk_hw *hw)
{
    // Resets are disabled for this PHY, or the firmware keeps the link up
    // for manageability.
    return hw->phy.reset_disable;
}

uint32_t PauseBits(uint32_t mode)
{
    switch (mode) {
    case TESK_FC_RX_PAUSE:
        return TESK_FW_PHY_ACT_SETUP_LINK_PAUSE_RX;
    case TESK_FC_TX_PAUSE:
        return TESK_FW_PHY_ACT_SETUP_LINK_PAUSE_TX;
    case TESK_FC_FULL:
        return TESK_FW_PHY_ACT_SETUP_LINK_PAUSE_RX | TESK_FW_PHY_ACT_SETUP_LINK_PAUSE_TX;
    default:
        return 0;
    }
}
} // namespace

uint32_t tesk_fw_speeds_to_link(uint32_t fw_speeds)
{
    uint32_t speeds = 0;
    for (const auto &pair : kSpeedPairs) {
        if ((fw_speeds & pair[0]) != 0) {
            speeds |= pair[1];
        }
    }
    return speeds;
}

uint32_t tesk_link_speeds_to_fw(uint32_t link_speeds)
{
    uint32_t bits = 0;
    for (const auto &pair : kSpeedPairs) {
        if ((link_speeds & pair[1]) != 0) {
            bits |= pair[0];
        }
    }
    return bits;
}

int32_t tesk_fw_phy_activity(tesk_hw *hw, uint16_t activity, uint32_t (*data)[TESK_FW_PHY_ACT_DATA_COUNT])
{
    for (uint32_t attempt = 0; attempt < TESK_FW_PHY_ACT_RETRIES; attempt++) {
        uint32_t buffer[TESK_HI_PHY_ACTIVITY_LEN / 4] = {};
        tesk_hi_set_byte(buffer, TESK_HI_HDR_CMD, TESK_HI_CMD_PHY_ACTIVITY);
        tesk_hi_set_byte(buffer, TESK_HI_HDR_BUF_LEN, TESK_HI_PHY_ACTIVITY_BUF_LEN);
        tesk_hi_set_byte(buffer, TESK_HI_HDR_CHECKSUM, TESK_HI_CHECKSUM_NONE);
        tesk_hi_set_byte(buffer, TESK_HI_HDR_SIZE, hw->bus.lan_id);
        tesk_hi_set_byte(buffer, TESK_HI_PHY_ACTIVITY_ID, static_cast<uint8_t>(activity & 0xFFu));
        tesk_hi_set_byte(buffer, TESK_HI_PHY_ACTIVITY_ID + 1, static_cast<uint8_t>(activity >> 8));
        for (uint32_t i = 0; i < TESK_FW_PHY_ACT_DATA_COUNT; i++) {
            PutBe32(buffer, TESK_HI_PHY_ACTIVITY_DATA + 4 * i, (*data)[i]);
        }
        const int32_t status =
            tesk_host_interface_command(hw, buffer, TESK_HI_PHY_ACTIVITY_LEN, TESK_HI_COMMAND_TIMEOUT_MS, true);
        if (status != TESK_SUCCESS) {
            return status;
        }
        if (tesk_hi_get_byte(buffer, TESK_HI_HDR_STATUS) == TESK_HI_STATUS_SUCCESS) {
            for (uint32_t i = 0; i < TESK_FW_PHY_ACT_DATA_COUNT; i++) {
                (*data)[i] = GetBe32(buffer, TESK_HI_PHY_ACTIVITY_REPLY_DATA + 4 * i);
            }
            return TESK_SUCCESS;
        }
        KepDelayMicroseconds(TESK_FW_PHY_ACT_RETRY_US);
    }
    return TESK_ERR_HOST_INTERFACE_COMMAND;
}

int32_t tesk_identify_phy_fw_j47em_a(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    hw->phy.type = TESK_PHY_TYPE_FW;
    hw->phy.phy_semaphore_mask = hw->bus.lan_id == 0 ? TESK_GSSR_PHY0_SM : TESK_GSSR_PHY1_SM;
    uint32_t info[TESK_FW_PHY_ACT_DATA_COUNT] = {};
    const int32_t status = tesk_fw_phy_activity(hw, TESK_FW_PHY_ACT_GET_PHY_INFO, &info);
    if (status != TESK_SUCCESS) {
        return status;
    }
    hw->phy.speeds_supported = tesk_fw_speeds_to_link(info[0] & TESK_FW_PHY_INFO_SPEED_MASK);
    if (hw->phy.autoneg_advertised == 0) {
        hw->phy.autoneg_advertised = hw->phy.speeds_supported;
    }
    hw->phy.id = (info[0] & TESK_FW_PHY_ID_MASK) | (info[1] & TESK_FW_PHY_ID_LOW_MASK);
    hw->phy.revision = info[1] & TESK_FW_PHY_REV_MASK;
    if (hw->phy.id == 0 || hw->phy.id == kPhyIdBlank) {
        return TESK_ERR_PHY_ADDR_INVALID;
    }
    return TESK_SUCCESS;
}

int32_t tesk_setup_fw_link(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (ResetBlocked(hw)) {
        return TESK_SUCCESS;
    }
    const tesk_fc_info &fc = hw->mac.fc;
    if (fc.strict_ieee && fc.requested_mode == TESK_FC_RX_PAUSE) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: tesk_fc_rx_pause not valid in strict IEEE mode\n\n", __func__);
        return TESK_ERR_INVALID_LINK_SETTINGS;
    }
    uint32_t setup[TESK_FW_PHY_ACT_DATA_COUNT] = {};
    setup[0] = PauseBits(fc.requested_mode) | tesk_link_speeds_to_fw(hw->phy.autoneg_advertised) |
               (hw->phy.eee_speeds_advertised != 0 ? TESK_FW_PHY_ACT_SETUP_LINK_AN_EEE
                                                   : TESK_FW_PHY_ACT_SETUP_LINK_AN);
    const int32_t status = tesk_fw_phy_activity(hw, TESK_FW_PHY_ACT_SETUP_LINK, &setup);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return setup[0] == TESK_FW_PHY_ACT_SETUP_LINK_REFUSED ? TESK_ERR_OVERTEMP : TESK_SUCCESS;
}

int32_t tesk_setup_fc_fw_j47em_a(tesk_hw *hw)
{
    if (hw->mac.fc.requested_mode == TESK_FC_DEFAULT) {
        hw->mac.fc.requested_mode = TESK_FC_FULL;
    }
    return tesk_setup_fw_link(hw);
}

int32_t tesk_reset_phy_fw_j47em_a(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (ResetBlocked(hw)) {
        return TESK_SUCCESS;
    }
    uint32_t none[TESK_FW_PHY_ACT_DATA_COUNT] = {};
    int32_t status = tesk_fw_phy_activity(hw, TESK_FW_PHY_ACT_PHY_SW_RESET, &none);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint32_t init[TESK_FW_PHY_ACT_DATA_COUNT] = {};
    status = tesk_fw_phy_activity(hw, TESK_FW_PHY_ACT_INIT_PHY, &init);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_setup_fw_link(hw);
}

void tesk_shutdown_fw_phy_j47em_a(tesk_hw *hw)
{
    uint32_t down[TESK_FW_PHY_ACT_DATA_COUNT] = {1u, 0, 0, 0};
    (void)tesk_fw_phy_activity(hw, TESK_FW_PHY_ACT_FORCE_LINK_DOWN, &down);
}

int32_t tesk_check_overtemp_fw_j47em_a(tesk_hw *hw)
{
    uint32_t info[TESK_FW_PHY_ACT_DATA_COUNT] = {};
    const int32_t status = tesk_fw_phy_activity(hw, TESK_FW_PHY_ACT_GET_LINK_INFO, &info);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if ((info[0] & TESK_FW_PHY_ACT_LINK_INFO_OVERTEMP) != 0) {
        tesk_shutdown_fw_phy_j47em_a(hw);
        return TESK_ERR_OVERTEMP;
    }
    return TESK_SUCCESS;
}

int32_t tesk_setup_eee_fw_j47em_a(tesk_hw *hw, bool enable_eee)
{
    if ((hw->phy.eee_speeds_advertised != 0) == enable_eee) {
        return TESK_SUCCESS;
    }
    hw->phy.eee_speeds_advertised = enable_eee ? hw->phy.eee_speeds_supported : 0;
    return tesk_setup_phy_link(hw);
}
