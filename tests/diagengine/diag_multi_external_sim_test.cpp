// The external loopback over the multi-adapter table through the library's
// entry, on simulated ports opened by the library (so each node carries its
// family's hooks): the 1-gigabit family's set-up forces the speed the
// argument names and the port's link then runs at it, the rows' frames come
// back through their loopback plugs (or the PHY loopback at 1000 Mb/s) and
// are counted; a lost last frame or a port without a plug fails the run; a
// row without link ends it with its no-link mark set; a failing set-up ends
// it with its status. Across a cable between a 1-gigabit and a 10-gigabit
// port the table's engines move frames between the two families, a row of
// role 0 taking no part, and a pulled cable fails the lock-step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "broxapi.h"
#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "broxeng_lockstep.h"
#include "broxeng_multi.h"
#include "broxentries.h"
#include "broxsupport.h"
#include "debug_capture.h"
#include "devicegen_i.h"
#include "diag_port_host.h"
#include "diag_round_trip.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "sim_device.h"
#include "sim_os_session.h"

namespace {

constexpr uint32_t kOpenFlags = 0xFF000000u; // the library's test openings
constexpr uint32_t kRoleSkip = 0;
constexpr uint32_t kRoleReceiveThenSend = 1;
constexpr uint32_t kRoleSendOnly = 2;
constexpr uint32_t kRoleReceiveOnly = 3;
// The 10 Mb/s full-duplex speed code of the link state.
constexpr uint32_t kSpeed10Full = 0x2;
constexpr uint32_t kStatusRegister = 0x8;
constexpr uint32_t kStatusSpeedBits = 0xC0;
constexpr uint32_t kStatusSpeed10 = 0x00;
constexpr uint32_t kStatusSpeed100 = 0x40;
constexpr uint32_t kStatusSpeed1000 = 0x80;

constexpr uint8_t kBusPlugA = 0x32;
constexpr uint8_t kBusPlugB = 0x33;
constexpr uint8_t kBusBare = 0x34;   // no plug, no cable: its frames are lost on its wire
constexpr uint8_t kBusDown = 0x35;   // a plug, but the port has no link
constexpr uint8_t kBusWired = 0x36;  // cabled to the 10-gigabit port
constexpr uint8_t kBusTesk = 0x41;

std::string Port(const char *Name, const char *Family, uint8_t Bus, const char *Device, const char *Driver,
                 const char *Extra)
{
    char location[32];
    std::snprintf(location, sizeof location, "0000:%02x:00.0", Bus);
    return std::string("\n[adapter ") + Name + "]\nfamily = " + Family + "\nlocation = " + location +
           "\ndevice = " + Device + "\ndriver = " + Driver + "\nproc_listed = yes\n" + Extra;
}

uint64_t Count(const BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }

uint32_t LinkSpeed(BROX_ADAPTER_NODE *Node)
{
    KEP_LINK_STATE state = {};
    EXPECT_EQ(KEP_SUCCESS, KepGetLinkState(Node->AdapterHandle, &state));
    uint32_t speed = 0;
    std::memcpy(&speed, state.Bytes + KEP_LINK_STATE_OFFSET_SPEED, sizeof speed);
    return speed;
}

// The speed bits of the emulated port's STATUS register.
uint32_t DeviceSpeedBits(uint8_t Bus)
{
    SimDevice *device = DiagPortDevice(Bus);
    EXPECT_NE(nullptr, device);
    uint32_t status = 0;
    if (device != nullptr) {
        EXPECT_TRUE(SimDeviceReadRegister(device, kStatusRegister, &status));
    }
    return status & kStatusSpeedBits;
}

// Parameters of a run that ends on the first row's sent count (no receive
// limit: a row that lost frames cannot keep the run going).
BROX_TXRX_PARAMETERS RunParameters(uint64_t ToSend, bool Verify)
{
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    p.PacketsToSend = ToSend;
    p.PacketsToReceive = 0;
    p.PacketFormat = 0xFF020000ull;
    p.VerifyReceiveData = Verify ? 1 : 0;
    p.TxPacketPacingDisabled = 1;
    return p;
}

class DiagMultiExternal : public ::testing::Test {
protected:
    void Start(const std::string &Faults = std::string())
    {
        const std::string q61 = "0x1EF0";
        std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
        text += Port("pluga", "1g", kBusPlugA, q61.c_str(), "xoln", "loopback_plug = yes\n");
        text += Port("plugb", "1g", kBusPlugB, q61.c_str(), "xoln", "loopback_plug = yes\n");
        text += Port("bare", "1g", kBusBare, q61.c_str(), "xoln", "");
        text += Port("down", "1g", kBusDown, q61.c_str(), "xoln", "loopback_plug = yes\nlink = Down\n");
        text += Port("wired", "1g", kBusWired, q61.c_str(), "xoln", "cable_to = tesk\n");
        text += Port("tesk", "10g", kBusTesk, "0x1528", "teskn", "external_phy = mdio\nphy_id = 0x01540250\n");
        if (!Faults.empty()) {
            text += "\n[faults]\n" + Faults;
        }
        ASSERT_TRUE(session_.Start(text));
        BroxResetLayerStateForTest();
        ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
        ASSERT_EQ(0u, BroxGetMultipleAdapterCount());
    }
    void TearDown() override
    {
        (void)BroxClearMultipleAdapterTable();
        BroxFreeAdapterList(&list_);
        BroxResetLayerStateForTest();
        session_.Stop();
    }
    BROX_ADAPTER_NODE *Open(uint8_t Bus) { return OpenDiagPort(list_, Bus, kOpenFlags); }
    // Adds the node as a row whose frames go to its own address.
    static void AddLooped(BROX_ADAPTER_NODE *Node, uint32_t Role)
    {
        ASSERT_NE(nullptr, Node);
        ASSERT_EQ(KEP_SUCCESS, BroxAddMultipleAdapterEntry(Node, Node->MacAddress, Role));
    }

    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
};

struct PluggedCase {
    const char *Name;
    uint32_t Speed;        // the argument: Mb/s
    const char *Faults;
    uint8_t SecondBus;     // the second row's port
    uint32_t SecondRole;   // the lock-step sends and receives on every role but 0
    KEP_STATUS Expected;
    uint32_t LinkSpeed;    // the link state's speed code on both ports afterwards
    uint32_t DeviceSpeed;  // the emulated STATUS speed bits
    uint64_t FirstReceived;
    uint64_t SecondReceived;
};

// Two rows of 20 packets: the run ends when the first row has sent its
// 20th, the second having sent 19. The lock-step sends and receives on a
// row of role 2 or 3 as on one of role 1.
const PluggedCase kPlugged[] = {
    {"10 Mb/s through the plugs", 10, "", kBusPlugB, kRoleSendOnly, KEP_SUCCESS, kSpeed10Full, kStatusSpeed10, 20,
     19},
    {"100 Mb/s through the plugs", 100, "", kBusPlugB, kRoleReceiveOnly, KEP_SUCCESS, BROX_LINK_SPEED_100M,
     kStatusSpeed100, 20, 19},
    {"1000 Mb/s in PHY loopback", 1000, "", kBusPlugB, kRoleReceiveThenSend, KEP_SUCCESS, BROX_LINK_SPEED_1G,
     kStatusSpeed1000, 20, 19},
    // A corrupted frame comes back but fails the comparison: not counted.
    {"a corrupted frame", 100, "plugb.loopback_corrupt = 4\n", kBusPlugB, kRoleReceiveThenSend, KEP_SUCCESS,
     BROX_LINK_SPEED_100M, kStatusSpeed100, 20, 18},
    // The first row's last frame lost: the run's last receive fails.
    {"the last frame lost", 100, "pluga.loopback_drop = 20\n", kBusPlugB, kRoleReceiveThenSend,
     BROX_ENGINE_BAD_ARGUMENTS, BROX_LINK_SPEED_100M, kStatusSpeed100, 19, 19},
    // The second port has no plug: nothing of its comes back.
    {"a port without a plug", 100, "", kBusBare, kRoleReceiveThenSend, KEP_SUCCESS, BROX_LINK_SPEED_100M,
     kStatusSpeed100, 20, 0},
};

TEST_F(DiagMultiExternal, TheRowsLoopThroughTheirPlugsAtTheForcedSpeed)
{
    for (const PluggedCase &row : kPlugged) {
        SCOPED_TRACE(row.Name);
        ASSERT_NO_FATAL_FAILURE(Start(row.Faults));
        BROX_ADAPTER_NODE *first = Open(kBusPlugA);
        BROX_ADAPTER_NODE *second = Open(row.SecondBus);
        ASSERT_NO_FATAL_FAILURE(AddLooped(first, kRoleReceiveThenSend));
        ASSERT_NO_FATAL_FAILURE(AddLooped(second, row.SecondRole));
        // A raised stop flag is lowered by the entry before the run.
        int32_t stop = BROX_STOP_NOW;
        EXPECT_EQ(row.Expected,
                  BroxLaunchMultipleAdapterExternalLoopback(row.Speed, &stop, RunParameters(20, true)));
        EXPECT_EQ(0, stop);
        for (BROX_ADAPTER_NODE *node : {first, second}) {
            EXPECT_EQ(row.LinkSpeed, LinkSpeed(node));
        }
        for (uint8_t bus : {kBusPlugA, row.SecondBus}) {
            EXPECT_EQ(row.DeviceSpeed, DeviceSpeedBits(bus));
        }
        EXPECT_EQ(20u, Count(first, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(19u, Count(second, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(row.FirstReceived, Count(first, BROX_STATISTIC_PACKETS_RECEIVED));
        EXPECT_EQ(row.SecondReceived, Count(second, BROX_STATISTIC_PACKETS_RECEIVED));
        EXPECT_EQ(0u, BroxGetMultipleAdapterTable()[0].NoLink);
        EXPECT_EQ(0u, BroxGetMultipleAdapterTable()[1].NoLink);
        TearDown();
    }
}

// The second row's port has no link: the run ends before a frame goes out,
// that row marked.
TEST_F(DiagMultiExternal, ARowWithoutLinkEndsTheRunWithItsMarkSet)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *first = Open(kBusPlugA);
    BROX_ADAPTER_NODE *down = Open(kBusDown);
    ASSERT_NO_FATAL_FAILURE(AddLooped(first, kRoleReceiveThenSend));
    ASSERT_NO_FATAL_FAILURE(AddLooped(down, kRoleReceiveThenSend));
    int32_t stop = 0;
    DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(KEP_STATUS_NO_LINK, BroxLaunchMultipleAdapterExternalLoopback(100, &stop, RunParameters(20, true)));
    EXPECT_NE(std::string::npos,
              capture.Text().find("_BroxGenericMultiTransmitAndReceiveLockStep: No link adapter 1.\n"));
    EXPECT_EQ(0u, BroxGetMultipleAdapterTable()[0].NoLink);
    EXPECT_EQ(1u, BroxGetMultipleAdapterTable()[1].NoLink);
    EXPECT_EQ(0u, Count(first, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(0u, Count(down, BROX_STATISTIC_PACKETS_SENT));
}

struct SetupCase {
    const char *Name;
    uint32_t Speed;
    bool WithTesk;  // the 10-gigabit port as the second row
    KEP_STATUS Expected;
};

// The 1-gigabit family forces 10, 100 and 1000 Mb/s only; the 10-gigabit
// family has no external-loopback set-up.
const SetupCase kSetups[] = {
    {"a speed the family cannot force", 2500, false, KEP_STATUS_NOT_IMPLEMENTED},
    {"a family without the set-up", 100, true, BROX_EMPTY_FuncSetupExternalLoopback},
};

TEST_F(DiagMultiExternal, AFailingSetupEndsTheRunWithItsStatus)
{
    for (const SetupCase &row : kSetups) {
        SCOPED_TRACE(row.Name);
        ASSERT_NO_FATAL_FAILURE(Start());
        BROX_ADAPTER_NODE *first = Open(kBusPlugA);
        BROX_ADAPTER_NODE *second = Open(row.WithTesk ? kBusTesk : kBusPlugB);
        ASSERT_NO_FATAL_FAILURE(AddLooped(first, kRoleReceiveThenSend));
        ASSERT_NO_FATAL_FAILURE(AddLooped(second, kRoleReceiveThenSend));
        int32_t stop = 0;
        DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, BroxLaunchMultipleAdapterExternalLoopback(row.Speed, &stop, RunParameters(5, true)));
        EXPECT_NE(std::string::npos,
                  capture.Text().find("_BroxLaunchMultipleAdapterExternalLoopback: Setup External Failed\n"));
        EXPECT_EQ(0u, Count(first, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(0u, Count(second, BROX_STATISTIC_PACKETS_SENT));
        TearDown();
    }
}

// Without a stop flag or parameters nothing is set up; an empty table
// sets up nothing and does not run.
TEST_F(DiagMultiExternal, TheRunNeedsParametersAStopFlagAndRows)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_TXRX_PARAMETERS p = RunParameters(5, true);
    int32_t stop = 0;
    EXPECT_EQ(BROX_ENGINE_BAD_ARGUMENTS, BroxLaunchMultipleAdapterExternalLoopback(100, &stop, p));
    BROX_ADAPTER_NODE *node = Open(kBusPlugA);
    ASSERT_NO_FATAL_FAILURE(AddLooped(node, kRoleReceiveThenSend));
    // The set-up clears the node's counters: a count left shows it did not run.
    node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = 7;
    EXPECT_EQ(BROX_ENGINE_BAD_ARGUMENTS, BroxLaunchMultipleAdapterExternalLoopback(100, nullptr, p));
    EXPECT_EQ(BROX_ENGINE_BAD_ARGUMENTS, _BroxLaunchMultipleAdapterExternalLoopback(nullptr, 100, &stop));
    EXPECT_EQ(7u, Count(node, BROX_STATISTIC_PACKETS_SENT));
}

// The 1-gigabit port and the 10-gigabit port at the two ends of a cable, a
// plugged port of role 0 beside them. The lock-step sends a row's packet
// and takes what its receive queue holds: after the first row's first
// packet each row receives the other's last one. The transmit/receive
// engine has both ends receive, then send.
class DiagMultiAcrossFamilies : public DiagMultiExternal {
protected:
    void Join(const std::string &Faults = std::string())
    {
        ASSERT_NO_FATAL_FAILURE(Start(Faults));
        wired_ = Open(kBusWired);
        tesk_ = Open(kBusTesk);
        skipped_ = Open(kBusPlugA);
        ASSERT_NE(nullptr, wired_);
        ASSERT_NE(nullptr, tesk_);
        ASSERT_NE(nullptr, skipped_);
        ASSERT_EQ(KEP_SUCCESS, BroxAddMultipleAdapterEntry(wired_, tesk_->MacAddress, kRoleReceiveThenSend));
        ASSERT_EQ(KEP_SUCCESS, BroxAddMultipleAdapterEntry(tesk_, wired_->MacAddress, kRoleReceiveThenSend));
        ASSERT_NO_FATAL_FAILURE(AddLooped(skipped_, kRoleSkip));
        for (BROX_ADAPTER_NODE *node : {wired_, tesk_}) {
            ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(node->AdapterHandle));
            ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(node->AdapterHandle, true));
            ASSERT_EQ(KEP_SUCCESS, KepSetReceiveUnit(node->AdapterHandle, true));
        }
    }
    BROX_ADAPTER_NODE *wired_ = nullptr;
    BROX_ADAPTER_NODE *tesk_ = nullptr;
    BROX_ADAPTER_NODE *skipped_ = nullptr;
};

TEST_F(DiagMultiAcrossFamilies, TheLockStepMovesFramesBetweenTheTwoEnds)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    BROX_TXRX_PARAMETERS p = RunParameters(20, false);
    int32_t stop = 0;
    for (BROX_ADAPTER_NODE *node : {wired_, tesk_, skipped_}) {
        (void)BroxClearStatistics(node);
    }
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericMultiTransmitAndReceiveLockStep(&p, &stop));
    EXPECT_EQ(20u, Count(wired_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(19u, Count(wired_, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_EQ(19u, Count(tesk_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(19u, Count(tesk_, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_EQ(0u, Count(skipped_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(0u, Count(skipped_, BROX_STATISTIC_PACKETS_RECEIVED));
}

// The cable pulled as the 1-gigabit end's 10th frame goes over it: from
// then on nothing arrives and the run's last receive fails.
TEST_F(DiagMultiAcrossFamilies, APulledCableFailsTheLockStep)
{
    ASSERT_NO_FATAL_FAILURE(Join("wired.cable_pull = 10\n"));
    BROX_TXRX_PARAMETERS p = RunParameters(20, false);
    p.IgnoreLinkStatus = 1;
    int32_t stop = 0;
    for (BROX_ADAPTER_NODE *node : {wired_, tesk_, skipped_}) {
        (void)BroxClearStatistics(node);
    }
    EXPECT_EQ(BROX_ENGINE_BAD_ARGUMENTS, _BroxGenericMultiTransmitAndReceiveLockStep(&p, &stop));
    EXPECT_EQ(20u, Count(wired_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_LT(Count(wired_, BROX_STATISTIC_PACKETS_RECEIVED), 10u);
    EXPECT_LT(Count(tesk_, BROX_STATISTIC_PACKETS_RECEIVED), 10u);
}

TEST_F(DiagMultiAcrossFamilies, TheTransmitReceiveEntryHasEachEndReceiveThenSend)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    BROX_TXRX_PARAMETERS p = RunParameters(20, false);
    int32_t stop = 0;
    EXPECT_EQ(KEP_SUCCESS, BroxTestMultipleAdapterTxRx(&p, nullptr, 0, nullptr, &stop));
    // The 1-gigabit end finds nothing on its first visit, then each end
    // takes the other's last packet before sending its own.
    EXPECT_EQ(20u, Count(wired_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(19u, Count(wired_, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_EQ(19u, Count(tesk_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(19u, Count(tesk_, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_EQ(0u, Count(wired_, BROX_STATISTIC_BAD_PACKETS_RECEIVED));
    EXPECT_EQ(0u, Count(tesk_, BROX_STATISTIC_BAD_PACKETS_RECEIVED));
    EXPECT_EQ(0u, Count(skipped_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(0u, Count(skipped_, BROX_STATISTIC_PACKETS_RECEIVED));
}

} // namespace
