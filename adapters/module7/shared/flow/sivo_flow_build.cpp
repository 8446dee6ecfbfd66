// Building a receive profile of the hashing block: the segments checked,
// the packet-type mask and the extraction sequence worked out, the block
// profile registered, and the profile appended to the block's list.
#include <cstring>

#include "sivo_flow.h"
#include "sivo_osdep.h"
#include "sivo_prof.h"

namespace {

// At most one network header (IPv4, IPv6, ARP) and one transport header
// (ICMP, TCP, UDP, SCTP) in every segment.
bool HeadersValid(const sivo_flow_segment *segs, uint8_t segs_cnt)
{
    for (uint32_t i = 0; i < segs_cnt; i++) {
        if (sivo_count_set_bits32(segs[i].hdrs & SIVO_FLOW_SEG_HDRS_L3) > 1 ||
            sivo_count_set_bits32(segs[i].hdrs & SIVO_FLOW_SEG_HDRS_L4) > 1) {
            return false;
        }
    }
    return true;
}

void FreeBoth(sivo_hw *hw, sivo_extract_params *params, sivo_flow_profile *prof)
{
    sivo_free(hw, prof);
    sivo_free(hw, params);
}

} // namespace

sivo_status sivo_flow_build_profile(sivo_hw *hw, uint64_t prof_id, const sivo_flow_segment *segs, uint8_t segs_cnt,
                                    sivo_flow_profile **out)
{
    constexpr uint32_t blk = SIVO_BLK_RSS;
    // Without a package the block's packet types all sit in the default
    // group: a profile would apply to every packet, so none is built.
    if (hw->seg == nullptr || segs == nullptr || segs_cnt == 0 || segs_cnt > SIVO_FLOW_SEG_MAX ||
        !HeadersValid(segs, segs_cnt)) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&hw->fl_profs_locks[blk]);
    auto *params = static_cast<sivo_extract_params *>(sivo_malloc(hw, sizeof(sivo_extract_params)));
    if (params == nullptr) {
        sivo_release_lock(&hw->fl_profs_locks[blk]);
        return SIVO_ERR_NO_MEMORY;
    }
    auto *prof = static_cast<sivo_flow_profile *>(sivo_malloc(hw, sizeof(sivo_flow_profile)));
    if (prof == nullptr) {
        sivo_free(hw, params);
        sivo_release_lock(&hw->fl_profs_locks[blk]);
        return SIVO_ERR_NO_MEMORY;
    }
    prof->id = prof_id;
    prof->dir = SIVO_FLOW_RX;
    prof->segs_cnt = segs_cnt;
    std::memcpy(prof->segs, segs, sizeof(sivo_flow_segment) * segs_cnt);
    params->blk = blk;
    params->prof = prof;
    for (sivo_fv_word &word : params->es) {
        word = {SIVO_FLOW_PROT_ID_INVAL, SIVO_FLOW_FV_OFF_INVAL};
    }

    sivo_flow_ptype_mask(params);
    sivo_status status = sivo_flow_extraction_seq(hw, params);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Error processing a flow's packet segments\n");
        FreeBoth(hw, params, prof);
        sivo_release_lock(&hw->fl_profs_locks[blk]);
        return status;
    }
    status = sivo_add_profile(hw, blk, prof_id, params->ptypes, params->es);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Error adding a HW flow profile\n");
        FreeBoth(hw, params, prof);
        sivo_release_lock(&hw->fl_profs_locks[blk]);
        return status;
    }
    sivo_free(hw, params);
    sivo_list_add_tail(&prof->l_entry, &hw->fl_profs[blk]);
    sivo_release_lock(&hw->fl_profs_locks[blk]);
    *out = prof;
    return SIVO_SUCCESS;
}
