// Enabling and disabling the LAN queues of a simulated 40-gigabit adapter
// on the virtual clock (the pre-disable register of a transmit queue, the
// request bit, the status polls and their time-outs), the store-bad-packets
// switch and the queue counts and indexes.
#include <gtest/gtest.h>

#include <string>

#include "dorv_module_fixture.h"
#include "dorv_queue_state.h"
#include "kepfunctiontable.h"
#include "kepprivatetable.h"

namespace {
constexpr uint32_t kFirmwareFlags = 0x78001020u;

class DorvQueueStateTest : public DorvModuleTest {
protected:
    std::string Faults() const override { return m_faults; }
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kFirmwareFlags));
        Hw()->pf_base_queue = 130;
    }
    void Restart(const std::string &Faults)
    {
        m_faults = Faults;
        TearDown();
        ASSERT_NO_FATAL_FAILURE(StartHost(0x1572, Faults));
        ASSERT_EQ(0u, Open(kFirmwareFlags));
        Hw()->pf_base_queue = 130;
    }
    std::string m_faults;
};

TEST_F(DorvQueueStateTest, QueuesEnabledAndDisabledWithTheirWaits)
{
    const struct {
        const char *name;
        uint32_t transmit;
        uint32_t enable;
        uint64_t disableMs; // at least: the pre-disable wait, one poll, the settling
    } rows[] = {
        {"transmit queue", 1, DORV_QTX_ENA(2), 20 + 5 + 50},
        {"receive queue", 0, DORV_QRX_ENA(2), 5 + 50},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t preDisable = DORV_QTX_PRE_DISABLE(132);
        // Bits 11-29 set: kept; the request bits and the group's index are the module's.
        SetRegister(preDisable, 0x3FFFF8FFu);
        ASSERT_FALSE(KepIsQueueEnabled(Handle(), 2, row.transmit != 0));
        uint64_t start = NowMs();
        ASSERT_EQ(0u, KepEnableQueue(Handle(), 2, row.transmit));
        EXPECT_GE(NowMs() - start, 5u);
        EXPECT_LT(NowMs() - start, 20u);
        EXPECT_TRUE(KepIsQueueEnabled(Handle(), 2, row.transmit != 0));
        EXPECT_EQ(DORV_QUEUE_ENABLE_REQUEST, Register(row.enable) & DORV_QUEUE_ENABLE_REQUEST);
        // Global queue 132 is bit 4 of its pre-disable register's group;
        // bits above 10 are kept.
        EXPECT_EQ(row.transmit != 0 ? 0x3FFFF800u | 4u | DORV_PRE_DISABLE_CLEAR : 0x3FFFF8FFu, Register(preDisable));
        // Enabled already: nothing to wait for.
        start = NowMs();
        ASSERT_EQ(0u, KepEnableQueue(Handle(), 2, row.transmit));
        EXPECT_EQ(0u, NowMs() - start);
        // The slow platform asks again.
        Hw()->fpga_platform = true;
        ASSERT_EQ(0u, KepEnableQueue(Handle(), 2, row.transmit));
        EXPECT_GE(NowMs() - start, 5u);
        Hw()->fpga_platform = false;

        SetRegister(preDisable, 0x3FFFF8FFu);
        start = NowMs();
        ASSERT_EQ(0u, KepDisableQueue(Handle(), 2, row.transmit));
        EXPECT_GE(NowMs() - start, row.disableMs);
        EXPECT_LT(NowMs() - start, row.disableMs + 10);
        EXPECT_FALSE(KepIsQueueEnabled(Handle(), 2, row.transmit != 0));
        EXPECT_EQ(0u, Register(row.enable) & DORV_QUEUE_ENABLE_REQUEST);
        if (row.transmit != 0) {
            EXPECT_EQ(0x3FFFF800u | 4u | DORV_PRE_DISABLE_SET, Register(preDisable));
        }
        // Disabled already.
        start = NowMs();
        ASSERT_EQ(0u, KepDisableQueue(Handle(), 2, row.transmit));
        EXPECT_EQ(0u, NowMs() - start);
    }
}

TEST_F(DorvQueueStateTest, AQueueThatNeverFollowsTimesOut)
{
    ASSERT_NO_FATAL_FAILURE(Restart("port0.queue_stuck = yes\n"));
    for (uint32_t transmit : {1u, 0u}) {
        SCOPED_TRACE(transmit);
        const uint64_t start = NowMs();
        EXPECT_EQ(KEP_STATUS_QUEUE_ENABLE_FAILED, KepEnableQueue(Handle(), 0, transmit));
        // One poll after 5 ms, then 20 more 5 ms apart.
        EXPECT_EQ(105u, NowMs() - start);
        EXPECT_FALSE(KepIsQueueEnabled(Handle(), 0, transmit != 0));
    }
}

TEST_F(DorvQueueStateTest, StoreBadPacketsAndQueueBookkeeping)
{
    SetRegister(DORV_STORE_BAD_PACKETS, 0x000011FFu);
    ASSERT_EQ(0u, KepSetStoreBadPackets(Handle(), true));
    EXPECT_EQ(0x80001000u, Register(DORV_STORE_BAD_PACKETS));
    ASSERT_EQ(0u, KepSetStoreBadPackets(Handle(), false));
    EXPECT_EQ(0x00001000u, Register(DORV_STORE_BAD_PACKETS));

    Hw()->tx_queue_count = 5;
    Hw()->rx_queue_count = 3;
    Hw()->current_tx_queue = 4;
    Hw()->current_rx_queue = 2;
    EXPECT_EQ(5u, KepGetTxQueueCount(Handle()));
    EXPECT_EQ(3u, KepGetRxQueueCount(Handle()));
    EXPECT_EQ(4u, KepGetCurrentTxQueue(Handle()));
    EXPECT_EQ(2u, KepGetCurrentRxQueue(Handle()));
    EXPECT_EQ(0u, Record()->FunctionTable.SetTransmitUnit(Handle(), true));
    EXPECT_EQ(0u, Record()->FunctionTable.SetReceiveUnit(Handle(), false));
}
} // namespace
