// Diagnostic transmit and receive of a simulated 100-gigabit adapter
// brought up for transmit and receive with the kernel access driver: rings
// allocated with their rounded counts, set up at start, frames sent through
// the device's MAC loopback and received back byte for byte, and every
// ring given back (the run is under ASan, which reports what leaks).
#include <cstring>
#include <string>
#include <vector>

#include "devicegen_ops_i.h"
#include "kepbytes.h"
#include "kepfunctiontable.h"
#include "kepmemoryaccess.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "sivo_txrx_fixture.h"

namespace {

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

// A receive without a buffer takes the frame off the ring and copies
// nothing; the next receive gets the next frame.
TEST_F(SivoTxRx, AReceiveWithoutABufferTakesTheFrame)
{
    StartLoopback(0, 0);
    const std::vector<uint8_t> first = Frame(200, 3);
    const std::vector<uint8_t> second = Frame(300, 4);
    ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle_, 0, const_cast<uint8_t *>(first.data()), 200, nullptr));
    ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle_, 0, const_cast<uint8_t *>(second.data()), 300, nullptr));
    uint32_t size = 0;
    uint32_t rxFlags = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReceiveDataAndDescriptorOnQueue(handle_, 0, nullptr, &size, nullptr, &rxFlags));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(0x1u, rxFlags & 0x1u); // end of packet
    std::vector<uint8_t> received(400);
    size = 400;
    ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
    received.resize(size);
    EXPECT_EQ(second, received);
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
    // The device no longer holds the ring.
    sivo_rlan_ctx ctx = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_read_rxq_context(hw_, &ctx, 0));
    EXPECT_EQ(0u, ctx.base);
    EXPECT_EQ(0u, ctx.qlen);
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
    // Exactly the data frame came back, with the tag the descriptor asked
    // for behind its source address (the VSI strips nothing).
    std::vector<uint8_t> tagged = frame;
    const uint8_t tag[4] = {0x81, 0x00, 0x00, 100};
    tagged.insert(tagged.begin() + 12, tag, tag + 4);
    std::vector<uint8_t> received(2048);
    uint32_t size = 2048;
    ASSERT_EQ(KEP_SUCCESS, KepReceiveDataOnQueue(handle_, 0, received.data(), &size, 0));
    received.resize(size);
    EXPECT_EQ(tagged, received);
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

// The ones' complement sum of 16-bit big-endian words, folded.
uint32_t OnesSum(const uint8_t *Bytes, size_t Length, uint32_t Sum = 0)
{
    for (size_t i = 0; i + 1 < Length; i += 2) {
        Sum += static_cast<uint32_t>(Bytes[i] << 8 | Bytes[i + 1]);
    }
    if (Length % 2 != 0) {
        Sum += static_cast<uint32_t>(Bytes[Length - 1] << 8);
    }
    while (Sum > 0xFFFFu) {
        Sum = (Sum & 0xFFFFu) + (Sum >> 16);
    }
    return Sum;
}

// An IPv4/TCP frame with both checksum fields zero.
std::vector<uint8_t> TcpFrame()
{
    std::vector<uint8_t> frame(14 + 20 + 20 + 26, 0);
    for (uint32_t i = 0; i < 12; i++) {
        frame[i] = static_cast<uint8_t>(0x10 + i);
    }
    frame[12] = 0x08;
    const uint16_t total = static_cast<uint16_t>(frame.size() - 14);
    const uint8_t ip[] = {0x45, 0, static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total), 0x12, 0x34, 0, 0,
                          64, 6, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2};
    std::memcpy(frame.data() + 14, ip, sizeof ip);
    frame[34] = 0x04; // ports, sequence, data offset 5
    frame[35] = 0xD2;
    frame[37] = 0x50;
    frame[46] = 0x50;
    for (size_t i = 54; i < frame.size(); i++) {
        frame[i] = static_cast<uint8_t>(i * 3u);
    }
    return frame;
}

// Sum of the TCP segment with its pseudo header; 0xFFFF when its checksum is right.
uint32_t TcpSum(const std::vector<uint8_t> &Frame)
{
    const size_t length = Frame.size() - 34;
    uint32_t sum = OnesSum(Frame.data() + 26, 8) + 6u + static_cast<uint32_t>(length);
    return OnesSum(Frame.data() + 34, length, sum);
}

