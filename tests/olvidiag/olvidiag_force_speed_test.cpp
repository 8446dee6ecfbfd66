// Forcing a 1-gigabit port's speed through the library's slot call: 10 and
// 100 Mb/s land in the PHY's control register and the MAC's CTRL, 1000
// Mb/s puts the PHY in loopback; the node's counters are cleared and other
// speeds are not implemented.
#include <gtest/gtest.h>

#include "broxapi.h"
#include "broxeng_txrx.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

constexpr uint16_t kQ61 = 0x1EF0;
constexpr uint32_t kCtrlSpeedMask = 0x1B41;
constexpr uint16_t kPhyLoopback = 0x4000;

TEST_F(OlviDiagTest, ForcingTheSpeedSetsThePhyAndCtrlOrThePhyLoopback)
{
    const struct {
        uint32_t Speed;
        KEP_STATUS Expected;
        uint16_t PhyControl;  // 0: not compared
        uint32_t Ctrl;        // CTRL & kCtrlSpeedMask, 0: not compared
        bool PhyLoopback;
    } rows[] = {
        {100, KEP_SUCCESS, 0x2100, 0x1941, false},
        {10, KEP_SUCCESS, 0x0100, 0x1841, false},
        {1000, KEP_SUCCESS, 0, 0, true},
        {2500, KEP_STATUS_NOT_IMPLEMENTED, 0, 0, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Speed);
        TearDown();
        ASSERT_NE(nullptr, Start(kQ61));
        ASSERT_NE(nullptr, node_->Functions.FuncSetupExternalLoopback);
        node_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = 5;
        EXPECT_EQ(row.Expected, BroxCallExternalLoopbackSetup(node_, row.Speed, nullptr));
        uint16_t control = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(node_->AdapterHandle, 0, &control));
        uint32_t ctrl = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node_->AdapterHandle, 0, &ctrl));
        if (row.PhyControl != 0) {
            EXPECT_EQ(row.PhyControl, control);
        }
        if (row.Ctrl != 0) {
            EXPECT_EQ(row.Ctrl, ctrl & kCtrlSpeedMask);
        }
        EXPECT_EQ(row.PhyLoopback, (control & kPhyLoopback) != 0);
        EXPECT_EQ(row.Expected == KEP_SUCCESS ? 0u : 5u, node_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    }
}

} // namespace
