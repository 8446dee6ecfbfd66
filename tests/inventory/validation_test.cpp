// Validation of a configuration entry: EEPLAYOUT pairs, the double-reboot
// feature, image file names and files that cannot be opened, EEPROM map and
// user-settings files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../vud/vud_test_support.h"
#include "inventory_fixture.h"
#include "vud_config_match.h"
#include "vud_config_validate.h"

namespace {

TEST(EepLayout, AllowedPairs)
{
    // A layout belongs to certain MAC types and is not a simple range. Type 0x43 takes 3 and 4,
    // layout 8 serves both 0x30004 and 0x30006, and 0x50003 refuses the layout 10 that 0x50001
    // takes.
    struct Case {
        uint64_t MacType;
        uint32_t Layout;
        bool Allowed;
    } cases[] = {
        {0x40, 1, true},     {0x40, 2, false},    {0x42, 2, true},     {0x43, 3, true},     {0x43, 4, true},
        {0x45, 4, true},     {0x46, 4, false},    {0x46, 5, true},     {0x48, 6, true},     {0x30002, 9, true},
        {0x30003, 7, true},  {0x30004, 8, true},  {0x30006, 8, true},  {0x30006, 9, false}, {0x50001, 10, true},
        {0x50003, 10, false}, {0x70001, 1, false},
    };
    for (const Case &c : cases) {
        // std::hex stays in force for the rest of the message, so layout 10 is printed as "a".
        EXPECT_EQ(_VudIsEepLayoutAllowed(c.MacType, c.Layout), c.Allowed) << std::hex << c.MacType << " " << c.Layout;
    }
}

class ValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_device = m_devices.Add(1, VUD_FLAG_SELECTED | VUD_FLAG_NORMAL_MODE);
        ASSERT_NE(m_device, nullptr);
        // Zeroed by make_unique, so no image, map or settings file is named until a test fills in
        // a path. Mode 3 lets the entry apply in normal operation and in recovery.
        m_entry = std::make_unique<VUD_CONFIG_DEVICE>();
        m_entry->Mode = 3;
        std::snprintf(m_entry->Name, sizeof(m_entry->Name), "X710");
    }
    HandMadeDeviceList m_devices;
    VUD_DEVICE *m_device = nullptr;
    std::unique_ptr<VUD_CONFIG_DEVICE> m_entry;
};

TEST_F(ValidationTest, FeaturesAndLayoutOnAnAdapterOfAnotherFamily)
{
    // The hand-made adapter has no family: MAC type 0.
    EXPECT_EQ(_VudValidateDeviceFeatures(m_device, m_entry.get()), 0u);
    // Bit 0x40 is free of any adapter restriction, unlike bit 0x1 further down; both are tried on
    // the same adapter.
    m_entry->Features = 0x40;
    EXPECT_EQ(_VudValidateDeviceFeatures(m_device, m_entry.get()), 0u);
    vudtest::LogCapture log;
    m_entry->Features = 0x1;
    EXPECT_EQ(_VudValidateDeviceFeatures(m_device, m_entry.get()), VUD_CONFIG_FILE_ERROR);
    EXPECT_TRUE(log.Contains("'Double reboot' feature not allowed for the adapter '")) << log.Text();
    m_entry->EepromLayout = 3;
    // MAC type 0 has no permitted layout 3, which gives the error.
    EXPECT_EQ(_VudValidateEepLayout(m_device, m_entry.get(), 0), VUD_CONFIG_FILE_ERROR);
    EXPECT_TRUE(log.Contains("Incorrect EEPLAYOUT for this type of NIC.\n"));
    // The same device and layout pass once the flag asks to keep the layout, so the pair is then
    // not checked.
    EXPECT_EQ(_VudValidateEepLayout(m_device, m_entry.get(), VUD_KEEP_EEP_LAYOUT), 0u);
    EXPECT_EQ(_VudValidateEepLayout(nullptr, m_entry.get(), 0), VUD_INVALID_PARAMETER);
}

