// The switch configuration of a function: the command that lists its ports
// and VSIs, the bring-up's walk of that list into the port records and the
// function's own VSI, and a dump of the list.
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_port_cmds.h"
#include "sivo_vsi.h"

#include "kepbytes.h"

namespace {
constexpr uint32_t kNextElemByte = 18;
constexpr uint32_t kNumElemsByte = 20;
constexpr uint32_t kElemTypeShift = 14;

struct sivo_sw_cfg_elem {
    uint16_t num;
    uint8_t type;
    uint16_t swid;
    uint16_t pf_vf_num;
    bool is_vf;
};

sivo_sw_cfg_elem sivo_sw_cfg_elem_at(const uint8_t *buf, uint32_t i)
{
    const uint8_t *e = buf + i * SIVO_SW_CFG_ELEM_SIZE;
    const uint16_t word = KepGetLe16(e);
    const uint16_t pf_vf = KepGetLe16(e + 4);
    return {static_cast<uint16_t>(word & SIVO_AQC_SW_CFG_NUM_M), static_cast<uint8_t>(word >> kElemTypeShift),
            KepGetLe16(e + 2), static_cast<uint16_t>(pf_vf & SIVO_AQC_SW_CFG_PF_VF_NUM_M),
            (pf_vf & SIVO_AQC_SW_CFG_IS_VF) != 0};
}

// Walks every element the firmware reports, page by page; the visitor's
// non-zero status ends the walk. The status of the last command, or the
// visitor's.
template <typename Visit> sivo_status sivo_walk_sw_cfg(sivo_hw *hw, uint8_t *buf, Visit visit)
{
    uint16_t req_desc = 0;
    sivo_status status = SIVO_SUCCESS;
    do {
        uint16_t num_elems = 0;
        status = sivo_aq_get_sw_cfg(hw, buf, SIVO_SW_CFG_MAX_BUF_LEN, &req_desc, &num_elems, nullptr);
        if (status != SIVO_SUCCESS) {
            break;
        }
        const uint32_t fits = SIVO_SW_CFG_MAX_BUF_LEN / SIVO_SW_CFG_ELEM_SIZE;
        for (uint32_t i = 0; i < num_elems && i < fits && status == SIVO_SUCCESS; i++) {
            status = visit(sivo_sw_cfg_elem_at(buf, i));
        }
    } while (req_desc != 0 && status == SIVO_SUCCESS);
    return status;
}
} // namespace

sivo_status sivo_aq_get_sw_cfg(sivo_hw *hw, uint8_t *buf, uint16_t buf_size, uint16_t *req_desc, uint16_t *num_elems,
                               sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_SW_CFG);
    sivo_desc_set16(&desc, kNextElemByte, *req_desc);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    if (status == SIVO_SUCCESS) {
        *req_desc = sivo_desc_get16(&desc, kNextElemByte);
        *num_elems = sivo_desc_get16(&desc, kNumElemsByte);
    }
    return status;
}

void sivo_init_port_info(sivo_port_info *pi, uint16_t vsi_port_num, uint8_t type, uint16_t swid, uint16_t pf_vf_num,
                         bool is_vf)
{
    pi->lport = static_cast<uint8_t>(vsi_port_num);
    pi->swid = swid;
    pi->pf_vf_num = pf_vf_num;
    pi->port_flags = static_cast<uint8_t>((pi->port_flags & ~SIVO_PORT_FLAG_VF) | (is_vf ? SIVO_PORT_FLAG_VF : 0));
    const bool bmsm = pi->hw != nullptr && pi->hw->bmsm_mode;
    switch (type) {
    case SIVO_AQC_SW_CFG_PHYS_PORT:
        pi->phys_port = static_cast<uint8_t>(vsi_port_num);
        pi->port_flags |= SIVO_PORT_FLAG_INTERNAL;
        if (bmsm) {
            pi->port_flags &= static_cast<uint8_t>(~(SIVO_PORT_FLAG_KEEP_RL_PROFILES | SIVO_PORT_FLAG_VIRTUAL));
        }
        break;
    case SIVO_AQC_SW_CFG_VIRT_PORT:
        pi->phys_port = SIVO_PHYS_PORT_NONE;
        pi->port_flags &= static_cast<uint8_t>(~SIVO_PORT_FLAG_INTERNAL);
        if (bmsm) {
            pi->port_flags = static_cast<uint8_t>((pi->port_flags & ~SIVO_PORT_FLAG_KEEP_RL_PROFILES) |
                                                  SIVO_PORT_FLAG_VIRTUAL);
        }
        break;
    case SIVO_AQC_SW_CFG_SRV_PORT:
        pi->phys_port = SIVO_PHYS_PORT_NONE;
        pi->port_flags = static_cast<uint8_t>(
            ((pi->port_flags | SIVO_PORT_FLAG_INTERNAL | SIVO_PORT_FLAG_KEEP_RL_PROFILES) & ~SIVO_PORT_FLAG_VIRTUAL));
        break;
    default:
        break;
    }
}

