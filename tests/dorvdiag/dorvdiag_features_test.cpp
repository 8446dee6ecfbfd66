// The 40-gigabit feature tests on simulated adapters: the receive checks
// of the generic offload tests through their hooks, on frames the port
// loops back, and the IOV mailbox test through the dispatcher.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxpacket.h"
#include "broxtestids.h"
#include "debug_capture.h"
#include "devicegen_i.h"
#include "dorv_phy_qeb.h"
#include "dorvdiag_fixture.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "keplink.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {

// ---- The receive checks ---------------------------------------------------------------------

constexpr uint32_t kIpv4ChecksumAt = 24;  // frame bytes of the IPv4 header checksum

// Starts the port in MAC loopback and sends one IPv4 test packet to the
// node's own address, its header checksum spoiled when asked.
void SendIpv4Packet(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, bool Spoil)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(handle));
    ASSERT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle, Node->MacAddress));
    KEP_LINK_SETTINGS settings = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(handle, &settings));
    settings.LoopbackMode = KEP_LOOPBACK_MAC;
    ASSERT_EQ(KEP_SUCCESS, KepResetLink(handle, &settings, nullptr));
    ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, true));
    ASSERT_EQ(KEP_SUCCESS, KepSetReceiveUnit(handle, true));
    std::vector<uint8_t> packet(16 * 1024);
    const uint32_t length = BroxBuildTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, packet.data());
    ASSERT_GT(length, kIpv4ChecksumAt + 2);
    if (Spoil) {
        packet[kIpv4ChecksumAt] ^= 0x5A;
    }
    uint32_t options = 1;
    ASSERT_EQ(KEP_SUCCESS, _BroxSendOnePacket(Node, Parameters, 0, packet.data(), length, &options));
}

void StopPort(BROX_ADAPTER_NODE *Node)
{
    KEP_LINK_SETTINGS settings = {};
    (void)KepGetLinkSettings(Node->AdapterHandle, &settings);
    settings.LoopbackMode = KEP_LOOPBACK_NONE;
    (void)KepResetLink(Node->AdapterHandle, &settings, nullptr);
    (void)KepStopAdapter(Node->AdapterHandle);
}

TEST_F(DorvDiagTest, TheIpv4ChecksumCheckReadsTheErrorBitsOfTheLoopedFramesDescriptor)
{
    const struct {
        const char *Name;
        bool Send;
        bool Spoil;
        KEP_STATUS Status;
        uint8_t Good;
    } cases[] = {
        {"a good header", true, false, KEP_SUCCESS, 1},
        {"a spoiled header checksum", true, true, KEP_SUCCESS, 0},
        {"nothing sent", false, false, BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, 0xEE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Start());
        BROX_ADAPTER_NODE *node = Open(kDorvGen1);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncCheckRxIpv4Checksum);
        BROX_TXRX_PARAMETERS parameters = {};
        parameters.PacketFormat = 0xFF1F0001u;  // IPv4
        parameters.PacketSize = 200;
        if (c.Send) {
            ASSERT_NO_FATAL_FAILURE(SendIpv4Packet(node, &parameters, c.Spoil));
        } else {
            ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(node->AdapterHandle));
        }
        uint8_t good = 0xEE;
        EXPECT_EQ(c.Status, node->Functions.FuncCheckRxIpv4Checksum(node, &parameters, nullptr, &good));
        EXPECT_EQ(c.Good, good);
        StopPort(node);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

// The status quadword of a receive descriptor: done and end of packet,
// the checksum error bits 24-22 and the packet type in bits 37-30.
constexpr uint64_t kDoneEop = 0x3;
constexpr uint64_t kCrcError = 1ull << 23;
constexpr uint64_t kIpv4Type = 24ull << 30;
constexpr uint64_t kL2Type = 1ull << 30;
constexpr uint32_t kSctpCrc = 0x1234ABCDu;

