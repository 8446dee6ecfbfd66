// Traffic between two virtual functions of the adapter: in MAC loopback,
// virtual adapters 1 and 2 are created, eight short packets go out on the
// first one's transmit queue to the second one's address and must arrive,
// each as long as sent and with the same first eight bytes, on the second
// one's receive queue. Both virtual adapters are released on every path,
// and the port's loopback is turned off again.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "dorv_d_vf_to_vf.h"
#include "dorv_services.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepprivatetable.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {
const char kName[] = "_BroxDorvTestVfToVfCommunication";
constexpr uint32_t kSender = 1;
constexpr uint32_t kReceiver = 2;
// The diagnostics library's test openings; the access layer takes the
// flag as a byte (0: no VF admin queue).
constexpr uint32_t kVirtualAdapterFlags = 0xFF000000u;
constexpr uint32_t kPackets = 8;
constexpr uint32_t kAddressLength = 6;
constexpr uint32_t kCompared = 8;
constexpr uint8_t kPayload[kCompared] = {1, 1, 2, 3, 5, 8, 13, 21};
// Destination, source, payload.
constexpr uint32_t kPacketLength = 2 * kAddressLength + sizeof(kPayload);
constexpr uint32_t kReceiveBufferSize = 16384;
constexpr uint32_t kLoopbackOff = 0;

// A receive buffer of the access layer's memory, freed with the test.
class ReceiveBuffer {
public:
    ReceiveBuffer() : m_bytes(static_cast<uint8_t *>(KepAllocateMemory(kReceiveBufferSize, __FILE__, __LINE__))) {}
    ~ReceiveBuffer() { KepFreeMemory(m_bytes, __FILE__, __LINE__); }
    ReceiveBuffer(const ReceiveBuffer &) = delete;
    ReceiveBuffer &operator=(const ReceiveBuffer &) = delete;
    uint8_t *Bytes() const { return m_bytes; }

private:
    uint8_t *m_bytes;
};

KEP_STATUS Fail(const char *Message, KEP_STATUS Status)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: %s", kName, Message);
    return Status;
}

void BuildPacket(const BROX_ADAPTER_NODE *Node, uint8_t (&Packet)[kPacketLength])
{
    static constexpr uint8_t kDestination[kAddressLength] = {0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF};
    std::memcpy(Packet, kDestination, kAddressLength);
    std::memcpy(Packet + kAddressLength, Node->MacAddress, kAddressLength);
    std::memcpy(Packet + 2 * kAddressLength, kPayload, sizeof(kPayload));
}

// The packets from the first virtual adapter's transmit queue to the
// second one's receive queue.
KEP_STATUS Exchange(BROX_ADAPTER_NODE *Node, KEP_VIRTUAL_ADAPTER_HANDLE Sender, KEP_VIRTUAL_ADAPTER_HANDLE Receiver)
{
    uint32_t transmitQueue = 0;
    uint32_t receiveQueue = 0;
    KEP_STATUS status = KepVfGetCurrentTxQueue(Sender, &transmitQueue);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KepVfGetCurrentRxQueue(Receiver, &receiveQueue, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (transmitQueue == receiveQueue) {
        return Fail("Transmit and receive queues belong to the same QP!\n", BROX_STATUS_IOV_TEST_FAILED);
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint8_t packets[kPackets][kPacketLength];
    for (uint32_t i = 0; i < kPackets; i++) {
        BuildPacket(Node, packets[i]);
        uint8_t sent[kPacketLength];
        std::memcpy(sent, packets[i], sizeof(sent));
        status = KepTransmitDataOnQueue(handle, transmitQueue, sent, kPacketLength, nullptr);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Failed to send packet #%u using TQ:%u", kName, i,
                          transmitQueue);
            return status;
        }
    }
    const uint32_t waiting = _BroxPollForReceivedPackets(Node, receiveQueue, BROX_RECEIVE_POLL_TIMEOUT);
    if (waiting == 0) {
        return Fail("No packet received \n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED);
    }
    if (waiting != kPackets) {
        return Fail("Incorrect number of packets received\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED);
    }
    ReceiveBuffer buffer;
    if (buffer.Bytes() == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    for (uint32_t i = 0; i < kPackets; i++) {
        uint32_t length = kReceiveBufferSize;
        status = KepReceiveDataOnQueue(handle, receiveQueue, buffer.Bytes(), &length, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (length != kPacketLength) {
            return Fail("Incorrect received packet length\n", BROX_STATUS_PACKET_VALIDATION_FAILED);
        }
        if (std::memcmp(buffer.Bytes(), packets[i], kCompared) != 0) {
            return Fail("Incorrect packet data received\n", BROX_STATUS_PACKET_VALIDATION_FAILED);
        }
    }
    return KEP_SUCCESS;
}

// Releases a created virtual adapter; false when the release failed.
bool Release(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    if (VirtualAdapter == nullptr || KepReleaseVirtualAdapter(VirtualAdapter) == KEP_SUCCESS) {
        return true;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: failed to release virtual adapter\n", kName);
    return false;
}
} // namespace

KEP_STATUS _BroxDorvTestVfToVfCommunication(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_LINK_SETTINGS settings = {};
    settings.Size = sizeof(settings);
    (void)KepGetLinkSettings(handle, &settings);
    (void)_KepDorvSetLoopbackMode(handle, KEP_LOOPBACK_MAC);
    KEP_VIRTUAL_ADAPTER_HANDLE sender = nullptr;
    KEP_VIRTUAL_ADAPTER_HANDLE receiver = nullptr;
    const auto flag = static_cast<uint8_t>(kVirtualAdapterFlags);
    KEP_STATUS status = KEP_SUCCESS;
    if (KepInitializeVirtualAdapter(handle, kSender, &sender, flag) != KEP_SUCCESS) {
        status = Fail("failed to initialize virtual adapter #1\n", BROX_STATUS_IOV_TEST_FAILED);
    } else if (KepInitializeVirtualAdapter(handle, kReceiver, &receiver, flag) != KEP_SUCCESS) {
        status = Fail("failed to initialize virtual adapter #2\n", BROX_STATUS_IOV_TEST_FAILED);
    } else {
        status = Exchange(Node, sender, receiver);
    }
    // What a creation left behind is released even when it failed.
    const bool released = Release(receiver);
    if (!Release(sender) || !released) {
        status = BROX_STATUS_IOV_TEST_FAILED;
    }
    (void)_KepDorvSetLoopbackMode(handle, kLoopbackOff);
    return status;
}
