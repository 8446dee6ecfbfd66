// The command-line fuzz corpus as a regular test: every seed and every input
// a fuzz run once found is parsed as flashwright's arguments (one a line),
// and the seeds give the verdicts their names promise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus_files.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/cmdline_inputs.cpp"

namespace {

TEST(CommandLineCorpus, EveryInputEndsWithAParserVerdict)
{
    corpusfiles::ForEachInput("cmdline", [](const auto &, const auto &Bytes) {
        RomsmithExerciseCommandLineInput(Bytes.data(), Bytes.size());
    });
    RomsmithExerciseCommandLineInput(nullptr, 0);
}

TEST(CommandLineCorpus, SeedsParseAndNearMissesAreRefused)
{
    corpusfiles::ForEachInput("cmdline", [](const auto &File, const auto &Bytes) {
        std::vector<std::string> words{"flashwright"};
        std::string word;
        for (uint8_t byte : Bytes) {
            if (byte == '\n') {
                words.push_back(word);
                word.clear();
            } else {
                word.push_back(static_cast<char>(byte));
            }
        }
        std::vector<char *> arguments;
        for (std::string &text : words) {
            arguments.push_back(text.data());
        }
        char message[ROMSMITH_MESSAGE_SIZE];
        uint32_t status = ParseCommandLine(static_cast<int32_t>(arguments.size()), arguments.data(), message,
                                           sizeof(message));
        bool near = File.filename().string().rfind("near_", 0) == 0;
        if (near) {
            EXPECT_NE(VUD_SUCCESS, status);
            EXPECT_NE('\0', message[0]);
        } else {
            EXPECT_EQ(VUD_SUCCESS, status) << message;
        }
        _ResetCommandOptionTable();
    });
}

}  // namespace
