// The packet types a flow profile applies to: every segment narrows the
// mask to the packet types its headers select, outer and inner segments
// with sets of their own.
#include <cstring>

#include "sivo_flow.h"

namespace {

struct PtypeRange {
    uint16_t first;
    uint16_t last;
};

struct PtypeSet {
    const PtypeRange *ranges;
    uint32_t count;
};

template <uint32_t N>
constexpr PtypeSet SetOf(const PtypeRange (&ranges)[N])
{
    return {ranges, N};
}

constexpr PtypeRange kEthOuter[] = {
    {1, 2},     {6, 6},     {11, 11},   {22, 24},   {26, 31},   {33, 38},   {40, 46},   {48, 53},
    {55, 61},   {63, 68},   {70, 72},   {88, 90},   {92, 97},   {99, 104},  {106, 112}, {114, 119},
    {121, 127}, {129, 134}, {136, 138},
};
constexpr PtypeRange kArpOuter[] = {{11, 11}};
constexpr PtypeRange kVlanInner[] = {{58, 61}, {63, 68}, {70, 72}, {124, 127}, {129, 134}, {136, 138}};
constexpr PtypeRange kIpv4Outer[] = {{23, 24}, {26, 28}, {43, 43}, {58, 58}};
constexpr PtypeRange kIpv4OuterNoL4[] = {{23, 23}, {28, 28}, {43, 43}, {58, 58}};
constexpr PtypeRange kIpv4Inner[] = {
    {29, 31}, {33, 35}, {44, 46}, {48, 50}, {59, 61},   {63, 65},   {95, 97},   {99, 101},
    {110, 112}, {114, 116}, {125, 127}, {129, 131},
};
constexpr PtypeRange kIpv4InnerNoL4[] = {
    {29, 30}, {35, 35}, {44, 45}, {50, 50}, {59, 60},   {65, 65},   {95, 96},
    {101, 101}, {110, 111}, {116, 116}, {125, 126}, {131, 131},
};
// An outer IPv4 header of any kind in front of inner headers: the outer set
// with every tunnelled packet type under an outer IPv4 header (the inner
// sets' types below 88; from 88 on the outer header is IPv6). Without it the
// outer set, which holds no tunnelled type, and the inner set of the second
// segment leave no packet type in common.
constexpr PtypeRange kIpv4OuterTunnelled[] = {
    {23, 24}, {26, 31}, {33, 38}, {40, 46}, {48, 53}, {55, 61}, {63, 68}, {70, 72},
};
constexpr PtypeRange kIpv6Outer[] = {{89, 90}, {92, 94}, {109, 109}, {124, 124}};
constexpr PtypeRange kIpv6OuterNoL4[] = {{89, 89}, {94, 94}, {109, 109}, {124, 124}};
// The same under an outer IPv6 header (the inner sets' types from 88 on).
constexpr PtypeRange kIpv6OuterTunnelled[] = {
    {89, 90}, {92, 97}, {99, 103}, {108, 112}, {114, 119}, {121, 127}, {129, 134}, {136, 138},
};
constexpr PtypeRange kIpv6Inner[] = {
    {36, 38}, {40, 42}, {51, 53}, {55, 57}, {66, 68},   {70, 72},   {117, 119},
    {121, 123}, {132, 134}, {136, 138},
};
constexpr PtypeRange kIpv6InnerNoL4[] = {
    {36, 37}, {42, 42}, {51, 52}, {57, 57}, {66, 67},   {72, 72},   {102, 103},
    {108, 108}, {117, 118}, {123, 123}, {132, 133}, {138, 138},
};
constexpr PtypeRange kUdp[] = {
    {24, 24}, {31, 31}, {38, 38}, {46, 46}, {53, 53}, {61, 61}, {68, 68},
    {90, 90}, {97, 97}, {104, 104}, {112, 112}, {119, 119}, {127, 127}, {134, 134},
};
constexpr PtypeRange kTcp[] = {
    {26, 26}, {33, 33}, {40, 40}, {48, 48}, {55, 55}, {63, 63}, {70, 70},
    {92, 92}, {99, 99}, {106, 106}, {114, 114}, {121, 121}, {129, 129}, {136, 136},
};
constexpr PtypeRange kSctp[] = {
    {27, 27}, {34, 34}, {41, 41}, {49, 49}, {56, 56}, {64, 64}, {71, 71},
    {93, 93}, {100, 100}, {107, 107}, {115, 115}, {122, 122}, {130, 130}, {137, 137},
};
constexpr PtypeRange kIcmpOuter[] = {{28, 28}};
constexpr PtypeRange kIcmpInner[] = {
    {35, 35}, {42, 42}, {50, 50}, {57, 57}, {65, 65}, {72, 72}, {94, 94},
    {101, 101}, {108, 108}, {116, 116}, {123, 123}, {131, 131}, {138, 138},
};
constexpr PtypeRange kGreOuter[] = {
    {43, 46},   {48, 53},   {55, 61},   {63, 68},   {70, 72},   {109, 112},
    {114, 119}, {121, 127}, {129, 134}, {136, 136},
};
// The inner Ethernet set is empty.
constexpr PtypeSet kEmpty = {nullptr, 0};

constexpr uint32_t kOuter = 0;
constexpr uint32_t kInner = 1;

// Keeps only the packet types of the set.
void AndSet(uint8_t *mask, const PtypeSet &set)
{
    uint8_t keep[SIVO_FLOW_PTYPE_BYTES] = {};
    for (uint32_t r = 0; r < set.count; r++) {
        for (uint32_t p = set.ranges[r].first; p <= set.ranges[r].last && p < SIVO_FLOW_PTYPE_MAX; p++) {
            keep[p / 8] |= static_cast<uint8_t>(1u << (p % 8));
        }
    }
    for (uint32_t i = 0; i < SIVO_FLOW_PTYPE_BYTES; i++) {
        mask[i] &= keep[i];
    }
}

// The network-layer set of a segment: with bit 31 the whole IP set (on the
// outer segment of a profile with inner headers, the set that holds the
// tunnelled packet types), without a transport header the set of packets
// without one, else the IP set.
const PtypeSet *NetworkSet(uint32_t hdrs, uint32_t pos, bool tunnelled)
{
    static const PtypeSet ipv4[2] = {SetOf(kIpv4Outer), SetOf(kIpv4Inner)};
    static const PtypeSet ipv4NoL4[2] = {SetOf(kIpv4OuterNoL4), SetOf(kIpv4InnerNoL4)};
    static const PtypeSet ipv6[2] = {SetOf(kIpv6Outer), SetOf(kIpv6Inner)};
    static const PtypeSet ipv6NoL4[2] = {SetOf(kIpv6OuterNoL4), SetOf(kIpv6InnerNoL4)};
    static const PtypeSet ipv4Tunnelled = SetOf(kIpv4OuterTunnelled);
    static const PtypeSet ipv6Tunnelled = SetOf(kIpv6OuterTunnelled);
    const bool any = (hdrs & SIVO_FLOW_SEG_HDR_IPV_ANY) != 0;
    const bool noL4 = (hdrs & SIVO_FLOW_SEG_HDRS_TRANSPORT) == 0;
    const bool outerOfTunnel = any && tunnelled && pos == kOuter;
    if ((hdrs & SIVO_FLOW_SEG_HDR_IPV4) != 0) {
        return outerOfTunnel ? &ipv4Tunnelled : any || !noL4 ? &ipv4[pos] : &ipv4NoL4[pos];
    }
    if ((hdrs & SIVO_FLOW_SEG_HDR_IPV6) != 0) {
        return outerOfTunnel ? &ipv6Tunnelled : any || !noL4 ? &ipv6[pos] : &ipv6NoL4[pos];
    }
    return nullptr;
}

const PtypeSet *TransportSet(uint32_t hdrs)
{
    static const PtypeSet udp = SetOf(kUdp);
    static const PtypeSet tcp = SetOf(kTcp);
    static const PtypeSet sctp = SetOf(kSctp);
    if ((hdrs & SIVO_FLOW_SEG_HDR_UDP) != 0) {
        return &udp;
    }
    if ((hdrs & SIVO_FLOW_SEG_HDR_TCP) != 0) {
        return &tcp;
    }
    return (hdrs & SIVO_FLOW_SEG_HDR_SCTP) != 0 ? &sctp : nullptr;
}

} // namespace

