// The J47 family's feature-configuration and immediate-field tables against
// simulated adapters: the readers of the feature table in an image and on
// the device (pointer forms, early end, count query, bad lengths), the
// writer into an image, the preservation of the device's values through the
// access layer's private operation, the single immediate-field writer on
// the device and in an image, the host-interface write of a table, and the
// minimal rollback revision words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "kepadapter.h"
#include "kepos_system.h"
#include "kepeeprom.h"
#include "kepprivatetable.h"
#include "kepregister.h"
#include "tesk_host_if.h"
#include "tesk_i.h"
#include "tesk_i_fw.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr char kHost[] =
    "[host]\n"
    "sysname = VMkernel\n"
    "virtual_clock = yes\n"
    "\n[adapter j46]\nfamily = 10g\nlocation = 0000:41:00.0\ndevice = 0x1528\ndriver = teskn\n"
    "\n[adapter j47]\nfamily = 10g\nlocation = 0000:42:00.0\ndevice = 0x1563\ndriver = teskn\n"
    "\n[adapter j47a]\nfamily = 10g\nlocation = 0000:43:00.0\ndevice = 0x15C4\ndriver = teskn\n";

constexpr uint8_t kBusJ47 = 0x42;
constexpr uint8_t kBusJ47EmA = 0x43;
constexpr uint32_t kInitFlags = kTeskNvmInitFlags;

// Image and Shadow RAM words the tests place tables at.
constexpr uint32_t kImageWords = 0x2000;
constexpr uint16_t kPointerInUnits = 0x8002; // 2 units of 2048 words: word 0x1000
constexpr uint32_t kTableInUnits = 0x1000;
constexpr uint16_t kPlainPointer = 0x0300;
constexpr uint16_t kImmediatePointer = 0x0340;

class TeskFeatureConfigTest : public TeskOnSimHost {
protected:
    TeskFeatureConfigTest() : TeskOnSimHost(kHost) {}
};

using Opened = TeskOpenedAdapter;

using Pair = std::pair<uint16_t, uint16_t>;

TESK_NVM_FEATURE_ENTRY Entry(uint16_t Id, uint16_t Value)
{
    return {{static_cast<uint8_t>(Id >> 8), static_cast<uint8_t>(Id), static_cast<uint8_t>(Value >> 8),
             static_cast<uint8_t>(Value)}};
}

std::vector<Pair> PairsOf(const std::vector<TESK_NVM_FEATURE_ENTRY> &Entries, uint32_t Count)
{
    std::vector<Pair> pairs;
    for (uint32_t i = 0; i < Count; i++) {
        const uint8_t *b = Entries[i].Bytes;
        pairs.emplace_back(static_cast<uint16_t>(b[0] << 8 | b[1]), static_cast<uint16_t>(b[2] << 8 | b[3]));
    }
    return pairs;
}

// An image of erased words with a feature table: the pointer in word 0x49,
// the length word at Start, then the pairs.
std::vector<uint16_t> ImageWith(uint16_t Pointer, uint32_t Start, uint16_t Length, const std::vector<Pair> &Pairs,
                                uint32_t Words = kImageWords)
{
    std::vector<uint16_t> image(Words, 0xFFFF);
    image[TESK_NVM_FEATURE_CONFIG_POINTER] = Pointer;
    if (Start < Words) {
        image[Start] = Length;
        for (size_t i = 0; i < Pairs.size() && Start + 2 + 2 * i < Words; i++) {
            image[Start + 1 + 2 * i] = Pairs[i].first;
            image[Start + 2 + 2 * i] = Pairs[i].second;
        }
    }
    return image;
}

// Writes words of the running Shadow RAM.
void PutDeviceWords(KEP_ADAPTER_HANDLE Handle, uint32_t First, const std::vector<uint16_t> &Words)
{
    for (size_t i = 0; i < Words.size(); i++) {
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(Handle, First + static_cast<uint32_t>(i), Words[i]));
    }
}

