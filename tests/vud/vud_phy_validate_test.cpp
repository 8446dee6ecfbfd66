// PHY records filled from an entry's PHY sections (family and identifier
// matching, image files that are too small, downgrade and skip switches,
// FLB files without a PHY image), the Marvell image version, the PHY family
// from the NVM image, and the check of an entry's PHY sections.
#include <gtest/gtest.h>

#include "device_priv_i.h"
#include "kepmactypes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicemodel_fixture.h"
#include "kepbytes.h"
#include "vud_config_match.h"
#include "vud_config_validate.h"
#include "vud_phy_structure.h"
#include "vud_phy_validate.h"
#include "vud_test_support.h"
#include "wyxflb.h"

namespace {

bool Supported(VUD_DEVICE *) { return true; }

// A Marvell image of Size bytes whose headers start at the offsets given;
// each header points at the next one, the last holds the version.
std::vector<uint8_t> MarvellImage(uint32_t Size, const std::vector<uint32_t> &Headers)
{
    std::vector<uint8_t> bytes(Size, 0);
    for (size_t i = 0; i < Headers.size(); i++) {
        uint32_t next = i + 1 < Headers.size() ? Headers[i + 1] : 0;
        if (Headers[i] + 16 <= Size) {
            KepPutLe32(&bytes[Headers[i] + 12], next);
        }
    }
    uint32_t last = Headers.back();
    for (uint32_t b = 0; b < 4 && last + 288 + b < Size; b++) {
        bytes[last + 288 + b] = static_cast<uint8_t>(1 + b);
    }
    return bytes;
}

TEST(MarvellImage, VersionAtTheEndOfTheHeaderChain)
{
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        uint32_t Status;
    } cases[] = {
        {"one header", MarvellImage(292, {0}), 0},
        {"three headers", MarvellImage(2048, {0, 100, 1000}), 0},
        {"shorter than 288 bytes", MarvellImage(287, {0}), 106},
        {"version beyond the image", MarvellImage(291, {0}), 109},
        {"last header's version beyond the image", MarvellImage(1200, {0, 1000}), 109},
        {"next header beyond the image", MarvellImage(600, {0, 600}), 109},
        {"next header points back", MarvellImage(2048, {0, 400, 200}), 110},
        {"next header does not move past its own field", MarvellImage(2048, {0, 12}), 110},
        {"header field cut off", MarvellImage(300, {0, 290}), 109},
    };
    for (Case &c : cases) {
        VUD_IMAGE_HANDLE image{};
        ASSERT_EQ(_VudInitializeImageHandle(nullptr, 3, c.Bytes.data(), static_cast<uint32_t>(c.Bytes.size()), &image),
                  0u);
        uint32_t version[4] = {};
        EXPECT_EQ(_VudMrvlReadImageVersion(&image, version), c.Status) << c.Name;
        if (c.Status == 0) {
            EXPECT_EQ(version[0], 1u) << c.Name;
            EXPECT_EQ(version[3], 4u) << c.Name;
        }
    }
    VUD_IMAGE_HANDLE empty{};
    uint32_t version[4] = {};
    EXPECT_EQ(_VudMrvlReadImageVersion(&empty, version), 106u);
    EXPECT_EQ(_VudMrvlReadImageVersion(nullptr, version), VUD_INVALID_PARAMETER);
}

class PhyRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        devices_.Add("0000:3b:00.0");
        device_ = devices_.Device(0);
        ASSERT_NE(device_, nullptr);
        function_ = device_->DefaultFunction;
        ASSERT_EQ(_VudDeterminePhysStructure(function_, nullptr), 0u);
        ASSERT_NE(function_->Phy, nullptr);
        entry_ = std::make_unique<VUD_CONFIG_DEVICE>();
        _VudInitConfigDevice(entry_.get());
        std::snprintf(entry_->Name, sizeof(entry_->Name), "E810");
    }
    void TearDown() override { (void)VudListFree(&entry_->PhyList); }

    // A PHY image file of Size bytes kept for the test's lifetime.
    std::string File(const std::string &Name, size_t Size, char Fill = '\x11')
    {
        files_.push_back(std::make_unique<vudtest::TempFile>(std::string(Size, Fill), Name));
        return files_.back()->Path();
    }
    void AddSection(uint32_t Id, uint16_t Family, const std::string &Image, uint8_t Downgrade = 0,
                    const std::string &Utility = "", uint32_t VersionMajor = 1)
    {
        VUD_CONFIG_PHY section{};
        section.Id = Id;
        section.Family = Family;
        std::snprintf(section.ImagePath, sizeof(section.ImagePath), "%s", Image.c_str());
        std::snprintf(section.UtilityImagePath, sizeof(section.UtilityImagePath), "%s", Utility.c_str());
        section.Defined = 1;
        section.Downgrade = Downgrade;
        section.Version[0] = VersionMajor;
        ASSERT_EQ(VudListAddItemData(&entry_->PhyList, &section, sizeof(section)), 0u);
    }
    uint32_t Fill(uint16_t Family, uint32_t Id, bool Any = false, uint32_t Flags = 1)
    {
        return _VudFillPhyStructFromSections(function_, entry_.get(), Flags, Family, Id, Any);
    }

    HandMadeDevices devices_;
    VUD_DEVICE *device_ = nullptr;
    VUD_FUNCTION *function_ = nullptr;
    std::unique_ptr<VUD_CONFIG_DEVICE> entry_;
    std::vector<std::unique_ptr<vudtest::TempFile>> files_;
};

TEST_F(PhyRecordTest, SectionsMatchByFamilyAndIdentifier)
{
    std::string any = File("any.bin", 512);
    std::string seven = File("seven.bin", 512);
    std::string otherFamily = File("family.bin", 512);
    AddSection(0xFFFFFFFF, 0x0022, any, 0, "", 2);
    AddSection(7, 0x0022, seven, 0, "", 3);
    AddSection(7, 0x0033, otherFamily, 0, "", 4);
    struct Case {
        const char *Name;
        uint16_t Family;
        uint32_t Id;
        bool Any;
        std::string Image;
        uint32_t Major;
    } cases[] = {
        {"-1 matches any PHY of its family", 0x0022, 9, false, any, 2},
        {"a later section of the PHY's identifier wins", 0x0022, 7, false, seven, 3},
        {"an unknown identifier matches every section of the family", 0x0022, 9, true, seven, 3},
        {"the other family", 0x0033, 7, false, otherFamily, 4},
    };
    for (const Case &c : cases) {
        std::memset(function_->Phy, 0, sizeof(*function_->Phy));
        EXPECT_EQ(Fill(c.Family, c.Id, c.Any), 0u) << c.Name;
        EXPECT_EQ(std::string(function_->Phy->ImagePath), c.Image) << c.Name;
        EXPECT_EQ(function_->Phy->ImageVersion[0], c.Major) << c.Name;
    }
    vudtest::LogCapture log;
    EXPECT_EQ(Fill(0x0044, 7), VUD_CONFIG_FILE_ERROR);
    EXPECT_TRUE(log.Contains("Error:   Cannot find valid PHY NVM image in config file for device '")) << log.Text();
    EXPECT_TRUE(log.Contains("' with PHY ID 0x7 and PHY Family ID 0x44.\n")) << log.Text();
}

TEST_F(PhyRecordTest, ImageFilesOfAtMost256BytesAreRefused)
{
    struct Case {
        const char *Name;
        size_t ImageSize;
        size_t UtilitySize;  // 0: no utility image
        uint32_t Status;
    } cases[] = {
        {"image of 257 bytes", 257, 0, 0},
        {"image of 256 bytes", 256, 0, 23},
        {"utility of 256 bytes", 4096, 256, 23},
        {"utility of 257 bytes", 4096, 257, 0},
    };
    for (const Case &c : cases) {
        (void)VudListFree(&entry_->PhyList);
        std::memset(function_->Phy, 0, sizeof(*function_->Phy));
        std::string image = File("image.bin", c.ImageSize);
        std::string utility = c.UtilitySize == 0 ? std::string() : File("utility.bin", c.UtilitySize);
        AddSection(0xFFFFFFFF, 0xFFFF, image, 0, utility);
        entry_->SkipPhy = 1;
        EXPECT_EQ(Fill(0xFFFF, 0), c.Status) << c.Name;
        // The record is completed also when a file is refused.
        EXPECT_EQ(function_->Phy->Skip, 1u) << c.Name;
        EXPECT_EQ(std::string(function_->Phy->ImagePath), image) << c.Name;
    }
    (void)VudListFree(&entry_->PhyList);
    AddSection(0xFFFFFFFF, 0xFFFF, "/nonexistent/phy.bin");
    EXPECT_EQ(Fill(0xFFFF, 0), 23u);
}

