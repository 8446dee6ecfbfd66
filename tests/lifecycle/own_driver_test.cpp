// Adapters opened through the own kernel access driver: the OS context holds
// the driver's device pointer and the kernel-mode context, exclusive use
// marks the device in use, and release gives everything back.
#include "lifecycle_fixture.h"

#include "esxinadapteros_i.h"
#include "pci_i.h"
#include "pcislot_i.h"
#include "kepbytes.h"
#include "esxinmoxdriver_i.h"
#include "sim_moxdriver.h"

#include <filesystem>
#include <fstream>

namespace {
class OwnDriverTest : public LifecycleTest {
protected:
    std::string Description() const override
    {
        std::string text = LifecycleHostDescription();
        text.insert(text.find("sysname"), "drivers = revazoza64e\n");
        // The driver lists the functions of /proc/bus/pci.
        for (size_t at = text.find("driver = "); at != std::string::npos; at = text.find("driver = ", at + 1)) {
            text.insert(text.find('\n', at) + 1, "proc_listed = yes\n");
        }
        return text;
    }

    void SetUp() override
    {
        LifecycleTest::SetUp();
        (void)KepExitOs();
        _KepResetOsLayerStateForTest();
        SimMoxReset();
        // The driver's module file, so that the driver counts as installed.
        std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
        ASSERT_FALSE(KepIsDriverlessMode());
    }

    void TearDown() override
    {
        LifecycleTest::TearDown();
        SimMoxReset();
    }
};

TEST_F(OwnDriverTest, AdapterGetsTheDriversResources)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x10), nullptr, &handle, 0));
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
    EXPECT_EQ(0u, adapter->DriverlessConnection);
    EXPECT_EQ(-1, adapter->BaseDriverDescriptor);
    ASSERT_NE(nullptr, adapter->OsContext);
    EXPECT_NE(0u, adapter->OsContext->OwnDriverDevicePointer);
    ASSERT_NE(0u, adapter->OsContext->KernelModeContextAddress);

    // The kernel-mode context carries the interrupt line and the MAC type.
    uint8_t context[KEP_KERNEL_MODE_CONTEXT_SIZE] = {};
    _KepMoxKernelToUserCopy(context, adapter->OsContext->KernelModeContextAddress, sizeof(context));
    EXPECT_EQ(11u, KepGetLe32(context + 16));
    EXPECT_EQ(0x70002u, KepGetLe32(context + 20));
    EXPECT_EQ(0, _KepOsSpecHasInterruptOccurred(adapter));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}

TEST_F(OwnDriverTest, ExclusiveUseMarksTheDeviceInUse)
{
    KEP_ADAPTER_HANDLE first = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x20), nullptr, &first, 0x80000000u));
    KEP_DEVICE_LOCATION location = _KepGetAdapterStructure(first)->DeviceLocation;
    EXPECT_TRUE(_KepMoxDriverIsDeviceInUse(&location));

    KEP_ADAPTER_HANDLE second = nullptr;
    EXPECT_EQ(KEP_STATUS_ADAPTER_IN_USE, KepInitializeAdapter(PlainLocation(0x20), nullptr, &second, 0x80000000u));
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(1u, _KepGetAdapterHandleCountForTest());

    EXPECT_EQ(0u, KepReleaseAdapter(first));
    EXPECT_FALSE(_KepMoxDriverIsDeviceInUse(&location));
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x20), nullptr, &second, 0x80000000u));
    EXPECT_EQ(0u, KepMarkAdapterNotInUse(second, 0));
    EXPECT_EQ(0u, KepReleaseAdapter(second));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepMarkAdapterNotInUse(second, 0));
}

