// Port, topology and board-device commands of the 100-gigabit shared code.
#include "sivo_port_cmds.h"

#include <cstring>

#include "sivo_aq_desc.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"

namespace {


// Port-option answer bytes.
constexpr uint8_t kOptionCountMask = 0x0F;
// Bit 7 marks an index byte as meaningful and the low four bits carry the index, so 0x83 means
// option 3 is valid and 0x03 means there is none.
constexpr uint8_t kOptionValid = 0x80;
constexpr uint8_t kOptionIndexMask = 0x0F;
constexpr uint8_t kLaneSpeedMask = 0x0F;
// Element sizes of the port-option answer: 8 bytes from firmware API 1.7.7 on, 6 before.
constexpr uint32_t kOptionElementLong = 8;
constexpr uint32_t kOptionElementShort = 6;

constexpr uint16_t kPortParamsSaveBad = 0x1;
constexpr uint16_t kPortParamsPadShort = 0x2;
constexpr uint16_t kPortParamsDoubleVlan = 0x4;
constexpr uint16_t kPortParamsBmsmValid = 0x8000;
constexpr uint8_t kLocalForwarding = 0x04;
constexpr uint8_t kInternalPort = 0x08;
constexpr uint8_t kPortParamsAllowed = 0x10;
// The value shares a 16-bit word with the logical port, which starts at bit 8, so anything from
// 256 up would spill into the port bits.
constexpr uint16_t kBmsmValueLimit = 256;

constexpr uint8_t kMdioClause45 = 0x40;
constexpr uint8_t kMdioClause22 = 0x20;
constexpr uint16_t kSffFlags = 0x0400;
constexpr uint16_t kSffLportValid = 0x100;
constexpr uint16_t kSffWrite = 0x8000;
constexpr uint8_t kSffAddrMask = 0x7F;
constexpr uint32_t kSffSetPageShift = 11;
constexpr uint8_t kLedBlink = 1;

uint32_t OptionElementSize(const sivo_hw *hw)
{
    const bool longer = hw->api_major > 1 || (hw->api_major == 1 && hw->api_minor > 7) ||
                        (hw->api_major == 1 && hw->api_minor == 7 && hw->api_patch > 6);
    return longer ? kOptionElementLong : kOptionElementShort;
}

// A logical port given as valid must be one the device can have.
bool LportValid(uint8_t lport, bool lport_valid) { return !lport_valid || lport < SIVO_MAX_PORTS; }

// Fills descriptor bytes 16 to 21, the part of the parameter area that the I2C and MDIO commands
// share. Their own parameters start at byte 22 and must stay clear of this range.
void PutTopoAddr(KEP_ADMINQ_DESCRIPTOR *desc, const sivo_aqc_link_topo_addr &addr)
{
    sivo_desc_set8(desc, 16, addr.lport);
    sivo_desc_set8(desc, 17, addr.lport_valid);
    sivo_desc_set8(desc, 18, addr.node_type_ctx);
    sivo_desc_set8(desc, 19, addr.index);
    sivo_desc_set16(desc, 20, addr.handle);
}

// For commands whose parameters and answer both fit in the descriptor. The answer replaces the
// request in the same desc, so callers read their results from it after a successful return.
sivo_status SendPlain(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, sivo_cmd_details *cd = nullptr)
{
    return sivo_aq_send_cmd(hw, desc, nullptr, 0, cd);
}

} // namespace

