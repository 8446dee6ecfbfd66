// Link capabilities, link modes and pluggable-module access of a simulated
// 100-gigabit adapter, and the speed and link-mode tables behind them.
#include <string>
#include <vector>

#include "keplink.h"
#include "kepregister.h"
#include "sivo_brought_up.h"
#include "sivo_phy.h"
#include "sivo_port_cmds.h"

namespace {

TEST(SivoLinkModes, ThePhyTypeBitGivesTheCodeAndText)
{
    struct Row {
        uint64_t low, high;
        uint32_t code;
        const char *text;
    };
    const Row rows[] = {
        {0, 1ull << 0, 57, "KR2 100gb"},  // low 0 uses the high type
        {0x3, 0, 0, "Unknown"},           // two low bits
        {1ull << 55, 0, 52, "AOC/ACC 100gb"},
        {0, 1ull << 3, 52, "AOC/ACC 100gb"},
        {1ull << 14, 0, 35, "SR 10gb"},
        {1ull << 22, 0, 38, "CR 25gb"},
        {0, 1ull << 14, 78, "AUI8 200gb"},
        {1ull << 40, 0, 0, "Unknown"},    // a bit without a mode
        {0, 0, 0, "Unknown"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const char *text = nullptr;
        EXPECT_EQ(row.code, _KepSivoLinkModeOfPhyType(row.low, row.high, &text));
        EXPECT_STREQ(row.text, text);
    }
}

TEST(SivoLinkModes, PhyTypePairsIntersectOnEitherHalf)
{
    const uint64_t a[2] = {0x10, 0};
    const uint64_t b[2] = {0x30, 0};
    const uint64_t c[2] = {0x1, 0x4};
    const uint64_t d[2] = {0x2, 0x4};
    EXPECT_TRUE(_KepSivoPhyTypesIntersect(a, b));
    EXPECT_FALSE(_KepSivoPhyTypesIntersect(a, c));
    EXPECT_TRUE(_KepSivoPhyTypesIntersect(c, d));
    EXPECT_FALSE(_KepSivoPhyTypesIntersect(nullptr, d));
}

class SivoPhyAccess : public SivoBroughtUp {};

TEST_F(SivoPhyAccess, MinimumSpeedsFollowTheDeviceAndTheFastestSpeed)
{
    struct Row {
        uint16_t device;
        uint32_t in, out;
    };
    const Row rows[] = {
        // 25 Gb/s with 100 Gb/s keeps 25 Gb/s and loses 10 Gb/s and below.
        {0x1592, kSivoSpeed25G | kSivoSpeed100G | kSivoSpeed10G | kSivoSpeed1G | kSivoSpeed100M,
         kSivoSpeed25G | kSivoSpeed100G},
        // Without 100 or 200 Gb/s only 100 Mb/s goes.
        {0x1592, kSivoSpeed25G | kSivoSpeed10G | kSivoSpeed100M, kSivoSpeed25G | kSivoSpeed10G},
        // A copper-only device keeps all speeds.
        {0x1594, kSivoSpeed100G | kSivoSpeed1G | kSivoSpeed100M, kSivoSpeed100G | kSivoSpeed1G | kSivoSpeed100M},
        // A copper-only device without 100 Mb/s support loses only that.
        {0x124E, kSivoSpeed100G | kSivoSpeed1G | kSivoSpeed100M, kSivoSpeed100G | kSivoSpeed1G},
    };
    const uint16_t saved = hw_->device_id;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.device);
        hw_->device_id = row.device;
        uint32_t speeds = row.in;
        _KepSivoMaskMinSupportedSpeeds(handle_, &speeds);
        EXPECT_EQ(row.out, speeds);
    }
    hw_->device_id = saved;
}

TEST_F(SivoPhyAccess, LinkCapabilitiesComeFromThePhyCapabilities)
{
    const uint64_t before = SimFwCommandCount(SivoSimDevice(), 0x0600);
    uint32_t speeds = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkCapabilities(handle_, &speeds));
    // The simulated PHY reports 10GBASE-SR only.
    EXPECT_EQ(kSivoSpeed10G, speeds);
    EXPECT_LT(before, SimFwCommandCount(SivoSimDevice(), 0x0600));

    // An FPGA device answers without a command.
    hw_->fpga_device = 1;
    const uint64_t count = SimFwCommandCount(SivoSimDevice(), 0x0600);
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkCapabilities(handle_, &speeds));
    EXPECT_EQ(kSivoFpgaLinkCapabilities, speeds);
    EXPECT_EQ(count, SimFwCommandCount(SivoSimDevice(), 0x0600));
    hw_->fpga_device = 0;
}

TEST_F(SivoPhyAccess, LinkModeIsTheActivePhyTypeAndIsRegistered)
{
    const uint32_t code = KepGetLinkMode(handle_);
    EXPECT_EQ(35u, code);
    EXPECT_STREQ("SR 10gb", KepGetLinkModeName(static_cast<int32_t>(code)));
    EXPECT_STREQ("Unknown", KepGetLinkModeName(0));
}