// A hot-plug capable root port at 00:1c.0 above the 100-gigabit adapter's
// bus 0x10, written into the host's /proc/bus/pci so that the driver lists it.
class BridgeTest : public OwnDriverTest {
protected:
    void SetUp() override
    {
        OwnDriverTest::SetUp();
        uint8_t space[256] = {};
        KepPutLe16(space + 0x00, 0x8086);
        KepPutLe16(space + 0x02, 0x1234);
        KepPutLe16(space + 0x06, 0x0010);  // capability list
        space[0x0A] = 0x04;                // PCI-to-PCI bridge
        space[0x0B] = 0x06;
        space[0x0E] = 0x01;                // type 1 header
        space[0x19] = 0x10;                // secondary bus
        space[0x1A] = 0x10;
        space[0x34] = 0x40;
        space[0x40] = 0x10;                // PCI Express capability, last in the list
        KepPutLe16(space + 0x42, 0x0142);  // root port, slot implemented
        KepPutLe16(space + 0x48, 0x0020);  // Max_Payload_Size code 1
        KepPutLe32(space + 0x54, 0x00000052);  // power controller, indicator, hot-plug capable
        KepPutLe16(space + 0x58, 0x0020);  // hot-plug interrupt enabled
        KepPutLe16(space + 0x5A, 0x0040);  // presence detected
        const std::string folder = host_->RootPath("/proc/bus/pci/00");
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/1c.0", std::ios::binary).write(reinterpret_cast<const char *>(space), sizeof(space));
        device_ = LocationOnBus(0x10);
        bridge_ = LocationOnBus(0x00);
    }

    uint16_t BridgeWord(uint32_t offset)
    {
        uint16_t value = 0;
        EXPECT_EQ(0u, KepReadPciConfigWord(bridge_, offset, &value));
        return value;
    }

    KEP_DEVICE_LOCATION device_ = {};
    KEP_DEVICE_LOCATION bridge_ = {};
};

TEST_F(BridgeTest, BridgeAboveTheDeviceAndItsSlot)
{
    KEP_DEVICE_LOCATION found = {};
    ASSERT_EQ(0u, _KepFindUpstreamBridge(device_, &found));
    EXPECT_EQ(0x00, found.Bus);
    EXPECT_EQ(KepMakeDeviceFunction(0x1C, 0), found.DeviceFunction);
    uint8_t bus = 0xFF;
    uint8_t deviceFunction = 0;
    ASSERT_EQ(0u, KepFindVirtualBridgeAssociatedWithTheSlot(device_, &bus, &deviceFunction));
    EXPECT_EQ(0x00, bus);
    EXPECT_EQ(KepMakeDeviceFunction(0x1C, 0), deviceFunction);
    EXPECT_TRUE(KepIsHotplugCapable(device_, &found));
    EXPECT_TRUE(KepIsCardPresent(device_));
}

TEST_F(BridgeTest, MaxPayloadIsAlignedToTheLowerCode)
{
    // The adapter's Device Control (capability at 0xA0) gets code 2.
    uint32_t control = 0;
    ASSERT_EQ(0u, KepReadPciConfigDword(device_, (0xA0 + 8) / 4, &control));
    ASSERT_EQ(0u, KepWritePciConfigDword(device_, (0xA0 + 8) / 4, (control & ~0xE0u) | (2u << 5)));
    const uint16_t bridgeBefore = BridgeWord(0x48);
    EXPECT_EQ(0u, KepAlignMaxPayloadSize(device_));
    ASSERT_EQ(0u, KepReadPciConfigDword(device_, (0xA0 + 8) / 4, &control));
    EXPECT_EQ(1u, (control >> 5) & 0x7);
    EXPECT_EQ(bridgeBefore, BridgeWord(0x48));
    EXPECT_EQ(0u, KepAlignMaxPayloadSize(device_));  // aligned now: nothing written
}

TEST_F(BridgeTest, SlotPowerAndIndicator)
{
    ASSERT_EQ(0u, KepPowerOffSlot(device_, false));
    EXPECT_NE(0, BridgeWord(0x58) & 0x0400);  // power controller off
    EXPECT_EQ(0, BridgeWord(0x58) & 0x0020);  // hot-plug interrupt disabled
    ASSERT_EQ(0u, KepPowerOnSlot(device_, false));
    EXPECT_EQ(0, BridgeWord(0x58) & 0x0400);
    const uint64_t before = SimClockNow();
    EXPECT_EQ(0u, KepFlashSlotLeds(device_));
    EXPECT_GE(SimClockNow() - before, 10000000000ull);
    EXPECT_EQ(0x0300, BridgeWord(0x58) & 0x0300);  // indicator off
}
} // namespace
