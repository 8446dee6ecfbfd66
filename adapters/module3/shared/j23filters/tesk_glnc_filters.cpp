// Gorlance filters: the signature filter add, the global input mask of the
// perfect filters, and the perfect filters' write, erase and add. A field
// the record keeps in network byte order is turned to host order where a
// register wants it so; "as stored" means the record's bytes with the first
// byte in bits 7-0.
#include <cstring>

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_glnc.h"

namespace {
// Pool bits of the mask, and the VLAN word's compared bits.
constexpr uint8_t kPoolMaskBits = 0x7Fu;
constexpr uint8_t kFlowTypeMaskBits = 0x3u;
constexpr uint16_t kVlanMaskBits = 0xEFFFu;
constexpr uint16_t kVlanIdMask = 0x0FFFu;
constexpr uint16_t kVlanPriorityMask = 0xE000u;
// The address/tunnel mask word of the tunnel filters.
constexpr uint32_t kInnerMacCompared = 0xFFFF040Fu;
constexpr uint32_t kInnerMacIgnored = 0xFFFF07FFu;
constexpr uint32_t kTniVniLow24 = 0x00FFFFFFu;
constexpr uint32_t kTniVniIgnoreHigh = 0x00001000u;
constexpr uint32_t kTniVniIgnored = 0x0000F000u;
constexpr uint32_t kTunnelTypeIgnored = 0x00000800u;
// Signature flow types: bits 3-2 non-zero need low four bits 5, 6 or 7.
constexpr uint32_t kFlowTypeByteShift = 8u;
constexpr uint32_t kFlowTypeByteMask = 0x0000FF00u;
constexpr uint32_t kFlowTypeIpv6Bits = 0xCu;

uint32_t StoredLe32(const void *bytes)
{
    uint8_t b[4];
    std::memcpy(b, bytes, sizeof b);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

uint16_t StoredLe16(const void *bytes)
{
    uint8_t b[2];
    std::memcpy(b, bytes, sizeof b);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// A 16-bit field kept in network byte order, in host order.
uint16_t NetToHost16(const void *bytes)
{
    uint8_t b[2];
    std::memcpy(b, bytes, sizeof b);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

uint16_t Reverse16(uint16_t value)
{
    uint16_t reversed = 0;
    for (uint32_t bit = 0; bit < 16; bit++) {
        if ((value & (1u << bit)) != 0) {
            reversed = static_cast<uint16_t>(reversed | (1u << (15u - bit)));
        }
    }
    return reversed;
}

int32_t MaskError(const char *message)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, message, "tesk_glnc_set_input_mask_J23");
    return TESK_ERR_CONFIG;
}

// The port-mask registers: both of every generation, and the third of the
// J47 and later MAC types.
void WritePortMasks(tesk_hw *hw, uint32_t value)
{
    tesk_write_reg(hw, TESK_GLNCTCPM, value);
    tesk_write_reg(hw, TESK_GLNCUDPM, value);
    if (tesk_glnc_j47_or_later(hw)) {
        tesk_write_reg(hw, TESK_GLNCSCTPM, value);
    }
}

// The tunnel part of the input mask: the address/tunnel mask word, or -4.
int32_t TunnelMaskWord(const tesk_glnc_input *mask, uint32_t *word)
{
    switch (mask->formatted.inner_mac[0]) {
    case 0x00:
        *word = kInnerMacIgnored;
        break;
    case 0xFF:
        *word = kInnerMacCompared;
        break;
    default:
        return MaskError("%s:  Error on inner_mac byte mask\n");
    }
    switch (mask->formatted.tni_vni) {
    case kTniVniLow24:
        *word |= kTniVniIgnoreHigh;
        break;
    case 0xFFFFFFFFu:
        break;
    case 0:
        *word |= kTniVniIgnored;
        break;
    default:
        return MaskError("%s:  Error on TNI/VNI byte mask\n");
    }
    switch (mask->formatted.tunnel_type) {
    case 0:
        *word |= kTunnelTypeIgnored;
        break;
    case 0xFFFF:
        break;
    default:
        return MaskError("%s:  Error on tunnel type byte mask\n");
    }
    return TESK_SUCCESS;
}

uint32_t PerfectAddCommand(const tesk_glnc_input *input, uint8_t queue)
{
    const uint32_t flow_type = input->formatted.flow_type;
    uint32_t command = TESK_GLNCCMD_ADD_BASE;
    if (queue == TESK_GLNC_DROP_QUEUE) {
        command |= TESK_GLNCCMD_DROP;
    }
    if ((flow_type & TESK_GLNC_FLOW_TYPE_TUNNEL) != 0) {
        command |= TESK_GLNCCMD_TUNNEL_FILTER;
    }
    command |= flow_type << TESK_GLNCCMD_FLOW_TYPE_SHIFT;
    command |= static_cast<uint32_t>(queue) << TESK_GLNCCMD_RX_QUEUE_SHIFT;
    command |= static_cast<uint32_t>(input->formatted.pool) << TESK_GLNCCMD_VT_POOL_SHIFT;
    return command;
}

uint32_t HashWord(const tesk_glnc_input *input, uint16_t soft_id)
{
    return static_cast<uint32_t>(soft_id) << TESK_GLNCHASH_SWINDEX_SHIFT | input->formatted.bkt_hash;
}

int32_t WaitCommand(tesk_hw *hw, uint32_t *glnccmd, const char *func)
{
    if (tesk_glnc_cmd_complete(hw, glnccmd) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Gorlance command did not complete!\n", func);
        return TESK_ERR_GLNC_CMD_INCOMPLETE;
    }
    return TESK_SUCCESS;
}

bool PortsZero(const tesk_glnc_input *record)
{
    return record->formatted.src_port == 0 && record->formatted.dst_port == 0;
}

int32_t FlowTypeError(const char *message)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, message, "tesk_glnc_add_perfect_filter_J23");
    return TESK_ERR_CONFIG;
}
} // namespace

