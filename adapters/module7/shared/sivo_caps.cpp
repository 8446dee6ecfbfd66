// Device and function capabilities of the 100-gigabit shared code: the two
// list-capabilities commands and the parsing of their 32-byte elements into
// the device and function records of the hardware record.
#include "sivo_caps.h"

#include <cinttypes>
#include <cstdio>

#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"

namespace {
// Holds 4096 / 32 = 128 elements; sivo_caps_in_buffer limits the parsing loops to that number.
constexpr uint16_t kCapsBufSize = 4096;
// Total that sivo_parse_func_cap divides evenly among the valid functions.
constexpr uint32_t kMaxVsi = 768;

// One decoded capability element. The id decides what the three dwords mean: for one capability
// number is a count, for another a bitmap or a version, so the parsers interpret them case by
// case.
struct CapElem {
    uint16_t id;
    uint8_t major;
    uint8_t minor;
    // The main value of most capabilities; flags are often compared with exactly 1, while bitmaps
    // are taken apart with bit().
    uint32_t number;
    uint32_t logical_id;
    // Used as a first queue or vector index, as a pin index, or as a further set of bits,
    // depending on the id.
    uint32_t phys_id;
};

// Decodes the first 16 bytes of an element: id in bytes 0-1, the version in bytes 2 and 3, then
// three little-endian dwords at 4, 8 and 12. The other 16 bytes are not read. The caller must make
// sure the element lies inside the answer buffer.
CapElem sivo_read_cap_elem(const uint8_t *elem)
{
    return CapElem{KepGetLe16(elem), elem[2], elem[3], KepGetLe32(elem + 4), KepGetLe32(elem + 8),
                   KepGetLe32(elem + 12)};
}

// Returns bit n of value as 0 or 1; n must be below 32. For example, bit(0x28, 5) is 1 and
// bit(0x28, 4) is 0.
uint8_t bit(uint32_t value, uint32_t n) { return static_cast<uint8_t>((value >> n) & 1u); }

// Each of the three dwords packs one pair, address in the low half and value in the high half:
// 0x12340018 gives address 0x18 and value 0x1234. The current and the pending NVM version elements
// both store here, so when an answer holds both, the one parsed later stays.
void sivo_parse_nvm_word_pairs(sivo_hw *hw, sivo_hw_common_caps *caps, const CapElem &cap, const char *prefix)
{
    const uint32_t values[SIVO_NVM_WORD_PAIR_COUNT] = {cap.number, cap.logical_id, cap.phys_id};
    for (uint32_t i = 0; i < SIVO_NVM_WORD_PAIR_COUNT; i++) {
        caps->nvm_word_pairs[i].nvm_word_address = static_cast<uint16_t>(values[i] & 0xFFFF);
        caps->nvm_word_pairs[i].nvm_value = static_cast<uint16_t>(values[i] >> 16);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: nvm_word_address = 0x%x\n", prefix,
                         caps->nvm_word_pairs[i].nvm_word_address);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: nvm_value = 0x%x\n", prefix, caps->nvm_word_pairs[i].nvm_value);
    }
}

// Unpacks the device-wide timer ownership from one dword. The low byte holds two nibbles, one per
// timer, each with a 3-bit owner and an owned flag on top. For example, 0x07000098 gives timer 0
// owner 0 and owned, timer 1 owner 1 and owned, and all three enable bits set.
void sivo_parse_1588_dev_caps(sivo_hw *hw, sivo_hw_dev_caps *dev_p, const CapElem &cap)
{
    sivo_ts_dev_info *info = &dev_p->ts_dev_info;
    const uint32_t number = cap.number;
    // The same bit feeds both the common record and info->ena. The function element carries its
    // enable in bit 0 instead, so the two 1588 parsers cannot share their bit positions.
    dev_p->common_cap.ieee_1588 = bit(number, 24);
    info->tmr0_owner = static_cast<uint8_t>(number & 0x7);
    info->tmr0_owned = bit(number, 3);
    info->tmr1_owner = static_cast<uint8_t>((number >> 4) & 0x7);
    info->tmr1_owned = bit(number, 7);
    info->ena = bit(number, 24);
    info->tmr0_ena = bit(number, 25);
    info->tmr1_ena = bit(number, 26);
    info->ts_ll_read = bit(number, 28);
    info->ts_ll_int_read = bit(number, 29);
    // The ownership map is a dword of its own, not part of number.
    info->tmr_own_map = cap.phys_id;
    sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: ieee_1588 = %u\n", dev_p->common_cap.ieee_1588);
    sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: tmr0_owner = %u\n", info->tmr0_owner);
    sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: tmr0_owned = %u\n", info->tmr0_owned);
    sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: tmr0_ena = %u\n", info->tmr0_ena);
    sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: tmr1_owner = %u\n", info->tmr1_owner);
    sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: tmr1_owned = %u\n", info->tmr1_owned);
    sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: tmr1_ena = %u\n", info->tmr1_ena);
    sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: ts_ll_read = %u\n", info->ts_ll_read);
    sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: ts_ll_int_read = %u\n", info->ts_ll_int_read);
    sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: tmr_own_map = %u\n", info->tmr_own_map);
}

