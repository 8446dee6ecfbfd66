// Operating-system hooks of the 40-gigabit shared code over the access
// layer: device DMA memory, program memory, copies by direction code, the
// empty lock hooks, register access, delays and the debug print.
#include "dorv_osdep.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kDebugPrintBufferSize = 500;
} // namespace

dorv_status _dorv_alloc_dma_mem(struct dorv_hw *hw, struct dorv_dma_mem *mem, uint32_t, uint64_t size,
                                uint32_t alignment, const char *file, int line)
{
    if (size == 0 || mem == nullptr || hw == nullptr || hw->back == nullptr) {
        return DORV_ERR_PARAM;
    }
    uint64_t physical = 0;
    void *address = _KepAllocateDeviceDmaMemory(hw->back, static_cast<uint32_t>(size), alignment, &physical, file,
                                                static_cast<uint32_t>(line));
    if (address == nullptr) {
        return DORV_ERR_NO_MEMORY;
    }
    mem->va = address;
    mem->pa = physical;
    mem->size = static_cast<uint32_t>(size);
    return DORV_SUCCESS;
}

dorv_status dorv_free_dma_mem(struct dorv_hw *hw, struct dorv_dma_mem *mem)
{
    if (mem == nullptr || hw == nullptr || hw->back == nullptr) {
        return DORV_ERR_PARAM;
    }
    _KepFreeDeviceDmaMemory(hw->back, mem->va, __FILE__, __LINE__);
    mem->va = nullptr;
    mem->pa = 0;
    mem->size = 0;
    return DORV_SUCCESS;
}

dorv_status _dorv_alloc_virt_mem(struct dorv_hw *hw, struct dorv_virt_mem *mem, uint32_t size, const char *file,
                                 int line)
{
    if (size == 0 || mem == nullptr || hw == nullptr || hw->back == nullptr) {
        return DORV_ERR_PARAM;
    }
    void *block = KepAllocateMemory(size, file, line);
    if (block == nullptr) {
        return DORV_ERR_NO_MEMORY;
    }
    mem->va = block;
    mem->size = size;
    return DORV_SUCCESS;
}

dorv_status dorv_free_virt_mem(struct dorv_hw *hw, struct dorv_virt_mem *mem)
{
    if (mem == nullptr || hw == nullptr || hw->back == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_FREE(mem->va);
    mem->va = nullptr;
    mem->size = 0;
    return DORV_SUCCESS;
}

void dorv_memcpy(void *destination, const void *source, uint32_t length, uint32_t direction)
{
    if (destination == nullptr || source == nullptr) {
        return;
    }
    switch (direction) {
    case DORV_NONDMA_TO_NONDMA:
        std::memcpy(destination, source, length);
        break;
    case DORV_NONDMA_TO_DMA:
        (void)KepUtoKMemcpy(destination, source, length);
        break;
    case DORV_DMA_TO_DMA:
        (void)KepKtoKMemcpy(destination, source, length);
        break;
    case DORV_DMA_TO_NONDMA:
        (void)KepKtoUMemcpy(destination, source, length);
        break;
    default:
        break;
    }
}

void dorv_memset(void *buffer, uint32_t value, uint32_t length, uint32_t kind)
{
    if (buffer == nullptr) {
        return;
    }
    if (kind == DORV_NONDMA_MEM) {
        std::memset(buffer, static_cast<int>(value), length);
    } else if (kind == DORV_DMA_MEM) {
        (void)KepKMemset(buffer, value, length);
    }
}

// The program is single-threaded: the lock hooks only mark the places.
void dorv_init_lock(struct dorv_spinlock *) {}
void dorv_acquire_lock(struct dorv_spinlock *) {}
void dorv_release_lock(struct dorv_spinlock *) {}
void dorv_destroy_lock(struct dorv_spinlock *) {}

// The shared code prints lines around every admin command: they are
// formatted only while their category is printed.
void dorv_debug_print(struct dorv_hw *, uint32_t, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    dorv_debug_vprint(format, arguments);
    va_end(arguments);
}

void dorv_debug_vprint(const char *format, va_list arguments)
{
    if (!KepDebugEnabled(KEP_DEBUG_SHARED_CODE)) {
        return;
    }
    char buffer[kDebugPrintBufferSize];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    (void)KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s", buffer);
}

uint32_t dorv_rd32(struct dorv_hw *hw, uint32_t reg)
{
    uint32_t value = 0;
    if (KepReadMacRegister32(hw->back, reg, &value) != KEP_SUCCESS) {
        return 0;
    }
    return value;
}

void dorv_wr32(struct dorv_hw *hw, uint32_t reg, uint32_t value) { (void)KepWriteMacRegister32(hw->back, reg, value); }

void dorv_usec_delay(uint32_t microseconds) { KepDelayMicroseconds(microseconds); }
void dorv_msec_delay(uint32_t milliseconds) { KepDelayMilliseconds(milliseconds); }
