// Option-ROM validation of a configuration entry over FLB files built here:
// the file checks, the CIVD rules, the configured component versions
// against the FLB file's, and the combination of components. The device is
// a hand-made 40-gigabit device whose option ROM is supported; the image
// helpers answer its 4-part ID from their in-memory adapter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "devicemodel_fixture.h"
#include "flb_fixture.h"
#include "vud_config_validate.h"
#include "vud_orom_validate.h"
#include "vud_test_support.h"
#include "wyx_fake_adapter.h"

namespace {

using flbfixture::Component;

const WYX_4PART_DEVICE_ID kDevice = {0x8086, 0x1572, 0x8086, 0x0001};
// CIVD 1.515.4: major 1, build 0x0203, patch 4.
constexpr uint32_t kCivd = 0x01020304u;

// PXE 1.2.3, EFI 4.5.300, FCoE 2.0.7 and the CIVD, all for the device.
std::vector<Component> Components(uint32_t Civd = kCivd)
{
    std::vector<Component> components = {
        {WYX_IMAGE_TYPE_PXE, {kDevice}, "pxe", 1, 2, 3},
        {WYX_IMAGE_TYPE_UEFIX64, {kDevice}, "efi", 4, 5, 300},
        {WYX_IMAGE_TYPE_FCOE, {kDevice}, "fcoe", 2, 0, 7},
    };
    if (Civd != 0) {
        components.push_back({WYX_IMAGE_TYPE_CIVD, {kDevice}, flbfixture::CivdData(Civd)});
    }
    return components;
}

bool g_oromSupported = true;
uint32_t g_comboStatus = 0;
WYX_IMAGE_TYPE_LIST g_deviceCombo = {};

uint32_t OromSupported(VUD_DEVICE *, bool *Supported)
{
    *Supported = g_oromSupported;
    return 0;
}

uint32_t DeviceCombo(VUD_DEVICE *, WYX_IMAGE_TYPE_LIST *Combo)
{
    *Combo = g_deviceCombo;
    return g_comboStatus;
}

void SetVersion(VUD_CONFIG_DEVICE &Entry, uint32_t Field, uint8_t A, uint8_t B, uint8_t C, uint8_t D = 0)
{
    uint8_t *v = Entry.OromVersions[Field];
    v[0] = A;
    v[1] = B;
    v[2] = C;
    v[3] = D;
}

std::vector<uint8_t> Version(const VUD_CONFIG_DEVICE &Entry, uint32_t Field)
{
    return std::vector<uint8_t>(Entry.OromVersions[Field], Entry.OromVersions[Field] + 4);
}

class OromValidate : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        g_oromSupported = true;
        g_comboStatus = 0;
        g_deviceCombo = {};
        fake_.Kind(0x30004, 3, kDevice.DeviceId);
        fake_.Vendor.SubsystemVendorId = kDevice.SubsystemVendorId;
        fake_.Vendor.SubsystemId = kDevice.SubsystemDeviceId;
        VUD_FUNCTION *function = devices_.Add("0000:18:00.0", kDevice.DeviceId);
        ASSERT_NE(function, nullptr);
        function->AdapterNode->PciDevice.SubsystemVendorId = kDevice.SubsystemVendorId;
        function->AdapterNode->PciDevice.SubsystemId = kDevice.SubsystemDeviceId;
        function->AdapterNode->AdapterHandle = fake_.Handle();
        device_ = devices_.Device(0);
        device_->Tdi.VudFuncIsOromSupported = OromSupported;
        device_->Tdi.VudFuncGetOromImageCombi = DeviceCombo;
        _VudInitConfigDevice(&entry_);
        std::snprintf(entry_.Name, sizeof(entry_.Name), "X710");
        WriteFlb(Components());
    }
    void TearDown() override
    {
        devices_.Function(0, 0)->AdapterNode->AdapterHandle = nullptr;
        vudtest::ResetLibraryState();
    }

    void WriteFlb(const std::vector<Component> &List) { WriteFile(flbfixture::BuildFlb(List)); }
    void WriteFile(const std::vector<uint8_t> &Bytes)
    {
        std::FILE *file = std::fopen(flbPath_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(Bytes.data(), 1, Bytes.size(), file);
        std::fclose(file);
        std::snprintf(entry_.OromImagePath, sizeof(entry_.OromImagePath), "%s", flbPath_.c_str());
    }

    uint32_t Validate(uint32_t Flags = 1) { return _VudValidateOromConfigDevice(device_, &entry_, Flags); }

    WyxFakeAdapter fake_;
    HandMadeDevices devices_;
    VUD_DEVICE *device_ = nullptr;
    VUD_CONFIG_DEVICE entry_ = {};
    vudtest::TempFile directory_{"", "unused"};
    std::string flbPath_ = directory_.Directory() + "/boot.flb";
};

