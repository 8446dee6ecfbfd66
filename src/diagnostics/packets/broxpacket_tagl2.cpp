// The SIA and CTS L2 MAC headers: their default contents from the device's
// tag parser configuration and a random number of VLAN tags, and their
// wire layout.
#include <cstring>

#include "broxpacket_i.h"
#include "broxpacket_random_i.h"
#include "broxpacket_tagl2_i.h"
#include "kepadapter.h"
#include "kepos_debug.h"

namespace {
constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint32_t kAddresses = 12;
constexpr uint32_t kEtherTypeSize = 2;
constexpr uint32_t kTagSize = 4;
constexpr uint32_t kVlanChoices = 3;
constexpr uint32_t kDoubleVlan = 2;
constexpr uint16_t kInnerTagControl = 100;
constexpr uint16_t kOuterTagControl = 30;
constexpr uint32_t kFlagABit = 1u << 16;
constexpr uint32_t kFlagBBit = 1u << 17;
constexpr uint32_t kLengthBits = 0x1Fu << 18;
constexpr uint32_t kSiaMaximumSkip = 30;   // a skip length of this or more is refused
constexpr uint32_t kCtsL2MaximumTags = 31;
constexpr uint32_t kGreWord = 4;           // 00 00 88 48 behind the IP header copy
constexpr uint32_t kIpv4Copy = BROX_IPV4_BASE_LENGTH;
constexpr uint32_t kIpv6Copy = BROX_IPV6_BASE_LENGTH;
constexpr uint8_t kCopyTtl = 255;
constexpr uint32_t kSiaTagControlShift = 16;
constexpr uint32_t kSiaSecondKeep = 0xF0000000u;
constexpr uint32_t kSiaFirstKeep = 0xFFFF0000u;
constexpr uint32_t kWireRoom = 256;  // larger than any header these builders make

// One tag-parser configuration as the access layer reports it: the two
// register values and the bit positions of the length field and the two
// SIA flags. A family without the operation leaves every value 0.
struct TagParserConfig {
    uint32_t First = 0;
    uint32_t Second = 0;
    uint32_t LengthShift = 0;
    uint32_t FlagAShift = 0;
    uint32_t FlagBShift = 0;
};

TagParserConfig ReadTagParserConfig(const BROX_ADAPTER_NODE *Node, uint32_t Kind)
{
    TagParserConfig config;
    (void)KepGetTagParserConfig(Node->AdapterHandle, Kind, &config.First, &config.Second, &config.LengthShift,
                                &config.FlagAShift, &config.FlagBShift);
    return config;
}

uint32_t Field(uint32_t Register, uint32_t Bits, uint32_t Shift) { return Shift < 32 ? (Register & Bits) >> Shift : 0; }

struct SiaParserConfig {
    bool FlagA;
    bool FlagB;
    uint32_t SkipLength;
};

SiaParserConfig _BroxGetSiaParserConfig(const BROX_ADAPTER_NODE *Node)
{
    const TagParserConfig config = ReadTagParserConfig(Node, BROX_TAG_KIND_SIA);
    return {Field(config.First, kFlagABit, config.FlagAShift) != 0,
            Field(config.First, kFlagBBit, config.FlagBShift) != 0,
            Field(config.First, kLengthBits, config.LengthShift)};
}

// Programs the device's SIA parser for the header being built.
void _BroxSetSiaParserConfig(const BROX_ADAPTER_NODE *Node, uint16_t SecondEtherType, bool Tagged,
                             uint16_t FirstEtherType)
{
    const TagParserConfig config = ReadTagParserConfig(Node, BROX_TAG_KIND_SIA);
    const uint32_t first = (config.First & kSiaFirstKeep) | SecondEtherType;
    const uint32_t second = (config.Second & kSiaSecondKeep) |
                            (static_cast<uint32_t>(Tagged ? kInnerTagControl : 0) << kSiaTagControlShift) |
                            FirstEtherType;
    (void)KepSetSiaTagParserConfig(Node->AdapterHandle, first, second);
}

struct CtsL2ParserConfig {
    uint32_t TagLength;
    uint16_t CmdEtherType;
};

CtsL2ParserConfig _BroxGetCtsL2ParserConfig(const BROX_ADAPTER_NODE *Node)
{
    const TagParserConfig config = ReadTagParserConfig(Node, BROX_TAG_KIND_CTSL2);
    return {Field(config.First, kLengthBits, config.LengthShift), static_cast<uint16_t>(config.Second)};
}

// A parser length the header cannot hold is logged and replaced by 0.
uint32_t CheckedLength(uint32_t Length, uint32_t Refused, const char *Error, const char *Name)
{
    if (Length < Refused) {
        return Length;
    }
    KepDebugPrint(BROX_DEBUG_ERROR, "%s", Error);
    KepDebugPrint(BROX_DEBUG_ERROR, "%s = %d\n", Name, static_cast<int>(Length));
    return 0;
}

// 0, 1 or 2 VLAN tags, the adapter's double-VLAN mode following.
uint8_t ChooseVlanTags(const BROX_ADAPTER_NODE *Node)
{
    const uint8_t tags = static_cast<uint8_t>(_BroxPacketRandom() % kVlanChoices);
    (void)KepSetDoubleVlan(Node->AdapterHandle, tags == kDoubleVlan);
    return tags;
}

void WriteAddresses(const BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record)
{
    std::memcpy(Record->Image, Node->MacAddress, sizeof(Node->MacAddress));
    std::memcpy(Record->Image + 6, kBroadcast, sizeof(kBroadcast));
}

// The composed wire bytes of one header.
struct Wire {
    uint8_t Bytes[kWireRoom] = {};
    uint32_t Size = 0;
    void Put(const uint8_t *Data, uint32_t Length)
    {
        if (Size + Length <= kWireRoom) {
            std::memcpy(Bytes + Size, Data, Length);
            Size += Length;
        }
    }
    void PutBe16(uint16_t Value)
    {
        const uint8_t bytes[2] = {static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value)};
        Put(bytes, sizeof(bytes));
    }
};

