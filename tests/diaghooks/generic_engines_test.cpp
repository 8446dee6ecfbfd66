// The library's generic engines in the families' hook slots, run through
// the library's test entries on one adapter of the 10-, 40- and 1-gigabit
// families in MAC loopback: a healthy loop passes each test with the
// packets it sends and receives counted; a loop that loses its first frame
// fails the tests that wait for their packets to come back.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxentries.h"
#include "broxeng_slots.h"
#include "broxeng_txrx.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "diag_round_trip.h"
#include "diaghooks_fixture.h"
#include "dorv_d.h"
#include "dorv_i.h"
#include "broxeng_responder.h"
#include "kepadapter.h"
#include "keplink.h"
#include "keptxrx.h"

namespace {

constexpr uint32_t kPacketSize = 128;
constexpr uint32_t kPackets = 6;
// An Ethernet frame to the given destination with a fixed payload.
constexpr uint64_t kEthernetFrame = 0xFF020000ull;

// A 40-gigabit board given LAN queues (the host's own 40-gigabit ports have
// none, so their transmit and receive machinery is left down) and a module
// in its cage for the link.
constexpr uint8_t kBusDorvQueues = 0x1B;

struct Family {
    const char *Name;
    const char *Label;  // the name of the family's cases
    uint8_t Bus;
    const char *Drop;   // the fault line that loses the port's first looped-back frame
    const char *LeftOut;  // the case the family leaves out (its row says why), or null
};
const Family kFamilies[] = {
    {"10G J46", "TenGigabitJ46", kBusTeskJ46, "j46.loopback_drop = 1\n", nullptr},
    {"1G Q61", "OneGigabitQ61", kBusOlviQ61, "olvi0.loopback_drop = 1\n", nullptr},
    // The receive count at a speed resets the link with the adapter's stored
    // settings, which advertise 10 and 40 gigabit: the port's firmware (8.5)
    // leaves autonegotiation off after any earlier link reset, and a link
    // reset then takes one speed only, so the test's link reset fails
    // ("Hw configuration failure") before a frame is counted.
    {"40G", "FortyGigabit", kBusDorvQueues, "dorvq.loopback_drop = 1\n", "receive count at speed"},
    // The 100-gigabit port is not here: this host's 100-gigabit adapter
    // opens without its transmit and receive set-up (the bring-up stops
    // where the shared code builds the switch configuration), and a second
    // opening of it fails; its engines run on the prepared adapter of the
    // 100-gigabit module's tests.
};

// Cases name the family in their listing, not its record's bytes.
void PrintTo(const Family &Row, std::ostream *Out) { *Out << Row.Name; }

bool LeavesOut(const Family &Row, const char *Case)
{
    return Row.LeftOut != nullptr && std::string(Row.LeftOut) == Case;
}

// The periodic callback of a run: sends one frame to the node on each call
// when Send is set (the traffic of the receive-only tests), and raises the
// stop flag after Runs calls (the end of the tests that run until stopped).
struct Traffic {
    BROX_ADAPTER_NODE *Node;
    int32_t *Stop;
    uint32_t Runs;
    bool Send;
    uint32_t Calls;
    bool StopAtSent;  // raise the stop flag once the node has sent Runs packets instead
    static void Run(void *Argument)
    {
        auto *self = static_cast<Traffic *>(Argument);
        self->Calls++;
        if (self->Send && self->Calls <= self->Runs) {
            (void)KepSetTransmitUnit(self->Node->AdapterHandle, true);
            BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
            std::vector<uint8_t> frame = DiagFrame(self->Node->MacAddress, kPacketSize, uint8_t(self->Calls));
            (void)_BroxSendOnePacket(self->Node, &p, 0, frame.data(), kPacketSize, nullptr);
        }
        const uint64_t sent = self->Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
        if (self->Stop != nullptr && (self->StopAtSent ? sent >= self->Runs : self->Calls > self->Runs)) {
            *self->Stop = BROX_STOP_NOW;
        }
    }
};

struct EngineRun {
    BROX_ADAPTER_NODE *Node;
    KEP_LINK_SETTINGS *Settings;
    int32_t *Stop;
    Traffic *Sender;
};

// Counts the table does not fix: some packets (at least one), any number.
constexpr uint64_t kSome = ~0ull;
constexpr uint64_t kAny = ~1ull;
struct EngineCase {
    const char *Name;
    KEP_STATUS (*Start)(const EngineRun &);
    KEP_STATUS Healthy;
    uint64_t Sent;      // packets sent on a healthy loop
    uint64_t Received;  // packets received on a healthy loop
    bool Receives;      // a lost frame is the test's business
    KEP_STATUS Dropped; // the status when the first frame is lost
    uint64_t DroppedReceived;
};

BROX_TXRX_PARAMETERS Parameters()
{
    BROX_TXRX_PARAMETERS p = {};
    p.PacketSize = kPacketSize;
    p.PacketFormat = kEthernetFrame;
    p.PacketsToSend = kPackets;
    p.PacketsToReceive = kPackets;
    p.TxQueueNumber = 0;
    p.RxQueueNumber = 0;
    return p;
}

const EngineCase kCases[] = {
    // The loopback-data test, until stopped: it sends; what has come back by the stop is not fixed
    // (frames still on their way back, a ring still filling), a loss is not its failure.
    {"payload",
     [](const EngineRun &r) {
         r.Sender->Stop = r.Stop;
         r.Sender->StopAtSent = true;
         (void)KepResetLink(r.Node->AdapterHandle, r.Settings, nullptr);
         BROX_TXRX_PARAMETERS p = Parameters();
         p.AcceptBroadcastPackets = 1;
         p.MinRandomPacketSize = 64;
         p.MaxRandomPacketSize = 256;
         return BroxTestTransmitAndReceivePayload(r.Node, 0, r.Stop, p);
     },
     KEP_SUCCESS, kSome, kAny, false, 0, 0},
    // Transmit only: the same packet loaded into the ring and handed to the hardware.
    {"transmit",
     [](const EngineRun &r) {
         return BroxTestTransmitOnQueues(r.Node, r.Settings, nullptr, kPacketSize, 0, r.Stop, Parameters());
     },
     KEP_SUCCESS, kPackets, 0, false, 0, 0},
    // Transmit and receive: the same-packet loop counts what comes back.
    {"transmit and receive",
     [](const EngineRun &r) {
         BROX_TXRX_PARAMETERS p = Parameters();
         p.AcceptBroadcastPackets = 1;
         return BroxTestTransmitAndReceive(r.Node, r.Settings, nullptr, kPacketSize, 0, r.Stop, p);
     },
     KEP_SUCCESS, kPackets, kPackets, true, KEP_SUCCESS, kPackets - 1},
    // Lock-step: each packet waited for and compared.
    {"lock-step",
     [](const EngineRun &r) {
         BROX_TXRX_PARAMETERS p = Parameters();
         p.VerifyReceiveData = 1;
         p.PacketVerifyPercentage = 100;
         return BroxTestLockStepAfterLink(r.Node, r.Settings, r.Node->MacAddress, kPacketSize, 0, r.Stop, p);
     },
     KEP_SUCCESS, kPackets, kPackets, true, BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, 0},
    // Receive only, until stopped: the callback sends the frames.
    {"receive",
     [](const EngineRun &r) {
         r.Sender->Send = true;
         r.Sender->Stop = r.Stop;
         return BroxTestReceive(r.Node, r.Settings, kPacketSize, 0, r.Stop, Parameters());
     },
     KEP_SUCCESS, kPackets, kPackets, true, KEP_SUCCESS, kPackets - 1},
    // Transmit at a speed: the adapter's link settings, then packets to the broadcast address.
    {"transmit at speed",
     [](const EngineRun &r) {
         (void)KepResetLink(r.Node->AdapterHandle, r.Settings, nullptr);
         return BroxTestTransmitToResponderAtSpeed(r.Node, 0, kPackets, 0);
     },
     KEP_SUCCESS, kPackets, 0, false, 0, 0},
    // Receive count at a speed: ends when its packets have come (the callback sends them).
    {"receive count at speed",
     [](const EngineRun &r) {
         r.Sender->Send = true;
         r.Sender->Runs = 1000;
         (void)KepResetLink(r.Node->AdapterHandle, r.Settings, nullptr);
         return BroxTestReceiveCountAtSpeed(r.Node, 0, kPackets, 0);
     },
     KEP_SUCCESS, kPackets, kPackets, true, KEP_SUCCESS, kPackets},
};

class GenericEnginesTest : public DiagHooksFaultTest {
protected:
    std::string ExtraAdapters() const override
    {
        return DiagAdapterSection("dorvq", "40g", kBusDorvQueues, "0x1572", "dorvn") +
               "lan_queues = 64\nmodule_identifier = 0x0D\n";
    }
    // Runs a case on a family's node, freshly opened.
    void RunCase(const EngineCase &c, const Family &Row, bool Dropped)
    {
        SCOPED_TRACE(std::string(Row.Name) + ": " + c.Name);
        BROX_ADAPTER_NODE *node = Open(Row.Bus);
        ASSERT_NE(nullptr, node);
        KEP_LINK_SETTINGS settings = {};
        ASSERT_EQ(KEP_SUCCESS, _BroxGetDefaultLinkSettings(node, &settings));
        settings.LoopbackMode = KEP_LOOPBACK_MAC;
        node->Statistics = {};  // the node's counters outlive its release
        int32_t stop = 0;
        Traffic traffic = {node, nullptr, kPackets, false, 0, false};
        node->TxRxCallback = {1, Traffic::Run, 0, &traffic};
        const KEP_STATUS status = c.Start(EngineRun{node, &settings, &stop, &traffic});
        const uint64_t sent = node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
        const uint64_t received = node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED];
        if (Dropped) {
            EXPECT_EQ(c.Dropped, status);
            EXPECT_EQ(c.DroppedReceived, received);
        } else {
            EXPECT_EQ(c.Healthy, status);
            ExpectCount(c.Sent, sent);
            ExpectCount(c.Received, received);
        }
        node->TxRxCallback = {};
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    static void ExpectCount(uint64_t Expected, uint64_t Counted)
    {
        if (Expected == kSome) {
            EXPECT_NE(0u, Counted);
        } else if (Expected != kAny) {
            EXPECT_EQ(Expected, Counted);
        }
    }
};

// Each family's rows run as their own cases, so that the families run in parallel.
class GenericEnginesFamilyTest : public GenericEnginesTest, public ::testing::WithParamInterface<Family> {};

TEST_P(GenericEnginesFamilyTest, AHealthyLoopPassesEachEngineWithItsPacketsCounted)
{
    for (const EngineCase &c : kCases) {
        if (!LeavesOut(GetParam(), c.Name)) {
            RunCase(c, GetParam(), false);
        }
    }
}

TEST_P(GenericEnginesFamilyTest, ALoopThatLosesItsFirstFrameFailsTheTestsThatWaitForIt)
{
    for (const EngineCase &c : kCases) {
        if (c.Receives && !LeavesOut(GetParam(), c.Name)) {
            // The port counts its looped-back frames from the host's start.
            ASSERT_NO_FATAL_FAILURE(Restart(GetParam().Drop));
            RunCase(c, GetParam(), true);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, GenericEnginesFamilyTest, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family> &Info) { return std::string(Info.param.Label); });

}  // namespace

namespace {

// The custom transmit entry: the family's preloaded-packet test with the
// packets of a file, which must then be counted; a family without the test
// answers "not implemented".
TEST_F(GenericEnginesTest, TheCustomTransmitEntryBlastsThePacketsOfAFile)
{
    const std::string path = ::testing::TempDir() + "generic_engines_blast.txt";
    std::FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file);
    std::fputs("0A0B0C0D;\n", file);
    std::fclose(file);
    BROX_TXRX_PARAMETERS p = Parameters();
    p.PacketFormat = 0xFF010003u;  // an 802.3 frame, its payload from the file
    p.PacketSize = 64;
    p.IgnoreLinkStatus = 1;
    p.PacketPacingMicrosecondValue = 1000;  // the blast loop's wait, in which the callback stops it
    int32_t stop = 5;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestTransmit(nullptr, nullptr, path.c_str(), 1, &stop, p));
    EXPECT_EQ(0, stop);
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ46);
    ASSERT_NE(nullptr, node);
    stop = 5;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxTestTransmit(node, nullptr, path.c_str(), 0, &stop, p));
    EXPECT_EQ(0, stop);
    node->Statistics = {};
    Traffic stopper = {node, &stop, 1, false, 0, false};
    node->TxRxCallback = {1, Traffic::Run, 0, &stopper};
    EXPECT_EQ(KEP_SUCCESS, BroxTestTransmit(node, nullptr, path.c_str(), 1, &stop, p));
    EXPECT_NE(0u, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    EXPECT_EQ(0, node->TestProgress);
    node->TxRxCallback = {};
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
    node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxTestTransmit(node, nullptr, path.c_str(), 1, &stop, p));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
    std::remove(path.c_str());
}