TEST_F(OromValidate, FileChecksComeFirst)
{
    struct Case {
        const char *Name;
        std::function<void(VUD_CONFIG_DEVICE &)> Setup;
        uint32_t Status;
        const char *Message;
    } cases[] = {
        {"no image", [](VUD_CONFIG_DEVICE &e) { e.OromImagePath[0] = '\0'; }, 0, "Skipping OROM validation.\n"},
        {"bad name", [](VUD_CONFIG_DEVICE &e) { std::snprintf(e.OromImagePath, 64, "boot'.flb"); }, 2,
         "Error:   Invalid characters detected in OROM image file name [boot'.flb].\n"},
        {"unreadable", [](VUD_CONFIG_DEVICE &e) { std::snprintf(e.OromImagePath, 64, "/nonexistent/boot.flb"); },
         2, "Error:   Can't open OROM image file [/nonexistent/boot.flb].\n"},
        {"unreadable without option ROM",
         [](VUD_CONFIG_DEVICE &e) {
             g_oromSupported = false;
             std::snprintf(e.OromImagePath, 64, "/nonexistent/boot.flb");
         },
         2, "Error:   Can't open OROM image file [/nonexistent/boot.flb].\n"},
        {"no option ROM", [](VUD_CONFIG_DEVICE &) { g_oromSupported = false; }, 2,
         "Error:   OROM image is not allowed for device 'X710'.\n"},
    };
    for (const Case &c : cases) {
        SetUp();
        // The skip is a debug line; the rest are messages without time prefixes.
        vudtest::LogCapture log(c.Status == 0 ? 0xFFFFFFFFu : 0u);
        c.Setup(entry_);
        EXPECT_EQ(Validate(), c.Status) << c.Name;
        EXPECT_TRUE(log.Contains(c.Message)) << c.Name << "\n" << log.Text();
        TearDown();
    }
}

TEST_F(OromValidate, RecoveryModeWithoutNvmImageDropsTheOptionRom)
{
    vudtest::LogCapture log;
    device_->Flags |= VUD_FLAG_RECOVERY_MODE;
    EXPECT_EQ(Validate(), 0u);
    EXPECT_STREQ(entry_.OromImagePath, "");
    EXPECT_TRUE(log.Contains("Warning: 8086:1572:8086:0001 adapter is in recovery mode but NVM image is not provided "
                             "with OROM image in the configuration file for device 'X710' - OROM update will not be "
                             "taken.\n"))
        << log.Text();
}