TEST_F(TeskFeatureConfigTest, ImageTableReader)
{
    Opened adapter(kBusJ47EmA);
    ASSERT_EQ(0u, adapter.Status);
    const std::vector<Pair> two = {{0x0012, 0x0001}, {0x0034, 0x0005}};
    const struct {
        const char *Name;
        std::vector<uint16_t> Image;
        uint32_t Room; // entries offered; 0 with no buffer
        bool Buffer;
        KEP_STATUS Status;
        uint32_t Count;
        std::vector<Pair> Entries;
    } rows[] = {
        {"pointer in 4 KB units", ImageWith(kPointerInUnits, kTableInUnits, 4, two), 4, true, KEP_SUCCESS, 2, two},
        {"plain pointer", ImageWith(kPlainPointer, kPlainPointer, 4, two), 2, true, KEP_SUCCESS, 2, two},
        {"an ID of 0xFFFF ends the list",
         ImageWith(kPlainPointer, kPlainPointer, 8, {{1, 2}, {3, 4}, {0xFFFF, 5}, {6, 7}}), 4, true, KEP_SUCCESS, 2,
         {{1, 2}, {3, 4}}},
        {"count query without a buffer", ImageWith(kPlainPointer, kPlainPointer, 6, two), 0, false,
         KEP_STATUS_NOT_ENOUGH_SPACE, 3, {}},
        {"room for fewer entries", ImageWith(kPlainPointer, kPlainPointer, 4, two), 1, true,
         KEP_STATUS_NOT_ENOUGH_SPACE, 2, {}},
        {"no table (0x7FFF)", ImageWith(0x7FFF, kPlainPointer, 4, two), 4, true, KEP_STATUS_FEATURE_NOT_ENABLED, 4,
         {}},
        {"no table (0xFFFF)", ImageWith(0xFFFF, kPlainPointer, 4, two), 4, true, KEP_STATUS_FEATURE_NOT_ENABLED, 4,
         {}},
        {"length 1", ImageWith(kPlainPointer, kPlainPointer, 1, two), 4, true, KEP_STATUS_FEATURE_NOT_ENABLED, 4, {}},
        {"length 0", ImageWith(kPlainPointer, kPlainPointer, 0, two), 4, true, KEP_STATUS_FEATURE_NOT_ENABLED, 4, {}},
        {"table start beyond the image", ImageWith(0x8004, 0x2000, 4, two), 4, true, KEP_STATUS_FLASH_IMAGE_BAD, 4,
         {}},
        {"pairs beyond the image", ImageWith(0x1FFC, 0x1FFC, 8, two), 4, true, KEP_STATUS_FLASH_IMAGE_BAD, 4, {}},
        {"image ends before the pointer word", std::vector<uint16_t>(TESK_NVM_FEATURE_CONFIG_POINTER, 0), 4, true,
         KEP_STATUS_FLASH_IMAGE_BAD, 4, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<TESK_NVM_FEATURE_ENTRY> entries(8, Entry(0xEEEE, 0xEEEE));
        uint32_t count = row.Room;
        EXPECT_EQ(row.Status,
                  _KepTeskReadNvmConfigFromBuffer(adapter.Handle, row.Image.data(),
                                                  static_cast<uint32_t>(row.Image.size()),
                                                  row.Buffer ? entries.data() : nullptr, &count));
        EXPECT_EQ(row.Count, count);
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(row.Entries, PairsOf(entries, count));
        }
    }
    uint32_t count = 4;
    const std::vector<uint16_t> image = ImageWith(kPlainPointer, kPlainPointer, 4, two);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
              _KepTeskReadNvmConfigFromBuffer(nullptr, image.data(), kImageWords, nullptr, &count));
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              _KepTeskReadNvmConfigFromBuffer(adapter.Handle, image.data(), kImageWords, nullptr, nullptr));
}

