// The netlist and PHY image fuzz corpus as regular tests: every seed and
// every input a fuzz run once found goes through the netlist identity and
// Marvell version readers, whose drivers stop the process on a broken rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "corpus_files.h"

// The fuzz target's drivers, compiled into this test program.
#include "../../fuzz/vud_image_inputs.cpp"

namespace {

TEST(NetlistPhyImageCorpus, EveryInputEndsWithAReaderStatus)
{
    std::vector<std::filesystem::path> files = corpusfiles::CorpusFiles("netlist_phy_image");
    ASSERT_FALSE(files.empty());
    for (const auto &file : files) {
        std::vector<uint8_t> bytes = corpusfiles::ReadFile(file);
        VudExerciseNetlistImageInput(bytes.data(), bytes.size());
        VudExerciseMarvellImageInput(bytes.data(), bytes.size());
    }
    // Empty and one-byte inputs as well.
    uint8_t one = 0x1B;
    VudExerciseNetlistImageInput(&one, 0);
    VudExerciseNetlistImageInput(&one, 1);
    VudExerciseMarvellImageInput(&one, 1);
}

}  // namespace
