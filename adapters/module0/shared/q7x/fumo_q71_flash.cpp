// The flash update of the 2.5-gigabit MAC (Q71): with valid firmware the
// chip copies the shadow RAM to the flash on EECD's command; without it,
// and unless the flash security register forbids it, the shared code
// programs the active bank's sector itself, word by word, through the FLSW
// command registers.
#include "fumo_q71.h"

#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_q70.h"
#include "fumo_q70_regs.h"
#include "fumo_q7x_flash.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Programs the active bank's sector from the shadow RAM: shadow-RAM word i
// goes to byte 2 x i of the bank, bank 0 at flash byte 0 and bank 1 at
// 0x1000 (the 4 KB sector behind it).
int32_t ProgramFlashFromShadowRam(fumo_hw *hw, const char *caller)
{
    const bool bank1 = (fumo_read_reg(hw, FUMO_EECD) & FUMO_Q7X_EECD_SEC1VAL) != 0;
    const uint32_t base = bank1 ? FUMO_Q71_FLASH_BANK1_BYTE : 0u;
    // The sector erased is the one the words below are written to, so that
    // no word lands on unerased flash.
    int32_t status = fumo_write_erase_flash_command_q71(hw, FUMO_Q71_FLSW_ERASE_SECTOR, base);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Sector erase failed\n", caller);
        return status;
    }
    for (uint32_t i = 0; i < FUMO_Q71_FLASH_SECTOR_WORDS; i++) {
        status = fumo_set_flsw_flash_burst_counter_q71(hw, FUMO_Q71_FLASH_BURST_BYTES);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        status = fumo_write_erase_flash_command_q71(hw, FUMO_Q71_FLSW_WRITE, base + 2 * i);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        uint16_t word = 0;
        status = fumo_read_nvm_eerd(hw, static_cast<uint16_t>(i), 1, &word);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read from EEPROM\n", caller);
            return status;
        }
        fumo_write_reg(hw, FUMO_Q71_FLSWDATA, word);
        status = fumo_poll_eerd_eewr_done(hw, FUMO_NVM_POLL_READ);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        KepDelayMicroseconds(FUMO_Q71_FLASH_WORD_DELAY_US);
    }
    return FUMO_SUCCESS;
}

} // namespace

int32_t fumo_pool_flash_update_done_q71(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_q7x::WaitFlashUpdateDone(hw);
}

int32_t fumo_update_flash_q71(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t flsecu = fumo_read_reg(hw, FUMO_Q71_FLSECU);
    const uint32_t fwsm = fumo_read_reg(hw, FUMO_Q7X_FWSM);
    if ((fwsm & FUMO_Q7X_FWSM_FW_VALID) != 0) {
        return fumo_commit_flash_q70(hw, __func__);
    }
    if ((flsecu & FUMO_Q71_FLSECU_BLK_SW_ACCESS) != 0) {
        return FUMO_SUCCESS;
    }
    return ProgramFlashFromShadowRam(hw, __func__);
}

int32_t fumo_set_flsw_flash_burst_counter_q71(fumo_hw *hw, uint32_t burst_counter)
{
    Trace(__func__);
    if (burst_counter > FUMO_Q71_FLSWCNT_MAX) {
        return FUMO_ERR_Q71_FLASH_COMMAND;
    }
    fumo_write_reg(hw, FUMO_Q71_FLSWCNT, burst_counter);
    return FUMO_SUCCESS;
}

int32_t fumo_write_erase_flash_command_q71(fumo_hw *hw, uint32_t opcode, uint32_t address)
{
    Trace(__func__);
    for (uint32_t i = 0; i < FUMO_Q71_FLSW_CMD_ATTEMPTS; i++) {
        if ((fumo_read_reg(hw, FUMO_Q71_FLSWCTL) & FUMO_Q71_FLSWCTL_DONE) != 0) {
            fumo_write_reg(hw, FUMO_Q71_FLSWCTL, opcode | address);
            if ((fumo_read_reg(hw, FUMO_Q71_FLSWCTL) & FUMO_Q71_FLSWCTL_CMDV) != 0) {
                return FUMO_SUCCESS;
            }
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Write flash command failed\n", __func__);
            return FUMO_ERR_Q71_FLASH_COMMAND;
        }
        KepDelayMicroseconds(FUMO_Q71_FLSW_CMD_DELAY_US);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash transaction was not done\n", __func__);
    return FUMO_ERR_NVM;
}
