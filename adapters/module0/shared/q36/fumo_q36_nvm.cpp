// The Q36 generation's NVM: the parameters read from EECD (SPI EEPROM or,
// on MAC types 15-17, the flash-backed NVM), word writes over the bit-banged
// SPI or EEWR with the generation's word fix-ups, the checksum update with
// the flash commit, the checksum repair of flash-backed parts and the LED
// default.
#include "fumo_q36.h"

#include "fumo_mac.h"
#include "fumo_nvm.h"
#include "fumo_q36_i.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_q36;

namespace {

constexpr uint16_t kOpcodeBits = 8;
constexpr uint16_t kBitDelayUs = 1;
constexpr uint16_t kWidePageBytes = 32;
constexpr uint16_t kWideAddressBits = 16;
constexpr uint16_t kNarrowPageBytes = 8;
constexpr uint16_t kNarrowAddressBits = 8;
// A size field of 2 gives 2^8 = 256 words.
constexpr uint32_t kSizeBase = 6;          // words = 2^(size + 6)
// The cap also keeps the result within the 16-bit word_size: a field of 15 would ask for 2^21
// words and is held to 16384.
constexpr uint32_t kLargestSizeShift = 14;  // at most 2^14 words

// Words the fix-ups change and the bits they touch.
constexpr uint16_t kInitControl3Word = 25;
constexpr uint16_t kInitControl3Set = 0x1000;       // bit 12
constexpr uint16_t kWord27 = 27;
constexpr uint16_t kWord27Q39Clear = 0x0040;        // bit 6
constexpr uint16_t kWord27Clear = 0x03C0;           // bits 9-6
constexpr uint16_t kWord74 = 74;
constexpr uint16_t kWord74FlashClear = 0x0020;      // bit 5

// Checksum repair of the flash-backed NVM.
constexpr uint16_t kCompatWord = 0x10;
constexpr uint16_t kCompatValidChecksum = 0x0010;   // bit 4
constexpr uint16_t kFutureInitWord = 0x23;
constexpr uint16_t kFutureInitChecksumFixed = 0x8000; // bit 15

constexpr uint16_t kLedWord = 4;
constexpr uint16_t kLedQ38Reserved = 0xF746;
constexpr uint16_t kLedQ38Default = 0x1811;
constexpr uint16_t kLedQ36Default = 0x8911;
constexpr uint16_t kLedErased = 0xFFFF;

// The answer is only meaningful once fumo_init_nvm_params_Q36 has set nvm.type.
bool FlashBacked(const fumo_hw *hw) { return hw->nvm.type == FUMO_NVM_FLASH_HW; }

// Waits up to 2000 ms for the flash commit bit to clear.
bool FlashCommitIdle(fumo_hw *hw)
{
    // The bit is read before each pause, so an idle flash returns at once.
    for (uint32_t i = 0; i < kFlashCommitTries; i++) {
        if ((fumo_read_reg(hw, kEecd) & kEecdFlashUpdate) == 0) {
            return true;
        }
        KepDelayMilliseconds(1);
    }
    return false;
}

} // namespace

