// Shadow RAM reads: one word through the Shadow RAM control and data
// registers or through the NVM read command, buffers split at the
// firmware's 4 KB sectors, and data reached through a pointer word.
#include "dorv_aq_cmds.h"
#include "dorv_nvm.h"
#include "dorv_osdep.h"
#include "kepbytes.h"

namespace {
constexpr uint32_t kDonePolls = 100000;
constexpr uint32_t kDonePollMicroseconds = 5;
constexpr uint32_t kSrDataShift = 16;
constexpr uint32_t kMaxReadWords = DORV_SR_SECTOR_SIZE_IN_WORDS;
constexpr uint16_t kPointerUninitialized = 0x7FFF;
constexpr uint16_t kPointerOutside = 0x8000;

bool UsesAdminCommands(const struct dorv_hw *hw) { return (hw->flags & DORV_HW_FLAG_AQ_SRCTL_ACCESS_ENABLE) != 0; }

uint32_t SectorOf(uint32_t word) { return word / DORV_SR_SECTOR_SIZE_IN_WORDS; }
} // namespace

dorv_status dorv_poll_sr_srctl_done_bit(struct dorv_hw *hw)
{
    for (uint32_t i = 0; i < kDonePolls; i++) {
        if ((dorv_rd32(hw, DORV_GLNVM_SRCTL) & DORV_GLNVM_SRCTL_DONE) != 0) {
            return DORV_SUCCESS;
        }
        dorv_usec_delay(kDonePollMicroseconds);
    }
    dorv_debug_print(hw, DORV_DEBUG_NVM, "Done bit in GLNVM_SRCTL not set");
    return DORV_ERR_TIMEOUT;
}

dorv_status dorv_read_nvm_word_srctl(struct dorv_hw *hw, uint16_t offset, uint16_t *data)
{
    if (offset >= hw->nvm.sr_size) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "NVM read error: Offset %d beyond Shadow RAM limit %d\n", offset,
                         hw->nvm.sr_size);
        return DORV_ERR_PARAM;
    }
    dorv_status status = dorv_poll_sr_srctl_done_bit(hw);
    if (status == DORV_SUCCESS) {
        dorv_wr32(hw, DORV_GLNVM_SRCTL,
                  (static_cast<uint32_t>(offset) << DORV_GLNVM_SRCTL_ADDR_SHIFT) | DORV_GLNVM_SRCTL_START);
        status = dorv_poll_sr_srctl_done_bit(hw);
    }
    if (status != DORV_SUCCESS) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "NVM read error: Couldn't access Shadow RAM address: 0x%x\n", offset);
        return DORV_ERR_TIMEOUT;
    }
    *data = static_cast<uint16_t>(dorv_rd32(hw, DORV_GLNVM_SRDATA) >> kSrDataShift);
    return DORV_SUCCESS;
}

dorv_status dorv_read_nvm_aq(struct dorv_hw *hw, uint8_t module_pointer, uint32_t offset, uint16_t words,
                             void *data, bool last_command)
{
    if (offset + words > hw->nvm.sr_size) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "NVM read error: offset %d beyond Shadow RAM limit %d\n",
                         static_cast<int>(offset + words), hw->nvm.sr_size);
        return DORV_ERR_NVM;
    }
    if (words > kMaxReadWords) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "NVM read fail error: tried to read %d words, limit is %d.\n", words,
                         static_cast<int>(kMaxReadWords));
        return DORV_ERR_NVM;
    }
    if (words != 0 && SectorOf(offset) != SectorOf(offset + words - 1)) {
        dorv_debug_print(hw, DORV_DEBUG_NVM,
                         "NVM read error: cannot spread over two sectors in a single read offset=%d words=%d\n",
                         static_cast<int>(offset), words);
        return DORV_ERR_NVM;
    }
    dorv_status status =
        dorv_aq_read_nvm(hw, module_pointer, offset * 2, static_cast<uint16_t>(words * 2), data, last_command, nullptr);
    if (status == DORV_SUCCESS && data != nullptr) {
        // The firmware's bytes are little-endian words.
        auto *bytes = static_cast<uint8_t *>(data);
        auto *out = static_cast<uint16_t *>(data);
        for (uint16_t i = 0; i < words; i++) {
            out[i] = KepGetLe16(bytes + 2 * i);
        }
    }
    return status;
}

dorv_status dorv_read_nvm_word_aq(struct dorv_hw *hw, uint16_t offset, uint16_t *data)
{
    return dorv_read_nvm_aq(hw, 0, offset, 1, data, true);
}

