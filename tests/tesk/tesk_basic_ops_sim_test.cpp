// The small operations of simulated 10-gigabit adapters through the access
// layer: the family's fixed and stored answers, the packet-buffer windows
// with the registers each access writes, the paged analog access's page
// check, and the interrupt register sequences.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "kepfunctiontable.h"
#include "kepregister.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "tesk_i.h"
#include "tesk_i_basic.h"
#include "tesk_i_loopback.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"
#include "tesk_sim_writes.h"

namespace {

constexpr uint8_t kJ46Bus = 0x41;
constexpr uint8_t kJ23Bus = 0x43;
constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                         "\n[adapter j46]\nfamily = 10g\nlocation = 0000:41:00.0\ndevice = 0x1528\ndriver = teskn\n"
                         "register_write_log = yes\n"
                         "\n[adapter j23]\nfamily = 10g\nlocation = 0000:43:00.0\ndevice = 0x10FB\ndriver = teskn\n"
                         "register_write_log = yes\n";

using Write = SimFw10RegisterWrite;

class TeskBasicOpsTest : public TeskOnSimHost {
protected:
    TeskBasicOpsTest() : TeskOnSimHost(kHost) {}
};

TEST_F(TeskBasicOpsTest, FixedAndStoredAnswers)
{
    TeskOpenedAdapter adapter(kJ46Bus, 0);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetPhyAddress(handle, 32));
    EXPECT_EQ(KEP_SUCCESS, KepSetPhyAddress(handle, 31));
    EXPECT_EQ(31u, KepGetPhyAddress(handle));
    struct Filter {
        uint32_t Kind;
        uint32_t Count;
    };
    for (const Filter &f : {Filter{0, 8}, Filter{1, 128}, Filter{2, 8191}, Filter{3, 0}}) {
        SCOPED_TRACE(f.Kind);
        EXPECT_EQ(f.Count, KepGetFilterCount(handle, f.Kind));
    }
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(handle);
    EXPECT_EQ(interface->TxPacketBufferSize + interface->RxPacketBufferSize, KepGetFifoSize(handle));
    EXPECT_EQ(1024u, KepGetMaxIpsecSaCount(handle));
    uint32_t index = 0;
    EXPECT_EQ(KEP_SUCCESS, KepGetPortIndex(handle, 1, &index));
    EXPECT_EQ(1u, index);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetPortIndex(handle, 1, nullptr));
    struct Sfp {
        uint32_t Type;
        uint32_t Answer;
    };
    for (const Sfp &s : {Sfp{0, 0}, Sfp{10, 0}, Sfp{5, 1}, Sfp{16, 1}, Sfp{0xFFFE, 2}, Sfp{17, 3}}) {
        SCOPED_TRACE(s.Type);
        adapter.Hw()->phy.sfp_type = s.Type;
        EXPECT_EQ(s.Answer, KepGetSfpType(handle));
    }
}

TEST_F(TeskBasicOpsTest, PacketBufferWindowsWriteTheirRegisters)
{
    TeskOpenedAdapter adapter(kJ46Bus, 0);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(handle);
    interface->RxPacketBufferSize = 0x60000;
    interface->TxPacketBufferSize = 0x28000;
    uint32_t value = 0;
    // Byte 0x60004: the transmit window at its start, data register 0xC614.
    EXPECT_EQ((std::vector<Write>{{0xC600, 0x40000000}}), TeskWritesOf(kJ46Bus, [&] {
                  EXPECT_EQ(KEP_SUCCESS, KepReadFifo32(handle, 0x60004 / 4, &value));
              }));
    EXPECT_EQ((std::vector<Write>{{0xC600, 0x0}, {0xC614, 0x1234}, {0xC600, 0x80000000}}), TeskWritesOf(kJ46Bus, [&] {
                  EXPECT_EQ(KEP_SUCCESS, KepWriteFifo32(handle, 0x60004 / 4, 0x1234));
              }));
    // Byte 0x1234 of the receive window: line 0x1230, data register 0x3610 + 0x14.
    EXPECT_EQ((std::vector<Write>{{0x3600, 0x1230}, {0x3624, 0x55}, {0x3600, 0x80001230}}), TeskWritesOf(kJ46Bus, [&] {
                  EXPECT_EQ(KEP_SUCCESS, KepWriteFifo32(handle, 0x1234 / 4, 0x55));
              }));
    const uint32_t end = (interface->RxPacketBufferSize + interface->TxPacketBufferSize) / 4;
    EXPECT_TRUE(TeskWritesOf(kJ46Bus, [&] {
                    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFifo32(handle, end, &value));
                    EXPECT_EQ(KEP_INVALID_PARAMETER, KepWriteFifo32(handle, end, 0));
                }).empty());
}

TEST_F(TeskBasicOpsTest, AnalogPageBeyondFourteenTouchesNothing)
{
    TeskOpenedAdapter adapter(kJ23Bus, 0);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    uint8_t value = 0;
    EXPECT_TRUE(TeskWritesOf(kJ23Bus, [&] {
                    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskReadAnalogRegister8(adapter.Handle, 15, 3, &value));
                    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskWriteAnalogRegister8(adapter.Handle, 15, 3, 1));
                }).empty());
}

TEST_F(TeskBasicOpsTest, InterruptSequences)
{
    TeskOpenedAdapter adapter(kJ46Bus, 0);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    EXPECT_EQ((std::vector<Write>{{0x880, 0xFFFFFFFF}}),
              TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepEnableInterrupts(handle, true)); }));
    EXPECT_EQ((std::vector<Write>{{0x810, 0}, {0x888, 0xFFFFFFFF}, {0x11068, 0xFFFFF}}),
              TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepEnableInterrupts(handle, false)); }));
    // Vector 2 and vector 30: the low and the high throttle registers, value x 8.
    EXPECT_EQ((std::vector<Write>{{0x828, 0x320}, {0x12318, 0x320}}), TeskWritesOf(kJ46Bus, [&] {
                  EXPECT_EQ(KEP_SUCCESS, KepSetInterruptThrottling(handle, 2, 100));
                  EXPECT_EQ(KEP_SUCCESS, KepSetInterruptThrottling(handle, 30, 100));
              }));
}

} // namespace

namespace {

TEST_F(TeskBasicOpsTest, TransmitArbitrationReset)
{
    TeskOpenedAdapter adapter(kJ46Bus, 0);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    struct Case {
        const char *What;
        uint32_t Arbitration;
        uint32_t Layout;
        std::vector<Write> Writes;
    };
    const Case cases[] = {
        {"bit 0 set, eight buffers", 0x11, 1, {{0x4900, 0x10}, {0xCD00, 0}}},
        {"bit 0 clear, one buffer", 0x10, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x4900, c.Arbitration));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0xCD00, 0x20));
        _KepTeskGetInterface(handle)->TxFifoLayout = c.Layout;
        EXPECT_EQ(c.Writes, TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepResetDceTxArbitration(handle)); }));
    }
}

} // namespace
