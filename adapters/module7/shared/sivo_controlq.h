// The 100-gigabit control-queue engine: queue records and their register
// sets, bringing a queue type up and down, sending one command and waiting
// for its completion, taking one event from a receive ring, reclaiming used
// send descriptors, the descriptor debug dump and the default command
// descriptor every admin-command wrapper of the family starts from.
#pragma once

#include <cstdint>

#include "kepadminq.h"
#include "sivo_status.h"
#include "sivo_type.h"

// Ring length and head register masks (every queue type).
#define SIVO_CQ_LEN_MASK 0x3FFu
#define SIVO_CQ_LEN_ENA_MASK 0x80000000u
#define SIVO_CQ_LEN_CRIT_MASK 0x40000000u
#define SIVO_CQ_HEAD_MASK 0x3FFu

// Read after the doorbell to flush the posted tail write.
#define SIVO_GL_FLUSH_REGISTER 0xB612Cu

// Queue-shutdown admin command.
#define SIVO_AQC_OPC_Q_SHUTDOWN 0x0003u

// Command time-out in completion polls by platform type.
#define SIVO_CQ_TIMEOUT_POLLS 100000u
#define SIVO_CQ_TIMEOUT_POLLS_PLATFORM4 1000000u
#define SIVO_CQ_TIMEOUT_POLLS_PLATFORM6 6000000u

// Zeroes the 32 bytes, sets the opcode and the SI flag (0x2000).
void sivo_fill_default_cmd_desc(KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode);

// The queue record of a shared-code queue type (1..9), or null.
sivo_ctrlq *sivo_get_ctrlq(sivo_hw *hw, uint32_t q_type);
// The printed name of a queue type ("AQ", "SBQ", ... "Unrecognized CQ").
const char *sivo_ctrlq_name(uint32_t q_type);
// Fills a queue record's register addresses and masks for its type; false
// for a type outside 1-9.
bool sivo_init_ctrlq_regs(sivo_hw *hw, uint32_t q_type);

[[nodiscard]] sivo_status sivo_init_ctrlq(sivo_hw *hw, uint32_t q_type);
void sivo_shutdown_ctrlq(sivo_hw *hw, uint32_t q_type, bool unloading);
[[nodiscard]] sivo_status sivo_init_all_ctrlq(sivo_hw *hw);
void sivo_shutdown_all_ctrlq(sivo_hw *hw, bool unloading);
[[nodiscard]] sivo_status sivo_create_all_ctrlq(sivo_hw *hw);
void sivo_destroy_all_ctrlq(sivo_hw *hw);

[[nodiscard]] sivo_status sivo_cfg_sq_regs(sivo_hw *hw, sivo_ctrlq *cq);
[[nodiscard]] sivo_status sivo_cfg_rq_regs(sivo_hw *hw, sivo_ctrlq *cq);

// Sends one command on a queue's send ring and waits for its completion:
// 0, -100 when the firmware answered an error (its low byte stays in
// cq->sq_last_status), -101 on time-out, -105 on a firmware critical error,
// or another failure.
[[nodiscard]] sivo_status sivo_sq_send_cmd(sivo_hw *hw, sivo_ctrlq *cq, KEP_ADMINQ_DESCRIPTOR *desc, void *buf,
                                           uint16_t buf_size, sivo_cmd_details *cd);
// Takes the next event of a receive ring: 0, -103 when none waits, -104 when
// the ring is down. pending (may be null) receives the events still waiting.
[[nodiscard]] sivo_status sivo_receive_rq_event(sivo_hw *hw, sivo_ctrlq *cq, sivo_ctrlq_event *e, uint16_t *pending);
// Reclaims the send descriptors the firmware has consumed; returns the
// number of free send descriptors.
uint16_t sivo_clean_sq(sivo_hw *hw, sivo_ctrlq *cq);
// True when the send ring is enabled in hardware with our entry count.
bool sivo_check_sq_alive(sivo_hw *hw, sivo_ctrlq *cq);
void sivo_cq_debug(sivo_hw *hw, sivo_ctrlq *cq, const KEP_ADMINQ_DESCRIPTOR *desc, const void *buf, uint16_t buf_len,
                   bool response);
void sivo_disable_ctrlq_regs(sivo_hw *hw, sivo_ctrlq *cq);
