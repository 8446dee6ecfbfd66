// Admin commands of the switch itself: its configuration and resources,
// statistics blocks, port parameters, VSIs, port virtualizers, VEBs and
// the delete of a switch element.
#include <cstring>

#include "dorv_adminq.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_osdep.h"
#include "dorv_services.h"
#include "dorv_switch_cmds.h"
#include "dorv_vsi_context.h"
#include "kepbytes.h"

namespace {
constexpr uint16_t kSwitchConfigTags = 0x0002; // set-switch-config flag that carries the tags
constexpr uint8_t kSaveBadPackets = 0x02;
// Both port parameter bits are ORed onto the caller's cmd_flags, so a bit already set there stays
// set even when its bool is false.
constexpr uint8_t kPadShortPackets = 0x04;
constexpr uint8_t kVebFloating = 0x01;
constexpr uint8_t kVebDefaultPort = 0x02;
constexpr uint8_t kVebDataPort = 0x04;
// Inverted sense: the bit is set when statistics are not wanted.
constexpr uint8_t kVebStatisticsOff = 0x10;
constexpr uint16_t kResourceEntrySize = 16;

// A command that only carries a SEID at byte 16 (refused for SEID 0).
dorv_status SeidCommand(struct dorv_hw *hw, uint16_t opcode, uint16_t seid, KEP_ADMINQ_DESCRIPTOR *desc,
                        struct dorv_asq_cmd_details *details)
{
    // On this path the descriptor is not even filled, so a caller must check the status before it
    // reads any answer from it. The descriptor belongs to the caller for that reason: the answer
    // outlives this call.
    if (seid == 0) {
        return DORV_ERR_PARAM;
    }
    dorv_fill_default_cmd_desc(desc, opcode);
    dorv_desc_put16(desc, 16, seid);
    return dorv_aq_send_cmd(hw, desc, nullptr, 0, details);
}

// The VSI answer words of add and get.
void TakeVsiAnswer(const KEP_ADMINQ_DESCRIPTOR *desc, struct dorv_vsi_info *vsi_ctx)
{
    // The answer reuses the bytes of the request. In an add, byte 16 carried the uplink's SEID on
    // the way out and carries the new VSI's SEID on the way back, so this must run after the send
    // and only on success.
    vsi_ctx->seid = dorv_desc_get16(desc, 16);
    vsi_ctx->vsi_number = dorv_desc_get16(desc, 18);
    vsi_ctx->vsis_allocated = dorv_desc_get16(desc, 20);
    vsi_ctx->vsis_unallocated = dorv_desc_get16(desc, 22);
}

// Sends the VSI context to the firmware with the request's words.
void PrepareVsiContextCommand(KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode, struct dorv_vsi_info *vsi_ctx)
{
    // Leaves the actual send to the caller, which first adds its own words from byte 16 on and
    // then passes vsi_ctx->info as the buffer.
    dorv_fill_default_cmd_desc(desc, opcode);
    dorv_desc_add_buffer_flags(desc, DORV_VSI_CONTEXT_SIZE, true);
    KepAdminQSetDataLength(desc, DORV_VSI_CONTEXT_SIZE);
    // Must happen before the send: the firmware gets the raw bytes of info, and changes made to
    // the separate fields would otherwise not reach it.
    dorv_vsi_context_encode(vsi_ctx);
}
} // namespace

// Writes the separately held fields over their places in the raw context. All other bytes of info
// are sent as they stand, and a direct change in info to one of the places written here is lost.
// Any field added here needs its counterpart in dorv_vsi_context_decode, or a get followed by an
// update would write back an old value.
void dorv_vsi_context_encode(struct dorv_vsi_info *vsi_ctx)
{
    uint8_t *info = vsi_ctx->info;
    KepPutLe16(info + DORV_VSI_CONTEXT_VALID_SECTIONS, vsi_ctx->valid_sections);
    KepPutLe16(info + DORV_VSI_CONTEXT_SWITCH_ID, vsi_ctx->switch_id);
    info[DORV_VSI_CONTEXT_SEC_FLAGS] = vsi_ctx->sec_flags;
    KepPutLe16(info + DORV_VSI_CONTEXT_PVID, vsi_ctx->pvid);
    info[DORV_VSI_CONTEXT_PORT_VLAN_FLAGS] = vsi_ctx->port_vlan_flags;
    for (uint32_t tc = 0; tc < 8; tc++) {
        // One little-endian word per traffic class: class 3 lies 6 bytes behind the start of the
        // mapping, and the eight classes take 16 bytes.
        KepPutLe16(info + DORV_VSI_CONTEXT_TC_MAPPING + 2 * tc, vsi_ctx->tc_mapping[tc]);
    }
}

