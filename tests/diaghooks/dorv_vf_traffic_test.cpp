// The 40-gigabit operations no hook slot runs, called directly on a node
// opened through the library on a simulated board with LAN queues: the
// traffic between virtual functions 1 and 2 through the emulated VEB (the
// frames reach the VF whose MAC/VLAN element holds their destination; the
// vf_switch switch loses, misroutes, cuts or corrupts them), the batched
// lock-step transmit and receive, and the IOV mailbox test of slot 67.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "broxdiag_engine.h"
#include "broxentries.h"
#include "debug_capture.h"
#include "device_priv_i.h"
#include "devicegen_i.h"
#include "diaghooks_fixture.h"
#include "dorv_d_features.h"
#include "dorv_d_lockstep.h"
#include "dorv_d_vf_to_vf.h"
#include "dorv_vf.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "keplink.h"
#include "kepprivatetable.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "sim_fw40_i.h"

namespace {

constexpr uint8_t kBusDorvVfs = 0x1D;
// Boards whose emulator carries one fault each, on one host.
struct FaultyBoard {
    const char *Name;
    uint8_t Bus;
    const char *Fault;
};
constexpr FaultyBoard kFaultyBoards[] = {
    {"vfdrop", 0x20, "vf_switch = drop"},         {"vfmisroute", 0x21, "vf_switch = misroute"},
    {"vftruncate", 0x22, "vf_switch = truncate"}, {"vfcorrupt", 0x23, "vf_switch = corrupt"},
    {"lsdrop", 0x24, "loopback_drop = 10"},       {"lscorrupt", 0x25, "loopback_corrupt = 8"},
    {"lsgoon", 0x26, "loopback_corrupt = 8"},
};
uint8_t BusOf(const char *Name)
{
    for (const FaultyBoard &board : kFaultyBoards) {
        if (std::strcmp(board.Name, Name) == 0) {
            return board.Bus;
        }
    }
    return kBusDorvVfs;
}
// PF queues of virtual adapters 1 and 2 (one queue each: n x v + 1).
constexpr uint32_t kFirstVfQueue = 2;
constexpr uint32_t kSecondVfQueue = 3;
constexpr uint8_t kFirstVfAddress[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr uint8_t kSecondVfAddress[6] = {0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF};
// The active offload mode's IPv4 header checksum insertion.
constexpr uint32_t kIpv4ChecksumOffload = 0x1;

// The access layer's creation and release of virtual adapters, and what
// the test lets them do instead.
KEP_STATUS (*g_create)(KEP_ADAPTER_HANDLE, uint32_t, KEP_VIRTUAL_ADAPTER_HANDLE *, uint8_t) = nullptr;
KEP_STATUS (*g_release)(KEP_VIRTUAL_ADAPTER_HANDLE) = nullptr;
uint32_t g_refusedVf = 0;
bool g_releaseFails = false;

// A caller that gives each VF its address, as the VF object asks: the
// transmit side is set up again so that the VF's element carries it.
KEP_STATUS CreateWithAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Vf, KEP_VIRTUAL_ADAPTER_HANDLE *Va, uint8_t Flag)
{
    KEP_STATUS status = g_create(Handle, Vf, Va, Flag);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Vf == g_refusedVf) {
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    status = KepVfFreeTransmitResources(*Va);
    if (status != KEP_SUCCESS) {
        return status;
    }
    std::memcpy(_KepDorvVfObject(*Va)->MacAddress, Vf == 1 ? kFirstVfAddress : kSecondVfAddress, 6);
    return KepVfAllocateTransmitResources(*Va, 1, 0);
}

KEP_STATUS ReleaseOrFail(KEP_VIRTUAL_ADAPTER_HANDLE Va)
{
    const KEP_STATUS status = g_release(Va);
    return g_releaseFails ? KEP_STATUS_INITIALIZATION_FAILED : status;
}

class DorvVfTrafficTest : public DiagHooksFaultTest {
protected:
    std::string ExtraAdapters() const override
    {
        std::string text = DiagAdapterSection("dorvv", "40g", kBusDorvVfs, "0x1572", "dorvn") + "lan_queues = 8\n";
        std::string faults;
        for (const FaultyBoard &board : kFaultyBoards) {
            text += DiagAdapterSection(board.Name, "40g", board.Bus, "0x1572", "dorvn") + "lan_queues = 8\n";
            faults += std::string(board.Name) + "." + board.Fault + "\n";
        }
        return text + "\n[faults]\n" + faults;
    }
    void TearDown() override
    {
        RestoreTable();
        DiagHooksFaultTest::TearDown();
    }
    void RestoreTable()
    {
        if (table_ != nullptr) {
            table_->InitializeVirtualAdapter = g_create;
            table_->ReleaseVirtualAdapter = g_release;
            table_ = nullptr;
        }
    }
    static SimFw40 *Fw(uint8_t Bus = kBusDorvVfs) { return SimFw40Of(DiagDeviceOnBus(Bus)); }
    // The node started, with rings on the two VFs' PF queues (the
    // operation sends and receives on them through the PF), queue 0
    // current again.
    BROX_ADAPTER_NODE *OpenWithVfRings(uint8_t Bus = kBusDorvVfs)
    {
        BROX_ADAPTER_NODE *node = Open(Bus);
        if (node == nullptr) {
            return nullptr;
        }
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(handle));
        EXPECT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle, kFirstVfQueue));
        EXPECT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, kSecondVfQueue));
        EXPECT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, kFirstVfQueue));
        EXPECT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle, 0));
        EXPECT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, 0));
        return node;
    }
    // Creation and release of virtual adapters go through the test's steps.
    void GiveVfsAddresses(BROX_ADAPTER_NODE *Node, uint32_t RefusedVf = 0, bool ReleaseFails = false)
    {
        table_ = _KepGetAdapterStructure(Node->AdapterHandle)->PrivateFunctionTable;
        g_create = table_->InitializeVirtualAdapter;
        g_release = table_->ReleaseVirtualAdapter;
        g_refusedVf = RefusedVf;
        g_releaseFails = ReleaseFails;
        table_->InitializeVirtualAdapter = CreateWithAddress;
        table_->ReleaseVirtualAdapter = ReleaseOrFail;
    }
    static KEP_STATUS Run(BROX_ADAPTER_NODE *Node, std::string *Text)
    {
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        const KEP_STATUS status = _BroxDorvTestVfToVfCommunication(Node);
        *Text = capture.Text();
        return status;
    }
    KEP_PRIVATE_FUNCTION_TABLE *table_ = nullptr;
};