TEST_F(DorvDiagTest, TheSctpCheckJudgesThePacketTypeAndTheErrorBitsByPass)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    ASSERT_NE(nullptr, node->Functions.FuncCheckSctpCrc);
    const struct {
        const char *Name;
        uint64_t Quadword;
        uint32_t Pass;
        KEP_STATUS Status;
        const char *Line;
    } cases[] = {
        {"pass 0, no error", kDoneEop | kIpv4Type, 0, KEP_SUCCESS, "TestPass 0: SCTP CRC error bit not set passed.\n"},
        {"pass 0, an error", kDoneEop | kIpv4Type | kCrcError, 0, BROX_STATUS_PACKET_VALIDATION_FAILED,
         "TestPass 0: SCTP CRC error bit not set failed.\n"},
        {"pass 1, an error", kDoneEop | kIpv4Type | kCrcError, 1, KEP_SUCCESS,
         "TestPass1: SCTP CRC error bit set passed.\n"},
        {"pass 1, no error", kDoneEop | kIpv4Type, 1, BROX_STATUS_PACKET_VALIDATION_FAILED,
         "TestPass1: SCTP CRC error bit set failed.\n"},
        {"not an IP packet", kDoneEop | kL2Type, 0, BROX_STATUS_PACKET_VALIDATION_FAILED,
         "SCTP packet is not recognized.\n"},
        {"no end of packet", 0x1 | kIpv4Type, 0, BROX_STATUS_PACKET_VALIDATION_FAILED,
         "SCTP packet is not recognized.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(c.Status, node->Functions.FuncCheckSctpCrc(node, 0, c.Quadword, kSctpCrc, nullptr, c.Pass));
        EXPECT_NE(std::string::npos, capture.Text().find(c.Line)) << capture.Text();
    }
    // With the SCTP transmit CRC offload on, the CRC at byte 42 of the
    // packet must be the expected one and the error bits clear.
    ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(node->AdapterHandle, 0x200000u));
    if ((KepGetOffloadMode(node->AdapterHandle) & 0x200000u) != 0) {
        std::vector<uint8_t> packet(64, 0);
        const uint8_t crc[4] = {0x12, 0x34, 0xAB, 0xCD};
        std::memcpy(packet.data() + 42, crc, sizeof(crc));
        const uint64_t good = kDoneEop | kIpv4Type;
        EXPECT_EQ(KEP_SUCCESS, node->Functions.FuncCheckSctpCrc(node, 0, good, kSctpCrc, packet.data(), 0));
        EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED,
                  node->Functions.FuncCheckSctpCrc(node, 0, good, kSctpCrc + 1, packet.data(), 0));
        const uint64_t bad = good | kCrcError;
        EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED,
                  node->Functions.FuncCheckSctpCrc(node, 0, bad, kSctpCrc, packet.data(), 0));
        (void)KepSetOffloadMode(node->AdapterHandle, 0);
    } else {
        ADD_FAILURE() << "the offload mode does not keep the SCTP transmit CRC bit";
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// ---- The IOV mailbox test -------------------------------------------------------------------

constexpr const char *kIovMessages[] = {
    "_BroxDorvTestIovMailbox: failed to initialize virtual adapter\n",
    "_BroxDorvTestIovMailbox: failed to send message from VF to PF\n",
    "_BroxDorvTestIovMailbox: PF failed to receive message from VF\n",
    "_BroxDorvTestIovMailbox: Incorrect message received from VF\n",
    "_BroxDorvTestIovMailbox: failed to send message from PF to VF\n",
    "_BroxDorvTestIovMailbox: VF failed to receive message from PF\n",
    "_BroxDorvTestIovMailbox: Incorrect message received from PF\n",
    "_BroxDorvTestIovMailbox: failed to release virtual adapter\n",
};

// The failure lines of the IOV test in the captured text.
std::string IovFailures(const std::string &Text)
{
    std::string found;
    for (const char *line : kIovMessages) {
        if (Text.find(line) != std::string::npos) {
            found += line;
        }
    }
    return found;
}

struct IovCase {
    const char *Name;
    const char *Faults;
    KEP_STATUS Status;
    const char *Line;
};

// The access layer of this family carries no message from a virtual
// function to its adapter (its VF send operation is empty), so the
// mailbox test stops at its first message on every adapter; a virtual
// function the firmware will not create stops it one step earlier.
const IovCase kIovCases[] = {
    {"the VF's message has no road", "", BROX_STATUS_IOV_TEST_FAILED,
     "_BroxDorvTestIovMailbox: failed to send message from VF to PF\n"},
    {"the switch refuses the VF's bridge", "dorv0.fw_io_error = always\ndorv0.fw_fault_opcode = 0x0230\n",
     BROX_STATUS_IOV_TEST_FAILED, "_BroxDorvTestIovMailbox: failed to initialize virtual adapter\n"},
};

TEST_F(DorvDiagTest, TheIovMailboxTestReportsTheStepThatFails)
{
    for (const IovCase &c : kIovCases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Start(c.Faults));
        BROX_ADAPTER_NODE *node = Open(kDorvGen1);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncTestIov);
        DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE | KEP_DEBUG_FAILURE);
        EXPECT_EQ(c.Status, Run(node, BROX_TEST_IOV));
        EXPECT_EQ(c.Line, IovFailures(capture.Text()));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

}  // namespace