TEST_F(PhyRecordTest, DowngradeSwitches)
{
    std::string image = File("image.bin", 512);
    struct Case {
        const char *Name;
        uint8_t SectionDowngrade;
        uint8_t EntryDowngrade;
        uint32_t Flags;
        uint8_t Before;
        uint8_t Expected;
    } cases[] = {
        {"section allows", 1, 0, 1, 0, 1},
        {"entry allows", 0, 1, 1, 0, 1},
        {"neither", 0, 0, 1, 1, 0},
        {"kept by flag 0x80", 1, 1, VUD_KEEP_IMAGE_DOWNGRADE, 0, 0},
    };
    for (const Case &c : cases) {
        (void)VudListFree(&entry_->PhyList);
        AddSection(0xFFFFFFFF, 0xFFFF, image, c.SectionDowngrade);
        entry_->PhyDowngrade = c.EntryDowngrade;
        function_->Phy->DowngradeAllowed = c.Before;
        EXPECT_EQ(Fill(0xFFFF, 0, false, c.Flags), 0u) << c.Name;
        EXPECT_EQ(function_->Phy->DowngradeAllowed, c.Expected) << c.Name;
    }
}

TEST_F(PhyRecordTest, UnknownVersionOfANonMarvellPhyIsOnlyLogged)
{
    AddSection(0xFFFFFFFF, 0xFFFF, File("image.bin", 512), 0, "", 0);
    vudtest::LogCapture log(VUD_DEBUG_PRINT);
    EXPECT_EQ(Fill(0xFFFF, 0), 0u);
    EXPECT_TRUE(log.Contains("VudMrvlUpdatePhyNvmVersionFromImage warning - feature not supported")) << log.Text();
    EXPECT_EQ(function_->Phy->ImageVersion[0], 0u);
}

TEST_F(PhyRecordTest, FlbFileWithoutPhyImageForTheDevice)
{
    WYX_4PART_DEVICE_ID id{};
    id.VendorId = 0x8086;
    id.DeviceId = 0x1592;
    std::vector<uint8_t> flb(8192, 0);
    uint32_t space = static_cast<uint32_t>(flb.size());
    std::string nvm(4096, '\x22');
    ASSERT_EQ(WyxBuildNvmFlb(flb.data(), &space, nullptr, 0, &id, 0xFFFF, nvm.data(), 4096), 0u);
    vudtest::TempFile file(std::string(flb.begin(), flb.begin() + space), "combo.flb");
    AddSection(0xFFFFFFFF, 0xFFFF, file.Path());
    vudtest::LogCapture log;
    EXPECT_NE(Fill(0xFFFF, 0), 0u);
    EXPECT_TRUE(log.Contains("FLB file does not have valid PHY NVM image for device '")) << log.Text();
}

TEST_F(PhyRecordTest, FamilyFromTheNvmImage)
{
    uint16_t family = 0;
    EXPECT_EQ(_VudGetPhyFamilyIdFromNvmImage(function_, &family), 0u);
    EXPECT_EQ(family, VUD_PHY_FAMILY_NONE);
    // The NVM image of a two-bank adapter (E810), its first bank valid.
    KEP_DEVICE_LOCATION location = {};
    KEP_ADAPTER_STRUCTURE *record = nullptr;
    ASSERT_EQ(_KepCreateAdapterHandle(&location, &record), 0u);
    record->MacType = KEP_MAC_TYPE_100G_W26;
    function_->AdapterNode->AdapterHandle = record;
    std::string nvm(4096, '\0');
    nvm[0] = '\x40';
    nvm[0x34] = '\x34';
    nvm[0x35] = '\x12';
    vudtest::TempFile file(nvm, "nvm.bin");
    std::snprintf(device_->Nvm.ImagePath, sizeof(device_->Nvm.ImagePath), "%s", file.Path().c_str());
    EXPECT_EQ(_VudGetPhyFamilyIdFromNvmImage(function_, &family), 0u);
    EXPECT_EQ(family, 0x1234);
    function_->AdapterNode->AdapterHandle = nullptr;
    _KepDestroyAdapterHandle(record);
    std::snprintf(device_->Nvm.ImagePath, sizeof(device_->Nvm.ImagePath), "/nonexistent/nvm.bin");
    EXPECT_NE(_VudGetPhyFamilyIdFromNvmImage(function_, &family), 0u);
    EXPECT_EQ(_VudGetPhyFamilyIdFromNvmImage(nullptr, &family), VUD_INVALID_PARAMETER);
}

