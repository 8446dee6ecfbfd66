// The module map of the integrated-NVM generations: which modules each has,
// their sizes and offsets on the device (from the Shadow RAM words) and in
// an image buffer, with the corrupted and empty pointers and the messages
// that name them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "olvi_flash.h"
#include "olvi_flash_module_fake.h"

namespace {

constexpr uint64_t kQ70 = KEP_MAC_TYPE_1G_70;
constexpr uint64_t kQ71 = KEP_MAC_TYPE_1G_72;
constexpr uint32_t kNoWord = UINT32_MAX;
constexpr KEP_STATUS kCorrupted = KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
constexpr KEP_STATUS kEmpty = KEP_STATUS_FLASH_REGION_EMPTY;
constexpr KEP_STATUS kBadImage = KEP_STATUS_FLASH_IMAGE_BAD;

// A device with its Shadow RAM words (one of them failing to read) and a
// flash size; the expected status, value and message of a query.
struct DeviceRow {
    const char *Name;
    uint64_t MacId;
    uint32_t FlashSize;
    uint32_t Module;
    std::map<uint32_t, uint16_t> Words;
    uint32_t FailingWord;
    KEP_STATUS Status;
    uint32_t Value;
    const char *Message;
};

void Prepare(OlviFlashModuleFake &Fake, const DeviceRow &Row)
{
    for (const auto &[word, value] : Row.Words) {
        Fake.Word(word) = value;
    }
    if (Row.FailingWord != kNoWord) {
        Fake.Adapter().FailRead(Row.FailingWord, KEP_STATUS_EEPROM_READ_FAILED);
    }
}

void CheckMessage(DebugCapture &Capture, const char *Message)
{
    if (Message != nullptr) {
        EXPECT_NE(std::string::npos, Capture.Text().find(Message)) << Capture.Text();
    }
}

using DeviceQuery = KEP_STATUS (*)(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *);

void RunDeviceRows(const std::vector<DeviceRow> &Rows, DeviceQuery Q70, DeviceQuery Q71)
{
    for (const DeviceRow &row : Rows) {
        SCOPED_TRACE(row.Name);
        OlviFlashModuleFake fake(row.MacId, row.FlashSize);
        Prepare(fake, row);
        DebugCapture capture(KEP_DEBUG_FAILURE);
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(row.Status, (row.MacId == kQ70 ? Q70 : Q71)(fake.Handle(), row.Module, &value));
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(row.Value, value);
        }
        CheckMessage(capture, row.Message);
    }
}

TEST(OlviFlashModuleMap, SupportedAndSignedModulesByGeneration)
{
    struct Row {
        uint64_t MacId;
        uint32_t FlashSize;
        uint32_t Module;
        bool Supported;
        bool Signed;
    };
    const Row rows[] = {
        {kQ70, 0x200000, 0, true, false},  {kQ70, 0x200000, 7, true, false},   {kQ70, 0x100000, 7, false, false},
        {kQ70, 0x200000, 21, true, true},  {kQ70, 0x200000, 30, true, false},  {kQ70, 0x200000, 37, false, false},
        {kQ70, 0x200000, 1, false, false}, {kQ71, 0x200000, 0, true, false},   {kQ71, 0x200000, 7, false, false},
        {kQ71, 0x200000, 21, true, false}, {kQ71, 0x200000, 30, true, false},  {kQ71, 0x200000, 37, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId << " flash 0x" << std::hex << row.FlashSize
                                          << std::dec << " module " << row.Module);
        OlviFlashModuleFake fake(row.MacId, row.FlashSize);
        DebugCapture capture(KEP_DEBUG_FAILURE);
        if (row.MacId == kQ70) {
            EXPECT_EQ(row.Supported, _KepQ70IsFlashModuleSupported(fake.Handle(), row.Module));
            EXPECT_EQ(row.Signed, _KepQ70IsFlashModuleSigned(fake.Handle(), row.Module));
            const std::string message = "Flash module not supported: " + std::to_string(row.Module) + "\n";
            EXPECT_EQ(!row.Supported, capture.Text().find(message) != std::string::npos) << capture.Text();
        } else {
            EXPECT_EQ(row.Supported, _KepQ71IsFlashModuleSupported(fake.Handle(), row.Module));
            EXPECT_EQ(std::string::npos, capture.Text().find("not supported")) << "MAC id 72 logs nothing";
        }
    }
}

