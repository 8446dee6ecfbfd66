// The diagnostic operations of simulated 10-gigabit adapters through the
// access layer: the statistics record accumulating the clear-on-read
// counters and the frames of the loopback; time stamps of IEEE 1588 frames
// and the system clock on the virtual clock; the offload mode switched and
// read back; and the registers each set-up writes, in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "kepfunctiontable.h"
#include "kepregister.h"
#include "kepoffload.h"
#include "kepos_system.h"
#include "kepos_time.h"
#include "keptimesync.h"
#include "keptxrx.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw10_diag.h"
#include "tesk_i_basic.h"
#include "sim_host_fixture.h"
#include "sim_os_session.h"
#include "sim_moxdriver.h"
#include "tesk_diag.h"
#include "tesk_diag_filters.h"
#include "tesk_i.h"
#include "tesk_i_basic.h"
#include "tesk_i_link.h"
#include "tesk_i_loopback.h"
#include "tesk_sim_writes.h"
#include "tesk_txrx.h"

namespace {

constexpr uint8_t kJ23Bus = 0x43;
constexpr uint8_t kJ47Bus = 0x42;
constexpr uint8_t kJ21Bus = 0x44;
constexpr uint32_t kPolls = 10;
constexpr uint32_t kOffloadTimesync = 0x10000, kOffloadMacSecurity = 0x4000, kOffloadIpsec = 0x8000;

constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n"
                         "\n[adapter j47]\nfamily = 10g\nlocation = 0000:42:00.0\ndevice = 0x1563\ndriver = teskn\n"
                         "proc_listed = yes\nregister_write_log = yes\nexternal_phy = mdio\nphy_id = 0x01540250\n"
                         "\n[adapter j23]\nfamily = 10g\nlocation = 0000:43:00.0\ndevice = 0x10FB\ndriver = teskn\n"
                         "proc_listed = yes\nregister_write_log = yes\n"
                         "\n[adapter j21]\nfamily = 10g\nlocation = 0000:44:00.0\ndevice = 0x10C6\ndriver = teskn\n"
                         "revision = 0x01\nproc_listed = yes\nregister_write_log = yes\n";

using Write = SimFw10RegisterWrite;
using Frame = std::vector<uint8_t>;

// An IEEE 1588 frame (EtherType 0x88F7) whose message carries a sequence ID.
Frame PtpFrame(uint16_t SequenceId)
{
    Frame frame(90, 0);
    for (uint32_t i = 0; i < 12; i++) {
        frame[i] = static_cast<uint8_t>(0x10 + i);
    }
    frame[12] = 0x88;
    frame[13] = 0xF7;
    frame[14 + 30] = static_cast<uint8_t>(SequenceId >> 8);
    frame[14 + 31] = static_cast<uint8_t>(SequenceId);
    return frame;
}

class TeskDiagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session_.Start(kHost));
    }
    void TearDown() override
    {
        Close();
        session_.Stop();
    }
    KEP_ADAPTER_HANDLE Open(uint8_t Bus)
    {
        Close();
        bus_ = Bus;
        KEP_DEVICE_LOCATION location = {};
        location.Bus = Bus;
        EXPECT_EQ(KEP_SUCCESS, KepInitializeAdapter(location, nullptr, &handle_, 0));
        // The PHY identified, as the driver's bring-up does, for the loopback.
        if (handle_ != nullptr && Bus == kJ47Bus) {
            EXPECT_EQ(KEP_SUCCESS, _KepTeskInitializePhy(handle_));
        }
        return handle_;
    }
    void Close()
    {
        if (handle_ != nullptr) {
            (void)KepReleaseAdapter(handle_);
            handle_ = nullptr;
        }
    }
    // Queue 0 both ways, both units on, MAC loopback.
    void StartLoopback()
    {
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle_, 0));
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle_, 0));
        ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle_, true));
        ASSERT_EQ(KEP_SUCCESS, KepSetReceiveUnit(handle_, true));
        KEP_LINK_SETTINGS settings = _KepTeskGetAdapter(handle_)->LinkSettings;
        settings.LoopbackMode = KEP_LOOPBACK_MAC;
        ASSERT_EQ(KEP_SUCCESS, _KepTeskApplyLoopbackSettings(handle_, &settings));
    }
    void SendAndReceive(Frame Sent)
    {
        ASSERT_EQ(KEP_SUCCESS, KepTransmitDataAndConfirmOnQueue(handle_, 0, Sent.data(),
                                                                static_cast<uint32_t>(Sent.size()), kPolls, nullptr));
        Frame received(2048, 0);
        uint32_t length = static_cast<uint32_t>(received.size());
        uint32_t flags = 0;
        uint32_t descriptor[4] = {};
        ASSERT_EQ(KEP_SUCCESS,
                  KepReceiveDataAndDescriptorOnQueue(handle_, 0, received.data(), &length, descriptor, &flags));
        received.resize(length);
        EXPECT_EQ(Sent, received);
    }
    SimDevice *Device() const { return TeskSimDevice(bus_); }
    // A counter the device has counted (as if frames had passed).
    void Count(uint32_t Offset, uint32_t Value) const { (void)SimDeviceStoreRegister(Device(), Offset, Value); }
    template <typename Step>
    std::vector<Write> WritesOf(Step &&Run)
    {
        return TeskWritesOf(bus_, Run);
    }
    SimOsSession session_;
    KEP_ADAPTER_HANDLE handle_ = nullptr;
    uint8_t bus_ = 0;
};