TEST_F(PhyRecordTest, UpdateFromTheEntry)
{
    VUD_PHY *phy = function_->Phy;
    entry_->SkipPhy = 1;
    entry_->PhyDowngrade = 1;
    // Without PHY NVM support nothing is copied.
    EXPECT_EQ(_VudUpdatePhyStruct(function_, entry_.get(), 1), 0u);
    EXPECT_EQ(phy->Skip, 0u);
    // Without PHY sections only the switches are copied.
    device_->Tdi.VudFuncIsPhyNvmSupported = Supported;
    EXPECT_EQ(_VudUpdatePhyStruct(function_, entry_.get(), 1), 0u);
    EXPECT_EQ(phy->Skip, 1u);
    EXPECT_EQ(phy->DowngradeAllowed, 1u);
    // With sections the PHY is asked for its identity, which needs the
    // adapter.
    AddSection(0xFFFFFFFF, 0xFFFF, File("image.bin", 512));
    EXPECT_EQ(_VudUpdatePhyStruct(function_, entry_.get(), 1), VUD_DEVICE_ERROR);
    EXPECT_EQ(_VudUpdatePhyStruct(nullptr, entry_.get(), 1), VUD_INVALID_PARAMETER);
    // The function copy of a matched entry runs it.
    EXPECT_EQ(_VudUpdateFunctionStruct(function_, entry_.get(), 1), VUD_DEVICE_ERROR);
    device_->Tdi.VudFuncIsPhyNvmSupported = nullptr;
    EXPECT_EQ(_VudUpdateFunctionStruct(function_, entry_.get(), 1), 0u);
}

TEST_F(PhyRecordTest, EntryCheckOfThePhySections)
{
    EXPECT_EQ(_VudValidatePhynvmConfigDevice(device_, entry_.get()), 0u);  // no sections
    std::string good = File("phy.bin", 512);
    AddSection(0xFFFFFFFF, 0xFFFF, good);
    {
        vudtest::LogCapture log;
        EXPECT_EQ(_VudValidatePhynvmConfigDevice(device_, entry_.get()), VUD_CONFIG_FILE_ERROR);
        EXPECT_TRUE(log.Contains("Error:   No support for PHY NVM update for device '")) << log.Text();
    }
    device_->Tdi.VudFuncIsPhyNvmSupported = Supported;
    EXPECT_EQ(_VudValidatePhynvmConfigDevice(device_, entry_.get()), 0u);
    std::string quoted = File("it's.bin", 512);
    struct Case {
        std::string Image;
        std::string Utility;
        std::string Message;
    } cases[] = {
        {"/nonexistent/phy.bin", "", "Error:   Can't open PHY NVM image file [/nonexistent/phy.bin].\n"},
        {quoted, "", "Error:   Invalid characters detected in PHY image file name [" + quoted + "].\n"},
        {good, "/nonexistent/utility.bin", "Error:   Can't open PHY Utility image file [/nonexistent/utility.bin].\n"},
        {good, quoted, "Error:   Invalid characters detected in PHY Utility image file name [" + quoted + "].\n"},
    };
    for (const Case &c : cases) {
        AddSection(1, 0xFFFF, c.Image, 0, c.Utility);
        vudtest::LogCapture log;
        EXPECT_EQ(_VudValidatePhynvmConfigDevice(device_, entry_.get()), VUD_CONFIG_FILE_ERROR) << c.Message;
        EXPECT_EQ(log.Text(), c.Message);
        (void)VudListFree(&entry_->PhyList);
        AddSection(0xFFFFFFFF, 0xFFFF, good);
    }
    // A devlink device is not checked.
    int marker = 0;
    device_->Tdi.VudFuncIsPhyNvmSupported = nullptr;
    device_->DefaultFunction->DevlinkHandle = &marker;
    EXPECT_EQ(_VudValidatePhynvmConfigDevice(device_, entry_.get()), 0u);
    device_->DefaultFunction->DevlinkHandle = nullptr;
    // The whole entry check runs it after the EEPROM check.
    vudtest::LogCapture log;
    EXPECT_EQ(_VudValidateConfigDevice(device_, entry_.get(), 1), VUD_CONFIG_FILE_ERROR);
    EXPECT_TRUE(log.Contains("No support for PHY NVM update for device '")) << log.Text();
}

}  // namespace
