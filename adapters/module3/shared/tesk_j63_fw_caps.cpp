// The J63 device and function capability lists: listed by the firmware as
// 32-byte elements, parsed into the hardware record's capability records
// (the common ids first, then each list's own).
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_fw.h"

namespace {

constexpr uint32_t kMaxElements = TESK_ACI_CAPS_BUFFER_SIZE / TESK_ACI_CAP_ELEM_SIZE;
// Bits of the valid-functions number that count towards the guaranteed VSIs.
constexpr uint32_t kVsiFunctionBits = 0xFFu;

void LogField(const char *prefix, const char *name, uint32_t value)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: %s: %s = %d\n", "tesk_parse_common_caps", prefix, name,
                  static_cast<int>(value));
}

void LogTopoField(const char *prefix, const char *name, uint32_t index, uint32_t value)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: %s: %s[%d] = %d\n", "tesk_parse_common_caps", prefix, name,
                  static_cast<int>(index), static_cast<int>(value));
}

bool ParseDeviceCaps(tesk_hw_dev_caps *dev, const tesk_aci_list_caps_elem &e)
{
    const char *prefix = "dev caps";
    switch (e.cap) {
    case TESK_ACI_CAPS_VALID_FUNCTIONS:
        dev->num_funcs = static_cast<uint32_t>(std::popcount(e.number));
        LogField(prefix, "num_funcs", dev->num_funcs);
        return true;
    case TESK_ACI_CAPS_VF:
        dev->num_vfs_exposed = e.number;
        LogField(prefix, "num_vfs_exposed", dev->num_vfs_exposed);
        return true;
    case TESK_ACI_CAPS_VSI:
        dev->num_vsi_allocd_to_host = e.number;
        LogField(prefix, "num_vsi_allocd_to_host", dev->num_vsi_allocd_to_host);
        return true;
    case TESK_ACI_CAPS_FD:
        dev->num_gorlance_fltr = e.number;
        LogField(prefix, "num_gorlance_fltr", dev->num_gorlance_fltr);
        return true;
    case TESK_ACI_CAPS_1588: {
        tesk_ts_dev_info &ts = dev->ts_dev_info;
        ts.tmr0_owner = e.number & 0x7u;
        ts.tmr0_owned = static_cast<uint8_t>((e.number >> 3) & 1u);
        ts.tmr1_owner = (e.number >> 4) & 0x7u;
        ts.tmr1_owned = static_cast<uint8_t>((e.number >> 7) & 1u);
        ts.ieee_1588 = static_cast<uint8_t>((e.number >> 24) & 1u);
        dev->common_cap.ieee_1588 = ts.ieee_1588;
        ts.tmr0_ena = static_cast<uint8_t>((e.number >> 25) & 1u);
        ts.tmr1_ena = static_cast<uint8_t>((e.number >> 26) & 1u);
        ts.ena_ports = e.logical_id;
        ts.tmr_own_map = e.phys_id;
        LogField(prefix, "ieee_1588", ts.ieee_1588);
        LogField(prefix, "tmr0_owner", ts.tmr0_owner);
        LogField(prefix, "tmr1_owner", ts.tmr1_owner);
        LogField(prefix, "ena_ports", ts.ena_ports);
        LogField(prefix, "tmr_own_map", ts.tmr_own_map);
        return true;
    }
    default:
        return false;
    }
}