// Asks for the port's option list, checks the active and pending indexes against the returned
// count, then reduces each element to its first two fields. An index output is written only when
// its valid flag is true. An error after the command may leave the flags and indexes written, but
// options and option_count are then unchanged.
sivo_status sivo_aq_get_port_options(sivo_hw *hw, sivo_aqc_get_port_options_elem *options, uint8_t *option_count,
                                     uint8_t lport, bool lport_valid, uint8_t *active_option_idx,
                                     bool *active_option_valid, uint8_t *pending_option_idx,
                                     bool *pending_option_valid)
{
    // The answer's count is four bits wide, so it can reach 15. Requiring room for at least 15
    // entries means that the caller's array can take the whole answer.
    if (hw == nullptr || options == nullptr || option_count == nullptr || active_option_idx == nullptr ||
        active_option_valid == nullptr || pending_option_idx == nullptr || pending_option_valid == nullptr ||
        *option_count < SIVO_AQC_PORT_OPT_COUNT_MIN || !LportValid(lport, lport_valid)) {
        return SIVO_ERR_PARAM;
    }
    const uint32_t element = OptionElementSize(hw);
    // Sized for the longer element, 16 * 8 = 128 bytes. With 6-byte elements just 96 of them are
    // offered to the command, and the loop below must step by that same element size.
    uint8_t buffer[SIVO_AQC_PORT_OPT_MAX * kOptionElementLong] = {};
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_PORT_OPTIONS);
    sivo_desc_set8(&desc, 16, lport);
    sivo_desc_set8(&desc, 17, lport_valid ? 1 : 0);
    sivo_status status = sivo_aq_send_cmd(hw, &desc, buffer, static_cast<uint16_t>(SIVO_AQC_PORT_OPT_MAX * element),
                                          nullptr);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    const uint8_t count = sivo_desc_get8(&desc, 18) & kOptionCountMask;
    sivo_debug_print(hw, SIVO_DBG_LINK, "options: %x\n", count);
    const uint8_t active = sivo_desc_get8(&desc, 20);
    const uint8_t pending = sivo_desc_get8(&desc, 21);
    *active_option_valid = (active & kOptionValid) != 0;
    if (*active_option_valid) {
        *active_option_idx = active & kOptionIndexMask;
        // count - 1 is computed as int, so a count of 0 gives -1 and any index flagged valid is
        // rejected. With a count of 4, indexes 0 to 3 pass.
        if (*active_option_idx > count - 1) {
            return SIVO_ERR_OUT_OF_RANGE;
        }
        sivo_debug_print(hw, SIVO_DBG_LINK, "active idx: %x\n", *active_option_idx);
    }
    *pending_option_valid = (pending & kOptionValid) != 0;
    // The pending option is checked independently of the active one, but is reached only if the
    // active one was absent or in range.
    if (*pending_option_valid) {
        *pending_option_idx = pending & kOptionIndexMask;
        if (*pending_option_idx > count - 1) {
            return SIVO_ERR_OUT_OF_RANGE;
        }
        sivo_debug_print(hw, SIVO_DBG_LINK, "pending idx: %x\n", *pending_option_idx);
    }
    // Element i starts at i * element: option 2 is at byte 16 with long elements and at byte 12
    // with short ones. Only the low four bits of its first two bytes are kept.
    for (uint8_t i = 0; i < count && i < *option_count; i++) {
        options[i].pmd = buffer[i * element] & kOptionCountMask;
        options[i].max_lane_speed = buffer[i * element + 1] & kLaneSpeedMask;
        sivo_debug_print(hw, SIVO_DBG_LINK, "pmds: %x max speed: %x\n", options[i].pmd, options[i].max_lane_speed);
    }
    *option_count = count;
    return SIVO_SUCCESS;
}

// Selects an option by index, 0 to 14. The index is not compared with the number of options the
// port reports; that count comes from sivo_aq_get_port_options.
sivo_status sivo_aq_set_port_option(sivo_hw *hw, uint8_t lport, bool lport_valid, uint8_t new_option)
{
    if (hw == nullptr || new_option > SIVO_AQC_PORT_OPT_MAX_INDEX || !LportValid(lport, lport_valid)) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_PORT_OPTION);
    sivo_desc_set8(&desc, 16, lport);
    sivo_desc_set8(&desc, 17, lport_valid ? 1 : 0);
    sivo_desc_set8(&desc, 18, new_option);
    return SendPlain(hw, &desc);
}

