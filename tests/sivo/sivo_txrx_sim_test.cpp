// Diagnostic transmit and receive of a simulated 100-gigabit adapter
// brought up for transmit and receive with the kernel access driver: rings
// allocated with their rounded counts, set up at start, frames sent through
// the device's MAC loopback and received back byte for byte, and every
// ring given back (the run is under ASan, which reports what leaks).
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicegen_ops_i.h"
#include "kepbytes.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepmemoryaccess.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "sim_fw100_i.h"
#include "sivo_fltr.h"
#include "sivo_lan_txq.h"
#include "sivo_sched_fixture.h"
#include "sivo_port_cmds.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"

namespace {

// The bring-up for transmit and receive stops today where the shared code
// builds the switch configuration; the adapter comes up with the admin
// queue, its port gets its scheduler tree, the module's VSI its context and
// its LAN queues, and the transmit/receive preparation and its slots are
// added as that bring-up adds them.
class SivoTxRx : public SivoSchedPort {
protected:
    uint32_t InitFlags() const override { return SIVO_INIT_FLAG_REGULAR_ADMINQ; }
    bool KernelAccessDriver() const override { return true; }
    void SetUp() override
    {
        SivoSchedPort::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        AddVsi(SIVO_TXRX_VSI_HANDLE, kVsiNum);
        const uint16_t maxqs[SIVO_MAX_TRAFFIC_CLASS] = {64};
        ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_vsi_lan(pi_, SIVO_TXRX_VSI_HANDLE, 0x01, maxqs));
        KEP_ADAPTER_STRUCTURE *record = _KepSivoGetAdapter(handle_);
        record->InitFlags |= SIVO_INIT_FLAG_TXRX;
        ASSERT_EQ(KEP_SUCCESS, _KepSivoInitializeAdapterTxRx(record));
        ASSERT_EQ(KEP_SUCCESS, _KepSivoSetFunctionTable(handle_, record->InitFlags));
    }
    void TearDown() override
    {
        // The queues leave the firmware before the VSI goes.
        if (handle_ != nullptr) {
            _KepSivoReleaseTxRx(handle_);
        }
        SivoSchedPort::TearDown();
    }

    SIVO_TXRX_STATE *State() { return hw_->txrx; }
    static constexpr uint16_t kVsiNum = SIM_FW100_OWN_VSI_BASE;
    // Rings of queue 0 allocated, set up at start, the contexts given and
    // the MAC loopback on.
    void StartLoopback(uint32_t TxCount, uint32_t RxCount)
    {
        ASSERT_EQ(KEP_SUCCESS, KepAllocateTransmitResources(handle_, TxCount, 0));
        ASSERT_EQ(KEP_SUCCESS, KepAllocateReceiveResources(handle_, RxCount, 0));
        ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(handle_));
        ASSERT_EQ(SIVO_SUCCESS, sivo_aq_set_mac_loopback(hw_, true, nullptr));
    }
    static std::vector<uint8_t> Frame(uint32_t Length, uint8_t Seed)
    {
        std::vector<uint8_t> frame(Length);
        for (uint32_t i = 0; i < Length; i++) {
            frame[i] = static_cast<uint8_t>(Seed + i * 7u + (i >> 8));
        }
        return frame;
    }
};

TEST_F(SivoTxRx, BringUpPreparesTheQueueRecordsAndTheMaximumPacketSize)
{
    ASSERT_NE(nullptr, State());
    EXPECT_EQ(64u, KepGetTxQueueCount(handle_));
    EXPECT_EQ(64u, KepGetRxQueueCount(handle_));
    EXPECT_EQ(SIVO_MAX_PACKET_SIZE, _KepSivoGetAdapter(handle_)->ApiState.MaxPacketSize);
    uint32_t size = 0;
    EXPECT_EQ(KEP_SUCCESS, KepGetMaxPacketSize(handle_, &size));
    EXPECT_EQ(SIVO_MAX_PACKET_SIZE, size);
    // PXE mode went off at bring-up; it cannot be switched on.
    EXPECT_EQ(1u, SimDeviceStoredRegister(SivoSimDevice(), SIVO_REG_PXE_MODE));
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, _KepSivoSetPxeMode(handle_, true));
    EXPECT_EQ(KEP_SUCCESS, _KepSivoSetPxeMode(handle_, false));
}

// Ring sizes: a request rounds up to a multiple of 8, and 0 or all ones
// take the default count of the direction.
TEST_F(SivoTxRx, RingCountsRoundUpToEightAndDefaultByDirection)
{
    const struct {
        uint32_t Request;
        uint32_t Tx;
        uint32_t Rx;
    } cases[] = {{13, 16, 16}, {0, 128, 64}, {0xFFFFFFFFu, 128, 64}, {8, 8, 8}, {100, 104, 104}};
    uint32_t queue = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Request);
        ASSERT_EQ(KEP_SUCCESS, _KepSivoAllocateTransmitResourcesPerQueue(handle_, queue, c.Request));
        ASSERT_EQ(KEP_SUCCESS, KepAllocateReceiveResourcesPerQueue(handle_, queue, c.Request));
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle_, queue));
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle_, queue));
        uint32_t amount = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetTxResourceAllocationAmount(handle_, &amount));
        EXPECT_EQ(c.Tx, amount);
        EXPECT_EQ(KEP_SUCCESS, KepGetRxResourceAllocationAmount(handle_, &amount));
        EXPECT_EQ(c.Rx, amount);
        EXPECT_EQ(queue, KepGetCurrentTxQueue(handle_));
        EXPECT_NE(nullptr, State()->Tx[queue].HeadWriteBack);
        EXPECT_EQ(0u, State()->Tx[queue].RingPhysical % 4096);
        for (uint32_t i = 0; i < State()->Tx[queue].Count; i++) {
            ASSERT_EQ(SIVO_NO_BUFFER, State()->Tx[queue].BufferIndexes[i]);
        }
        queue++;
    }
    // Selecting a queue without a ring allocates it with the default count
    // and sets it up in one step; a queue beyond the count is refused.
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle_, 40));
    EXPECT_EQ(128u, State()->Tx[40].Count);
    EXPECT_EQ(128u, State()->Tx[40].Free);
    EXPECT_NE(KEP_SUCCESS, KepSetCurrentTxQueue(handle_, 64));
}

