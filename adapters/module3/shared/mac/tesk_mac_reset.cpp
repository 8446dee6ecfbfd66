// The MAC reset cycle of J46, J47, the J47 embedded MACs and J63.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"
#include "tesk_mac_reset.h"
#include "tesk_rx_filters.h"

namespace {
// Resets the MAC through the control register and then restores the receive state. A caller first
// quiesces the MAC, then runs a reset cycle described by a tesk_mac_reset_cycle, which supplies
// the reset bit, the waits and the failure message. The cycle can repeat when a flag in
// hw->mac.flags asks for it. Receive addresses are rebuilt afterwards, and the SAN address can
// then take the last entry.
constexpr uint32_t kDeviceResetSettleMs = 100;
constexpr uint32_t kDeviceResetFpgaWaitMs = 1000;
constexpr uint32_t kRarEnable = 0x80000000u;
constexpr uint32_t kAllPools = 0xFFFFFFFFu;

// The receive packet buffer of class 0 after the device reset.
constexpr uint32_t kRxPacketBuffer0 = 0x60000u;

uint32_t DeviceReset(tesk_hw *) { return TESK_CTRL_RST; }

const tesk_mac_reset_cycle kDeviceResetCycle = {DeviceReset, kDeviceResetSettleMs, kDeviceResetFpgaWaitMs,
                                                "%s: Reset polling failed to complete.\n\n"};

// One pass: the bit set under the semaphore, then the poll. Returns the
// semaphore's refusal, or whether the bits cleared through `cleared`.
int32_t Pass(tesk_hw *hw, uint32_t bit, bool *cleared, const char *func)
{
    // Read once so that the release uses the same mask as the acquire.
    const uint32_t mask = hw->phy.phy_semaphore_mask;
    const int32_t status = tesk_acquire_swfw_semaphore(hw, mask);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: semaphore failed with %d\n", func, status);
        return TESK_ERR_SWFW_SYNC;
    }
    tesk_write_reg(hw, TESK_CTRL, tesk_read_reg(hw, TESK_CTRL) | bit);
    // Flushed before the semaphore is released, so the register write is pushed out while it is
    // still held.
    tesk_write_flush(hw);
    tesk_release_swfw_semaphore(hw, mask);
    *cleared = false;
    // Polls after the release, so the semaphore is not held during the wait. Each round delays
    // before it reads.
    for (uint32_t i = 0; i < TESK_RESET_POLLS && !*cleared; i++) {
        KepDelayMicroseconds(TESK_RESET_POLL_US);
        *cleared = (tesk_read_reg(hw, TESK_CTRL) & TESK_CTRL_RST_MASK) == 0;
    }
    return TESK_SUCCESS;
}
} // namespace

// Runs passes until the double-reset flag is clear. A semaphore refusal ends it at once, while a
// poll timeout is only remembered: the settle wait and a requested second pass still happen, and
// the timeout is returned even if that pass succeeds.
int32_t tesk_run_mac_reset_cycle(tesk_hw *hw, const tesk_mac_reset_cycle &cycle, const char *func)
{
    int32_t result = TESK_SUCCESS;
    for (;;) {
        bool cleared = false;
        const int32_t status = Pass(hw, cycle.reset_bit(hw), &cleared, func);
        if (status != TESK_SUCCESS) {
            return status;
        }
        if (hw->mac.fpga_platform && cycle.fpga_wait_ms != 0) {
            KepDelayMilliseconds(cycle.fpga_wait_ms);
        }
        if (!cleared) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, cycle.poll_failed, func);
            result = TESK_ERR_RESET_FAILED;
        }
        KepDelayMilliseconds(cycle.settle_ms);
        if ((hw->mac.flags & TESK_FLAGS_DOUBLE_RESET_REQUIRED) == 0) {
            return result;
        }
        // Cleared before looping; otherwise the test above would ask for another pass forever.
        hw->mac.flags &= ~TESK_FLAGS_DOUBLE_RESET_REQUIRED;
    }
}

// Pending transmits are flushed only once the adapter has stopped.
int32_t tesk_quiesce_mac(tesk_hw *hw)
{
    const int32_t status = tesk_stop_adapter(hw);
    if (status == TESK_SUCCESS) {
        tesk_flush_tx_pending(hw);
    }
    return status;
}

int32_t tesk_run_device_reset(tesk_hw *hw, const char *func)
{
    const int32_t status = tesk_run_mac_reset_cycle(hw, kDeviceResetCycle, func);
    // A poll timeout still restores the packet buffer and addresses, and its status is returned.
    // Only a semaphore refusal skips them.
    if (status != TESK_ERR_SWFW_SYNC) {
        tesk_write_reg(hw, TESK_RXPBSIZE(0), kRxPacketBuffer0);
        tesk_reset_receive_addresses(hw);
    }
    return status;
}

void tesk_reset_receive_addresses(tesk_hw *hw)
{
    (void)tesk_get_mac_addr(hw, hw->mac.perm_addr);
    // The full count is set again before the addresses are initialized, because reserving the SAN
    // entry lowers it by one and repeated resets would otherwise keep shrinking it.
    hw->mac.num_rar_entries = TESK_RESET_RAR_ENTRIES;
    (void)tesk_init_rx_addrs(hw);
}

// Call this after the receive addresses are reset, since it takes an entry off that fresh count.
// An invalid SAN address leaves the count and index alone.
void tesk_reserve_san_mac_address(tesk_hw *hw)
{
    (void)tesk_get_san_mac_addr(hw, hw->mac.san_addr);
    if (tesk_validate_mac_addr(hw->mac.san_addr) != TESK_SUCCESS) {
        return;
    }
    // With 128 entries the SAN address takes index 127 and the count drops to 127, so code bounded
    // by the count stays within 0 to 126.
    hw->mac.san_mac_rar_index = hw->mac.num_rar_entries - 1u;
    (void)tesk_set_rar(hw, hw->mac.san_mac_rar_index, hw->mac.san_addr, 0, kRarEnable);
    (void)tesk_clear_qorvix(hw, hw->mac.san_mac_rar_index, kAllPools);
    hw->mac.num_rar_entries--;
}
