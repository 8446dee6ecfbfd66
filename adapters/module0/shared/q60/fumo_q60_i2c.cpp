// The bit-banged I2C bus of the server family through the I2C parameters
// register: SFP modules, SGMII PHYs and the thermal sensor sit on it. The
// bus is shared with the firmware, so a byte transfer holds the port-0 PHY
// semaphore from its start condition to its stop condition.
//
// Every write of the register is followed by a flush; the waits give the
// bus's set-up and hold times.
#include "fumo_q60_nvm.h"

#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_q60.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

constexpr uint32_t kClockEdgeUs = 1;       // after each clock edge
constexpr uint32_t kDataSetupUs = 3;       // after a data change, before it is read back
constexpr uint32_t kClockHighUs = 4;       // clock high time
constexpr uint32_t kClockLowUs = 5;        // clock low time
constexpr uint32_t kStartSetupUs = 5;      // data high and clock high before a start
constexpr uint32_t kAckClockPolls = 10;    // reads of the clock line during the acknowledge
constexpr uint32_t kAckClockPollUs = 1;
constexpr uint32_t kBusClearPulses = 9;
constexpr uint32_t kByteBits = 8;
constexpr uint32_t kReadAttempts = 9;
constexpr uint32_t kReadRetryDelayMs = 100;
constexpr uint8_t kReadBit = 0x01;
constexpr uint16_t kI2cSemaphore = FUMO_SWFW_PHY0_SM;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

void WriteI2c(fumo_hw *hw, uint32_t i2cctl)
{
    fumo_write_reg(hw, FUMO_I2CPARAMS, i2cctl);
    fumo_write_flush(hw);
}

int32_t AcquireBus(fumo_hw *hw)
{
    if (hw->mac.ops.acquire_swfw_sync == nullptr ||
        hw->mac.ops.acquire_swfw_sync(hw, kI2cSemaphore) != FUMO_SUCCESS) {
        return FUMO_ERR_I2C_SWFW_SYNC;
    }
    return FUMO_SUCCESS;
}

void ReleaseBus(fumo_hw *hw)
{
    if (hw->mac.ops.release_swfw_sync != nullptr) {
        hw->mac.ops.release_swfw_sync(hw, kI2cSemaphore);
    }
}

// One clock pulse with the data line as it is.
void ClockPulse(fumo_hw *hw, uint32_t *i2cctl)
{
    (void)fumo_raise_i2c_clk(hw, i2cctl);
    KepDelayMicroseconds(kClockHighUs);
    fumo_lower_i2c_clk(hw, i2cctl);
    KepDelayMicroseconds(kClockLowUs);
}

