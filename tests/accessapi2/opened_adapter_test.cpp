// The entry points on adapters opened by the adapter life cycle on the
// simulated host: identity accessors, record-kept state and its release.
#include "../lifecycle/lifecycle_fixture.h"

#include "kepoffload.h"
#include "keplink.h"
#include "keptxrx.h"

namespace {
int g_resets;
void CountReset(void *Context) { g_resets += *static_cast<int *>(Context); }
} // namespace

TEST_F(LifecycleTest, EntryPointsSeeTheOpenedAdapterAndForgetItAfterRelease)
{
    KEP_DEVICE_LOCATION location = LocationOnBus(0x20);
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(0u, KepInitializeAdapter(location, nullptr, &handle, 0));

    KEP_DEVICE_LOCATION seen = {};
    ASSERT_EQ(0u, KepGetAdapterLocation(handle, &seen));
    EXPECT_EQ(0x20, seen.Bus);
    KEP_VENDOR_INFORMATION identity = {};
    ASSERT_EQ(0u, KepGetAdapterVendorInformation(handle, &identity));
    EXPECT_EQ(0x8086, identity.VendorId);
    EXPECT_EQ(0x1572, identity.DeviceId);
    EXPECT_EQ(_KepGetAdapterStructure(handle)->MacType, KepGetMacType(handle));
    uint32_t mode = 0;
    ASSERT_EQ(0u, KepGetAdapterConnectionMode(handle, &mode));
    EXPECT_EQ(1u, mode); // driverless: through the base driver

    // The reset callback registered as event 0 runs after a successful reset.
    int weight = 1;
    ASSERT_EQ(0u, KepRegisterEventCallback(handle, CountReset, KEP_EVENT_RESET, &weight));
    g_resets = 0;
    KEP_STATUS reset = KepResetAdapter(handle);
    EXPECT_EQ(reset == 0 ? 1 : 0, g_resets);

    // Arrays that the configuration records allocate are freed with the record.
    KEP_TUPLE_FILTER_ENTRY none[1] = {};
    KEP_TUPLE_FILTER_CONFIGURATION tuple = {};
    tuple.Filters = none;
    ASSERT_EQ(0u, KepSetTupleFilterConfiguration(handle, &tuple, true));
    KEP_GORLANCE_FILTER_ENTRY noFlows[1] = {};
    KEP_GORLANCE_CONFIGURATION flows = {};
    flows.Filters = noFlows;
    ASSERT_EQ(0u, KepSetGorlanceConfiguration(handle, &flows, true));
    KEP_IPSEC_SA_TABLE header = {};
    ASSERT_EQ(0u, KepSetIpsecSaTable(handle, &header));

    ASSERT_EQ(0u, KepReleaseAdapter(handle));
    EXPECT_EQ(0u, KepGetMacType(handle));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetAdapterLocation(handle, &seen));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepSetTransmitUnit(handle, true));
    EXPECT_EQ(0u, KepGetLinkMode(handle));
    _KepResetLinkModeRegistryStateForTest();
}
