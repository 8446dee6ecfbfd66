// Device records: the BAR walk, BAR look-ups and the device-ID override
// registry.
#include <gtest/gtest.h>

#include <vector>

#include "device_i.h"
#include "esxinosstate_i.h"
#include "osbringup_host.h"

namespace {

struct BarCase {
    const char *name;
    uint32_t bars[6];
    std::vector<std::pair<uint32_t, uint64_t>> resources;
};

class DeviceRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOsLayer();
        ASSERT_TRUE(host_.Ok()) << host_.Error();
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    }
    void TearDown() override
    {
        (void)KepExitOs();
        ResetOsLayer();
    }
    KEP_DEVICE Read(const TestFunction &function)
    {
        WriteFunction(host_, function);
        KEP_DEVICE_LOCATION location = {};
        location.Bus = function.bus;
        location.DeviceFunction = KepMakeDeviceFunction(function.device, function.function);
        location.AccessRoute = 6;
        KEP_DEVICE device = {};
        EXPECT_EQ(0u, KepGetDeviceInformation(location, &device));
        return device;
    }

    TempSimHost host_{RootHost()};
};

TEST_F(DeviceRecord, BarWalk)
{
    const BarCase cases[] = {
        {"first BAR zero still counts", {0, 0xE001, 0, 0, 0, 0}, {{2, 0}, {1, 0xE000}}},
        {"64-bit BAR consumes the next", {0, 0, 0, 0, 0xF000000C, 0x12}, {{2, 0}, {2, 0x12F0000000ull}}},
        {"64-bit BAR in the last place ends the walk", {0xF1000000, 0, 0, 0, 0, 0xF2000004}, {{2, 0xF1000000}}},
        {"32-bit memory keeps its address", {0xF3000008, 0xE0C1, 0xF4000000, 0, 0, 0},
         {{2, 0xF3000000}, {1, 0xE0C0}, {2, 0xF4000000}}},
    };
    uint8_t bus = 0x10;
    for (const auto &c : cases) {
        TestFunction function = {bus++, 0, 0, 0x8086, 0x1572};
        std::copy(std::begin(c.bars), std::end(c.bars), function.bars);
        KEP_DEVICE device = Read(function);
        ASSERT_EQ(c.resources.size(), +device.ResourceCount) << c.name;
        for (size_t i = 0; i < c.resources.size(); i++) {
            EXPECT_EQ(c.resources[i].first, +device.Resources[i].Type) << c.name << " " << i;
            EXPECT_EQ(c.resources[i].second, +device.Resources[i].Address) << c.name << " " << i;
        }
    }
}

TEST_F(DeviceRecord, BarLookUpsCountByType)
{
    TestFunction function = {0x20, 0, 0, 0x8086, 0x1572};
    uint32_t bars[6] = {0xF3000000, 0xE001, 0xF4000000, 0, 0, 0};
    std::copy(std::begin(bars), std::end(bars), function.bars);
    KEP_DEVICE device = Read(function);
    EXPECT_EQ(0xF4000000u, KepGetDeviceBarAddress(&device, 1, KEP_RESOURCE_TYPE_MEMORY));
    EXPECT_EQ(0u, KepGetDeviceBarAddress(&device, 2, KEP_RESOURCE_TYPE_MEMORY));
    uint16_t port = 1;
    KepGetDeviceIoPortAddress(nullptr, &device, &port);
    EXPECT_EQ(0xE000, port);
    device.KindTag = 0;
    EXPECT_EQ(0u, KepGetDeviceBarAddress(&device, 0, KEP_RESOURCE_TYPE_MEMORY));
}

TEST_F(DeviceRecord, OverridesReplaceAndFill)
{
    TestFunction intel = {0x30, 0, 0, 0x8086, 0x1572};
    TestFunction other = {0x31, 0, 0, 0x1678, 0x0D58};
    WriteFunction(host_, intel);
    WriteFunction(host_, other);
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x31;
    location.AccessRoute = 6;
    EXPECT_EQ(1u, KepSetDeviceIdOverride(&location, 0, nullptr));
    EXPECT_EQ(0u, KepSetDeviceIdOverride(&location, 0x1111, nullptr));
    EXPECT_EQ(0u, KepSetDeviceIdOverride(&location, 0x2222, nullptr));
    uint16_t deviceId = 0;
    EXPECT_EQ(0u, _KepGetDeviceIdOverride(&location, &deviceId));
    EXPECT_EQ(0x2222, deviceId);
    KEP_DEVICE device = {};
    EXPECT_EQ(0u, KepGetDeviceInformation(location, &device));
    EXPECT_EQ(0x2222, +device.DeviceId);
    EXPECT_EQ(0x1678, +device.VendorId);

    location.Bus = 0x30;
    PCI_DEVICE image = {};
    image.VendorId = 0x1234;
    EXPECT_EQ(0u, KepSetDeviceIdOverride(&location, 0x3333, &image));
    EXPECT_EQ(0x3333, image.DeviceId);
    EXPECT_EQ(0x8086, image.VendorId);

    // The registry holds 128 locations; the 129th distinct one is refused.
    for (uint32_t bus = 0x40; bus < 0x40 + 126; bus++) {
        location.Bus = static_cast<uint8_t>(bus);
        ASSERT_EQ(0u, KepSetDeviceIdOverride(&location, 0x4444, nullptr)) << bus;
    }
    location.Bus = 0xF0;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepSetDeviceIdOverride(&location, 0x4444, nullptr));
    EXPECT_EQ(KEP_STATUS_DEVICE_NOT_FOUND, _KepGetDeviceIdOverride(&location, &deviceId));
    // A new bring-up empties it.
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    location.Bus = 0x31;
    EXPECT_EQ(KEP_STATUS_DEVICE_NOT_FOUND, _KepGetDeviceIdOverride(&location, &deviceId));
}

TEST_F(DeviceRecord, RecordLayouts)
{
    EXPECT_EQ(16u, sizeof(KEP_DEVICE_LOCATION));
    EXPECT_EQ(140u, sizeof(KEP_DEVICE));
    EXPECT_EQ(10u, sizeof(KEP_VENDOR_INFORMATION));
    KEP_DEVICE_LOCATION location = {};
    EXPECT_FALSE(KepIsKepDeviceLocation(&location));
    location.KindTag = KEP_DEVICE_KIND_TAG;
    EXPECT_TRUE(KepIsKepDeviceLocation(&location));
    EXPECT_FALSE(KepIsKepDevice(nullptr));
}
} // namespace
