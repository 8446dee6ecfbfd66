#include <gtest/gtest.h>

#include <cstring>

#include "api2_support.h"
#include "debug_capture.h"
#include "kepadapter.h"
#include "kepoffload.h"

namespace {

uint32_t g_filterCount;
uint32_t FilterCount(KEP_ADAPTER_HANDLE, uint32_t) { return g_filterCount; }

struct Pair {
    uint32_t D, E;
};
const Pair kFirstCandidates[10] = {{31, 37},   {67, 71},   {101, 103}, {133, 137}, {167, 169},
                                   {199, 203}, {233, 239}, {269, 241}, {271, 277}, {307, 311}};
} // namespace

TEST(OffloadMode, RefusesUnsupportedBitsAndFollowsTheFamily)
{
    TestAdapter adapter;
    KEP_ADAPTER_API_STATE &state = adapter.Record()->ApiState;
    EXPECT_EQ(1u, KepSetOffloadMode(UnregisteredHandle(), 0));
    EXPECT_EQ(0u, KepSetOffloadMode(adapter.Handle(), 0)); // nothing supported, nothing asked
    state.SupportedOffloads = 0x2000 | 0x8000;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetOffloadMode(adapter.Handle(), 0x2000));
    EXPECT_EQ(0u, state.OffloadMode);

    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::SetOffloadMode>(adapter, 0);
    EXPECT_EQ(0u, KepSetOffloadMode(adapter.Handle(), 0x2000));
    EXPECT_EQ(0x2000u, KepGetOffloadMode(adapter.Handle()));
    EXPECT_EQ(0u, KepSetOffloadMode(adapter.Handle(), 0x2000)); // already active: the family is not asked
    EXPECT_EQ(1u, FakeState().Calls);
    EXPECT_EQ(1u, KepSetOffloadMode(adapter.Handle(), 0x2001));
    EXPECT_EQ(0x2000u, KepGetOffloadMode(adapter.Handle()));
    EXPECT_TRUE(KepIsOffloadModeEnabled(adapter.Handle(), 0x2000));
    EXPECT_TRUE(KepIsOffloadSupported(adapter.Handle(), 0xA000));
    EXPECT_FALSE(KepIsOffloadSupported(adapter.Handle(), 0xA001));

    FakeState().Answer = KEP_STATUS_ADMINQ_SEND_FAILED;
    EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED, KepSetOffloadMode(adapter.Handle(), 0x8000));
    EXPECT_EQ(0u, KepGetOffloadMode(adapter.Handle()));
    EXPECT_EQ(0u, KepGetOffloadCapabilities(UnregisteredHandle()));
    EXPECT_FALSE(KepIsOffloadSupported(UnregisteredHandle(), 0));
}

TEST(OffloadMode, DceModeSwitchesTheModeBitOnSuccess)
{
    TestAdapter adapter;
    adapter.Record()->ApiState.SupportedOffloads = KEP_OFFLOAD_DCE_MODE;
    uint32_t classes = 0;
    EXPECT_EQ(1u, KepEnableDceMode(adapter.Handle(), true, nullptr));
    EXPECT_EQ(1u, KepEnableDceMode(UnregisteredHandle(), true, &classes));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepEnableDceMode(adapter.Handle(), true, &classes));
    adapter.Table().SetOffloadMode = [](KEP_ADAPTER_HANDLE, uint32_t) -> KEP_STATUS { return 0; };
    adapter.Table().EnableDceMode = [](KEP_ADAPTER_HANDLE, bool, uint32_t *count) -> KEP_STATUS {
        *count = 8;
        return 0;
    };
    EXPECT_EQ(0u, KepEnableDceMode(adapter.Handle(), true, &classes));
    EXPECT_EQ(8u, classes);
    EXPECT_EQ(KEP_OFFLOAD_DCE_MODE, KepGetOffloadMode(adapter.Handle()));
    EXPECT_EQ(0u, KepEnableDceMode(adapter.Handle(), false, &classes));
    EXPECT_EQ(0u, KepGetOffloadMode(adapter.Handle()));
}

