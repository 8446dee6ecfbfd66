// Command lines of the NVM settings file: the word parsers, the head (TLV
// type, offset, optional mask, ":") and the values of Write and Modify.
#include <cstring>
#include <string>
#include <vector>

#include "kepos_memory.h"
#include "qelhelper_i.h"
#include "vud_log.h"
#include "vud_path.h"
#include "vud_settings_internal.h"
#include "vud_status.h"

namespace {

bool IsTerminator(char Character) { return Character == '\0' || Character == ' ' || Character == '\t' || Character == ':'; }

// The digit loop runs up to the terminator. *Value and *Used are written only on success, so a
// failed parse leaves the caller's variables as they were. For "0x12 :" in hexadecimal the scan
// starts at position 2, reads two digits, stores 18 and reports 4 characters used.
uint32_t ParseWord(const char *Text, uint16_t *Value, uint32_t *Used, bool Hex)
{
    uint32_t position = Hex && QelHasHexPrefix(Text) ? 2 : 0;
    uint32_t digits = 0;
    uint32_t value = 0;
    // The limit counts digits, leading zeros included, so hexadecimal "00001" is too long although
    // its value is 1. It also keeps the 32-bit accumulator from overflowing, since five decimal
    // digits reach 99999 at most.
    uint32_t maximum = Hex ? 4 : 5;
    for (; !IsTerminator(Text[position]); position++) {
        char character = Text[position];
        bool digit = Hex ? QelIsHexDigit(character) : (character >= '0' && character <= '9');
        if (!digit) {
            return VUD_SETTINGS_WORD_BAD_CHARACTER;
        }
        if (++digits > maximum) {
            return VUD_SETTINGS_WORD_TOO_LONG;
        }
        // The character is known to be a digit of the base here, and in ASCII the decimal digits
        // sort below the letters. Setting bit 0x20 folds upper case to lower, so 'B' becomes 'b'
        // and gives 1 + 10 = 11.
        uint32_t number = character <= '9' ? static_cast<uint32_t>(character - '0')
                                           : static_cast<uint32_t>((character | 0x20) - 'a' + 10);
        value = value * (Hex ? 16 : 10) + number;
    }
    // Reached for an empty text, for one that starts with a blank or a colon, and for a bare "0x".
    if (digits == 0) {
        return VUD_SETTINGS_WORD_EMPTY;
    }
    // Four hexadecimal digits always fit, so this catches decimal words from 65536 to 99999.
    if (value > 0xFFFF) {
        return VUD_SETTINGS_WORD_TOO_LONG;
    }
    *Value = static_cast<uint16_t>(value);
    if (Used != nullptr) {
        *Used = position;
    }
    return 0;
}

uint32_t Invalid(void)
{
    VudLogMessage(VUD_LOG_ERROR, "Failed to update NVM settings. Invalid parameters for selected command.\n");
    return VUD_NVM_SETTINGS_APPLY_ERROR;
}

uint32_t TooWide(void)
{
    VudLogMessage(VUD_LOG_ERROR, "Failed to update NVM settings. Size of value or mask exceeds size of word.\n");
    return VUD_NVM_SETTINGS_APPLY_ERROR;
}

// One word of the head; Message is the error line of a word that is too long.
uint32_t HeadWord(const char **Walk, uint16_t *Value, const char *Message)
{
    uint32_t used = 0;
    // Head words are read as hexadecimal with or without a prefix, so "120" means 0x120. *Walk
    // moves only after a good word.
    uint32_t status = _VudParseRecordWordInHex(*Walk, Value, &used);
    if (status == VUD_SETTINGS_WORD_TOO_LONG) {
        VudLogMessage(VUD_LOG_ERROR, "%s", Message);
        return VUD_NVM_SETTINGS_APPLY_ERROR;
    }
    if (status != 0) {
        return Invalid();
    }
    *Walk += used;
    return 0;
}

// Splits at blanks and tabs only. A colon stays inside its word, and the value parsers then reject
// it because they stop before the word's end.
std::vector<std::string> ValueWords(const char *Text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char *walk = Text;; walk++) {
        // The end of the text takes the same branch as a blank, so the last word is stored before
        // the list is returned. Runs of blanks leave the word empty and add nothing.
        if (*walk == '\0' || *walk == ' ' || *walk == '\t') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
            if (*walk == '\0') {
                return words;
            }
        } else {
            word += *walk;
        }
    }
}

