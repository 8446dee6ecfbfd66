// Stopping the adapter: receive off, interrupts masked, every queue
// stopped, then the PCIe primary quiesced; and the flush of pending
// transmit requests that the resets run after a failed quiescing.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"

namespace {

// Polls the PCIe device status until no transaction is pending.
bool TransactionsDrained(tesk_hw *hw, uint32_t polls)
{
    for (uint32_t i = 0; i < polls; i++) {
        // The delay comes before each read, so even a drained device costs one poll interval, and
        // a poll count of 0 reports failure without reading.
        KepDelayMicroseconds(TESK_PCI_POLL_US);
        if ((tesk_read_pci_cfg_word(hw, TESK_PCI_DEVICE_STATUS) & TESK_PCI_DEVICE_STATUS_TRANSACTION_PENDING) == 0) {
            return true;
        }
    }
    return false;
}

// Pairs a masked timeout field value with its number of polls, each TESK_PCI_POLL_US long.
struct TimeoutRow {
    uint16_t field;
    uint32_t polls;
};

// Completion-timeout field of device control 2 and the polls it asks for.
constexpr TimeoutRow kTimeouts[] = {{6, 1300}, {9, 5200}, {10, 20000}, {13, 80000}, {14, 34000}};
// Used for field values that have no row in the table.
constexpr uint32_t kDefaultTimeoutPolls = 800;

} // namespace

uint32_t tesk_pcie_timeout_poll_count(tesk_hw *hw)
{
    const uint16_t field = tesk_read_pci_cfg_word(hw, TESK_PCI_DEVICE_CONTROL2) & TESK_PCI_DEVICE_CONTROL2_TIMEOUT_MASK;
    uint32_t polls = kDefaultTimeoutPolls;
    for (const TimeoutRow &row : kTimeouts) {
        if (row.field == field) {
            polls = row.polls;
        }
    }
    // Adds a tenth as margin. Multiplying first keeps the integer division exact enough: 800
    // becomes 8800 / 10 = 880.
    return polls * 11 / 10;
}

// Asks the device to stop issuing PCIe requests and waits for STATUS to confirm it. If it does
// not, the MAC is flagged for a second reset, and the older types also wait for pending
// transactions.
int32_t tesk_disable_pcie_primary(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_write_reg(hw, TESK_CTRL, TESK_CTRL_GIO_DIS);
    bool quiet = (tesk_read_reg(hw, TESK_STATUS) & TESK_STATUS_GIO) == 0;
    for (uint32_t i = 0; !quiet && i < TESK_PCI_PRIMARY_DISABLE_TIMEOUT; i++) {
        KepDelayMicroseconds(TESK_PCI_POLL_US);
        quiet = (tesk_read_reg(hw, TESK_STATUS) & TESK_STATUS_GIO) == 0;
    }
    if (quiet) {
        return TESK_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: GIO Primary Disable bit didn't clear - requesting resets\n", __func__);
    // The flag stays set even when the function goes on to return success; tesk_flush_tx_pending
    // acts on it.
    hw->mac.flags |= TESK_FLAGS_DOUBLE_RESET_REQUIRED;
    // The comparison relies on the order of the MAC type enumeration.
    if (hw->mac.type >= tesk_mac_J47) {
        return TESK_SUCCESS; // the reset goes on regardless
    }
    if (TransactionsDrained(hw, tesk_pcie_timeout_poll_count(hw))) {
        return TESK_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PCIe transaction pending bit also did not clear.\n\n", __func__);
    return TESK_ERR_PRIMARY_REQUESTS_PENDING;
}

// The traffic sources are shut down first and the PCIe side last, so the quiescing does not
// compete with new work. Its status is the one returned.
int32_t tesk_stop_adapter_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    hw->adapter_stopped = true;
    tesk_disable_rx(hw);
    // Masks every interrupt cause; the EICR read that follows clears those already pending.
    tesk_write_reg(hw, TESK_EIMC, 0xFFFFFFFFu);
    (void)tesk_read_reg(hw, TESK_EICR);
    for (uint32_t i = 0; i < hw->mac.max_tx_queues; i++) {
        // The transmit control is overwritten whole, which also drops the enable bit. The receive
        // loop below instead keeps the other control bits.
        tesk_write_reg(hw, TESK_TXDCTL(i), TESK_XDCTL_SWFLSH);
    }
    for (uint32_t i = 0; i < hw->mac.max_rx_queues; i++) {
        uint32_t control = tesk_read_reg(hw, TESK_RXDCTL(i));
        control = (control & ~TESK_XDCTL_ENABLE) | TESK_XDCTL_SWFLSH;
        tesk_write_reg(hw, TESK_RXDCTL(i), control);
    }
    tesk_write_flush(hw);
    KepDelayMilliseconds(TESK_STOP_SETTLE_MS);
    return tesk_disable_pcie_primary(hw);
}

// Does nothing unless tesk_disable_pcie_primary asked for the second reset. It leaves that flag
// set.
void tesk_flush_tx_pending(tesk_hw *hw)
{
    if ((hw->mac.flags & TESK_FLAGS_DOUBLE_RESET_REQUIRED) == 0) {
        return;
    }
    // Loop the MAC back so that pending transmit requests drain.
    const uint32_t hlreg0 = tesk_read_reg(hw, TESK_HLREG0);
    tesk_write_reg(hw, TESK_HLREG0, hlreg0 | TESK_HLREG0_LPBK);
    tesk_write_flush(hw);
    KepDelayMilliseconds(TESK_FLUSH_LOOPBACK_MS);
    (void)TransactionsDrained(hw, tesk_pcie_timeout_poll_count(hw));
    const uint32_t gcr_ext = tesk_read_reg(hw, TESK_GCR_EXT);
    // The clear bit is only pulsed: it is set, held for the delay, then the saved values are
    // written back, the loopback setting last.
    tesk_write_reg(hw, TESK_GCR_EXT, gcr_ext | TESK_GCR_EXT_BUFFERS_CLEAR);
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_FLUSH_BUFFERS_CLEAR_US);
    tesk_write_reg(hw, TESK_GCR_EXT, gcr_ext);
    tesk_write_reg(hw, TESK_HLREG0, hlreg0);
}