TEST_F(TeskFeatureConfigTest, ImageTableWriterChangesOnlyTheTable)
{
    Opened adapter(kBusJ47EmA);
    ASSERT_EQ(0u, adapter.Status);
    const std::vector<TESK_NVM_FEATURE_ENTRY> entries = {Entry(0x1234, 0xABCD), Entry(0x00FE, 0x0102)};
    const struct {
        const char *Name;
        std::vector<uint16_t> Image;
        uint32_t Count;
        KEP_STATUS Status;
    } rows[] = {
        {"two entries into a table of three", ImageWith(kPointerInUnits, kTableInUnits, 6, {}), 2, KEP_SUCCESS},
        {"as many entries as the table holds", ImageWith(kPlainPointer, kPlainPointer, 4, {}), 2, KEP_SUCCESS},
        {"more entries than the table holds", ImageWith(kPlainPointer, kPlainPointer, 2, {}), 2,
         KEP_INVALID_PARAMETER},
        {"no table", ImageWith(0xFFFF, kPlainPointer, 4, {}), 2, KEP_STATUS_FEATURE_NOT_ENABLED},
        {"table start beyond the image", ImageWith(0x8004, 0x2000, 4, {}), 2, KEP_STATUS_FLASH_IMAGE_BAD},
        {"table runs beyond the image", ImageWith(0x1FFD, 0x1FFD, 4, {}), 1, KEP_STATUS_FLASH_IMAGE_BAD},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint16_t> image = row.Image;
        EXPECT_EQ(row.Status, _KepTeskWriteNvmConfigToBuffer(adapter.Handle, image.data(),
                                                             static_cast<uint32_t>(image.size()), entries.data(),
                                                             row.Count));
        std::vector<uint16_t> expected = row.Image;
        if (row.Status == KEP_SUCCESS) {
            const uint32_t start = (row.Image[TESK_NVM_FEATURE_CONFIG_POINTER] & 0x8000) != 0 ? kTableInUnits
                                                                                                 : kPlainPointer;
            expected[start + 1] = 0x1234;
            expected[start + 2] = 0xABCD;
            expected[start + 3] = 0x00FE;
            expected[start + 4] = 0x0102;
        }
        EXPECT_EQ(expected, image);
    }
}

TEST_F(TeskFeatureConfigTest, DeviceTableReader)
{
    Opened adapter(kBusJ47EmA);
    ASSERT_EQ(0u, adapter.Status);
    uint32_t eepromWords = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(adapter.Handle, &eepromWords));
    const struct {
        const char *Name;
        uint16_t Pointer;
        std::vector<uint16_t> Table; // from the table start on
        uint32_t Room;
        bool Buffer;
        KEP_STATUS Status;
        uint32_t Count;
        std::vector<Pair> Entries;
    } rows[] = {
        {"pointer in 4 KB units", kPointerInUnits, {4, 0x12, 1, 0x34, 5}, 2, true, KEP_SUCCESS, 2,
         {{0x12, 1}, {0x34, 5}}},
        {"early end", kPlainPointer, {8, 1, 2, 3, 4, 0xFFFF, 5, 6, 7}, 4, true, KEP_SUCCESS, 2, {{1, 2}, {3, 4}}},
        {"count query of 0", kPlainPointer, {4, 1, 2, 3, 4}, 0, true, KEP_STATUS_NOT_ENOUGH_SPACE, 2, {}},
        {"count query without a buffer", kPlainPointer, {6, 1, 2, 3, 4, 5, 6}, 9, false,
         KEP_STATUS_NOT_ENOUGH_SPACE, 3, {}},
        {"no table", 0xFFFF, {4, 1, 2, 3, 4}, 4, true, KEP_STATUS_FEATURE_NOT_ENABLED, 4, {}},
        {"length 0", kPlainPointer, {0}, 4, true, KEP_STATUS_EEPROM_READ_FAILED, 4, {}},
        {"length beyond the Shadow RAM", kPlainPointer, {static_cast<uint16_t>(eepromWords + 1)}, 4, true,
         KEP_STATUS_EEPROM_READ_FAILED, 4, {}},
        {"length 1", kPlainPointer, {1, 7}, 4, true, KEP_STATUS_FEATURE_NOT_ENABLED, 4, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        PutDeviceWords(adapter.Handle, TESK_NVM_FEATURE_CONFIG_POINTER, {row.Pointer});
        const uint32_t start = (row.Pointer & 0x8000) != 0 ? kTableInUnits : row.Pointer;
        if ((row.Pointer & 0x7FFF) != 0x7FFF) {
            PutDeviceWords(adapter.Handle, start, row.Table);
        }
        std::vector<TESK_NVM_FEATURE_ENTRY> entries(8, Entry(0xEEEE, 0xEEEE));
        uint32_t count = row.Room;
        EXPECT_EQ(row.Status, _KepTeskReadNvmConfig(adapter.Handle, row.Buffer ? entries.data() : nullptr, &count));
        EXPECT_EQ(row.Count, count);
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(row.Entries, PairsOf(entries, count));
        }
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskReadNvmConfig(adapter.Handle, nullptr, nullptr));
    uint32_t count = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepTeskReadNvmConfig(nullptr, nullptr, &count));
}

