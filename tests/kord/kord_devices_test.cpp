// The port tool's devices without hardware: the status fold, the empty
// operation slots, the -location lookup, the selection, the option checks
// and the device views over devices whose operations a test fills.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kepos_memory.h"
#include "kord_devices.h"
#include "kord_views.h"

namespace {

// A device list of devices at the given segment:bus pairs with the given
// port counts; the nodes are allocated the way the adapter list makes them.
class KordDeviceList {
public:
    struct Shape {
        uint8_t Segment;
        uint8_t Bus;
        uint32_t Ports;
        uint16_t DeviceId;
    };

    explicit KordDeviceList(const std::vector<Shape> &Shapes)
    {
        KordListInitialize(&m_list);
        for (const Shape &shape : Shapes) {
            KORD_DEVICE device = {};
            EXPECT_EQ(KordListAddItemData(&m_list, &device, sizeof(device)), KORD_SUCCESS);
            KORD_DEVICE *added = Device(KordListGetSize(&m_list) - 1);
            for (uint32_t function = 0; function < shape.Ports; function++) {
                auto *node = static_cast<BROX_ADAPTER_NODE *>(KEP_ALLOCATE(sizeof(BROX_ADAPTER_NODE)));
                node->DeviceLocation.Segment = shape.Segment;
                node->DeviceLocation.Bus = shape.Bus;
                node->DeviceLocation.DeviceFunction = static_cast<uint8_t>(function << 5);
                node->PciDevice.VendorId = 0x8086;
                node->PciDevice.DeviceId = shape.DeviceId;
                KORD_PORT port = {node, node, KORD_PORT_NOT_OPENED};
                EXPECT_EQ(KordListAddItemData(&added->Ports, &port, sizeof(port)), KORD_SUCCESS);
            }
        }
    }
    ~KordDeviceList() { EXPECT_EQ(KordReleaseDevicesList(&m_list), KORD_SUCCESS); }

    KORD_LIST *List() { return &m_list; }
    KORD_DEVICE *Device(uint32_t Index) { return _KordGetDevice(&m_list, Index); }

private:
    KORD_LIST m_list;
};

TEST(KordDevices, DeviceStatusFold)
{
    const struct {
        uint32_t Status, Outcome, Folded;
    } cases[] = {
        {0, 1, 1}, {0, 3, 3}, {1, 1, 1}, {1, 3, 2}, {2, 1, 2}, {2, 3, 2}, {3, 1, 2}, {3, 3, 3},
        {4, 1, 1}, {5, 3, 3}, {1, 0, 0}, {0, 4, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Status) + "+" + std::to_string(c.Outcome));
        EXPECT_EQ(KordSetDeviceStatus(c.Status, c.Outcome), c.Folded);
    }
}

TEST(KordDevices, EmptySlotsAndNullDevices)
{
    KORD_DEVICE device = {};
    EXPECT_EQ(KordCheckDriverCapability(&device), KORD_NOT_IMPLEMENTED);
    EXPECT_EQ(KordSetPortOption(&device, "4x25"), KORD_NOT_IMPLEMENTED);
    EXPECT_EQ(KordSetMaxPower(nullptr, "12", 0), KORD_NOT_IMPLEMENTED);
    EXPECT_STREQ(KordGetConnectorType(&device, 0), "Function not implemented");
    EXPECT_STREQ(KordGetQuadCount(nullptr), "Function not implemented");
    // The 40-gigabit family has no transmit balancing, S-IOV or cage power:
    // its filler leaves slots 10 to 15 empty.
    EXPECT_EQ(_KordDorvInitializeTdiFunctions(&device), KORD_SUCCESS);
    const void *const *slots = reinterpret_cast<const void *const *>(&device.Operations);
    for (uint32_t slot = 0; slot < KORD_TDI_SLOT_COUNT; slot++) {
        EXPECT_EQ(slots[slot] == nullptr, slot >= 10) << slot;
    }
    EXPECT_EQ(KordGetTxbalancingData(&device), KORD_NOT_IMPLEMENTED);
    EXPECT_EQ(KordSetMaxPower(&device, "12", 0), KORD_NOT_IMPLEMENTED);
}

TEST(KordDevices, ModeTextsAndActiveOptionValidity)
{
    EXPECT_STREQ(KordFeatureModeToString(1), "Enabled");
    EXPECT_STREQ(KordFeatureModeToString(2), "Disabled");
    EXPECT_STREQ(KordFeatureModeToString(0), "N/A");
    EXPECT_STREQ(KordFeatureModeToString(3), "N/A");

    KORD_DEVICE device = {};
    EXPECT_TRUE(KordIsActiveOptionValid(&device));
    device.OptionKind = KORD_OPTION_KIND_FIRMWARE;
    EXPECT_FALSE(KordIsActiveOptionValid(&device));
    KORD_PORT_OPTION options[2] = {};
    options[1].Invalid = 1;
    device.OptionState.Sivo.Options = options;
    device.OptionState.Sivo.OptionCount = 2;
    EXPECT_TRUE(KordIsActiveOptionValid(&device));
    device.OptionState.Sivo.ActiveIndex = 1;
    EXPECT_FALSE(KordIsActiveOptionValid(&device));
}

