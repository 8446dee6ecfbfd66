// Admin commands of the switch's filters: MAC/VLAN and VLAN filters, the
// promiscuous modes of a VSI, tags and multicast E-tags.
#include "dorv_adminq.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_switch_cmds.h"
#include "kepbytes.h"

namespace {
constexpr uint8_t kMulticastBit = 0x01; // bit 0 of an address's first byte
// The limit counts entries, not bytes, and SendVlan compares with a strict greater-than: 64
// entries go out without DORV_AQ_FLAG_LB, 65 with it.
constexpr uint16_t kLargeVlanCount = 64;

// Promiscuous bits of 0x0254.
constexpr uint16_t kPromiscUnicast = 0x0001;
constexpr uint16_t kPromiscMulticast = 0x0002;
constexpr uint16_t kPromiscBroadcast = 0x0004;
constexpr uint16_t kPromiscDefault = 0x0008;
constexpr uint16_t kPromiscVlan = 0x0010;
constexpr uint16_t kPromiscRxOnly = 0x8000;
// Works out to 0x0007. Full promiscuous mode therefore neither sets nor clears the default-VSI bit
// and the VLAN bit, which have calls of their own.
constexpr uint16_t kPromiscFull = kPromiscUnicast | kPromiscMulticast | kPromiscBroadcast;

// Looks at the major number before the minor one: 1.4 fails, 1.5 passes, and 2.0 passes although
// its minor number is below 5.
bool ApiAtLeast15(const struct dorv_hw *hw)
{
    return hw->aq.api_maj_ver > 1 || (hw->aq.api_maj_ver == 1 && hw->aq.api_min_ver >= 5);
}

// The unicast bits of this firmware: with receive-only from API 1.5.
uint16_t UnicastBits(const struct dorv_hw *hw)
{
    // Gives 0x8001 from API 1.5 on and 0x0001 before. Callers take the receive-only bit from
    // nowhere else, so older firmware gets it neither as a value nor in the valid mask.
    return ApiAtLeast15(hw) ? static_cast<uint16_t>(kPromiscUnicast | kPromiscRxOnly) : kPromiscUnicast;
}

// Common sender of the promiscuous calls. flags holds the wanted values and valid names the bits
// the command is about, so a mode is switched off by sending its bit in valid and zero in flags. A
// bit outside valid is not part of the request, which lets each wrapper change its own mode
// without knowing the others. The offsets are byte positions in the descriptor; the parameters lie
// from byte 16 on.
dorv_status SetPromisc(struct dorv_hw *hw, uint16_t seid, uint16_t flags, uint16_t valid, bool on_vlan,
                       uint16_t vid, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_VSI_PROMISC_MODES);
    dorv_desc_put16(&desc, 16, flags);
    dorv_desc_put16(&desc, 18, valid);
    dorv_desc_put16(&desc, 20, seid);
    // The VLAN comes with a separate bool because VLAN 0 is a value that can be asked for: with
    // on_vlan set, vid 0 is still sent, marked by the valid bit. Without on_vlan the vid argument
    // is ignored.
    if (on_vlan) {
        dorv_desc_put16(&desc, 22, static_cast<uint16_t>(vid | DORV_AQC_SEID_VALID));
    }
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

// Common path of the add and remove calls for MAC/VLAN filters. The opcode is the only difference
// between them, and it also decides whether multicast entries get marked.
dorv_status SendMacvlan(struct dorv_hw *hw, uint16_t opcode, uint16_t seid, void *entries, uint16_t count,
                        uint32_t *aq_status, struct dorv_asq_cmd_details *details)
{
    // Refused before anything is sent, so *aq_status keeps its old value in this case.
    if (entries == nullptr || count == 0) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    // Has to follow the default fill, since it adds its words and flags to the descriptor that was
    // just set up. Only an add marks multicast addresses; a remove sends the entries exactly as
    // the caller wrote them.
    dorv_prepare_add_macvlan(count, entries, seid, &desc, opcode == DORV_AQC_OPC_ADD_MACVLAN);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, entries,
                                          static_cast<uint16_t>(count * DORV_AQC_MACVLAN_ENTRY_SIZE), details);
    // Taken whether or not the send succeeded, so that a caller can see the firmware's own code
    // behind a failed status. It is read right after the send because asq_last_status belongs to
    // the queue and not to this command.
    if (aq_status != nullptr) {
        *aq_status = hw->aq.asq_last_status;
    }
    return status;
}

