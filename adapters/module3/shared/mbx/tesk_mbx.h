// The mailbox between the physical function and each of its virtual
// functions: a 16-word buffer per VF with an ownership bit per side and
// request/acknowledge bits. The generic entry points check and clip the
// message size and call the record's operations; the PF side works on VF n's
// registers in the PF's space, the VF side on its own (record 0).
#pragma once

#include <cstdint>

#include "tesk_type.h"

// Mailbox parameters every initializer sets.
#define TESK_MBX_SIZE_WORDS 16u
#define TESK_MBX_POLL_COUNT 2000u
#define TESK_MBX_POLL_DELAY_US 500u

// PF registers of VF n.
#define TESK_PFMAILBOX(n) (0x04B00u + 4u * (n))
#define TESK_PFMAILBOX_STS 0x00000001u // message to the VF
#define TESK_PFMAILBOX_ACK 0x00000002u // acknowledge to the VF
#define TESK_PFMAILBOX_PFU 0x00000008u // the PF owns the buffer
#define TESK_PFMBMEM(n) (0x13000u + 64u * (n))
#define TESK_MBVFICR(n) (0x00710u + 4u * ((n) / 16u))
#define TESK_MBVFICR_VFREQ_BIT(n) (1u << ((n) % 16u))
#define TESK_MBVFICR_VFACK_BIT(n) (1u << (16u + (n) % 16u))
// VF reset events: J23 keeps VFs 0-31 and 32-63 in two registers; the later
// generations in 0x700 + 4 (n / 32). Every generation clears them there.
#define TESK_VFLRE_J23_LOW 0x00600u
#define TESK_VFLRE_J23_HIGH 0x001C0u
#define TESK_VFLREC(n) (0x00700u + 4u * ((n) / 32u))

// VF registers, as the VF sees them.
#define TESK_VFMAILBOX 0x002FCu
#define TESK_VFMAILBOX_REQ 0x00000001u    // message to the PF
#define TESK_VFMAILBOX_ACK 0x00000002u    // acknowledge to the PF
#define TESK_VFMAILBOX_VFU 0x00000004u    // the VF owns the buffer
#define TESK_VFMAILBOX_PFU 0x00000008u    // the PF owns the buffer
#define TESK_VFMAILBOX_PFSTS 0x00000010u  // message from the PF
#define TESK_VFMAILBOX_PFACK 0x00000020u  // acknowledge from the PF
#define TESK_VFMAILBOX_RSTI 0x00000040u   // reset in progress
#define TESK_VFMAILBOX_RSTD 0x00000080u   // reset done
#define TESK_VFMAILBOX_R2C_BITS 0x000000B0u // bits 4, 5 and 7 clear on read
#define TESK_VFMBMEM 0x00200u

// Word 0 of a message: the sender wants it acknowledged.
#define TESK_VT_MSGTYPE_CTS 0x20000000u

// ---- Generic entry points -------------------------------------------------------------

int32_t tesk_read_mbx(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
int32_t tesk_write_mbx(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
int32_t tesk_check_for_msg(tesk_hw *hw, uint16_t mbx_id);
int32_t tesk_check_for_ack(tesk_hw *hw, uint16_t mbx_id);
int32_t tesk_check_for_rst(tesk_hw *hw, uint16_t mbx_id);
int32_t tesk_clear_mbx(tesk_hw *hw, uint16_t mbx_id);
int32_t tesk_poll_for_msg(tesk_hw *hw, uint16_t mbx_id);
int32_t tesk_poll_for_ack(tesk_hw *hw, uint16_t mbx_id);
int32_t tesk_poll_mbx(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);

// ---- Initializers -----------------------------------------------------------------------

// PF, legacy operations in all 64 records (J23 and later only).
void tesk_init_mbx_params_pf(tesk_hw *hw);
// PF, the current operations in one record.
void tesk_setup_mbx_pf_vf(tesk_hw *hw, uint16_t index);
// VF, legacy and current operations (record 0 and its parameters).
void tesk_setup_mbx_vf_legacy(tesk_hw *hw);
void tesk_setup_mbx_vf(tesk_hw *hw);

// ---- PF operations -------------------------------------------------------------------------

int32_t tesk_check_for_msg_pf(tesk_hw *hw, uint16_t vf_number);
int32_t tesk_check_for_ack_pf(tesk_hw *hw, uint16_t vf_number);
int32_t tesk_check_for_rst_pf(tesk_hw *hw, uint16_t vf_number);
int32_t tesk_obtain_mbx_lock_pf(tesk_hw *hw, uint16_t vf_number);
int32_t tesk_write_mbx_pf_legacy(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number);
int32_t tesk_read_mbx_pf_legacy(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number);
int32_t tesk_write_mbx_pf(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number);
int32_t tesk_read_mbx_pf(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number);
void tesk_release_mbx_lock_pf(tesk_hw *hw, uint16_t vf_number);
int32_t tesk_zero_mbx_mem_pf(tesk_hw *hw, uint16_t vf_number);
void tesk_release_mbx_lock_dummy(tesk_hw *hw, uint16_t mbx_id);

// ---- VF operations -------------------------------------------------------------------------

int32_t tesk_check_for_msg_vf(tesk_hw *hw, uint16_t mbx_id);
int32_t tesk_check_for_ack_vf(tesk_hw *hw, uint16_t mbx_id);
int32_t tesk_check_for_rst_vf(tesk_hw *hw, uint16_t mbx_id);
int32_t tesk_obtain_mbx_lock_vf(tesk_hw *hw, uint16_t mbx_id);
int32_t tesk_write_mbx_vf_legacy(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
int32_t tesk_read_mbx_vf_legacy(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
int32_t tesk_write_mbx_vf(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
int32_t tesk_read_mbx_vf(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
void tesk_release_mbx_lock_vf(tesk_hw *hw, uint16_t mbx_id);