TEST(KordDevices, LocationLookup)
{
    KordDeviceList devices({{0, 24, 2, 0x1583}, {0, 59, 2, 0x1592}, {1, 59, 1, 0x159B}});
    const struct {
        const char *Text;
        uint32_t Index;
    } cases[] = {
        {"0:24", 1}, {"000:024", 1}, {"0:59", 2}, {"1:59", 3}, {"1:24", 0}, {"12:", 0}, {"", 0}, {"0:059x", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(KordGetDeviceIndex(devices.List(), c.Text), c.Index);
    }
    EXPECT_EQ(KordGetDeviceIndex(nullptr, "0:24"), 0u);
    EXPECT_EQ(KordGetDeviceIndex(devices.List(), nullptr), 0u);
}

TEST(KordDevices, LocationsAndIdsOfPorts)
{
    KordDeviceList devices({{0, 24, 2, 0x1583}});
    KORD_DEVICE *device = devices.Device(0);
    KEP_DEVICE_LOCATION location = {};
    ASSERT_EQ(KordGetPciLocation(device, &location), KORD_SUCCESS);
    EXPECT_EQ(location.Bus, 24);
    // The main adapter's location wins over the first port's.
    device->MainAdapter = _KordGetPort(device, 1)->Node;
    ASSERT_EQ(KordGetPciLocation(device, &location), KORD_SUCCESS);
    EXPECT_EQ(KepLocationFunction(&location), 1u);
    uint16_t vendor = 0;
    uint16_t id = 0;
    EXPECT_EQ(KordGetDeviceId(device, 1, &vendor, &id, nullptr, nullptr), KORD_SUCCESS);
    EXPECT_EQ(vendor, 0x8086);
    EXPECT_EQ(id, 0x1583);
    EXPECT_EQ(KordGetDeviceId(device, 2, &vendor, &id, nullptr, nullptr), KORD_INVALID_PARAMETER);
    KORD_DEVICE empty = {};
    EXPECT_EQ(KordGetPciLocation(&empty, &location), KORD_INVALID_PARAMETER);
}

TEST(KordDevices, SelectingMoreThanListedOpensNothing)
{
    KordDeviceList devices({{0, 24, 2, 0x1583}, {0, 59, 2, 0x1592}});
    EXPECT_EQ(KordInitializeDevicesList(devices.List(), 3), KORD_INVALID_ADAPTER);
    EXPECT_EQ(KordListGetSize(devices.List()), 2u);
    EXPECT_EQ(devices.Device(0)->Status, KORD_DEVICE_UNTOUCHED);
    EXPECT_EQ(KordInitializeDevicesList(nullptr, 0), KORD_INVALID_PARAMETER);
}

// Texts a test device answers per port: connector and speed.
struct PortTexts {
    const char *Connector;
    const char *Speed;
    const char *Lanes;
};
std::vector<PortTexts> gPortTexts;

const char *Connector(KORD_DEVICE *, uint32_t Port) { return gPortTexts.at(Port).Connector; }
const char *Speed(KORD_DEVICE *, uint32_t Port) { return gPortTexts.at(Port).Speed; }
const char *Lanes(KORD_DEVICE *, uint32_t Port) { return gPortTexts.at(Port).Lanes; }
const char *Quads(KORD_DEVICE *) { return "Single"; }

TEST(KordDeviceViews, DefaultViewGroupsPortsOfEqualConnectorAndSpeed)
{
    KordDeviceList devices({{0, 24, 4, 0x1592}, {0, 59, 2, 0x159B}, {0, 94, 1, 0x159B}});
    KORD_DEVICE *first = devices.Device(0);
    first->Status = KORD_DEVICE_OPENED;
    first->Operations.GetConnectorType = Connector;
    first->Operations.GetPortSpeed = Speed;
    first->Operations.GetLanesPerPfCount = Lanes;
    first->Operations.GetQuadCount = Quads;
    gPortTexts = {{"QSFP", "25", "1"}, {"QSFP", "25", "2"}, {"QSFP", "10", "1"}, {"QSFP", "10", "4"}};
    devices.Device(1)->Status = KORD_DEVICE_PARTLY_OPENED;
    devices.Device(2)->Status = KORD_DEVICE_NOT_OPENED;
    testing::internal::CaptureStdout();
    EXPECT_EQ(KordPrintDevicesListDefaultView(devices.List()), KORD_SUCCESS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "NIC Seg:Bus:Fun   Ven-Dev   Connector Ports Speed    Quads  Lanes per PF\n"
              "=== ============= ========= ========= ===== ======== ====== ============\n"
              " 1) 000:024:00-01 8086-1592 QSFP      2     25  Gbps Single 2\n"
              "    000:024:02-03 8086-1592 QSFP      2     10  Gbps Single 4\n"
              " 2) 000:059:00-01 8086-159B N/A       2     N/A      N/A    N/A\n"
              " 3) 000:094:00    8086-159B N/A       1     N/A      N/A    N/A\n");

    // An invalid active option: N/A columns and status 21.
    first->OptionKind = KORD_OPTION_KIND_FIRMWARE;
    testing::internal::CaptureStdout();
    EXPECT_EQ(_KordPrintInitializedDeviceDefaultViewInfo(first, 1), KORD_CORRUPTED_PORT_CONFIGURATION);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " 1) 000:024:00-01 8086-1592 QSFP      2     N/A      N/A    N/A\n"
              "    000:024:02-03 8086-1592 QSFP      2     N/A      N/A    N/A\n");
}

