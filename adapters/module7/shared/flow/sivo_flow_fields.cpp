// The header fields a flow segment can hash: for each, its header, where it
// sits in that header, its width, the protocol ID the parser extracts it
// with on an outer and on an inner segment, and the field sharing its
// extraction word.
#include "sivo_flow.h"

namespace {
constexpr uint8_t kProtMacOuter = 1;
constexpr uint8_t kProtMacInner = 4;
constexpr uint8_t kProtEtypeOuter = 9;
constexpr uint8_t kProtEtypeInner = 10;
constexpr uint8_t kProtIpv4Outer = 32;
constexpr uint8_t kProtIpv4Inner = 33;
constexpr uint8_t kProtIpv6Outer = 40;
constexpr uint8_t kProtIpv6Inner = 41;
constexpr uint8_t kProtTcp = 49;
constexpr uint8_t kProtUdp = 53;
constexpr uint8_t kProtSctp = 96;
constexpr uint8_t kProtArp = 118;
constexpr uint8_t kProtGre = 64;
// ICMP's protocol ID follows the segment's IP version (sivo_flow_extract.cpp).
constexpr uint8_t kProtIcmp = 98;
constexpr int8_t kNoSibling = -1;
} // namespace

// Header, bit offset, width, protocol IDs (outer, inner), sibling.
const sivo_flow_field_info sivo_flow_field_info_tbl[SIVO_FLOW_FIELD_IDX_MAX] = {
    {SIVO_FLOW_SEG_HDR_ETH, 0, 48, {kProtMacOuter, kProtMacInner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_ETH, 48, 48, {kProtMacOuter, kProtMacInner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_VLAN, 96, 16, {kProtMacOuter, kProtMacInner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_VLAN, 112, 16, {kProtMacOuter, kProtMacInner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_ETH, 0, 16, {kProtEtypeOuter, kProtEtypeInner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_IPV4, 8, 8, {kProtIpv4Outer, kProtIpv4Inner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_IPV6, 0, 8, {kProtIpv6Outer, kProtIpv6Inner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_NONE, 64, 8, {kProtIpv4Outer, kProtIpv4Inner}, SIVO_FLOW_FIELD_IDX_IPV4_PROT},
    {SIVO_FLOW_SEG_HDR_NONE, 72, 8, {kProtIpv4Outer, kProtIpv4Inner}, SIVO_FLOW_FIELD_IDX_IPV4_TTL},
    {SIVO_FLOW_SEG_HDR_NONE, 56, 8, {kProtIpv6Outer, kProtIpv6Inner}, SIVO_FLOW_FIELD_IDX_IPV6_PROT},
    {SIVO_FLOW_SEG_HDR_NONE, 48, 8, {kProtIpv6Outer, kProtIpv6Inner}, SIVO_FLOW_FIELD_IDX_IPV6_TTL},
    {SIVO_FLOW_SEG_HDR_IPV4, 96, 32, {kProtIpv4Outer, kProtIpv4Inner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_IPV4, 128, 32, {kProtIpv4Outer, kProtIpv4Inner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_IPV6, 64, 128, {kProtIpv6Outer, kProtIpv6Inner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_IPV6, 192, 128, {kProtIpv6Outer, kProtIpv6Inner}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_TCP, 0, 16, {kProtTcp, kProtTcp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_TCP, 16, 16, {kProtTcp, kProtTcp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_UDP, 0, 16, {kProtUdp, kProtUdp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_UDP, 16, 16, {kProtUdp, kProtUdp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_SCTP, 0, 16, {kProtSctp, kProtSctp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_SCTP, 16, 16, {kProtSctp, kProtSctp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_TCP, 104, 8, {kProtTcp, kProtTcp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_ARP, 112, 32, {kProtArp, kProtArp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_ARP, 192, 32, {kProtArp, kProtArp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_ARP, 64, 48, {kProtArp, kProtArp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_ARP, 144, 48, {kProtArp, kProtArp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_ARP, 48, 16, {kProtArp, kProtArp}, kNoSibling},
    {SIVO_FLOW_SEG_HDR_ICMP, 0, 8, {kProtIcmp, kProtIcmp}, SIVO_FLOW_FIELD_IDX_ICMP_CODE},
    {SIVO_FLOW_SEG_HDR_ICMP, 8, 8, {kProtIcmp, kProtIcmp}, SIVO_FLOW_FIELD_IDX_ICMP_TYPE},
    {SIVO_FLOW_SEG_HDR_GRE, 96, 32, {kProtGre, kProtGre}, kNoSibling},
};

bool sivo_flow_vsi_test(const uint64_t (&vsis)[SIVO_FLOW_VSI_WORDS], uint16_t vsi_handle)
{
    return vsi_handle < SIVO_MAX_VSI && (vsis[vsi_handle / 64] & (1ull << (vsi_handle % 64))) != 0;
}

void sivo_flow_vsi_set(uint64_t (&vsis)[SIVO_FLOW_VSI_WORDS], uint16_t vsi_handle, bool set)
{
    if (vsi_handle >= SIVO_MAX_VSI) {
        return;
    }
    if (set) {
        vsis[vsi_handle / 64] |= 1ull << (vsi_handle % 64);
    } else {
        vsis[vsi_handle / 64] &= ~(1ull << (vsi_handle % 64));
    }
}

bool sivo_flow_vsi_none(const uint64_t (&vsis)[SIVO_FLOW_VSI_WORDS])
{
    for (uint64_t word : vsis) {
        if (word != 0) {
            return false;
        }
    }
    return true;
}

void sivo_flow_set_prefix_field(sivo_flow_segment *seg, uint32_t fld, uint16_t val_loc, uint16_t pref_loc,
                                uint8_t pref_sz)
{
    if (seg == nullptr || fld >= SIVO_FLOW_FIELD_IDX_MAX) {
        return;
    }
    seg->match |= 1u << fld;
    seg->fields[fld].type = SIVO_FLOW_FLD_TYPE_PREFIX;
    seg->fields[fld].val_loc = val_loc;
    seg->fields[fld].mask_loc = pref_loc;
    seg->fields[fld].last_loc = pref_sz;
    seg->hdrs |= sivo_flow_field_info_tbl[fld].hdr;
}