TEST(OlviFlashModuleMap, PointerWordsOfTheModules)
{
    OlviFlashModuleFake fake(kQ71);
    uint32_t word = 0;
    EXPECT_EQ(KEP_SUCCESS, _KepOlviGetFlashModulePointerOffset(fake.Handle(), 21, &word));
    EXPECT_EQ(0x10u, word);
    EXPECT_EQ(KEP_SUCCESS, _KepOlviGetFlashModulePointerOffset(fake.Handle(), 30, &word));
    EXPECT_EQ(0x40u, word);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviGetFlashModulePointerOffset(fake.Handle(), 37, &word));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviGetFlashModulePointerOffset(fake.Handle(), 21, nullptr));

    struct Row {
        uint32_t Module;
        uint16_t Word4A;
        KEP_STATUS Status;
        uint16_t Pointer;
    };
    const Row rows[] = {
        {30, 0x8100, KEP_SUCCESS, 0x40}, {21, 0x8100, KEP_SUCCESS, 0x10},  {37, 0x8100, KEP_SUCCESS, 0x4A},
        {37, 0x0000, KEP_SUCCESS, 0x7F0}, {37, 0xFFFF, KEP_SUCCESS, 0x7F0}, {0, 0x8100, KEP_INVALID_PARAMETER, 0},
        {7, 0x8100, KEP_INVALID_PARAMETER, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "module " << row.Module << " word 0x4A " << row.Word4A);
        fake.Word(0x4A) = row.Word4A;
        uint16_t pointer = 0;
        EXPECT_EQ(row.Status, _KepQ71GetFlashModulePointer(fake.Handle(), row.Module, &pointer));
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(row.Pointer, pointer);
        }
    }
    fake.Adapter().FailRead(0x4A, KEP_STATUS_EEPROM_READ_FAILED);
    DebugCapture capture(KEP_DEBUG_FAILURE);
    uint16_t pointer = 0;
    EXPECT_EQ(kCorrupted, _KepQ71GetFlashModulePointer(fake.Handle(), 37, &pointer));
    EXPECT_NE(std::string::npos, capture.Text().find("Could not read correct OROM pointer!\n"));
}