TEST_F(DorvVfTrafficTest, FramesReachTheVfWhoseAddressTheyAreSentTo)
{
    const struct {
        const char *Board;
        KEP_STATUS Expected;
        const char *Line;          // null: none of the failure lines
        uint32_t BackAtTheSender; // frames left on the first VF's receive queue
    } rows[] = {
        {"dorvv", KEP_SUCCESS, nullptr, 0},
        {"vfdrop", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, "No packet received \n", 0},
        {"vfmisroute", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, "No packet received \n", 8},
        {"vftruncate", BROX_STATUS_PACKET_VALIDATION_FAILED, "Incorrect received packet length\n", 0},
        {"vfcorrupt", BROX_STATUS_PACKET_VALIDATION_FAILED, "Incorrect packet data received\n", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Board);
        const uint8_t bus = BusOf(row.Board);
        BROX_ADAPTER_NODE *node = OpenWithVfRings(bus);
        ASSERT_NE(nullptr, node);
        GiveVfsAddresses(node);
        std::string text;
        const uint64_t portReceived = Fw(bus)->counters.rxUnicast;
        EXPECT_EQ(row.Expected, Run(node, &text)) << text.substr(0, 4000);
        RestoreTable();
        // The VEB carried the frames: none came through the port.
        EXPECT_EQ(portReceived, Fw(bus)->counters.rxUnicast);
        uint32_t back = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetReceiveResourceCountOnQueue(node->AdapterHandle, kFirstVfQueue, &back));
        EXPECT_EQ(row.BackAtTheSender, back);
        if (row.Line != nullptr) {
            EXPECT_NE(std::string::npos, text.find(std::string("_BroxDorvTestVfToVfCommunication: ") + row.Line))
                << text.substr(0, 4000);
        } else {
            EXPECT_EQ(std::string::npos, text.find("_BroxDorvTestVfToVfCommunication: ")) << text.substr(0, 4000);
        }
        // Both virtual adapters are gone again, with their VSIs and the VEB.
        EXPECT_TRUE(Fw(bus)->sw.vfVsis.empty());
        EXPECT_TRUE(Fw(bus)->sw.vebs.empty());
        EXPECT_EQ(0u, Fw(bus)->phyConfig.loopbackType);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// Without addresses given, the VFs' elements hold none: nothing claims the
// frames in the VEB, they loop back the port's way and the second VF gets
// none of them.
TEST_F(DorvVfTrafficTest, FramesToAnAddressNoVfHoldsLeaveTheVeb)
{
    BROX_ADAPTER_NODE *node = OpenWithVfRings();
    ASSERT_NE(nullptr, node);
    std::string text;
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, Run(node, &text));
    EXPECT_NE(std::string::npos, text.find("_BroxDorvTestVfToVfCommunication: No packet received \n"));
    EXPECT_TRUE(Fw()->sw.vfVsis.empty());
}

