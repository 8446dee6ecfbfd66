// Receive disable with the firmware's help, as J47 and J63 do it: the
// firmware is asked to stop reception (J47: host-interface command 0xDE),
// and reception is stopped directly when it does not.
#include "tesk_common.h"
#include "tesk_host_if.h"
#include "tesk_j47_features.h"
#include "tesk_j63_fw.h"

namespace {
constexpr uint32_t kDisableRxLength = 8u;
constexpr uint8_t kDisableRxBufLen = 1u;

int32_t AskHostInterface(tesk_hw *hw)
{
    uint32_t buffer[kDisableRxLength / 4] = {};
    tesk_hi_set_byte(buffer, TESK_HI_HDR_CMD, TESK_HI_CMD_DISABLE_RXEN);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_BUF_LEN, kDisableRxBufLen);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_CHECKSUM, TESK_HI_CHECKSUM_NONE);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_SIZE, hw->bus.lan_id);
    return tesk_host_interface_command(hw, buffer, kDisableRxLength, TESK_HI_COMMAND_TIMEOUT_MS, true);
}
} // namespace

void tesk_disable_rx_through_firmware(tesk_hw *hw, int32_t (*ask_firmware)(tesk_hw *hw))
{
    const uint32_t rxctrl = tesk_read_reg(hw, TESK_RXCTRL);
    if ((rxctrl & TESK_RXCTRL_RXEN) == 0) {
        return;
    }
    const uint32_t pause = tesk_read_reg(hw, TESK_J63_PFLAN_RX_PAUSE);
    hw->rx_pause_was_set = (pause & TESK_J63_PFLAN_RX_PAUSE_BIT) != 0;
    if (hw->rx_pause_was_set) {
        tesk_write_reg(hw, TESK_J63_PFLAN_RX_PAUSE, pause & ~TESK_J63_PFLAN_RX_PAUSE_BIT);
    }
    if (ask_firmware(hw) != TESK_SUCCESS) {
        // The firmware did not stop reception: stop it directly.
        const uint32_t now = tesk_read_reg(hw, TESK_RXCTRL);
        if ((now & TESK_RXCTRL_RXEN) != 0) {
            tesk_write_reg(hw, TESK_RXCTRL, now & ~TESK_RXCTRL_RXEN);
        }
    }
}

void tesk_disable_rx_j47(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_disable_rx_through_firmware(hw, AskHostInterface);
}
