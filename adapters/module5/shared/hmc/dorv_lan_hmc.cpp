// The LAN host-memory cache of the function: its information record and
// object table, creation and deletion of objects over their segments and
// pages, the LAN configuration (direct or paged), its shut-down, and the
// address of one object.
#include "dorv_lan_hmc.h"
#include "dorv_osdep.h"
#include "dorv_switch_cmds.h"

namespace {
constexpr uint32_t kSegmentShift = 21;
constexpr uint32_t kPageShift = 12;
constexpr uint32_t kObjectBaseShift = 9;
constexpr uint32_t kObjectBaseMask = 0x7FFF;
// Object sizes the LAN size is counted with.
constexpr uint64_t kTxSize = 128;
constexpr uint64_t kRxSize = 32;
constexpr uint64_t kFcoeSize = 64;

uint64_t Up512(uint64_t value)
{
    return (value + DORV_HMC_OBJ_ALIGNMENT - 1) / DORV_HMC_OBJ_ALIGNMENT * DORV_HMC_OBJ_ALIGNMENT;
}

struct dorv_hmc_obj_info *Objects(struct dorv_hmc_info *hmc_info)
{
    return static_cast<struct dorv_hmc_obj_info *>(hmc_info->hmc_obj);
}

struct dorv_hmc_sd_entry *Segments(struct dorv_hmc_info *hmc_info)
{
    return static_cast<struct dorv_hmc_sd_entry *>(hmc_info->sd_entry);
}

// One object kind of the table: maximum from its register, size from its
// log2 register, base after the previous kind.
struct ObjectKind {
    uint32_t kind;
    uint32_t max_register;
    uint32_t size_register;
    const char *name;
};
const ObjectKind kKinds[] = {
    {DORV_HMC_LAN_TX, DORV_GLHMC_LANQMAX, DORV_GLHMC_LANTXOBJSZ, "Tx context"},
    {DORV_HMC_LAN_RX, DORV_GLHMC_LANQMAX, DORV_GLHMC_LANRXOBJSZ, "Rx context"},
    {DORV_HMC_FCOE_CTX, DORV_GLHMC_FCOEMAX, DORV_GLHMC_FCOEDDPOBJSZ, "FCoE context"},
    {DORV_HMC_FCOE_FILT, DORV_GLHMC_FCOEFMAX, DORV_GLHMC_FCOEFOBJSZ, "FCoE filter"},
};

void FreeObjectTable(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info)
{
    if (hmc_info->hmc_obj != nullptr) {
        (void)dorv_free_virt_mem(hw, &hmc_info->hmc_obj_virt_mem);
        hmc_info->hmc_obj = nullptr;
    }
}

// Byte range of count objects from start_idx, as segment and page ranges
// (the limits are one past the last).
struct Range {
    uint32_t sd_idx, sd_lmt, pd_idx, pd_lmt;
};
Range RangeOf(const struct dorv_hmc_obj_info &object, uint32_t start_idx, uint32_t count)
{
    const uint64_t start = object.base + start_idx * object.size;
    const uint64_t end = start + count * object.size - 1;
    return {static_cast<uint32_t>(start >> kSegmentShift), static_cast<uint32_t>((end >> kSegmentShift) + 1),
            static_cast<uint32_t>(start >> kPageShift), static_cast<uint32_t>((end >> kPageShift) + 1)};
}

// The pages of the range that fall into segment j.
void PagesIn(const Range &range, uint32_t j, uint32_t *first, uint32_t *limit)
{
    const uint32_t segmentFirst = j * DORV_HMC_PD_CNT_IN_SD;
    *first = range.pd_idx > segmentFirst ? range.pd_idx : segmentFirst;
    const uint32_t segmentLimit = segmentFirst + DORV_HMC_PD_CNT_IN_SD;
    *limit = range.pd_lmt < segmentLimit ? range.pd_lmt : segmentLimit;
}

// Releases segment j of a failed creation (its pages in range first).
void ReleaseAdded(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info, const Range &range, uint32_t j)
{
    struct dorv_hmc_sd_entry &entry = Segments(hmc_info)[j];
    if (entry.type == DORV_SD_TYPE_PAGED) {
        uint32_t first = 0;
        uint32_t limit = 0;
        PagesIn(range, j, &first, &limit);
        for (uint32_t i = limit; i > first; i--) {
            (void)dorv_remove_pd_bp(hw, hmc_info, i - 1);
        }
        (void)dorv_hmc_release_pd_segment(hw, hmc_info, j);
    } else {
        (void)dorv_hmc_release_direct_segment(hw, hmc_info, j);
    }
}

dorv_status CheckInfo(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info, bool create, bool have_request)
{
    const char *prefix = create ? "dorv_create_lan_hmc_object" : "dorv_delete_hmc_object";
    if (!have_request) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: %s: bad info ptr\n", __func__, prefix);
        return DORV_ERR_BAD_PTR;
    }
    if (hmc_info == nullptr) {
        dorv_debug_print(hw, DORV_DEBUG_ALL,
                         create ? "%s: %s: bad hmc_info ptr\n" : "%s: %s: bad info->hmc_info ptr\n", __func__,
                         prefix);
        return DORV_ERR_BAD_PTR;
    }
    if (hmc_info->signature != DORV_HMC_SIGNATURE) {
        dorv_debug_print(hw, DORV_DEBUG_ALL,
                         create ? "%s: %s: bad signature\n" : "%s: %s: bad hmc_info->signature\n", __func__, prefix);
        return DORV_ERR_BAD_PTR;
    }
    if (!create && hmc_info->sd_entry == nullptr) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: %s: bad sd_entry\n", __func__, prefix);
        return DORV_ERR_BAD_PTR;
    }
    if (!create && hmc_info->hmc_obj == nullptr) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: %s: bad hmc_info->hmc_obj\n", __func__, prefix);
        return DORV_ERR_BAD_PTR;
    }
    return DORV_SUCCESS;
}

