/*
 * Gives device model tests their device lists in two ways. One builds records by hand from
 * location texts over adapter nodes that the helper keeps alive, with no host behind them. The
 * other brings up a simulated host and the OS layer over freshly reset library state, and leaves
 * an empty list for the test to fill. In both, the device list is released before the nodes or the
 * host it was built on.
 */
#include "devicemodel_fixture.h"

#include <cstdio>

#include "device_priv_i.h"
#include "esxinbasedriver_i.h"
#include "esxinosstate_i.h"
#include "kepos_system.h"
#include "sim_control.h"
#include "os_state_fixture.h"
#include "sim_host_fixture.h"
#include "vud_layer_reset.h"
#include "vud_device_runflags.h"
#include "vud_device_list.h"

// The 10-gigabit adapter is a J23: the update library reads its PBA and
// NVM words through its EEPROM, where the Shadow-RAM generations need the
// flash size the family's module does not report yet.
const char kFamilyHost[] =
    "[host]\nsysname = VMkernel\nuid = 0\n"
    "\n[adapter tesk]\nfamily = 10g\nlocation = 0000:af:00.0\ndevice = 0x10FB\ndriver = teskn\n"
    "\n[adapter dorv1]\nfamily = 40g\nlocation = 0000:18:00.1\ndevice = 0x1572\ndriver = dorvn\n"
    "\n[adapter olvi]\nfamily = 1g\nlocation = 0000:5e:00.0\ndevice = 0x1EB0\ndriver = xoln\n"
    "\n[adapter sivo0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\nsubsystem = 0x0002\n"
    "\n[adapter dorv0]\nfamily = 40g\nlocation = 0000:18:00.0\ndevice = 0x1572\ndriver = dorvn\n";

HandMadeDevices::HandMadeDevices() { VudListInitialize(&list_); }

// The body runs before the members are destroyed, so the nodes still exist while the list over
// them is freed.
HandMadeDevices::~HandMadeDevices() { VudFreeDevicesList(&list_, false); }

VUD_FUNCTION *HandMadeDevices::Add(const std::string &Location, uint16_t DeviceId, bool NewDevice)
{
    unsigned segment = 0, bus = 0, device = 0, function = 0;
    if (std::sscanf(Location.c_str(), "%x:%x:%x.%x", &segment, &bus, &device, &function) != 4) {
        return nullptr;
    }
    auto node = std::make_unique<BROX_ADAPTER_NODE>();
    node->DeviceLocation.Segment = static_cast<uint8_t>(segment);
    node->DeviceLocation.Bus = static_cast<uint8_t>(bus);
    // The device number takes the low five bits and the function the top three: "0000:18:00.1"
    // gives 0x20.
    node->DeviceLocation.DeviceFunction = static_cast<uint8_t>((device & 0x1F) | (function << 5));
    node->PciDevice.VendorId = 0x8086;
    node->PciDevice.DeviceId = DeviceId;
    // The first call starts a device even when NewDevice is false, because the function below is
    // attached to the list's tail.
    if (NewDevice || VudListGetSize(&list_) == 0) {
        if (_VudAddNewAdapter(&list_) != 0) {
            return nullptr;
        }
    }
    auto *owner = static_cast<VUD_DEVICE *>(VudListGetItemData(VudListGetTail(&list_)));
    if (_VudAddNewFunction(owner, node.get()) != 0) {
        return nullptr;
    }
    // Moving the pointer leaves the node at its address, so the one handed to the function record
    // above stays good.
    nodes_.push_back(std::move(node));
    return owner->DefaultFunction;
}

VUD_DEVICE *HandMadeDevices::Device(uint32_t Index)
{
    return static_cast<VUD_DEVICE *>(VudListGetItemData(VudListGetNthItem(&list_, Index)));
}

VUD_FUNCTION *HandMadeDevices::Function(uint32_t DeviceIndex, uint32_t Index)
{
    VUD_DEVICE *device = Device(DeviceIndex);
    return device == nullptr ? nullptr
                             : static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetNthItem(&device->FunctionList, Index)));
}

// The host must exist before the OS layer starts, and the resets come between them so that nothing
// from an earlier test is carried over. A host that fails to build ends the set-up at once with
// its error.
void DeviceHostTest::SetUp()
{
    host_ = std::make_unique<TempSimHost>(description_);
    ASSERT_TRUE(host_->Ok()) << host_->Error();
    KepResetLayerStateForTest();
    BroxResetLayerStateForTest();
    VudResetLayerStateForTest();
    SimShellClearAnswers();
    SimClockUseVirtual(true);
    VudListInitialize(&devices_);
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
}

// Releases from the top down: devices, adapter list, library and OS state, and the host last. The
// clock is switched back to real time for the tests that follow.
void DeviceHostTest::TearDown()
{
    VudFreeDevicesList(&devices_, true);
    VudFreeAdapterList();
    _BroxSetKepInitializeAdapterForTest(nullptr);
    BroxResetLayerStateForTest();
    ExitOsStateForTest();
    VudResetLayerStateForTest();
    SimClockUseVirtual(false);
    host_.reset();
}

VUD_DEVICE *DeviceHostTest::Device(uint32_t Index)
{
    return static_cast<VUD_DEVICE *>(VudListGetItemData(VudListGetNthItem(&devices_, Index)));
}
