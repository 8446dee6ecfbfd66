// The 1-gigabit shared code's EEPROM access: ownership of the interface
// through the request/grant bits of EECD, the bit-banged SPI and Microwire
// protocols on EECD's clock, chip-select and data pins, word reads through
// the EEPROM read register, and the 0xBABA checksum.
//
// Every pin change is a write of EECD followed by a flush and the NVM bit
// delay unless noted, so that slow parts see each edge; all waits are the
// access layer's.
#include "fumo_nvm.h"

#include "fumo_api.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

// Waits and poll counts of the protocols.
constexpr uint32_t kGrantAttempts = 1000;
constexpr uint32_t kGrantDelayUs = 5;
constexpr uint32_t kSpiReadyAttempts = 5000;
constexpr uint32_t kSpiReadyDelayUs = 5;
constexpr uint32_t kSpiSelectDelayUs = 1;
constexpr uint32_t kRegisterPollAttempts = 100000;
constexpr uint32_t kRegisterPollDelayUs = 5;
constexpr uint32_t kMicrowireWriteAttempts = 200;
constexpr uint32_t kMicrowireWriteDelayUs = 50;
constexpr uint32_t kQ73WriteAttempts = 10;
constexpr uint32_t kQ73ReadMismatches = 3;    // in a row, ending the read
constexpr uint16_t kSpiAddressBitsWithA8 = 8; // parts whose ninth address bit travels in the opcode
constexpr uint16_t kA8FirstWord = 128;
constexpr uint16_t kMicrowireEnableExtraBits = 2;
constexpr uint16_t kWordBits = 16;
constexpr uint16_t kStatusBits = 8;
constexpr uint32_t kAddressFieldMask = 0xFFFF;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

void WriteEecd(fumo_hw *hw, uint32_t eecd) { fumo_write_reg(hw, FUMO_EECD, eecd); }

// A pin change that the part must see: write, flush, bit delay.
void WriteEecdAndWait(fumo_hw *hw, uint32_t eecd)
{
    WriteEecd(hw, eecd);
    fumo_write_flush(hw);
    KepDelayMicroseconds(hw->nvm.delay_usec);
}

bool IsSpi(const fumo_hw *hw) { return hw->nvm.type == FUMO_NVM_EEPROM_SPI; }
bool IsMicrowire(const fumo_hw *hw) { return hw->nvm.type == FUMO_NVM_EEPROM_MICROWIRE; }

// The word-access parameter check: a request that is empty or leaves the
// NVM is refused before the hardware is touched.
bool OutOfBounds(const fumo_hw *hw, uint16_t offset, uint16_t words, const char *Function)
{
    const uint32_t size = hw->nvm.word_size;
    if (offset >= size || words > size - offset || words == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: nvm parameter(s) out of bounds\n", Function);
        return true;
    }
    return false;
}

int32_t Acquire(fumo_hw *hw) { return hw->nvm.ops.acquire ? hw->nvm.ops.acquire(hw) : FUMO_SUCCESS; }

void Release(fumo_hw *hw)
{
    if (hw->nvm.ops.release) {
        hw->nvm.ops.release(hw);
    }
}

