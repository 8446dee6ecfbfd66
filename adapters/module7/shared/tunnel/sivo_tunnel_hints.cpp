// The tunnel entries of a package: the labels named "TNL_" that announce an
// entry for this PF, each linked to the boost TCAM entry of its address.
#include <cstring>

#include "kepbytes.h"
#include "sivo_ddp.h"
#include "sivo_tunnel.h"

namespace {

constexpr char kTunnelPrefix[] = "TNL_";

struct TunnelLabel {
    const char *name;
    uint32_t type;
};

constexpr TunnelLabel kTunnelLabels[] = {
    {"TNL_VXLAN_PF", SIVO_TNL_VXLAN},
    {"TNL_GENEVE_PF", SIVO_TNL_GENEVE},
    {"", SIVO_TNL_LAST},
};

const uint8_t *FindBoostEntry(const uint8_t *seg, uint16_t addr)
{
    sivo_pkg_iter iter = {};
    uint32_t unused = 0;
    for (const uint8_t *entry = sivo_pkg_next_entry(seg, &iter, SIVO_SID_BOOST_TCAM, &unused, sivo_boost_entry_at);
         entry != nullptr; entry = sivo_pkg_next_entry(nullptr, &iter, SIVO_SID_BOOST_TCAM, &unused, nullptr)) {
        if (KepGetLe16(entry) == addr) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace

void sivo_record_tunnel_label(sivo_hw *hw, const char *name, uint16_t value)
{
    if (name == nullptr || hw->tnl_count >= SIVO_TUNNEL_MAX_ENTRIES) {
        return;
    }
    for (const TunnelLabel &row : kTunnelLabels) {
        if (row.type == SIVO_TNL_LAST) {
            break;
        }
        const size_t length = std::strlen(row.name);
        if (std::strncmp(name, row.name, length) != 0 || name[length] != static_cast<char>('0' + hw->pf_id)) {
            continue;
        }
        sivo_tunnel_slot &slot = hw->tnl_tbl[hw->tnl_count];
        slot = sivo_tunnel_slot{};
        slot.type = row.type;
        slot.boost_addr = value;
        hw->tnl_count++;
        return;
    }
}

void sivo_init_tunnel_hints(sivo_hw *hw, const uint8_t *seg)
{
    std::memset(hw->tnl_tbl, 0, sizeof hw->tnl_tbl);
    hw->tnl_count = 0;
    if (seg == nullptr) {
        return;
    }
    sivo_pkg_iter iter = {};
    uint32_t unused = 0;
    for (const uint8_t *label = sivo_pkg_next_entry(seg, &iter, SIVO_SID_LBL_TUNNEL, &unused, sivo_label_at);
         label != nullptr; label = sivo_pkg_next_entry(nullptr, &iter, SIVO_SID_LBL_TUNNEL, &unused, nullptr)) {
        // The name is at most 64 bytes; one without its end is cut there.
        char name[SIVO_PKG_LABEL_NAME_SIZE + 1] = {};
        std::memcpy(name, label + SIVO_PKG_LABEL_NAME_OFFSET, SIVO_PKG_LABEL_NAME_SIZE);
        if (std::strncmp(name, kTunnelPrefix, sizeof kTunnelPrefix - 1) == 0) {
            sivo_record_tunnel_label(hw, name, KepGetLe16(label));
        }
    }
    for (uint16_t i = 0; i < hw->tnl_count && i < SIVO_TUNNEL_MAX_ENTRIES; i++) {
        sivo_tunnel_slot &slot = hw->tnl_tbl[i];
        slot.boost_entry = FindBoostEntry(seg, slot.boost_addr);
        slot.valid = slot.boost_entry != nullptr;
    }
}