void tesk_glnc_add_signature_filter_J23(tesk_hw *hw, uint32_t input, uint32_t common, uint8_t queue)
{
    TESK_DEBUG_ENTER();
    const uint32_t flow_type = (input & kFlowTypeByteMask) >> kFlowTypeByteShift;
    const uint32_t low = flow_type & TESK_GLNCCMD_FLOW_TYPE_SIG_MASK;
    const bool good = (flow_type & kFlowTypeIpv6Bits) != 0 ? (low >= 5 && low <= 7) : low != 0;
    if (!good) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  Error on flow type input\n", __func__);
        return;
    }
    const uint32_t hash = tesk_glnc_compute_signature_hash(input & kFlowTypeByteMask, common);
    uint32_t command = TESK_GLNCCMD_ADD_BASE | low << TESK_GLNCCMD_FLOW_TYPE_SHIFT |
                       static_cast<uint32_t>(queue) << TESK_GLNCCMD_RX_QUEUE_SHIFT;
    if ((flow_type & TESK_GLNC_FLOW_TYPE_TUNNEL) != 0) {
        command |= TESK_GLNCCMD_TUNNEL_FILTER;
    }
    tesk_write_reg(hw, TESK_GLNCHASH, hash);
    tesk_write_reg(hw, TESK_GLNCCMD, command);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Tx Queue=%x hash=%x\n", __func__, queue, hash);
}

uint32_t tesk_glnc_port_mask(const tesk_glnc_input *input_mask)
{
    const uint16_t port1 = NetToHost16(&input_mask->formatted.src_port);
    const uint16_t port2 = NetToHost16(&input_mask->formatted.dst_port);
    return static_cast<uint32_t>(Reverse16(port2)) << 16 | Reverse16(port1);
}

