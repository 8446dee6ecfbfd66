// Transmit and receive on simulated 10-gigabit adapters, through the access
// layer: frames sent in MAC loopback come back byte for byte on the receive
// queue whatever the descriptor formats and the transmit counting method,
// frames sent without loopback reach the wire and leave the receive ring
// untouched, the queue resources are sized and refused as their counts
// say, every DMA block is given back at release, and the loopback
// sequences write their registers in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "loopback_round_trip.h"
#include "esxinosstate_i.h"
#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "kepos_system.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "tesk_i_link.h"
#include "sim_fw10.h"
#include "sim_fw10_queues.h"
#include "sim_host_fixture.h"
#include "sim_os_session.h"
#include "sim_moxdriver.h"
#include "tesk_i.h"
#include "tesk_i_loopback.h"
#include "tesk_sim_writes.h"
#include "tesk_txrx.h"

namespace {

constexpr uint8_t kJ46Bus = 0x41;
constexpr uint8_t kJ47Bus = 0x42;
constexpr uint8_t kJ21Bus = 0x44;
constexpr uint8_t kJ21Rev0Bus = 0x45;
constexpr uint32_t kPolls = 10;

// A J46 and a J47 adapter beside the own kernel access driver, whose DMA
// memory holds the rings; both log the register writes they take. Both are
// copper boards with their 10GBASE-T PHY on MDIO, which the loopback
// detection reads.
constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n"
                         "\n[adapter j46]\nfamily = 10g\nlocation = 0000:41:00.0\ndevice = 0x1528\ndriver = teskn\n"
                         "proc_listed = yes\nregister_write_log = yes\nexternal_phy = mdio\nphy_id = 0x01540250\n"
                         "\n[adapter j21]\nfamily = 10g\nlocation = 0000:44:00.0\ndevice = 0x10C6\ndriver = teskn\n"
                         "revision = 0x01\nproc_listed = yes\nregister_write_log = yes\n"
                         "\n[adapter j21r0]\nfamily = 10g\nlocation = 0000:45:00.0\ndevice = 0x10C6\ndriver = teskn\n"
                         "revision = 0x00\nproc_listed = yes\nregister_write_log = yes\n"
                         "\n[adapter j47]\nfamily = 10g\nlocation = 0000:42:00.0\ndevice = 0x1563\ndriver = teskn\n"
                         "proc_listed = yes\nregister_write_log = yes\nexternal_phy = mdio\nphy_id = 0x01540250\n";

using Frame = std::vector<uint8_t>;

Frame MakeFrame(uint32_t Length, uint8_t Seed)
{
    Frame frame(Length);
    for (uint32_t i = 0; i < Length; i++) {
        frame[i] = static_cast<uint8_t>(Seed + i * 7);
    }
    return frame;
}

class TeskTxRxTest : public ::testing::Test {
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
    KEP_ADAPTER_HANDLE Open(uint8_t Bus, uint32_t Flags = 0)
    {
        Close();
        KEP_DEVICE_LOCATION location = {};
        location.Bus = Bus;
        EXPECT_EQ(KEP_SUCCESS, KepInitializeAdapter(location, nullptr, &handle_, Flags));
        // The PHY identified, as the driver's bring-up does, so the loopback
        // detection knows the copper PHY it reads.
        EXPECT_EQ(KEP_SUCCESS, _KepTeskInitializePhy(handle_));
        return handle_;
    }
    void Close()
    {
        if (handle_ != nullptr) {
            (void)KepReleaseAdapter(handle_);
            handle_ = nullptr;
        }
    }
    static uint32_t DmaBlocksInUse()
    {
        uint32_t used = 0;
        for (const auto &entry : _KepOsState().NonPaged) {
            used += entry.Used != 0 ? 1u : 0u;
        }
        return used;
    }
    // Queue 0 of both directions selected (allocated and programmed) and
    // both units on.
    static void StartQueues(KEP_ADAPTER_HANDLE Handle)
    {
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(Handle, 0));
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(Handle, 0));
        ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(Handle, true));
        ASSERT_EQ(KEP_SUCCESS, KepSetReceiveUnit(Handle, true));
    }
    static void SetLoopback(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
    {
        KEP_LINK_SETTINGS settings = _KepTeskGetAdapter(Handle)->LinkSettings;
        settings.LoopbackMode = Mode;
        ASSERT_EQ(KEP_SUCCESS, _KepTeskApplyLoopbackSettings(Handle, &settings));
    }
    SimOsSession session_;
    KEP_ADAPTER_HANDLE handle_ = nullptr;
};

