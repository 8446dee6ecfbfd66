// The IOV test and its routines on simulated 10-gigabit PFs: a PF without
// virtual functions is refused untouched; on a host whose firmware gives no
// PCI Express configuration window the enabling of two functions fails and
// ends the test with its status; with the window the test enables two
// functions, runs them to its end and disables them again, and fails with
// its status when the adapter's switch loses their frames; the mailbox
// routine checks its arguments and the family's hook; the family's mailbox
// test passes the PF's word to the first of the functions the host already
// enabled and fails on another.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxpacket_list.h"
#include "broxfeatures.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "devicegen_i.h"
#include "kepdebugcategories.h"
#include "kepdevicelocation.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "pciexp_i.h"
#include "kepstatus.h"
#include "sim_device.h"
#include "sim_fw10_vf.h"
#include "sim_sriov.h"
#include "tesk_d.h"

namespace {

constexpr uint64_t kIovTest = 38;
constexpr uint8_t kBusTeskJ23Vfs = 0x75;
// A function opened for tests: with its transmit and receive rings.
constexpr uint32_t kVfInitFlags = 0x81000000u;

class FeatureIovTest : public DiagHooksFaultTest {
protected:
    std::string ExtraAdapters() const override
    {
        return DiagAdapterSection("j23vf", "10g", kBusTeskJ23Vfs, "0x10FB", "teskn") + "virtual_functions = 2\n";
    }
    std::string HostSectionLines() const override { return mcfg_ ? std::string() : "mcfg = no\n"; }
    // Brings the host up again with or without the firmware's MCFG table.
    void RestartWithMcfg(bool Mcfg)
    {
        mcfg_ = Mcfg;
        Restart(faults_);
    }
    bool mcfg_ = true;
};

// The PF's SR-IOV control (VF enable, bit 0) and NumVFs as its configuration space holds them.
void SriovState(const BROX_ADAPTER_NODE *Node, uint32_t *Control, uint32_t *NumVfs)
{
    constexpr uint32_t kControlDword = (SIM_SRIOV_CAPABILITY + SIM_SRIOV_CONTROL) / 4;
    constexpr uint32_t kNumVfsDword = (SIM_SRIOV_CAPABILITY + SIM_SRIOV_NUM_VFS) / 4;
    ASSERT_EQ(KEP_SUCCESS, KepReadPciExConfigDword(Node->DeviceLocation, kControlDword, Control));
    ASSERT_EQ(KEP_SUCCESS, KepReadPciExConfigDword(Node->DeviceLocation, kNumVfsDword, NumVfs));
}

TEST_F(FeatureIovTest, APfWithoutFunctionsIsRefusedAndAFailedEnablingEndsTheTest)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        bool Mcfg;
        KEP_STATUS Expected;
        const char *Line;
    } cases[] = {
        {"J47: no SR-IOV capability", kBusTeskJ47, true, BROX_STATUS_TEST_NOT_SUPPORTED,
         " _BroxGenericTestIov: Error no supported VF's.\n"},
        {"J23 with functions: no configuration window", kBusTeskJ23Vfs, false, KEP_STATUS_ACPI_TABLE_NOT_FOUND,
         " _BroxGenericTestIov: Could not enable VFs error code 0xc86a1002 - ACPI BIOS Table was not found\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Mcfg != mcfg_) {
            RestartWithMcfg(c.Mcfg);
        }
        BROX_ADAPTER_NODE *node = Open(c.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestIov, node->Functions.FuncTestIov);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        int32_t stop = 0;
        EXPECT_EQ(c.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kIovTest, nullptr, &stop, nullptr));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find(c.Line)) << text;
        // Nothing was opened, so nothing is released or disabled.
        EXPECT_EQ(std::string::npos, text.find("Releasing virtual adapter")) << text;
        EXPECT_EQ(std::string::npos, text.find("Disabling virtual functions")) << text;
        char last[96];
        std::snprintf(last, sizeof last, "_BroxGenericTestIov: returning code 0x%08x - ", c.Expected);
        EXPECT_NE(std::string::npos, text.find(last)) << text;
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The test through the library's entry on a PF of each generation that has
// functions: they are enabled, opened, run and released, and the PF's
// configuration space has them disabled again afterwards. The J63's
// functions are enabled, but the module knows no function device of a J63
// parent, so that none is found.
struct IovRun {
    const char *Name;
    uint8_t Bus;
    KEP_STATUS Expected;
    std::vector<const char *> Lines;
    std::vector<const char *> Absent = {};
};

