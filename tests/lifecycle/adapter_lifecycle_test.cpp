// Opening and releasing the adapters of a simulated host: the module each
// family's adapter is bound to, the record's identity, the handle checks and
// the reuse of the 128 handle-table entries.
#include "lifecycle_fixture.h"

#include "esxinadapteros_i.h"
#include "kepbranding.h"
#include "kepmodule.h"
#include "test_family.h"

#include <cstring>

namespace {
// Drives the access core through opening, using and releasing adapters, and checks the handle
// table's count and the record behind a handle along the way. The rows below tie a bus number to
// the values an open must produce; the other tests pick one bus and, where needed, swap function
// slots or callbacks in the live record. Each test releases the handles it opened, and several
// then expect the count back at zero. Two derived fixtures extend the host description, one with
// an adapter that cannot be opened and one with a module that fills no operation.
struct FamilyCase {
    uint8_t bus;
    KEP_MODULE_ID module;
    uint16_t deviceId;
    // In these rows the upper 16 bits equal the module number: 0x70002 >> 16 is 7, and 60 >> 16 is
    // 0.
    uint64_t macType;
    // The record's link settings after the open: the access core's
    // defaults, or what the family's initializer put there (the 10-gigabit
    // module clears the loopback mode and forces no speed where its link
    // capabilities autonegotiate, as the J47's copper PHY does).
    uint32_t forcedSpeed;
    uint32_t loopbackMode;
};

// The bus is the lookup key, so it has to match the host description. Row 0 also feeds the
// 300-open test, and the held-at-once test expects exactly four rows, so adding or reordering rows
// affects both.
const FamilyCase kFamilies[] = {
    {0x10, 7, 0x1592, 0x70002, 0xFFFFFFFFu, 0xFFFFu},
    {0x20, 5, 0x1572, 0x50001, 0xFFFFFFFFu, 0xFFFFu},
    {0x30, 3, 0x1563, 0x30004, 0xFFFFFFFFu, 0u},
    {0x40, 0, 0x1EB0, 60, 0xFFFFFFFFu, 0xFFFFu},
};

TEST_F(LifecycleTest, EveryFamilyAdapterOpensWithItsModuleAndReleases)
{
    for (const FamilyCase &family : kFamilies) {
        SCOPED_TRACE(family.bus);
        KEP_DEVICE_LOCATION location = LocationOnBus(family.bus);
        // Both lookups work from the location alone, before any handle exists.
        EXPECT_EQ(family.module, KepGetModuleIdFromDeviceLocation(&location));
        EXPECT_EQ(family.macType, KepGetMacTypeFromDeviceLocation(&location));

        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(0u, KepInitializeAdapter(location, nullptr, &handle, 0));
        ASSERT_TRUE(KepIsAdapterHandleValid(handle));
        const KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
        EXPECT_EQ(family.macType, adapter->MacType);
        EXPECT_EQ(0x8086, adapter->VendorId);
        EXPECT_EQ(family.deviceId, adapter->DeviceId);
        EXPECT_EQ(family.bus, adapter->DeviceLocation.Bus);
        EXPECT_EQ(1u, adapter->DriverlessConnection);
        // Has to be an assertion that stops the test, because the next line reads through this
        // pointer.
        ASSERT_NE(nullptr, adapter->OsContext);
        EXPECT_NE(nullptr, adapter->OsContext->BaseDriverInterface);
        EXPECT_EQ(36u, adapter->LinkSettings.Size);
        EXPECT_EQ(family.forcedSpeed, adapter->LinkSettings.ForcedSpeedDuplex);
        EXPECT_EQ(family.loopbackMode, adapter->LinkSettings.LoopbackMode);
        // Exactly one, since each pass releases its own handle before the next family is opened.
        EXPECT_EQ(1u, _KepGetAdapterHandleCountForTest());

        EXPECT_EQ(0u, KepReleaseAdapter(handle));
        EXPECT_FALSE(KepIsAdapterHandleValid(handle));
        EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
    }
}

// Releases start only after the last open, so records of different modules coexist in the table
// here, unlike in the one-at-a-time test above.
TEST_F(LifecycleTest, AllFamiliesCanBeHeldAtOnce)
{
    std::vector<KEP_ADAPTER_HANDLE> handles;
    for (const FamilyCase &family : kFamilies) {
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(family.bus), nullptr, &handle, 0));
        handles.push_back(handle);
    }
    EXPECT_EQ(4u, _KepGetAdapterHandleCountForTest());
    for (KEP_ADAPTER_HANDLE handle : handles) {
        EXPECT_EQ(0u, KepReleaseAdapter(handle));
    }
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
}

