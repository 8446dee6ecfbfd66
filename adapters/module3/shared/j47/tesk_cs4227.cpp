// The CS4227 retimer of some J47EM_x boards: its reset line behind an I2C
// port expander, its registers through the link-device operations, the
// check that it came out of reset (or the reset when it did not), and the
// I2C multiplexer pins of the embedded MACs.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j47_features.h"
#include "tesk_port_services.h"

namespace {
constexpr uint32_t kRetimerSettleMs = 10;
// Pins of the I2C multiplexer in ESDP.
constexpr uint32_t kMuxPort1Clear = (1u << 17) | (1u << 1);
constexpr uint32_t kMuxPort1Set = 1u << 9;
constexpr uint32_t kMuxClear = (1u << 16) | (1u << 8);

int32_t PeFailed(int32_t status, const char *func)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: port expander access failed with %d\n\n", func, status);
    return status;
}

// Changes bit 1 of a port-expander register.
int32_t PeBit(tesk_hw *hw, uint8_t reg, bool set, const char *func)
{
    uint8_t value = 0;
    int32_t status = tesk_read_pe(hw, reg, &value);
    if (status != TESK_SUCCESS) {
        return PeFailed(status, func);
    }
    value = set ? static_cast<uint8_t>(value | TESK_PE_BIT1) : static_cast<uint8_t>(value & ~TESK_PE_BIT1);
    status = tesk_write_pe(hw, reg, value);
    return status != TESK_SUCCESS ? PeFailed(status, func) : TESK_SUCCESS;
}

bool TakeMask(tesk_hw *hw, uint32_t mask, const char *func)
{
    const int32_t status = tesk_acquire_swfw_semaphore(hw, mask);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: semaphore failed with %d\n", func, status);
        return false;
    }
    return true;
}
} // namespace

int32_t tesk_read_pe(tesk_hw *hw, uint8_t reg, uint8_t *value)
{
    return tesk_read_i2c_byte_unlocked(hw, reg, TESK_PE, value);
}

int32_t tesk_write_pe(tesk_hw *hw, uint8_t reg, uint8_t value)
{
    return tesk_write_i2c_byte_unlocked(hw, reg, TESK_PE, value);
}

int32_t tesk_read_retimer_reg(tesk_hw *hw, uint16_t reg, uint16_t *value)
{
    return tesk_read_link_reg_unlocked(hw, hw->link.addr, reg, value);
}

int32_t tesk_write_retimer_reg(tesk_hw *hw, uint16_t reg, uint16_t value)
{
    return tesk_write_link_reg_unlocked(hw, hw->link.addr, reg, value);
}

int32_t tesk_reset_cs4227(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = PeBit(hw, TESK_PE_OUTPUT, true, __func__);
    if (status == TESK_SUCCESS) {
        status = PeBit(hw, TESK_PE_CONFIG, false, __func__);
    }
    if (status == TESK_SUCCESS) {
        status = PeBit(hw, TESK_PE_OUTPUT, false, __func__);
    }
    if (status != TESK_SUCCESS) {
        return status;
    }
    KepDelayMicroseconds(TESK_CS4227_RESET_HOLD_US);
    status = PeBit(hw, TESK_PE_OUTPUT, true, __func__);
    if (status != TESK_SUCCESS) {
        return status;
    }
    KepDelayMilliseconds(TESK_CS4227_RESET_DELAY_MS);
    for (uint32_t i = 0; i < TESK_CS4227_CHECK_ATTEMPTS; i++) {
        uint16_t value = 0;
        if (tesk_read_retimer_reg(hw, TESK_CS4227_EFUSE_STATUS, &value) == TESK_SUCCESS &&
            value == TESK_CS4227_EFUSE_LOADED) {
            if (tesk_read_retimer_reg(hw, TESK_CS4227_EEPROM_STATUS, &value) == TESK_SUCCESS &&
                (value & TESK_CS4227_EEPROM_LOADED) != 0) {
                return TESK_SUCCESS;
            }
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: CS4227 EEPROM did not load successfully.\n", __func__);
            return TESK_ERR_PHY;
        }
        KepDelayMilliseconds(TESK_CS4227_CHECK_DELAY_MS);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: CS4227 reset did not complete.\n", __func__);
    return TESK_ERR_PHY;
}

void tesk_check_cs4227(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t mask = hw->phy.phy_semaphore_mask;
    bool held = false;
    for (uint32_t i = 0; i < TESK_CS4227_CHECK_ATTEMPTS && !held; i++) {
        if (!TakeMask(hw, mask, __func__)) {
            KepDelayMilliseconds(TESK_CS4227_CHECK_DELAY_MS);
            continue;
        }
        uint16_t value = 0;
        const int32_t status = tesk_read_retimer_reg(hw, TESK_CS4227_SCRATCH, &value);
        if (status == TESK_SUCCESS && value == TESK_CS4227_RESET_COMPLETE) {
            tesk_release_swfw_semaphore(hw, mask);
            KepDelayMilliseconds(hw->eeprom.semaphore_delay);
            return;
        }
        if (status == TESK_SUCCESS && value == TESK_CS4227_RESET_PENDING) {
            tesk_release_swfw_semaphore(hw, mask);
            KepDelayMilliseconds(TESK_CS4227_CHECK_DELAY_MS);
            continue;
        }
        held = true; // unreadable or unknown: reset it with the mask held
    }
    if (!held && !TakeMask(hw, mask, __func__)) {
        return;
    }
    const int32_t status = tesk_reset_cs4227(hw);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: CS4227 reset failed: %d\n", __func__, status);
    } else {
        // Others may see the reset under way, then done.
        (void)tesk_write_retimer_reg(hw, TESK_CS4227_SCRATCH, TESK_CS4227_RESET_PENDING);
        tesk_release_swfw_semaphore(hw, mask);
        KepDelayMilliseconds(kRetimerSettleMs);
        if (!TakeMask(hw, mask, __func__)) {
            return;
        }
        (void)tesk_write_retimer_reg(hw, TESK_CS4227_SCRATCH, TESK_CS4227_RESET_COMPLETE);
    }
    tesk_release_swfw_semaphore(hw, mask);
    KepDelayMilliseconds(hw->eeprom.semaphore_delay);
}

void tesk_setup_i2c_mux_pins_j47em(tesk_hw *hw)
{
    uint32_t esdp = tesk_read_reg(hw, TESK_ESDP);
    if (hw->bus.lan_id == 1) {
        esdp &= ~kMuxPort1Clear;
        esdp |= kMuxPort1Set;
    }
    esdp &= ~kMuxClear;
    tesk_write_reg(hw, TESK_ESDP, esdp);
    tesk_write_flush(hw);
}
