// The 10-gigabit family's FCoE transmit CRC test in its hook slot: no test
// id of the dispatcher reaches it, so the cases call the slot the way the
// library's feature entries call theirs, with the FCoE CRC offload mode in
// the parameters. Each of its 2,000 FCoE frames leaves without its FC CRC
// and trailer; the emulator appends them and the test compares the CRC
// with the one the library's builder computed. A wrong CRC (fcoe_crc_bad)
// or none at all (fcoe_crc_off) fails the test with the validation status
// and the CRC bytes; the test leaves the offload mode off.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "tesk_d_offloads.h"

namespace {

constexpr uint32_t kFcoeCrcOffload = 0x800000u;
constexpr char kStartLine[] = "Testing FCOE TX CRC offload.\n";
constexpr char kLoopbackLine[] = "LoopBack Mode in fcoe test= ";
constexpr char kMismatchLine[] = "\nFcoe Crc does not match.\n";
constexpr char kReceivedLine[] = "Expected Crc = ";
constexpr char kMissLine[] = "\nNo packet received in FCoE Tx checksum offload test.\n";

// The parameters a feature entry hands its hook for the FCoE tests.
BROX_TXRX_PARAMETERS FcoeParameters()
{
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.ClearStatsCounts = 1;
    parameters.PacketSize = 1008;
    parameters.MinRandomPacketSize = 64;
    parameters.MaxRandomPacketSize = 1008;
    parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
    parameters.EnableOffloads = kFcoeCrcOffload;
    parameters.AcceptBroadcastPackets = 1;
    return parameters;
}

class TeskFcoeTxCrcTest : public DiagHooksFaultTest {
protected:
    // Runs the slot on the adapter of a bus: its status and the lines it printed.
    KEP_STATUS Run(uint8_t Bus, std::string *Text)
    {
        BROX_ADAPTER_NODE *node = Open(Bus);
        EXPECT_NE(nullptr, node);
        if (node == nullptr) {
            return KEP_INVALID_PARAMETER;
        }
        EXPECT_EQ(_BroxTeskTestFcoeTxCrc, node->Functions.FuncTestFcoeTxCrc);
        BROX_TXRX_PARAMETERS parameters = FcoeParameters();
        int32_t stop = 0;
        KEP_STATUS status = KEP_STATUS_NOT_IMPLEMENTED;
        {
            DebugCapture capture(KEP_DEBUG_DIAG);
            if (node->Functions.FuncTestFcoeTxCrc != nullptr) {
                status = node->Functions.FuncTestFcoeTxCrc(node, &parameters, nullptr, &stop);
            }
            *Text = capture.Text();
        }
        EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle)) << "the test leaves the offload mode off";
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        return status;
    }

    void PassesOn(uint8_t Bus)
    {
        std::string text;
        EXPECT_EQ(KEP_SUCCESS, Run(Bus, &text)) << text.substr(0, 4000);
        EXPECT_NE(std::string::npos, text.find(kLoopbackLine)) << text.substr(0, 4000);
        EXPECT_NE(std::string::npos, text.find(kStartLine)) << text.substr(0, 4000);
        // Both passes' 1,000 frames came back, each received once.
        size_t received = 0;
        for (size_t at = text.find(kReceivedLine); at != std::string::npos; at = text.find(kReceivedLine, at + 1)) {
            received++;
        }
        EXPECT_EQ(2000u, received) << text.substr(0, 4000);
        EXPECT_EQ(std::string::npos, text.find(kMismatchLine));
        EXPECT_EQ(std::string::npos, text.find(kMissLine));
    }
};

TEST_F(TeskFcoeTxCrcTest, EveryFrameComesBackWithTheBuildersFcCrcOnJ23) { PassesOn(kBusTeskJ23); }

TEST_F(TeskFcoeTxCrcTest, EveryFrameComesBackWithTheBuildersFcCrcOnJ46) { PassesOn(kBusTeskJ46); }

// A CRC the adapter inserts wrong, or none, fails at the first frame with
// the validation status and the expected and received CRC bytes.
TEST_F(TeskFcoeTxCrcTest, AWrongOrMissingFcCrcFailsValidation)
{
    const struct {
        uint8_t Bus;
        const char *Faults;
    } rows[] = {
        {kBusTeskJ46, "j46.fcoe_crc_bad = yes\n"},
        {kBusTeskJ46, "j46.fcoe_crc_off = yes\n"},
        {kBusTeskJ23, "j23.fcoe_crc_bad = yes\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Faults);
        Restart(row.Faults);
        std::string text;
        EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED, Run(row.Bus, &text));
        EXPECT_NE(std::string::npos, text.find(kMismatchLine)) << text.substr(0, 4000);
        EXPECT_NE(std::string::npos, text.find("FcCrcExpected[0]=")) << text.substr(0, 4000);
        EXPECT_NE(std::string::npos, text.find("FcCrcExpected[3]=")) << text.substr(0, 4000);
        // The first frame fails: one set of CRC lines.
        EXPECT_EQ(text.find(kMismatchLine), text.rfind(kMismatchLine));
    }
}

// The slot is the family's from J23 on; the J21 has no FCoE.
TEST_F(TeskFcoeTxCrcTest, TheSlotIsFilledFromJ23On)
{
    for (const uint8_t bus : {kBusTeskJ21, kBusTeskJ23, kBusTeskJ46, kBusTeskJ47, kBusTeskJ63}) {
        SCOPED_TRACE(bus);
        BROX_ADAPTER_NODE *node = Open(bus);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(bus == kBusTeskJ21 ? nullptr : _BroxTeskTestFcoeTxCrc, node->Functions.FuncTestFcoeTxCrc);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

}  // namespace
