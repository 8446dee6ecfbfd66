// The engine basics and the primitives' rules on an adapter record whose
// operations the test answers: when the link counts as valid, how long the
// polls wait, what preparing the adapter calls in which order, the
// periodic callback, the preferred loopback, the queue rotation, the
// compare's step and start, the payload CRC, VLAN tags and the dump of the
// parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "broxdiag_txrx.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "debug_capture.h"
#include "kepbytes.h"
#include "kepmactypes.h"
#include "kepos_time.h"
#include "sim_control.h"
#include "test_adapter.h"

namespace {

// What the record's operations answer and what they were asked.
struct Answers {
    uint32_t LinkUp = 0;
    uint32_t Speed = 0;
    uint32_t Loopback = 0;
    KEP_STATUS ResetLinkStatus = KEP_SUCCESS;
    KEP_LINK_SETTINGS LinkSettings = {};
    uint32_t QueueCount = 4;
    uint32_t CurrentTx = 0;
    std::vector<uint32_t> SelectedTx, SelectedRx;
    std::vector<bool> Enabled = {true, true, true, true};
    std::vector<uint32_t> VlanEnabled;
    std::vector<uint32_t> Lengths;
    std::vector<std::string> Calls;
};
Answers g;

KEP_STATUS LinkState(KEP_ADAPTER_HANDLE, void *State)
{
    g.Calls.push_back("GetLinkState");
    auto *bytes = static_cast<uint8_t *>(State);
    KepPutLe32(bytes + KEP_LINK_STATE_OFFSET_LINK_UP, g.LinkUp);
    KepPutLe32(bytes + KEP_LINK_STATE_OFFSET_SPEED, g.Speed);
    KepPutLe32(bytes + KEP_LINK_STATE_OFFSET_LOOPBACK, g.Loopback);
    return KEP_SUCCESS;
}
KEP_STATUS Named(const char *Name, KEP_STATUS Status = KEP_SUCCESS)
{
    g.Calls.push_back(Name);
    return Status;
}
KEP_STATUS ResetAdapter(KEP_ADAPTER_HANDLE) { return Named("ResetAdapter"); }
KEP_STATUS StartAdapter(KEP_ADAPTER_HANDLE) { return Named("StartAdapter"); }
KEP_STATUS ResetLink(KEP_ADAPTER_HANDLE, void *Settings, void *)
{
    std::memcpy(&g.LinkSettings, Settings, sizeof g.LinkSettings);
    return Named("ResetLink", g.ResetLinkStatus);
}
KEP_STATUS SetOffload(KEP_ADAPTER_HANDLE, uint32_t) { return Named("SetOffloadMode"); }
KEP_STATUS SetTxUnit(KEP_ADAPTER_HANDLE, bool) { return Named("SetTransmitUnit"); }
KEP_STATUS SetRxUnit(KEP_ADAPTER_HANDLE, bool) { return Named("SetReceiveUnit"); }
KEP_STATUS ConfigureK1(KEP_ADAPTER_HANDLE, bool On) { return Named(On ? "ConfigureK1 on" : "ConfigureK1 off"); }
uint32_t QueueCount(KEP_ADAPTER_HANDLE) { return g.QueueCount; }
uint32_t CurrentTx(KEP_ADAPTER_HANDLE) { return g.CurrentTx; }
KEP_STATUS SelectTx(KEP_ADAPTER_HANDLE, uint32_t Queue)
{
    g.SelectedTx.push_back(Queue);
    g.CurrentTx = Queue;
    return KEP_SUCCESS;
}
KEP_STATUS SelectRx(KEP_ADAPTER_HANDLE, uint32_t Queue)
{
    g.SelectedRx.push_back(Queue);
    return KEP_SUCCESS;
}
bool QueueEnabled(KEP_ADAPTER_HANDLE, uint32_t Queue, bool) { return Queue < g.Enabled.size() && g.Enabled[Queue]; }
bool VlanEnabled(KEP_ADAPTER_HANDLE, uint32_t Id)
{
    for (uint32_t v : g.VlanEnabled) {
        if (v == Id) {
            return true;
        }
    }
    return false;
}
KEP_STATUS Transmit(KEP_ADAPTER_HANDLE, uint32_t, void *, uint32_t Length, void *)
{
    g.Lengths.push_back(Length);
    return KEP_SUCCESS;
}

class EngineBasics : public ::testing::Test {
protected:
    void SetUp() override
    {
        g = Answers();
        SimClockUseVirtual(true);
        // The time base is measured once, on its first use, over a wait of
        // its own: measured here, before any test takes its start stamp.
        (void)KepGetTimeStampsPerMillisecond();
        _BroxResetQueueRotationForTest();
        KEP_ADAPTER_FUNCTION_TABLE &t = adapter_.Table();
        t.GetLinkState = LinkState;
        t.ResetAdapter = ResetAdapter;
        t.StartAdapter = StartAdapter;
        t.ResetLink = ResetLink;
        t.SetOffloadMode = SetOffload;
        t.SetTransmitUnit = SetTxUnit;
        t.SetReceiveUnit = SetRxUnit;
        t.ConfigureK1 = ConfigureK1;
        t.GetTxQueueCount = QueueCount;
        t.GetRxQueueCount = QueueCount;
        t.GetCurrentTxQueue = CurrentTx;
        t.SetCurrentTxQueue = SelectTx;
        t.SetCurrentRxQueue = SelectRx;
        t.IsQueueEnabled = QueueEnabled;
        t.IsVlanIdEnabled = VlanEnabled;
        t.TransmitDataOnQueue = Transmit;
        node_ = std::make_unique<BROX_ADAPTER_NODE>();
        std::memset(node_.get(), 0, sizeof(BROX_ADAPTER_NODE));
        node_->AdapterHandle = adapter_.Handle();
    }
    void TearDown() override { SimClockUseVirtual(false); }
    uint64_t Milliseconds(uint64_t Since) const { return (KepGetTimeStamp() - Since) / KepGetTimeStampsPerMillisecond(); }