sivo_status sivo_get_initial_sw_cfg(sivo_hw *hw)
{
    uint32_t expected = hw->switch_mode ? hw->num_ports : 1;
    uint32_t count = 0;
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_SW_CFG_MAX_BUF_LEN));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_status status = sivo_walk_sw_cfg(hw, buf, [&](const sivo_sw_cfg_elem &e) -> sivo_status {
        switch (e.type) {
        case SIVO_AQC_SW_CFG_VSI:
            if (hw->fw_vsi_num != SIVO_FW_VSI_NUM_NONE) {
                sivo_debug_print(hw, SIVO_DBG_SWITCH, "fw_vsi_num %d -> %d\n", hw->fw_vsi_num, e.num);
            }
            hw->fw_vsi_num = e.num;
            return SIVO_SUCCESS;
        case SIVO_AQC_SW_CFG_SRV_PORT: {
            if (e.num <= SIVO_MAX_PORT_INDEX) {
                hw->ena_lports |= 1u << e.num;
            }
            hw->num_ports++;
            hw->num_svc_ports++;
            expected++;
            const int index = sivo_get_nth_enabled_port(hw, static_cast<uint8_t>(count));
            if (index < 0) {
                return SIVO_ERR_CFG;
            }
            sivo_init_port_info(&hw->port_info[index], e.num, e.type, e.swid, e.pf_vf_num, e.is_vf);
            count++;
            return SIVO_SUCCESS;
        }
        case SIVO_AQC_SW_CFG_PHYS_PORT:
        case SIVO_AQC_SW_CFG_VIRT_PORT: {
            if (count == expected) {
                sivo_debug_print(hw, SIVO_DBG_SWITCH, "more ports than expected\n");
                return SIVO_ERR_CFG;
            }
            int index = 0;
            if (hw->switch_mode) {
                index = sivo_get_nth_enabled_port(hw, static_cast<uint8_t>(count));
                if (index < 0) {
                    return SIVO_ERR_CFG;
                }
            }
            sivo_init_port_info(&hw->port_info[index], e.num, e.type, e.swid, e.pf_vf_num, e.is_vf);
            count++;
            return SIVO_SUCCESS;
        }
        default:
            return SIVO_SUCCESS;
        }
    });
    if (hw->fw_vsi_num == SIVO_FW_VSI_NUM_NONE) {
        sivo_debug_print(hw, SIVO_DBG_SWITCH, "physical port and/or default VSI not found\n");
        status = SIVO_ERR_CFG;
    }
    sivo_free(hw, buf);
    return status;
}

sivo_status sivo_dump_sw_cfg(sivo_hw *hw)
{
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_SW_CFG_MAX_BUF_LEN));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    uint32_t i = 0;
    const sivo_status status = sivo_walk_sw_cfg(hw, buf, [&](const sivo_sw_cfg_elem &e) -> sivo_status {
        sivo_info_print(hw, "element[%d]\n", i++);
        static const char *const kNumLines[] = {"\tphy_port = %d\n", "\tvir_port = %d\n", "\tvsi_num = %d\n",
                                                "\tsrv_port = %d\n"};
        sivo_info_print(hw, kNumLines[e.type & 3u], e.num);
        sivo_info_print(hw, "\tswid = %d\n", e.swid);
        sivo_info_print(hw, e.is_vf ? "\tvf_id = %d\n" : "\tpf_id = %d\n", e.pf_vf_num);
        return SIVO_SUCCESS;
    });
    sivo_free(hw, buf);
    return status;
}
