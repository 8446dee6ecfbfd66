// The NVM of the 2.5-gigabit MAC (Q71): its parameters from EECD, flash
// presence, the shadow RAM in 512-word chunks, the LED default and the
// checksum, whose update ends with the flash update (fumo_q71_flash.cpp).
#include "fumo_q71.h"

#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_nvm.h"
#include "fumo_q70.h"
#include "fumo_q70_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

constexpr uint16_t kBitDelayUs = 1;
constexpr uint16_t kOpcodeBits = 8;
constexpr uint16_t kAddressBitsWide = 16;
constexpr uint16_t kAddressBitsNarrow = 8;
constexpr uint16_t kPageLarge = 128;
constexpr uint16_t kPageWide = 32;
constexpr uint16_t kPageNarrow = 8;

} // namespace

bool fumo_get_flash_presence_q71(fumo_hw *hw)
{
    Trace(__func__);
    return (fumo_read_reg(hw, FUMO_EECD) & FUMO_EECD_FLASH_PRESENT) != 0;
}

int32_t fumo_init_nvm_params_q71(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
    const uint32_t exponent =
        ((eecd >> FUMO_Q7X_EECD_SIZE_SHIFT) & FUMO_Q7X_EECD_SIZE_MASK) + FUMO_Q7X_NVM_WORD_SIZE_BASE_SHIFT;
    const uint32_t capped = exponent > FUMO_Q7X_NVM_MAX_SIZE_EXPONENT ? FUMO_Q7X_NVM_MAX_SIZE_EXPONENT : exponent;
    const bool wide = (eecd & FUMO_Q7X_EECD_ADDR_BITS) != 0;
    fumo_nvm_part &nvm = hw->nvm;
    nvm.word_size = static_cast<uint16_t>(1u << capped);
    nvm.delay_usec = kBitDelayUs;
    nvm.opcode_bits = kOpcodeBits;
    nvm.address_bits = wide ? kAddressBitsWide : kAddressBitsNarrow;
    nvm.page_size = exponent >= FUMO_Q7X_NVM_MAX_SIZE_EXPONENT ? kPageLarge : (wide ? kPageWide : kPageNarrow);

    fumo_nvm_ops &ops = nvm.ops;
    ops.acquire = fumo_acquire_nvm_q71;
    ops.release = fumo_release_nvm_q71;
    ops.valid_led_default = fumo_valid_led_default_q71;
    if (fumo_get_flash_presence_q71(hw)) {
        nvm.type = FUMO_NVM_FLASH_HW;
        ops.read = fumo_read_nvm_srrd_q71;
        ops.write = fumo_write_nvm_srwr_q71;
        ops.validate = fumo_validate_nvm_checksum_q71;
        ops.update = fumo_update_nvm_checksum_q71;
    } else {
        nvm.type = FUMO_NVM_NONE;
        ops.read = fumo_null_read_nvm;
        ops.write = fumo_null_write_nvm;
        ops.validate = fumo_null_ops_generic;
        ops.update = fumo_null_ops_generic;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_read_nvm_srrd_q71(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    return fumo_sr_chunked_q70(hw, offset, words, data, fumo_read_nvm_eerd);
}

int32_t __fumo_write_nvm_srwr(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    return fumo_write_sr_words_q70(hw, offset, words, data, __func__);
}

int32_t fumo_write_nvm_srwr_q71(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    return fumo_sr_chunked_q70(hw, offset, words, data, __fumo_write_nvm_srwr);
}

int32_t fumo_valid_led_default_q71(fumo_hw *hw, uint16_t *data)
{
    Trace(__func__);
    return fumo_led_default_q70(hw, data);
}

int32_t fumo_validate_nvm_checksum_q71(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_validate_sr_checksum_q70(hw);
}

int32_t fumo_update_nvm_checksum_q71(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t word = 0;
    int32_t status = fumo_read_nvm_eerd(hw, 0, 1, &word);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", __func__);
        return status;
    }
    if (hw->nvm.ops.acquire == nullptr || hw->nvm.ops.acquire(hw) != FUMO_SUCCESS) {
        return FUMO_ERR_NVM_SEMAPHORE;
    }
    uint16_t sum = 0;
    for (uint16_t i = 0; i < FUMO_NVM_CHECKSUM_REG; i++) {
        status = fumo_read_nvm_eerd(hw, i, 1, &word);
        if (status != FUMO_SUCCESS) {
            hw->nvm.ops.release(hw);
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error while updating\n", __func__);
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: checksum.\n", __func__);
            return status;
        }
        sum = static_cast<uint16_t>(sum + word);
    }
    uint16_t checksum = static_cast<uint16_t>(FUMO_NVM_SUM - sum);
    status = __fumo_write_nvm_srwr(hw, FUMO_NVM_CHECKSUM_REG, 1, &checksum);
    hw->nvm.ops.release(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Write Error while updating checksum.\n", __func__);
        return status;
    }
    return fumo_update_flash_q71(hw);
}
