// The J63 command interface (ACI) of the driver's own register window: one
// 32-byte command descriptor and an optional buffer of up to 4096 bytes
// written into register windows, a start bit in HICR, and the answer polled
// for in the same windows (or in the event window when the firmware
// completes the command later). Every J63 command wrapper fills a
// descriptor with tesk_aci_init_direct_desc and sends it with
// tesk_aci_send_cmd, which retries a busy firmware and, in tools_aci_mode,
// sends through the tools' window instead (the module's send path).
#pragma once

#include <cstdint>

#include "kepadminq.h"
#include "tesk_type.h"

// ---- Statuses of the command interface ----------------------------------------------
// TESK_ERR_PARAM (-5) is an invalid argument here too.
#define TESK_ERR_NO_MEMORY (-34)
// The firmware returned an error, a wrong opcode, or HICR was in an
// invalid state.
#define TESK_ERR_ACI_ERROR (-100)
// The interface is not enabled.
#define TESK_ERR_ACI_DISABLED (-101)
#define TESK_ERR_ACI_TIMEOUT (-102)
// A command is still in progress.
#define TESK_ERR_ACI_BUSY (-103)
// No firmware event is pending.
#define TESK_ERR_ACI_NO_EVENTS (-105)

// The last ACI status (tesk_hw::aci_last_status) after a command found the
// interface busy or the firmware answered "busy".
#define TESK_ACI_RC_OK 0u
#define TESK_ACI_RC_EBUSY 12u

// ---- Registers of the driver window ---------------------------------------------------
#define TESK_J63_HICR 0x82048u
#define TESK_J63_HICR_ENABLED 0x1u     // the interface is enabled (read only)
#define TESK_J63_HICR_C 0x2u           // command in progress
#define TESK_J63_HICR_SV 0x4u          // answer in the command descriptor window
#define TESK_J63_HICR_EV 0x8u          // answer in the event descriptor window
#define TESK_J63_CMD_DESC_WINDOW 0x85000u
#define TESK_J63_EVENT_DESC_WINDOW 0x85020u
#define TESK_J63_BUFFER_WINDOW 0x84000u
#define TESK_J63_FW_STATUS 0x83048u
#define TESK_J63_FW_STATUS_EVENT_PF0 0x01000000u
#define TESK_J63_FW_STATUS_EVENT_OTHER 0x02000000u

#define TESK_ACI_DESC_WORDS 8u
#define TESK_ACI_MAX_BUFFER_SIZE 4096u
// A rounded buffer longer than this sets the large-buffer flag.
#define TESK_ACI_LARGE_BUFFER_LIMIT 512u

// Polls of the completion: 1 ms apart, this many for the answer (or the
// acceptance) and this many more for a later completion.
#define TESK_ACI_SYNC_POLLS 100000u
#define TESK_ACI_ASYNC_POLLS 150000u

// ---- Descriptor flags ------------------------------------------------------------------
#define TESK_ACI_FLAG_DD 0x0001u   // never sent; selects the buffer dump of a logged descriptor
#define TESK_ACI_FLAG_CMP 0x0002u  // the same
#define TESK_ACI_FLAG_LB 0x0200u   // large buffer
#define TESK_ACI_FLAG_RD 0x0400u   // the buffer carries data to the firmware
#define TESK_ACI_FLAG_BUF 0x1000u  // a buffer accompanies the command
#define TESK_ACI_FLAG_SI 0x2000u   // set in every prepared descriptor

// ---- Opcodes the transport itself knows --------------------------------------------------
#define TESK_ACI_OPC_DISABLE_RXEN 0x000Cu
#define TESK_ACI_OPC_GET_EVENT 0x0014u
#define TESK_ACI_OPC_GET_PHY_CAPS 0x0600u
#define TESK_ACI_OPC_GET_LINK_INFO 0x0607u
#define TESK_ACI_OPC_GET_LINK_TOPO_HANDLE 0x06E0u
#define TESK_ACI_OPC_OVERHEAT_EVENT 0x0C94u

// Attempts of a retried opcode, and the wait between them.
#define TESK_ACI_SC_ATTEMPTS 3u
#define TESK_ACI_SC_RETRY_DELAY_MS 10u

// ---- Firmware events --------------------------------------------------------------------

// One firmware event as tesk_aci_get_event delivers it.
struct tesk_aci_event {
    KEP_ADMINQ_DESCRIPTOR desc; // the answered descriptor
    uint16_t msg_len;           // bytes of event data delivered
    uint16_t buf_len;           // capacity of msg_buf
    uint8_t *msg_buf;           // the caller's buffer; may be null with buf_len 0
};

// ---- The transport ----------------------------------------------------------------------

// Clears the descriptor, sets flags to TESK_ACI_FLAG_SI and the opcode.
void tesk_aci_init_direct_desc(KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode);
// One command on the driver window; the descriptor is overwritten with the
// firmware's answer. buf may be null.
int32_t tesk_aci_send_cmd_execute(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size);
// The same under the ACI lock, repeating the few opcodes that the firmware
// may answer busy for a while.
int32_t tesk_aci_send_cmd_sc(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size);
bool tesk_should_retry_aci_send_cmd_execute(uint16_t opcode);
// The single entry through which every J63 command wrapper sends: retries
// a busy firmware up to 10 times 100 ms apart and sends through the tools'
// window in tools_aci_mode. Built with the tools' window in the module.
int32_t tesk_aci_send_cmd(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size);

// True when the firmware status register shows an event for this function.
bool tesk_aci_check_event_pending(tesk_hw *hw);
// Fetches one firmware event; pending (may be null) receives whether
// another one is waiting. TESK_ERR_ACI_NO_EVENTS when there is none.
int32_t tesk_aci_get_event(tesk_hw *hw, tesk_aci_event *e, bool *pending);

// Initialise and destroy the ACI lock.
void tesk_init_aci(tesk_hw *hw);
void tesk_shutdown_aci(tesk_hw *hw);

// The debug dump of a descriptor and its buffer, and of a byte array in
// rows of rowsize bytes.
void tesk_aci_debug(tesk_hw *hw, const KEP_ADMINQ_DESCRIPTOR *desc, const void *buf, uint16_t buf_len);
void tesk_aci_debug_array(tesk_hw *hw, uint32_t rowsize, const uint8_t *buf, uint32_t len);

// Moves a descriptor to and from eight little-endian words in record order.
uint32_t tesk_aci_desc_word(const KEP_ADMINQ_DESCRIPTOR *desc, uint32_t index);
void tesk_aci_set_desc_word(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t index, uint32_t value);
