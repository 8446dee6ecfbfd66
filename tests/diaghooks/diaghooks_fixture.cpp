// The diagnostics hooks fixture: its host, the listing and the openings.
#include "diaghooks_fixture.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *Block);
#endif

#include "devicegen_i.h"
#include "kepusercontext.h"
#include "sim_device.h"
#include "sim_host.h"

namespace {
constexpr char kHostHead[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
// The J46's copper PHY on the MAC's MDIO lines: without one its loopback
// check finds no PHY type it knows and no loopback can be set.
constexpr char kJ46Phy[] = "external_phy = mdio\nphy_id = 0x01540250\n";
}  // namespace

std::string DiagAdapterSection(const char *Name, const char *Family, uint8_t Bus, const char *Device,
                               const char *Driver)
{
    char location[32];
    std::snprintf(location, sizeof(location), "0000:%02x:00.0", Bus);
    return std::string("\n[adapter ") + Name + "]\nfamily = " + Family + "\nlocation = " + location +
           "\ndevice = " + Device + "\ndriver = " + Driver + "\nproc_listed = yes\n";
}

std::string DiagHooksFaultsTest::MoreAdapters() const
{
    return DiagAdapterSection("olvi64", "1g", kBusOlviQ64, "0x1F00", "xoln") +
           (faults_.empty() ? std::string() : "\n[faults]\n" + faults_);
}

void DiagHooksFaultsTest::Restart(const std::string &Faults)
{
    TearDown();
    faults_ = Faults;
    SetUp();
}

std::string DiagHooksTest::HostText(const std::string &Extra)
{
    return std::string(kHostHead) + DiagAdapterSection("sivo0", "100g", kBusSivo, "0x1592", "sivon") +
           DiagAdapterSection("dorv0", "40g", kBusDorvGen1, "0x1572", "dorvn") +
           DiagAdapterSection("dorv25", "40g", kBusDorv25G, "0x158B", "dorvn") +
           DiagAdapterSection("dorvg2", "40g", kBusDorvGen2, "0x37D2", "dorvn") +
           DiagAdapterSection("olvi0", "1g", kBusOlviQ61, "0x1EF0", "xoln") + Extra +
           DiagAdapterSection("lom", "1g", kBusOlviLom, "0x1E50", "xoln") +
           DiagAdapterSection("j21", "10g", kBusTeskJ21, "0x150B", "teskn") +
           DiagAdapterSection("j23", "10g", kBusTeskJ23, "0x10FB", "teskn") +
           DiagAdapterSection("j46", "10g", kBusTeskJ46, "0x1528", "teskn") + kJ46Phy +
           DiagAdapterSection("j47", "10g", kBusTeskJ47, "0x1563", "teskn") +
           DiagAdapterSection("j63", "10g", kBusTeskJ63, "0x57AE", "teskn");
}

void DiagHooksTest::SetUp()
{
    std::string text = HostText(HostExtra()) + MoreAdapters();
    text.insert(text.find('\n') + 1, HostSectionLines()); // after the "[host]" line
    ASSERT_TRUE(session_.Start(text));
    BroxResetLayerStateForTest();
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
}

void DiagHooksTest::TearDown()
{
    BroxFreeAdapterList(&list_);
    BroxResetLayerStateForTest();
    session_.Stop();
}

BROX_ADAPTER_NODE *DiagHooksTest::OnBus(uint8_t Bus)
{
    for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
        if (node->DeviceLocation.Bus == Bus && (node->DeviceLocation.DeviceFunction & 0x7) == 0) {
            return node;
        }
    }
    ADD_FAILURE() << "no listed adapter on bus " << static_cast<int>(Bus);
    return nullptr;
}

BROX_ADAPTER_NODE *DiagHooksTest::Open(uint8_t Bus, uint32_t Flags)
{
    BROX_ADAPTER_NODE *node = OnBus(Bus);
    if (node == nullptr) {
        return nullptr;
    }
    const KEP_STATUS status = BroxInitializeAdapter(Flags, node);
    EXPECT_EQ(0u, status) << "opening bus " << static_cast<int>(Bus);
    return status == 0 ? node : nullptr;
}

SimDevice *DiagDeviceOnBus(uint8_t Bus)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bus == Bus) {
            return SimDeviceOf(adapter);
        }
    }
    return nullptr;
}

size_t AllocatedSize(const void *Block)
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_allocated_size(Block);
#else
    return malloc_usable_size(const_cast<void *>(Block));
#endif
}

namespace {
KEP_STATUS WithoutTxRx(KEP_DEVICE_LOCATION Location, void *Device, KEP_ADAPTER_HANDLE *Handle, uint32_t Flags)
{
    return KepInitializeAdapter(Location, Device, Handle, Flags & ~BROX_INIT_TEST_RESOURCES);
}
}  // namespace

BROX_ADAPTER_NODE *DiagHooksTest::OpenSivo(uint32_t Flags)
{
    _BroxSetKepInitializeAdapterForTest(WithoutTxRx);
    BROX_ADAPTER_NODE *node = Open(kBusSivo, Flags);
    _BroxSetKepInitializeAdapterForTest(nullptr);
    return node;
}
