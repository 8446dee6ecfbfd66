// The 100-gigabit DDP package fuzz corpus: its seeds are packages the test
// builder makes (this test checks each seed file against the builder and,
// with KEP_WRITE_SIVO_DDP_CORPUS=1 in the environment, writes them); every
// file of the corpus, seed or past find, and a few thousand deterministic
// mutations of the seeds go through the fuzz target's driver, which stops
// the process on a broken rule of the readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "kepbytes.h"
#include "sivo_ddp.h"
#include "sivo_ddp_package.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/sivo_ddp_inputs.cpp"

namespace {

using namespace ddptest;

const uint8_t kFormat[4] = {1, 3, 0, 0};
const uint8_t kVersion[4] = {1, 3, 80, 0};

struct Seed {
    const char *Name;
    std::vector<uint8_t> Bytes;
    sivo_status Layout;
};

std::vector<Seed> Seeds()
{
    const std::vector<uint8_t> labels = Buffer(
        {Metadata(kVersion, "corpus"),
         Labels(0x80000018u, {{0x21, "TNL_VXLAN_PF0"}, {0x22, "TNL_GENEVE_PF0"}, {0x23, "TNL_VXLAN_PF1"}}),
         BoostTcam({0x21, 0x22}), FieldVectors(16, 40, 48, {{{52, 12}}, {{64, 1}}, {}})});
    const std::vector<uint8_t> tables =
        Buffer({Counted(12, 8, 0, {0, 1, 1, 2, 0, 3, 3, 3}), Counted(13, 3, 0, Le16s({0, 2, 0x2005})),
                Counted(42, 4, 0, {0, 4, 4, 0}), Counted(15, 2, 0, {1, 2}), VlanModeSection(183),
                FieldVectors(46, 0, 24, {{{7, 14}}})});
    const std::vector<uint8_t> entries = Package({ConfigSegment(16, kFormat, {labels, tables})});

    const std::vector<uint8_t> mac3 = Buffer({Metadata(kVersion, "mac3"), Counted(12, 2, 0, {5, 5})});
    const std::vector<uint8_t> sign = Buffer({Counted(2, 1, 0, {0})});
    const std::vector<uint8_t> signedPkg =
        Package({ConfigSegment(23, kFormat, {mac3}), SigningSegment({23, 3, 0, 0, 1, 0x80000001u}, {sign})});

    std::vector<uint8_t> cut(entries.begin(), entries.begin() + 11);
    std::vector<uint8_t> version = entries;
    version[3] = 1;
    std::vector<uint8_t> hugeTables = entries;
    KepPutLe32(hugeTables.data() + 12 + 44, 0x20000000u);
    std::vector<uint8_t> sectionPast = entries;
    KepPutLe16(sectionPast.data() + 12 + 44 + 12 + 4 + 8 + 4, 4090);
    std::vector<uint8_t> countsPast = entries;
    KepPutLe32(countsPast.data() + 12 + 44 + 8, 9);

    return {
        {"entries.pkg", entries, SIVO_SUCCESS},
        {"signed_mac3.pkg", signedPkg, SIVO_SUCCESS},
        {"cut_in_header.pkg", cut, SIVO_PKG_BAD},
        {"format_1_0_0_1.pkg", version, SIVO_PKG_BAD},
        {"device_table_huge.pkg", hugeTables, SIVO_SUCCESS},
        {"section_past_buffer.pkg", sectionPast, SIVO_SUCCESS},
        {"buffer_count_past_segment.pkg", countsPast, SIVO_SUCCESS},
    };
}

TEST(SivoDdpCorpus, TheSeedsAreWhatTheBuilderMakes)
{
    std::filesystem::path dir = std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz" / "corpus" / "sivo_ddp";
    const char *write = std::getenv("KEP_WRITE_SIVO_DDP_CORPUS");
    const bool writing = write != nullptr && std::string(write) == "1";
    for (const Seed &seed : Seeds()) {
        SCOPED_TRACE(seed.Name);
        EXPECT_LE(seed.Bytes.size(), 16384u);
        if (writing) {
            std::filesystem::create_directories(dir);
            std::ofstream out(dir / seed.Name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char *>(seed.Bytes.data()), static_cast<std::streamsize>(seed.Bytes.size()));
        }
        EXPECT_EQ(corpusfiles::ReadFile(dir / seed.Name), seed.Bytes) << "regenerate with KEP_WRITE_SIVO_DDP_CORPUS=1";
        EXPECT_EQ(seed.Layout, sivo_check_pkg_layout(seed.Bytes.data(), static_cast<uint32_t>(seed.Bytes.size())));
    }
}

TEST(SivoDdpCorpus, EveryInputKeepsTheReadersInsideIt)
{
    std::vector<std::filesystem::path> files = corpusfiles::CorpusFiles("sivo_ddp");
    ASSERT_GE(files.size(), Seeds().size());
    for (const auto &file : files) {
        SCOPED_TRACE(file.filename().string());
        std::vector<uint8_t> bytes = corpusfiles::ReadFile(file);
        SivoDdpExercisePackageInput(bytes.data(), bytes.size());
    }
    uint8_t one = 1;
    SivoDdpExercisePackageInput(&one, 0);
    SivoDdpExercisePackageInput(&one, 1);
}

// Deterministic mutations of the seeds: structural fields set to the
// values around their limits, random bytes of the buffer headers and
// section tables changed, and cuts.
TEST(SivoDdpCorpus, MutatedSeedsKeepTheReadersInsideThem)
{
    const std::vector<Seed> seeds = Seeds();
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const uint16_t limits16[] = {0, 1, 2, 11, 12, 61, 62, 300, 511, 512, 4084, 4085, 4092, 4095, 4096, 4097, 0xFFFF};
    const uint32_t limits32[] = {0, 1, 2, 3, 16, 23, 0x1001, 0x80000018u, 0x7FFFFFFFu, 0xFFFFFFFFu};
    uint32_t passed = 0;
    for (uint32_t round = 0; round < 3000; round++) {
        const Seed &seed = seeds[next() % seeds.size()];
        std::vector<uint8_t> bytes = seed.Bytes;
        const uint32_t changes = 1 + static_cast<uint32_t>(next() % 4);
        for (uint32_t c = 0; c < changes && bytes.size() >= 4; c++) {
            const uint64_t pick = next();
            // Most changes land in the headers: the package's and the
            // segment's, and the first 128 bytes of each buffer.
            size_t at = static_cast<size_t>(next() % bytes.size());
            if (pick % 3 != 0) {
                const size_t buffer = 12 + 44 + 12 + 4096 * static_cast<size_t>(next() % 3);
                at = (pick % 3 == 1 ? static_cast<size_t>(next() % 128) : buffer + static_cast<size_t>(next() % 128));
            }
            at = at % (bytes.size() - 3); // room for a 32-bit field
            switch (pick % 5) {
            case 0:
                bytes[at] = static_cast<uint8_t>(next());
                break;
            case 1:
            case 2:
                KepPutLe16(bytes.data() + (at & ~size_t{1}), limits16[next() % (sizeof limits16 / 2)]);
                break;
            case 3:
                KepPutLe32(bytes.data() + (at & ~size_t{3}), limits32[next() % (sizeof limits32 / 4)]);
                break;
            default:
                bytes.resize(static_cast<size_t>(next() % bytes.size()));
                break;
            }
        }
        SCOPED_TRACE(std::string(seed.Name) + " round " + std::to_string(round));
        SivoDdpExercisePackageInput(bytes.data(), bytes.size());
        passed += sivo_check_pkg_layout(bytes.data(), static_cast<uint32_t>(bytes.size())) == SIVO_SUCCESS ? 1 : 0;
    }
    // Enough of the mutations pass the layout check to reach the walks.
    EXPECT_GT(passed, 1000u);
}

} // namespace