// Builds the flag word from the three booleans and sends it with the port's forwarding mode. The
// value argument takes part only in bmsm mode, where it is both input and output; otherwise it is
// neither checked nor written.
sivo_status sivo_aq_set_port_params(sivo_port_info *pi, uint16_t bad_frame_vsi, bool save_bad_pac,
                                    bool pad_short_pac, bool double_vlan, uint16_t *value, sivo_cmd_details *cd)
{
    if (pi == nullptr || pi->hw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    const bool bmsm = hw->bmsm_mode != 0;
    // These limits hold only in bmsm mode: the value must be below 256, and a port flagged
    // internal also needs the 0x10 flag. A null value is accepted and sent as 0.
    if (bmsm && ((value != nullptr && *value >= kBmsmValueLimit) ||
                 ((pi->port_flags & kInternalPort) != 0 && (pi->port_flags & kPortParamsAllowed) == 0))) {
        return SIVO_ERR_PARAM;
    }
    uint16_t flags = 0;
    flags |= save_bad_pac ? kPortParamsSaveBad : 0;
    flags |= pad_short_pac ? kPortParamsPadShort : 0;
    flags |= double_vlan ? kPortParamsDoubleVlan : 0;
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_PORT_PARAMS);
    sivo_desc_set16(&desc, 16, flags);
    sivo_desc_set16(&desc, 18, bad_frame_vsi);
    if (bmsm) {
        const uint16_t v = value != nullptr ? *value : 0;
        // Packs the valid bit, the logical port from bit 8 up and the value in bits 7-0. Port 2
        // with value 5 gives 0x8205.
        sivo_desc_set16(&desc, 20, static_cast<uint16_t>((pi->lport << 8) | v | kPortParamsBmsmValid));
    }
    // Bit 0x04 is set whatever the mode is, so the byte is never zero, and it is sent outside bmsm
    // mode too.
    sivo_desc_set8(&desc, 22, static_cast<uint8_t>(pi->local_fwd_mode | kLocalForwarding));
    const sivo_status status = SendPlain(hw, &desc, cd);
    // The answer word replaces the caller's value whole, so it may hold more than the eight bits
    // that were accepted as input.
    if (status == SIVO_SUCCESS && bmsm && value != nullptr) {
        *value = sivo_desc_get16(&desc, 20);
    }
    return status;
}

sivo_status sivo_aq_set_event_mask(sivo_hw *hw, uint8_t port_num, uint16_t mask, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_EVENT_MASK);
    sivo_desc_set8(&desc, 16, port_num);
    sivo_desc_set16(&desc, 24, mask);
    return SendPlain(hw, &desc, cd);
}

sivo_status sivo_aq_set_mac_loopback(sivo_hw *hw, bool ena_lpbk, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_MAC_LB);
    sivo_desc_set8(&desc, 16, ena_lpbk ? 1 : 0);
    return SendPlain(hw, &desc, cd);
}

// freq is both input and output: the requested frequency goes out in bytes 20-23, and on success
// the value in the answer replaces it. It is sent even when enable is false, so it must be
// initialised either way.
sivo_status sivo_aq_set_phy_rec_clk_out(sivo_hw *hw, uint8_t phy_output, bool enable, uint32_t *freq)
{
    if (freq == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_PHY_REC_CLK_OUT);
    sivo_desc_set8(&desc, 16, phy_output);
    sivo_desc_set8(&desc, 17, 0xFF);
    sivo_desc_set8(&desc, 18, enable ? 1 : 0);
    sivo_desc_set32(&desc, 20, *freq);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *freq = sivo_desc_get32(&desc, 20);
    }
    return status;
}

