// A VSI's hash configurations as a whole: programmed again from the list
// after the device's tables were rebuilt, taken off every profile of the
// hashing block, or added from a virtual function's hash-enable bits.
#include <vector>

#include "sivo_osdep.h"
#include "sivo_prof.h"
#include "sivo_rss.h"
#include "sivo_vsi.h"

namespace {

// Hash-enable bits of a virtual function: IPv4 in bits 29-36, IPv6 in
// 39-46; the bits of the plain address hash are added to any of them.
constexpr uint64_t Bits(uint32_t first, uint32_t last)
{
    return ((~0ull) >> (63 - last)) & ~((1ull << first) - 1);
}
constexpr uint64_t kIpv4Bits = Bits(29, 36);
constexpr uint64_t kIpv6Bits = Bits(39, 46);
constexpr uint64_t kIpv4AddrBits = Bits(35, 36);
constexpr uint64_t kIpv6AddrBits = Bits(45, 46);

constexpr uint64_t Field(uint32_t n) { return 1ull << n; }
constexpr uint64_t kIpv4Addrs = Field(SIVO_FLOW_FIELD_IDX_IPV4_SA) | Field(SIVO_FLOW_FIELD_IDX_IPV4_DA);
constexpr uint64_t kIpv6Addrs = Field(SIVO_FLOW_FIELD_IDX_IPV6_SA) | Field(SIVO_FLOW_FIELD_IDX_IPV6_DA);
constexpr uint64_t kTcpPorts = Field(SIVO_FLOW_FIELD_IDX_TCP_SRC_PORT) | Field(SIVO_FLOW_FIELD_IDX_TCP_DST_PORT);
constexpr uint64_t kUdpPorts = Field(SIVO_FLOW_FIELD_IDX_UDP_SRC_PORT) | Field(SIVO_FLOW_FIELD_IDX_UDP_DST_PORT);
constexpr uint64_t kSctpPorts = Field(SIVO_FLOW_FIELD_IDX_SCTP_SRC_PORT) | Field(SIVO_FLOW_FIELD_IDX_SCTP_DST_PORT);

// The hash-enable bits a row stands for and the fields it hashes; the
// first row that applies is taken, the IPv4 rows while IPv4 bits remain.
struct HashBitsRow {
    uint64_t bits;
    uint64_t flds;
};
constexpr HashBitsRow kIpv4Rows[] = {
    {kIpv4AddrBits, kIpv4Addrs},
    {Bits(32, 33), kIpv4Addrs | kTcpPorts},
    {Bits(29, 31), kIpv4Addrs | kUdpPorts},
    {Bits(34, 34), kIpv4Addrs | kSctpPorts},
};
constexpr HashBitsRow kIpv6Rows[] = {
    {kIpv6AddrBits, kIpv6Addrs},
    {Bits(42, 43), kIpv6Addrs | kTcpPorts},
    {Bits(39, 41), kIpv6Addrs | kUdpPorts},
    {Bits(44, 44), kIpv6Addrs | kSctpPorts},
};

const HashBitsRow *RowFor(uint64_t bits)
{
    const bool ipv4 = (bits & kIpv4Bits) != 0;
    for (const HashBitsRow &row : ipv4 ? kIpv4Rows : kIpv6Rows) {
        if ((bits & row.bits) != 0) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

sivo_status sivo_rss_add_by_hash_bits(sivo_hw *hw, uint16_t vsi_handle, uint64_t hash_bits)
{
    if (hash_bits == 0) {
        return SIVO_ERR_PARAM;
    }
    if ((hash_bits & ~(kIpv4Bits | kIpv6Bits)) != 0) {
        return SIVO_ERR_CFG;
    }
    if ((hash_bits & kIpv4Bits) != 0) {
        hash_bits |= kIpv4AddrBits;
    }
    if ((hash_bits & kIpv6Bits) != 0) {
        hash_bits |= kIpv6AddrBits;
    }
    while (hash_bits != 0) {
        const HashBitsRow *row = RowFor(hash_bits);
        if (row == nullptr) {
            return SIVO_ERR_OUT_OF_RANGE;
        }
        const sivo_rss_request req = {0, row->flds, SIVO_RSS_ANY_HEADERS, false};
        const sivo_status status = sivo_rss_add(hw, vsi_handle, &req);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        hash_bits &= ~row->bits;
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_rss_replay(sivo_hw *hw, uint16_t vsi_handle)
{
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&hw->rss_locks);
    // The entries are taken first: an add may change the list it walks.
    std::vector<sivo_rss_request> reqs;
    sivo_list_head *head = &hw->rss_list_head;
    for (sivo_list_head *link = head->next; link != nullptr && link != head; link = link->next) {
        const auto *e = reinterpret_cast<const sivo_rss_entry *>(link);
        if (sivo_flow_vsi_test(e->vsis, vsi_handle)) {
            reqs.push_back({e->hdrs, e->hash_flds, e->hdr_type, e->symm});
        }
    }
    sivo_status status = SIVO_SUCCESS;
    for (const sivo_rss_request &req : reqs) {
        status = sivo_rss_add_one(hw, vsi_handle, &req);
        if (status != SIVO_SUCCESS) {
            break;
        }
    }
    sivo_release_lock(&hw->rss_locks);
    return status;
}

sivo_status sivo_rss_remove_vsi(sivo_hw *hw, uint16_t vsi_handle)
{
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_list_head *head = &hw->fl_profs[SIVO_BLK_RSS];
    if (head->next == nullptr || sivo_list_empty(head)) {
        return SIVO_SUCCESS;
    }
    const uint16_t vsi_num = sivo_get_hw_vsi_num(hw, vsi_handle);
    sivo_acquire_lock(&hw->rss_locks);
    sivo_status status = SIVO_SUCCESS;
    for (sivo_list_head *link = head->next; link != head && status == SIVO_SUCCESS;) {
        sivo_list_head *next = link->next;
        uint16_t vsig = 0;
        if (sivo_vsi_group_of(hw, SIVO_BLK_RSS, vsi_num, &vsig) != SIVO_SUCCESS || vsig == SIVO_DEFAULT_VSIG) {
            break; // the VSI has no profile left on the block
        }
        auto *prof = reinterpret_cast<sivo_flow_profile *>(link);
        if (sivo_flow_vsi_test(prof->vsis, vsi_handle)) {
            status = sivo_flow_unbind_vsi(hw, prof, vsi_handle);
            if (status == SIVO_SUCCESS && sivo_flow_vsi_none(prof->vsis)) {
                status = sivo_remove_flow_profile(hw, prof->id);
            }
        }
        link = next;
    }
    sivo_release_lock(&hw->rss_locks);
    return status;
}
