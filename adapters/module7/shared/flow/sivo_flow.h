// Flow profiles of the receive-side-scaling block of the 100-gigabit
// shared code: one or two packet segments (outer headers, inner headers
// behind a tunnel), each naming its protocol headers and the header fields
// it hashes, turned into a packet-type mask and an extraction sequence,
// registered as a block profile and bound to VSIs.
#pragma once

#include <cstdint>

#include "sivo_flex_pipe.h"
#include "sivo_status.h"
#include "sivo_type.h"

// Header bits of a segment.
constexpr uint32_t SIVO_FLOW_SEG_HDR_NONE = 0x0;
constexpr uint32_t SIVO_FLOW_SEG_HDR_ETH = 0x1;
constexpr uint32_t SIVO_FLOW_SEG_HDR_VLAN = 0x2;
constexpr uint32_t SIVO_FLOW_SEG_HDR_IPV4 = 0x4;
constexpr uint32_t SIVO_FLOW_SEG_HDR_IPV6 = 0x8;
constexpr uint32_t SIVO_FLOW_SEG_HDR_ARP = 0x10;
constexpr uint32_t SIVO_FLOW_SEG_HDR_ICMP = 0x20;
constexpr uint32_t SIVO_FLOW_SEG_HDR_TCP = 0x40;
constexpr uint32_t SIVO_FLOW_SEG_HDR_UDP = 0x80;
constexpr uint32_t SIVO_FLOW_SEG_HDR_SCTP = 0x100;
constexpr uint32_t SIVO_FLOW_SEG_HDR_GRE = 0x200;
// Set with bit 31 by some header types; it selects nothing here.
constexpr uint32_t SIVO_FLOW_SEG_HDR_IPV_B30 = 0x40000000;
// IP of any kind: the IPv4 or IPv6 set applies even without a transport
// header (instead of the set of IP packets without one).
constexpr uint32_t SIVO_FLOW_SEG_HDR_IPV_ANY = 0x80000000;
constexpr uint32_t SIVO_FLOW_SEG_HDRS_L3 = SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_IPV6 | SIVO_FLOW_SEG_HDR_ARP;
constexpr uint32_t SIVO_FLOW_SEG_HDRS_L4 =
    SIVO_FLOW_SEG_HDR_ICMP | SIVO_FLOW_SEG_HDR_TCP | SIVO_FLOW_SEG_HDR_UDP | SIVO_FLOW_SEG_HDR_SCTP;
constexpr uint32_t SIVO_FLOW_SEG_HDRS_TRANSPORT =
    SIVO_FLOW_SEG_HDR_TCP | SIVO_FLOW_SEG_HDR_UDP | SIVO_FLOW_SEG_HDR_SCTP;

// Fields of a segment: field n is bit n of the segment's match bits.
constexpr uint32_t SIVO_FLOW_FIELD_IDX_ETH_DA = 0;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_ETH_SA = 1;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_VLAN_B12 = 2;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_VLAN_B14 = 3;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_ETH_TYPE = 4;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_IPV4_TOS = 5;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_IPV6_B0 = 6;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_IPV4_TTL = 7;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_IPV4_PROT = 8;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_IPV6_TTL = 9;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_IPV6_PROT = 10;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_IPV4_SA = 11;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_IPV4_DA = 12;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_IPV6_SA = 13;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_IPV6_DA = 14;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_TCP_SRC_PORT = 15;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_TCP_DST_PORT = 16;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_UDP_SRC_PORT = 17;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_UDP_DST_PORT = 18;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_SCTP_SRC_PORT = 19;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_SCTP_DST_PORT = 20;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_TCP_FLAGS = 21;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_ARP_SIP = 22;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_ARP_DIP = 23;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_ARP_SHA = 24;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_ARP_DHA = 25;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_ARP_OP = 26;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_ICMP_TYPE = 27;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_ICMP_CODE = 28;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_GRE_KEYID = 29;
constexpr uint32_t SIVO_FLOW_FIELD_IDX_MAX = 30;
constexpr uint32_t SIVO_FLOW_FIELD_MATCH_M = (1u << SIVO_FLOW_FIELD_IDX_MAX) - 1;

// Match types of a field and the "no location" value.
constexpr uint32_t SIVO_FLOW_FLD_TYPE_REG = 0;
constexpr uint32_t SIVO_FLOW_FLD_TYPE_PREFIX = 2;
constexpr uint16_t SIVO_FLOW_FLD_OFF_INVAL = 0xFFFF;

// Directions, segment counts and the find conditions.
constexpr uint32_t SIVO_FLOW_RX = 2;
constexpr uint8_t SIVO_FLOW_SEG_MAX = 2;
constexpr uint32_t SIVO_FLOW_FIND_PROF_CHK_FLDS = 0x1;
constexpr uint32_t SIVO_FLOW_FIND_PROF_CHK_VSI = 0x2;
constexpr uint64_t SIVO_FLOW_PROF_ID_INVAL = ~0ull;

