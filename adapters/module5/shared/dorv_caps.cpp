// Parsing of the firmware's capability lists into the record's device or
// function capabilities, with the port and partition counts derived after.
#include <bit>

#include "dorv_aq_cmds.h"
#include "dorv_nvm.h"
#include "dorv_osdep.h"
#include "kepbytes.h"

namespace {
constexpr uint16_t kLastCapabilityId = 242;
constexpr uint32_t kPortRegisterBase = 0xB8120;
constexpr uint32_t kPortRegisterCount = 4;
constexpr uint64_t kPortDisabled = 1;
constexpr uint8_t kPortModeModule = 0x48;
constexpr uint32_t kPortModeOffset = 0x56;
constexpr uint16_t kPortModeFourPorts = 0x8000;
constexpr uint16_t kFourPorts = 4;
constexpr uint32_t kRxBufferChainLength = 5;

// Capability ids.
enum : uint16_t {
    kCapSwitchMode = 1,
    kCapManagementMode = 2,
    kCapNpar = 3,
    kCapOs2Bmc = 4,
    kCapValidFunctions = 5,
    kCapWolProxy = 8,
    kCapSrIov = 18,
    kCapVf = 19,
    kCapVmdq = 20,
    kCap8021Qbg = 21,
    kCap8021Qbh = 22,
    kCapVsi = 23,
    kCapDcb = 24,
    kCapFcoe = 33,
    kCapIscsi = 34,
    kCapRss = 64,
    kCapRxQueues = 65,
    kCapTxQueues = 66,
    kCapMsix = 67,
    kCapVfMsix = 68,
    kCapFlowDirector = 69,
    kCap1588 = 70,
    kCapIwarp = 81,
    kCapLed = 97,
    kCapSdp = 98,
    kCapMdio = 99,
    kCapWriteCsrProtection = 100,
    kCapDisableUnusedPorts = 103,
    kCapSecurityFeatures = 128,
    kCapPartitioning = 241,
    kCapCem = 242,
};

struct Element {
    uint16_t id;
    uint8_t major;
    uint32_t number;
    uint32_t logical;
    uint32_t physical;
};

Element ElementAt(const uint8_t *bytes)
{
    return {KepGetLe16(bytes), bytes[2], KepGetLe32(bytes + 4), KepGetLe32(bytes + 8), KepGetLe32(bytes + 12)};
}

void Log(struct dorv_hw *hw, const char *format, uint32_t value) { dorv_debug_print(hw, DORV_DEBUG_INIT, format, value); }

void Apply(struct dorv_hw *hw, struct dorv_hw_capabilities *p, const Element &e)
{
    uint32_t n = e.number;
    uint32_t g = e.logical;
    uint32_t h = e.physical;
    switch (e.id) {
    case kCapSwitchMode:
        p->switch_mode = n;
        Log(hw, "HW Capability: Switch mode = %d\n", n);
        break;
    case kCapManagementMode:
        p->management_mode = n;
        if (e.major > 1) {
            p->mng_protocols_over_mctp = g;
            Log(hw, "HW Capability: Protocols over MCTP = %d\n", g);
        } else {
            p->mng_protocols_over_mctp = 0;
        }
        Log(hw, "HW Capability: Management Mode = %d\n", n);
        break;
    case kCapNpar:
        p->npar_enable = n;
        Log(hw, "HW Capability: NPAR enable = %d\n", n);
        break;
    case kCapOs2Bmc:
        p->os2bmc = n;
        Log(hw, "HW Capability: OS2BMC = %d\n", n);
        break;
    case kCapValidFunctions:
        p->valid_functions = n;
        Log(hw, "HW Capability: Valid Functions = %d\n", n);
        break;
    case kCapWolProxy:
        hw->num_wol_proxy_filters = static_cast<uint16_t>(n);
        hw->wol_proxy_vsi_seid = static_cast<uint16_t>(g);
        p->apm_wol_support = (h & 0x1) != 0;
        p->wol_proxy_support = (h & 0x2) != 0;
        p->acpi_prog_method = (h & 0x4) != 0;
        Log(hw, "HW Capability: WOL proxy filters = %d\n", n);
        break;
    case kCapSrIov:
        if (n == 1) {
            p->sr_iov_1_1 = true;
        }
        Log(hw, "HW Capability: SR-IOV = %d\n", p->sr_iov_1_1);
        break;
    case kCapVf:
        p->num_vfs = n;
        p->vf_base_id = g;
        Log(hw, "HW Capability: VF count = %d\n", n);
        Log(hw, "HW Capability: VF base_id = %d\n", g);
        break;
    case kCapVmdq:
        if (n == 1) {
            p->vmdq = true;
        }
        Log(hw, "HW Capability: QORVIX = %d\n", p->vmdq);
        break;
    case kCap8021Qbg:
        if (n == 1) {
            p->evb_802_1_qbg = true;
        }
        Log(hw, "HW Capability: 802.1Qbg = %d\n", n);
        break;
    case kCap8021Qbh:
        if (n == 1) {
            p->evb_802_1_qbh = true;
        }
        Log(hw, "HW Capability: 802.1Qbh = %d\n", n);
        break;
    case kCapVsi:
        p->num_vsis = n;
        Log(hw, "HW Capability: VSI count = %d\n", n);
        break;
    case kCapDcb:
        if (n == 1) {
            p->dcb = true;
            p->enabled_tcmap = g;
            p->maxtc = h;
        }
        Log(hw, "HW Capability: DCB = %d\n", p->dcb);
        Log(hw, "HW Capability: TC Mapping = %d\n", g);
        Log(hw, "HW Capability: TC Max = %d\n", p->maxtc);
        break;
    case kCapFcoe:
        if (n == 1) {
            p->fcoe = true;
        }
        Log(hw, "HW Capability: FCOE = %d\n", p->fcoe);
        break;
    case kCapIscsi:
        if (n == 1) {
            p->iscsi = true;
        }
        Log(hw, "HW Capability: iSCSI = %d\n", p->iscsi);
        break;
    case kCapRss:
        p->rss = true;
        p->rss_table_size = n;
        p->rss_table_entry_width = g;
        Log(hw, "HW Capability: RSS = %d\n", p->rss);
        Log(hw, "HW Capability: RSS table size = %d\n", n);
        Log(hw, "HW Capability: RSS table width = %d\n", g);
        break;
    case kCapRxQueues:
        p->num_rx_qp = n;
        p->base_queue = h;
        Log(hw, "HW Capability: Rx QP = %d\n", n);
        Log(hw, "HW Capability: base_queue = %d\n", h);
        break;
    case kCapTxQueues:
        p->num_tx_qp = n;
        p->base_queue = h;
        Log(hw, "HW Capability: Tx QP = %d\n", n);
        Log(hw, "HW Capability: base_queue = %d\n", h);
        break;
    case kCapMsix:
        p->num_msix_vectors = n;
        Log(hw, "HW Capability: MSIX vector count = %d\n", n);
        break;
    case kCapVfMsix:
        p->num_msix_vectors_vf = n;
        Log(hw, "HW Capability: MSIX VF vector count = %d\n", n);
        break;
    case kCapFlowDirector:
        p->fd = true;
        p->fd_filters_guaranteed = n;
        p->fd_filters_best_effort = g;
        dorv_debug_print(hw, DORV_DEBUG_INIT, "HW Capability: Gorlance = 1\n");
        Log(hw, "HW Capability: Gorlance guaranteed filters = %d\n", n);
        break;
    case kCap1588:
        if (n == 1) {
            p->ieee_1588 = true;
        }
        Log(hw, "HW Capability: IEEE 1588 = %d\n", p->ieee_1588);
        break;
    case kCapIwarp:
        if (n == 1) {
            p->iwarp = true;
        }
        Log(hw, "HW Capability: iWARP = %d\n", p->iwarp);
        break;
    case kCapLed:
        if (h < DORV_HW_CAP_MAX_GPIO) {
            p->led[h] = true;
            Log(hw, "HW Capability: LED - PIN %d\n", h);
        }
        break;
    case kCapSdp:
        if (h < DORV_HW_CAP_MAX_GPIO) {
            p->sdp[h] = true;
            Log(hw, "HW Capability: SDP - PIN %d\n", h);
        }
        break;
    case kCapMdio:
        if (n == 1) {
            p->mdio_port_num = h;
            p->mdio_port_mode = g;
        }
        Log(hw, "HW Capability: MDIO port number = %d\n", p->mdio_port_num);
        Log(hw, "HW Capability: MDIO port mode = %d\n", p->mdio_port_mode);
        break;
    case kCapWriteCsrProtection:
        p->wr_csr_prot = (static_cast<uint64_t>(g) << 32) | n;
        dorv_debug_print(hw, DORV_DEBUG_INIT, "HW Capability: wr_csr_prot = 0x%llX\n\n",
                         static_cast<unsigned long long>(p->wr_csr_prot));
        break;
    case kCapDisableUnusedPorts:
        p->dis_unused_ports = n != 0;
        Log(hw, "HW Capability: dis_unused_ports = %d\n\n", p->dis_unused_ports);
        break;
    case kCapSecurityFeatures:
        p->sec_rev_disabled = (n & 0x1) != 0;
        p->update_disabled = (n & 0x2) != 0;
        break;
    case kCapPartitioning:
        if (e.major == 1) {
            if (n == 1) {
                p->mfp_mode_1 = true;
                p->mfp_mode_2 = true;
            }
        } else {
            p->mfp_mode_1 = (n & 0x1) != 0;
            p->mfp_mode_2 = (n & 0x2) != 0;
        }
        p->flex10_mode = g;
        p->flex10_status = h;
        Log(hw, "HW Capability: Quorin mode = %d\n", g);
        Log(hw, "HW Capability: Quorin status = %d\n", h);
        break;
    case kCapCem:
        if (n == 1) {
            p->cem = true;
        }
        Log(hw, "HW Capability: CEM = %d\n", p->cem);
        if (e.major >= 2) {
            p->fw_lockdown_support = (g & 0x1) != 0;
            p->fw_lockdown_status = (g & 0x2) != 0;
            Log(hw, "HW Capability: FW Lockdown support = %d\n", p->fw_lockdown_support);
            Log(hw, "HW Capability: FW Lockdown status = %d\n", p->fw_lockdown_status);
        }
        break;
    default:
        break;
    }
}

// Ports whose port register reads, through the firmware, with bit 0 clear.
uint16_t CountPorts(struct dorv_hw *hw)
{
    uint16_t ports = 0;
    for (uint32_t i = 0; i < kPortRegisterCount; i++) {
        uint64_t value = 0;
        if (dorv_aq_debug_read_register(hw, kPortRegisterBase + 4 * i, &value, nullptr) == DORV_SUCCESS &&
            (value & kPortDisabled) == 0) {
            ports++;
        }
    }
    return ports;
}
} // namespace