// The prefix alone picks the base here: "0x12" gives 18 and "12" gives 12.
uint32_t _VudParseModfiyValueString(const std::string &Word, uint16_t *Value)
{
    uint32_t used = 0;
    bool hex = QelHasHexPrefix(Word.c_str());
    uint32_t status = hex ? _VudParseRecordWordInHex(Word.c_str(), Value, &used)
                          : _VudParseRecordWordInDec(Word.c_str(), Value, &used);
    // The word parser stops at a colon and reports success, so "12:3" would pass as 12. Comparing
    // the 2 characters used with the word's 4 rejects it.
    if (status == 0 && used != Word.size()) {
        status = VUD_SETTINGS_WORD_BAD_CHARACTER;
    }
    if (status == VUD_SETTINGS_WORD_TOO_LONG) {
        return TooWide();
    }
    return status == 0 ? 0 : Invalid();
}

// Index counts the values from 1, as the caller passes i + 1.
uint32_t AlignmentError(uint32_t Index)
{
    VudDebugPrint("Value%d alignment error.\n", (int)Index);
    VudLogMessage(VUD_LOG_ERROR, "Failed to update NVM settings. Buffer is not word aligned.\n");
    return VUD_NVM_SETTINGS_APPLY_ERROR;
}

uint32_t ParseError(uint32_t Index)
{
    VudDebugPrint("Value%d parse error.\n", (int)Index);
    return Invalid();
}

// The first word sets the base of the whole line, and in a hexadecimal line the second word
// settles whether the later ones carry a prefix. Both "0x0001 0002 0003" and "0x0001 0x0002
// 0x0003" are accepted. Words must not be empty, and Values needs room for one entry per word.
uint32_t _VudParseWriteBufferString(const std::vector<std::string> &Words, uint16_t *Values)
{
    bool hex = QelHasHexPrefix(Words[0].c_str());
    bool several = Words.size() > 1;
    bool prefixed = several && QelHasHexPrefix(Words[1].c_str());
    for (size_t i = 0; i < Words.size(); i++) {
        const std::string &word = Words[i];
        uint32_t index = static_cast<uint32_t>(i + 1);
        bool hasPrefix = QelHasHexPrefix(word.c_str());
        // Words 0 and 1 set the pattern, so the comparison starts with the third.
        if (hex && i >= 2 && hasPrefix != prefixed) {
            VudDebugPrint(prefixed ? "To keep consistency value must contain hex prefixd.\n"
                                   : "To keep consistency value can not contain hex prefix.\n");
            return ParseError(index);
        }
        if (!hex && hasPrefix) {
            VudDebugPrint("To keep consistency value can not contain hex prefix.\n");
            return ParseError(index);
        }
        uint32_t used = 0;
        uint32_t status = hex ? _VudParseRecordWordInHex(word.c_str(), &Values[i], &used)
                              : _VudParseRecordWordInDec(word.c_str(), &Values[i], &used);
        if (status == 0 && used != word.size()) {
            status = VUD_SETTINGS_WORD_BAD_CHARACTER;
        }
        // A failed parse leaves used at 0, which makes this count meaningless. The test below
        // therefore looks at it only when status is 0.
        uint32_t digits = used - (hasPrefix ? 2 : 0);
        // In a hexadecimal line of several values each must have exactly four digits: "0x0001
        // 0x12" fails at value 2, while a lone "0x12" passes. A decimal line gets this error only
        // for a value that is too long.
        if (several && (status == VUD_SETTINGS_WORD_TOO_LONG || (hex && status == 0 && digits != 4))) {
            return AlignmentError(index);
        }
        if (status != 0) {
            return ParseError(index);
        }
    }
    return 0;
}

}  // namespace