// Unpacks the timer capabilities of this function. For example, 0x01010017 sets ena,
// src_tmr_owned, tmr_ena, tmr_index_owned and tmr_index_assoc, and gives clock frequency 1 with
// clock source 0.
void sivo_parse_1588_func_caps(sivo_hw *hw, sivo_hw_func_caps *func_p, const CapElem &cap)
{
    constexpr uint8_t kClkFreqDevClassB = 4;
    // Highest frequency index accepted; the 3-bit field can also hold 6 and 7.
    constexpr uint8_t kMaxClkFreq = 5;
    sivo_ts_func_info *info = &func_p->ts_func_info;
    const uint32_t number = cap.number;
    func_p->common_cap.ieee_1588 = bit(number, 0);
    info->ena = bit(number, 0);
    info->src_tmr_owned = bit(number, 1);
    info->tmr_ena = bit(number, 2);
    info->tmr_index_owned = bit(number, 4);
    info->bit12_flag = bit(number, 12);
    info->clk_src = bit(number, 20);
    info->tmr_index_assoc = bit(number, 24);
    const uint8_t clk_freq = static_cast<uint8_t>((number >> 16) & 0x7);
    // For this device class the reported clock source and frequency are replaced by fixed values.
    // The test has to come after clk_src was filled from bit 20, or the override would be lost.
    if (sivo_is_dev_class_b(hw)) {
        info->clk_src = 0;
        info->clk_freq = kClkFreqDevClassB;
    } else if (clk_freq > kMaxClkFreq) {
        sivo_debug_print(hw, SIVO_DBG_INIT, "1588 func caps: unknown clock frequency %u\n", clk_freq);
        // An index of 6 or 7 is logged and stored as 0, so clk_freq stays within 0 to 5 for
        // whoever uses it as an index.
        info->clk_freq = 0;
    } else {
        info->clk_freq = clk_freq;
    }
    sivo_debug_print(hw, SIVO_DBG_INIT, "1588 func caps: raw value %#x\n", number);
    sivo_debug_print(hw, SIVO_DBG_INIT, "func caps: ieee_1588 = %u\n", func_p->common_cap.ieee_1588);
    sivo_debug_print(hw, SIVO_DBG_INIT, "func caps: src_tmr_owned = %u\n", info->src_tmr_owned);
    sivo_debug_print(hw, SIVO_DBG_INIT, "func caps: tmr_ena = %u\n", info->tmr_ena);
    sivo_debug_print(hw, SIVO_DBG_INIT, "func caps: tmr_index_owned = %u\n", info->tmr_index_owned);
    sivo_debug_print(hw, SIVO_DBG_INIT, "func caps: tmr_index_assoc = %u\n", info->tmr_index_assoc);
    // Logs the field as the firmware reported it; info->clk_freq holds the value after the class
    // and range handling above.
    sivo_debug_print(hw, SIVO_DBG_INIT, "func caps: clk_freq = %u\n", clk_freq);
    sivo_debug_print(hw, SIVO_DBG_INIT, "func caps: clk_src = %u\n", info->clk_src);
}

// Handles the elements that have a meaning only in the device list. The same element also goes
// through sivo_parse_common_caps, and some ids are used by both. Returns true when the id is known
// here, so that the caller can report elements neither parser knows.
bool sivo_parse_dev_cap(sivo_hw *hw, sivo_hw_dev_caps *dev_p, const CapElem &cap)
{
    const char *prefix = "dev caps";
    switch (cap.id) {
    case SIVO_AQC_CAPS_VALID_FUNCTIONS:
        // The common parser keeps the bitmap itself; here it becomes a count, for example 0x0F
        // gives 4. sivo_recalc_port_limited_caps and the traffic class limit depend on this count.
        dev_p->num_funcs = sivo_count_set_bits32(cap.number);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: num_funcs = %u\n", prefix, dev_p->num_funcs);
        return true;
    case SIVO_AQC_CAPS_VSI:
        dev_p->num_vsi_allocd_to_host = cap.number;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: num_vsi_allocd_to_host = %u\n", prefix, cap.number);
        return true;
    case SIVO_AQC_CAPS_1588:
        sivo_parse_1588_dev_caps(hw, dev_p, cap);
        return true;
    case SIVO_AQC_CAPS_SENSOR_READING:
        dev_p->supported_sensors = cap.number;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: supported sensors (bitmap) = 0x%x\n", prefix, cap.number);
        return true;
    case SIVO_AQC_CAPS_NUM_ENABLED_PORTS: {
        dev_p->num_lports = cap.number;
        dev_p->ena_lports = cap.logical_id;
        // The loop below only sets bits, so the mask starts from zero to keep a repeated element
        // from adding to the earlier one.
        dev_p->lport_groups = 0;
        // Folds ports 0 to 19 into groups of four, one bit per group, which gives five groups. For
        // example, ports 0 and 4 enabled (0x11) set groups 0 and 1, so lport_groups is 0x03.
        // Higher port bits stay visible in ena_lports but form no group.
        for (uint32_t j = 0; j <= 19; j++) {
            if (cap.logical_id & (1u << j)) {
                dev_p->lport_groups = static_cast<uint8_t>(dev_p->lport_groups | (1u << (j / 4)));
            }
        }
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: num_lports = %u\n", prefix, dev_p->num_lports);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: ena_lports (bitmap) = 0x%x\n", prefix, dev_p->ena_lports);
        return true;
    }
    case SIVO_AQC_CAPS_NAC_TOPOLOGY:
        dev_p->nac_topo.mode = cap.number;
        // Only the low four bits of the dword are the instance ID, so it ranges from 0 to 15.
        dev_p->nac_topo.id = static_cast<uint8_t>(cap.phys_id & 0x0F);
        sivo_info_print(hw, "PF is configured in %s mode with IP instance ID %u\n",
                        (cap.number & SIVO_NAC_TOPO_PRIMARY_M) ? "primary" : "secondary", dev_p->nac_topo.id);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: nac topology is_primary = %u\n", prefix,
                         (cap.number & SIVO_NAC_TOPO_PRIMARY_M) ? 1u : 0u);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: nac topology is_dual = %u\n", prefix,
                         (cap.number & SIVO_NAC_TOPO_DUAL_M) ? 1u : 0u);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: nac topology id = %u\n", prefix, dev_p->nac_topo.id);
        return true;
    default:
        return false;
    }
}