TEST(KordDeviceViews, FeatureViewsNeedTheirDeviceCount)
{
    KordDeviceList two({{0, 24, 2, 0x1583}, {0, 59, 2, 0x1592}});
    two.Device(1)->SiovMode = KORD_MODE_ENABLED;
    testing::internal::CaptureStdout();
    EXPECT_EQ(KordPrintDeviceFeatureStatus(two.List(), false, KORD_FEATURE_SIOV), KORD_SUCCESS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "NIC Seg:Bus:Fun   Ven-Dev   S-IOV\n"
              "=== ============= ========= ========\n"
              " 1) 000:024:00-01 8086-1583 N/A\n"
              " 2) 000:059:00-01 8086-1592 Enabled\n");
    EXPECT_EQ(KordPrintDeviceFeatureStatus(two.List(), true, KORD_FEATURE_SIOV), KORD_INVALID_PARAMETER);

    KordDeviceList one({{0, 59, 2, 0x1592}});
    one.Device(0)->TxBalancingMode = KORD_MODE_DISABLED;
    testing::internal::CaptureStdout();
    EXPECT_EQ(KordPrintDeviceFeatureStatus(one.List(), true, KORD_FEATURE_TX_BALANCING), KORD_SUCCESS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Seg:Bus:Fun   Ven-Dev   tx_balancing\n"
              "============= ========= ==============\n"
              "000:059:00-01 8086-1592 Disabled\n");
}

TEST(KordDeviceViews, CagePowerTextsAndRows)
{
    KordDeviceList one({{0, 59, 1, 0x1592}});
    KORD_DEVICE *device = one.Device(0);
    device->Cages[0] = {2, 40, 7, 0, 1};
    device->Cages[2] = {3, 41, 8, 0, 1};
    char minimum[KORD_POWER_TEXT_SIZE];
    char maximum[KORD_POWER_TEXT_SIZE];
    char set[KORD_POWER_TEXT_SIZE];
    ASSERT_EQ(_KordTranslateMaxPowerDataToWatts(device, 0, minimum, maximum, set), KORD_SUCCESS);
    EXPECT_STREQ(minimum, "1");
    EXPECT_STREQ(maximum, "20");
    EXPECT_STREQ(set, "3.5");
    testing::internal::CaptureStdout();
    EXPECT_EQ(KordPrintDevicesListMaxPowerStatus(one.List(), true), KORD_SUCCESS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Seg:Bus Ven-Dev   Cage MIN PWR ALLOWED [W] MAX PWR ALLOWED [W] MAX PWR SET [W]\n"
              "======= ========= ==== =================== =================== ===============\n"
              "000:059 8086-1592   1)                   1                  20             3.5\n"
              "                    3)                 1.5                20.5               4\n");
}

TEST(KordDeviceViews, SetRequestsWithoutTheirFeature)
{
    KordDeviceList one({{0, 59, 1, 0x1592}});
    const struct {
        const char *First;
        const char *Second;
        uint32_t Cage;
        KORD_STATUS Status;
    } cases[] = {
        {"", nullptr, 0, KORD_INVALID_PARAMETER},
        {"tx_balancing", "enable", 0, KORD_FEATURE_NOT_SUPPORTED},
        {"tx_balancing", "", 0, KORD_FEATURE_NOT_SUPPORTED},
        {"siov", nullptr, 0, KORD_INVALID_PARAMETER},
        {"max_pwr", "12", 1, KORD_FEATURE_NOT_SUPPORTED},
        {"4x25", nullptr, 0, KORD_ADAPTER_ACCESS_FAILED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.First);
        EXPECT_EQ(KordSetDevicesFeature(one.List(), c.First, c.Second, c.Cage), c.Status);
    }
    EXPECT_EQ(KordSetDevicesMaxPower(one.List(), "12", 0), KORD_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(KordSetDevicesMaxPower(one.List(), "12", 9), KORD_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(KordSetDevicesMaxPower(one.List(), "12", 2), KORD_CONFIGURATION_NOT_SUPPORTED);
    one.Device(0)->Status = KORD_DEVICE_NO_DRIVER;
    EXPECT_EQ(KordSetDevicesOption(one.List(), "4x25"), KORD_BASE_DRIVER_MISSING);
    one.Device(0)->Status = KORD_DEVICE_DRIVER_UNSUPPORTED;
    EXPECT_EQ(KordSetDevicesOption(one.List(), "4x25"), KORD_BASE_DRIVER_TOO_OLD);
}

}  // namespace
