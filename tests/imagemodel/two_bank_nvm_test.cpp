// The NVM side of a two-bank device before the firmware receives the
// image: module banks in the device and in an image, PBA, minimum security
// revisions, the signature check, and the NVM settings written into the
// package's firmware-device package data with the header written again.
#include <gtest/gtest.h>

#include <fstream>

#include "kepbytes.h"
#include "pldm_package.h"
#include "pldm_package_data.h"
#include "two_bank_fixture.h"
#include "vud_device_runflags.h"

namespace {

using twobanktest::TwoBankDevice;

// A PFA at word 0x200 of Words words (its length word included).
void PutPfa(TwoBankDevice &t, const std::vector<uint16_t> &Tlvs)
{
    const uint32_t length = static_cast<uint32_t>(Tlvs.size()) + 1;
    t.device->Pfa = {0, {0, 0}, 0x40, 1, 0x200, length};
    t.adapter.PutWord(0x200, static_cast<uint16_t>(length));
    for (uint32_t i = 0; i < Tlvs.size(); i++) {
        t.adapter.PutWord(0x201 + i, Tlvs[i]);
    }
}

TEST(TwoBankLayout, ModuleBanksInDeviceAndImage)
{
    TwoBankDevice t;
    // Control word: the NVM runs from its second bank. NVM pointer 0x8003:
    // 3 sectors of 4 KB; option ROM at word 0x100; netlist at 0x8010.
    const std::vector<std::pair<uint32_t, uint16_t>> words = {
        {0x00, 0x0020}, {0x42, 0x8003}, {0x43, 2}, {0x44, 0x0100}, {0x45, 1}, {0x46, 0x8010}, {0x47, 4}};
    std::vector<uint8_t> image(0x100, 0);
    for (const auto &[index, value] : words) {
        t.adapter.PutWord(index, value);
        KepPutLe16(image.data() + 2 * index, value);
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(image.size()));
    std::memcpy(buffer, image.data(), image.size());
    VUD_IMAGE_HANDLE handle = {};
    ASSERT_EQ(_VudInitializeImageHandle(t.device, VUD_IMAGE_FLASH, buffer, static_cast<uint32_t>(image.size()), &handle),
              0u);
    struct Case {
        uint32_t Module, Active, Other;
    };
    const Case cases[] = {
        {VUD_DBD_MODULE_NVM, 3 * 4096 + 2 * 4096, 3 * 4096},
        {VUD_DBD_MODULE_OROM, 0x200, 0x200 + 4096},
        {VUD_DBD_MODULE_NETLIST, 0x10 * 4096, 0x10 * 4096 + 4 * 4096},
    };
    for (const VUD_IMAGE_HANDLE *source : {static_cast<const VUD_IMAGE_HANDLE *>(nullptr),
                                           static_cast<const VUD_IMAGE_HANDLE *>(&handle)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.Module) + (source == nullptr ? " device" : " image"));
            uint32_t active = 0;
            uint32_t other = 0;
            ASSERT_EQ(_VudDoubleBankDeviceGetModuleOffset(t.device, source, c.Module, &active, &other), 0u);
            EXPECT_EQ(active, c.Active);
            EXPECT_EQ(other, c.Other);
        }
    }
    uint32_t active = 0;
    EXPECT_EQ(_VudDoubleBankDeviceGetModuleOffset(t.device, nullptr, 5, &active, nullptr), VUD_INVALID_PARAMETER);
    t.adapter.FailingWords.insert(0x42);
    EXPECT_EQ(_VudDoubleBankDeviceGetModuleOffset(t.device, nullptr, VUD_DBD_MODULE_NVM, &active, nullptr),
              VUD_NVM_READ_FAILED);
    _VudFreeImageHandle(&handle);
}