// Function-list counterpart of sivo_parse_dev_cap, with the same return rule. It reads
// hw->dev_caps, so the device list must have been parsed before.
bool sivo_parse_func_cap(sivo_hw *hw, sivo_hw_func_caps *func_p, const CapElem &cap)
{
    switch (cap.id) {
    case SIVO_AQC_CAPS_VSI: {
        // The bitmap comes from the device record, not from the element at hand; its low eight
        // bits are counted.
        const uint32_t funcs = sivo_count_set_bits8(static_cast<uint8_t>(hw->dev_caps.common_cap.valid_functions));
        // The guaranteed share is computed rather than taken from the element: bitmap 0x0F gives
        // 768 / 4 = 192, and 0xFF gives 96. An empty bitmap gives 0 instead of a division by zero.
        // The firmware's own number is only logged.
        func_p->guar_num_vsi = funcs ? kMaxVsi / funcs : 0;
        sivo_debug_print(hw, SIVO_DBG_INIT, "func caps: guar_num_vsi (fw) = %u\n", cap.number);
        sivo_debug_print(hw, SIVO_DBG_INIT, "func caps: guar_num_vsi = %u\n", func_p->guar_num_vsi);
        return true;
    }
    case SIVO_AQC_CAPS_1588:
        sivo_parse_1588_func_caps(hw, func_p, cap);
        return true;
    default:
        return false;
    }
}

// With more than four functions the device keeps at most four traffic classes.
void sivo_recalc_port_limited_caps(sivo_hw *hw, sivo_hw_common_caps *caps)
{
    // The function count is taken from the device record for both the device and the function
    // capabilities. The call belongs after the element loop, because the DCB element writes maxtc
    // and would otherwise overwrite the limit.
    if (hw->dev_caps.num_funcs > SIVO_MAX_TC_WITH_MANY_FUNCS) {
        caps->maxtc = SIVO_MAX_TC_WITH_MANY_FUNCS;
        sivo_debug_print(hw, SIVO_DBG_INIT, "reducing maxtc to %u (based on #ports)\n", caps->maxtc);
    }
}

// Number of elements of an answer that fit the buffer.
uint32_t sivo_caps_in_buffer(uint32_t cap_count, uint16_t buf_size)
{
    // The count comes from the firmware and may exceed what the buffer holds. With 4096 bytes, a
    // count of 200 is cut to 128, while 40 stays 40; this keeps the parsing loops inside the
    // buffer.
    const uint32_t fit = buf_size / SIVO_CAPS_ELEM_SIZE;
    return cap_count < fit ? cap_count : fit;
}
} // namespace

