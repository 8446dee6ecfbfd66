// The Tamsker copper PHY's firmware version and the Broadcom PHY's reset
// and firmware upload on simulated 40-gigabit adapters: the version parts
// from the PHY's registers, an image loaded into the PHY's RAM and started,
// an image the PHY's check rejects, and images refused before the PHY is
// touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicegen_i.h"
#include "dorv_ext_phy.h"
#include "dorv_module_fixture.h"
#include "kepphyeeprom.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "sim_host.h"
#include "sim_phy.h"

namespace {
constexpr uint32_t kAdminQueueFlags = 0x10000000u;

SimPhy *Phy() { return SimPhyOf(SimHostCurrent().adapters.at(0)); }

class DorvTamskerTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return 0x1589; }
    std::string AdapterLines() const override
    {
        return "external_phy = nvr\nphy_flash_id = 0xEF4013\nphy_firmware = 0x0312\n";
    }
};

TEST_F(DorvTamskerTest, VersionPartsFromThePhyRegisters)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    SimPhyStore(Phy(), 0x1E, 0xC885, 0x00A7);
    SimPhyStore(Phy(), 0x1E, 0xC88F, 0x1234);
    KEP_PHY_FIRMWARE_VERSION version = {};
    ASSERT_EQ(0u, KepGetPhyFirmwareVersionEx(Handle(), 0, &version));
    const uint32_t parts[KEP_PHY_VERSION_FIELD_COUNT] = {0x03, 0x12, 0x0A, 0x07, 0x34};
    for (uint32_t i = 0; i < KEP_PHY_VERSION_FIELD_COUNT; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(KEP_PHY_VERSION_PRESENT | parts[i], version.Field[i]);
    }
    char text[32] = {};
    ASSERT_EQ(0u, KepGetPhyFirmwareVersionExString(Handle(), 0, text, sizeof text));
    EXPECT_STREQ("3.12.A.7.34", text);

    const struct {
        uint32_t Kind;
        char *Text;
        uint64_t Size;
    } refused[] = {{1, text, sizeof text}, {0, nullptr, sizeof text}, {0, text, 0}};
    for (const auto &row : refused) {
        SCOPED_TRACE(row.Kind);
        EXPECT_EQ(1u, _KepDorvTamskerGetPhyFirmwareVersionExString(Handle(), row.Kind, row.Text, row.Size));
    }
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepDorvTamskerGetPhyFirmwareVersionExString(nullptr, 0, text, 8));
}

class DorvBroadcomTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return 0x15FF; }
    std::string AdapterLines() const override { return "external_phy = bcm\n"; }
};

// An image of Words words whose last word makes the 32-bit sum zero (or,
// with Broken, not).
std::vector<uint8_t> Image(uint32_t Words, bool Broken)
{
    std::vector<uint8_t> bytes;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < Words; i++) {
        uint32_t word = i + 1 == Words ? 0u - sum + (Broken ? 1u : 0u) : 0xE59F0000u + i * 0x10001u;
        sum += word;
        for (uint32_t b = 0; b < 4; b++) {
            bytes.push_back(static_cast<uint8_t>(word >> (8 * b)));
        }
    }
    return bytes;
}

std::vector<uint32_t> g_progress;
void Progress(uint32_t Percent) { g_progress.push_back(Percent); }

TEST_F(DorvBroadcomTest, ImageLoadedStartedAndChecked)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    const struct {
        const char *Name;
        uint32_t Words;
        bool Broken;
        KEP_STATUS Status;
    } rows[] = {
        {"good image", 200, false, KEP_SUCCESS},
        {"image the PHY's check rejects", 200, true, KEP_STATUS_EEPROM_FW_CRC_MISMATCH},
        {"one word", 1, false, KEP_SUCCESS},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        g_progress.clear();
        std::vector<uint8_t> image = Image(row.Words, row.Broken);
        EXPECT_EQ(row.Status,
                  KepUploadFirmwareModule(Handle(), 0, image.data(), static_cast<uint32_t>(image.size()), Progress));
        EXPECT_EQ(row.Words, Phy()->bcm.imageWords);
        EXPECT_TRUE(Phy()->bcm.running);
        EXPECT_EQ(0x2040u, SimPhyStored(Phy(), 1, 0x0000));
        // Progress every 256 bytes, from 0.
        ASSERT_FALSE(g_progress.empty());
        EXPECT_EQ(0u, g_progress.front());
        EXPECT_EQ((image.size() + 255) / 256, g_progress.size());
        EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
    }
}

TEST_F(DorvBroadcomTest, ImagesRefusedBeforeThePhyIsTouched)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    std::vector<uint8_t> image = Image(4, false);
    const struct {
        const char *Name;
        uint32_t Kind;
        void *Image;
        uint32_t Length;
        KEP_STATUS Status;
    } rows[] = {
        {"six bytes", 0, image.data(), 6, KEP_STATUS_FLASH_IMAGE_BAD},
        {"no length", 0, image.data(), 0, 1},
        {"module kind 1", 1, image.data(), 16, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Status, _KepDorvBcmUploadFirmwareModule(Handle(), row.Kind, row.Image, row.Length, nullptr));
        EXPECT_EQ(0u, Phy()->registers.count(0x1Eu << 16 | 0x4188u)); // the processor was never held
        EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
    }
}

TEST_F(DorvBroadcomTest, ResetWaitsForBothBlocks)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    ASSERT_EQ(0u, KepResetPhy(Handle()));
    EXPECT_EQ(1u, SimPhyStored(Phy(), 0x1E, 0x4191));
    EXPECT_EQ(0x2040u, SimPhyStored(Phy(), 1, 0x0000));
    EXPECT_EQ(0x2040u, SimPhyStored(Phy(), 3, 0x0000));
    EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
}
} // namespace
