// NVM word access of the older 10-gigabit generations: the EERD/EEWR word
// engines, the SPI EEPROM driven bit by bit through EEC, the page-size
// detection that lets large writes go out a page per command, and the
// 0xBABA checksum. Every wait is a bounded poll through the access layer's
// delays; SPI access holds the EEPROM resource from acquire to release.
#include "tesk_eeprom.h"

#include <algorithm>

#include "kepdebugcategories.h"
#include "tesk_common.h"

namespace {
// The last section pointer word the checksum follows.
constexpr uint16_t kLastSectionPointer = TESK_FW_PTR - 1u;
constexpr uint16_t kPointerAbsent = 0xFFFFu;

uint32_t EecRegister(tesk_hw *hw) { return hw->reg_values->eec; }

// The SPI EEPROM takes its words most-significant byte first.
uint16_t SwapBytes(uint16_t word) { return static_cast<uint16_t>((word >> 8) | (word << 8)); }

// The read or write opcode for a command that starts at this word: with 8
// address bits the ninth bit of the byte address rides in the opcode.
uint16_t SpiOpcode(const tesk_hw *hw, uint16_t opcode, uint32_t word)
{
    if (hw->eeprom.address_bits == 8 && word >= TESK_EEPROM_A8_WORD) {
        opcode |= TESK_EEPROM_A8_OPCODE_SPI;
    }
    return opcode;
}

// One NVM word through the read operation; a word address past 16 bits
// is refused rather than wrapped to the start of the NVM.
int32_t ReadWord(tesk_hw *hw, uint32_t offset, uint16_t *data)
{
    if (offset > 0xFFFFu) {
        return TESK_ERR_EEPROM;
    }
    return tesk_read_eeprom(hw, static_cast<uint16_t>(offset), data);
}

// The checksum word as the calc_checksum operation computes it.
int32_t CalcChecksum(tesk_hw *hw)
{
    auto op = hw->eeprom.ops.calc_checksum;
    return op != nullptr ? op(hw) : TESK_NOT_IMPLEMENTED;
}

// Refuses an empty buffer or one that runs past the EEPROM; the messages
// name the routine that was asked.
int32_t CheckBufferRange(tesk_hw *hw, const char *func, uint16_t offset, uint16_t words)
{
    if (words == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid EEPROM words\n", func);
        return TESK_ERR_INVALID_ARGUMENT;
    }
    if (static_cast<uint32_t>(offset) + words > hw->eeprom.word_size) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid EEPROM offset\n", func);
        return TESK_ERR_EEPROM;
    }
    return TESK_SUCCESS;
}

// Runs a bit-bang buffer access in commands of at most `most` words,
// stopping at the first that fails.
int32_t BitBangInPieces(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data, uint32_t most,
                        int32_t (*access)(tesk_hw *, uint16_t, uint16_t, uint16_t *))
{
    int32_t status = TESK_SUCCESS;
    for (uint32_t done = 0; done < words && status == TESK_SUCCESS;) {
        const uint32_t count = std::min<uint32_t>(words - done, most);
        status = access(hw, static_cast<uint16_t>(offset + done), static_cast<uint16_t>(count), data + done);
        done += count;
    }
    return status;
}
} // namespace

// ---- Parameters -------------------------------------------------------------------------

int32_t tesk_init_eeprom_params_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_eeprom_info *eeprom = &hw->eeprom;
    if (eeprom->type != TESK_EEPROM_TYPE_UNKNOWN) {
        return TESK_SUCCESS;
    }
    eeprom->type = TESK_EEPROM_TYPE_NONE;
    eeprom->semaphore_delay = TESK_EEPROM_SEMAPHORE_DELAY_MS;
    eeprom->word_page_size = 0;
    const uint32_t eec = tesk_read_reg(hw, EecRegister(hw));
    if ((eec & TESK_EEC_PRES) != 0) {
        eeprom->type = TESK_EEPROM_TYPE_SPI;
        const uint32_t exponent = (eec & TESK_EEC_SIZE) >> TESK_EEC_SIZE_SHIFT;
        // Exponents of 10 and above do not fit the 16-bit size and leave 0.
        eeprom->word_size = static_cast<uint16_t>(1u << (exponent + TESK_EEPROM_WORD_SIZE_SHIFT));
    }
    eeprom->address_bits = (eec & TESK_EEC_ADDR_SIZE) != 0 ? 16 : 8;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Eeprom params: type = %d, size = %d, address bits: %d\n", __func__,
                  static_cast<int>(eeprom->type), static_cast<int>(eeprom->word_size),
                  static_cast<int>(eeprom->address_bits));
    return TESK_SUCCESS;
}

