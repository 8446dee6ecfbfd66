// The receive-side scaling test packets, built from a table of tuples, and
// the loading of a transmit ring with test packets.
#include <cstring>

#include "broxpacket_i.h"
#include "kepadapter.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kModeTuples = 0x1000000u;
constexpr uint32_t kModeCtsL3 = 0x20000000u;
constexpr uint32_t kModeCtsL2 = 0x10000000u;
constexpr uint32_t kModeSia = 0x40000000u;
constexpr uint64_t kRssPacketFormat = 0xFF370001ull;  // custom list, random payload
constexpr uint16_t kRssWindow = 0x8000;
constexpr uint16_t kDontFragment = 0x4000;
// Offsets in a tuple.
constexpr uint32_t kTupleFirstAddress = 0;
constexpr uint32_t kTupleSecondAddress = 16;
constexpr uint32_t kTupleSourcePort = 32;
constexpr uint32_t kTupleDestinationPort = 34;
constexpr uint32_t kTupleKind = 40;
constexpr uint32_t kIpv4InAddress = 12;  // an IPv4 address is the last word of the field
// Tuple kinds.
constexpr uint8_t kKindIpv4 = 2;
constexpr uint8_t kKindTcpIpv6 = 3;
constexpr uint8_t kKindIpv6 = 4;
constexpr uint8_t kKindIpv6Other = 5;

constexpr uint32_t kRingBuffer = 16384;
constexpr uint32_t kDebugRing = 0x18;
constexpr uint32_t kFirstSlot = 0xFFFFFFFFu;

void AddTcp(BROX_ADAPTER_NODE *Node, const uint8_t *Tuple)
{
    BROX_PACKET_HEADER *tcp = BroxAddPacketHeader(Node, BROX_PACKET_TCP);
    if (tcp == nullptr || tcp->Type != BROX_PACKET_TCP) {
        return;
    }
    uint8_t *image = tcp->Image;
    BroxPut16(image + BROX_TCP_OFFSET_FLAGS,
              static_cast<uint16_t>(BroxGet16(image + BROX_TCP_OFFSET_FLAGS) | BROX_TCP_FLAG_ACK));
    BroxPut16(image + BROX_TCP_SOURCE_PORT, Tuple != nullptr ? BroxGet16(Tuple + kTupleSourcePort) : 0);
    BroxPut16(image + BROX_TCP_DESTINATION_PORT, Tuple != nullptr ? BroxGet16(Tuple + kTupleDestinationPort) : 0);
    BroxPut32(image + BROX_TCP_SEQUENCE, 1);
    BroxPut32(image + BROX_TCP_ACKNOWLEDGMENT, 1);
    BroxPut16(image + BROX_TCP_WINDOW, kRssWindow);
    BROX_TCP_FEATURES *features = BroxFeatures<BROX_TCP_FEATURES>(tcp);
    features->ChecksumMode = BROX_TCP_CHECKSUM_FULL;
    features->AutoSequence = 1;
}

void AddIp(BROX_ADAPTER_NODE *Node, const uint8_t *Tuple, bool Ipv6)
{
    BROX_PACKET_HEADER *ip = BroxAddPacketHeader(Node, Ipv6 ? BROX_PACKET_IPV6 : BROX_PACKET_IPV4);
    if (ip == nullptr || ip->Type == 0) {
        return;
    }
    uint8_t *image = ip->Image;
    if (Ipv6) {
        if (Tuple != nullptr) {
            std::memcpy(image + BROX_IPV6_SOURCE, Tuple + kTupleFirstAddress, 16);
            std::memcpy(image + BROX_IPV6_DESTINATION, Tuple + kTupleSecondAddress, 16);
        }
        return;
    }
    BroxPut16(image + BROX_IPV4_FRAGMENT, kDontFragment);
    if (Tuple != nullptr) {
        BroxPut32(image + BROX_IPV4_SOURCE, BroxGet32(Tuple + kTupleFirstAddress + kIpv4InAddress));
        BroxPut32(image + BROX_IPV4_DESTINATION, BroxGet32(Tuple + kTupleSecondAddress + kIpv4InAddress));
    }
    BroxFeatures<BROX_CHECKSUM_FEATURES>(ip)->ComputeChecksum = 1;
}