// Reverse of dorv_vsi_context_encode, reading from info only. Run after a get, it makes fields and
// raw bytes agree, so that a caller can change one field and pass the same structure to
// dorv_aq_update_vsi_params.
void dorv_vsi_context_decode(struct dorv_vsi_info *vsi_ctx)
{
    const uint8_t *info = vsi_ctx->info;
    vsi_ctx->valid_sections = KepGetLe16(info + DORV_VSI_CONTEXT_VALID_SECTIONS);
    vsi_ctx->switch_id = KepGetLe16(info + DORV_VSI_CONTEXT_SWITCH_ID);
    vsi_ctx->sec_flags = info[DORV_VSI_CONTEXT_SEC_FLAGS];
    vsi_ctx->pvid = KepGetLe16(info + DORV_VSI_CONTEXT_PVID);
    vsi_ctx->port_vlan_flags = info[DORV_VSI_CONTEXT_PORT_VLAN_FLAGS];
    for (uint32_t tc = 0; tc < 8; tc++) {
        vsi_ctx->tc_mapping[tc] = KepGetLe16(info + DORV_VSI_CONTEXT_TC_MAPPING + 2 * tc);
    }
}

dorv_status dorv_aq_get_switch_config(struct dorv_hw *hw, void *buf, uint16_t buf_size, uint16_t *start_seid,
                                      struct dorv_asq_cmd_details *details)
{
    // start_seid is required because it works both ways: its value goes out as the SEID to start
    // from, and the word the firmware leaves in the same place comes back through it.
    if (start_seid == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_SWITCH_CONFIG);
    // The last argument is false here because the buffer is only filled by the firmware; commands
    // that hand data to it pass true.
    dorv_desc_add_buffer_flags(&desc, buf_size, false);
    dorv_desc_put16(&desc, 16, *start_seid);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, buf, buf_size, details);
    *start_seid = dorv_desc_get16(&desc, 16);
    return status;
}

// Asks for a statistics block for a SEID and a VLAN. The index it returns at byte 20 is what
// dorv_aq_remove_statistics sends back in the same position, so the caller has to keep it. It is
// left unchanged on failure.
dorv_status dorv_aq_add_statistics(struct dorv_hw *hw, uint16_t seid, uint16_t vlan_id, uint16_t *stat_index,
                                   struct dorv_asq_cmd_details *details)
{
    if (seid == 0 || stat_index == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ADD_STATISTICS);
    dorv_desc_put16(&desc, 16, seid);
    dorv_desc_put16(&desc, 18, vlan_id);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS) {
        *stat_index = dorv_desc_get16(&desc, 20);
    }
    return status;
}

dorv_status dorv_aq_remove_statistics(struct dorv_hw *hw, uint16_t seid, uint16_t vlan_id, uint16_t stat_index,
                                      struct dorv_asq_cmd_details *details)
{
    if (seid == 0) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_REMOVE_STATISTICS);
    dorv_desc_put16(&desc, 16, seid);
    dorv_desc_put16(&desc, 18, vlan_id);
    dorv_desc_put16(&desc, 20, stat_index);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_set_port_parameters(struct dorv_hw *hw, uint16_t bad_frame_vsi, uint8_t cmd_flags,
                                        bool save_bad_pac, bool pad_short_pac, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_PORT_PARAMETERS);
    dorv_desc_put16(&desc, 16, bad_frame_vsi);
    uint8_t flags = cmd_flags;
    if (save_bad_pac) {
        flags |= kSaveBadPackets;
    }
    if (pad_short_pac) {
        flags |= kPadShortPackets;
    }
    dorv_desc_put8(&desc, 18, flags);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_get_switch_resource_alloc(struct dorv_hw *hw, uint8_t *num_entries, void *buf, uint16_t count,
                                              struct dorv_asq_cmd_details *details)
{
    // The caller's buffer must have room for count entries of 16 bytes; a count of 32 needs 512
    // bytes. The number of entries reported by the firmware comes back separately, in a single
    // byte of the descriptor.
    const uint16_t length = static_cast<uint16_t>(count * kResourceEntrySize);
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_SWITCH_RESOURCE_ALLOC);
    dorv_desc_add_buffer_flags(&desc, length, false);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, buf, length, details);
    if (status == DORV_SUCCESS && num_entries != nullptr) {
        *num_entries = dorv_desc_get8(&desc, 16);
    }
    return status;
}