// ---- EERD / EEWR ------------------------------------------------------------------------------

int32_t tesk_poll_eerd_eewr_done(tesk_hw *hw, uint32_t which)
{
    const uint32_t reg = which == TESK_NVM_POLL_READ ? TESK_EERD : TESK_EEWR;
    for (uint32_t i = 0; i < TESK_EERD_EEWR_POLL_ATTEMPTS; i++) {
        if ((tesk_read_reg(hw, reg) & TESK_EEPROM_RW_REG_DONE) != 0) {
            return TESK_SUCCESS;
        }
        KepDelayMicroseconds(TESK_EERD_EEWR_POLL_DELAY_US);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read/write done polling timed out\n", __func__);
    return TESK_ERR_EEPROM;
}

namespace {
// The checks every EERD/EEWR buffer routine makes before its first word.
int32_t CheckRange(tesk_hw *hw, const char *routine, uint16_t offset, uint16_t words)
{
    (void)tesk_init_eeprom_params(hw);
    if (words == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid EEPROM words\n", routine);
        return TESK_ERR_INVALID_ARGUMENT;
    }
    if (offset >= hw->eeprom.word_size) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid EEPROM offset\n", routine);
        return TESK_ERR_EEPROM;
    }
    return TESK_SUCCESS;
}
} // namespace

int32_t tesk_read_eerd_buffer_generic(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    int32_t status = CheckRange(hw, __func__, offset, words);
    if (status != TESK_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < words; i++) {
        const uint32_t eerd = ((offset + i) << TESK_EEPROM_RW_ADDR_SHIFT) | TESK_EEPROM_RW_REG_START;
        tesk_write_reg(hw, TESK_EERD, eerd);
        status = tesk_poll_eerd_eewr_done(hw, TESK_NVM_POLL_READ);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Eeprom read timed out\n", __func__);
            return TESK_ERR_EEPROM;
        }
        data[i] = static_cast<uint16_t>(tesk_read_reg(hw, TESK_EERD) >> TESK_EEPROM_RW_REG_DATA_SHIFT);
    }
    return TESK_SUCCESS;
}

int32_t tesk_read_eerd_word(tesk_hw *hw, uint16_t offset, uint16_t *data)
{
    return tesk_read_eerd_buffer_generic(hw, offset, 1, data);
}

int32_t tesk_write_eewr_buffer_generic(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    int32_t status = CheckRange(hw, __func__, offset, words);
    if (status != TESK_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < words; i++) {
        const uint32_t eewr = ((offset + i) << TESK_EEPROM_RW_ADDR_SHIFT) |
                              (static_cast<uint32_t>(data[i]) << TESK_EEPROM_RW_REG_DATA_SHIFT) |
                              TESK_EEPROM_RW_REG_START;
        status = tesk_poll_eerd_eewr_done(hw, TESK_NVM_POLL_WRITE);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Eeprom write EEWR timed out\n", __func__);
            return TESK_ERR_EEPROM;
        }
        tesk_write_reg(hw, TESK_EEWR, eewr);
        status = tesk_poll_eerd_eewr_done(hw, TESK_NVM_POLL_WRITE);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Eeprom write EEWR timed out\n", __func__);
            return TESK_ERR_EEPROM;
        }
    }
    return TESK_SUCCESS;
}

int32_t tesk_write_eewr_word(tesk_hw *hw, uint16_t offset, uint16_t data)
{
    return tesk_write_eewr_buffer_generic(hw, offset, 1, &data);
}

// ---- SPI steps -----------------------------------------------------------------------------------

int32_t tesk_acquire_eeprom(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (tesk_acquire_swfw_semaphore(hw, TESK_GSSR_EEP_SM) != TESK_SUCCESS) {
        return TESK_ERR_SWFW_SYNC;
    }
    const uint32_t reg = EecRegister(hw);
    uint32_t eec = tesk_read_reg(hw, reg);
    tesk_write_reg(hw, reg, eec | TESK_EEC_REQ);
    for (uint32_t i = 0; i < TESK_EEPROM_GRANT_ATTEMPTS; i++) {
        eec = tesk_read_reg(hw, reg);
        if ((eec & TESK_EEC_GNT) != 0) {
            break;
        }
        KepDelayMicroseconds(TESK_EEPROM_GRANT_DELAY_US);
    }
    if ((eec & TESK_EEC_GNT) == 0) {
        tesk_write_reg(hw, reg, eec & ~TESK_EEC_REQ);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not acquire EEPROM grant\n", __func__);
        tesk_release_swfw_semaphore(hw, TESK_GSSR_EEP_SM);
        return TESK_ERR_EEPROM;
    }
    // Granted: clock low and chip selected.
    eec &= ~(TESK_EEC_CS | TESK_EEC_SK);
    tesk_write_reg(hw, reg, eec);
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_EEPROM_BIT_DELAY_US);
    return TESK_SUCCESS;
}