TEST(OlviFlashModuleMap, ModuleSizesOnTheDevice)
{
    const std::map<uint32_t, uint16_t> q71Words = {{0x10, 0x8100}, {0x40, 0x8180}, {0x41, 0x7B}, {0x4A, 0x8020}};
    const std::vector<DeviceRow> rows = {
        {"Q70 Shadow RAM", kQ70, 0x200000, 0, {}, kNoWord, KEP_SUCCESS, 0x1000, nullptr},
        {"Q70 option ROM up to the firmware", kQ70, 0x200000, 7, {{0x10, 0x8010}, {0x40, 0x8080}}, kNoWord,
         KEP_SUCCESS, 0xE000, nullptr},
        {"Q70 option ROM up to the free area", kQ70, 0x200000, 7, {{0x10, 0x8080}, {0x40, 0x8008}}, kNoWord,
         KEP_SUCCESS, 0x6000, nullptr},
        {"Q70 option ROM, erased firmware pointer", kQ70, 0x200000, 7, {{0x10, 0xFFFF}, {0x40, 0x8080}}, kNoWord,
         kCorrupted, 0, "Could not read correct FW pointer!\n"},
        {"Q70 option ROM, empty free-area pointer", kQ70, 0x200000, 7, {{0x10, 0x8010}, {0x40, 0x0000}}, kNoWord,
         kCorrupted, 0, "Could not read correct Free Area pointer!\n"},
        {"Q70 option ROM, unreadable firmware pointer", kQ70, 0x200000, 7, {{0x10, 0x8010}, {0x40, 0x8080}}, 0x10,
         kCorrupted, 0, "Could not read correct FW pointer!\n"},
        {"Q70 option ROM, pointer into the Shadow RAM banks", kQ70, 0x200000, 7, {{0x10, 0x8001}, {0x40, 0x8080}},
         kNoWord, kCorrupted, 0, "Could not read correct FW pointer!\n"},
        {"Q70 firmware", kQ70, 0x200000, 21, {{0x41, 0x40}}, kNoWord, KEP_SUCCESS, 0x40000, nullptr},
        {"Q70 free area", kQ70, 0x200000, 30, {{0x41, 0x7B}}, kNoWord, KEP_SUCCESS, 0x7B000, nullptr},
        {"Q70 free area, erased size", kQ70, 0x200000, 30, {{0x41, 0xFFFF}}, kNoWord, kCorrupted, 0,
         "Shadow RAM FPA size corrupted!\n"},
        {"Q70 firmware, size unreadable", kQ70, 0x200000, 21, {{0x41, 0x40}}, 0x41, KEP_STATUS_EEPROM_READ_FAILED, 0,
         nullptr},
        {"Q70 secured module", kQ70, 0x200000, 37, {}, kNoWord, KEP_INVALID_PARAMETER, 0, nullptr},
        {"Q71 Shadow RAM", kQ71, 0x200000, 0, {}, kNoWord, KEP_SUCCESS, 0x1000, nullptr},
        {"Q71 option ROM present", kQ71, 0x200000, 7, {{0x4A, 0x8020}}, kNoWord, KEP_SUCCESS, 0x80000, nullptr},
        {"Q71 option ROM absent", kQ71, 0x200000, 7, {{0x4A, 0xFFFF}}, kNoWord, KEP_SUCCESS, 0, nullptr},
        {"Q71 option ROM, word 0x4A unreadable", kQ71, 0x200000, 7, {}, 0x4A, kCorrupted, 0,
         "Could not read correct OROM pointer!\n"},
        {"Q71 firmware with option ROM", kQ71, 0x200000, 21, q71Words, kNoWord, KEP_SUCCESS, 0xFB000, nullptr},
        {"Q71 firmware without option ROM", kQ71, 0x200000, 21, {{0x10, 0x8100}, {0x40, 0x8180}, {0x4A, 0}},
         kNoWord, KEP_SUCCESS, 0x7B000, nullptr},
        {"Q71 firmware, erased firmware pointer", kQ71, 0x200000, 21, {{0x10, 0xFFFF}, {0x40, 0x8180}}, kNoWord,
         kCorrupted, 0, "Could not read correct FW pointer!\n"},
        {"Q71 firmware, empty free-area pointer", kQ71, 0x200000, 21, {{0x10, 0x8100}, {0x40, 0}}, kNoWord,
         kCorrupted, 0, "Could not read correct Free Area pointer!\n"},
        {"Q71 secured module", kQ71, 0x200000, 37, q71Words, kNoWord, KEP_SUCCESS, 0xFB000, nullptr},
        {"Q71 free area, empty size", kQ71, 0x200000, 30, {{0x41, 0}, {0x4A, 0x8020}}, kNoWord, kCorrupted, 0,
         "Shadow RAM FPA size corrupted!\n"},
        {"Q71 unknown module", kQ71, 0x200000, 5, {}, kNoWord, KEP_INVALID_PARAMETER, 0, nullptr},
    };
    RunDeviceRows(rows, _KepQ70GetFlashModuleSize, _KepQ71GetFlashModuleSize);
}

