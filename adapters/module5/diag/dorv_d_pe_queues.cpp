// The protocol engine's control completion queue and its completion and
// asynchronous event queues: created on the engine and destroyed again.
#include "dorv_d_pe.h"
#include "dorv_d_pe_dma.h"
#include "dorviw.h"
#include "dorviw_eq.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"

namespace {
constexpr uint32_t kCcqEntries = 4;
constexpr uint32_t kCcqEntryBytes = 64;
constexpr uint32_t kShadowBytes = 64;
constexpr uint32_t kCcqAlignment = 128;
constexpr uint32_t kEqAlignment = 256;
constexpr uint32_t kCeqBytesPerCount = 64;
constexpr uint32_t kAeqBytesPerCount = 128;
constexpr uint32_t kMaxCeqCount = 0x1FFFF;
constexpr uint32_t kMaxAeqCount = 0x7FFFF;

template <typename Record> Record *NewRecord()
{
    auto *record = static_cast<Record *>(KEP_ALLOCATE(sizeof(Record)));
    if (record != nullptr) {
        *record = {};
    }
    return record;
}

uint32_t CountIn(uint32_t Count, uint32_t Max) { return Count >= 1 && Count <= Max ? Count : 1; }
} // namespace

KEP_STATUS _KepDorvInitializePeControlCompletionQueue(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->ccq_ops == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    auto *ccq = NewRecord<dorviw_sc_cq>();
    dorviw_ccq_init_info info = {};
    info.cq_base = _KepDorvPeDma(Handle, kCcqEntries * kCcqEntryBytes, kCcqAlignment, &info.cq_pa);
    info.shadow_area = _KepDorvPeDma(Handle, kShadowBytes, kCcqAlignment, &info.shadow_area_pa);
    KEP_STATUS result = KEP_STATUS_NOT_ENOUGH_SPACE;
    if (ccq != nullptr && info.cq_base != nullptr && info.shadow_area != nullptr) {
        info.dev = dev;
        info.num_entries = kCcqEntries;
        info.avoid_mem_cflct = 1;
        dorviw_status status = dev->ccq_ops->ccq_setup(ccq, &info);
        if (status == DORVIW_SUCCESS) {
            status = dev->ccq_ops->ccq_start(ccq, 0, 0, true);
        }
        if (status == DORVIW_SUCCESS) {
            return KEP_SUCCESS;
        }
        result = KEP_STATUS_INITIALIZATION_FAILED;
    }
    if (dev->ccq == ccq) {
        dev->ccq = nullptr;
    }
    _KepDorvPeFreeDma(Handle, info.cq_base);
    _KepDorvPeFreeDma(Handle, info.shadow_area);
    if (ccq != nullptr) {
        KEP_FREE(ccq);
    }
    return result;
}

KEP_STATUS _KepDorvInitializePeControlCompletionEventQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Count)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->ceq_ops == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t count = CountIn(Count, kMaxCeqCount);
    auto *ceq = NewRecord<dorviw_sc_ceq>();
    dorviw_ceq_init_info info = {};
    info.ceqe_base = _KepDorvPeDma(Handle, count * kCeqBytesPerCount, kEqAlignment, &info.ceqe_pa);
    KEP_STATUS result = KEP_STATUS_NOT_ENOUGH_SPACE;
    if (ceq != nullptr && info.ceqe_base != nullptr) {
        info.dev = dev;
        info.elem_cnt = count;
        dorviw_status status = dev->ceq_ops->ceq_setup(ceq, &info);
        if (status == DORVIW_SUCCESS) {
            status = dev->ceq_ops->ceq0_start_and_wait(ceq, 0);
        }
        if (status == DORVIW_SUCCESS) {
            return KEP_SUCCESS;
        }
        result = KEP_STATUS_INITIALIZATION_FAILED;
    }
    if (dev->ceq[0] == ceq) {
        dev->ceq[0] = nullptr;
    }
    _KepDorvPeFreeDma(Handle, info.ceqe_base);
    if (ceq != nullptr) {
        KEP_FREE(ceq);
    }
    return result;
}

KEP_STATUS _KepDorvInitializePeAsynchronousEventQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Count)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->aeq_ops == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t count = CountIn(Count, kMaxAeqCount);
    auto *aeq = NewRecord<dorviw_sc_aeq>();
    dorviw_aeq_init_info info = {};
    info.aeqe_base = _KepDorvPeDma(Handle, count * kAeqBytesPerCount, kEqAlignment, &info.aeq_elem_pa);
    KEP_STATUS result = KEP_STATUS_NOT_ENOUGH_SPACE;
    if (aeq != nullptr && info.aeqe_base != nullptr) {
        info.dev = dev;
        info.elem_cnt = count;
        dorviw_status status = dev->aeq_ops->aeq_setup(dev, aeq, &info);
        if (status == DORVIW_SUCCESS) {
            status = dev->aeq_ops->aeq_start(aeq, 0, true);
        }
        if (status == DORVIW_SUCCESS) {
            status = dev->aeq_ops->aeq_wait_started(dev);
        }
        if (status == DORVIW_SUCCESS) {
            return KEP_SUCCESS;
        }
        result = KEP_STATUS_INITIALIZATION_FAILED;
    }
    if (dev->aeq == aeq) {
        dev->aeq = nullptr;
    }
    _KepDorvPeFreeDma(Handle, info.aeqe_base);
    if (aeq != nullptr) {
        KEP_FREE(aeq);
    }
    return result;
}

KEP_STATUS _KepDorvDestroyPeAsynchronousEventQueue(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->aeq == nullptr) {
        return KEP_STATUS_QUEUE_ENABLE_FAILED;
    }
    dorviw_sc_aeq *aeq = dev->aeq;
    if (dev->aeq_ops->aeq_stop(aeq, 0, true) != DORVIW_SUCCESS ||
        dev->aeq_ops->aeq_wait_stopped(dev) != DORVIW_SUCCESS) {
        return KEP_STATUS_QUEUE_DISABLE_FAILED;
    }
    _KepDorvPeFreeDma(Handle, aeq->aeqe_base);
    KEP_FREE(aeq);
    dev->aeq = nullptr;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvDestroyPeControlCompletionEventQueue(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->ceq[0] == nullptr) {
        return KEP_STATUS_QUEUE_ENABLE_FAILED;
    }
    dorviw_sc_ceq *ceq = dev->ceq[0];
    if (dev->ceq_ops->ceq_stop(ceq, 0, true) != DORVIW_SUCCESS ||
        dev->ceq_ops->ceq0_wait_stopped(dev) != DORVIW_SUCCESS) {
        return KEP_STATUS_QUEUE_DISABLE_FAILED;
    }
    _KepDorvPeFreeDma(Handle, ceq->ceqe_base);
    KEP_FREE(ceq);
    dev->ceq[0] = nullptr;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvDestroyPeControlCompletionQueuePair(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->ccq == nullptr) {
        return KEP_STATUS_QUEUE_ENABLE_FAILED;
    }
    dorviw_sc_cq *ccq = dev->ccq;
    if (dev->ccq_ops->ccq_stop(ccq, 0, true) != DORVIW_SUCCESS) {
        return KEP_STATUS_QUEUE_DISABLE_FAILED;
    }
    _KepDorvPeFreeDma(Handle, ccq->cq_base);
    _KepDorvPeFreeDma(Handle, ccq->shadow_area);
    KEP_FREE(ccq);
    dev->ccq = nullptr;
    return KEP_SUCCESS;
}