// Takes the interface and waits for the part; on failure the interface is
// given back before the status is returned.
int32_t AcquireReady(fumo_hw *hw)
{
    int32_t status = Acquire(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_ready_nvm_eeprom(hw);
    if (status != FUMO_SUCCESS) {
        Release(hw);
    }
    return status;
}

// The SPI read or write opcode for a word: on parts with 8 address bits the
// byte address's ninth bit travels in the opcode.
uint16_t SpiOpcode(const fumo_hw *hw, uint16_t opcode, uint32_t word)
{
    if (hw->nvm.address_bits == kSpiAddressBitsWithA8 && word >= kA8FirstWord) {
        opcode |= FUMO_NVM_A8_OPCODE_SPI;
    }
    return opcode;
}

// The word as it travels on an SPI wire: low byte first.
uint16_t SwapBytes(uint16_t word) { return static_cast<uint16_t>((word >> 8) | (word << 8)); }

// Whether a new SPI page starts at the byte address. A part whose page size
// is unknown is written one word per page, which every part accepts.
bool StartsSpiPage(const fumo_hw *hw, uint32_t byteAddress)
{
    return hw->nvm.page_size == 0 || byteAddress % hw->nvm.page_size == 0;
}

// The checks every bit-banged or register word access makes before it
// touches the hardware: the range, then the buffer.
int32_t CheckRequest(const fumo_hw *hw, uint16_t offset, uint16_t words, const uint16_t *data, const char *Function)
{
    if (OutOfBounds(hw, offset, words, Function)) {
        return FUMO_ERR_NVM;
    }
    if (data == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    return FUMO_SUCCESS;
}

// The start of a bit-banged word read or write: the request checks, then
// the interface taken and the part ready.
int32_t BeginBitBangedAccess(fumo_hw *hw, uint16_t offset, uint16_t words, const uint16_t *data, const char *Function)
{
    const int32_t status = CheckRequest(hw, offset, words, data, Function);
    return status != FUMO_SUCCESS ? status : AcquireReady(hw);
}

} // namespace

// ---- Ownership ---------------------------------------------------------------------------

int32_t fumo_acquire_nvm_generic(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
    WriteEecd(hw, eecd | FUMO_EECD_REQ);
    for (uint32_t attempt = 0; attempt < kGrantAttempts; attempt++) {
        eecd = fumo_read_reg(hw, FUMO_EECD);
        if ((eecd & FUMO_EECD_GNT) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMicroseconds(kGrantDelayUs);
    }
    WriteEecd(hw, eecd & ~FUMO_EECD_REQ);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not acquire NVM grant\n", __func__);
    return FUMO_ERR_NVM;
}

void fumo_release_nvm_generic(fumo_hw *hw)
{
    Trace(__func__);
    fumo_stop_nvm(hw);
    const uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
    WriteEecd(hw, eecd & ~FUMO_EECD_REQ);
}

// ---- Bit-bang primitives -----------------------------------------------------------------

void fumo_raise_eec_clk(fumo_hw *hw, uint32_t *eecd)
{
    *eecd |= FUMO_EECD_SK;
    WriteEecdAndWait(hw, *eecd);
}

void fumo_lower_eec_clk(fumo_hw *hw, uint32_t *eecd)
{
    *eecd &= ~FUMO_EECD_SK;
    WriteEecdAndWait(hw, *eecd);
}

void fumo_shift_out_eec_bits(fumo_hw *hw, uint16_t data, uint16_t count)
{
    if (count == 0) {
        return;
    }
    uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
    if (IsMicrowire(hw)) {
        eecd &= ~FUMO_EECD_DO;
    } else if (IsSpi(hw)) {
        eecd |= FUMO_EECD_DO;
    }
    // Most significant bit first.
    for (uint32_t mask = 1u << (count - 1); mask != 0; mask >>= 1) {
        eecd &= ~FUMO_EECD_DI;
        if ((data & mask) != 0) {
            eecd |= FUMO_EECD_DI;
        }
        WriteEecdAndWait(hw, eecd);
        fumo_raise_eec_clk(hw, &eecd);
        fumo_lower_eec_clk(hw, &eecd);
    }
    eecd &= ~FUMO_EECD_DI;
    WriteEecd(hw, eecd);
}

uint16_t fumo_shift_in_eec_bits(fumo_hw *hw, uint16_t count)
{
    uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
    eecd &= ~(FUMO_EECD_DO | FUMO_EECD_DI);
    uint16_t data = 0;
    for (uint16_t i = 0; i < count; i++) {
        data = static_cast<uint16_t>(data << 1);
        fumo_raise_eec_clk(hw, &eecd);
        eecd = fumo_read_reg(hw, FUMO_EECD);
        eecd &= ~FUMO_EECD_DI;
        if ((eecd & FUMO_EECD_DO) != 0) {
            data |= 1;
        }
        fumo_lower_eec_clk(hw, &eecd);
    }
    return data;
}

int32_t fumo_ready_nvm_eeprom(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
    if (IsMicrowire(hw)) {
        // Clock and data low, then select the part.
        eecd &= ~(FUMO_EECD_DI | FUMO_EECD_SK);
        WriteEecd(hw, eecd);
        eecd |= FUMO_EECD_CS;
        WriteEecd(hw, eecd);
        return FUMO_SUCCESS;
    }
    if (!IsSpi(hw)) {
        return FUMO_SUCCESS;
    }
    // Select the part (chip select is active low), then read its status
    // register until the write in progress is over.
    eecd &= ~(FUMO_EECD_CS | FUMO_EECD_SK);
    WriteEecd(hw, eecd);
    fumo_write_flush(hw);
    KepDelayMicroseconds(kSpiSelectDelayUs);
    for (uint32_t attempt = 0; attempt < kSpiReadyAttempts; attempt++) {
        fumo_shift_out_eec_bits(hw, FUMO_NVM_RDSR_OPCODE_SPI, hw->nvm.opcode_bits);
        const uint16_t status = fumo_shift_in_eec_bits(hw, kStatusBits);
        if ((status & FUMO_NVM_STATUS_RDY_SPI) == 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMicroseconds(kSpiReadyDelayUs);
        fumo_standby_nvm(hw);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SPI NVM Status error\n", __func__);
    return FUMO_ERR_NVM;
}

void fumo_standby_nvm(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
    if (IsMicrowire(hw)) {
        eecd &= ~(FUMO_EECD_CS | FUMO_EECD_SK);
        WriteEecdAndWait(hw, eecd);
        fumo_raise_eec_clk(hw, &eecd);
        eecd |= FUMO_EECD_CS;
        WriteEecdAndWait(hw, eecd);
        fumo_lower_eec_clk(hw, &eecd);
    } else if (IsSpi(hw)) {
        // Deselect and select again: the part ends the instruction.
        eecd |= FUMO_EECD_CS;
        WriteEecdAndWait(hw, eecd);
        eecd &= ~FUMO_EECD_CS;
        WriteEecdAndWait(hw, eecd);
    }
}

void fumo_stop_nvm(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
    if (IsSpi(hw)) {
        eecd |= FUMO_EECD_CS;
        fumo_lower_eec_clk(hw, &eecd);
    } else if (IsMicrowire(hw)) {
        eecd &= ~(FUMO_EECD_CS | FUMO_EECD_DI);
        WriteEecd(hw, eecd);
        fumo_raise_eec_clk(hw, &eecd);
        fumo_lower_eec_clk(hw, &eecd);
    }
}

int32_t fumo_poll_eerd_eewr_done(fumo_hw *hw, int ee_reg)
{
    const uint32_t reg = ee_reg == FUMO_NVM_POLL_READ ? FUMO_EERD : FUMO_EEWR;
    for (uint32_t attempt = 0; attempt < kRegisterPollAttempts; attempt++) {
        if ((fumo_read_reg(hw, reg) & FUMO_NVM_RW_REG_DONE) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMicroseconds(kRegisterPollDelayUs);
    }
    return FUMO_ERR_NVM;
}

// ---- SPI -----------------------------------------------------------------------------------

int32_t fumo_read_nvm_spi(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    const int32_t status = BeginBitBangedAccess(hw, offset, words, data, __func__);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    fumo_standby_nvm(hw);
    fumo_shift_out_eec_bits(hw, SpiOpcode(hw, FUMO_NVM_READ_OPCODE_SPI, offset), hw->nvm.opcode_bits);
    fumo_shift_out_eec_bits(hw, static_cast<uint16_t>(offset * 2u), hw->nvm.address_bits);
    // The part streams bytes from the address on: low byte of each word first.
    for (uint16_t i = 0; i < words; i++) {
        data[i] = SwapBytes(fumo_shift_in_eec_bits(hw, kWordBits));
    }
    Release(hw);
    return FUMO_SUCCESS;
}

int32_t fumo_write_nvm_spi(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    const int32_t request = CheckRequest(hw, offset, words, data, __func__);
    if (request != FUMO_SUCCESS) {
        return request;
    }
    uint32_t written = 0;
    while (written < words) {
        const int32_t status = AcquireReady(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        fumo_standby_nvm(hw);
        fumo_shift_out_eec_bits(hw, FUMO_NVM_WREN_OPCODE_SPI, hw->nvm.opcode_bits);
        fumo_standby_nvm(hw);
        // Each page names its own first word, so a page beyond word 127 of
        // an 8-address-bit part carries the ninth address bit even when the
        // write began below it.
        const uint32_t first = offset + written;
        fumo_shift_out_eec_bits(hw, SpiOpcode(hw, FUMO_NVM_WRITE_OPCODE_SPI, first), hw->nvm.opcode_bits);
        fumo_shift_out_eec_bits(hw, static_cast<uint16_t>(first * 2u), hw->nvm.address_bits);
        // Words go out until the next one would start a new page.
        while (written < words) {
            fumo_shift_out_eec_bits(hw, SwapBytes(data[written]), kWordBits);
            written++;
            if (StartsSpiPage(hw, (offset + written) * 2u)) {
                fumo_standby_nvm(hw);
                break;
            }
        }
        KepDelayMilliseconds(hw->nvm.semaphore_delay);
        Release(hw);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_write_nvm_q73(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    for (uint32_t attempt = 0; attempt < kQ73WriteAttempts; attempt++) {
        const int32_t status = fumo_write_nvm_spi(hw, offset, words, data);
        const uint32_t eecd = fumo_read_reg(hw, FUMO_EECD);
        if ((eecd & FUMO_EECD_Q73_WRITE_ERROR) == 0) {
            return status;
        }
        WriteEecd(hw, eecd | FUMO_EECD_Q73_ERROR_CLEAR);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Write Error, retrying %d\n", __func__, static_cast<int>(attempt));
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Write Error\n", __func__);
    return FUMO_ERR_NVM;
}

// ---- Microwire -------------------------------------------------------------------------------

int32_t fumo_read_nvm_microwire(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    const int32_t status = BeginBitBangedAccess(hw, offset, words, data, __func__);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    for (uint16_t i = 0; i < words; i++) {
        fumo_shift_out_eec_bits(hw, FUMO_NVM_READ_OPCODE_MICROWIRE, hw->nvm.opcode_bits);
        fumo_shift_out_eec_bits(hw, static_cast<uint16_t>(offset + i), hw->nvm.address_bits);
        data[i] = fumo_shift_in_eec_bits(hw, kWordBits);
        fumo_standby_nvm(hw);
    }
    Release(hw);
    return FUMO_SUCCESS;
}

int32_t fumo_write_nvm_microwire(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    const int32_t status = BeginBitBangedAccess(hw, offset, words, data, __func__);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // Erase/write enable: two more opcode bits and a shorter zero address.
    const uint16_t enableBits = static_cast<uint16_t>(hw->nvm.opcode_bits + kMicrowireEnableExtraBits);
    const uint16_t enableAddressBits =
        hw->nvm.address_bits > kMicrowireEnableExtraBits
            ? static_cast<uint16_t>(hw->nvm.address_bits - kMicrowireEnableExtraBits)
            : 0;
    fumo_shift_out_eec_bits(hw, FUMO_NVM_EWEN_OPCODE_MICROWIRE, enableBits);
    fumo_shift_out_eec_bits(hw, 0, enableAddressBits);
    fumo_standby_nvm(hw);
    for (uint16_t i = 0; i < words; i++) {
        fumo_shift_out_eec_bits(hw, FUMO_NVM_WRITE_OPCODE_MICROWIRE, hw->nvm.opcode_bits);
        fumo_shift_out_eec_bits(hw, static_cast<uint16_t>(offset + i), hw->nvm.address_bits);
        fumo_shift_out_eec_bits(hw, data[i], kWordBits);
        fumo_standby_nvm(hw);
        // The part holds DO low while it programs the word.
        uint32_t attempt = 0;
        for (; attempt < kMicrowireWriteAttempts; attempt++) {
            if ((fumo_read_reg(hw, FUMO_EECD) & FUMO_EECD_DO) != 0) {
                break;
            }
            KepDelayMicroseconds(kMicrowireWriteDelayUs);
        }
        if (attempt == kMicrowireWriteAttempts) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Write did not complete\n", __func__);
            Release(hw);
            return FUMO_ERR_NVM;
        }
        fumo_standby_nvm(hw);
    }
    fumo_shift_out_eec_bits(hw, FUMO_NVM_EWDS_OPCODE_MICROWIRE, enableBits);
    fumo_shift_out_eec_bits(hw, 0, enableAddressBits);
    Release(hw);
    return FUMO_SUCCESS;
}

// ---- EEPROM read register ------------------------------------------------------------------

int32_t fumo_read_nvm_eerd(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    const int32_t request = CheckRequest(hw, offset, words, data, __func__);
    if (request != FUMO_SUCCESS) {
        return request;
    }
    int32_t status = FUMO_SUCCESS;
    uint32_t mismatches = 0;
    for (uint16_t i = 0; i < words;) {
        const uint32_t word = static_cast<uint32_t>(offset) + i;
        const uint32_t command = (word << FUMO_NVM_RW_ADDR_SHIFT) | FUMO_NVM_RW_REG_START;
        fumo_write_reg(hw, FUMO_EERD, command);
        status = fumo_poll_eerd_eewr_done(hw, FUMO_NVM_POLL_READ);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM read error: %d\n", __func__, static_cast<int>(status));
            break;
        }
        const uint32_t value = fumo_read_reg(hw, FUMO_EERD);
        if (hw->mac.type == fumo_Q73) {
            // Q73 may answer for another word: the address field read back
            // must be the one written.
            const uint32_t addressRead = value & kAddressFieldMask;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Read values on q73: bit_done %d, addr_read 0x%04X, data_read 0x%04X\n",
                          __func__, (value & FUMO_NVM_RW_REG_DONE) != 0 ? 1 : 0, addressRead,
                          value >> FUMO_NVM_RW_REG_DATA_SHIFT);
            const uint32_t echoed = (addressRead & ~FUMO_NVM_RW_REG_DONE) | FUMO_NVM_RW_REG_START;
            if (echoed != (command & kAddressFieldMask)) {
                mismatches++;
                if (mismatches >= kQ73ReadMismatches) {
                    status = FUMO_ERR_NVM;
                    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM read error: %d\n", __func__, static_cast<int>(status));
                    break;
                }
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM read error: offset 0x%04X, addr_read 0x%04X - Retrying: %d\n",
                              __func__, word, addressRead, static_cast<int>(mismatches));
                continue;
            }
            mismatches = 0;
        }
        data[i] = static_cast<uint16_t>(value >> FUMO_NVM_RW_REG_DATA_SHIFT);
        i++;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: fumo_read_nvm_eerd: offset 0x%04X, words 0x%04X,data 0x%04X\n", __func__,
                  static_cast<unsigned>(offset), static_cast<unsigned>(words), static_cast<unsigned>(data[0]));
    return status;
}

// ---- Checksum --------------------------------------------------------------------------------

namespace {

// The sum of words 0 up to (not including) count, read one by one; a failed
// read logs readError with the caller's name and ends the sum.
int32_t SumWords(fumo_hw *hw, uint16_t count, const char *readError, const char *Function, uint16_t *sum)
{
    for (uint16_t i = 0; i < count; i++) {
        uint16_t word = 0;
        const int32_t status = fumo_read_nvm(hw, i, 1, &word);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: %s\n", Function, readError);
            return status;
        }
        *sum = static_cast<uint16_t>(*sum + word);
    }
    return FUMO_SUCCESS;
}

} // namespace

int32_t fumo_validate_nvm_checksum_generic(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t sum = 0;
    const int32_t status = SumWords(hw, static_cast<uint16_t>(FUMO_NVM_CHECKSUM_REG + 1), "NVM Read Error", __func__, &sum);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (sum != FUMO_NVM_SUM) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Checksum Invalid\n", __func__);
        return FUMO_ERR_NVM;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_update_nvm_checksum_generic(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t sum = 0;
    const int32_t readStatus =
        SumWords(hw, FUMO_NVM_CHECKSUM_REG, "NVM Read Error while updating checksum.", __func__, &sum);
    if (readStatus != FUMO_SUCCESS) {
        return readStatus;
    }
    uint16_t checksum = static_cast<uint16_t>(FUMO_NVM_SUM - sum);
    const int32_t status = fumo_write_nvm(hw, FUMO_NVM_CHECKSUM_REG, 1, &checksum);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Write Error while updating checksum.\n", __func__);
    }
    return status;
}
