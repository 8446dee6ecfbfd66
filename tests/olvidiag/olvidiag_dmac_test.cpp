// The 1-gigabit DMA coalescing test through the library's dispatcher: it
// switches coalescing on and answers what the library's queue transmit
// test answers; only MAC ids 70 and 72 have it.
#include <gtest/gtest.h>

#include "broxeng_slots.h"
#include "broxtestids.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

TEST_F(OlviDiagTest, TheDmaCoalescingTestSwitchesCoalescingOnAndAnswersTheTransmitTest)
{
    const struct {
        uint16_t DeviceId;
        bool Has;
    } rows[] = {{0x1F30, true}, {0x1F50, true}, {0x1F10, false}, {0x1EF0, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.DeviceId);
        TearDown();
        ASSERT_NE(nullptr, Start(row.DeviceId));
        EXPECT_EQ(row.Has, node_->Functions.FuncTestDmac != nullptr);
        if (!row.Has) {
            continue;
        }
        // The library's queue transmit test sends the coalesced packets; its answer is the test's.
        ASSERT_EQ(_BroxGenericTestTransmitHook, node_->Functions.FuncTestTransmit);
        node_->Statistics = {};
        RunExpecting(BROX_TEST_DMAC, KEP_SUCCESS, nullptr);
        EXPECT_EQ(100u, node_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
        uint32_t coalescing = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node_->AdapterHandle, 0x2508, &coalescing));
        EXPECT_EQ(0x80000000u, coalescing & 0x80000000u);
    }
}

} // namespace