TEST_F(TeskTxRxTest, FramesComeBackByteForByteInMacLoopback)
{
    struct Case {
        const char *What;
        uint8_t Bus;
        uint32_t TxType;
        uint32_t RxType;
        uint32_t Method;
    };
    const Case cases[] = {
        {"J46 legacy, descriptor write-back", kJ46Bus, TESK_DESCRIPTOR_LEGACY, TESK_DESCRIPTOR_LEGACY,
         TESK_METHOD_WRITEBACK},
        {"J46 advanced, head/tail registers", kJ46Bus, TESK_DESCRIPTOR_ADVANCED, TESK_DESCRIPTOR_ADVANCED,
         TESK_METHOD_HEAD_TAIL},
        {"J47 legacy into advanced, head write-back", kJ47Bus, TESK_DESCRIPTOR_LEGACY, TESK_DESCRIPTOR_ADVANCED,
         TESK_METHOD_HEAD_WRITEBACK},
        {"J47 default counting", kJ47Bus, TESK_DESCRIPTOR_ADVANCED, TESK_DESCRIPTOR_LEGACY, TESK_METHOD_DEFAULT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        KEP_ADAPTER_HANDLE handle = Open(c.Bus);
        ASSERT_NE(nullptr, handle);
        ASSERT_EQ(KEP_SUCCESS, KepSetResourceCalculationMethod(handle, c.Method, 1));
        ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, c.TxType));
        ASSERT_EQ(KEP_SUCCESS, KepSetRxDescriptorType(handle, c.RxType));
        StartQueues(handle);
        SetLoopback(handle, KEP_LOOPBACK_MAC);
        uint32_t mode = 0;
        ASSERT_EQ(KEP_SUCCESS, _KepTeskGetLoopbackMode(handle, &mode));
        EXPECT_EQ(KEP_LOOPBACK_MAC, mode);
        // More frames than the transmit ring of queue 0 holds (32), so that
        // both rings wrap.
        for (uint32_t n = 0; n < 40; n++) {
            SCOPED_TRACE(n);
            ASSERT_NO_FATAL_FAILURE(
                ExpectFrameLoopsBack(handle, MakeFrame(60 + (n * 97) % 1400, static_cast<uint8_t>(n)), kPolls));
        }
        EXPECT_TRUE(SimFw10WireFrames(TeskSimDevice(c.Bus)).empty());
        Close();
    }
}

TEST_F(TeskTxRxTest, FreeDescriptorsByMethodAndTheLastThree)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ46Bus);
    // The queue is selected but the transmit unit stays off: the device
    // takes nothing, so the tail runs ahead of the head.
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle, 0));
    TESK_TX_QUEUE *queue = &_KepTeskGetInterface(handle)->TxQueues[0];
    ASSERT_EQ(32u, queue->Count);
    uint32_t free = 0;
    ASSERT_EQ(KEP_SUCCESS, KepSetResourceCalculationMethod(handle, TESK_METHOD_WRITEBACK, 1));
    ASSERT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(handle, 0, &free));
    EXPECT_EQ(31u, free); // a zeroed ring: all but one
    // The head write-back word at the descriptor count is refused.
    ASSERT_EQ(KEP_SUCCESS, KepSetResourceCalculationMethod(handle, TESK_METHOD_HEAD_WRITEBACK, 1));
    uint8_t *word = SimMoxResolveMemory(queue->HeadWriteBackPhysical, 4);
    ASSERT_NE(nullptr, word);
    word[0] = static_cast<uint8_t>(queue->Count);
    EXPECT_EQ(KEP_STATUS_HEAD_WRITEBACK_FAILED, KepGetTransmitDescriptorCountOnQueue(handle, 0, &free));
    // By head and tail: 28 context descriptors leave 3 free.
    ASSERT_EQ(KEP_SUCCESS, KepSetResourceCalculationMethod(handle, TESK_METHOD_HEAD_TAIL, 1));
    uint32_t reporting[4] = {0, 0, TESK_TX_KIND_CONTEXT | TESK_TX_REPORT_STATUS_BIT, 0};
    uint32_t silent[4] = {0, 0, TESK_TX_KIND_CONTEXT, 0};
    for (int i = 0; i < 28; i++) {
        ASSERT_EQ(KEP_SUCCESS, KepTransmitContextDescriptorOnQueue(handle, 0, reporting));
    }
    ASSERT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(handle, 0, &free));
    EXPECT_EQ(3u, free);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepTransmitContextDescriptorOnQueue(handle, 0, silent));
    EXPECT_EQ(28u, queue->Next); // refused before anything moved
    EXPECT_EQ(KEP_SUCCESS, KepTransmitContextDescriptorOnQueue(handle, 0, reporting));
    EXPECT_EQ(29u, queue->Next);
}