dorv_status dorv_aq_set_switch_config(struct dorv_hw *hw, uint16_t flags, uint16_t valid_flags, uint8_t mode,
                                      struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_SWITCH_CONFIG);
    dorv_desc_put16(&desc, 16, flags);
    dorv_desc_put16(&desc, 18, valid_flags);
    dorv_desc_put8(&desc, 26, mode);
    // The tags come from hw and not from the arguments, so they must be set there before a call
    // with this flag. Without the flag the tag words are not written.
    if ((flags & kSwitchConfigTags) != 0) {
        // Two tags share one 32-bit word, switch_tag in the low half and first_tag in the high
        // half: 0x88A8 and 0x8100 give 0x810088A8. The cast keeps the shift unsigned, as a tag
        // with its top bit set would otherwise run into the sign bit of an int.
        dorv_desc_put32(&desc, 20, hw->switch_tag | (static_cast<uint32_t>(hw->first_tag) << 16));
        dorv_desc_put16(&desc, 24, hw->second_tag);
    }
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

// A single attempt through the firmware, with no retry and no direct access. dorv_read_rx_ctl adds
// both and relies on reg_val being left unchanged on failure only in so far as it then reads the
// register itself.
dorv_status dorv_aq_rx_ctl_read_register(struct dorv_hw *hw, uint32_t reg_addr, uint32_t *reg_val,
                                         struct dorv_asq_cmd_details *details)
{
    if (reg_val == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_RX_CTL_REG_READ);
    dorv_desc_put32(&desc, 20, reg_addr);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS) {
        *reg_val = dorv_desc_get32(&desc, 28);
    }
    return status;
}

dorv_status dorv_aq_rx_ctl_write_register(struct dorv_hw *hw, uint32_t reg_addr, uint32_t reg_val,
                                          struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_RX_CTL_REG_WRITE);
    dorv_desc_put32(&desc, 20, reg_addr);
    dorv_desc_put32(&desc, 28, reg_val);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

// Creates a VSI below uplink_seid. On success vsi_ctx receives the SEID and number the firmware
// gave it, which later updates, gets and deletes need; on failure those fields keep their values,
// though info has already been encoded.
dorv_status dorv_aq_add_vsi(struct dorv_hw *hw, struct dorv_vsi_info *vsi_ctx, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    PrepareVsiContextCommand(&desc, DORV_AQC_OPC_ADD_VSI, vsi_ctx);
    dorv_desc_put16(&desc, 16, vsi_ctx->uplink_seid);
    dorv_desc_put8(&desc, 18, vsi_ctx->connection_type);
    dorv_desc_put8(&desc, 20, vsi_ctx->vf_num);
    dorv_desc_put16(&desc, 22, vsi_ctx->flags);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, vsi_ctx->info, DORV_VSI_CONTEXT_SIZE, details);
    if (status == DORV_SUCCESS) {
        TakeVsiAnswer(&desc, vsi_ctx);
    }
    return status;
}

dorv_status dorv_aq_update_vsi_params(struct dorv_hw *hw, struct dorv_vsi_info *vsi_ctx,
                                      struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    PrepareVsiContextCommand(&desc, DORV_AQC_OPC_UPDATE_VSI_PARAMETERS, vsi_ctx);
    // Names an existing VSI, so seid must come from an earlier add or get. Only the two allocation
    // counts are taken from the answer; seid and vsi_number are not touched.
    dorv_desc_put16(&desc, 16, vsi_ctx->seid);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, vsi_ctx->info, DORV_VSI_CONTEXT_SIZE, details);
    vsi_ctx->vsis_allocated = dorv_desc_get16(&desc, 20);
    vsi_ctx->vsis_unallocated = dorv_desc_get16(&desc, 22);
    return status;
}