    TestAdapter adapter_;
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

TEST_F(EngineBasics, WhichLinkStatesAreValid)
{
    const struct {
        uint32_t LinkUp, Loopback;
        uint64_t MacType;
        bool Valid;
    } cases[] = {
        {1, 0, 0, true},
        {0, 0, 0, false},
        {0, KEP_LOOPBACK_MAC, KEP_MAC_TYPE_10G_J63, true},
        {0, KEP_LOOPBACK_PHY, KEP_MAC_TYPE_1G_54, true},
        {0, KEP_LOOPBACK_PHY, KEP_MAC_TYPE_10G_J63, false},
        {1, KEP_LOOPBACK_PHY, KEP_MAC_TYPE_10G_J63, true},
        {0, KEP_LOOPBACK_TRANSCEIVER, KEP_MAC_TYPE_10G_J63, true},
        {0, KEP_LOOPBACK_EXTERNAL, 0, false},
        {0, 5, KEP_MAC_TYPE_10G_J63, true},
        {0, 6, 0, true},
        {0, 7, 0, true},
        {0, 8, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "link " << c.LinkUp << ", loopback " << c.Loopback << ", MAC type "
                                        << c.MacType);
        g.LinkUp = c.LinkUp;
        g.Loopback = c.Loopback;
        adapter_.Record()->MacType = c.MacType;
        EXPECT_EQ(c.Valid, _BroxCheckForValidLinkState(node_.get()));
        EXPECT_EQ(c.Loopback, BroxLinkStateField(&node_->LinkState, KEP_LINK_STATE_OFFSET_LOOPBACK));
    }
}

TEST_F(EngineBasics, PollsWaitTheirTimes)
{
    // Ignoring the link takes six seconds and reports it up.
    uint64_t start = KepGetTimeStamp();
    EXPECT_TRUE(_BroxPollForValidLinkState(node_.get(), nullptr, 0, true));
    EXPECT_GE(Milliseconds(start), 6000u);
    EXPECT_LT(Milliseconds(start), 6100u);
    // No link: a time-out of 0 is 20 seconds.
    start = KepGetTimeStamp();
    EXPECT_FALSE(_BroxPollForValidLinkState(node_.get(), nullptr, 0, false));
    EXPECT_GE(Milliseconds(start), 20000u);
    EXPECT_LT(Milliseconds(start), 20200u);
    // A link found on the first check, 100 ms in, then a second's settling.
    g.LinkUp = 1;
    start = KepGetTimeStamp();
    EXPECT_TRUE(_BroxPollForValidLinkState(node_.get(), nullptr, 0, false));
    EXPECT_GE(Milliseconds(start), 1100u);
    EXPECT_LT(Milliseconds(start), 1200u);
    // A raised stop flag returns at once.
    int32_t stop = BROX_STOP_NOW;
    start = KepGetTimeStamp();
    EXPECT_FALSE(_BroxPollForValidLink(node_.get(), &stop, 0));
    EXPECT_EQ(0u, Milliseconds(start));
    EXPECT_FALSE(_BroxPollForValidLink(nullptr, nullptr, 0));
}

TEST_F(EngineBasics, ThePublicLinkPollHeedsTheLink)
{
    // No link: the time-out given, then down.
    uint64_t start = KepGetTimeStamp();
    EXPECT_FALSE(BroxPollForValidLinkState(node_.get(), nullptr, 1500));
    EXPECT_GE(Milliseconds(start), 1500u);
    EXPECT_LT(Milliseconds(start), 1700u);
    // A link found on the first check, then a second's settling.
    g.LinkUp = 1;
    int32_t stop = 0;
    start = KepGetTimeStamp();
    EXPECT_TRUE(BroxPollForValidLinkState(node_.get(), &stop, 0));
    EXPECT_GE(Milliseconds(start), 1100u);
    EXPECT_LT(Milliseconds(start), 1200u);
    EXPECT_FALSE(BroxPollForValidLinkState(nullptr, nullptr, 0));
}

bool g_hookCalled = false;
bool PollHook(BROX_ADAPTER_NODE *, int32_t *Stop, uint32_t Timeout)
{
    g_hookCalled = Stop != nullptr && *Stop == 3 && Timeout == 1234;
    return true;
}

TEST_F(EngineBasics, AFamilyPollHookTakesTheCallUnchanged)
{
    node_->Functions.FuncPollForValidLink = PollHook;
    int32_t stop = 3;
    const uint64_t start = KepGetTimeStamp();
    EXPECT_TRUE(_BroxPollForValidLink(node_.get(), &stop, 1234));
    EXPECT_TRUE(g_hookCalled);
    EXPECT_EQ(0u, Milliseconds(start));
    EXPECT_TRUE(g.Calls.empty());
}

TEST_F(EngineBasics, PreparingTheAdapterCallsWhatTheParametersAsk)
{
    const std::vector<std::string> tail = {"GetLinkState", "SetTransmitUnit", "SetReceiveUnit"};
    auto expect = [&](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    BROX_TXRX_PARAMETERS p = {};
    KEP_LINK_SETTINGS settings = {};
    struct Case {
        const char *What;
        bool Parameters;
        uint8_t DontReset, DontStart, DisableK1;
        uint64_t MacType;
        bool Link;
        std::vector<std::string> Calls;
    };
    const Case cases[] = {
        {"no parameters: reset", false, 0, 0, 0, 0, false, expect({"ResetAdapter"})},
        {"reset, link reset, offloads", true, 0, 0, 0, 0, true, expect({"ResetAdapter", "ResetLink"})},
        {"start without reset", true, 1, 0, 0, 0, false, expect({"StartAdapter"})},
        {"neither reset nor start", true, 1, 1, 0, 0, false, expect({})},
        {"K1 off on MAC type 54", true, 1, 1, 1, KEP_MAC_TYPE_1G_54, false,
         {"GetLinkState", "SetTransmitUnit", "SetReceiveUnit", "ConfigureK1 off"}},
        {"K1 kept on other MAC types", true, 1, 1, 1, KEP_MAC_TYPE_1G_55, false, expect({})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        g.Calls.clear();
        p.DontResetAdapter = c.DontReset;
        p.DontStartAdapter = c.DontStart;
        p.DisableK1 = c.DisableK1;
        adapter_.Record()->MacType = c.MacType;
        EXPECT_EQ(KEP_SUCCESS,
                  _BroxStartAdapterForTest(node_.get(), c.Parameters ? &p : nullptr, c.Link ? &settings : nullptr, true));
        EXPECT_EQ(c.Calls, g.Calls);
    }
    // (The access layer takes offload mode 0 without asking the family.)
    // Only a failing offload mode fails the preparation: one the adapter
    // does not support.
    g.ResetLinkStatus = KEP_STATUS_NO_LINK;
    p.EnableOffloads = BROX_OFFLOAD_IPSEC;
    EXPECT_EQ(BROX_START_OFFLOAD_MODE_FAILED, _BroxStartAdapterForTest(node_.get(), &p, &settings, false));
}

TEST_F(EngineBasics, ThePreferredLoopbackResetsTheLinkInTheFamilysMode)
{
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _BroxSetPreferredLoopbackMode(node_.get(), nullptr));
    EXPECT_TRUE(g.Calls.empty());
    node_->PreferredLoopbackMode = 6;
    g.ResetLinkStatus = KEP_STATUS_NO_LINK;
    EXPECT_EQ(KEP_SUCCESS, _BroxSetPreferredLoopbackMode(node_.get(), nullptr));
    EXPECT_EQ(BROX_LOOPBACK_FORCED_SPEED, g.LinkSettings.ForcedSpeedDuplex);
    EXPECT_EQ(6u, g.LinkSettings.LoopbackMode);
    EXPECT_EQ(0u, g.LinkSettings.Size);
    g.ResetLinkStatus = KEP_STATUS_RESOURCE_UNAVAILABLE;
    KEP_LINK_SETTINGS given = {};
    given.LoopbackMode = 2;
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _BroxSetPreferredLoopbackMode(node_.get(), &given));
    EXPECT_EQ(2u, g.LinkSettings.LoopbackMode);
    // Without a family hook there are no default link settings.
    KEP_LINK_SETTINGS defaults;
    std::memset(&defaults, 0xAA, sizeof defaults);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _BroxGetDefaultLinkSettings(node_.get(), &defaults));
    EXPECT_EQ(0u, defaults.LoopbackMode);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxGetDefaultLinkSettings(nullptr, &defaults));
}

