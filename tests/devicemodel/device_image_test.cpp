// Image and identity services of a device: the cached NVM image, the
// family version in the VPD, option-ROM signatures, MAC addresses of a
// function, the PCI identity and the NVM image write with its debug copy.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "devicemodel_fixture.h"
#include "kepos_memory.h"
#include "program_runner.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_image.h"

namespace {

uint32_t g_builds = 0;
uint32_t g_buildResult = 0;

uint32_t BuildImage(VUD_DEVICE *Device, VUD_LIST *, VUD_IMAGE_HANDLE *Image)
{
    g_builds++;
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(4));
    std::memcpy(buffer, "NVM!", 4);
    (void)_VudInitializeImageHandle(Device, 4, buffer, 4, Image);
    return g_buildResult;
}

class NvmImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_builds = 0;
        g_buildResult = 0;
        devices_.Add("0000:18:00.0");
        device_ = devices_.Device(0);
        device_->Tdi.VudFuncCreateNvmImage = BuildImage;
    }

    HandMadeDevices devices_;
    VUD_DEVICE *device_ = nullptr;
};

TEST_F(NvmImageTest, BuiltOnceAndCached)
{
    std::strcpy(device_->Nvm.ImagePath, "image.bin");
    VUD_IMAGE_HANDLE first = {};
    VUD_IMAGE_HANDLE second = {};
    EXPECT_EQ(0u, _VudGetNvmImage(device_, &first));
    EXPECT_EQ(0u, _VudGetNvmImage(device_, &second));
    EXPECT_EQ(1u, g_builds);
    EXPECT_EQ(first.Data, second.Data);
    EXPECT_EQ(device_->Nvm.Image.Data, first.Data);
    EXPECT_EQ(0, std::memcmp(first.Data, "NVM!", 4));
}

TEST_F(NvmImageTest, ManufacturingDataWarningStillCaches)
{
    g_buildResult = 24;
    std::strcpy(device_->Nvm.ImagePath, "image.bin");
    VUD_IMAGE_HANDLE image = {};
    EXPECT_EQ(24u, _VudGetNvmImage(device_, &image));
    EXPECT_NE(nullptr, image.Data);
    EXPECT_EQ(0u, _VudGetNvmImage(device_, &image));
    EXPECT_EQ(1u, g_builds);
}

TEST_F(NvmImageTest, OtherBuildFailuresAreNotCached)
{
    g_buildResult = 8;
    std::strcpy(device_->Nvm.ImagePath, "image.bin");
    VUD_IMAGE_HANDLE image = {};
    EXPECT_EQ(8u, _VudGetNvmImage(device_, &image));
    EXPECT_EQ(nullptr, device_->Nvm.Image.Data);
    EXPECT_EQ(nullptr, image.Data);
}

TEST_F(NvmImageTest, WithoutImagePathGives113)
{
    VUD_IMAGE_HANDLE image = {};
    EXPECT_EQ(113u, _VudGetNvmImage(device_, &image));
    EXPECT_EQ(101u, _VudGetNvmImage(nullptr, &image));
    EXPECT_EQ(101u, _VudGetNvmImage(device_, nullptr));
    EXPECT_EQ(0u, g_builds);
}

