// The MAC reset cycle the J46, J47, J47 embedded MACs and J63 share: a reset bit set
// in CTRL under the PHY's software/firmware semaphore, the poll for the
// reset bits to clear, the settle wait, and the second reset the PCIe
// quiescing may ask for; and the receive-address bring-up after it.
#pragma once

#include <cstdint>

#include "tesk_type.h"

#define TESK_CTRL_LNK_RST 0x00000008u // link reset
#define TESK_CTRL_RST 0x04000000u     // device reset
#define TESK_CTRL_RST_MASK (TESK_CTRL_LNK_RST | TESK_CTRL_RST)
#define TESK_RESET_POLLS 10u
#define TESK_RESET_POLL_US 1u
// The receive-address entries after a reset of these MACs.
#define TESK_RESET_RAR_ENTRIES 128u

// How one generation runs the cycle.
struct tesk_mac_reset_cycle {
    // The CTRL bit of each pass: chosen afresh for the second one.
    uint32_t (*reset_bit)(tesk_hw *hw);
    uint32_t settle_ms;      // after the poll
    uint32_t fpga_wait_ms;   // on an FPGA platform, after the poll and before the settle wait
    const char *poll_failed; // the message of a poll that never saw the bits clear (one %s)
};

// Runs the cycle: TESK_ERR_SWFW_SYNC at once when the semaphore is
// refused, TESK_ERR_RESET_FAILED when a pass never saw the bits clear (the
// cycle still ends), else 0. `func` names the caller in the messages.
int32_t tesk_run_mac_reset_cycle(tesk_hw *hw, const tesk_mac_reset_cycle &cycle, const char *func);
// Stops the MAC and clears its pending transmit work: the stop's failure,
// else 0.
int32_t tesk_quiesce_mac(tesk_hw *hw);
// The reset of the MACs that always take the device reset (J46, J47 and
// J63): the cycle with 100 ms to settle (1000 ms more on an FPGA
// platform), then, unless the semaphore was refused, the receive packet
// buffer of class 0 (0x60000) and the receive addresses. The cycle's status.
int32_t tesk_run_device_reset(tesk_hw *hw, const char *func);

// After the reset: the permanent MAC address, 128 receive-address entries
// and the receive addresses initialized.
void tesk_reset_receive_addresses(tesk_hw *hw);
// The storage (SAN) address, when the NVM has a valid one, in the last
// receive-address entry with no pool; that entry is no longer counted.
void tesk_reserve_san_mac_address(tesk_hw *hw);
