// The LOM chipsets' flash-controller cycles: the set-up of a new cycle, the
// cycle itself, and the byte, word and dword reads and writes built on them,
// each with its attempts, and the writes retried by the NVM commit.
#include "fumo_lom_flash_i.h"
#include "fumo_lom_nvm.h"

#include "fumo_api.h"
#include "fumo_osdep.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace fumo_lom {

void Trace(const char *function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", function); }

uint16_t ReadStatus(fumo_hw *hw) { return fumo_read_flash_reg16(hw->back, hw->flash_address, FUMO_LOM_FLASH_STATUS); }

void WriteStatus(fumo_hw *hw, uint16_t status)
{
    if (Wide(hw)) {
        fumo_write_flash_reg32(hw->back, hw->flash_address, FUMO_LOM_FLASH_STATUS, status);
    } else {
        fumo_write_flash_reg16(hw->back, hw->flash_address, FUMO_LOM_FLASH_STATUS, status);
    }
}

uint16_t ReadControl(fumo_hw *hw)
{
    if (Wide(hw)) {
        return static_cast<uint16_t>(fumo_read_flash_reg32(hw->back, hw->flash_address, FUMO_LOM_FLASH_STATUS) >> 16);
    }
    return fumo_read_flash_reg16(hw->back, hw->flash_address, FUMO_LOM_FLASH_CONTROL);
}

void WriteControl(fumo_hw *hw, uint16_t control)
{
    if (Wide(hw)) {
        fumo_write_flash_reg32(hw->back, hw->flash_address, FUMO_LOM_FLASH_STATUS,
                               static_cast<uint32_t>(control) << 16);
    } else {
        fumo_write_flash_reg16(hw->back, hw->flash_address, FUMO_LOM_FLASH_CONTROL, control);
    }
}

uint32_t ReadDataRegister(fumo_hw *hw)
{
    return fumo_read_flash_reg32(hw->back, hw->flash_address, FUMO_LOM_FLASH_DATA);
}

void WriteDataRegister(fumo_hw *hw, uint32_t value)
{
    fumo_write_flash_reg32(hw->back, hw->flash_address, FUMO_LOM_FLASH_DATA, value);
}

void WriteAddress(fumo_hw *hw, uint32_t address)
{
    fumo_write_flash_reg32(hw->back, hw->flash_address, FUMO_LOM_FLASH_ADDRESS, address);
}

} // namespace fumo_lom