// The saved file holds the image's bytes (words of an EEPROM image twice
// over) and is read-only; a refusal writes no file.
TEST_F(NvmImageTest, SavedIntoAReadOnlyFile)
{
    TempDirectory work;
    const std::string path = work.Path() + "/saved.bin";
    uint16_t words[2] = {0x4241, 0x4443};
    struct Case {
        const char *Name;
        const char *NvmPath;
        bool EepromCached;
        const char *FileName;
        bool NullDevice;
        uint32_t Status;
        std::string Content;
    };
    const Case cases[] = {
        {"built NVM image", "image.bin", false, path.c_str(), false, 0, "NVM!"},
        {"cached EEPROM image counts words", "", true, path.c_str(), false, 0, "ABCD"},
        {"no image path", "", false, path.c_str(), false, 113, ""},
        {"empty name", "image.bin", false, "", false, 101, ""},
        {"null name", "image.bin", false, nullptr, false, 101, ""},
        {"null device", "image.bin", false, path.c_str(), true, 101, ""},
        {"missing directory", "image.bin", false, "/nonexistent-dir/saved.bin", false, 104, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::remove(path.c_str());
        _VudFreeImageHandle(&device_->Nvm.Image);
        std::memset(&device_->Eeprom.Image, 0, sizeof(device_->Eeprom.Image));
        std::strcpy(device_->Nvm.ImagePath, c.NvmPath);
        device_->Eeprom.ImagePath[0] = '\0';
        if (c.EepromCached) {
            std::strcpy(device_->Eeprom.ImagePath, "eeprom.eep");
            device_->Eeprom.Image.Kind = VUD_IMAGE_EEPROM;
            device_->Eeprom.Image.Data = reinterpret_cast<uint8_t *>(words);
            device_->Eeprom.Image.DataSize = 2;
        }
        EXPECT_EQ(c.Status, _VudSaveNvmImage(c.NullDevice ? nullptr : device_, c.FileName));
        EXPECT_EQ(c.Content, work.Read("saved.bin"));
        struct stat info = {};
        if (c.Status == 0 && stat(path.c_str(), &info) == 0) {
            EXPECT_EQ(0400u, info.st_mode & 0777u);
        }
    }
    std::memset(&device_->Eeprom.Image, 0, sizeof(device_->Eeprom.Image));
}

// A VPD image whose only field is "V0" with the text.
void SetV0(VUD_EEPROM_INFO *Eeprom, const char *Text)
{
    std::memset(&Eeprom->Vpd, 0, sizeof(Eeprom->Vpd));
    // Large resource: identifier string, read-only area with V0, end tag.
    std::vector<uint8_t> bytes = {0x82, 0x01, 0x00, 'X'};
    std::vector<uint8_t> field = {'V', '0', static_cast<uint8_t>(std::strlen(Text))};
    field.insert(field.end(), Text, Text + std::strlen(Text));
    bytes.push_back(0x90);
    bytes.push_back(static_cast<uint8_t>(field.size() + 4));
    bytes.push_back(0x00);
    bytes.insert(bytes.end(), field.begin(), field.end());
    bytes.insert(bytes.end(), {'R', 'V', 0x01});
    uint8_t sum = 0;
    for (uint8_t b : bytes) {
        sum = static_cast<uint8_t>(sum + b);
    }
    bytes.push_back(static_cast<uint8_t>(-sum));
    bytes.push_back(0x78);
    if (bytes.size() % 2 != 0) {
        bytes.push_back(0);
    }
    std::vector<uint16_t> words(bytes.size() / 2);
    for (size_t i = 0; i < words.size(); i++) {
        words[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    ASSERT_EQ(0u, LoadVPDFromBuffer(words.data(), static_cast<uint32_t>(words.size()), &Eeprom->Vpd));
}

TEST(FamilyVersion, ReadFromVpdV0)
{
    auto eeprom = std::make_unique<VUD_EEPROM_INFO>();
    std::memset(eeprom.get(), 0, sizeof(VUD_EEPROM_INFO));
    SetV0(eeprom.get(), "FFV21.5.9");
    EXPECT_EQ(0u, _VudReadFamilyVersion(eeprom.get()));
    EXPECT_EQ(21, eeprom->FamilyVersion[0]);
    EXPECT_EQ(5, eeprom->FamilyVersion[1]);
    EXPECT_EQ(9, eeprom->FamilyVersion[2]);

    std::memset(eeprom->FamilyVersion, 0, 3);
    SetV0(eeprom.get(), "ABC21.5.9");
    EXPECT_EQ(0u, _VudReadFamilyVersion(eeprom.get()));
    EXPECT_EQ(0, eeprom->FamilyVersion[0]);
    EXPECT_EQ(101u, _VudReadFamilyVersion(nullptr));
}

// Each number of "FFV" must fit its byte: a longer one leaves the family
// version untouched instead of keeping the low byte of a wrapped number.
TEST(FamilyVersion, NumbersBeyondAByteAreNotRelevant)
{
    const struct {
        const char *Text;
        uint8_t Version[3];  // 7.7.7: left as it was
    } cases[] = {
        {"FFV255.0.1", {255, 0, 1}},
        {"FFV +1. 2.3", {1, 2, 3}},
        {"FFV256.5.9", {7, 7, 7}},
        {"FFV21.4294967297.9", {7, 7, 7}},
        {"FFV21.5.99999999999", {7, 7, 7}},
        {"FF21.5.9", {7, 7, 7}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.Text);
        auto eeprom = std::make_unique<VUD_EEPROM_INFO>();
        std::memset(eeprom.get(), 0, sizeof(VUD_EEPROM_INFO));
        SetV0(eeprom.get(), test.Text);
        std::memset(eeprom->FamilyVersion, 7, 3);
        EXPECT_EQ(0u, _VudReadFamilyVersion(eeprom.get()));
        EXPECT_EQ(0, std::memcmp(eeprom->FamilyVersion, test.Version, 3));
    }
}

TEST(OromSignature, WholeTextsOnly)
{
    const struct {
        const char *Text;
        uint32_t Type;
    } rows[] = {{"$LDR", 13}, {"$CLP", 2}, {"$OCD", 11}, {"$iSCSI", 3}, {"$ISE", 4},
                {"$SC40", 14}, {"$iFCoE", 5}, {"$iSCS", 0}, {"$ldr", 0}, {"", 0}};
    for (const auto &row : rows) {
        EXPECT_EQ(row.Type, _VudGetOromTypeFromSignature(row.Text)) << row.Text;
    }
    EXPECT_EQ(0u, _VudGetOromTypeFromSignature(nullptr));
}

uint32_t LanOnly(VUD_FUNCTION *, uint32_t Kind, uint8_t *Address)
{
    if (Kind != 0) {
        std::memset(Address, 0xEE, 6);  // the field is cleared after a failure
        return Kind == 1 ? 102 : 8;
    }
    const uint8_t mac[6] = {0, 0xA0, 0xC9, 1, 2, 3};
    std::memcpy(Address, mac, 6);
    return 0;
}

TEST(FunctionsData, MissingSanAndAlternateAddressesAreZero)
{
    HandMadeDevices devices;
    VUD_FUNCTION *function = devices.Add("0000:18:00.0");
    devices.Device(0)->Tdi.VudFuncReadMacAddress = LanOnly;
    EXPECT_EQ(0u, VudGetFunctionsData(function));
    const uint8_t lan[6] = {0, 0xA0, 0xC9, 1, 2, 3};
    const uint8_t zero[6] = {};
    EXPECT_EQ(0, std::memcmp(lan, function->LanMacAddress, 6));
    EXPECT_EQ(0, std::memcmp(zero, function->SanMacAddress, 6));
    EXPECT_EQ(0, std::memcmp(zero, function->AltMacAddress, 6));

    devices.Device(0)->Tdi.VudFuncReadMacAddress = nullptr;
    EXPECT_EQ(8u, VudGetFunctionsData(function));
    EXPECT_EQ(0, std::memcmp(zero, function->LanMacAddress, 6));
}

TEST(PciIdentity, FromTheConfigurationImage)
{
    HandMadeDevices devices;
    VUD_FUNCTION *function = devices.Add("0000:18:00.0", 0x1572);
    function->AdapterNode->PciDevice.SubsystemVendorId = 0x8086;
    function->AdapterNode->PciDevice.SubsystemId = 0x0001;
    function->AdapterNode->PciDevice.RevisionId = 2;
    KEP_VENDOR_INFORMATION information = {};
    _VudGetPciVendorInformation(devices.Device(0), &information);
    EXPECT_EQ(0x8086, information.VendorId);
    EXPECT_EQ(0x1572, information.DeviceId);
    EXPECT_EQ(0x8086, information.SubsystemVendorId);
    EXPECT_EQ(0x0001, information.SubsystemId);
    EXPECT_EQ(2, information.RevisionId);
    EXPECT_TRUE(VudAreBitsSet16(0xF0F0, 0x00F0));
    EXPECT_FALSE(VudAreBitsSet16(0xF0F0, 0x0FF0));
}

uint32_t g_writes = 0;
uint32_t WriteImage(VUD_DEVICE *, KEP_PROGRESS_CALLBACK, VUD_IMAGE_HANDLE *)
{
    g_writes++;
    return 0;
}

TEST(NvmImageWrite, DebugCopyOnlyWithItsRunFlag)
{
    TempDirectory work;
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, chdir(work.Path().c_str()));
    _VudResetRunFlagsStateForTest();
    HandMadeDevices devices;
    devices.Add("0000:18:00.0");
    VUD_DEVICE *device = devices.Device(0);
    uint8_t bytes[4] = {1, 2, 3, 4};
    VUD_IMAGE_HANDLE image = {};
    image.Data = bytes;
    image.DataSize = 4;
    EXPECT_EQ(100u, _VudUpdateNvmImage(device, nullptr, &image));
    device->Tdi.VudFuncUpdateNvmImage = WriteImage;
    EXPECT_EQ(0u, _VudUpdateNvmImage(device, nullptr, &image));
    EXPECT_FALSE(work.Exists("romsmith_nvm.bin"));
    VudSetFlag(VUD_RUN_SAVE_IMAGE);
    EXPECT_EQ(0u, _VudUpdateNvmImage(device, nullptr, &image));
    EXPECT_EQ(std::string("\x01\x02\x03\x04", 4), work.Read("romsmith_nvm.bin"));
    EXPECT_EQ(2u, g_writes);
    _VudResetRunFlagsStateForTest();
    ASSERT_EQ(0, chdir(previous));
}

}  // namespace
