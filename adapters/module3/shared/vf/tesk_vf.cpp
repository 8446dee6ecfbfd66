// A virtual function's operation table, its reset through the PF, stopping
// its queues and its link check.
#include "tesk_vf.h"

#include <cstring>

#include "kepdebugcategories.h"
#include "tesk_J46.h"
#include "tesk_common.h"
#include "tesk_mbx.h"

namespace {
constexpr uint32_t kResetSettleMs = 50;
constexpr uint32_t kResetPollUs = 5;
constexpr uint32_t kResetReplyWaitMs = 10;
constexpr uint32_t kStopSettleMs = 2;
constexpr uint32_t kInterruptMaskAll = 7;
constexpr uint32_t kJ23LinkRereads = 5;
constexpr uint32_t kJ23LinkRereadUs = 100;
constexpr uint32_t kSpeed10 = 0;
constexpr uint32_t kSpeed100 = 1;
constexpr uint32_t kSpeed1G = 2;

void WriteVfQueueDefaults(tesk_hw *hw, uint32_t q)
{
    tesk_write_reg(hw, TESK_VFRDH(q), 0);
    tesk_write_reg(hw, TESK_VFRDT(q), 0);
    tesk_write_reg(hw, TESK_VFRXDCTL(q), 0);
    tesk_write_reg(hw, TESK_VFSRRCTL(q), TESK_VF_SRRCTL_RESET);
    tesk_write_reg(hw, TESK_VFTDH(q), 0);
    tesk_write_reg(hw, TESK_VFTDT(q), 0);
    tesk_write_reg(hw, TESK_VFTXDCTL(q), 0);
    tesk_write_reg(hw, TESK_VFTDWBAH(q), 0);
    tesk_write_reg(hw, TESK_VFTDWBAL(q), 0);
    tesk_write_reg(hw, TESK_VFDCA_RXCTRL(q), TESK_VF_DCA_RXCTRL_RESET);
    tesk_write_reg(hw, TESK_VFDCA_TXCTRL(q), TESK_VF_DCA_TXCTRL_RESET);
}

// The speed of the VF link register's bits 29-28 and 27 on the MAC type.
uint32_t LinkSpeed(tesk_mac_type type, uint32_t links)
{
    const bool alternate = (links & TESK_VFLINKS_ALTERNATE) != 0;
    const bool j47_on = type >= tesk_mac_J47_vf;
    switch ((links & TESK_VFLINKS_SPEED_MASK) >> TESK_VFLINKS_SPEED_SHIFT) {
    case kSpeed10:
        return j47_on ? TESK_LINK_SPEED_10_FULL : TESK_LINK_SPEED_UNKNOWN;
    case kSpeed100:
        return alternate && (type == tesk_mac_J47_vf || type == tesk_mac_J63_vf) ? TESK_LINK_SPEED_5GB_FULL
                                                                                : TESK_LINK_SPEED_100_FULL;
    case kSpeed1G:
        return TESK_LINK_SPEED_1GB_FULL;
    default:
        return alternate && j47_on ? TESK_LINK_SPEED_2_5GB_FULL : TESK_LINK_SPEED_10GB_FULL;
    }
}
} // namespace

int32_t tesk_init_ops_vf(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_mac_operations &mac = hw->mac.ops;
    mac.init_hw = tesk_vf_init_hw;
    mac.reset_hw = tesk_reset_hw_vf;
    mac.start_hw = tesk_vf_start;
    mac.clear_hw_cntrs = nullptr;
    mac.get_media_type = nullptr;
    mac.get_mac_addr = tesk_vf_get_perm_addr;
    mac.stop_adapter = tesk_vf_stop_adapter;
    mac.get_bus_info = nullptr;
    mac.setup_link = tesk_vf_setup_link;
    mac.check_link = tesk_vf_check_link;
    mac.get_link_capabilities = nullptr;
    mac.set_rar = tesk_vf_set_rar;
    mac.set_unicast_address = tesk_vf_set_uc_addr;
    mac.init_rx_addrs = nullptr;
    mac.update_mc_addr_list = tesk_update_mc_addr_list_vf;
    mac.enable_mc = nullptr;
    mac.disable_mc = nullptr;
    mac.clear_vfta = nullptr;
    mac.set_vfta = tesk_vf_set_vlan;
    hw->mac.fpga_platform = true;
    hw->mac.max_tx_queues = 1;
    hw->mac.max_rx_queues = 1;
    for (tesk_mbx_info &mbx : hw->mbx) {
        mbx.ops.init_params = tesk_setup_mbx_vf_legacy;
    }
    return TESK_SUCCESS;
}

int32_t tesk_vf_init_hw(tesk_hw *hw)
{
    const int32_t status = tesk_start_hw(hw);
    (void)tesk_get_mac_addr(hw, hw->mac.addr);
    return status;
}

int32_t tesk_vf_start(tesk_hw *hw)
{
    hw->adapter_stopped = false;
    return TESK_SUCCESS;
}

int32_t tesk_vf_get_perm_addr(tesk_hw *hw, uint8_t *mac_addr)
{
    std::memcpy(mac_addr, hw->mac.perm_addr, TESK_ETH_LENGTH_OF_ADDRESS);
    return TESK_SUCCESS;
}

