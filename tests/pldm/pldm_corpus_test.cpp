// The firmware package fuzz corpus: its seeds are packages the builder
// makes (this test checks each seed file against the builder and, with
// KEP_WRITE_PLDM_CORPUS=1 in the environment, writes them), and every file
// of the corpus, seed or past find, goes through the fuzz target's driver,
// which stops the process on a broken rule of the readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "kepbytes.h"
#include "kepcrc32.h"
#include "pldm_package.h"
#include "pldm_samples.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/pldm_inputs.cpp"

namespace {

using namespace pldmsamples;

struct Seed {
    const char *Name;
    std::vector<uint8_t> Bytes;
    uint32_t Validate;     // pldm_validate_header
    uint32_t Deserialize;  // pldm_handle_deserialize_header
};


std::vector<Seed> Seeds()
{
    SimPldmPackage sample = SamplePackage();
    std::vector<uint8_t> valid = Build(sample);
    uint16_t headerSize = KepGetLe16(valid.data() + kHeaderSizeOffset);

    SimPldmPackage twoRecords = SamplePackage("4.50");
    twoRecords.records.push_back(twoRecords.records[0]);
    twoRecords.records[1].packageData = {0x01, 0x00};

    std::vector<uint8_t> wrongChecksum = valid;
    wrongChecksum[headerSize - 2] ^= 0x01;

    std::vector<uint8_t> recordLengthShort = valid;
    size_t recordStart = 36 + sample.version.size() + 1;
    KepPutLe16(recordLengthShort.data() + recordStart, KepGetLe16(valid.data() + recordStart) - 1);
    FixChecksum(&recordLengthShort);

    SimPldmPackage badPair = SamplePackage();
    KepPutLe16(badPair.records[0].packageData.data() + 4, 35);

    return {
        {"valid_sample.pldm", valid, PLDM_SUCCESS, PLDM_SUCCESS},
        {"two_records.pldm", Build(twoRecords), PLDM_SUCCESS, PLDM_SUCCESS},
        {"wrong_checksum.pldm", wrongChecksum, PLDM_ERROR_CHECKSUM_MISMATCH, PLDM_ERROR_CHECKSUM_MISMATCH},
        {"header_cut.pldm", std::vector<uint8_t>(valid.begin(), valid.begin() + headerSize - 4),
         PLDM_ERROR_SHORT_BUFFER, PLDM_ERROR_CHECKSUM_POSITION},
        {"record_length_short.pldm", recordLengthShort, PLDM_SUCCESS, PLDM_ERROR_MALFORMED},
        {"pair_tlv_length_35.pldm", Build(badPair), PLDM_SUCCESS, PLDM_SUCCESS},
        {"package_data.bin", SamplePackageData(), PLDM_ERROR_SHORT_BUFFER, PLDM_ERROR_NOT_PACKAGE},
    };
}

TEST(PldmCorpus, TheSeedsAreWhatTheBuilderMakes)
{
    std::filesystem::path dir = std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz" / "corpus" / "pldm";
    const char *write = std::getenv("KEP_WRITE_PLDM_CORPUS");
    bool writing = write != nullptr && std::string(write) == "1";
    for (const Seed &seed : Seeds()) {
        SCOPED_TRACE(seed.Name);
        EXPECT_LE(seed.Bytes.size(), 1024u);
        if (writing) {
            std::filesystem::create_directories(dir);
            std::ofstream out(dir / seed.Name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char *>(seed.Bytes.data()), seed.Bytes.size());
        }
        EXPECT_EQ(corpusfiles::ReadFile(dir / seed.Name), seed.Bytes)
            << "regenerate with KEP_WRITE_PLDM_CORPUS=1";
        EXPECT_EQ(pldm_validate_header(seed.Bytes.data(), seed.Bytes.size()), seed.Validate);
        PldmHandle handle;
        ASSERT_EQ(pldm_handle_init(&handle), PLDM_SUCCESS);
        EXPECT_EQ(pldm_handle_deserialize_header(seed.Bytes.data(), seed.Bytes.size(), &handle), seed.Deserialize);
        EXPECT_EQ(pldm_handle_free(&handle), PLDM_SUCCESS);
    }
}

TEST(PldmCorpus, EveryInputEndsWithAReaderStatus)
{
    std::vector<std::filesystem::path> files = corpusfiles::CorpusFiles("pldm");
    ASSERT_GE(files.size(), Seeds().size());
    for (const auto &file : files) {
        SCOPED_TRACE(file.filename().string());
        std::vector<uint8_t> bytes = corpusfiles::ReadFile(file);
        PldmExercisePackageInput(bytes.data(), bytes.size());
    }
    uint8_t one = 0xF0;
    PldmExercisePackageInput(&one, 0);
    PldmExercisePackageInput(&one, 1);
}

}  // namespace
