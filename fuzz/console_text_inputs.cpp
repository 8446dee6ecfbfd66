// Drives the key decoder, the hexadecimal word parser, the wrapper and the
// typed-value checks of the hex and bit popups with one input.
#include "console_text_inputs.h"

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_require.h"
#include "qelesxin_i.h"
#include "qelpopups_i.h"
#include "qeltext_i.h"
#include "qelwindow_i.h"

namespace {

using fuzzinput::Require;

// What the terminal back end reads at most at a time.
constexpr size_t kKeyRead = 7;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kDelete = 0x7F;
constexpr uint32_t kWrapLines = 50;

void DecodeKeys(const uint8_t *Data, size_t Size)
{
    for (size_t start = 0; start < Size; start += kKeyRead) {
        size_t count = Size - start < kKeyRead ? Size - start : kKeyRead;
        QEL_KEY key = {0xEE, 0xEE};
        _QelDecodeKey(Data + start, static_cast<uint32_t>(count), &key);
        uint8_t first = Data[start];
        if (first == kDelete) {
            Require(key.Code == QEL_KEY_BACKSPACE && key.Plain == 1);
        } else if (first != kEscape) {
            Require(key.Code == first && key.Plain == 1);
        } else {
            Require(key.Plain == 0);
        }
    }
}

void ParseHexWords(const uint8_t *Data, size_t Size)
{
    std::vector<char> buffer(Data, Data + Size);
    uint32_t length = static_cast<uint32_t>(Size);
    bool valid = QelCheckHexWordText(buffer.data(), length) == 0;
    QelParseHexWordText(buffer.data(), &length);
    if (!valid || Size < 2) {
        Require(length == Size);
        Require(std::memcmp(buffer.data(), Data, Size) == 0);
        return;
    }
    Require(length % 2 == 0);
    Require(length <= Size);
}

void Wrap(const uint8_t *Data, size_t Size)
{
    if (Size == 0) {
        return;
    }
    uint32_t width = Data[0] % (QEL_WRAP_MAX_WIDTH + 2);
    std::string text(reinterpret_cast<const char *>(Data) + 1, Size - 1);
    char lines[kWrapLines][QEL_WRAP_LINE_SIZE];
    uint8_t count = 0;
    uint8_t longest = 0;
    _QelWrapText(text.c_str(), lines, &count, &longest, kWrapLines, width);
    Require(count <= kWrapLines);
    Require(longest <= width || count == 0);
    for (uint32_t i = 0; i < count; i++) {
        Require(std::strlen(lines[i]) <= longest);
    }
    (void)QelDecimalTextToValue(text.c_str());
}

// What the popups take from a typed text: the hexadecimal check upper-cases
// a-f and accepts only 0-9 and A-F; binary text reads back as the bits it
// shows, and a value formatted as binary reads back as its low bits.
void TypedValues(const uint8_t *Data, size_t Size)
{
    std::string text(reinterpret_cast<const char *>(Data), Size);
    text = text.c_str();
    std::string checked = text;
    bool valid = _QelNormalizeHexText(checked.data());
    bool expected = true;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        char upper = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
        Require(checked[i] == upper);
        expected = expected && ((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'F'));
    }
    Require(valid == expected);
    uint64_t value = QelBinaryTextToValue(text.c_str());
    if (text.size() < 64) {
        Require(value >> text.size() == 0);
    }
    uint64_t word = 0;
    for (size_t i = 0; i < Size && i < sizeof word; i++) {
        word |= static_cast<uint64_t>(Data[i]) << (8 * i);
    }
    uint32_t digits = Size == 0 ? 0 : Data[0] % 10;
    const char *binary = QelFormatBinary(word, digits, false);
    uint32_t bits = digits > 8 ? 32 : digits * 4;
    Require(std::strlen(binary) == bits);
    uint64_t mask = bits == 0 ? 0 : (bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1);
    Require(QelBinaryTextToValue(binary) == (word & mask));
    const char *grouped = QelFormatBinary(word, digits, true);
    Require(std::strlen(grouped) == (bits == 0 ? 0 : bits + bits / 4 - 1));
}

}  // namespace

void QelExerciseConsoleTextInput(const uint8_t *Data, size_t Size)
{
    if (Data == nullptr) {
        return;
    }
    DecodeKeys(Data, Size);
    ParseHexWords(Data, Size);
    Wrap(Data, Size);
    TypedValues(Data, Size);
}