// port_num must hold a value on entry, because it is part of the query, and is overwritten from
// the same byte of the answer. On failure all three outputs keep their old contents.
sivo_status sivo_aq_get_phy_rec_clk_out(sivo_hw *hw, uint8_t phy_output, uint8_t *port_num, uint8_t *flags,
                                        uint32_t *freq)
{
    if (port_num == nullptr || flags == nullptr || freq == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_PHY_REC_CLK_OUT);
    sivo_desc_set8(&desc, 16, phy_output);
    sivo_desc_set8(&desc, 17, *port_num);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *port_num = sivo_desc_get8(&desc, 17);
        *flags = sivo_desc_get8(&desc, 18);
        *freq = sivo_desc_get32(&desc, 20);
    }
    return status;
}

// Sends the caller's 16 bytes as the whole parameter area and takes the handle and part number
// from the answer. Any send failure becomes SIVO_ERR_NOT_SUPPORTED, so callers cannot tell an
// absent node from a failed command.
sivo_status sivo_aq_get_link_topo_node(sivo_hw *hw, const uint8_t *node_ctx, uint16_t *handle, uint8_t *part_number)
{
    if (node_ctx == nullptr || handle == nullptr || part_number == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_LINK_TOPO);
    // node_ctx[i] lands in descriptor byte 16 + i, so entries 2 and 3 are the node type and index
    // bytes that PutTopoAddr writes at 18 and 19.
    for (uint32_t i = 0; i < 16; i++) {
        sivo_desc_set8(&desc, 16 + i, node_ctx[i]);
    }
    if (SendPlain(hw, &desc) != SIVO_SUCCESS) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    *handle = sivo_desc_get16(&desc, 20);
    *part_number = sivo_desc_get8(&desc, 22);
    return SIVO_SUCCESS;
}

// Like the node query, but node_ctx is also an output: two of its bytes are refreshed from the
// answer. A caller that reuses the array for another query must take that into account.
sivo_status sivo_aq_get_link_topo_handle(sivo_hw *hw, uint8_t *node_ctx, uint16_t *handle)
{
    if (node_ctx == nullptr || handle == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_LINK_TOPO_PIN);
    for (uint32_t i = 0; i < 16; i++) {
        sivo_desc_set8(&desc, 16 + i, node_ctx[i]);
    }
    if (SendPlain(hw, &desc) != SIVO_SUCCESS) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    *handle = sivo_desc_get16(&desc, 20);
    // Entries 7 and 8 correspond to descriptor bytes 23 and 24; the other fourteen entries stay as
    // the caller set them.
    node_ctx[7] = sivo_desc_get8(&desc, 23);
    node_ctx[8] = sivo_desc_get8(&desc, 24);
    return SIVO_SUCCESS;
}

// Probes the indexes in ascending order, one command each, and stops at the first match. A search
// that finds nothing therefore costs ten commands, and handle is written only on a match.
sivo_status sivo_find_link_topo_node(sivo_hw *hw, uint8_t node_type, uint8_t part_number, uint16_t *handle)
{
    if (handle == nullptr) {
        return SIVO_ERR_PARAM;
    }
    for (uint8_t index = 0; index < SIVO_LINK_TOPO_NODE_INDEXES; index++) {
        // The context is rebuilt for each index, with the port, port-valid and handle bytes left
        // zero.
        uint8_t ctx[16] = {};
        ctx[2] = node_type;
        ctx[3] = index;
        uint16_t found = 0;
        uint8_t number = 0;
        // A failed query counts as no match and the search goes on, so a gap in the indexes does
        // not hide a later node. Command errors therefore also end as SIVO_ERR_DOES_NOT_EXIST.
        if (sivo_aq_get_link_topo_node(hw, ctx, &found, &number) == SIVO_SUCCESS && number == part_number) {
            *handle = found;
            return SIVO_SUCCESS;
        }
    }
    return SIVO_ERR_DOES_NOT_EXIST;
}