int g_callbackRuns = 0;
void Callback(void *Argument) { g_callbackRuns += *static_cast<int *>(Argument); }

TEST_F(EngineBasics, ThePeriodicCallbackRunsWhenDue)
{
    int step = 1;
    g_callbackRuns = 0;
    node_->TxRxCallback = {0, Callback, 0, &step};
    _BroxDetermineAndRunTxRxCallback(node_.get());
    EXPECT_EQ(0, g_callbackRuns) << "an interval of 0 never runs";
    KepDelayMilliseconds(1000);
    node_->TxRxCallback = {500, Callback, 0, &step};
    _BroxDetermineAndRunTxRxCallback(node_.get());
    EXPECT_EQ(1, g_callbackRuns) << "the first call after registration runs";
    KepDelayMilliseconds(499);
    _BroxDetermineAndRunTxRxCallback(node_.get());
    EXPECT_EQ(1, g_callbackRuns);
    KepDelayMilliseconds(1);
    _BroxDetermineAndRunTxRxCallback(node_.get());
    EXPECT_EQ(2, g_callbackRuns);
}

TEST_F(EngineBasics, QueuesRotateProgramWide)
{
    BROX_TXRX_PARAMETERS p = {};
    p.TxQueueNumber = BROX_EVERY_QUEUE;
    for (int i = 0; i < 5; i++) {
        _BroxSelectTestQueue(node_.get(), &p, true);
    }
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 0, 1}), g.SelectedTx);
    // A fixed queue is selected only when it is not the current one.
    p.TxQueueNumber = 1;
    _BroxSelectTestQueue(node_.get(), &p, true);
    p.TxQueueNumber = 2;
    _BroxSelectTestQueue(node_.get(), &p, true);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 0, 1, 2}), g.SelectedTx);
    // Receive: disabled queues are passed over; a search that reaches the
    // last queue selects nothing for that packet, and the next rotation
    // starts at queue 1 again.
    p.RxQueueNumber = BROX_EVERY_QUEUE;
    g.Enabled = {true, false, true, false};
    _BroxSelectTestQueue(node_.get(), &p, false); // 1 disabled, 2
    _BroxSelectTestQueue(node_.get(), &p, false); // 3 disabled, then the wrap
    _BroxSelectTestQueue(node_.get(), &p, false); // 1 disabled, 2
    EXPECT_EQ((std::vector<uint32_t>{2, 2}), g.SelectedRx);
    g.Enabled = {true, true, true, true};
    _BroxSelectTestQueue(node_.get(), &p, false); // 3
    _BroxSelectTestQueue(node_.get(), &p, false); // at the last queue: nothing
    _BroxSelectTestQueue(node_.get(), &p, false); // 1
    EXPECT_EQ((std::vector<uint32_t>{2, 2, 3, 1}), g.SelectedRx);
    // A fixed receive queue is always selected; a single queue rotates on 0.
    p.RxQueueNumber = 3;
    _BroxSelectTestQueue(node_.get(), &p, false);
    EXPECT_EQ(3u, g.SelectedRx.back());
    _BroxResetQueueRotationForTest();
    g.QueueCount = 1;
    p.RxQueueNumber = BROX_EVERY_QUEUE;
    _BroxSelectTestQueue(node_.get(), &p, false);
    EXPECT_EQ((std::vector<uint32_t>{2, 2, 3, 1, 3, 0}), g.SelectedRx);
}