bool ParseFunctionCaps(tesk_hw *hw, tesk_hw_func_caps *func, const tesk_aci_list_caps_elem &e)
{
    const char *prefix = "func caps";
    switch (e.cap) {
    case TESK_ACI_CAPS_VF:
        func->num_allocd_vfs = e.number;
        func->vf_base_id = e.logical_id;
        LogField(prefix, "num_allocd_vfs", func->num_allocd_vfs);
        LogField(prefix, "vf_base_id", func->vf_base_id);
        return true;
    case TESK_ACI_CAPS_VSI: {
        // The device's functions share the VSIs: the device list comes first.
        const int functions = std::popcount(hw->dev_caps.common_cap.valid_functions & kVsiFunctionBits);
        func->guar_num_vsi = functions != 0 ? TESK_MAX_VSI / static_cast<uint32_t>(functions) : 0;
        LogField(prefix, "guar_num_vsi", func->guar_num_vsi);
        return true;
    }
    case TESK_ACI_CAPS_1588: {
        tesk_ts_func_info &ts = func->ts_func_info;
        ts.ieee_1588 = static_cast<uint8_t>(e.number & 1u);
        func->common_cap.ieee_1588 = ts.ieee_1588;
        ts.src_tmr_owned = static_cast<uint8_t>((e.number >> 1) & 1u);
        ts.tmr_ena = static_cast<uint8_t>((e.number >> 2) & 1u);
        ts.tmr_index_owned = static_cast<uint8_t>((e.number >> 4) & 1u);
        ts.clk_freq = static_cast<uint8_t>((e.number >> 16) & 0x7u);
        ts.clk_src = static_cast<uint8_t>((e.number >> 20) & 1u);
        ts.tmr_index_assoc = static_cast<uint8_t>((e.number >> 24) & 1u);
        if (ts.clk_freq <= TESK_TIME_REF_FREQ_MAX) {
            ts.valid_clk_freq = ts.clk_freq;
        } else {
            ts.valid_clk_freq = 0;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: 1588 func caps: unknown clock frequency %u\n", __func__,
                          static_cast<unsigned>(ts.clk_freq));
        }
        LogField(prefix, "ieee_1588", ts.ieee_1588);
        LogField(prefix, "clk_freq", ts.clk_freq);
        LogField(prefix, "tmr_index_owned", ts.tmr_index_owned);
        return true;
    }
    default:
        return false;
    }
}

// Lists the capabilities of one list into a fresh 4096-byte buffer; the
// element count, bounded by what the buffer holds.
int32_t ListInto(tesk_hw *hw, uint16_t opc, std::unique_ptr<uint8_t[]> *buf, uint32_t *count)
{
    buf->reset(new (std::nothrow) uint8_t[TESK_ACI_CAPS_BUFFER_SIZE]);
    if (!*buf) {
        return TESK_ERR_NO_MEMORY;
    }
    std::memset(buf->get(), 0, TESK_ACI_CAPS_BUFFER_SIZE);
    *count = 0;
    const int32_t status = tesk_aci_list_caps(hw, buf->get(), TESK_ACI_CAPS_BUFFER_SIZE, count, opc);
    // A count past the buffer's capacity would read beyond it.
    if (*count > kMaxElements) {
        *count = kMaxElements;
    }
    return status;
}

} // namespace