TEST_F(TeskDiagTest, StatisticsAccumulateTheClearOnReadCountersAndClear)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    ASSERT_NE(nullptr, handle);
    StartLoopback();
    for (uint8_t n = 0; n < 3; n++) {
        SendAndReceive(Frame(64 + n, n));
    }
    std::vector<uint64_t> record(TESK_STATISTICS_COUNTERS, 0xAAAAu);
    // Too small a buffer: nothing is added or copied.
    Count(0x4004, 5);
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetAdapterStatistics(handle, record.data(), TESK_STATISTICS_BYTES - 1));
    EXPECT_EQ(0xAAAAu, record[1]);
    // Counters of the table: a plain register, one of a run, the 64-bit
    // pair and a per-queue one.
    Count(0x3FA0 + 4 * 3, 7);  // counter 8
    Count(0x4088, 2);          // counter 62, low half
    Count(0x408C, 1);          // counter 62, high half
    Count(0x8700 + 8 * 15, 9); // counter 154
    ASSERT_EQ(KEP_SUCCESS, KepGetAdapterStatistics(handle, record.data(), TESK_STATISTICS_BYTES));
    EXPECT_EQ(5u, record[1]);
    EXPECT_EQ(7u, record[8]);
    EXPECT_EQ(0x100000002u, record[62]);
    EXPECT_EQ(9u, record[154]);
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(handle);
    EXPECT_EQ(3u, interface->TxPacketCount);
    EXPECT_EQ(3u, interface->RxPacketCount);
    // The hardware counters cleared when read: a second read keeps the sums,
    // and new counts add to them.
    Count(0x4004, 2);
    SendAndReceive(Frame(80, 9));
    ASSERT_EQ(KEP_SUCCESS, KepGetAdapterStatistics(handle, record.data(), TESK_STATISTICS_BYTES));
    EXPECT_EQ(7u, record[1]);
    EXPECT_EQ(7u, record[8]);
    EXPECT_EQ(0x100000002u, record[62]);
    EXPECT_EQ(4u, interface->TxPacketCount);
    EXPECT_EQ(4u, interface->RxPacketCount);
    // Clearing empties the record.
    ASSERT_EQ(KEP_SUCCESS, KepClearAdapterStatistics(handle));
    ASSERT_EQ(KEP_SUCCESS, KepGetAdapterStatistics(handle, record.data(), TESK_STATISTICS_BYTES));
    for (uint32_t k = 0; k < TESK_STATISTICS_COUNTERS; k++) {
        EXPECT_EQ(0u, record[k]) << k;
    }
}

