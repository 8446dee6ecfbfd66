// The bit level of the bit-banged module I2C bus: the clock and data lines
// through the I2C control register of the MAC type's register values. The
// output-enable bits are active low (set: the line is released) and, like
// the bit-bang enable bit, exist only from J47 on; every step that uses
// them is skipped where the MAC type has none.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_i2c.h"

namespace {

void WriteControl(tesk_hw *hw, uint32_t value)
{
    tesk_write_reg(hw, hw->reg_values->i2cctl, value);
    tesk_write_flush(hw);
}

uint32_t ReadControl(tesk_hw *hw) { return tesk_read_reg(hw, hw->reg_values->i2cctl); }

// Lets the data line go (output enable set, data out 1) where the MAC has
// the output-enable bit.
void ReleaseDataLine(tesk_hw *hw, uint32_t *i2cctl)
{
    const tesk_reg_values &bits = *hw->reg_values;
    if (bits.i2c_data_oe_n_en != 0) {
        *i2cctl |= bits.i2c_data_out | bits.i2c_data_oe_n_en;
        WriteControl(hw, *i2cctl);
    }
}

// One clock pulse: high for the high time, then low for the low time.
void PulseClock(tesk_hw *hw, uint32_t *i2cctl)
{
    tesk_raise_i2c_clk(hw, i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_HIGH);
    tesk_lower_i2c_clk(hw, i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_LOW);
}

} // namespace

void tesk_raise_i2c_clk(tesk_hw *hw, uint32_t *i2cctl)
{
    const tesk_reg_values &bits = *hw->reg_values;
    if (bits.i2c_clk_oe_n_en != 0) {
        *i2cctl |= bits.i2c_clk_oe_n_en;
        WriteControl(hw, *i2cctl);
    }
    // A slave may hold the clock low: wait until the line reads high.
    for (uint32_t i = 0; i < TESK_I2C_CLOCK_STRETCHING_TIMEOUT; i++) {
        *i2cctl |= bits.i2c_clk_out;
        WriteControl(hw, *i2cctl);
        KepDelayMicroseconds(TESK_I2C_T_LINE_SETTLE);
        *i2cctl = ReadControl(hw);
        if ((*i2cctl & bits.i2c_clk_in) != 0) {
            break;
        }
    }
}

void tesk_lower_i2c_clk(tesk_hw *hw, uint32_t *i2cctl)
{
    const tesk_reg_values &bits = *hw->reg_values;
    *i2cctl &= ~(bits.i2c_clk_out | bits.i2c_clk_oe_n_en);
    WriteControl(hw, *i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_LINE_SETTLE);
}

bool tesk_get_i2c_data(tesk_hw *hw, uint32_t *i2cctl)
{
    const tesk_reg_values &bits = *hw->reg_values;
    if (bits.i2c_data_oe_n_en != 0) {
        *i2cctl |= bits.i2c_data_oe_n_en;
        WriteControl(hw, *i2cctl);
        KepDelayMicroseconds(TESK_I2C_T_LINE_SETTLE);
    }
    return (*i2cctl & bits.i2c_data_in) != 0;
}

int32_t tesk_set_i2c_data(tesk_hw *hw, uint32_t *i2cctl, bool data)
{
    const tesk_reg_values &bits = *hw->reg_values;
    if (data) {
        *i2cctl |= bits.i2c_data_out;
    } else {
        *i2cctl &= ~bits.i2c_data_out;
    }
    *i2cctl &= ~bits.i2c_data_oe_n_en;
    WriteControl(hw, *i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_RISE_FALL_SETUP);
    if (!data) {
        return TESK_SUCCESS;
    }
    if (bits.i2c_data_oe_n_en != 0) {
        *i2cctl |= bits.i2c_data_oe_n_en;
        WriteControl(hw, *i2cctl);
    }
    // A high data line must read back high: a slave may be holding it low.
    *i2cctl = ReadControl(hw);
    if ((*i2cctl & bits.i2c_data_in) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error - I2C data was not set to %X.\n\n", __func__, 1u);
        return TESK_ERR_I2C;
    }
    return TESK_SUCCESS;
}

void tesk_i2c_start(tesk_hw *hw)
{
    uint32_t i2cctl = ReadControl(hw);
    i2cctl |= hw->reg_values->i2c_bb_en;
    // Data falls while the clock is high.
    (void)tesk_set_i2c_data(hw, &i2cctl, true);
    tesk_raise_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_SU_STA);
    (void)tesk_set_i2c_data(hw, &i2cctl, false);
    KepDelayMicroseconds(TESK_I2C_T_HD_STA);
    tesk_lower_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_LOW);
}

