// What a simulated 100-gigabit adapter's firmware and registers see of the
// diagnostic transmit and receive: rings learnt from the queue contexts the
// module writes, queue-record copies, the statistics block, offload context
// descriptors, the completion-queue method, promiscuous modes, VLAN
// filtering and the module's VSI set up at start.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "devicegen_ops_i.h"
#include "kepbytes.h"
#include "keplink.h"
#include "kepmemoryaccess.h"
#include "sivo_fltr.h"
#include "sivo_txrx_fixture.h"

namespace {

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
    } expected[] = {{SIVO_STAT_PORT_RX_BYTES, bytes},
                    {SIVO_STAT_PORT_RX_PACKETS, count},
                    {SIVO_STAT_PORT_TX_BYTES, bytes},
                    {SIVO_STAT_PORT_TX_PACKETS, count},
                    {SIVO_STAT_RX_DISCARDS, 0},
                    {SIVO_STAT_FUNCTION_RX_BYTES, bytes},
                    {SIVO_STAT_FUNCTION_RX_PACKETS, count},
                    {SIVO_STAT_FUNCTION_TX_BYTES, bytes},
                    {SIVO_STAT_FUNCTION_TX_PACKETS, count}};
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
    EXPECT_EQ(count + 1, State()->Statistics[SIVO_STAT_PORT_TX_PACKETS]);
    EXPECT_EQ(count, State()->Statistics[SIVO_STAT_PORT_RX_PACKETS]);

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
    // The started VSI is the port's default VSI (its transmit and receive
    // rules), and the stop takes the rules away again.
    bool ruleExists = false;
    EXPECT_TRUE(sivo_is_default_vsi(pi_, SIVO_TXRX_VSI_HANDLE, &ruleExists));

    // It also takes the VSI's transmit queues out of the firmware and its
    // scheduler branch away; the next start brings both back.
    SimFw100 *firmware = SimFw100Of(SivoSimDevice());
    ASSERT_NE(nullptr, sivo_get_vsi_ctx(hw_, SIVO_TXRX_VSI_HANDLE)->vsi_node[0]);
    const uint32_t branch = sivo_sched_node_teid(sivo_get_vsi_ctx(hw_, SIVO_TXRX_VSI_HANDLE)->vsi_node[0]);
    EXPECT_EQ(1u, firmware->sched.elems.count(branch));
    EXPECT_FALSE(firmware->txQueues.empty());

    ASSERT_EQ(KEP_SUCCESS, KepStopAdapter(handle_));
    EXPECT_FALSE(KepIsQueueEnabled(handle_, 0, false));
    ruleExists = false;
    EXPECT_FALSE(sivo_is_default_vsi(pi_, SIVO_TXRX_VSI_HANDLE, &ruleExists));
    EXPECT_FALSE(ruleExists);
    EXPECT_EQ(nullptr, sivo_get_vsi_ctx(hw_, SIVO_TXRX_VSI_HANDLE)->vsi_node[0]);
    EXPECT_EQ(0u, firmware->sched.elems.count(branch));
    EXPECT_TRUE(firmware->txQueues.empty());
    EXPECT_EQ(0u, State()->Tx[0].NodeId);
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
    ASSERT_EQ(KEP_SUCCESS, KepStartAdapter(handle_));
    EXPECT_NE(nullptr, sivo_get_vsi_ctx(hw_, SIVO_TXRX_VSI_HANDLE)->vsi_node[0]);
    EXPECT_NE(0u, State()->Tx[0].NodeId);
    const std::vector<uint8_t> frame = Frame(800, 4);
    ASSERT_EQ(KEP_SUCCESS,
              KepTransmitDataAndConfirmOnQueue(handle_, 0, const_cast<uint8_t *>(frame.data()), 800, 0, nullptr));
    std::vector<uint8_t> received(1024);
    uint32_t size = 1024;
    ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
    received.resize(size);
    EXPECT_EQ(frame, received);
}

// A transmit queue the firmware cannot take fails its set-up with the
// queue-context status and stays out of the device; so does a start whose
// VSI is gone.
TEST_F(SivoTxRx, QueuesTheFirmwareRefusesFailTheirSetUp)
{
    SimFw100 *firmware = SimFw100Of(SivoSimDevice());
    sivo_remove_vsi_ctx(hw_, SIVO_TXRX_VSI_HANDLE);
    vsis_.clear();
    EXPECT_EQ(KEP_STATUS_CONFIGURATION_FAILED, KepSetCurrentTxQueue(handle_, 5));
    EXPECT_EQ(0u, firmware->txQueues.count(5));
    EXPECT_EQ(0u, State()->Tx[5].NodeId);
    EXPECT_EQ(0u, KepGetCurrentTxQueue(handle_));
    ASSERT_EQ(KEP_SUCCESS, KepAllocateTransmitResources(handle_, 16, 0));
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepStartAdapter(handle_));
    EXPECT_TRUE(firmware->txQueues.empty());
}

} // namespace
