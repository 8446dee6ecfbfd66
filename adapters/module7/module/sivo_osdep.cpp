// The shared code's OS layer: heap and DMA memory through the access
// layer, copies and fills by direction, list links, the empty lock hooks,
// debug output, bit counts and register access.
#include "sivo_osdep.h"

#include <cstdio>
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepregister.h"
#include "keptxrx.h"

namespace {
// DMA memory of the rings and buffers is page aligned.
constexpr uint32_t kDmaAlignment = 4096;
constexpr size_t kPrintLineSize = 500;
constexpr size_t kArrayLineSize = 128;

// The shared code prints a few lines for every command it sends: format
// them only when the category is printed.
void PrintLine(const char *format, va_list arguments)
{
    if ((KEP_DEBUG_SHARED_CODE & (KepGetDebugMask() | _KepGetSdkMask())) == 0) {
        return;
    }
    char line[kPrintLineSize];
    vsnprintf(line, sizeof(line), format, arguments);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s", line);
}
} // namespace

// ---- Memory ------------------------------------------------------------------------------

void *sivo_malloc(sivo_hw *, uint32_t size) { return KepAllocateMemory(size, __FILE__, __LINE__); }

void *sivo_calloc(sivo_hw *, uint32_t count, uint32_t size)
{
    return KepAllocateMemory(count * size, __FILE__, __LINE__);
}

void sivo_free(sivo_hw *, void *ptr) { KepFreeMemory(ptr, __FILE__, __LINE__); }

void *sivo_memdup(sivo_hw *hw, const void *src, uint32_t size, uint32_t direction)
{
    void *copy = nullptr;
    switch (direction) {
    case SIVO_NONDMA_TO_NONDMA:
    case SIVO_DMA_TO_NONDMA:
        copy = sivo_malloc(hw, size);
        break;
    case SIVO_NONDMA_TO_DMA:
    case SIVO_DMA_TO_DMA:
        if (hw == nullptr || hw->adapter == nullptr) {
            return nullptr;
        }
        copy = _KepAllocateDeviceDmaMemory(hw->adapter, size, kDmaAlignment, nullptr, __FILE__, __LINE__);
        break;
    default:
        return nullptr;
    }
    if (copy != nullptr) {
        sivo_memcpy(copy, src, size, direction);
    }
    return copy;
}

void *sivo_alloc_dma_mem(sivo_hw *hw, sivo_dma_mem *mem, uint64_t size)
{
    if (size == 0 || mem == nullptr || hw == nullptr || hw->adapter == nullptr) {
        return nullptr;
    }
    mem->va = _KepAllocateDeviceDmaMemory(hw->adapter, static_cast<uint32_t>(size), kDmaAlignment, &mem->pa,
                                          __FILE__, __LINE__);
    if (mem->va != nullptr) {
        mem->size = size;
    }
    return mem->va;
}

void sivo_free_dma_mem(sivo_hw *hw, sivo_dma_mem *mem)
{
    if (mem == nullptr || hw == nullptr || hw->adapter == nullptr) {
        return;
    }
    _KepFreeDeviceDmaMemory(hw->adapter, mem->va, __FILE__, __LINE__);
    mem->va = nullptr;
    mem->pa = 0;
    mem->size = 0;
}

void *sivo_memcpy(void *dest, const void *src, uint32_t size, uint32_t direction)
{
    if (dest == nullptr || src == nullptr) {
        return nullptr;
    }
    switch (direction) {
    case SIVO_NONDMA_TO_NONDMA:
        return std::memcpy(dest, src, size);
    case SIVO_NONDMA_TO_DMA:
        return KepUtoKMemcpy(dest, src, size);
    case SIVO_DMA_TO_DMA:
        return KepKtoKMemcpy(dest, src, size);
    case SIVO_DMA_TO_NONDMA:
        return KepKtoUMemcpy(dest, src, size);
    default:
        return nullptr;
    }
}

void *sivo_memset(void *buf, uint8_t value, uint32_t size, uint32_t kind)
{
    if (buf == nullptr) {
        return nullptr;
    }
    if (kind == SIVO_NONDMA_MEM) {
        return std::memset(buf, value, size);
    }
    if (kind == SIVO_DMA_MEM) {
        return KepKMemset(buf, value, size);
    }
    return nullptr;
}

