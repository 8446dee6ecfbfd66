// The host-memory cache's FPM values: the query of what a function may hold,
// the commit of the counts chosen, and the sizing loop that shrinks the
// counts until the segment descriptors they need fit.
#include <cstring>

#include "dorviw.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_hmc.h"
#include "dorviw_layout.h"

namespace {
constexpr uint8_t kMaxFunctionId = 46;
// VF functions run from 16 to 47: the HMC initialization of function 47 looks
// for its VF device rather than refusing the id.
constexpr uint8_t kMaxVfFunctionId = 47;
constexpr uint8_t kLastPfFunction = 15;
constexpr uint64_t kSdBytes = 0x200000;
// One SD entry of the table (the record is larger than the 64 bytes the
// hardware layout names, so the table holds whole records).
constexpr uint32_t kSdEntrySize = sizeof(dorviw_hmc_sd_entry) > 64 ? sizeof(dorviw_hmc_sd_entry) : 64;
constexpr uint32_t kTypeQp = 0, kTypeCq = 1, kTypeSrq = 2, kTypeHte = 3, kTypeArp = 4, kTypeFsimc = 5,
                   kTypeFsiav = 6, kTypePbleHost = 7, kTypeType8 = 8, kTypeType9 = 9, kTypeType10 = 10,
                   kTypeType11 = 11, kTypeType12 = 12, kTypeType13 = 13, kTypePble = 14;
constexpr uint64_t kType5Size = 8192;
constexpr uint64_t kType8Size = 4, kType10Size = 4, kType14Size = 8;
constexpr uint32_t kStartM = 512;
constexpr uint32_t kStartP = 0x80000;
constexpr uint32_t kSdSlack = 11;
constexpr uint32_t kMaxPasses = 100000;
uint32_t g_lastPasses = 0;

uint64_t BytesNeeded(dorviw_sc_dev *dev, const dorviw_hmc_obj_info *obj, const char *format)
{
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < DORVIW_HMC_OBJECT_TYPES; ++i) {
        bytes += static_cast<uint64_t>(obj[i].cnt) * obj[i].size;
        dorviw_debug_print(dev, 0, format, "dorviw_config_fpm_values", i, static_cast<unsigned long long>(bytes),
                           obj[i].cnt, static_cast<unsigned long long>(obj[i].size));
    }
    return bytes;
}

uint32_t RoundUpPowerOfTwo(uint32_t value)
{
    uint32_t r = 1;
    while (r < value) {
        r <<= 1;
    }
    return r;
}

uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }
} // namespace

uint32_t dorviw_last_sizing_passes(void) { return g_lastPasses; }

dorviw_status fpm_query_parse(const uint8_t *buffer, hmc_info *info, dorviw_hmc_limits *limits)
{
    uint64_t q[DORVIW_FPM_QWORDS] = {};
    dorviw_qwords_from_bytes(buffer, q, DORVIW_FPM_QWORDS);
    info->first_sd_index = static_cast<uint16_t>(dorviw_get(q, DORVIW_FPM_FIRST_SD));
    limits->first_sd_index = info->first_sd_index;
    limits->max_sd_cnt = static_cast<uint32_t>(dorviw_get(q, DORVIW_FPM_MAX_SDS));
    for (uint32_t type = 0; type < DORVIW_HMC_OBJECT_TYPES; ++type) {
        if (type == DORVIW_HMC_TYPE_NO_QWORD) {
            continue;
        }
        info->hmc_obj[type].max_cnt = static_cast<uint32_t>(dorviw_get(q, dorviw_fpm_max_count(type)));
        info->hmc_obj[type].size = 1ull << dorviw_get(q, dorviw_fpm_log2_size(type));
    }
    limits->divisor8 = static_cast<uint32_t>(dorviw_get(q, DORVIW_FPM_DIVISOR8));
    limits->divisor10 = static_cast<uint32_t>(dorviw_get(q, DORVIW_FPM_DIVISOR10));
    limits->value = static_cast<uint8_t>(dorviw_get(q, DORVIW_FPM_LIMIT_VALUE));
    limits->multiplier3 = static_cast<uint32_t>(dorviw_get(q, DORVIW_FPM_MULTIPLIER3));
    limits->multiplier11 = static_cast<uint32_t>(dorviw_get(q, DORVIW_FPM_MULTIPLIER11));
    return DORVIW_SUCCESS;
}

