// The Gorlance receive flow-steering unit of the J23 and later MACs: a hash
// table in the receive packet buffer whose entries send the packets of one
// flow to a receive queue (or drop them). Signature mode keys an entry by a
// 15-bit bucket hash and a 15-bit signature hash of the flow; perfect-match
// mode keeps the flow's fields themselves, compared under one global input
// mask, at a 13-bit bucket hash and a software index. These routines set
// the table up, compute both hashes and add, write and erase filters; the
// module's filter set-up fills the input and mask records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tesk_type.h"

// ---- Statuses ------------------------------------------------------------------------
// The table did not report ready after a re-initialization.
#define TESK_ERR_GLNC_REINIT_FAILED (-23)
// The command register stayed busy.
#define TESK_ERR_GLNC_CMD_INCOMPLETE (-38)

// ---- Registers -------------------------------------------------------------------------
#define TESK_GLNCCTRL 0x0EE00u
#define TESK_GLNCCTRL_PBALLOC_MASK 0x00000003u
#define TESK_GLNCCTRL_INIT_DONE 0x00000008u
#define TESK_GLNCCTRL_DROP_Q_SHIFT 8u
#define TESK_GLNCCTRL_DROP_Q_MASK 0x00007F00u
#define TESK_GLNCCTRL_DROP_Q_FIELD 0x0000FF00u // the 8-bit queue written at bits 15-8
#define TESK_GLNCCTRL_DROP_NO_MATCH 0x00008000u // set on the J47 and later MAC types
#define TESK_GLNCIP6M 0x0EE0Cu   // tunnel filters: first four bytes of the inner MAC
#define TESK_GLNCIP6M1 0x0EE10u  // tunnel filters: last two bytes of the inner MAC
#define TESK_GLNCIP6M1_TUNNEL 0x80000000u
#define TESK_GLNCIP6M2 0x0EE14u  // tunnel filters: TNI/VNI
#define TESK_GLNCIPSA 0x0EE18u
#define TESK_GLNCIPDA 0x0EE1Cu
#define TESK_GLNCPORT 0x0EE20u
#define TESK_GLNCPORT_PORT2_SHIFT 16u
#define TESK_GLNCVLAN 0x0EE24u
#define TESK_GLNCVLAN_FLEX_SHIFT 16u
#define TESK_GLNCHASH 0x0EE28u
#define TESK_GLNCHASH_SWINDEX_SHIFT 16u
#define TESK_GLNCCMD 0x0EE2Cu
#define TESK_GLNCCMD_CMD_MASK 0x00000003u
#define TESK_GLNCCMD_CMD_ADD_FLOW 0x00000001u
#define TESK_GLNCCMD_CMD_REMOVE_FLOW 0x00000002u
#define TESK_GLNCCMD_CMD_QUERY_REM_FILT 0x00000003u
#define TESK_GLNCCMD_FILTER_VALID 0x00000004u
#define TESK_GLNCCMD_CLEARHT 0x00000100u
#define TESK_GLNCCMD_DROP 0x00000200u
#define TESK_GLNCCMD_FLOW_TYPE_SHIFT 5u
#define TESK_GLNCCMD_FLOW_TYPE_SIG_MASK 0xFu
#define TESK_GLNCCMD_RX_QUEUE_SHIFT 16u
#define TESK_GLNCCMD_TUNNEL_FILTER 0x00800000u
#define TESK_GLNCCMD_VT_POOL_SHIFT 24u
#define TESK_GLNCCMD_ADD_BASE 0x00008809u // filter valid, last, queue enable, add
#define TESK_GLNC_DROP_QUEUE 127u
#define TESK_GLNCFREE 0x0EE38u
#define TESK_GLNCDIP4M 0x0EE3Cu
#define TESK_GLNCSIP4M 0x0EE40u
#define TESK_GLNCTCPM 0x0EE44u
#define TESK_GLNCUDPM 0x0EE48u
#define TESK_GLNCSCTPM 0x0EE78u // the third port mask, J47 and later
#define TESK_GLNCLEN 0x0EE4Cu
#define TESK_GLNCUSTAT 0x0EE50u
#define TESK_GLNCFSTAT 0x0EE54u
#define TESK_GLNCMATCH 0x0EE58u
#define TESK_GLNCMISS 0x0EE5Cu
#define TESK_GLNCHKEY 0x0EE68u
#define TESK_GLNCSKEY 0x0EE6Cu
#define TESK_GLNCM 0x0EE70u
#define TESK_GLNCIP6M_WORD 0x0EE74u // the address/tunnel mask word

// Hash keys.
#define TESK_GLNC_BUCKET_HASH_KEY 0x3DAD14E2u
#define TESK_GLNC_SIGNATURE_HASH_KEY 0x174D3614u
#define TESK_GLNC_BUCKET_HASH_MASK 0x1FFFu // perfect filters: 13 bits