TEST_F(TeskTxRxTest, WithoutLoopbackFramesReachTheWireAndNothingIsReceived)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ46Bus);
    StartQueues(handle);
    SetLoopback(handle, KEP_LOOPBACK_NONE);
    const Frame sent = MakeFrame(128, 3);
    Frame copy = sent;
    ASSERT_EQ(KEP_SUCCESS, KepTransmitDataAndConfirmOnQueue(handle, 0, copy.data(), 128, kPolls, nullptr));
    const auto wire = SimFw10WireFrames(TeskSimDevice(kJ46Bus));
    ASSERT_EQ(1u, wire.size());
    EXPECT_EQ(sent, wire[0]);
    TESK_RX_QUEUE before = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetReceiveQueueRecord(handle, &before));
    uint32_t length = 2048;
    Frame buffer(length);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE,
              KepReceiveDataAndDescriptorOnQueue(handle, 0, buffer.data(), &length, nullptr, nullptr));
    TESK_RX_QUEUE after = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetReceiveQueueRecord(handle, &after));
    EXPECT_EQ(before.Next, after.Next);
}

TEST_F(TeskTxRxTest, QueueResourcesFollowTheirCountsAndAreAllGivenBack)
{
    const uint32_t blocksBefore = DmaBlocksInUse();
    KEP_ADAPTER_HANDLE handle = Open(kJ46Bus);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(handle);
    struct Case {
        const char *What;
        uint32_t Requested;
        KEP_STATUS Status;
        uint32_t Count;
    };
    const Case cases[] = {
        {"five rounds up to eight", 5, KEP_SUCCESS, 8},
        {"0 is the default", 0, KEP_SUCCESS, 64},
        {"all ones is the default", TESK_DEFAULT_COUNT, KEP_SUCCESS, 64},
        {"a count that rounds to zero", 0xFFFFFFF9u, KEP_STATUS_RESOURCE_ALLOCATION_FAILED, 0},
        {"the last count that rounds to zero", 0xFFFFFFFEu, KEP_STATUS_RESOURCE_ALLOCATION_FAILED, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TESK_TX_QUEUE &tx = interface->TxQueues[1];
        EXPECT_EQ(c.Status, _KepTeskAllocateTransmitQueue(handle, &tx, c.Requested));
        EXPECT_EQ(c.Count, tx.Count);
        EXPECT_EQ(c.Count == 0, tx.Ring == nullptr);
        _KepTeskFreeTransmitQueue(handle, &tx);
        EXPECT_EQ(c.Status, _KepTeskAllocateReceiveQueue(handle, 2, c.Requested));
        const TESK_RX_QUEUE &rx = interface->RxQueues[2];
        EXPECT_EQ(c.Count == 64 ? 8u : c.Count, rx.Count); // queues but 0 default to 8
        EXPECT_EQ(rx.Count, rx.BufferCount);
        EXPECT_EQ(KEP_SUCCESS, KepFreeReceiveResourcesPerQueue(handle, 2));
    }
    // The defaults of the transmit operation: 32 for queue 0, 8 for the others.
    ASSERT_EQ(KEP_SUCCESS, KepAllocateTransmitResources(handle, 0, 0));
    EXPECT_EQ(32u, interface->TxQueues[0].Count);
    EXPECT_EQ(8u, interface->TxQueues[interface->TxQueueCount - 1].Count);
    ASSERT_EQ(KEP_SUCCESS, KepAllocateReceiveResources(handle, 0, 0));
    EXPECT_EQ(64u, interface->RxQueues[0].Count);
    // Selection and records by index refuse the index equal to the count.
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetCurrentTxQueue(handle, interface->TxQueueCount));
    TESK_TX_QUEUE record = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetTransmitQueueRecordByIndex(handle, interface->TxQueueCount, &record));
    // Moving receive resources onto a queue that has a ring leaves both as they were.
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, 3));
    void *ring0 = interface->RxQueues[0].Ring;
    void *ring3 = interface->RxQueues[3].Ring;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepAllocateReceiveResourcesPerQueue(handle, 3, 0));
    EXPECT_EQ(ring0, interface->RxQueues[0].Ring);
    EXPECT_EQ(ring3, interface->RxQueues[3].Ring);
    // A move onto a free queue hands the ring over.
    ASSERT_EQ(KEP_SUCCESS, KepAllocateReceiveResourcesPerQueue(handle, 5, 0));
    EXPECT_EQ(ring0, interface->RxQueues[5].Ring);
    EXPECT_EQ(nullptr, interface->RxQueues[0].Ring);
    EXPECT_EQ(5u, KepGetCurrentRxQueue(handle));
    EXPECT_GT(DmaBlocksInUse(), blocksBefore);
    Close();
    EXPECT_EQ(blocksBefore, DmaBlocksInUse());
}