TEST(FilterConfiguration, WithoutFiltersTheTenDescriptionsTakeTheFirstCandidates)
{
    TestAdapter adapter;
    KEP_TUPLE_FILTER_CONFIGURATION config = {};
    EXPECT_EQ(KEP_STATUS_RESOURCE_ALLOCATION_FAILED, KepSetTupleFilterConfiguration(adapter.Handle(), &config, false));
    EXPECT_EQ(1u, KepSetTupleFilterConfiguration(adapter.Handle(), nullptr, true));
    EXPECT_EQ(1u, KepSetTupleFilterConfiguration(UnregisteredHandle(), &config, true));
    KEP_TUPLE_FILTER_ENTRY none[1] = {};
    config.Filters = none;
    config.PacketSource = 1;
    ASSERT_EQ(0u, KepSetTupleFilterConfiguration(adapter.Handle(), &config, true));

    KEP_TUPLE_FILTER_CONFIGURATION out = {};
    ASSERT_EQ(0u, KepGetTupleFilterConfiguration(adapter.Handle(), &out));
    EXPECT_EQ(1u, out.PacketSource);
    EXPECT_EQ(nullptr, out.Filters);
    for (uint32_t i = 0; i < 10; i++) {
        const KEP_TUPLE_FILTER_ENTRY &d = out.PacketDescriptions[i];
        EXPECT_EQ(kFirstCandidates[i].D, d.SourceAddress) << i;
        EXPECT_EQ(kFirstCandidates[i].E, d.DestinationAddress) << i;
        EXPECT_EQ(kFirstCandidates[i].D, d.SourcePort) << i;
        EXPECT_EQ(kFirstCandidates[i].E, d.DestinationPort) << i;
        EXPECT_EQ(i % 3, d.Kind) << i;
    }
    // The adapter now has an array: a record without allocation is copied.
    config.PacketSource = 0;
    EXPECT_EQ(0u, KepSetTupleFilterConfiguration(adapter.Handle(), &config, false));
    ASSERT_EQ(0u, KepGetTupleFilterConfiguration(adapter.Handle(), &out));
    EXPECT_EQ(0u, out.PacketSource);
    EXPECT_EQ(0u, out.PacketDescriptions[0].SourceAddress);
}

TEST(FilterConfiguration, ConfiguredFiltersAreAvoidedAndCopiedBothWays)
{
    TestAdapter adapter;
    adapter.Table().GetFilterCount = FilterCount;
    g_filterCount = 3;
    adapter.Record()->MacType = 66; // later MAC types use kind 0 throughout
    KEP_TUPLE_FILTER_ENTRY filters[3] = {};
    filters[0].SourceAddress = 31;  // collides with candidate 0
    filters[1].DestinationPort = 71; // collides with candidate 1
    filters[2].SourcePort = 5;
    KEP_TUPLE_FILTER_CONFIGURATION config = {};
    EXPECT_EQ(1u, KepSetTupleFilterConfiguration(adapter.Handle(), &config, true)); // no caller array
    config.Filters = filters;
    ASSERT_EQ(0u, KepSetTupleFilterConfiguration(adapter.Handle(), &config, true));
    filters[2].SourcePort = 99; // the adapter holds its own copy

    KEP_TUPLE_FILTER_ENTRY back[3] = {};
    KEP_TUPLE_FILTER_CONFIGURATION out = {};
    out.Filters = back;
    ASSERT_EQ(0u, KepGetTupleFilterConfiguration(adapter.Handle(), &out));
    EXPECT_EQ(back, out.Filters);
    EXPECT_EQ(31u, back[0].SourceAddress);
    EXPECT_EQ(5u, back[2].SourcePort);
    EXPECT_EQ(101u, out.PacketDescriptions[0].SourceAddress);
    EXPECT_EQ(133u, out.PacketDescriptions[1].SourceAddress);
    EXPECT_EQ(341u, out.PacketDescriptions[8].SourceAddress); // candidate 10: 11 + 330
    EXPECT_EQ(373u, out.PacketDescriptions[9].SourceAddress); // candidate 11: 13 + 360
    for (const KEP_TUPLE_FILTER_ENTRY &d : out.PacketDescriptions) {
        EXPECT_EQ(0u, d.Kind);
    }
    EXPECT_EQ(1u, KepGetTupleFilterConfiguration(adapter.Handle(), nullptr));
}

