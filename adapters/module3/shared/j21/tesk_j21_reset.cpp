// The J21 MAC reset (and the repeated reset of revision-0 parts), the start
// with relaxed ordering off and the PCIe completion timeout set, relaxed
// ordering on request, and the packet-buffer split.
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "tesk_J21.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"

namespace {

constexpr uint16_t kPcieTimeoutFix = 0x0005u; // bits 0 and 2 of device control 2
// The analog lane registers whose high nibbles the MAC loopback sets.
constexpr uint32_t kAnalogLaneRegisters[] = {11, 12, 13};

// One MAC reset; false when the reset bit did not clear.
bool ResetOnce(tesk_hw *hw)
{
    tesk_write_reg(hw, TESK_CTRL, tesk_read_reg(hw, TESK_CTRL) | TESK_J21_CTRL_RESET);
    // Pushes the posted write out to the device, so the polling delays start after the reset was
    // really requested.
    tesk_write_flush(hw);
    for (uint32_t poll = 0; poll < TESK_J21_RESET_POLLS; poll++) {
        // The delay comes before each read, giving the bit between 1 and about 10 microseconds to
        // clear.
        KepDelayMicroseconds(TESK_J21_RESET_POLL_US);
        if ((tesk_read_reg(hw, TESK_CTRL) & TESK_J21_CTRL_RESET) == 0) {
            return true;
        }
    }
    return false;
}

// Passes the caller's status through when the reset works and replaces it when it does not. An
// earlier failure therefore survives a later good reset.
int32_t Reset(tesk_hw *hw, int32_t status)
{
    if (!ResetOnce(hw)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Reset polling failed to complete.\n", "tesk_reset_hw_J21");
        return TESK_ERR_RESET_FAILED;
    }
    return status;
}

// A second reset when stopping the adapter asked for one.
int32_t ResetAgainIfAsked(tesk_hw *hw, int32_t status)
{
    if ((hw->mac.flags & TESK_FLAGS_DOUBLE_RESET_REQUIRED) == 0) {
        return status;
    }
    // Cleared before the reset, so one request causes one extra reset and does not carry over to
    // the next call.
    hw->mac.flags &= ~TESK_FLAGS_DOUBLE_RESET_REQUIRED;
    return Reset(hw, status);
}

// What follows every reset: the reset-fix bits cleared and the link-control
// word kept the first time, put back later.
void AfterReset(tesk_hw *hw)
{
    tesk_write_reg(hw, TESK_J21_RESET_FIX_REGISTER,
                   tesk_read_reg(hw, TESK_J21_RESET_FIX_REGISTER) & ~TESK_J21_RESET_FIX_CLEAR);
    const uint32_t autoc = tesk_read_reg(hw, TESK_J21_AUTOC);
    // The first reset records the baseline; later ones write it back if the register differs,
    // which undoes an advertisement narrowed by link set-up. tesk_get_link_capabilities_J21 reads
    // the same saved word.
    if (!hw->mac.saved_link_control_valid) {
        hw->mac.saved_link_control = autoc;
        hw->mac.saved_link_control_valid = true;
    } else if (autoc != hw->mac.saved_link_control) {
        tesk_write_reg(hw, TESK_J21_AUTOC, hw->mac.saved_link_control);
    }
}

// Clears the analog MAC-loopback bits a diagnostic left set.
void RepairAnalogLoopback(tesk_hw *hw)
{
    // Starting from 0 means that a read which stores nothing skips the repair.
    uint8_t value = 0;
    (void)tesk_read_analog_reg8(hw, TESK_J21_ANALOG_LOOPBACK, &value);
    if ((value & TESK_J21_ANALOG_LOOPBACK_MAC) == 0) {
        return;
    }
    (void)tesk_write_analog_reg8(hw, TESK_J21_ANALOG_LOOPBACK, static_cast<uint8_t>(value & ~TESK_J21_ANALOG_LOOPBACK_MAC));
    // Only the high nibble is cleared and the low one kept: 0xF3 becomes 0x03.
    for (uint32_t reg : kAnalogLaneRegisters) {
        (void)tesk_read_analog_reg8(hw, reg, &value);
        (void)tesk_write_analog_reg8(hw, reg, static_cast<uint8_t>(value & ~TESK_J21_ANALOG_LANE_MASK));
    }
}

// Caps the loops at the 16 control registers per direction, although the MAC has 32 transmit and
// 64 receive queues.
uint32_t DcaQueues(uint32_t queues) { return queues < TESK_J21_DCA_QUEUES ? queues : TESK_J21_DCA_QUEUES; }

void SetRelaxedOrdering(tesk_hw *hw, bool on)
{
    constexpr uint32_t kRx = TESK_DCA_RXCTRL_DATA_WRO_EN | TESK_DCA_RXCTRL_HEAD_WRO_EN;
    for (uint32_t q = 0; q < DcaQueues(hw->mac.max_tx_queues); q++) {
        const uint32_t value = tesk_read_reg(hw, TESK_J21_DCA_TXCTRL(q));
        tesk_write_reg(hw, TESK_J21_DCA_TXCTRL(q),
                       on ? value | TESK_DCA_TXCTRL_DESC_WRO_EN : value & ~TESK_DCA_TXCTRL_DESC_WRO_EN);
    }
    for (uint32_t q = 0; q < DcaQueues(hw->mac.max_rx_queues); q++) {
        const uint32_t value = tesk_read_reg(hw, TESK_J21_DCA_RXCTRL(q));
        tesk_write_reg(hw, TESK_J21_DCA_RXCTRL(q), on ? value | kRx : value & ~kRx);
    }
}

} // namespace

