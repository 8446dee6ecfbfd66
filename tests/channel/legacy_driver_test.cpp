// The channel on hosts without native drivers and against the simulated
// legacy drivers (character devices and their two ioctls), and a host whose
// adapters are seen through both routes.
#include <cstring>
#include <vector>

#include "channel_fixture.h"
#include "kepos_shell.h"

namespace {

const char kLegacyOnlyHost[] = "[host]\n"
                               "[adapter ten]\nlocation = 0000:af:00.0\ndevice = 0x1528\ndriver = net-tesk\n"
                               "vmnic = vmnic4\n";

class LegacyOnlyHost : public ChannelTest {
protected:
    std::string Description() const override { return kLegacyOnlyHost; }
};

uint8_t *Bar(uintptr_t address) { return reinterpret_cast<uint8_t *>(address); }

} // namespace

TEST_F(LegacyOnlyHost, NoNativeDriverLoadedLeavesOnlyTheLegacyRoute)
{
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_FOUND, _KepOsSpecOpenBaseDriverInterfaces());
    KEP_DEVICE_LOCATION array[4] = {};
    uint16_t count = 4;
    EXPECT_EQ(KEP_STATUS_CANNOT_READ_DEVICE_LIST, _KepOsSpecReadDeviceLocationsFromBaseDrivers(array, &count));
    EXPECT_EQ(0u, count);

    ChannelAdapter legacy(LegacyLocation(0xAF, 0, 0), 0x1528);
    legacy.record.MappedRegisterBase = Bar(0xF0000000);
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&legacy.record));
    EXPECT_GT(legacy.record.BaseDriverDescriptor, 0);
    uint8_t *base = legacy.record.MappedRegisterBase;
    EXPECT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(&legacy.record, base + 0x5A00, 0x0BADC0DE, 4));
    EXPECT_EQ(0x0BADC0DEu, _KepOsSpecReadRegisterViaBaseDriver(&legacy.record, base + 0x5A00, 4));

    ChannelAdapter native(NativeLocation(0xAF, 0, 0, 2), 0x1528);
    native.record.MappedRegisterBase = base;
    EXPECT_NE(0u, _KepConnectToBaseDriver(&native.record));
    EXPECT_EQ(0u, _KepOsSpecReadRegisterViaBaseDriver(&native.record, base + 0x5A00, 4));

    std::string log = Log();
    EXPECT_TRUE(Contains(log, "Base driver 0 (dorvn) is not opened"));
    EXPECT_TRUE(Contains(log, "Base driver 5 (dorvn_ens) is not opened"));
    EXPECT_TRUE(Contains(log, "_KepOsSpecOpenBaseDriverInterfaces: Interface 'sivon_DrvMgmtToKernel' initialization "
                              "failure (Result = -1/ errno = 2)\n"));
}

TEST_F(LegacyOnlyHost, LegacyNvmRequestGoesWholeThroughTheEthtoolIoctl)
{
    ChannelAdapter legacy(LegacyLocation(0xAF, 0, 0), 0x1528);
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&legacy.record));
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = static_cast<uint8_t>(i * 13);
    }
    ASSERT_EQ(0u, _KepOsSpecWriteNvmViaBaseDriver(&legacy.record, 3, 0, 0, 0x200, data.data(), 10000));
    std::vector<uint8_t> back(10000, 0);
    ASSERT_EQ(0u, _KepBaseDriverReadNvm(&legacy.record, 0, 0x200, back.data(), 10000));
    EXPECT_EQ(data, back);
    // A range outside the NVM: the driver's -EINVAL.
    EXPECT_EQ(1u, _KepBaseDriverReadNvm(&legacy.record, 0, 0xFFFF0, back.data(), 64));
    // Continuing a transaction that was never opened: the flag is clear, so
    // type 2 is sent stand-alone (0x300) and succeeds.
    EXPECT_EQ(0u, _KepOsSpecWriteNvmViaBaseDriver(&legacy.record, 2, 0, 0, 0x200, data.data(), 16));
    EXPECT_TRUE(Contains(Log(), "Cannot read from NVM via Base Driver, module 0, offset 0xFFFF0, data length 64.\n"));
}