TEST_F(TeskDiagTest, TimeSyncStampsIeee1588FramesOnTheVirtualClock)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    ASSERT_NE(nullptr, handle);
    StartLoopback();
    uint64_t stamp = 1;
    // Nothing latched yet.
    EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepReadTxTimestamp(handle, &stamp));
    EXPECT_EQ(0u, stamp);
    EXPECT_EQ(KEP_STATUS_REGISTER_TEST_FAILED, KepCheckTimesyncTimestamps(handle));
    // Time sync on through the offload mode: stamping, the increment of the
    // default period (1 at exponent 2 against the reference 16), the clock
    // running, the IEEE 1588 EtherType filter, then the latches released.
    ASSERT_EQ(KEP_SUCCESS, _KepTeskSetDefaultTimesyncConfiguration(handle));
    const std::vector<Write> writes =
        WritesOf([&] { EXPECT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, kOffloadTimesync)); });
    EXPECT_EQ((std::vector<Write>{{0x8C00, 0x10}, {0x5188, 0x10}, {0x8C14, 0x1000010}, {0x8C20, 0},
                                  {0x5128, 0xC00088F7}, {0x5120, 0x100}}),
              writes);
    EXPECT_EQ(kOffloadTimesync, KepGetOffloadMode(handle));
    // The clock runs 16 per microsecond of the virtual clock.
    uint64_t before = 0, after = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadTimesyncSystemTime(handle, &before));
    KepDelayMilliseconds(2);
    ASSERT_EQ(KEP_SUCCESS, KepReadTimesyncSystemTime(handle, &after));
    EXPECT_GE(after - before, 2000u * 16u);
    EXPECT_LT(after - before, 2100u * 16u);
    // An ordinary frame latches nothing; an IEEE 1588 frame latches both
    // directions with the receive side's sequence ID.
    SendAndReceive(Frame(64, 3));
    EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepReadRxTimestamp(handle, &stamp));
    SendAndReceive(PtpFrame(0x1234));
    uint16_t sequence = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadRxTimestampSequenceId(handle, &sequence));
    EXPECT_EQ(0x1234u, sequence);
    // The check reads both stamps, which takes them; the next frame latches again.
    EXPECT_EQ(KEP_SUCCESS, KepCheckTimesyncTimestamps(handle));
    EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepReadTxTimestamp(handle, &stamp));
    KepDelayMilliseconds(1);
    SendAndReceive(PtpFrame(0x1235));
    uint64_t txStamp = 0, rxStamp = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadTxTimestamp(handle, &txStamp));
    ASSERT_EQ(KEP_SUCCESS, KepReadRxTimestamp(handle, &rxStamp));
    EXPECT_GE(txStamp, after + 1000u * 16u);
    EXPECT_GE(rxStamp, txStamp);
    // Reading took the stamps; clearing finds none.
    EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepClearTxTimestamp(handle));
    EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepClearRxTimestamp(handle));
    // Switched off: stamping stops and the clock is stopped.
    EXPECT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, 0));
    ASSERT_EQ(KEP_SUCCESS, KepReadTimesyncSystemTime(handle, &before));
    KepDelayMilliseconds(1);
    SendAndReceive(PtpFrame(7));
    ASSERT_EQ(KEP_SUCCESS, KepReadTimesyncSystemTime(handle, &after));
    EXPECT_EQ(before, after);
    EXPECT_EQ(KEP_STATUS_NO_TIMESTAMP, KepReadTxTimestamp(handle, &stamp));
}

