// J47 shadow-RAM access over the host interface: reads of up to 512 words a
// command under the NVM and management resources, one-word writes, the J47
// checksum over the device or an image, and the flush of the shadow RAM
// into flash.
#include "tesk_J47_eeprom.h"

#include <algorithm>
#include <iterator>

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_eeprom.h"
#include "tesk_host_if.h"

namespace {
// The header of a shadow-RAM command: code, data length, status 0 and no
// checksum.
void SetHeader(uint32_t *buffer, uint8_t code, uint8_t length)
{
    tesk_hi_set_byte(buffer, TESK_HI_HDR_CMD, code);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_BUF_LEN, length);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_STATUS, 0);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_CHECKSUM, TESK_HI_CHECKSUM_NONE);
}

void SetBigEndian32(uint32_t *buffer, uint32_t at, uint32_t value)
{
    for (uint32_t i = 0; i < 4; i++) {
        tesk_hi_set_byte(buffer, at + i, static_cast<uint8_t>(value >> (8 * (3 - i))));
    }
}

void SetBigEndian16(uint32_t *buffer, uint32_t at, uint16_t value)
{
    tesk_hi_set_byte(buffer, at, static_cast<uint8_t>(value >> 8));
    tesk_hi_set_byte(buffer, at + 1, static_cast<uint8_t>(value));
}

// A read command of `words` words from word `offset`.
void BuildReadCommand(uint32_t (&buffer)[TESK_HI_SHADOW_RAM_CMD_BYTES / 4], uint32_t offset, uint32_t words)
{
    std::fill(std::begin(buffer), std::end(buffer), 0u);
    SetHeader(buffer, TESK_HI_CMD_SHADOW_RAM_READ, TESK_HI_SHADOW_RAM_READ_LEN);
    SetBigEndian32(buffer, TESK_HI_SHADOW_RAM_ADDR_BYTE, offset * 2);
    SetBigEndian16(buffer, TESK_HI_SHADOW_RAM_LENGTH_BYTE, static_cast<uint16_t>(words * 2));
}

// The calc_checksum operation of the record.
int32_t CalcChecksumOperation(tesk_hw *hw)
{
    auto op = hw->eeprom.ops.calc_checksum;
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}
} // namespace

int32_t tesk_init_eeprom_params_J47(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->eeprom.type != TESK_EEPROM_TYPE_UNKNOWN) {
        return TESK_SUCCESS;
    }
    hw->eeprom.type = TESK_EEPROM_TYPE_FLASH;
    hw->eeprom.semaphore_delay = TESK_EEPROM_SEMAPHORE_DELAY_MS;
    // This routine always reads the EEC at its J47 address. Exponents of 10
    // and above do not fit the 16-bit size and leave 0 there.
    const uint32_t eec = tesk_read_reg(hw, tesk_reg_values_J47.eec);
    const uint32_t exponent = (eec & TESK_EEC_SIZE) >> TESK_EEC_SIZE_SHIFT;
    hw->eeprom.word_size = static_cast<uint16_t>((1u << TESK_EEPROM_WORD_SIZE_SHIFT) << exponent);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Eeprom params: type = %d, size = %d\n", __func__,
                  static_cast<int>(hw->eeprom.type), static_cast<int>(hw->eeprom.word_size));
    return TESK_SUCCESS;
}

int32_t tesk_read_ee_hostif_J47(tesk_hw *hw, uint16_t offset, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    uint32_t buffer[TESK_HI_SHADOW_RAM_CMD_BYTES / 4];
    BuildReadCommand(buffer, offset, 1);
    int32_t status = tesk_acquire_swfw_semaphore(hw, TESK_J47_READ_SEMAPHORE_MASK);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_hic_unlocked(hw, buffer, sizeof(buffer), TESK_HI_COMMAND_TIMEOUT_MS);
    if (status == TESK_SUCCESS) {
        *data = static_cast<uint16_t>(tesk_read_reg(hw, TESK_HI_SHADOW_RAM_DATA_REG) & 0xFFFFu);
    }
    tesk_release_swfw_semaphore(hw, TESK_J47_READ_SEMAPHORE_MASK);
    return status;
}

