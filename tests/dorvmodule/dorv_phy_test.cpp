// The 40-gigabit module's external PHY on a simulated adapter with a copper
// PHY and its SPI flash: PHY registers through the firmware, ownership
// (NVM resource plus PHY debug mode), the flash search, and the flash
// written and read back through the access layer's PHY-flash entry points.
#include <gtest/gtest.h>

#include <vector>

#include "dorv_i_phy.h"
#include "dorv_module_fixture.h"
#include "dorv_phy.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_phy.h"

namespace {
constexpr uint32_t kFullFlags = 0x70000000u;  // general admin queue, Shadow RAM, flash
constexpr uint32_t kToolsAqFlags = 0x60000000u; // NVM access through the Tools AQ
constexpr uint32_t kFlashSize = 0x80000u;       // JEDEC capacity 0x13

class DorvPhyTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return 0x1589; }
    std::string AdapterLines() const override
    {
        return "external_phy = nvr\nphy_flash_id = 0xEF4013\nphy_firmware = 0x0102\n";
    }
    SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    uint64_t DebugCommands() { return SimFwCommandCount(Device(), DORV_AQC_OPC_SET_PHY_DEBUG); }
};

TEST_F(DorvPhyTest, FlashFoundWrittenAndReadBack)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    uint16_t version = 0;
    ASSERT_EQ(0u, KepGetPhyFirmwareVersion(Handle(), &version));
    EXPECT_EQ(0x0102u, version);

    ASSERT_EQ(0u, KepAcquirePhyFlashOwnership(Handle()));
    EXPECT_EQ(1u, Record()->ApiState.PhyFlashOwned);
    EXPECT_EQ(1u, DebugCommands()); // link management off

    KEP_PHY_FLASH_INFO info = {};
    ASSERT_EQ(0u, KepGetPhyFlashInfo(Handle(), &info));
    EXPECT_EQ(1u, info.Detected);
    EXPECT_EQ(kFlashSize, info.SizeInBytes);

    std::vector<uint8_t> image(4096);
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    ASSERT_EQ(0u, KepWritePhyFlashImage(Handle(), image.data(), static_cast<uint32_t>(image.size()), 1, nullptr));
    std::vector<uint8_t> back(image.size());
    // The whole-flash entry point wants a buffer of the flash's size; the
    // module's read takes any length.
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadPhyFlashImage(Handle(), back.data(), static_cast<uint32_t>(back.size()), nullptr));
    ASSERT_EQ(0u, _KepDorvReadPhyFlashImage(Handle(), back.data(), static_cast<uint32_t>(back.size()), nullptr));
    EXPECT_EQ(image, back);
    uint8_t byte = 0;
    ASSERT_EQ(0u, KepReadPhyFlash8(Handle(), 5, &byte));
    EXPECT_EQ(image[5], byte);

    ASSERT_EQ(0u, KepReleasePhyFlashOwnership(Handle()));
    EXPECT_EQ(0u, Record()->ApiState.PhyFlashOwned);
    EXPECT_EQ(2u, DebugCommands()); // link management back on

    // The PHY model's own NVM holds the image.
    std::vector<uint8_t> stored(image.size());
    ASSERT_TRUE(SimPhyReadNvm(SimPhyOf(SimHostCurrent().adapters.at(0)), 0, stored.data(),
                              static_cast<uint32_t>(stored.size())));
    EXPECT_EQ(image, stored);
}

TEST_F(DorvPhyTest, RegistersThroughTheFirmware)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    SimFwClearCommandLog(Device());
    ASSERT_EQ(0u, KepWritePhyRegister16Ex(Handle(), 30, 0xC500, 0x1234));
    uint16_t value = 0;
    ASSERT_EQ(0u, KepReadPhyRegister16Ex(Handle(), 30, 0xC500, &value));
    EXPECT_EQ(0x1234u, value);
    EXPECT_EQ(1u, SimFwCommandCount(Device(), DORV_AQC_OPC_SET_PHY_REGISTER));
    EXPECT_EQ(1u, SimFwCommandCount(Device(), DORV_AQC_OPC_GET_PHY_REGISTER));
}

TEST_F(DorvPhyTest, RegistersThroughTheMdioRegisters)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    SimFwClearCommandLog(Device());
    ASSERT_EQ(0u, _KepDorvMdioWritePhyRegister(Handle(), 30, 0xC501, 0xBEEF));
    uint16_t value = 0;
    ASSERT_EQ(0u, _KepDorvMdioReadPhyRegister(Handle(), 30, 0xC501, &value));
    EXPECT_EQ(0xBEEFu, value);
    EXPECT_EQ(0u, SimFwCommandOrder(Device()).size());
}

TEST_F(DorvPhyTest, ToolsAqModeKeepsLinkManagement)
{
    ASSERT_EQ(0u, Open(kToolsAqFlags));
    SimFwClearCommandLog(Device());
    EXPECT_EQ(0u, KepAcquirePhyInterface(Handle()));
    EXPECT_EQ(0u, KepReleasePhyInterface(Handle()));
    EXPECT_EQ(0u, DebugCommands());
}

TEST_F(DorvPhyTest, AddressesAndTypes)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    uint32_t address = 99;
    EXPECT_EQ(1u, _KepDorvGetExternalPhyAddress(Handle(), 0, 4, &address));
    EXPECT_EQ(99u, address);
    EXPECT_EQ(0u, _KepDorvGetExternalPhyAddress(Handle(), 0, 0, &address));
    EXPECT_EQ(0u, address);
    EXPECT_EQ(DORV_EXTERNAL_PHY_COPPER, Record()->ApiState.ExternalPhy.ExternalPhyType);
    EXPECT_EQ(1u, Record()->ApiState.ExternalPhy.InfoValid);

    uint8_t before = Record()->ApiState.ExternalPhy.CurrentPhyIndex;
    EXPECT_EQ(1u, _KepDorvSetPhyAddress(Handle(), 17));
    EXPECT_EQ(before, Record()->ApiState.ExternalPhy.CurrentPhyIndex);
}
} // namespace