TEST_F(TeskDiagTest, SystemTimeWritesAndAdjustments)
{
    struct Case {
        const char *What;
        uint8_t Bus;
        int64_t Offset;
        std::vector<Write> Writes; // past the time read, which writes nothing
    };
    const Case cases[] = {
        {"J47, within the adjust register", kJ47Bus, 0x7FFFFFF, {{0x8C18, 0x7FFFFFF}}},
        {"J47, negative", kJ47Bus, -5, {{0x8C18, 0x80000005}}},
        {"J47, zero", kJ47Bus, 0, {}},
        {"J47, beyond: the time rewritten", kJ47Bus, 0x8000000,
         {{0x8C20, 0x80000000}, {0x8C0C, 0x8000000 + 0x5000}, {0x8C10, 0x1}, {0x8C20, 0}}},
        {"J23, both halves with the sign", kJ23Bus, -0x100000002, {{0x8C18, 0x2}, {0x8C1C, 0x80000001}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        KEP_ADAPTER_HANDLE handle = Open(c.Bus);
        ASSERT_NE(nullptr, handle);
        // A stopped clock at 0x1'00005000.
        ASSERT_EQ(KEP_SUCCESS, _KepTeskWriteTimesyncSystemTime(handle, 0x100005000u));
        EXPECT_EQ(c.Writes, WritesOf([&] { EXPECT_EQ(KEP_SUCCESS, KepAdjustTimesyncSystemTime(handle, c.Offset)); }));
        uint64_t time = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadTimesyncSystemTime(handle, &time));
        EXPECT_EQ(0x100005000u + static_cast<uint64_t>(c.Offset), time);
    }
}

TEST_F(TeskDiagTest, FrequencyAdjustmentKeepsTheIncrementInRange)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    ASSERT_NE(nullptr, handle);
    struct Case {
        uint32_t Increment;
        uint64_t Base;
        int64_t Adjustment;
        uint32_t Written;
    };
    const Case cases[] = {
        {1000, 1000000, 1000, 0x1000000 | 1001}, {1000, 1000000, -1000, 0x1000000 | 999},
        {1000, 10, -20, 0x1000001},              {0xFFFFF0, 2, 1, 0x1FFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Adjustment);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x8C14, 0x3000000 | c.Increment));
        EXPECT_EQ((std::vector<Write>{{0x8C14, c.Written}}), WritesOf([&] {
                      EXPECT_EQ(KEP_SUCCESS, KepAdjustTimesyncFrequency(handle, c.Base, c.Adjustment));
                  }));
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepAdjustTimesyncFrequency(handle, 0, 1));
    // A configured period the reference cannot divide takes the reference.
    struct Period {
        uint64_t Value;
        uint32_t Exponent;
        uint32_t Written;
        KEP_TIME_QUANTITY After;
    };
    const Period periods[] = {
        {0, 2, 0x1000001, {16, 2}}, {17, 2, 0x1000001, {16, 2}}, {4, 2, 0x1000004, {4, 2}},
        {16000, 1, 0x1000001, {16000, 1}},
    };
    for (const Period &p : periods) {
        SCOPED_TRACE(p.Value);
        ASSERT_EQ(KEP_SUCCESS, KepSetTimesyncClockPeriod(handle, p.Value, p.Exponent));
        EXPECT_EQ((std::vector<Write>{{0x8C14, p.Written}}), WritesOf([&] {
                      EXPECT_EQ(KEP_SUCCESS, _KepTeskSetTimesyncIncrement(handle, p.Value, p.Exponent));
                  }));
        KEP_TIME_QUANTITY period = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetTimesyncClockPeriod(handle, &period));
        EXPECT_EQ(p.After.Value, period.Value);
        EXPECT_EQ(p.After.Exponent, period.Exponent);
    }
}

TEST_F(TeskDiagTest, OffloadModeSwitchesAndReadsBack)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ23Bus);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(0x0FFFE05Du, KepGetOffloadCapabilities(handle));
    ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, kOffloadTimesync));
    EXPECT_EQ(kOffloadTimesync, KepGetOffloadMode(handle));
    // The same mode again changes nothing.
    EXPECT_TRUE(WritesOf([&] {
                    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, _KepTeskSetOffloadMode(handle, kOffloadTimesync));
                }).empty());
    // IPsec together with MAC security is refused and IPsec stays off: only
    // the MAC security engines are programmed.
    KEP_STATUS status = KEP_SUCCESS;
    const std::vector<Write> writes = WritesOf([&] {
        status = KepSetOffloadMode(handle, kOffloadTimesync | kOffloadMacSecurity | kOffloadIpsec);
    });
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, status);
    for (const Write &w : writes) {
        EXPECT_NE(0x8808u, w.offset);
        EXPECT_NE(0x8900u, w.offset);
        EXPECT_NE(0x8E00u, w.offset);
    }
    EXPECT_EQ(0u, KepGetOffloadMode(handle));
    // A mode outside the supported word is refused before the module sees it.
    EXPECT_TRUE(WritesOf([&] { EXPECT_NE(KEP_SUCCESS, KepSetOffloadMode(handle, 0x80000000u)); }).empty());
}

// The FCoE CRC offload alone switches on from J23 on: the checksum control
// bit is written and the mode is kept (it was refused as unsupported, so no
// frame ever left with the offload's context).
TEST_F(TeskDiagTest, FcoeCrcOffloadSwitchesOnAndStays)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    ASSERT_NE(nullptr, handle);
    (void)KepSetOffloadMode(handle, 0);
    ASSERT_EQ(0u, KepGetOffloadMode(handle));
    EXPECT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, 0x800000u));
    EXPECT_EQ(0x800000u, KepGetOffloadMode(handle));
    uint32_t control = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0x4240, &control));
    EXPECT_NE(0u, control & 0x1u);
    (void)KepSetOffloadMode(handle, 0);
}

