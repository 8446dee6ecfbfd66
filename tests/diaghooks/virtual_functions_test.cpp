// The virtual functions of a 1-gigabit parent as the diagnostics library
// lists and opens them, and a virtual function whose parent's family has
// none, which the listing refuses.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepvirtualdevicelocations.h"
#include "olvi_d.h"

namespace {

class DiagVirtualFunctionsTest : public DiagHooksTest {
protected:
    std::string HostExtra() const override { return "virtual_functions = 4\n"; }
};

TEST_F(DiagVirtualFunctionsTest, AParentListsItsFourFunctionsAndOpensTheFirstTwoForTests)
{
    BROX_ADAPTER_NODE *parent = Open(kBusOlviQ61, kUpdateToolFlags);
    ASSERT_NE(nullptr, parent);

    BROX_ADAPTER_LIST vfs = BroxInitializeVirtualAdapters(parent, 2);
    ASSERT_EQ(4u, BroxGetAdapterCount(vfs));
    for (uint32_t i = 0; i < 4; i++) {
        BROX_ADAPTER_NODE *vf = BroxGetNthAdapter(vfs, static_cast<int32_t>(i));
        SCOPED_TRACE(i);
        EXPECT_EQ(1u, vf->DeviceLocation.VirtualFunction);
        EXPECT_EQ(kBusOlviQ61, vf->DeviceLocation.Bus);
        // Every function is listed open; the first two again with the test flags.
        ASSERT_NE(nullptr, vf->AdapterHandle);
        EXPECT_EQ(i < 2 ? kTestFlags : 0u, vf->InitFlags);
        EXPECT_EQ(i < 2, vf->PacketHeaders != nullptr);
        // The 1-gigabit family's hooks ran on each open.
        EXPECT_EQ(reinterpret_cast<const void *>(_BroxOlviInitHook),
                  reinterpret_cast<const void *>(vf->Functions.FuncInitialize));
        EXPECT_NE(nullptr, vf->HwStatistics);
    }
    BroxFreeAdapterList(&vfs);
    EXPECT_EQ(0u, BroxReleaseAdapter(parent));
}

// The locations a test has the parent's family report.
std::vector<KEP_DEVICE_LOCATION> g_locations;

KEP_STATUS ListLocations(KEP_ADAPTER_HANDLE, void *Locations, uint32_t *Count)
{
    if (Locations == nullptr) {
        *Count = static_cast<uint32_t>(g_locations.size());
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    const uint32_t n = std::min<uint32_t>(*Count, static_cast<uint32_t>(g_locations.size()));
    std::memcpy(Locations, g_locations.data(), n * sizeof(KEP_DEVICE_LOCATION));
    *Count = n;
    return KEP_SUCCESS;
}

TEST_F(DiagVirtualFunctionsTest, AFunctionWhoseParentHasNoneOfItsGenerationIsRefused)
{
    BROX_ADAPTER_NODE *parent = Open(kBusOlviQ61, kUpdateToolFlags);
    ASSERT_NE(nullptr, parent);
    // The family writes every location it counts: ask for the count first.
    uint32_t count = 0;
    (void)KepGetVirtualDeviceLocations(parent->AdapterHandle, nullptr, &count);
    ASSERT_EQ(4u, count);
    g_locations.assign(count, KEP_DEVICE_LOCATION{});
    ASSERT_EQ(0u, KepGetVirtualDeviceLocations(parent->AdapterHandle, g_locations.data(), &count));
    g_locations.resize(1);
    // The same function behind the LOM part, a generation the family builds
    // no virtual-function record for.
    KEP_DEVICE_LOCATION foreign = g_locations[0];
    foreign.Bus = kBusOlviLom;
    foreign.AccessRoute = kBusOlviLom;
    KEP_DEVICE device = {};
    EXPECT_EQ(KEP_STATUS_INVALID_PCI_SLOT, KepGetDeviceInformation(foreign, &device));
    g_locations.insert(g_locations.begin(), foreign);
    _KepGetFunctionTable(parent->AdapterHandle)->GetVirtualDeviceLocations = ListLocations;

    DebugCapture debug(KEP_DEBUG_BUS_SCAN);
    BROX_ADAPTER_LIST vfs = BroxInitializeVirtualAdapters(parent, 2);
    ASSERT_EQ(1u, BroxGetAdapterCount(vfs));
    EXPECT_EQ(kBusOlviQ61, vfs->DeviceLocation.Bus);
    EXPECT_NE(nullptr, vfs->AdapterHandle);
    EXPECT_NE(std::string::npos, debug.Text().find("KepGetDeviceInformation failed c86a4002!\n"));
    BroxFreeAdapterList(&vfs);

    // Only the refused function: no list.
    g_locations.resize(1);
    EXPECT_EQ(nullptr, BroxInitializeVirtualAdapters(parent, 2));
    g_locations.clear();
    EXPECT_EQ(0u, BroxReleaseAdapter(parent));
}

}  // namespace