// Tries three kinds of bad handle: one already released, a record on the stack that was never
// entered in the table, and null. Every entry point called in the loop must give the same
// invalid-handle status for each.
TEST_F(LifecycleTest, StaleAndForgedHandlesAreRefused)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x20), nullptr, &handle, 0));
    ASSERT_EQ(0u, KepReleaseAdapter(handle));

    KEP_ADAPTER_STRUCTURE forged = {};
    // The forged record gets the marker the core itself computes for it, so a matching marker
    // alone must not make a handle valid.
    forged.Marker = _KepGetAdapterMarker(&forged);
    for (KEP_ADAPTER_HANDLE bad : {handle, static_cast<KEP_ADAPTER_HANDLE>(&forged), KEP_ADAPTER_HANDLE{}}) {
        EXPECT_FALSE(KepIsAdapterHandleValid(bad));
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepReleaseAdapter(bad));
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepStartAdapter(bad));
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepStopAdapter(bad));
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepResetAdapter(bad));
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepResetAdapterEx(bad, 1));
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepResetPhy(bad));
    }
}

// 300 opens exceed the 128 table entries. If a release kept its entry, opens 0 to 127 would fill
// the table and the one numbered 128 would fail.
TEST_F(LifecycleTest, ManyOpensInARowNeverRunOutOfHandles)
{
    const FamilyCase &family = kFamilies[0];
    for (int i = 0; i < 300; i++) {
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(family.bus), nullptr, &handle, 0)) << "open " << i;
        ASSERT_EQ(0u, KepReleaseAdapter(handle));
    }
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
}

TEST_F(LifecycleTest, FullTableRefusesTheNextOpenAndKeepsTheCallersHandle)
{
    std::vector<KEP_ADAPTER_HANDLE> handles;
    for (uint32_t i = 0; i < KEP_ADAPTER_HANDLE_TABLE_SIZE; i++) {
        KEP_ADAPTER_HANDLE handle = nullptr;
        // The same location is opened every time: entries count opens, not devices, so one adapter
        // can fill the whole table.
        ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x30), nullptr, &handle, 0));
        handles.push_back(handle);
    }
    // An arbitrary non-null value that is only compared, never used as a handle. It shows that a
    // refused open leaves the caller's variable unwritten.
    KEP_ADAPTER_HANDLE extra = reinterpret_cast<KEP_ADAPTER_HANDLE>(0x1234);
    EXPECT_EQ(0xFFFFFFFFu, KepInitializeAdapter(PlainLocation(0x30), nullptr, &extra, 0));
    EXPECT_EQ(reinterpret_cast<KEP_ADAPTER_HANDLE>(0x1234), extra);

    // Releasing one entry makes it the next one taken.
    KEP_ADAPTER_HANDLE freed = handles[5];
    EXPECT_EQ(0u, KepReleaseAdapter(freed));
    KEP_ADAPTER_HANDLE reused = nullptr;
    // Only one entry is free at this point, so success here proves that the released one was taken
    // again.
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x30), nullptr, &reused, 0));
    // The new handle replaces the released one in the list, so that the closing loop releases each
    // live handle once.
    handles[5] = reused;
    for (KEP_ADAPTER_HANDLE handle : handles) {
        EXPECT_EQ(0u, KepReleaseAdapter(handle));
    }
}

TEST_F(LifecycleTest, EarlyRefusalsTouchNoEntry)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    // With no place to store a handle, the status is the only result the caller gets.
    EXPECT_EQ(1u, KepInitializeAdapter(PlainLocation(0x10), nullptr, nullptr, 0));
    EXPECT_EQ(KEP_STATUS_CONNECTION_FAILED, KepInitializeAdapter(PlainLocation(0x10), nullptr, &handle, 0x80000000u));
    EXPECT_EQ(KEP_STATUS_WRONG_MODULE_FOR_DEVICE, KepInitializeAdapter(PlainLocation(0x50), nullptr, &handle, 0));
    EXPECT_EQ(KEP_STATUS_DEVICE_NOT_FOUND, KepInitializeAdapter(PlainLocation(0x77), nullptr, &handle, 0));
    // The three calls above share this variable, so one null check covers them all.
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
}

