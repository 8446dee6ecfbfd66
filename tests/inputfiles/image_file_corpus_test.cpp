// The image-file fuzz corpus as a regular test: every seed and every input a
// fuzz run once found goes, by its own path, through the type probe and the
// EEPROM text, binary, FLB and user-settings readers, whose driver stops the
// process on a broken rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "inputfiles_support.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/image_file_inputs.cpp"

namespace {

TEST(ImageFileCorpus, EveryInputIsReadSafely)
{
    corpusfiles::ForEachInput("image_file", [](const auto &File, const auto &Bytes) {
        inputtest::ResetLibrary();
        VudExerciseImageFileInput(File.c_str(), Bytes.data(), Bytes.size());
    });
    inputtest::ResetLibrary();
}

// The seeds are what their names say to the type probe.
TEST(ImageFileCorpus, SeedsHaveTheirKinds)
{
    const std::map<std::string, uint32_t> kinds = {
        {"seed_eeprom_text.eep", VUD_FILE_TYPE_EEP},
        {"near_eeprom_bad_word.eep", VUD_FILE_TYPE_EEP},
        {"seed_binary.bin", VUD_FILE_TYPE_BIN},
        {"near_binary_short.bin", VUD_FILE_TYPE_UNKNOWN},
        {"seed_flb.flb", VUD_FILE_TYPE_FLB},
    };
    for (const auto &[name, kind] : kinds) {
        std::filesystem::path path = std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz/corpus/image_file" / name;
        EXPECT_EQ(kind, VudDetermineFileType(path.c_str())) << name;
    }
}

}  // namespace
