// The EEPROM module over an in-memory adapter (no family module answers
// EEPROM access on the simulated host yet): the word comparison of device
// and image, the facts the inventory reads and the text inventory lines
// they give, and the EEPROM write from an EEPROM text image, read back,
// verified, restored from a saved image, and refused when the image cannot
// be built.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "nvm_fake_adapter.h"
#include "vud_device_runflags.h"
#include "vud_eeprom.h"
#include "vud_gen_device.h"
#include "vud_image.h"
#include "vud_inventory_text.h"
#include "vud_update_steps.h"
#include "vud_xol_device.h"
#include "../vud/vud_test_support.h"

namespace {

constexpr uint32_t kDeviceWords = 0x40;
constexpr KEP_STATUS kChecksumBad = 0xC86A2052u;

// An EEPROM text image of the words: four hexadecimal digits each, eight a line.
std::string EepText(const std::vector<uint16_t> &Words)
{
    std::string text;
    for (size_t i = 0; i < Words.size(); i++) {
        char word[8];
        std::snprintf(word, sizeof(word), "%04X", Words[i]);
        text += word;
        text += (i % 8 == 7 || i + 1 == Words.size()) ? "\n" : " ";
    }
    return text;
}

std::vector<uint16_t> Pattern(uint32_t Count, uint16_t Seed)
{
    std::vector<uint16_t> words(Count);
    for (uint32_t i = 0; i < Count; i++) {
        words[i] = static_cast<uint16_t>(Seed + 3 * i);
    }
    return words;
}

// The words with the device's own identity (device ID word 0x0D, vendor ID
// word 0x0E, as the fixture's device holds them), so that an image made of
// them is one for this device.
std::vector<uint16_t> ForTheDevice(std::vector<uint16_t> Words)
{
    Words[0x0D] = 0x100D;
    Words[0x0E] = 0x100E;
    return Words;
}

// A word image over the caller's words (host order).
VUD_IMAGE_HANDLE WordImage(std::vector<uint16_t> &Words)
{
    VUD_IMAGE_HANDLE image = {};
    image.Kind = VUD_IMAGE_EEPROM;
    image.Data = reinterpret_cast<uint8_t *>(Words.data());
    image.DataSize = static_cast<uint32_t>(Words.size());
    return image;
}

class EepromModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        adapter_ = std::make_unique<NvmFakeAdapter>(KEP_MAC_TYPE_1G_66, kDeviceWords, 0);
        function_ = devices_.Add("0000:18:00.0", 0x1F10);
        function_->AdapterNode->AdapterHandle = adapter_->Handle();
        function_->Flags = VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED;
        device_ = devices_.Device(0);
        device_->Flags = VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED;
        adapter_->Record->FunctionTable.GetNvmVersionString = [](KEP_ADAPTER_HANDLE, char *Text) {
            std::strcpy(Text, "1.2");
            return KEP_STATUS(0);
        };
        ASSERT_EQ(_VudGenInitializeTdiFunctions(device_), 0u);
        ASSERT_EQ(_VudXolInitializeTdiFunctions(device_), 0u);
        for (uint32_t i = 0; i < kDeviceWords; i++) {
            adapter_->PutWord(i, static_cast<uint16_t>(0x1000 + i));
        }
    }
    void TearDown() override
    {
        VudClearFlag(VUD_RUN_ROLLBACK | VUD_RUN_SKIP_VERIFY | VUD_RUN_FULL_VERIFY);
        function_->AdapterNode->AdapterHandle = nullptr;
    }

    std::vector<uint16_t> DeviceWords() const { return adapter_->Eeprom; }

    HandMadeDevices devices_;
    std::unique_ptr<NvmFakeAdapter> adapter_;
    VUD_FUNCTION *function_ = nullptr;
    VUD_DEVICE *device_ = nullptr;
};