void tesk_i2c_stop(tesk_hw *hw)
{
    const tesk_reg_values &bits = *hw->reg_values;
    uint32_t i2cctl = ReadControl(hw);
    // Data rises while the clock is high.
    (void)tesk_set_i2c_data(hw, &i2cctl, false);
    tesk_raise_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_SU_STO);
    (void)tesk_set_i2c_data(hw, &i2cctl, true);
    KepDelayMicroseconds(TESK_I2C_T_BUF);
    if ((bits.i2c_data_oe_n_en | bits.i2c_clk_oe_n_en | bits.i2c_bb_en) != 0) {
        i2cctl &= ~bits.i2c_bb_en;
        i2cctl |= bits.i2c_data_oe_n_en | bits.i2c_clk_oe_n_en;
        WriteControl(hw, i2cctl);
    }
}

int32_t tesk_clock_in_i2c_bit(tesk_hw *hw, bool *data)
{
    uint32_t i2cctl = ReadControl(hw);
    ReleaseDataLine(hw, &i2cctl);
    tesk_raise_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_HIGH);
    i2cctl = ReadControl(hw);
    *data = tesk_get_i2c_data(hw, &i2cctl);
    tesk_lower_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_LOW);
    return TESK_SUCCESS;
}

int32_t tesk_clock_out_i2c_bit(tesk_hw *hw, bool data)
{
    uint32_t i2cctl = ReadControl(hw);
    int32_t status = tesk_set_i2c_data(hw, &i2cctl, data);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C data was not set to %X\n\n", __func__, data ? 1u : 0u);
        return TESK_ERR_I2C;
    }
    tesk_raise_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_HIGH);
    tesk_lower_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_LOW);
    return TESK_SUCCESS;
}

int32_t tesk_clock_in_i2c_byte(tesk_hw *hw, uint8_t *data)
{
    *data = 0;
    for (int i = 7; i >= 0; i--) {
        bool bit = false;
        (void)tesk_clock_in_i2c_bit(hw, &bit);
        *data = static_cast<uint8_t>(*data | (bit ? 1u : 0u) << i);
    }
    return TESK_SUCCESS;
}

int32_t tesk_clock_out_i2c_byte(tesk_hw *hw, uint8_t data)
{
    const tesk_reg_values &bits = *hw->reg_values;
    int32_t status = TESK_SUCCESS;
    for (int i = 7; i >= 0; i--) {
        status = tesk_clock_out_i2c_bit(hw, ((data >> i) & 1u) != 0);
        if (status != TESK_SUCCESS) {
            break;
        }
    }
    // Let the data line go for the slave's acknowledgement.
    uint32_t i2cctl = ReadControl(hw);
    i2cctl |= bits.i2c_data_out | bits.i2c_data_oe_n_en;
    WriteControl(hw, i2cctl);
    return status;
}

int32_t tesk_get_i2c_ack(tesk_hw *hw)
{
    uint32_t i2cctl = ReadControl(hw);
    ReleaseDataLine(hw, &i2cctl);
    tesk_raise_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_HIGH);
    bool nack = true;
    for (uint32_t i = 0; i < TESK_I2C_ACK_POLLS; i++) {
        i2cctl = ReadControl(hw);
        nack = tesk_get_i2c_data(hw, &i2cctl);
        KepDelayMicroseconds(TESK_I2C_T_LINE_SETTLE);
        if (!nack) {
            break;
        }
    }
    int32_t status = TESK_SUCCESS;
    if (nack) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C ack was not received.\n", __func__);
        status = TESK_ERR_I2C;
    }
    tesk_lower_i2c_clk(hw, &i2cctl);
    KepDelayMicroseconds(TESK_I2C_T_LOW);
    return status;
}

void tesk_i2c_bus_clear(tesk_hw *hw)
{
    tesk_i2c_start(hw);
    // The copy is read after the start so that it keeps the bit-bang enable.
    uint32_t i2cctl = ReadControl(hw);
    (void)tesk_set_i2c_data(hw, &i2cctl, true);
    // Nine clocks let a slave left in the middle of a byte finish it and
    // release the data line.
    for (int i = 0; i < 9; i++) {
        PulseClock(hw, &i2cctl);
    }
    tesk_i2c_start(hw);
    tesk_i2c_stop(hw);
}

int32_t tesk_i2c_read_byte_ack(tesk_hw *hw, uint8_t *data)
{
    int32_t status = tesk_clock_in_i2c_byte(hw, data);
    if (status == TESK_SUCCESS) {
        status = tesk_clock_out_i2c_bit(hw, false);
    }
    return status;
}

int32_t tesk_i2c_write_byte_ack(tesk_hw *hw, uint8_t data)
{
    int32_t status = tesk_clock_out_i2c_byte(hw, data);
    if (status == TESK_SUCCESS) {
        status = tesk_get_i2c_ack(hw);
    }
    return status;
}
