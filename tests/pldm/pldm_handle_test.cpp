// The package header read into a handle and written back, the package data
// as a TLV list, and the rewrite of a package with new package data the way
// the NVM settings flow does it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pldm_package.h"
#include "pldm_package_data.h"
#include "pldm_samples.h"

namespace {

using namespace pldmsamples;

// A handle freed at the end of the test, whatever happened.
struct ScopedHandle {
    ScopedHandle() { EXPECT_EQ(pldm_handle_init(&Handle), PLDM_SUCCESS); }
    ~ScopedHandle() { EXPECT_EQ(pldm_handle_free(&Handle), PLDM_SUCCESS); }
    PldmHandle Handle;
};

struct ScopedPackageData {
    ScopedPackageData() { EXPECT_EQ(pldm_package_data_init(&List), PLDM_SUCCESS); }
    ~ScopedPackageData() { EXPECT_EQ(pldm_package_data_free(&List), PLDM_SUCCESS); }
    PldmPackageData List;
};

size_t HeaderSize(const SimPldmPackage &Package)
{
    return HeaderFieldEnds(Package).back().second;
}

std::vector<PldmTlvNode *> Nodes(const PldmPackageData &List)
{
    std::vector<PldmTlvNode *> nodes;
    for (PldmTlvNode *node = List.head; node != nullptr; node = node->next) {
        nodes.push_back(node);
    }
    return nodes;
}

TEST(PldmHandle, ABuiltPackageIsReadAndWrittenBackIdentical)
{
    SimPldmPackage sample = SamplePackage();
    std::vector<uint8_t> package = Build(sample);
    size_t headerSize = HeaderSize(sample);
    ASSERT_EQ(pldm_validate_header(package.data(), package.size()), PLDM_SUCCESS);

    ScopedHandle read;
    ASSERT_EQ(pldm_handle_deserialize_header(package.data(), package.size(), &read.Handle), PLDM_SUCCESS);
    const PldmHandle &handle = read.Handle;
    EXPECT_EQ(handle.header_size, headerSize);
    EXPECT_EQ(std::string(handle.package_version_string), "SAMPLE NVM 4.40");
    EXPECT_EQ(handle.component_bitmap_bit_length, 8);
    ASSERT_EQ(handle.fw_dev_id_area.record_count, 1);
    const PldmFwDevIdRecord &record = handle.fw_dev_id_area.records[0];
    EXPECT_EQ(record.device_update_option_flags, 1u);
    EXPECT_EQ(std::string(record.comp_image_set_version_string), "4.40 0x8001B2C3");
    EXPECT_EQ(record.applicable_components[0], 0x07);
    ASSERT_EQ(record.descriptor_count, 4);
    EXPECT_EQ(record.descriptors[1].type, 0x0100);
    ASSERT_EQ(record.descriptors[1].length, 2);
    EXPECT_EQ(record.descriptors[1].data[0], 0x92);
    std::vector<uint8_t> packageData = SamplePackageData();
    ASSERT_EQ(record.fw_device_package_data_length, packageData.size());
    EXPECT_EQ(std::memcmp(record.fw_device_package_data, packageData.data(), packageData.size()), 0);

    struct Expected {
        uint16_t Identifier;
        uint32_t Stamp;
        const char *Version;
        size_t Location;
        uint32_t Size;
    };
    const Expected expected[] = {
        {kNvmComponent, 0x00044000, "4.40", headerSize, 64},
        {kOromComponent, 0x01003456, "1.3456.0", headerSize + 64, 32},
        {kNetlistComponent, 0x00040102, "4.1.2", headerSize + 96, 24},
    };
    ASSERT_EQ(handle.component_count, 3);
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(expected[i].Version);
        const PldmComponent &component = handle.components[i];
        EXPECT_EQ(component.identifier, expected[i].Identifier);
        EXPECT_EQ(component.comparison_stamp, expected[i].Stamp);
        EXPECT_EQ(std::string(component.version_string), expected[i].Version);
        EXPECT_EQ(component.location_offset, expected[i].Location);
        EXPECT_EQ(component.size, expected[i].Size);
    }