TEST_F(EepromModule, CompareCoversTheShorterOfDeviceAndPaddedImage)
{
    struct Row {
        const char *Name;
        uint32_t Words;          // image length
        int32_t ChangedWord;     // -1: none
        bool PadTail;            // words past the device are 0xFFFF but the last
        uint32_t Expected;
        const char *Line;        // a line of the log, or null
    } rows[] = {
        {"equal", kDeviceWords, -1, false, VUD_SUCCESS, nullptr},
        {"one word differs", kDeviceWords, 5, false, VUD_DIFFERENCE_FOUND,
         "Difference found at offset 0x5 [Device=0x1005, Buffer=0xEFFA] - update required.\n"},
        {"longer and padded", kDeviceWords + 2, -1, true, VUD_SUCCESS,
         "EEPROM image size is bigger than physical EEPROM size (Device=64, Buffer=66)"},
        {"longer and not padded", kDeviceWords + 3, -1, false, VUD_DIFFERENCE_FOUND,
         "Verification failed: Buffer isn't padded with 0xFF's above Device EEPROM size.\n"},
        {"shorter, compared over its own length", kDeviceWords - 8, -1, false, VUD_SUCCESS,
         "EEPROM image size is smaller than physical EEPROM size (Device=64, Buffer=56).\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint16_t> words(row.Words, 0x4444);
        for (uint32_t i = 0; i < row.Words && i < kDeviceWords; i++) {
            words[i] = static_cast<uint16_t>(0x1000 + i);
        }
        if (row.ChangedWord >= 0) {
            words[row.ChangedWord] = static_cast<uint16_t>(~words[row.ChangedWord]);
        }
        for (uint32_t i = kDeviceWords; row.PadTail && i + 1 < row.Words; i++) {
            words[i] = 0xFFFF;
        }
        VUD_IMAGE_HANDLE image = WordImage(words);
        vudtest::LogCapture log;
        EXPECT_EQ(_VudCompareEeprom(adapter_->Handle(), nullptr, 0, nullptr, &image), row.Expected);
        if (row.Line != nullptr) {
            EXPECT_TRUE(log.Contains(row.Line)) << log.Text();
        }
        if (row.Expected == VUD_DIFFERENCE_FOUND && row.ChangedWord >= 0) {
            EXPECT_TRUE(log.Contains("\tEEPROM update is required.\n")) << log.Text();
        }
    }
    EXPECT_EQ(_VudCompareEeprom(nullptr, nullptr, 0, nullptr, nullptr), VUD_INVALID_PARAMETER);
}

TEST_F(EepromModule, FullVerifyListsEveryDifferenceArea)
{
    std::vector<uint16_t> words = DeviceWords();
    words[3] ^= 1;
    words[4] ^= 1;
    words[0x20] ^= 1;
    VUD_IMAGE_HANDLE image = WordImage(words);
    VudSetFlag(VUD_RUN_FULL_VERIFY);
    vudtest::LogCapture log;
    EXPECT_EQ(_VudCompareEeprom(adapter_->Handle(), nullptr, 0, nullptr, &image), VUD_DIFFERENCE_FOUND);
    EXPECT_TRUE(log.Contains("Image difference area starts at offset 0x3 [size=0x2].\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Image difference area starts at offset 0x20 [size=0x1].\n")) << log.Text();
    EXPECT_TRUE(log.Contains("\tEEPROM update is required.\n")) << log.Text();
}

TEST_F(EepromModule, CompareReadFailuresAreDeviceErrors)
{
    std::vector<uint16_t> words = DeviceWords();
    VUD_IMAGE_HANDLE image = WordImage(words);
    adapter_->FailingWords.insert(7);
    EXPECT_EQ(_VudCompareEeprom(adapter_->Handle(), nullptr, 0, nullptr, &image), VUD_DEVICE_ERROR);
    adapter_->FailingWords.clear();
    adapter_->SizeFails = true;
    EXPECT_EQ(_VudCompareEeprom(adapter_->Handle(), nullptr, 0, nullptr, &image), VUD_DEVICE_ERROR);
}

TEST_F(EepromModule, InventoryLinesShowWhatTheDeviceHolds)
{
    struct Row {
        const char *Name;
        KEP_STATUS Checksum;
        KEP_STATUS Serial;
        const char *SerialLine;
        const char *ChecksumLine;
        uint32_t Action;
    } rows[] = {
        {"valid checksum", 0, 0, "\tSerialNumber           : 0123456789ABCDEF\n",
         "\t  checksum             : Valid\n", VUD_ACTION_NONE},
        {"bad checksum, no serial number", kChecksumBad, kChecksumBad, "\tSerialNumber           : N/A\n",
         "\t  checksum             : Invalid\n", VUD_ACTION_UPDATE_REQUIRED},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        adapter_->ChecksumAnswer = row.Checksum;
        adapter_->SerialAnswer = row.Serial;
        adapter_->SerialNumber = 0x0123456789ABCDEFull;
        device_->Eeprom.Action = {};
        EXPECT_EQ(_VudGetInfoFromEeprom(device_), 0u);
        EXPECT_EQ(device_->Eeprom.Action.Action, row.Action);
        // No VPD pointer in the EEPROM: no VPD.
        EXPECT_EQ(device_->Eeprom.VpdState, VUD_EEPROM_VPD_NONE);
        vudtest::LogCapture log;
        EXPECT_EQ(_VudLogInventoryDeviceText(device_), 0u);
        EXPECT_TRUE(log.Contains(row.SerialLine)) << log.Text();
        EXPECT_TRUE(log.Contains(row.ChecksumLine)) << log.Text();
        EXPECT_TRUE(log.Contains("\tVPD status             : Not set\n")) << log.Text();
    }
    // A VPD that does not parse is reported and marks the EEPROM for update.
    adapter_->ChecksumAnswer = 0;
    adapter_->PutWord(0x2F, 0x30);
    for (uint32_t i = 0x30; i < kDeviceWords; i++) {
        adapter_->PutWord(i, 0x0101);
    }
    device_->Eeprom.Action = {};
    vudtest::LogCapture log;
    EXPECT_EQ(_VudGetInfoFromEeprom(device_), 0u);
    EXPECT_EQ(device_->Eeprom.VpdState, VUD_EEPROM_VPD_NOT_VALID);
    EXPECT_EQ(device_->Eeprom.Action.Action, VUD_ACTION_UPDATE_REQUIRED);
    EXPECT_TRUE(log.Contains("VPD is not valid.\n")) << log.Text();
    EXPECT_EQ(_VudLogInventoryDeviceText(device_), 0u);
    EXPECT_TRUE(log.Contains("\tVPD status             : Corrupted\n")) << log.Text();
}

// The image as read keeps every word in rollback mode, so that what is
// written can be compared word for word.
TEST_F(EepromModule, ImageIsWrittenReadBackAndVerified)
{
    const std::vector<uint16_t> before = DeviceWords();
    const std::vector<uint16_t> wanted = ForTheDevice(Pattern(kDeviceWords, 0x2000));
    vudtest::TempFile file(EepText(wanted), "new.eep");
    std::snprintf(device_->Eeprom.ImagePath, sizeof(device_->Eeprom.ImagePath), "%s", file.Path().c_str());
    VudSetFlag(VUD_RUN_ROLLBACK | VUD_RUN_SKIP_VERIFY);
    {
        vudtest::LogCapture log;
        EXPECT_EQ(_VudUpdateEeprom(device_), 0u);
        EXPECT_TRUE(log.Contains("\tEEPROM verification skipped.\n")) << log.Text();
    }
    EXPECT_EQ(adapter_->ImageWrites, 1u);
    EXPECT_EQ(adapter_->ImageWriteFlags, 1u);  // the whole image
    EXPECT_EQ(DeviceWords(), wanted);
    EXPECT_EQ(device_->Eeprom.Action.Action, VUD_ACTION_DONE);
    EXPECT_EQ(device_->Eeprom.Action.Result, 0u);

    // Verification in full: the image equals the device, then one word
    // changed on the device is a difference.
    VUD_IMAGE_HANDLE image = {};
    ASSERT_EQ(_VudCreateEepromImage(device_, devices_.List(), &image), 0u);
    EXPECT_EQ(image.Kind, VUD_IMAGE_EEPROM);
    EXPECT_EQ(image.DataSize, kDeviceWords);
    EXPECT_EQ(_VudCompareEeprom(adapter_->Handle(), nullptr, 0, nullptr, &image), VUD_SUCCESS);
    adapter_->PutWord(0x11, 0xDEAD);
    EXPECT_EQ(_VudCompareEeprom(adapter_->Handle(), nullptr, 0, nullptr, &image), VUD_DIFFERENCE_FOUND);
    _VudFreeImageHandle(&image);

    // Rollback: the saved words are written back.
    vudtest::TempFile saved(EepText(before), "saved.eep");
    std::snprintf(device_->Eeprom.ImagePath, sizeof(device_->Eeprom.ImagePath), "%s", saved.Path().c_str());
    EXPECT_EQ(_VudUpdateEeprom(device_), 0u);
    EXPECT_EQ(DeviceWords(), before);
}

TEST_F(EepromModule, NoWriteFromAnImageThatCannotBeBuilt)
{
    const std::vector<uint16_t> before = DeviceWords();
    struct Row {
        const char *Name;
        std::string Content;  // empty: no file
    } rows[] = {
        {"missing file", ""},
        {"not an EEPROM text image", std::string(64, 'x') + "\n"},
        // Longer than the device without the padding its verification
        // requires: refused before the write.
        {"longer and not padded", EepText(ForTheDevice(Pattern(kDeviceWords + 3, 0x2000)))},
        // Shorter than the device, and made for another device.
        {"shorter than the device", EepText(ForTheDevice(Pattern(kDeviceWords - 1, 0x2000)))},
        {"another device ID", EepText(Pattern(kDeviceWords, 0x2000))},
    };
    VudSetFlag(VUD_RUN_ROLLBACK);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        vudtest::TempFile file(row.Content, "bad.eep");
        if (row.Content.empty()) {
            std::remove(file.Path().c_str());
        }
        std::snprintf(device_->Eeprom.ImagePath, sizeof(device_->Eeprom.ImagePath), "%s", file.Path().c_str());
        EXPECT_NE(_VudUpdateEeprom(device_), 0u);
        EXPECT_EQ(adapter_->ImageWrites, 0u);
        EXPECT_EQ(DeviceWords(), before);
        EXPECT_EQ(device_->Eeprom.Action.Action, VUD_ACTION_DONE);
        EXPECT_NE(device_->Eeprom.Action.Result, 0u);
        EXPECT_EQ(device_->UpdateError, device_->Eeprom.Action.Result);
    }
    EXPECT_EQ(_VudUpdateEeprom(nullptr), VUD_INVALID_PARAMETER);
}