// The data comes back inside the descriptor, not in a separate buffer, which is why one read is
// limited to 15 bytes. data is written only on success.
sivo_status sivo_aq_read_i2c(sivo_hw *hw, sivo_aqc_link_topo_addr addr, uint16_t bus_addr, uint16_t reg_addr,
                             uint8_t length, uint8_t *data, sivo_cmd_details *cd)
{
    if (data == nullptr || length == 0 || length > SIVO_AQC_I2C_READ_MAX) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_READ_I2C);
    PutTopoAddr(&desc, addr);
    sivo_desc_set16(&desc, 22, reg_addr);
    // The length field is four bits wide. The check above has already limited length to 15, so the
    // mask drops nothing.
    sivo_desc_set8(&desc, 24, length & 0x0F);
    sivo_desc_set16(&desc, 26, bus_addr);
    const sivo_status status = SendPlain(hw, &desc, cd);
    if (status == SIVO_SUCCESS) {
        for (uint8_t i = 0; i < length; i++) {
            // The answer starts at byte 16, over the address and register that were sent, so a
            // full read fills bytes 16 to 30.
            data[i] = sivo_desc_get8(&desc, 16 + i);
        }
    }
    return status;
}

// The payload travels in descriptor bytes 28 to 31, right after the bus address, which leaves room
// for at most four bytes per command.
sivo_status sivo_aq_write_i2c(sivo_hw *hw, sivo_aqc_link_topo_addr addr, uint16_t bus_addr, uint16_t reg_addr,
                              uint8_t length, const uint8_t *data, sivo_cmd_details *cd)
{
    if (data == nullptr || length == 0 || length > SIVO_AQC_I2C_WRITE_MAX) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_WRITE_I2C);
    PutTopoAddr(&desc, addr);
    sivo_desc_set16(&desc, 22, reg_addr);
    sivo_desc_set8(&desc, 24, length & 0x0F);
    sivo_desc_set16(&desc, 26, bus_addr);
    for (uint8_t i = 0; i < length; i++) {
        sivo_desc_set8(&desc, 28 + i, data[i]);
    }
    return SendPlain(hw, &desc, cd);
}

// Reads one 16-bit register. The register number goes out in bytes 24-25 and the value comes back
// in bytes 26-27, the place where the write command puts its value.
sivo_status sivo_aq_read_mdio(sivo_hw *hw, sivo_aqc_link_topo_addr addr, uint8_t dev_addr, bool clause45,
                              uint16_t reg, uint16_t *value)
{
    if (value == nullptr || dev_addr > SIVO_AQC_MDIO_DEV_ADDR_MAX) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_READ_MDIO);
    PutTopoAddr(&desc, addr);
    // The device address takes bits 4-0 and the clause flag sits above it, so the limit of 31
    // keeps the two apart. Device 3 is sent as 0x43 for clause 45 and as 0x23 for clause 22.
    sivo_desc_set8(&desc, 22, static_cast<uint8_t>(dev_addr | (clause45 ? kMdioClause45 : kMdioClause22)));
    sivo_desc_set16(&desc, 24, reg);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        *value = sivo_desc_get16(&desc, 26);
    }
    return status;
}

sivo_status sivo_aq_write_mdio(sivo_hw *hw, sivo_aqc_link_topo_addr addr, uint8_t dev_addr, bool clause45,
                               uint16_t reg, uint16_t value)
{
    if (dev_addr > SIVO_AQC_MDIO_DEV_ADDR_MAX) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_WRITE_MDIO);
    PutTopoAddr(&desc, addr);
    sivo_desc_set8(&desc, 22, static_cast<uint8_t>(dev_addr | (clause45 ? kMdioClause45 : kMdioClause22)));
    sivo_desc_set16(&desc, 24, reg);
    sivo_desc_set16(&desc, 26, value);
    return SendPlain(hw, &desc);
}

sivo_status sivo_aq_set_port_id_led(sivo_port_info *pi, bool blink, sivo_cmd_details *cd)
{
    if (pi == nullptr || pi->hw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_PORT_ID_LED);
    // Only in switch mode is the port named, with its valid byte set to 1. Otherwise both bytes
    // stay as the default fill left them.
    if (pi->hw->switch_mode != 0) {
        sivo_desc_set8(&desc, 16, pi->lport);
        sivo_desc_set8(&desc, 17, 1);
    }
    sivo_desc_set8(&desc, 18, blink ? kLedBlink : 0);
    return SendPlain(pi->hw, &desc, cd);
}

