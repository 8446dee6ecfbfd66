// The LAN transmit-queue and RSS admin commands: add and disable transmit
// queues, the unnamed queue command 0x0C32, and the RSS key and lookup
// table of a VSI.
#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_lan_txq.h"
#include "sivo_osdep.h"
#include "sivo_vsi.h"

namespace {
constexpr uint16_t SIVO_AQC_OPC_SET_RSS_KEY = 0x0B02;
constexpr uint16_t SIVO_AQC_OPC_SET_RSS_LUT = 0x0B03;
constexpr uint16_t SIVO_AQC_OPC_GET_RSS_KEY = 0x0B04;
constexpr uint16_t SIVO_AQC_OPC_GET_RSS_LUT = 0x0B05;
constexpr uint16_t SIVO_AQC_OPC_ADD_TXQS = 0x0C30;
constexpr uint16_t SIVO_AQC_OPC_DIS_TXQS = 0x0C31;
constexpr uint16_t SIVO_AQC_OPC_0C32 = 0x0C32;

constexpr uint16_t SIVO_AQC_RSS_VSI_VALID = 0x8000;
constexpr uint16_t SIVO_AQC_RSS_VSI_ID_M = 0x3FF;
constexpr uint16_t SIVO_AQC_RSS_LUT_TABLE_TYPE_M = 0x3;
constexpr uint16_t SIVO_AQC_RSS_LUT_SIZE_512_FLAG = 0x04;
constexpr uint16_t SIVO_AQC_RSS_LUT_SIZE_2K_FLAG = 0x08;
constexpr uint16_t SIVO_AQC_RSS_LUT_GLOBAL_IDX_S = 4;
constexpr uint16_t SIVO_AQC_RSS_LUT_GLOBAL_IDX_M = 0xF << SIVO_AQC_RSS_LUT_GLOBAL_IDX_S;

constexpr uint8_t SIVO_AQC_Q_DIS_CMD_FLUSH_PIPE = 0x08;
constexpr uint8_t SIVO_AQC_Q_DIS_CMD_VM_RESET = 0x09;
constexpr uint16_t SIVO_AQC_Q_DIS_VMVF_FLAGS = 0x1400;
constexpr uint16_t SIVO_AQC_Q_DIS_VMVF_NUM_M = 0x3FF;
constexpr uint8_t kMax0c32Timeout = 50;
constexpr uint8_t k0c32TimeoutShift = 2;
constexpr uint8_t k0c32Flag2 = 0x02;
constexpr uint8_t k0c32Flag4 = 0x08;

uint16_t sivo_dis_grp_size(uint8_t num_qs)
{
    return static_cast<uint16_t>(SIVO_DIS_TXQ_GRP_Q_IDS + 2u * num_qs + (num_qs % 2 == 0 ? 2u : 0u));
}

sivo_status sivo_aq_rss_key(sivo_hw *hw, uint16_t vsi_handle, uint8_t *keys, bool set)
{
    if (!sivo_is_vsi_valid(hw, vsi_handle) || keys == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, set ? SIVO_AQC_OPC_SET_RSS_KEY : SIVO_AQC_OPC_GET_RSS_KEY);
    if (set) {
        sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    }
    const uint16_t vsi_num = sivo_get_hw_vsi_num(hw, vsi_handle) & SIVO_AQC_RSS_VSI_ID_M;
    sivo_desc_set16(&desc, 16, vsi_num | SIVO_AQC_RSS_VSI_VALID);
    return sivo_aq_send_cmd(hw, &desc, keys, SIVO_AQC_GET_SET_RSS_KEY_DATA_SIZE, nullptr);
}

sivo_status sivo_aq_rss_lut(sivo_hw *hw, sivo_aq_get_set_rss_lut_params *params, bool set)
{
    if (params == nullptr || params->lut == nullptr || !sivo_is_vsi_valid(hw, params->vsi_handle) ||
        params->lut_type > SIVO_AQC_RSS_LUT_TABLE_TYPE_M) {
        return SIVO_ERR_PARAM;
    }
    uint16_t flags = params->lut_type;
    const uint16_t size = params->lut_size;
    switch (params->lut_type) {
    case SIVO_LUT_VSI:
        if (size != SIVO_LUT_VSI_SIZE) {
            return SIVO_ERR_INVAL_SIZE;
        }
        break;
    case SIVO_LUT_PF:
        if (size == SIVO_LUT_GLOBAL_SIZE) {
            flags |= SIVO_AQC_RSS_LUT_SIZE_512_FLAG;
        } else if (size == SIVO_LUT_PF_SIZE) {
            flags |= SIVO_AQC_RSS_LUT_SIZE_2K_FLAG;
        } else if (size != SIVO_LUT_SMALL_SIZE) {
            return SIVO_ERR_INVAL_SIZE;
        }
        break;
    case SIVO_LUT_GLOBAL:
        if (size == SIVO_LUT_GLOBAL_SIZE) {
            flags |= SIVO_AQC_RSS_LUT_SIZE_512_FLAG;
        } else if (size != SIVO_LUT_SMALL_SIZE) {
            return SIVO_ERR_INVAL_SIZE;
        }
        flags |= (params->global_lut_id << SIVO_AQC_RSS_LUT_GLOBAL_IDX_S) & SIVO_AQC_RSS_LUT_GLOBAL_IDX_M;
        break;
    default:
        return SIVO_ERR_INVAL_SIZE;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, set ? SIVO_AQC_OPC_SET_RSS_LUT : SIVO_AQC_OPC_GET_RSS_LUT);
    if (set) {
        sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    }
    const uint16_t vsi_num = sivo_get_hw_vsi_num(hw, params->vsi_handle) & SIVO_AQC_RSS_VSI_ID_M;
    sivo_desc_set16(&desc, 16, vsi_num | SIVO_AQC_RSS_VSI_VALID);
    sivo_desc_set16(&desc, 18, flags);
    return sivo_aq_send_cmd(hw, &desc, params->lut, size, nullptr);
}
} // namespace