TEST_F(DorvVfTrafficTest, CreationAndReleaseFailuresFailTheTestAndReleaseWhatWasCreated)
{
    const struct {
        const char *Name;
        uint32_t RefusedVf;
        bool ReleaseFails;
        const char *Line;
    } rows[] = {
        {"the first refused", 1, false, "failed to initialize virtual adapter #1\n"},
        {"the second refused", 2, false, "failed to initialize virtual adapter #2\n"},
        {"a release fails", 0, true, "failed to release virtual adapter\n"},
    };
    BROX_ADAPTER_NODE *node = OpenWithVfRings();
    ASSERT_NE(nullptr, node);
    GiveVfsAddresses(node);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        g_refusedVf = row.RefusedVf;
        g_releaseFails = row.ReleaseFails;
        std::string text;
        EXPECT_EQ(BROX_STATUS_IOV_TEST_FAILED, Run(node, &text));
        EXPECT_NE(std::string::npos, text.find(std::string("_BroxDorvTestVfToVfCommunication: ") + row.Line))
            << text.substr(0, 4000);
        EXPECT_TRUE(Fw()->sw.vfVsis.empty());
    }
}

// The mailbox of slot 67: the access layer has no VF-to-PF send for this
// family, so the test ends at its first step, and the virtual adapter it
// created is released.
TEST_F(DorvVfTrafficTest, TheIovMailboxEndsAtTheVfToPfSendTheFamilyDoesNotHave)
{
    BROX_ADAPTER_NODE *node = Open(kBusDorvVfs);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(_BroxDorvTestIov, node->Functions.FuncTestIov);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(BROX_STATUS_IOV_TEST_FAILED, _BroxDorvTestIov(node, nullptr));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("_BroxDorvTestIovMailbox: failed to send message from VF to PF\n"));
    EXPECT_EQ(std::string::npos, text.find("_BroxDorvTestIovMailbox: failed to initialize virtual adapter\n"));
    EXPECT_EQ(std::string::npos, text.find("_BroxDorvTestIovMailbox: failed to release virtual adapter\n"));
    EXPECT_TRUE(Fw()->sw.vfVsis.empty());
    EXPECT_TRUE(Fw()->sw.vebs.empty());
}

class DorvLockStepTest : public DorvVfTrafficTest {
protected:
    // The node started in MAC loopback.
    BROX_ADAPTER_NODE *OpenInLoopback(uint8_t Bus)
    {
        BROX_ADAPTER_NODE *node = Open(Bus);
        if (node == nullptr) {
            return nullptr;
        }
        EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(node->AdapterHandle));
        KEP_LINK_SETTINGS settings = {};
        settings.Size = sizeof(settings);
        EXPECT_EQ(KEP_SUCCESS, KepGetLinkSettings(node->AdapterHandle, &settings));
        settings.LoopbackMode = KEP_LOOPBACK_MAC;
        EXPECT_EQ(KEP_SUCCESS, KepResetLink(node->AdapterHandle, &settings, nullptr));
        return node;
    }
    static BROX_TXRX_PARAMETERS Parameters(uint64_t Packets)
    {
        BROX_TXRX_PARAMETERS p = BroxGenericLoopbackPreset();
        p.PacketsToSend = Packets;
        p.PacketsToReceive = Packets;
        p.GenerateRandomPacketData = 0;
        p.GenerateRandomPayloadData = 0;
        p.GenerateRandomPacketSize = 0;
        p.GenerateRandomPayloadSize = 0;
        p.PacketSize = 200;
        p.VerifyReceiveData = 1;
        p.PacketVerifyPercentage = 100;
        p.BytesPerTransmit = 0;
        return p;
    }
    static uint64_t Count(BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }
};