int32_t fumo_init_nvm_params_Q36(fumo_hw *hw)
{
    Trace(__func__);
    fumo_nvm_part &nvm = hw->nvm;
    // One reading of EECD supplies the address width, the flash test and the size, so the three
    // agree with each other.
    const uint32_t eecd = fumo_read_reg(hw, kEecd);
    nvm.opcode_bits = kOpcodeBits;
    nvm.delay_usec = kBitDelayUs;
    const bool wide = (eecd & kEecdAddressWidth) != 0;
    nvm.page_size = wide ? kWidePageBytes : kNarrowPageBytes;
    nvm.address_bits = wide ? kWideAddressBits : kNarrowAddressBits;

    const uint32_t type = hw->mac.type;
    // Types outside this range are treated as SPI EEPROM whatever their EECD bits say.
    const bool flashCapable = type >= fumo_Q38 && type <= fumo_Q39_sibling;
    // Both bits are required: with only 0x8000 set, the part is handled as an EEPROM and its size
    // is taken from the size field.
    if (flashCapable && (eecd & kEecdFlashBacked) == kEecdFlashBacked) {
        nvm.type = FUMO_NVM_FLASH_HW;
        nvm.word_size = FUMO_Q36_FLASH_NVM_WORDS;
        fumo_write_reg(hw, kEecd, eecd & ~kEecdBit20);
    } else {
        nvm.type = FUMO_NVM_EEPROM_SPI;
        uint32_t shift = ((eecd & kEecdSizeMask) >> kEecdSizeShift) + kSizeBase;
        if (shift > kLargestSizeShift) {
            shift = kLargestSizeShift;
        }
        nvm.word_size = static_cast<uint16_t>(1u << shift);
    }
    fumo_nvm_ops &ops = nvm.ops;
    // On the Q39 pair the NVM uses the same semaphore routines as the PHY; the other types have an
    // NVM acquire of their own.
    if (type == fumo_Q39 || type == fumo_Q39_sibling) {
        ops.acquire = fumo_get_hw_semaphore_Q39;
        ops.release = fumo_put_hw_semaphore_Q39;
    } else {
        ops.acquire = fumo_acquire_nvm_Q36;
        ops.release = fumo_release_nvm_Q36;
    }
    ops.read = fumo_read_nvm_eerd;
    ops.update = fumo_update_nvm_checksum_Q36;
    ops.validate = fumo_validate_nvm_checksum_Q36;
    ops.valid_led_default = fumo_valid_led_default_Q36;
    ops.write = fumo_write_nvm_Q36;
    return FUMO_SUCCESS;
}

// The fix-ups are made in the caller's buffer, so after a write it holds the words as they went
// out, not as they were passed in. A null buffer is ignored here.
void fumo_validate_nvm_bits_Q36(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return;
    }
    const uint32_t type = hw->mac.type;
    const bool flashFixup = type >= fumo_Q38 && type <= fumo_Q39_sibling && FlashBacked(hw);
    for (uint32_t i = 0; i < words; i++) {
        // Matching goes by absolute word number. With offset 24 and 4 words, data[1] is word 25
        // and gains bit 12, and data[3] is word 27 and loses its bits.
        const uint32_t word = offset + i;
        if (word == kInitControl3Word) {
            data[i] = static_cast<uint16_t>(data[i] | kInitControl3Set);
        } else if (word == kWord27) {
            // Only fumo_Q39 itself clears just bit 6; the other types, its sibling included, clear
            // bits 9-6.
            data[i] = static_cast<uint16_t>(data[i] & ~(type == fumo_Q39 ? kWord27Q39Clear : kWord27Clear));
        } else if (word == kWord74 && flashFixup) {
            data[i] = static_cast<uint16_t>(data[i] & ~kWord74FlashClear);
        }
    }
}

int32_t fumo_write_nvm_Q36(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    // Both paths apply the fix-ups before writing; they differ in the transport. An unlisted type
    // is refused before the buffer is touched.
    switch (hw->mac.type) {
    case fumo_Q36:
    case fumo_Q36_sibling:
        fumo_validate_nvm_bits_Q36(hw, offset, words, data);
        return fumo_write_nvm_spi(hw, offset, words, data);
    case fumo_Q38:
    case fumo_Q39:
    case fumo_Q39_sibling:
        fumo_validate_nvm_bits_Q36(hw, offset, words, data);
        return fumo_write_nvm_eewr_Q36(hw, offset, words, data);
    default:
        return FUMO_ERR_NVM;
    }
}