dorviw_status fpm_commit_parse(const uint8_t *buffer, dorviw_hmc_obj_info *objects)
{
    uint64_t q[DORVIW_FPM_QWORDS] = {};
    dorviw_qwords_from_bytes(buffer, q, DORVIW_FPM_QWORDS);
    for (uint32_t type = 0; type < DORVIW_HMC_OBJECT_TYPES; ++type) {
        objects[type].base = dorviw_get(q, dorviw_fpm_commit_base(type)) * DORVIW_FPM_BASE_UNIT;
        const uint32_t count = static_cast<uint32_t>(dorviw_get(q, dorviw_fpm_commit_count(type)));
        if (count != 0) {
            objects[type].cnt = count;
        }
    }
    return DORVIW_SUCCESS;
}

dorviw_status dorviw_sc_init_iw_hmc(dorviw_sc_dev *dev, uint8_t hmc_fn_id)
{
    if (!dorviw_dev_valid(dev) || dev->cqp == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (hmc_fn_id > kMaxVfFunctionId || (hmc_fn_id <= kLastPfFunction && hmc_fn_id != dev->hmc_fn_id)) {
        return DORVIW_ERR_INVALID_HMC_FCN;
    }
    dorviw_debug_print(dev, 0, "hmc_fn_id %u, dev->hmc_fn_id %u\n", hmc_fn_id, dev->hmc_fn_id);
    if (hmc_fn_id != dev->hmc_fn_id) {
        dorviw_vf_dev *vf = vf_device_find(dev, hmc_fn_id);
        if (vf == nullptr) {
            dorviw_debug_print(dev, 0, "dorviw_sc_init_iw_hmc: incorrect vf_dev\n");
            return DORVIW_ERR_BAD_PTR;
        }
        dorviw_debug_print(dev, 0, "vf_dev %p, hmc_info %p, hmc_obj %p\n", static_cast<void *>(vf),
                           static_cast<void *>(&vf->vf_hmc_info), static_cast<void *>(vf->vf_hmc_info.hmc_obj));
        // The VF's FPM buffer, query and commit go through hooks that have no
        // body in this system: with no buffer the engine filled there is
        // nothing to parse, so the initialization fails here.
        return DORVIW_ERR_NOT_READY;
    }
    hmc_info *info = dev->hmc_info_ptr;
    if (info == nullptr || info->hmc_obj == nullptr || dev->fpm_query_buf == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    info->hmc_fn_id = hmc_fn_id;
    info->signature = DORVIW_SIG_HMC;
    dorviw_fpm_buffer buffer = {dev->fpm_query_buf, dev->fpm_query_buf_pa};
    dorviw_status status = fpm_query(dev->cqp, hmc_fn_id, &buffer, 0, true, DORVIW_WAIT_TAIL);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    uint8_t bytes[DORVIW_FPM_BUFFER_SIZE] = {};
    dorviw_memcpy_from_dma(bytes, dev->fpm_query_buf, sizeof bytes);
    (void)fpm_query_parse(bytes, info, &dev->hmc_fpm_misc);
    dorviw_debug_buf(dev, 0, "QUERY FPM BUFFER", bytes, sizeof bytes);
    info->hmc_obj[kTypeFsimc].size = kType5Size;
    info->hmc_obj[kTypeFsimc].max_cnt = 1;
    info->hmc_obj[kTypeType8].size = kType8Size;
    info->hmc_obj[kTypeType10].size = kType10Size;
    info->hmc_obj[kTypePble].size = kType14Size;
    return DORVIW_SUCCESS;
}

dorviw_status configure_iw_fpm(dorviw_sc_dev *dev, uint8_t hmc_fn_id)
{
    if (!dorviw_dev_valid(dev) || dev->cqp == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (hmc_fn_id > kMaxFunctionId || (hmc_fn_id != dev->hmc_fn_id && hmc_fn_id <= kLastPfFunction)) {
        return DORVIW_ERR_INVALID_HMC_FCN;
    }
    const bool own = hmc_fn_id == dev->hmc_fn_id;
    hmc_info *info = own ? dev->hmc_info_ptr : vf_hmc_info_find(dev, hmc_fn_id);
    if (info == nullptr || info->signature != DORVIW_SIG_HMC || info->hmc_obj == nullptr ||
        dev->fpm_commit_buf == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_FPM_QWORDS] = {};
    for (uint32_t type = 0; type < DORVIW_HMC_OBJECT_TYPES; ++type) {
        q[type] = info->hmc_obj[type].cnt;
    }
    q[DORVIW_HMC_TYPE_NO_QWORD] = 0;
    dorviw_put_qwords(dev->fpm_commit_buf, q, DORVIW_FPM_QWORDS);
    dorviw_fpm_buffer buffer = {dev->fpm_commit_buf, dev->fpm_commit_buf_pa};
    const dorviw_status status =
        fpm_commit(dev->cqp, hmc_fn_id, &buffer, 0, true, own ? DORVIW_WAIT_TAIL : DORVIW_WAIT_COMPLETION);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    uint8_t bytes[DORVIW_FPM_BUFFER_SIZE] = {};
    dorviw_memcpy_from_dma(bytes, dev->fpm_commit_buf, sizeof bytes);
    (void)fpm_commit_parse(bytes, info->hmc_obj);
    dorviw_debug_buf(dev, 0, "COMMIT FPM BUFFER", bytes, sizeof bytes);
    return DORVIW_SUCCESS;
}

dorviw_status dorviw_config_fpm_values(dorviw_sc_dev *dev, uint32_t qp_count)
{
    if (!dorviw_dev_valid(dev) || dev->hmc_info_ptr == nullptr || dev->hmc_info_ptr->hmc_obj == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    hmc_info *info = dev->hmc_info_ptr;
    dorviw_hmc_obj_info *obj = info->hmc_obj;
    dorviw_hmc_limits &limits = dev->hmc_fpm_misc;
    limits.signature = DORVIW_SIG_HMC;
    dorviw_status status = dorviw_sc_init_iw_hmc(dev, dev->hmc_fn_id);
    if (status != DORVIW_SUCCESS) {
        dorviw_debug_print(dev, 0, "dorviw_sc_init_iw_hmc returned error_code = %d\n", status);
        return status;
    }
    uint64_t initial = 0;
    for (uint32_t i = 0; i < DORVIW_HMC_OBJECT_TYPES; ++i) {
        initial += static_cast<uint64_t>(obj[i].max_cnt) * obj[i].size;
    }
    dorviw_debug_print(dev, 0, "%s: FW initial max sd_count[%08lld] first_sd_index[%04d]\n",
                       "dorviw_config_fpm_values", static_cast<long long>(initial / kSdBytes + 1),
                       info->first_sd_index);
    for (uint32_t i = 0; i < DORVIW_HMC_OBJECT_TYPES; ++i) {
        obj[i].cnt = obj[i].max_cnt;
    }
    dorviw_debug_print(dev, 0, "%s: vumarker var sd count %d where max sd is %d\n", "dorviw_config_fpm_values",
                       info->sd_cnt, limits.max_sd_cnt);
    uint32_t qp = Min(qp_count, obj[kTypeQp].cnt);
    uint32_t m = kStartM;
    uint32_t p = kStartP;
    uint64_t bytes = 0;
    // The loop shrinks qp, m and p by their steps; once none of them can
    // shrink and the SDs still do not fit, the sizing fails.
    for (g_lastPasses = 1;; ++g_lastPasses) {
        obj[kTypeQp].cnt = qp;
        obj[kTypeCq].cnt = Min(2 * qp, obj[kTypeCq].cnt);
        obj[kTypeSrq].cnt = 0;
        const uint32_t r = qp <= 1 ? 1 : RoundUpPowerOfTwo(qp);
        dorviw_debug_print(dev, 0, "%s: vumarker  powerof2round[x%04X] hteactual[x%04X]\n",
                           "dorviw_config_fpm_values", r, qp * limits.multiplier3);
        obj[kTypeHte].cnt = r * limits.multiplier3;
        obj[kTypeArp].cnt = obj[kTypeArp].max_cnt;
        obj[kTypeFsimc].cnt = 1;
        obj[kTypeFsiav].cnt = m;
        obj[kTypePbleHost].cnt = 2 * qp;
        obj[kTypeType8].cnt = limits.divisor8 != 0 ? obj[kTypePbleHost].cnt / limits.divisor8 : 0;
        obj[kTypeType9].cnt = 32 * qp;
        obj[kTypeType10].cnt = limits.divisor10 != 0 ? obj[kTypeType9].cnt / limits.divisor10 : 0;
        obj[kTypeType11].cnt = (qp / 512 + 1) * limits.multiplier11;
        obj[kTypeType12].cnt = 0;
        obj[kTypeType13].cnt = 0;
        obj[kTypePble].cnt = p;
        bytes = BytesNeeded(dev, obj, "%s: i[%04d] bytes_needed[x%08llX] cnt[x%04X] size[x%08llX]\n");
        const uint64_t needed = bytes / kSdBytes + kSdSlack;
        dorviw_debug_print(dev, 0, "%s: calculated sd_count[%08lld] first_sd_index[%04d]\n",
                           "dorviw_config_fpm_values", static_cast<long long>(needed), info->first_sd_index);
        if (needed <= limits.max_sd_cnt) {
            break;
        }
        const bool shrinkQp = qp > qp_count;
        const bool shrinkM = m > 10 * qp_count;
        const bool shrinkP = p > 1000 * qp_count;
        if ((!shrinkQp && !shrinkM && !shrinkP) || g_lastPasses >= kMaxPasses) {
            return DORVIW_ERR_INVALID_SIZE;
        }
        qp -= shrinkQp ? qp_count : 0;
        m -= shrinkM ? 10 * qp_count : 0;
        p -= shrinkP ? 1000 * qp_count : 0;
    }
    status = configure_iw_fpm(dev, dev->hmc_fn_id);
    if (status != DORVIW_SUCCESS) {
        dorviw_debug_print(dev, 0, "configure_iw_fpm returned error_cde[x%08X]\n",
                           dorviw_rd32(dev->hw, dorviw_reg(dev, DORVIW_REG_CQP_ERROR_CODE)));
        return status;
    }
    bytes = BytesNeeded(dev, obj, "%s i[%04d] bytes_needed[x%08llX] cnt[x%04X] size[x%08llX]\n");
    info->sd_cnt = static_cast<uint32_t>(bytes / kSdBytes + 1);
    status = dorviw_allocate_virt_mem(dev->hw, &info->sd_table_mem,
                                      (info->sd_cnt + info->first_sd_index + 1) * kSdEntrySize);
    if (status != DORVIW_SUCCESS) {
        dorviw_debug_print(dev, 0, "%s: failed to allocate memory for sd_entry buffer\n", "dorviw_config_fpm_values");
        return status;
    }
    std::memset(info->sd_table_mem.va, 0, info->sd_table_mem.size);
    info->sd_entry = static_cast<dorviw_hmc_sd_entry *>(info->sd_table_mem.va);
    return DORVIW_SUCCESS;
}

void dorviw_free_sd_table(dorviw_sc_dev *dev, hmc_info *info)
{
    if (info != nullptr && info->sd_table_mem.va != nullptr) {
        (void)dorviw_free_virt_mem(dev != nullptr ? dev->hw : nullptr, &info->sd_table_mem);
        info->sd_entry = nullptr;
    }
}

dorviw_vf_dev *vf_device_find(dorviw_sc_dev *dev, uint8_t hmc_fn_id)
{
    if (!dorviw_dev_valid(dev)) {
        return nullptr;
    }
    for (dorviw_vf_dev *vf : dev->vf_dev) {
        if (vf != nullptr && vf->vf_hmc_fn_id == hmc_fn_id) {
            return vf;
        }
    }
    return nullptr;
}

hmc_info *vf_hmc_info_find(dorviw_sc_dev *dev, uint8_t hmc_fn_id)
{
    dorviw_vf_dev *vf = vf_device_find(dev, hmc_fn_id);
    return vf != nullptr ? &vf->vf_hmc_info : nullptr;
}

dorviw_status dorviw_pf_init_vfhmc(dorviw_sc_dev *dev, uint8_t f, const uint32_t *counts)
{
    if (f < kLastPfFunction + 1 || f > kMaxVfFunctionId) {
        dorviw_debug_print(dev, 0, "dorviw_pf_init_vfhmc: invalid vf_hmc_fn_id  0x%x\n", f);
        return DORVIW_ERR_INVALID_HMC_FCN;
    }
    const dorviw_status status = dorviw_sc_init_iw_hmc(dev, f);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    hmc_info *info = vf_hmc_info_find(dev, f);
    if (info == nullptr || info->hmc_obj == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    for (uint32_t type = 0; type < DORVIW_HMC_OBJECT_TYPES; ++type) {
        info->hmc_obj[type].cnt = counts != nullptr ? counts[type] : info->hmc_obj[type].max_cnt;
    }
    return DORVIW_SUCCESS;
}