TEST_F(LegacyOnlyHost, LegacyTailAccessKeepsTheAddressedBytes)
{
    ChannelAdapter legacy(LegacyLocation(0xAF, 0, 0), 0x1528);
    legacy.record.MappedRegisterBase = Bar(0xF0000000);
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&legacy.record));
    KEP_ADAPTER_STRUCTURE *adapter = &legacy.record;
    uint8_t *window = adapter->MappedRegisterBase + 0x20000;
    adapter->FlashInfo.WindowBase = window;
    adapter->FlashInfo.WindowSize = 0x800;
    ASSERT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(adapter, window + 0x7FC, 0x44332211, 4));
    EXPECT_EQ(0x4433u, _KepOsSpecReadRegisterViaBaseDriver(adapter, window + 0x7FE, 2));
    EXPECT_EQ(0x44u, _KepOsSpecReadRegisterViaBaseDriver(adapter, window + 0x7FF, 1));
    ASSERT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(adapter, window + 0x7FE, 0xBBAA, 2));
    EXPECT_EQ(0xBBAA2211u, _KepOsSpecReadRegisterViaBaseDriver(adapter, window + 0x7FC, 4));
}

TEST_F(LegacyOnlyHost, ConnectionNeedsTheDeviceNodeAndDisconnectClosesIt)
{
    ChannelAdapter legacy(LegacyLocation(0xAF, 0, 0), 0x1528);
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&legacy.record));
    EXPECT_EQ(0u, _KepDisconnectFromBaseDriver(&legacy.record));
    EXPECT_EQ(0, legacy.record.BaseDriverDescriptor);
    EXPECT_EQ(0u, _KepDisconnectFromBaseDriver(&legacy.record));
    legacy.record.BaseDriverDescriptor = 77;
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_CONNECTED, _KepDisconnectFromBaseDriver(&legacy.record));
    uint32_t value = 0;
    legacy.record.BaseDriverDescriptor = 0;
    EXPECT_FALSE(_KepOsSpecAccessRegisterViaLegacyBaseDriver(&legacy.record, Bar(0xF0000000), 4,
                                                             KEP_BD_REGISTER_READ, &value));
    ChannelAdapter unknown(LegacyLocation(0xAF, 0, 1), 0x1528);
    EXPECT_EQ(KEP_STATUS_INTERFACE_NAME_NOT_FOUND, _KepConnectToBaseDriver(&unknown.record));
    std::string log = Log();
    EXPECT_TRUE(Contains(log, "Base driver not connected - skipping disconnecting...\n"));
    EXPECT_TRUE(Contains(log, "Cannot close base driver descriptor. Errno = 9\n"));
    EXPECT_TRUE(Contains(log, "The given adapter (175/0/0) is not connected to the base driver"));
    EXPECT_TRUE(Contains(log, "Cannot find interface name\n"));
}

namespace {

// Two native adapters also listed in /proc/bus/pci, and one legacy adapter.
const char kBothRoutesHost[] = "[host]\n"
                               "[adapter forty]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                               "vmnic = vmnic0\nproc_listed = yes\n"
                               "[adapter hundred]\nlocation = 0000:5e:00.0\ndevice = 0x1592\ndriver = sivon\n"
                               "vmnic = vmnic1\nproc_listed = yes\n"
                               "[adapter ten]\nlocation = 0000:af:00.0\ndevice = 0x1528\ndriver = net-tesk\n"
                               "vmnic = vmnic4\n";

class BothRoutesHost : public ChannelTest {
protected:
    std::string Description() const override { return kBothRoutesHost; }
};

} // namespace