int32_t tesk_read_ee_hostif_buffer_J47(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_acquire_swfw_semaphore(hw, TESK_J47_READ_SEMAPHORE_MASK);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read buffer - semaphore failed\n", __func__);
        return status;
    }
    uint32_t done = 0;
    while (done < words) {
        const uint32_t n = std::min<uint32_t>(words - done, TESK_HI_SHADOW_RAM_MAX_READ_WORDS);
        uint32_t buffer[TESK_HI_SHADOW_RAM_CMD_BYTES / 4];
        BuildReadCommand(buffer, offset + done, n);
        status = tesk_hic_unlocked(hw, buffer, sizeof(buffer), TESK_HI_COMMAND_TIMEOUT_MS);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Host interface command failed\n", __func__);
            break;
        }
        // Two words a dword; an odd count takes only the low half of the last.
        for (uint32_t j = 0; j < n; j += 2) {
            const uint32_t dword = tesk_read_reg(hw, TESK_HI_SHADOW_RAM_DATA_REG + 2 * j);
            data[done + j] = static_cast<uint16_t>(dword & 0xFFFFu);
            if (j + 1 < n) {
                data[done + j + 1] = static_cast<uint16_t>(dword >> 16);
            }
        }
        done += n;
    }
    tesk_release_swfw_semaphore(hw, TESK_J47_READ_SEMAPHORE_MASK);
    return status;
}

int32_t tesk_write_ee_hostif_data_J47(tesk_hw *hw, uint16_t offset, uint16_t data)
{
    TESK_DEBUG_ENTER();
    uint32_t buffer[TESK_HI_SHADOW_RAM_CMD_BYTES / 4] = {};
    SetHeader(buffer, TESK_HI_CMD_SHADOW_RAM_WRITE, TESK_HI_SHADOW_RAM_WRITE_LEN);
    SetBigEndian32(buffer, TESK_HI_SHADOW_RAM_ADDR_BYTE, static_cast<uint32_t>(offset) * 2);
    SetBigEndian16(buffer, TESK_HI_SHADOW_RAM_LENGTH_BYTE, 2);
    tesk_hi_set_byte(buffer, TESK_HI_SHADOW_RAM_DATA_BYTE, static_cast<uint8_t>(data & 0xFFu));
    tesk_hi_set_byte(buffer, TESK_HI_SHADOW_RAM_DATA_BYTE + 1, static_cast<uint8_t>(data >> 8));
    const int32_t status =
        tesk_host_interface_command(hw, buffer, sizeof(buffer), TESK_HI_COMMAND_TIMEOUT_MS, true);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: for offset %04x failed with status %d\n", __func__, offset, status);
        return status;
    }
    const uint8_t reply = tesk_hi_get_byte(buffer, TESK_HI_HDR_STATUS);
    if (reply != TESK_HI_STATUS_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: for offset %04x host interface return status %02x\n", __func__,
                      offset, reply);
        return TESK_ERR_HOST_INTERFACE_COMMAND;
    }
    return TESK_SUCCESS;
}

int32_t tesk_write_ee_hostif_J47(tesk_hw *hw, uint16_t offset, uint16_t data)
{
    TESK_DEBUG_ENTER();
    if (tesk_acquire_swfw_semaphore(hw, TESK_GSSR_EEP_SM) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: write ee hostif failed to get semaphore", __func__);
        return TESK_ERR_SWFW_SYNC;
    }
    const int32_t status = tesk_write_ee_hostif_data_J47(hw, offset, data);
    tesk_release_swfw_semaphore(hw, TESK_GSSR_EEP_SM);
    return status;
}

int32_t tesk_write_ee_hostif_buffer_J47(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_acquire_swfw_semaphore(hw, TESK_GSSR_EEP_SM);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM write buffer - semaphore failed\n", __func__);
        return status;
    }
    for (uint32_t i = 0; i < words; i++) {
        status = tesk_write_ee_hostif_data_J47(hw, static_cast<uint16_t>(offset + i), data[i]);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Eeprom buffered write failed\n", __func__);
            break;
        }
    }
    tesk_release_swfw_semaphore(hw, TESK_GSSR_EEP_SM);
    return status;
}

int32_t tesk_checksum_ptr_j47(tesk_hw *hw, uint16_t ptr, uint16_t size, uint16_t *checksum, uint16_t *image,
                              uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    uint16_t block[TESK_J47_SECTION_BLOCK_WORDS];
    // Where the words come from: the image, or a block of the device's words
    // starting at word `block_start`.
    const uint16_t *words = nullptr;
    uint32_t block_start = ptr;
    if (image != nullptr) {
        // The section's first word must lie inside the image (it is read
        // below as the section's length).
        if (ptr >= image_size) {
            return TESK_ERR_PARAM;
        }
        words = image;
        block_start = 0;
    } else {
        const int32_t status = tesk_read_ee_hostif_buffer_J47(hw, ptr, TESK_J47_SECTION_BLOCK_WORDS, block);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read EEPROM image\n", __func__);
            return status;
        }
        words = block;
    }

    uint32_t start = 0;
    uint32_t length = size;
    if (size == 0) {
        length = words[ptr - block_start];
        if (length == 0 || length == 0xFFFFu || static_cast<uint32_t>(ptr) + length >= hw->eeprom.word_size) {
            return TESK_SUCCESS;
        }
        start = 1;
    }
    if (image != nullptr && static_cast<uint32_t>(ptr) + start + length > image_size) {
        return TESK_ERR_PARAM;
    }

    uint16_t sum = *checksum;
    const uint32_t end = static_cast<uint32_t>(ptr) + start + length;
    for (uint32_t word = ptr + start; word < end; word++) {
        if (image == nullptr && word - block_start >= TESK_J47_SECTION_BLOCK_WORDS) {
            block_start = word;
            const uint32_t n = std::min<uint32_t>(end - word, TESK_J47_SECTION_BLOCK_WORDS);
            const int32_t status =
                tesk_read_ee_hostif_buffer_J47(hw, static_cast<uint16_t>(word), static_cast<uint16_t>(n), block);
            if (status != TESK_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read EEPROM image\n", __func__);
                return status;
            }
        }
        sum = static_cast<uint16_t>(sum + words[word - block_start]);
    }
    *checksum = sum;
    return TESK_SUCCESS;
}