TEST(OlviFlashModuleMap, ModuleOffsetsOnTheDevice)
{
    const std::vector<DeviceRow> rows = {
        {"Q70 Shadow RAM bank 0", kQ70, 0x200000, 0, {}, kNoWord, KEP_SUCCESS, 0, nullptr},
        {"Q70 option ROM at 2 MB", kQ70, 0x200000, 7, {}, kNoWord, KEP_SUCCESS, 0x2000, nullptr},
        {"Q70 option ROM at 1 MB", kQ70, 0x100000, 7, {}, kNoWord, KEP_INVALID_PARAMETER, 0,
         "Flash module not supported: 7\n"},
        {"Q70 firmware in sectors", kQ70, 0x200000, 21, {{0x10, 0x8100}}, kNoWord, KEP_SUCCESS, 0x100000, nullptr},
        {"Q70 free area in bytes", kQ70, 0x200000, 30, {{0x40, 0x3000}}, kNoWord, KEP_SUCCESS, 0x3000, nullptr},
        {"Q70 free area, erased pointer", kQ70, 0x200000, 30, {{0x40, 0xFFFF}}, kNoWord, kCorrupted, 0,
         "Shadow RAM FPA pointer corrupted!\n"},
        {"Q70 firmware, pointer unreadable", kQ70, 0x200000, 21, {{0x10, 0x8100}}, 0x10,
         KEP_STATUS_EEPROM_READ_FAILED, 0, nullptr},
        {"Q70 secured module", kQ70, 0x200000, 37, {}, kNoWord, KEP_INVALID_PARAMETER, 0, nullptr},
        {"Q71 firmware without option ROM", kQ71, 0x200000, 21, {{0x10, 0x8100}, {0x4A, 0xFFFF}}, kNoWord,
         KEP_SUCCESS, 0xE0000, nullptr},
        {"Q71 firmware with option ROM", kQ71, 0x200000, 21, {{0x10, 0x8100}, {0x4A, 0x8020}}, kNoWord, KEP_SUCCESS,
         0x60000, nullptr},
        {"Q71 firmware at 1 MB", kQ71, 0x100000, 21, {{0x10, 0x8100}}, kNoWord, kEmpty, 0, nullptr},
        {"Q71 firmware, erased pointer", kQ71, 0x200000, 21, {{0x10, 0xFFFF}}, kNoWord, kCorrupted, 0,
         "Shadow RAM FPA pointer corrupted!\n"},
        {"Q71 firmware, word 0x4A unreadable", kQ71, 0x200000, 21, {{0x10, 0x8100}}, 0x4A, kCorrupted, 0,
         "Could not read correct OROM pointer!\n"},
        {"Q71 firmware pointer below its backoff", kQ71, 0x200000, 21, {{0x10, 0x8010}, {0x4A, 0}}, kNoWord,
         kCorrupted, 0, "Shadow RAM FPA pointer corrupted!\n"},
        {"Q71 free area unchanged", kQ71, 0x200000, 30, {{0x40, 0x8180}, {0x4A, 0x8020}}, kNoWord, KEP_SUCCESS,
         0x180000, nullptr},
        {"Q71 secured module from word 0x4A", kQ71, 0x200000, 37, {{0x4A, 0x8060}}, kNoWord, KEP_SUCCESS, 0x60000,
         nullptr},
        {"Q71 secured module from word 0x7F0", kQ71, 0x200000, 37, {{0x4A, 0}, {0x7F0, 0x8050}}, kNoWord,
         KEP_SUCCESS, 0x50000, nullptr},
        {"Q71 option ROM", kQ71, 0x200000, 7, {}, kNoWord, KEP_INVALID_PARAMETER, 0, nullptr},
    };
    RunDeviceRows(rows, _KepQ70GetFlashModuleOffset, _KepQ71GetFlashModuleOffset);

    // EECD bit 25 marks bank 1 as the valid Shadow RAM bank.
    for (uint64_t mac : {kQ70, kQ71}) {
        SCOPED_TRACE(mac);
        OlviFlashModuleFake fake(mac);
        fake.Registers[0x10] = 0x2000000;
        uint32_t offset = 0;
        EXPECT_EQ(KEP_SUCCESS, (mac == kQ70 ? _KepQ70GetFlashModuleOffset : _KepQ71GetFlashModuleOffset)(
                                   fake.Handle(), 0, &offset));
        EXPECT_EQ(0x1000u, offset);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepQ70GetFlashModuleOffset(fake.Handle(), 0, nullptr));
    }
}

// An image with words and bank control bytes; the expected answer.
struct ImageRow {
    const char *Name;
    uint64_t MacId;
    uint32_t FlashSize;
    uint32_t Module;
    uint32_t Length;
    std::map<uint32_t, uint16_t> Words;
    KEP_STATUS Status;
    uint32_t Value;
    const char *Message;
};

std::vector<uint8_t> ImageOf(const ImageRow &Row)
{
    std::vector<uint8_t> image = OlviModuleImage(Row.Length < 0x2000 ? 0x2000 : Row.Length, Row.Words);
    image.resize(Row.Length);
    return image;
}