TEST_F(LifecycleTest, DeviceInformationMayBeARecordOrAnImage)
{
    KEP_DEVICE_LOCATION location = LocationOnBus(0x10);
    KEP_DEVICE device = {};
    ASSERT_EQ(0u, KepGetDeviceInformation(location, &device));
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(location, &device, &handle, 0));
    EXPECT_EQ(0x1592, _KepGetAdapterStructure(handle)->DeviceId);
    EXPECT_EQ(0u, KepReleaseAdapter(handle));

    PCI_DEVICE image = {};
    image.VendorId = 0x8086;
    image.DeviceId = 0x1234;  // not used: the record is read from the location
    // The same parameter accepts a different structure here. The image's 0x1234 must not reach the
    // record, which still shows 0x1592.
    ASSERT_EQ(0u, KepInitializeAdapter(location, &image, &handle, 0));
    EXPECT_EQ(0x1592, _KepGetAdapterStructure(handle)->DeviceId);
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}

TEST_F(LifecycleTest, EmptySlotsAnswerNotImplementedAndResetStillWaits)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x40), nullptr, &handle, 0));
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
    // In milliseconds: the clock check below expects 250 * 1,000,000 = 250000000 units to pass.
    adapter->PostResetWait = 250;
    static int calls = 0;
    // The callback is a plain function pointer, so its lambda cannot capture and the counter is
    // static. It is cleared here because a static keeps its value if the test runs again in the
    // same process.
    calls = 0;
    adapter->ResetCallback = [](void *) { calls++; };
    // The 1-gigabit family fills these slots; empty them to see what the
    // access layer answers for a family that does not.
    adapter->FunctionTable.ResetAdapter = nullptr;
    adapter->FunctionTable.StartAdapter = nullptr;
    adapter->FunctionTable.StopAdapter = nullptr;
    adapter->FunctionTable.ResetPhy = nullptr;

    const uint64_t before = SimClockNow();
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepResetAdapter(handle));
    // The wait after a reset is served even though there was no reset operation to call, while the
    // callback is skipped.
    EXPECT_GE(SimClockNow() - before, 250000000u);
    EXPECT_EQ(0, calls);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepStartAdapter(handle));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepStopAdapter(handle));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepResetPhy(handle));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}

KEP_STATUS SucceedingReset(KEP_ADAPTER_HANDLE) { return 0; }
// Returns a status unlike success or not-implemented, so the tests can see that it is passed
// through unchanged.
KEP_STATUS FailingReset(KEP_ADAPTER_HANDLE) { return KEP_STATUS_TIMEOUT; }

TEST_F(LifecycleTest, ResetCallbackRunsAfterASuccessfulResetOnly)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x40), nullptr, &handle, 0));
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
    static int calls = 0;
    calls = 0;
    // Adds the integer behind the context instead of a fixed 1, so a count of 1 shows both that
    // the callback ran once and that it received ResetContext.
    adapter->ResetCallback = [](void *context) { calls += *static_cast<int *>(context); };
    int weight = 1;
    adapter->ResetContext = &weight;
    adapter->PostResetWait = 100;

    adapter->FunctionTable.ResetAdapter = SucceedingReset;
    EXPECT_EQ(0u, KepResetAdapter(handle));
    EXPECT_EQ(1, calls);
    adapter->FunctionTable.ResetAdapter = FailingReset;
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepResetAdapter(handle));
    EXPECT_EQ(1, calls);

    // A failing PHY reset returns at once, without the wait.
    adapter->FunctionTable.ResetPhy = FailingReset;
    const uint64_t before = SimClockNow();
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepResetPhy(handle));
    // Exact equality: the simulated clock must not move at all during the failed call.
    EXPECT_EQ(before, SimClockNow());
    adapter->FunctionTable.ResetPhy = SucceedingReset;
    EXPECT_EQ(0u, KepResetPhy(handle));
    // The start time still dates from before the failed reset, which added nothing, so the whole
    // 100 ms belongs to the successful one.
    EXPECT_GE(SimClockNow() - before, 100000000u);
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}