TEST(FilterConfiguration, FlowSteeringDescriptionsCarryVlanAddressesAndEtherType)
{
    TestAdapter adapter;
    adapter.Table().GetFilterCount = FilterCount;
    g_filterCount = 2;
    KEP_GORLANCE_FILTER_ENTRY filters[2] = {};
    filters[0].SourceAddress[0] = 31;     // first address word takes part in the test
    filters[1].DestinationAddress[3] = 71; // the last one does not
    KEP_GORLANCE_CONFIGURATION config = {};
    config.Filters = filters;
    config.Layer4KindMask = 7;
    ASSERT_EQ(0u, KepSetGorlanceConfiguration(adapter.Handle(), &config, true));
    KEP_GORLANCE_CONFIGURATION out = {};
    ASSERT_EQ(0u, KepGetGorlanceConfiguration(adapter.Handle(), &out));
    EXPECT_EQ(7u, out.Layer4KindMask);
    const KEP_GORLANCE_FILTER_ENTRY &first = out.PacketDescriptions[0];
    EXPECT_EQ(1u, first.VlanId);
    EXPECT_EQ(67u, first.SourceAddress[3]);
    EXPECT_EQ(0u, first.SourceAddress[0]);
    EXPECT_EQ(71u, first.DestinationAddress[3]);
    EXPECT_EQ(67u, first.SourcePort);
    EXPECT_EQ(71u, first.DestinationPort);
    EXPECT_EQ(0x0800u, first.FlexibleWord);
    EXPECT_EQ(0u, first.Kind);
    EXPECT_EQ(1u, out.PacketDescriptions[1].Kind);
    EXPECT_EQ(2u, out.PacketDescriptions[2].Kind);
}

TEST(IpsecSaTable, TheAdapterKeepsItsOwnEntriesAndHeader)
{
    TestAdapter adapter;
    adapter.Table().GetMaxIpsecSaCount = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 4; };
    KEP_IPSEC_SA_ENTRY entries[4] = {};
    entries[3].Words[13] = 0x12345678;
    KEP_IPSEC_SA_TABLE header = {};
    header.Entries = entries;
    header.EntryCount = 1;
    header.CurrentIndex = 2;
    header.EnableFlags[0] = 1;
    EXPECT_EQ(1u, KepSetIpsecSaTable(adapter.Handle(), nullptr));
    EXPECT_EQ(1u, KepSetIpsecSaTable(UnregisteredHandle(), &header));
    ASSERT_EQ(0u, KepSetIpsecSaTable(adapter.Handle(), &header));
    entries[3].Words[13] = 0;
    EXPECT_NE(entries, adapter.Record()->IpsecSaTable.Entries);
    EXPECT_EQ(2u, adapter.Record()->IpsecSaTable.CurrentIndex);

    KEP_IPSEC_SA_ENTRY back[4] = {};
    KEP_IPSEC_SA_TABLE out = {};
    out.Entries = back;
    ASSERT_EQ(0u, KepGetIpsecSaTable(adapter.Handle(), &out));
    EXPECT_EQ(back, out.Entries);
    EXPECT_EQ(1u, out.EntryCount);
    EXPECT_EQ(1u, out.EnableFlags[0]);
    EXPECT_EQ(0x12345678u, back[3].Words[13]);
    // A header without entries changes the state only.
    header.Entries = nullptr;
    header.CurrentIndex = 3;
    ASSERT_EQ(0u, KepSetIpsecSaTable(adapter.Handle(), &header));
    ASSERT_EQ(0u, KepGetIpsecSaTable(adapter.Handle(), &out));
    EXPECT_EQ(3u, out.CurrentIndex);
    EXPECT_EQ(0x12345678u, back[3].Words[13]);
}