int32_t tesk_glnc_set_input_mask_J23(tesk_hw *hw, const tesk_glnc_input *input_mask, bool tunnel_filters)
{
    const tesk_glnc_input *mask = input_mask;
    if (mask->formatted.bkt_hash != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s:  bucket hash should always be 0 in mask\n", __func__);
    }
    uint32_t bits = TESK_GLNCM_DIPV6;
    switch (mask->formatted.pool & kPoolMaskBits) {
    case 0:
        bits |= TESK_GLNCM_POOL;
        break;
    case kPoolMaskBits:
        break;
    default:
        return MaskError("%s:  Error on vm pool mask\n");
    }
    switch (mask->formatted.flow_type & kFlowTypeMaskBits) {
    case 0:
        if (!PortsZero(mask)) {
            return MaskError("%s:  Error on src/dst port mask\n");
        }
        bits |= TESK_GLNCM_L4P;
        break;
    case kFlowTypeMaskBits:
        break;
    default:
        return MaskError("%s:  Error on flow type mask\n");
    }
    switch (NetToHost16(&mask->formatted.vlan_id) & kVlanMaskBits) {
    case 0:
        bits |= TESK_GLNCM_VLANID | TESK_GLNCM_VLANP;
        break;
    case kVlanIdMask:
        bits |= TESK_GLNCM_VLANP;
        break;
    case kVlanPriorityMask:
        bits |= TESK_GLNCM_VLANID;
        break;
    case kVlanMaskBits:
        break;
    default:
        return MaskError("%s:  Error on VLAN mask\n");
    }
    switch (mask->formatted.flex_bytes) {
    case 0:
        bits |= TESK_GLNCM_FLEX;
        break;
    case 0xFFFF:
        break;
    default:
        return MaskError("%s:  Error on flexible byte mask\n");
    }
    if (tunnel_filters) {
        uint32_t word = 0;
        const int32_t status = TunnelMaskWord(mask, &word);
        if (status != TESK_SUCCESS) {
            return status;
        }
        bits |= TESK_GLNCM_TUNNEL;
        tesk_write_reg(hw, TESK_GLNCIP6M_WORD, word);
        tesk_write_reg(hw, TESK_GLNCTCPM, 0xFFFFFFFFu);
        tesk_write_reg(hw, TESK_GLNCUDPM, 0xFFFFFFFFu);
        tesk_write_reg(hw, TESK_GLNCDIP4M, 0xFFFFFFFFu);
        tesk_write_reg(hw, TESK_GLNCSIP4M, 0xFFFFFFFFu);
        if (tesk_glnc_j47_or_later(hw)) {
            tesk_write_reg(hw, TESK_GLNCSCTPM, 0xFFFFFFFFu);
        }
        tesk_write_reg(hw, TESK_GLNCM, bits);
        return TESK_SUCCESS;
    }
    tesk_write_reg(hw, TESK_GLNCM, bits);
    WritePortMasks(hw, ~tesk_glnc_port_mask(mask));
    tesk_write_reg(hw, TESK_GLNCSIP4M, ~StoredLe32(&mask->formatted.src_ip[0]));
    tesk_write_reg(hw, TESK_GLNCDIP4M, ~StoredLe32(&mask->formatted.dst_ip[0]));
    const uint32_t pairs = static_cast<uint32_t>(StoredLe16(&mask->formatted.dst_ip[0])) << 16 |
                           StoredLe16(&mask->formatted.src_ip[0]);
    tesk_write_reg(hw, TESK_GLNCIP6M_WORD, ~pairs);
    return TESK_SUCCESS;
}