dorv_status __dorv_read_nvm_word(struct dorv_hw *hw, uint16_t offset, uint16_t *data)
{
    return UsesAdminCommands(hw) ? dorv_read_nvm_word_aq(hw, offset, data) : dorv_read_nvm_word_srctl(hw, offset, data);
}

dorv_status dorv_read_nvm_word(struct dorv_hw *hw, uint16_t offset, uint16_t *data)
{
    return __dorv_read_nvm_word(hw, offset, data);
}

dorv_status dorv_read_nvm_buffer_srctl(struct dorv_hw *hw, uint16_t offset, uint16_t *words, uint16_t *data)
{
    dorv_status status = DORV_SUCCESS;
    uint16_t read = 0;
    for (; read < *words; read++) {
        status = dorv_read_nvm_word_srctl(hw, static_cast<uint16_t>(offset + read), &data[read]);
        if (status != DORV_SUCCESS) {
            break;
        }
    }
    *words = read;
    return status;
}

dorv_status dorv_read_nvm_buffer_aq(struct dorv_hw *hw, uint16_t offset, uint16_t *words, uint16_t *data)
{
    dorv_status status = DORV_SUCCESS;
    uint32_t read = 0;
    uint32_t wanted = *words;
    while (read < wanted) {
        uint32_t start = offset + read;
        uint32_t toBoundary = DORV_SR_SECTOR_SIZE_IN_WORDS - start % DORV_SR_SECTOR_SIZE_IN_WORDS;
        uint32_t piece = wanted - read < toBoundary ? wanted - read : toBoundary;
        bool last = read + piece == wanted;
        status = dorv_read_nvm_aq(hw, 0, start, static_cast<uint16_t>(piece), data + read, last);
        if (status != DORV_SUCCESS) {
            break;
        }
        read += piece;
    }
    *words = static_cast<uint16_t>(read);
    return status;
}

dorv_status __dorv_read_nvm_buffer(struct dorv_hw *hw, uint16_t offset, uint16_t *words, uint16_t *data)
{
    return UsesAdminCommands(hw) ? dorv_read_nvm_buffer_aq(hw, offset, words, data)
                                 : dorv_read_nvm_buffer_srctl(hw, offset, words, data);
}

dorv_status dorv_read_nvm_buffer(struct dorv_hw *hw, uint16_t offset, uint16_t *words, uint16_t *data)
{
    if (!UsesAdminCommands(hw)) {
        return dorv_read_nvm_buffer_srctl(hw, offset, words, data);
    }
    dorv_status status = dorv_acquire_nvm(hw, DORV_RESOURCE_READ);
    if (status != DORV_SUCCESS) {
        return status;
    }
    status = dorv_read_nvm_buffer_aq(hw, offset, words, data);
    dorv_release_nvm(hw);
    return status;
}

dorv_status dorv_read_nvm_module_data(struct dorv_hw *hw, uint8_t module_ptr, uint16_t module_offset,
                                      uint16_t data_offset, uint16_t words_data_size, uint16_t *data_ptr)
{
    uint16_t pointer = 0;
    if (module_ptr != 0) {
        dorv_status status = dorv_read_nvm_word(hw, module_ptr, &pointer);
        if (status != DORV_SUCCESS) {
            dorv_debug_print(hw, DORV_DEBUG_NVM, "Reading nvm word failed.Error code: %d.\n", status);
            return DORV_ERR_NVM;
        }
        if ((pointer & kPointerUninitialized) == kPointerUninitialized) {
            dorv_debug_print(hw, DORV_DEBUG_NVM, "Pointer not initialized.\n");
            return DORV_ERR_BAD_PTR;
        }
        if ((pointer & kPointerOutside) != 0) {
            dorv_debug_print(hw, DORV_DEBUG_NVM,
                             "Reading nvm data failed. Pointer points outside of the Shared RAM mapped area.\n");
            return DORV_ERR_PARAM;
        }
    }
    uint16_t sectionOffset = 0;
    dorv_status status = dorv_read_nvm_word(hw, static_cast<uint16_t>(module_offset + pointer), &sectionOffset);
    if (status != DORV_SUCCESS) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "Reading nvm word failed.Error code: %d.\n", status);
        return DORV_ERR_NVM;
    }
    uint16_t start = static_cast<uint16_t>(module_offset + data_offset + pointer + sectionOffset);
    uint16_t words = words_data_size;
    status = dorv_read_nvm_buffer(hw, start, &words, data_ptr);
    if (status != DORV_SUCCESS) {
        dorv_debug_print(hw, DORV_DEBUG_NVM, "Reading nvm buffer failed.Error code: %d.\n", status);
    }
    return status;
}