dorv_status CheckIndexes(struct dorv_hw *hw, const struct dorv_hmc_obj_info &object, uint32_t start_idx,
                         uint32_t count, bool create)
{
    dorv_status status = DORV_SUCCESS;
    if (start_idx >= object.max_cnt) {
        status = DORV_ERR_INVALID_HMC_OBJ_INDEX;
    } else if (start_idx + count > object.max_cnt) {
        status = DORV_ERR_INVALID_HMC_OBJ_COUNT;
    }
    if (status != DORV_SUCCESS) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: %s: returns error %d\n", __func__,
                         create ? "dorv_create_lan_hmc_object" : "dorv_delete_hmc_object", status);
    }
    return status;
}
} // namespace

dorv_status dorv_init_lan_hmc(struct dorv_hw *hw, uint32_t txq_num, uint32_t rxq_num, uint32_t fcoe_cntx_num,
                              uint32_t fcoe_filt_num)
{
    struct dorv_hmc_info *hmc_info = &hw->hmc;
    hmc_info->signature = DORV_HMC_SIGNATURE;
    hmc_info->hmc_fn_id = hw->pf_id;
    dorv_status status =
        dorv_alloc_virt_mem(hw, &hmc_info->hmc_obj_virt_mem, DORV_HMC_LAN_MAX * sizeof(struct dorv_hmc_obj_info));
    if (status != DORV_SUCCESS) {
        return status;
    }
    hmc_info->hmc_obj = hmc_info->hmc_obj_virt_mem.va;
    struct dorv_hmc_obj_info *objects = Objects(hmc_info);
    for (uint32_t k = 0; k < DORV_HMC_LAN_MAX; k++) {
        objects[k] = dorv_hmc_obj_info{};
    }
    const uint32_t counts[] = {txq_num, rxq_num, fcoe_cntx_num, fcoe_filt_num};
    uint64_t next_base = 0;
    for (uint32_t i = 0; i < sizeof(kKinds) / sizeof(kKinds[0]); i++) {
        struct dorv_hmc_obj_info &object = objects[kKinds[i].kind];
        object.max_cnt = dorv_rd32(hw, kKinds[i].max_register);
        object.cnt = counts[i];
        object.base = next_base;
        object.size = 1ull << dorv_rd32(hw, kKinds[i].size_register);
        if (counts[i] > object.max_cnt) {
            status = DORV_ERR_INVALID_HMC_OBJ_COUNT;
            dorv_debug_print(hw, DORV_DEBUG_ALL,
                             "%s: dorv_init_lan_hmc: %s: asks for 0x%x but max allowed is 0x%x, returns error %d\n",
                             __func__, kKinds[i].name, counts[i], object.max_cnt, status);
            FreeObjectTable(hw, hmc_info);
            return status;
        }
        objects[DORV_HMC_LAN_FULL].max_cnt += object.max_cnt;
        objects[DORV_HMC_LAN_FULL].cnt += object.cnt;
        next_base = Up512(object.base + object.cnt * object.size);
    }
    hmc_info->first_sd_index = 0;
    hmc_info->ref_cnt = 0;
    const uint64_t lan_size =
        Up512(Up512(Up512(Up512(txq_num * kTxSize) + rxq_num * kRxSize) + fcoe_cntx_num * kFcoeSize) +
              fcoe_filt_num * kFcoeSize);
    objects[DORV_HMC_LAN_FULL].size = lan_size;
    if (hmc_info->sd_entry != nullptr) {
        return DORV_SUCCESS;
    }
    hmc_info->sd_cnt = static_cast<uint32_t>((lan_size + DORV_HMC_DIRECT_BP_SIZE - 1) >> kSegmentShift);
    status = dorv_alloc_virt_mem(hw, &hmc_info->sd_table_mem, hmc_info->sd_cnt * sizeof(struct dorv_hmc_sd_entry));
    if (status != DORV_SUCCESS) {
        hmc_info->sd_cnt = 0;
        FreeObjectTable(hw, hmc_info);
        return status;
    }
    hmc_info->sd_entry = hmc_info->sd_table_mem.va;
    for (uint32_t j = 0; j < hmc_info->sd_cnt; j++) {
        Segments(hmc_info)[j] = dorv_hmc_sd_entry{};
    }
    return DORV_SUCCESS;
}