void tesk_raise_eeprom_clk(tesk_hw *hw, uint32_t *eec)
{
    *eec |= TESK_EEC_SK;
    tesk_write_reg(hw, EecRegister(hw), *eec);
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_EEPROM_BIT_DELAY_US);
}

void tesk_lower_eeprom_clk(tesk_hw *hw, uint32_t *eec)
{
    *eec &= ~TESK_EEC_SK;
    tesk_write_reg(hw, EecRegister(hw), *eec);
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_EEPROM_BIT_DELAY_US);
}

void tesk_shift_out_eeprom_bits(tesk_hw *hw, uint16_t data, uint16_t count)
{
    const uint32_t reg = EecRegister(hw);
    uint32_t eec = tesk_read_reg(hw, reg);
    for (uint32_t bit = count; bit > 0; bit--) {
        if ((data & (1u << (bit - 1))) != 0) {
            eec |= TESK_EEC_DI;
        } else {
            eec &= ~TESK_EEC_DI;
        }
        tesk_write_reg(hw, reg, eec);
        tesk_write_flush(hw);
        KepDelayMicroseconds(TESK_EEPROM_BIT_DELAY_US);
        tesk_raise_eeprom_clk(hw, &eec);
        tesk_lower_eeprom_clk(hw, &eec);
    }
    eec &= ~TESK_EEC_DI;
    tesk_write_reg(hw, reg, eec);
    tesk_write_flush(hw);
}

uint16_t tesk_shift_in_eeprom_bits(tesk_hw *hw, uint16_t count)
{
    const uint32_t reg = EecRegister(hw);
    uint32_t eec = tesk_read_reg(hw, reg) & ~(TESK_EEC_DO | TESK_EEC_DI);
    uint16_t data = 0;
    for (uint32_t i = 0; i < count; i++) {
        data = static_cast<uint16_t>(data << 1);
        tesk_raise_eeprom_clk(hw, &eec);
        eec = tesk_read_reg(hw, reg);
        eec &= ~TESK_EEC_DI;
        if ((eec & TESK_EEC_DO) != 0) {
            data |= 1u;
        }
        tesk_lower_eeprom_clk(hw, &eec);
    }
    return data;
}

void tesk_standby_eeprom(tesk_hw *hw)
{
    const uint32_t reg = EecRegister(hw);
    const uint32_t eec = tesk_read_reg(hw, reg);
    tesk_write_reg(hw, reg, eec | TESK_EEC_CS);
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_EEPROM_BIT_DELAY_US);
    tesk_write_reg(hw, reg, eec & ~TESK_EEC_CS);
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_EEPROM_BIT_DELAY_US);
}

int32_t tesk_ready_eeprom(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    for (uint32_t i = 0; i < TESK_EEPROM_MAX_RETRY_SPI; i++) {
        tesk_shift_out_eeprom_bits(hw, TESK_EEPROM_RDSR_OPCODE_SPI, TESK_EEPROM_OPCODE_BITS);
        const uint16_t spi_status = tesk_shift_in_eeprom_bits(hw, TESK_EEPROM_OPCODE_BITS);
        if ((spi_status & TESK_EEPROM_STATUS_RDY_SPI) == 0) {
            return TESK_SUCCESS;
        }
        KepDelayMicroseconds(TESK_EEPROM_READY_DELAY_US);
        tesk_standby_eeprom(hw);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SPI EEPROM Status error\n", __func__);
    return TESK_ERR_EEPROM;
}

void tesk_release_eeprom(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t reg = EecRegister(hw);
    uint32_t eec = tesk_read_reg(hw, reg);
    eec |= TESK_EEC_CS;
    eec &= ~TESK_EEC_SK;
    tesk_write_reg(hw, reg, eec);
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_EEPROM_BIT_DELAY_US);
    eec &= ~TESK_EEC_REQ;
    tesk_write_reg(hw, reg, eec);
    tesk_release_swfw_semaphore(hw, TESK_GSSR_EEP_SM);
    // Paces the next user of the EEPROM.
    KepDelayMilliseconds(hw->eeprom.semaphore_delay);
}

