// Receive-side-scaling hash configurations of the 100-gigabit shared code:
// per VSI, which header fields the device hashes for which headers, kept as
// flow profiles of the hashing block that the VSIs are bound to, and a list
// of the configurations for queries and replay.
#pragma once

#include <cstdint>

#include "sivo_flow.h"
#include "sivo_status.h"
#include "sivo_type.h"

// Header types of a request: which segments it configures and what the
// outer segment gets.
constexpr uint32_t SIVO_RSS_OUTER_HEADERS = 0;
constexpr uint32_t SIVO_RSS_INNER_HEADERS = 1;
constexpr uint32_t SIVO_RSS_INNER_HEADERS_W_OUTER_IPV4 = 2;
constexpr uint32_t SIVO_RSS_INNER_HEADERS_W_OUTER_IPV6 = 3;
constexpr uint32_t SIVO_RSS_INNER_HEADERS_W_OUTER_GRE_IPV4 = 4;
constexpr uint32_t SIVO_RSS_INNER_HEADERS_W_OUTER_GRE_IPV6 = 5;
constexpr uint32_t SIVO_RSS_ANY_HEADERS = 6; // outer, then inner

// What a caller asks for.
struct sivo_rss_request {
    uint32_t addl_hdrs;
    uint64_t hash_flds; // bit n = field n
    uint32_t hdr_type;
    uint8_t symm;
};

// One configuration of the list (link first).
struct sivo_rss_entry {
    sivo_list_head l_entry;
    uint64_t vsis[SIVO_FLOW_VSI_WORDS]; // by VSI handle
    uint32_t hdrs;                      // the last segment's header bits
    uint64_t hash_flds;
    uint32_t hdr_type;
    uint8_t symm;
};

[[nodiscard]] sivo_status sivo_rss_add(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request *req);
[[nodiscard]] sivo_status sivo_rss_remove(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request *req);
// The same for one header type, with the configuration lock hook held.
[[nodiscard]] sivo_status sivo_rss_add_one(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request *req);
[[nodiscard]] sivo_status sivo_rss_remove_one(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request *req);
// Fills the segments of a request: 0, -1 (a header the hash cannot take) or
// -12 (two network or two transport headers).
[[nodiscard]] sivo_status sivo_rss_fill_segments(sivo_flow_segment *segs, uint8_t segs_cnt,
                                                 const sivo_rss_request *req);
// The configurations a virtual function's hash-enable bits select.
[[nodiscard]] sivo_status sivo_rss_add_by_hash_bits(sivo_hw *hw, uint16_t vsi_handle, uint64_t hash_bits);
// Programs every configuration of the list that has the VSI again.
[[nodiscard]] sivo_status sivo_rss_replay(sivo_hw *hw, uint16_t vsi_handle);
// The hashed fields of the VSI's configuration for the header bits, or 0.
uint64_t sivo_rss_get_fields(sivo_hw *hw, uint16_t vsi_handle, uint32_t hdrs);
// Unbinds the VSI from every flow profile of the hashing block (the list
// keeps its configurations for a replay).
[[nodiscard]] sivo_status sivo_rss_remove_vsi(sivo_hw *hw, uint16_t vsi_handle);
void sivo_rss_list_drop_vsi(sivo_hw *hw, uint16_t vsi_handle);
[[nodiscard]] sivo_status sivo_rss_list_add(sivo_hw *hw, uint16_t vsi_handle, const sivo_flow_profile *prof);
void sivo_rss_list_remove(sivo_hw *hw, uint16_t vsi_handle, const sivo_flow_profile *prof);
