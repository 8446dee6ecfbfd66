// Interface and driver names, versions and interface up/down from scripted
// esxcli answers and files.
#include <cstring>

#include "channel_fixture.h"

namespace {

const char kNicList030[] = "esxcli network nic list | grep 0000:03:00.0";
const char kNicList041[] = "esxcli network nic list | grep 0000:04:00.1";
const char kLine030[] = "vmnic0  0000:03:00.0  sivon  Up  Up  100000  Full  00:1b:21:00:00:01  1500  Tarvo E810\n";
const char kLine041[] = "vmnic5  0000:04:00.1  tesk   Up  Down  0  Half  00:1b:21:00:00:02  1500  Tarvo X540\n";

} // namespace

TEST(BaseDriverIds, TableHoldsTenDriversInIdOrder)
{
    uint32_t count = 0;
    const KEP_BASE_DRIVER_ID_ENTRY *table = _KepOsSpecGetBaseDriverIdTable(&count);
    ASSERT_EQ(10u, count);
    EXPECT_EQ(0u, table[0].Id);
    EXPECT_STREQ("xoln", table[0].Name);
    EXPECT_EQ(1u, table[0].Slot);
    EXPECT_STREQ("dorvn_ens", table[4].Name);
    EXPECT_EQ(5u, table[4].Slot);
    EXPECT_EQ(5u, table[5].Id);
    EXPECT_EQ(3u, table[5].Slot);
    EXPECT_EQ(7u, table[6].Id);
    EXPECT_FALSE(table[6].Native);
    EXPECT_STREQ("net-sivo", table[9].Name);
    EXPECT_EQ(10u, table[9].Id);
    for (uint32_t i = 0; i < count; i++) {
        if (table[i].Native) {
            EXPECT_STREQ(table[i].Name, _KepOsSpecGetBaseDriverSlotName(table[i].Slot));
        }
    }
}

TEST(BaseDriverIds, NamesMapByExactComparison)
{
    const struct {
        const char *name;
        KEP_STATUS status;
        uint32_t id;
    } cases[] = {
        {"sivon", 0, 5}, {"teskn_ens", 0, 2}, {"net-tesk", 0, 8}, {"sivo", KEP_STATUS_BASE_DRIVER_NOT_FOUND, 0},
        {"sivon ", KEP_STATUS_BASE_DRIVER_NOT_FOUND, 0}, {"", KEP_STATUS_BASE_DRIVER_NOT_FOUND, 0},
    };
    for (const auto &c : cases) {
        uint32_t id = 99;
        EXPECT_EQ(c.status, _KepOsSpecGetBaseDriverId(c.name, &id)) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(c.id, id) << c.name;
        }
    }
    uint32_t id = 0;
    EXPECT_EQ(1u, _KepOsSpecGetBaseDriverId(nullptr, &id));
    EXPECT_EQ(1u, _KepOsSpecGetBaseDriverId("sivon", nullptr));
}

TEST(SafeNames, OnlyPlainNamesMayReachTheShell)
{
    const struct {
        const char *name;
        bool safe;
    } cases[] = {
        {"vmnic0", true},   {"teskn_ens", true}, {"net-tesk", true},    {"0000:03:00.0", true},
        {"", false},        {"-rf", false},      {"vmnic0;reboot", false}, {"vm nic", false},
        {"$(reboot)", false}, {"a/b", false},    {"x`y`", false},       {"a|b", false},
        {"name\"", false},  {"_x", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.safe, _KepOsSpecIsSafeName(c.name)) << c.name;
    }
    EXPECT_FALSE(_KepOsSpecIsSafeName(nullptr));
}

TEST_F(ChannelTest, InterfaceAndDriverNamesComeFromTheNicListing)
{
    SimShellSetAnswer(kNicList030, 0, kLine030);
    SimShellSetAnswer(kNicList041, 0, kLine041);
    KEP_DEVICE_LOCATION native = NativeLocation(3, 0, 0, 3);
    KEP_DEVICE_LOCATION legacy = LegacyLocation(4, 0, 1);
    char name[KEP_INTERFACE_NAME_SIZE] = {};
    ASSERT_EQ(0u, _KepOsSpecFindInterfaceName(&native, name, sizeof(name)));
    EXPECT_STREQ("vmnic0", name);
    ASSERT_EQ(0u, _KepOsSpecFindInterfaceName(&legacy, name, sizeof(name)));
    EXPECT_STREQ("vmnic5", name);

    char driver[64] = {};
    ASSERT_EQ(0u, _KepOsSpecFindBaseDriverName(&native, driver, sizeof(driver)));
    EXPECT_STREQ("sivon", driver);
    ASSERT_EQ(0u, _KepOsSpecFindBaseDriverName(&legacy, driver, sizeof(driver)));
    EXPECT_STREQ("net-tesk", driver);
    EXPECT_TRUE(_KepIsBaseDriverAvailable(&native));
    EXPECT_FALSE(_KepIsBaseDriverAvailable(nullptr));
}