TEST_F(TeskTxRxTest, MacLoopbackWritesItsRegistersInOrderAndOnlyWhenTheModeChanges)
{
    using Write = SimFw10RegisterWrite;
    KEP_ADAPTER_HANDLE handle = Open(kJ47Bus);
    struct Step {
        const char *What;
        uint32_t Mode;
        std::vector<Write> Writes;
    };
    const Step steps[] = {
        {"MAC loopback on: 0x4330 bit 0, then 0x4240 bit 15", KEP_LOOPBACK_MAC, {{0x4330, 0x1}, {0x4240, 0x8000}}},
        {"the same mode again writes nothing", KEP_LOOPBACK_MAC, {}},
        {"off: 0x4240 bit 15 cleared, then 0x4330 bit 0", KEP_LOOPBACK_NONE, {{0x4240, 0x0}, {0x4330, 0x0}}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.What);
        EXPECT_EQ(step.Writes, TeskMacWritesOf(kJ47Bus, [&] { SetLoopback(handle, step.Mode); }));
        EXPECT_EQ(step.Mode, _KepTeskGetInterface(handle)->LoopbackMode);
    }
    // A mode without a sequence on this generation is refused.
    KEP_LINK_SETTINGS settings = _KepTeskGetAdapter(handle)->LinkSettings;
    settings.LoopbackMode = KEP_LOOPBACK_TRANSCEIVER;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepTeskApplyLoopbackSettings(handle, &settings));
}

TEST_F(TeskTxRxTest, ResetAppliesTheRequestedLoopbackMode)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ46Bus);
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(handle);
    struct Case {
        const char *What;
        uint32_t Mode;
        bool MacLoopbackBit;
    };
    const Case cases[] = {
        {"MAC loopback asked for", KEP_LOOPBACK_MAC, true},
        {"kept on a second reset", KEP_LOOPBACK_MAC, true},
        {"none asked for clears it", KEP_LOOPBACK_NONE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        adapter->LinkSettings.LoopbackMode = c.Mode;
        (void)KepResetAdapter(handle);
        EXPECT_EQ(c.Mode, adapter->LinkSettings.LoopbackMode);
        EXPECT_EQ(c.MacLoopbackBit, (SimFw10Peek(TeskSimDevice(kJ46Bus), 0x4240) & 0x8000u) != 0);
        EXPECT_EQ(0u, KepGetCurrentTxQueue(handle));
        EXPECT_EQ(80u, adapter->PostResetWait);
    }
}

} // namespace

namespace {
// Every frame ready on receive queue 0, in order.
std::vector<Frame> ReceiveAll(KEP_ADAPTER_HANDLE Handle)
{
    std::vector<Frame> frames;
    for (;;) {
        Frame buffer(2048, 0);
        uint32_t length = static_cast<uint32_t>(buffer.size());
        if (KepReceiveDataAndDescriptorOnQueue(Handle, 0, buffer.data(), &length, nullptr, nullptr) != KEP_SUCCESS) {
            return frames;
        }
        buffer.resize(length);
        frames.push_back(buffer);
    }
}

uint32_t Register(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(Handle, Offset, &value));
    return value;
}
} // namespace

