// The generic MAC bring-up routines against a simulated J23: the receive
// packet-buffer split, per-pool transmit-queue cycling, receive enable and
// disable around the switch's loopback bit, stopping the adapter, the
// permanent address, initialization after a reset without a module, and
// the decoding of the bus facts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepregister.h"
#include "tesk_api.h"
#include "tesk_init_test_host.h"
#include "tesk_mac_generic.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                         "[adapter j23]\nfamily = 10g\nlocation = 0000:31:00.0\ndevice = 0x10FB\ndriver = teskn\n";
constexpr uint8_t kBus = 0x31;

class TeskMacGenericSim : public TeskOnSimHost {
protected:
    TeskMacGenericSim() : TeskOnSimHost(kHost) {}
    void SetUp() override
    {
        TeskOnSimHost::SetUp();
        adapter_ = std::make_unique<TeskOpenedAdapter>(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter_->Status);
        hw_ = adapter_->Hw();
    }
    void TearDown() override
    {
        adapter_.reset();
        TeskOnSimHost::TearDown();
    }
    uint32_t Reg(uint32_t Offset) const { return tesk_read_reg(hw_, Offset); }
    void Set(uint32_t Offset, uint32_t Value) const { tesk_write_reg(hw_, Offset, Value); }
    std::unique_ptr<TeskOpenedAdapter> adapter_;
    tesk_hw *hw_ = nullptr;
};

TEST_F(TeskMacGenericSim, ReceivePacketBuffersAreSplitByStrategy)
{
    const struct {
        const char *What;
        uint32_t Buffers;
        uint32_t Headroom;
        int32_t Strategy;
        uint32_t RxKb[8];
        uint32_t TxBytes;
        uint32_t Threshold;
    } cases[] = {
        {"weighted", 4, 32, TESK_PBA_STRATEGY_WEIGHTED, {150, 150, 90, 90, 0, 0, 0, 0}, 0xA000, 30},
        {"equal", 2, 0, TESK_PBA_STRATEGY_EQUAL, {256, 256, 0, 0, 0, 0, 0, 0}, 0x14000, 70},
        {"none counts as one", 0, 12, TESK_PBA_STRATEGY_EQUAL, {500, 0, 0, 0, 0, 0, 0, 0}, 0x28000, 150},
    };
    hw_->mac.rx_pb_size = 512; // KB
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        for (uint32_t i = 0; i < 8; i++) {
            Set(TESK_RXPBSIZE(i), 0xDEAD0000u);
            Set(TESK_TXPBSIZE(i), 0xDEAD0000u);
        }
        tesk_setup_rx_packet_buffers_generic(hw_, c.Buffers, c.Headroom, c.Strategy);
        const uint32_t used = c.Buffers == 0 ? 1 : c.Buffers;
        for (uint32_t i = 0; i < 8; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.RxKb[i] << 10, Reg(TESK_RXPBSIZE(i)));
            EXPECT_EQ(i < used ? c.TxBytes : 0u, Reg(TESK_TXPBSIZE(i)));
            EXPECT_EQ(i < used ? c.Threshold : 0u, Reg(TESK_TXPBTHRESH(i)));
        }
    }
}

TEST_F(TeskMacGenericSim, PoolTransmitQueuesAreCycledOnlyWithVirtualization)
{
    for (uint32_t q = 0; q < 16; q++) {
        Set(TESK_TXDCTL(q), 0x100u);
    }
    Set(TESK_GCR_EXT, 0);
    EXPECT_EQ(TESK_ERR_CONFIG, tesk_cycle_pool_tx_queues_generic(hw_, 1));
    EXPECT_EQ(TESK_ERR_PARAM, tesk_cycle_pool_tx_queues_generic(hw_, 64));
    // 32 pools of 4 queues: pool 3 is queues 12-15; their enable bit is
    // pulsed and ends clear, the other bits kept.
    Set(TESK_GCR_EXT, TESK_GCR_EXT_VT_MODE_32);
    Set(TESK_TXDCTL(12), 0x100u | TESK_XDCTL_ENABLE);
    EXPECT_EQ(TESK_SUCCESS, tesk_cycle_pool_tx_queues_generic(hw_, 3));
    for (uint32_t q = 0; q < 16; q++) {
        SCOPED_TRACE(q);
        EXPECT_EQ(0x100u, Reg(TESK_TXDCTL(q)));
    }
}