sivo_status sivo_aq_set_gpio(sivo_hw *hw, uint16_t node_handle, uint8_t pin, bool value, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_GPIO);
    sivo_desc_set16(&desc, 16, node_handle);
    sivo_desc_set8(&desc, 18, pin);
    sivo_desc_set8(&desc, 19, value ? 1 : 0);
    return SendPlain(hw, &desc, cd);
}

// The pin state comes back in byte 19, where sivo_aq_set_gpio sends it. Any non-zero byte reads as
// true.
sivo_status sivo_aq_get_gpio(sivo_hw *hw, uint16_t node_handle, uint8_t pin, bool *value, sivo_cmd_details *cd)
{
    if (value == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_GPIO);
    sivo_desc_set16(&desc, 16, node_handle);
    sivo_desc_set8(&desc, 18, pin);
    const sivo_status status = SendPlain(hw, &desc, cd);
    if (status == SIVO_SUCCESS) {
        *value = sivo_desc_get8(&desc, 19) != 0;
    }
    return status;
}

// Reads or writes module EEPROM through the caller's own buffer, which is handed directly to the
// command. For a read it must have room for length bytes, and it may have been touched even if the
// command fails.
sivo_status sivo_aq_sff_eeprom(sivo_hw *hw, uint16_t lport, uint8_t bus_addr, uint16_t mem_addr, uint8_t page,
                               uint8_t set_page, uint8_t *data, uint8_t length, bool write, sivo_cmd_details *cd)
{
    if (data == nullptr || length == 0 || mem_addr > SIVO_AQC_SFF_MEM_ADDR_MAX) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SFF_EEPROM);
    // Set for reads and writes alike; the direction is chosen by the top bit of the address word
    // below.
    KepAdminQSetFlags(&desc, kSffFlags);
    sivo_desc_set8(&desc, 16, static_cast<uint8_t>(lport & 0xFF));
    sivo_desc_set8(&desc, 17, (lport & kSffLportValid) != 0 ? 1 : 0);
    // Turns an 8-bit bus address into its 7-bit form, then adds the page mode at bits 12-11 and
    // the write bit. Bus address 0xA0 with set_page 1 and write gives 0x50 | 0x0800 | 0x8000 =
    // 0x8850.
    uint16_t addr = static_cast<uint16_t>((bus_addr >> 1) & kSffAddrMask);
    addr |= static_cast<uint16_t>((set_page & 0x3) << kSffSetPageShift);
    addr |= write ? kSffWrite : 0;
    sivo_desc_set16(&desc, 18, addr);
    sivo_desc_set16(&desc, 20, mem_addr);
    // The page number occupies the high byte of this word; the low byte is zero.
    sivo_desc_set16(&desc, 22, static_cast<uint16_t>(page << 8));
    return sivo_aq_send_cmd(hw, &desc, data, length, cd);
}

// Uses only the first four bytes of node_ctx, so the port, its valid flag, the node type and the
// index identify the device, without a handle.
sivo_status sivo_aq_program_topology_device_nvm(sivo_hw *hw, const uint8_t *node_ctx, sivo_cmd_details *cd)
{
    if (node_ctx == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_PROG_TOPO_DEV_NVM);
    for (uint32_t i = 0; i < 4; i++) {
        sivo_desc_set8(&desc, 16 + i, node_ctx[i]);
    }
    return SendPlain(hw, &desc, cd);
}