bool tesk_parse_common_caps(tesk_hw_common_caps *caps, const tesk_aci_list_caps_elem *elem, const char *prefix)
{
    const tesk_aci_list_caps_elem &e = *elem;
    switch (e.cap) {
    case TESK_ACI_CAPS_VALID_FUNCTIONS:
        caps->valid_functions = e.number;
        LogField(prefix, "valid_functions", caps->valid_functions);
        return true;
    case TESK_ACI_CAPS_SRIOV:
        caps->sr_iov_1_1 = e.number == 1;
        LogField(prefix, "sr_iov_1_1", caps->sr_iov_1_1);
        return true;
    case TESK_ACI_CAPS_QORVIX:
        caps->qorvix = e.number == 1;
        LogField(prefix, "qorvix", caps->qorvix);
        return true;
    case TESK_ACI_CAPS_DCB:
        caps->dcb = e.number == 1;
        caps->active_tc_bitmap = e.logical_id;
        caps->maxtc = e.phys_id;
        LogField(prefix, "dcb", caps->dcb);
        LogField(prefix, "active_tc_bitmap", caps->active_tc_bitmap);
        LogField(prefix, "maxtc", caps->maxtc);
        return true;
    case TESK_ACI_CAPS_RSS:
        caps->rss_table_size = e.number;
        caps->rss_table_entry_width = e.logical_id;
        LogField(prefix, "rss_table_size", caps->rss_table_size);
        LogField(prefix, "rss_table_entry_width", caps->rss_table_entry_width);
        return true;
    case TESK_ACI_CAPS_RXQS:
        caps->num_rxq = e.number;
        caps->rxq_first_id = e.phys_id;
        LogField(prefix, "num_rxq", caps->num_rxq);
        LogField(prefix, "rxq_first_id", caps->rxq_first_id);
        return true;
    case TESK_ACI_CAPS_TXQS:
        caps->num_txq = e.number;
        caps->txq_first_id = e.phys_id;
        LogField(prefix, "num_txq", caps->num_txq);
        LogField(prefix, "txq_first_id", caps->txq_first_id);
        return true;
    case TESK_ACI_CAPS_MSIX:
        caps->num_msix_vectors = e.number;
        caps->msix_vector_first_id = e.phys_id;
        LogField(prefix, "num_msix_vectors", caps->num_msix_vectors);
        LogField(prefix, "msix_vector_first_id", caps->msix_vector_first_id);
        return true;
    case TESK_ACI_CAPS_MAX_MTU:
        caps->max_mtu = e.number;
        LogField(prefix, "max_mtu", caps->max_mtu);
        return true;
    case TESK_ACI_CAPS_IWARP:
        return true;
    case TESK_ACI_CAPS_NVM_PENDING_UPDATE:
        caps->update_pending_nvm = 1;
        LogField(prefix, "update_pending_nvm", caps->update_pending_nvm);
        return true;
    case TESK_ACI_CAPS_OROM_PENDING_UPDATE:
        caps->update_pending_orom = 1;
        LogField(prefix, "update_pending_orom", caps->update_pending_orom);
        return true;
    case TESK_ACI_CAPS_NETLIST_PENDING_UPDATE:
        caps->update_pending_netlist = 1;
        LogField(prefix, "update_pending_netlist", caps->update_pending_netlist);
        return true;
    case TESK_ACI_CAPS_PCIE_RESET_AVOIDANCE:
        caps->pcie_reset_avoidance = e.number != 0;
        LogField(prefix, "pcie_reset_avoidance", caps->pcie_reset_avoidance);
        return true;
    case TESK_ACI_CAPS_POST_UPDATE_RESET_RESTRICT:
        caps->reset_restrict_support = e.number == 1;
        LogField(prefix, "reset_restrict_support", caps->reset_restrict_support);
        return true;
    case TESK_ACI_CAPS_NVM_MGMT:
        caps->sec_rev_disabled = static_cast<uint8_t>(e.number & 0x1u);
        caps->update_disabled = static_cast<uint8_t>((e.number >> 1) & 0x1u);
        caps->nvm_unified_update = static_cast<uint8_t>((e.number >> 3) & 0x1u);
        caps->netlist_auth = static_cast<uint8_t>((e.number >> 5) & 0x1u);
        LogField(prefix, "sec_rev_disabled", caps->sec_rev_disabled);
        LogField(prefix, "update_disabled", caps->update_disabled);
        LogField(prefix, "nvm_unified_update", caps->nvm_unified_update);
        LogField(prefix, "netlist_auth", caps->netlist_auth);
        return true;
    case TESK_ACI_CAPS_OROM_RECOVERY_UPDATE:
        caps->orom_recovery_update = e.number == 1;
        LogField(prefix, "orom_recovery_update", caps->orom_recovery_update);
        return true;
    case TESK_ACI_CAPS_NEXT_CLUSTER_ID:
        caps->next_cluster_id_support = e.number == 1;
        LogField(prefix, "next_cluster_id_support", caps->next_cluster_id_support);
        return true;
    case TESK_ACI_CAPS_PTP_BY_PHY:
        caps->ptp_by_phy_support = e.number == 1;
        LogField(prefix, "ptp_by_phy_support", caps->ptp_by_phy_support);
        return true;
    case TESK_ACI_CAPS_FW_LOCKDOWN:
        caps->fw_lockdown_support = (e.logical_id & 0x1u) != 0;
        caps->fw_lockdown_status = (e.logical_id & 0x2u) != 0;
        LogField(prefix, "fw_lockdown_support", caps->fw_lockdown_support);
        LogField(prefix, "fw_lockdown_status", caps->fw_lockdown_status);
        return true;
    default:
        break;
    }
    if (e.cap >= TESK_ACI_CAPS_EXT_TOPO_DEV_IMG0 && e.cap <= TESK_ACI_CAPS_EXT_TOPO_DEV_IMG3) {
        const uint32_t i = e.cap - TESK_ACI_CAPS_EXT_TOPO_DEV_IMG0;
        caps->ext_topo_dev_img_ver_high[i] = e.number;
        caps->ext_topo_dev_img_ver_low[i] = e.logical_id;
        caps->ext_topo_dev_img_part_num[i] = static_cast<uint8_t>((e.phys_id >> 8) & 0xFFu);
        caps->ext_topo_dev_img_load_en[i] = static_cast<uint8_t>(e.phys_id & 0x1u);
        caps->ext_topo_dev_img_prog_en[i] = static_cast<uint8_t>((e.phys_id >> 1) & 0x1u);
        LogTopoField(prefix, "ext_topo_dev_img_ver_high", i, caps->ext_topo_dev_img_ver_high[i]);
        LogTopoField(prefix, "ext_topo_dev_img_ver_low", i, caps->ext_topo_dev_img_ver_low[i]);
        LogTopoField(prefix, "ext_topo_dev_img_part_num", i, caps->ext_topo_dev_img_part_num[i]);
        LogTopoField(prefix, "ext_topo_dev_img_load_en", i, caps->ext_topo_dev_img_load_en[i]);
        LogTopoField(prefix, "ext_topo_dev_img_prog_en", i, caps->ext_topo_dev_img_prog_en[i]);
        return true;
    }
    return false;
}