TEST_F(EngineBasics, TheRevisionZeroQ70SendsWholeBlocks)
{
    BROX_TXRX_PARAMETERS p = {};
    p.TxPacketPacingDisabled = 1;
    std::vector<uint8_t> packet(512);
    for (uint8_t revision : {0, 1}) {
        g.Lengths.clear();
        adapter_.Record()->MacType = KEP_MAC_TYPE_1G_70;
        node_->PciDevice.RevisionId = revision;
        for (uint32_t length : {60u, 127u, 128u, 300u}) {
            EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(node_.get(), &p, 0, packet.data(), length, nullptr));
        }
        EXPECT_EQ(revision == 0 ? (std::vector<uint32_t>{128, 128, 128, 256}) : (std::vector<uint32_t>{60, 127, 128, 300}),
                  g.Lengths);
    }
    EXPECT_EQ(8u, node_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
}

TEST_F(EngineBasics, TheCompareStepsPastTheTestHeader)
{
    std::vector<uint8_t> a(400, 0x11);
    const struct {
        uint32_t Percentage;
        uint32_t Step;
    } cases[] = {{100, 1}, {0, 1}, {101, 1}, {30, 3}, {1, 100}, {50, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Percentage);
        for (uint32_t at = 44; at < 400; at++) {
            std::vector<uint8_t> b = a;
            b[at] ^= 0xFF;
            const bool compared = (at - 44) % c.Step == 0;
            EXPECT_EQ(!compared, _BroxComparePacketData(node_.get(), a.data(), 400, b.data(), 400, c.Percentage)) << at;
        }
    }
    std::vector<uint8_t> b = a;
    for (uint32_t at = 0; at < 44; at++) {
        b[at] ^= 0xFF;
    }
    EXPECT_TRUE(_BroxComparePacket(node_.get(), a.data(), 400, b.data(), 400));
    EXPECT_FALSE(_BroxComparePacketSegment(node_.get(), a.data(), 400, b.data(), 400));
    EXPECT_EQ(0u, _BroxCorruptPacketStoreOf(node_.get())->BadOffset);
    EXPECT_FALSE(_BroxComparePacketDataFromOffset(node_.get(), a.data(), 400, b.data(), 400, 43));
    EXPECT_TRUE(_BroxComparePacketDataFromOffset(node_.get(), a.data(), 400, b.data(), 400, 44));
    // A shorter packet compares over its length.
    b = a;
    b[300] ^= 1;
    EXPECT_TRUE(_BroxComparePacket(node_.get(), a.data(), 300, b.data(), 400));
    EXPECT_FALSE(_BroxComparePacket(node_.get(), a.data(), 301, b.data(), 400));
    EXPECT_EQ(301u, _BroxCorruptPacketStoreOf(node_.get())->CompareSize);
    EXPECT_EQ(1, _BroxCorruptPacketStoreOf(node_.get())->Stored);
}

