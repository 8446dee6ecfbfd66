// Small boot-agent fields of an adapter's NVM: the word-0x0F field, the
// control bit and the two-bit switch, each placed by MAC family or type.
#include "wyxpreboot.h"

#include "kepmactypefacts.h"
#include "wyxeeprom.h"
#include "wyxeeprom_i.h"
#include "wyxpreboot_i.h"
#include "wyxstatus.h"

namespace {

// The word-0x0F field is found through word 6 on these families.
constexpr uint32_t kWord0F = 0x0Fu;
constexpr uint32_t kPointerWord6 = 6u;
constexpr uint32_t kWord0FFromWord6 = 7u;

// MAC families of the image helpers' code that this file names.
constexpr uint32_t kFamily1 = 1u;
constexpr uint32_t kFamily3 = 3u;
constexpr uint32_t kFamily8 = 8u;
constexpr uint32_t kFamily9 = 9u;
constexpr uint32_t kFamily13 = 13u;
constexpr uint32_t kFamily15 = 15u;

// The control bit's words and bits (where the MAC type's traits place it).
constexpr uint32_t kControlWord1G = 0x1Au;
constexpr uint16_t kControlBit1G = 0x0200u;
constexpr uint16_t kControlBit10G = 0x1000u;

// The two-bit switch's 1-gigabit word.
constexpr uint32_t kSwitchWord1G = 0x21u;

// The traits that place the control bit and the two-bit switch.
constexpr uint32_t kControlBitTraits = KEP_MAC_TRAIT_CONTROL_BIT_WORD_1A | KEP_MAC_TRAIT_CONTROL_BIT_WORD_6;
constexpr uint32_t kSwitchTraits =
    KEP_MAC_TRAIT_SWITCH_WORD_6_PLUS_2 | KEP_MAC_TRAIT_SWITCH_WORD_6_PLUS_7 | KEP_MAC_TRAIT_SWITCH_WORD_21;

uint32_t TraitsOf(KEP_ADAPTER_HANDLE Handle) { return KepGetMacTypeFacts(_WyxGetAdapterKind(Handle).MacType)->Traits; }

// One field of a word: its word, the bits it takes and the shift of its value.
typedef struct {
    uint32_t Word;
    uint16_t Mask;
    uint32_t Shift;
} WORD_FIELD;

KEP_STATUS Word6Plus(KEP_ADAPTER_HANDLE Handle, uint32_t Add, uint32_t *Word)
{
    uint16_t base = 0;
    KEP_STATUS status = _WyxPrebootReadWord(Handle, kPointerWord6, &base);
    if (status == KEP_SUCCESS) {
        *Word = base + Add;
    }
    return status;
}

// The word that holds the word-0x0F field.
KEP_STATUS Word0FOf(KEP_ADAPTER_HANDLE Handle, uint32_t Family, uint32_t *Word)
{
    if (Family == kFamily1 || Family == kFamily3) {
        return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
    }
    if (Family == WYX_MAC_FAMILY_10G || Family == WYX_MAC_FAMILY_10G_X550) {
        return Word6Plus(Handle, kWord0FFromWord6, Word);
    }
    *Word = kWord0F;
    return KEP_SUCCESS;
}

// Where the field is written (its read differs on family 9, see below).
WORD_FIELD Word0FWriteField(uint32_t Family, uint32_t Word)
{
    if (Family == kFamily8 || Family == kFamily13) {
        return {Word, 0x0700u, 8u};
    }
    if (Family == kFamily9) {
        return {Word, 0x0F00u, 8u};
    }
    return {Word, 0x0600u, 9u};
}

KEP_STATUS WriteField(KEP_ADAPTER_HANDLE Handle, const WORD_FIELD &Field, uint16_t Value, bool AlwaysChecksum)
{
    uint16_t word = 0;
    KEP_STATUS status = _WyxPrebootReadWord(Handle, Field.Word, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    word = static_cast<uint16_t>((word & ~Field.Mask) | ((Value << Field.Shift) & Field.Mask));
    status = _WyxPrebootWriteWord(Handle, Field.Word, word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _WyxFinishDeviceWrite(Handle, nullptr, AlwaysChecksum);
}

KEP_STATUS ControlBitField(KEP_ADAPTER_HANDLE Handle, WORD_FIELD *Field)
{
    uint32_t traits = TraitsOf(Handle);
    if ((traits & KEP_MAC_TRAIT_CONTROL_BIT_WORD_1A) != 0) {
        *Field = {kControlWord1G, kControlBit1G, 9u};
        return KEP_SUCCESS;
    }
    if ((traits & KEP_MAC_TRAIT_CONTROL_BIT_WORD_6) != 0) {
        *Field = {0, kControlBit10G, 12u};
        return Word6Plus(Handle, kWord0FFromWord6, &Field->Word);
    }
    return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
}

KEP_STATUS TwoBitSwitchField(KEP_ADAPTER_HANDLE Handle, WORD_FIELD *Field)
{
    uint32_t traits = TraitsOf(Handle);
    if ((traits & KEP_MAC_TRAIT_SWITCH_WORD_6_PLUS_2) != 0) {
        *Field = {0, 0x0003u, 0u};
        return Word6Plus(Handle, 2u, &Field->Word);
    }
    if ((traits & KEP_MAC_TRAIT_SWITCH_WORD_6_PLUS_7) != 0) {
        *Field = {0, 0xC000u, 14u};
        return Word6Plus(Handle, kWord0FFromWord6, &Field->Word);
    }
    if ((traits & KEP_MAC_TRAIT_SWITCH_WORD_21) != 0) {
        *Field = {kSwitchWord1G, 0x0600u, 9u};
        return KEP_SUCCESS;
    }
    return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
}

}  // namespace

KEP_STATUS WyxReadWord0FField(KEP_ADAPTER_HANDLE Handle, uint8_t *Value)
{
    if (Handle == nullptr || Value == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t family = WyxGetMacFamily(Handle);
    uint32_t offset = 0;
    KEP_STATUS status = Word0FOf(Handle, family, &offset);
    uint16_t word = 0;
    if (status == KEP_SUCCESS) {
        status = _WyxPrebootReadWord(Handle, offset, &word);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t field = 0;
    if (family == kFamily8 || family == kFamily13 || family == WYX_MAC_FAMILY_10G || family == kFamily15 ||
        family == WYX_MAC_FAMILY_10G_X550) {
        field = (word >> 8) & 0x7u;
    } else if (family == kFamily9) {
        field = (word >> 7) & 0x1Eu;
    } else {
        field = (word >> 9) & 0x3u;
    }
    if (field <= 7u) {
        *Value = static_cast<uint8_t>(field);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxWriteWord0FField(KEP_ADAPTER_HANDLE Handle, uint8_t Value)
{
    if (Handle == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t family = WyxGetMacFamily(Handle);
    uint32_t offset = 0;
    KEP_STATUS status = Word0FOf(Handle, family, &offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    WORD_FIELD field = Word0FWriteField(family, offset);
    if ((static_cast<uint32_t>(Value) << field.Shift & ~static_cast<uint32_t>(field.Mask)) != 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);  // a value wider than the field is refused, not cut
    }
    return WriteField(Handle, field, Value, false);
}

uint32_t WyxGetWord0FFieldLimit(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t family = WyxGetMacFamily(Handle);
    return family == kFamily8 || family == kFamily13 || family == WYX_MAC_FAMILY_10G ||
                   family == WYX_MAC_FAMILY_10G_X550
               ? 7u
               : 3u;
}

bool WyxIsControlBitSupported(KEP_ADAPTER_HANDLE Handle)
{
    return (TraitsOf(Handle) & kControlBitTraits) != 0;
}

KEP_STATUS WyxSetControlBit(KEP_ADAPTER_HANDLE Handle, bool Value)
{
    WORD_FIELD field = {};
    KEP_STATUS status = ControlBitField(Handle, &field);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return WriteField(Handle, field, Value ? 1u : 0u, true);
}

KEP_STATUS WyxGetControlBit(KEP_ADAPTER_HANDLE Handle, bool *Value)
{
    if (Value == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WORD_FIELD field = {};
    KEP_STATUS status = ControlBitField(Handle, &field);
    uint16_t word = 0;
    if (status == KEP_SUCCESS) {
        status = _WyxPrebootReadWord(Handle, field.Word, &word);
    }
    if (status == KEP_SUCCESS) {
        *Value = (word & field.Mask) != 0;
    }
    return status;
}

bool WyxIsTwoBitSwitchSupported(KEP_ADAPTER_HANDLE Handle)
{
    return (TraitsOf(Handle) & kSwitchTraits) != 0;
}

KEP_STATUS WyxSetTwoBitSwitch(KEP_ADAPTER_HANDLE Handle, bool Value)
{
    WORD_FIELD field = {};
    KEP_STATUS status = TwoBitSwitchField(Handle, &field);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return WriteField(Handle, field, Value ? 0x1u : 0x2u, true);  // 01 on, 10 off
}