// A ring pre-loaded with the packets of an area, round-robin over its
// descriptors (done bit preset, the tail kept), then handed to the device
// in one tail move: in MAC loopback every frame comes back byte for byte,
// in the order the descriptors use the packets.
TEST_F(TeskTxRxTest, PreloadedRingTransmitsItsPacketsRoundRobin)
{
    const struct {
        const char *What;
        uint32_t Type;
        uint32_t Command;
    } cases[] = {{"legacy", TESK_DESCRIPTOR_LEGACY, 0x0B000000u}, {"advanced", TESK_DESCRIPTOR_ADVANCED, 0x2B300000u}};
    constexpr uint32_t kPackets = 10, kSize = 128;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        KEP_ADAPTER_HANDLE handle = Open(kJ46Bus);
        ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, c.Type));
        StartQueues(handle);
        SetLoopback(handle, KEP_LOOPBACK_MAC);
        Frame area;
        for (uint32_t p = 0; p < kPackets; p++) {
            const Frame frame = MakeFrame(kSize, static_cast<uint8_t>(0x30 + p));
            area.insert(area.end(), frame.begin(), frame.end());
        }
        TESK_TX_QUEUE *queue = &_KepTeskGetInterface(handle)->TxQueues[0];
        const uint32_t ring = queue->Count;
        ASSERT_EQ(32u, ring);
        // Loaded only: every descriptor of the ring, the tail where it was.
        const uint32_t tail = Register(handle, queue->TailRegister);
        uint32_t count = 0xFFFFFFFFu;
        ASSERT_EQ(KEP_SUCCESS, KepLoadPackets(handle, 0, area.data(), kPackets * kSize, kSize, &count));
        EXPECT_EQ(ring, count);
        EXPECT_EQ(tail, Register(handle, queue->TailRegister));
        for (uint32_t d = 0; d < ring; d++) {
            uint32_t w[4] = {};
            ASSERT_EQ(KEP_SUCCESS, _KepTeskReadRingDescriptor(queue->Ring, (tail + d) % ring, w));
            EXPECT_EQ(c.Command | kSize, w[2]) << d;
            EXPECT_EQ(TESK_DESCRIPTOR_DONE, w[3]) << d;
            uint32_t first[4] = {};
            ASSERT_EQ(KEP_SUCCESS, _KepTeskReadRingDescriptor(queue->Ring, (tail + d % kPackets) % ring, first));
            EXPECT_EQ(first[0], w[0]) << d; // the same packet's buffer
        }
        // Handed over: all but one descriptor, from the tail on.
        count = ring;
        ASSERT_EQ(KEP_SUCCESS, KepTransmitPackets(handle, 0, nullptr, 0, 0, &count));
        EXPECT_EQ(ring - 1, count);
        EXPECT_EQ((tail + ring - 1) % ring, Register(handle, queue->TailRegister));
        const std::vector<Frame> received = ReceiveAll(handle);
        ASSERT_EQ(ring - 1, received.size());
        for (uint32_t d = 0; d < received.size(); d++) {
            EXPECT_EQ(MakeFrame(kSize, static_cast<uint8_t>(0x30 + d % kPackets)), received[d]) << d;
        }
        Close();
    }
    // A request smaller than the ring uses that many descriptors; a packet
    // area shorter than one packet is refused.
    KEP_ADAPTER_HANDLE handle = Open(kJ46Bus);
    StartQueues(handle);
    Frame area = MakeFrame(3 * kSize, 1);
    uint32_t count = 5;
    ASSERT_EQ(KEP_SUCCESS, KepLoadPackets(handle, 0, area.data(), 3 * kSize, kSize, &count));
    EXPECT_EQ(5u, count);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskLoadPackets(handle, 0, area.data(), kSize - 1, kSize, &count));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskTransmitPackets(handle, 0, nullptr, 0, 0, nullptr));
}