// The update library reaches the preservation through the private
// operation, which only J47EM_a carries.
TEST_F(TeskFeatureConfigTest, PreservationCarriesTheDeviceValuesIntoTheImage)
{
    const std::vector<uint16_t> deviceTable = {4, 0x0012, 0x0001, 0x0034, 0x0005};
    const std::vector<uint16_t> image =
        ImageWith(kPointerInUnits, kTableInUnits, 4, {{0x0034, 0x0000}, {0x0056, 0x0007}});
    const struct {
        const char *Name;
        uint16_t DevicePointer;
        std::vector<uint16_t> DeviceTable;
        std::vector<uint16_t> Image;
        KEP_STATUS Status;
        std::vector<Pair> After; // the image's table afterwards; empty: image unchanged
    } rows[] = {
        {"shared IDs take the device's value", kPointerInUnits, deviceTable, image, KEP_SUCCESS,
         {{0x0034, 0x0005}, {0x0056, 0x0007}}},
        {"image with an early end", kPlainPointer, deviceTable,
         ImageWith(kPlainPointer, kPlainPointer, 6, {{0x0012, 0x0009}, {0xFFFF, 0}, {0x0034, 0}}), KEP_SUCCESS,
         {{0x0012, 0x0001}, {0xFFFF, 0}, {0x0034, 0}}},
        {"device without a table", 0xFFFF, deviceTable, image, KEP_STATUS_FEATURE_NOT_ENABLED, {}},
        {"device table of length 0", kPlainPointer, {0}, image, KEP_STATUS_EEPROM_READ_FAILED, {}},
        {"image without a table", kPointerInUnits, deviceTable, ImageWith(0xFFFF, kTableInUnits, 4, {{0x34, 0}}),
         KEP_STATUS_FEATURE_NOT_ENABLED, {}},
        {"image table beyond the image", kPointerInUnits, deviceTable, ImageWith(0x1FFE, 0x1FFE, 4, {{0x34, 0}}),
         KEP_STATUS_FLASH_IMAGE_BAD, {}},
    };
    Opened adapter(kBusJ47EmA);
    ASSERT_EQ(0u, adapter.Status);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        PutDeviceWords(adapter.Handle, TESK_NVM_FEATURE_CONFIG_POINTER, {row.DevicePointer});
        const uint32_t start = (row.DevicePointer & 0x8000) != 0 ? kTableInUnits : row.DevicePointer;
        if ((row.DevicePointer & 0x7FFF) != 0x7FFF) {
            PutDeviceWords(adapter.Handle, start, row.DeviceTable);
        }
        std::vector<uint16_t> words = row.Image;
        EXPECT_EQ(row.Status, KepPreserveFeatureConfiguration(adapter.Handle, words.data(),
                                                              static_cast<uint32_t>(words.size()), nullptr));
        std::vector<uint16_t> expected = row.Image;
        const uint16_t pointer = row.Image[TESK_NVM_FEATURE_CONFIG_POINTER];
        const uint32_t imageStart = (pointer & 0x8000) != 0 ? (pointer & 0x7FFF) * 2048u : pointer;
        for (size_t i = 0; i < row.After.size(); i++) {
            expected[imageStart + 1 + 2 * i] = row.After[i].first;
            expected[imageStart + 2 + 2 * i] = row.After[i].second;
        }
        EXPECT_EQ(expected, words);
    }

    // The other J47 generations have no preservation operation.
    Opened j47(kBusJ47);
    ASSERT_EQ(0u, j47.Status);
    std::vector<uint16_t> words = image;
    EXPECT_NE(KEP_SUCCESS, KepPreserveFeatureConfiguration(j47.Handle, words.data(), kImageWords, nullptr));
    EXPECT_EQ(image, words);
}

