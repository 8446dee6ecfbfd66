// Opening, closing and replaying tunnel ports: a port is bound by writing
// it into the key of the entry's boost TCAM entry (and its companion) with
// one package update, and unbound by writing the entry back as the package
// holds it.
#include <cstring>

#include "kepbytes.h"
#include "sivo_cmd_buf.h"
#include "sivo_ddp.h"
#include "sivo_osdep.h"
#include "sivo_prof.h"
#include "sivo_tunnel.h"

namespace {

// The port's place in the 40-byte key area: key bytes 15 and 16.
constexpr uint16_t kPortKeyOffset = 15;
constexpr uint16_t kPortKeyLength = 2;
constexpr uint16_t kBoostSectionHeader = 4; // entry count, 2 bytes

uint16_t Slots(const sivo_hw *hw)
{
    return hw->tnl_count < SIVO_TUNNEL_MAX_ENTRIES ? hw->tnl_count : static_cast<uint16_t>(SIVO_TUNNEL_MAX_ENTRIES);
}

// The in-use slot bound to the port, or null.
sivo_tunnel_slot *SlotOfPort(sivo_hw *hw, uint16_t port, uint16_t *index = nullptr)
{
    for (uint16_t i = 0; i < Slots(hw); i++) {
        if (hw->tnl_tbl[i].in_use && hw->tnl_tbl[i].port == port) {
            if (index != nullptr) {
                *index = i;
            }
            return &hw->tnl_tbl[i];
        }
    }
    return nullptr;
}

// A command buffer with a boost TCAM section and its companion, n entries
// each; their data in *boost and *pair. Null with *status set on failure.
sivo_cmd_buf *NewBoostBuffer(sivo_hw *hw, uint16_t n, uint8_t **boost, uint8_t **pair, sivo_status *status)
{
    sivo_cmd_buf *bld = sivo_cmd_buf_new(hw);
    if (bld == nullptr) {
        *status = SIVO_ERR_NO_MEMORY;
        return nullptr;
    }
    const uint16_t size = static_cast<uint16_t>(kBoostSectionHeader + SIVO_BOOST_ENTRY_SIZE * n);
    if (sivo_cmd_buf_reserve_entries(bld, 2) != SIVO_SUCCESS ||
        (*boost = sivo_cmd_buf_add_section(bld, SIVO_SID_BOOST_TCAM, size)) == nullptr ||
        (*pair = sivo_cmd_buf_add_section(bld, SIVO_SID_BOOST_TCAM_PAIR, size)) == nullptr) {
        sivo_cmd_buf_delete(hw, bld);
        *status = SIVO_ERR_MAX_LIMIT;
        return nullptr;
    }
    KepPutLe16(*boost, n);
    KepPutLe16(*pair, n);
    return bld;
}

sivo_status CreateLocked(sivo_hw *hw, uint32_t type, uint16_t port)
{
    sivo_tunnel_slot *existing = SlotOfPort(hw, port);
    if (existing != nullptr) {
        existing->ref++;
        return SIVO_SUCCESS;
    }
    sivo_tunnel_slot *slot = nullptr;
    for (uint16_t i = 0; i < Slots(hw); i++) {
        sivo_tunnel_slot &s = hw->tnl_tbl[i];
        if (s.valid && !s.in_use && s.type == type && s.boost_entry != nullptr) {
            slot = &s;
            break;
        }
    }
    if (slot == nullptr) {
        return SIVO_ERR_OUT_OF_RANGE;
    }
    uint8_t *boost = nullptr;
    uint8_t *pair = nullptr;
    sivo_status status = SIVO_SUCCESS;
    sivo_cmd_buf *bld = NewBoostBuffer(hw, 1, &boost, &pair, &status);
    if (bld == nullptr) {
        return status;
    }
    uint8_t *entry = boost + kBoostSectionHeader;
    std::memcpy(entry, slot->boost_entry, SIVO_BOOST_ENTRY_SIZE);
    uint8_t value[kPortKeyLength];
    KepPutLe16(value, port);
    status = sivo_build_tcam_key(entry + SIVO_BOOST_KEY_OFFSET, SIVO_BOOST_KEY_SIZE, value, nullptr, nullptr, nullptr,
                                 kPortKeyOffset, kPortKeyLength);
    if (status == SIVO_SUCCESS) {
        std::memcpy(pair + kBoostSectionHeader, entry, SIVO_BOOST_ENTRY_SIZE);
        status = sivo_update_pkg_locked(hw, sivo_cmd_buf_data(bld), 1);
    }
    if (status == SIVO_SUCCESS) {
        slot->in_use = true;
        slot->port = port;
        slot->ref = 1;
    }
    sivo_cmd_buf_delete(hw, bld);
    return status;
}

sivo_status DestroyLocked(sivo_hw *hw, uint16_t port, bool all)
{
    if (!all) {
        sivo_tunnel_slot *slot = SlotOfPort(hw, port);
        if (slot != nullptr && slot->ref > 1) {
            slot->ref--;
            return SIVO_SUCCESS;
        }
    }
    if (hw->tnl_count == 0) {
        return SIVO_ERR_PARAM;
    }
    auto closes = [&](const sivo_tunnel_slot &s) {
        return s.valid && s.in_use && s.boost_entry != nullptr && (all || s.port == port);
    };
    uint16_t n = 0;
    for (uint16_t i = 0; i < Slots(hw); i++) {
        n = static_cast<uint16_t>(n + (closes(hw->tnl_tbl[i]) ? 1 : 0));
    }
    if (n == 0) {
        return SIVO_ERR_PARAM;
    }
    uint8_t *boost = nullptr;
    uint8_t *pair = nullptr;
    sivo_status status = SIVO_SUCCESS;
    sivo_cmd_buf *bld = NewBoostBuffer(hw, n, &boost, &pair, &status);
    if (bld == nullptr) {
        return status;
    }
    uint16_t next = 0;
    for (uint16_t i = 0; i < Slots(hw); i++) {
        sivo_tunnel_slot &s = hw->tnl_tbl[i];
        if (!closes(s)) {
            continue;
        }
        const size_t at = kBoostSectionHeader + static_cast<size_t>(SIVO_BOOST_ENTRY_SIZE) * next++;
        std::memcpy(boost + at, s.boost_entry, SIVO_BOOST_ENTRY_SIZE);
        std::memcpy(pair + at, s.boost_entry, SIVO_BOOST_ENTRY_SIZE);
        s.marked = true;
    }
    status = sivo_update_pkg_locked(hw, sivo_cmd_buf_data(bld), 1);
    for (uint16_t i = 0; i < Slots(hw); i++) {
        sivo_tunnel_slot &s = hw->tnl_tbl[i];
        if (s.marked && status == SIVO_SUCCESS) {
            s.in_use = false;
            s.port = 0;
            s.ref = 0;
        }
        s.marked = false;
    }
    sivo_cmd_buf_delete(hw, bld);
    return status;
}

} // namespace

