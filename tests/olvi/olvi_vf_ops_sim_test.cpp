// The operations of a 1-gigabit virtual-function adapter against the
// simulated VF: mailbox messages to the PF's driver and its replies, the
// VF's counters extended past their 32-bit wrap, and the link-change check.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "fumo_mbx_regs.h"
#include "fumo_sim_record_fixture.h"
#include "olvi_fw.h"
#include "olvi_i.h"
#include "olvi_led_stats.h"
#include "olvi_register_model.h"
#include "olvi_vf_ops.h"
#include "sim_fw1_vf.h"

namespace {

class OlviVfOpsSim : public FumoSimRecordTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartHost(AdapterSection(OlviDeviceIdOfMacType(fumo_Q61_vf))));
        m_interface = std::make_unique<KEP_OLVI_ADAPTER_INTERFACE>();
        m_interface->Hw = m_hw;
        m_interface->Hw.device_id = OlviDeviceIdOfMacType(fumo_Q61_vf);
        m_adapter.Record()->AdapterInterface = m_interface.get();
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_interface->Hw, true));
        _KepOlviVirtResetLinkMemory();
    }
    void TearDown() override
    {
        m_adapter.Record()->AdapterInterface = nullptr;
        FumoSimRecordTest::TearDown();
    }
    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    std::unique_ptr<KEP_OLVI_ADAPTER_INTERFACE> m_interface;
};

TEST_F(OlviVfOpsSim, MessagesGoToThePfAndItsRepliesComeBack)
{
    KEP_OLVI_MAILBOX_MESSAGE message = {};
    message.Length = 1;
    message.Message[0] = FUMO_VF_RESET;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviVirtSendMailboxMessage(Handle(), &message));
    KEP_OLVI_MAILBOX_MESSAGE reply = {};
    reply.Length = 3;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviVirtReceiveMailboxMessage(Handle(), &reply));
    EXPECT_EQ(FUMO_VF_RESET | FUMO_VT_MSGTYPE_ACK, reply.Message[0]);

    message.Length = 2;
    message.Message[0] = FUMO_VF_SET_LPE;
    message.Message[1] = 1522;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviVirtSendMailboxMessage(Handle(), &message));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviVirtReceiveMailboxMessage(Handle(), &reply));
    EXPECT_EQ(FUMO_VF_SET_LPE | FUMO_VT_MSGTYPE_ACK | FUMO_VT_MSGTYPE_CTS, reply.Message[0]);
    SimFw1VfState state = {};
    ASSERT_TRUE(SimFw1VfStateOf(Device(), &state));
    EXPECT_EQ(1522u, state.maxFrameLength);

    // Nothing more from the PF: the receive gives up after its polls.
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepOlviVirtReceiveMailboxMessage(Handle(), &reply));
    // A message longer than the mailbox is refused.
    message.Length = 17;
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepOlviVirtSendMailboxMessage(Handle(), &message));
}

TEST_F(OlviVfOpsSim, CountersAreExtendedPastTheirWrap)
{
    ASSERT_TRUE(SimDeviceStoreRegister(Device(), OLVI_VF_GPRC, 0xFFFFFFF0u));
    ASSERT_TRUE(SimDeviceStoreRegister(Device(), OLVI_VF_GPTC, 7));
    ASSERT_TRUE(SimDeviceStoreRegister(Device(), OLVI_VF_MPRC, 3));
    std::vector<uint64_t> totals(OLVI_STATISTICS_COUNTERS);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviVirtGetAdapterStatistics(Handle(), totals.data(), OLVI_STATISTICS_BYTES));
    EXPECT_EQ(0xFFFFFFF0u, totals[26]);
    EXPECT_EQ(7u, totals[29]);
    EXPECT_EQ(3u, totals[28]);
    // The receive counter wrapped to 5.
    ASSERT_TRUE(SimDeviceStoreRegister(Device(), OLVI_VF_GPRC, 5));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviVirtUpdatePacketCounters(Handle(), false, true));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviVirtGetAdapterStatistics(Handle(), totals.data(), OLVI_STATISTICS_BYTES));
    EXPECT_EQ(0x100000005ull, totals[26]);
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepOlviVirtGetAdapterStatistics(Handle(), totals.data(), 687));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviVirtGetAdapterStatistics(Handle(), nullptr, OLVI_STATISTICS_BYTES));
}

TEST_F(OlviVfOpsSim, TheLinkChangeIsSeenOnce)
{
    uint32_t status = 0;
    ASSERT_TRUE(SimDeviceReadRegister(Device(), OLVI_VF_STATUS, &status));
    EXPECT_EQ((status & OLVI_VF_STATUS_LINK_UP) != 0, _KepOlviVirtHasLinkChanged(Handle()));
    EXPECT_FALSE(_KepOlviVirtHasLinkChanged(Handle()));
}

TEST(OlviVfOps, TheLegalRegistersOfAVirtualFunction)
{
    const struct {
        uint32_t Offset;
        bool Legal;
    } cases[] = {{0x0000, true}, {0x0010, false}, {0x0800, true}, {0x083C, true}, {0x0840, false},
                 {0x0C40, true}, {0x2818, true}, {0x281C, false}, {0x2828, true}, {0x393C, true},
                 {0x3940, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Offset);
        EXPECT_EQ(c.Legal, _KepOlviVirtIsLegalRegister(c.Offset));
    }
    // Beyond the 16 KB window the access is refused.
    OlviRegisterModel model;
    uint8_t window[OLVI_VF_REGISTER_WINDOW] = {};
    model.Adapter().Record()->MappedRegisterBase = window;
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_INVALID_MAC_REGISTER, _KepOlviVirtReadRegister32(model.Adapter().Handle(), 0x4000, &value));
    EXPECT_EQ(KEP_STATUS_INVALID_MAC_REGISTER, _KepOlviVirtWriteRegister32(model.Adapter().Handle(), 0x4000, 1));
    model.Adapter().Record()->MappedRegisterBase = nullptr;
}

} // namespace