TEST(AdapterRecord, EventCallbacksUserContextAndResetDelay)
{
    TestAdapter adapter;
    static int calls;
    auto callback = [](void *context) { calls += *static_cast<int *>(context); };
    int weight = 5;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepRegisterEventCallback(UnregisteredHandle(), callback, 1, &weight));
    EXPECT_EQ(1u, KepRegisterEventCallback(adapter.Handle(), nullptr, 1, &weight));
    EXPECT_EQ(1u, KepRegisterEventCallback(adapter.Handle(), callback, 4, &weight));
    EXPECT_EQ(0u, KepRegisterEventCallback(adapter.Handle(), callback, 2, &weight));
    const KEP_EVENT_CALLBACK_ENTRY *entry = _KepGetEventCallback(adapter.Handle(), 2);
    ASSERT_NE(nullptr, entry);
    entry->Function(entry->Context);
    EXPECT_EQ(5, calls);
    EXPECT_EQ(nullptr, _KepGetEventCallback(adapter.Handle(), 3));
    EXPECT_EQ(1u, KepUnregisterEventCallback(adapter.Handle(), 4));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepUnregisterEventCallback(UnregisteredHandle(), 2));
    EXPECT_EQ(0u, KepUnregisterEventCallback(adapter.Handle(), 2));
    EXPECT_EQ(nullptr, _KepGetEventCallback(adapter.Handle(), 2));

    // Event 0 is the record's reset callback.
    EXPECT_EQ(0u, KepRegisterEventCallback(adapter.Handle(), callback, 0, &weight));
    EXPECT_EQ(&weight, adapter.Record()->ResetContext);
    EXPECT_EQ(0u, KepUnregisterEventCallback(adapter.Handle(), 0));
    EXPECT_EQ(nullptr, adapter.Record()->ResetCallback);

    KepSetUserContext(UnregisteredHandle(), &weight);
    EXPECT_EQ(nullptr, KepGetUserContext(UnregisteredHandle()));
    KepSetUserContext(adapter.Handle(), &weight);
    EXPECT_EQ(&weight, KepGetUserContext(adapter.Handle()));

    EXPECT_EQ(1u, KepSetResetDelay(UnregisteredHandle(), 10));
    EXPECT_EQ(0u, KepSetResetDelay(adapter.Handle(), 250));
    EXPECT_EQ(250u, adapter.Record()->PostResetWait);
}

TEST(AdapterRecord, RuntimeD3StateIsNotSupportedOnThisPlatform)
{
    TestAdapter adapter;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepSetRuntimeD3State(UnregisteredHandle(), 1));
    for (uint32_t state : {0u, 1u, 3u}) {
        EXPECT_EQ(0xC86A0007u, KepSetRuntimeD3State(adapter.Handle(), state)) << state;
    }
}