int32_t tesk_glnc_write_perfect_filter_J23(tesk_hw *hw, const tesk_glnc_input *input, uint16_t soft_id,
                                           uint8_t queue, bool tunnel_filters)
{
    TESK_DEBUG_ENTER();
    const auto &f = input->formatted;
    if (!tunnel_filters) {
        tesk_write_reg(hw, TESK_GLNCIPSA, StoredLe32(&f.src_ip[0]));
        tesk_write_reg(hw, TESK_GLNCIPDA, StoredLe32(&f.dst_ip[0]));
        tesk_write_reg(hw, TESK_GLNCPORT, static_cast<uint32_t>(NetToHost16(&f.dst_port))
                                                  << TESK_GLNCPORT_PORT2_SHIFT |
                                              NetToHost16(&f.src_port));
    }
    tesk_write_reg(hw, TESK_GLNCVLAN, static_cast<uint32_t>(StoredLe16(&f.flex_bytes)) << TESK_GLNCVLAN_FLEX_SHIFT |
                                          NetToHost16(&f.vlan_id));
    if (tunnel_filters) {
        tesk_write_reg(hw, TESK_GLNCIP6M, StoredLe32(&f.inner_mac[0]));
        tesk_write_reg(hw, TESK_GLNCIP6M1, StoredLe16(&f.inner_mac[4]) |
                                               (f.tunnel_type != 0 ? TESK_GLNCIP6M1_TUNNEL : 0u));
        tesk_write_reg(hw, TESK_GLNCIP6M2, f.tni_vni);
    }
    tesk_write_reg(hw, TESK_GLNCHASH, HashWord(input, soft_id));
    tesk_write_flush(hw);
    tesk_write_reg(hw, TESK_GLNCCMD, PerfectAddCommand(input, queue));
    uint32_t glnccmd = 0;
    return WaitCommand(hw, &glnccmd, __func__);
}

int32_t tesk_glnc_erase_perfect_filter_J23(tesk_hw *hw, const tesk_glnc_input *input, uint16_t soft_id)
{
    const uint32_t hash = HashWord(input, soft_id);
    tesk_write_reg(hw, TESK_GLNCHASH, hash);
    tesk_write_flush(hw);
    tesk_write_reg(hw, TESK_GLNCCMD, TESK_GLNCCMD_CMD_QUERY_REM_FILT);
    uint32_t glnccmd = 0;
    const int32_t status = WaitCommand(hw, &glnccmd, __func__);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if ((glnccmd & TESK_GLNCCMD_FILTER_VALID) != 0) {
        tesk_write_reg(hw, TESK_GLNCHASH, hash);
        tesk_write_flush(hw);
        tesk_write_reg(hw, TESK_GLNCCMD, TESK_GLNCCMD_CMD_REMOVE_FLOW);
    }
    return TESK_SUCCESS;
}

int32_t tesk_glnc_perfect_flow_mask_J23(const tesk_glnc_input *input, tesk_glnc_input *input_mask)
{
    switch (input->formatted.flow_type) {
    case 0: case 4: case 16: case 20:
        input_mask->formatted.flow_type = TESK_GLNC_FLOW_TYPE_MASK_NO_PORTS;
        if (!PortsZero(input)) {
            return FlowTypeError("%s:  Error on src/dst port\n");
        }
        break;
    case 3: case 7: case 19: case 23:
        if (!PortsZero(input)) {
            return FlowTypeError("%s:  Error on src/dst port\n");
        }
        input_mask->formatted.flow_type = TESK_GLNC_FLOW_TYPE_MASK_PORTS;
        break;
    case 1: case 2: case 5: case 6: case 17: case 18: case 21: case 22:
        input_mask->formatted.flow_type = TESK_GLNC_FLOW_TYPE_MASK_PORTS;
        break;
    default:
        return FlowTypeError("%s:  Error on flow type input\n");
    }
    return TESK_SUCCESS;
}

int32_t tesk_glnc_add_perfect_filter_J23(tesk_hw *hw, tesk_glnc_input *input, tesk_glnc_input *input_mask,
                                         uint16_t soft_id, uint8_t queue, bool tunnel_filters)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_glnc_perfect_flow_mask_J23(input, input_mask);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_glnc_set_input_mask_J23(hw, input_mask, tunnel_filters);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // The hash takes the masked flow type (bits 2-0); the add command names
    // the whole one, whose bit 4 marks a tunnelled flow and which the mask
    // would drop.
    const uint8_t flow_type = input->formatted.flow_type;
    tesk_glnc_compute_perfect_hash(input, input_mask);
    input->formatted.flow_type = flow_type;
    return tesk_glnc_write_perfect_filter_J23(hw, input, soft_id, queue, tunnel_filters);
}
