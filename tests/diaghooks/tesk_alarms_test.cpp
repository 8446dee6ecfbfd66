// The 10-gigabit fan and over-temperature alarms and the DMA coalescing
// test on simulated adapters: the fan test reads the fan only on the board
// that has one (every other device answers "not implemented"), the
// over-temperature check asks the alarm of the board's PHY type, and each
// alarm is reported under the fault switch that raises it.
#include <gtest/gtest.h>

#include <string>

#include "broxeng_slots.h"
#include "broxsupport.h"
#include "broxtests.h"
#include "broxtestids.h"
#include "diaghooks_fixture.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "tesk_d_alarms.h"

namespace {

// The J21 copper board with the onboard fan, the J23 10GBASE-T board whose
// PHY has an over-temperature alarm (both with the J21's copper PHY), and a
// J47 with a later copper PHY; each also with its alarm raised.
constexpr uint8_t kBusFan = 0x78;
constexpr uint8_t kBusFanFailed = 0x79;
constexpr uint8_t kBusPhyAlarm = 0x7A;
constexpr uint8_t kBusPhyHot = 0x7B;
constexpr uint8_t kBusJ47Copper = 0x7C;
constexpr uint8_t kBusJ47Hot = 0x7D;
constexpr char kCopperPhy[] = "external_phy = mdio\nphy_address = 0\nphy_id = 0x00A19410\nphy_registers = 4.0=0x0001\n";
constexpr char kLaterCopperPhy[] = "external_phy = mdio\nphy_address = 1\nphy_id = 0x03A1B420\n"
                                   "phy_registers = 1.4=0x0031, 7.0x10=0x0180, 7.0xC400=0x0000, 4.0=0x0001\n";

class TeskAlarmsTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("fan", "10g", kBusFan, "0x10C8", "teskn") + kCopperPhy +
               DiagAdapterSection("fanbad", "10g", kBusFanFailed, "0x10C8", "teskn") + kCopperPhy +
               DiagAdapterSection("phyalarm", "10g", kBusPhyAlarm, "0x151C", "teskn") + kCopperPhy +
               DiagAdapterSection("phyhot", "10g", kBusPhyHot, "0x151C", "teskn") + kCopperPhy +
               DiagAdapterSection("j47copper", "10g", kBusJ47Copper, "0x1563", "teskn") + kLaterCopperPhy +
               DiagAdapterSection("j47hot", "10g", kBusJ47Hot, "0x1563", "teskn") + kLaterCopperPhy +
               "\n[faults]\nfanbad.fan_failed = yes\nphyhot.phy_overtemp = yes\nj47hot.overheated = yes\n"
               // The other alarms raised where no check reads them.
               "j21.fan_failed = yes\nj46.phy_overtemp = yes\nphyalarm.fan_failed = yes\nfan.overheated = yes\n";
    }
    KEP_STATUS Run(BROX_ADAPTER_NODE *Node, uint64_t Id)
    {
        int32_t stop = 0;
        return BroxPerformDiagnosticTest(Node, nullptr, 0, Id, &stop, nullptr, nullptr);
    }
};