// Frames of every size up to the largest go out through the device's MAC
// loopback and come back byte for byte; the descriptors are done and the
// transmit buffers come back to the pool.
TEST_F(SivoTxRx, FramesSentInLoopbackComeBackByteForByte)
{
    StartLoopback(13, 0);
    ASSERT_EQ(16u, State()->Tx[0].Count);
    ASSERT_EQ(64u, State()->Rx[0].Count);
    EXPECT_TRUE(KepIsQueueEnabled(handle_, 0, false));
    const uint32_t lengths[] = {60, 64, 1514, 4000, 9000, SIVO_MAX_PACKET_SIZE, 60, 128, 2048, 777, 1500, 61, 9727};
    uint8_t seed = 1;
    for (uint32_t round = 0; round < 3; round++) {
        for (uint32_t length : lengths) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << length << " bytes");
            const std::vector<uint8_t> frame = Frame(length, seed++);
            uint32_t flags = SIVO_TX_FLAG_REPORT;
            ASSERT_EQ(KEP_SUCCESS,
                      KepTransmitDataAndConfirmOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()), length, 0,
                                                       &flags));
            uint32_t ready = 0;
            ASSERT_EQ(KEP_SUCCESS, KepGetReceiveResourceCountOnQueue(handle_, 0, &ready));
            EXPECT_EQ(1u, ready);
            std::vector<uint8_t> received(SIVO_MAX_PACKET_SIZE + 100, 0xEE);
            uint32_t size = static_cast<uint32_t>(received.size());
            uint8_t descriptor[32] = {};
            uint32_t rxFlags = 0;
            ASSERT_EQ(KEP_SUCCESS,
                      KepReceiveDataAndDescriptorOnQueue(handle_, 0, received.data(), &size, descriptor, &rxFlags));
            ASSERT_EQ(length, size);
            received.resize(size);
            EXPECT_EQ(frame, received);
            EXPECT_EQ(0x1u, rxFlags & 0x1u); // end of packet
            EXPECT_EQ(static_cast<uint64_t>(length), KepGetLe64(descriptor + 8) >> SIVO_RX_LENGTH_SHIFT);
        }
    }
    EXPECT_EQ(3u * (sizeof lengths / sizeof lengths[0]), SimFw100Of(SivoSimDevice())->framesSent);
    // Every transmit buffer is back in the pool once the ring is counted.
    uint32_t free = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(handle_, 0, &free));
    EXPECT_EQ(_KepSivoGetAdapter(handle_)->TransmitPoolCount, _KepCountFreeTransmitBuffers(handle_));
    uint32_t ready = 1;
    ASSERT_EQ(KEP_SUCCESS, KepGetReceiveResourceCountOnQueue(handle_, 0, &ready));
    EXPECT_EQ(0u, ready);
}

// A receive buffer shorter than the frame gets the frame's first bytes;
// without the loopback nothing comes back.
TEST_F(SivoTxRx, ShortReceiveBuffersAndNoLoopback)
{
    StartLoopback(0, 0);
    const std::vector<uint8_t> frame = Frame(1514, 9);
    ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()), 1514, nullptr));
    std::vector<uint8_t> received(100);
    uint32_t size = 100;
    ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
    EXPECT_EQ(100u, size);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 100), received);

    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_set_mac_loopback(hw_, false, nullptr));
    ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()), 1514, nullptr));
    size = 100;
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
}

// A receive queue's resources are refused while it is enabled; disabled,
// they go, and the queue can be allocated again.
TEST_F(SivoTxRx, AReceiveQueueIsFreedOnlyOnceDisabled)
{
    StartLoopback(0, 24);
    ASSERT_TRUE(KepIsQueueEnabled(handle_, 0, false));
    EXPECT_EQ(KEP_STATUS_QUEUE_DISABLE_FAILED, KepFreeReceiveResourcesPerQueue(handle_, 0));
    EXPECT_NE(nullptr, State()->Rx[0].Ring);
    ASSERT_EQ(KEP_SUCCESS, KepDisableReceiveQueue(handle_, 0));
    EXPECT_FALSE(KepIsQueueEnabled(handle_, 0, false));
    ASSERT_EQ(KEP_SUCCESS, KepFreeReceiveResourcesPerQueue(handle_, 0));
    EXPECT_EQ(nullptr, State()->Rx[0].Ring);
    EXPECT_EQ(0u, State()->Rx[0].Count);
    ASSERT_EQ(KEP_SUCCESS, KepAllocateReceiveResourcesPerQueue(handle_, 0, 24));
    EXPECT_EQ(24u, State()->Rx[0].Count);
    EXPECT_EQ(KEP_SUCCESS, KepFreeReceiveResources(handle_));
    EXPECT_EQ(KEP_SUCCESS, KepFreeTransmitResources(handle_));
    EXPECT_EQ(nullptr, State()->Tx[0].Ring);
    EXPECT_EQ(0u, _KepSivoGetAdapter(handle_)->TransmitPoolCount);
}