TEST_F(ChannelTest, DriverNameInASmallBufferKeepsWhatFits)
{
    SimShellSetAnswer(kNicList030, 0, kLine030);
    SimShellSetAnswer(kNicList041, 0, kLine041);
    KEP_DEVICE_LOCATION native = NativeLocation(3, 0, 0, 3);
    char driver[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepOsSpecFindBaseDriverName(&native, driver, sizeof(driver)));
    EXPECT_STREQ("siv", driver);
    KEP_DEVICE_LOCATION legacy = LegacyLocation(4, 0, 1);
    char legacyName[7] = {};
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepOsSpecFindBaseDriverName(&legacy, legacyName, sizeof(legacyName)));
    EXPECT_STREQ("net-te", legacyName);
    EXPECT_EQ(1u, _KepOsSpecFindBaseDriverName(&native, nullptr, 4));
    EXPECT_EQ(1u, _KepOsSpecFindBaseDriverName(&native, driver, 0));
    EXPECT_TRUE(Contains(Log(), "Buffer is too small (4 < 6)!"));
}

TEST_F(ChannelTest, DriverNameFallsBackToTheLocationsSlot)
{
    std::strcpy(_KepOsSpecGetBaseDriverInterfaceTable()[2].Name, "teskn");
    KEP_DEVICE_LOCATION native = NativeLocation(5, 0, 0, 2);
    char driver[16] = {};
    ASSERT_EQ(0u, _KepOsSpecFindBaseDriverName(&native, driver, sizeof(driver)));
    EXPECT_STREQ("teskn", driver);
    KEP_DEVICE_LOCATION closedSlot = NativeLocation(5, 0, 0, 1);
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_FOUND, _KepOsSpecFindBaseDriverName(&closedSlot, driver, sizeof(driver)));
    KEP_DEVICE_LOCATION legacy = LegacyLocation(5, 0, 0);
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_FOUND, _KepOsSpecFindBaseDriverName(&legacy, driver, sizeof(driver)));
    EXPECT_FALSE(_KepIsBaseDriverAvailable(&legacy));
}

TEST_F(ChannelTest, UnsafeNamesFromTheListingNeverReachAnotherCommand)
{
    SimShellSetAnswer(kNicList030, 0, "vmnic0;reboot 0000:03:00.0 $(reboot) Up Up\n");
    KEP_DEVICE_LOCATION legacy = LegacyLocation(3, 0, 0);
    ChannelAdapter adapter(legacy);
    char name[KEP_INTERFACE_NAME_SIZE] = {};
    EXPECT_EQ(KEP_STATUS_INTERFACE_NAME_NOT_FOUND, _KepOsSpecFindInterfaceName(&legacy, name, sizeof(name)));
    char driver[32] = {};
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_FOUND, _KepOsSpecFindBaseDriverName(&legacy, driver, sizeof(driver)));
    EXPECT_EQ(KEP_STATUS_INTERFACE_NAME_NOT_FOUND, _KepStopBaseDriver(&adapter.record));
    EXPECT_EQ(KEP_STATUS_INTERFACE_NAME_NOT_FOUND, _KepOsSpecConnectToLegacyBaseDriver(&adapter.record));
    char version[32] = {};
    EXPECT_NE(0u, KepGetBaseDriverVersionByLocation(&legacy, version, sizeof(version)));
    for (const std::string &command : SimShellHistory()) {
        EXPECT_EQ(kNicList030, command);
    }
    EXPECT_TRUE(Contains(Log(), "Refusing interface name 'vmnic0;reboot'"));
}

TEST_F(ChannelTest, ConnectionNameReportsTheNeededLength)
{
    SimShellSetAnswer(kNicList030, 0, kLine030);
    KEP_DEVICE_LOCATION native = NativeLocation(3, 0, 0, 3);
    char buffer[16] = {};
    uint32_t length = 4;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetDeviceConnectionName(&native, buffer, &length));
    EXPECT_EQ(7u, length);
    EXPECT_STREQ("vmn", buffer);
    length = 0;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetDeviceConnectionName(&native, nullptr, &length));
    EXPECT_EQ(7u, length);
    EXPECT_EQ(1u, KepGetDeviceConnectionName(&native, nullptr, &length));
    EXPECT_EQ(0u, KepGetDeviceConnectionName(&native, buffer, &length));
    EXPECT_STREQ("vmnic0", buffer);
    EXPECT_EQ(1u, KepGetDeviceConnectionName(nullptr, buffer, &length));
    EXPECT_EQ(1u, KepGetDeviceConnectionName(&native, buffer, nullptr));
}

