// Image identifiers: the text form, validity, the device-to-image
// comparison, and the check of a configuration entry's GFIDs against the
// NVM image (also as the last step of the NVM entry check).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicemodel_fixture.h"
#include "kepbytes.h"
#include "vud_config_validate.h"
#include "vud_gfid.h"
#include "vud_image_access.h"
#include "vud_test_support.h"

namespace {

using Words = std::array<uint16_t, VUD_GFID_WORDS>;

Words MakeWords(std::initializer_list<uint16_t> Leading)
{
    Words words{};
    size_t i = 0;
    for (uint16_t value : Leading) {
        words[i++] = value;
    }
    return words;
}

VUD_GFID MakeGfid(const Words &Current, const Words &Original, uint16_t Size = VUD_GFID_SECTION_MAX_SIZE)
{
    VUD_GFID gfid{};
    gfid.Size = Size;
    std::copy(Current.begin(), Current.end(), gfid.Current);
    std::copy(Original.begin(), Original.end(), gfid.Original);
    return gfid;
}

std::string Text(const Words &W)
{
    char buffer[VUD_GFID_TEXT_SIZE];
    return _VudFormatGfid(W.data(), buffer);
}

TEST(GfidText, PrintsUpToTheLastNonZeroWord)
{
    Words full;
    for (size_t i = 0; i < full.size(); i++) {
        full[i] = static_cast<uint16_t>(0xA000 + i);
    }
    struct Case {
        Words Value;
        std::string Expected;
    } cases[] = {
        {MakeWords({}), ""},
        {MakeWords({0x1234, 0x00AB}), "123400AB"},
        {MakeWords({0x0000, 0xBEEF, 0x0000, 0x0001}), "0000BEEF00000001"},
        {MakeWords({0xabcd}), "ABCD"},
        {full, "A000A001A002A003A004A005A006A007A008A009A00AA00BA00CA00DA00EA00FA010A011"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Text(c.Value), c.Expected);
    }
    char buffer[VUD_GFID_TEXT_SIZE] = "x";
    EXPECT_STREQ(_VudFormatGfid(nullptr, buffer), "");
}

TEST(GfidValidity, SizeAndCurrent)
{
    Words some = MakeWords({1});
    struct Case {
        uint16_t Size;
        Words Current;
        bool Valid;
    } cases[] = {
        {0, some, false},  {1, some, true},  {18, some, true},
        {36, some, true},  {37, some, false}, {36, MakeWords({}), false},
    };
    for (const Case &c : cases) {
        VUD_GFID gfid = MakeGfid(c.Current, c.Current, c.Size);
        EXPECT_EQ(_VudIsGfidValid(&gfid), c.Valid) << c.Size;
    }
    EXPECT_FALSE(_VudIsGfidValid(nullptr));
}

TEST(GfidRecords, ComparisonOrder)
{
    const Words a = MakeWords({0xA});
    const Words b = MakeWords({0xB});
    const Words c = MakeWords({0xC});
    struct Case {
        const char *Name;
        VUD_GFID Device;
        VUD_GFID Image;
        bool Accept;
        bool Exact;
        uint32_t Expected;
    } cases[] = {
        {"originals differ", MakeGfid(a, a), MakeGfid(a, b), true, false, 0},
        {"same currents", MakeGfid(b, a), MakeGfid(b, a), false, true, 1},
        {"exact and other current", MakeGfid(a, a), MakeGfid(b, a), true, true, 0},
        {"device holds its original", MakeGfid(a, a), MakeGfid(b, a), false, false, 1},
        {"changed device, image not its own original", MakeGfid(b, a), MakeGfid(c, a), true, false, 0},
        {"changed device, original image, accepted", MakeGfid(b, a), MakeGfid(a, a), true, false, 1},
        {"changed device, original image, refused", MakeGfid(b, a), MakeGfid(a, a), false, false, 0},
    };
    for (const Case &t : cases) {
        EXPECT_EQ(_VudCompareGfidRecords(&t.Device, &t.Image, t.Accept, t.Exact), t.Expected) << t.Name;
    }
    EXPECT_EQ(_VudCompareGfidRecords(nullptr, &cases[0].Image, true, false), 0u);
}

TEST(GfidRecords, MismatchesAreDebugLogged)
{
    vudtest::LogCapture log(VUD_DEBUG_PRINT);
    VUD_GFID device = MakeGfid(MakeWords({0x1111}), MakeWords({0x2222}));
    VUD_GFID image = MakeGfid(MakeWords({0x3333}), MakeWords({0x4444}));
    EXPECT_EQ(_VudCompareGfidRecords(&device, &image, true, false), 0u);
    EXPECT_TRUE(log.Contains("Original GFID does not match - Device: 0x2222; Image: 0x4444\n")) << log.Text();
    image = MakeGfid(MakeWords({0x3333}), MakeWords({0x2222}));
    EXPECT_EQ(_VudCompareGfidRecords(&device, &image, true, true), 0u);
    EXPECT_TRUE(log.Contains("GFID EXACT markup is present in the configuration file. Current GFID does not match - "
                             "Device: 0x1111; Image: 0x3333\n"))
        << log.Text();
}

// A kind-4 image holding a GFID section of Size at word Index: current
// words 0x1000 + i, original words 0x2000 + i.
std::vector<uint8_t> SectionImage(uint16_t Size, uint32_t Index, uint32_t Words = 64)
{
    std::vector<uint8_t> bytes(2 * Words, 0);
    auto put = [&](uint32_t Word, uint16_t Value) {
        if (2 * Word + 1 < bytes.size()) {
            KepPutLe16(&bytes[2 * Word], Value);
        }
    };
    put(Index, Size);
    for (uint32_t i = 0; i < VUD_GFID_WORDS; i++) {
        put(Index + 1 + i, static_cast<uint16_t>(0x1000 + i));
        put(Index + 1 + VUD_GFID_WORDS + i, static_cast<uint16_t>(0x2000 + i));
    }
    return bytes;
}

TEST(GfidSection, SizesAndOriginalCopy)
{
    struct Case {
        const char *Name;
        uint16_t Size;
        uint32_t ImageWords;
        uint32_t Status;
        uint16_t FirstOriginal;
    } cases[] = {
        {"size 36 holds the original", 36, 64, 0, 0x2000},
        {"size 18: the original is the current", 18, 64, 0, 0x1000},
        {"size 1", 1, 64, 0, 0x1000},
        {"size 0", 0, 64, 8, 0},
        {"size 37", 37, 64, 8, 0},
        {"original cut off by the image end", 36, 30, 109, 0},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = SectionImage(c.Size, 3, c.ImageWords);
        VUD_IMAGE_HANDLE image{};
        EXPECT_EQ(0u, _VudInitializeImageHandle(nullptr, VUD_IMAGE_FLASH, bytes.data(),
                                                static_cast<uint32_t>(bytes.size()), &image));
        VUD_DEVICE device{};
        VUD_GFID gfid{};
        EXPECT_EQ(_VudReadGfid(&device, &image, 3, &gfid), c.Status) << c.Name;
        if (c.Status == 0) {
            EXPECT_EQ(gfid.Size, c.Size) << c.Name;
            EXPECT_EQ(gfid.Current[0], 0x1000) << c.Name;
            EXPECT_EQ(gfid.Current[17], 0x1011) << c.Name;
            EXPECT_EQ(gfid.Original[0], c.FirstOriginal) << c.Name;
            EXPECT_EQ(gfid.Original[17], c.FirstOriginal + 17) << c.Name;
        }
    }
}

// The device's EEPROM words for the fake EEPROM reads.
std::vector<uint8_t> g_eeprom;

uint32_t FakeReadEeprom16(VUD_DEVICE *, uint32_t Word, uint16_t *Value)
{
    if (2 * Word + 1 >= g_eeprom.size()) {
        return VUD_DEVICE_ERROR;
    }
    *Value = KepGetLe16(&g_eeprom[2 * Word]);
    return 0;
}

uint32_t FakeReadEepromBuffer16(VUD_DEVICE *Device, uint32_t Word, uint32_t Count, uint16_t *Buffer, uint32_t,
                                uint32_t)
{
    for (uint32_t i = 0; i < Count; i++) {
        if (FakeReadEeprom16(Device, Word + i, &Buffer[i]) != 0) {
            return VUD_DEVICE_ERROR;
        }
    }
    return 0;
}

TEST(GfidSection, DeviceThroughItsEepromReads)
{
    vudtest::LogCapture log(VUD_DEBUG_PRINT);
    auto device = std::make_unique<VUD_DEVICE>();
    VUD_GFID gfid{};
    // Without the EEPROM operations the read fails as they answer.
    EXPECT_EQ(_VudReadGfid(device.get(), nullptr, 5, &gfid), VUD_NOT_SUPPORTED);
    device->Tdi.VudFuncReadEeprom16 = FakeReadEeprom16;
    device->Tdi.VudFuncReadEepromBuffer16 = FakeReadEepromBuffer16;
    g_eeprom = SectionImage(36, 5);
    ASSERT_EQ(_VudReadGfid(device.get(), nullptr, 5, &gfid), 0u);
    EXPECT_EQ(gfid.Original[1], 0x2001);
    EXPECT_TRUE(log.Contains("GFID on device, Current: 0x100010011002")) << log.Text();
    EXPECT_TRUE(log.Contains(", Original: 0x200020012002")) << log.Text();
    g_eeprom = SectionImage(37, 5);
    EXPECT_EQ(_VudReadGfid(device.get(), nullptr, 5, &gfid), VUD_DEVICE_ERROR);
    EXPECT_TRUE(log.Contains("Wrong size of GFID section (Size: 0x25).\n")) << log.Text();
    g_eeprom = SectionImage(36, 5, 30);
    EXPECT_EQ(_VudReadGfid(device.get(), nullptr, 5, &gfid), VUD_DEVICE_ERROR);
    EXPECT_EQ(_VudReadGfid(nullptr, nullptr, 5, &gfid), VUD_INVALID_PARAMETER);
}

TEST(ImageWords, RulesOfTheKinds)
{
    uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    struct Case {
        uint32_t Kind;
        uint32_t Size;
        uint32_t BankOffset;
        uint32_t Index;
        uint32_t Status;
        uint16_t Value;
    } cases[] = {
        {3, 8, 0, 1, 0, 0x0403},   {3, 8, 0, 4, 109, 0},      {4, 8, 4, 0, 0, 0x0605},
        {4, 8, 4, 2, 0, 0x0605},   {4, 8, 4, 3, 0, 0x0807},   {6, 8, 0, 3, 0, 0x0807},
        {1, 4, 0, 3, 0, 0x0807},   {1, 4, 0, 4, 109, 0},      {7, 8, 0, 0, 101, 0},
        {11, 8, 0, 0, 101, 0},
    };
    for (const Case &c : cases) {
        VUD_IMAGE_HANDLE image{};
        image.Kind = c.Kind;
        image.Data = bytes;
        image.DataSize = c.Size;
        image.ActiveBankOffset = c.BankOffset;
        uint16_t value = 0;
        EXPECT_EQ(_VudGetImageValue16(&image, c.Index, &value), c.Status) << c.Kind << " " << c.Index;
        if (c.Status == 0) {
            EXPECT_EQ(value, c.Value) << c.Kind << " " << c.Index;
        }
    }
    VUD_IMAGE_HANDLE image{};
    image.Kind = 6;
    image.Data = bytes;
    image.DataSize = 8;
    uint8_t byte = 0;
    EXPECT_EQ(_VudGetImageValue8(&image, {VUD_IMAGE_POSITION_PLAIN, 7}, &byte), 0u);
    EXPECT_EQ(byte, 0x08);
    EXPECT_EQ(_VudGetImageValue8(&image, {VUD_IMAGE_POSITION_PLAIN, 8}, &byte), 109u);
    image.Kind = 4;
    EXPECT_EQ(_VudGetImageValue8(&image, {VUD_IMAGE_POSITION_PLAIN, 0}, &byte), 101u);
}

// The GFID the fake operation reads from an image, and what it answers.
VUD_GFID g_imageGfid;
uint32_t g_readStatus;
uint32_t g_reads;

uint32_t FakeReadGfid(VUD_DEVICE *, VUD_IMAGE_HANDLE *Image, VUD_GFID *Gfid)
{
    g_reads++;
    if (Image == nullptr || Gfid == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Gfid = g_imageGfid;
    return g_readStatus;
}

class GfidEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        devices_.Add("0000:3b:00.0");
        device_ = devices_.Device(0);
        ASSERT_NE(device_, nullptr);
        device_->Tdi.VudFuncReadGfid = FakeReadGfid;
        entry_ = std::make_unique<VUD_CONFIG_DEVICE>();
        _VudInitConfigDevice(entry_.get());
        g_imageGfid = MakeGfid(MakeWords({0x1234, 0x5678}), MakeWords({0x9ABC}));
        g_readStatus = 0;
        g_reads = 0;
    }
    void Configure(const Words *Current, const Words *Original)
    {
        entry_->CurrentGfid.Set = Current != nullptr;
        entry_->OriginalGfid.Set = Original != nullptr;
        std::fill(std::begin(entry_->CurrentGfid.Groups), std::end(entry_->CurrentGfid.Groups), 0);
        std::fill(std::begin(entry_->OriginalGfid.Groups), std::end(entry_->OriginalGfid.Groups), 0);
        if (Current != nullptr) {
            std::copy(Current->begin(), Current->end(), entry_->CurrentGfid.Groups);
        }
        if (Original != nullptr) {
            std::copy(Original->begin(), Original->end(), entry_->OriginalGfid.Groups);
        }
    }
    HandMadeDevices devices_;
    VUD_DEVICE *device_ = nullptr;
    std::unique_ptr<VUD_CONFIG_DEVICE> entry_;
    VUD_IMAGE_HANDLE image_{};
};

