// The text console's fuzz corpus as a regular test: every seed and every
// input a fuzz run once found goes through the key decoder, the hexadecimal
// word parser and the wrapper, and the seeds decode as their names say.
#include <gtest/gtest.h>

#include <string>

#include "corpus_files.h"
#include "qelesxin_i.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/console_text_inputs.cpp"

namespace {

TEST(ConsoleTextCorpus, EveryInputKeepsTheReadersProperties)
{
    int inputs = 0;
    corpusfiles::ForEachInput("console_text", [&inputs](const auto &, const auto &Bytes) {
        QelExerciseConsoleTextInput(Bytes.data(), Bytes.size());
        inputs++;
    });
    EXPECT_GE(inputs, 8);
    QelExerciseConsoleTextInput(nullptr, 0);
}

struct KeyCase {
    std::string Bytes;
    uint8_t Code;
    uint8_t Plain;
};

TEST(ConsoleTextCorpus, KeyDecoderOverATableOfSequences)
{
    const KeyCase cases[] = {
        {"\x1b[A", QEL_KEY_UP, 0},        {"\x1bOA", QEL_KEY_UP, 0},        {"\x1b[[A", QEL_KEY_F1, 0},
        {"\x1b[15~", QEL_KEY_F5, 0},      {"\x1b[2~", QEL_KEY_INSERT, 0},   {"\x1b[3~", QEL_KEY_ESCAPE, 0},
        {"\x1b[5~", QEL_KEY_PAGE_UP, 0},  {"\x1b[6~", QEL_KEY_PAGE_DOWN, 0}, {"\x1b[19~", 0x42, 0},
        {"\x1b", QEL_KEY_ESCAPE, 0},      {"\x7f", QEL_KEY_BACKSPACE, 1},   {"a", 'a', 1},
        {"\r", '\r', 1},                  {"ab", 'a', 1},                   {"\x1bOQ", 0x3C, 0},
        {"\x1b[Z", QEL_KEY_ESCAPE, 0},    {"\x1b[1~", QEL_KEY_HOME, 0},     {"\x1b[24~", QEL_KEY_F12, 0},
    };
    for (const KeyCase &c : cases) {
        QEL_KEY key = {0xEE, 0xEE};
        _QelDecodeKey(reinterpret_cast<const uint8_t *>(c.Bytes.data()), static_cast<uint32_t>(c.Bytes.size()), &key);
        EXPECT_EQ(key.Code, c.Code) << c.Bytes.substr(1);
        EXPECT_EQ(key.Plain, c.Plain) << c.Bytes.substr(1);
    }
}

}  // namespace
