#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api2_support.h"
#include "kepadapter.h"
#include "keplink.h"
#include "sim_control.h"

namespace {

// LED switches as the family saw them, with the virtual time of each.
std::vector<std::pair<bool, uint64_t>> g_led;
KEP_STATUS RecordLed(KEP_ADAPTER_HANDLE, bool On)
{
    g_led.emplace_back(On, SimClockNow());
    return 0;
}

class LinkEntryPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        _KepResetLinkModeRegistryStateForTest();
        SimClockUseVirtual(true);
        g_led.clear();
    }
    void TearDown() override
    {
        SimClockUseVirtual(false);
        _KepResetLinkModeRegistryStateForTest();
    }
};

uint32_t g_supported[3] = {1, 2, 5};
uint32_t g_supportedCount = 3;
KEP_STATUS Supported(KEP_ADAPTER_HANDLE, uint32_t *Codes, uint32_t *Count)
{
    for (uint32_t i = 0; i < g_supportedCount; i++) {
        Codes[i] = g_supported[i];
    }
    *Count = g_supportedCount;
    return 0;
}
} // namespace

TEST_F(LinkEntryPoints, RegistryKeepsTheFirstNameAndStopsAt128Codes)
{
    EXPECT_EQ(2, KepRegisterLinkModeName(2, "Copper"));
    EXPECT_EQ(2, KepRegisterLinkModeName(2, "Other"));
    EXPECT_STREQ("Copper", KepGetLinkModeName(2));
    EXPECT_EQ(nullptr, KepGetLinkModeName(3));
    std::string longName(200, 'x');
    EXPECT_EQ(3, KepRegisterLinkModeName(3, longName.c_str()));
    EXPECT_EQ(std::string(127, 'x'), KepGetLinkModeName(3));
    for (int32_t code = 10; code < 136; code++) {
        EXPECT_EQ(code, KepRegisterLinkModeName(code, "mode"));
    }
    EXPECT_STREQ("mode", KepGetLinkModeName(135)); // the 128th entry
    EXPECT_EQ(136, KepRegisterLinkModeName(136, "late"));
    EXPECT_EQ(nullptr, KepGetLinkModeName(136));
}

TEST_F(LinkEntryPoints, GenericBlinkTogglesForTheRequestedTimeAndEndsOff)
{
    TestAdapter adapter;
    EXPECT_EQ(1u, KepBlinkAdapterLed(UnregisteredHandle(), 1, 300));
    adapter.Table().SetAdapterLed = RecordLed;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepBlinkAdapterLed(adapter.Handle(), 0, 300));
    ASSERT_EQ(1u, g_led.size());
    EXPECT_FALSE(g_led[0].first);

    g_led.clear();
    uint64_t start = SimClockNow();
    EXPECT_EQ(0u, KepBlinkAdapterLed(adapter.Handle(), 1, 300));
    ASSERT_EQ(5u, g_led.size());
    const bool expected[5] = {false, true, false, true, false};
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(expected[i], g_led[i].first) << i;
    }
    EXPECT_GE(g_led[4].second - start, 1200u * 1000u * 1000u - 1); // 1200 ms in nanoseconds or finer

    // A family blink that answers KEP_STATUS_NOT_IMPLEMENTED falls back; any other answer stands.
    g_led.clear();
    adapter.Table().BlinkAdapterLed = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t) -> KEP_STATUS {
        return KEP_STATUS_NOT_IMPLEMENTED;
    };
    EXPECT_EQ(0u, KepBlinkAdapterLed(adapter.Handle(), 1, 500));
    EXPECT_EQ(3u, g_led.size());
    g_led.clear();
    adapter.Table().BlinkAdapterLed = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t) -> KEP_STATUS { return 0; };
    EXPECT_EQ(0u, KepBlinkAdapterLed(adapter.Handle(), 1, 500));
    EXPECT_TRUE(g_led.empty());
}

TEST_F(LinkEntryPoints, ResetLinkWaitsThePostResetDelayWhateverTheResult)
{
    DebugCapture capture(0x11000);
    TestAdapter adapter;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepResetLink(UnregisteredHandle(), nullptr, nullptr));
    uint64_t waits = SimClockWaitCount();
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepResetLink(adapter.Handle(), nullptr, nullptr));
    EXPECT_EQ(waits, SimClockWaitCount());
    adapter.Record()->PostResetWait = 250;
    uint64_t start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepResetLink(adapter.Handle(), nullptr, nullptr));
    EXPECT_GT(SimClockNow() - start, 0u);
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Entering KepResetLink\n"));
    EXPECT_NE(std::string::npos, text.find("Delaying 250 milliseconds requested by KepSetResetDelay\n"));
    EXPECT_EQ(text.find("Delaying"), text.rfind("Delaying"));
}