// A longer image padded with 0xFFFF above the device's size (but its last
// word) is written over the device's size and verifies.
TEST_F(EepromModule, LongerPaddedImageIsWrittenOverTheDeviceSize)
{
    std::vector<uint16_t> words = ForTheDevice(Pattern(kDeviceWords + 3, 0x2000));
    words[kDeviceWords] = 0xFFFF;
    words[kDeviceWords + 1] = 0xFFFF;
    vudtest::TempFile file(EepText(words), "long.eep");
    std::snprintf(device_->Eeprom.ImagePath, sizeof(device_->Eeprom.ImagePath), "%s", file.Path().c_str());
    VudSetFlag(VUD_RUN_ROLLBACK);
    EXPECT_EQ(_VudUpdateEeprom(device_), 0u);
    EXPECT_EQ(adapter_->ImageWrites, 1u);
    words.resize(kDeviceWords);
    EXPECT_EQ(DeviceWords(), words);
}

TEST_F(EepromModule, ImageConfiguredByTheKindOfEeprom)
{
    EXPECT_FALSE(_VudIsEepromImageConfigured(nullptr));
    EXPECT_FALSE(_VudIsEepromImageConfigured(device_));
    std::snprintf(device_->Nvm.ImagePath, sizeof(device_->Nvm.ImagePath), "%s", "nvm.bin");
    EXPECT_FALSE(_VudIsEepromImageConfigured(device_));  // a physical EEPROM takes an EEPROM image
    std::snprintf(device_->Eeprom.ImagePath, sizeof(device_->Eeprom.ImagePath), "%s", "new.eep");
    EXPECT_TRUE(_VudIsEepromImageConfigured(device_));
    adapter_->Record->EepromInfo.Kind = KEP_EEPROM_KIND_SHADOW_RAM;
    device_->Eeprom.ImagePath[0] = '\0';
    EXPECT_TRUE(_VudIsEepromImageConfigured(device_));
}

}  // namespace
