// The protocol engine's host-memory cache on a 40-gigabit adapter: its
// records, the objects of every type, the static pages and the PBLE pool.
#include "dorv_d_pe.h"
#include "dorviw.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_hmc.h"
#include "dorviw_pble.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"

namespace {
constexpr uint32_t kQpCount = 128;
constexpr uint32_t kFailureMask = 0x2000200;
constexpr uint32_t kDetailMask = 0x2000000;
constexpr uint32_t kPbleType = DORVIW_HMC_OBJECT_TYPES - 1;
constexpr uint32_t kPblesPer256Chunk = 64;
constexpr uint32_t kPblesPer4kChunk = 1024;

// The cache's records of a device, made together.
struct HmcRecords {
    hmc_info info;
    dorviw_hmc_obj_info objects[DORVIW_HMC_OBJECT_TYPES];
};

void *Zeroed(uint32_t Bytes)
{
    auto *block = static_cast<uint8_t *>(KEP_ALLOCATE(Bytes));
    for (uint32_t i = 0; block != nullptr && i < Bytes; ++i) {
        block[i] = 0;
    }
    return block;
}

KEP_STATUS SetUpPble(dorviw_sc_dev *dev)
{
    KepDebugPrint(kDetailMask, "PBLE hmc initialization \n");
    auto *pble = static_cast<dorviw_pble_info *>(Zeroed(sizeof(dorviw_pble_info)));
    if (pble == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    dev->pble_info = pble;
    const uint32_t count = dev->hmc_info_ptr->hmc_obj[kPbleType].cnt;
    KEP_STATUS remembered = KEP_SUCCESS;
    auto *chunks256 = static_cast<dorviw_pble_chunk *>(
        Zeroed((count / kPblesPer256Chunk + 1) * static_cast<uint32_t>(sizeof(dorviw_pble_chunk))));
    auto *chunks4k = chunks256 == nullptr ? nullptr
                                          : static_cast<dorviw_pble_chunk *>(Zeroed(
                                                (count / kPblesPer4kChunk + 1) *
                                                static_cast<uint32_t>(sizeof(dorviw_pble_chunk))));
    if (chunks4k == nullptr) {
        remembered = KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    dorviw_status status = dev->hmc_ops->pf_hmc_init_pble(dev);
    pble->rows[DORVIW_PBLE_ROW_256].chunks = chunks256;
    pble->rows[DORVIW_PBLE_ROW_4K].chunks = chunks4k;
    if (status != DORVIW_SUCCESS) {
        KepDebugPrint(kFailureMask, "pf_hmc_init_pble returned error 0x%x \n", static_cast<uint32_t>(status));
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    uint32_t chunk = 0;
    status = dev->hmc_ops->pf_hmc_allocate_pble(dev, DORVIW_PBLE_ROW_4K, &chunk);
    if (status != DORVIW_SUCCESS) {
        KepDebugPrint(kFailureMask, "pf_hmc_allocate_pble returned error 0x%x \n", static_cast<uint32_t>(status));
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    return remembered;
}

KEP_STATUS SetUp(dorviw_sc_dev *dev)
{
    dorviw_status status = dorviw_config_fpm_values(dev, kQpCount);
    if (status != DORVIW_SUCCESS) {
        KepDebugPrint(kFailureMask, "Init PE HMC FPM failed 0x%X\n", static_cast<uint32_t>(status));
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    hmc_info *info = dev->hmc_info_ptr;
    for (uint32_t type = 0; type < DORVIW_HMC_OBJECT_TYPES; ++type) {
        const uint32_t count = info->hmc_obj[type].cnt;
        if (count == 0) {
            continue;
        }
        dorviw_hmc_create_obj_info create = {};
        create.info = info;
        create.rsrc_type = type;
        create.count = count;
        create.entry_type = DORVIW_SD_TYPE_PAGED;
        create.is_pf = true;
        status = dev->hmc_ops->create_hmc_object(dev, &create);
        if (status != DORVIW_SUCCESS) {
            KepDebugPrint(kFailureMask, "Create_hmc_object returned error 0x%x for type 0x%X, count 0x%X\n",
                          static_cast<uint32_t>(status), type, count);
            return KEP_STATUS_INITIALIZATION_FAILED;
        }
    }
    status = dev->cqp_misc_ops->static_hmc_pages_allocated(dev->cqp, dev->hmc_fn_id, 0, true, true);
    if (status != DORVIW_SUCCESS) {
        KepDebugPrint(kFailureMask, "static_hmc_pages_allocated returned error 0x%x \n",
                      static_cast<uint32_t>(status));
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    return SetUpPble(dev);
}
} // namespace

KEP_STATUS _KepDorvAllocateHmcForProtocolEngine(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->hmc_ops == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (dev->cqp == nullptr) {
        return KEP_STATUS_QUEUE_ENABLE_FAILED;
    }
    auto *records = static_cast<HmcRecords *>(Zeroed(sizeof(HmcRecords)));
    if (records == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    records->info.signature = DORVIW_SIG_HMC;
    records->info.hmc_obj = records->objects;
    dev->hmc_info_ptr = &records->info;
    const KEP_STATUS status = SetUp(dev);
    if (status != KEP_SUCCESS) {
        (void)_KepDorvFreeHmcForProtocolEngine(Handle);
    }
    return status;
}

KEP_STATUS _KepDorvFreeHmcForProtocolEngine(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr || dev->hmc_info_ptr == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    hmc_info *info = dev->hmc_info_ptr;
    for (uint32_t type = 0; type < DORVIW_HMC_OBJECT_TYPES && info->sd_entry != nullptr; ++type) {
        const uint32_t count = info->hmc_obj[type].cnt;
        if (count == 0) {
            continue;
        }
        dorviw_hmc_del_obj_info del = {};
        del.info = info;
        del.rsrc_type = type;
        del.count = count;
        del.is_pf = true;
        const dorviw_status status = dev->hmc_ops->delete_hmc_object(dev, &del);
        if (status != DORVIW_SUCCESS) {
            KepDebugPrint(kFailureMask, "delete_hmc_object returned error 0x%x for type 0x%X, count 0x%X\n",
                          static_cast<uint32_t>(status), type, count);
        }
    }
    auto *pble = static_cast<dorviw_pble_info *>(dev->pble_info);
    if (pble != nullptr) {
        (void)dorviw_sc_pf_hmc_del_pble_objects(dev, dev->hmc_fn_id);
    }
    dorviw_free_sd_table(dev, info);
    if (pble != nullptr) {
        for (dorviw_pble_row &row : pble->rows) {
            if (row.chunks != nullptr) {
                KEP_FREE(row.chunks);
            }
        }
        KEP_FREE(pble);
        dev->pble_info = nullptr;
    }
    KEP_FREE(reinterpret_cast<HmcRecords *>(info));
    dev->hmc_info_ptr = nullptr;
    return KEP_SUCCESS;
}