// Blast transmission: one ring size over every transmit queue and the
// packets packed into 64-byte slots of the pool buffers; loading runs on
// to the next queue at the end of a ring; a re-arm moves the tail behind
// the head the device wrote back, and the loaded frames come back in MAC
// loopback byte for byte.
TEST_F(TeskTxRxTest, BlastResourcesLoadAcrossQueuesAndRearm)
{
    KEP_ADAPTER_HANDLE handle = Open(kJ46Bus);
    StartQueues(handle);
    SetLoopback(handle, KEP_LOOPBACK_MAC);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(handle);
    const uint32_t queues = interface->TxQueueCount;
    ASSERT_GT(queues, 1u);
    // Too many descriptors for a ring: refused, and the default
    // resources come back.
    uint32_t total = queues * 0x2001u;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepAllocateTxBlastResources(handle, 100, &total));
    EXPECT_EQ(32u, interface->TxQueues[0].Count);
    EXPECT_EQ(nullptr, interface->TxBlast);

    total = queues * 5; // five a queue round up to eight
    ASSERT_EQ(KEP_SUCCESS, KepAllocateTxBlastResources(handle, 100, &total));
    EXPECT_EQ(queues * 8, total);
    ASSERT_NE(nullptr, interface->TxBlast);
    EXPECT_EQ(128u, interface->TxBlast->SlotSize);
    EXPECT_EQ(_KepTeskBufferSize() / 128, interface->TxBlast->PacketsPerBuffer);
    for (uint32_t q = 0; q < queues; q++) {
        EXPECT_EQ(8u, interface->TxQueues[q].Count) << q;
        EXPECT_EQ(static_cast<uint32_t>(interface->TxQueues[q].RingPhysical),
                  Register(handle, TESK_REG_TX_RING(q) + TESK_RING_BASE_LOW))
            << q;
    }
    for (uint32_t n = 0; n < 10; n++) {
        Frame frame = MakeFrame(100, static_cast<uint8_t>(0x50 + n));
        ASSERT_EQ(KEP_SUCCESS, KepLoadTxBlastPacket(handle, frame.data(), 100)) << n;
    }
    // Eight on queue 0, the next two on queue 1; slot after slot of the
    // first buffer.
    EXPECT_EQ(1u, interface->CurrentTxQueue);
    EXPECT_EQ(0u, interface->TxQueues[0].Next);
    EXPECT_EQ(2u, interface->TxQueues[1].Next);
    uint32_t first[4] = {}, ninth[4] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepTeskReadRingDescriptor(interface->TxQueues[0].Ring, 0, first));
    ASSERT_EQ(KEP_SUCCESS, _KepTeskReadRingDescriptor(interface->TxQueues[1].Ring, 1, ninth));
    EXPECT_EQ(first[0] + 9 * 128, ninth[0]);
    EXPECT_EQ(0x0B000000u | 100, ninth[2]);
    EXPECT_EQ(TESK_DESCRIPTOR_DONE, ninth[3]);
    Frame tooLong = MakeFrame(129, 0);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepLoadTxBlastPacket(handle, tooLong.data(), 129));

    // The device wrote back head 3: the tail goes to 2, seven descriptors
    // are the hardware's; the device sends descriptors 0 and 1.
    TESK_TX_QUEUE *queue = &interface->TxQueues[0];
    uint8_t *word = SimMoxResolveMemory(queue->HeadWriteBackPhysical, 4);
    ASSERT_NE(nullptr, word);
    word[0] = 3;
    uint32_t count = 0;
    const auto writes = TeskWritesOf(kJ46Bus, [&] { ASSERT_EQ(KEP_SUCCESS, KepRearmTxBlastQueue(handle, 0, &count)); });
    EXPECT_EQ(7u, count);
    EXPECT_EQ((std::vector<SimFw10RegisterWrite>{{queue->TailRegister, 2}}), writes);
    EXPECT_EQ(2u, queue->Next);
    const std::vector<Frame> received = ReceiveAll(handle);
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ(MakeFrame(100, 0x50), received[0]);
    EXPECT_EQ(MakeFrame(100, 0x51), received[1]);
    word[0] = 8;
    EXPECT_EQ(KEP_STATUS_HEAD_WRITEBACK_FAILED, KepRearmTxBlastQueue(handle, 0, &count));
}