    uint32_t counted = 0;
    ASSERT_EQ(pldm_handle_count_header_length(&read.Handle, &counted), PLDM_SUCCESS);
    ASSERT_EQ(counted, headerSize);
    std::vector<uint8_t> written(counted, 0xAA);
    ASSERT_EQ(pldm_handle_serialize_header(&read.Handle, written.data(), counted), PLDM_SUCCESS);
    EXPECT_EQ(written, std::vector<uint8_t>(package.begin(), package.begin() + headerSize));
    EXPECT_EQ(handle.checksum, read.Handle.checksum);
}

TEST(PldmHandle, TheHeaderIsWrittenOnlyIntoABufferOfItsExactLength)
{
    std::vector<uint8_t> package = Build(SamplePackage());
    ScopedHandle read;
    ASSERT_EQ(pldm_handle_deserialize_header(package.data(), package.size(), &read.Handle), PLDM_SUCCESS);
    uint32_t counted = 0;
    ASSERT_EQ(pldm_handle_count_header_length(&read.Handle, &counted), PLDM_SUCCESS);
    for (uint32_t length : {counted - 1, counted + 1, 0u}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> buffer(counted + 1, 0xAA);
        EXPECT_EQ(pldm_handle_serialize_header(&read.Handle, buffer.data(), length), PLDM_ERROR_PAST_END);
        EXPECT_EQ(buffer, std::vector<uint8_t>(counted + 1, 0xAA));
    }
    EXPECT_EQ(pldm_handle_serialize_header(nullptr, package.data(), counted), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_handle_serialize_header(&read.Handle, nullptr, counted), PLDM_ERROR_INVALID_ARGUMENT);
}

TEST(PldmPackageData, TheSamplesTlvsAreReadAndWrittenBackIdentical)
{
    std::vector<uint8_t> data = SamplePackageData();
    ScopedPackageData read;
    ASSERT_EQ(pldm_package_data_deserialize_data(data.data(), data.size(), &read.List), PLDM_SUCCESS);
    EXPECT_EQ(read.List.leading[0], 0x01);
    EXPECT_EQ(read.List.leading[1], 0x00);
    std::vector<PldmTlvNode *> nodes = Nodes(read.List);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0]->type, PLDM_TLV_TYPE_PAIR);
    EXPECT_EQ(nodes[0]->length, 36);
    EXPECT_EQ(nodes[0]->first_value[0], 0xA0);
    EXPECT_EQ(nodes[0]->data[35], 0x10 + 35);
    EXPECT_EQ(nodes[1]->type, PLDM_TLV_TYPE_PFA);
    EXPECT_EQ(nodes[1]->length, 6);
    EXPECT_EQ(nodes[1]->pfa_tlv_type, 0x0118);
    EXPECT_EQ(nodes[1]->word_offset, 2);
    EXPECT_EQ(nodes[1]->word_count, 3);
    EXPECT_EQ(nodes[1]->data[4], 0xBC);
    EXPECT_EQ(nodes[1]->data[5], 0x9A);
    EXPECT_EQ(nodes[3]->type, PLDM_TLV_TYPE_VALUE);
    EXPECT_EQ(nodes[3]->value, 0x0042);
    EXPECT_EQ(nodes[3]->byte_count, 3);
    EXPECT_EQ(nodes[3]->length, 4);

    uint32_t counted = 0;
    ASSERT_EQ(pldm_package_data_count_length(&read.List, &counted), PLDM_SUCCESS);
    ASSERT_EQ(counted, data.size());
    std::vector<uint8_t> written(counted, 0xAA);
    ASSERT_EQ(pldm_package_data_serialize_data(&read.List, written.data(), counted), PLDM_SUCCESS);
    EXPECT_EQ(written, data);
    EXPECT_EQ(pldm_package_data_serialize_data(&read.List, written.data(), counted - 1), PLDM_ERROR_PAST_END);
}