// What the device sees of a data descriptor: buffer address, end of
// packet, report status for the write-back method, the VLAN tag to insert
// and the buffer size; once sent, the done type. A context descriptor is
// written as given but for its cleared command bits, and leaves the tail
// register alone until the data descriptor follows.
TEST_F(SivoTxRx, DescriptorsAsTheDeviceSeesThem)
{
    StartLoopback(16, 0);
    SIVO_TX_QUEUE &queue = State()->Tx[0];
    const SimFw100LanQueue &device = SimFw100Of(SivoSimDevice())->txQueues[0];

    uint8_t context[16] = {};
    KepPutLe64(context, 0x0123456789ABCDEFull);
    KepPutLe64(context + 8, 0x11ull | (1ull << 6) | (1ull << 11) | (1ull << 15) | (0x2345ull << 30));
    ASSERT_EQ(KEP_SUCCESS, KepTransmitContextDescriptorOnQueue(handle_, 0, context));
    EXPECT_EQ(1u, queue.NextToUse);
    EXPECT_EQ(0u, device.tail); // the device has not been handed the context descriptor
    EXPECT_EQ(0x0123456789ABCDEFull, KepGetLe64(queue.Shadow));
    EXPECT_EQ(0x11ull | (0x2345ull << 30), KepGetLe64(queue.Shadow + 8));

    const std::vector<uint8_t> frame = Frame(333, 3);
    uint32_t flags = SIVO_TX_FLAG_VLAN | (100u << 16);
    ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()), 333, &flags));
    EXPECT_EQ(2u, device.tail);
    EXPECT_EQ(2u, device.head);
    const uint64_t high = KepGetLe64(queue.Shadow + 16 + 8);
    EXPECT_EQ(SIVO_TX_DTYPE_DATA, high & SIVO_TX_DTYPE_MASK);
    EXPECT_NE(0u, high & SIVO_TX_CMD_EOP);
    EXPECT_NE(0u, high & SIVO_TX_CMD_RS);
    EXPECT_NE(0u, high & SIVO_TX_CMD_IL2TAG1);
    EXPECT_EQ(100u, high >> SIVO_TX_VLAN_SHIFT);
    EXPECT_EQ(333u, (high & SIVO_TX_BUFFER_SIZE_MASK) >> SIVO_TX_BUFFER_SIZE_SHIFT);
    KEP_ADAPTER_STRUCTURE *record = _KepSivoGetAdapter(handle_);
    const auto *pool = static_cast<const KEP_TRANSMIT_BUFFER *>(record->TransmitPoolList);
    EXPECT_EQ(pool[queue.BufferIndexes[1]].PhysicalAddress, KepGetLe64(queue.Shadow + 16));
    // Both came back done; the head walk passes the context descriptor.
    uint8_t ring[32] = {};
    (void)KepKtoUMemcpy(ring, queue.Ring, sizeof ring);
    EXPECT_EQ(SIVO_TX_DTYPE_DONE, KepGetLe64(ring + 8) & SIVO_TX_DTYPE_MASK);
    EXPECT_EQ(SIVO_TX_DTYPE_DONE, KepGetLe64(ring + 24) & SIVO_TX_DTYPE_MASK);
    uint32_t head = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoUpdateHead(handle_, 0, &head));
    EXPECT_EQ(2u, head);
    // Exactly the data frame came back.
    std::vector<uint8_t> received(2048);
    uint32_t size = 2048;
    ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
    received.resize(size);
    EXPECT_EQ(frame, received);
    size = 2048;
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
}

// The free count follows the head of each method: the done marks, or the
// device's head register; under the completion-queue method the query
// answers "not set" (the completion queue counts instead).
TEST_F(SivoTxRx, FreeDescriptorsFollowTheHeadOfEachMethod)
{
    StartLoopback(16, 0);
    const struct {
        uint32_t Method;
        KEP_STATUS Set;
    } cases[] = {{SIVO_RESOURCE_METHOD_DESCRIPTOR_WRITEBACK, KEP_SUCCESS},
                 {SIVO_RESOURCE_METHOD_HEAD_REGISTER, KEP_SUCCESS},
                 {SIVO_RESOURCE_METHOD_DEFAULT, KEP_SUCCESS},
                 {SIVO_RESOURCE_METHOD_COMPLETION_QUEUE, KEP_SUCCESS},
                 {2, KEP_INVALID_PARAMETER}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Method);
        const uint32_t before = _KepSivoGetAdapter(handle_)->ApiState.TxResourceCalculationMethod;
        ASSERT_EQ(c.Set, KepSetResourceCalculationMethod(handle_, c.Method, 1));
        if (c.Set != KEP_SUCCESS) {
            EXPECT_EQ(before, _KepSivoGetAdapter(handle_)->ApiState.TxResourceCalculationMethod);
            continue;
        }
        for (uint32_t i = 0; i < 5; i++) {
            const std::vector<uint8_t> frame = Frame(200, static_cast<uint8_t>(i));
            ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()), 200, nullptr));
            std::vector<uint8_t> received(256);
            uint32_t size = 256;
            ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
        }
        uint32_t free = 0;
        if (c.Method == SIVO_RESOURCE_METHOD_COMPLETION_QUEUE) {
            EXPECT_EQ(KEP_STATUS_NOT_SET, KepGetTransmitDescriptorCountOnQueue(handle_, 0, &free));
            continue;
        }
        ASSERT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(handle_, 0, &free));
        // Everything sent is done: the whole ring but the held-back margin.
        EXPECT_EQ(16u - 2u, free);
        EXPECT_EQ(_KepSivoGetAdapter(handle_)->TransmitPoolCount, _KepCountFreeTransmitBuffers(handle_));
    }
    EXPECT_EQ(13u, KepGetSupportedResourceCalculationMethods(handle_, true));
    EXPECT_EQ(1u, KepGetSupportedResourceCalculationMethods(handle_, false));
}