// External loopback of the copper ports: the 10GBASE-T PHY's loopback bit
// (PHY 1.0xE400 bit 15) set and recorded, on the J47 the PHY's link watch
// (3.0xC485) switched on after the link wait; the clear puts both back.
TEST_F(TeskTxRxTest, ExternalLoopbackOfTheCopperPorts)
{
    for (uint8_t bus : {kJ46Bus, kJ47Bus}) {
        SCOPED_TRACE(int{bus});
        KEP_ADAPTER_HANDLE handle = Open(bus);
        ASSERT_NE(nullptr, handle);
        uint16_t value = 0;
        ASSERT_EQ(KEP_SUCCESS, _KepTeskApplyLoopbackMode(handle, KEP_LOOPBACK_EXTERNAL));
        EXPECT_EQ(KEP_LOOPBACK_EXTERNAL, _KepTeskGetInterface(handle)->LoopbackMode);
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(handle, 1, 0xE400, &value));
        EXPECT_EQ(0x8000u, value & 0x8000u);
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(handle, 3, 0xC485, &value));
        EXPECT_EQ(bus == kJ47Bus ? 0x14u : 0u, value);
        ASSERT_EQ(KEP_SUCCESS, _KepTeskRevertLoopbackMode(handle, KEP_LOOPBACK_EXTERNAL));
        EXPECT_EQ(KEP_LOOPBACK_NONE, _KepTeskGetInterface(handle)->LoopbackMode);
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(handle, 1, 0xE400, &value));
        EXPECT_EQ(0u, value & 0x8000u);
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(handle, 3, 0xC485, &value));
        EXPECT_EQ(0u, value);
        // PHY loopback reaches its register of the PHY's device too: the
        // J47's system loopback bits, the J46's PCS loopback bit.
        const uint32_t device = bus == kJ47Bus ? 30 : 3, reg = bus == kJ47Bus ? 0xC47A : 0;
        const uint16_t bits = bus == kJ47Bus ? 0x0803 : 0x4000;
        ASSERT_EQ(KEP_SUCCESS, _KepTeskApplyLoopbackMode(handle, KEP_LOOPBACK_PHY));
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(handle, device, reg, &value));
        EXPECT_EQ(bits, value & bits);
        ASSERT_EQ(KEP_SUCCESS, _KepTeskRevertLoopbackMode(handle, KEP_LOOPBACK_PHY));
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(handle, device, reg, &value));
        EXPECT_EQ(0u, value & bits);
        Close();
    }
}

// J21 parts in MAC loopback: frames come back byte for byte, on revision 0
// with every descriptor word kept inverted in memory.
TEST_F(TeskTxRxTest, J21FramesComeBackByteForByteInMacLoopback)
{
    for (uint8_t bus : {kJ21Bus, kJ21Rev0Bus}) {
        SCOPED_TRACE(int{bus});
        KEP_DEVICE_LOCATION location = {};
        location.Bus = bus;
        ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(location, nullptr, &handle_, 0));
        KEP_ADAPTER_HANDLE handle = handle_;
        StartQueues(handle);
        SetLoopback(handle, KEP_LOOPBACK_MAC);
        for (uint32_t n = 0; n < 40; n++) {
            SCOPED_TRACE(n);
            ASSERT_NO_FATAL_FAILURE(
                ExpectFrameLoopsBack(handle, MakeFrame(60 + (n * 97) % 1400, static_cast<uint8_t>(n)), kPolls));
        }
        // Revision 0 keeps the descriptors inverted in memory: the receive
        // ring's entries hold the complement of their buffer addresses.
        TESK_RX_QUEUE *rx = &_KepTeskGetInterface(handle)->RxQueues[0];
        const uint8_t *entry = SimMoxResolveMemory(rx->RingPhysical, TESK_DESCRIPTOR_BYTES);
        ASSERT_NE(nullptr, entry);
        uint64_t address = 0;
        std::memcpy(&address, entry, sizeof(address));
        EXPECT_EQ(bus == kJ21Rev0Bus ? ~rx->BufferPhysical[0] : rx->BufferPhysical[0], address);
        // The pre-loaded ring, too.
        Frame area = MakeFrame(4 * 100, 9);
        uint32_t count = 8;
        ASSERT_EQ(KEP_SUCCESS, KepTransmitPackets(handle, 0, area.data(), 400, 100, &count));
        EXPECT_EQ(8u, count);
        uint32_t ready = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetReceiveResourceCountOnQueue(handle, 0, &ready));
        EXPECT_EQ(8u, ready);
        for (uint32_t d = 0; d < 8; d++) {
            Frame buffer(2048, 0);
            uint32_t length = 2048;
            ASSERT_EQ(KEP_SUCCESS, KepReceiveDataAndDescriptorOnQueue(handle, 0, buffer.data(), &length, nullptr, nullptr));
            buffer.resize(length);
            EXPECT_EQ(Frame(area.begin() + (d % 4) * 100, area.begin() + (d % 4) * 100 + 100), buffer) << d;
        }
        Close();
    }
}
