// The text-file readers' fuzz corpora as regular tests: every seed and every
// input a fuzz run once found goes through the stream entry of its reader
// (the configuration, EEPROM map, NVM settings and messages files and
// "fparts.txt"), whose drivers stop the process on a broken rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "corpus_files.h"
#include "inputfiles_support.h"

// The fuzz targets' drivers, compiled into this test program.
#include "../../fuzz/text_file_inputs.cpp"

namespace {

using Driver = void (*)(const uint8_t *, size_t);

TEST(TextReaderCorpus, EveryInputEndsWithAReaderStatus)
{
    const struct {
        const char *Corpus;
        Driver Exercise;
    } readers[] = {
        {"config", VudExerciseConfigInput},     {"eepmap", VudExerciseEepmapInput},
        {"settings", VudExerciseSettingsInput}, {"messages", VudExerciseMessagesInput},
        {"fparts", KepExerciseFlashPartsInput},
    };
    for (const auto &reader : readers) {
        corpusfiles::ForEachInput(reader.Corpus, [&reader](const auto &, const auto &Bytes) {
            inputtest::ResetLibrary();
            reader.Exercise(Bytes.data(), Bytes.size());
        });
        // The empty file as well.
        inputtest::ResetLibrary();
        reader.Exercise(nullptr, 0);
    }
    inputtest::ResetLibrary();
}

// The messages seeds give the statuses their names promise: "seed_" files
// read, "near_" files are refused.
TEST(TextReaderCorpus, MessagesSeedsReadAndNearMissesAreRefused)
{
    corpusfiles::ForEachInput("messages", [](const auto &File, const auto &) {
        inputtest::ResetLibrary();
        auto *statuses = new VUD_CUSTOM_STATUS_MESSAGES;
        auto *errors = new VUD_CUSTOM_ERROR_MESSAGES;
        uint32_t status = _VudReadMessageFileText(File.c_str(), statuses, errors);
        bool seed = File.filename().string().rfind("seed_", 0) == 0;
        EXPECT_EQ(seed ? VUD_SUCCESS : VUD_CUSTOM_MESSAGES_ERROR, status);
        delete errors;
        delete statuses;
    });
    inputtest::ResetLibrary();
}

// The same for "fparts.txt": a seed's parts are all taken, a near miss stops
// the load.
TEST(TextReaderCorpus, FlashPartsSeedsLoadAndNearMissesAreRefused)
{
    corpusfiles::ForEachInput("fparts", [](const auto &File, const auto &Bytes) {
        fuzzinput::MemoryStream stream(Bytes.data(), Bytes.size());
        uint32_t count = 0;
        KEP_STATUS status = _KepReadExternalFlashTable(stream.File(), nullptr, &count);
        bool seed = File.filename().string().rfind("seed_", 0) == 0;
        if (seed) {
            EXPECT_EQ(KEP_SUCCESS, status);
            EXPECT_EQ(2u, count);
        } else {
            EXPECT_NE(KEP_SUCCESS, status);
        }
    });
}

}  // namespace