dorv_status dorv_aq_get_vsi_params(struct dorv_hw *hw, struct dorv_vsi_info *vsi_ctx,
                                   struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_VSI_PARAMETERS);
    dorv_desc_add_buffer_flags(&desc, DORV_VSI_CONTEXT_SIZE, false);
    dorv_desc_put16(&desc, 16, vsi_ctx->seid);
    // The answer goes to a local buffer first, so a failed command leaves the caller's info and
    // its decoded fields as they were.
    uint8_t answer[DORV_VSI_CONTEXT_SIZE] = {};
    dorv_status status = dorv_aq_send_cmd(hw, &desc, answer, DORV_VSI_CONTEXT_SIZE, details);
    if (status == DORV_SUCCESS) {
        TakeVsiAnswer(&desc, vsi_ctx);
        // The copy must come before the decode, which takes its input from info.
        std::memcpy(vsi_ctx->info, answer, DORV_VSI_CONTEXT_SIZE);
        dorv_vsi_context_decode(vsi_ctx);
    }
    return status;
}

dorv_status dorv_aq_add_port_virtualizer(struct dorv_hw *hw, uint16_t flags, uint16_t second_seid,
                                         uint16_t uplink_seid, uint16_t *pv_seid,
                                         struct dorv_asq_cmd_details *details)
{
    // Only the uplink is checked; second_seid is passed on as given, zero included. The new
    // element's SEID comes back at byte 16, where the request had its flags.
    if (uplink_seid == 0) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ADD_PV);
    dorv_desc_put16(&desc, 16, flags);
    dorv_desc_put16(&desc, 18, second_seid);
    dorv_desc_put16(&desc, 20, uplink_seid);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS && pv_seid != nullptr) {
        *pv_seid = dorv_desc_get16(&desc, 16);
    }
    return status;
}

dorv_status dorv_aq_add_veb(struct dorv_hw *hw, uint16_t uplink_seid, uint16_t downlink_seid, uint8_t enabled_tc,
                            bool default_port, uint16_t *veb_seid, bool enable_stats,
                            struct dorv_asq_cmd_details *details)
{
    // A VEB hangs between two elements, or floats with neither.
    if ((uplink_seid == 0) != (downlink_seid == 0)) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ADD_VEB);
    dorv_desc_put16(&desc, 16, uplink_seid);
    dorv_desc_put16(&desc, 18, downlink_seid);
    dorv_desc_put8(&desc, 20, enabled_tc);
    // The check above leaves uplink 0 only together with downlink 0, so testing the uplink is
    // enough. A floating default-port VEB without statistics gets 0x01, 0x02 and 0x10, that is
    // 0x13; an attached data-port VEB with statistics gets 0x04.
    uint8_t flags = uplink_seid == 0 ? kVebFloating : 0;
    flags |= default_port ? kVebDefaultPort : kVebDataPort;
    if (!enable_stats) {
        flags |= kVebStatisticsOff;
    }
    dorv_desc_put8(&desc, 22, flags);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    // The SEID of a new VEB is at byte 24, unlike that of a port virtualizer. A null veb_seid is
    // accepted, but the caller then does not learn the SEID it needs for dorv_aq_delete_element.
    if (status == DORV_SUCCESS && veb_seid != nullptr) {
        *veb_seid = dorv_desc_get16(&desc, 24);
    }
    return status;
}

// Each output is optional and is written only when the command succeeded. floating is bit 0 of the
// word at byte 20; the rest of that word is ignored.
dorv_status dorv_aq_get_veb_parameters(struct dorv_hw *hw, uint16_t veb_seid, uint16_t *switch_id, bool *floating,
                                       uint16_t *statistic_index, uint16_t *vebs_used, uint16_t *vebs_free,
                                       struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_status status = SeidCommand(hw, DORV_AQC_OPC_GET_VEB_PARAMETERS, veb_seid, &desc, details);
    if (status != DORV_SUCCESS) {
        return status;
    }
    if (switch_id != nullptr) {
        *switch_id = dorv_desc_get16(&desc, 18);
    }
    if (floating != nullptr) {
        *floating = (dorv_desc_get16(&desc, 20) & 1u) != 0;
    }
    if (statistic_index != nullptr) {
        *statistic_index = dorv_desc_get16(&desc, 22);
    }
    if (vebs_used != nullptr) {
        *vebs_used = dorv_desc_get16(&desc, 24);
    }
    if (vebs_free != nullptr) {
        *vebs_free = dorv_desc_get16(&desc, 26);
    }
    return status;
}

// One command for every kind of element, as the SEID alone tells the firmware what to delete. SEID
// 0 is refused by SeidCommand.
dorv_status dorv_aq_delete_element(struct dorv_hw *hw, uint16_t seid, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    return SeidCommand(hw, DORV_AQC_OPC_DELETE_ELEMENT, seid, &desc, details);
}
