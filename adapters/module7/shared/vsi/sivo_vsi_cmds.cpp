// The VSI admin commands (add, update, read, free) and their table forms,
// which keep the handle's context in the hardware record's VSI table.
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_osdep.h"
#include "sivo_vsi.h"

#include <cstring>

namespace {
// Parameter bytes of the VSI commands.
constexpr uint32_t kVsiNumByte = 16;
constexpr uint32_t kKeepAllocByte = 18;
constexpr uint32_t kVsisAllocdByte = 20;
constexpr uint32_t kVsisUnallocatedByte = 22;
constexpr uint32_t kVsiFlagsByte = 22;

void sivo_vsi_desc(KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode, uint16_t vsi_num)
{
    sivo_fill_default_cmd_desc(desc, opcode);
    sivo_desc_set16(desc, kVsiNumByte, static_cast<uint16_t>(vsi_num | SIVO_AQ_VSI_IS_VALID));
}

void sivo_vsi_counts(const KEP_ADMINQ_DESCRIPTOR *desc, sivo_vsi_ctx *vsi_ctx)
{
    vsi_ctx->vsis_allocd = sivo_desc_get16(desc, kVsisAllocdByte);
    vsi_ctx->vsis_unallocated = sivo_desc_get16(desc, kVsisUnallocatedByte);
}
} // namespace

sivo_status sivo_aq_add_vsi(sivo_hw *hw, sivo_vsi_ctx *vsi_ctx, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_ADD_VSI);
    if (!vsi_ctx->alloc_from_pool) {
        sivo_desc_set16(&desc, kVsiNumByte, static_cast<uint16_t>(vsi_ctx->vsi_num | SIVO_AQ_VSI_IS_VALID));
    }
    sivo_desc_set16(&desc, kVsiFlagsByte, vsi_ctx->vsi_flags);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, vsi_ctx->info, SIVO_VSI_PROPS_SIZE, cd);
    if (status == SIVO_SUCCESS) {
        vsi_ctx->vsi_num = sivo_desc_get16(&desc, kVsiNumByte) & SIVO_AQ_VSI_NUM_M;
        sivo_vsi_counts(&desc, vsi_ctx);
    }
    return status;
}

sivo_status sivo_aq_update_vsi(sivo_hw *hw, sivo_vsi_ctx *vsi_ctx, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_vsi_desc(&desc, SIVO_AQC_OPC_UPDATE_VSI, vsi_ctx->vsi_num);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, vsi_ctx->info, SIVO_VSI_PROPS_SIZE, cd);
    if (status == SIVO_SUCCESS) {
        sivo_vsi_counts(&desc, vsi_ctx);
    }
    return status;
}

sivo_status sivo_aq_get_vsi_params(sivo_hw *hw, sivo_vsi_ctx *vsi_ctx, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_vsi_desc(&desc, SIVO_AQC_OPC_GET_VSI_PARAMS, vsi_ctx->vsi_num);
    uint8_t info[SIVO_VSI_PROPS_SIZE] = {};
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, info, SIVO_VSI_PROPS_SIZE, cd);
    if (status == SIVO_SUCCESS) {
        std::memcpy(vsi_ctx->info, info, SIVO_VSI_PROPS_SIZE);
        vsi_ctx->vsi_num = sivo_desc_get16(&desc, kVsiNumByte) & SIVO_AQ_VSI_NUM_M;
        sivo_vsi_counts(&desc, vsi_ctx);
    }
    return status;
}

sivo_status sivo_aq_free_vsi(sivo_hw *hw, sivo_vsi_ctx *vsi_ctx, bool keep_vsi_alloc, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_vsi_desc(&desc, SIVO_AQC_OPC_FREE_VSI, vsi_ctx->vsi_num);
    if (keep_vsi_alloc) {
        sivo_desc_set16(&desc, kKeepAllocByte, 1);
    }
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
    if (status == SIVO_SUCCESS) {
        sivo_vsi_counts(&desc, vsi_ctx);
    }
    return status;
}

sivo_status sivo_add_vsi(sivo_hw *hw, uint16_t vsi_handle, sivo_vsi_ctx *vsi_ctx, sivo_cmd_details *cd)
{
    if (vsi_handle >= SIVO_MAX_VSI) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = sivo_aq_add_vsi(hw, vsi_ctx, cd);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_vsi_ctx *kept = sivo_get_vsi_ctx(hw, vsi_handle);
    if (kept != nullptr) {
        kept->vsi_num = vsi_ctx->vsi_num;
        return SIVO_SUCCESS;
    }
    kept = static_cast<sivo_vsi_ctx *>(sivo_memdup(hw, vsi_ctx, sizeof(*vsi_ctx), SIVO_NONDMA_TO_NONDMA));
    if (kept == nullptr) {
        (void)sivo_aq_free_vsi(hw, vsi_ctx, false, cd);
        return SIVO_ERR_NO_MEMORY;
    }
    hw->vsi_ctx[vsi_handle] = kept;
    return SIVO_SUCCESS;
}

sivo_status sivo_update_vsi(sivo_hw *hw, uint16_t vsi_handle, sivo_vsi_ctx *vsi_ctx, sivo_cmd_details *cd)
{
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    vsi_ctx->vsi_num = sivo_get_hw_vsi_num(hw, vsi_handle);
    return sivo_aq_update_vsi(hw, vsi_ctx, cd);
}

sivo_status sivo_free_vsi(sivo_hw *hw, uint16_t vsi_handle, sivo_vsi_ctx *vsi_ctx, bool keep_vsi_alloc,
                          sivo_cmd_details *cd)
{
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    vsi_ctx->vsi_num = sivo_get_hw_vsi_num(hw, vsi_handle);
    const sivo_status status = sivo_aq_free_vsi(hw, vsi_ctx, keep_vsi_alloc, cd);
    if (status == SIVO_SUCCESS) {
        sivo_remove_vsi_ctx(hw, vsi_handle);
    }
    return status;
}
