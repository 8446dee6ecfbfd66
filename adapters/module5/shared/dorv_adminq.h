// The 40-gigabit admin queue: the send and receive rings, their register
// sets, sending a command and polling for its write-back, retiring
// descriptors, taking events, and `dorv_aq_send_cmd`, the single entry of
// every admin-command wrapper.
#pragma once

#include <cstdint>

#include "dorv_type.h"

// Descriptor flag bits.
#define DORV_AQ_FLAG_DD 0x0001u
#define DORV_AQ_FLAG_CMP 0x0002u
#define DORV_AQ_FLAG_ERR 0x0004u
#define DORV_AQ_FLAG_LB 0x0200u  // buffer longer than 512 bytes
#define DORV_AQ_FLAG_RD 0x0400u  // the buffer carries data to the firmware
#define DORV_AQ_FLAG_BUF 0x1000u // a buffer is attached
#define DORV_AQ_FLAG_SI 0x2000u  // set on every command
#define DORV_AQ_LARGE_BUF 512u

// Ring length registers: entry count in the low bits.
#define DORV_AQ_LEN_ENABLE 0x80000000u
#define DORV_AQ_LEN_CRITICAL 0x40000000u
#define DORV_AQ_LEN_STATE_MASK 0xF0000000u // any set on the Tools AQ: the queue is in use
#define DORV_ARQ_HEAD_MASK 0x3FFu

// Register sets: send (base low, base high, length, head, tail) and receive.
#define DORV_PF_ATQBAL 0x80000u
#define DORV_PF_ATQBAH 0x80100u
#define DORV_PF_ATQLEN 0x80200u
#define DORV_PF_ATQH 0x80300u
#define DORV_PF_ATQT 0x80400u
#define DORV_PF_ARQBAL 0x80080u
#define DORV_PF_ARQBAH 0x80180u
#define DORV_PF_ARQLEN 0x80280u
#define DORV_PF_ARQH 0x80380u
#define DORV_PF_ARQT 0x80480u
#define DORV_GL_ATQBAL 0x80040u
#define DORV_GL_ATQBAH 0x80140u
#define DORV_GL_ATQLEN 0x80240u
#define DORV_GL_ATQH 0x80340u
#define DORV_GL_ATQT 0x80440u
#define DORV_GL_ARQBAL 0x800C0u
#define DORV_GL_ARQBAH 0x801C0u
#define DORV_GL_ARQLEN 0x802C0u
#define DORV_GL_ARQH 0x803C0u
#define DORV_GL_ARQT 0x804C0u
#define DORV_VF_ATQBAL 0x7C00u
#define DORV_VF_ATQBAH 0x7800u
#define DORV_VF_ATQLEN 0x6800u
#define DORV_VF_ATQH 0x6400u
#define DORV_VF_ATQT 0x8400u
#define DORV_VF_ARQBAL 0x6C00u
#define DORV_VF_ARQBAH 0x6000u
#define DORV_VF_ARQLEN 0x8000u
#define DORV_VF_ARQH 0x7400u
#define DORV_VF_ARQT 0x7000u

// Send time-outs, microseconds.
#define DORV_ASQ_CMD_TIMEOUT 500000u
#define DORV_ASQ_CMD_TIMEOUT_SLOW 40000000u

// ---- Queue operations ----------------------------------------------------------------

[[nodiscard]] dorv_status dorv_init_adminq(struct dorv_hw *hw);
dorv_status dorv_shutdown_adminq(struct dorv_hw *hw);
void dorv_aq_select_ring_registers(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_aq_init_send_queue(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_aq_init_receive_queue(struct dorv_hw *hw);
dorv_status dorv_aq_shutdown_send_queue(struct dorv_hw *hw);
dorv_status dorv_aq_shutdown_receive_queue(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_aq_config_send_regs(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_aq_config_receive_regs(struct dorv_hw *hw);
// A ring's memory, for a queue started by other registers than the ones
// dorv_aq_config_*_regs program: the send ring's descriptors and command
// details, its buffers, the receive ring's descriptors and its buffers
// (armed as buffer descriptors); the frees undo one allocation, the
// memory frees take a whole ring of entries down.
[[nodiscard]] dorv_status dorv_aq_alloc_send_ring(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_aq_alloc_send_buffers(struct dorv_hw *hw);
void dorv_aq_free_send_ring(struct dorv_hw *hw);
void dorv_aq_free_send_memory(struct dorv_hw *hw, uint16_t entries);
[[nodiscard]] dorv_status dorv_aq_alloc_receive_ring(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_aq_alloc_receive_buffers(struct dorv_hw *hw);
void dorv_aq_free_receive_ring(struct dorv_hw *hw);
void dorv_aq_free_receive_memory(struct dorv_hw *hw, uint16_t entries);
dorv_status dorv_aq_restart_queues(struct dorv_hw *hw);
void dorv_aq_disable_queues(struct dorv_hw *hw);

// The descriptor is updated in place with the written-back descriptor.
[[nodiscard]] dorv_status dorv_aq_send_command(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buff,
                                               uint16_t buff_size, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_send_locked(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buff,
                                              uint16_t buff_size, struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_send_locked_status(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buff,
                                                     uint16_t buff_size, struct dorv_asq_cmd_details *details,
                                                     uint32_t *last_status);
bool dorv_aq_send_done(struct dorv_hw *hw);
uint16_t dorv_aq_clean_send_queue(struct dorv_hw *hw);
bool dorv_aq_send_queue_alive(struct dorv_hw *hw);

// pending (optional) receives the number of events still waiting.
[[nodiscard]] dorv_status dorv_receive_arq_event(struct dorv_hw *hw, struct dorv_arq_event_info *event,
                                                 uint16_t *pending);

void dorv_fill_default_cmd_desc(KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode);
dorv_status dorv_aq_queue_shutdown(struct dorv_hw *hw, bool unloading);

// The send entry of every admin-command wrapper.
[[nodiscard]] dorv_status dorv_aq_send_cmd(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buff,
                                           uint16_t buff_size, struct dorv_asq_cmd_details *details);

void dorv_aq_debug_print_desc(struct dorv_hw *hw, uint32_t mask, const KEP_ADMINQ_DESCRIPTOR *desc,
                              const void *buffer, uint16_t buf_len);
