// Receive-control registers (through the firmware where it owns them), the
// receive filter control, the filter that drops transmitted flow-control
// frames, UDP tunnel ports and the RSS key and lookup table commands.
#include "dorv_adminq.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_devids.h"
#include "dorv_osdep.h"
#include "dorv_rx_ctl.h"
#include "dorv_services.h"
#include "dorv_switch_cmds.h"
#include "kepbringup.h"

namespace {
constexpr uint32_t kRxCtlSends = 6;
constexpr uint32_t kRxCtlRetryMs = 1;
constexpr uint32_t kMaxFirstSize = 10;
constexpr uint32_t kMaxSecondSize = 9;
constexpr uint32_t kMaxFcoeFilterSize = 5;
constexpr uint32_t kMaxFcoeContextSize = 3;
constexpr uint32_t kFcoeFilterMaxMask = 0xFFFF;
constexpr uint32_t kFcoeFilterBase = 1024;
constexpr uint32_t kFcoeContextBase = 512;
constexpr uint32_t kFilterControlKept = 0xFFF00000u;
constexpr uint32_t kHashLut512 = 1;
constexpr uint16_t kFlowControlEthertype = 0x8808;
constexpr uint16_t kDropFlowControlFlags = 0x000B;
constexpr uint16_t kVsiIdMask = 0x3FF;
constexpr uint16_t kPfLut = 0x0001;

// The firmware owns the receive-control registers from API 1.5 on the
// first generation. A send queue that is down (after a PF reset, before the
// queue is started again) would only time out: the register is then
// reached directly at once.
bool RxCtlByFirmware(struct dorv_hw *hw)
{
    // The minor number counts only for major 1: 1.4 goes direct, while 1.5 and 2.0 go on to the
    // queue check. Generation 2 goes direct whatever its API version.
    if (hw->mac_type == DORV_MAC_GENERATION_2 || (hw->aq.api_maj_ver == 1 && hw->aq.api_min_ver < 5)) {
        return false;
    }
    // In driverless mode the queue check is skipped and the firmware path is chosen at once.
    return KepIsDriverlessMode() || dorv_aq_send_queue_alive(hw);
}

// Common sender for setting and getting the key and the lookup table; a get leaves its answer in
// the same buffer. vsi_id is cut to its low 10 bits before the valid bit is added, so 0x412 would
// address VSI 0x012.
dorv_status RssCommand(struct dorv_hw *hw, uint16_t opcode, uint16_t vsi_id, bool pf_lut, uint8_t *buffer,
                       uint16_t length)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    dorv_desc_add_buffer_flags(&desc, length, true);
    KepAdminQSetDataLength(&desc, length);
    dorv_desc_put16(&desc, 16, static_cast<uint16_t>((vsi_id & kVsiIdMask) | DORV_AQC_SEID_VALID));
    if (pf_lut) {
        dorv_desc_put16(&desc, 18, kPfLut);
    }
    return dorv_aq_send_cmd(hw, &desc, buffer, length, nullptr);
}
} // namespace

uint32_t dorv_read_rx_ctl(struct dorv_hw *hw, uint32_t reg_addr)
{
    uint32_t value = 0;
    // Starts as a failure, so that the direct read below also covers the case in which the
    // firmware was not asked at all.
    dorv_status status = DORV_NOT_SUPPORTED;
    if (RxCtlByFirmware(hw)) {
        for (uint32_t send = 0; send < kRxCtlSends; send++) {
            status = dorv_aq_rx_ctl_read_register(hw, reg_addr, &value, nullptr);
            // Only EAGAIN is worth another try, after a pause of 1 ms and for at most six sends.
            // Success or any other code ends the loop, and a remaining failure leads to the direct
            // read.
            if (hw->aq.asq_last_status != DORV_AQ_RC_EAGAIN || status == DORV_SUCCESS) {
                break;
            }
            dorv_msec_delay(kRxCtlRetryMs);
        }
    }
    if (status != DORV_SUCCESS) {
        value = dorv_rd32(hw, reg_addr);
    }
    return value;
}

// Takes the same route as dorv_read_rx_ctl: firmware first, then the register directly. It returns
// nothing, so a caller cannot tell which way was used.
void dorv_write_rx_ctl(struct dorv_hw *hw, uint32_t reg_addr, uint32_t reg_val)
{
    dorv_status status = DORV_NOT_SUPPORTED;
    if (RxCtlByFirmware(hw)) {
        for (uint32_t send = 0; send < kRxCtlSends; send++) {
            status = dorv_aq_rx_ctl_write_register(hw, reg_addr, reg_val, nullptr);
            if (hw->aq.asq_last_status != DORV_AQ_RC_EAGAIN || status == DORV_SUCCESS) {
                break;
            }
            dorv_msec_delay(kRxCtlRetryMs);
        }
    }
    if (status != DORV_SUCCESS) {
        dorv_wr32(hw, reg_addr, reg_val);
    }
}