uint32_t _VudParseRecordWordInHex(const char *Text, uint16_t *Value, uint32_t *Used)
{
    if (Text == nullptr || Value == nullptr) {
        return VUD_SETTINGS_WORD_CONVERSION;
    }
    return ParseWord(Text, Value, Used, true);
}

uint32_t _VudParseRecordWordInDec(const char *Text, uint16_t *Value, uint32_t *Used)
{
    if (Text == nullptr || Value == nullptr) {
        return VUD_SETTINGS_WORD_CONVERSION;
    }
    return ParseWord(Text, Value, Used, false);
}

// The command follows from the shape of the line. "120 4 :" is a Write at offset 4 of type 0x120,
// and "120 6 00FF :" is a Modify with mask 0xFF. On failure *Walk and Item may already be partly
// advanced and filled.
uint32_t _VudParseCommandString(const char **Walk, VUD_NVM_SETTINGS_ITEM *Item)
{
    uint32_t status = HeadWord(Walk, &Item->TlvType, "Failed to update NVM settings. TLV type out of scope.\n");
    if (status != 0) {
        return status;
    }
    // A word also ends at a colon or at the end of the text, so "120:4" gets this far and is
    // refused here.
    if (**Walk != ' ' && **Walk != '\t') {
        VudDebugPrint("Expected space after TLV type.\n");
        return VUD_NVM_SETTINGS_APPLY_ERROR;
    }
    _VudSkipSpaces(Walk);
    status = HeadWord(Walk, &Item->Offset, "Failed to update NVM settings. Offset out of TLV range.\n");
    if (status != 0) {
        return status;
    }
    if (**Walk != ' ' && **Walk != '\t' && **Walk != ':') {
        VudDebugPrint("Expected colon after Offset or Mask value.\n");
        return VUD_NVM_SETTINGS_APPLY_ERROR;
    }
    _VudSkipSpaces(Walk);
    Item->Command = VUD_NVM_SETTINGS_WRITE;
    // Anything but a colon after the offset is taken as the mask.
    if (**Walk != ':') {
        Item->Command = VUD_NVM_SETTINGS_MODIFY;
        status = HeadWord(Walk, &Item->Mask,
                          "Failed to update NVM settings. Size of value or mask exceeds size of word.\n");
        if (status != 0) {
            return status;
        }
        _VudSkipSpaces(Walk);
    }
    if (**Walk != ':') {
        VudDebugPrint("Expected command string separator.\n");
        return VUD_NVM_SETTINGS_APPLY_ERROR;
    }
    (*Walk)++;
    return 0;
}

// Item is cleared first and receives its values last, so after any failure Values is null and the
// caller has nothing to free.
uint32_t _VudParseNvmSettingsCommand(const char *Line, VUD_NVM_SETTINGS_ITEM *Item)
{
    VudDebugPrint("File line: %s.\n", Line);
    *Item = {};
    const char *walk = Line;
    uint32_t status = _VudParseCommandString(&walk, Item);
    if (status != 0) {
        return status;
    }
    _VudSkipSpaces(&walk);
    std::vector<std::string> words = ValueWords(walk);
    // At least one value is needed, which also makes words[0] valid below. Modify takes exactly
    // one, and the upper limit keeps the count within the 16-bit WordCount.
    if (words.empty() || (Item->Command == VUD_NVM_SETTINGS_MODIFY && words.size() > 1) || words.size() > 0xFFFF) {
        return Invalid();
    }
    auto *values = static_cast<uint16_t *>(KEP_ALLOCATE(words.size() * sizeof(uint16_t)));
    if (values == nullptr) {
        VUD_LOG_CALL_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    status = Item->Command == VUD_NVM_SETTINGS_MODIFY ? _VudParseModfiyValueString(words[0], &values[0])
                                                      : _VudParseWriteBufferString(words, values);
    if (status != 0) {
        KEP_FREE(values);
        return status;
    }
    // From here the buffer belongs to the item, and whoever holds the item must release it with
    // KEP_FREE.
    Item->Values = values;
    Item->WordCount = static_cast<uint16_t>(words.size());
    return 0;
}