int32_t tesk_read_eeprom_buffer_bit_bang(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_acquire_eeprom(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (tesk_ready_eeprom(hw) != TESK_SUCCESS) {
        status = TESK_ERR_EEPROM;
    } else {
        for (uint32_t i = 0; i < words; i++) {
            const uint32_t word = offset + i;
            tesk_standby_eeprom(hw);
            tesk_shift_out_eeprom_bits(hw, SpiOpcode(hw, TESK_EEPROM_READ_OPCODE_SPI, word), TESK_EEPROM_OPCODE_BITS);
            tesk_shift_out_eeprom_bits(hw, static_cast<uint16_t>(word * 2), hw->eeprom.address_bits);
            data[i] = SwapBytes(tesk_shift_in_eeprom_bits(hw, 16));
        }
    }
    tesk_release_eeprom(hw);
    return status;
}

int32_t tesk_write_eeprom_buffer_bit_bang(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_acquire_eeprom(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (tesk_ready_eeprom(hw) != TESK_SUCCESS) {
        tesk_release_eeprom(hw);
        return TESK_ERR_EEPROM;
    }
    const uint32_t page_size = hw->eeprom.word_page_size;
    uint32_t i = 0;
    while (i < words) {
        tesk_standby_eeprom(hw);
        tesk_shift_out_eeprom_bits(hw, TESK_EEPROM_WREN_OPCODE_SPI, TESK_EEPROM_OPCODE_BITS);
        tesk_standby_eeprom(hw);
        const uint32_t first = offset + i;
        tesk_shift_out_eeprom_bits(hw, SpiOpcode(hw, TESK_EEPROM_WRITE_OPCODE_SPI, first), TESK_EEPROM_OPCODE_BITS);
        tesk_shift_out_eeprom_bits(hw, static_cast<uint16_t>(first * 2), hw->eeprom.address_bits);
        // One command carries the words up to the end of the page.
        for (;;) {
            const uint32_t word = offset + i;
            tesk_shift_out_eeprom_bits(hw, SwapBytes(data[i]), 16);
            i++;
            if (page_size == 0 || ((word & (page_size - 1)) + 1) == page_size || i == words) {
                break;
            }
        }
        tesk_standby_eeprom(hw);
        KepDelayMilliseconds(TESK_EEPROM_WRITE_DELAY_MS);
    }
    tesk_release_eeprom(hw);
    return TESK_SUCCESS;
}

int32_t tesk_detect_eeprom_page_size_generic(tesk_hw *hw, uint16_t offset)
{
    TESK_DEBUG_ENTER();
    uint16_t pattern[TESK_EEPROM_PAGE_SIZE_MAX];
    for (uint16_t i = 0; i < TESK_EEPROM_PAGE_SIZE_MAX; i++) {
        pattern[i] = i;
    }
    // Written as one command, the pattern wraps within the EEPROM's page:
    // the word at the offset ends up holding 128 minus the page size.
    hw->eeprom.word_page_size = TESK_EEPROM_PAGE_SIZE_MAX;
    int32_t status = tesk_write_eeprom_buffer_bit_bang(hw, offset, TESK_EEPROM_PAGE_SIZE_MAX, pattern);
    hw->eeprom.word_page_size = 0;
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint16_t wrapped = 0;
    status = tesk_read_eeprom_buffer_bit_bang(hw, offset, 1, &wrapped);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint32_t page_size = wrapped < TESK_EEPROM_PAGE_SIZE_MAX ? TESK_EEPROM_PAGE_SIZE_MAX - wrapped : 0;
    // Page arithmetic needs a power of two: anything else stays at one
    // word per command.
    if (page_size == 0 || (page_size & (page_size - 1)) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: No EEPROM page size in word %u: one word per write command\n",
                      __func__, static_cast<unsigned>(wrapped));
        return TESK_SUCCESS;
    }
    hw->eeprom.word_page_size = static_cast<uint16_t>(page_size);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Detected EEPROM page size = %d words.", __func__,
                  static_cast<int>(page_size));
    return TESK_SUCCESS;
}

// ---- SPI word and buffer routines -------------------------------------------------------------

int32_t tesk_read_eeprom_buffer_bit_bang_generic(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_eeprom_params(hw);
    const int32_t range = CheckBufferRange(hw, __func__, offset, words);
    if (range != TESK_SUCCESS) {
        return range;
    }
    return BitBangInPieces(hw, offset, words, data, TESK_EEPROM_RD_BUFFER_MAX_COUNT, tesk_read_eeprom_buffer_bit_bang);
}

int32_t tesk_read_eeprom_bit_bang_generic(tesk_hw *hw, uint16_t offset, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_eeprom_params(hw);
    if (offset >= hw->eeprom.word_size) {
        return TESK_ERR_EEPROM;
    }
    return tesk_read_eeprom_buffer_bit_bang(hw, offset, 1, data);
}