// The sizes are exponents, not counts. The range checks come first and keep the shifts below
// small. settings must not be null here; dorv_set_filter_control tests that before it calls.
dorv_status dorv_validate_filter_settings(struct dorv_hw *hw, struct dorv_filter_control_settings *settings)
{
    if (settings->fcoe_filt_num > kMaxFcoeFilterSize || settings->fcoe_cntx_num > kMaxFcoeContextSize ||
        settings->pe_filt_num > kMaxFirstSize || settings->pe_cntx_num > kMaxSecondSize) {
        return DORV_ERR_PARAM;
    }
    // With both exponents 0 this needs 1024 + 512 = 1536; with the highest allowed, 5 and 3, it
    // needs 32768 + 4096 = 36864. The low 16 bits of the register must be at least that large.
    const uint32_t needed = (kFcoeFilterBase << settings->fcoe_filt_num) + (kFcoeContextBase << settings->fcoe_cntx_num);
    if ((dorv_rd32(hw, DORV_GLHMC_FCOEFMAX) & kFcoeFilterMaxMask) < needed) {
        return DORV_ERR_INVALID_SIZE;
    }
    return DORV_SUCCESS;
}

dorv_status dorv_set_filter_control(struct dorv_hw *hw, struct dorv_filter_control_settings *settings)
{
    if (settings == nullptr) {
        return DORV_ERR_PARAM;
    }
    dorv_status status = dorv_validate_filter_settings(hw, settings);
    if (status != DORV_SUCCESS) {
        return status;
    }
    // Keeps bits 20 to 31 and clears the rest, so bits 0 to 19 are built anew from settings and a
    // feature not enabled there is switched off. For example, pe_filt_num 2, the other three sizes
    // 1, the 512 table and enable_ethtype give 0x54422 in these bits. The validated ranges fit
    // their fields, so the masks cut nothing off.
    uint32_t value = dorv_read_rx_ctl(hw, DORV_PFQF_CTL_0) & kFilterControlKept;
    value |= settings->pe_filt_num & 0x1Fu;
    value |= (settings->pe_cntx_num & 0x1Fu) << 5;
    value |= (settings->fcoe_filt_num & 0xFu) << 10;
    value |= (settings->fcoe_cntx_num & 0x3u) << 14;
    if (settings->hash_lut_size == kHashLut512) {
        value |= 1u << 16;
    }
    if (settings->enable_fdir) {
        value |= 1u << 17;
    }
    if (settings->enable_ethtype) {
        value |= 1u << 18;
    }
    if (settings->enable_macvlan) {
        value |= 1u << 19;
    }
    dorv_write_rx_ctl(hw, DORV_PFQF_CTL_0, value);
    return DORV_SUCCESS;
}

void dorv_add_filter_to_drop_tx_flow_control_frames(struct dorv_hw *hw, uint16_t seid)
{
    // A failure is only logged and the caller is not told, so bringing the port up does not depend
    // on this filter.
    if (dorv_aq_add_rem_control_packet_filter(hw, nullptr, kFlowControlEthertype, kDropFlowControlFlags, seid, 0, true,
                                              nullptr, nullptr) != DORV_SUCCESS) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: Ethtype Filter Add failed: Error pruning Tx flow control frames\n",
                         __func__);
    }
}

dorv_status dorv_aq_add_udp_tunnel(struct dorv_hw *hw, uint16_t udp_port, uint8_t protocol_index,
                                   uint8_t *filter_index, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_ADD_UDP_TUNNEL);
    dorv_desc_put16(&desc, 16, udp_port);
    dorv_desc_put8(&desc, 21, protocol_index);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    // The index returned at byte 18 is what dorv_aq_del_udp_tunnel expects; the port number cannot
    // be used to delete the entry.
    if (status == DORV_SUCCESS && filter_index != nullptr) {
        *filter_index = dorv_desc_get8(&desc, 18);
    }
    return status;
}

dorv_status dorv_aq_del_udp_tunnel(struct dorv_hw *hw, uint8_t index, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_DEL_UDP_TUNNEL);
    dorv_desc_put8(&desc, 18, index);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

// The key has a fixed length, so the caller's buffer must hold DORV_AQC_RSS_KEY_SIZE bytes here
// and in the get.
dorv_status dorv_aq_set_rss_key(struct dorv_hw *hw, uint16_t vsi_id, uint8_t *key)
{
    return RssCommand(hw, DORV_AQC_OPC_SET_RSS_KEY, vsi_id, false, key, DORV_AQC_RSS_KEY_SIZE);
}

dorv_status dorv_aq_get_rss_key(struct dorv_hw *hw, uint16_t vsi_id, uint8_t *key)
{
    return RssCommand(hw, DORV_AQC_OPC_GET_RSS_KEY, vsi_id, false, key, DORV_AQC_RSS_KEY_SIZE);
}

// pf_lut selects the table of the PF instead of that of the VSI, and lut_size is the length in
// bytes of the caller's buffer.
dorv_status dorv_aq_set_rss_lut(struct dorv_hw *hw, uint16_t vsi_id, bool pf_lut, uint8_t *lut, uint16_t lut_size)
{
    return RssCommand(hw, DORV_AQC_OPC_SET_RSS_LUT, vsi_id, pf_lut, lut, lut_size);
}

dorv_status dorv_aq_get_rss_lut(struct dorv_hw *hw, uint16_t vsi_id, bool pf_lut, uint8_t *lut, uint16_t lut_size)
{
    return RssCommand(hw, DORV_AQC_OPC_GET_RSS_LUT, vsi_id, pf_lut, lut, lut_size);
}
