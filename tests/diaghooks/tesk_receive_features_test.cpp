// The 10-gigabit NFS packet identification test through the dispatcher:
// the emulator marks NFS frames in the advanced receive descriptor as the
// receive filter control programs it, so the test passes on every
// generation up to J46, and fails with "Packet failed validation" when
// the port marks none.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "tesk_d_offloads.h"

namespace {

constexpr uint64_t kNfsTest = 24;
constexpr uint32_t kFilterControl = 0x5008;

// Each generation's run sends its 40,000 packets: one test per generation,
// so that they run side by side.
class TeskReceiveFeaturesTest : public DiagHooksFaultTest {
protected:
    void PassesOn(uint8_t Bus)
    {
        BROX_ADAPTER_NODE *node = Open(Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxTeskTestNfsPacketIdentification, node->Functions.FuncTestNfs);
        DebugCapture capture(KEP_DEBUG_DIAG);
        EXPECT_EQ(KEP_SUCCESS, BroxPerformDiagnosticTest(node, nullptr, 0, kNfsTest, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Starting NFS packet type identification test.\n"));
        EXPECT_NE(std::string::npos,
                  text.find("NFS Bit was set correctly, or NFS Bit was not on during negative test case.\n"));
        EXPECT_EQ(std::string::npos, text.find("NFS packet did not set"));
        EXPECT_EQ(std::string::npos, text.find("Non-NFS packet set"));
        uint32_t control = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, kFilterControl, &control));
        EXPECT_EQ(0x200u, control & 0x300u);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
};

TEST_F(TeskReceiveFeaturesTest, TheNfsTestPassesOnJ23AndLeavesTheFilterControlProgrammed) { PassesOn(kBusTeskJ23); }

TEST_F(TeskReceiveFeaturesTest, TheNfsTestPassesOnJ46AndLeavesTheFilterControlProgrammed) { PassesOn(kBusTeskJ46); }

TEST_F(TeskReceiveFeaturesTest, WithoutTheNfsMarkTheNfsTestFailsValidation)
{
    Restart("j46.nfs_unmarked = yes\n");
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ46);
    ASSERT_NE(nullptr, node);
    DebugCapture capture(KEP_DEBUG_DIAG);
    EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED,
              BroxPerformDiagnosticTest(node, nullptr, 0, kNfsTest, nullptr, nullptr, nullptr));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("NFS packet did not set NFS packet type bit correctly.\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("NFS Bit was set correctly"));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