// Parses one element whose meaning is the same in the device and the function list, and stores it
// in the given record. True means that the id was recognized, even if its content was ignored;
// false leaves the element to the list-specific parser. The prefix only labels the log lines. The
// element must have at least 16 readable bytes.
bool sivo_parse_common_caps(sivo_hw *hw, sivo_hw_common_caps *caps, const uint8_t *elem, const char *prefix)
{
    const CapElem cap = sivo_read_cap_elem(elem);
    const uint32_t number = cap.number;
    const uint32_t logical_id = cap.logical_id;
    const uint32_t phys_id = cap.phys_id;
    switch (cap.id) {
    case SIVO_AQC_CAPS_SWITCHING_MODE:
        caps->switching_mode = number;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: switching_mode = %u\n", prefix, number);
        return true;
    case SIVO_AQC_CAPS_MANAGEABILITY_MODE:
        caps->mgmt_mode = number;
        caps->mgmt_protocols_mctp = logical_id;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: mgmt_mode = %u\n", prefix, number);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: mgmt_protocols_mctp = %u\n", prefix, logical_id);
        return true;
    case SIVO_AQC_CAPS_OS2BMC:
        caps->os2bmc = number;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: os2bmc = %u\n", prefix, number);
        return true;
    case SIVO_AQC_CAPS_VALID_FUNCTIONS:
        // Kept as a bitmap, because sivo_parse_func_cap later counts its bits to divide the VSIs.
        caps->valid_functions = number;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: valid_functions (bitmap) = 0x%x\n", prefix, number);
        return true;
    case SIVO_AQC_CAPS_SRIOV_WOL_PROXY:
        caps->num_wol_proxy_fltr = number;
        caps->wol_proxy_vsi_seid = logical_id;
        // The wake-up abilities are single bits of the third dword; the other two dwords hold a
        // filter count and a VSI identifier.
        caps->apm_wol_support = bit(phys_id, 0);
        caps->acpi_prog_mthd = bit(phys_id, 1);
        caps->proxy_support = bit(phys_id, 2);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: num_wol_proxy_fltr = %u\n", prefix, number);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: wol_proxy_vsi_seid = %u\n", prefix, logical_id);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: apm_wol_support = %u\n", prefix, caps->apm_wol_support);
        return true;
    case SIVO_AQC_CAPS_802_1QBG:
        // Only the value 1 counts as support; any other number is stored as false, while the log
        // line shows the raw number.
        caps->evb_802_1_qbg = (number == 1);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: evb_802_1_qbg = %u\n", prefix, number);
        return true;
    case SIVO_AQC_CAPS_802_1BR:
        caps->evb_802_1_qbh = (number == 1);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: evb_802_1_qbh = %u\n", prefix, number);
        return true;
    case SIVO_AQC_CAPS_DCB:
        caps->dcb = (number == 1);
        caps->active_tc_bitmap = logical_id;
        // This may be replaced after the loop by sivo_recalc_port_limited_caps when the device has
        // many functions.
        caps->maxtc = phys_id;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: dcb = %u\n", prefix, caps->dcb);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: active_tc_bitmap = %u\n", prefix, logical_id);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: maxtc = %u\n", prefix, phys_id);
        return true;
    case SIVO_AQC_CAPS_ISCSI:
        caps->iscsi = (number == 1);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: iscsi = %u\n", prefix, caps->iscsi);
        return true;
    case SIVO_AQC_CAPS_RSS:
        caps->rss_table_size = number;
        caps->rss_table_entry_width = logical_id;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: rss_table_size = %u\n", prefix, number);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: rss_table_entry_width = %u\n", prefix, logical_id);
        return true;
    case SIVO_AQC_CAPS_RXQS:
        caps->num_rxq = number;
        // The range of queues is a count plus a first index, and the index comes from the third
        // dword. The transmit queue and MSI-X cases follow the same layout.
        caps->rxq_first_id = phys_id;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: num_rxq = %u\n", prefix, number);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: rxq_first_id = %u\n", prefix, phys_id);
        return true;
    case SIVO_AQC_CAPS_TXQS:
        caps->num_txq = number;
        caps->txq_first_id = phys_id;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: num_txq = %u\n", prefix, number);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: txq_first_id = %u\n", prefix, phys_id);
        return true;
    case SIVO_AQC_CAPS_MSIX:
        caps->num_msix_vectors = number;
        caps->msix_vector_first_id = phys_id;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: num_msix_vectors = %u\n", prefix, number);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: msix_vector_first_id = %u\n", prefix, phys_id);
        return true;
    case SIVO_AQC_CAPS_MAX_MTU:
        caps->max_mtu = number;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: max_mtu = %u\n", prefix, number);
        return true;
    case SIVO_AQC_CAPS_NVM_VER:
        sivo_parse_nvm_word_pairs(hw, caps, cap, prefix);
        return true;
    case SIVO_AQC_CAPS_PENDING_NVM_VER:
        // Pending flags are set here and not cleared; they go back to false when sivo_get_caps
        // empties the record before a new parse.
        caps->update_pending_nvm = true;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: update_pending_nvm\n", prefix);
        sivo_parse_nvm_word_pairs(hw, caps, cap, prefix);
        return true;
    case SIVO_AQC_CAPS_OROM_VER:
        caps->orom_ver = number;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: orom_ver = 0x%08X\n", prefix, number);
        return true;
    case SIVO_AQC_CAPS_PENDING_OROM_VER:
        // Shares the field with the current option ROM version, so if both elements are present,
        // the later one determines orom_ver. The flag below tells that a pending version was
        // reported.
        caps->orom_ver = number;
        caps->update_pending_orom = true;
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: update_pending_orom\n", prefix);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: orom_ver = 0x%08X\n", prefix, number);
        return true;
    // Both ids fill the same three fields, and the pending one additionally sets its flag.
    case SIVO_AQC_CAPS_NET_VER:
    case SIVO_AQC_CAPS_PENDING_NET_VER:
        caps->base_release_ver_major = number;
        caps->base_release_ver_type = logical_id;
        caps->base_release_ver_iana = phys_id;
        if (cap.id == SIVO_AQC_CAPS_PENDING_NET_VER) {
            caps->update_pending_netlist = true;
            sivo_debug_print(hw, SIVO_DBG_INIT, "%s: update_pending_netlist\n", prefix);
        }
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: base_release_ver_major = %u\n", prefix, number);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: base_release_ver_type = %u\n", prefix, logical_id);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: base_release_ver_iana = %u\n", prefix, phys_id);
        return true;
    case SIVO_AQC_CAPS_LED:
        // Each element describes one pin, with the pin number in phys_id. The value comes from the
        // firmware and is checked before it is used as an array index. An out-of-range pin is
        // skipped but still counts as a known capability.
        if (phys_id < SIVO_MAX_NUM_LED_PINS) {
            caps->led[phys_id] = true;
            // Counts elements rather than set entries, which works as a pin count as long as each
            // pin is reported once.
            caps->led_pin_num++;
            sivo_debug_print(hw, SIVO_DBG_INIT, "%s: led[%u] = 1\n", prefix, phys_id);
        }
        return true;
    case SIVO_AQC_CAPS_SDP:
        // Same scheme as for the LED pins, with its own limit and counter.
        if (phys_id < SIVO_MAX_NUM_SDP_PINS) {
            caps->sdp[phys_id] = true;
            caps->sdp_pin_num++;
            sivo_debug_print(hw, SIVO_DBG_INIT, "%s: sdp[%u] = 1\n", prefix, phys_id);
        }
        return true;
    case SIVO_AQC_CAPS_WR_CSR_PROT:
        // Joins two dwords into a 64-bit mask, low half first: number 0x1 and logical_id 0x2 give
        // 0x200000001. The cast must come before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        caps->wr_csr_prot = number | (static_cast<uint64_t>(logical_id) << 32);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: wr_csr_prot = 0x%" PRIX64 "\n", prefix, caps->wr_csr_prot);
        return true;
    case SIVO_AQC_CAPS_INLINE_IPSEC:
        caps->inline_ipsec = (number == 1);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: inline_ipsec = %u\n", prefix, caps->inline_ipsec);
        return true;
    case SIVO_AQC_CAPS_PCIE_RESET_AVOIDANCE:
        // Any nonzero number means support here, unlike the neighbouring flags, which require
        // exactly 1.
        caps->pcie_reset_avoidance = (number != 0);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: pcie_reset_avoidance = %u\n", prefix, caps->pcie_reset_avoidance);
        return true;
    case SIVO_AQC_CAPS_POST_UPDATE_RESET_RESTRICT:
        caps->reset_restrict_support = (number == 1);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: reset_restrict_support = %u\n", prefix,
                         caps->reset_restrict_support);
        return true;
    case SIVO_AQC_CAPS_NVM_MGMT:
        // Bits 2 and 4 are not evaluated. For example, 0x29 sets sec_rev_disabled,
        // nvm_unified_update and netlist_auth and leaves update_disabled at 0.
        caps->sec_rev_disabled = bit(number, 0);
        caps->update_disabled = bit(number, 1);
        caps->nvm_unified_update = bit(number, 3);
        caps->netlist_auth = bit(number, 5);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: sec_rev_disabled = %u\n", prefix, caps->sec_rev_disabled);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: update_disabled = %u\n", prefix, caps->update_disabled);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: nvm_unified_update = %u\n", prefix, caps->nvm_unified_update);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: netlist_auth = %u\n", prefix, caps->netlist_auth);
        return true;
    case SIVO_AQC_CAPS_TX_SCHED_TOPO_COMP_MODE:
        caps->tx_sched_topo_comp_mode_en = (number == 1);
        // Copied to the hardware record itself, because sivo_apply_pkg_tx_topology checks this
        // flag before it sends any topology command. It lies outside the capability records, so
        // emptying those does not reset it.
        hw->tx_topo_compat = (number == 1);
        return true;
    case SIVO_AQC_CAPS_DYN_FLATTENING:
        caps->dyn_flattening_en = (number == 1);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: dyn_flattening_en = %u\n", prefix, caps->dyn_flattening_en);
        return true;
    case SIVO_AQC_CAPS_OROM_RECOVERY_UPDATE:
        caps->orom_recovery_update = (number == 1);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: orom_recovery_update = %u\n", prefix, caps->orom_recovery_update);
        return true;
    case SIVO_AQC_CAPS_NEXT_CLUSTER_ID:
        caps->next_cluster_id_support = (number == 1);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: next_cluster_id_support = %u\n", prefix,
                         caps->next_cluster_id_support);
        return true;
    case SIVO_AQC_CAPS_FW_LAG_SUPPORT:
        caps->mgmt_cem = (number == 1);
        // The lockdown bits come from the second dword and are independent of the number that sets
        // mgmt_cem.
        caps->fw_lockdown_support = bit(logical_id, 0);
        caps->fw_lockdown_status = bit(logical_id, 1);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: mgmt_cem = %u\n", prefix, caps->mgmt_cem);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: fw_lockdown_support = %u\n", prefix, caps->fw_lockdown_support);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: fw_lockdown_status = %u\n", prefix, caps->fw_lockdown_status);
        return true;
    default:
        break;
    }
    // The four image slots are handled as a range after the switch, which relies on their ids
    // being consecutive. The difference to the first id gives the slot, 0 to 3, and therefore
    // needs no further bounds check against four entries.
    if (cap.id >= SIVO_AQC_CAPS_EXT_TOPO_DEV_IMG0 && cap.id <= SIVO_AQC_CAPS_EXT_TOPO_DEV_IMG3) {
        const uint32_t index = cap.id - SIVO_AQC_CAPS_EXT_TOPO_DEV_IMG0;
        sivo_ext_topo_dev_img *img = &caps->ext_topo_dev_img[index];
        img->ver_high = number;
        img->ver_low = logical_id;
        // The third dword packs the part number in bits 8-15 and flags in the lowest bits: 0x1503
        // gives part number 0x15, load_en 1, prog_en 1 and ver_schema 0.
        img->part_num = static_cast<uint8_t>((phys_id >> 8) & 0xFF);
        img->load_en = bit(phys_id, 0);
        img->prog_en = bit(phys_id, 1);
        img->ver_schema = bit(phys_id, 2);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: ext_topo_dev_img_ver_high[%d] = %u\n", prefix, index, img->ver_high);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: ext_topo_dev_img_ver_low[%d] = %u\n", prefix, index, img->ver_low);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: ext_topo_dev_img_part_num[%d] = %u\n", prefix, index, img->part_num);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: ext_topo_dev_img_load_en[%d] = %u\n", prefix, index, img->load_en);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: ext_topo_dev_img_prog_en[%d] = %u\n", prefix, index, img->prog_en);
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s: ext_topo_dev_img_ver_schema[%d] = %u\n", prefix, index,
                         img->ver_schema);
        return true;
    }
    return false;
}

