// The 10-gigabit NFS packet identification test through the dispatcher:
// the emulator marks NFS frames in the advanced receive descriptor as the
// receive filter control programs it, so the test passes on every
// generation up to J46, and fails with "Packet failed validation" when
// the port marks none. The emulator's FCoE transmit CRC: the CRC the
// library's FCoE builder expects appended to an FCoE frame sent with the
// offload's context, the CRC itself checked against its published value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxpacket.h"
#include "broxpacket_types.h"
#include "devicegen_i.h"
#include "kepadapter.h"
#include "keptxrx.h"
#include "tesk_d.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepregister.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "sim_fw10_offload.h"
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

namespace {

// An FCoE frame the library's builder makes without its FC CRC and
// trailer, sent in MAC loopback with an advanced data descriptor that uses
// the queue's context: it comes back with the builder's CRC, most
// significant byte first, and the four trailer bytes; under fcoe_crc_off
// as it was sent.
TEST_F(TeskReceiveFeaturesTest, TheEmulatorAppendsTheFcCrcTheBuilderExpectsToAnFcoeFrame)
{
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "fcoe_crc_off" : "healthy");
        Restart(off ? "j46.fcoe_crc_off = yes\n" : "");
        BROX_ADAPTER_NODE *node = Open(kBusTeskJ46);
        ASSERT_NE(nullptr, node);
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        BROX_TXRX_PARAMETERS parameters = {};
        parameters.PacketSize = 1008;
        KEP_LINK_SETTINGS settings = {};
        ASSERT_EQ(KEP_SUCCESS, _BroxTeskGetDefaultLinkSettings(node, &settings));
        settings.LoopbackMode = KEP_LOOPBACK_MAC;
        (void)_BroxStartAdapterForTest(node, &parameters, &settings, true);
        ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, 1));
        ASSERT_EQ(KEP_SUCCESS, KepSetRxDescriptorType(handle, 1));
        ASSERT_EQ(KEP_SUCCESS, BroxClearPacketHeaders(node));
        BROX_PACKET_HEADER *header = BroxAddPacketHeader(node, BROX_PACKET_FCOE_64);
        ASSERT_NE(nullptr, header);
        BroxFeatures<BROX_FCOE_FEATURES>(header)->AppendFcCrc = 0;
        BroxFeatures<BROX_FCOE_FEATURES>(header)->AppendCrc = 0;
        std::vector<uint8_t> frame(16384);
        uint32_t expected = 0;
        const uint32_t built = _BroxBuildFcoeFrame(node, &parameters, &expected, frame.data());
        ASSERT_GT(built, 8u);
        const uint32_t length = built - 8;
        uint32_t descriptor[4] = {0, 0, 0x2B300000u | length, 0x80u};
        ASSERT_EQ(KEP_SUCCESS, KepTransmitDataAndDescriptorOnQueue(handle, 0, frame.data(), length, descriptor, nullptr));
        ASSERT_EQ(1u, _BroxPollForReceivedPackets(node, 0, 200));
        std::vector<uint8_t> received(16384);
        uint32_t got = static_cast<uint32_t>(received.size());
        ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle, 0, received.data(), &got, 0));
        EXPECT_EQ(0, std::memcmp(frame.data(), received.data(), length));
        if (off) {
            EXPECT_EQ(length, got);
        } else {
            ASSERT_EQ(length + 8, got);
            const uint8_t crc[] = {static_cast<uint8_t>(expected >> 24), static_cast<uint8_t>(expected >> 16),
                                   static_cast<uint8_t>(expected >> 8), static_cast<uint8_t>(expected)};
            EXPECT_EQ(0, std::memcmp(crc, received.data() + length, 4));
            const uint8_t trailer[4] = {};
            EXPECT_EQ(0, std::memcmp(trailer, received.data() + length + 4, 4));
        }
        (void)KepStopAdapter(handle);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST(TeskFcCrc, TheEmulatorsFibreChannelCrcGivesThePublishedCheckValue)
{
    const char check[] = "123456789";
    EXPECT_EQ(0xCBF43926u, SimFw10FcCrc(reinterpret_cast<const uint8_t *>(check), 9));
}

}  // namespace
