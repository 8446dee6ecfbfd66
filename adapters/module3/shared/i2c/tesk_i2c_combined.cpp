// The combined 16-bit register access of the J47EM_x link device over the
// module I2C bus: a 15-bit register address in two bytes (bit 0 of the
// first byte: 1 read, 0 write) and a one's-complement checksum byte that
// the device checks.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_i2c.h"

namespace {

uint8_t HighByte(uint16_t value) { return static_cast<uint8_t>(value >> 8); }
uint8_t LowByte(uint16_t value) { return static_cast<uint8_t>(value & 0xFFu); }

// Writes each byte with its ACK; the first failing status.
int32_t WriteBytes(tesk_hw *hw, const uint8_t *bytes, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        int32_t status = tesk_i2c_write_byte_ack(hw, bytes[i]);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    return TESK_SUCCESS;
}

// The read: address and command, repeated start, address with the read
// bit, the value's two bytes and the device's checksum byte.
int32_t ReadOnce(tesk_hw *hw, const uint8_t command[4], uint16_t *val)
{
    tesk_i2c_start(hw);
    int32_t status = WriteBytes(hw, command, 4);
    if (status != TESK_SUCCESS) {
        return status;
    }
    tesk_i2c_start(hw);
    uint8_t high = 0;
    uint8_t low = 0;
    uint8_t checksum = 0;
    if ((status = tesk_i2c_write_byte_ack(hw, static_cast<uint8_t>(command[0] | TESK_I2C_READ_BIT))) != TESK_SUCCESS ||
        (status = tesk_i2c_read_byte_ack(hw, &high)) != TESK_SUCCESS ||
        (status = tesk_i2c_read_byte_ack(hw, &low)) != TESK_SUCCESS ||
        (status = tesk_clock_in_i2c_byte(hw, &checksum)) != TESK_SUCCESS ||
        (status = tesk_clock_out_i2c_bit(hw, false)) != TESK_SUCCESS) {
        return status;
    }
    tesk_i2c_stop(hw);
    // The device's checksum byte is read but not compared.
    *val = static_cast<uint16_t>(high << 8 | low);
    return TESK_SUCCESS;
}

int32_t WriteOnce(tesk_hw *hw, const uint8_t command[6])
{
    tesk_i2c_start(hw);
    int32_t status = WriteBytes(hw, command, 6);
    if (status == TESK_SUCCESS) {
        tesk_i2c_stop(hw);
    }
    return status;
}

// Runs one transaction up to `attempts` times, each under the PHY
// semaphore when locked and followed by a bus clear when it fails.
template <typename Transaction>
int32_t Attempt(tesk_hw *hw, bool lock, uint32_t attempts, const char *caller, bool read, Transaction once)
{
    for (uint32_t attempt = 1; attempt <= attempts; attempt++) {
        if (lock && tesk_acquire_swfw_semaphore(hw, hw->phy.phy_semaphore_mask) != TESK_SUCCESS) {
            return TESK_ERR_SWFW_SYNC;
        }
        const int32_t status = once();
        if (status != TESK_SUCCESS) {
            tesk_i2c_bus_clear(hw);
        }
        if (lock) {
            tesk_release_swfw_semaphore(hw, hw->phy.phy_semaphore_mask);
        }
        if (status == TESK_SUCCESS) {
            return TESK_SUCCESS;
        }
        const bool retrying = attempt < attempts;
        if (read) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, retrying ? "%s: I2C byte read combined error - Retrying.\n"
                                                       : "%s: I2C byte read combined error.\n",
                          caller);
        } else {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, retrying ? "%s: I2C byte write combined error - Retrying.\n"
                                                       : "%s: I2C byte write combined error.\n",
                          caller);
        }
    }
    return TESK_ERR_I2C;
}

} // namespace

uint8_t tesk_ones_comp_byte_sum(uint8_t a, uint8_t b)
{
    uint32_t sum = static_cast<uint32_t>(a) + b;
    return static_cast<uint8_t>((sum & 0xFFu) + (sum >> 8));
}

int32_t tesk_read_i2c_combined_generic_int(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val, bool lock)
{
    const uint8_t high = static_cast<uint8_t>((reg >> 7) | 1u);
    const uint8_t low = LowByte(reg);
    const uint8_t command[4] = {addr, high, low, static_cast<uint8_t>(~tesk_ones_comp_byte_sum(high, low))};
    return Attempt(hw, lock, TESK_I2C_COMBINED_READ_ATTEMPTS, __func__, true,
                   [&] { return ReadOnce(hw, command, val); });
}

int32_t tesk_write_i2c_combined_generic_int(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val, bool lock)
{
    const uint8_t high = static_cast<uint8_t>((reg >> 7) & 0xFEu);
    const uint8_t low = LowByte(reg);
    uint8_t sum = tesk_ones_comp_byte_sum(high, low);
    sum = tesk_ones_comp_byte_sum(sum, HighByte(val));
    sum = tesk_ones_comp_byte_sum(sum, LowByte(val));
    const uint8_t command[6] = {addr, high, low, HighByte(val), LowByte(val), static_cast<uint8_t>(~sum)};
    return Attempt(hw, lock, TESK_I2C_COMBINED_WRITE_ATTEMPTS, __func__, false,
                   [&] { return WriteOnce(hw, command); });
}