void dorv_parse_capabilities(struct dorv_hw *hw, const void *buff, uint32_t cap_count, uint16_t list_type_opc)
{
    struct dorv_hw_capabilities *p = nullptr;
    if (list_type_opc == DORV_AQC_OPC_LIST_DEV_CAPABILITIES) {
        p = &hw->dev_caps;
    } else if (list_type_opc == DORV_AQC_OPC_LIST_FUNC_CAPABILITIES) {
        p = &hw->func_caps;
    } else {
        return;
    }
    const auto *bytes = static_cast<const uint8_t *>(buff);
    for (uint32_t i = 0; i < cap_count; i++) {
        Element element = ElementAt(bytes + i * DORV_AQC_CAP_ELEMENT_SIZE);
        if (element.id <= kLastCapabilityId) {
            Apply(hw, p, element);
        }
    }
    if (p->fcoe) {
        dorv_debug_print(hw, DORV_DEBUG_INIT, "device is FCoE capable\n");
        p->fcoe = false;
    }
    hw->num_ports = CountPorts(hw);
    if (hw->mac_type == DORV_MAC_GENERATION_2 && dorv_acquire_nvm(hw, DORV_RESOURCE_READ) == DORV_SUCCESS) {
        uint8_t mode[2] = {};
        if (dorv_aq_read_nvm(hw, kPortModeModule, kPortModeOffset, sizeof mode, mode, true, nullptr) ==
                DORV_SUCCESS &&
            (KepGetLe16(mode) & kPortModeFourPorts) != 0) {
            hw->num_ports = kFourPorts;
        }
        dorv_release_nvm(hw);
    }
    if (hw->num_ports != 0) {
        hw->num_partitions = static_cast<uint16_t>(std::popcount(p->valid_functions) / hw->num_ports);
        hw->partition_id = static_cast<uint16_t>(hw->pf_id / hw->num_ports + 1);
    }
    p->rx_buf_chain_len = kRxBufferChainLength;
}