uint16_t sivo_txq_grp_size(const uint8_t *group)
{
    return static_cast<uint16_t>(SIVO_TXQ_GRP_HDR_SIZE + SIVO_TXQ_ENTRY_SIZE * group[SIVO_TXQ_GRP_NUM_TXQS]);
}

sivo_status sivo_aq_add_lan_txq(sivo_hw *hw, uint8_t num_qgrps, uint8_t *qg_list, uint16_t buf_size,
                                sivo_cmd_details *cd)
{
    if (qg_list == nullptr || num_qgrps == 0 || num_qgrps > SIVO_MAX_TXQ_GRPS) {
        return SIVO_ERR_PARAM;
    }
    uint32_t sum = 0;
    for (uint8_t i = 0; i < num_qgrps; i++) {
        if (sum + SIVO_TXQ_GRP_HDR_SIZE > buf_size) {
            return SIVO_ERR_PARAM;
        }
        sum += sivo_txq_grp_size(qg_list + sum);
    }
    if (sum != buf_size) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_ADD_TXQS);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set8(&desc, 16, num_qgrps);
    return sivo_aq_send_cmd(hw, &desc, qg_list, buf_size, cd);
}

sivo_status sivo_aq_dis_lan_txq(sivo_hw *hw, uint8_t num_qgrps, uint8_t *qg_list, uint16_t buf_size,
                                uint8_t rst_src, uint16_t vmvf_num, sivo_cmd_details *cd)
{
    if (qg_list == nullptr && rst_src == SIVO_NO_RESET) {
        return SIVO_ERR_PARAM;
    }
    if (qg_list != nullptr && (buf_size < SIVO_DIS_TXQ_GRP_Q_IDS ||
                               buf_size != sivo_dis_grp_size(qg_list[SIVO_DIS_TXQ_GRP_NUM_QS]))) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_DIS_TXQS);
    if (qg_list != nullptr) {
        sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    }
    const bool vm_reset = rst_src == SIVO_VM_RESET;
    sivo_desc_set8(&desc, 16, vm_reset ? SIVO_AQC_Q_DIS_CMD_VM_RESET : SIVO_AQC_Q_DIS_CMD_FLUSH_PIPE);
    sivo_desc_set8(&desc, 17, num_qgrps);
    uint16_t vmvf = SIVO_AQC_Q_DIS_VMVF_FLAGS;
    if (vm_reset) {
        vmvf |= vmvf_num & SIVO_AQC_Q_DIS_VMVF_NUM_M;
    }
    sivo_desc_set16(&desc, 18, vmvf);
    return sivo_aq_send_cmd(hw, &desc, qg_list, qg_list != nullptr ? buf_size : 0, cd);
}

sivo_status sivo_aq_opcode_0c32(sivo_hw *hw, uint8_t flags, uint8_t num_qs, uint8_t timeout, uint8_t *buf,
                                uint16_t buf_size, uint8_t *num_handled, uint32_t *value, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0C32);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set8(&desc, 16, flags & 0x0F);
    sivo_desc_set8(&desc, 17, num_qs);
    const uint8_t t = timeout > kMax0c32Timeout ? kMax0c32Timeout : timeout;
    sivo_desc_set8(&desc, 19, static_cast<uint8_t>(t << k0c32TimeoutShift));
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    if (status == SIVO_SUCCESS && num_handled != nullptr) {
        *num_handled = sivo_desc_get8(&desc, 17);
    }
    if (value != nullptr && hw->adminq.sq_last_status == SIVO_AQ_RC_EAGAIN && (flags & k0c32Flag2) != 0 &&
        (flags & k0c32Flag4) == 0) {
        *value = sivo_desc_get32(&desc, 20);
    }
    return status;
}

sivo_status sivo_aq_read_rss_key(sivo_hw *hw, uint16_t vsi_handle, uint8_t *keys)
{
    return sivo_aq_rss_key(hw, vsi_handle, keys, false);
}

sivo_status sivo_aq_write_rss_key(sivo_hw *hw, uint16_t vsi_handle, const uint8_t *keys)
{
    if (keys == nullptr) {
        return SIVO_ERR_PARAM;
    }
    uint8_t copy[SIVO_AQC_GET_SET_RSS_KEY_DATA_SIZE];
    sivo_memcpy(copy, keys, sizeof(copy), SIVO_NONDMA_TO_NONDMA);
    return sivo_aq_rss_key(hw, vsi_handle, copy, true);
}

sivo_status sivo_aq_read_rss_lut(sivo_hw *hw, sivo_aq_get_set_rss_lut_params *params)
{
    return sivo_aq_rss_lut(hw, params, false);
}

sivo_status sivo_aq_write_rss_lut(sivo_hw *hw, sivo_aq_get_set_rss_lut_params *params)
{
    return sivo_aq_rss_lut(hw, params, true);
}
