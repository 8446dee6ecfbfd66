// Routed register access, mapping, kernel memory and DMA memory on the
// simulated host, with native, legacy and own-driver routes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "device_i.h"
#include "esxinbasedriver_i.h"
#include "esxindevice_i.h"
#include "esxinmemoryaccess_i.h"
#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kepos_debug.h"
#include "osbringup_host.h"
#include "sim_moxdriver.h"

namespace {

// A native adapter seen in both /proc/bus/pci and its driver's list, and a
// legacy one.
const char kTwoRouteHost[] = "[host]\nuid = 0\n"
                             "[adapter forty]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                             "vmnic = vmnic0\nproc_listed = yes\nbar0 = 0xF0000000\n"
                             "[adapter ten]\nlocation = 0000:5e:00.0\ndevice = 0x10FB\ndriver = net-tesk\n"
                             "vmnic = vmnic1\nbar0 = 0xF1000000\n";

std::string ReadText(const std::string &path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

uint8_t *At(uintptr_t address) { return reinterpret_cast<uint8_t *>(address); }

struct Adapter {
    KEP_ADAPTER_STRUCTURE record = {};
    KEP_OS_CONTEXT context = {};
    explicit Adapter(const KEP_DEVICE_LOCATION &location, uint32_t route, uintptr_t base)
    {
        record.Marker = _KepGetAdapterMarker(&record);
        record.OsContext = &context;
        record.DeviceLocation = location;
        record.DeviceId = 0x1572;
        record.DriverlessConnection = route;
        record.MappedRegisterBase = At(base);
    }
};

class MemoryAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOsLayer();
        ASSERT_TRUE(host_.Ok()) << host_.Error();
        log_ = host_.Directory() + "/debug.log";
        KepInitializeDebugPrint(0x4000u);
        ASSERT_EQ(0u, KepOpenDebugLogFile(log_.c_str()));
    }
    void TearDown() override
    {
        (void)KepExitOs();
        (void)KepCloseDebugLogFile();
        ResetOsLayer();
    }
    bool Logged(const std::string &line) { return ReadText(log_).find(line) != std::string::npos; }

    TempSimHost host_{kTwoRouteHost};
    std::string log_;
};

TEST_F(MemoryAccess, MappingBeforeAndAfterDriverlessBringUp)
{
    void *mapped = nullptr;
    uint32_t length = 0x1000;
    EXPECT_EQ(KEP_STATUS_MOX_NOT_CONNECTED, KepMmapAddress(&mapped, 0xFE000000, &length));
    EXPECT_EQ(KEP_STATUS_MOX_NOT_LOADED, KepUnmapAddress(mapped, 0xFE000000, length));
    EXPECT_EQ(0u, KepGetPhysicalMemoryAddress(At(0x1234)));
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    EXPECT_EQ(1u, KepMmapAddress(nullptr, 0xFE000000, &length));
    EXPECT_EQ(1u, KepMmapAddress(&mapped, 0, &length));
    EXPECT_EQ(0u, KepMmapAddress(&mapped, 0xFE000000, &length));
    EXPECT_EQ(At(0xFE000000), mapped);
    EXPECT_EQ(0u, KepUnmapAddress(mapped, 0xFE000000, length));
    EXPECT_EQ(0x1234u, KepGetPhysicalMemoryAddress(At(0x1234)));
    // Nothing in kernel memory can be reached without the Mox driver.
    uint8_t buffer[4] = {};
    EXPECT_EQ(nullptr, KepKtoUMemcpy(buffer, mapped, 4));
    EXPECT_EQ(nullptr, KepUtoKMemcpy(mapped, buffer, 4));
    EXPECT_EQ(nullptr, KepKMemset(mapped, 0, 4));
    EXPECT_TRUE(Logged("KepUtoKMemcpy: Mox driver is not connected \n"));
    EXPECT_EQ(nullptr, _KepAllocateMemoryNonPagedPci(1, 0x1000, 16, nullptr, __FILE__, __LINE__));
    EXPECT_EQ(0x20000u, KepGetMaximumDmaBufferSize());
    EXPECT_FALSE(KepIsKernelMode());
}