TEST(AdapterRecord, IdentityAccessorsCopyTheRecordOrAnswerTheirDefaults)
{
    TestAdapter adapter;
    KEP_ADAPTER_STRUCTURE *record = adapter.Record();
    record->MacType = 0x30004;
    record->VendorId = 0x8086;
    record->DeviceId = 0x1572;
    record->SubsystemVendorId = 0x1028;
    record->SubsystemId = 0x0001;
    record->RevisionId = 2;
    record->InitFlags = 0x20000000;
    record->DeviceLocation.Bus = 4;
    record->ApiState.VariantFlag = 1;
    record->AdapterInterface = &record->IoBase;
    EXPECT_EQ(0x30004u, KepGetMacType(adapter.Handle()));
    EXPECT_EQ(0u, KepGetMacType(UnregisteredHandle()));
    EXPECT_EQ(1u, KepGetAdapterVariantFlag(adapter.Handle()));
    EXPECT_EQ(0u, KepGetAdapterVariantFlag(UnregisteredHandle()));
    EXPECT_EQ(&record->IoBase, KepGetAdapterInterface(adapter.Handle()));
    EXPECT_EQ(nullptr, KepGetAdapterInterface(UnregisteredHandle()));

    KEP_VENDOR_INFORMATION info = {};
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetAdapterVendorInformation(UnregisteredHandle(), &info));
    EXPECT_EQ(1u, KepGetAdapterVendorInformation(adapter.Handle(), nullptr));
    ASSERT_EQ(0u, KepGetAdapterVendorInformation(adapter.Handle(), &info));
    EXPECT_EQ(0x8086u, info.VendorId);
    EXPECT_EQ(0x1572u, info.DeviceId);
    EXPECT_EQ(0x1028u, info.SubsystemVendorId);
    EXPECT_EQ(1u, info.SubsystemId);
    EXPECT_EQ(2u, info.RevisionId);

    KEP_DEVICE_LOCATION location = {};
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetAdapterLocation(UnregisteredHandle(), &location));
    EXPECT_EQ(1u, KepGetAdapterLocation(adapter.Handle(), nullptr));
    ASSERT_EQ(0u, KepGetAdapterLocation(adapter.Handle(), &location));
    EXPECT_EQ(4u, location.Bus);

    uint32_t flags = 0;
    EXPECT_EQ(1u, KepGetAdapterInitFlags(UnregisteredHandle(), &flags));
    EXPECT_EQ(1u, KepGetAdapterInitFlags(adapter.Handle(), nullptr));
    ASSERT_EQ(0u, KepGetAdapterInitFlags(adapter.Handle(), &flags));
    EXPECT_EQ(0x20000000u, flags);

    record->TransmitPoolList = record->PacketContext;
    record->TransmitPoolCount = 1;
    EXPECT_EQ(record->PacketContext, KepGetTransmitPoolEntry(adapter.Handle(), 0));
    EXPECT_EQ(nullptr, KepGetTransmitPoolEntry(adapter.Handle(), 1));
    EXPECT_EQ(nullptr, KepGetTransmitPoolEntry(UnregisteredHandle(), 0));
    EXPECT_EQ(&record->TransmitPoolList, KepGetTransmitPool(adapter.Handle()));
    record->TransmitPoolList = nullptr;
    EXPECT_EQ(nullptr, KepGetTransmitPoolEntry(adapter.Handle(), 0));
}

TEST(AdapterRecord, ConnectionModeChecksTheRecordMarkerAndItsValues)
{
    TestAdapter adapter;
    KEP_ADAPTER_STRUCTURE *record = adapter.Record();
    uint32_t mode = 7;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetAdapterConnectionMode(adapter.Handle(), &mode)); // no marker yet
    record->Marker = _KepGetAdapterMarker(record);
    EXPECT_EQ(1u, KepGetAdapterConnectionMode(adapter.Handle(), nullptr));
    for (uint32_t value : {0u, 1u, 3u}) {
        EXPECT_EQ(0u, KepSetAdapterConnectionMode(adapter.Handle(), value));
        ASSERT_EQ(0u, KepGetAdapterConnectionMode(adapter.Handle(), &mode));
        EXPECT_EQ(value, mode);
    }
    EXPECT_EQ(1u, KepSetAdapterConnectionMode(adapter.Handle(), 2));
    EXPECT_EQ(3u, record->DriverlessConnection);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepSetAdapterConnectionMode(nullptr, 1));
}

TEST(AdapterRecord, ConnectionModeNamesTheCallersPlaceForAnInvalidRecord)
{
    TestAdapter adapter; // no marker: not a valid record
    struct Case {
        const char *Name;
        KEP_STATUS Status;
        int Line;
    };
    uint32_t mode = 0;
    DebugCapture capture(0x800000);
    const Case cases[] = {
        {"get", KepGetAdapterConnectionMode(adapter.Handle(), &mode), __LINE__},
        {"set", KepSetAdapterConnectionMode(adapter.Handle(), 1), __LINE__},
    };
    const std::string text = capture.Text();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, c.Status);
        const std::string place =
            std::string(__FILE__) + ":" + std::to_string(c.Line) + " ERROR - Adapter handle is not valid";
        EXPECT_NE(std::string::npos, text.find(place)) << text;
    }
}