// The checksum and segmentation offloads alone switch on: their control
// bits are written and the mode is kept (they were refused as unsupported).
TEST_F(TeskDiagTest, ChecksumAndSegmentationOffloadsSwitchOnAndStay)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    ASSERT_NE(nullptr, handle);
    for (const uint32_t mode : {0x5u, 0x9u, 0x200001u, 0x2000u}) {
        SCOPED_TRACE(mode);
        // Switching them off has no step of its own: the mode is 0 whatever the status.
        (void)KepSetOffloadMode(handle, 0);
        ASSERT_EQ(0u, KepGetOffloadMode(handle));
        EXPECT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, mode));
        EXPECT_EQ(mode, KepGetOffloadMode(handle));
        uint32_t control = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0x4240, &control));
        EXPECT_NE(0u, control & (mode == 0x2000u ? 0x401u : 0x1u));
    }
    (void)KepSetOffloadMode(handle, 0);
}

TEST_F(TeskDiagTest, DceModeMapsTheClassesAndSelectsAQueuePerClass)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    ASSERT_NE(nullptr, handle);
    uint32_t classes = 0;
    ASSERT_EQ(KEP_SUCCESS, KepEnableDceMode(handle, true, &classes));
    EXPECT_EQ(8u, classes);
    uint32_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0x3020, &value));
    EXPECT_EQ(0xFAC688u, value); // class i in bits 3i+2..3i
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0xC800, &value));
    EXPECT_EQ(0xFAC688u, value);
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0x2430, &value));
    EXPECT_EQ(0u, value & 0x40u);
    // The last class's queues are the current ones: transmit 8 x 7 + 64, receive 16 x 7.
    EXPECT_EQ(120u, KepGetCurrentTxQueue(handle));
    EXPECT_EQ(112u, KepGetCurrentRxQueue(handle));
    EXPECT_EQ(TESK_DESCRIPTOR_ADVANCED, _KepTeskGetInterface(handle)->RxQueues[112].DescriptorType);
    EXPECT_EQ(0x100000u, KepGetOffloadMode(handle));
    ASSERT_EQ(KEP_SUCCESS, KepEnableDceMode(handle, false, &classes));
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0x3020, &value));
    EXPECT_EQ(0u, value);
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0x2430, &value));
    EXPECT_EQ(0x40u, value & 0x40u);
    EXPECT_EQ(0u, KepGetCurrentTxQueue(handle));
    EXPECT_EQ(0u, KepGetOffloadMode(handle));
}

// A packet context: MAC header 14, IP header 20, IPv4, L4 header 20, L4
// kind 1, MSS 1460, payload 100, with the given flag bytes and first word.
std::vector<uint8_t> Context(uint8_t Flags, uint8_t Flags2 = 0)
{
    std::vector<uint8_t> c(KEP_PACKET_CONTEXT_SIZE, 0);
    c[0] = Flags;
    c[1] = Flags2;
    c[2] = 14;
    c[4] = 20;
    c[6] = 1;
    c[8] = 20;
    c[10] = 1;
    c[20] = 1460 & 0xFF;
    c[21] = 1460 >> 8;
    c[24] = 100;
    c[32] = 0xAB;
    c[33] = 0xCD;
    return c;
}

TEST_F(TeskDiagTest, DescriptorOffloadWordsByMode)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, TESK_DESCRIPTOR_ADVANCED));
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(handle);
    constexpr uint32_t kHeader = 14 * 512 + 20;
    struct Case {
        const char *What;
        uint32_t Mode;
        std::vector<uint8_t> Context;
        KEP_STATUS Status;
        uint8_t SendContext;
        uint32_t Data[4];
        uint32_t Ctx[4];
    };
    const Case cases[] = {
        {"segmentation", 0x2000, Context(0x10), KEP_SUCCESS, 1, {0, 0, 0x82000000, 0x300 | 100 * 16384},
         {kHeader, 0, 0x20200C00, 1460u << 16 | 20 << 8}},
        {"IP checksum", 0x1, Context(0x1), KEP_SUCCESS, 1, {0, 0, 0x2000000, 0x100}, {kHeader, 0, 0x20200C00, 0}},
        {"checksum of a tunnel", 0x1, Context(0x1, 0x8), KEP_SUCCESS, 1, {0, 0, 0x2030000, 0x100},
         {kHeader, 0xCDAB0000, 0x20200C00, 0}},
        {"time sync: no context descriptor", 0x10000, Context(0x1), KEP_SUCCESS, 0, {0, 0, 0x80000, 0}, {}},
        {"MAC security: no context descriptor", 0x4000, Context(0x1), KEP_SUCCESS, 0, {0, 0, 0x40000, 0}, {}},
        {"nothing applies", 0x4, Context(0x1), KEP_STATUS_NOT_IMPLEMENTED, 1, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        std::memcpy(adapter->PacketContext, c.Context.data(), KEP_PACKET_CONTEXT_SIZE);
        adapter->ApiState.OffloadMode = c.Mode;
        uint32_t data[4] = {}, ctx[4] = {};
        uint8_t send = 9;
        EXPECT_EQ(c.Status, _KepTeskSetupOffloadsInDescriptor(handle, 0, data, ctx, &send));
        EXPECT_EQ(c.SendContext, send);
        EXPECT_EQ(std::vector<uint32_t>(c.Data, c.Data + 4), std::vector<uint32_t>(data, data + 4));
        EXPECT_EQ(std::vector<uint32_t>(c.Ctx, c.Ctx + 4), std::vector<uint32_t>(ctx, ctx + 4));
    }
    // A legacy queue takes no offload words.
    ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, TESK_DESCRIPTOR_LEGACY));
    uint32_t data[4] = {}, ctx[4] = {};
    uint8_t send = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepTeskSetupOffloadsInDescriptor(handle, 0, data, ctx, &send));
    adapter->ApiState.OffloadMode = 0;
}