TEST_F(MemoryAccess, DriverlessEnumerationListsAFunctionOnce)
{
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    EXPECT_TRUE(
        Logged("_KepOsSpecOpenBaseDriverInterfaces: Interface 'dorvn_DrvMgmtToKernel' correctly initialized\n"));
    KEP_DEVICE_LOCATION locations[4] = {};
    uint16_t count = 4;
    ASSERT_EQ(0u, _KepOsSpecReadDeviceLocations(locations, &count));
    ASSERT_EQ(2u, count);
    EXPECT_EQ(0x3B, locations[0].Bus);
    EXPECT_EQ(0u, locations[0].AccessRoute); // the dorvn slot
    EXPECT_EQ(1, locations[0].NativeFlag);
    EXPECT_EQ(0x5E, locations[1].Bus);
    EXPECT_EQ(6u, locations[1].AccessRoute);
    EXPECT_EQ(0, locations[1].NativeFlag);
    KEP_DEVICE device;
    ASSERT_EQ(0u, KepGetDeviceInformation(locations[0], &device));
    EXPECT_EQ(0x1572, +device.DeviceId);
    EXPECT_EQ(0xF0000000u, KepGetDeviceBarAddress(&device, 0, KEP_RESOURCE_TYPE_MEMORY));
    ASSERT_EQ(0u, KepGetDeviceInformation(locations[1], &device));
    EXPECT_EQ(0x10FB, +device.DeviceId);
}

TEST_F(MemoryAccess, RegistersThroughTheNativeBaseDriver)
{
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    KEP_DEVICE_LOCATION locations[4] = {};
    uint16_t count = 4;
    ASSERT_EQ(0u, _KepOsSpecReadDeviceLocations(locations, &count));
    Adapter adapter(locations[0], 1, 0xF0000000);
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&adapter.record));
    ASSERT_EQ(1, adapter.record.BaseDriverDescriptor);
    uint8_t *reg = At(0xF0000000 + 0x0B00);
    EXPECT_TRUE(KepWriteRegister32Ex(&adapter.record, reg, 0x11223344u));
    EXPECT_EQ(0x11223344u, KepReadRegister32Ex(&adapter.record, reg));
    // Narrow writes replace only their bytes of the dword read first.
    EXPECT_TRUE(KepWriteRegister8Ex(&adapter.record, reg, 0xAA));
    EXPECT_EQ(0x112233AAu, KepReadRegister32Ex(&adapter.record, reg));
    EXPECT_TRUE(KepWriteRegister16Ex(&adapter.record, reg, 0xBEEF));
    EXPECT_EQ(0x1122BEEFu, KepReadRegister32Ex(&adapter.record, reg));
    EXPECT_EQ(0xEF, KepReadRegister8Ex(&adapter.record, reg));
    EXPECT_EQ(0xBEEF, KepReadRegister16Ex(&adapter.record, reg));
}