TEST_F(TeskMacGenericSim, ReceiveDisableRemembersTheSwitchLoopback)
{
    Set(TESK_RXCTRL, TESK_RXCTRL_RXEN);
    Set(TESK_PFDTXGSWC, TESK_PFDTXGSWC_VT_LBEN);
    EXPECT_EQ(TESK_SUCCESS, tesk_enable_rx_dma_generic(hw_, 0));
    EXPECT_EQ(0u, Reg(TESK_RXCTRL) & TESK_RXCTRL_RXEN);
    EXPECT_EQ(0u, Reg(TESK_PFDTXGSWC));
    EXPECT_EQ(TESK_SUCCESS, tesk_enable_rx_dma_generic(hw_, TESK_RXCTRL_RXEN));
    EXPECT_EQ(TESK_RXCTRL_RXEN, Reg(TESK_RXCTRL) & TESK_RXCTRL_RXEN);
    EXPECT_EQ(TESK_PFDTXGSWC_VT_LBEN, Reg(TESK_PFDTXGSWC));
    // Once restored it is forgotten: a plain enable leaves the bit alone.
    Set(TESK_PFDTXGSWC, 0);
    tesk_enable_rx_generic(hw_);
    EXPECT_EQ(0u, Reg(TESK_PFDTXGSWC));
}

TEST_F(TeskMacGenericSim, StopQuiescesQueuesAndThePciePrimary)
{
    hw_->mac.max_tx_queues = 4;
    hw_->mac.max_rx_queues = 4;
    Set(TESK_RXDCTL(2), TESK_XDCTL_ENABLE | 0x10u);
    EXPECT_EQ(TESK_SUCCESS, tesk_stop_adapter(hw_));
    EXPECT_TRUE(hw_->adapter_stopped);
    EXPECT_EQ(TESK_XDCTL_SWFLSH, Reg(TESK_TXDCTL(3)));
    EXPECT_EQ(TESK_XDCTL_SWFLSH | 0x10u, Reg(TESK_RXDCTL(2)));
    EXPECT_EQ(0u, Reg(TESK_STATUS) & TESK_STATUS_GIO);
    EXPECT_EQ(0u, hw_->mac.flags & TESK_FLAGS_DOUBLE_RESET_REQUIRED);
}

TEST_F(TeskMacGenericSim, PermanentAddressFromReceiveAddressZero)
{
    Set(TESK_RAL0, 0x44332211u);
    Set(TESK_RAH0, 0x80006655u);
    uint8_t mac[6] = {};
    EXPECT_EQ(TESK_SUCCESS, tesk_get_mac_addr(hw_, mac));
    const uint8_t expected[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    EXPECT_EQ(0, std::memcmp(expected, mac, sizeof(mac)));
}

int32_t g_starts = 0;
int32_t g_resetAnswer = 0;
int32_t CountedReset(tesk_hw *) { return g_resetAnswer; }
int32_t CountedStart(tesk_hw *)
{
    g_starts++;
    return TESK_SUCCESS;
}

TEST_F(TeskMacGenericSim, InitializationStartsAfterAResetWithoutAModule)
{
    hw_->mac.ops.reset_hw = CountedReset;
    hw_->mac.ops.start_hw = CountedStart;
    const struct {
        int32_t Reset;
        int32_t Status;
        int32_t Starts;
    } cases[] = {{TESK_SUCCESS, TESK_SUCCESS, 1},
                 {TESK_ERR_SFP_NOT_PRESENT, TESK_SUCCESS, 1},
                 {TESK_ERR_RESET_FAILED, TESK_ERR_RESET_FAILED, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Reset);
        g_starts = 0;
        g_resetAnswer = c.Reset;
        EXPECT_EQ(c.Status, tesk_init_hw(hw_));
        EXPECT_EQ(c.Starts, g_starts);
    }
}

TEST_F(TeskMacGenericSim, StartClearsTheStoppedFlagAndSetsNoSnoopDisable)
{
    hw_->adapter_stopped = true;
    EXPECT_EQ(TESK_SUCCESS, tesk_start_hw_generic(hw_));
    EXPECT_FALSE(hw_->adapter_stopped);
    EXPECT_EQ(TESK_CTRL_EXT_NS_DIS, Reg(TESK_CTRL_EXT) & TESK_CTRL_EXT_NS_DIS);
}

TEST(TeskMacBusFacts, LinkStatusWordDecoding)
{
    const struct {
        uint16_t Word;
        uint32_t Width;
        uint32_t Speed;
    } cases[] = {{0x1082, 8, 5000}, {0x0011, 1, 2500}, {0x0043, 4, 8000}, {0x0024, 2, 16000},
                 {0x0035, 0, 0},    {0x0000, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Word);
        tesk_hw hw = {};
        tesk_set_pci_link_info(&hw, c.Word);
        EXPECT_EQ(TESK_BUS_TYPE_PCI_EXPRESS, hw.bus.type);
        EXPECT_EQ(c.Width, hw.bus.width);
        EXPECT_EQ(c.Speed, hw.bus.speed);
    }
}

} // namespace