// Common path of adding and removing VLAN filters. Unlike SendMacvlan it sets the buffer flags by
// hand, as the large-buffer choice here goes by the number of entries.
dorv_status SendVlan(struct dorv_hw *hw, uint16_t opcode, uint16_t seid, void *entries, uint8_t count,
                     struct dorv_asq_cmd_details *details)
{
    if (entries == nullptr || count == 0) {
        return DORV_ERR_PARAM;
    }
    const uint16_t length = static_cast<uint16_t>(count * DORV_AQC_VLAN_ENTRY_SIZE);
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    dorv_desc_put16(&desc, 16, count);
    dorv_desc_put16(&desc, 18, static_cast<uint16_t>(seid | DORV_AQC_SEID_VALID));
    dorv_desc_put16(&desc, 20, 0);
    // The buffer flags are added to those already in the descriptor; writing them alone would lose
    // what the default fill put there. DORV_AQ_FLAG_RD goes with a buffer that the firmware reads.
    uint16_t flags = static_cast<uint16_t>(KepAdminQGetFlags(&desc) | DORV_AQ_FLAG_BUF | DORV_AQ_FLAG_RD);
    if (count > kLargeVlanCount) {
        flags |= DORV_AQ_FLAG_LB;
    }
    KepAdminQSetFlags(&desc, flags);
    KepAdminQSetDataLength(&desc, length);
    return dorv_aq_send_cmd(hw, &desc, entries, length, details);
}

// The used and free counts a tag command answers at bytes 28 and 30.
dorv_status TagCommand(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, uint16_t used_offset, uint16_t *tags_used,
                       uint16_t *tags_free, void *buffer, uint16_t length, struct dorv_asq_cmd_details *details)
{
    // Copies the counts out only on success; after a failure the caller's variables are unchanged.
    // Either pointer may be null when the caller has no use for that count. The position comes
    // from used_offset, which is 28 for the VSI tag commands and 20 for the multicast E-tag
    // commands, and the free count follows two bytes later.
    dorv_status status = dorv_aq_send_cmd(hw, desc, buffer, length, details);
    if (status == DORV_SUCCESS) {
        if (tags_used != nullptr) {
            *tags_used = dorv_desc_get16(desc, used_offset);
        }
        if (tags_free != nullptr) {
            *tags_free = dorv_desc_get16(desc, used_offset + 2);
        }
    }
    return status;
}
} // namespace

// Fills in the parts of a MAC/VLAN command that depend on the entries, but sends nothing. The
// caller must have filled the descriptor's defaults and opcode before, and must send the same
// entries buffer afterwards. With mark_multicast set the entries themselves are changed, so they
// must be writable.
void dorv_prepare_add_macvlan(uint16_t count, void *entries, uint16_t seid, KEP_ADMINQ_DESCRIPTOR *desc,
                              bool mark_multicast)
{
    const uint32_t length = count * DORV_AQC_MACVLAN_ENTRY_SIZE;
    dorv_desc_put16(desc, 16, count);
    // The SEID shares its word with a valid bit, so it is never written here without
    // DORV_AQC_SEID_VALID.
    dorv_desc_put16(desc, 18, static_cast<uint16_t>(seid | DORV_AQC_SEID_VALID));
    dorv_desc_put16(desc, 20, 0);
    dorv_desc_add_buffer_flags(desc, length, true);
    KepAdminQSetDataLength(desc, static_cast<uint16_t>(length));
    if (!mark_multicast) {
        return;
    }
    auto *bytes = static_cast<uint8_t *>(entries);
    for (uint16_t i = 0; i < count; i++) {
        uint8_t *entry = bytes + i * DORV_AQC_MACVLAN_ENTRY_SIZE;
        // An Ethernet address is a group address when bit 0 of its first byte is set.
        // 01:00:5E:00:00:01 is marked, 02:00:00:00:00:01 is not, and broadcast, starting with
        // 0xFF, is marked too. The caller need not set this flag itself.
        if ((entry[0] & kMulticastBit) != 0) {
            uint8_t *flags = entry + DORV_AQC_MACVLAN_FLAGS_OFFSET;
            // Read, changed and written back as a little-endian word, so the match flags the
            // caller chose for the entry survive.
            KepPutLe16(flags, static_cast<uint16_t>(KepGetLe16(flags) | DORV_AQC_MACVLAN_MULTICAST));
        }
    }
}

dorv_status dorv_aq_add_macvlan(struct dorv_hw *hw, uint16_t seid, void *entries, uint16_t count,
                                struct dorv_asq_cmd_details *details)
{
    return SendMacvlan(hw, DORV_AQC_OPC_ADD_MACVLAN, seid, entries, count, nullptr, details);
}

// Same as dorv_aq_add_macvlan, but hands back the firmware's code of this command, so the caller
// need not read it from hw later, when another command may have replaced it.
dorv_status dorv_aq_add_macvlan_status(struct dorv_hw *hw, uint16_t seid, void *entries, uint16_t count,
                                       uint32_t *aq_status, struct dorv_asq_cmd_details *details)
{
    return SendMacvlan(hw, DORV_AQC_OPC_ADD_MACVLAN, seid, entries, count, aq_status, details);
}