sivo_status sivo_aq_read_topology_device_nvm(sivo_hw *hw, const uint8_t *node_ctx, uint32_t start_address,
                                             uint8_t *data, uint32_t data_size, sivo_cmd_details *cd)
{
    if (node_ctx == nullptr || data == nullptr || data_size == 0 || data_size > SIVO_AQC_TOPO_NVM_READ_MAX) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_READ_TOPO_DEV_NVM);
    for (uint32_t i = 0; i < 4; i++) {
        sivo_desc_set8(&desc, 16 + i, node_ctx[i]);
    }
    sivo_desc_set32(&desc, 20, start_address);
    // The command works on this local buffer, so the caller's data changes only on success, and
    // then by exactly data_size bytes.
    uint8_t answer[SIVO_AQC_TOPO_NVM_READ_MAX] = {};
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, answer, static_cast<uint16_t>(data_size), cd);
    if (status == SIVO_SUCCESS) {
        std::memcpy(data, answer, data_size);
    }
    return status;
}

// Returns a position in port_info, or -1. In switch mode the position equals the port's bit in
// ena_lports, so the array is indexed by bit number and may have gaps for disabled ports.
int sivo_find_port_index(sivo_hw *hw, uint8_t lport)
{
    // Outside switch mode the one port record stands for the function's port.
    if (!hw->switch_mode) {
        if (hw->port_info != nullptr && hw->port_info[0].lport == lport) {
            return 0;
        }
        sivo_debug_print(hw, SIVO_DBG_LINK, "Port Info not found for port_num=%d\n", lport);
        return -1;
    }
    // The bound is inclusive so that the internal port is searched too. The enable bit is tested
    // before the record is read, so entries of disabled ports are not looked at.
    for (uint32_t bit = 0; bit <= SIVO_INTERNAL_PORT_INDEX; bit++) {
        if ((hw->ena_lports & (1u << bit)) != 0 && hw->port_info != nullptr && hw->port_info[bit].lport == lport) {
            return static_cast<int>(bit);
        }
    }
    sivo_debug_print(hw, SIVO_DBG_LINK, "Port Info not found for port_num=%d\n", lport);
    return -1;
}

sivo_port_info *sivo_get_port_by_lport(sivo_hw *hw, uint8_t lport)
{
    const int index = sivo_find_port_index(hw, lport);
    // An index of 0 or more is returned only after port_info was found non-null, so taking the
    // address here needs no further check.
    return index < 0 ? nullptr : &hw->port_info[index];
}

// Counts the set bits of ena_lports from bit 0, with n starting at 0. With bits 0, 2 and 3 enabled
// and n = 1, it returns 2 as long as the scan reaches that bit.
int sivo_get_nth_enabled_port(sivo_hw *hw, uint8_t n)
{
    if (n >= hw->num_ports) {
        return -1;
    }
    uint8_t seen = 0;
    for (uint32_t bit = 0; bit <= SIVO_INTERNAL_PORT_INDEX; bit++) {
        // seen is advanced only when the enable bit is set, because && skips the right side
        // otherwise. Swapping the two tests would count disabled ports as well.
        if ((hw->ena_lports & (1u << bit)) != 0 && seen++ == n) {
            return static_cast<int>(bit);
        }
    }
    return -1;
}

namespace {
// Shared by the two public calls below. Unlike the LED command, it sends the logical port in
// either mode and lets byte 17 say whether it is valid.
sivo_status SendExtPhyCtrl(sivo_hw *hw, uint8_t lport, uint8_t value18, uint8_t value19, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_EXT_PHY_CTRL);
    sivo_desc_set8(&desc, 16, lport);
    sivo_desc_set8(&desc, 17, hw->switch_mode != 0 ? 1 : 0);
    sivo_desc_set8(&desc, 18, value18);
    sivo_desc_set8(&desc, 19, value19);
    return SendPlain(hw, &desc, cd);
}
} // namespace

