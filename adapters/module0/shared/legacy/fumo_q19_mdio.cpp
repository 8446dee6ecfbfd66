// Q19's PHY access: MDIO frames clocked out and in through the software-
// definable pins of the device control register (bit 20 data, 21 clock, 24
// and 25 their directions), and the PHY hardware reset through the
// extended device control register.
#include "fumo_q19.h"

#include "fumo_legacy_i.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_legacy;

namespace {

// Builds management frames in software and clocks them over two control register pins, one bit at
// a time, most significant bit first. Both directions send a 32-bit preamble and a command; a read
// then hands the data line to the PHY and samples 16 bits, while a write sends its data in the
// same frame. The helpers pass one copy of the control register along, so every clock edge keeps
// the data and direction bits set before it. A frame must run to its end without another control
// register writer in between, since that copy would overwrite the other change.
constexpr uint32_t kBitDelayUs = 10;
constexpr uint32_t kPreamble = 0xFFFFFFFF;
constexpr uint16_t kPreambleBits = 32;
constexpr uint32_t kMaxRegister = 31;
constexpr uint32_t kRegisterMask = 0x1F;
// Read frame: start 01, opcode 10, then PHY address and register (14 bits).
constexpr uint32_t kReadCommand = 0x1800;
constexpr uint16_t kReadCommandBits = 14;
constexpr uint32_t kAddressShift = 5;
// Write frame: start 01, opcode 01, address and register, turnaround 10, data.
constexpr uint32_t kWriteCommand = 0x50020000;
constexpr uint32_t kWriteAddressShift = 18;
constexpr uint16_t kWriteFrameBits = 32;
constexpr uint16_t kDataBits = 16;

// The PHY reset pin: software-definable pin 4 of the extended control.
constexpr uint32_t kCtrlExtPhyResetPin = 0x00000010;       // bit 4
constexpr uint32_t kCtrlExtPhyResetPinOutput = 0x00000100; // bit 8
constexpr uint32_t kPhyResetAssertMs = 10;
constexpr uint32_t kPhyResetReleaseUs = 150;

void WriteAndSettle(fumo_hw *hw, uint32_t ctrl)
{
    fumo_write_reg(hw, kCtrl, ctrl);
    // The flush makes the pin change reach the device before the delay starts; without it the
    // posted write could arrive late and shorten the clock phase.
    fumo_write_flush(hw);
    KepDelayMicroseconds(kBitDelayUs);
}

int32_t CheckRegister(uint32_t offset, const char *Function)
{
    // Register numbers have five bits on the wire, so 32 would otherwise be masked to 0 and reach
    // the wrong register.
    if (offset > kMaxRegister) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY Address %d is out of range\n", Function, static_cast<int>(offset));
        return FUMO_ERR_PARAM;
    }
    return FUMO_SUCCESS;
}

} // namespace

void fumo_raise_mdi_clk_Q19(fumo_hw *hw, uint32_t *ctrl)
{
    *ctrl |= kCtrlMdioClock;
    WriteAndSettle(hw, *ctrl);
}

void fumo_lower_mdi_clk_Q19(fumo_hw *hw, uint32_t *ctrl)
{
    *ctrl &= ~kCtrlMdioClock;
    WriteAndSettle(hw, *ctrl);
}

void fumo_shift_out_mdi_bits_Q19(fumo_hw *hw, uint32_t data, uint16_t count)
{
    uint32_t ctrl = fumo_read_reg(hw, kCtrl) | kCtrlMdioDataOutput | kCtrlMdioClockOutput;
    // The data bit is set while the clock is low and held through the high phase. Three settled
    // writes of 10 microseconds make each bit at least 30 microseconds, so the preamble alone
    // takes about 1 ms. Count may be at most 32, the width of data.
    for (uint16_t bit = count; bit > 0; bit--) {
        const bool one = ((data >> (bit - 1)) & 1u) != 0;
        ctrl = one ? ctrl | kCtrlMdioData : ctrl & ~kCtrlMdioData;
        WriteAndSettle(hw, ctrl);
        fumo_raise_mdi_clk_Q19(hw, &ctrl);
        fumo_lower_mdi_clk_Q19(hw, &ctrl);
    }
}

uint16_t fumo_shift_in_mdi_bits_Q19(fumo_hw *hw)
{
    // Release the data line to the PHY; one clock for the turnaround.
    uint32_t ctrl = fumo_read_reg(hw, kCtrl) & ~(kCtrlMdioDataOutput | kCtrlMdioData);
    fumo_write_reg(hw, kCtrl, ctrl);
    fumo_write_flush(hw);
    fumo_raise_mdi_clk_Q19(hw, &ctrl);
    fumo_lower_mdi_clk_Q19(hw, &ctrl);
    uint16_t data = 0;
    for (uint16_t i = 0; i < kDataBits; i++) {
        fumo_raise_mdi_clk_Q19(hw, &ctrl);
        // The PHY's bit is sampled while the clock is high, into a separate variable, so that the
        // value written for the next edge does not pick up the input bit.
        const uint32_t sampled = fumo_read_reg(hw, kCtrl);
        fumo_lower_mdi_clk_Q19(hw, &ctrl);
        data = static_cast<uint16_t>((data << 1) | ((sampled & kCtrlMdioData) != 0 ? 1u : 0u));
    }
    // One more clock ends the frame after the last data bit.
    fumo_raise_mdi_clk_Q19(hw, &ctrl);
    fumo_lower_mdi_clk_Q19(hw, &ctrl);
    return data;
}

int32_t fumo_read_phy_reg_Q19(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    const int32_t status = CheckRegister(offset, __func__);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // PHY address 1 and register 1 give 0x1821: address in bits 9-5, register in bits 4-0.
    const uint32_t command = kReadCommand | (hw->phy.addr << kAddressShift) | (offset & kRegisterMask);
    fumo_shift_out_mdi_bits_Q19(hw, kPreamble, kPreambleBits);
    fumo_shift_out_mdi_bits_Q19(hw, command, kReadCommandBits);
    *data = fumo_shift_in_mdi_bits_Q19(hw);
    return FUMO_SUCCESS;
}

int32_t fumo_write_phy_reg_Q19(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    const int32_t status = CheckRegister(offset, __func__);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    const uint32_t target = (hw->phy.addr << kAddressShift) | (offset & kRegisterMask);
    fumo_shift_out_mdi_bits_Q19(hw, kPreamble, kPreambleBits);
    // PHY address 1, register 4 and data 0x01E1 give target 0x24 and the frame 0x509201E1.
    fumo_shift_out_mdi_bits_Q19(hw, kWriteCommand | (target << kWriteAddressShift) | data, kWriteFrameBits);
    return FUMO_SUCCESS;
}

int32_t fumo_phy_hw_reset_Q19(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t ctrlExt = fumo_read_reg(hw, kCtrlExt);
    // The reset pin is active low: it is driven to 0 for 10 ms, then to 1. The output bit is set
    // in both writes, so the pin stays driven.
    fumo_write_reg(hw, kCtrlExt, (ctrlExt & ~kCtrlExtPhyResetPin) | kCtrlExtPhyResetPinOutput);
    fumo_write_flush(hw);
    KepDelayMilliseconds(kPhyResetAssertMs);
    fumo_write_reg(hw, kCtrlExt, ctrlExt | kCtrlExtPhyResetPin | kCtrlExtPhyResetPinOutput);
    fumo_write_flush(hw);
    KepDelayMicroseconds(kPhyResetReleaseUs);
    return hw->phy.ops.get_cfg_done != nullptr ? hw->phy.ops.get_cfg_done(hw) : FUMO_SUCCESS;
}