dorv_status dorv_aq_remove_macvlan(struct dorv_hw *hw, uint16_t seid, void *entries, uint16_t count,
                                   struct dorv_asq_cmd_details *details)
{
    return SendMacvlan(hw, DORV_AQC_OPC_REMOVE_MACVLAN, seid, entries, count, nullptr, details);
}

dorv_status dorv_aq_remove_macvlan_status(struct dorv_hw *hw, uint16_t seid, void *entries, uint16_t count,
                                          uint32_t *aq_status, struct dorv_asq_cmd_details *details)
{
    return SendMacvlan(hw, DORV_AQC_OPC_REMOVE_MACVLAN, seid, entries, count, aq_status, details);
}

dorv_status dorv_aq_add_vlan(struct dorv_hw *hw, uint16_t seid, void *entries, uint8_t count,
                             struct dorv_asq_cmd_details *details)
{
    return SendVlan(hw, DORV_AQC_OPC_ADD_VLAN, seid, entries, count, details);
}

dorv_status dorv_aq_remove_vlan(struct dorv_hw *hw, uint16_t seid, void *entries, uint8_t count,
                                struct dorv_asq_cmd_details *details)
{
    return SendVlan(hw, DORV_AQC_OPC_REMOVE_VLAN, seid, entries, count, details);
}

// Sends the default bit both as value and as valid bit; dorv_aq_clear_default_vsi sends the same
// valid bit with value 0.
dorv_status dorv_aq_set_default_vsi(struct dorv_hw *hw, uint16_t seid, struct dorv_asq_cmd_details *details)
{
    return SetPromisc(hw, seid, kPromiscDefault, kPromiscDefault, false, 0, details);
}

dorv_status dorv_aq_clear_default_vsi(struct dorv_hw *hw, uint16_t seid, struct dorv_asq_cmd_details *details)
{
    return SetPromisc(hw, seid, 0, kPromiscDefault, false, 0, details);
}

// The valid mask is the same in all cases, so a change between the two kinds of unicast mode also
// updates the receive-only bit. On API 1.5, set with rx_only_promisc sends flags 0x8001, set
// without it sends 0x0001, and clearing sends 0, each with valid 0x8001. On API 1.4 both kinds
// send 0x0001 with valid 0x0001.
dorv_status dorv_aq_set_vsi_unicast_promiscuous(struct dorv_hw *hw, uint16_t seid, bool set,
                                                struct dorv_asq_cmd_details *details, bool rx_only_promisc)
{
    uint16_t flags = 0;
    if (set) {
        flags = rx_only_promisc ? UnicastBits(hw) : kPromiscUnicast;
    }
    return SetPromisc(hw, seid, flags, UnicastBits(hw), false, 0, details);
}

dorv_status dorv_aq_set_vsi_multicast_promiscuous(struct dorv_hw *hw, uint16_t seid, bool set,
                                                  struct dorv_asq_cmd_details *details)
{
    return SetPromisc(hw, seid, set ? kPromiscMulticast : 0, kPromiscMulticast, false, 0, details);
}

dorv_status dorv_aq_set_vsi_full_promiscuous(struct dorv_hw *hw, uint16_t seid, bool set,
                                             struct dorv_asq_cmd_details *details)
{
    return SetPromisc(hw, seid, set ? kPromiscFull : 0, kPromiscFull, false, 0, details);
}

dorv_status dorv_aq_set_vsi_mc_promisc_on_vlan(struct dorv_hw *hw, uint16_t seid, bool enable, uint16_t vid,
                                               struct dorv_asq_cmd_details *details)
{
    return SetPromisc(hw, seid, enable ? kPromiscMulticast : 0, kPromiscMulticast, true, vid, details);
}

// Offers no choice of receive-only: from API 1.5 on, enabling always asks for it together with the
// unicast bit.
dorv_status dorv_aq_set_vsi_uc_promisc_on_vlan(struct dorv_hw *hw, uint16_t seid, bool enable, uint16_t vid,
                                               struct dorv_asq_cmd_details *details)
{
    return SetPromisc(hw, seid, enable ? UnicastBits(hw) : 0, UnicastBits(hw), true, vid, details);
}

dorv_status dorv_aq_set_vsi_bc_promisc_on_vlan(struct dorv_hw *hw, uint16_t seid, bool enable, uint16_t vid,
                                               struct dorv_asq_cmd_details *details)
{
    return SetPromisc(hw, seid, enable ? kPromiscBroadcast : 0, kPromiscBroadcast, true, vid, details);
}