// The NVM settings flow: a PFA TLV appended to the record's package data,
// the header written with the new data and the components moved behind it.
TEST(PldmPackageData, APackageRewrittenWithAnAddedTlvReadsBackWithIt)
{
    std::vector<uint8_t> package = Build(SamplePackage());
    ScopedHandle read;
    ASSERT_EQ(pldm_handle_deserialize_header(package.data(), package.size(), &read.Handle), PLDM_SUCCESS);
    PldmFwDevIdRecord &record = read.Handle.fw_dev_id_area.records[0];
    ScopedPackageData data;
    ASSERT_EQ(pldm_package_data_deserialize_data(record.fw_device_package_data, record.fw_device_package_data_length,
                                                 &data.List),
              PLDM_SUCCESS);

    uint8_t words[4] = {0xEF, 0xBE, 0xAD, 0xDE};
    PldmTlvNode added{};
    added.type = PLDM_TLV_TYPE_PFA;
    added.length = 2 + PLDM_TLV_PFA_FIXED_WORDS;
    added.pfa_tlv_type = 0x0130;
    added.word_offset = 1;
    added.word_count = 2;
    added.data = words;
    ASSERT_EQ(pldm_package_data_add_tlv(&data.List, &added), PLDM_SUCCESS);
    words[0] = 0;  // the list holds its own copy

    uint32_t dataLength = 0;
    ASSERT_EQ(pldm_package_data_count_length(&data.List, &dataLength), PLDM_SUCCESS);
    std::vector<uint8_t> newData(dataLength);
    ASSERT_EQ(pldm_package_data_serialize_data(&data.List, newData.data(), dataLength), PLDM_SUCCESS);
    ASSERT_EQ(pldm_handle_set_data_field(&record.fw_device_package_data, &record.fw_device_package_data_length,
                                         newData.data(), dataLength),
              PLDM_SUCCESS);

    uint32_t oldHeaderSize = read.Handle.header_size;
    uint32_t newHeaderSize = 0;
    ASSERT_EQ(pldm_handle_count_header_length(&read.Handle, &newHeaderSize), PLDM_SUCCESS);
    EXPECT_EQ(newHeaderSize, oldHeaderSize + 14);
    for (uint32_t i = 0; i < read.Handle.component_count; i++) {
        read.Handle.components[i].location_offset += newHeaderSize - oldHeaderSize;
    }
    std::vector<uint8_t> rewritten(newHeaderSize);
    ASSERT_EQ(pldm_handle_serialize_header(&read.Handle, rewritten.data(), newHeaderSize), PLDM_SUCCESS);
    EXPECT_EQ(read.Handle.header_size, newHeaderSize);
    rewritten.insert(rewritten.end(), package.begin() + oldHeaderSize, package.end());

    bool correct = false;
    ASSERT_EQ(pldm_is_correct_image(rewritten.data(), rewritten.size(), &correct), PLDM_SUCCESS);
    EXPECT_TRUE(correct);
    uint32_t readLength = 0;
    ASSERT_EQ(pldm_get_fw_dev_package_data(rewritten.data(), rewritten.size(), nullptr, &readLength), PLDM_SUCCESS);
    std::vector<uint8_t> readData(readLength);
    ASSERT_EQ(pldm_get_fw_dev_package_data(rewritten.data(), rewritten.size(), readData.data(), &readLength),
              PLDM_SUCCESS);
    EXPECT_EQ(readData, newData);
    uint32_t location = 0;
    uint32_t size = 0;
    uint16_t identifier = 0;
    ASSERT_EQ(pldm_get_component_location(rewritten.data(), rewritten.size(), 2, &location, &size, &identifier),
              PLDM_SUCCESS);
    EXPECT_EQ(identifier, kOromComponent);
    EXPECT_EQ(std::vector<uint8_t>(rewritten.begin() + location, rewritten.begin() + location + size),
              Pattern(32, 0x22));

    ScopedHandle again;
    ASSERT_EQ(pldm_handle_deserialize_header(rewritten.data(), rewritten.size(), &again.Handle), PLDM_SUCCESS);
    ScopedPackageData againData;
    const PldmFwDevIdRecord &againRecord = again.Handle.fw_dev_id_area.records[0];
    ASSERT_EQ(pldm_package_data_deserialize_data(againRecord.fw_device_package_data,
                                                 againRecord.fw_device_package_data_length, &againData.List),
              PLDM_SUCCESS);
    std::vector<PldmTlvNode *> nodes = Nodes(againData.List);
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(nodes[4]->pfa_tlv_type, 0x0130);
    EXPECT_EQ(nodes[4]->data[0], 0xEF);
    EXPECT_EQ(nodes[4]->data[3], 0xDE);
}

