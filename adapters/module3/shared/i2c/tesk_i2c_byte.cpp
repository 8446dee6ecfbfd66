// Byte read and write transactions on the module I2C bus: a random read
// (address, offset, repeated start, address with the read bit, one byte
// without ACK) and a byte write, each holding the port's PHY
// software/firmware semaphore when asked to, clearing the bus after every
// failure and retrying.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_i2c.h"
#include "tesk_sfp.h"

namespace {

bool TakeSemaphore(tesk_hw *hw, bool lock)
{
    return !lock || tesk_acquire_swfw_semaphore(hw, hw->phy.phy_semaphore_mask) == TESK_SUCCESS;
}

void GiveSemaphore(tesk_hw *hw, bool lock)
{
    if (lock) {
        tesk_release_swfw_semaphore(hw, hw->phy.phy_semaphore_mask);
    }
}

// One random read of a byte; the first failing step's status.
int32_t ReadOnce(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data)
{
    int32_t status = TESK_SUCCESS;
    tesk_i2c_start(hw);
    if ((status = tesk_i2c_write_byte_ack(hw, dev_addr)) != TESK_SUCCESS ||
        (status = tesk_i2c_write_byte_ack(hw, byte_offset)) != TESK_SUCCESS) {
        return status;
    }
    tesk_i2c_start(hw);
    if ((status = tesk_i2c_write_byte_ack(hw, static_cast<uint8_t>(dev_addr | TESK_I2C_READ_BIT))) != TESK_SUCCESS ||
        (status = tesk_clock_in_i2c_byte(hw, data)) != TESK_SUCCESS ||
        (status = tesk_clock_out_i2c_bit(hw, true)) != TESK_SUCCESS) { // no ACK: the last byte
        return status;
    }
    tesk_i2c_stop(hw);
    return TESK_SUCCESS;
}

int32_t WriteOnce(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data)
{
    int32_t status = TESK_SUCCESS;
    tesk_i2c_start(hw);
    if ((status = tesk_i2c_write_byte_ack(hw, dev_addr)) != TESK_SUCCESS ||
        (status = tesk_i2c_write_byte_ack(hw, byte_offset)) != TESK_SUCCESS ||
        (status = tesk_i2c_write_byte_ack(hw, data)) != TESK_SUCCESS) {
        return status;
    }
    tesk_i2c_stop(hw);
    return TESK_SUCCESS;
}

} // namespace

int32_t tesk_read_i2c_byte_generic_int(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data, bool lock)
{
    *data = 0;
    uint32_t max_retry = hw->mac.type < tesk_mac_J47 ? TESK_I2C_READ_RETRIES_OLD : TESK_I2C_READ_RETRIES;
    if (tesk_module_probe_pending(hw, byte_offset, dev_addr)) {
        max_retry = TESK_I2C_READ_RETRIES_OLD;
    }
    int32_t status = TESK_SUCCESS;
    for (uint32_t retry = 0; retry <= max_retry; retry++) {
        if (!TakeSemaphore(hw, lock)) {
            return TESK_ERR_SWFW_SYNC;
        }
        status = ReadOnce(hw, byte_offset, dev_addr, data);
        if (status == TESK_SUCCESS) {
            GiveSemaphore(hw, lock);
            return TESK_SUCCESS;
        }
        tesk_i2c_bus_clear(hw);
        if (lock) {
            GiveSemaphore(hw, lock);
            KepDelayMilliseconds(TESK_I2C_RETRY_DELAY_MS);
        }
        if (retry < max_retry) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C byte read error - Retrying.\n", __func__);
        } else {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C byte read error.\n", __func__);
        }
    }
    return status;
}

int32_t tesk_read_i2c_byte_locked(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data)
{
    return tesk_read_i2c_byte_generic_int(hw, byte_offset, dev_addr, data, true);
}

int32_t tesk_read_i2c_byte_nolock(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data)
{
    return tesk_read_i2c_byte_generic_int(hw, byte_offset, dev_addr, data, false);
}

int32_t tesk_write_i2c_byte_generic_int(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data, bool lock)
{
    if (!TakeSemaphore(hw, lock)) {
        return TESK_ERR_SWFW_SYNC;
    }
    int32_t status = TESK_SUCCESS;
    for (uint32_t attempt = 1; attempt <= TESK_I2C_WRITE_ATTEMPTS; attempt++) {
        status = WriteOnce(hw, byte_offset, dev_addr, data);
        if (status == TESK_SUCCESS) {
            break;
        }
        tesk_i2c_bus_clear(hw);
        if (attempt < TESK_I2C_WRITE_ATTEMPTS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C byte write error - Retrying.\n", __func__);
        } else {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: I2C byte write error.\n", __func__);
        }
    }
    GiveSemaphore(hw, lock);
    return status;
}

int32_t tesk_write_i2c_byte_locked(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data)
{
    return tesk_write_i2c_byte_generic_int(hw, byte_offset, dev_addr, data, true);
}

int32_t tesk_write_i2c_byte_nolock(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data)
{
    return tesk_write_i2c_byte_generic_int(hw, byte_offset, dev_addr, data, false);
}

int32_t tesk_read_i2c_eeprom_generic(tesk_hw *hw, uint8_t byte_offset, uint8_t *eeprom_data)
{
    return tesk_read_i2c_byte(hw, byte_offset, TESK_I2C_EEPROM_DEV_ADDR, eeprom_data);
}

int32_t tesk_write_i2c_eeprom_generic(tesk_hw *hw, uint8_t byte_offset, uint8_t eeprom_data)
{
    return tesk_write_i2c_byte(hw, byte_offset, TESK_I2C_EEPROM_DEV_ADDR, eeprom_data);
}

int32_t tesk_read_i2c_sff8472_generic(tesk_hw *hw, uint8_t byte_offset, uint8_t *sff8472_data)
{
    return tesk_read_i2c_byte(hw, byte_offset, TESK_I2C_EEPROM_DEV_ADDR2, sff8472_data);
}
