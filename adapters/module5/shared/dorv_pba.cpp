// The PBA string of the Shadow RAM: its flag word, its block pointer and
// the block's words, two characters each.
#include "dorv_aq_cmds.h"
#include "dorv_nvm.h"
#include "dorv_osdep.h"

namespace {
// Copies a text block from the Shadow RAM into the caller's buffer as a zero-terminated string.
// Control runs through a chain of single-word reads: the flag word must match, the pointer word
// then gives the block's address, and the block's first word gives its length. The buffer is
// checked against that length before the first text word is read.
constexpr uint16_t kPbaFlagString = 0xFAFA;
} // namespace

dorv_status dorv_read_pba_string(struct dorv_hw *hw, uint8_t *pba_num, uint32_t pba_num_size)
{
    uint16_t flags = 0;
    dorv_status status = dorv_read_nvm_word(hw, DORV_SR_PBA_FLAGS, &flags);
    if (status != DORV_SUCCESS || flags != kPbaFlagString) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "%s: Failed to read PBA flags or flag is invalid.\n", __func__);
        return status;
    }
    uint16_t pointer = 0;
    status = dorv_read_nvm_word(hw, DORV_SR_PBA_BLOCK_PTR, &pointer);
    if (status != DORV_SUCCESS) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "%s: Failed to read PBA Block pointer.\n", __func__);
        return status;
    }
    uint16_t length = 0;
    status = dorv_read_nvm_word(hw, pointer, &length);
    if (status != DORV_SUCCESS) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "%s: Failed to read PBA Block size.\n", __func__);
        return status;
    }
    // The length counts its own word: a length of 6 means 5 text words, which need 2 * 5 + 1 = 11
    // bytes with the terminator. A length of 0 is caught here so that the subtraction can't wrap,
    // and gives an empty string.
    uint32_t textWords = length == 0 ? 0 : static_cast<uint32_t>(length) - 1;
    if (pba_num == nullptr || pba_num_size < 2 * textWords + 1) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "%s: Buffer to small for PBA data.\n", __func__);
        return DORV_ERR_PARAM;
    }
    for (uint32_t i = 0; i < textWords; i++) {
        uint16_t word = 0;
        status = dorv_read_nvm_word(hw, static_cast<uint16_t>(pointer + 1 + i), &word);
        if (status != DORV_SUCCESS) {
            dorv_debug_print(hw, DORV_DEBUG_NVM, "%s: Failed to read PBA Block word %d.\n", __func__,
                             static_cast<int>(i));
            return status;
        }
        // The high byte comes first, so the word 0x4142 becomes "AB".
        pba_num[2 * i] = static_cast<uint8_t>(word >> 8);
        pba_num[2 * i + 1] = static_cast<uint8_t>(word);
    }
    pba_num[2 * textWords] = 0;
    return DORV_SUCCESS;
}