TEST(AdapterRecord, SmallRecordsAreCopiedWhole)
{
    TestAdapter adapter;
    uint8_t parameter[4] = {0x30, 0x02, 0, 0};
    EXPECT_EQ(1u, KepSetOffloadParameter(adapter.Handle(), nullptr));
    EXPECT_EQ(1u, KepSetOffloadParameter(UnregisteredHandle(), parameter));
    ASSERT_EQ(0u, KepSetOffloadParameter(adapter.Handle(), parameter));
    uint32_t value = 0;
    ASSERT_EQ(0u, KepGetOffloadParameter(adapter.Handle(), &value));
    EXPECT_EQ(560u, value);

    KEP_QUELLBIND_CONFIGURATION quellbind = {};
    quellbind.TransmitMode = 2;
    quellbind.PacketNumberThreshold = 0xFFFFFF;
    ASSERT_EQ(0u, KepSetQuellbindConfiguration(adapter.Handle(), &quellbind));
    KEP_QUELLBIND_CONFIGURATION back = {};
    ASSERT_EQ(0u, KepGetQuellbindConfiguration(adapter.Handle(), &back));
    EXPECT_EQ(0, std::memcmp(&quellbind, &back, sizeof(back)));
    EXPECT_EQ(1u, KepGetQuellbindConfiguration(adapter.Handle(), nullptr));

    KEP_QORVIX_RSS_CONFIGURATION rss = {1, 4, 0};
    EXPECT_EQ(1u, KepSetQorvixRssConfiguration(adapter.Handle(), nullptr));
    ASSERT_EQ(0u, KepSetQorvixRssConfiguration(adapter.Handle(), &rss));
    EXPECT_EQ(4u, adapter.Record()->ApiState.QorvixRss.Mode);
}

TEST(OffloadEntryPoints, ForwardingChecksAndDefaults)
{
    uint8_t mac[6] = {};
    static uint32_t count;
    static bool flag;
    static uint8_t index;
    std::vector<EntryCase> cases = {
        {"AddUdpTunnel", FAKE_OF(AddUdpTunnel), [](auto h) { return KepAddUdpTunnel(h, 4789, 0, &index); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID},
        {"DelUdpTunnel", FAKE_OF(DelUdpTunnel), [](auto h) { return KepDelUdpTunnel(h, 1); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID},
        {"SetReceiveAddress",
         FAKE_OF(SetReceiveAddress),
         [mac](auto h) mutable { return KepSetReceiveAddress(h, mac, 1); },
         1,
         {[](auto h) { return KepSetReceiveAddress(h, nullptr, 1); }}},
        {"GetReceiveAddress",
         FAKE_OF(GetReceiveAddress),
         [mac](auto h) mutable { return KepGetReceiveAddress(h, 1, mac, nullptr, nullptr); },
         1,
         {[](auto h) { return KepGetReceiveAddress(h, 1, nullptr, &count, &flag); }}},
        {"GetVirtualDeviceLocations",
         FAKE_OF(GetVirtualDeviceLocations),
         [](auto h) { return KepGetVirtualDeviceLocations(h, nullptr, &count); },
         1,
         {[](auto h) { return KepGetVirtualDeviceLocations(h, nullptr, nullptr); }}},
    };
    CheckEntryCases(cases);
}

TEST(OffloadEntryPoints, QorvixPoolInfoPresetsEveryOutputToOne)
{
    TestAdapter adapter;
    uint32_t pools = 9, stride = 9;
    bool flag = false;
    EXPECT_EQ(0u, KepGetQorvixPoolInfo(UnregisteredHandle(), &pools, &stride, &flag));
    EXPECT_EQ(1u, pools);
    EXPECT_EQ(1u, stride);
    EXPECT_TRUE(flag);
    pools = stride = 9;
    flag = false;
    EXPECT_EQ(0u, KepGetQorvixPoolInfo(adapter.Handle(), &pools, &stride, &flag));
    EXPECT_EQ(1u, pools);
    EXPECT_EQ(1u, stride);
    EXPECT_TRUE(flag);
    EXPECT_EQ(0u, KepGetQorvixPoolInfo(adapter.Handle(), nullptr, nullptr, nullptr));
    adapter.Table().GetQorvixPoolInfo = [](KEP_ADAPTER_HANDLE, uint32_t *p, uint32_t *, bool *) -> KEP_STATUS {
        *p = 4;
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    };
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepGetQorvixPoolInfo(adapter.Handle(), &pools, &stride, &flag));
    EXPECT_EQ(4u, pools);
}
