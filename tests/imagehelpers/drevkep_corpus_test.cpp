// The boot configuration library's fuzz corpus as a regular test: every seed
// and every input a fuzz run once found is laid into the in-memory adapter
// and read and written through the library, whose driver stops the process
// on a broken rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "corpus_files.h"
#include "wyx_fake_adapter.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/drevkep_inputs.cpp"

namespace {

TEST(DrevCorpus, EveryDeviceContentIsReadSafely)
{
    WyxFakeAdapter fake;
    corpusfiles::ForEachInput("drevkep", [&fake](const auto &, const auto &Bytes) {
        DrevExerciseDeviceInput(&fake, Bytes.data(), Bytes.size());
    });
}

// A block whose pointer lies near the end of the EEPROM is refused before
// anything is written past it.
TEST(DrevCorpus, BlockPastTheEndLeavesTheEepromAlone)
{
    WyxFakeAdapter fake;
    std::vector<uint8_t> bytes = corpusfiles::ReadFile(std::filesystem::path(KEP_TEST_SOURCE_DIR) /
                                                       "fuzz/corpus/drevkep/iscsi_block_past_end_1g.bin");
    ASSERT_EQ(1u + 2 * 0x800, bytes.size());
    DrevExerciseDeviceInput(&fake, bytes.data(), bytes.size());
    EXPECT_EQ(0x800u, fake.Eeprom.size());
    EXPECT_EQ(0x5369, fake.Eeprom[0x7F0]);
    for (uint32_t word = 0x7F2; word < 0x800; word++) {
        EXPECT_EQ(0xFFFF, fake.Eeprom[word]) << word;
    }
}

}  // namespace
