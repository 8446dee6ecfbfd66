// Initialization and release of a 1-gigabit adapter: the module MAC id of
// every shared-code MAC type and device ID, the init-flag edge cases that
// are answered before any register is touched, the queue counts and offload
// mask by MAC id, and what release undoes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "device_i.h"
#include "fumo_hw.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_memory.h"
#include "kepvendorid.h"
#include "module0.h"
#include "olvi_devids.h"
#include "olvi_i.h"
#include "debug_capture.h"
#include "test_adapter.h"

namespace {

TEST(OlviMacId, EverySharedMacType)
{
    struct Row {
        uint32_t SharedMacType;
        uint64_t MacId;
    };
    const Row rows[] = {
        {fumo_undefined, 0},
        {fumo_Q17, KEP_MAC_TYPE_1G_1},         {fumo_Q19, KEP_MAC_TYPE_1G_3},
        {fumo_Q30, KEP_MAC_TYPE_1G_6},         {fumo_Q13, KEP_MAC_TYPE_1G_7},
        {fumo_Q31, KEP_MAC_TYPE_1G_8},         {fumo_Q31_rev2, KEP_MAC_TYPE_1G_8},
        {fumo_Q32, KEP_MAC_TYPE_1G_8},         {fumo_Q32_rev2, KEP_MAC_TYPE_1G_8},
        {fumo_Q16, KEP_MAC_TYPE_1G_11},        {fumo_Q16_rev2, KEP_MAC_TYPE_1G_11},
        {fumo_Q33, KEP_MAC_TYPE_1G_13},        {fumo_Q33_rev2, KEP_MAC_TYPE_1G_13},
        {fumo_Q36, KEP_MAC_TYPE_1G_20},        {fumo_Q36_sibling, KEP_MAC_TYPE_1G_20},
        {fumo_Q38, KEP_MAC_TYPE_1G_30},        {fumo_Q39, KEP_MAC_TYPE_1G_31},
        {fumo_Q39_sibling, KEP_MAC_TYPE_1G_31}, {fumo_Q66lan, KEP_MAC_TYPE_1G_40},
        {fumo_rux8lan, KEP_MAC_TYPE_1G_50},    {fumo_rux9lan, KEP_MAC_TYPE_1G_51},
        {fumo_rux10lan, KEP_MAC_TYPE_1G_52},   {fumo_voglan, KEP_MAC_TYPE_1G_53},
        {fumo_vog2lan, KEP_MAC_TYPE_1G_54},    {fumo_vog_dro, KEP_MAC_TYPE_1G_55},
        {fumo_vog_kaw, KEP_MAC_TYPE_1G_57},    {fumo_vog_26, KEP_MAC_TYPE_1G_58},
        {fumo_vog_27, KEP_MAC_TYPE_1G_59},     {fumo_vog_28, KEP_MAC_TYPE_1G_60},
        {fumo_vog_29, KEP_MAC_TYPE_1G_61},     {fumo_vog_30, KEP_MAC_TYPE_1G_62},
        {fumo_Q60, KEP_MAC_TYPE_1G_63},        {fumo_Q61, KEP_MAC_TYPE_1G_64},
        {fumo_Q64, KEP_MAC_TYPE_1G_66},        {fumo_Q73, KEP_MAC_TYPE_1G_67},
        {fumo_Q74, KEP_MAC_TYPE_1G_69},        {fumo_Q70, KEP_MAC_TYPE_1G_70},
        {fumo_Q70_flashless, KEP_MAC_TYPE_1G_71}, {fumo_Q71, KEP_MAC_TYPE_1G_72},
        {fumo_Q61_vf, KEP_MAC_TYPE_1G_65},     {fumo_Q73_vf, KEP_MAC_TYPE_1G_68},
        {fumo_num_macs, 0},                    {0xFFFFFFFFu, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "shared-code MAC type " << row.SharedMacType);
        EXPECT_EQ(row.MacId, _KepOlviMacIdFromSharedMacType(row.SharedMacType));
    }
}

PCI_DEVICE ImageOf(uint16_t VendorId, uint16_t DeviceId)
{
    PCI_DEVICE image = {};
    image.VendorId = VendorId;
    image.DeviceId = DeviceId;
    return image;
}

// Every listed device ID opens as its MAC type's module MAC id, through the
// same table the simulated host builds its adapters from.
TEST(OlviMacId, EveryListedDeviceId)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        const KEP_FAMILY_DEVICE_ID_ROW &row = olvi_device_id_table[i];
        SCOPED_TRACE(::testing::Message() << std::hex << "device 0x" << row.DeviceId);
        const PCI_DEVICE image = ImageOf(KEP_VENDOR_ID, row.DeviceId);
        const uint8_t expected = _KepOlviMacIdFromSharedMacType(row.MacType);
        EXPECT_NE(0u, expected);
        EXPECT_EQ(expected, _KepOlviGetMacIdFromPci(&image, nullptr));
        EXPECT_TRUE(_KepOlviIsDeviceIdSupported(&image));
        // With a hardware record the record carries the shared-code MAC type.
        fumo_hw hw;
        std::memset(static_cast<void *>(&hw), 0, sizeof(hw));
        EXPECT_EQ(expected, _KepOlviGetMacIdFromPci(&image, &hw));
        EXPECT_EQ(row.MacType, hw.mac.type);
    }
    for (uint32_t i = 0; i < olvi_device_id_remap_count; i++) {
        const OLVI_DEVICE_ID_REMAP_ROW &row = olvi_device_id_remap_table[i];
        SCOPED_TRACE(::testing::Message() << std::hex << "remapped device 0x" << row.DeviceId);
        const PCI_DEVICE remapped = ImageOf(KEP_VENDOR_ID, row.DeviceId);
        const PCI_DEVICE target = ImageOf(KEP_VENDOR_ID, row.IdentifyAs);
        EXPECT_NE(0u, _KepOlviGetMacIdFromPci(&remapped, nullptr));
        EXPECT_EQ(_KepOlviGetMacIdFromPci(&target, nullptr), _KepOlviGetMacIdFromPci(&remapped, nullptr));
    }
}