dorv_status dorv_create_lan_hmc_object(struct dorv_hw *hw, struct dorv_hmc_lan_create_obj_info *info)
{
    dorv_status status = CheckInfo(hw, info != nullptr ? info->hmc_info : nullptr, true, info != nullptr);
    if (status != DORV_SUCCESS) {
        return status;
    }
    struct dorv_hmc_info *hmc_info = info->hmc_info;
    const struct dorv_hmc_obj_info &object = Objects(hmc_info)[info->rsrc_type];
    if ((status = CheckIndexes(hw, object, info->start_idx, info->count, true)) != DORV_SUCCESS) {
        return status;
    }
    const Range range = RangeOf(object, info->start_idx, info->count);
    if (range.sd_lmt > hmc_info->sd_cnt) {
        return DORV_ERR_INVALID_SD_INDEX;
    }
    if (info->entry_type != DORV_SD_TYPE_PAGED && info->entry_type != DORV_SD_TYPE_DIRECT) {
        return DORV_ERR_INVALID_SD_TYPE;
    }
    const uint64_t direct = info->direct_mode_sz != 0 ? info->direct_mode_sz : DORV_HMC_DIRECT_BP_SIZE;
    uint32_t j = range.sd_idx;
    for (; j < range.sd_lmt; j++) {
        status = dorv_add_sd_table_entry(hw, hmc_info, j, info->entry_type, direct);
        if (status != DORV_SUCCESS) {
            break;
        }
        struct dorv_hmc_sd_entry &entry = Segments(hmc_info)[j];
        if (entry.type == DORV_SD_TYPE_PAGED) {
            uint32_t first = 0;
            uint32_t limit = 0;
            PagesIn(range, j, &first, &limit);
            for (uint32_t i = first; i < limit; i++) {
                status = dorv_add_pd_table_entry(hw, hmc_info, i, nullptr);
                if (status != DORV_SUCCESS) {
                    for (uint32_t k = i; k > first; k--) {
                        (void)dorv_remove_pd_bp(hw, hmc_info, k - 1);
                    }
                    break;
                }
            }
            if (status != DORV_SUCCESS) {
                // The segment itself was added: it goes with the others.
                (void)dorv_hmc_release_pd_segment(hw, hmc_info, j);
                break;
            }
        }
        if (!entry.valid) {
            entry.valid = true;
            if (entry.type == DORV_SD_TYPE_PAGED) {
                dorv_hmc_program_segment(hw, j, entry.paged.page_table.pa, DORV_HMC_SD_PAGED_VALID);
            } else {
                dorv_hmc_program_segment(hw, j, entry.direct.backing.pa, DORV_HMC_SD_DIRECT_VALID);
            }
        }
    }
    if (status == DORV_SUCCESS) {
        return DORV_SUCCESS;
    }
    while (j > range.sd_idx) {
        j--;
        ReleaseAdded(hw, hmc_info, range, j);
    }
    return status;
}