void AddMac(BROX_ADAPTER_NODE *Node, uint32_t Mode, const uint8_t *Destination)
{
    const uint32_t type = (Mode & kModeCtsL2) != 0 ? BROX_PACKET_CTSL2
                          : (Mode & kModeSia) != 0 ? BROX_PACKET_SIA
                                                   : BROX_PACKET_ETHERNET;
    BROX_PACKET_HEADER *mac = BroxAddPacketHeader(Node, type);
    if (mac == nullptr || mac->Type != type) {
        return;
    }
    // The peer of an SIA or CTS L2 header is its second address; without a
    // destination the header is addressed to its own address.
    const bool tagged = type != BROX_PACKET_ETHERNET;
    const uint8_t *own = mac->Image + (tagged ? 0 : BROX_MAC_SOURCE);
    uint8_t *peer = mac->Image + (tagged ? BROX_MAC_SOURCE : BROX_MAC_DESTINATION);
    std::memmove(peer, Destination != nullptr ? Destination : own, 6);
}
} // namespace

uint32_t _BroxBuildRssTestPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Tuples,
                                 uint32_t Index, const uint8_t *Destination, uint8_t *Buffer)
{
    if (Node == nullptr || Parameters == nullptr || Buffer == nullptr || Node->PacketHeaders == nullptr) {
        return 0;
    }
    (void)BroxClearPacketHeaders(Node);
    const uint32_t mode = KepGetOffloadMode(Node->AdapterHandle);
    const uint8_t *tuple =
        Tuples != nullptr && (mode & kModeTuples) != 0 ? Tuples + static_cast<size_t>(Index) * BROX_RSS_TUPLE_SIZE
                                                       : nullptr;
    const uint8_t kind = tuple != nullptr ? tuple[kTupleKind] : 0;
    const bool ipv6 = kind == kKindTcpIpv6 || kind == kKindIpv6 || kind == kKindIpv6Other;
    const bool tcp = kind != kKindIpv4 && kind != kKindIpv6 && kind != kKindIpv6Other;
    if (tcp) {
        AddTcp(Node, tuple);
    }
    if ((mode & kModeCtsL3) != 0) {
        (void)BroxAddPacketHeader(Node, BROX_PACKET_CTSL3);
    }
    AddIp(Node, tuple, ipv6);
    AddMac(Node, mode, Destination);
    const uint64_t format = Parameters->PacketFormat;
    Parameters->PacketFormat = kRssPacketFormat;
    const uint32_t length = BroxBuildPacketFromHeaders(Node, Parameters, nullptr, 0, Buffer);
    Parameters->PacketFormat = format;
    return length;
}

KEP_STATUS _BroxLoadPacketRing(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination)
{
    if (Node == nullptr || Parameters == nullptr || Destination == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(kRingBuffer));
    if (buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t count = 0;
    (void)KepGetTxResourceAllocationAmount(handle, &count);
    for (uint32_t i = 0; i <= count; i++) {
        const uint32_t length = BroxBuildTestPacket(Node, Parameters, Destination, 0, nullptr, buffer);
        // The first packet goes to the next free slot, the others count down.
        uint32_t slot = i == 0 ? kFirstSlot : count + 1 - i;
        const KEP_STATUS status = KepLoadPackets(handle, KepGetCurrentTxQueue(handle), buffer, length, length, &slot);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kDebugRing, "Loading ring of packets failed with KEP status: %s\n",
                          KepGetStatusCodeText(status));
        }
    }
    KEP_FREE(buffer);
    return KEP_SUCCESS;
}