TEST_F(ChannelTest, VersionComesFromTheVibDescription)
{
    std::string path = WriteFile("sivon-1.xml", "<vib><name>sivon</name><version>1.14.2.0-1OEM</version></vib>\n");
    SimShellSetAnswer("ls /var/db/esximg/vibs/sivon*.xml 2>/dev/null", 0, path + "\n");
    char version[32] = {};
    ASSERT_EQ(0u, KepGetBaseDriverVersionById(KEP_BASE_DRIVER_ID_SIVON, version, sizeof(version)));
    EXPECT_STREQ("1.14.2.0-1OEM", version);
    char small[5] = {};
    ASSERT_EQ(0u, KepGetBaseDriverVersionById(KEP_BASE_DRIVER_ID_SIVON, small, sizeof(small)));
    EXPECT_STREQ("1.14", small);
}

TEST_F(ChannelTest, VibWithoutVersionTagAsksTheDriver)
{
    std::string path = WriteFile("teskn.xml", "<vib><name>teskn</name></vib>\n");
    SimShellSetAnswer("ls /var/db/esximg/vibs/teskn*.xml 2>/dev/null", 0, path + "\n");
    char version[32] = {};
    // The driver's interface is not open, so its information callback cannot answer.
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_CONNECTED,
              KepGetBaseDriverVersionById(KEP_BASE_DRIVER_ID_TESKN, version, sizeof(version)));
    // A legacy driver has no information callback.
    EXPECT_EQ(1u, KepGetBaseDriverVersionById(KEP_BASE_DRIVER_ID_NET_TESK, version, sizeof(version)));
    std::string log = Log();
    EXPECT_TRUE(Contains(log, "Version tag inside the VIB XML of 'teskn' base driver not found\n"));
    EXPECT_TRUE(Contains(log, "Cannot find XML for net-tesk driver vib\n"));
}

TEST_F(ChannelTest, VersionByUnknownIdOrPlainLocationIsRefused)
{
    char version[32] = {};
    EXPECT_EQ(1u, KepGetBaseDriverVersionById(6, version, sizeof(version)));
    EXPECT_EQ(1u, KepGetBaseDriverVersionById(11, version, sizeof(version)));
    KEP_DEVICE_LOCATION zero = NativeLocation(0, 0, 0, 0);
    EXPECT_EQ(KEP_STATUS_INVALID_PCI_SLOT, KepGetBaseDriverVersionByLocation(&zero, version, sizeof(version)));
    EXPECT_EQ(1u, KepGetBaseDriverVersionByLocation(nullptr, version, sizeof(version)));
    EXPECT_EQ(1u, KepGetBaseDriverVersionByLocation(&zero, version, 0));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetBaseDriverCapabilities(nullptr, nullptr));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetMoxDriverVersionFromService(version, sizeof(version)));
    std::string log = Log();
    EXPECT_TRUE(Contains(log, "KepGetBaseDriverVersionById: Base driver ID is not correct\n"));
    EXPECT_TRUE(Contains(log, "KepGetBaseDriverCapabilities: Function not implemented\n"));
}

TEST_F(ChannelTest, LegacyVersionGoesThroughTheDriverId)
{
    SimShellSetAnswer(kNicList041, 0, kLine041);
    std::string path = WriteFile("net-tesk.xml", "<vib><version>3.7.13.7.14iov-20vmw</version></vib>");
    SimShellSetAnswer("ls /var/db/esximg/vibs/net-tesk*.xml 2>/dev/null", 0, path + "\n");
    KEP_DEVICE_LOCATION legacy = LegacyLocation(4, 0, 1);
    ChannelAdapter adapter(legacy);
    char version[40] = {};
    ASSERT_EQ(0u, KepGetBaseDriverVersion(&adapter.record, version, sizeof(version)));
    EXPECT_STREQ("3.7.13.7.14iov-20vmw", version);
}