TEST(OlviFlashModuleMap, ModuleSizesInAnImage)
{
    const std::vector<ImageRow> rows = {
        {"Q70 Shadow RAM", kQ70, 0x200000, 0, 0x2000, {}, KEP_SUCCESS, 0x1000, nullptr},
        {"Q70 option ROM", kQ70, 0x200000, 7, 0x2000, {{0x10, 0x8010}, {0x40, 0x8080}}, KEP_SUCCESS, 0xE000, nullptr},
        {"Q70 option ROM absent (firmware behind the banks)", kQ70, 0x200000, 7, 0x2000,
         {{0x10, 0x8002}, {0x40, 0x8080}}, KEP_SUCCESS, 0, nullptr},
        {"Q70 option ROM, image too short for the pointer", kQ70, 0x200000, 7, 0x21, {{0x10, 0x8010}}, kBadImage, 0,
         nullptr},
        {"Q70 option ROM, empty firmware pointer", kQ70, 0x200000, 7, 0x2000, {{0x10, 0}, {0x40, 0x8080}},
         kCorrupted, 0, "Could not read correct FW pointer!\n"},
        {"Q70 option ROM, erased free-area pointer", kQ70, 0x200000, 7, 0x2000, {{0x10, 0x8010}}, kCorrupted, 0,
         "Could not read correct Free Area pointer!\n"},
        {"Q70 firmware", kQ70, 0x200000, 21, 0x2000, {{0x41, 0x10}}, KEP_SUCCESS, 0x10000, nullptr},
        {"Q70 free area, erased size", kQ70, 0x200000, 30, 0x2000, {}, kCorrupted, 0,
         "Shadow RAM FPA size offset corrupted!\n"},
        {"Q70 firmware, image too short for the size", kQ70, 0x200000, 21, 0x82, {{0x41, 0x10}}, kBadImage, 0,
         nullptr},
        {"Q71 option ROM present", kQ71, 0x200000, 7, 0x2000, {{0x4A, 0x8020}}, KEP_SUCCESS, 0x80000, nullptr},
        {"Q71 option ROM absent", kQ71, 0x200000, 7, 0x2000, {{0x4A, 0}}, KEP_SUCCESS, 0, nullptr},
        {"Q71 firmware with option ROM", kQ71, 0x200000, 21, 0x2000, {{0x10, 0x8100}, {0x40, 0x8180}, {0x4A, 0x8020}},
         KEP_SUCCESS, 0xFB000, nullptr},
        {"Q71 firmware, image too short for the pointer", kQ71, 0x200000, 21, 0x20, {}, kBadImage, 0, nullptr},
        {"Q71 firmware, erased pointer", kQ71, 0x200000, 21, 0x2000, {{0x40, 0x8180}}, kCorrupted, 0,
         "Could not read correct FW pointer!\n"},
        {"Q71 secured module without option ROM", kQ71, 0x200000, 37, 0x2000, {{0x40, 0x8180}, {0x4A, 0xFFFF}},
         KEP_SUCCESS, 0x7B000, nullptr},
        {"Q71 secured module, free-area pointer unknown", kQ71, 0x200000, 37, 0x2000, {{0x4A, 0x8020}}, kCorrupted, 0,
         "Could not read correct FW pointer!\n"},
        {"Q71 free area", kQ71, 0x200000, 30, 0x2000, {{0x40, 0x8180}, {0x41, 0x7B}, {0x4A, 0x8020}}, KEP_SUCCESS,
         0xFB000, nullptr},
        {"Q71 free area, empty size", kQ71, 0x200000, 30, 0x2000, {{0x40, 0x8180}, {0x41, 0}}, kCorrupted, 0,
         "Shadow RAM FPA size offset corrupted!\n"},
        {"Q71 unknown module", kQ71, 0x200000, 2, 0x2000, {}, KEP_INVALID_PARAMETER, 0, nullptr},
    };
    for (const ImageRow &row : rows) {
        SCOPED_TRACE(row.Name);
        OlviFlashModuleFake fake(row.MacId, row.FlashSize);
        std::vector<uint8_t> image = ImageOf(row);
        DebugCapture capture(KEP_DEBUG_FAILURE);
        uint32_t size = 0xDEADBEEF;
        const auto query = row.MacId == kQ70 ? _KepQ70GetFlashModuleSizeFromBuffer : _KepQ71GetFlashModuleSizeFromBuffer;
        EXPECT_EQ(row.Status, query(fake.Handle(), row.Module, image.data(), row.Length, &size));
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(row.Value, size);
        }
        CheckMessage(capture, row.Message);
        EXPECT_EQ(KEP_INVALID_PARAMETER, query(fake.Handle(), row.Module, nullptr, row.Length, &size));
    }
}

