// The PFA and VPD template corpus as regular tests: every seed of
// corpus/pfa_vpd and every prefix of each goes through the TLV walks and
// the template walk, whose driver stops the process on a broken rule.
#include <gtest/gtest.h>

#include <vector>

#include "corpus_files.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/pfa_vpd_inputs.cpp"

namespace {

TEST(PfaVpdCorpus, EverySeedAndEveryPrefix)
{
    std::vector<std::filesystem::path> files = corpusfiles::CorpusFiles("pfa_vpd");
    ASSERT_FALSE(files.empty());
    for (const auto &file : files) {
        SCOPED_TRACE(file.string());
        std::vector<uint8_t> bytes = corpusfiles::ReadFile(file);
        for (size_t size = 0; size <= bytes.size(); size++) {
            VudExercisePfaVpdInput(bytes.data(), size);
        }
    }
}

}  // namespace
