// The FLB3 walk corpus as regular tests: every seed of corpus/vud_flb3 and of
// the image helpers' FLB corpus, every prefix of the valid seed, and inputs
// with one size field made huge go through the walks, whose driver stops
// the process on a broken rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "corpus_files.h"
#include "kepbytes.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/vud_flb3_inputs.cpp"

namespace {

using corpusfiles::ReadFile;
using corpusfiles::CorpusFiles;

TEST(Flb3Corpus, EveryInputEndsWithAWalkStatus)
{
    std::vector<std::filesystem::path> files = CorpusFiles("vud_flb3");
    ASSERT_FALSE(files.empty());
    std::vector<std::filesystem::path> imageHelperFiles = CorpusFiles("flb");
    files.insert(files.end(), imageHelperFiles.begin(), imageHelperFiles.end());
    for (const auto &file : files) {
        std::vector<uint8_t> bytes = ReadFile(file);
        VudExerciseFlb3Input(bytes.data(), bytes.size());
    }
    uint8_t one = 'F';
    VudExerciseFlb3Input(&one, 0);
    VudExerciseFlb3Input(&one, 1);
}

TEST(Flb3Corpus, PrefixesAndHugeSizesOfTheValidSeed)
{
    std::vector<uint8_t> valid =
        ReadFile(std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz" / "corpus" / "vud_flb3" / "valid.flb3");
    ASSERT_GT(valid.size(), 300u);
    for (size_t length = 0; length <= valid.size(); length++) {
        VudExerciseFlb3Input(valid.data(), length);
    }
    // Each u32 of the first two headers' size fields set to large values.
    uint32_t second = KepGetLe32(&valid[4]) + KepGetLe32(&valid[9]);
    for (uint32_t field : {4u, 9u, second + 4, second + 9}) {
        for (uint32_t value : {0u, 1u, 150u, 151u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            std::vector<uint8_t> changed = valid;
            KepPutLe32(&changed[field], value);
            VudExerciseFlb3Input(changed.data(), changed.size());
        }
    }
}

}  // namespace