// Control words handed to the enable step (OR-ed with the allocation code).
#define TESK_GLNCCTRL_SIGNATURE_MODE 0x4A060000u
#define TESK_GLNCCTRL_PERFECT_MODE 0x4A067F30u
#define TESK_GLNCCTRL_PERFECT_MODE_TUNNEL 0x4A467F30u

// Input-mask bits of TESK_GLNCM.
#define TESK_GLNCM_VLANID 0x1u    // VLAN identifier not compared
#define TESK_GLNCM_VLANP 0x2u     // VLAN priority not compared
#define TESK_GLNCM_POOL 0x4u      // pool not compared
#define TESK_GLNCM_L4P 0x8u       // transport type not compared
#define TESK_GLNCM_FLEX 0x10u     // flexible bytes not compared
#define TESK_GLNCM_DIPV6 0x20u    // always set
#define TESK_GLNCM_TUNNEL 0x40u   // tunnel filters
#define TESK_GLNCM_SIGNATURE 0x7u // what signature mode writes

// Flow types: bit 4 marks a tunnelled flow.
#define TESK_GLNC_FLOW_TYPE_TUNNEL 0x10u
#define TESK_GLNC_FLOW_TYPE_MAX 23u
#define TESK_GLNC_FLOW_TYPE_MASK_PORTS 7u    // the mask's flow-type byte with transport ports
#define TESK_GLNC_FLOW_TYPE_MASK_NO_PORTS 4u // without

// Waits.
#define TESK_GLNC_CMD_POLLS 10u
#define TESK_GLNC_CMD_POLL_US 10u
#define TESK_GLNC_INIT_POLLS 10u
#define TESK_GLNC_INIT_POLL_MS 1u
#define TESK_GLNC_HEADROOM_UNIT 32u // packet-buffer headroom: 32 KB << allocation code

// The filter input record: 56 bytes, fourteen 32-bit words. The same layout
// serves as the mask record, where a set bit means the bit is compared.
union tesk_glnc_input {
    struct {
        uint8_t pool;         // 7 bits used in the mask
        uint8_t flow_type;
        uint16_t vlan_id;     // network byte order
        uint32_t dst_ip[4];   // network byte order
        uint32_t src_ip[4];   // network byte order
        uint8_t inner_mac[6]; // tunnel filters
        uint16_t tunnel_type;
        uint32_t tni_vni;
        uint16_t src_port;    // port 1, network byte order
        uint16_t dst_port;    // port 2, network byte order
        uint16_t flex_bytes;
        uint16_t bkt_hash;    // written by tesk_glnc_compute_perfect_hash; 0 in a mask
    } formatted;
    uint32_t dword_stream[14];
};

#define TESK_GLNC_INPUT_WORDS 14u
static_assert(sizeof(tesk_glnc_input) == 4u * TESK_GLNC_INPUT_WORDS, "fourteen 32-bit words");

// The J47 and later MAC types, whose table has a third port mask and the
// drop-when-no-match bit.
bool tesk_glnc_j47_or_later(const tesk_hw *hw);

int32_t tesk_glnc_cmd_complete(tesk_hw *hw, uint32_t *glnccmd);
int32_t tesk_reinit_glnc_tables_J23(tesk_hw *hw);
void tesk_glnc_enable_J23(tesk_hw *hw, uint32_t glncctrl);
int32_t tesk_init_glnc_signature_J23(tesk_hw *hw, uint32_t glncctrl);
int32_t tesk_init_glnc_perfect_J23(tesk_hw *hw, uint32_t glncctrl, bool tunnel_filters);
void tesk_set_glnc_drop_queue_J23(tesk_hw *hw, uint8_t dropqueue);
uint32_t tesk_glnc_compute_signature_hash(uint32_t input, uint32_t common);
void tesk_glnc_add_signature_filter_J23(tesk_hw *hw, uint32_t input, uint32_t common, uint8_t queue);
void tesk_glnc_compute_perfect_hash(tesk_glnc_input *input, const tesk_glnc_input *input_mask);
uint32_t tesk_glnc_port_mask(const tesk_glnc_input *input_mask);
int32_t tesk_glnc_set_input_mask_J23(tesk_hw *hw, const tesk_glnc_input *input_mask, bool tunnel_filters);
int32_t tesk_glnc_write_perfect_filter_J23(tesk_hw *hw, const tesk_glnc_input *input, uint16_t soft_id,
                                           uint8_t queue, bool tunnel_filters);
int32_t tesk_glnc_erase_perfect_filter_J23(tesk_hw *hw, const tesk_glnc_input *input, uint16_t soft_id);
// The flow-type byte of the mask a perfect filter of this input is added
// (and found again) with; 0, or -4 for a flow type or ports it refuses.
int32_t tesk_glnc_perfect_flow_mask_J23(const tesk_glnc_input *input, tesk_glnc_input *input_mask);
int32_t tesk_glnc_add_perfect_filter_J23(tesk_hw *hw, tesk_glnc_input *input, tesk_glnc_input *input_mask,
                                         uint16_t soft_id, uint8_t queue, bool tunnel_filters);