void RunIov(BROX_ADAPTER_NODE *Node, const IovRun &Run)
{
    SimDevice *device = DiagDeviceOnBus(Run.Bus);
    ASSERT_NE(nullptr, device);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    int32_t stop = 0;
    EXPECT_EQ(Run.Expected, BroxPerformDiagnosticTest(Node, nullptr, 0, kIovTest, nullptr, &stop, nullptr));
    const std::string text = capture.Text();
    for (const char *line : Run.Lines) {
        EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
    }
    for (const char *line : Run.Absent) {
        EXPECT_EQ(std::string::npos, text.find(line)) << line << "\n" << text;
    }
    EXPECT_NE(std::string::npos, text.find(" _BroxGenericTestIov: Disabling virtual functions in config space\n"))
        << text;
    char last[96];
    std::snprintf(last, sizeof last, "_BroxGenericTestIov: returning code 0x%08x - ", Run.Expected);
    EXPECT_NE(std::string::npos, text.find(last)) << text;
    uint32_t control = 0;
    uint32_t numVfs = 0;
    SriovState(Node, &control, &numVfs);
    EXPECT_EQ(0u, control & SIM_SRIOV_VF_ENABLE);
    EXPECT_EQ(0u, numVfs & 0xFu);
}

TEST_F(FeatureIovTest, TwoFunctionsAreEnabledRunAndDisabledAgain)
{
    const char *const opened[] = {" _BroxGenericTestIov: Releasing virtual adapter 0\n",
                                  " _BroxGenericTestIov: Releasing virtual adapter 1\n", " Mail sent successfully\n",
                                  " _BroxTestIovTwoVfTxRx:Packet validated correctly.\n"};
    const IovRun runs[] = {
        {"J23", kBusTeskJ23, KEP_SUCCESS, {std::begin(opened), std::end(opened)}},
        {"J46", kBusTeskJ46, KEP_SUCCESS, {std::begin(opened), std::end(opened)}},
        {"J63", kBusTeskJ63, BROX_STATUS_TEST_NOT_SUPPORTED,
         {" _BroxGenericTestIov: VF adapter list not found.\n", " _BroxGenericTestIov: VF[0] not found.\n",
          " _BroxGenericTestIov: VF[1] not found.\n"}},
    };
    for (const IovRun &run : runs) {
        SCOPED_TRACE(run.Name);
        BROX_ADAPTER_NODE *node = Open(run.Bus);
        ASSERT_NE(nullptr, node);
        RunIov(node, run);
        if (run.Expected == KEP_SUCCESS) {
            // The PF's driver reset both functions and gave them their addresses.
            for (uint32_t vf : {0u, 1u}) {
                const SimFw10VfView view = SimFw10VfOf(DiagDeviceOnBus(run.Bus), vf);
                EXPECT_TRUE(view.resetDone) << "VF " << vf;
                EXPECT_NE(0u, view.messages) << "VF " << vf;
            }
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(FeatureIovTest, FramesTheSwitchLosesFailTheTestWithItsStatus)
{
    Restart("j23.vf_queue_dead = yes\nj46.vf_queue_dead = yes\n");
    // The first function's loopback misses its first frame, and its second
    // run after the reset the test makes finds the function's transmit unit
    // off: the test ends there, before the mailbox and the switch.
    const std::vector<const char *> lines = {"   Returning code 0xc86b7014 - Expected packet was not received\n",
                                             " _BroxGenericTestIov: Releasing virtual adapter 0\n",
                                             " _BroxGenericTestIov: Releasing virtual adapter 1\n"};
    const std::vector<const char *> absent = {" Mail sent successfully\n", "Packet validated correctly"};
    const IovRun runs[] = {
        {"J23", kBusTeskJ23, KEP_STATUS_TRANSMIT_TIMED_OUT, lines, absent},
        {"J46", kBusTeskJ46, KEP_STATUS_TRANSMIT_TIMED_OUT, lines, absent},
    };
    for (const IovRun &run : runs) {
        SCOPED_TRACE(run.Name);
        BROX_ADAPTER_NODE *node = Open(run.Bus);
        ASSERT_NE(nullptr, node);
        RunIov(node, run);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The node a recording hook saw, and what it answers.
BROX_ADAPTER_NODE *g_seenVirtual = nullptr;
uint32_t g_seenPeer = 0;
KEP_STATUS RecordingMailbox(BROX_ADAPTER_NODE *, BROX_ADAPTER_NODE *VirtualNode, int32_t *, uint32_t PeerPresent)
{
    g_seenVirtual = VirtualNode;
    g_seenPeer = PeerPresent;
    return 0x1234u;
}

// A node of virtual function n of the PF on a bus, opened past the
// library's listing (which lists only the functions the library enabled).
struct VirtualNode {
    BROX_ADAPTER_NODE Node{};
    KEP_STATUS Status = KEP_STATUS_NOT_IMPLEMENTED;
    VirtualNode(uint8_t Bus, uint32_t Function)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = Bus;
        const uint32_t offsetStride = SIM_FW10_SRIOV_FIRST_VF_OFFSET | SIM_FW10_SRIOV_VF_STRIDE << 16;
        location.DeviceFunction =
            static_cast<uint8_t>((Function * SIM_FW10_SRIOV_VF_STRIDE + offsetStride / 8) & 0x7F);
        location.KindTag = KEP_DEVICE_KIND_TAG;
        location.AccessRoute = Bus;
        location.NativeFlag = KEP_MODULE_ID_10G;
        location.VirtualFunction = 1;
        Status = KepInitializeAdapter(location, nullptr, &Node.AdapterHandle, kVfInitFlags);
        if (Status == KEP_SUCCESS) {
            Status = _BroxAllocatePacketHeaderList(&Node);
        }
    }
    ~VirtualNode()
    {
        _BroxFreePacketHeaderList(&Node);
        if (Node.AdapterHandle != nullptr) {
            (void)KepReleaseAdapter(Node.AdapterHandle);
        }
    }
    VirtualNode(const VirtualNode &) = delete;
    VirtualNode &operator=(const VirtualNode &) = delete;
};

TEST_F(FeatureIovTest, ThePfsMailboxWordReachesTheFirstFunctionOnlyAndTheRoutineChecksItsArguments)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ23Vfs);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(_BroxTeskTestIovMailbox, node->Functions.FuncTestIovMailbox);
    int32_t stop = 0;
    {
        // The word went to the first function's mailbox: the second finds none.
        VirtualNode second(kBusTeskJ23Vfs, 1);
        ASSERT_EQ(KEP_SUCCESS, second.Status);
        DebugCapture capture(KEP_DEBUG_DIAG);
        EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, _BroxTestIovMailbox(node, &second.Node, &stop));
        EXPECT_NE(std::string::npos,
                  capture.Text().find(" Message was not correct. Received nothing or 0x00000000 instead of 0xDEADBEEF\n"))
            << capture.Text();
    }
    {
        VirtualNode first(kBusTeskJ23Vfs, 0);
        ASSERT_EQ(KEP_SUCCESS, first.Status);
        DebugCapture capture(KEP_DEBUG_DIAG);
        EXPECT_EQ(KEP_SUCCESS, _BroxTestIovMailbox(node, &first.Node, &stop));
        EXPECT_NE(std::string::npos, capture.Text().find(" Mail sent successfully\n")) << capture.Text();
        // The routine's own checks: null arguments, then a node without the hook.
        EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTestIovMailbox(nullptr, &first.Node, &stop));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTestIovMailbox(node, nullptr, &stop));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTestIovMailbox(node, &first.Node, nullptr));
        node->Functions.FuncTestIovMailbox = nullptr;
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _BroxTestIovMailbox(node, &first.Node, &stop));
        // The hook is called with the function's node and the peer-present flag.
        node->Functions.FuncTestIovMailbox = RecordingMailbox;
        EXPECT_EQ(0x1234u, _BroxTestIovMailbox(node, &first.Node, &stop));
        EXPECT_EQ(&first.Node, g_seenVirtual);
        EXPECT_EQ(1u, g_seenPeer);
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(FeatureIovTest, APacketOfTheFirstFunctionReachesTheSecondThroughTheSwitch)
{
    for (const bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "vf_queue_dead" : "healthy");
        Restart(dead ? "j23vf.vf_queue_dead = yes\n" : "");
        BROX_ADAPTER_NODE *node = Open(kBusTeskJ23Vfs);
        ASSERT_NE(nullptr, node);
        {
            VirtualNode first(kBusTeskJ23Vfs, 0);
            VirtualNode second(kBusTeskJ23Vfs, 1);
            ASSERT_EQ(KEP_SUCCESS, first.Status);
            ASSERT_EQ(KEP_SUCCESS, second.Status);
            // The functions' addresses, as their openings in the library take them.
            for (VirtualNode *vf : {&first, &second}) {
                ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(vf->Node.AdapterHandle));
                ASSERT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(vf->Node.AdapterHandle, vf->Node.MacAddress));
            }
            ASSERT_NE(0, std::memcmp(first.Node.MacAddress, second.Node.MacAddress, 6));
            DebugCapture capture(BROX_DEBUG_ENGINE);
            const KEP_STATUS status = _BroxTestIovTwoVfTxRx(&first.Node, &second.Node);
            const std::string text = capture.Text();
            EXPECT_NE(std::string::npos,
                      text.find(" _BroxTestIovTwoVfTxRx: Transmitting packet from VF1 to VF2\n")) << text;
            if (dead) {
                EXPECT_NE(KEP_SUCCESS, status);
                EXPECT_EQ(std::string::npos, text.find("Packet received")) << text;
            } else {
                EXPECT_EQ(KEP_SUCCESS, status);
                EXPECT_NE(std::string::npos, text.find(" _BroxTestIovTwoVfTxRx:Packet validated correctly.\n"))
                    << text;
            }
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

}  // namespace
