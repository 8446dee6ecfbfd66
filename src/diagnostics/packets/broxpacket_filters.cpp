// The filter test packets: the header list of a packet that matches one
// five-tuple or flow-steering filter of the adapter's configuration, or
// one of the configuration's packet descriptions, or a random tuple.
#include <cstring>

#include "broxpacket_bytype_i.h"
#include "broxpacket_i.h"
#include "broxpacket_random_i.h"
#include "device_priv_i.h"
#include "kepoffload.h"

namespace {
constexpr uint32_t kModeFlowSteering = 0x2000000u;
constexpr uint32_t kSourceFilters = 0;
constexpr uint32_t kSourceDescriptions = 1;
constexpr uint32_t kSourceRandom = 2;
constexpr uint32_t kKinds = 3;
constexpr uint8_t kFlowKindBits = 0x3u;
constexpr uint32_t kIpv4InAddress = 3;  // an IPv4 address is the last word of the field
// The filter packets carry the custom header list and the caller's pattern.
constexpr uint64_t kFilterFormatBits = 0xFF370000ull;
constexpr uint64_t kPatternBits = 0xFFFFull;
// Every layer-4 header begins with the two ports.
constexpr uint32_t kSourcePort = 0;
constexpr uint32_t kDestinationPort = 2;

struct Tuple {
    uint32_t SourceAddress;
    uint32_t DestinationAddress;
    uint16_t SourcePort;
    uint16_t DestinationPort;
    uint8_t Kind;
};

// The tuple and layer-4 kind of a five-tuple entry and of a flow-steering
// entry (its kind byte's low two bits, as the filter set-up writes them).
Tuple TupleOf(const KEP_TUPLE_FILTER_ENTRY &Entry)
{
    return Tuple{Entry.SourceAddress, Entry.DestinationAddress, Entry.SourcePort, Entry.DestinationPort, Entry.Kind};
}
Tuple TupleOf(const KEP_GORLANCE_FILTER_ENTRY &Entry)
{
    return Tuple{Entry.SourceAddress[kIpv4InAddress], Entry.DestinationAddress[kIpv4InAddress], Entry.SourcePort,
                 Entry.DestinationPort, static_cast<uint8_t>(Entry.Kind & kFlowKindBits)};
}

// A zero five-tuple mask allows every kind; the flow-steering mask is taken as it stands.
uint32_t AllowedKinds(const KEP_TUPLE_FILTER_CONFIGURATION &Configuration)
{
    return Configuration.Layer4KindMask != 0 ? Configuration.Layer4KindMask : 0xFFFFu;
}
uint32_t AllowedKinds(const KEP_GORLANCE_CONFIGURATION &Configuration) { return Configuration.Layer4KindMask; }

bool Allowed(uint32_t Mask, uint32_t Kind) { return Kind < 16 && (Mask & (1u << Kind)) != 0; }

// A description's or a random tuple's kind outside the mask moves on to
// the next kind, or the one after it.
uint8_t AllowedKindOf(uint32_t Mask, uint8_t Kind)
{
    if (Allowed(Mask, Kind)) {
        return Kind;
    }
    const uint32_t next = (Kind + 1u) % kKinds;
    return static_cast<uint8_t>(Allowed(Mask, next) ? next : (next + 1u) % kKinds);
}

// Chooses the tuple for Index; false when no allowed filter entry is left.
template <typename Configuration>
bool ChooseTuple(BROX_ADAPTER_NODE *Node, const Configuration &Record, uint32_t Count, uint32_t Index, Tuple *Chosen)
{
    const uint32_t mask = AllowedKinds(Record);
    if (Record.PacketSource == kSourceFilters) {
        *Chosen = TupleOf(Record.Filters[Index]);
        if (Allowed(mask, Chosen->Kind)) {
            return true;
        }
        if (_BroxGetPacketHeaderCount(Node->PacketHeaders) != 0) {
            return false;
        }
        for (uint32_t i = (Index + 1) % Count; i != Index; i = (i + 1) % Count) {
            *Chosen = TupleOf(Record.Filters[i]);
            if (Allowed(mask, Chosen->Kind)) {
                return true;
            }
        }
        return false;
    }
    if (Record.PacketSource == kSourceDescriptions) {
        *Chosen = TupleOf(Record.PacketDescriptions[Index % KEP_DEFAULT_PACKET_DESCRIPTION_COUNT]);
    } else if (Record.PacketSource == kSourceRandom) {
        Chosen->DestinationPort = static_cast<uint16_t>(_BroxPacketRandom());
        Chosen->SourcePort = static_cast<uint16_t>(_BroxPacketRandom());
        Chosen->DestinationAddress = _BroxPacketRandom();
        Chosen->SourceAddress = _BroxPacketRandom();
        Chosen->Kind = static_cast<uint8_t>(Index % kKinds);
    } else {
        return false;
    }
    Chosen->Kind = AllowedKindOf(mask, Chosen->Kind);
    return true;
}

void AddLayer4(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, const Tuple &Chosen)
{
    static const uint32_t kHeaderOfKind[kKinds] = {BROX_PACKET_TCP, BROX_PACKET_UDP, BROX_PACKET_SCTP};
    if (Chosen.Kind >= kKinds) {
        return;
    }
    const uint32_t type = kHeaderOfKind[Chosen.Kind];
    BROX_PACKET_HEADER *header = BroxAddPacketHeader(Node, type);
    if (header == nullptr || header->Type != type) {
        return;
    }
    BroxPut16(header->Image + kSourcePort, Chosen.SourcePort);
    BroxPut16(header->Image + kDestinationPort, Chosen.DestinationPort);
    if (type == BROX_PACKET_SCTP) {
        _BroxAddSctpDataChunk(Node, Parameters);
    }
}

void AddNetworkAndMac(BROX_ADAPTER_NODE *Node, const Tuple &Chosen)
{
    BROX_PACKET_HEADER *ip = BroxAddPacketHeader(Node, BROX_PACKET_IPV4);
    if (ip != nullptr && ip->Type == BROX_PACKET_IPV4) {
        BroxPut32(ip->Image + BROX_IPV4_SOURCE, Chosen.SourceAddress);
        BroxPut32(ip->Image + BROX_IPV4_DESTINATION, Chosen.DestinationAddress);
    }
    BROX_PACKET_HEADER *mac = BroxAddPacketHeader(Node, BROX_PACKET_ETHERNET);
    if (mac != nullptr && mac->Type == BROX_PACKET_ETHERNET) {
        std::memcpy(mac->Image + BROX_MAC_DESTINATION, Node->MacAddress, 6);
    }
}

template <typename Configuration>
KEP_STATUS BuildFilterPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Index,
                             uint32_t ModeBit, uint32_t Kind, Configuration KEP_ADAPTER_API_STATE::*Field)
{
    if (Node == nullptr || Parameters == nullptr || Node->PacketHeaders == nullptr) {
        return KEP_SUCCESS;
    }
    const KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
    if (adapter == nullptr || (KepGetOffloadMode(handle) & ModeBit) == 0) {
        return KEP_SUCCESS;
    }
    Configuration &record = adapter->ApiState.*Field;
    if (record.Filters == nullptr) {
        return KEP_SUCCESS;
    }
    uint32_t count = KepGetFilterCount(handle, Kind);
    count = count != 0 ? count : 1;
    const uint32_t index = Index % count;
    record.CurrentIndex = index;
    Tuple chosen{};
    if (!ChooseTuple(Node, record, count, index, &chosen)) {
        return KEP_SUCCESS;
    }
    Parameters->PacketFormat = kFilterFormatBits | (Parameters->PacketFormat & kPatternBits);
    (void)BroxClearPacketHeaders(Node);
    AddLayer4(Node, Parameters, chosen);
    AddNetworkAndMac(Node, chosen);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxBuildFiveTupleFilterPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Index)
{
    return BuildFilterPacket(Node, Parameters, Index, KEP_OFFLOAD_FIVE_TUPLE_FILTERS, KEP_FILTER_KIND_FIVE_TUPLE,
                             &KEP_ADAPTER_API_STATE::TupleFilters);
}

KEP_STATUS _BroxBuildGorlanceFilterPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Index)
{
    return BuildFilterPacket(Node, Parameters, Index, kModeFlowSteering, KEP_FILTER_KIND_FLOW_STEERING,
                             &KEP_ADAPTER_API_STATE::GorlanceFilters);
}