TEST_F(EngineBasics, ThePayloadCrcSitsAfterTheTestHeader)
{
    std::vector<uint8_t> packet(200);
    for (uint32_t i = 0; i < packet.size(); i++) {
        packet[i] = static_cast<uint8_t>(i * 13);
    }
    std::memset(packet.data() + 44, 0, 4);
    const uint32_t crc = _BroxCrc32(packet.data(), 200);
    packet[44] = static_cast<uint8_t>(crc >> 24);
    packet[45] = static_cast<uint8_t>(crc >> 16);
    packet[46] = static_cast<uint8_t>(crc >> 8);
    packet[47] = static_cast<uint8_t>(crc);
    const uint64_t withCrc = 0xFF020000ull;
    EXPECT_TRUE(_BroxCheckPacketDataCrc(node_.get(), withCrc, packet.data(), 200, packet.data()));
    packet[150] ^= 4;
    EXPECT_FALSE(_BroxCheckPacketDataCrc(node_.get(), withCrc, packet.data(), 200, packet.data()));
    // Formats up to 0xFF01FFFF carry none: nothing is checked or counted.
    EXPECT_TRUE(_BroxCheckPacketDataCrc(node_.get(), 0xFF01FFFFull, packet.data(), 200, packet.data()));
    EXPECT_EQ(1u, node_->Statistics.Counters[BROX_STATISTIC_PAYLOAD_CRC_MATCHES]);
    EXPECT_EQ(1u, node_->Statistics.Counters[BROX_STATISTIC_PAYLOAD_CRC_ERRORS]);
}

