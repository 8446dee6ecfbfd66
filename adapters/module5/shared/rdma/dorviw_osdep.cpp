// OS hooks of the RDMA engine's shared code: DMA and program memory through
// the 40-gigabit OS layer, the debug print, register access through the
// adapter, qword copies to adapter-visible memory and the request list.
#include <cstdarg>

#include "dorv_osdep.h"
#include "dorviw.h"
#include "dorviw_layout.h"
#include "dorviw_request.h"
#include "kepmemoryaccess.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kSmallValue = 7;

dorviw_status MapOsStatus(dorv_status status)
{
    if (status == DORV_SUCCESS) {
        return DORVIW_SUCCESS;
    }
    return status == DORVIW_OS_NO_MEMORY ? DORVIW_ERR_NO_MEMORY : DORVIW_ERR_PARAM;
}

// The 40-gigabit OS layer takes its own hardware record; only the adapter matters.
dorv_hw OsRecord(const dorviw_hw *hw)
{
    dorv_hw record = {};
    record.back = hw != nullptr ? hw->back : nullptr;
    return record;
}
} // namespace

dorviw_status dorviw_allocate_dma_mem(dorviw_hw *hw, dorviw_dma_mem *mem, uint64_t size, uint32_t alignment)
{
    if (mem == nullptr) {
        return DORVIW_ERR_PARAM;
    }
    dorv_hw record = OsRecord(hw);
    dorv_dma_mem os = {};
    const dorviw_status status =
        MapOsStatus(dorv_alloc_dma_mem(&record, &os, DORV_DMA_MEM, size, alignment));
    if (status == DORVIW_SUCCESS) {
        mem->va = os.va;
        mem->pa = os.pa;
        mem->size = os.size;
    }
    return status;
}

dorviw_status dorviw_free_dma_mem(dorviw_hw *hw, dorviw_dma_mem *mem)
{
    if (mem == nullptr) {
        return DORVIW_ERR_PARAM;
    }
    dorv_hw record = OsRecord(hw);
    dorv_dma_mem os = {mem->va, mem->pa, mem->size};
    const dorviw_status status = MapOsStatus(dorv_free_dma_mem(&record, &os));
    if (status == DORVIW_SUCCESS) {
        *mem = {};
    }
    return status;
}

dorviw_status dorviw_allocate_virt_mem(dorviw_hw *hw, dorviw_virt_mem *mem, uint32_t size)
{
    if (mem == nullptr) {
        return DORVIW_ERR_PARAM;
    }
    dorv_hw record = OsRecord(hw);
    dorv_virt_mem os = {};
    const dorviw_status status = MapOsStatus(dorv_alloc_virt_mem(&record, &os, size));
    if (status == DORVIW_SUCCESS) {
        mem->va = os.va;
        mem->size = os.size;
    }
    return status;
}

dorviw_status dorviw_free_virt_mem(dorviw_hw *hw, dorviw_virt_mem *mem)
{
    if (mem == nullptr) {
        return DORVIW_ERR_PARAM;
    }
    dorv_hw record = OsRecord(hw);
    dorv_virt_mem os = {mem->va, mem->size};
    const dorviw_status status = MapOsStatus(dorv_free_virt_mem(&record, &os));
    if (status == DORVIW_SUCCESS) {
        *mem = {};
    }
    return status;
}

// Every line goes out under the shared code's category, whatever the mask,
// through the 40-gigabit shared code's print (500 bytes at most).
void dorviw_debug_print(dorviw_sc_dev *, uint32_t, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    dorv_debug_vprint(format, arguments);
    va_end(arguments);
}

// The dump hook of elements and buffers has no body in this system.
void dorviw_debug_buf(dorviw_sc_dev *, uint32_t, const char *, const void *, uint32_t) {}

uint32_t dorviw_rd32(dorviw_hw *hw, uint32_t reg)
{
    uint32_t value = 0;
    if (hw == nullptr || KepReadMacRegister32(hw->back, reg, &value) != KEP_SUCCESS) {
        return 0;
    }
    return value;
}

void dorviw_wr32(dorviw_hw *hw, uint32_t reg, uint32_t value)
{
    if (hw != nullptr) {
        (void)KepWriteMacRegister32(hw->back, reg, value);
    }
}

