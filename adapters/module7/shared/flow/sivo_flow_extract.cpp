// The extraction sequence of a flow profile: the 16-bit words the parser
// takes out of each segment's headers for the hashed fields, in field order,
// two fields sharing a word when they are siblings. A reverse block places
// word k at the end of the vector, counting backwards.
#include "sivo_flow.h"

#include "sivo_osdep.h"

namespace {
constexpr uint8_t kProtIcmpV6 = 100;
constexpr uint32_t kWordBits = 16;
constexpr uint32_t kWordBytes = 2;

uint8_t ProtocolOf(const sivo_flow_segment &seg, uint32_t fld, uint32_t pos)
{
    const bool icmp = fld == SIVO_FLOW_FIELD_IDX_ICMP_TYPE || fld == SIVO_FLOW_FIELD_IDX_ICMP_CODE;
    if (icmp && (seg.hdrs & SIVO_FLOW_SEG_HDR_IPV4) == 0) {
        return kProtIcmpV6;
    }
    return sivo_flow_field_info_tbl[fld].prot[pos];
}

// Adds the words of one field to the sequence: 0 or -17.
sivo_status ExtractField(sivo_extract_params *params, sivo_flow_segment *seg, uint32_t fld, uint32_t pos,
                         uint16_t fvw, bool reverse)
{
    const sivo_flow_field_info &info = sivo_flow_field_info_tbl[fld];
    sivo_flow_field_xtrct &x = seg->fields[fld].xtrct;
    const uint8_t prot = ProtocolOf(*seg, fld, pos);
    uint16_t off = static_cast<uint16_t>(info.off / kWordBits * kWordBytes);
    const uint8_t disp = static_cast<uint8_t>(info.off % kWordBits);
    const uint32_t words = (info.size + disp + kWordBits - 1) / kWordBits;
    x.prot_id = prot;
    x.off = off;
    x.disp = disp;
    x.idx = params->es_cnt;
    const sivo_flow_field_xtrct *sib = info.sib >= 0 ? &seg->fields[info.sib].xtrct : nullptr;
    for (uint32_t w = 0; w < words; w++, off = static_cast<uint16_t>(off + kWordBytes)) {
        if (sib != nullptr && sib->prot_id != 0 && sib->off == off) {
            continue; // the sibling's word holds this field too
        }
        if (params->es_cnt >= fvw) {
            return SIVO_ERR_MAX_LIMIT;
        }
        const uint32_t at = reverse ? fvw - 1u - params->es_cnt : params->es_cnt;
        params->es[at] = {prot, off};
        params->es_cnt++;
    }
    return SIVO_SUCCESS;
}
} // namespace

sivo_status sivo_flow_extraction_seq(sivo_hw *hw, sivo_extract_params *params)
{
    const sivo_fv_table &es = hw->blk[params->blk].es;
    const uint16_t fvw = es.fvw < SIVO_FLOW_MAX_FV_WORDS ? es.fvw : static_cast<uint16_t>(SIVO_FLOW_MAX_FV_WORDS);
    sivo_flow_profile *prof = params->prof;
    for (uint32_t i = 0; i < prof->segs_cnt && i < SIVO_FLOW_SEG_MAX; i++) {
        sivo_flow_segment *seg = &prof->segs[i];
        for (uint32_t fld = 0; fld < SIVO_FLOW_FIELD_IDX_MAX; fld++) {
            if ((seg->match & (1u << fld)) == 0) {
                continue;
            }
            const sivo_status status = ExtractField(params, seg, fld, i, fvw, es.reverse != 0);
            if (status != SIVO_SUCCESS) {
                return status;
            }
        }
    }
    sivo_debug_print(hw, SIVO_DBG_ALL, "Extraction sequence\n");
    for (uint32_t k = 0; k < fvw; k++) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "%d: p:%3d, o:%3d\n", static_cast<int>(k), params->es[k].prot_id,
                         params->es[k].off);
    }
    sivo_debug_print(hw, SIVO_DBG_ALL, "------\n");
    return SIVO_SUCCESS;
}
