// The 100-gigabit shared code's OS-dependent layer in these programs:
// heap and DMA memory, copies and fills by direction, list links, lock
// hooks, debug output, bit counts, and the one admin-command send every
// admin-command wrapper of the family calls.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "sivo_status.h"
#include "sivo_type.h"

// Copy directions of sivo_memcpy and sivo_memdup.
#define SIVO_NONDMA_TO_NONDMA 0u // plain copy
#define SIVO_NONDMA_TO_DMA 1u    // program memory into DMA memory
#define SIVO_DMA_TO_DMA 2u
#define SIVO_DMA_TO_NONDMA 3u    // DMA memory into program memory

// Fill kinds of sivo_memset.
#define SIVO_NONDMA_MEM 0u
#define SIVO_DMA_MEM 1u

// Debug categories of the shared code that select descriptor dumps.
#define SIVO_DBG_AQ_MSG 0x2000000ull
#define SIVO_DBG_AQ_DESC 0x4000000ull
#define SIVO_DBG_ALL 0xFFFFFFFFFFFFFFFFull

// Admin descriptor flags.
#define SIVO_AQ_FLAG_DD 0x0001u
#define SIVO_AQ_FLAG_CMP 0x0002u
#define SIVO_AQ_FLAG_ERR 0x0004u
#define SIVO_AQ_FLAG_LB 0x0200u  // buffer larger than 512 bytes
#define SIVO_AQ_FLAG_RD 0x0400u  // buffer is input to the firmware
#define SIVO_AQ_FLAG_BUF 0x1000u // a buffer is attached
#define SIVO_AQ_FLAG_SI 0x2000u  // set in every default descriptor
#define SIVO_AQ_LARGE_BUF 512u

// ---- Admin command send ------------------------------------------------------------

// Sends one admin command: through the tool's CSR mailbox when
// hw->tools_q_in_csr is set, else through sivo_aq_send_cmd_sc. A firmware-busy
// answer (last return code 12) is retried with the descriptor's flags
// restored and its return value cleared, 100 ms apart, 10 attempts in all.
// On success the descriptor holds the firmware's answer, and a buffer sent
// without the RD flag the firmware's data.
[[nodiscard]] sivo_status sivo_aq_send_cmd(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size,
                                           sivo_cmd_details *cd);
// Sends one admin command through the tool's CSR mailbox registers.
[[nodiscard]] sivo_status sivo_csr_send_cmd(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size);

// ---- Memory ------------------------------------------------------------------------------

// Zero-filled heap block, or null.
void *sivo_malloc(sivo_hw *hw, uint32_t size);
// Zero-filled heap block of count x size bytes (product in 32 bits), or null.
void *sivo_calloc(sivo_hw *hw, uint32_t count, uint32_t size);
// A new block holding a copy of the source: heap memory for directions 0 and
// 3, 4096-byte aligned DMA memory for 1 and 2; null for another direction.
void *sivo_memdup(sivo_hw *hw, const void *src, uint32_t size, uint32_t direction);
// Frees a block of sivo_malloc, sivo_calloc or sivo_memdup; null is ignored.
void sivo_free(sivo_hw *hw, void *ptr);
// 4096-byte aligned DMA memory recorded in mem; null for size 0, a null
// record or a record without adapter.
void *sivo_alloc_dma_mem(sivo_hw *hw, sivo_dma_mem *mem, uint64_t size);
// Frees the DMA memory of mem and clears its three fields.
void sivo_free_dma_mem(sivo_hw *hw, sivo_dma_mem *mem);
// Copies by direction; a null pointer or an unknown direction copies nothing
// and gives null.
void *sivo_memcpy(void *dest, const void *src, uint32_t size, uint32_t direction);
// Fills by kind (plain, or DMA memory through the access layer).
void *sivo_memset(void *buf, uint8_t value, uint32_t size, uint32_t kind);

// ---- Lists -----------------------------------------------------------------------------------

void sivo_list_init_head(sivo_list_head *head);
bool sivo_list_empty(const sivo_list_head *head);
void sivo_list_insert_between(sivo_list_head *entry, sivo_list_head *prev, sivo_list_head *next);
// Inserts in front of pos (at the tail when pos is the head).
void sivo_list_add_before(sivo_list_head *entry, sivo_list_head *pos);
void sivo_list_add_tail(sivo_list_head *entry, sivo_list_head *head);
// Inserts after pos (at the front when pos is the head).
void sivo_list_add(sivo_list_head *entry, sivo_list_head *pos);
// Unlinks the entry and clears its links.
void sivo_list_del(sivo_list_head *entry);
// Hands every entry of old_head to new_head and leaves old_head empty.
void sivo_list_replace_init(sivo_list_head *old_head, sivo_list_head *new_head);

// ---- Lock hooks (empty: one thread) ------------------------------------------------------

void sivo_init_lock(sivo_lock *lock);
void sivo_acquire_lock(sivo_lock *lock);
void sivo_release_lock(sivo_lock *lock);
void sivo_destroy_lock(sivo_lock *lock);

// ---- Debug output --------------------------------------------------------------------------

// Formats into a 500-byte line and hands it to the access layer's debug
// print under KEP_DEBUG_SHARED_CODE; the mask selects nothing.
void sivo_debug_print(sivo_hw *hw, uint64_t mask, const char *format, ...) __attribute__((format(printf, 3, 4)));
void sivo_info_print(sivo_hw *hw, const char *format, ...) __attribute__((format(printf, 2, 3)));
void sivo_warn_print(sivo_hw *hw, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Hex dump in rows of row_width bytes, each row "0x%04X : " and "0x%02X " per
// byte; nothing when hw, data, length or row width is 0.
void sivo_debug_array(sivo_hw *hw, uint64_t mask, uint32_t row_width, uint32_t group_size, const void *data,
                      uint32_t length);

// ---- Bit counts ------------------------------------------------------------------------------

uint8_t sivo_count_set_bits8(uint8_t value);
uint8_t sivo_count_set_bits32(uint32_t value);

// ---- Registers ---------------------------------------------------------------------------------

// The adapter's 32-bit registers at a byte offset of its register window,
// through the access layer.
uint32_t sivo_rd32(sivo_hw *hw, uint32_t reg);
void sivo_wr32(sivo_hw *hw, uint32_t reg, uint32_t value);