// The FCoE CRC offload takes the FCoE frame length of the stored record,
// less the 8 bytes of CRC and end-of-frame the adapter adds, into both
// descriptors, and the payload length into the data descriptor.
TEST_F(TeskDiagTest, FcoeCrcOffloadTakesTheStoredFrameLength)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, TESK_DESCRIPTOR_ADVANCED));
    constexpr uint32_t kFcoeCrc = 0x800000, kFrameLength = 0x164, kPayload = 100;
    std::vector<uint8_t> context = Context(0x80);
    context[30] = kFrameLength & 0xFF;
    context[31] = kFrameLength >> 8;
    ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(handle, reinterpret_cast<char *>(context.data())));
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(handle);
    adapter->ApiState.OffloadMode = kFcoeCrc;
    uint32_t data[4] = {}, ctx[4] = {};
    uint8_t send = 9;
    EXPECT_EQ(KEP_SUCCESS, _KepTeskSetupOffloadsInDescriptor(handle, 0, data, ctx, &send));
    EXPECT_EQ(1, send);
    constexpr uint32_t kFrame = kFrameLength - 8;
    EXPECT_EQ((std::vector<uint32_t>{(kFrame & 0x1FF) | 0x3800, 0x5400, 0x20208000, 0}),
              std::vector<uint32_t>(ctx, ctx + 4));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0x23300000 | kPayload, 0x80 | kFrame << 14}),
              std::vector<uint32_t>(data, data + 4));
    adapter->ApiState.OffloadMode = 0;
}

TEST_F(TeskDiagTest, ReceiveOffloadStatusDecoding)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    ASSERT_NE(nullptr, handle);
    struct Case {
        const char *What;
        uint32_t W[4];
        uint32_t Flags;
    };
    const Case cases[] = {
        {"IPsec, bit 27", {0x1000, 0, 0x08020000, 0}, 0x20000},
        {"IPsec, bit 28", {0x2000, 0, 0x10020000, 0}, 0x40000},
        {"IPsec, neither", {0x3000, 0, 0x00020000, 0}, 0x10000},
        {"CRC, bit 28", {0, 0, 0x10020000, 0}, 0x4000},
        {"CRC, neither", {0, 0, 0x00020000, 0}, 0x1000},
        {"hash type 3", {0x3, 0x12345678, 0, 0}, 3u << 23},
        {"nothing", {0, 0, 0x3, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        uint32_t flags = 0;
        _KepTeskDecodeReceiveOffloads(handle, c.W, &flags);
        EXPECT_EQ(c.Flags, flags);
    }
    EXPECT_EQ(0x12345678u, _KepTeskGetAdapter(handle)->ApiState.QorvixRss.LastHash);
}

TEST_F(TeskDiagTest, TimeSyncTransmitMarksTheDataDescriptor)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, TESK_DESCRIPTOR_ADVANCED));
    StartLoopback();
    ASSERT_EQ(KEP_SUCCESS, _KepTeskSetDefaultTimesyncConfiguration(handle));
    ASSERT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, kOffloadTimesync));
    std::vector<uint8_t> context = Context(0x1);
    context[29] = 1;
    ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(handle, reinterpret_cast<char *>(context.data())));
    SendAndReceive(PtpFrame(3));
    // One descriptor, no context descriptor before it, with the stamp bit;
    // the per-packet byte is cleared by the transmit.
    TESK_TX_QUEUE *queue = &_KepTeskGetInterface(handle)->TxQueues[0];
    EXPECT_EQ(1u, queue->Next);
    uint32_t w[4] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepTeskReadRingDescriptor(queue->Ring, 0, w));
    EXPECT_EQ(0x80000u, w[2] & 0x80000u);
    EXPECT_EQ(0, _KepTeskGetAdapter(handle)->PacketContext[29]);
    uint64_t stamp = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadTxTimestamp(handle, &stamp));
}