void sivo_flow_ptype_mask(sivo_extract_params *params)
{
    std::memset(params->ptypes, 0xFF, sizeof params->ptypes);
    const sivo_flow_profile *prof = params->prof;
    for (uint32_t i = 0; i < prof->segs_cnt && i < SIVO_FLOW_SEG_MAX; i++) {
        const uint32_t hdrs = prof->segs[i].hdrs;
        uint8_t *mask = params->ptypes;
        if ((hdrs & SIVO_FLOW_SEG_HDR_ETH) != 0) {
            AndSet(mask, i == kOuter ? SetOf(kEthOuter) : kEmpty);
        }
        if (i == kInner && (hdrs & SIVO_FLOW_SEG_HDR_VLAN) != 0) {
            AndSet(mask, SetOf(kVlanInner));
        }
        if (i == kOuter && (hdrs & SIVO_FLOW_SEG_HDR_ARP) != 0) {
            AndSet(mask, SetOf(kArpOuter));
        }
        if (const PtypeSet *set = NetworkSet(hdrs, i, prof->segs_cnt > 1)) {
            AndSet(mask, *set);
        }
        if (const PtypeSet *set = TransportSet(hdrs)) {
            AndSet(mask, *set);
        }
        if ((hdrs & SIVO_FLOW_SEG_HDR_ICMP) != 0) {
            AndSet(mask, i == kOuter ? SetOf(kIcmpOuter) : SetOf(kIcmpInner));
        } else if (i == kOuter && (hdrs & SIVO_FLOW_SEG_HDR_GRE) != 0) {
            AndSet(mask, SetOf(kGreOuter));
        }
    }
}