// ---- Lists -----------------------------------------------------------------------------------

void sivo_list_init_head(sivo_list_head *head)
{
    head->next = head;
    head->prev = head;
}

bool sivo_list_empty(const sivo_list_head *head) { return head->next == head; }

void sivo_list_insert_between(sivo_list_head *entry, sivo_list_head *prev, sivo_list_head *next)
{
    next->prev = entry;
    entry->next = next;
    entry->prev = prev;
    prev->next = entry;
}

void sivo_list_add_before(sivo_list_head *entry, sivo_list_head *pos)
{
    sivo_list_insert_between(entry, pos->prev, pos);
}

void sivo_list_add_tail(sivo_list_head *entry, sivo_list_head *head) { sivo_list_add_before(entry, head); }

void sivo_list_add(sivo_list_head *entry, sivo_list_head *pos) { sivo_list_insert_between(entry, pos, pos->next); }

void sivo_list_del(sivo_list_head *entry)
{
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    entry->next = nullptr;
    entry->prev = nullptr;
}

void sivo_list_replace_init(sivo_list_head *old_head, sivo_list_head *new_head)
{
    if (sivo_list_empty(old_head)) {
        sivo_list_init_head(new_head);
        return;
    }
    new_head->next = old_head->next;
    new_head->prev = old_head->prev;
    new_head->next->prev = new_head;
    new_head->prev->next = new_head;
    sivo_list_init_head(old_head);
}

// ---- Lock hooks ------------------------------------------------------------------------------

void sivo_init_lock(sivo_lock *) {}
void sivo_acquire_lock(sivo_lock *) {}
void sivo_release_lock(sivo_lock *) {}
void sivo_destroy_lock(sivo_lock *) {}

// ---- Debug output --------------------------------------------------------------------------

void sivo_debug_print(sivo_hw *, uint64_t, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintLine(format, arguments);
    va_end(arguments);
}

void sivo_info_print(sivo_hw *, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintLine(format, arguments);
    va_end(arguments);
}

void sivo_warn_print(sivo_hw *, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintLine(format, arguments);
    va_end(arguments);
}

void sivo_debug_array(sivo_hw *hw, uint64_t, uint32_t row_width, uint32_t, const void *data, uint32_t length)
{
    if (hw == nullptr || data == nullptr || length == 0 || row_width == 0) {
        return;
    }
    // Every command buffer passes here: format its rows only when they are
    // printed (the formatting cost most of an update's processor time).
    if ((KEP_DEBUG_SHARED_CODE & (KepGetDebugMask() | _KepGetSdkMask())) == 0) {
        return;
    }
    const auto *bytes = static_cast<const uint8_t *>(data);
    for (uint32_t row = 0; row < length; row += row_width) {
        char line[kArrayLineSize];
        int used = snprintf(line, sizeof(line), "0x%04X : ", row);
        for (uint32_t i = row; i < length && i < row + row_width; i++) {
            if (used < 0 || static_cast<size_t>(used) >= sizeof(line)) {
                break;
            }
            used += snprintf(line + used, sizeof(line) - static_cast<size_t>(used), "0x%02X ", bytes[i]);
        }
        if (used >= 0 && static_cast<size_t>(used) < sizeof(line) - 1) {
            line[used] = '\n';
            line[used + 1] = '\0';
        }
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s", line);
    }
}

// ---- Bit counts ------------------------------------------------------------------------------

uint8_t sivo_count_set_bits8(uint8_t value) { return static_cast<uint8_t>(__builtin_popcount(value)); }

uint8_t sivo_count_set_bits32(uint32_t value) { return static_cast<uint8_t>(__builtin_popcount(value)); }

// ---- Registers ---------------------------------------------------------------------------------

uint32_t sivo_rd32(sivo_hw *hw, uint32_t reg) { return KepReadMacRegister32Value(hw->adapter, reg); }

void sivo_wr32(sivo_hw *hw, uint32_t reg, uint32_t value) { (void)KepWriteMacRegister32(hw->adapter, reg, value); }
