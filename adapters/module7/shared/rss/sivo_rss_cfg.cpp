// Adding and removing one hash configuration of a VSI: the request turned
// into flow segments, the VSI moved from a profile of the same headers with
// other fields to the one with these fields, sharing it with other VSIs or
// building it, and the list of configurations kept in step.
#include <initializer_list>

#include "sivo_osdep.h"
#include "sivo_rss.h"
#include "sivo_vsi.h"

namespace {

constexpr uint32_t kHashableHdrs = SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_IPV6 | SIVO_FLOW_SEG_HDRS_TRANSPORT;
constexpr uint32_t kIpHdrs = SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_IPV6;
// The header type takes the id's top three bits: with two, types 0 and 4
// (and 1 and 5) of the same fields and headers got one id for two profiles.
// The last segment's header bits (IP and transport headers only) fit in the
// 29 bits below it.
constexpr uint32_t kProfIdHdrsMask = 0x1FFFFFFF;
constexpr uint32_t kProfIdHdrsShift = 32;
constexpr uint32_t kProfIdTypeShift = 61;
constexpr uint32_t kProfIdTypeMask = 0x7;

// The header bits a header type gives the outer segment of two.
uint32_t OuterHeadersOf(uint32_t hdr_type)
{
    switch (hdr_type) {
    case SIVO_RSS_INNER_HEADERS_W_OUTER_IPV4:
        return SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_IPV_B30 | SIVO_FLOW_SEG_HDR_IPV_ANY;
    case SIVO_RSS_INNER_HEADERS_W_OUTER_IPV6:
        return SIVO_FLOW_SEG_HDR_IPV6 | SIVO_FLOW_SEG_HDR_IPV_B30 | SIVO_FLOW_SEG_HDR_IPV_ANY;
    case SIVO_RSS_INNER_HEADERS_W_OUTER_GRE_IPV4:
        return SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_GRE | SIVO_FLOW_SEG_HDR_IPV_ANY;
    case SIVO_RSS_INNER_HEADERS_W_OUTER_GRE_IPV6:
        return SIVO_FLOW_SEG_HDR_IPV6 | SIVO_FLOW_SEG_HDR_GRE | SIVO_FLOW_SEG_HDR_IPV_ANY;
    default:
        return SIVO_FLOW_SEG_HDR_NONE;
    }
}

uint8_t SegmentCountOf(uint32_t hdr_type) { return hdr_type == SIVO_RSS_OUTER_HEADERS ? 1 : SIVO_FLOW_SEG_MAX; }

// The id of a generated profile: the hashed fields, the last segment's
// headers and the header type.
uint64_t ProfileIdOf(const sivo_rss_request &req, uint32_t last_hdrs)
{
    return (req.hash_flds & 0xFFFFFFFFull) | (static_cast<uint64_t>(last_hdrs & kProfIdHdrsMask) << kProfIdHdrsShift) |
           (static_cast<uint64_t>(req.hdr_type & kProfIdTypeMask) << kProfIdTypeShift);
}

// The VSI leaves the profile; a profile without VSIs goes.
sivo_status LeaveProfile(sivo_hw *hw, uint16_t vsi_handle, sivo_flow_profile *prof)
{
    sivo_status status = sivo_flow_unbind_vsi(hw, prof, vsi_handle);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_rss_list_remove(hw, vsi_handle, prof);
    if (sivo_flow_vsi_none(prof->vsis)) {
        status = sivo_remove_flow_profile(hw, prof->id);
    }
    return status;
}

// The VSI joins an existing profile and its list entry.
sivo_status JoinProfile(sivo_hw *hw, uint16_t vsi_handle, sivo_flow_profile *prof)
{
    const sivo_status status = sivo_flow_bind_vsi(hw, prof, vsi_handle);
    return status == SIVO_SUCCESS ? sivo_rss_list_add(hw, vsi_handle, prof) : status;
}

// A new profile for the segments, bound to the VSI and listed.
sivo_status NewProfile(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request &req, const sivo_flow_segment *segs,
                       uint8_t segs_cnt)
{
    const uint64_t id = ProfileIdOf(req, segs[segs_cnt - 1].hdrs);
    sivo_flow_profile *prof = nullptr;
    sivo_status status = sivo_flow_build_profile(hw, id, segs, segs_cnt, &prof);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = sivo_flow_bind_vsi(hw, prof, vsi_handle);
    if (status != SIVO_SUCCESS) {
        (void)sivo_remove_flow_profile(hw, id);
        return status;
    }
    status = sivo_rss_list_add(hw, vsi_handle, prof);
    prof->symm = req.symm;
    return status;
}

sivo_status AddOneWithSegments(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request &req,
                               const sivo_flow_segment *segs, uint8_t segs_cnt)
{
    constexpr uint32_t both = SIVO_FLOW_FIND_PROF_CHK_FLDS | SIVO_FLOW_FIND_PROF_CHK_VSI;
    if (sivo_find_flow_profile(hw, SIVO_BLK_RSS, SIVO_FLOW_RX, segs, segs_cnt, vsi_handle, both) != nullptr) {
        return SIVO_SUCCESS;
    }
    sivo_flow_profile *prof = sivo_find_flow_profile(hw, SIVO_BLK_RSS, SIVO_FLOW_RX, segs, segs_cnt, vsi_handle,
                                                     SIVO_FLOW_FIND_PROF_CHK_VSI);
    if (prof != nullptr) {
        const sivo_status status = LeaveProfile(hw, vsi_handle, prof);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    prof = sivo_find_flow_profile(hw, SIVO_BLK_RSS, SIVO_FLOW_RX, segs, segs_cnt, vsi_handle,
                                  SIVO_FLOW_FIND_PROF_CHK_FLDS);
    if (prof != nullptr) {
        return JoinProfile(hw, vsi_handle, prof);
    }
    return NewProfile(hw, vsi_handle, req, segs, segs_cnt);
}

sivo_status RemoveOneWithSegments(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request &,
                                  const sivo_flow_segment *segs, uint8_t segs_cnt)
{
    sivo_flow_profile *prof = sivo_find_flow_profile(hw, SIVO_BLK_RSS, SIVO_FLOW_RX, segs, segs_cnt, vsi_handle,
                                                     SIVO_FLOW_FIND_PROF_CHK_FLDS);
    return prof == nullptr ? SIVO_ERR_DOES_NOT_EXIST : LeaveProfile(hw, vsi_handle, prof);
}

// Runs a step on the request's segments, allocated and filled for it.
sivo_status WithSegments(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request &req,
                         sivo_status (*step)(sivo_hw *, uint16_t, const sivo_rss_request &, const sivo_flow_segment *,
                                             uint8_t))
{
    const uint8_t segs_cnt = SegmentCountOf(req.hdr_type);
    auto *segs = static_cast<sivo_flow_segment *>(sivo_calloc(hw, segs_cnt, sizeof(sivo_flow_segment)));
    if (segs == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_status status = sivo_rss_fill_segments(segs, segs_cnt, &req);
    if (status == SIVO_SUCCESS) {
        status = step(hw, vsi_handle, req, segs, segs_cnt);
    }
    sivo_free(hw, segs);
    return status;
}

// Runs one add or remove per header type: type 6 as type 0, then type 1.
sivo_status ForEachType(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request *req,
                        sivo_status (*one)(sivo_hw *, uint16_t, const sivo_rss_request *))
{
    if (req == nullptr || !sivo_is_vsi_valid(hw, vsi_handle) || req->hdr_type > SIVO_RSS_ANY_HEADERS ||
        req->hash_flds == 0) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&hw->rss_locks);
    sivo_status status = SIVO_SUCCESS;
    if (req->hdr_type == SIVO_RSS_ANY_HEADERS) {
        sivo_rss_request each = *req;
        for (uint32_t type : {SIVO_RSS_OUTER_HEADERS, SIVO_RSS_INNER_HEADERS}) {
            each.hdr_type = type;
            status = one(hw, vsi_handle, &each);
            if (status != SIVO_SUCCESS) {
                break;
            }
        }
    } else {
        status = one(hw, vsi_handle, req);
    }
    sivo_release_lock(&hw->rss_locks);
    return status;
}

} // namespace

sivo_status sivo_rss_fill_segments(sivo_flow_segment *segs, uint8_t segs_cnt, const sivo_rss_request *req)
{
    if (segs == nullptr || req == nullptr || segs_cnt == 0 || segs_cnt > SIVO_FLOW_SEG_MAX) {
        return SIVO_ERR_PARAM;
    }
    sivo_flow_segment *seg = &segs[segs_cnt - 1];
    const uint32_t flds = static_cast<uint32_t>(req->hash_flds);
    for (uint32_t n = 0; n < 32; n++) {
        if ((flds & (1u << n)) == 0) {
            continue;
        }
        if (n >= SIVO_FLOW_FIELD_IDX_MAX) {
            break;
        }
        seg->match |= 1u << n;
        seg->fields[n].type = SIVO_FLOW_FLD_TYPE_REG;
        seg->fields[n].val_loc = SIVO_FLOW_FLD_OFF_INVAL;
        seg->fields[n].mask_loc = SIVO_FLOW_FLD_OFF_INVAL;
        seg->fields[n].last_loc = SIVO_FLOW_FLD_OFF_INVAL;
        seg->hdrs |= sivo_flow_field_info_tbl[n].hdr;
    }
    seg->hdrs |= req->addl_hdrs;
    segs[0].hdrs |= OuterHeadersOf(req->hdr_type);
    if ((seg->hdrs & ~kHashableHdrs) != 0) {
        return SIVO_ERR_PARAM;
    }
    if (sivo_count_set_bits32(seg->hdrs & kIpHdrs) > 1 ||
        sivo_count_set_bits32(seg->hdrs & SIVO_FLOW_SEG_HDRS_TRANSPORT) > 1) {
        return SIVO_ERR_CFG;
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_rss_add_one(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request *req)
{
    if (req->symm) {
        return SIVO_ERR_PARAM;
    }
    return WithSegments(hw, vsi_handle, *req, AddOneWithSegments);
}

sivo_status sivo_rss_remove_one(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request *req)
{
    return WithSegments(hw, vsi_handle, *req, RemoveOneWithSegments);
}

sivo_status sivo_rss_add(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request *req)
{
    return ForEachType(hw, vsi_handle, req, sivo_rss_add_one);
}

sivo_status sivo_rss_remove(sivo_hw *hw, uint16_t vsi_handle, const sivo_rss_request *req)
{
    return ForEachType(hw, vsi_handle, req, sivo_rss_remove_one);
}