dorv_status dorv_delete_lan_hmc_object(struct dorv_hw *hw, struct dorv_hmc_lan_delete_obj_info *info)
{
    dorv_status status = CheckInfo(hw, info != nullptr ? info->hmc_info : nullptr, false, info != nullptr);
    if (status != DORV_SUCCESS) {
        return status;
    }
    struct dorv_hmc_info *hmc_info = info->hmc_info;
    const struct dorv_hmc_obj_info &object = Objects(hmc_info)[info->rsrc_type];
    if ((status = CheckIndexes(hw, object, info->start_idx, info->count, false)) != DORV_SUCCESS) {
        return status;
    }
    const Range range = RangeOf(object, info->start_idx, info->count);
    for (uint32_t i = range.pd_idx; i < range.pd_lmt; i++) {
        const uint32_t sd = i / DORV_HMC_PD_CNT_IN_SD;
        if (sd >= hmc_info->sd_cnt) {
            break;
        }
        const struct dorv_hmc_sd_entry &entry = Segments(hmc_info)[sd];
        if (entry.type == DORV_SD_TYPE_PAGED && entry.paged.pages != nullptr &&
            entry.paged.pages[i % DORV_HMC_PD_CNT_IN_SD].valid) {
            if ((status = dorv_remove_pd_bp(hw, hmc_info, i)) != DORV_SUCCESS) {
                return status;
            }
        }
    }
    if (range.sd_lmt > hmc_info->sd_cnt) {
        return DORV_ERR_INVALID_SD_INDEX;
    }
    for (uint32_t j = range.sd_idx; j < range.sd_lmt; j++) {
        const struct dorv_hmc_sd_entry &entry = Segments(hmc_info)[j];
        if (!entry.valid) {
            continue;
        }
        status = entry.type == DORV_SD_TYPE_PAGED ? dorv_hmc_release_pd_segment(hw, hmc_info, j)
                                                  : dorv_hmc_release_direct_segment(hw, hmc_info, j);
        if (status != DORV_SUCCESS) {
            return status;
        }
    }
    return DORV_SUCCESS;
}

dorv_status dorv_configure_lan_hmc(struct dorv_hw *hw, uint32_t model)
{
    struct dorv_hmc_info *hmc_info = &hw->hmc;
    if (hmc_info->hmc_obj == nullptr) {
        return DORV_ERR_BAD_PTR;
    }
    struct dorv_hmc_lan_create_obj_info info = {};
    info.hmc_info = hmc_info;
    info.rsrc_type = DORV_HMC_LAN_FULL;
    info.start_idx = 0;
    info.count = 1;
    info.direct_mode_sz = Objects(hmc_info)[DORV_HMC_LAN_FULL].size;
    dorv_status status = DORV_SUCCESS;
    switch (model) {
    case DORV_HMC_MODEL_DIRECT_PREFERRED:
    case DORV_HMC_MODEL_DIRECT_ONLY:
        info.entry_type = DORV_SD_TYPE_DIRECT;
        status = dorv_create_lan_hmc_object(hw, &info);
        if (status != DORV_SUCCESS && model == DORV_HMC_MODEL_DIRECT_PREFERRED) {
            info.entry_type = DORV_SD_TYPE_PAGED;
            status = dorv_create_lan_hmc_object(hw, &info);
        }
        break;
    case DORV_HMC_MODEL_PAGED_ONLY:
        info.entry_type = DORV_SD_TYPE_PAGED;
        status = dorv_create_lan_hmc_object(hw, &info);
        break;
    default:
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: dorv_configure_lan_hmc: Unknown SD type: %d\n", __func__,
                         static_cast<int>(model));
        return DORV_ERR_INVALID_SD_TYPE;
    }
    if (status != DORV_SUCCESS) {
        return status;
    }
    const struct dorv_hmc_obj_info *objects = Objects(hmc_info);
    for (uint32_t k = 0; k < DORV_HMC_LAN_MAX - 1; k++) {
        const struct dorv_hmc_obj_info &object = objects[k + 1];
        dorv_wr32(hw, DORV_GLHMC_OBJ_BASE(k, hmc_info->hmc_fn_id),
                  static_cast<uint32_t>(object.base >> kObjectBaseShift) & kObjectBaseMask);
        dorv_wr32(hw, DORV_GLHMC_OBJ_COUNT(k, hmc_info->hmc_fn_id), object.cnt);
    }
    return DORV_SUCCESS;
}