TEST_F(LifecycleTest, ForcedBaseDriverModeIsUndoneAtRelease)
{
    // Own-driver mode was chosen at bring-up; the current mode is driverless.
    _KepOsState().MoxDriverModeChosen = 1;
    KEP_ADAPTER_HANDLE handle = nullptr;
    // The mode stays driverless while this handle is held; the change shows only after the
    // release.
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x20), nullptr, &handle, 0x2000));
    EXPECT_TRUE(KepIsDriverlessMode());
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
    EXPECT_FALSE(KepIsDriverlessMode());
    // The mode outlives the handle, so it is set explicitly before the test ends.
    KepSetMoxDriverMode(false);
}

class FailingOpenTest : public LifecycleTest {
protected:
    // A legacy adapter whose driver is unloaded: it is still listed in
    // /proc/bus/pci, but its base driver cannot be connected.
    std::string Description() const override
    {
        // Appends to the usual host, so the other buses remain usable and the test can finish with
        // a good open on bus 0x10.
        return LifecycleHostDescription() + "\n[adapter orphan]\nfamily = 40g\nlocation = 0000:60:00.0\n"
                                            "device = 0x1583\ndriver = net-dorv\n"
                                            "\n[faults]\ndriver.net-dorv = unloaded\n";
    }
};

TEST_F(FailingOpenTest, FailedOpenGivesItsEntryBack)
{
    for (int i = 0; i < 200; i++) {
        KEP_ADAPTER_HANDLE handle = nullptr;
        KEP_STATUS status = KepInitializeAdapter(PlainLocation(0x60), nullptr, &handle, 0);
        ASSERT_NE(0u, status);
        // 0xFFFFFFFF is what a full table answers. If failed opens kept their entries, the status
        // would turn into it at open 128, well within the 200 tries.
        ASSERT_NE(0xFFFFFFFFu, status) << "open " << i;
        EXPECT_EQ(nullptr, handle);
    }
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x10), nullptr, &handle, 0));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}
} // namespace

namespace {
// The lifecycle host with an adapter of the test family on bus 0x70, whose
// module opens an adapter without filling any operation.
class TestFamilyLifecycleTest : public LifecycleTest {
protected:
    std::string Description() const override
    {
        return LifecycleHostDescription() +
               "\n[adapter testfamily]\nfamily = test\nlocation = 0000:70:00.0\ndevice = 0x7E50\ndriver = teskn\n";
    }
    void SetUp() override
    {
        // The test family is put in place before the base fixture comes up and removed after it
        // has gone down, so it is present for the fixture's whole lifetime. Keep the two orders
        // mirrored.
        TestFamilyComposeFamilies();
        LifecycleTest::SetUp();
    }
    void TearDown() override
    {
        LifecycleTest::TearDown();
        TestFamilyUseTreeFamilies();
    }
};

TEST_F(TestFamilyLifecycleTest, NewRecordIsMarkedAndHasNoOperations)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(PlainLocation(0x70), nullptr, &handle, 0x20000020u));
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
    EXPECT_TRUE(KEP_IS_ADAPTER_VALID(adapter));
    EXPECT_EQ(0x20000020u, adapter->InitFlags);
    EXPECT_EQ(0u, adapter->PostResetWait);
    EXPECT_NE(nullptr, adapter->PrivateFunctionTable);
    // Walks the function table as an array of pointers, which relies on it holding nothing but
    // pointer-sized slots, as many as the slot count says.
    const void *const *slots = reinterpret_cast<const void *const *>(&adapter->FunctionTable);
    for (uint32_t i = 0; i < KEP_ADAPTER_FUNCTION_SLOT_COUNT; i++) {
        ASSERT_EQ(nullptr, slots[i]) << "slot " << i;
    }
    char name[32] = {};
    // Passed by address, and carries the buffer's size into the call.
    uint32_t length = sizeof(name);
    EXPECT_EQ(0u, KepGetConnectionNameString(&adapter->DeviceLocation, name, &length));
    // Compares the first five characters only, leaving whatever follows the prefix open.
    EXPECT_EQ(0, std::strncmp(name, "vmnic", 5)) << name;
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}
} // namespace