TEST_F(MemoryAccess, RefusedRoutesReadZeroAndSayWhy)
{
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x3B;
    struct RouteCase {
        uint32_t route;
        int32_t descriptor;
        const char *line;
    };
    const RouteCase cases[] = {
        {1, 0, "KepReadRegister32Ex: Base Driver is not connected!\n"},
        {0, 0, "KepReadRegister32Ex: Mox Driver is not connected!\n"},
        {7, 1, "KepReadRegister32Ex: Read/Write register is not possible without drivers in the system!\n"},
    };
    for (const auto &c : cases) {
        Adapter adapter(location, c.route, 0xF0000000);
        adapter.record.BaseDriverDescriptor = c.descriptor;
        EXPECT_EQ(0u, KepReadRegister32Ex(&adapter.record, At(0xF0000010))) << c.route;
        EXPECT_FALSE(KepWriteRegister32Ex(&adapter.record, At(0xF0000010), 1)) << c.route;
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
    EXPECT_EQ(0u, KepReadRegister32(At(0xF0000010)));
    EXPECT_TRUE(Logged("KepReadRegister32: Function should not be used - it exist only to resolve linking errors!\n"));
}

TEST_F(MemoryAccess, OwnDriverDeviceMemoryAndRegions)
{
    TestFunction function = {0x3B, 0, 0, 0x8086, 0x1572};
    uint32_t bars[6] = {0xF000000C, 0, 0xF4000000, 0, 0, 0};
    std::copy(std::begin(bars), std::end(bars), function.bars);
    WriteFunction(host_, function);
    InstallMoxModule(host_);
    ASSERT_EQ(0u, KepInitializeOsEx(0x00000000u));

    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x3B;
    KEP_DEVICE device;
    ASSERT_EQ(0u, KepGetDeviceInformation(location, &device));
    EXPECT_EQ(2u, +device.ResourceCount);
    device.ResourceCount = 3; // the driver reports two: the count follows it
    KEP_OS_CONTEXT context = {};
    EXPECT_EQ(0u, _KepMoxDriverRequestMemoryRegions(&context, &location, &device));
    EXPECT_EQ(2u, +device.ResourceCount);
    EXPECT_NE(0u, context.OwnDriverDevicePointer);
    EXPECT_TRUE(Logged("The PCi BAR resource count and the system resource count do not match\n"));
    EXPECT_EQ(1u, _KepMoxDriverRequestMemoryRegions(nullptr, &location, &device));

    Adapter adapter(location, 0, 0xF0000000);
    adapter.context = context;
    EXPECT_EQ(nullptr, _KepOsSpecAllocateDeviceDmaMemory(&adapter.record, 0x20001, 16, nullptr));
    uint64_t physical = 0;
    void *block = _KepOsSpecAllocateDeviceDmaMemory(&adapter.record, 0x1000, 0x1000, &physical);
    ASSERT_NE(nullptr, block);
    EXPECT_NE(0u, physical);
    uint8_t pattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t back[8] = {};
    EXPECT_EQ(block, KepUtoKMemcpy(block, pattern, sizeof pattern));
    EXPECT_EQ(back, KepKtoUMemcpy(back, block, sizeof back));
    EXPECT_EQ(0, std::memcmp(pattern, back, sizeof back));

    auto freeCalls = [] {
        int calls = 0;
        for (const auto &[callback, method] : SimMoxMethodLog()) {
            calls += callback == 19 && method == 11;
        }
        return calls;
    };
    _KepOsSpecFreeDeviceDmaMemory(&adapter.record, At(0x1000));
    EXPECT_EQ(0, freeCalls());
    _KepOsSpecFreeDeviceDmaMemory(&adapter.record, block);
    EXPECT_EQ(1, freeCalls());
    // Marking the device in use is kept in the context and by the driver.
    EXPECT_FALSE(_KepMoxDriverIsDeviceInUse(&location));
    EXPECT_TRUE(_KepMoxDriverMarkDeviceInUse(&adapter.record, &location, 1));
    EXPECT_EQ(1u, adapter.context.InUse);
    EXPECT_TRUE(_KepMoxDriverIsDeviceInUse(&location));
    EXPECT_FALSE(_KepMoxDriverMarkDeviceInUse(nullptr, &location, 0));
    EXPECT_EQ(0u, _KepMoxDriverReleaseMemoryRegions(&adapter.context, &location));
    // The register methods go to the driver with the device pointer.
    KepReadRegister32Ex(&adapter.record, At(0xF0000008));
    EXPECT_EQ(std::make_pair(19u, uint64_t{15}), SimMoxMethodLog().back());
}
} // namespace