dorv_status dorv_shutdown_lan_hmc(struct dorv_hw *hw)
{
    struct dorv_hmc_info *hmc_info = &hw->hmc;
    struct dorv_hmc_lan_delete_obj_info info = {hmc_info, DORV_HMC_LAN_FULL, 0, 1};
    dorv_status status = dorv_delete_lan_hmc_object(hw, &info);
    if (hmc_info->sd_entry != nullptr) {
        (void)dorv_free_virt_mem(hw, &hmc_info->sd_table_mem);
    }
    hmc_info->sd_cnt = 0;
    hmc_info->sd_entry = nullptr;
    FreeObjectTable(hw, hmc_info);
    // Nothing is set up any more: a second shut-down finds nothing to do.
    hmc_info->signature = 0;
    return status;
}

dorv_status dorv_hmc_get_object_va(struct dorv_hmc_info *hmc_info, uint8_t **object_base, uint32_t rsrc_type,
                                   uint32_t obj_idx)
{
    if (hmc_info->hmc_obj == nullptr) {
        dorv_debug_print(nullptr, DORV_DEBUG_ALL, "%s: dorv_hmc_get_object_va: bad hmc_info->hmc_obj ptr\n", __func__);
        return DORV_ERR_BAD_PTR;
    }
    if (object_base == nullptr) {
        dorv_debug_print(nullptr, DORV_DEBUG_ALL, "%s: dorv_hmc_get_object_va: bad object_base ptr\n", __func__);
        return DORV_ERR_BAD_PTR;
    }
    if (hmc_info->signature != DORV_HMC_SIGNATURE) {
        dorv_debug_print(nullptr, DORV_DEBUG_ALL, "%s: dorv_hmc_get_object_va: bad hmc_info->signature\n", __func__);
        return DORV_ERR_BAD_PTR;
    }
    const struct dorv_hmc_obj_info &object = Objects(hmc_info)[rsrc_type];
    if (obj_idx >= object.cnt) {
        dorv_debug_print(nullptr, DORV_DEBUG_ALL, "%s: dorv_hmc_get_object_va: returns error %d\n", __func__,
                         DORV_ERR_INVALID_HMC_OBJ_INDEX);
        return DORV_ERR_INVALID_HMC_OBJ_INDEX;
    }
    const uint64_t offset = obj_idx * object.size + object.base;
    const uint32_t sd = static_cast<uint32_t>(offset >> kSegmentShift);
    // An object whose backing is not there has no address.
    if (hmc_info->sd_entry == nullptr || sd >= hmc_info->sd_cnt || !Segments(hmc_info)[sd].valid) {
        return DORV_ERR_INVALID_SD_INDEX;
    }
    const struct dorv_hmc_sd_entry &entry = Segments(hmc_info)[sd];
    if (entry.type == DORV_SD_TYPE_PAGED) {
        const uint32_t rel = static_cast<uint32_t>(offset >> kPageShift) & (DORV_HMC_PD_CNT_IN_SD - 1);
        if (entry.paged.pages == nullptr || !entry.paged.pages[rel].valid) {
            return DORV_ERR_INVALID_PD_INDEX;
        }
        *object_base = static_cast<uint8_t *>(entry.paged.pages[rel].page.va) + (offset & (DORV_HMC_PAGED_BP_SIZE - 1));
    } else {
        *object_base = static_cast<uint8_t *>(entry.direct.backing.va) + (offset & (DORV_HMC_DIRECT_BP_SIZE - 1));
    }
    return DORV_SUCCESS;
}