TEST_F(BothRoutesHost, EachFunctionIsReachedByTheRouteThatOwnsIt)
{
    ASSERT_EQ(0u, _KepOsSpecOpenBaseDriverInterfaces());
    KEP_DEVICE_LOCATION native[4] = {};
    uint16_t count = 4;
    ASSERT_EQ(0u, _KepOsSpecReadDeviceLocationsFromBaseDrivers(native, &count));
    ASSERT_EQ(2u, count); // the legacy adapter is not in a native list

    uint8_t *base = Bar(0xF0000000);
    ChannelAdapter fortyNative(native[0], 0x1572);
    ChannelAdapter hundredNative(native[1], 0x1592);
    ChannelAdapter fortyLegacy(LegacyLocation(0x3B, 0, 0), 0x1572);
    ChannelAdapter hundredLegacy(LegacyLocation(0x5E, 0, 0), 0x1592);
    ChannelAdapter ten(LegacyLocation(0xAF, 0, 0), 0x1528);
    for (ChannelAdapter *adapter : {&fortyNative, &hundredNative, &fortyLegacy, &hundredLegacy, &ten}) {
        adapter->record.MappedRegisterBase = base;
    }
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&fortyNative.record));
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&hundredNative.record));
    ASSERT_EQ(0u, _KepConnectToBaseDriver(&ten.record));
    // Through the PCI file-system route the native adapters have no legacy node.
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_CONNECTED, _KepConnectToBaseDriver(&fortyLegacy.record));
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_CONNECTED, _KepConnectToBaseDriver(&hundredLegacy.record));

    EXPECT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(&fortyNative.record, base + 0x40, 40, 4));
    EXPECT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(&hundredNative.record, base + 0x40, 100, 4));
    EXPECT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(&ten.record, base + 0x40, 10, 4));
    EXPECT_EQ(40u, _KepOsSpecReadRegisterViaBaseDriver(&fortyNative.record, base + 0x40, 4));
    EXPECT_EQ(100u, _KepOsSpecReadRegisterViaBaseDriver(&hundredNative.record, base + 0x40, 4));
    EXPECT_EQ(10u, _KepOsSpecReadRegisterViaBaseDriver(&ten.record, base + 0x40, 4));
    EXPECT_EQ(0u, _KepOsSpecReadRegisterViaBaseDriver(&fortyLegacy.record, base + 0x40, 4));

    char name[KEP_INTERFACE_NAME_SIZE] = {};
    ASSERT_EQ(0u, _KepOsSpecFindInterfaceName(&native[1], name, sizeof(name)));
    EXPECT_STREQ("vmnic1", name);
    char driver[32] = {};
    ASSERT_EQ(0u, _KepOsSpecFindBaseDriverName(&native[1], driver, sizeof(driver)));
    EXPECT_STREQ("sivon", driver);
    EXPECT_TRUE(Contains(Log(), "Cannot open driver at the path: '/dev/char/vmkdriver/vmnic0'\n"));
}

TEST_F(BothRoutesHost, InterfaceUpAndDownFollowTheListing)
{
    ChannelAdapter ten(LegacyLocation(0xAF, 0, 0), 0x1528);
    EXPECT_FALSE(_KepIsBaseDriverStopped(&ten.record));
    EXPECT_EQ(0u, _KepStopBaseDriver(&ten.record));
    EXPECT_TRUE(_KepIsBaseDriverStopped(&ten.record));
    EXPECT_EQ(0u, _KepStartBaseDriver(&ten.record));
    EXPECT_FALSE(_KepIsBaseDriverStopped(&ten.record));
    std::vector<std::string> history = SimShellHistory();
    EXPECT_NE(history.end(),
              std::find(history.begin(), history.end(), "esxcli network nic down -n vmnic4 > /dev/null 2>&1"));
}

TEST_F(BothRoutesHost, LegacyDriverNameAndVersionFromTheHost)
{
    char column[64] = {};
    ASSERT_EQ(0u, _KepScanResponseOfCommand("esxcli network nic list | grep 0000:af:00.0",
                                            KEP_STATUS_BASE_DRIVER_NOT_FOUND, "%*s %*s %63s", column));
    EXPECT_STREQ("tesk", column);
    KEP_DEVICE_LOCATION legacy = LegacyLocation(0xAF, 0, 0);
    char driver[32] = {};
    ASSERT_EQ(0u, _KepOsSpecFindBaseDriverName(&legacy, driver, sizeof(driver)));
    EXPECT_STREQ("net-tesk", driver);
    char version[32] = {};
    ASSERT_EQ(0u, KepGetBaseDriverVersionByLocation(&legacy, version, sizeof(version)));
    EXPECT_STREQ("1.0.0", version);
}