namespace {
// Prints the pin count and every pin set, as a debug or an information line.
void sivo_print_pins(sivo_hw *hw, const char *prefix, const char *name, uint32_t pin_num, const uint8_t *pins,
                     uint32_t count, bool dbg)
{
    // snprintf cuts a line that would exceed 63 characters and still terminates it, so a long
    // prefix shortens the output instead of overrunning the buffer.
    char line[64];
    snprintf(line, sizeof(line), "%s: %s_pin_num = %u\n", prefix, name, pin_num);
    if (dbg) {
        // The finished text is passed as an argument, not as the format, so a percent sign in it
        // would not be interpreted.
        sivo_debug_print(hw, SIVO_DBG_INIT, "%s", line);
    } else {
        sivo_info_print(hw, "%s", line);
    }
    for (uint32_t i = 0; i < count; i++) {
        // Pins that are not set produce no line; with none set, only the count is printed.
        if (!pins[i]) {
            continue;
        }
        snprintf(line, sizeof(line), "%s: %s[%u] = %u\n", prefix, name, i, pins[i]);
        if (dbg) {
            sivo_debug_print(hw, SIVO_DBG_INIT, "%s", line);
        } else {
            sivo_info_print(hw, "%s", line);
        }
    }
}
} // namespace

// With dbg true the lines depend on the debug mask, as sivo_get_caps wants during initialization;
// sivo_dump_caps passes false to get information lines.
void sivo_print_led_caps(sivo_hw *hw, const sivo_hw_common_caps *caps, const char *prefix, bool dbg)
{
    sivo_print_pins(hw, prefix, "led", caps->led_pin_num, caps->led, SIVO_MAX_NUM_LED_PINS, dbg);
}