TEST(OlviMacId, UnlistedDevicesAndOtherVendors)
{
    const PCI_DEVICE unlisted = ImageOf(KEP_VENDOR_ID, 0x0001);
    EXPECT_EQ(0u, _KepOlviGetMacIdFromPci(&unlisted, nullptr));
    EXPECT_FALSE(_KepOlviIsDeviceIdSupported(&unlisted));
    const PCI_DEVICE otherVendor = ImageOf(0x1234, olvi_device_id_table[0].DeviceId);
    EXPECT_FALSE(_KepOlviIsDeviceIdSupported(&otherVendor));
    EXPECT_EQ(0u, _KepOlviGetMacIdFromPci(nullptr, nullptr));
    EXPECT_FALSE(_KepOlviIsDeviceIdSupported(nullptr));
}

// A device record for the test record's initializer.
KEP_DEVICE DeviceOf(uint16_t DeviceId)
{
    KEP_DEVICE device = {};
    device.VendorId = KEP_VENDOR_ID;
    device.DeviceId = DeviceId;
    return device;
}

bool TableIsEmpty(const TestAdapter &Adapter)
{
    for (uint32_t slot = 0; slot < KEP_ADAPTER_FUNCTION_SLOT_COUNT; slot++) {
        if (Adapter.SlotAt(slot) != nullptr) {
            return false;
        }
    }
    return true;
}

TEST(OlviInitialize, ArgumentsAndRefusedRoute)
{
    TestAdapter adapter;
    KEP_DEVICE_LOCATION location = {};
    KEP_DEVICE device = DeviceOf(olvi_device_id_table[0].DeviceId);
    KEP_ADAPTER_HANDLE handle = adapter.Handle();
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviInitializeAdapter(nullptr, &device, &handle, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviInitializeAdapter(&location, nullptr, &handle, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviInitializeAdapter(&location, &device, nullptr, 0));
    KEP_ADAPTER_HANDLE unregistered = UnregisteredHandle();
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviInitializeAdapter(&location, &device, &unregistered, 0));
    for (uint32_t flags : {OLVI_INIT_ROUTE_REFUSED, 0x68001026u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(::testing::Message() << std::hex << "flags 0x" << flags);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviInitializeAdapter(&location, &device, &handle, flags));
        EXPECT_EQ(nullptr, adapter.Record()->AdapterInterface) << "nothing is allocated";
        EXPECT_TRUE(TableIsEmpty(adapter));
    }
}