// Stops the adapter first and gives up untouched if that fails. From then on a failed MAC reset no
// longer ends the routine: the settling delay, register repair and address set-up still run, and
// the error is returned last.
int32_t tesk_reset_hw_J21(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_stop_adapter(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    RepairAnalogLoopback(hw);
    if (!hw->phy.reset_disable) {
        if (hw->phy.ops.init != nullptr) {
            (void)hw->phy.ops.init(hw);
        }
        // Tested after init has run, because init may install this entry. The results of both PHY
        // calls are ignored, so an unsupported module does not prevent the MAC reset.
        if (hw->phy.ops.reset != nullptr) {
            (void)hw->phy.ops.reset(hw);
        }
    }
    status = Reset(hw, TESK_SUCCESS);
    KepDelayMilliseconds(TESK_J21_RESET_SETTLE_MS);
    status = ResetAgainIfAsked(hw, status);
    AfterReset(hw);
    (void)tesk_get_mac_addr(hw, hw->mac.perm_addr);
    (void)tesk_init_rx_addrs(hw);
    return status;
}

// Differs from tesk_reset_hw_J21 in its ten resets in a row, and in calling just the PHY's reset
// entry without its initializer.
int32_t tesk_reset_hw_rev_0_J21(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_stop_adapter(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (hw->phy.ops.reset != nullptr) {
        (void)hw->phy.ops.reset(hw);
    }
    for (uint32_t i = 0; i < TESK_J21_REV0_RESETS; i++) {
        (void)tesk_disable_pcie_primary(hw);
        // The status is carried through the loop, so one failed reset out of ten makes the whole
        // call fail even if the later ones succeed.
        status = Reset(hw, status);
    }
    KepDelayMilliseconds(TESK_J21_RESET_SETTLE_MS);
    status = ResetAgainIfAsked(hw, status);
    AfterReset(hw);
    (void)tesk_get_mac_addr(hw, hw->mac.perm_addr);
    return status;
}

// The J21 settings go on top of the generic start, so they are applied only once that succeeded.
// Relaxed ordering stays off until tesk_enable_relaxed_ordering_J21 is called.
int32_t tesk_start_hw_J21(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const int32_t status = tesk_start_hw_generic(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    SetRelaxedOrdering(hw, false);
    tesk_set_pcie_timeout_J21(hw);
    return TESK_SUCCESS;
}

// Sets a timeout only where none is configured. With GCR at 0x00010000 the result is 0x00001000:
// 10 ms set, resend cleared. At 0x00050000 the timeout goes to configuration space instead and GCR
// becomes 0x00040000.
void tesk_set_pcie_timeout_J21(tesk_hw *hw)
{
    uint32_t gcr = tesk_read_reg(hw, TESK_J21_GCR);
    if ((gcr & TESK_J21_GCR_TIMEOUT_MASK) == 0) {
        if ((gcr & TESK_J21_GCR_CAP_VER2) != 0) {
            auto *handle = static_cast<KEP_ADAPTER_HANDLE>(hw->back);
            const uint16_t control2 = KepReadPciExConfigWord(handle, TESK_PCI_DEVICE_CONTROL2);
            (void)KepWritePciExConfigWord(handle, TESK_PCI_DEVICE_CONTROL2,
                                          static_cast<uint16_t>(control2 | kPcieTimeoutFix));
        } else {
            gcr |= TESK_J21_GCR_TIMEOUT_10MS;
        }
    }
    // Written in every case, since the resend bit is cleared even when a timeout was already set.
    tesk_write_reg(hw, TESK_J21_GCR, gcr & ~TESK_J21_GCR_TIMEOUT_RESEND);
}

void tesk_enable_relaxed_ordering_J21(tesk_hw *hw) { SetRelaxedOrdering(hw, true); }

void tesk_setup_rx_packet_buffers_J21(tesk_hw *hw, uint32_t num_pb, uint32_t headroom, int32_t strategy)
{
    (void)headroom;
    // The count is used only for this test: any other value programs all the buffers in the same
    // way.
    if (num_pb == 0) {
        return;
    }
    for (uint32_t i = 0; i < TESK_MAX_PACKET_BUFFERS; i++) {
        uint32_t size = TESK_J21_RXPBSIZE_EQUAL;
        if (strategy == TESK_PBA_STRATEGY_WEIGHTED) {
            // The first half gets 0x14000 and the second 0xC000. Their mean is 0x10000, the equal
            // size, so the total stays the same under both strategies.
            size = i < TESK_MAX_PACKET_BUFFERS / 2 ? TESK_J21_RXPBSIZE_WEIGHTED_HIGH : TESK_J21_RXPBSIZE_WEIGHTED_LOW;
        }
        tesk_write_reg(hw, TESK_RXPBSIZE(i), size);
    }
    for (uint32_t i = 0; i < TESK_MAX_PACKET_BUFFERS; i++) {
        tesk_write_reg(hw, TESK_TXPBSIZE(i), TESK_J21_TXPBSIZE);
    }
}
