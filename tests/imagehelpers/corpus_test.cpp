// The fuzz corpus as regular tests: every seed and every input a fuzz run
// once found is fed to the FLB reader, the VPD parser and the option-ROM
// routines, and the named damaged fixtures give their statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "wyxcivd.h"
#include "wyxflb.h"
#include "wyxorom.h"
#include "wyxvpd.h"
#include "corpus_files.h"

// The fuzz targets' drivers, compiled into this test program.
#include "../../fuzz/image_inputs.cpp"

namespace {

using corpusfiles::CorpusFiles;
using corpusfiles::ReadFile;

const WYX_4PART_DEVICE_ID kDevice = {0x8086, 0x1572, 0x8086, 0x0001};

struct FlbExpectation {
    bool ChainValid;
    KEP_STATUS NvmRead;       // WyxReadNvmFromFlb for kDevice into 4,096 bytes
    KEP_STATUS Checksums;     // WyxValidateFlbHeaderChecksums
};

const std::map<std::string, FlbExpectation> kFlbExpectations = {
    {"valid_all_kinds.flb", {true, 0, 0}},
    {"valid_single_nvm.flb", {true, 0, 0}},
    {"truncated_data.flb", {false, 0, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},  // the NVM lies before the cut
    {"truncated_header.flb", {false, 0, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
    {"data_length_past_end.flb", {false, WYX_STATUS_INVALID_FLB_FORMAT, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
    {"header_length_past_end.flb", {false, WYX_STATUS_INVALID_FLB_FORMAT, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
    {"header_length_too_small.flb", {false, WYX_STATUS_INVALID_FLB_FORMAT, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
    {"device_entries_fill_header.flb", {true, 0, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
    {"bad_header_checksum.flb", {true, 0, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
    {"compressed_master_first.flb", {true, WYX_STATUS_UNSUPPORTED_FEATURE, 0}},
    {"signed_head_too_big.flb", {true, WYX_STATUS_UNSUPPORTED_FEATURE, 0}},
    {"junk_after_component.flb", {false, 0, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
};

const std::map<std::string, uint16_t> kVpdExpectations = {
    {"valid.vpd", VPD_SUCCESS},
    {"swapped.vpd", VPD_SUCCESS},
    {"bad_rv_checksum.vpd", VPD_SUCCESS},  // the parser keeps the byte; a change rewrites it
    {"blank_ffff.vpd", VPD_ERROR_BLANK},
    {"blank_zero.vpd", VPD_ERROR_BLANK},
    {"truncated.vpd", VPD_ERROR_DECODING},
    {"string_length_past_end.vpd", VPD_ERROR_DECODING},
    {"vpdr_length_past_end.vpd", VPD_ERROR_DECODING},
    {"keyword_length_past_end.vpd", VPD_ERROR_DECODING},
    {"checksum_in_vpdw.vpd", VPD_ERROR_DECODING},
    {"unknown_keyword.vpd", VPD_ERROR_DECODING},
    {"many_fields.vpd", VPD_SUCCESS},  // 330 empty keywords: the most 1,024 bytes hold
    {"eeprom_pointer.vpd", VPD_ERROR_DECODING},  // a pointer word, not a VPD, at word 0
};

struct OromExpectation {
    KEP_STATUS Parse;  // WyxParseOromComponents into 17 records
    KEP_STATUS Css;    // WyxGetCssFromOpRom
    KEP_STATUS Civd;   // WyxGetCivdFromOpRom
};

const std::map<std::string, OromExpectation> kOromExpectations = {
    {"valid_combo.rom", {0, 0, 0}},
    {"valid_loader.rom", {0, WYX_STATUS_INVALID_FIRMWARE_IMAGE, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
    {"truncated.rom",
     {WYX_STATUS_INVALID_FIRMWARE_IMAGE, WYX_STATUS_INVALID_FIRMWARE_IMAGE, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
    {"pcir_offset_past_end.rom", {WYX_STATUS_INVALID_FIRMWARE_IMAGE, 0, 0}},
    {"image_length_zero.rom", {WYX_STATUS_INVALID_FIRMWARE_IMAGE, 0, 0}},
    {"slot_past_end.rom", {WYX_STATUS_INVALID_FIRMWARE_IMAGE, 0, 0}},
    {"css_length_past_end.rom", {0, 0, 0}}, // read whole; it cannot be placed (below)
    {"css_cut_short.rom", {0, WYX_STATUS_INVALID_FIRMWARE_IMAGE, 0}},
    {"fcode_last.rom",
     {WYX_STATUS_INVALID_FIRMWARE_IMAGE, WYX_STATUS_INVALID_FIRMWARE_IMAGE, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
    {"civd_cut_short.rom", {0, WYX_STATUS_INVALID_FIRMWARE_IMAGE, WYX_STATUS_INVALID_FIRMWARE_IMAGE}},
};

std::vector<uint16_t> AsWords(const std::vector<uint8_t> &Bytes)
{
    std::vector<uint16_t> words((Bytes.size() + 1) / 2, 0);
    for (size_t i = 0; i < Bytes.size(); i++) {
        words[i / 2] = (uint16_t)(words[i / 2] | Bytes[i] << ((i & 1) * 8));
    }
    return words;
}

TEST(ImageFuzzCorpus, EveryFlbInputIsReadSafely)
{
    std::vector<std::filesystem::path> files = CorpusFiles("flb");
    ASSERT_FALSE(files.empty());
    for (const auto &path : files) {
        SCOPED_TRACE(path.filename().string());
        std::vector<uint8_t> bytes = ReadFile(path);
        WyxExerciseFlbInput(bytes.data(), bytes.size());
        auto expected = kFlbExpectations.find(path.filename().string());
        if (expected == kFlbExpectations.end()) {
            continue;  // a found input: reading it safely is the test
        }
        uint32_t length = (uint32_t)bytes.size();
        std::vector<uint8_t> out(4096);
        EXPECT_EQ(expected->second.ChainValid, WyxIsFlbChainValid(bytes.data(), length));
        EXPECT_EQ(expected->second.NvmRead,
                  WyxReadNvmFromFlb(&kDevice, 0xFFFF, bytes.data(), length, out.data(), (uint32_t)out.size()));
        EXPECT_EQ(expected->second.Checksums, WyxValidateFlbHeaderChecksums(bytes.data(), length));
    }
    // Every named fixture is there.
    for (const auto &[name, expectation] : kFlbExpectations) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz/corpus/flb" / name))
            << name;
    }
}

TEST(ImageFuzzCorpus, SignedHeadLargerThanItsDestinationIsRefused)
{
    std::vector<uint8_t> bytes =
        ReadFile(std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz/corpus/flb/signed_head_too_big.flb");
    WYX_IMAGE_TYPE_LIST list = {};
    WyxSetImageTypeList(WYX_IMAGE_TYPE_PXE, &list);
    std::vector<uint8_t> head(WYX_SIGNED_NVM_HEAD_MAX_SIZE, 0xEE);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER,
              WyxReadSignedNvmHeadFromFlb(bytes.data(), (uint32_t)bytes.size(), &list, &kDevice, head.data(), 0));
    EXPECT_TRUE(std::all_of(head.begin(), head.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(ImageFuzzCorpus, EveryVpdInputIsParsedSafely)
{
    std::vector<std::filesystem::path> files = CorpusFiles("vpd");
    ASSERT_FALSE(files.empty());
    for (const auto &path : files) {
        SCOPED_TRACE(path.filename().string());
        std::vector<uint8_t> bytes = ReadFile(path);
        WyxExerciseVpdInput(bytes.data(), bytes.size());
        auto expected = kVpdExpectations.find(path.filename().string());
        if (expected == kVpdExpectations.end()) {
            continue;
        }
        std::vector<uint16_t> words = AsWords(bytes);
        VPD_IMAGE image;
        EXPECT_EQ(expected->second, LoadVPDFromBuffer(words.data(), (uint32_t)std::min<size_t>(words.size(), 512),
                                                      &image));
    }
    for (const auto &[name, result] : kVpdExpectations) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz/corpus/vpd" / name))
            << name;
    }
}

TEST(ImageFuzzCorpus, EveryOromInputIsReadSafely)
{
    std::vector<std::filesystem::path> files = CorpusFiles("orom");
    ASSERT_FALSE(files.empty());
    for (const auto &path : files) {
        SCOPED_TRACE(path.filename().string());
        std::vector<uint8_t> bytes = ReadFile(path);
        WyxExerciseOromInput(bytes.data(), bytes.size());
        auto expected = kOromExpectations.find(path.filename().string());
        if (expected == kOromExpectations.end()) {
            continue;
        }
        uint32_t length = (uint32_t)bytes.size();
        WYX_OROM_COMPONENT table[WYX_OROM_COMPONENT_TABLE_SIZE];
        uint32_t count = WYX_OROM_COMPONENT_TABLE_SIZE;
        EXPECT_EQ(expected->second.Parse, WyxParseOromComponents(bytes.data(), length, table, &count));
        std::vector<uint8_t> css(WYX_CSS_SIZE_LARGE);
        EXPECT_EQ(expected->second.Css, WyxGetCssFromOpRom(bytes.data(), length, css.data()));
        WYX_CIVD civd;
        EXPECT_EQ(expected->second.Civd, WyxGetCivdFromOpRom(bytes.data(), length, &civd));
    }
    for (const auto &[name, expectation] : kOromExpectations) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz/corpus/orom" / name))
            << name;
    }
}

TEST(ImageFuzzCorpus, ASignedLengthPastTheImageIsNotPlaced)
{
    for (const char *name : {"valid_combo.rom", "css_length_past_end.rom"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = ReadFile(std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz/corpus/orom" / name);
        std::vector<uint8_t> css(WYX_CSS_SIZE_LARGE);
        ASSERT_EQ(0u, WyxGetCssFromOpRom(bytes.data(), (uint32_t)bytes.size(), css.data()));
        uint32_t fill = 0;
        KEP_STATUS expected = std::string(name) == "valid_combo.rom" ? 0 : WYX_STATUS_BAD_PARAMETER;
        EXPECT_EQ(expected, WyxPlaceCssInOprom(bytes.data(), (uint32_t)bytes.size(), &fill, css.data()));
        EXPECT_EQ(expected == 0 ? bytes.size() : 0u, fill);
    }
}

TEST(ImageFuzzCorpus, ABadRvChecksumIsRewrittenByAChange)
{
    std::vector<uint8_t> bytes =
        ReadFile(std::filesystem::path(KEP_TEST_SOURCE_DIR) / "fuzz/corpus/vpd/bad_rv_checksum.vpd");
    std::vector<uint16_t> words = AsWords(bytes);
    VPD_IMAGE image;
    ASSERT_EQ(VPD_SUCCESS, LoadVPDFromBuffer(words.data(), (uint32_t)words.size(), &image));
    VPD_FIELD sn = {};
    sn.Type = VPD_TYPE_VPDR_KEY;
    sn.Keyword[0] = 'S';
    sn.Keyword[1] = 'N';
    sn.Length = 4;
    memcpy(sn.Data, "S999", 4);
    ASSERT_EQ(VPD_SUCCESS, ModifyVPDField(&image, &sn));
    // The byte sum up to and including RV's checksum byte is zero.
    uint32_t rvData = 0;
    for (uint32_t f = 0; f < image.FieldCount; f++) {
        if (image.Fields[f].Type == VPD_TYPE_CHECKSUM) {
            rvData = image.Fields[f].Offset;
        }
    }
    ASSERT_NE(0u, rvData);
    uint8_t sum = 0;
    for (uint32_t i = 0; i <= rvData; i++) {
        sum = (uint8_t)(sum + (uint8_t)(image.Words[i / 2] >> ((i & 1) * 8)));
    }
    EXPECT_EQ(0, sum);
}

}  // namespace
