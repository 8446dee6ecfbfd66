// Shadow RAM writes through the NVM update command, within one 4 KB sector
// each, and the Shadow RAM checksum: computed, written and validated.
#include "dorv_aq_cmds.h"
#include "dorv_nvm.h"
#include "dorv_osdep.h"
#include "kepbytes.h"

namespace {
constexpr uint32_t kMaxWriteWords = DORV_SR_SECTOR_SIZE_IN_WORDS;

uint32_t SectorOf(uint32_t word) { return word / DORV_SR_SECTOR_SIZE_IN_WORDS; }

bool InArea(uint32_t word, uint16_t start, uint32_t size) { return word >= start && word < start + size; }
} // namespace

dorv_status dorv_write_nvm_aq(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset, uint16_t words,
                              void *data, bool last_command)
{
    if (offset + words > hw->nvm.sr_size) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "%s: NVM write error: offset beyond Shadow RAM limit.\n", __func__);
        return DORV_ERR_NVM;
    }
    if (words > kMaxWriteWords) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "%s: NVM write fail error: cannot write more than 4KB in a single write.\n",
                         __func__);
        return DORV_ERR_NVM;
    }
    if (words != 0 && SectorOf(offset) != SectorOf(offset + words - 1)) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "%s: NVM write error: cannot spread over two sectors in a single write.\n",
                         __func__);
        return DORV_ERR_NVM;
    }
    // The firmware takes little-endian words.
    uint8_t bytes[kMaxWriteWords * 2];
    const auto *in = static_cast<const uint16_t *>(data);
    for (uint16_t i = 0; i < words; i++) {
        KepPutLe16(bytes + 2 * i, in[i]);
    }
    return dorv_aq_update_nvm(hw, module_pointer, offset * 2, static_cast<uint16_t>(words * 2), bytes, last_command,
                              DORV_NVM_PRESERVATION_NONE, nullptr);
}

dorv_status __dorv_write_nvm_word(struct dorv_hw *hw, uint32_t offset, void *data)
{
    return dorv_write_nvm_aq(hw, 0, offset, 1, data, false);
}

dorv_status __dorv_write_nvm_buffer(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset, uint16_t words,
                                    void *data)
{
    return dorv_write_nvm_aq(hw, module_pointer, offset, words, data, false);
}

dorv_status dorv_calc_nvm_checksum(struct dorv_hw *hw, uint16_t *checksum)
{
    struct dorv_virt_mem work = {};
    dorv_status status = dorv_alloc_virt_mem(hw, &work, DORV_SR_SECTOR_SIZE_IN_WORDS * sizeof(uint16_t));
    if (status != DORV_SUCCESS) {
        return status;
    }
    auto *block = static_cast<uint16_t *>(work.va);
    uint16_t vpd = 0;
    uint16_t pcieAlt = 0;
    if (dorv_read_nvm_word(hw, DORV_SR_VPD_PTR, &vpd) != DORV_SUCCESS ||
        dorv_read_nvm_word(hw, DORV_SR_PCIE_ALT_AUTO_LOAD_PTR, &pcieAlt) != DORV_SUCCESS) {
        (void)dorv_free_virt_mem(hw, &work);
        return DORV_ERR_NVM_CHECKSUM;
    }
    uint16_t sum = 0;
    for (uint32_t i = 0; i < hw->nvm.sr_size; i++) {
        if (i % DORV_SR_SECTOR_SIZE_IN_WORDS == 0) {
            uint16_t words = DORV_SR_SECTOR_SIZE_IN_WORDS;
            if (__dorv_read_nvm_buffer(hw, static_cast<uint16_t>(i), &words, block) != DORV_SUCCESS) {
                (void)dorv_free_virt_mem(hw, &work);
                return DORV_ERR_NVM_CHECKSUM;
            }
        }
        if (i == DORV_SR_SW_CHECKSUM_WORD || InArea(i, vpd, DORV_SR_VPD_MODULE_MAX_SIZE) ||
            InArea(i, pcieAlt, DORV_SR_PCIE_ALT_MODULE_MAX_SIZE)) {
            continue;
        }
        sum = static_cast<uint16_t>(sum + block[i % DORV_SR_SECTOR_SIZE_IN_WORDS]);
    }
    *checksum = static_cast<uint16_t>(DORV_SR_SW_CHECKSUM_BASE - sum);
    (void)dorv_free_virt_mem(hw, &work);
    return DORV_SUCCESS;
}

dorv_status dorv_update_nvm_checksum(struct dorv_hw *hw)
{
    uint16_t checksum = 0;
    dorv_status status = dorv_calc_nvm_checksum(hw, &checksum);
    if (status != DORV_SUCCESS) {
        return status;
    }
    return dorv_write_nvm_aq(hw, 0, DORV_SR_SW_CHECKSUM_WORD, 1, &checksum, true);
}

dorv_status dorv_validate_nvm_checksum(struct dorv_hw *hw, uint16_t *checksum)
{
    uint16_t computed = 0;
    dorv_status status = dorv_calc_nvm_checksum(hw, &computed);
    uint16_t stored = 0;
    dorv_status readStatus = dorv_read_nvm_word(hw, DORV_SR_SW_CHECKSUM_WORD, &stored);
    if (status != DORV_SUCCESS) {
        return status;
    }
    if (checksum != nullptr) {
        *checksum = computed;
    }
    if (readStatus != DORV_SUCCESS || computed != stored) {
        return DORV_ERR_NVM_CHECKSUM;
    }
    return DORV_SUCCESS;
}
