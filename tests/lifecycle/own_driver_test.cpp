// Adapters opened through the own kernel access driver: the OS context holds
// the driver's device pointer and the kernel-mode context, exclusive use
// marks the device in use, and release gives everything back.
#include "lifecycle_fixture.h"

#include "esxinadapteros_i.h"
#include "kepbytes.h"
#include "esxinmoxdriver_i.h"
#include "sim_moxdriver.h"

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
        KepExitOs();
        KepResetOsLayerForTest();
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
    EXPECT_EQ(0xC86A201Au, KepInitializeAdapter(PlainLocation(0x20), nullptr, &second, 0x80000000u));
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(1u, _KepGetAdapterHandleCountForTest());

    EXPECT_EQ(0u, KepReleaseAdapter(first));
    EXPECT_FALSE(_KepMoxDriverIsDeviceInUse(&location));
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x20), nullptr, &second, 0x80000000u));
    EXPECT_EQ(0u, KepMarkAdapterNotInUse(second, 0));
    EXPECT_EQ(0u, KepReleaseAdapter(second));
    EXPECT_EQ(0xC86A2001u, KepMarkAdapterNotInUse(second, 0));
}
} // namespace