// A device that is not a 1-gigabit device is refused before any register is
// touched or any slot written, and nothing stays allocated.
TEST(OlviInitialize, UnsupportedDeviceIsRefusedFirst)
{
    for (uint16_t deviceId : {uint16_t{0x0001}, uint16_t{0xFFFF}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << "device 0x" << deviceId);
        TestAdapter adapter;
        adapter.Record()->VendorId = KEP_VENDOR_ID;
        adapter.Record()->DeviceId = deviceId;
        KEP_DEVICE_LOCATION location = {};
        KEP_DEVICE device = DeviceOf(deviceId);
        KEP_ADAPTER_HANDLE handle = adapter.Handle();
        EXPECT_EQ(KEP_STATUS_ADAPTER_INITIALIZATION_FAILED,
                  _KepOlviInitializeAdapter(&location, &device, &handle, 0x68001020u));
        EXPECT_EQ(0u, adapter.Record()->MacType);
        EXPECT_EQ(nullptr, adapter.Record()->AdapterInterface);
        EXPECT_EQ(nullptr, adapter.Record()->MappedRegisterBase);
        EXPECT_TRUE(TableIsEmpty(adapter));
    }
}

// The four virtual-function device IDs keep only the low byte of the flags.
TEST(OlviInitialize, VirtualFunctionDeviceKeepsTheLowByte)
{
    struct Row {
        uint16_t DeviceId;
        uint32_t Kept;
    };
    const Row rows[] = {
        {0x1F60, 0x20}, {0x10CA, 0x20}, {0x1F70, 0x20}, {0x1F71, 0x20},
        // A physical function of the same generation keeps every bit it asked for.
        {0x1F20, 0x68001020u},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << "device 0x" << row.DeviceId);
        TestAdapter adapter;
        adapter.Record()->VendorId = KEP_VENDOR_ID;
        adapter.Record()->DeviceId = row.DeviceId;
        KEP_DEVICE_LOCATION location = {};
        KEP_DEVICE device = DeviceOf(row.DeviceId);
        KEP_ADAPTER_HANDLE handle = adapter.Handle();
        const KEP_STATUS status = _KepOlviInitializeAdapter(&location, &device, &handle, 0x68001020u);
        // No register window exists for the test record: the open fails
        // without a usable route, and hands back all it took.
        EXPECT_EQ(KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, status);
        EXPECT_EQ(row.Kept, adapter.Record()->InitFlags & ~OLVI_INIT_ROUTE_MASK);
        EXPECT_EQ(nullptr, adapter.Record()->AdapterInterface);
        EXPECT_EQ(nullptr, adapter.Record()->MappedRegisterBase);
        EXPECT_EQ(nullptr, adapter.Record()->MsixTableMapping);
    }
}

// A record with the family's interface attached, the way initialization
// leaves it.
KEP_OLVI_ADAPTER_INTERFACE *Attach(TestAdapter &Adapter)
{
    auto *interface = static_cast<KEP_OLVI_ADAPTER_INTERFACE *>(KEP_ALLOCATE(sizeof(KEP_OLVI_ADAPTER_INTERFACE)));
    std::memset(static_cast<void *>(interface), 0, sizeof(*interface));
    interface->Hw.back = Adapter.Record();
    Adapter.Record()->AdapterInterface = interface;
    return interface;
}