TEST_F(GfidEntryTest, EntryGfidsAgainstTheImage)
{
    const Words current = MakeWords({0x1234, 0x5678});
    const Words original = MakeWords({0x9ABC});
    const Words other = MakeWords({0x0001});
    struct Case {
        const char *Name;
        const Words *Current;
        const Words *Original;
        VUD_GFID Image;
        uint32_t Expected;
    } cases[] = {
        {"current and original", &current, &original, MakeGfid(current, original), 0},
        {"current only: the original must be the current", &current, nullptr, MakeGfid(current, current), 0},
        {"current only, image with another original", &current, nullptr, MakeGfid(current, original), 2},
        {"original only: an unchanged image", nullptr, &original, MakeGfid(original, original), 0},
        {"original only, changed image", nullptr, &original, MakeGfid(current, original), 2},
        {"other current", &other, &original, MakeGfid(current, original), 2},
        {"other original", &current, &other, MakeGfid(current, original), 2},
    };
    for (const Case &c : cases) {
        Configure(c.Current, c.Original);
        g_imageGfid = c.Image;
        EXPECT_EQ(_VudCompareGfid(device_, entry_.get(), &image_), c.Expected) << c.Name;
    }
}

TEST_F(GfidEntryTest, MismatchMessageAndReadFailures)
{
    const Words current = MakeWords({0x1234, 0x5678});
    Configure(&current, nullptr);
    g_imageGfid = MakeGfid(MakeWords({0x00FF}), MakeWords({0xFF00, 0x0001}));
    {
        vudtest::LogCapture log;
        EXPECT_EQ(_VudCompareGfid(device_, entry_.get(), &image_), VUD_CONFIG_FILE_ERROR);
        EXPECT_EQ(log.Text(), "Error:   Config file GFID doesn't match NVM image version [config: Current: "
                              "0x12345678, Original: 0x]\n"
                              "                                                          [image:  Current: 0x00FF, "
                              "Original: 0xFF000001].\n");
    }
    // A failing read is returned as it is; an empty slot reads nothing, so
    // a configured GFID cannot match.
    g_readStatus = VUD_DEVICE_ERROR;
    EXPECT_EQ(_VudCompareGfid(device_, entry_.get(), &image_), VUD_DEVICE_ERROR);
    device_->Tdi.VudFuncReadGfid = nullptr;
    EXPECT_EQ(_VudCompareGfid(device_, entry_.get(), &image_), VUD_CONFIG_FILE_ERROR);
    EXPECT_EQ(_VudCompareGfid(nullptr, entry_.get(), &image_), VUD_INVALID_PARAMETER);
    EXPECT_EQ(_VudCompareGfid(device_, nullptr, &image_), VUD_INVALID_PARAMETER);
    EXPECT_EQ(_VudCompareGfid(device_, entry_.get(), nullptr), VUD_INVALID_PARAMETER);
}

