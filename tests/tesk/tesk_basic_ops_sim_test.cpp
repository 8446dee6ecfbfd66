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
#include "keplink.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "tesk_i.h"
#include "tesk_i_basic.h"
#include "tesk_i_loopback.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"
#include "tesk_port_services.h"
#include "tesk_sim_writes.h"

namespace {

// The bus numbers repeat the location lines in kHost (0x41 is 0000:41:00.0), so a change to one
// side needs the same change in the other.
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
    // PHY addresses run from 0 to 31, so 32 is the first value refused and 31 the last accepted.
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
    // The FIFO size is one total over both packet buffers; the FIFO accesses below address them as
    // one range in the same way.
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
    // Each raw type is put straight into the hardware structure, so the loop checks just the
    // translation: 0 and 10 share answer 0, 5 and 16 share answer 1, while 0xFFFE and 17 have
    // answers of their own.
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
    // The sizes are fixed here so that the window borders are known: receive covers bytes 0 to
    // 0x5FFFF and transmit follows from 0x60000 to 0x87FFF. The expected registers below depend on
    // these two values.
    interface->RxPacketBufferSize = 0x60000;
    interface->TxPacketBufferSize = 0x28000;
    uint32_t value = 0;
    // Byte 0x60004: the transmit window at its start, data register 0xC614.
    EXPECT_EQ((std::vector<Write>{{0xC600, 0x40000000}}), TeskWritesOf(kJ46Bus, [&] {
                  // The FIFO calls take a dword index, hence the division by 4. A read logs a
                  // single write, the address register with bit 30 set; fetching the data adds
                  // nothing to the write log.
                  EXPECT_EQ(KEP_SUCCESS, KepReadFifo32(handle, 0x60004 / 4, &value));
              }));
    // Byte 0x60004 is byte 4 of the transmit window, so the line address is 0 and the data goes to
    // 0xC610 + 4. A write takes three steps in a fixed order: the line address, the data, then the
    // address again with bit 31 set.
    EXPECT_EQ((std::vector<Write>{{0xC600, 0x0}, {0xC614, 0x1234}, {0xC600, 0x80000000}}), TeskWritesOf(kJ46Bus, [&] {
                  EXPECT_EQ(KEP_SUCCESS, KepWriteFifo32(handle, 0x60004 / 4, 0x1234));
              }));
    // Byte 0x1234 of the receive window: line 0x1230, data register 0x3610 + 0x14.
    EXPECT_EQ((std::vector<Write>{{0x3600, 0x1230}, {0x3624, 0x55}, {0x3600, 0x80001230}}), TeskWritesOf(kJ46Bus, [&] {
                  EXPECT_EQ(KEP_SUCCESS, KepWriteFifo32(handle, 0x1234 / 4, 0x55));
              }));
    // With the sizes above this is 0x88000 / 4 = 0x22000, the first dword index past both windows.
    // Both calls must refuse it before they write any register.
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
    // The empty log matters as much as the status: page 15 has to be turned down before the read
    // or the write has changed a register.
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
    // Switching off takes three writes where switching on takes one, and the vectors are compared
    // in order, so a reordered sequence fails as well.
    EXPECT_EQ((std::vector<Write>{{0x810, 0}, {0x888, 0xFFFFFFFF}, {0x11068, 0xFFFFF}}),
              TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepEnableInterrupts(handle, false)); }));
    // Vector 2 and vector 30: the low and the high throttle registers, value x 8.
    EXPECT_EQ((std::vector<Write>{{0x828, 0x320}, {0x12318, 0x320}}), TeskWritesOf(kJ46Bus, [&] {
                  // 100 x 8 = 800 = 0x320 is expected for both vectors; only the register bank
                  // differs. The two calls share one lambda, so one log holds both writes.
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
    // In the first row 0x11 loses bit 0 and becomes 0x10, and 0xCD00 goes to 0. In the second
    // there is nothing to reset, and the call must succeed without a single write.
    const Case cases[] = {
        {"bit 0 set, eight buffers", 0x11, 1, {{0x4900, 0x10}, {0xCD00, 0}}},
        {"bit 0 clear, one buffer", 0x10, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Both registers are set up before TeskWritesOf starts, which keeps these writes out of
        // the compared list.
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x4900, c.Arbitration));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0xCD00, 0x20));
        // The layout is taken from the adapter's interface structure, not from an argument, so the
        // test changes it there: 1 stands for eight buffers and 0 for one.
        _KepTeskGetInterface(handle)->TxFifoLayout = c.Layout;
        EXPECT_EQ(c.Writes, TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepResetDceTxArbitration(handle)); }));
    }
}