TEST(OlviQueueCounts, ByMacIdDeviceAndFlags)
{
    struct Row {
        uint64_t MacId;
        uint16_t DeviceId;
        uint32_t Tx;
        uint32_t Rx;
    };
    const Row rows[] = {
        {KEP_MAC_TYPE_1G_1, 0x1D00, 1, 1},  {KEP_MAC_TYPE_1G_13, 0x1D00, 1, 1}, {KEP_MAC_TYPE_1G_20, 0x1D00, 2, 1},
        {KEP_MAC_TYPE_1G_30, 0x1D00, 2, 1}, {KEP_MAC_TYPE_1G_30, 0x1DE0, 1, 1}, {KEP_MAC_TYPE_1G_31, 0x1D00, 2, 2},
        {KEP_MAC_TYPE_1G_31, 0x1DF0, 1, 1}, {KEP_MAC_TYPE_1G_40, 0x1D00, 2, 1}, {KEP_MAC_TYPE_1G_50, 0x1D00, 1, 1},
        {KEP_MAC_TYPE_1G_51, 0x1D00, 1, 1}, {KEP_MAC_TYPE_1G_52, 0x1D00, 2, 2}, {KEP_MAC_TYPE_1G_55, 0x1D00, 2, 2},
        {KEP_MAC_TYPE_1G_57, 0x1D00, 2, 2}, {KEP_MAC_TYPE_1G_62, 0x1D00, 2, 2}, {KEP_MAC_TYPE_1G_63, 0x1D00, 4, 4},
        {KEP_MAC_TYPE_1G_64, 0x1D00, 16, 16}, {KEP_MAC_TYPE_1G_65, 0x1D00, 1, 1}, {KEP_MAC_TYPE_1G_66, 0x1D00, 8, 8},
        {KEP_MAC_TYPE_1G_67, 0x1D00, 8, 8}, {KEP_MAC_TYPE_1G_68, 0x1D00, 1, 1}, {KEP_MAC_TYPE_1G_69, 0x1D00, 8, 8},
        {KEP_MAC_TYPE_1G_70, 0x1D00, 4, 4}, {KEP_MAC_TYPE_1G_71, 0x1D00, 2, 2}, {KEP_MAC_TYPE_1G_72, 0x1D00, 4, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId << std::hex << " device 0x" << row.DeviceId);
        TestAdapter adapter;
        KEP_OLVI_ADAPTER_INTERFACE *interface = Attach(adapter);
        adapter.Record()->MacType = row.MacId;
        adapter.Record()->DeviceId = row.DeviceId;
        _KepOlviSetQueueCounts(adapter.Record(), 0x68001020u);
        EXPECT_EQ(row.Tx, interface->TxQueueCount);
        EXPECT_EQ(row.Rx, interface->RxQueueCount);
        EXPECT_EQ(KEP_SUCCESS, _KepOlviReleaseAdapter(adapter.Handle()));
    }
}

TEST(OlviOffloadMask, ByMacId)
{
    struct Row {
        uint64_t MacId;
        KEP_STATUS Status;
        uint32_t Mask;
    };
    const Row rows[] = {
        {KEP_MAC_TYPE_1G_1, KEP_STATUS_NOT_IMPLEMENTED, 0x1234},
        {KEP_MAC_TYPE_1G_13, KEP_STATUS_NOT_IMPLEMENTED, 0x1234},
        {KEP_MAC_TYPE_1G_20, KEP_SUCCESS, 0x2055},
        {KEP_MAC_TYPE_1G_31, KEP_SUCCESS, 0x12055},
        {KEP_MAC_TYPE_1G_51, KEP_SUCCESS, 0x2055},
        {KEP_MAC_TYPE_1G_52, KEP_SUCCESS, 0x16055},
        {KEP_MAC_TYPE_1G_54, KEP_SUCCESS, 0x6055},
        {KEP_MAC_TYPE_1G_55, KEP_SUCCESS, 0x2055},
        {KEP_MAC_TYPE_1G_61, KEP_SUCCESS, 0x0055},
        {KEP_MAC_TYPE_1G_63, KEP_SUCCESS, 0x2055},
        {KEP_MAC_TYPE_1G_64, KEP_SUCCESS, 0x809E055},
        {KEP_MAC_TYPE_1G_65, KEP_SUCCESS, 0x2055},
        {KEP_MAC_TYPE_1G_66, KEP_SUCCESS, 0xD652055},
        {KEP_MAC_TYPE_1G_68, KEP_SUCCESS, 0xD612055},
        {KEP_MAC_TYPE_1G_69, KEP_SUCCESS, 0xD652055},
        {KEP_MAC_TYPE_1G_72, KEP_SUCCESS, 0xD612055},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId);
        TestAdapter adapter;
        adapter.Record()->MacType = row.MacId;
        adapter.Record()->ApiState.SupportedOffloads = 0x1234;
        EXPECT_EQ(row.Status, _KepOlviInitOffloadCapabilities(adapter.Handle()));
        EXPECT_EQ(row.Mask, adapter.Record()->ApiState.SupportedOffloads);
    }
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviInitOffloadCapabilities(UnregisteredHandle()));
}