int32_t tesk_reset_hw_vf(tesk_hw *hw)
{
    (void)tesk_stop_adapter(hw);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a function level reset to MAC\n", __func__);
    if (!hw->mac.fpga_platform) {
        tesk_write_reg(hw, tesk_translate_vf_register(TESK_VFCTRL, 0), TESK_VFCTRL_RST);
        tesk_write_flush(hw);
    }
    KepDelayMilliseconds(kResetSettleMs);
    uint32_t polls = 0;
    while (tesk_check_for_rst(hw, 0) == TESK_SUCCESS) {
        if (polls++ == TESK_VF_INIT_TIMEOUT) {
            return TESK_ERR_RESET_FAILED;
        }
        KepDelayMicroseconds(kResetPollUs);
    }
    tesk_write_reg(hw, TESK_VFPSRTYPE, 0);
    for (uint32_t q = 0; q < TESK_VF_RESET_QUEUES; q++) {
        WriteVfQueueDefaults(hw, q);
    }
    tesk_write_flush(hw);

    hw->mbx[0].timeout = TESK_MBX_POLL_COUNT;
    uint32_t msg[TESK_VF_PERMADDR_MSG_LEN] = {TESK_VF_RESET};
    int32_t status = tesk_write_mbx(hw, msg, 1, 0);
    KepDelayMilliseconds(kResetReplyWaitMs);
    if (status == TESK_SUCCESS) {
        status = tesk_poll_mbx(hw, msg, TESK_VF_PERMADDR_MSG_LEN, 0);
    }
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (msg[0] != (TESK_VF_RESET | TESK_VT_MSGTYPE_ACK) && msg[0] != (TESK_VF_RESET | TESK_VT_MSGTYPE_NACK)) {
        return TESK_ERR_VF_RESET_ANSWER;
    }
    if (msg[0] == (TESK_VF_RESET | TESK_VT_MSGTYPE_ACK)) {
        std::memcpy(hw->mac.perm_addr, &msg[1], TESK_ETH_LENGTH_OF_ADDRESS);
    }
    hw->mac.mc_filter_type = msg[TESK_VF_MC_TYPE_WORD];
    return TESK_SUCCESS;
}

int32_t tesk_vf_stop_adapter(tesk_hw *hw)
{
    hw->adapter_stopped = true;
    tesk_write_reg(hw, tesk_translate_vf_register(TESK_VFEIMC, 0), kInterruptMaskAll);
    (void)tesk_read_reg(hw, tesk_translate_vf_register(TESK_VFEICR, 0));
    for (uint32_t i = 0; i < hw->mac.max_tx_queues; i++) {
        tesk_write_reg(hw, tesk_translate_vf_register(TESK_VFTXDCTL(i), 0), TESK_VF_TX_SOFT_FLUSH);
    }
    for (uint32_t i = 0; i < hw->mac.max_rx_queues; i++) {
        const uint32_t reg = tesk_translate_vf_register(TESK_VFRXDCTL(i), 0);
        tesk_write_reg(hw, reg, tesk_read_reg(hw, reg) & ~TESK_VF_QUEUE_ENABLE);
    }
    tesk_write_reg(hw, TESK_VFPSRTYPE, 0);
    tesk_write_flush(hw);
    KepDelayMilliseconds(kStopSettleMs);
    return TESK_SUCCESS;
}

int32_t tesk_vf_setup_link(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    (void)hw;
    (void)speed;
    (void)autoneg_wait_to_complete;
    return TESK_SUCCESS;
}

int32_t tesk_vf_check_link(tesk_hw *hw, uint32_t *speed, bool *link_up, bool autoneg_wait_to_complete)
{
    (void)autoneg_wait_to_complete;
    tesk_mbx_info *mbx = &hw->mbx[0];
    if (tesk_check_for_rst(hw, 0) == TESK_SUCCESS || mbx->timeout == 0) {
        hw->mac.get_link_status = true;
    } else if (!hw->mac.get_link_status) {
        *link_up = true;
        return TESK_SUCCESS;
    }
    uint32_t links = tesk_read_reg(hw, TESK_VFLINKS);
    if ((links & TESK_VFLINKS_UP) == 0) {
        *link_up = !hw->mac.get_link_status;
        return TESK_SUCCESS;
    }
    if (hw->mac.type == tesk_mac_J23_vf) {
        for (uint32_t i = 0; i < kJ23LinkRereads; i++) {
            KepDelayMicroseconds(kJ23LinkRereadUs);
            links = tesk_read_reg(hw, TESK_VFLINKS);
            if ((links & TESK_VFLINKS_UP) == 0) {
                *link_up = !hw->mac.get_link_status;
                return TESK_SUCCESS;
            }
        }
    }
    *speed = LinkSpeed(hw->mac.type, links);
    uint32_t word = 0;
    if (tesk_read_mbx(hw, &word, 1, 0) != TESK_SUCCESS) {
        *link_up = !hw->mac.get_link_status;
        return TESK_SUCCESS;
    }
    if ((word & TESK_VT_MSGTYPE_CTS) == 0) {
        *link_up = !hw->mac.get_link_status;
        return (word & TESK_VT_MSGTYPE_NACK) != 0 ? TESK_ERR_MBX : TESK_SUCCESS;
    }
    if (mbx->timeout == 0) {
        *link_up = !hw->mac.get_link_status;
        return TESK_ERR_MBX_TIMEOUT;
    }
    hw->mac.get_link_status = false;
    *link_up = true;
    return TESK_SUCCESS;
}

uint32_t tesk_media_type_copper_J46(tesk_hw *hw)
{
    (void)hw;
    return TESK_MEDIA_TYPE_COPPER;
}