// Covers broadcast on the VSI as a whole; dorv_aq_set_vsi_bc_promisc_on_vlan sends the same bit
// limited to one VLAN.
dorv_status dorv_aq_set_vsi_broadcast(struct dorv_hw *hw, uint16_t seid, bool set_filter,
                                      struct dorv_asq_cmd_details *details)
{
    return SetPromisc(hw, seid, set_filter ? kPromiscBroadcast : 0, kPromiscBroadcast, false, 0, details);
}

dorv_status dorv_aq_set_vsi_vlan_promisc(struct dorv_hw *hw, uint16_t seid, bool enable,
                                         struct dorv_asq_cmd_details *details)
{
    return SetPromisc(hw, seid, enable ? kPromiscVlan : 0, kPromiscVlan, false, 0, details);
}

// The add command has a flags word at byte 16, which moves the SEID to 18 and the tag to 20;
// remove and update start with the SEID at 16. queue_num is used only with direct_to_queue and is
// otherwise ignored.
dorv_status dorv_aq_add_tag(struct dorv_hw *hw, bool direct_to_queue, uint16_t vsi_seid, uint16_t tag,
                            uint16_t queue_num, uint16_t *tags_used, uint16_t *tags_free,
                            struct dorv_asq_cmd_details *details)
{
    if (vsi_seid == 0) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ADD_TAG);
    dorv_desc_put16(&desc, 16, direct_to_queue ? 1 : 0);
    dorv_desc_put16(&desc, 18, vsi_seid);
    dorv_desc_put16(&desc, 20, tag);
    if (direct_to_queue) {
        dorv_desc_put16(&desc, 22, queue_num);
    }
    return TagCommand(hw, &desc, 28, tags_used, tags_free, nullptr, 0, details);
}

dorv_status dorv_aq_remove_tag(struct dorv_hw *hw, uint16_t vsi_seid, uint16_t tag, uint16_t *tags_used,
                               uint16_t *tags_free, struct dorv_asq_cmd_details *details)
{
    if (vsi_seid == 0) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_REMOVE_TAG);
    dorv_desc_put16(&desc, 16, vsi_seid);
    dorv_desc_put16(&desc, 18, tag);
    return TagCommand(hw, &desc, 28, tags_used, tags_free, nullptr, 0, details);
}

dorv_status dorv_aq_add_mcast_etag(struct dorv_hw *hw, uint16_t pv_seid, uint16_t etag, uint8_t num_tags, void *buf,
                                   uint16_t *tags_used, uint16_t *tags_free, struct dorv_asq_cmd_details *details)
{
    if (pv_seid == 0 || num_tags == 0 || buf == nullptr) {
        return DORV_ERR_PARAM;
    }
    // Two bytes for each E-tag in buf: 8 tags make 16 bytes, and the highest uint8_t count, 255,
    // makes 510.
    const uint16_t length = static_cast<uint16_t>(num_tags * 2);
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ADD_MULTICAST_ETAG);
    dorv_desc_add_buffer_flags(&desc, length, true);
    KepAdminQSetDataLength(&desc, length);
    dorv_desc_put16(&desc, 16, pv_seid);
    dorv_desc_put16(&desc, 18, etag);
    // The answer's used count comes back in this same place, byte 20, so the descriptor holds the
    // request's number before the send and the firmware's count after it.
    dorv_desc_put8(&desc, 20, num_tags);
    return TagCommand(hw, &desc, 20, tags_used, tags_free, buf, length, details);
}

// Needs no buffer, as the E-tag alone names what is removed. The counts are read from bytes 20 and
// 22, as for the add.
dorv_status dorv_aq_remove_mcast_etag(struct dorv_hw *hw, uint16_t pv_seid, uint16_t etag, uint16_t *tags_used,
                                      uint16_t *tags_free, struct dorv_asq_cmd_details *details)
{
    if (pv_seid == 0) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_REMOVE_MULTICAST_ETAG);
    dorv_desc_put16(&desc, 16, pv_seid);
    dorv_desc_put16(&desc, 18, etag);
    return TagCommand(hw, &desc, 20, tags_used, tags_free, nullptr, 0, details);
}

// Replaces old_tag by new_tag in one command, so the caller does not have to remove and add in two
// steps.
dorv_status dorv_aq_update_tag(struct dorv_hw *hw, uint16_t vsi_seid, uint16_t old_tag, uint16_t new_tag,
                               uint16_t *tags_used, uint16_t *tags_free, struct dorv_asq_cmd_details *details)
{
    if (vsi_seid == 0) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_UPDATE_TAG);
    dorv_desc_put16(&desc, 16, vsi_seid);
    dorv_desc_put16(&desc, 18, old_tag);
    dorv_desc_put16(&desc, 20, new_tag);
    return TagCommand(hw, &desc, 28, tags_used, tags_free, nullptr, 0, details);
}