// Dword reads of the queue memory through the access layer: J21 through
// its line windows (the receive part, then the transmit part), J23
// through the indexed window and the transmit line window; the simulated
// memory reads as a pattern naming the dword reached. An index beyond the
// memory is refused.
TEST_F(TeskDiagTest, QueueMemoryDwordsThroughTheWindowsOfEachGeneration)
{
    struct Case {
        uint32_t Dword;       // from the part's start
        bool Transmit;
        uint32_t Value;
        std::vector<Write> Selects;
    };
    const struct {
        const char *Name;
        uint8_t Bus;
        std::vector<Case> Cases;
    } generations[] = {
        {"J21",
         kJ21Bus,
         {{5, false, SIM_FW10_PACKET_MEMORY_RX | 5, {{0x2F08, 0x00800800u}}},
          {0, false, SIM_FW10_PACKET_MEMORY_RX | 0, {{0x2F08, 0x00800000u}}},
          {9, true, SIM_FW10_PACKET_MEMORY_TX | 9, {{0x7F08, 0x00801000u}}}}},
        {"J23",
         kJ23Bus,
         {{6, false, SIM_FW10_INDEXED_WINDOW_BASE | 1u << 20 | 6, {{0x2F30, 0x2401u}}},
          {539, false, SIM_FW10_INDEXED_WINDOW_BASE | 1u << 20 | 539, {{0x2F30, 0x2600u | 134u}}},
          {9, true, SIM_FW10_PACKET_MEMORY_TX | 9, {{0x82CC, 2}}}}},
    };
    for (const auto &g : generations) {
        SCOPED_TRACE(g.Name);
        KEP_ADAPTER_HANDLE handle = Open(g.Bus);
        ASSERT_NE(nullptr, handle);
        uint32_t start = 0, receive = 0, end = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetQueueMemoryRange(handle, false, &start, &receive));
        ASSERT_EQ(KEP_SUCCESS, KepGetQueueMemoryRange(handle, true, &start, &end));
        EXPECT_EQ(KepGetQueueMemorySize(handle) / 4, end);
        for (const Case &c : g.Cases) {
            SCOPED_TRACE(c.Dword);
            uint32_t value = 0;
            const uint32_t dword = c.Transmit ? receive + c.Dword : c.Dword;
            const auto writes = TeskWritesOf(g.Bus, [&] { EXPECT_EQ(KEP_SUCCESS, KepReadQueueMemory32(handle, dword, &value)); });
            EXPECT_EQ(c.Value, value);
            EXPECT_EQ(c.Selects, writes);
        }
        uint32_t value = 0;
        EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadQueueMemory32(handle, end, &value));
        EXPECT_EQ(KEP_INVALID_PARAMETER, g.Bus == kJ21Bus ? _KepTeskReadPacketBufferDword(handle, 0, nullptr)
                                                          : _KepTeskReadQueueMemoryDword(handle, 0, nullptr));
    }
    // Regions of the indexed window: a region's last dword, one past it, an
    // empty region.
    KEP_ADAPTER_HANDLE handle = Open(kJ23Bus);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(SIM_FW10_INDEXED_WINDOW_BASE | 7u << 20 | 2559, _KepTeskReadIndexedWindowDword(handle, 7, 2559));
    EXPECT_EQ(SIM_FW10_INDEXED_WINDOW_BASE | 4u << 20 | 17, _KepTeskReadIndexedWindowDword(handle, 4, 17));
    EXPECT_TRUE(TeskWritesOf(kJ23Bus, [&] { EXPECT_EQ(0u, _KepTeskReadIndexedWindowDword(handle, 7, 2560)); }).empty());
    EXPECT_EQ(0u, _KepTeskReadIndexedWindowDword(handle, 9, 0));
    EXPECT_EQ(0u, _KepTeskReadIndexedWindowDword(handle, 12, 0));
}