TEST_F(ChannelTest, VersionViaModuleToolAndEsxcliFallback)
{
    SimShellSetAnswer("esxcfg-module -i dorvn 2>/dev/null | grep Version", 0, "Version: Version 2.1.5.0, Build\n");
    char version[32] = {};
    ASSERT_EQ(0u, _KepOsSpecGetBaseDriverVersionViaCommand("dorvn", version, sizeof(version)));
    EXPECT_STREQ("2.1.5.0,", version);
    EXPECT_EQ(KEP_STATUS_IOCTL_FAILED, _KepOsSpecGetBaseDriverVersionViaCommand("xoln", version, sizeof(version)));
    char small[4] = {};
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepOsSpecGetBaseDriverVersionViaCommand("dorvn", small, sizeof(small)));
    EXPECT_STREQ("2.1", small);
    EXPECT_EQ(1u, _KepOsSpecGetBaseDriverVersionViaCommand("x;y", version, sizeof(version)));
}

TEST_F(ChannelTest, InterfaceUpDownAndLinkState)
{
    SimShellSetAnswer(kNicList030, 0, kLine030);
    SimShellSetAnswer("esxcli network nic up -n vmnic0 > /dev/null 2>&1", 0, "");
    SimShellSetAnswer("esxcli network nic down -n vmnic0 > /dev/null 2>&1", 1, "");
    SimShellSetAnswer("esxcli network nic list | grep vmnic0", 0, kLine030);
    ChannelAdapter adapter(NativeLocation(3, 0, 0, 3));
    EXPECT_EQ(0u, _KepStartBaseDriver(&adapter.record));
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_CANNOT_BE_UNLOADED, _KepStopBaseDriver(&adapter.record));
    EXPECT_FALSE(_KepIsBaseDriverStopped(&adapter.record));
    SimShellSetAnswer("esxcli network nic list | grep vmnic0", 0, kLine041);
    EXPECT_TRUE(_KepIsBaseDriverStopped(&adapter.record));
    SimShellSetAnswer("esxcli network nic list | grep vmnic0", 1, "");
    EXPECT_FALSE(_KepIsBaseDriverStopped(&adapter.record));
}

namespace {
class EsxConfHost : public ChannelTest {
protected:
    std::string Description() const override
    {
        return "[host]\n"
               "[adapter quiet]\n"
               "location = 0000:04:00.1\n"
               "device = 0x1528\n"
               "driver = net-tesk\n"
               "vmnic = vmnic5\n"
               "esxcli_listed = no\n";
    }
};
} // namespace

TEST_F(EsxConfHost, InterfaceNameMissingFromTheListingComesFromEsxConf)
{
    KEP_DEVICE_LOCATION legacy = LegacyLocation(4, 0, 1);
    char name[KEP_INTERFACE_NAME_SIZE] = {};
    ASSERT_EQ(0u, _KepOsSpecFindInterfaceName(&legacy, name, sizeof(name)));
    EXPECT_STREQ("vmnic5", name);
    KEP_DEVICE_LOCATION other = LegacyLocation(4, 0, 2);
    EXPECT_EQ(KEP_STATUS_INTERFACE_NAME_NOT_FOUND, _KepOsSpecFindInterfaceName(&other, name, sizeof(name)));
    std::string log = Log();
    EXPECT_TRUE(Contains(log, "Cannot read interface name by using esxcli command: 'esxcli network nic list | grep "
                              "0000:04:00.1', trying to use SysFS\n"));
}

TEST_F(EsxConfHost, MissingEsxConfMeansNoInterfaceName)
{
    ASSERT_EQ(0, std::remove(host_->RootPath("/etc/vmware/esx.conf").c_str()));
    KEP_DEVICE_LOCATION legacy = LegacyLocation(4, 0, 1);
    char name[KEP_INTERFACE_NAME_SIZE] = {};
    EXPECT_EQ(KEP_STATUS_INTERFACE_NAME_NOT_FOUND, _KepOsSpecFindInterfaceName(&legacy, name, sizeof(name)));
    EXPECT_TRUE(Contains(Log(), "Could not open /etc/vmware/esx.conf file for reading"));
}

TEST_F(EsxConfHost, UnsafeNameInEsxConfIsRefused)
{
    {
        std::ofstream conf(host_->RootPath("/etc/vmware/esx.conf"));
        conf << "/device/000:004:00.1/vmkname = \"vmnic5;reboot\"\n";
    }
    KEP_DEVICE_LOCATION legacy = LegacyLocation(4, 0, 1);
    char name[KEP_INTERFACE_NAME_SIZE] = {};
    EXPECT_EQ(KEP_STATUS_INTERFACE_NAME_NOT_FOUND, _KepOsSpecFindInterfaceName(&legacy, name, sizeof(name)));
}