uint32_t AcceptImage(VUD_DEVICE *, VUD_IMAGE_HANDLE *, uint32_t) { return 0; }
uint32_t ImageETrackId(VUD_IMAGE_HANDLE *, uint32_t *ETrackId)
{
    *ETrackId = 0x80001234;
    return 0;
}

TEST_F(GfidEntryTest, NvmEntryCheckEndsWithTheGfidCheck)
{
    vudtest::TempFile nvm(std::string(4096, '\x5A'), "nvm.bin");
    std::snprintf(entry_->NvmImagePath, sizeof(entry_->NvmImagePath), "%s", nvm.Path().c_str());
    device_->Tdi.VudFuncValidateImageForUpdate = AcceptImage;
    device_->Tdi.VudFuncGetETrackIdFromBuffer = ImageETrackId;
    // Without configured GFIDs the image's GFID is not read.
    EXPECT_EQ(_VudValidateNvmConfigDevice(device_, entry_.get()), 0u);
    EXPECT_EQ(g_reads, 0u);
    const Words current = MakeWords({0x1234, 0x5678});
    const Words original = MakeWords({0x9ABC});
    Configure(&current, &original);
    EXPECT_EQ(_VudValidateNvmConfigDevice(device_, entry_.get()), 0u);
    EXPECT_EQ(g_reads, 1u);
    Configure(nullptr, &current);
    vudtest::LogCapture log;
    EXPECT_EQ(_VudValidateNvmConfigDevice(device_, entry_.get()), VUD_CONFIG_FILE_ERROR);
    EXPECT_TRUE(log.Contains("Config file GFID doesn't match NVM image version")) << log.Text();
}

TEST_F(GfidEntryTest, MatchAsksTheDeviceOnlyForAnEntryWithAnNvmImage)
{
    device_->Tdi.VudFuncDoesGfidMatch = [](VUD_DEVICE *, const void *) { return false; };
    EXPECT_TRUE(_VudDoesGfidMatch(device_, entry_.get()));  // no NVM image
    EXPECT_TRUE(_VudDoesGfidMatch(device_, nullptr));
    std::strcpy(entry_->NvmImagePath, "image.bin");
    EXPECT_FALSE(_VudDoesGfidMatch(device_, entry_.get()));
    device_->Tdi.VudFuncDoesGfidMatch = nullptr;
    EXPECT_TRUE(_VudDoesGfidMatch(device_, entry_.get()));
}

}  // namespace