// The packet-type mask and the extraction words of a profile being built.
constexpr uint32_t SIVO_FLOW_PTYPE_MAX = 1024;
constexpr uint32_t SIVO_FLOW_PTYPE_BYTES = SIVO_FLOW_PTYPE_MAX / 8;
constexpr uint32_t SIVO_FLOW_MAX_FV_WORDS = 48;
constexpr uint8_t SIVO_FLOW_PROT_ID_INVAL = 0xFF;
constexpr uint16_t SIVO_FLOW_FV_OFF_INVAL = 0x1FF;
constexpr uint32_t SIVO_FLOW_VSI_WORDS = SIVO_MAX_VSI / 64;

struct sivo_flow_field_xtrct {
    uint8_t prot_id;
    uint16_t off;  // word offset in bytes
    uint8_t idx;   // first extraction word
    uint8_t disp;  // bit displacement in that word
};

struct sivo_flow_field {
    uint32_t type;
    uint16_t val_loc;
    uint16_t mask_loc;
    uint16_t last_loc;
    sivo_flow_field_xtrct xtrct;
};

struct sivo_flow_segment {
    uint32_t hdrs;
    uint32_t match; // bit n = field n
    uint32_t range; // not used
    sivo_flow_field fields[SIVO_FLOW_FIELD_IDX_MAX];
};

// A flow profile, on its block's flow-profile list (link first).
struct sivo_flow_profile {
    sivo_list_head l_entry;
    uint64_t id;
    uint32_t dir;
    uint8_t segs_cnt;
    sivo_flow_segment segs[SIVO_FLOW_SEG_MAX]; // 0 outer, 1 inner
    uint64_t vsis[SIVO_FLOW_VSI_WORDS];        // by VSI handle
    uint8_t symm;
};

// The working record of a profile being built.
struct sivo_extract_params {
    uint32_t blk;
    uint8_t es_cnt;
    sivo_flow_profile *prof;
    sivo_fv_word es[SIVO_FLOW_MAX_FV_WORDS];
    uint8_t ptypes[SIVO_FLOW_PTYPE_BYTES];
};

// One row of the field table.
struct sivo_flow_field_info {
    uint32_t hdr;      // header bit, or none
    uint16_t off;      // bit offset in the header
    uint16_t size;     // width in bits
    uint8_t prot[SIVO_FLOW_SEG_MAX]; // protocol ID on the outer / inner segment
    int8_t sib;        // field sharing its extraction word, or -1
};
extern const sivo_flow_field_info sivo_flow_field_info_tbl[SIVO_FLOW_FIELD_IDX_MAX];

// The VSI bitmap of a profile (or a configuration entry).
bool sivo_flow_vsi_test(const uint64_t (&vsis)[SIVO_FLOW_VSI_WORDS], uint16_t vsi_handle);
void sivo_flow_vsi_set(uint64_t (&vsis)[SIVO_FLOW_VSI_WORDS], uint16_t vsi_handle, bool set);
bool sivo_flow_vsi_none(const uint64_t (&vsis)[SIVO_FLOW_VSI_WORDS]);

sivo_flow_profile *sivo_find_flow_profile(sivo_hw *hw, uint32_t blk, uint32_t dir, const sivo_flow_segment *segs,
                                          uint8_t segs_cnt, uint16_t vsi_handle, uint32_t conds);
uint64_t sivo_find_flow_profile_id(sivo_hw *hw, uint32_t blk, uint32_t dir, const sivo_flow_segment *segs,
                                   uint8_t segs_cnt);
[[nodiscard]] sivo_status sivo_flow_bind_vsi(sivo_hw *hw, sivo_flow_profile *prof, uint16_t vsi_handle);
[[nodiscard]] sivo_status sivo_flow_unbind_vsi(sivo_hw *hw, sivo_flow_profile *prof, uint16_t vsi_handle);
[[nodiscard]] sivo_status sivo_remove_flow_profile(sivo_hw *hw, uint64_t prof_id);
[[nodiscard]] sivo_status sivo_flow_assign_vsi_group(sivo_hw *hw, uint32_t blk, uint16_t vsi_handle, uint16_t vsig);
void sivo_flow_set_prefix_field(sivo_flow_segment *seg, uint32_t fld, uint16_t val_loc, uint16_t pref_loc,
                                uint8_t pref_sz);

// Builds a receive profile of the hashing block from the segments and
// registers it, appended to the block's flow-profile list: 0, -1 (no
// package, or a segment naming two network or two transport headers, before
// anything is allocated), -11, -17 (more extraction words than a vector
// holds) or the registration's status; on failure nothing is kept.
[[nodiscard]] sivo_status sivo_flow_build_profile(sivo_hw *hw, uint64_t prof_id, const sivo_flow_segment *segs,
                                                  uint8_t segs_cnt, sivo_flow_profile **prof);

// Steps of the build: the packet-type mask (ANDed into params->ptypes) and
// the extraction sequence (0 or -17).
void sivo_flow_ptype_mask(sivo_extract_params *params);
[[nodiscard]] sivo_status sivo_flow_extraction_seq(sivo_hw *hw, sivo_extract_params *params);