sivo_status sivo_aq_ext_phy_ctrl(sivo_port_info *pi, uint8_t value18, uint8_t value19, sivo_cmd_details *cd)
{
    if (pi == nullptr || pi->hw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return SendExtPhyCtrl(pi->hw, pi->lport, value18, value19, cd);
}

sivo_status sivo_aq_set_phy_control(sivo_hw *hw, uint8_t lport, uint8_t flag, uint8_t phy_index)
{
    if (hw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    // The argument order changes here: the PHY index goes to byte 18 and the flag to byte 19, the
    // reverse of this function's own parameter order.
    return SendExtPhyCtrl(hw, lport, phy_index, flag, nullptr);
}

// out must have room for eight bytes, and they are written only on success. The first two answer
// bytes overlay the two values that were sent.
sivo_status sivo_aq_opcode_0632(sivo_hw *hw, uint8_t value16, uint8_t value17, uint8_t *out)
{
    if (out == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0632);
    sivo_desc_set8(&desc, 16, value16);
    sivo_desc_set8(&desc, 17, value17);
    const sivo_status status = SendPlain(hw, &desc);
    if (status == SIVO_SUCCESS) {
        for (uint32_t i = 0; i < 8; i++) {
            out[i] = sivo_desc_get8(&desc, 16 + i);
        }
    }
    return status;
}

namespace {
constexpr uint8_t kNodeTypeGps = 11, kPartGps = 0x48;
constexpr uint8_t kNodeType10 = 10, kPartType10 = 0x47;
constexpr uint8_t kNodeType9 = 9, kPartType9 = 0x31, kPartType9Other = 0x30;
constexpr uint8_t kNodeCtxMux = 0x20, kPartMux = 0x31;
constexpr uint16_t kMuxDevice = 0x1592;
constexpr uint16_t kMuxHandle0 = 2, kMuxHandle1 = 3;

// Drops the handle and reports only presence. A failed command also gives false, so false does not
// prove that the device is absent.
bool HasNode(sivo_hw *hw, uint8_t type, uint8_t part)
{
    uint16_t handle = 0;
    return sivo_find_link_topo_node(hw, type, part, &handle) == SIVO_SUCCESS;
}
} // namespace

bool sivo_is_gps_in_netlist(sivo_hw *hw) { return HasNode(hw, kNodeTypeGps, kPartGps); }
bool sivo_has_node_type_10(sivo_hw *hw) { return HasNode(hw, kNodeType10, kPartType10); }
bool sivo_has_node_type_9(sivo_hw *hw)
{
    // Accepts either of two part numbers. The second search runs only when the first finds
    // nothing, so a complete miss sends twenty commands.
    return HasNode(hw, kNodeType9, kPartType9) || HasNode(hw, kNodeType9, kPartType9Other);
}

// Derives the selection from the handle of one topology node, after checking that the node carries
// the expected part number. select is written only when the result is SIVO_SUCCESS.
sivo_status sivo_get_mux_select(sivo_hw *hw, uint8_t *select)
{
    if (select == nullptr) {
        return SIVO_ERR_PARAM;
    }
    if (hw->mac_type != SIVO_MAC_TYPE_2) {
        return SIVO_ERR_DEVICE_NOT_SUPPORTED;
    }
    // Other devices of this MAC type get 0 without any command being sent.
    if (hw->device_id != kMuxDevice) {
        *select = 0;
        return SIVO_SUCCESS;
    }
    // A single query with index 0 rather than a search over the indexes, so a failure comes back
    // as SIVO_ERR_NOT_SUPPORTED and a different part as SIVO_ERR_DOES_NOT_EXIST.
    uint8_t ctx[16] = {};
    ctx[2] = kNodeCtxMux;
    uint16_t handle = 0;
    uint8_t part = 0;
    const sivo_status status = sivo_aq_get_link_topo_node(hw, ctx, &handle, &part);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (part != kPartMux) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    // Rejecting other handles first lets the line below treat anything that is not handle 2 as
    // handle 3.
    if (handle != kMuxHandle0 && handle != kMuxHandle1) {
        return SIVO_ERR_OUT_OF_RANGE;
    }
    *select = handle == kMuxHandle0 ? 0 : 1;
    return SIVO_SUCCESS;
}
