// The receive address filter test: a unicast round, then a multicast
// round. Each programs six receive addresses, sends one packet to each and
// one to an address none of them holds (which the filters must drop), then
// opens the round's promiscuous mode and sends that packet again (which
// must now arrive): seven packets received, no more, no fewer.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxsupport.h"
#include "broxtests.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kLegacyDescriptors = 0;
constexpr uint32_t kDefaultWait = 0;  // the access layer's default confirm wait
constexpr uint32_t kTransmitBytes = 1008;
constexpr uint32_t kReceiveBytes = 16384;
constexpr uint32_t kPacketType = 1;
constexpr uint32_t kPacketVariant = 0;
constexpr uint32_t kFilterEntries = 6;
constexpr uint32_t kPackets = kFilterEntries + 1;  // the last matches no entry
constexpr uint32_t kMostCollected = 70;
constexpr uint32_t kPromiscuousOff = 0;
constexpr uint32_t kUnicastRound = 0;
constexpr uint32_t kRounds = 2;
constexpr int32_t kProgressLink = 2;
constexpr int32_t kProgressRounds = 5;
constexpr uint32_t kSettleMilliseconds = 1;
constexpr uint32_t kArrivalMilliseconds = 500;
constexpr const char *kName = "_BroxGenericTestRxFilters";

const char *Text(KEP_STATUS Status)
{
    const char *text = BroxGetStatusText(Status, nullptr);
    return text != nullptr ? text : "";
}

// The round's address k: the round's first byte (0 unicast, 1 multicast),
// bytes 1 to 4 of the adapter's address, k as the last byte.
void RoundAddress(const BROX_ADAPTER_NODE *Node, uint32_t Round, uint32_t K, uint8_t *Address)
{
    Address[0] = static_cast<uint8_t>(Round);
    std::memcpy(Address + 1, Node->MacAddress + 1, 4);
    Address[5] = static_cast<uint8_t>(K);
}

struct RX_FILTER_BUFFERS {
    uint8_t *Transmit = static_cast<uint8_t *>(KEP_ALLOCATE(kTransmitBytes));
    uint8_t *Receive = static_cast<uint8_t *>(KEP_ALLOCATE(kReceiveBytes));
    RX_FILTER_BUFFERS() = default;
    ~RX_FILTER_BUFFERS()
    {
        if (Transmit != nullptr) {
            KEP_FREE(Transmit);
        }
        if (Receive != nullptr) {
            KEP_FREE(Receive);
        }
    }
    RX_FILTER_BUFFERS(const RX_FILTER_BUFFERS &) = delete;
    RX_FILTER_BUFFERS &operator=(const RX_FILTER_BUFFERS &) = delete;
};

// Whether the legacy descriptor format the test asks for is in use: set, or
// refused as a choice the adapter does not offer (0xC86A2026) because the
// legacy format is the only one it has (the 1-gigabit MACs before MAC id 20).
bool LegacyDescriptorsInUse(KEP_STATUS Status)
{
    return Status == KEP_SUCCESS || Status == KEP_STATUS_FEATURE_NOT_SUPPORTED;
}

// Programs the entries, turns the units on and the promiscuous modes off.
KEP_STATUS ConfigureRound(BROX_ADAPTER_NODE *Node, uint32_t Round)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    for (uint32_t entry = 0; entry < kFilterEntries; entry++) {
        uint8_t address[6];
        RoundAddress(Node, Round, entry, address);
        const KEP_STATUS status = KepSetMacAddress(handle, entry, address);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "KepSetMacAddress: Unable to set MAC - %s\n", Text(status));
            return BROX_STATUS_HW_CONFIGURATION_FAILURE;
        }
    }
    KEP_STATUS status = KepSetTransmitUnit(handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "KepSetTransmitUnit: Unable to set Tx - %s\n", Text(status));
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    status = KepSetReceiveUnit(handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "KepSetReceiveUnit: Unable to set Rx - %s\n", Text(status));
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    status = KepSetPromiscuousMode(handle, kPromiscuousOff);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "KepSetPromiscuousMode: Unable to set Mode %d - %s\n", kPromiscuousOff,
                      Text(status));
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    return KEP_SUCCESS;
}