// The adapter LED through the access layer: on and off in the LED control
// word's field 2, and blinking for a second at 250 ms with the blink mode
// put in first and the kept control word written back at the end.
TEST_F(TeskBasicOpsTest, LedOnOffAndBlinkWriteTheLedControlWordInOrder)
{
    constexpr uint32_t kLed = 0x200;
    // Field 2 is the part that the 0xF << 16 masks below clear; the shift used here and those
    // masks have to describe the same bits.
    const uint32_t on = TESK_LED_MODE_ON << (2 * TESK_LED_FIELD_SHIFT);
    const uint32_t off = TESK_LED_MODE_OFF << (2 * TESK_LED_FIELD_SHIFT);
    // Toggles is Seconds x 1000 / Period: 1 second at 250 ms gives 4, at 500 ms gives 2, and no
    // time gives 0. Blink differs from Kept in the low byte alone, 0xA5 becoming 0x4E, and on J23
    // not at all.
    const struct {
        const char *Name;
        uint8_t Bus;
        uint32_t Kept;
        uint32_t Blink; // the control word with the blink mode put in
        uint32_t Seconds;
        uint32_t Period;
        uint32_t Toggles;
    } cases[] = {
        {"J46: the low byte", kJ46Bus, 0x0000A5A5u, 0x0000A54Eu, 1, 250, 4},
        {"J46 for no time: straight off", kJ46Bus, 0x0000A5A5u, 0x0000A54Eu, 0, 250, 0},
        {"J23 0x10FB: the control word kept as it is", kJ23Bus, 0x0000A5A5u, 0x0000A5A5u, 1, 500, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(c.Bus, 0);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, kLed, c.Kept));
        std::vector<Write> expected;
        uint32_t word = c.Blink;
        // Where the blink mode changes nothing, as on J23, no separate first write is expected and
        // the sequence starts with the first toggle.
        if (c.Blink != c.Kept) {
            expected.push_back({kLed, word});
        }
        // The loop runs once more than Toggles to add the closing off. Four toggles give on, off,
        // on, off, off; none gives a lone off.
        for (uint32_t t = 0; t <= c.Toggles; t++) {
            // The toggles begin with on; the last write switches it off.
            word = (word & ~(0xFu << 16)) | ((t % 2 == 0 && t < c.Toggles) ? on : off);
            expected.push_back({kLed, word});
        }
        // The word kept from before the blink goes back last, which undoes both the blink mode and
        // the field 2 changes.
        expected.push_back({kLed, c.Kept});
        const auto writes = TeskWritesOf(
            c.Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepBlinkAdapterLed(adapter.Handle, c.Seconds, c.Period)); });
        // The LED control word's writes (the PHY is identified on the way).
        std::vector<Write> led;
        for (const Write &w : writes) {
            if (w.offset == kLed) {
                led.push_back(w);
            }
        }
        EXPECT_EQ(expected, led);
        ASSERT_EQ(KEP_SUCCESS, KepSetAdapterLed(adapter.Handle, true));
        uint32_t value = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(adapter.Handle, kLed, &value));
        // The blink has restored the kept word by now, so switching on may change field 2 and must
        // leave the other bits as they were.
        EXPECT_EQ((c.Kept & ~(0xFu << 16)) | on, value);
    }
}

// The 16-bit value of the current transmit queue: queue 3 the high half
// of 0x3204, queue 2 its low half; a write ORs into its half only.
TEST_F(TeskBasicOpsTest, QueueValueIsAHalfOfTheSharedRegister)
{
    TeskOpenedAdapter adapter(kJ46Bus, 0);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    KEP_ADAPTER_HANDLE handle = adapter.Handle;
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x3204, 0x0010AAAAu));
    // The rows build on each other and must stay in this order. Queue 3 ORs 0x0101 into 0x0010 and
    // leaves 0x0111 in the high half; queue 2 then ORs 0x5555 into 0xAAAA, giving 0xFFFF, and its
    // expected register still holds that 0x0111.
    const struct {
        uint32_t Queue;
        uint32_t Before, Written, After, Register;
    } cases[] = {
        {3, 0x0010, 0x0101, 0x0111, 0x0111AAAAu},
        {2, 0xAAAA, 0x5555, 0xFFFF, 0x0111FFFFu},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Queue);
        // The get and set calls take no queue number; they act on the queue selected here, and an
        // odd number picks the high half.
        _KepTeskGetInterface(handle)->CurrentTxQueue = c.Queue;
        uint32_t value = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetQueueParameter(handle, &value));
        EXPECT_EQ(c.Before, value);
        EXPECT_EQ((std::vector<Write>{{0x3204, c.Register}}),
                  TeskWritesOf(kJ46Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepSetQueueParameter(handle, c.Written)); }));
        ASSERT_EQ(KEP_SUCCESS, KepGetQueueParameter(handle, &value));
        EXPECT_EQ(c.After, value);
    }
    // The null check is tested on the family's own function, below the access layer used in the
    // loop.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskGetQueueValue16(handle, nullptr));
}

} // namespace