TEST_F(SivoPhyAccess, ModuleEepromBytesAndPagesOverTheSffCommand)
{
    uint8_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadI2CEeprom8(handle_, 0, &value));
    EXPECT_EQ(0x03, value); // SFP identifier
    ASSERT_EQ(KEP_SUCCESS, KepReadI2CEeprom8(handle_, 20, &value));
    EXPECT_EQ('S', value); // vendor name

    // A bus address of 3 is page 3 of the module EEPROM at 0xA0.
    ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteI2CByte(handle_, 0x80, 3, 0x5A));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReadI2CByte(handle_, 0x80, 3, &value));
    EXPECT_EQ(0x5A, value);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReadI2CByte(handle_, 0x80, 0, &value));
    EXPECT_EQ(0x00, value); // page 0 untouched
    // The diagnostics page at 0xA2.
    ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteI2CByte(handle_, 0x10, 0xA2, 0x77));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReadI2CByte(handle_, 0x10, 0xA2, &value));
    EXPECT_EQ(0x77, value);
    // A bus the module does not answer on is the firmware's refusal.
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, _KepSivoReadI2CByte(handle_, 0, 0xB0, &value));
    EXPECT_EQ(8u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_SFF_EEPROM));
}

TEST_F(SivoPhyAccess, MdioWithoutAnExternalPhyFails)
{
    uint16_t value = 0;
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepReadPhyRegister16Ex(handle_, 1, 2, &value));
    EXPECT_EQ(1u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_READ_MDIO));
}

} // namespace

namespace {

// An adapter whose board carries a PHY ID EEPROM with a write-protect pin;
// the ID EEPROM's handle is taken as found (alternate context, 4096 bytes),
// as the support check would record it, and the operations are called directly.
class SivoPhyIdNvm : public SivoBroughtUp {
protected:
    std::string ExtraAdapterKeys() const override { return "phy_id_eeprom = yes\n"; }
    void SetUp() override
    {
        SivoBroughtUp::SetUp();
        hw_->phy_id_found = 1;
        hw_->phy_id_supported = 1;
        hw_->phy_id_alt_context = 1;
        hw_->phy_id_size = 4096;
        hw_->phy_id_handle = 0x0203;
    }
    bool WriteProtected()
    {
        uint16_t controller = 0;
        uint8_t pin = 0;
        bool value = false;
        EXPECT_EQ(KEP_SUCCESS, KepGetGpioNode(handle_, hw_->phy_id_handle, 0x48, 11, &controller, &pin));
        EXPECT_EQ(KEP_SUCCESS, KepGetGpioPinValue(handle_, controller, pin, &value));
        return value;
    }
};

std::vector<uint32_t> g_progress;
void Record(uint32_t Percent) { g_progress.push_back(Percent); }

TEST_F(SivoPhyIdNvm, ImageWriteLiftsWriteProtectionAndRestoresIt)
{
    ASSERT_TRUE(WriteProtected());
    // With the pin set the EEPROM refuses a byte.
    EXPECT_EQ(KEP_STATUS_MPHY_READ_FAILED, _KepSivoWritePhyIdNvm8(handle_, 0, 0x12));

    std::vector<uint8_t> image(200);
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    g_progress.clear();
    const uint64_t start = SimClockNow();
    ASSERT_EQ(KEP_SUCCESS, _KepSivoWritePhyIdNvmImage(handle_, image.data(), static_cast<uint32_t>(image.size()), Record));
    EXPECT_TRUE(WriteProtected());
    // A 200-byte image reports every 20 bytes, and every byte waits 5 ms.
    EXPECT_EQ(10u, g_progress.size());
    EXPECT_EQ(100u, g_progress.back());
    EXPECT_LE(200ull * 5000000ull, SimClockNow() - start); // nanoseconds

    std::vector<uint8_t> back(image.size());
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReadPhyIdNvmImage(handle_, back.data(), static_cast<uint32_t>(back.size()), nullptr));
    EXPECT_EQ(image, back);
    uint8_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReadPhyIdNvm8(handle_, 7, &value));
    EXPECT_EQ(image[7], value);

    // A 2-byte image reports after every byte.
    g_progress.clear();
    ASSERT_EQ(KEP_SUCCESS, _KepSivoWritePhyIdNvmImage(handle_, image.data(), 2, Record));
    EXPECT_EQ((std::vector<uint32_t>{50, 100}), g_progress);
}

TEST_F(SivoPhyIdNvm, BadImagesAndAMissingHandleAreRefused)
{
    std::vector<uint8_t> image(4097, 0);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoWritePhyIdNvmImage(handle_, image.data(), 4097, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoWritePhyIdNvmImage(handle_, image.data(), 0, nullptr));
    EXPECT_EQ(0u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_WRITE_I2C));
    hw_->phy_id_found = 0;
    hw_->phy_id_alt_context = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoWritePhyIdNvmImage(handle_, image.data(), 4, nullptr));
    EXPECT_EQ(0u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_WRITE_I2C));
    // A node without a write-protect pin is "GPIO not found".
    uint16_t controller = 0;
    uint8_t pin = 0;
    EXPECT_EQ(KEP_STATUS_GPIO_NOT_FOUND, KepGetGpioNode(handle_, 0x0203, 0x47, 11, &controller, &pin));
}

} // namespace