TEST_F(TeskFeatureConfigTest, ImmediateFieldOnTheDeviceOrInAnImage)
{
    Opened adapter(kBusJ47EmA);
    ASSERT_EQ(0u, adapter.Status);
    uint32_t eepromWords = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(adapter.Handle, &eepromWords));
    const std::vector<uint16_t> table = {4, 0x0010, 0xAAAA, 0x0020, 0xBBBB};
    const struct {
        const char *Name;
        uint16_t Pointer;
        std::vector<uint16_t> Table;
        uint16_t Field;
        uint32_t ImageWords; // 0: on the device
        KEP_STATUS Status;
        uint32_t Changed;    // the word that takes 0x1234; 0 none
    } rows[] = {
        {"second field on the device", kImmediatePointer, table, 0x0020, 0, KEP_SUCCESS, kImmediatePointer + 4u},
        {"first field in an image", kImmediatePointer, table, 0x0010, kImageWords, KEP_SUCCESS,
         kImmediatePointer + 2u},
        {"field beyond the image", kImmediatePointer, table, 0x0020, kImmediatePointer + 4u,
         KEP_STATUS_FLASH_IMAGE_BAD, 0},
        {"unknown field", kImmediatePointer, table, 0x0030, 0, KEP_STATUS_NOT_SUPPORTED_IN_MODE, 0},
        {"no table", 0x7FFF, table, 0x0010, 0, KEP_STATUS_NOT_SUPPORTED_IN_MODE, 0},
        {"size 0", kImmediatePointer, {0, 0x0010, 0xAAAA}, 0x0010, 0, KEP_STATUS_EEPROM_READ_FAILED, 0},
        {"size beyond the Shadow RAM", kImmediatePointer, {static_cast<uint16_t>(eepromWords + 2), 0x0010, 0xAAAA},
         0x0010, 0, KEP_STATUS_EEPROM_READ_FAILED, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        PutDeviceWords(adapter.Handle, TESK_NVM_IMMEDIATE_FIELDS_POINTER, {row.Pointer});
        PutDeviceWords(adapter.Handle, kImmediatePointer, row.Table);
        std::vector<uint16_t> image(row.ImageWords, 0x5555);
        EXPECT_EQ(row.Status, _KepTeskWriteImmediateField(adapter.Handle, row.Field, 0x1234,
                                                          row.ImageWords != 0 ? image.data() : nullptr,
                                                          row.ImageWords));
        for (uint32_t i = 0; i < row.Table.size(); i++) {
            uint16_t word = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, kImmediatePointer + i, &word));
            const bool changedHere = row.ImageWords == 0 && kImmediatePointer + i == row.Changed;
            EXPECT_EQ(changedHere ? 0x1234 : row.Table[i], word) << "device word " << i;
        }
        std::vector<uint16_t> expected(row.ImageWords, 0x5555);
        if (row.ImageWords != 0 && row.Changed != 0) {
            expected[row.Changed] = 0x1234;
        }
        EXPECT_EQ(expected, image);
    }
}