bool sivo_open_tunnel_port(sivo_hw *hw, uint32_t type, uint16_t *port)
{
    bool found = false;
    sivo_acquire_lock(&hw->tnl_lock);
    for (uint16_t i = 0; i < Slots(hw); i++) {
        const sivo_tunnel_slot &s = hw->tnl_tbl[i];
        if (s.valid && s.in_use && (type == SIVO_TNL_ALL || s.type == type)) {
            if (port != nullptr) {
                *port = s.port;
            }
            found = true;
            break;
        }
    }
    sivo_release_lock(&hw->tnl_lock);
    return found;
}

bool sivo_tunnel_port_slot(sivo_hw *hw, uint16_t port, uint16_t *index)
{
    sivo_acquire_lock(&hw->tnl_lock);
    const bool found = SlotOfPort(hw, port, index) != nullptr;
    sivo_release_lock(&hw->tnl_lock);
    return found;
}

bool sivo_tunnel_type_of_port(sivo_hw *hw, uint16_t port, uint32_t *type)
{
    sivo_acquire_lock(&hw->tnl_lock);
    const sivo_tunnel_slot *slot = SlotOfPort(hw, port);
    if (slot != nullptr && type != nullptr) {
        *type = slot->type;
    }
    sivo_release_lock(&hw->tnl_lock);
    return slot != nullptr;
}

sivo_status sivo_create_tunnel(sivo_hw *hw, uint32_t type, uint16_t port)
{
    sivo_acquire_lock(&hw->tnl_lock);
    const sivo_status status = CreateLocked(hw, type, port);
    sivo_release_lock(&hw->tnl_lock);
    return status;
}

sivo_status sivo_destroy_tunnel(sivo_hw *hw, uint16_t port, bool all)
{
    sivo_acquire_lock(&hw->tnl_lock);
    const sivo_status status = DestroyLocked(hw, port, all);
    sivo_release_lock(&hw->tnl_lock);
    return status;
}

sivo_status sivo_replay_tunnels(sivo_hw *hw)
{
    sivo_debug_print(hw, SIVO_DBG_ALL, "%s\n", "sivo_replay_tunnels");
    sivo_acquire_lock(&hw->tnl_lock);
    sivo_status status = SIVO_SUCCESS;
    for (uint16_t i = 0; i < Slots(hw) && status == SIVO_SUCCESS; i++) {
        sivo_tunnel_slot &slot = hw->tnl_tbl[i];
        if (!slot.in_use) {
            continue;
        }
        const uint16_t refs = slot.ref;
        const uint16_t port = slot.port;
        const uint32_t type = slot.type;
        slot.ref = 1;
        status = DestroyLocked(hw, port, false);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "ERR: 0x%x - destroy tunnel port 0x%x\n", status, port);
            slot.ref = refs;
            break;
        }
        status = CreateLocked(hw, type, port);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "ERR: 0x%x - create tunnel port 0x%x\n", status, port);
            slot.ref = refs;
            break;
        }
        // The reopening may have bound the port to another free slot of the
        // type: the count goes with the port.
        sivo_tunnel_slot *now = SlotOfPort(hw, port);
        (now != nullptr ? *now : slot).ref = refs;
    }
    sivo_release_lock(&hw->tnl_lock);
    return status;
}