struct Board {
    const char *Name;
    uint8_t Bus;
    KEP_STATUS Fan;          // the fan test's answer (slot 84)
    bool ChecksTemperature;  // has the over-temperature check (slot 96)
    KEP_STATUS Temperature;  // its answer
    bool Coalescing;         // has the DMA coalescing test
};
constexpr KEP_STATUS kNone = KEP_STATUS_NOT_IMPLEMENTED;
constexpr Board kBoards[] = {
    // The fan board's over-temperature check is its fan test.
    {"fan board", kBusFan, KEP_SUCCESS, true, KEP_SUCCESS, false},
    {"fan board, fan failed", kBusFanFailed, BROX_STATUS_FAN_FAILED, true, BROX_STATUS_FAN_FAILED, false},
    {"PHY alarm board", kBusPhyAlarm, kNone, true, KEP_SUCCESS, false},
    {"PHY alarm board, PHY hot", kBusPhyHot, kNone, true, BROX_STATUS_OVERHEATED, false},
    {"J47 copper", kBusJ47Copper, kNone, true, KEP_SUCCESS, true},
    {"J47 copper, MAC hot", kBusJ47Hot, kNone, true, BROX_STATUS_OVERHEATED, true},
    {"J21 without a known PHY, fan alarm raised", kBusTeskJ21, kNone, false, kNone, false},
    {"J23 fibre", kBusTeskJ23, kNone, false, kNone, false},
    // An external 10GBASE-T PHY, whose type has no alarm to ask.
    {"J46, PHY alarm raised", kBusTeskJ46, kNone, true, kNone, false},
    {"J47 fibre", kBusTeskJ47, kNone, false, kNone, true},
    // The J63's firmware reports no thermal sensor: it cannot tell.
    {"J63", kBusTeskJ63, kNone, true, kNone, true},
};

// Every board: the fan test (directly and in the library's alarm test,
// which passes where no fan is read), the over-temperature check through
// the library's dispatcher, and the DMA coalescing test from J47 on, which
// leaves coalescing on and answers what the library's queue transmit test
// answers (the family leaves that slot to the library: "not implemented").
TEST_F(TeskAlarmsTest, EachBoardReportsTheAlarmsItHasUnderTheirFaults)
{
    for (const Board &board : kBoards) {
        SCOPED_TRACE(board.Name);
        BROX_ADAPTER_NODE *node = Open(board.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxTeskTestFanFailure, node->Functions.FuncTestHwAlarm);
        EXPECT_EQ(board.Fan, node->Functions.FuncTestHwAlarm(node));
        EXPECT_EQ(board.Fan == kNone ? KEP_SUCCESS : board.Fan, Run(node, BROX_TEST_HW_ALARMS));
        EXPECT_EQ(board.ChecksTemperature ? _BroxTeskCheckOverheating : nullptr,
                  node->Functions.FuncHardwareAlarmHook);
        EXPECT_EQ(board.Temperature, BroxCallHardwareAlarmHook(node, 0, 0, 0, 0, 0));
        EXPECT_EQ(board.Coalescing ? _BroxTeskTestDmac : nullptr, node->Functions.FuncTestDmac);
        if (board.Coalescing) {
            constexpr uint32_t kWatchdog = 0x0123;
            ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, 0x2400, kWatchdog));
            // The library's queue transmit test sends the coalesced packets.
            ASSERT_EQ(_BroxGenericTestTransmitHook, node->Functions.FuncTestTransmit);
            node->Statistics = {};
            EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_DMAC));
            EXPECT_EQ(100u, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
            uint32_t coalescing = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, 0x2400, &coalescing));
            EXPECT_EQ(0x80000000u | kWatchdog, coalescing);
        }
        (void)BroxReleaseAdapter(node);
    }
}

// The fan test lets the sense pin go input before it reads it: a pin the
// MAC drove low reads the fan.
TEST_F(TeskAlarmsTest, TheFanTestTurnsADrivenSensePinIntoAnInput)
{
    BROX_ADAPTER_NODE *node = Open(kBusFanFailed);
    ASSERT_NE(nullptr, node);
    constexpr uint32_t kEsdp = 0x20;
    constexpr uint32_t kDrivenLow = 0x200;
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kEsdp, kDrivenLow));
    uint32_t pins = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, kEsdp, &pins));
    ASSERT_EQ(kDrivenLow, pins);
    EXPECT_EQ(BROX_STATUS_FAN_FAILED, node->Functions.FuncTestHwAlarm(node));
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, kEsdp, &pins));
    EXPECT_EQ(0u, pins & kDrivenLow);
    (void)BroxReleaseAdapter(node);
}

} // namespace