// The entries go into the host-interface RAM behind the 12-byte header,
// little-endian a dword, the kind and the byte count in the header's
// second and third dwords; the firmware puts the values into the table the
// kind names. An entry the table lacks changes nothing; entries the RAM
// cannot hold are refused before anything is written.
TEST_F(TeskFeatureConfigTest, HostInterfaceWriteOfATable)
{
    constexpr uint32_t kMarker = 0x5A5A5A5Au;
    const std::vector<uint16_t> featureTable = {4, 0x0012, 0x0001, 0x0034, 0x0005};
    const std::vector<uint16_t> immediateTable = {4, 0x0010, 0xAAAA, 0x0020, 0xBBBB};
    const uint8_t feature[] = {0x00, 0x34, 0x00, 0x09};
    const uint8_t immediate[] = {0x00, 0x20, 0x12, 0x34, 0x00, 0x10, 0x00, 0x01};
    const uint8_t unknown[] = {0x00, 0x12, 0x00, 0x07, 0x00, 0x77, 0x00, 0x01};
    const std::vector<uint8_t> tooLarge(TESK_HI_MAX_BLOCK_BYTE_LENGTH - 12u + 1u, 0x11);
    const struct {
        const char *Name;
        const void *Data;
        uint32_t Size;
        uint32_t Kind;
        const char *Fault; // hi_no_answer, or null
        KEP_STATUS Status;
        bool Sent;
        std::vector<uint32_t> Ram;        // dwords from the header's second on afterwards
        std::vector<uint16_t> FeatureAfter;
        std::vector<uint16_t> ImmediateAfter;
    } rows[] = {
        {"a feature value", feature, sizeof(feature), TESK_NVM_CONFIG_KIND_FEATURE, nullptr, KEP_SUCCESS, true,
         {0x0, 0x0400, 0x09003400u, kMarker},
         {4, 0x0012, 0x0001, 0x0034, 0x0009},
         immediateTable},
        {"two immediate fields", immediate, sizeof(immediate), TESK_NVM_CONFIG_KIND_IMMEDIATE, nullptr, KEP_SUCCESS,
         true, {0x1, 0x0800, 0x34122000u, 0x01001000u, kMarker}, featureTable, {4, 0x0010, 0x0001, 0x0020, 0x1234}},
        {"an ID the table lacks", unknown, sizeof(unknown), TESK_NVM_CONFIG_KIND_FEATURE, nullptr,
         KEP_STATUS_FLASH_WRITE_FAILED, true, {0x0, 0x0800, 0x07001200u, 0x01007700u, kMarker}, featureTable,
         immediateTable},
        {"no answer", feature, sizeof(feature), TESK_NVM_CONFIG_KIND_FEATURE, "1", KEP_STATUS_FLASH_WRITE_FAILED, true,
         {0x0, 0x0400, 0x09003400u, kMarker}, featureTable, immediateTable},
        {"more than the RAM holds", tooLarge.data(), static_cast<uint32_t>(tooLarge.size()),
         TESK_NVM_CONFIG_KIND_FEATURE, nullptr, KEP_INVALID_PARAMETER, false, {kMarker, kMarker, kMarker},
         featureTable, immediateTable},
        {"no data", nullptr, 4, TESK_NVM_CONFIG_KIND_FEATURE, nullptr, KEP_INVALID_PARAMETER, false,
         {kMarker, kMarker, kMarker}, featureTable, immediateTable},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetFault("j47.hi_no_answer", nullptr);
        {
            Opened adapter(kBusJ47);
            ASSERT_EQ(0u, adapter.Status);
            PutDeviceWords(adapter.Handle, TESK_NVM_FEATURE_CONFIG_POINTER, {kPlainPointer});
            PutDeviceWords(adapter.Handle, TESK_NVM_IMMEDIATE_FIELDS_POINTER, {kImmediatePointer});
            PutDeviceWords(adapter.Handle, kPlainPointer, featureTable);
            PutDeviceWords(adapter.Handle, kImmediatePointer, immediateTable);
        }
        SetFault("j47.hi_no_answer", row.Fault);
        Opened adapter(kBusJ47);
        ASSERT_EQ(0u, adapter.Status);
        for (uint32_t i = 0; i < row.Ram.size(); i++) {
            ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, TESK_FLEX_MNG + 4 * (i + 1), kMarker));
        }
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, TESK_FLEX_MNG, 0));
        EXPECT_EQ(row.Status, _KepTeskWriteNvmConfiguration(adapter.Handle, row.Data, row.Size, row.Kind));
        for (uint32_t i = 0; i < row.Ram.size(); i++) {
            uint32_t value = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(adapter.Handle, TESK_FLEX_MNG + 4 * (i + 1), &value));
            EXPECT_EQ(row.Ram[i], value) << "dword " << i + 1;
        }
        uint32_t first = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(adapter.Handle, TESK_FLEX_MNG, &first));
        EXPECT_EQ(row.Sent ? TESK_HI_CMD_FEATURE_CONFIG_WRITE : 0u, first & 0xFFu);
        if (row.Fault == nullptr) {
            for (uint32_t i = 0; i < featureTable.size(); i++) {
                uint16_t word = 0;
                ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, kPlainPointer + i, &word));
                EXPECT_EQ(row.FeatureAfter[i], word) << "feature word " << i;
                ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, kImmediatePointer + i, &word));
                EXPECT_EQ(row.ImmediateAfter[i], word) << "immediate word " << i;
            }
        }
    }
}

