// Drives the key decoder, the hexadecimal word parser and the wrapper with one input.
#include "console_text_inputs.h"

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_require.h"
#include "qelesxin_i.h"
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

}  // namespace

void QelExerciseConsoleTextInput(const uint8_t *Data, size_t Size)
{
    if (Data == nullptr) {
        return;
    }
    DecodeKeys(Data, Size);
    ParseHexWords(Data, Size);
    Wrap(Data, Size);
}
