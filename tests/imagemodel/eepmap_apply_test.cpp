// The EEPROM map applied to synthetic images: map files of each entry kind
// read by the real parser, their overwrite entries applied to an EEPROM
// image and compared word for word, the VPD entries applied to VPD records
// built in memory, and the VPD area copied out of images.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_device_test.h"
#include "kepmactypes.h"
#include "kepos_memory.h"
#include "vud_eepmap.h"
#include "../imagehelpers/vpd_fixture.h"
#include "../vud/vud_test_support.h"

namespace {

using Words = std::vector<uint16_t>;

constexpr uint32_t kImageWords = 0x200;
constexpr uint32_t kVpdWord = 0x180;

VUD_IMAGE_HANDLE EepromImage(const Words &W)
{
    VUD_IMAGE_HANDLE handle = {};
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(2 * W.size()));
    std::memcpy(buffer, W.data(), 2 * W.size());
    handle.Kind = VUD_IMAGE_EEPROM;
    handle.Buffer = handle.Data = buffer;
    handle.BufferSize = static_cast<uint32_t>(2 * W.size());
    handle.DataSize = static_cast<uint32_t>(W.size());
    return handle;
}

Words Contents(const VUD_IMAGE_HANDLE &Image)
{
    Words w(Image.DataSize);
    std::memcpy(w.data(), Image.Data, 2 * w.size());
    return w;
}

// An EEPROM image whose data words are Base + index, with the pointer words
// the map's entries walk: word 5 -> 0x100, word 6 not set, word 7 -> 0x140
// whose word 2 points 0x10 further on.
Words NvmWords(uint16_t Base)
{
    Words w(kImageWords);
    for (uint32_t i = 0; i < kImageWords; i++) {
        w[i] = static_cast<uint16_t>(Base + i);
    }
    w[5] = 0x100;
    w[6] = 0x7FFF;
    w[7] = 0x140;
    w[0x142] = 0x10;
    return w;
}

class EepromMapApply : public FakeDeviceTest {
protected:
    EepromMapApply() : FakeDeviceTest(KEP_MAC_TYPE_40G_GENERATION_1) {}
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        VudListInitialize(&list_);
        device_->Tdi.VudFuncGetVpdOffsetFromBuffer = [](VUD_DEVICE *, VUD_IMAGE_HANDLE *Image, uint32_t *Offset) {
            uint16_t pointer = 0;
            std::memcpy(&pointer, Image->Data + 2 * VPD_POINTER_WORD, 2);
            if (Image->Kind == VUD_IMAGE_EEPROM && pointer == 0) {
                return VUD_POINTER_NOT_SET;
            }
            *Offset = kVpdWord;
            return 0u;
        };
    }
    void TearDown() override
    {
        _VudFreeNvmMapList(&list_);
        FakeDeviceTest::TearDown();
    }
    void Read(const std::string &Body)
    {
        vudtest::TempFile file("EEPROM MAP FILE VERSION: 1.1.0\n" + Body, "map.txt");
        ASSERT_EQ(_VudReadNvmMapFile(file.Path().c_str(), &list_), 0u);
    }

    VUD_LIST list_;
};

const char kEveryKind[] = "BEGIN PRESERVE\n"
                          "  BEGIN DIRECT\n    10 FFFF 1\n  END DIRECT\n"
                          "  BEGIN VPD\n    PN\n  END VPD\n"
                          "  BEGIN TLV\n    120\n  END TLV\n"
                          "END PRESERVE\n"
                          "BEGIN VERIFICATION EXCLUDED\n  BEGIN DIRECT\n    11 FFFF 1\n  END DIRECT\n"
                          "END VERIFICATION EXCLUDED\n"
                          "BEGIN OVERWRITE\n"
                          "  BEGIN DIRECT\n    20 : 1234\n    21\n  END DIRECT\n"
                          "  BEGIN POINTER\n    5 3 : BEEF\n    6 1 : 1\n  END POINTER\n"
                          "  BEGIN DOUBLE POINTER\n    7 2 1\n  END DOUBLE POINTER\n"
                          "  BEGIN VPD\n    BEGIN WRITE\n      V1: new\n    END WRITE\n    ALL\n  END VPD\n"
                          "  BEGIN TLV\n    11A 1: 7 8\n  END TLV\n"
                          "END OVERWRITE\n";