// Sends a frame on queue 0 and receives it back with its write-back status word and flags.
std::vector<uint8_t> SendAndReceive(KEP_ADAPTER_HANDLE Handle, std::vector<uint8_t> Frame, uint64_t *Status,
                                    uint32_t *Flags)
{
    uint32_t txFlags = SIVO_TX_FLAG_REPORT;
    EXPECT_EQ(KEP_SUCCESS, KepTransmitDataAndConfirmOnQueue(Handle, 0, Frame.data(), static_cast<uint32_t>(Frame.size()),
                                                            0, &txFlags));
    std::vector<uint8_t> received(2048, 0);
    uint32_t size = static_cast<uint32_t>(received.size());
    uint8_t descriptor[32] = {};
    EXPECT_EQ(KEP_SUCCESS, KepReceiveDataAndDescriptorOnQueue(Handle, 0, received.data(), &size, descriptor, Flags));
    received.resize(size);
    *Status = KepGetLe64(descriptor + 8);
    return received;
}

// Queue 0 in loopback with the TCP and IPv4 checksum offloads on, as the
// transmit path reads them (the module's own mode operation needs the MAC
// configuration command, which it does not send yet), and the packet
// context the packet builder leaves: MAC 14, IPv4 20 (kind 1), TCP 20 (kind 1).
void StartChecksumOffloads(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    std::memset(adapter->PacketContext, 0, KEP_PACKET_CONTEXT_SIZE);
    KepPutLe16(adapter->PacketContext + 2, 14);
    KepPutLe16(adapter->PacketContext + 4, 20);
    KepPutLe16(adapter->PacketContext + 6, 1);
    KepPutLe16(adapter->PacketContext + 8, 20);
    KepPutLe16(adapter->PacketContext + 10, 1);
    adapter->ApiState.OffloadMode = 0x1u | 0x4u;
}

constexpr uint64_t kChecksumErrors = 0x7ull << 22;

// With the offloads on, the data descriptor asks the device for both
// checksums: the frame comes back with both right and a clean report; a
// frame sent without the offloads, with its IPv4 header checksum wrong,
// comes back reported bad in status bit 22 (flag 0x40) and one with a wrong
// TCP checksum in bit 23 (flag 0x20).
TEST_F(SivoTxRx, ChecksumOffloadsFillTheChecksumsAndTheReceiverReportsWrongOnes)
{
    StartLoopback(16, 0);
    StartChecksumOffloads(handle_);
    uint64_t status = 0;
    uint32_t flags = 0;
    const std::vector<uint8_t> filled = SendAndReceive(handle_, TcpFrame(), &status, &flags);
    ASSERT_EQ(TcpFrame().size(), filled.size());
    EXPECT_EQ(0xFFFFu, OnesSum(filled.data() + 14, 20));
    EXPECT_EQ(0xFFFFu, TcpSum(filled));
    EXPECT_EQ(0u, status & kChecksumErrors);
    EXPECT_EQ(0u, flags & 0x60u);

    _KepSivoGetAdapter(handle_)->ApiState.OffloadMode = 0;
    std::vector<uint8_t> wrongIp = filled;
    wrongIp[25] ^= 0x01;
    (void)SendAndReceive(handle_, wrongIp, &status, &flags);
    EXPECT_EQ(1ull << 22, status & kChecksumErrors);
    EXPECT_EQ(0x40u, flags & 0x60u);
    std::vector<uint8_t> wrongTcp = filled;
    wrongTcp[51] ^= 0x01;
    const std::vector<uint8_t> unchanged = SendAndReceive(handle_, wrongTcp, &status, &flags);
    EXPECT_EQ(wrongTcp, unchanged); // without the offloads the device leaves the frame as it is
    EXPECT_EQ(1ull << 23, status & kChecksumErrors);
    EXPECT_EQ(0x20u, flags & 0x60u);
}

// The port's fault switches behind its adapter section.
class SivoTxRxFaults : public SivoTxRx {
protected:
    std::string ExtraAdapterKeys() const override { return "\n[faults]\nport0.csum_bad = yes\n"; }
};

// csum_bad: both checksums the port fills are off, and its receiver finds them so.
TEST_F(SivoTxRxFaults, ChecksumsTheBadPortFillsAreWrongAndReportedSo)
{
    StartLoopback(16, 0);
    StartChecksumOffloads(handle_);
    uint64_t status = 0;
    uint32_t flags = 0;
    const std::vector<uint8_t> filled = SendAndReceive(handle_, TcpFrame(), &status, &flags);
    ASSERT_EQ(TcpFrame().size(), filled.size());
    EXPECT_NE(0xFFFFu, OnesSum(filled.data() + 14, 20));
    EXPECT_NE(0xFFFFu, TcpSum(filled));
    EXPECT_EQ(3ull << 22, status & kChecksumErrors);
    EXPECT_EQ(0x60u, flags & 0x60u);
}

} // namespace