// Addresses and tags: the outer of two tags carries 30, the other 100.
void PutAddressesAndTags(Wire *W, const BROX_PACKET_HEADER *Record, uint32_t Tags)
{
    W->Put(Record->Image, kAddresses);
    for (uint32_t i = 0; i < Tags; i++) {
        W->PutBe16(BROX_ETHERTYPE_VLAN);
        W->PutBe16(Tags == kDoubleVlan && i == 0 ? kOuterTagControl : kInnerTagControl);
    }
}

// Words 0, 1, ... low byte first.
void PutCountingWords(Wire *W, uint32_t Words)
{
    for (uint32_t k = 0; k < Words; k++) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8)};
        W->Put(bytes, sizeof(bytes));
    }
}

// The innermost header of Type in the list, null when there is none.
const BROX_PACKET_HEADER *Innermost(const BROX_ADAPTER_NODE *Node, uint32_t Type)
{
    const BROX_PACKET_HEADER_LIST *list = BroxListOf(Node);
    const uint32_t count = _BroxGetPacketHeaderCount(list);
    for (uint32_t i = 0; i < count; i++) {
        if (list->Headers[i].Type == Type) {
            return &list->Headers[i];
        }
    }
    return nullptr;
}

// The IP header that an SIA header with its flag A carries: a copy of the
// list's innermost header of that version, carrying GRE, in network order.
void PutIpCopy(Wire *W, const BROX_ADAPTER_NODE *Node, uint16_t EtherType)
{
    uint8_t copy[kIpv6Copy] = {};
    if (EtherType == BROX_ETHERTYPE_IPV4) {
        const BROX_PACKET_HEADER *ipv4 = Innermost(Node, BROX_PACKET_IPV4);
        if (ipv4 != nullptr) {
            std::memcpy(copy, ipv4->Image, kIpv4Copy);
        }
        BroxPut16(copy + BROX_IPV4_TTL_PROTOCOL, static_cast<uint16_t>((kCopyTtl << 8) | BROX_IP_PROTOCOL_GRE));
        _BroxConvertIpv4Header(copy);
        W->Put(copy, kIpv4Copy);
    } else {
        const BROX_PACKET_HEADER *ipv6 = Innermost(Node, BROX_PACKET_IPV6);
        if (ipv6 != nullptr) {
            std::memcpy(copy, ipv6->Image, kIpv6Copy);
        }
        copy[BROX_IPV6_NEXT_HEADER] = BROX_IP_PROTOCOL_GRE;
        _BroxConvertIpv6Header(copy);
        W->Put(copy, kIpv6Copy);
    }
    const uint8_t gre[kGreWord] = {0x00, 0x00, 0x88, 0x48};
    W->Put(gre, sizeof(gre));
}

// Writes the composed bytes, within the header's stored length.
void Deliver(const Wire &W, const BROX_PACKET_HEADER *Record, uint8_t *At)
{
    const uint32_t size = W.Size < Record->Length ? W.Size : Record->Length;
    std::memcpy(At, W.Bytes, size);
    std::memset(At + size, 0, Record->Length - size);
}
} // namespace

void _BroxBuildDefaultSiaHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    SiaParserConfig config = _BroxGetSiaParserConfig(Node);
    config.SkipLength = CheckedLength(
        config.SkipLength, kSiaMaximumSkip,
        "Error: SIA Skip Length exceed the maximum allowed. Set it to zero to prevent a crash\n", "SiaSkipLength");
    BROX_TAG_L2_FEATURES *tag = BroxFeatures<BROX_TAG_L2_FEATURES>(Record);
    tag->VlanTags = ChooseVlanTags(Node);
    tag->SkipWords = static_cast<uint8_t>(config.SkipLength);
    tag->EncapsulatedIp = config.FlagA ? 1 : 0;
    tag->NoNextType = config.FlagB ? 1 : 0;
    const uint16_t next = _BroxGetTagNextTypeForInnerHeader(Node, Index);
    uint32_t length = BROX_MAC_TYPE + kEtherTypeSize + kTagSize * tag->VlanTags + 2 * config.SkipLength;
    if (!config.FlagA) {
        tag->FirstEtherType = BROX_ETHERTYPE_MPLS;
        tag->SecondEtherType = 0;
    } else {
        tag->SecondEtherType = BROX_ETHERTYPE_MPLS_MULTICAST;
        tag->FirstEtherType = next;
        length += kGreWord + (next == BROX_ETHERTYPE_IPV4 ? kIpv4Copy : kIpv6Copy);
    }
    _BroxSetSiaParserConfig(Node, tag->SecondEtherType, tag->VlanTags != 0, tag->FirstEtherType);
    tag->NextEtherType = 0;
    if (!config.FlagB) {
        tag->NextEtherType = next;
        length += kEtherTypeSize;
    }
    WriteAddresses(Node, Record);
    Record->Length = length;
}

void _BroxBuildDefaultCtsL2Header(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index)
{
    CtsL2ParserConfig config = _BroxGetCtsL2ParserConfig(Node);
    config.TagLength = CheckedLength(
        config.TagLength, kCtsL2MaximumTags + 1,
        "Error: CTSL2 CMD Tag Length exceed the maximum allowed. Set it to zero to prevent a crash\n", "CmdTagLength");
    BROX_TAG_L2_FEATURES *tag = BroxFeatures<BROX_TAG_L2_FEATURES>(Record);
    tag->VlanTags = ChooseVlanTags(Node);
    tag->SkipWords = static_cast<uint8_t>(config.TagLength);
    tag->EncapsulatedIp = 0;
    tag->NoNextType = 0;
    tag->FirstEtherType = config.CmdEtherType;
    tag->SecondEtherType = 0;
    tag->NextEtherType = _BroxGetTagNextTypeForInnerHeader(Node, Index);
    tag->AppendCrc = 0;
    WriteAddresses(Node, Record);
    Record->Length = kAddresses + 2 * kEtherTypeSize + kTagSize * tag->VlanTags + 2 * config.TagLength;
}

KEP_STATUS _BroxEmitSiaHeader(const BROX_ADAPTER_NODE *Node, const BROX_PACKET_HEADER *Record, uint8_t *At)
{
    const BROX_TAG_L2_FEATURES *tag = BroxFeatures<BROX_TAG_L2_FEATURES>(Record);
    const uint16_t first = tag->FirstEtherType;
    if (first != BROX_ETHERTYPE_IPV4 && first != BROX_ETHERTYPE_IPV6 && first != BROX_ETHERTYPE_MPLS) {
        return BROX_STATUS_HEADER_TYPE_INVALID;
    }
    Wire wire;
    PutAddressesAndTags(&wire, Record, tag->VlanTags);
    wire.PutBe16(first);
    if (tag->EncapsulatedIp != 0 && first != BROX_ETHERTYPE_MPLS) {
        PutIpCopy(&wire, Node, first);
    }
    PutCountingWords(&wire, tag->SkipWords);
    if (tag->NoNextType == 0) {
        wire.PutBe16(tag->NextEtherType);
    }
    Deliver(wire, Record, At);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxEmitCtsL2Header(const BROX_PACKET_HEADER *Record, uint8_t *At)
{
    const BROX_TAG_L2_FEATURES *tag = BroxFeatures<BROX_TAG_L2_FEATURES>(Record);
    if (tag->NextEtherType != BROX_ETHERTYPE_IPV4 && tag->NextEtherType != BROX_ETHERTYPE_IPV6) {
        return BROX_STATUS_HEADER_TYPE_INVALID;
    }
    Wire wire;
    PutAddressesAndTags(&wire, Record, tag->VlanTags);
    wire.PutBe16(tag->FirstEtherType);
    PutCountingWords(&wire, tag->SkipWords);
    wire.PutBe16(tag->NextEtherType);
    Deliver(wire, Record, At);
    return KEP_SUCCESS;
}