// A burst: the packets of a buffer loaded into transmit buffers and sent
// at once; a count above the packets sends the buffers again in turn. The
// frames come back in order, and every buffer reference is given back.
TEST_F(SivoTxRx, ABurstOfLoadedPacketsComesBackInOrder)
{
    StartLoopback(32, 0);
    constexpr uint32_t kPackets = 8;
    constexpr uint32_t kSize = 256;
    std::vector<uint8_t> packets;
    for (uint32_t i = 0; i < kPackets; i++) {
        const std::vector<uint8_t> frame = Frame(kSize, static_cast<uint8_t>(40 + i));
        packets.insert(packets.end(), frame.begin(), frame.end());
    }
    const struct {
        uint32_t Count;
        uint32_t Sent;
    } cases[] = {{kPackets, kPackets}, {12, 12}, {0, kPackets}, {40, 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Count);
        uint32_t count = c.Count;
        ASSERT_EQ(KEP_SUCCESS, KepTransmitPackets(handle_, 0, packets.data(), kPackets * kSize, kSize, &count));
        EXPECT_EQ(c.Sent, count);
        for (uint32_t k = 0; k < c.Sent; k++) {
            SCOPED_TRACE(k);
            std::vector<uint8_t> received(kSize + 10);
            uint32_t size = static_cast<uint32_t>(received.size());
            ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
            received.resize(size);
            const uint32_t packet = k % kPackets;
            EXPECT_EQ(std::vector<uint8_t>(packets.begin() + packet * kSize, packets.begin() + (packet + 1) * kSize),
                      received);
        }
        uint32_t free = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(handle_, 0, &free));
        EXPECT_EQ(_KepSivoGetAdapter(handle_)->TransmitPoolCount, _KepCountFreeTransmitBuffers(handle_));
    }
    uint32_t count = 4;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepTransmitPackets(handle_, 0, packets.data(), 100, kSize, &count));
}

// Switching to 32-byte receive descriptors rebuilds the queue in use with
// half as many descriptors, enabled again.
TEST_F(SivoTxRx, ReceiveDescriptorTypeRebuildsTheQueue)
{
    StartLoopback(0, 32);
    EXPECT_EQ(0u, KepGetRxDescriptorType(handle_));
    ASSERT_EQ(KEP_SUCCESS, KepSetRxDescriptorType(handle_, 1));
    EXPECT_EQ(1u, KepGetRxDescriptorType(handle_));
    EXPECT_EQ(1u, State()->Rx[5].DescriptorType);
    EXPECT_TRUE(KepIsQueueEnabled(handle_, 0, false));
    EXPECT_EQ(15u, State()->Rx[0].Tail); // 16 descriptors of 32 bytes
    EXPECT_EQ(15u, SimFw100Of(SivoSimDevice())->rxQueues[0].tail);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetRxDescriptorType(handle_, 2));
}

// The device learns the rings from what the module writes: the transmit
// queue's LAN queue context in the add command, the receive queue's context
// registers; a freed transmit queue leaves the firmware.
TEST_F(SivoTxRx, TheDeviceLearnsTheRingsFromTheQueueContexts)
{
    StartLoopback(13, 24);
    SimFw100 *firmware = SimFw100Of(SivoSimDevice());
    const SIVO_TX_QUEUE &tx = State()->Tx[0];
    const SIVO_RX_QUEUE &rx = State()->Rx[0];
    const SimFw100LanQueue &txDevice = firmware->txQueues.at(0);
    EXPECT_EQ(tx.RingPhysical, txDevice.base);
    EXPECT_EQ(16u, txDevice.count);
    EXPECT_EQ(kVsiNum, txDevice.sourceVsi);
    EXPECT_FALSE(txDevice.completionQueue);
    EXPECT_NE(0u, tx.NodeId);
    const SimFw100SchedElem *leaf = FwElem(tx.NodeId);
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ(0u, leaf->queueId);
    const SimFw100LanQueue &rxDevice = firmware->rxQueues.at(0);
    EXPECT_EQ(rx.RingPhysical, rxDevice.base);
    EXPECT_EQ(24u, rxDevice.count);
    EXPECT_EQ(SIVO_MAX_PACKET_SIZE, rxDevice.bufferBytes);
    sivo_rlan_ctx ctx = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_read_rxq_context(hw_, &ctx, 0));
    EXPECT_EQ(76u, ctx.dbuf);
    EXPECT_EQ(1u, ctx.crcstrip);
    EXPECT_EQ(SIVO_MAX_PACKET_SIZE, ctx.rxmax);
    EXPECT_EQ(0u, ctx.dsize);
    EXPECT_EQ(1u, ctx.prefena);

    // Setting the queue up again keeps it in the firmware as it is.
    const uint64_t adds = SivoFwCount(0x0C30);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoSetupTransmitStructuresPerQueue(handle_, 0));
    EXPECT_EQ(adds, SivoFwCount(0x0C30));
    EXPECT_EQ(1u, firmware->txQueues.count(0));

    // Every queue got a ring and went into the firmware at start; freed,
    // each leaves it again.
    EXPECT_EQ(State()->TxCount, firmware->txQueues.size());
    const uint64_t removes = SivoFwCount(0x0C31);
    ASSERT_EQ(KEP_SUCCESS, KepFreeTransmitResources(handle_));
    EXPECT_EQ(removes + State()->TxCount, SivoFwCount(0x0C31));
    EXPECT_TRUE(firmware->txQueues.empty());
    EXPECT_EQ(nullptr, FwElem(tx.NodeId));
}