TEST_F(EngineBasics, VlanTagsAreChosenAndChecked)
{
    BROX_TXRX_PARAMETERS p = {};
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    uint32_t id = 4094;
    p.VlanStrippingEnabled = 1;
    EXPECT_EQ(KEP_SUCCESS, _BroxSelectNextVlanTag(node_.get(), &p, &options, &id));
    EXPECT_EQ(4095u, id);
    EXPECT_EQ(BROX_TX_OPTIONS_DEFAULT | BROX_TX_OPTIONS_INSERT_VLAN | (4095u << 16), options);
    EXPECT_EQ(KEP_SUCCESS, _BroxSelectNextVlanTag(node_.get(), &p, &options, &id));
    EXPECT_EQ(0u, id);
    p.VlanFilteringEnabled = 1;
    g.VlanEnabled = {7, 100};
    EXPECT_EQ(KEP_SUCCESS, _BroxSelectNextVlanTag(node_.get(), &p, &options, &id));
    EXPECT_EQ(7u, id);
    EXPECT_EQ(KEP_SUCCESS, _BroxSelectNextVlanTag(node_.get(), &p, &options, &id));
    EXPECT_EQ(100u, id);
    g.VlanEnabled.clear();
    EXPECT_EQ(KEP_SUCCESS, _BroxSelectNextVlanTag(node_.get(), &p, &options, &id));
    EXPECT_EQ(0u, id);
    // A disabled id that never arrives is what filtering should do; one that
    // arrives is a failure; a stripped tag must be the one sent.
    EXPECT_EQ(KEP_SUCCESS, _BroxCheckReceivedVlanTag(node_.get(), &p, 5u << 16, 0, 5,
                                                     BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED));
    EXPECT_EQ(BROX_STATUS_VLAN_PACKET_VALIDATION_FAILED,
              _BroxCheckReceivedVlanTag(node_.get(), &p, 5u << 16, 5u << 16, 5, KEP_SUCCESS));
    g.VlanEnabled = {5};
    EXPECT_EQ(KEP_SUCCESS, _BroxCheckReceivedVlanTag(node_.get(), &p, 5u << 16, (5u << 16) | 1, 5, KEP_SUCCESS));
    EXPECT_EQ(BROX_STATUS_VLAN_PACKET_VALIDATION_FAILED,
              _BroxCheckReceivedVlanTag(node_.get(), &p, 5u << 16, (6u << 16) | 1, 5, KEP_SUCCESS));
}