void sivo_print_sdp_caps(sivo_hw *hw, const sivo_hw_common_caps *caps, const char *prefix, bool dbg)
{
    sivo_print_pins(hw, prefix, "sdp", caps->sdp_pin_num, caps->sdp, SIVO_MAX_NUM_SDP_PINS, dbg);
}

sivo_status sivo_aq_list_caps(sivo_hw *hw, void *buf, uint16_t buf_size, uint32_t *cap_count, uint16_t opc,
                              sivo_cmd_details *cd)
{
    // The answer layout read below applies to these two list commands, so any other opcode is
    // refused before a descriptor is built.
    if (opc != SIVO_AQC_OPC_LIST_FUNC_CAPS && opc != SIVO_AQC_OPC_LIST_DEV_CAPS) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, opc);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    // The count is read from descriptor byte 20, that is parameter byte 4, whatever the status
    // was. Callers must therefore check the status before relying on it; a caller that does not
    // need the count may pass null.
    if (cap_count != nullptr) {
        *cap_count = sivo_desc_get32(&desc, 20);
    }
    return status;
}

// Refreshes both capability records. The device list has to come first, since the function parser
// and the traffic class limit read hw->dev_caps. If the first command fails, both records keep
// their old contents; if a later step fails, the device record is already new while the function
// record is still the old one.
sivo_status sivo_get_caps(sivo_hw *hw)
{
    uint8_t *buf = static_cast<uint8_t *>(sivo_malloc(hw, kCapsBufSize));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    uint32_t cap_count = 0;
    sivo_status status = sivo_aq_list_caps(hw, buf, kCapsBufSize, &cap_count, SIVO_AQC_OPC_LIST_DEV_CAPS, nullptr);
    if (status != SIVO_SUCCESS) {
        sivo_free(hw, buf);
        return status;
    }
    // The record is emptied only after the command succeeded. Emptying it is necessary because the
    // parsers set flags and increment pin counters without resetting them.
    sivo_hw_dev_caps *dev_p = &hw->dev_caps;
    *dev_p = sivo_hw_dev_caps{};
    cap_count = sivo_caps_in_buffer(cap_count, kCapsBufSize);
    for (uint32_t i = 0; i < cap_count; i++) {
        const uint8_t *elem = buf + SIVO_CAPS_ELEM_SIZE * i;
        const CapElem cap = sivo_read_cap_elem(elem);
        // The result is stored first so that both parsers see each element. In the condition
        // below, the device parser stands on the left of the && and thus runs even when the common
        // parser already recognized the id, as for the valid-functions element.
        const bool found = sivo_parse_common_caps(hw, &dev_p->common_cap, elem, "dev caps");
        if (!sivo_parse_dev_cap(hw, dev_p, cap) && !found) {
            sivo_debug_print(hw, SIVO_DBG_INIT, "dev caps: unknown capability[%u]: 0x%x\n", i, cap.id);
        }
    }
    sivo_print_led_caps(hw, &dev_p->common_cap, "dev caps", true);
    sivo_print_sdp_caps(hw, &dev_p->common_cap, "dev caps", true);
    // Runs once all elements are in, when both num_funcs and maxtc have their final values
    // regardless of the element order.
    sivo_recalc_port_limited_caps(hw, &dev_p->common_cap);
    sivo_free(hw, buf);

    // A fresh buffer is used for the second list; if it cannot be allocated, the function record
    // is left as it was.
    buf = static_cast<uint8_t *>(sivo_malloc(hw, kCapsBufSize));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    // Overwrites cap_count, which still holds the limited count of the device list.
    status = sivo_aq_list_caps(hw, buf, kCapsBufSize, &cap_count, SIVO_AQC_OPC_LIST_FUNC_CAPS, nullptr);
    if (status == SIVO_SUCCESS) {
        // Only a successful answer replaces the function record; a failure falls through to the
        // common release of the buffer and returns the command's status.
        sivo_hw_func_caps *func_p = &hw->func_caps;
        *func_p = sivo_hw_func_caps{};
        cap_count = sivo_caps_in_buffer(cap_count, kCapsBufSize);
        for (uint32_t i = 0; i < cap_count; i++) {
            const uint8_t *elem = buf + SIVO_CAPS_ELEM_SIZE * i;
            const CapElem cap = sivo_read_cap_elem(elem);
            const bool found = sivo_parse_common_caps(hw, &func_p->common_cap, elem, "func caps");
            // Same evaluation order as in the device loop: the function parser runs for each
            // element, and the message appears only when neither parser knows the id.
            if (!sivo_parse_func_cap(hw, func_p, cap) && !found) {
                sivo_debug_print(hw, SIVO_DBG_INIT, "func caps: unknown capability[%d]: 0x%x\n", static_cast<int>(i),
                                 cap.id);
            }
        }
        sivo_print_led_caps(hw, &func_p->common_cap, "func caps", true);
        sivo_print_sdp_caps(hw, &func_p->common_cap, "func caps", true);
        // Applies the limit to this function's maxtc, using the function count found in the device
        // list.
        sivo_recalc_port_limited_caps(hw, &func_p->common_cap);
    }
    sivo_free(hw, buf);
    return status;
}

