// The protocol engine's shared-code device of a 40-gigabit adapter (its FPM
// buffers and initialization) and its control queue pair.
#include <cstring>

#include "dorv_d_pe.h"
#include "dorv_d_pe_dma.h"
#include "dorv_i.h"
#include "dorviw.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kFpmBufferBytes = 128;
constexpr uint32_t kFpmBufferAlignment = 4;
constexpr uint32_t kCqpElements = 4;
constexpr uint32_t kCqpRingBytes = 512;
constexpr uint32_t kCqpContextBytes = 64;
constexpr uint32_t kCqpAlignment = 128;
constexpr uint32_t kFailureMask = 0x2000200;

void FreeFpmBuffers(KEP_ADAPTER_HANDLE Handle, dorviw_sc_dev *Dev)
{
    _KepDorvPeFreeDma(Handle, Dev->fpm_commit_buf);
    _KepDorvPeFreeDma(Handle, Dev->fpm_query_buf);
    Dev->fpm_commit_buf = nullptr;
    Dev->fpm_query_buf = nullptr;
    Dev->fpm_commit_buf_pa = 0;
    Dev->fpm_query_buf_pa = 0;
}

// The CQP record and the memory it points to.
void FreeCqp(KEP_ADAPTER_HANDLE Handle, dorviw_sc_cqp *Cqp)
{
    _KepDorvPeFreeDma(Handle, Cqp->sq_base);
    _KepDorvPeFreeDma(Handle, Cqp->host_ctx);
    if (Cqp->scratch_array != nullptr) {
        KEP_FREE(Cqp->scratch_array);
    }
    KEP_FREE(Cqp);
}
} // namespace

void *_KepDorvPeDma(KEP_ADAPTER_HANDLE Handle, uint32_t Bytes, uint32_t Alignment, uint64_t *Physical)
{
    void *va = KepAllocateDeviceDmaMemory(Handle, Bytes, Alignment, Physical);
    if (va != nullptr) {
        (void)KepKMemset(va, 0, Bytes);
    }
    return va;
}

void _KepDorvPeFreeDma(KEP_ADAPTER_HANDLE Handle, void *Va)
{
    if (Va != nullptr) {
        KepFreeDeviceDmaMemory(Handle, Va);
    }
}

dorviw_sc_dev *_KepDorvPeDevice(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = Handle != nullptr ? _KepDorvHw(Handle) : nullptr;
    return hw != nullptr ? static_cast<dorviw_sc_dev *>(hw->rdma_sc_interface) : nullptr;
}

KEP_STATUS _KepDorvInitializeProtocolEngineSharedCodeDevice(KEP_ADAPTER_HANDLE Handle, bool Pf)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint64_t commitPa = 0;
    uint64_t queryPa = 0;
    void *commit = _KepDorvPeDma(Handle, kFpmBufferBytes, kFpmBufferAlignment, &commitPa);
    void *query = commit != nullptr ? _KepDorvPeDma(Handle, kFpmBufferBytes, kFpmBufferAlignment, &queryPa) : nullptr;
    dev->fpm_commit_buf = commit;
    dev->fpm_commit_buf_pa = commitPa;
    dev->fpm_query_buf = query;
    dev->fpm_query_buf_pa = queryPa;
    if (query == nullptr) {
        FreeFpmBuffers(Handle, dev);
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    dorviw_device_init_info info = {};
    info.fpm_query_buf_pa = queryPa;
    info.fpm_commit_buf_pa = commitPa;
    info.fpm_query_buf = query;
    info.fpm_commit_buf = commit;
    info.hw = dev->hw;
    info.bar0 = _KepDorvAdapter(Handle)->MappedRegisterBase;
    info.vchnl_send = nullptr;
    info.qs_handle = 0;
    info.hmc_fn_id = static_cast<uint8_t>(_KepDorvHw(Handle)->pci_function);
    info.is_pf = Pf ? 1 : 0;
    const dorviw_status status = dorviw_device_init(dev, &info);
    if (status != DORVIW_SUCCESS) {
        KepDebugPrint(kFailureMask, "dorviw_device_init returned error 0x%x \n", static_cast<uint32_t>(status));
        FreeFpmBuffers(Handle, dev);
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvFreeProtocolEngineSharedCodeDevice(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev != nullptr) {
        FreeFpmBuffers(Handle, dev);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvInitializePeControlQueuePair(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->cqp_ops == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    auto *cqp = static_cast<dorviw_sc_cqp *>(KEP_ALLOCATE(sizeof(dorviw_sc_cqp)));
    if (cqp == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    *cqp = {};
    dorviw_cqp_init_info info = {};
    info.scratch_array = static_cast<uint64_t *>(KEP_ALLOCATE(kCqpElements * sizeof(uint64_t)));
    info.sq = _KepDorvPeDma(Handle, kCqpRingBytes, kCqpAlignment, &info.sq_pa);
    info.host_ctx = _KepDorvPeDma(Handle, kCqpContextBytes, kCqpAlignment, &info.host_ctx_pa);
    if (info.scratch_array == nullptr || info.sq == nullptr || info.host_ctx == nullptr) {
        cqp->scratch_array = info.scratch_array;
        cqp->sq_base = info.sq;
        cqp->host_ctx = info.host_ctx;
        FreeCqp(Handle, cqp);
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memset(info.scratch_array, 0, kCqpElements * sizeof(uint64_t));
    info.dev = dev;
    info.sq_size = kCqpElements;
    dorviw_status status = dev->cqp_ops->cqp_init(cqp, &info);
    if (status == DORVIW_SUCCESS) {
        uint16_t major = 0;
        uint16_t minor = 0;
        status = dev->cqp_ops->cqp_start(cqp, 0, &major, &minor);
        if (status != DORVIW_SUCCESS) {
            KepDebugPrint(kFailureMask, "cqp_start returned error 0x%x, major 0x%x, minor 0x%x \n",
                          static_cast<uint32_t>(status), major, minor);
        }
    }
    if (status != DORVIW_SUCCESS) {
        cqp->scratch_array = info.scratch_array;
        cqp->sq_base = info.sq;
        cqp->host_ctx = info.host_ctx;
        FreeCqp(Handle, cqp);
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    dev->cqp = cqp;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvDestroyPeControlQueuePair(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->cqp == nullptr) {
        return KEP_STATUS_QUEUE_ENABLE_FAILED;
    }
    if (dev->cqp_ops->cqp_stop(dev->cqp) != DORVIW_SUCCESS) {
        return KEP_STATUS_QUEUE_DISABLE_FAILED;
    }
    FreeCqp(Handle, dev->cqp);
    dev->cqp = nullptr;
    return KEP_SUCCESS;
}
