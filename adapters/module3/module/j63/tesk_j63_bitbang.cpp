// The bit-banged SPI lines of a J63 flash chip: every bit is two writes of
// the bit-bang register (clock low, then high with the data bit; the chip
// samples on the rising edge) and one read of the chip's data line, most
// significant bit first; a command is one select-shift-deselect transaction
// that always ends with the chip deselected.
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_j63_bitbang.h"

namespace {


uint32_t DataLine(uint32_t Bit) { return Bit << TESK_J63_BIT_BANG_DATA_OUT_SHIFT; }

} // namespace

KEP_STATUS _KepJ63ShiftByte(KEP_ADAPTER_HANDLE Handle, uint8_t *Byte, bool Send)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Byte == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint8_t incoming = 0;
    KEP_STATUS status = KEP_SUCCESS;
    for (int bit = 7; bit >= 0 && status == KEP_SUCCESS; bit--) {
        // The data line idles high while the chip talks.
        const uint32_t data = Send ? (*Byte >> bit) & 1u : 1u;
        status = KepWriteMacRegister32(Handle, TESK_J63_REG_BIT_BANG, DataLine(data) | TESK_J63_BIT_BANG_ENABLE);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR while lowering the clock\n");
            break;
        }
        status = KepWriteMacRegister32(Handle, TESK_J63_REG_BIT_BANG,
                                       DataLine(data) | TESK_J63_BIT_BANG_ENABLE | TESK_J63_BIT_BANG_CLOCK);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR while raising the clock\n");
            break;
        }
        uint32_t value = 0;
        status = KepReadMacRegister32(Handle, TESK_J63_REG_BIT_BANG, &value);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not read SI IN\n");
            break;
        }
        if ((value & TESK_J63_BIT_BANG_DATA_IN) != 0) {
            incoming = static_cast<uint8_t>(incoming | 1u << bit);
        }
    }
    if (!Send) {
        *Byte = incoming;
    }
    return status;
}

KEP_STATUS _KepJ63BitBang(KEP_ADAPTER_HANDLE Handle, const uint8_t *Command, uint32_t CommandLength, uint8_t *Answer,
                          uint32_t AnswerLength)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Command == nullptr || CommandLength == 0 || (AnswerLength > 0 && Answer == nullptr)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KepWriteMacRegister32(Handle, TESK_J63_REG_BIT_BANG, TESK_J63_BIT_BANG_START);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Cound not enable bit bang\n");
        return status;
    }
    KEP_STATUS failure = KEP_SUCCESS;
    for (uint32_t i = 0; i < CommandLength && failure == KEP_SUCCESS; i++) {
        uint8_t byte = Command[i];
        failure = _KepJ63ShiftByte(Handle, &byte, true);
        if (failure != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not push a byte to the flash chip\n");
        }
    }
    for (uint32_t i = 0; i < AnswerLength && failure == KEP_SUCCESS; i++) {
        failure = _KepJ63ShiftByte(Handle, &Answer[i], false);
        if (failure != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not fetch a byte from the flash chip\n");
        }
    }
    // The chip is released whatever happened, so the next command starts clean.
    status = KepWriteMacRegister32(Handle, TESK_J63_REG_BIT_BANG, TESK_J63_BIT_BANG_END);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Cound not release CE\n");
    }
    return failure != KEP_SUCCESS ? failure : status;
}