// Prints a stored record as information lines, independent of the debug mask. Pins are left to
// sivo_print_led_caps and sivo_print_sdp_caps, and values that exist only in the device or
// function record are left to sivo_dump_caps.
void sivo_dump_common_caps(sivo_hw *hw, const sivo_hw_common_caps *caps, const char *prefix)
{
    sivo_info_print(hw, "%s: switching_mode = %u\n", prefix, caps->switching_mode);
    sivo_info_print(hw, "%s: mgmt_mode = %u\n", prefix, caps->mgmt_mode);
    sivo_info_print(hw, "%s: mgmt_protocols_mctp = %u\n", prefix, caps->mgmt_protocols_mctp);
    sivo_info_print(hw, "%s: os2bmc = %u\n", prefix, caps->os2bmc);
    sivo_info_print(hw, "%s: valid_functions (bitmap) = 0x%x\n", prefix, caps->valid_functions);
    sivo_info_print(hw, "%s: evb_802_1_qbg = %u\n", prefix, caps->evb_802_1_qbg);
    sivo_info_print(hw, "%s: evb_802_1_qbh = %u\n", prefix, caps->evb_802_1_qbh);
    sivo_info_print(hw, "%s: dcb = %u\n", prefix, caps->dcb);
    sivo_info_print(hw, "%s: active_tc_bitmap = %u\n", prefix, caps->active_tc_bitmap);
    sivo_info_print(hw, "%s: maxtc = %u\n", prefix, caps->maxtc);
    sivo_info_print(hw, "%s: iscsi = %u\n", prefix, caps->iscsi);
    sivo_info_print(hw, "%s: rss_table_size = %u\n", prefix, caps->rss_table_size);
    sivo_info_print(hw, "%s: rss_table_entry_width = %u\n", prefix, caps->rss_table_entry_width);
    sivo_info_print(hw, "%s: num_rxq = %u\n", prefix, caps->num_rxq);
    sivo_info_print(hw, "%s: rxq_first_id = %u\n", prefix, caps->rxq_first_id);
    sivo_info_print(hw, "%s: num_txq = %u\n", prefix, caps->num_txq);
    sivo_info_print(hw, "%s: txq_first_id = %u\n", prefix, caps->txq_first_id);
    sivo_info_print(hw, "%s: num_msix_vectors = %u\n", prefix, caps->num_msix_vectors);
    sivo_info_print(hw, "%s: msix_vector_first_id = %u\n", prefix, caps->msix_vector_first_id);
    sivo_info_print(hw, "%s: ieee_1588 = %u\n", prefix, caps->ieee_1588);
    sivo_info_print(hw, "%s: max_mtu = %u\n", prefix, caps->max_mtu);
    sivo_info_print(hw, "%s: orom_ver = 0x%08X\n", prefix, caps->orom_ver);
    sivo_info_print(hw, "%s: update_pending_nvm = %u\n", prefix, caps->update_pending_nvm);
    sivo_info_print(hw, "%s: update_pending_orom = %u\n", prefix, caps->update_pending_orom);
    sivo_info_print(hw, "%s: update_pending_netlist = %u\n", prefix, caps->update_pending_netlist);
    sivo_info_print(hw, "%s: sec_rev_disabled = %u\n", prefix, caps->sec_rev_disabled);
    sivo_info_print(hw, "%s: update_disabled = %u\n", prefix, caps->update_disabled);
    sivo_info_print(hw, "%s: nvm_unified_update = %u\n", prefix, caps->nvm_unified_update);
    sivo_info_print(hw, "%s: netlist_auth = %u\n", prefix, caps->netlist_auth);
    sivo_info_print(hw, "%s: pcie_reset_avoidance = %u\n", prefix, caps->pcie_reset_avoidance);
    sivo_info_print(hw, "%s: reset_restrict_support = %u\n", prefix, caps->reset_restrict_support);
    // The field is 64 bits wide, so the format needs the PRIX64 macro rather than a plain %X.
    sivo_info_print(hw, "%s: wr_csr_prot = 0x%" PRIX64 "\n", prefix, caps->wr_csr_prot);
}