TEST_F(LinkEntryPoints, LinkModeFallsBackToTheMediaType)
{
    TestAdapter adapter;
    EXPECT_EQ(0u, KepGetLinkMode(UnregisteredHandle()));
    EXPECT_STREQ("Unknown", KepGetLinkModeName(0));
    EXPECT_EQ(0u, KepGetLinkMode(adapter.Handle())); // media type 0xFFFF
    adapter.Table().GetMediaType = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 1; };
    EXPECT_EQ(1u, KepGetLinkMode(adapter.Handle()));
    EXPECT_STREQ("Fiber", KepGetLinkModeName(1));
    adapter.Table().GetMediaType = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 3; };
    EXPECT_EQ(4u, KepGetLinkMode(adapter.Handle()));
    adapter.Table().GetMediaType = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 0; };
    adapter.Table().GetLinkMode = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 0; };
    EXPECT_EQ(2u, KepGetLinkMode(adapter.Handle()));
    EXPECT_STREQ("Copper", KepGetLinkModeName(2));
    adapter.Table().GetLinkMode = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 5; };
    EXPECT_EQ(5u, KepGetLinkMode(adapter.Handle()));
}

TEST_F(LinkEntryPoints, SupportedLinkModesAreAskedForTwice)
{
    TestAdapter adapter;
    uint32_t codes[3] = {};
    uint32_t count = 0;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetSupportedLinkModes(UnregisteredHandle(), codes, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetSupportedLinkModes(UnregisteredHandle(), codes, &count));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetSupportedLinkModes(adapter.Handle(), codes, &count));
    adapter.Table().GetSupportedLinkModes = Supported;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetSupportedLinkModes(adapter.Handle(), nullptr, &count));
    EXPECT_EQ(3u, count);
    count = 5;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetSupportedLinkModes(adapter.Handle(), codes, &count));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(0u, KepGetSupportedLinkModes(adapter.Handle(), codes, &count));
    EXPECT_EQ(5u, codes[2]);
}

TEST_F(LinkEntryPoints, SetLinkModeOnlyPassesListedCodes)
{
    TestAdapter adapter;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepSetLinkMode(UnregisteredHandle(), 1));
    adapter.Table().GetSupportedLinkModes = Supported;
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::SetLinkMode>(adapter, 0);
    EXPECT_EQ(0u, KepSetLinkMode(adapter.Handle(), 0)); // the current mode
    EXPECT_EQ(0u, KepSetLinkMode(adapter.Handle(), 7)); // not listed: ignored
    EXPECT_EQ(0u, FakeState().Calls);
    FakeState().Answer = KEP_STATUS_ADMINQ_SEND_FAILED;
    EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED, KepSetLinkMode(adapter.Handle(), 5));
    EXPECT_EQ(1u, FakeState().Calls);
    adapter.Table().SetLinkMode = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetLinkMode(adapter.Handle(), 2));
    adapter.Table().GetSupportedLinkModes = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetLinkMode(adapter.Handle(), 2)); // the list cannot be read
}

TEST_F(LinkEntryPoints, PortNumberDefaultsToTheFunctionNumber)
{
    TestAdapter adapter;
    adapter.Record()->DeviceLocation.DeviceFunction = (3 << 5) | 0x1C;
    EXPECT_EQ(0u, KepGetPortNumber(UnregisteredHandle()));
    EXPECT_EQ(3u, KepGetPortNumber(adapter.Handle()));
    adapter.Table().GetPortNumber = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 1; };
    EXPECT_EQ(1u, KepGetPortNumber(adapter.Handle()));
}

TEST_F(LinkEntryPoints, ForwardingChecks)
{
    static uint8_t record[64];
    static KEP_LINK_SETTINGS settings;
    static uint32_t value;
    std::vector<EntryCase> cases = {
        {"GetLinkState",
         FAKE_OF(GetLinkState),
         [](auto h) { return KepGetLinkState(h, record); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetLinkState(h, nullptr); }}},
        {"GetLinkSettings",
         FAKE_OF(GetLinkSettings),
         [](auto h) { return KepGetLinkSettings(h, &settings); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetLinkSettings(h, nullptr); }}},
        {"GetQueueParameter",
         FAKE_OF(GetQueueParameter),
         [](auto h) { return KepGetQueueParameter(h, &value); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetQueueParameter(h, nullptr); }}},
        {"GetLinkCapabilities",
         FAKE_OF(GetLinkCapabilities),
         [](auto h) { return KepGetLinkCapabilities(h, record); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetLinkCapabilities(h, nullptr); }},
         KEP_STATUS_ADAPTER_HANDLE_INVALID},
        {"GetFecCapabilities",
         FAKE_OF(GetFecCapabilities),
         [](auto h) { return KepGetFecCapabilities(h, record); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetFecCapabilities(h, nullptr); }},
         KEP_STATUS_ADAPTER_HANDLE_INVALID},
        {"GetFecMode",
         FAKE_OF(GetFecMode),
         [](auto h) { return KepGetFecMode(h, record); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetFecMode(h, nullptr); }},
         KEP_STATUS_ADAPTER_HANDLE_INVALID},
    };
    CheckEntryCases(cases);
}