// A queue record copied into the caller's 72 bytes: the receive record
// whole, the transmit record (80 bytes) cut to what fits. The copy lives in
// a heap block of exactly 72 bytes, so that a longer copy is caught.
TEST_F(SivoTxRx, QueueRecordCopiesFitTheCallersBuffer)
{
    StartLoopback(16, 16);
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle_, 0));
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle_, 0));
    const struct {
        const char *Name;
        KEP_STATUS (*Copy)(KEP_ADAPTER_HANDLE, uint32_t, void *);
        uint32_t Queue;
        const void *Expected;
        size_t Size;
        KEP_STATUS Status;
    } cases[] = {
        {"transmit 0", _KepSivoGetTxQueueRecord, 0, &State()->Tx[0], sizeof(SIVO_TX_QUEUE), KEP_SUCCESS},
        {"receive 0", _KepSivoGetRxQueueRecord, 0, &State()->Rx[0], sizeof(SIVO_RX_QUEUE), KEP_SUCCESS},
        {"transmit beyond", _KepSivoGetTxQueueRecord, 64, nullptr, 0, KEP_INVALID_PARAMETER},
        {"receive beyond", _KepSivoGetRxQueueRecord, 64, nullptr, 0, KEP_INVALID_PARAMETER},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        auto copy = std::make_unique<uint8_t[]>(KEP_QUEUE_RECORD_SIZE);
        std::memset(copy.get(), 0xA5, KEP_QUEUE_RECORD_SIZE);
        ASSERT_EQ(c.Status, c.Copy(handle_, c.Queue, copy.get()));
        if (c.Status == KEP_SUCCESS) {
            const size_t copied = std::min<size_t>(c.Size, KEP_QUEUE_RECORD_SIZE);
            EXPECT_EQ(0, std::memcmp(copy.get(), c.Expected, copied));
        }
        EXPECT_EQ(KEP_INVALID_PARAMETER, c.Copy(handle_, c.Queue, nullptr));
    }
    // The current-queue forms through the access layer's slots.
    auto copy = std::make_unique<uint8_t[]>(KEP_QUEUE_RECORD_SIZE);
    ASSERT_EQ(KEP_SUCCESS, KepGetReceiveQueueRecord(handle_, copy.get()));
    EXPECT_EQ(0, std::memcmp(copy.get(), &State()->Tx[0], KEP_QUEUE_RECORD_SIZE));
    ASSERT_EQ(KEP_SUCCESS, KepGetTransmitQueueRecord(handle_, copy.get()));
    EXPECT_EQ(0, std::memcmp(copy.get(), &State()->Rx[0], sizeof(SIVO_RX_QUEUE)));
}

// The statistics block after a burst counts what the device moved, port and
// VSI alike, and a clear starts it from zero again.
TEST_F(SivoTxRx, StatisticsCountWhatWasSentAndClear)
{
    StartLoopback(16, 32);
    ASSERT_EQ(KEP_SUCCESS, KepClearAdapterStatistics(handle_));
    const uint32_t lengths[] = {60, 1514, 9000, 333, 4096};
    uint64_t bytes = 0;
    for (uint32_t length : lengths) {
        const std::vector<uint8_t> frame = Frame(length, 5);
        ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()), length, nullptr));
        bytes += length;
    }
    std::vector<uint64_t> block(SIVO_STATISTICS_COUNTERS + 1, 0xDEAD);
    ASSERT_EQ(KEP_SUCCESS, KepGetAdapterStatistics(handle_, block.data(), SIVO_STATISTICS_BYTES));
    const uint64_t count = sizeof lengths / sizeof lengths[0];
    const struct {
        uint32_t Index;
        uint64_t Value;
    } expected[] = {{0, bytes}, {1, count}, {2, bytes}, {3, count}, {4, 0},
                    {5, bytes}, {6, count}, {7, bytes}, {8, count}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.Index);
        EXPECT_EQ(e.Value, block[e.Index]);
    }
    EXPECT_EQ(0xDEADu, block[SIVO_STATISTICS_COUNTERS]); // nothing past the block
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetAdapterStatistics(handle_, block.data(), SIVO_STATISTICS_BYTES - 1));

    // Only the transmit side is updated when only it is asked for.
    const std::vector<uint8_t> frame = Frame(100, 1);
    ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()), 100, nullptr));
    ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketCounters(handle_, true, false));
    EXPECT_EQ(count + 1, State()->Statistics[3]);
    EXPECT_EQ(count, State()->Statistics[1]);

    ASSERT_EQ(KEP_SUCCESS, KepClearAdapterStatistics(handle_));
    ASSERT_EQ(KEP_SUCCESS, KepGetAdapterStatistics(handle_, block.data(), SIVO_STATISTICS_BYTES));
    for (const auto &e : expected) {
        SCOPED_TRACE(e.Index);
        EXPECT_EQ(0u, block[e.Index]);
    }
}