namespace {

using namespace fumo_lom;

// The control set-up of one read or write cycle of a byte or a word.
void SetUpByteCycle(fumo_hw *hw, uint8_t size, uint16_t cycle)
{
    const uint16_t control = static_cast<uint16_t>((ReadControl(hw) & FUMO_LOM_CONTROL_KEEP) |
                                                   ((size - 1u) << FUMO_LOM_CONTROL_COUNT_SHIFT) | cycle);
    WriteControl(hw, control);
}

// A failed cycle is tried again while the status shows it ended (done or
// error); a cycle that never ended is a timeout.
bool CycleEnded(fumo_hw *hw, const char *caller)
{
    if ((ReadStatus(hw) & (FUMO_LOM_STATUS_DONE | FUMO_LOM_STATUS_ERROR)) != 0) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Timeout error - flash cycle did not complete.\n", caller);
    return false;
}

// The attempts of one transfer: SetUp programs control, address and data
// register of an attempt; Finish takes the result of a successful cycle.
template <typename SetUpFn, typename FinishFn>
int32_t RunAttempts(fumo_hw *hw, const char *caller, SetUpFn SetUp, FinishFn Finish)
{
    int32_t status = FUMO_ERR_NVM;
    for (uint32_t attempt = 0; attempt < FUMO_LOM_CYCLE_ATTEMPTS; attempt++) {
        KepDelayMicroseconds(1);
        status = fumo_flash_cycle_init_rux8lan(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        SetUp();
        status = fumo_flash_cycle_rux8lan(hw, FUMO_LOM_CYCLE_POLLS);
        if (status == FUMO_SUCCESS) {
            Finish();
            return FUMO_SUCCESS;
        }
        if (!CycleEnded(hw, caller)) {
            return FUMO_ERR_NVM;
        }
    }
    return status;
}

} // namespace

int32_t fumo_flash_cycle_init_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t status = ReadStatus(hw);
    if ((status & FUMO_LOM_STATUS_DESCRIPTOR_VALID) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash descriptor invalid.  SW Sequencing must be used.\n", __func__);
        return FUMO_ERR_NVM;
    }
    const uint16_t first = status;
    WriteStatus(hw, static_cast<uint16_t>(status | FUMO_LOM_STATUS_ERROR | FUMO_LOM_STATUS_ACCESS_ERROR));
    if ((first & FUMO_LOM_STATUS_IN_PROGRESS) == 0) {
        WriteStatus(hw, static_cast<uint16_t>(first | FUMO_LOM_STATUS_DONE | FUMO_LOM_STATUS_ERROR |
                                              FUMO_LOM_STATUS_ACCESS_ERROR));
        return FUMO_SUCCESS;
    }
    for (uint32_t poll = 0; poll < FUMO_LOM_CYCLE_POLLS; poll++) {
        status = ReadStatus(hw);
        if ((status & FUMO_LOM_STATUS_IN_PROGRESS) == 0) {
            WriteStatus(hw, static_cast<uint16_t>(status | FUMO_LOM_STATUS_DONE));
            return FUMO_SUCCESS;
        }
        KepDelayMicroseconds(1);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flash controller busy, cannot get access\n", __func__);
    return FUMO_ERR_NVM;
}

int32_t fumo_flash_cycle_rux8lan(fumo_hw *hw, uint32_t timeout)
{
    Trace(__func__);
    WriteControl(hw, static_cast<uint16_t>(ReadControl(hw) | FUMO_LOM_CONTROL_GO));
    uint16_t status = 0;
    uint32_t polls = 0;
    do {
        status = ReadStatus(hw);
        if ((status & FUMO_LOM_STATUS_DONE) != 0) {
            break;
        }
        KepDelayMicroseconds(1);
    } while (polls++ < timeout);
    const uint16_t outcome = status & (FUMO_LOM_STATUS_DONE | FUMO_LOM_STATUS_ERROR);
    return outcome == FUMO_LOM_STATUS_DONE ? FUMO_SUCCESS : FUMO_ERR_NVM;
}

int32_t fumo_read_flash_data_rux8lan(fumo_hw *hw, uint32_t offset, uint8_t size, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr || size < 1 || size > 2 || offset > FUMO_LOM_FLASH_ADDRESS_LIMIT) {
        return FUMO_ERR_NVM;
    }
    const uint32_t address = offset + hw->nvm.flash_base_addr;
    return RunAttempts(
        hw, __func__,
        [&] {
            SetUpByteCycle(hw, size, FUMO_LOM_CONTROL_READ);
            WriteAddress(hw, address);
        },
        [&] {
            const uint32_t value = ReadDataRegister(hw);
            *data = static_cast<uint16_t>(size == 1 ? (value & 0xFFu) : (value & 0xFFFFu));
        });
}

int32_t fumo_read_flash_data32_rux8lan(fumo_hw *hw, uint32_t offset, uint32_t *data)
{
    Trace(__func__);
    if (data == nullptr || offset > FUMO_LOM_FLASH_ADDRESS_LIMIT || !Wide(hw)) {
        return FUMO_ERR_NVM;
    }
    const uint32_t address = offset + hw->nvm.flash_base_addr;
    return RunAttempts(
        hw, __func__,
        [&] {
            const uint32_t old = fumo_read_flash_reg32(hw->back, hw->flash_address, FUMO_LOM_FLASH_STATUS);
            fumo_write_flash_reg32(hw->back, hw->flash_address, FUMO_LOM_FLASH_STATUS,
                                   (old & FUMO_LOM_CONTROL32_KEEP) | FUMO_LOM_CONTROL32_READ_DWORD);
            WriteAddress(hw, address);
        },
        [&] { *data = ReadDataRegister(hw); });
}

int32_t fumo_read_flash_byte_lom(fumo_hw *hw, uint32_t offset, uint8_t *data)
{
    Trace(__func__);
    if (data == nullptr || Wide(hw)) {
        return FUMO_ERR_NVM;
    }
    uint16_t word = 0;
    const int32_t status = fumo_read_flash_data_rux8lan(hw, offset, 1, &word);
    if (status == FUMO_SUCCESS) {
        *data = static_cast<uint8_t>(word);
    }
    return status;
}