int32_t tesk_calc_checksum_J47(tesk_hw *hw, uint16_t *image, uint32_t image_size)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_eeprom_params(hw);
    uint16_t local[TESK_J47_CHECKSUM_WORDS];
    const uint16_t *words = image;
    if (image != nullptr) {
        if (image_size < TESK_J47_CHECKSUM_WORDS) {
            return TESK_ERR_PARAM;
        }
    } else {
        const int32_t status = tesk_read_ee_hostif_buffer_J47(hw, 0, TESK_J47_CHECKSUM_WORDS, local);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read EEPROM image\n", __func__);
            return status;
        }
        words = local;
    }

    uint16_t checksum = 0;
    for (uint32_t i = 0; i < TESK_J47_CHECKSUM_WORDS; i++) {
        if (i != TESK_EEPROM_CHECKSUM) {
            checksum = static_cast<uint16_t>(checksum + words[i]);
        }
    }
    for (uint32_t i = TESK_J47_FIRST_POINTER; i <= TESK_J47_LAST_POINTER; i++) {
        if (i == TESK_J47_PHY_POINTER || i == TESK_J47_OPTION_ROM_POINTER) {
            continue;
        }
        const uint16_t pointer = words[i];
        if (pointer == 0 || pointer == 0xFFFFu || pointer >= hw->eeprom.word_size) {
            continue;
        }
        uint16_t size = 0;
        if (i == TESK_J47_FIXED_0x06_POINTER) {
            size = TESK_J47_FIXED_0x06_SIZE;
        } else if (i == TESK_J47_FIXED_0x07_POINTER || i == TESK_J47_FIXED_0x08_POINTER) {
            size = TESK_J47_FIXED_0x07_0x08_SIZE;
        }
        const int32_t status = tesk_checksum_ptr_j47(hw, pointer, size, &checksum, image, image_size);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    return static_cast<int32_t>(static_cast<uint16_t>(TESK_EEPROM_SUM - checksum));
}

int32_t tesk_calc_eeprom_checksum_J47(tesk_hw *hw) { return tesk_calc_checksum_J47(hw, nullptr, 0); }

int32_t tesk_validate_eeprom_checksum_J47(tesk_hw *hw, uint16_t *checksum_val)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_probe_eeprom_word0(hw, __func__);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const int32_t computed = CalcChecksumOperation(hw);
    if (computed < 0) {
        return computed;
    }
    uint16_t stored = 0;
    status = tesk_read_ee_hostif_J47(hw, TESK_EEPROM_CHECKSUM, &stored);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_compare_eeprom_checksum(static_cast<uint16_t>(computed), stored, checksum_val, __func__);
}

int32_t tesk_update_eeprom_checksum_J47(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    uint16_t word = 0;
    int32_t status = tesk_read_ee_hostif_J47(hw, 0, &word);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", __func__);
        return status;
    }
    const int32_t checksum = tesk_calc_eeprom_checksum_J47(hw);
    if (checksum < 0) {
        return checksum;
    }
    status = tesk_write_ee_hostif_J47(hw, TESK_EEPROM_CHECKSUM, static_cast<uint16_t>(checksum));
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_update_flash_J47(hw);
}

int32_t tesk_update_flash_J47(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    uint32_t buffer[TESK_HI_SHADOW_RAM_FLUSH_BYTES / 4] = {};
    SetHeader(buffer, TESK_HI_CMD_SHADOW_RAM_FLUSH, TESK_HI_SHADOW_RAM_FLUSH_LEN);
    return tesk_host_interface_command(hw, buffer, sizeof(buffer), TESK_HI_COMMAND_TIMEOUT_MS, false);
}