// Offloads: the context descriptor the mode and the packet context ask for
// reaches the device ahead of the data descriptor, laid out as the device
// reads it, and the data descriptor carries the header lengths and kinds.
TEST_F(SivoTxRx, OffloadContextDescriptorsReachTheDevice)
{
    StartLoopback(32, 32);
    SimFw100 *firmware = SimFw100Of(SivoSimDevice());
    const struct {
        const char *Name;
        uint32_t Mode;
        uint16_t Flags;
        uint16_t IpKind;
        uint16_t L4Kind;
        bool Context;
        uint64_t Low;
        uint64_t High;
        uint64_t Kinds; // IP and L4 kind bits of the data descriptor
    } cases[] = {
        {"TSO", 0x2000, 0x11, 1, 1, true, 0, 0x11ull | (1200ull << 30) | (1448ull << 50),
         SIVO_TX_CMD_IIPT_LOW | SIVO_TX_CMD_IIPT_HIGH | SIVO_TX_CMD_L4T_LOW},
        {"VXLAN checksum", 0x5, 0x1011, 1, 0, true, 0x3ull | (5ull << 2) | (1ull << 9) | (8ull << 12), 0x1,
         SIVO_TX_CMD_IIPT_LOW | SIVO_TX_CMD_IIPT_HIGH | SIVO_TX_CMD_L4T_LOW | SIVO_TX_CMD_L4T_HIGH},
        {"NVGRE checksum", 0x1, 0x0811, 0, 2, true, 0x3ull | (5ull << 2) | (1ull << 10) | (8ull << 12), 0x1,
         SIVO_TX_CMD_IIPT_LOW | SIVO_TX_CMD_L4T_HIGH},
        {"checksum only", 0x4, 0x11, 7, 1, false, 0, 0, SIVO_TX_CMD_IIPT_HIGH | SIVO_TX_CMD_L4T_LOW},
        {"no offload", 0, 0x11, 1, 1, false, 0, 0, 0},
    };
    KEP_ADAPTER_STRUCTURE *record = _KepSivoGetAdapter(handle_);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        char context[KEP_PACKET_CONTEXT_SIZE] = {};
        auto *bytes = reinterpret_cast<uint8_t *>(context);
        KepPutLe16(bytes + 0, c.Flags);
        KepPutLe16(bytes + 2, 14);   // MAC header
        KepPutLe16(bytes + 4, 20);   // IP header
        KepPutLe16(bytes + 6, c.IpKind);
        KepPutLe16(bytes + 8, 20);   // L4 header
        KepPutLe16(bytes + 10, c.L4Kind);
        KepPutLe32(bytes + 20, 1448); // segment size
        KepPutLe16(bytes + 24, 1200); // payload
        bytes[32] = 22;               // outer IP header, bits 1-0 dropped
        bytes[33] = 16;               // tunnel header
        ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketContextInfo(handle_, context));
        record->ApiState.OffloadMode = c.Mode;
        firmware->contextDescriptors.clear();
        const SIVO_TX_QUEUE &queue = State()->Tx[0];
        const uint32_t first = queue.NextToUse;
        const std::vector<uint8_t> frame = Frame(1300, 2);
        ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()), 1300, nullptr));
        ASSERT_EQ(c.Context ? 1u : 0u, firmware->contextDescriptors.size());
        if (c.Context) {
            EXPECT_EQ(c.Low, KepGetLe64(firmware->contextDescriptors[0].data()));
            EXPECT_EQ(c.High, KepGetLe64(firmware->contextDescriptors[0].data() + 8));
        }
        const uint32_t data = c.Context ? (first + 1) % queue.Count : first;
        const uint64_t high = KepGetLe64(queue.Shadow + data * SIVO_TX_DESC_BYTES + 8);
        const uint64_t kindBits = SIVO_TX_CMD_IIPT_LOW | SIVO_TX_CMD_IIPT_HIGH | SIVO_TX_CMD_L4T_LOW | SIVO_TX_CMD_L4T_HIGH;
        EXPECT_EQ(c.Kinds, high & kindBits);
        const uint64_t lengths = c.Mode == 0 ? 0 : (7ull << SIVO_TX_MACLEN_SHIFT) | (5ull << SIVO_TX_IPLEN_SHIFT) |
                                                       (5ull << SIVO_TX_L4LEN_SHIFT);
        EXPECT_EQ(lengths, high & ((0x7Full << 16) | (0x7Full << 23) | (0xFull << 30)));
        // The frame itself comes back as sent.
        std::vector<uint8_t> received(2048);
        uint32_t size = 2048;
        ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
        received.resize(size);
        EXPECT_EQ(frame, received);
    }
    record->ApiState.OffloadMode = 0;
}