// Sends packets 0 to 6 of the round (confirmed), then packet 6 again with
// the round's promiscuous mode on; the buffer keeps packet 6.
KEP_STATUS SendRound(BROX_ADAPTER_NODE *Node, uint32_t Round, uint8_t *Buffer, uint32_t *Length)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    for (uint32_t k = 0; k < kPackets; k++) {
        uint8_t address[6];
        RoundAddress(Node, Round, k, address);
        *Length = BroxBuildCustomPacket(Node, address, kPacketType, kPacketVariant, kTransmitBytes, nullptr, 0, Buffer);
        const KEP_STATUS status = KepTransmitDataAndConfirm(handle, Buffer, *Length, kDefaultWait, nullptr);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Unable to transmit packets - %s\n", kName, Text(status));
            return BROX_STATUS_TRANSMIT_FAILURE;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Sent packet %d to %02x-%02x-%02x-%02x-%02x-%02x\n", kName, k,
                      address[0], address[1], address[2], address[3], address[4], address[5]);
    }
    KepDelayMilliseconds(kSettleMilliseconds);
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Checking that Promiscuous mode enabled receives all packets\n", kName);
    const uint32_t mode = Round + 1;  // 1 unicast promiscuous, 2 multicast promiscuous
    KEP_STATUS status = KepSetPromiscuousMode(handle, mode);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "KepSetPromiscuousMode: Unable to set mode %d - %s\n", mode, Text(status));
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    status = KepTransmitData(handle, Buffer, *Length, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "KepTransmitData: Unable to Send TxPacket - %s\n", Text(status));
        return BROX_STATUS_TRANSMIT_FAILURE;
    }
    return KEP_SUCCESS;
}

// Counts what arrived, judges the count and drains the packets; the
// round's result, or the failure of a step.
KEP_STATUS CountAndDrain(BROX_ADAPTER_NODE *Node, uint8_t *Buffer)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDelayMilliseconds(kArrivalMilliseconds);
    uint32_t count = 0;
    KEP_STATUS status = KepGetReceiveResourceCount(handle, &count);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "KepGetReceiveResourceCount: Unable to receive Count: %s", Text(status));
        return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Debug: Sent %d packets received %d packets\n", kName, kPackets, count);
    KEP_STATUS result = KEP_SUCCESS;
    if (count == kPackets) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: All expected packets received\n", kName);
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: All expected dropped packets dropped.\n", kName);
    } else if (count < kPackets) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error: Sent %d packets but only received %d packets\n", kName, kPackets,
                      count);
        result = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    } else {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error: Received unexpected packets. Negative test failure\n", kName);
        result = BROX_STATUS_UNEXPECTED_PACKET;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Getting packets from Rx\n", kName);
    uint32_t collect = count;
    if (count > kMostCollected) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Received %u packets, only %u collected\n", kName, count, kMostCollected);
        collect = kMostCollected;
    }
    for (uint32_t n = 0; n < collect; n++) {
        uint32_t length = kReceiveBytes;
        status = KepReceiveData(handle, Buffer, &length, nullptr);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "KepReceiveData: Unable to receive packets: %s", Text(status));
            return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
        }
    }
    return result;
}

// The steps before the rounds and the two rounds.
KEP_STATUS RunRounds(BROX_ADAPTER_NODE *Node, RX_FILTER_BUFFERS *Buffers)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_STATUS status = KepSetTxDescriptorType(handle, kLegacyDescriptors);
    if (!LegacyDescriptorsInUse(status)) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error: KepSetTxDescriptorType failed with status %s\n", kName,
                      Text(status));
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    status = KepSetRxDescriptorType(handle, kLegacyDescriptors);
    if (!LegacyDescriptorsInUse(status)) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error: KepSetRxDescriptorType failed with status %s\n", kName,
                      Text(status));
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Starting RX Filter Test\n", kName);
    status = _BroxSetPreferredLoopbackMode(Node, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error: _BroxSetPreferredLoopbackMode returned status 0x%08X\n", kName,
                      status);
        return status;
    }
    Node->TestProgress = kProgressLink;
    if (!BroxPollForValidLinkState(Node, nullptr, 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error, no link!\n", kName);
        return BROX_STATUS_LINK_TEST_FAILED;
    }
    Node->TestProgress = kProgressRounds;
    for (uint32_t round = 0; round < kRounds; round++) {
        KepDebugPrint(BROX_DEBUG_ENGINE, round == kUnicastRound ? "%s: Starting Unicast RX Filter Test\n"
                                                                : "%s: Starting Multicast RX Filter Test\n",
                      kName);
        status = ConfigureRound(Node, round);
        uint32_t length = 0;
        if (status == KEP_SUCCESS) {
            status = SendRound(Node, round, Buffers->Transmit, &length);
        }
        if (status == KEP_SUCCESS) {
            status = CountAndDrain(Node, Buffers->Receive);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxGenericTestRxFilters(BROX_ADAPTER_NODE *Node, int32_t *)
{
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Error: Improper Adapter Node\n", kName);
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const KEP_STATUS reset = KepResetAdapter(handle);
    if (reset != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error: KepResetAdapter failed with status %s\n", kName, Text(reset));
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS result = KEP_SUCCESS;
    {
        RX_FILTER_BUFFERS buffers;
        if (buffers.Transmit == nullptr) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error: No memory for TxPacket.\n", kName);
            result = KEP_STATUS_NOT_ENOUGH_SPACE;
        } else if (buffers.Receive == nullptr) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error: No memory for RxPacket.\n", kName);
            result = KEP_STATUS_NOT_ENOUGH_SPACE;
        } else {
            result = RunRounds(Node, &buffers);
        }
    }
    if (handle != nullptr) {
        (void)KepStopAdapter(handle);
    }
    return result;
}