// Batches of eight: a port that loses its 10th looped frame shows the
// whole second batch sent before a packet of it is found missing.
TEST_F(DorvLockStepTest, BatchesOfEightAreSentThenReceivedAndCompared)
{
    const struct {
        const char *Board;
        uint8_t GoOn; // ContinueAfterVerifyError
        KEP_STATUS Expected;
        uint64_t Sent;
        uint64_t Received;
        const char *Line;
    } rows[] = {
        {"dorvv", 0, KEP_SUCCESS, 20, 20, "   Verification Success: 20\n"},
        // The packets after the lost one arrive in its place and are
        // rejected: a corrupted packet, not a missing one.
        {"lsdrop", 0, BROX_STATUS_PACKET_VALIDATION_FAILED, 16, 9, "Packet 1 not received\n"},
        // The last packet of the batch comes back corrupted, and no other after it.
        {"lscorrupt", 0, BROX_STATUS_PACKET_VALIDATION_FAILED, 8, 7, "Breaking due to corrupted packet\n"},
        // Going on past it, the run sends everything; as with the library's
        // engine its status is that of its last batch, the error stays counted.
        {"lsgoon", 1, KEP_SUCCESS, 20, 19, "   Verification Errors: 1\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Board);
        const uint8_t bus = BusOf(row.Board);
        BROX_ADAPTER_NODE *node = OpenInLoopback(bus);
        ASSERT_NE(nullptr, node);
        BROX_TXRX_PARAMETERS parameters = Parameters(20);
        parameters.ContinueAfterVerifyError = row.GoOn;
        const uint64_t portSent = Fw(bus)->counters.txUnicast;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, _BroxDorvTestTransmitAndReceiveLockStep(node, &parameters, node->MacAddress, 200,
                                                                         nullptr, nullptr));
        const std::string text = capture.Text();
        EXPECT_EQ(row.Sent, Count(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(row.Received, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
        EXPECT_EQ(row.Sent, Fw(bus)->counters.txUnicast - portSent);
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 6000);
        EXPECT_NE(std::string::npos, text.find("_BroxDorvTransmitAndReceiveLockStep Finish stats:\n"));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(DorvLockStepTest, MissingArgumentsAnEarlyStopAndTransmitOffloadsLeaveTheBatches)
{
    BROX_TXRX_PARAMETERS parameters = Parameters(8);
    const uint8_t destination[6] = {};
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(1u, _BroxDorvTestTransmitAndReceiveLockStep(nullptr, &parameters, destination, 64, nullptr, nullptr));
    BROX_ADAPTER_NODE *node = OpenInLoopback(kBusDorvVfs);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(1u, _BroxDorvTestTransmitAndReceiveLockStep(node, nullptr, destination, 64, nullptr, nullptr));
    EXPECT_EQ(1u, _BroxDorvTestTransmitAndReceiveLockStep(node, &parameters, nullptr, 64, nullptr, nullptr));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos,
              text.find("Error in _BroxDorvTestTransmitAndReceiveLockStep: Invalid adapter node so test cannot be run\n"));
    EXPECT_NE(std::string::npos, text.find("Error in _BroxDorvTestTransmitAndReceiveLockStep: Invalid parameter\n"));
    // The operator's stop, already given, ends the library's wait for the
    // link: the run quits as without link, nothing sent.
    int32_t stop = BROX_STOP_NOW;
    EXPECT_EQ(KEP_STATUS_NO_LINK,
              _BroxDorvTestTransmitAndReceiveLockStep(node, &parameters, node->MacAddress, 200, nullptr, &stop));
    EXPECT_NE(std::string::npos, capture.Text().find("Quitting because no valid link or loopback state.\n"));
    EXPECT_EQ(0u, Count(node, BROX_STATISTIC_PACKETS_SENT));

    // A verified run under a transmit checksum offload is the library's offload engine's.
    ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(node->AdapterHandle, kIpv4ChecksumOffload));
    const size_t before = capture.Text().size();
    (void)_BroxDorvTestTransmitAndReceiveLockStep(node, &parameters, node->MacAddress, 200, nullptr, nullptr);
    const std::string offloaded = capture.Text().substr(before);
    EXPECT_NE(std::string::npos, offloaded.find("Entering _BroxGenericTestTransmitAndReceiveLockStepWithTxOffload\n"));
    EXPECT_EQ(std::string::npos, offloaded.find("_BroxDorvTransmitAndReceiveLockStep Finish stats:\n"));
}

} // namespace