// The steps of one read transfer, up to the stop condition; the first
// failing step's status.
int32_t ReadTransfer(fumo_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data)
{
    fumo_i2c_start(hw);
    int32_t status = fumo_clock_out_i2c_byte(hw, dev_addr);
    if (status == FUMO_SUCCESS) {
        status = fumo_get_i2c_ack(hw);
    }
    if (status == FUMO_SUCCESS) {
        status = fumo_clock_out_i2c_byte(hw, byte_offset);
    }
    if (status == FUMO_SUCCESS) {
        status = fumo_get_i2c_ack(hw);
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    fumo_i2c_start(hw);
    status = fumo_clock_out_i2c_byte(hw, static_cast<uint8_t>(dev_addr | kReadBit));
    if (status == FUMO_SUCCESS) {
        status = fumo_get_i2c_ack(hw);
    }
    if (status == FUMO_SUCCESS) {
        status = fumo_clock_in_i2c_byte(hw, data);
    }
    if (status == FUMO_SUCCESS) {
        // No acknowledge: the one byte is all that is read.
        status = fumo_clock_out_i2c_bit(hw, true);
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    fumo_i2c_stop(hw);
    return FUMO_SUCCESS;
}

int32_t WriteTransfer(fumo_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data)
{
    fumo_i2c_start(hw);
    const uint8_t bytes[] = {dev_addr, byte_offset, data};
    for (uint8_t byte : bytes) {
        int32_t status = fumo_clock_out_i2c_byte(hw, byte);
        if (status == FUMO_SUCCESS) {
            status = fumo_get_i2c_ack(hw);
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    fumo_i2c_stop(hw);
    return FUMO_SUCCESS;
}

} // namespace

int32_t fumo_read_i2c_byte_generic(fumo_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    int32_t status = FUMO_SUCCESS;
    for (uint32_t attempt = 1; attempt <= kReadAttempts; attempt++) {
        if (AcquireBus(hw) != FUMO_SUCCESS) {
            return FUMO_ERR_I2C_SWFW_SYNC;
        }
        status = ReadTransfer(hw, byte_offset, dev_addr, data);
        ReleaseBus(hw);
        if (status == FUMO_SUCCESS) {
            return FUMO_SUCCESS;
        }
        KepDelayMilliseconds(kReadRetryDelayMs);
        fumo_i2c_bus_clear(hw);
        if (attempt < kReadAttempts) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C byte read error - Retrying.\n", __func__);
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C byte read error.\n", __func__);
    return status;
}

int32_t fumo_write_i2c_byte_generic(fumo_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data)
{
    Trace(__func__);
    if (AcquireBus(hw) != FUMO_SUCCESS) {
        return FUMO_ERR_I2C_SWFW_SYNC;
    }
    const int32_t status = WriteTransfer(hw, byte_offset, dev_addr, data);
    if (status != FUMO_SUCCESS) {
        fumo_i2c_bus_clear(hw);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C byte write error.\n", __func__);
    }
    ReleaseBus(hw);
    return status;
}

void fumo_set_i2c_bb(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, FUMO_CTRL_EXT, fumo_read_reg(hw, FUMO_CTRL_EXT) | FUMO_CTRL_EXT_I2C_ENA);
    fumo_write_flush(hw);
    const uint32_t i2cctl =
        fumo_read_reg(hw, FUMO_I2CPARAMS) | FUMO_I2C_BB_EN | FUMO_I2C_DATA_OE_N | FUMO_I2C_CLK_OE_N;
    WriteI2c(hw, i2cctl);
}

void fumo_i2c_start(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t i2cctl = fumo_read_reg(hw, FUMO_I2CPARAMS);
    (void)fumo_set_i2c_data(hw, &i2cctl, true);
    (void)fumo_raise_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(kStartSetupUs);
    (void)fumo_set_i2c_data(hw, &i2cctl, false);
    KepDelayMicroseconds(kClockHighUs);
    fumo_lower_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(kClockLowUs);
}

void fumo_i2c_stop(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t i2cctl = fumo_read_reg(hw, FUMO_I2CPARAMS);
    (void)fumo_set_i2c_data(hw, &i2cctl, false);
    (void)fumo_raise_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(kClockHighUs);
    (void)fumo_set_i2c_data(hw, &i2cctl, true);
    KepDelayMicroseconds(kClockLowUs);
}

void fumo_i2c_bus_clear(fumo_hw *hw)
{
    Trace(__func__);
    fumo_i2c_start(hw);
    uint32_t i2cctl = fumo_read_reg(hw, FUMO_I2CPARAMS);
    (void)fumo_set_i2c_data(hw, &i2cctl, true);
    for (uint32_t i = 0; i < kBusClearPulses; i++) {
        ClockPulse(hw, &i2cctl);
    }
    fumo_i2c_start(hw);
    fumo_i2c_stop(hw);
}

int32_t fumo_clock_out_i2c_byte(fumo_hw *hw, uint8_t data)
{
    Trace(__func__);
    int32_t status = FUMO_SUCCESS;
    for (uint32_t i = kByteBits; i > 0; i--) {
        status = fumo_clock_out_i2c_bit(hw, ((data >> (i - 1)) & 1u) != 0);
        if (status != FUMO_SUCCESS) {
            break;
        }
    }
    // Release the data line for the receiver's acknowledge.
    WriteI2c(hw, fumo_read_reg(hw, FUMO_I2CPARAMS) | FUMO_I2C_DATA_OE_N);
    return status;
}

int32_t fumo_clock_in_i2c_byte(fumo_hw *hw, uint8_t *data)
{
    Trace(__func__);
    uint8_t value = 0;
    for (uint32_t i = 0; i < kByteBits; i++) {
        bool bit = false;
        (void)fumo_clock_in_i2c_bit(hw, &bit);
        value = static_cast<uint8_t>((value << 1) | (bit ? 1u : 0u));
    }
    *data = value;
    return FUMO_SUCCESS;
}

int32_t fumo_clock_out_i2c_bit(fumo_hw *hw, bool data)
{
    Trace(__func__);
    uint32_t i2cctl = fumo_read_reg(hw, FUMO_I2CPARAMS);
    if (fumo_set_i2c_data(hw, &i2cctl, data) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C data was not set to %X\n", __func__, data ? 1u : 0u);
        return FUMO_ERR_I2C;
    }
    (void)fumo_raise_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(kClockHighUs);
    fumo_lower_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(kClockLowUs);
    return FUMO_SUCCESS;
}

int32_t fumo_clock_in_i2c_bit(fumo_hw *hw, bool *data)
{
    Trace(__func__);
    uint32_t i2cctl = fumo_read_reg(hw, FUMO_I2CPARAMS);
    (void)fumo_raise_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(kClockHighUs);
    i2cctl = fumo_read_reg(hw, FUMO_I2CPARAMS);
    *data = fumo_get_i2c_data(&i2cctl);
    fumo_lower_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(kClockLowUs);
    return FUMO_SUCCESS;
}

int32_t fumo_get_i2c_ack(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t i2cctl = fumo_read_reg(hw, FUMO_I2CPARAMS);
    (void)fumo_raise_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(kClockHighUs);
    // The receiver may hold the clock low until it is ready.
    bool clockHigh = false;
    for (uint32_t i = 0; i < kAckClockPolls; i++) {
        i2cctl = fumo_read_reg(hw, FUMO_I2CPARAMS);
        if ((i2cctl & FUMO_I2C_CLK_IN) != 0) {
            clockHigh = true;
            break;
        }
        KepDelayMicroseconds(kAckClockPollUs);
    }
    if (!clockHigh) {
        return FUMO_ERR_I2C;
    }
    int32_t status = FUMO_SUCCESS;
    if (fumo_get_i2c_data(&i2cctl)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C ack was not received.\n", __func__);
        status = FUMO_ERR_I2C;
    }
    fumo_lower_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(kClockLowUs);
    return status;
}

int32_t fumo_set_i2c_data(fumo_hw *hw, uint32_t *i2cctl, bool data)
{
    Trace(__func__);
    *i2cctl = data ? (*i2cctl | FUMO_I2C_DATA_OUT) : (*i2cctl & ~FUMO_I2C_DATA_OUT);
    *i2cctl &= ~FUMO_I2C_DATA_OE_N;
    *i2cctl |= FUMO_I2C_CLK_OE_N;
    WriteI2c(hw, *i2cctl);
    KepDelayMicroseconds(kDataSetupUs);
    *i2cctl = fumo_read_reg(hw, FUMO_I2CPARAMS);
    if (fumo_get_i2c_data(i2cctl) != data) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error - I2C data was not set to %X.\n", __func__, data ? 1u : 0u);
        return FUMO_ERR_I2C;
    }
    return FUMO_SUCCESS;
}

bool fumo_get_i2c_data(uint32_t *i2cctl)
{
    return (*i2cctl & FUMO_I2C_DATA_IN) != 0;
}

int32_t fumo_raise_i2c_clk(fumo_hw *hw, uint32_t *i2cctl)
{
    Trace(__func__);
    *i2cctl &= ~FUMO_I2C_CLK_OE_N;
    *i2cctl |= FUMO_I2C_CLK_OUT;
    WriteI2c(hw, *i2cctl);
    KepDelayMicroseconds(kClockEdgeUs);
    return FUMO_SUCCESS;
}

void fumo_lower_i2c_clk(fumo_hw *hw, uint32_t *i2cctl)
{
    Trace(__func__);
    *i2cctl &= ~(FUMO_I2C_CLK_OE_N | FUMO_I2C_CLK_OUT);
    WriteI2c(hw, *i2cctl);
    KepDelayMicroseconds(kClockEdgeUs);
}