int32_t tesk_write_eeprom_buffer_bit_bang_generic(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_eeprom_params(hw);
    const int32_t range = CheckBufferRange(hw, __func__, offset, words);
    if (range != TESK_SUCCESS) {
        return range;
    }
    // The detection overwrites the first 128 words at the offset, which
    // this write then replaces. It runs only at an offset aligned to 128
    // words: from any other offset its first command wraps within a page
    // that begins before the offset, overwriting words this write does not
    // restore, and may report a page larger than the EEPROM's. Such writes
    // go out word by word.
    if (hw->eeprom.word_page_size == 0 && words > TESK_EEPROM_PAGE_SIZE_MAX &&
        offset % TESK_EEPROM_PAGE_SIZE_MAX == 0) {
        int32_t status = tesk_detect_eeprom_page_size_generic(hw, offset);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    return BitBangInPieces(hw, offset, words, data, TESK_EEPROM_WR_BUFFER_MAX_COUNT, tesk_write_eeprom_buffer_bit_bang);
}

int32_t tesk_write_eeprom_generic(tesk_hw *hw, uint16_t offset, uint16_t data)
{
    TESK_DEBUG_ENTER();
    (void)tesk_init_eeprom_params(hw);
    if (offset >= hw->eeprom.word_size) {
        return TESK_ERR_EEPROM;
    }
    return tesk_write_eeprom_buffer_bit_bang(hw, offset, 1, &data);
}

// ---- Checksum -----------------------------------------------------------------------------------

int32_t tesk_calc_eeprom_checksum_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    uint16_t sum = 0;
    uint16_t word = 0;
    for (uint16_t i = 0; i < TESK_EEPROM_CHECKSUM; i++) {
        if (tesk_read_eeprom(hw, i, &word) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", __func__);
            return TESK_ERR_EEPROM;
        }
        sum = static_cast<uint16_t>(sum + word);
    }
    for (uint16_t i = TESK_PCIE_ANALOG_PTR; i <= kLastSectionPointer; i++) {
        uint16_t pointer = 0;
        if (tesk_read_eeprom(hw, i, &pointer) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", __func__);
            return TESK_ERR_EEPROM;
        }
        if (pointer == 0 || pointer == kPointerAbsent) {
            continue;
        }
        uint16_t length = 0;
        if (tesk_read_eeprom(hw, pointer, &length) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", __func__);
            return TESK_ERR_EEPROM;
        }
        if (length == 0 || length == kPointerAbsent) {
            continue;
        }
        for (uint32_t j = pointer + 1u; j <= static_cast<uint32_t>(pointer) + length; j++) {
            if (ReadWord(hw, j, &word) != TESK_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", __func__);
                return TESK_ERR_EEPROM;
            }
            sum = static_cast<uint16_t>(sum + word);
        }
    }
    return static_cast<int32_t>(static_cast<uint16_t>(TESK_EEPROM_SUM - sum));
}

int32_t tesk_validate_eeprom_checksum_generic(tesk_hw *hw, uint16_t *checksum_val)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_probe_eeprom_word0(hw, __func__);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const int32_t checksum = CalcChecksum(hw);
    if (checksum < 0) {
        return checksum;
    }
    uint16_t stored = 0;
    status = tesk_read_eeprom(hw, TESK_EEPROM_CHECKSUM, &stored);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", __func__);
        return status;
    }
    if (checksum_val != nullptr) {
        *checksum_val = static_cast<uint16_t>(checksum);
    }
    return stored == static_cast<uint16_t>(checksum) ? TESK_SUCCESS : TESK_ERR_EEPROM_CHECKSUM;
}

int32_t tesk_update_eeprom_checksum_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_probe_eeprom_word0(hw, __func__);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const int32_t checksum = CalcChecksum(hw);
    if (checksum < 0) {
        return checksum;
    }
    return tesk_write_eeprom(hw, TESK_EEPROM_CHECKSUM, static_cast<uint16_t>(checksum));
}

int32_t tesk_probe_eeprom_word0(tesk_hw *hw, const char *caller)
{
    uint16_t word = 0;
    const int32_t status = tesk_read_eeprom(hw, 0, &word);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM read failed\n", caller);
    }
    return status;
}

int32_t tesk_compare_eeprom_checksum(uint16_t computed, uint16_t stored, uint16_t *checksum_val, const char *caller)
{
    int32_t status = TESK_SUCCESS;
    if (computed != stored) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid EEPROM checksum\n", caller);
        status = TESK_ERR_EEPROM_CHECKSUM;
    }
    if (checksum_val != nullptr) {
        *checksum_val = computed;
    }
    return status;
}