TEST(TwoBankFacts, PbaFromItsPfaTlv)
{
    struct Case {
        const char *Name;
        std::vector<uint16_t> Pfa;
        uint32_t Status;
        const char *Pba;
    };
    // "K12345-006" as five words of two characters.
    const std::vector<uint16_t> pba = {0x4B31, 0x3233, 0x3435, 0x2D30, 0x3036};
    auto tlv = [&](uint16_t Length, uint16_t Block) {
        std::vector<uint16_t> words = {0x30, 1, 0x7777, 0x16, Length, Block};
        words.insert(words.end(), pba.begin(), pba.end());
        return words;
    };
    const Case cases[] = {
        {"PBA after another TLV", tlv(6, 6), 0, "K12345-006"},
        {"no PBA TLV", {0x30, 1, 0x7777}, VUD_NO_OPERATION_TABLE, ""},
        {"zero length", tlv(0, 0), VUD_INVALID_PARAMETER, ""},
        {"block length differs", tlv(6, 5), VUD_INVALID_PARAMETER, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t;
        PutPfa(t, c.Pfa);
        EXPECT_EQ(_VudDoubleBankDeviceReadPbaFromDevice(t.device), c.Status);
        EXPECT_STREQ(t.device->Pba, c.Pba);
    }
}

TEST(TwoBankFacts, MinimumSecurityRevisions)
{
    struct Case {
        const char *Name;
        std::vector<uint16_t> Pfa;
        uint32_t Module, Status;
        uint8_t Valid;
        uint32_t Value;
    };
    const std::vector<uint16_t> both = {0x130, 5, 0x0003, 0x0002, 0x0001, 0x0004, 0x0003,
                                        0x146, 3, 0x0001, 0x0009, 0x0000};
    const std::vector<uint16_t> nvmOnly = {0x130, 5, 0x0001, 0x0002, 0x0001, 0x0004, 0x0003};
    const Case cases[] = {
        {"NVM", both, VUD_DBD_MODULE_NVM, 0, 1, 0x00010002},
        {"option ROM", both, VUD_DBD_MODULE_OROM, 0, 1, 0x00030004},
        {"netlist", both, VUD_DBD_MODULE_NETLIST, 0, 1, 9},
        {"option ROM flag clear", nvmOnly, VUD_DBD_MODULE_OROM, VUD_NO_OPERATION_TABLE, 0, 0},
        {"no netlist TLV", nvmOnly, VUD_DBD_MODULE_NETLIST, VUD_NO_OPERATION_TABLE, 0, 0},
        {"other module", both, 2, VUD_NO_OPERATION_TABLE, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t;
        PutPfa(t, c.Pfa);
        uint8_t valid = 7;
        uint32_t value = 0;
        EXPECT_EQ(_VudDoubleBankDeviceReadMinSrev(t.device, c.Module, &valid, &value), c.Status);
        EXPECT_EQ(valid, c.Valid);
        EXPECT_EQ(value, c.Value);
    }
}

TEST(TwoBankImage, SignatureCheckAnswers)
{
    struct Case {
        const char *Name;
        KEP_STATUS Answer;
        bool SkipOrom, NetlistSigned;
        uint32_t Mask, Status;
    };
    const Case cases[] = {
        {"valid", 0, false, false, 0x7D, 0},
        {"option ROM skipped", 0, true, false, 0x3D, 0},
        {"lower security revision", 0xC86A205Au, false, false, 0x7D, 25},
        {"unsigned module", 0xC86A205Fu, false, false, 0x7D, 25},
        {"module update failed", 0xC86A2FFFu, false, false, 0x7D, 25},
        {"netlist signature unknown, device netlist unsigned", 0x886A2060u, false, false, 0x7D, 0},
        {"netlist signature unknown, device netlist signed", 0x886A2060u, false, true, 0x7D, 25},
        {"other failure", 0xC86A2052u, false, false, 0x7D, 23},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t;
        t.UseImage(twobanktest::Bytes(twobanktest::Package()));
        t.device->Orom.Skip = c.SkipOrom;
        t.adapter.ValidateAnswer = c.Answer;
        t.adapter.NetlistSigned = c.NetlistSigned;
        EXPECT_EQ(_VudDoubleBankDeviceValidateImageSignature(t.device), c.Status);
        EXPECT_EQ(t.adapter.ValidateMask, c.Mask);
    }
}

class TwoBankSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device's PFA: TLV 0x120 of 4 words, TLV 0x121 of 2 words.
        PutPfa(t_, {0x120, 4, 0x1111, 0x2222, 0x3A5C, 0x4444, 0x121, 2, 0x5555, 0x6666});
    }
    uint32_t Modify(const std::string &Lines, const SimPldmPackage &Package = twobanktest::Package())
    {
        const std::string path = dir_.Directory() + "/settings.txt";
        std::ofstream(path) << "EEPROM MAP FILE VERSION: 2.0.0\nBEGIN OVERWRITE\n  BEGIN TLV\n" + Lines +
                                   "  END TLV\nEND OVERWRITE\n";
        std::strcpy(t_.device->NvmSettingsFilePath, path.c_str());
        original_ = twobanktest::Bytes(Package);
        t_.UseImage(original_);
        return _VudDoubleBankDeviceModifyNvmImage(t_.device, &t_.device->Nvm.Image);
    }

    TwoBankDevice t_;
    vudtest::TempFile dir_{""};
    std::vector<uint8_t> original_;
};