// The link test through the library's dispatcher, and the sender test on a
// looped port: its own discovery frames come back, but no responder answers.
TEST_F(GenericEnginesTest, TheLinkTestPassesAndTheSenderFindsNoResponderOnALoopedPort)
{
    for (const Family &row : kFamilies) {
        SCOPED_TRACE(row.Name);
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        int32_t stop = 0;
        EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_LINK, &stop, nullptr, nullptr));
        KEP_LINK_SETTINGS settings = {};
        ASSERT_EQ(KEP_SUCCESS, _BroxGetDefaultLinkSettings(node, &settings));
        settings.LoopbackMode = KEP_LOOPBACK_MAC;
        node->Statistics = {};
        EXPECT_EQ(BROX_STATUS_RESPONDER_NOT_FOUND, BroxTestSender(node, kPackets, &settings, kPacketSize, 0, &stop));
        EXPECT_NE(0u, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
        EXPECT_EQ(0u, node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED]);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The 40-gigabit responder slot holds the library's responder unless the
// port is partitioned (its NPAR word 1).
TEST_F(GenericEnginesTest, TheFortyGigabitResponderIsTheLibrarysUnlessThePortIsPartitioned)
{
    BROX_ADAPTER_NODE *node = Open(kBusDorvGen1);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(_BroxGenericTestResponderHook, node->Functions.FuncTestResponder);
    struct dorv_hw *hw = _KepDorvHw(node->AdapterHandle);
    for (const uint32_t npar : {1u, 2u}) {
        SCOPED_TRACE(npar);
        hw->dev_caps.npar_enable = npar;
        node->Functions = {};
        ASSERT_EQ(KEP_SUCCESS, _BroxDorvInitializeFunctionTable(node));
        EXPECT_EQ(npar == 1 ? nullptr : _BroxGenericTestResponderHook, node->Functions.FuncTestResponder);
        EXPECT_EQ(_BroxGenericTestTransmitAndReceiveLockStepHook, node->Functions.FuncTestTransmitAndReceiveLockStep);
    }
    hw->dev_caps.npar_enable = 0;
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