TEST_F(OromValidate, CivdRules)
{
    struct Case {
        const char *Name;
        uint32_t FlbCivd;
        uint32_t EntryCivd;
        uint32_t DeviceCivd;
        uint8_t EntryDowngrade;
        uint8_t DeviceDowngrade;
        uint32_t Flags;
        uint32_t Status;
        uint32_t CivdAfter;
        const char *Message;
    } cases[] = {
        {"taken from the FLB file", kCivd, 0, 0, 0, 0, 1, 0, kCivd, nullptr},
        {"equal", kCivd, kCivd, 0, 0, 0, 1, 0, kCivd, nullptr},
        {"different, downgrade allowed", kCivd, 0x01020305u, 0, 1, 0, 1, 2, 0x01020305u,
         "Error:   Config file CIVD doesn't match FLB image version [config: 1.515.5, image: 1.515.4].\n"},
        {"lower than the device's", kCivd, 0, 0x02000000u, 0, 0, 1, 2, kCivd,
         "Error:   OROM downgrade forbidden [config CIVD: 0x2000000, image CIVD: 0x1020304].\n"},
        {"lower, downgrade allowed", kCivd, 0, 0x02000000u, 1, 0, 1, 0, kCivd, nullptr},
        {"lower, device's downgrade asked", kCivd, 0, 0x02000000u, 1, 0, 0x11, 2, kCivd,
         "Error:   OROM downgrade forbidden"},
        {"lower, device's downgrade allowed", kCivd, 0, 0x02000000u, 0, 1, 0x11, 0, kCivd, nullptr},
        {"higher than the device's", kCivd, 0, 0x01000000u, 0, 0, 1, 0, kCivd, nullptr},
        {"device's unknown", kCivd, 0, 0, 0, 0, 1, 0, kCivd, nullptr},
        {"none in the FLB file, configured", 0, kCivd, 0, 0, 0, 1, 2, kCivd, "Error:   Cannot determine CIVD value.\n"},
        {"none anywhere", 0, 0, 0, 0, 0, 1, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        SetUp();
        vudtest::LogCapture log;
        WriteFlb(Components(c.FlbCivd));
        SetVersion(entry_, VUD_CONFIG_OROM_PXE, 1, 2, 3);
        entry_.Civd = c.EntryCivd;
        entry_.DeviceCivd = c.DeviceCivd;
        entry_.OromDowngrade = c.EntryDowngrade;
        device_->Orom.DowngradeAllowed = c.DeviceDowngrade;
        EXPECT_EQ(Validate(c.Flags), c.Status) << c.Name << "\n" << log.Text();
        EXPECT_EQ(entry_.Civd, c.CivdAfter) << c.Name;
        if (c.Message != nullptr) {
            EXPECT_TRUE(log.Contains(c.Message)) << c.Name << "\n" << log.Text();
        }
        TearDown();
    }
}

TEST_F(OromValidate, ConfiguredVersionsAgainstTheFlbFile)
{
    struct Case {
        const char *Name;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Configured;
        uint32_t Flags;
        uint32_t Status;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> After;
        const char *Message;
    } cases[] = {
        {"equal", {{VUD_CONFIG_OROM_PXE, {1, 2, 3, 0}}, {VUD_CONFIG_OROM_EFI, {4, 5, 44, 1}}}, 1, 0,
         {{VUD_CONFIG_OROM_PXE, {1, 2, 3, 0}}, {VUD_CONFIG_OROM_EFI, {4, 5, 44, 1}}}, nullptr},
        {"all 0xFF takes the FLB file's",
         {{VUD_CONFIG_OROM_PXE, {0xFF, 0xFF, 0xFF, 0xFF}}, {VUD_CONFIG_OROM_EFI, {0xFF, 0xFF, 0xFF, 0xFF}}}, 1, 0,
         {{VUD_CONFIG_OROM_PXE, {1, 2, 3, 0}}, {VUD_CONFIG_OROM_EFI, {4, 5, 44, 1}}}, nullptr},
        {"0 leaves the component out", {{VUD_CONFIG_OROM_PXE, {0xFF, 0xFF, 0xFF, 0xFF}}}, 1, 0,
         {{VUD_CONFIG_OROM_PXE, {1, 2, 3, 0}}, {VUD_CONFIG_OROM_EFI, {0, 0, 0, 0}}}, nullptr},
        {"different", {{VUD_CONFIG_OROM_PXE, {1, 2, 4, 0}}}, 1, 2, {},
         "Error:   Config file OROM version does not match FLB version [PXE: config: 1.2.4.0, FLB: 1.2.3.0].\n"},
        {"missing in the FLB file", {{VUD_CONFIG_OROM_OCD, {1, 0, 0, 0}}}, 0x02, 2, {},
         "Error:   FLB version invalid (null) for OCD.\n"},
        {"versions only, no combination", {{VUD_CONFIG_OROM_PXE, {1, 2, 3, 0}}, {VUD_CONFIG_OROM_FCOE, {2, 0, 7, 0}}},
         0x02, 0, {}, nullptr},
    };
    for (const Case &c : cases) {
        SetUp();
        vudtest::LogCapture log;
        for (const auto &[field, bytes] : c.Configured) {
            SetVersion(entry_, field, bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        EXPECT_EQ(Validate(c.Flags), c.Status) << c.Name << "\n" << log.Text();
        for (const auto &[field, bytes] : c.After) {
            EXPECT_EQ(Version(entry_, field), bytes) << c.Name << " field " << field;
        }
        if (c.Message != nullptr) {
            EXPECT_TRUE(log.Contains(c.Message)) << c.Name << "\n" << log.Text();
        }
        TearDown();
    }
}

TEST_F(OromValidate, SmclpVersionComesFromTheClpOrTheLoaderComponent)
{
    const struct {
        uint32_t ImageType;
        std::vector<uint8_t> Configured;
        uint32_t Status;
    } cases[] = {
        {WYX_IMAGE_TYPE_SETUP, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {WYX_IMAGE_TYPE_CLP_LOADER, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {WYX_IMAGE_TYPE_SETUP, {3, 1, 9, 0}, 0},
        {WYX_IMAGE_TYPE_CLP_LOADER, {3, 1, 8, 0}, 2},
    };
    for (const auto &c : cases) {
        SetUp();
        vudtest::LogCapture log;
        WriteFlb({{c.ImageType, {kDevice}, "clp", 3, 1, 9},
                  {WYX_IMAGE_TYPE_CIVD, {kDevice}, flbfixture::CivdData(kCivd)}});
        const std::vector<uint8_t> &v = c.Configured;
        SetVersion(entry_, VUD_CONFIG_OROM_SMCLP, v[0], v[1], v[2], v[3]);
        EXPECT_EQ(Validate(VUD_OROM_VALIDATE_FLB_VERSIONS_ONLY), c.Status) << c.ImageType << "\n" << log.Text();
        if (c.Status == 0) {
            EXPECT_EQ(Version(entry_, VUD_CONFIG_OROM_SMCLP), (std::vector<uint8_t>{3, 1, 9, 0})) << c.ImageType;
        }
        EXPECT_FALSE(log.Contains("FLB version invalid")) << log.Text();
        TearDown();
    }
}

TEST_F(OromValidate, CombinationNotAllowedListsTheAllowedOnes)
{
    vudtest::LogCapture log;
    SetVersion(entry_, VUD_CONFIG_OROM_PXE, 1, 2, 3);
    SetVersion(entry_, VUD_CONFIG_OROM_FCOE, 2, 0, 7);
    EXPECT_EQ(Validate(), 2u);
    std::string text = log.Text();
    EXPECT_NE(text.find("Error:   Unsupported OROM Combo Image for device 8086-1572-8086-1.\n\t PXE FCOE\n"
                        "Allowed OROM Combo Images:\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\t PXE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t FCOE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t EFI PXE\n"), std::string::npos) << text;
}

TEST_F(OromValidate, AllowedCombinationsShowTheLoaderAsSmclp)
{
    // A loader-style FLB file: its rule for PXE with the CLP reads {PXE,
    // CLP loader, 40G interface}, shown without the interface.
    WriteFlb({{WYX_IMAGE_TYPE_COMBO_RULES, {kDevice}, flbfixture::ComboRulesData(kDevice.DeviceId, 0x43, 0)},
              {WYX_IMAGE_TYPE_PXE, {kDevice}, "pxe", 1, 2, 3},
              {WYX_IMAGE_TYPE_CLP_LOADER, {kDevice}, "loader", 3, 1, 0},
              {WYX_IMAGE_TYPE_40G_INTERFACE, {kDevice}, "shared", 3, 1, 0},
              {WYX_IMAGE_TYPE_CIVD, {kDevice}, flbfixture::CivdData(kCivd)}});
    vudtest::LogCapture log;
    SetVersion(entry_, VUD_CONFIG_OROM_FCOE, 2, 0, 7);
    EXPECT_EQ(Validate(), 2u);
    EXPECT_TRUE(log.Contains("\t FCOE\nAllowed OROM Combo Images:\n")) << log.Text();
    EXPECT_TRUE(log.Contains("\t PXE SMCLP\n")) << log.Text();
}

TEST_F(OromValidate, NoAllowedCombination)
{
    // An exclusive rule that forbids the device's only combination.
    std::vector<Component> components = Components();
    components.insert(components.begin(),
                      {WYX_IMAGE_TYPE_COMBO_RULES, {kDevice}, flbfixture::ComboRulesData(kDevice.DeviceId, 0x3, 0x22)});
    WriteFlb(components);
    vudtest::LogCapture log;
    SetVersion(entry_, VUD_CONFIG_OROM_PXE, 1, 2, 3);
    EXPECT_EQ(Validate(), 2u);
    EXPECT_TRUE(log.Contains("Warning: No allowed OROM Combo Image.\n")) << log.Text();
}

TEST_F(OromValidate, EntryWithoutComponentsTakesTheDevicesCombination)
{
    {
        vudtest::LogCapture log;
        g_deviceCombo.Types[0] = WYX_IMAGE_TYPE_UEFIX64;
        g_deviceCombo.Types[1] = WYX_IMAGE_TYPE_PXE;
        EXPECT_EQ(Validate(), 0u) << log.Text();
        EXPECT_TRUE(log.Contains("Warning: Config file doesn't have any OROM components specified for device 'X710'. "
                                 "Tool will use current device's combo set for the OROM update.\n"))
            << log.Text();
        EXPECT_EQ(Version(entry_, VUD_CONFIG_OROM_PXE), (std::vector<uint8_t>{1, 2, 3, 0}));
        EXPECT_EQ(Version(entry_, VUD_CONFIG_OROM_EFI), (std::vector<uint8_t>{4, 5, 44, 1}));
        EXPECT_EQ(Version(entry_, VUD_CONFIG_OROM_FCOE), (std::vector<uint8_t>{0, 0, 0, 0}));
    }
    // An empty device combination passes without any check; a failing one
    // is returned.
    SetUp();
    EXPECT_EQ(Validate(), 0u);
    EXPECT_EQ(Version(entry_, VUD_CONFIG_OROM_PXE), (std::vector<uint8_t>{0, 0, 0, 0}));
    g_comboStatus = 8;
    EXPECT_EQ(Validate(), 8u);
}

TEST_F(OromValidate, RecoveryModeEntryWithoutComponentsDropsOptionRomMapAndCivd)
{
    vudtest::LogCapture log;
    device_->Flags |= VUD_FLAG_RECOVERY_MODE;
    std::snprintf(entry_.NvmImagePath, sizeof(entry_.NvmImagePath), "image.bin");
    std::snprintf(entry_.EepromMapPath, sizeof(entry_.EepromMapPath), "map.txt");
    EXPECT_EQ(Validate(), 0u);
    EXPECT_STREQ(entry_.OromImagePath, "");
    EXPECT_STREQ(entry_.EepromMapPath, "");
    EXPECT_EQ(entry_.Civd, 0u);
    EXPECT_TRUE(log.Contains("Warning: No OROM versions found in config file for adapter 8086:1572:8086:0001 in "
                             "recovery mode - default OROM versions will be taken from NVM and VPD update will not be "
                             "performed from EEPROM map file.\n"))
        << log.Text();
}

TEST_F(OromValidate, MalformedFlbFileIsRefusedAndChangesNothing)
{
    std::vector<uint8_t> whole = flbfixture::BuildFlb(Components());
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        uint32_t Status;
    } cases[] = {
        {"cut inside a component", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() - 30), 23},
        {"not an FLB file", std::vector<uint8_t>(200, 'x'), 104},
        {"too short for an FLB file", std::vector<uint8_t>(whole.begin(), whole.begin() + 20), 104},
    };
    for (const Case &c : cases) {
        SetUp();
        vudtest::LogCapture log;
        WriteFile(c.Bytes);
        SetVersion(entry_, VUD_CONFIG_OROM_PXE, 0xFF, 0xFF, 0xFF, 0xFF);
        EXPECT_EQ(Validate(), c.Status) << c.Name;
        EXPECT_EQ(entry_.Civd, 0u) << c.Name;
        EXPECT_EQ(Version(entry_, VUD_CONFIG_OROM_PXE), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF})) << c.Name;
        TearDown();
    }
}

TEST_F(OromValidate, EntryCheckRunsTheOptionRomStep)
{
    vudtest::LogCapture log;
    g_oromSupported = false;
    EXPECT_EQ(_VudValidateConfigDevice(device_, &entry_, 1), 2u);
    EXPECT_TRUE(log.Contains("Error:   OROM image is not allowed for device 'X710'.\n")) << log.Text();
}

}  // namespace