int32_t tesk_read_dev_caps(tesk_hw *hw, tesk_hw_dev_caps *dev_p)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr || dev_p == nullptr) {
        return TESK_ERR_PARAM;
    }
    std::unique_ptr<uint8_t[]> buf;
    uint32_t count = 0;
    const int32_t status = ListInto(hw, TESK_ACI_OPC_LIST_DEV_CAPS, &buf, &count);
    if (status != TESK_SUCCESS) {
        return status;
    }
    *dev_p = tesk_hw_dev_caps{};
    for (uint32_t i = 0; i < count; ++i) {
        const tesk_aci_list_caps_elem e = tesk_aci_read_caps_elem(buf.get(), i);
        const bool common = tesk_parse_common_caps(&dev_p->common_cap, &e, "dev caps");
        const bool own = ParseDeviceCaps(dev_p, e);
        if (!common && !own) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: dev caps: unknown capability[%d]: 0x%x\n", __func__,
                          static_cast<int>(i), static_cast<unsigned>(e.cap));
        }
    }
    return status;
}

int32_t tesk_read_func_caps(tesk_hw *hw, tesk_hw_func_caps *func_p)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr || func_p == nullptr) {
        return TESK_ERR_PARAM;
    }
    std::unique_ptr<uint8_t[]> buf;
    uint32_t count = 0;
    const int32_t status = ListInto(hw, TESK_ACI_OPC_LIST_FUNC_CAPS, &buf, &count);
    if (status != TESK_SUCCESS) {
        return status;
    }
    *func_p = tesk_hw_func_caps{};
    for (uint32_t i = 0; i < count; ++i) {
        const tesk_aci_list_caps_elem e = tesk_aci_read_caps_elem(buf.get(), i);
        const bool common = tesk_parse_common_caps(&func_p->common_cap, &e, "func caps");
        const bool own = ParseFunctionCaps(hw, func_p, e);
        if (!common && !own) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: func caps: unknown capability[%d]: 0x%x\n", __func__,
                          static_cast<int>(i), static_cast<unsigned>(e.cap));
        }
    }
    return status;
}

int32_t tesk_get_caps(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr) {
        return TESK_ERR_PARAM;
    }
    const int32_t status = tesk_read_dev_caps(hw, &hw->dev_caps);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_read_func_caps(hw, &hw->func_caps);
}