uint32_t dorviw_reg(const dorviw_sc_dev *dev, dorviw_register reg)
{
    return dev->is_pf != 0 ? kDorviwPfRegisters[reg] : kDorviwVfRegisters[reg];
}

void dorviw_put_qwords(void *dma, const uint64_t *q, uint32_t count)
{
    uint8_t bytes[8];
    for (uint32_t i = 0; i < count; ++i) {
        dorviw_bytes_from_qwords(&q[i], bytes, 1);
        (void)KepUtoKMemcpy(static_cast<uint8_t *>(dma) + 8 * i, bytes, sizeof bytes);
    }
}

void dorviw_get_qwords(const void *dma, uint64_t *q, uint32_t count)
{
    uint8_t bytes[8] = {};
    for (uint32_t i = 0; i < count; ++i) {
        (void)KepKtoUMemcpy(bytes, static_cast<const uint8_t *>(dma) + 8 * i, sizeof bytes);
        dorviw_qwords_from_bytes(bytes, &q[i], 1);
    }
}

uint32_t size_log2(uint32_t value, uint32_t base)
{
    if (value <= kSmallValue) {
        return base;
    }
    uint32_t log = 0;
    while ((value >> (log + 1)) != 0) {
        ++log;
    }
    return base + log - 2;
}

dorviw_status sd_update_noop(dorviw_sc_dev *, dorviw_sd_request *) { return DORVIW_SUCCESS; }

void dorviw_list_init(dorviw_list *head)
{
    head->next = head;
    head->prev = head;
}

bool dorviw_list_empty(const dorviw_list *head) { return head->next == head; }

void dorviw_list_append(dorviw_list *head, dorviw_list *entry)
{
    entry->prev = head->prev;
    entry->next = head;
    head->prev->next = entry;
    head->prev = entry;
}

void dorviw_list_unlink(dorviw_list *entry)
{
    if (entry->next != nullptr && entry->prev != nullptr) {
        entry->prev->next = entry->next;
        entry->next->prev = entry->prev;
    }
    entry->next = nullptr;
    entry->prev = nullptr;
}

dorviw_list *dorviw_list_take_first(dorviw_list *head)
{
    if (dorviw_list_empty(head)) {
        return nullptr;
    }
    dorviw_list *first = head->next;
    dorviw_list_unlink(first);
    return first;
}

void dorviw_acquire_request_lock(dorviw_sc_dev *dev) { dorv_acquire_lock(reinterpret_cast<dorv_spinlock *>(&dev->cqp_lock)); }
void dorviw_release_request_lock(dorviw_sc_dev *dev) { dorv_release_lock(reinterpret_cast<dorv_spinlock *>(&dev->cqp_lock)); }

void dorviw_memcpy_from_dma(void *destination, const void *dma, uint32_t length)
{
    for (uint32_t at = 0; at < length; at += 8) {
        const uint32_t n = length - at < 8 ? length - at : 8;
        (void)KepKtoUMemcpy(static_cast<uint8_t *>(destination) + at, static_cast<const uint8_t *>(dma) + at, n);
    }
}

void dorviw_write_doorbell(uint32_t *doorbell, uint32_t value)
{
    if (doorbell == nullptr) {
        return;
    }
    uint8_t bytes[4];
    for (uint32_t b = 0; b < sizeof bytes; ++b) {
        bytes[b] = static_cast<uint8_t>(value >> (8 * b));
    }
    (void)KepUtoKMemcpy(doorbell, bytes, sizeof bytes);
}

uint32_t *dorviw_doorbell_at(const dorviw_sc_dev *dev, uint32_t pf_offset, uint32_t vf_offset)
{
    uint8_t *base = dev != nullptr && dev->hw != nullptr ? dev->hw->hw_addr : nullptr;
    if (base == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<uint32_t *>(base + (dev->is_pf != 0 ? pf_offset : vf_offset));
}

uint32_t dorviw_pble_count(const dorviw_sc_dev *dev)
{
    const hmc_info *info = dev != nullptr ? dev->hmc_info_ptr : nullptr;
    return info != nullptr && info->hmc_obj != nullptr ? info->hmc_obj[DORVIW_HMC_OBJECT_TYPES - 1].cnt : UINT32_MAX;
}