// The completion-queue method: selecting it finds a free completion queue,
// ties it to the port and gives it its ring; the queues set up afterwards
// report to it, and frames go round the loopback confirmed from its cached
// completions, more of them than the ring holds. Release clears it.
TEST_F(SivoTxRx, CompletionQueueMethodCarriesARoundTrip)
{
    KEP_ADAPTER_STRUCTURE *record = _KepSivoGetAdapter(handle_);
    // A queue whose base registers are in use is passed over.
    ASSERT_TRUE(SimDeviceStoreRegister(SivoSimDevice(), SIVO_REG_CQ_BASE_HIGH(0), 1));
    // Without the method, the completion queue is refused.
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepSivoInitializeCompletionQueue(handle_));
    ASSERT_EQ(KEP_SUCCESS, KepSetResourceCalculationMethod(handle_, SIVO_RESOURCE_METHOD_COMPLETION_QUEUE, 1));
    const SIVO_TXRX_CQ &cq = State()->Cq;
    ASSERT_EQ(1u, cq.Initialized);
    EXPECT_EQ(1u, cq.Number);
    SimDevice *device = SivoSimDevice();
    EXPECT_EQ(static_cast<uint32_t>(cq.Physical), SimDeviceStoredRegister(device, SIVO_REG_CQ_BASE_LOW(1)));
    EXPECT_EQ(static_cast<uint32_t>(cq.Physical >> 32), SimDeviceStoredRegister(device, SIVO_REG_CQ_BASE_HIGH(1)));
    EXPECT_EQ(32u, SimDeviceStoredRegister(device, SIVO_REG_CQ_LENGTH(1)));
    EXPECT_EQ(0x4000u | hw_->port_info->lport, SimDeviceStoredRegister(device, SIVO_REG_CQ_PORT(1)));
    EXPECT_EQ(KEP_SUCCESS, _KepSivoInitializeCompletionQueue(handle_)); // once is enough
    uint32_t free = 0;
    EXPECT_EQ(KEP_STATUS_NOT_SET, KepGetTransmitDescriptorCountOnQueue(handle_, 0, &free));

    StartLoopback(16, 0);
    const SimFw100LanQueue &txDevice = SimFw100Of(device)->txQueues.at(0);
    EXPECT_TRUE(txDevice.completionQueue);
    EXPECT_EQ(1u, txDevice.completionQueueNumber);
    for (uint32_t i = 0; i < 40; i++) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t> frame = Frame(500 + i, static_cast<uint8_t>(i));
        ASSERT_EQ(KEP_SUCCESS, KepTransmitDataAndConfirmOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()),
                                                                500 + i, 0, nullptr));
        const uint32_t entry = SimDeviceStoredRegister(device, SIVO_REG_CQ_CACHE(0, 1));
        EXPECT_EQ(0u, entry & SIVO_CQ_ENTRY_QUEUE_MASK);
        EXPECT_EQ(i % 16, (entry >> SIVO_CQ_ENTRY_INDEX_SHIFT) & SIVO_CQ_ENTRY_INDEX_MASK);
        std::vector<uint8_t> received(2048);
        uint32_t size = 2048;
        ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
        received.resize(size);
        EXPECT_EQ(frame, received);
    }
    EXPECT_EQ(record->TransmitPoolCount, _KepCountFreeTransmitBuffers(handle_));

    // A cached completion of the other generation is refused.
    const uint32_t generation = SimDeviceStoredRegister(device, SIVO_REG_CQ_GENERATION(1)) & 1u;
    State()->Cq.LastGeneration = generation ^ 1u;
    ASSERT_TRUE(SimDeviceStoreRegister(device, SIVO_REG_CQ_CACHE(0, 1),
                                       (generation ^ 1u) << SIVO_CQ_ENTRY_GENERATION_SHIFT | 1u << 29));
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepSivoConfirmTransmit(handle_, 0));
    // No completion at all: the confirmation gives up.
    State()->Cq.LastGeneration = generation;
    EXPECT_EQ(KEP_STATUS_TRANSMIT_TIMED_OUT, _KepSivoConfirmTransmit(handle_, 0));

    // A queue cannot be set up for the method without its completion queue.
    _KepSivoReleaseCompletionQueue(handle_);
    EXPECT_EQ(0u, SimDeviceStoredRegister(device, SIVO_REG_CQ_BASE_LOW(1)));
    EXPECT_EQ(0u, SimDeviceStoredRegister(device, SIVO_REG_CQ_LENGTH(1)));
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepSivoSetupTransmitStructuresPerQueue(handle_, 0));
    // Back to write-back: the write-back count is installed again.
    ASSERT_EQ(KEP_SUCCESS, KepSetResourceCalculationMethod(handle_, SIVO_RESOURCE_METHOD_DESCRIPTOR_WRITEBACK, 1));
    EXPECT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(handle_, 0, &free));
}

// Choosing a method: receive takes 0, 1 and 4, transmit also 8; others are
// refused and leave the method as it was.
TEST_F(SivoTxRx, ResourceMethodsEachDirectionAccepts)
{
    const struct {
        uint32_t Method;
        uint8_t Transmit;
        KEP_STATUS Status;
    } cases[] = {{0, 0, KEP_SUCCESS}, {1, 0, KEP_SUCCESS}, {4, 0, KEP_SUCCESS}, {8, 0, KEP_INVALID_PARAMETER},
                 {2, 0, KEP_INVALID_PARAMETER}, {4, 1, KEP_SUCCESS}, {3, 1, KEP_INVALID_PARAMETER},
                 {9, 1, KEP_INVALID_PARAMETER}};
    KEP_ADAPTER_STRUCTURE *record = _KepSivoGetAdapter(handle_);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Method << (c.Transmit ? " transmit" : " receive"));
        uint32_t &method = c.Transmit ? record->ApiState.TxResourceCalculationMethod
                                      : record->ApiState.RxResourceCalculationMethod;
        const uint32_t before = method;
        ASSERT_EQ(c.Status, KepSetResourceCalculationMethod(handle_, c.Method, c.Transmit));
        EXPECT_EQ(c.Status == KEP_SUCCESS ? c.Method : before, method);
    }
}

// Promiscuous modes of the module's VSI: the wanted mask from the request
// flags, the modes no longer wanted cleared and the new ones set.
TEST_F(SivoTxRx, PromiscuousModesFollowTheRequestFlags)
{
    const struct {
        uint32_t Flags;
        uint32_t Mask;
    } cases[] = {{0x6, 7}, {0x4, 5}, {0x2, 3}, {0x1, 1}, {0x0, 0}, {0x7, 7}, {0x1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Flags);
        ASSERT_EQ(KEP_SUCCESS, KepSetPromiscuousMode(handle_, c.Flags));
        uint32_t mask = 0xFFFF;
        uint16_t vid = 0;
        ASSERT_EQ(SIVO_SUCCESS, sivo_get_vsi_promisc(hw_, SIVO_TXRX_VSI_HANDLE, &mask, &vid));
        EXPECT_EQ(c.Mask, mask);
    }
    // A VSI the switch does not know: the firmware's refusal is reported.
    sivo_remove_vsi_ctx(hw_, SIVO_TXRX_VSI_HANDLE);
    vsis_.clear();
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepSetPromiscuousMode(handle_, 0x4));
}