// Stop-slot calls seen by the release tests.
int g_stops = 0;
KEP_STATUS CountingStop(KEP_ADAPTER_HANDLE)
{
    g_stops++;
    return KEP_SUCCESS;
}

TEST(OlviRelease, AnswersWithoutARecordOrInterface)
{
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviReleaseAdapter(nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviReleaseAdapter(UnregisteredHandle()));
    TestAdapter adapter;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReleaseAdapter(adapter.Handle()));
}

// Only an adapter opened for transmit and receive is stopped on release;
// either way the interface and its queue arrays go and nothing is mapped.
TEST(OlviRelease, StopsOnlyTxRxAdaptersAndFreesEverything)
{
    struct Row {
        uint32_t Flags;
        int Stops;
    };
    const Row rows[] = {{0x68001020u, 0}, {0x20u, 0}, {0x68001020u | OLVI_INIT_TXRX, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << "flags 0x" << row.Flags);
        TestAdapter adapter;
        KEP_OLVI_ADAPTER_INTERFACE *interface = Attach(adapter);
        adapter.Record()->MacType = KEP_MAC_TYPE_1G_63;
        adapter.Record()->InitFlags = row.Flags;
        adapter.Table().StopAdapter = CountingStop;
        interface->TxQueueCount = 4;
        interface->RxQueueCount = 4;
        interface->TxQueues = static_cast<KEP_OLVI_TX_QUEUE *>(KEP_ALLOCATE(4 * sizeof(KEP_OLVI_TX_QUEUE)));
        interface->RxQueues = static_cast<KEP_OLVI_RX_QUEUE *>(KEP_ALLOCATE(4 * sizeof(KEP_OLVI_RX_QUEUE)));
        g_stops = 0;
        EXPECT_EQ(KEP_SUCCESS, _KepOlviReleaseAdapter(adapter.Handle()));
        EXPECT_EQ(row.Stops, g_stops);
        EXPECT_EQ(nullptr, adapter.Record()->AdapterInterface);
        EXPECT_EQ(nullptr, adapter.Record()->MappedRegisterBase);
        EXPECT_EQ(nullptr, adapter.Record()->MsixTableMapping);
        EXPECT_EQ(nullptr, adapter.Record()->FlashInfo.WindowBase);
    }
}

} // namespace

namespace {

// Only PHY modes 2 and 3 are checked; any other mode is refused.
TEST(OlviPhyMode, OnlyModesTwoAndThree)
{
    TestAdapter adapter;
    Attach(adapter);
    adapter.Record()->MacType = KEP_MAC_TYPE_1G_69;
    for (uint32_t mode : {0u, 1u, 4u, 7u}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviCheckPhyMode(adapter.Handle(), mode));
        EXPECT_NE(std::string::npos, capture.Text().find("Incorrect PHY mode.\n"));
    }
    for (uint32_t mode : {2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        EXPECT_EQ(KEP_SUCCESS, _KepOlviCheckPhyMode(adapter.Handle(), mode));
    }
    EXPECT_EQ(KEP_SUCCESS, _KepOlviReleaseAdapter(adapter.Handle()));
}

// The forced flash access answers a missing handle at once and otherwise
// always ends with its closing log line.
TEST(OlviForcedFlashAccess, ArgumentsAndClosingLine)
{
    {
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviForceAccessToFlashByRegisters(nullptr, false));
        EXPECT_NE(std::string::npos, capture.Text().find("Returning early, parameter invalid\n"));
    }
    TestAdapter adapter;
    adapter.Record()->MacType = KEP_MAC_TYPE_1G_63;
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    const KEP_STATUS status = _KepOlviForceAccessToFlashByRegisters(adapter.Handle(), false);
    EXPECT_NE(KEP_SUCCESS, status) << "the flash cannot be identified yet";
    char closing[64];
    std::snprintf(closing, sizeof(closing), "_KepReInitializeAdapter returning %08x\n", status);
    EXPECT_NE(std::string::npos, capture.Text().find(closing)) << capture.Text();
}

} // namespace
