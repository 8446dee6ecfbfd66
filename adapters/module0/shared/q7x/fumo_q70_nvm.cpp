// The shadow RAM of the integrated-NVM MAC (Q70): reads through the EEPROM
// read register and writes through the shadow-RAM write register, both in
// chunks of 512 words under the NVM semaphore; the checksum over the shadow
// RAM; and the flash update, in which the chip copies the shadow RAM to the
// flash when EECD asks it to. The chunking, the write loop and the flash
// update are shared with Q71.
#include "fumo_q70.h"

#include "fumo_api.h"
#include "fumo_q70_regs.h"
#include "fumo_q7x_flash.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

void ReleaseNvm(fumo_hw *hw)
{
    if (hw->nvm.ops.release != nullptr) {
        hw->nvm.ops.release(hw);
    }
}

} // namespace

// ---- Shared with Q71 ------------------------------------------------------------------------

int32_t fumo_sr_chunked_q70(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data, fumo_sr_chunk_op op)
{
    int32_t status = FUMO_SUCCESS;
    for (uint32_t done = 0; done < words; done += FUMO_Q7X_SR_CHUNK_WORDS) {
        const uint32_t left = words - done;
        const uint32_t count = left > FUMO_Q7X_SR_CHUNK_WORDS ? FUMO_Q7X_SR_CHUNK_WORDS : left;
        if (hw->nvm.ops.acquire == nullptr || hw->nvm.ops.acquire(hw) != FUMO_SUCCESS) {
            return FUMO_ERR_NVM_SEMAPHORE;
        }
        // An offset past 0xFFFF cannot be a word of the NVM: the road's own
        // bounds check refuses the clipped value.
        const uint32_t start = static_cast<uint32_t>(offset) + done;
        const uint16_t chunkOffset = start > 0xFFFFu ? 0xFFFFu : static_cast<uint16_t>(start);
        status = op(hw, chunkOffset, static_cast<uint16_t>(count), data == nullptr ? nullptr : data + done);
        ReleaseNvm(hw);
        if (status != FUMO_SUCCESS) {
            break;
        }
    }
    return status;
}

int32_t fumo_write_sr_words_q70(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data, const char *caller)
{
    const uint32_t size = hw->nvm.word_size;
    if (offset >= size || words > size - offset || words == 0 || data == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: nvm parameter(s) out of bounds\n", caller);
        return FUMO_ERR_NVM;
    }
    for (uint32_t i = 0; i < words; i++) {
        const uint32_t command = ((static_cast<uint32_t>(offset) + i) << FUMO_NVM_RW_ADDR_SHIFT) |
                                 (static_cast<uint32_t>(data[i]) << FUMO_NVM_RW_REG_DATA_SHIFT) |
                                 FUMO_NVM_RW_REG_START;
        fumo_write_reg(hw, FUMO_Q7X_SRWR, command);
        bool done = false;
        for (uint32_t poll = 0; poll < FUMO_Q7X_SRWR_ATTEMPTS; poll++) {
            if ((fumo_read_reg(hw, FUMO_Q7X_SRWR) & FUMO_NVM_RW_REG_DONE) != 0) {
                done = true;
                break;
            }
            KepDelayMicroseconds(FUMO_Q7X_SRWR_DELAY_US);
        }
        if (!done) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Shadow RAM write EEWR timed out\n", caller);
            return FUMO_ERR_NVM;
        }
    }
    return FUMO_SUCCESS;
}

int32_t fumo_commit_flash_q70(fumo_hw *hw, const char *caller)
{
    if (fumo_pool_flash_update_done_q70(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash update time out\n", caller);
        return FUMO_ERR_NVM;
    }
    fumo_write_reg(hw, FUMO_EECD, fumo_read_reg(hw, FUMO_EECD) | FUMO_Q7X_EECD_FLUPD);
    if (fumo_pool_flash_update_done_q70(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash update time out\n", caller);
        return FUMO_ERR_NVM;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash update complete\n", caller);
    return FUMO_SUCCESS;
}

int32_t fumo_validate_sr_checksum_q70(fumo_hw *hw)
{
    if (hw->nvm.ops.acquire == nullptr || hw->nvm.ops.acquire(hw) != FUMO_SUCCESS) {
        return FUMO_ERR_NVM_SEMAPHORE;
    }
    // The generic validation reads through the read operation, which would
    // take the semaphore held here once more: read the register directly.
    const auto read = hw->nvm.ops.read;
    hw->nvm.ops.read = fumo_read_nvm_eerd;
    const int32_t status = fumo_validate_nvm_checksum_generic(hw);
    hw->nvm.ops.read = read;
    ReleaseNvm(hw);
    return status;
}

// ---- Q70 ------------------------------------------------------------------------------------

int32_t fumo_read_nvm_srrd_q70(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    return fumo_sr_chunked_q70(hw, offset, words, data, fumo_read_nvm_eerd);
}

int32_t fumo_write_nvm_srwr(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    return fumo_write_sr_words_q70(hw, offset, words, data, __func__);
}

int32_t fumo_write_nvm_srwr_q70(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    return fumo_sr_chunked_q70(hw, offset, words, data, fumo_write_nvm_srwr);
}

int32_t fumo_validate_nvm_checksum_q70(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_validate_sr_checksum_q70(hw);
}

int32_t fumo_update_nvm_checksum_q70(fumo_hw *hw)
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
            ReleaseNvm(hw);
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error while updating checksum.\n", __func__);
            return status;
        }
        sum = static_cast<uint16_t>(sum + word);
    }
    uint16_t checksum = static_cast<uint16_t>(FUMO_NVM_SUM - sum);
    status = fumo_write_nvm_srwr(hw, FUMO_NVM_CHECKSUM_REG, 1, &checksum);
    ReleaseNvm(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Write Error while updating checksum.\n", __func__);
        return status;
    }
    return fumo_update_flash_q70(hw);
}

int32_t fumo_pool_flash_update_done_q70(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_q7x::WaitFlashUpdateDone(hw);
}

int32_t fumo_update_flash_q70(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_commit_flash_q70(hw, __func__);
}