// VLAN filtering: the filtering bit, the VSI's VLAN fields and the port
// parameters; VLAN IDs 1-4095 count as enabled only while it is on.
TEST_F(SivoTxRx, VlanFilteringOnAndOff)
{
    SimFw100 *firmware = SimFw100Of(SivoSimDevice());
    const struct {
        uint32_t VlanId;
        bool On;
    } ids[] = {{0, false}, {1, true}, {100, true}, {4095, true}, {4096, false}};
    for (const auto &id : ids) {
        SCOPED_TRACE(id.VlanId);
        EXPECT_FALSE(KepIsVlanIdEnabled(handle_, id.VlanId));
    }
    // Disabling while off does nothing.
    const uint64_t updates = SivoFwCount(0x0211);
    ASSERT_EQ(KEP_SUCCESS, KepSetupVlanFiltering(handle_, false));
    EXPECT_EQ(updates, SivoFwCount(0x0211));

    const uint64_t portParams = SivoFwCount(0x0203);
    ASSERT_EQ(KEP_SUCCESS, KepSetupVlanFiltering(handle_, true));
    EXPECT_NE(0u, SimDeviceStoredRegister(SivoSimDevice(), SIVO_REG_VLAN_FILTERING) & (1u << 23));
    const std::vector<uint8_t> &props = firmware->sw.vsis.at(kVsiNum);
    EXPECT_EQ(SIVO_VSI_VLAN_FIELD_1_VALUE, props[SIVO_VSI_PROP_VLAN_FIELD_1]);
    EXPECT_EQ(SIVO_VSI_VLAN_FIELD_2_VALUE, props[SIVO_VSI_PROP_VLAN_FIELD_2]);
    EXPECT_EQ(0u, props[SIVO_VSI_PROP_VLAN_FLAGS] & SIVO_VSI_VLAN_FLAG_BIT4);
    EXPECT_EQ(updates + 1, SivoFwCount(0x0211));
    EXPECT_EQ(portParams + 1, SivoFwCount(0x0203));
    for (const auto &id : ids) {
        SCOPED_TRACE(id.VlanId);
        EXPECT_EQ(id.On, KepIsVlanIdEnabled(handle_, id.VlanId));
    }

    ASSERT_EQ(KEP_SUCCESS, KepSetupVlanFiltering(handle_, false));
    EXPECT_EQ(0u, SimDeviceStoredRegister(SivoSimDevice(), SIVO_REG_VLAN_FILTERING) & (1u << 23));
    EXPECT_EQ(SIVO_VSI_VLAN_FLAGS_OFF, firmware->sw.vsis.at(kVsiNum)[SIVO_VSI_PROP_VLAN_FLAGS]);
    EXPECT_EQ(portParams + 2, SivoFwCount(0x0203));
    EXPECT_FALSE(KepIsVlanIdEnabled(handle_, 100));

    // Without the VSI the context cannot be read.
    sivo_remove_vsi_ctx(hw_, SIVO_TXRX_VSI_HANDLE);
    vsis_.clear();
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepSetupVlanFiltering(handle_, true));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepSivoSetupVlanFiltering(nullptr, true));
}

// Adapter start marks the module's VSI for this mode, configures its LAN
// queues and sets the port parameters; a stop and a new start keep the
// queues working. The preparation gave the link settings their defaults.
TEST_F(SivoTxRx, StartSetsUpTheVsiAndTheLinkDefaults)
{
    KEP_ADAPTER_STRUCTURE *record = _KepSivoGetAdapter(handle_);
    const KEP_LINK_SETTINGS &link = record->LinkSettings;
    uint32_t speeds = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkCapabilities(handle_, &speeds));
    EXPECT_EQ(sizeof(KEP_LINK_SETTINGS), link.Size);
    EXPECT_EQ(1u, link.AutoNegEnabled);
    EXPECT_EQ(0u, link.AutoNegAdvertisedFlowControl);
    EXPECT_EQ(KEP_LOOPBACK_NONE, link.LoopbackMode);
    EXPECT_EQ(1u, link.Reserved0);
    EXPECT_EQ(speeds, link.AutoNegAdvertisedSpeedDuplex);
    EXPECT_EQ(speeds, link.ForcedSpeedDuplex);

    const uint64_t portParams = SivoFwCount(0x0203);
    StartLoopback(16, 16);
    const std::vector<uint8_t> &props = SimFw100Of(SivoSimDevice())->sw.vsis.at(kVsiNum);
    EXPECT_EQ(SIVO_VSI_VALID_SECTIONS_TXRX, KepGetLe16(props.data()) & SIVO_VSI_VALID_SECTIONS_TXRX);
    EXPECT_EQ(static_cast<uint8_t>(pi_->swid), props[SIVO_VSI_PROP_SW_ID]);
    EXPECT_EQ(SIVO_VSI_SW_FLAGS_TXRX, KepGetLe16(props.data() + SIVO_VSI_PROP_SW_FLAGS));
    EXPECT_EQ(SIVO_VSI_FLAGS_TXRX, props[SIVO_VSI_PROP_FLAGS]);
    EXPECT_EQ(portParams + 1, SivoFwCount(0x0203));

    ASSERT_EQ(KEP_SUCCESS, KepStopAdapter(handle_));
    EXPECT_FALSE(KepIsQueueEnabled(handle_, 0, false));
    ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(handle_));
    const std::vector<uint8_t> frame = Frame(800, 4);
    ASSERT_EQ(KEP_SUCCESS,
              KepTransmitDataAndConfirmOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()), 800, 0, nullptr));
    std::vector<uint8_t> received(1024);
    uint32_t size = 1024;
    ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
    received.resize(size);
    EXPECT_EQ(frame, received);
}

} // namespace