int32_t fumo_write_nvm_eewr_Q36(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    const fumo_nvm_part &nvm = hw->nvm;
    // The offset is checked first, so the subtraction cannot go below zero, and comparing words
    // with the remainder avoids summing 16-bit values. With 2048 words and offset 2046, a count of
    // 2 passes and 3 is refused.
    if (data == nullptr || offset >= nvm.word_size || words > nvm.word_size - offset || words == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: nvm parameter(s) out of bounds\n", __func__);
        return FUMO_ERR_NVM;
    }
    for (uint32_t i = 0; i < words; i++) {
        // The register must be idle before a word is started, and the second poll confirms that
        // word. An error part-way leaves the earlier words written.
        int32_t status = fumo_poll_eerd_eewr_done(hw, FUMO_NVM_POLL_WRITE);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        // Data, address and start bit go out in a single register write, so the hardware never
        // starts on a half-filled request.
        const uint32_t eewr = static_cast<uint32_t>(data[i]) << FUMO_NVM_RW_REG_DATA_SHIFT |
                              (offset + i) << FUMO_NVM_RW_ADDR_SHIFT | FUMO_NVM_RW_REG_START;
        fumo_write_reg(hw, FUMO_EEWR, eewr);
        status = fumo_poll_eerd_eewr_done(hw, FUMO_NVM_POLL_WRITE);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return FUMO_SUCCESS;
}

int32_t fumo_update_nvm_checksum_Q36(fumo_hw *hw)
{
    Trace(__func__);
    // The checksum word must be written before the commit below, or the flash would be updated
    // without it.
    const int32_t status = fumo_update_nvm_checksum_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (!FlashBacked(hw)) {
        return FUMO_SUCCESS;
    }
    // The EEPROM words live in a flash: commit them once no commit runs.
    if (!FlashCommitIdle(hw)) {
        return FUMO_ERR_NVM;
    }
    if (((fumo_read_reg(hw, kFlop) >> kFlopOpcodeShift) & 0xFF) == kFlopOpcodeDb) {
        // A part with the 0xDB erase opcode needs the firmware's two-step
        // preparation first.
        fumo_write_reg(hw, kHicr, kHicrFlashStep1);
        // The flush pushes step 1 out to the device before step 2 is written, keeping the two
        // steps apart and in order.
        fumo_write_flush(hw);
        fumo_write_reg(hw, kHicr, kHicrFlashStep2);
    }
    fumo_write_reg(hw, kEecd, fumo_read_reg(hw, kEecd) | kEecdFlashUpdate);
    // The second wait is what tells whether the commit finished; running out of time is reported
    // as an NVM error.
    return FlashCommitIdle(hw) ? FUMO_SUCCESS : FUMO_ERR_NVM;
}

// Repairs the checksum once. It works through the installed read, write and update operations, so
// fumo_init_nvm_params_Q36 must have run.
int32_t fumo_fix_nvm_checksum_Q36(fumo_hw *hw)
{
    Trace(__func__);
    if (!FlashBacked(hw)) {
        return FUMO_SUCCESS;
    }
    uint16_t word = 0;
    int32_t status = hw->nvm.ops.read(hw, kCompatWord, 1, &word);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // Either this bit or the marker in the next word ends the repair with success and without a
    // write.
    if ((word & kCompatValidChecksum) != 0) {
        return FUMO_SUCCESS;
    }
    status = hw->nvm.ops.read(hw, kFutureInitWord, 1, &word);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if ((word & kFutureInitChecksumFixed) != 0) {
        return FUMO_SUCCESS;
    }
    // The marker is written before the checksum is recomputed, so the new checksum covers it and
    // later calls stop at the test above.
    word = static_cast<uint16_t>(word | kFutureInitChecksumFixed);
    status = hw->nvm.ops.write(hw, kFutureInitWord, 1, &word);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return hw->nvm.ops.update(hw);
}

int32_t fumo_validate_nvm_checksum_Q36(fumo_hw *hw)
{
    Trace(__func__);
    if (FlashBacked(hw)) {
        // A repair that fails shows in the validation that follows.
        static_cast<void>(fumo_fix_nvm_checksum_Q36(hw));
    }
    // The result comes from this check alone, with or without a repair before it.
    return fumo_validate_nvm_checksum_generic(hw);
}

// Replaces unusable LED words with a default and always returns success, so a failed read is
// visible only through the value stored in data.
int32_t fumo_valid_led_default_Q36(fumo_hw *hw, uint16_t *data)
{
    Trace(__func__);
    const int32_t status = hw->nvm.ops.read(hw, kLedWord, 1, data);
    switch (hw->mac.type) {
    case fumo_Q38:
    case fumo_Q39:
    case fumo_Q39_sibling:
        // On these types a failed read yields 0xFFFF and only 0xF746 is replaced, by 0x1811; a
        // word of 0x0000 or 0xFFFF passes unchanged.
        if (status != FUMO_SUCCESS) {
            *data = kLedErased;
        } else if (*data == kLedQ38Reserved) {
            *data = kLedQ38Default;
        }
        break;
    default:
        // Here a failed read, 0x0000 and 0xFFFF all end as 0x8911. The status is tested first, so
        // the word is not inspected after a failed read.
        if (status != FUMO_SUCCESS || *data == 0x0000 || *data == kLedErased) {
            *data = kLedQ36Default;
        }
        break;
    }
    return FUMO_SUCCESS;
}
