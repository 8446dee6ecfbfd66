// Remaining generic MAC controls: adaptive inter-frame spacing, writes
// through an 8-bit indirect control register, the byte checksum of
// host-interface buffers, and stopping the adapter.
#include "fumo_mac.h"

#include "fumo_api.h"
#include "fumo_mac_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_mac_regs;

namespace {

// Adaptive IFS defaults, and the transmit count below which IFS mode ends.
constexpr uint16_t kIfsMax = 80;
// With these defaults the spacing goes 40, 50, 60, 70, 80 over five congested updates and then
// stays there.
constexpr uint16_t kIfsMin = 40;
constexpr uint16_t kIfsRatio = 4;
constexpr uint16_t kIfsStep = 10;
constexpr uint32_t kIfsMinTransmits = 1000;

constexpr uint32_t kCtrlRegAddressShift = 8;
// The ready bit is read back from the same register that took the address and data.
constexpr uint32_t kCtrlRegReady = 0x80000000;
// 640 tries of 5 microseconds give up after about 3.2 ms.
constexpr uint32_t kCtrlRegTries = 640;
constexpr uint32_t kCtrlRegDelayUs = 5;

constexpr uint32_t kMaskAllInterrupts = 0xFFFFFFFF;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Clears the software state together with the register, so the next congested update starts again
// from ifs_min_val.
void LeaveIfsMode(fumo_hw *hw)
{
    hw->mac.in_ifs_mode = 0;
    hw->mac.current_ifs_val = 0;
    fumo_write_reg(hw, kAit, 0);
}

} // namespace

// Loads the defaults that fumo_update_adaptive_generic works with, so it has to run before the
// first update. With adaptive_ifs zero both leave the state and the register untouched.
void fumo_reset_adaptive_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.adaptive_ifs == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Not in Adaptive IFS mode!\n", __func__);
        return;
    }
    hw->mac.ifs_max_val = kIfsMax;
    hw->mac.ifs_min_val = kIfsMin;
    hw->mac.ifs_ratio = kIfsRatio;
    hw->mac.ifs_step_size = kIfsStep;
    LeaveIfsMode(hw);
}

// Widens the spacing when collisions times the ratio exceed the packets sent in the interval. At
// ratio 4 and 2000 packets, 600 collisions give 2400 and raise the spacing, while 400 give 1600
// and leave it as it is.
void fumo_update_adaptive_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.adaptive_ifs == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Not in Adaptive IFS mode!\n", __func__);
        return;
    }
    // The product is taken in 64 bits so that a large collision count cannot wrap and look small.
    const uint64_t collisions = static_cast<uint64_t>(hw->mac.collision_delta) * hw->mac.ifs_ratio;
    if (collisions > hw->mac.tx_packet_delta && hw->mac.tx_packet_delta > kIfsMinTransmits) {
        hw->mac.in_ifs_mode = 1;
        // The limit is tested before the step, so a maximum that is not a whole number of steps
        // above the minimum can be passed by less than one step.
        if (hw->mac.current_ifs_val < hw->mac.ifs_max_val) {
            if (hw->mac.current_ifs_val == 0) {
                hw->mac.current_ifs_val = hw->mac.ifs_min_val;
            } else {
                hw->mac.current_ifs_val = static_cast<uint16_t>(hw->mac.current_ifs_val + hw->mac.ifs_step_size);
            }
            fumo_write_reg(hw, kAit, hw->mac.current_ifs_val);
        }
    } else if (hw->mac.in_ifs_mode != 0 && hw->mac.tx_packet_delta <= kIfsMinTransmits) {
        // Fewer collisions alone do not end the mode; the interval must also have had 1000 packets
        // or fewer.
        LeaveIfsMode(hw);
    }
}

// Packs the data into bits 0 to 7 and the offset from bit 8 up: offset 0x12 with data 0x34 is
// written as 0x1234. The offset is not masked, so bits beyond its low 24 are lost.
int32_t fumo_write_8bit_ctrl_reg_generic(fumo_hw *hw, uint32_t reg, uint32_t offset, uint8_t data)
{
    Trace(__func__);
    fumo_write_reg(hw, reg, static_cast<uint32_t>(data) | (offset << kCtrlRegAddressShift));
    for (uint32_t i = 0; i < kCtrlRegTries; i++) {
        KepDelayMicroseconds(kCtrlRegDelayUs);
        if ((fumo_read_reg(hw, reg) & kCtrlRegReady) != 0) {
            return FUMO_SUCCESS;
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Reg %08x did not indicate ready\n", __func__, static_cast<unsigned>(reg));
    return FUMO_ERR_PHY;
}

// Returns the byte that brings the sum of the buffer to zero modulo 256. Bytes 0x01, 0x02 and 0xFF
// add up to 0x02, giving 0xFE. A checksum field inside the buffer must be zero while this is
// computed.
uint8_t fumo_calculate_checksum(uint8_t *buffer, uint32_t length)
{
    Trace(__func__);
    if (buffer == nullptr || length == 0) {
        return 0;
    }
    uint8_t sum = 0;
    for (uint32_t i = 0; i < length; i++) {
        sum = static_cast<uint8_t>(sum + buffer[i]);
    }
    return static_cast<uint8_t>(0 - sum);
}

// The flag is both input and output: when already true, no register is touched. It is set before
// the reset, so it stays true even if the reset returns an error.
int32_t fumo_stop_adapter(fumo_hw *hw, bool *adapter_stopped)
{
    Trace(__func__);
    if (adapter_stopped == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    if (*adapter_stopped) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Exiting because the adapter is already stopped!!!\n", __func__);
        return FUMO_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Masking off all interrupts\n", __func__);
    fumo_write_reg(hw, kImc, kMaskAllInterrupts);
    *adapter_stopped = true;
    return fumo_reset_hw(hw);
}