TEST_F(EngineBasics, TheParameterDumpNamesEveryPrintedField)
{
    BROX_TXRX_PARAMETERS p = {};
    p.PacketSize = 512;
    p.PacketsToSend = 7;
    p.PacketsToReceive = 9;
    p.TxFifoCfg = -1;
    p.PacketFormat = 0xFF020001ull;
    p.ExpectedSourceAddress[5] = 0xAB;
    p.VerifyReceiveData = 1;
    std::string text;
    {
        DebugCapture capture(BROX_DEBUG_PARAMETERS);
        _BroxPrintTxrxParameters(&p);
        text = capture.Text();
    }
    EXPECT_NE(std::string::npos, text.find("TxrxParameters->PacketSize..................... 512\n"));
    EXPECT_NE(std::string::npos, text.find("TxrxParameters->TxFifoCfg...................... -1\n"));
    EXPECT_NE(std::string::npos, text.find("TxrxParameters->ExpectedSourceAddress.......... 00-00-00-00-00-ab\n"));
    EXPECT_NE(std::string::npos, text.find("TxrxParameters->PacketFormat................... 0xff020001\n"));
    EXPECT_NE(std::string::npos, text.find("TxrxParameters->PacketPacingMicrosecondValue... 0\n"));
    EXPECT_NE(std::string::npos, text.find("TxrxParameters->VerifyReceiveData.............. TRUE\n"));
    EXPECT_NE(std::string::npos, text.find("           BROX_TXRX_PARAMETERS\n"));
    EXPECT_LT(text.find("PacketsToReceive"), text.find("PacketsToSend"));
    EXPECT_LT(text.find("GenerateRandomPacketSize"), text.find("GenerateRandomPayloadData"));
    EXPECT_LT(text.find("--- Packet/data verification options ---\n"), text.find("VerifyHwGeneratedCrc"));
    EXPECT_EQ(std::string::npos, text.find("UseTxDescriptors"));
}

} // namespace

namespace {

uint16_t g_checksum = 0;
KEP_STATUS g_checksumStatus = KEP_SUCCESS;
KEP_STATUS g_sizeWordStatus = KEP_SUCCESS;
KEP_STATUS Checksum(KEP_ADAPTER_HANDLE, uint16_t *Value)
{
    *Value = g_checksum;
    return g_checksumStatus;
}
KEP_STATUS SizeWord(KEP_ADAPTER_HANDLE) { return g_sizeWordStatus; }

// The EEPROM test's verdicts; a checksum word that cannot be read, or a
// checksum the family cannot compute, fails it (both left at 0 would
// otherwise compare equal and pass).
TEST_F(EngineBasics, TheEepromTestsVerdicts)
{
    constexpr uint32_t kChecksumWord = 0x3F;
    adapter_.AttachEeprom(64);
    adapter_.Table().CalculateEepromChecksum = Checksum;
    adapter_.Table().VerifyEepromSizeWord = SizeWord;
    const struct {
        const char *What;
        uint16_t Stored, Computed;
        KEP_STATUS ReadStatus, ChecksumStatus, SizeWordStatus;
        KEP_STATUS Verdict;
    } cases[] = {
        {"a matching checksum", 0xBABA, 0xBABA, KEP_SUCCESS, KEP_SUCCESS, KEP_SUCCESS, KEP_SUCCESS},
        {"a size word check the family lacks", 0xBABA, 0xBABA, KEP_SUCCESS, KEP_SUCCESS, KEP_STATUS_NOT_IMPLEMENTED,
         KEP_SUCCESS},
        {"a bad size word", 0xBABA, 0xBABA, KEP_SUCCESS, KEP_SUCCESS, KEP_STATUS_EEPROM_WRITE_FAILED,
         BROX_STATUS_EEPROM_UNCONFIGURED},
        {"a wrong checksum", 0xBABA, 0xBABB, KEP_SUCCESS, KEP_SUCCESS, KEP_SUCCESS, BROX_STATUS_EEPROM_TEST_FAILED},
        {"an unreadable checksum word", 0, 0, KEP_STATUS_EEPROM_WRITE_FAILED, KEP_SUCCESS, KEP_SUCCESS,
         BROX_STATUS_EEPROM_TEST_FAILED},
        {"a checksum the family cannot compute", 0, 0, KEP_SUCCESS, KEP_STATUS_NOT_IMPLEMENTED, KEP_SUCCESS,
         BROX_STATUS_EEPROM_TEST_FAILED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        adapter_.Eeprom()[kChecksumWord] = c.Stored;
        if (c.ReadStatus != KEP_SUCCESS) {
            adapter_.FailRead(kChecksumWord, c.ReadStatus);
        }
        g_checksum = c.Computed;
        g_checksumStatus = c.ChecksumStatus;
        g_sizeWordStatus = c.SizeWordStatus;
        EXPECT_EQ(c.Verdict, _BroxGenericTestEeprom(node_.get(), kChecksumWord));
    }
}

} // namespace