TEST(OlviFlashModuleMap, ModuleOffsetsInAnImage)
{
    const std::vector<ImageRow> rows = {
        {"Q70 firmware in sectors", kQ70, 0x200000, 21, 0x2000, {{0x10, 0x8010}}, KEP_SUCCESS, 0x10000, nullptr},
        {"Q70 free area in bytes", kQ70, 0x200000, 30, 0x2000, {{0x40, 0x3000}}, KEP_SUCCESS, 0x3000, nullptr},
        {"Q70 firmware, empty pointer", kQ70, 0x200000, 21, 0x2000, {{0x10, 0}}, kEmpty, 0,
         "Pointer for module 21 is empty\n"},
        {"Q70 free area, erased pointer", kQ70, 0x200000, 30, 0x2000, {}, kEmpty, 0,
         "Pointer for module 30 is empty\n"},
        {"Q70 firmware, image too short", kQ70, 0x200000, 21, 0x21, {{0x10, 0x8010}}, kBadImage, 0, nullptr},
        {"Q70 option ROM at 2 MB", kQ70, 0x200000, 7, 0x2000, {}, KEP_SUCCESS, 0x2000, nullptr},
        {"Q70 option ROM at 1 MB", kQ70, 0x100000, 7, 0x2000, {}, KEP_INVALID_PARAMETER, 0, nullptr},
        {"Q71 firmware without option ROM", kQ71, 0x200000, 21, 0x2000, {{0x10, 0x8100}, {0x4A, 0}}, KEP_SUCCESS,
         0xE0000, nullptr},
        {"Q71 firmware with option ROM", kQ71, 0x200000, 21, 0x2000, {{0x10, 0x8100}, {0x4A, 0x8020}}, KEP_SUCCESS,
         0x60000, nullptr},
        {"Q71 firmware at 1 MB", kQ71, 0x100000, 21, 0x2000, {{0x10, 0x8100}}, kEmpty, 0, nullptr},
        {"Q71 firmware, empty pointer", kQ71, 0x200000, 21, 0x2000, {{0x10, 0xFFFF}}, kEmpty, 0,
         "Pointer for module 21 is empty\n"},
        {"Q71 free area unchanged", kQ71, 0x200000, 30, 0x2000, {{0x40, 0x8180}, {0x4A, 0x8020}}, KEP_SUCCESS,
         0x180000, nullptr},
    };
    for (const ImageRow &row : rows) {
        SCOPED_TRACE(row.Name);
        OlviFlashModuleFake fake(row.MacId, row.FlashSize);
        std::vector<uint8_t> image = ImageOf(row);
        DebugCapture capture(KEP_DEBUG_FAILURE);
        uint32_t offset = 0xDEADBEEF;
        const auto query = row.MacId == kQ70 ? _KepQ70GetModuleOffsetFromBuffer : _KepQ71GetModuleOffsetFromBuffer;
        EXPECT_EQ(row.Status, query(fake.Handle(), row.Module, image.data(), row.Length, &offset));
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(row.Value, offset);
        }
        CheckMessage(capture, row.Message);
    }
}

// The valid Shadow RAM bank of an image: the first whose control byte lies
// in 0x40-0x7F.
TEST(OlviFlashModuleMap, ValidShadowRamBankOfAnImage)
{
    struct Row {
        uint8_t Bank0;
        uint8_t Bank1;
        KEP_STATUS Status;
        uint32_t Offset;
    };
    const Row rows[] = {
        {0x40, 0x40, KEP_SUCCESS, 0},      {0x7F, 0xFF, KEP_SUCCESS, 0},      {0x80, 0x40, KEP_SUCCESS, 0x1000},
        {0x3F, 0x7F, KEP_SUCCESS, 0x1000}, {0x3F, 0x80, kBadImage, 0},        {0xFF, 0x00, kBadImage, 0},
    };
    for (uint64_t mac : {kQ70, kQ71}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(::testing::Message() << "MAC id " << mac << std::hex << " bank bytes 0x" << +row.Bank0
                                              << " 0x" << +row.Bank1);
            OlviFlashModuleFake fake(mac);
            std::vector<uint8_t> image(0x2000, 0xFF);
            image[0x25] = row.Bank0;
            image[0x1025] = row.Bank1;
            DebugCapture capture(KEP_DEBUG_FAILURE);
            uint32_t offset = 0xDEADBEEF;
            const auto query = mac == kQ70 ? _KepQ70GetModuleOffsetFromBuffer : _KepQ71GetModuleOffsetFromBuffer;
            EXPECT_EQ(row.Status, query(fake.Handle(), 0, image.data(), 0x2000, &offset));
            if (row.Status == KEP_SUCCESS) {
                EXPECT_EQ(row.Offset, offset);
            } else {
                EXPECT_NE(std::string::npos, capture.Text().find("No valid Shadow RAM bank found in image!\n"));
            }
        }
    }
}

} // namespace