namespace {

// ---- The overheating alarm test -------------------------------------------------------------

struct AlarmCase {
    const char *Name;
    const char *Faults;
    KEP_STATUS Status;
    const char *Line;  // the failure line, or null
};

const AlarmCase kAlarmCases[] = {
    {"a healthy sensor", "", KEP_SUCCESS, nullptr},
    {"the alarm bit stuck", "dorv25.phy_temp_alarm = stuck\n", BROX_STATUS_INCORRECT_FAILURE_REPORTING,
     "Alarm bit is not cleared in control register, despite that it was cleared and should be ceared on read\n"},
    {"the alarm never comes", "dorv25.phy_temp_alarm = silent\n", BROX_STATUS_INCORRECT_FAILURE_REPORTING,
     "Alarm bit is not set in control register, despite that Temperature threshold is below curent temperature "
     "reading\n"},
};

TEST_F(DorvDiagTest, TheOverheatingAlarmTestLowersTheThresholdAndGivesItBack)
{
    for (const AlarmCase &c : kAlarmCases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Start(c.Faults));
        BROX_ADAPTER_NODE *node = Open(kDorv25G);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncTestOverheatingAlarm);
        int8_t before = 0;
        ASSERT_EQ(KEP_SUCCESS, _KepDorvQebGetPhyTemperatureThreshold(node->AdapterHandle, &before));
        DebugCapture capture(0x800000u | 0x180u | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(c.Status, Run(node, BROX_TEST_HW_ALARMS));
        const std::string text = capture.Text();
        if (c.Line != nullptr) {
            EXPECT_NE(std::string::npos, text.find(c.Line)) << text;
        } else {
            EXPECT_EQ(std::string::npos, text.find("Alarm bit")) << text;
        }
        // The threshold is the one the test found.
        int8_t after = 0;
        ASSERT_EQ(KEP_SUCCESS, _KepDorvQebGetPhyTemperatureThreshold(node->AdapterHandle, &after));
        EXPECT_EQ(before, after);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
    // Boards without the on-board PHY have no such test.
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(nullptr, node->Functions.FuncTestOverheatingAlarm);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace

namespace {

// ---- The wake-up filter test ----------------------------------------------------------------

struct WakeUpCase {
    const char *Name;
    DorvDiagAdapter Adapter;
    const char *Faults;
    KEP_STATUS Status;
    const char *Line;
};

// The magic packet comes back in the preferred loopback of each
// generation (MAC on the first, the switch on the second) and raises the
// magic packet bit; a PF whose filters never match fails the check.
const WakeUpCase kWakeUpCases[] = {
    {"first generation", kDorvGen1, "", KEP_SUCCESS, "BroxTestWakeUpFilters: Filter check for MAG / MC / BC passed!\n"},
    {"second generation", kDorvGen2, "", KEP_SUCCESS,
     "BroxTestWakeUpFilters: Filter check for MAG / MC / BC passed!\n"},
    {"no filter matches", kDorvGen1, "dorv0.wol_no_match = yes\n", BROX_STATUS_WAKE_UP_PACKET_NOT_DETECTED,
     "BroxTestWakeUpFilters: Error, filter check fail for MAG / MC / BC.\n"},
};

TEST_F(DorvDiagTest, TheWakeUpFilterTestSeesTheMagicPacketRaiseTheWakeUpStatus)
{
    // The healthy cases share a host; the fault has its own.
    const char *faults = nullptr;
    for (const WakeUpCase &c : kWakeUpCases) {
        SCOPED_TRACE(c.Name);
        if (faults == nullptr || std::string(faults) != c.Faults) {
            if (faults != nullptr) {
                TearDown();
            }
            faults = c.Faults;
            ASSERT_NO_FATAL_FAILURE(Start(c.Faults));
        }
        BROX_ADAPTER_NODE *node = Open(c.Adapter);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncTestWakeUpFilters);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(c.Status, Run(node, BROX_TEST_WAKE_UP_FILTERS));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Running Dorv Wake Up Filters Test\n"));
        EXPECT_NE(std::string::npos, text.find("BroxTestWakeUpFilters: Test successfully received packet.\n"));
        EXPECT_NE(std::string::npos, text.find(c.Line)) << text;
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

}  // namespace