// The fuse word cut into its bit-reversed fields, in each generation's
// layout; field 1 outside 6-12 or a zero word is not valid.
TEST_F(TeskDiagTest, FuseWordFieldsAreTakenBitReversed)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        uint32_t Low, High;
        uint64_t Word;
        KEP_STATUS Status;
        uint32_t Fields[8];
        bool Flag4, Flag5, WordFlag;
    } cases[] = {
        {"later generations", kJ23Bus, 0x1603C, 0x16040,
         0x1ull | 0xCull | 0x40ull | 1ull << 12 | 1ull << 13 | 1ull << 25 | 1ull << 26 | 1ull << 56 | 1ull << 63,
         KEP_SUCCESS, {2, 12, 32, 16, 32, 1, 1, 0}, true, false, true},
        {"later generations, field 1 out of range", kJ23Bus, 0x1603C, 0x16040, 1ull << 5, KEP_STATUS_NOT_IMPLEMENTED,
         {0, 1, 0, 0, 0, 0, 0, 0}, false, false, false},
        {"J21", kJ21Bus, 0x16004, 0x16008,
         0x1ull | 0x18ull | 1ull << 12 | 1ull << 22 | 1ull << 35 | 1ull << 36 | 1ull << 49 | 1ull << 50, KEP_SUCCESS,
         {2, 6, 0, 512, 0, 1, 512, 1}, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        KEP_ADAPTER_HANDLE handle = Open(c.Bus);
        ASSERT_NE(nullptr, handle);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, c.Low, static_cast<uint32_t>(c.Word)));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, c.High, static_cast<uint32_t>(c.Word >> 32)));
        TESK_FUSE_WORD fuse = {};
        const bool j21 = c.Bus == kJ21Bus;
        EXPECT_EQ(c.Status, j21 ? _KepTeskDecodeFuseWordJ21(handle, &fuse) : _KepTeskDecodeFuseWord(handle, &fuse));
        EXPECT_EQ(c.Word, fuse.Raw);
        for (uint32_t f = 0; f < 8; f++) {
            EXPECT_EQ(c.Fields[f], fuse.Field[f]) << "field " << f;
        }
        EXPECT_EQ(c.Flag4, fuse.Field4Flag);
        EXPECT_EQ(c.Flag5, fuse.Field5Flag);
        EXPECT_EQ(c.WordFlag, fuse.WordFlag);
        EXPECT_EQ(c.Status == KEP_SUCCESS, fuse.Valid);
        // A zero word decodes nothing.
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, c.Low, 0));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, c.High, 0));
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED,
                  j21 ? _KepTeskDecodeFuseWordJ21(handle, &fuse) : _KepTeskDecodeFuseWord(handle, &fuse));
        EXPECT_FALSE(fuse.Valid);
    }
}

// External loopback of a J23 fiber port: recorded without analog changes
// (no serial SFI module), and cleared by writing the default analog
// settings, page by page, under the MAC-register semaphore.
TEST_F(TeskDiagTest, J23ExternalLoopbackClearWritesTheDefaultAnalogSettings)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ23Bus);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(KEP_SUCCESS, _KepTeskApplyLoopbackMode(handle, KEP_LOOPBACK_EXTERNAL));
    EXPECT_EQ(KEP_LOOPBACK_EXTERNAL, _KepTeskGetInterface(handle)->LoopbackMode);
    ASSERT_EQ(KEP_SUCCESS, _KepTeskRevertLoopbackMode(handle, KEP_LOOPBACK_EXTERNAL));
    const struct {
        uint32_t Page, Register;
        uint8_t Value;
    } analog[] = {{4, 0x79, 0x34}, {4, 0x82, 0x18}, {7, 0x03, 0xC0}, {7, 0x07, 0x80}, {7, 0x1B, 0x80},
                  {7, 0x3B, 0xA0}, {13, 0x02, 0x88}, {13, 0x1D, 0x88}, {13, 0x20, 0x90}, {13, 0x29, 0x98}};
    for (const auto &a : analog) {
        SCOPED_TRACE(a.Register);
        EXPECT_EQ(a.Value, SimFw10AnalogRegister(TeskSimDevice(kJ23Bus), a.Page, a.Register)) << "page " << a.Page;
    }
    EXPECT_EQ(KEP_LOOPBACK_NONE, _KepTeskGetInterface(handle)->LoopbackMode);
}

} // namespace
