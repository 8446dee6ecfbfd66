// The simulated host's fuzz corpora as regular tests: every seed and every
// input a fuzz run once found goes through the host.ini reader and editor and
// the registers.txt reader, whose drivers stop the process on a broken rule;
// the seeds give the verdicts their names promise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus_files.h"

// The fuzz targets' drivers, compiled into this test program.
#include "../../fuzz/simhost_inputs.cpp"

namespace {

TEST(SimHostCorpus, EveryDescriptionIsReadSafely)
{
    corpusfiles::ForEachInput("simhost_ini", [](const auto &File, const auto &Bytes) {
        SimExerciseHostDescriptionInput(Bytes.data(), Bytes.size());
        SimHost host;
        std::string error;
        bool seed = File.filename().string().rfind("seed_", 0) == 0;
        EXPECT_EQ(seed, SimHostParseDescription(std::string(Bytes.begin(), Bytes.end()), &host, &error)) << error;
    });
}

TEST(SimHostCorpus, EveryRegisterFileIsReadSafely)
{
    corpusfiles::ForEachInput("simhost_registers", [](const auto &, const auto &Bytes) {
        SimExerciseRegistersInput(Bytes.data(), Bytes.size());
    });
    std::map<uint32_t, uint32_t> registers;
    SimParseRegisters("0x00000008 = 0x00000001\nnot a line\n0x10=0x2\n", &registers);
    EXPECT_EQ((std::map<uint32_t, uint32_t>{{8, 1}, {0x10, 2}}), registers);
}

}  // namespace