TEST(PldmPackageData, OnlyTlvsThatFitTheirLengthAreAdded)
{
    uint8_t bytes[72] = {};
    struct Case {
        const char *Name;
        uint16_t Type;
        uint16_t Length;
        uint16_t Count;  // word_count (type 16) or byte_count (type 17)
        bool WithData;
        uint32_t Status;
    };
    const Case cases[] = {
        {"pair", PLDM_TLV_TYPE_PAIR, 36, 0, true, PLDM_SUCCESS},
        {"pair of length 35", PLDM_TLV_TYPE_PAIR, 35, 0, true, PLDM_ERROR_MALFORMED},
        {"unknown type", 2, 4, 0, true, PLDM_ERROR_MALFORMED},
        {"pfa", PLDM_TLV_TYPE_PFA, 5, 2, true, PLDM_SUCCESS},
        {"pfa words past its length", PLDM_TLV_TYPE_PFA, 5, 3, true, PLDM_ERROR_INVALID_ARGUMENT},
        {"pfa words without data", PLDM_TLV_TYPE_PFA, 5, 2, false, PLDM_ERROR_INVALID_ARGUMENT},
        {"value", PLDM_TLV_TYPE_VALUE, 4, 3, true, PLDM_SUCCESS},
        {"value bytes past its length", PLDM_TLV_TYPE_VALUE, 3, 3, true, PLDM_ERROR_INVALID_ARGUMENT},
    };
    ScopedPackageData list;
    size_t added = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PldmTlvNode tlv{};
        tlv.type = c.Type;
        tlv.length = c.Length;
        tlv.word_count = c.Type == PLDM_TLV_TYPE_PFA ? c.Count : 0;
        tlv.byte_count = c.Type == PLDM_TLV_TYPE_VALUE ? c.Count : 0;
        tlv.data = c.WithData ? bytes : nullptr;
        EXPECT_EQ(pldm_package_data_add_tlv(&list.List, &tlv), c.Status);
        added += c.Status == PLDM_SUCCESS ? 1 : 0;
        EXPECT_EQ(Nodes(list.List).size(), added);
    }
    EXPECT_EQ(pldm_package_data_add_tlv(nullptr, nullptr), PLDM_ERROR_INVALID_ARGUMENT);
}

TEST(PldmHandle, ADataFieldIsReplacedOnlyByBytes)
{
    uint8_t *field = nullptr;
    uint16_t size = 0;
    const uint8_t first[3] = {1, 2, 3};
    ASSERT_EQ(pldm_handle_set_data_field(&field, &size, first, 3), PLDM_SUCCESS);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(pldm_handle_set_data_field(&field, &size, first, 0), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_handle_set_data_field(&field, &size, nullptr, 3), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_handle_set_data_field(&field, &size, first, 0x10000), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_handle_set_data_field(&field, nullptr, first, 3), PLDM_ERROR_INVALID_ARGUMENT);
    ASSERT_EQ(size, 3);
    EXPECT_EQ(field[2], 3);
    const uint8_t second[1] = {9};
    ASSERT_EQ(pldm_handle_set_data_field(&field, &size, second, 1), PLDM_SUCCESS);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(field[0], 9);
    free(field);
}

TEST(PldmHandle, MissingArgumentsAreRefused)
{
    PldmHandle handle;
    uint32_t length = 0;
    uint8_t byte = 0;
    EXPECT_EQ(pldm_handle_init(nullptr), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_handle_free(nullptr), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_handle_deserialize_header(nullptr, 10, &handle), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_handle_deserialize_header(&byte, 1, nullptr), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_handle_count_header_length(nullptr, &length), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_package_data_init(nullptr), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_package_data_free(nullptr), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_package_data_deserialize_data(nullptr, 2, nullptr), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_package_data_count_length(nullptr, &length), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(pldm_package_data_serialize_data(nullptr, &byte, 1), PLDM_ERROR_INVALID_ARGUMENT);
}

TEST(PldmPackageData, FreeingAListWithANodeOfUnknownTypeReportsIt)
{
    std::vector<uint8_t> data = SamplePackageData();
    PldmPackageData list;
    ASSERT_EQ(pldm_package_data_init(&list), PLDM_SUCCESS);
    ASSERT_EQ(pldm_package_data_deserialize_data(data.data(), data.size(), &list), PLDM_SUCCESS);
    list.head->next->type = 3;
    EXPECT_EQ(pldm_package_data_free(&list), PLDM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(list.head, nullptr);
}

}  // namespace
