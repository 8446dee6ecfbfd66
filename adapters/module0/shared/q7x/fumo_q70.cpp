// The integrated-NVM MAC (Q70) and its flashless variant: the initializer
// on top of the server family, the NVM parameters for the flash-backed and
// the iNVM-only part, flash presence, the LED default, the configuration
// wait and hardware initialization.
#include "fumo_q70.h"

#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_q60.h"
#include "fumo_q60_nvm.h"
#include "fumo_q70_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

} // namespace

void fumo_init_function_pointers_invm(fumo_hw *hw)
{
    Trace(__func__);
    fumo_init_function_pointers_Q60(hw);
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_q70;
}

bool fumo_get_flash_presence_q70(fumo_hw *hw)
{
    Trace(__func__);
    return (fumo_read_reg(hw, FUMO_EECD) & FUMO_EECD_FLASH_PRESENT) != 0;
}

int32_t fumo_init_nvm_params_q70(fumo_hw *hw)
{
    Trace(__func__);
    const int32_t status = fumo_init_nvm_params_Q60(hw);
    fumo_nvm_ops &ops = hw->nvm.ops;
    ops.acquire = fumo_acquire_nvm_q70;
    ops.release = fumo_release_nvm_q70;
    ops.valid_led_default = fumo_valid_led_default_q70;
    if (fumo_get_flash_presence_q70(hw)) {
        hw->nvm.type = FUMO_NVM_FLASH_HW;
        ops.read = fumo_read_nvm_srrd_q70;
        ops.write = fumo_write_nvm_srwr_q70;
        ops.validate = fumo_validate_nvm_checksum_q70;
        ops.update = fumo_update_nvm_checksum_q70;
    } else {
        // The iNVM is one-time programmable: writes land nowhere and there
        // is no checksum to keep.
        hw->nvm.type = FUMO_NVM_INVM;
        ops.read = fumo_read_invm_q70;
        ops.write = fumo_null_write_nvm;
        ops.validate = fumo_null_ops_generic;
        ops.update = fumo_null_ops_generic;
    }
    return status;
}

int32_t fumo_led_default_q70(fumo_hw *hw, uint16_t *data)
{
    if (fumo_read_nvm(hw, FUMO_Q7X_LED_DEFAULT_WORD, 1, data) != FUMO_SUCCESS) {
        *data = FUMO_Q7X_NVM_WORD_ERASED;
    }
    if (*data == 0 || *data == FUMO_Q7X_NVM_WORD_ERASED) {
        *data = hw->phy.media_type == FUMO_MEDIA_TYPE_INTERNAL_SERDES ? FUMO_Q7X_LED_DEFAULT_SERDES
                                                                      : FUMO_Q7X_LED_DEFAULT_COPPER;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_valid_led_default_q70(fumo_hw *hw, uint16_t *data)
{
    Trace(__func__);
    return fumo_led_default_q70(hw, data);
}

int32_t fumo_wait_cfg_done_q70(fumo_hw *hw, const char *caller)
{
    for (uint32_t i = 0; i < FUMO_Q7X_CFG_DONE_ATTEMPTS; i++) {
        if ((fumo_read_reg(hw, FUMO_Q7X_EEMNGCTL) & FUMO_Q7X_EEMNGCTL_CFG_DONE) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMilliseconds(FUMO_Q7X_CFG_DONE_DELAY_MS);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MNG configuration cycle has not completed.\n", caller);
    return FUMO_SUCCESS;
}

int32_t fumo_get_cfg_done_q70(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_wait_cfg_done_q70(hw, __func__);
}

int32_t fumo_init_hw_q70(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type >= fumo_Q70 && !fumo_get_flash_presence_q70(hw)) {
        const int32_t status = fumo_pll_workaround_q70(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    hw->phy.ops.get_cfg_done = fumo_get_cfg_done_q70;
    if (fumo_id_led_init(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error initializing identification LED\n", __func__);
    }
    return fumo_init_hw_base(hw);
}