int32_t fumo_read_flash_word_rux8lan(fumo_hw *hw, uint32_t offset, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_NVM;
    }
    return fumo_read_flash_data_rux8lan(hw, 2 * offset, 2, data);
}

int32_t fumo_read_flash_dword_rux8lan(fumo_hw *hw, uint32_t offset, uint32_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_NVM;
    }
    return fumo_read_flash_data32_rux8lan(hw, 2 * offset, data);
}

int32_t fumo_write_flash_data_rux8lan(fumo_hw *hw, uint32_t offset, uint8_t size, uint16_t data)
{
    Trace(__func__);
    const bool sizeFits = Wide(hw) ? size == 4 : (size == 1 || size == 2);
    if (!sizeFits || offset > FUMO_LOM_FLASH_ADDRESS_LIMIT) {
        return FUMO_ERR_NVM;
    }
    const uint32_t address = offset + hw->nvm.flash_base_addr;
    return RunAttempts(
        hw, __func__,
        [&] {
            SetUpByteCycle(hw, size, FUMO_LOM_CONTROL_WRITE);
            WriteAddress(hw, address);
            WriteDataRegister(hw, size == 1 ? (data & 0xFFu) : data);
        },
        [] {});
}

int32_t fumo_write_flash_data32_rux8lan(fumo_hw *hw, uint32_t offset, uint32_t data)
{
    Trace(__func__);
    if (Wide(hw) && offset > FUMO_LOM_FLASH_ADDRESS_LIMIT) {
        return FUMO_ERR_NVM;
    }
    const uint32_t address = (offset & FUMO_LOM_FLASH_ADDRESS_LIMIT) + hw->nvm.flash_base_addr;
    return RunAttempts(
        hw, __func__,
        [&] {
            WriteControl(hw, static_cast<uint16_t>((ReadControl(hw) & FUMO_LOM_CONTROL_KEEP) |
                                                   FUMO_LOM_CONTROL_WRITE_DWORD));
            WriteAddress(hw, address);
            WriteDataRegister(hw, data);
        },
        [] {});
}

int32_t fumo_write_flash_byte_rux8lan(fumo_hw *hw, uint32_t offset, uint8_t data)
{
    Trace(__func__);
    return fumo_write_flash_data_rux8lan(hw, offset, 1, data);
}

int32_t fumo_write_flash_word_rux8lan(fumo_hw *hw, uint32_t offset, uint16_t data)
{
    Trace(__func__);
    return fumo_write_flash_data_rux8lan(hw, 2 * offset, 2, data);
}

int32_t fumo_retry_write_flash_byte_rux8lan(fumo_hw *hw, uint32_t offset, uint8_t byte)
{
    Trace(__func__);
    int32_t status = fumo_write_flash_byte_rux8lan(hw, offset, byte);
    for (uint32_t retry = 0; status != FUMO_SUCCESS && retry < FUMO_LOM_WRITE_RETRIES; retry++) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Retrying Byte %2.2X at offset %u\n", __func__, byte, offset);
        KepDelayMicroseconds(FUMO_LOM_RETRY_DELAY_US);
        status = fumo_write_flash_byte_rux8lan(hw, offset, byte);
    }
    return status == FUMO_SUCCESS ? FUMO_SUCCESS : FUMO_ERR_NVM;
}

int32_t fumo_retry_write_flash_dword_rux8lan(fumo_hw *hw, uint32_t offset, uint32_t dword)
{
    Trace(__func__);
    const uint32_t byteOffset = 2 * offset;
    int32_t status = fumo_write_flash_data32_rux8lan(hw, byteOffset, dword);
    for (uint32_t retry = 0; status != FUMO_SUCCESS && retry < FUMO_LOM_WRITE_RETRIES; retry++) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Retrying Byte %8.8X at offset %u\n", __func__, dword, byteOffset);
        KepDelayMicroseconds(FUMO_LOM_RETRY_DELAY_US);
        status = fumo_write_flash_data32_rux8lan(hw, byteOffset, dword);
    }
    return status == FUMO_SUCCESS ? FUMO_SUCCESS : FUMO_ERR_NVM;
}