// The two public operations of the J47 family pass the size and their kind.
TEST_F(TeskFeatureConfigTest, PublicWritersOfTheJ47Family)
{
    Opened adapter(kBusJ47EmA);
    ASSERT_EQ(0u, adapter.Status);
    PutDeviceWords(adapter.Handle, TESK_NVM_FEATURE_CONFIG_POINTER, {kPlainPointer});
    PutDeviceWords(adapter.Handle, TESK_NVM_IMMEDIATE_FIELDS_POINTER, {kImmediatePointer});
    PutDeviceWords(adapter.Handle, kPlainPointer, {4, 0x0012, 0x0001, 0x0034, 0x0005});
    PutDeviceWords(adapter.Handle, kImmediatePointer, {2, 0x0012, 0xAAAA});
    uint8_t entry[] = {0x00, 0x12, 0x43, 0x21};
    ASSERT_EQ(KEP_SUCCESS, KepWriteNvmFeatureConfig(adapter.Handle, entry, sizeof(entry), 1));
    ASSERT_EQ(KEP_SUCCESS, KepWriteNvmImmediateFields(adapter.Handle, entry, sizeof(entry), 1));
    const struct {
        uint32_t Word;
        uint16_t Value;
    } rows[] = {{kPlainPointer + 2u, 0x4321}, {kPlainPointer + 4u, 0x0005}, {kImmediatePointer + 2u, 0x4321}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Word);
        uint16_t word = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, row.Word, &word));
        EXPECT_EQ(row.Value, word);
    }
    // J46 has neither.
    Opened j46(0x41);
    ASSERT_EQ(0u, j46.Status);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepWriteNvmFeatureConfig(j46.Handle, entry, sizeof(entry), 1));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepWriteNvmImmediateFields(j46.Handle, entry, sizeof(entry), 1));
}

// Which modules count as supported and signed is the flash layout's answer;
// here the table says so for the modules of the rows.
TEST_F(TeskFeatureConfigTest, MinimalRollbackRevisionWords)
{
    Opened adapter(kBusJ47);
    ASSERT_EQ(0u, adapter.Status);
    PutDeviceWords(adapter.Handle, 0x46, {0x0903, 0x0009, 0x0701, 0x0007, 0x2105, 0x0021});
    KEP_ADAPTER_FUNCTION_TABLE &table = _KepGetAdapterStructure(adapter.Handle)->FunctionTable;
    table.IsFlashModuleSupported = [](KEP_ADAPTER_HANDLE, uint32_t Module) { return Module != 5; };
    table.IsFlashModuleSigned = [](KEP_ADAPTER_HANDLE, uint32_t Module) { return Module != 12; };
    const struct {
        uint32_t Module;
        KEP_STATUS Status;
        uint32_t Revision;
    } rows[] = {
        {7, KEP_SUCCESS, 0x00070701u},
        {9, KEP_SUCCESS, 0x00090903u},
        {21, KEP_SUCCESS, 0x00212105u},
        {8, KEP_STATUS_EEPROM_READ_FAILED, 0xEEEEEEEEu},  // supported and signed, but without revision words
        {5, KEP_STATUS_EEPROM_READ_FAILED, 0xEEEEEEEEu},  // not supported
        {12, KEP_STATUS_EEPROM_READ_FAILED, 0xEEEEEEEEu}, // not signed
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Module);
        uint32_t revision = 0xEEEEEEEEu;
        EXPECT_EQ(row.Status, _KepTeskGetMinimalRollbackRevision(adapter.Handle, row.Module, &revision));
        EXPECT_EQ(row.Revision, revision);
    }
}

} // namespace
