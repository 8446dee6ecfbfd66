// The list of hash configurations: one entry per set of hashed fields,
// header bits and header type, with the VSIs that use it.
#include "sivo_osdep.h"
#include "sivo_rss.h"

namespace {

// The header type a profile's segments stand for.
uint32_t HeaderTypeOf(const sivo_flow_profile &prof)
{
    // A single segment is always the outer type, whatever headers it has; with two, the first
    // segment's headers decide.
    if (prof.segs_cnt == 1) {
        return SIVO_RSS_OUTER_HEADERS;
    }
    const uint32_t outer = prof.segs[0].hdrs;
    if (outer == SIVO_FLOW_SEG_HDR_NONE) {
        return SIVO_RSS_INNER_HEADERS;
    }
    if ((outer & SIVO_FLOW_SEG_HDR_IPV6) != 0) {
        return SIVO_RSS_INNER_HEADERS_W_OUTER_IPV6;
    }
    if ((outer & SIVO_FLOW_SEG_HDR_IPV4) != 0) {
        return SIVO_RSS_INNER_HEADERS_W_OUTER_IPV4;
    }
    return SIVO_RSS_ANY_HEADERS;
}

// Finds the entry by hashed fields, last segment's headers and header type. The VSI and symm are
// not part of the key, so VSIs with the same configuration share one entry. It takes no lock
// itself; the add and remove paths call it with rss_locks held.
sivo_rss_entry *EntryOf(sivo_hw *hw, const sivo_flow_profile &prof)
{
    const sivo_flow_segment &last = prof.segs[prof.segs_cnt - 1];
    const uint64_t hash = last.match & SIVO_FLOW_FIELD_MATCH_M;
    const uint32_t type = HeaderTypeOf(prof);
    sivo_list_head *head = &hw->rss_list_head;
    // A null link ends the walk too, which covers a list head that was never initialized.
    for (sivo_list_head *link = head->next; link != nullptr && link != head; link = link->next) {
        // The cast works only while l_entry stays the first member of sivo_rss_entry.
        auto *e = reinterpret_cast<sivo_rss_entry *>(link);
        if (e->hash_flds == hash && e->hdrs == last.hdrs && e->hdr_type == type) {
            return e;
        }
    }
    return nullptr;
}

} // namespace

sivo_status sivo_rss_list_add(sivo_hw *hw, uint16_t vsi_handle, const sivo_flow_profile *prof)
{
    // Adding a VSI that is already listed just sets its bit again, so a repeated add makes no
    // second entry.
    if (sivo_rss_entry *e = EntryOf(hw, *prof)) {
        sivo_flow_vsi_set(e->vsis, vsi_handle, true);
        return SIVO_SUCCESS;
    }
    auto *e = static_cast<sivo_rss_entry *>(sivo_malloc(hw, sizeof(sivo_rss_entry)));
    if (e == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    const sivo_flow_segment &last = prof->segs[prof->segs_cnt - 1];
    e->hdrs = last.hdrs;
    e->hash_flds = last.match & SIVO_FLOW_FIELD_MATCH_M;
    e->hdr_type = HeaderTypeOf(*prof);
    e->symm = prof->symm;
    sivo_flow_vsi_set(e->vsis, vsi_handle, true);
    sivo_list_add_tail(&e->l_entry, &hw->rss_list_head);
    return SIVO_SUCCESS;
}

void sivo_rss_list_remove(sivo_hw *hw, uint16_t vsi_handle, const sivo_flow_profile *prof)
{
    sivo_rss_entry *e = EntryOf(hw, *prof);
    // A configuration that is not listed is no error; there is simply nothing to take out.
    if (e == nullptr) {
        return;
    }
    sivo_flow_vsi_set(e->vsis, vsi_handle, false);
    // The entry lives as long as some VSI uses it; the last one to leave frees it.
    if (sivo_flow_vsi_none(e->vsis)) {
        sivo_list_del(&e->l_entry);
        sivo_free(hw, e);
    }
}

void sivo_rss_list_drop_vsi(sivo_hw *hw, uint16_t vsi_handle)
{
    // Takes the lock itself, unlike sivo_rss_list_add and sivo_rss_list_remove, which rely on
    // their callers for it.
    sivo_acquire_lock(&hw->rss_locks);
    sivo_list_head *head = &hw->rss_list_head;
    for (sivo_list_head *link = head->next; link != nullptr && link != head;) {
        // Read before the entry may be freed below, since its link goes with it.
        sivo_list_head *next = link->next;
        auto *e = reinterpret_cast<sivo_rss_entry *>(link);
        sivo_flow_vsi_set(e->vsis, vsi_handle, false);
        if (sivo_flow_vsi_none(e->vsis)) {
            sivo_list_del(&e->l_entry);
            sivo_free(hw, e);
        }
        link = next;
    }
    sivo_release_lock(&hw->rss_locks);
}

uint64_t sivo_rss_get_fields(sivo_hw *hw, uint16_t vsi_handle, uint32_t hdrs)
{
    uint64_t hash = 0;
    sivo_acquire_lock(&hw->rss_locks);
    sivo_list_head *head = &hw->rss_list_head;
    for (sivo_list_head *link = head->next; link != nullptr && link != head; link = link->next) {
        const auto *e = reinterpret_cast<const sivo_rss_entry *>(link);
        // The header bits must match exactly: an entry for IPv4 with TCP is not found by IPv4
        // alone. The header type is not compared, so the earliest matching entry in the list wins.
        if (e->hdrs == hdrs && sivo_flow_vsi_test(e->vsis, vsi_handle)) {
            // Copied while the lock is held, as the entry may be freed once it is released.
            hash = e->hash_flds;
            break;
        }
    }
    sivo_release_lock(&hw->rss_locks);
    return hash;
}
