// Operating-system hooks of the 40-gigabit shared code: device and program
// memory, copies with direction codes, the (empty) lock hooks, register
// access through the adapter, delays and the debug print.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "dorv_type.h"

// Copy directions of dorv_memcpy.
#define DORV_NONDMA_TO_NONDMA 0u
#define DORV_NONDMA_TO_DMA 1u
#define DORV_DMA_TO_DMA 2u
#define DORV_DMA_TO_NONDMA 3u
// Fill kinds of dorv_memset.
#define DORV_NONDMA_MEM 0u
#define DORV_DMA_MEM 1u

// Debug categories of the shared code's output.
// Masks of the shared code's messages (dorv_debug_print ignores them; the
// descriptor dump tests them against the record's debug mask).
#define DORV_DEBUG_INIT 0x00000001u
#define DORV_DEBUG_LINK 0x00000010u
#define DORV_DEBUG_PHY 0x00000020u
#define DORV_DEBUG_NVM 0x00000080u
#define DORV_DEBUG_AQ_MESSAGE 0x01000000u
#define DORV_DEBUG_AQ_DESCRIPTOR 0x02000000u
#define DORV_DEBUG_AQ_DESC_BUFFER 0x04000000u
#define DORV_DEBUG_AQ_COMMAND (DORV_DEBUG_AQ_DESCRIPTOR | DORV_DEBUG_AQ_DESC_BUFFER)
#define DORV_DEBUG_ALL 0xFFFFFFFFu

[[nodiscard]] dorv_status _dorv_alloc_dma_mem(struct dorv_hw *hw, struct dorv_dma_mem *mem, uint32_t kind,
                                              uint64_t size, uint32_t alignment, const char *file, int line);
#define dorv_alloc_dma_mem(hw, mem, kind, size, alignment) \
    _dorv_alloc_dma_mem((hw), (mem), (kind), (size), (alignment), __FILE__, __LINE__)
dorv_status dorv_free_dma_mem(struct dorv_hw *hw, struct dorv_dma_mem *mem);
[[nodiscard]] dorv_status _dorv_alloc_virt_mem(struct dorv_hw *hw, struct dorv_virt_mem *mem, uint32_t size,
                                               const char *file, int line);
#define dorv_alloc_virt_mem(hw, mem, size) _dorv_alloc_virt_mem((hw), (mem), (size), __FILE__, __LINE__)
dorv_status dorv_free_virt_mem(struct dorv_hw *hw, struct dorv_virt_mem *mem);

void dorv_memcpy(void *destination, const void *source, uint32_t length, uint32_t direction);
void dorv_memset(void *buffer, uint32_t value, uint32_t length, uint32_t kind);

void dorv_init_lock(struct dorv_spinlock *lock);
void dorv_acquire_lock(struct dorv_spinlock *lock);
void dorv_release_lock(struct dorv_spinlock *lock);
void dorv_destroy_lock(struct dorv_spinlock *lock);

// Formats into a 500-byte buffer and logs it with the shared code's
// category; the mask is ignored.
void dorv_debug_print(struct dorv_hw *hw, uint32_t mask, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// The same with the arguments as a list (the RDMA engine's print uses it too).
void dorv_debug_vprint(const char *format, va_list arguments) __attribute__((format(printf, 1, 0)));

// Registers through the adapter's register operations (a failed read gives 0).
uint32_t dorv_rd32(struct dorv_hw *hw, uint32_t reg);
void dorv_wr32(struct dorv_hw *hw, uint32_t reg, uint32_t value);
// The delays of the access layer.
void dorv_usec_delay(uint32_t microseconds);
void dorv_msec_delay(uint32_t milliseconds);