TEST_F(EepromMapApply, EntriesAreTakenOutByRecordTypeAndKind)
{
    Read(kEveryKind);
    struct Case {
        uint32_t Kind;
        uint32_t Nvm, Vpd, Tlv;
    };
    const Case cases[] = {{VUD_NVMMAP_ID_PRESERVE, 1, 1, 1}, {VUD_NVMMAP_ID_EXCLUDE, 1, 0, 0},
                          {VUD_NVMMAP_ID_OVERWRITE, 5, 2, 1}, {VUD_NVMMAP_ID_NONE, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        VUD_PRESERVE_RECORD *records = nullptr;
        VUD_VPD_WORDS *vpd = nullptr;
        uint32_t count = 99;
        ASSERT_EQ(_VudGetEepromOffsetsFromList(&list_, c.Kind, &records, &count), 0u);
        EXPECT_EQ(count, c.Nvm);
        EXPECT_EQ(records == nullptr, c.Nvm == 0);
        ASSERT_EQ(_VudGetVpdWordsFromList(&list_, c.Kind, &vpd, &count), 0u);
        EXPECT_EQ(count, c.Vpd);
        ASSERT_EQ(_VudGetTlvWordsFromList(&list_, c.Kind, nullptr, &count), 0u);
        EXPECT_EQ(count, c.Tlv);
        if (records != nullptr) {
            KEP_FREE(records);
        }
        if (vpd != nullptr) {
            KEP_FREE(vpd);
        }
    }
    VUD_PRESERVE_RECORD *records = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(_VudGetEepromOffsetsFromList(&list_, VUD_NVMMAP_ID_OVERWRITE, &records, &count), 0u);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(records[2].Location.Type, VUD_LOCATION_POINTER);
    EXPECT_EQ(records[2].Location.Offset1, 5u);
    EXPECT_EQ(records[2].Location.Offset2, 3u);
    EXPECT_EQ(records[2].HasValue, 1u);
    EXPECT_EQ(records[2].Value, 0xBEEF);
    EXPECT_EQ(records[4].Location.Type, VUD_LOCATION_SUBMODULE);
    EXPECT_EQ(records[4].HasValue, 0u);
    KEP_FREE(records);
    VUD_NVMMAP_TLV_BODY tlv = {};
    ASSERT_EQ(_VudGetTlvWordsFromList(&list_, VUD_NVMMAP_ID_OVERWRITE, &tlv, &count), 0u);
    EXPECT_EQ(tlv.Type, 0x11A);
    EXPECT_EQ(tlv.Offset, 1);
    EXPECT_EQ(tlv.Count, 2);
}

TEST_F(EepromMapApply, OverwriteEntriesWriteOneWordEach)
{
    struct Case {
        const char *Name;
        std::string Map;
        uint32_t Status;
        std::vector<std::pair<uint32_t, uint16_t>> Changed;  // word, new value
    };
    const Case cases[] = {
        {"every location form", kEveryKind, 0,
         {{0x20, 0x1234}, {0x21, 0xA021}, {0x103, 0xBEEF}, {0x153, 0xA153}}},
        {"a value goes into the first word only",
         "BEGIN OVERWRITE\n  BEGIN DIRECT\n    30 : 5\n  END DIRECT\nEND OVERWRITE\n"
         "BEGIN PRESERVE\n  BEGIN DIRECT\n    30 FFFF 4\n  END DIRECT\nEND PRESERVE\n",
         0, {{0x30, 5}}},
        {"a location beyond the image stops the walk",
         "BEGIN OVERWRITE\n  BEGIN DIRECT\n    23 : 6\n    300 : 1\n    22 : 5\n  END DIRECT\nEND OVERWRITE\n",
         VUD_IMAGE_NOT_USABLE, {{0x23, 6}}},
        {"no overwrite entries", "BEGIN PRESERVE\n  BEGIN DIRECT\n    20 FFFF 1\n  END DIRECT\nEND PRESERVE\n", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        _VudFreeNvmMapList(&list_);
        VudListInitialize(&list_);
        Read(c.Map);
        VUD_IMAGE_HANDLE reference = EepromImage(NvmWords(0xA000));
        VUD_IMAGE_HANDLE target = EepromImage(NvmWords(0x1000));
        Words expected = NvmWords(0x1000);
        for (const auto &change : c.Changed) {
            expected[change.first] = change.second;
        }
        EXPECT_EQ(_VudOverwriteNvm(adapter_->Handle(), &list_, &reference, &target), c.Status);
        EXPECT_EQ(Contents(target), expected);
        EXPECT_EQ(Contents(reference), NvmWords(0xA000));
        _VudFreeImageHandle(&reference);
        _VudFreeImageHandle(&target);
    }
}

// A VPD record loaded from a stream.
std::unique_ptr<VPD_IMAGE> LoadVpd(VpdStream Stream)
{
    auto vpd = std::make_unique<VPD_IMAGE>();
    Words words = Stream.Words();
    EXPECT_EQ(LoadVPDFromBuffer(words.data(), static_cast<uint32_t>(words.size()), vpd.get()), VPD_SUCCESS);
    return vpd;
}

std::string Field(VPD_IMAGE *Vpd, uint32_t Type, const char *Keyword)
{
    VPD_FIELD field = {};
    if (FindVPDField(Vpd, Type, reinterpret_cast<const uint8_t *>(Keyword), &field) != VPD_SUCCESS) {
        return "<none>";
    }
    return std::string(reinterpret_cast<const char *>(field.Data), field.Length);
}

VpdStream DeviceVpd()
{
    return VpdStream().Str("Board").Ro({{"PN", "OLD-PN"}, {"SN", "1234"}}).Rw({{"V1", "rw"}}).End();
}

TEST_F(EepromMapApply, VpdEntriesChangeRestoreAndCreateFields)
{
    struct Case {
        const char *Name;
        uint32_t Access;
        const char *Keyword;
        const char *Value;
        uint32_t Status;
        uint32_t Type;
        std::string Expected;
    };
    const Case cases[] = {
        {"read-only field changed", VUD_VPD_READ, "PN", "NEW-PN", 0, VPD_TYPE_VPDR_KEY, "NEW-PN"},
        {"read-only field missing is added", VUD_VPD_READ, "EC", "A2", 0, VPD_TYPE_VPDR_KEY, "A2"},
        {"either area changes where the keyword is", VUD_VPD_READ_WRITE, "V1", "xy", 0, VPD_TYPE_VPDW_KEY, "xy"},
        {"either area leaves the other area alone", VUD_VPD_READ_WRITE, "V1", "xy", 0, VPD_TYPE_VPDR_KEY, "<none>"},
        {"either area with the keyword in neither", VUD_VPD_READ_WRITE, "ZZ", "1", VUD_VPD_DIFFERENCE,
         VPD_TYPE_VPDR_KEY, "<none>"},
        {"an empty value restores the reference's field", VUD_VPD_READ, "PN", "", 0, VPD_TYPE_VPDR_KEY, "REF-PN"},
        {"an empty value for a field the reference lacks", VUD_VPD_WRITE, "V9", "", VUD_VPD_DIFFERENCE,
         VPD_TYPE_VPDW_KEY, "<none>"},
        {"the whole VPD changes nothing here", VUD_VPD_ALL, "PN", "x", 0, VPD_TYPE_VPDR_KEY, "OLD-PN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto vpd = LoadVpd(DeviceVpd());
        auto reference = LoadVpd(VpdStream().Str("Board").Ro({{"PN", "REF-PN"}}).Rw({{"V1", "ref"}}).End());
        VUD_VPD_WORDS entry = {c.Access, {c.Keyword[0], c.Keyword[1]}, nullptr};
        EXPECT_EQ(_VudModifyVpd(&entry, c.Value, vpd.get(), reference.get()), c.Status);
        EXPECT_EQ(Field(vpd.get(), c.Type, c.Keyword), c.Expected);
    }
}

TEST_F(EepromMapApply, VpdAreaIsCopiedOutOfAnImage)
{
    Words vpd = DeviceVpd().Words();
    Words nvm(kImageWords, 0);
    nvm[VPD_POINTER_WORD] = kVpdWord;
    std::copy(vpd.begin(), vpd.end(), nvm.begin() + kVpdWord);
    VUD_IMAGE_HANDLE image = EepromImage(nvm);
    Words out(vpd.size());
    EXPECT_EQ(_VudCopyVpdFromNvmImage(device_, &image, out.data(), static_cast<uint32_t>(out.size())), 0u);
    EXPECT_EQ(out, vpd);
    EXPECT_EQ(_VudCopyVpdFromNvmImage(device_, &image, nullptr, 4), VUD_INVALID_PARAMETER);
    // Beyond the image.
    Words big(0x100);
    EXPECT_EQ(_VudCopyVpdFromNvmImage(device_, &image, big.data(), 0x100), VUD_INDEX_OUT_OF_RANGE);
    image.Data[2 * VPD_POINTER_WORD] = 0;
    image.Data[2 * VPD_POINTER_WORD + 1] = 0;
    EXPECT_EQ(_VudCopyVpdFromNvmImage(device_, &image, out.data(), 4), VUD_POINTER_NOT_SET);
    _VudFreeImageHandle(&image);
}

// A family that keeps its VPD in the PFA answers a location (kind 1, then
// the word offset): the copy takes the offset from it and nothing past the
// caller's room is written.
TEST_F(EepromMapApply, VpdAreaIsCopiedAtTheOffsetOfALocationAnswer)
{
    device_->Tdi.VudFuncGetVpdOffsetFromBuffer = [](VUD_DEVICE *, VUD_IMAGE_HANDLE *, uint32_t *Location) {
        Location[0] = 1;
        Location[1] = kVpdWord;
        return 0u;
    };
    Words vpd = DeviceVpd().Words();
    Words nvm(kImageWords, 0);
    std::copy(vpd.begin(), vpd.end(), nvm.begin() + kVpdWord);
    VUD_IMAGE_HANDLE image = EepromImage(nvm);
    Words out(vpd.size());
    EXPECT_EQ(_VudCopyVpdFromNvmImage(device_, &image, out.data(), static_cast<uint32_t>(out.size())), 0u);
    EXPECT_EQ(out, vpd);
    _VudFreeImageHandle(&image);
}

TEST_F(EepromMapApply, VpdOverwriteOfAnImage)
{
    uint32_t maxBytes = 0;
    if (_VudGetMaxVpdSize(adapter_->Handle(), &maxBytes) != 0) {
        GTEST_SKIP() << "the VPD area size of the preservation rules is not available";
    }
    // Images with room for the whole VPD area at kVpdWord.
    Words target(kVpdWord + maxBytes / 2, 0);
    Words reference(kVpdWord + maxBytes / 2, 0);
    target[VPD_POINTER_WORD] = reference[VPD_POINTER_WORD] = kVpdWord;
    Words deviceVpd = DeviceVpd().Words();
    Words referenceVpd = VpdStream().Str("Board").Ro({{"PN", "REF-PN"}}).Rw({{"V1", "ref"}}).End().Words();
    std::copy(deviceVpd.begin(), deviceVpd.end(), target.begin() + kVpdWord);
    std::copy(referenceVpd.begin(), referenceVpd.end(), reference.begin() + kVpdWord);
    struct Case {
        const char *Name;
        std::string Map;
        uint32_t Status;
        const char *Keyword;
        std::string Expected;
    };
    const std::string tooLong(maxBytes, 'x');
    const Case cases[] = {
        {"a value", "BEGIN OVERWRITE\n BEGIN VPD\n  BEGIN READ\n   SN: 99\n  END READ\n END VPD\nEND OVERWRITE\n", 0,
         "SN", "99"},
        {"ALL takes the reference's VPD first",
         "BEGIN OVERWRITE\n BEGIN VPD\n  ALL\n END VPD\nEND OVERWRITE\n", 0, "PN", "REF-PN"},
        {"growing past the VPD area fails and changes nothing",
         "BEGIN OVERWRITE\n BEGIN VPD\n  BEGIN READ\n   SN: " + tooLong + "\n  END READ\n END VPD\nEND OVERWRITE\n",
         VUD_IMAGE_NOT_USABLE, "SN", "1234"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        _VudFreeNvmMapList(&list_);
        VudListInitialize(&list_);
        Read(c.Map);
        VUD_IMAGE_HANDLE targetImage = EepromImage(target);
        VUD_IMAGE_HANDLE referenceImage = EepromImage(reference);
        EXPECT_EQ(_VudOverwriteVpdFields(device_, &list_, &referenceImage, &targetImage), c.Status);
        Words contents = Contents(targetImage);
        Words area(contents.begin() + kVpdWord, contents.begin() + kVpdWord + 64);
        VPD_IMAGE result = {};
        ASSERT_EQ(LoadVPDFromBuffer(area.data(), static_cast<uint32_t>(area.size()), &result), VPD_SUCCESS);
        EXPECT_EQ(Field(&result, VPD_TYPE_VPDR_KEY, c.Keyword), c.Expected);
        _VudFreeImageHandle(&targetImage);
        _VudFreeImageHandle(&referenceImage);
    }
}

TEST_F(EepromMapApply, VpdOverwriteWithoutVpdInTheImage)
{
    Read("BEGIN OVERWRITE\n BEGIN VPD\n  BEGIN READ\n   SN: 99\n  END READ\n END VPD\nEND OVERWRITE\n");
    VUD_IMAGE_HANDLE target = EepromImage(Words(kImageWords, 0));
    VUD_IMAGE_HANDLE reference = EepromImage(Words(kImageWords, 0));
    uint32_t maxBytes = 0;
    uint32_t expected = _VudGetMaxVpdSize(adapter_->Handle(), &maxBytes);
    EXPECT_EQ(_VudOverwriteVpdFields(device_, &list_, &reference, &target), expected);
    EXPECT_EQ(Contents(target), Words(kImageWords, 0));
    _VudFreeImageHandle(&target);
    _VudFreeImageHandle(&reference);
    device_->Eeprom.Versions.DeviceNvmVersion[0] = 3;
    device_->Eeprom.Versions.DeviceNvmVersion[1] = 4;
    EXPECT_EQ(_VudClearNvmVersion(device_), 0u);
    EXPECT_EQ(device_->Eeprom.Versions.DeviceNvmVersion[0], 0u);
    EXPECT_EQ(device_->Eeprom.Versions.DeviceNvmVersion[1], 0u);
    EXPECT_EQ(_VudClearNvmVersion(nullptr), VUD_INVALID_PARAMETER);
}

}  // namespace