// Sends no command: it shows what the last sivo_get_caps left in the hardware record. The prefixes
// "dev cap" and "func cap" differ from the plural ones used while parsing, which tells the two
// kinds of output apart in a log.
void sivo_dump_caps(sivo_hw *hw)
{
    const sivo_hw_dev_caps *dev_p = &hw->dev_caps;
    sivo_dump_common_caps(hw, &dev_p->common_cap, "dev cap");
    sivo_info_print(hw, "dev cap: num_vsi_allocd_to_host = %u\n", dev_p->num_vsi_allocd_to_host);
    sivo_info_print(hw, "dev cap: num_lports = %u\n", dev_p->num_lports);
    sivo_info_print(hw, "dev cap: ena_lports (bitmap) = 0x%x\n", dev_p->ena_lports);
    sivo_print_led_caps(hw, &dev_p->common_cap, "dev cap", false);
    sivo_print_sdp_caps(hw, &dev_p->common_cap, "dev cap", false);
    const sivo_hw_func_caps *func_p = &hw->func_caps;
    sivo_dump_common_caps(hw, &func_p->common_cap, "func cap");
    sivo_info_print(hw, "func cap: guar_num_vsi = %u\n", func_p->guar_num_vsi);
    sivo_print_led_caps(hw, &func_p->common_cap, "func cap", false);
    sivo_print_sdp_caps(hw, &func_p->common_cap, "func cap", false);
}

// Prints the timer values this function ended up with.
void sivo_dump_ptp_func_caps(sivo_hw *hw)
{
    const sivo_ts_func_info *info = &hw->func_caps.ts_func_info;
    sivo_info_print(hw, "PTP func cap: ieee_1588 = %u\n", hw->func_caps.common_cap.ieee_1588);
    sivo_info_print(hw, "PTP func cap: src_tmr_owned = %u\n", info->src_tmr_owned);
    sivo_info_print(hw, "PTP func cap: tmr_ena = %u\n", info->tmr_ena);
    sivo_info_print(hw, "PTP func cap: tmr_index_owned = %u\n", info->tmr_index_owned);
    sivo_info_print(hw, "PTP func cap: tmr_index_assoc = %u\n", info->tmr_index_assoc);
    // This is the stored frequency, after the device class override and the range check, so it can
    // differ from the raw index logged during parsing.
    sivo_info_print(hw, "PTP func cap: clk_freq = %u\n", info->clk_freq);
    sivo_info_print(hw, "PTP func cap: clk_src = %u\n", info->clk_src);
}

// Device-wide counterpart, showing who owns each of the two timers. The ieee_1588 flag is read
// from the common record, although sivo_parse_1588_dev_caps is what fills it.
void sivo_dump_ptp_dev_caps(sivo_hw *hw)
{
    const sivo_ts_dev_info *info = &hw->dev_caps.ts_dev_info;
    sivo_info_print(hw, "PTP dev cap: ieee_1588 = %u\n", hw->dev_caps.common_cap.ieee_1588);
    sivo_info_print(hw, "PTP dev cap: tmr0_owner = %u\n", info->tmr0_owner);
    sivo_info_print(hw, "PTP dev cap: tmr0_owned = %u\n", info->tmr0_owned);
    sivo_info_print(hw, "PTP dev cap: tmr0_ena = %u\n", info->tmr0_ena);
    sivo_info_print(hw, "PTP dev cap: tmr1_owner = %u\n", info->tmr1_owner);
    sivo_info_print(hw, "PTP dev cap: tmr1_owned = %u\n", info->tmr1_owned);
    sivo_info_print(hw, "PTP dev cap: tmr1_ena = %u\n", info->tmr1_ena);
    sivo_info_print(hw, "PTP dev cap: ts_ll_read = %u\n", info->ts_ll_read);
    sivo_info_print(hw, "PTP dev cap: ts_ll_int_read = %u\n", info->ts_ll_int_read);
    sivo_info_print(hw, "PTP dev cap: tmr_own_map = %u\n", info->tmr_own_map);
}