TEST_F(ValidationTest, NvmImageNamesAndFiles)
{
    vudtest::LogCapture log;
    EXPECT_EQ(_VudValidateNvmConfigDevice(m_device, m_entry.get()), 0u);  // no image named
    // A single apostrophe is enough to have the name refused.
    std::snprintf(m_entry->NvmImagePath, sizeof(m_entry->NvmImagePath), "/tmp/it's.bin");
    EXPECT_EQ(_VudValidateNvmConfigDevice(m_device, m_entry.get()), VUD_CONFIG_FILE_ERROR);
    EXPECT_TRUE(log.Contains("Invalid characters detected in NVM image file name [/tmp/it's.bin].\n")) << log.Text();
    m_entry->Mode = 2;  // recovery only: not checked for a device in normal operation
    EXPECT_EQ(_VudValidateNvmConfigDevice(m_device, m_entry.get()), 0u);
    m_entry->Mode = 3;
    // This name has no forbidden character, so the check gets as far as opening the file.
    std::snprintf(m_entry->NvmImagePath, sizeof(m_entry->NvmImagePath), "/nonexistent/image.bin");
    EXPECT_EQ(_VudValidateNvmConfigDevice(m_device, m_entry.get()), VUD_CONFIG_FILE_ERROR);
    EXPECT_TRUE(log.Contains("Can't open NVM image file [/nonexistent/image.bin].\n"));
}

TEST_F(ValidationTest, ChainStopsAtMapAndSettingsFiles)
{
    vudtest::LogCapture log;
    // With every path empty the whole chain passes, which makes the failures below the work of the
    // one path added each time.
    EXPECT_EQ(_VudValidateConfigDevice(m_device, m_entry.get(), 1), 0u);
    std::snprintf(m_entry->EepromMapPath, sizeof(m_entry->EepromMapPath), "/nonexistent/map.txt");
    EXPECT_EQ(_VudValidateConfigDevice(m_device, m_entry.get(), 1), VUD_CONFIG_FILE_ERROR);
    EXPECT_TRUE(log.Contains("Can't open NVM map file [/nonexistent/map.txt].\n"));
    // The map path must be emptied first, or the chain would stop at the map file again and not
    // reach the settings file.
    m_entry->EepromMapPath[0] = '\0';
    std::snprintf(m_entry->EepSettingsPath, sizeof(m_entry->EepSettingsPath), "/nonexistent/settings.txt");
    EXPECT_EQ(_VudValidateConfigDevice(m_device, m_entry.get(), 1), VUD_CONFIG_FILE_ERROR);
    EXPECT_TRUE(log.Contains("Can't open User Settings file [/nonexistent/settings.txt].\n"));
    // A device in recovery mode is not asked for its user settings.
    m_device->Flags = VUD_FLAG_SELECTED | VUD_FLAG_RECOVERY_MODE;
    // The missing settings file is still named in the entry, and mode 3 still covers the device.
    // The changed device flags alone turn the error into success.
    EXPECT_EQ(_VudValidateConfigDevice(m_device, m_entry.get(), 1), 0u);
}

TEST_F(ValidationTest, RoImageOnAnAdapterWithoutRoModule)
{
    vudtest::LogCapture log;
    // Both images are named because the refusal is reported in two parts: first the RO image with
    // the entry's name, X710, then the NVM image file whose entry the user should verify.
    std::snprintf(m_entry->RoImagePath, sizeof(m_entry->RoImagePath), "ro.bin");
    std::snprintf(m_entry->NvmImagePath, sizeof(m_entry->NvmImagePath), "nvm.bin");
    // The adapter is the reason for the refusal: the log speaks of an image that is not allowed,
    // not of a file that cannot be opened.
    EXPECT_EQ(_VudValidateRoModuleDevice(m_device, m_entry.get()), VUD_CONFIG_FILE_ERROR);
    EXPECT_TRUE(log.Contains("RO image is not allowed for device 'X710'.\n"));
    EXPECT_TRUE(log.Contains("Unable to proccess NVM Image File: 'nvm.bin'.\nPlease verify if 'NVM IMAGE: nvm.bin' "
                             "configuration file entry is valid.\n"))
        << log.Text();
}

}  // namespace