TEST_F(TwoBankSettings, RecordsBecomePackageDataTlvsOfANewHeader)
{
    ASSERT_EQ(Modify("    120 1 : 0x0001 0x0002\n"
                     "    120 2 00F0 : 0x0BCD\n"),
              0u);
    const VUD_IMAGE_HANDLE &image = t_.device->Nvm.Image;
    ASSERT_TRUE(_VudIsPldmImage(&image));
    EXPECT_EQ(pldm_validate_header(image.PldmHeader, image.PldmPackageSize), 0u);
    // The image body is the old one, after a header grown by two TLVs.
    PldmHandle oldHeader = {};
    ASSERT_EQ(pldm_handle_deserialize_header(original_.data(), static_cast<uint32_t>(original_.size()), &oldHeader), 0u);
    EXPECT_EQ(std::vector<uint8_t>(image.Data, image.Data + image.DataSize),
              std::vector<uint8_t>(original_.begin() + oldHeader.header_size, original_.end()));
    PldmHandle header = {};
    PldmPackageData data = {};
    ASSERT_EQ(_VudDeserializePldmPackageData(image.PldmHeader, image.PldmPackageSize, &header, &data), 0u);
    EXPECT_EQ(header.header_size, oldHeader.header_size + (4 + 2 * 5) + (4 + 2 * 4));
    for (uint32_t i = 0; i < header.component_count; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(header.components[i].location_offset - header.header_size,
                  oldHeader.components[i].location_offset - oldHeader.header_size);
    }
    // The write carries its words; the modify keeps the device word's other
    // twelve bits (0x3A5C under mask 0x00F0 with 0x0BCD gives 0x3ACC).
    const PldmTlvNode *first = data.head;
    ASSERT_NE(first, nullptr);
    const PldmTlvNode *second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(first->type, PLDM_TLV_TYPE_PFA);
    EXPECT_EQ(first->length, 5u);
    EXPECT_EQ(first->pfa_tlv_type, 0x120u);
    EXPECT_EQ(first->word_offset, 1u);
    EXPECT_EQ(first->word_count, 2u);
    EXPECT_EQ(KepGetLe16(first->data), 1u);
    EXPECT_EQ(KepGetLe16(first->data + 2), 2u);
    EXPECT_EQ(second->length, 4u);
    EXPECT_EQ(second->word_offset, 2u);
    EXPECT_EQ(second->word_count, 1u);
    EXPECT_EQ(KepGetLe16(second->data), 0x3ACCu);
    (void)pldm_handle_free(&oldHeader);
    (void)pldm_handle_free(&header);
    (void)pldm_package_data_free(&data);
}

TEST_F(TwoBankSettings, RefusedSettingsLeaveTheImage)
{
    struct Case {
        const char *Name;
        std::string Lines;
        size_t PackageDataSize;
        uint32_t Status;
    };
    const Case cases[] = {
        {"TLV not in the PFA", "    122 0 : 0x0001\n", 2, 43},
        {"offset past the TLV", "    121 3 : 0x0001\n", 2, 43},
        {"words past the TLV", "    121 1 : 0x0001 0x0002\n", 2, 43},
        {"header past 1 KB", "    120 0 : 0x0001\n", 850, 43},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> packageData(c.PackageDataSize, 0);
        packageData[0] = 1;
        if (c.PackageDataSize > 2) {
            // One value TLV fills the package data.
            const uint16_t count = static_cast<uint16_t>(c.PackageDataSize - 2 - 8);
            packageData.resize(2);
            SimPldmAppendValueTlv(&packageData, 0x42, std::vector<uint8_t>(count, 0x5A));
        }
        EXPECT_EQ(Modify(c.Lines, twobanktest::Package(packageData)), c.Status);
        // The header fitted before the settings grew it.
        EXPECT_LE(KepGetLe16(original_.data() + 17), 1024u);
        const VUD_IMAGE_HANDLE &image = t_.device->Nvm.Image;
        EXPECT_EQ(std::vector<uint8_t>(image.Buffer, image.Buffer + image.BufferSize), original_);
    }
}

// The image handle takes no package of two device ID records; its header
// cannot be modified either.
TEST_F(TwoBankSettings, TwoDeviceIdRecordsCannotBeModified)
{
    const std::vector<uint8_t> bytes = twobanktest::Bytes(twobanktest::Package({0x01, 0x00}, 2));
    PldmHandle header = {};
    PldmPackageData data = {};
    EXPECT_EQ(_VudDeserializePldmPackageData(bytes.data(), static_cast<uint32_t>(bytes.size()), &header, &data),
              VUD_NO_IMAGE_FILE);
    (void)pldm_handle_free(&header);
    (void)pldm_package_data_free(&data);
}

TEST_F(TwoBankSettings, NothingWithoutASettingsFile)
{
    original_ = twobanktest::Bytes(twobanktest::Package());
    t_.UseImage(original_);
    EXPECT_EQ(_VudDoubleBankDeviceModifyNvmImage(t_.device, &t_.device->Nvm.Image), 0u);
    const VUD_IMAGE_HANDLE &image = t_.device->Nvm.Image;
    EXPECT_EQ(std::vector<uint8_t>(image.Buffer, image.Buffer + image.BufferSize), original_);
}

}  // namespace
