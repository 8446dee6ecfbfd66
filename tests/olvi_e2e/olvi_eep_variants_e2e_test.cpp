// flashwright -u on a simulated server-family 1-gigabit adapter with EEPROM
// text images that hold the words of simhost's image written the way other
// tools and editors write them: lower-case digits, comments after ';', empty
// lines, carriage returns before the line ends, other counts of words per
// line, no blank or no line end after the last word, 0xFFFF padding past
// the part's size. Each leaves the adapter holding the words the image as
// simhost writes it leaves on a twin adapter. Text the format does not allow
// (tabs between words, padding that is not 0xFFFF) is refused before the
// EEPROM is touched.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "olvi_update_host.h"

namespace {

using namespace olvi_e2e;

struct EepVariant {
    const char *name;
    // The text of the image from its words.
    std::function<std::string(const std::vector<uint16_t> &)> write;
    int exitCode;      // 0: the adapter updates
    const char *line;  // of the log, when refused
};

void PrintTo(const EepVariant &V, std::ostream *Out) { *Out << V.name; }

// Words PerLine to a line, each as Digits digits (Lower: lower case),
// separated by Separator, every line ended by Ending.
std::string Lines(const std::vector<uint16_t> &Words, size_t PerLine, const std::string &Separator,
                  const std::string &Ending, bool Lower = false, bool TrailingSeparator = false)
{
    std::string text;
    for (size_t i = 0; i < Words.size(); i++) {
        std::string word = Hex(Words[i], 4);
        if (Lower) {
            for (char &c : word) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        text += word;
        const bool last = (i + 1) % PerLine == 0 || i + 1 == Words.size();
        if (!last || TrailingSeparator) {
            text += Separator;
        }
        if (last) {
            text += Ending;
        }
    }
    return text;
}

std::vector<uint16_t> Padded(std::vector<uint16_t> Words, uint16_t Pad)
{
    Words.resize(Words.size() * 2, Pad);
    return Words;
}

const char kLoadFailed[] = "Error:   Failed to load olvi.eep. Please verify if the file is valid.\n";

const EepVariant kEepVariants[] = {
    {"eight words a line, a blank after each, as the backups are written",
     [](const std::vector<uint16_t> &W) { return Lines(W, 8, " ", "\n", false, true); }, 0, nullptr},
    {"lower-case digits", [](const std::vector<uint16_t> &W) { return Lines(W, 8, " ", "\n", true); }, 0, nullptr},
    {"carriage return and line feed",
     [](const std::vector<uint16_t> &W) { return Lines(W, 8, " ", "\r\n"); }, 0, nullptr},
    {"sixteen words a line", [](const std::vector<uint16_t> &W) { return Lines(W, 16, " ", "\n"); }, 0, nullptr},
    {"one word a line", [](const std::vector<uint16_t> &W) { return Lines(W, 1, " ", "\n"); }, 0, nullptr},
    {"no line end after the last word",
     [](const std::vector<uint16_t> &W) {
         std::string text = Lines(W, 8, " ", "\n");
         text.pop_back();
         return text;
     },
     0, nullptr},
    {"comments and empty lines",
     [](const std::vector<uint16_t> &W) {
         return "; EEPROM image of the adapter\n\n" + Lines(W, 8, " ", " ; eight words\n\n") + "; end\n";
     },
     0, nullptr},
    {"0xFFFF padding to twice the part's size",
     [](const std::vector<uint16_t> &W) { return Lines(Padded(W, 0xFFFF), 8, " ", "\n"); }, 0, nullptr},
    {"tabs between the words", [](const std::vector<uint16_t> &W) { return Lines(W, 8, "\t", "\n"); }, 1,
     kLoadFailed},
    {"zero padding to twice the part's size",
     [](const std::vector<uint16_t> &W) { return Lines(Padded(W, 0x0000), 8, " ", "\n"); }, 6,
     "Error:   Verification failed: Buffer isn't padded with 0xFF's above Device EEPROM size.\n"},
};

class OlviEepVariant : public OlviHost, public ::testing::WithParamInterface<EepVariant> {
protected:
    OlviEepVariant() : OlviHost(kQ61) {}
};

TEST_P(OlviEepVariant, UpdatesAsTheImageSaysOrIsRefusedUntouched)
{
    const EepVariant &v = GetParam();
    MakeImage();
    const std::string asBuilt = m_work.Read("olvi.eep");
    const std::vector<uint16_t> words = WordsOfText(asBuilt);
    ASSERT_EQ(m_own.size(), words.size());
    std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc) << v.write(words);

    const std::vector<uint16_t> before = Eeprom();
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    if (v.exitCode != 0) {
        EXPECT_EQ(v.exitCode, run.ExitCode) << run.Out << run.Err << log;
        ExpectLines(log, {v.line});
        EXPECT_EQ(std::string::npos, log.find("EEPROM update successful.")) << log;
        EXPECT_EQ(before, Eeprom()) << "the EEPROM changed";
        return;
    }
    ASSERT_EQ(0, run.ExitCode) << run.Out << run.Err << log;
    const std::vector<uint16_t> now = Eeprom();
    EXPECT_NE(before, now);
    const std::vector<uint32_t> differences = Differences(TwinAfterUpdate(asBuilt), now);
    EXPECT_TRUE(differences.empty()) << differences.size() << " words:" << HexList(differences);
}

INSTANTIATE_TEST_SUITE_P(Texts, OlviEepVariant, ::testing::ValuesIn(kEepVariants),
                         [](const ::testing::TestParamInfo<EepVariant> &info) {
                             return "e" + std::to_string(info.index) + "_" + CaseNameOf(info.param.name);
                         });

}  // namespace
