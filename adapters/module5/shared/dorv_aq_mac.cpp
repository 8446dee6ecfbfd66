// Admin commands for wake-on-LAN proxies and filters, the MAC addresses and
// the PXE mode, with the address helpers built on them.
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_osdep.h"
#include "kepbytes.h"

namespace {
constexpr uint16_t kArpProxyConfigSize = 20;
constexpr uint16_t kNsProxyEntrySize = 60;
constexpr uint16_t kWolFilterSize = 144;
constexpr uint8_t kMaxWolFilterIndex = 7;
constexpr uint16_t kWolSetFilter = 0xA000;
constexpr uint16_t kWolNoTco = 0x4000;
constexpr uint16_t kWolFilterValid = 0x8000;
constexpr uint16_t kWolNoTcoValid = 0x4000;
constexpr uint8_t kClearPxeValue = 2;
constexpr uint32_t kPxeModeRegister = 0x12A500;
constexpr uint32_t kPxeModeDone = 1;
constexpr uint32_t kMacLength = 6;
constexpr uint32_t kLanAddressOffset = 0;
constexpr uint32_t kPortAddressOffset = 12;

dorv_status SendWithInput(struct dorv_hw *hw, uint16_t opcode, const void *buffer, uint16_t size,
                          struct dorv_asq_cmd_details *details)
{
    if (buffer == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    dorv_desc_add_buffer_flags(&desc, size, true);
    KepAdminQSetDataLength(&desc, size);
    uint8_t copy[kNsProxyEntrySize];
    dorv_memcpy(copy, buffer, size, DORV_NONDMA_TO_NONDMA);
    return dorv_aq_send_cmd(hw, &desc, copy, size, details);
}
} // namespace

dorv_status dorv_aq_set_arp_proxy_config(struct dorv_hw *hw, const void *proxy_config,
                                         struct dorv_asq_cmd_details *details)
{
    return SendWithInput(hw, DORV_AQC_OPC_SET_ARP_PROXY_ENTRY, proxy_config, kArpProxyConfigSize, details);
}

dorv_status dorv_aq_set_ns_proxy_table_entry(struct dorv_hw *hw, const void *ns_proxy_table_entry,
                                             struct dorv_asq_cmd_details *details)
{
    return SendWithInput(hw, DORV_AQC_OPC_SET_NS_PROXY_ENTRY, ns_proxy_table_entry, kNsProxyEntrySize, details);
}

dorv_status dorv_aq_mac_address_read(struct dorv_hw *hw, uint16_t *flags, void *addrs,
                                     struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_MAC_ADDRESS_READ);
    dorv_desc_add_buffer_flags(&desc, DORV_AQC_MAC_ADDRESS_BUFFER_SIZE, false);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, addrs, DORV_AQC_MAC_ADDRESS_BUFFER_SIZE, details);
    if (flags != nullptr) {
        *flags = dorv_desc_get16(&desc, 16);
    }
    return status;
}

dorv_status dorv_aq_mac_address_write(struct dorv_hw *hw, uint16_t flags, const uint8_t *mac_addr,
                                      struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_MAC_ADDRESS_WRITE);
    dorv_desc_put16(&desc, 16, flags);
    dorv_desc_put16(&desc, 18, static_cast<uint16_t>((mac_addr[0] << 8) | mac_addr[1]));
    dorv_desc_put32(&desc, 20,
                    (static_cast<uint32_t>(mac_addr[2]) << 24) | (static_cast<uint32_t>(mac_addr[3]) << 16) |
                        (static_cast<uint32_t>(mac_addr[4]) << 8) | mac_addr[5]);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_clear_pxe_mode(struct dorv_hw *hw, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_CLEAR_PXE_MODE);
    dorv_desc_put8(&desc, 16, kClearPxeValue);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    dorv_wr32(hw, kPxeModeRegister, kPxeModeDone);
    return status;
}

dorv_status dorv_aq_set_clear_wol_filter(struct dorv_hw *hw, uint8_t filter_index, const void *filter,
                                         bool set_filter, bool no_wol_tco, bool filter_valid,
                                         bool no_wol_tco_valid, struct dorv_asq_cmd_details *details)
{
    if (filter_index > kMaxWolFilterIndex) {
        return DORV_ERR_PARAM;
    }
    if (set_filter && filter == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_WOL_FILTER);
    dorv_desc_add_buffer_flags(&desc, kWolFilterSize, true);
    dorv_desc_put16(&desc, 16, filter_index);
    uint16_t commandFlags = static_cast<uint16_t>((set_filter ? kWolSetFilter : 0) | (no_wol_tco ? kWolNoTco : 0));
    dorv_desc_put16(&desc, 18, commandFlags);
    uint16_t validFlags =
        static_cast<uint16_t>((filter_valid ? kWolFilterValid : 0) | (no_wol_tco_valid ? kWolNoTcoValid : 0));
    dorv_desc_put16(&desc, 20, validFlags);
    uint8_t copy[kWolFilterSize] = {};
    if (filter != nullptr) {
        dorv_memcpy(copy, filter, kWolFilterSize, DORV_NONDMA_TO_NONDMA);
    }
    return dorv_aq_send_cmd(hw, &desc, copy, kWolFilterSize, details);
}

dorv_status dorv_aq_get_wake_event_reason(struct dorv_hw *hw, uint16_t *wake_reason,
                                          struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_WAKE_REASON);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status == DORV_SUCCESS && wake_reason != nullptr) {
        *wake_reason = dorv_desc_get16(&desc, 18);
    }
    return status;
}

dorv_status dorv_aq_clear_all_wol_filters(struct dorv_hw *hw, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_CLEAR_ALL_WOL_FILTERS);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_get_mac_addr(struct dorv_hw *hw, uint8_t *mac_addr)
{
    uint8_t addresses[DORV_AQC_MAC_ADDRESS_BUFFER_SIZE] = {};
    uint16_t flags = 0;
    dorv_status status = dorv_aq_mac_address_read(hw, &flags, addresses, nullptr);
    if ((flags & DORV_AQC_LAN_ADDR_VALID) != 0) {
        dorv_memcpy(mac_addr, addresses + kLanAddressOffset, kMacLength, DORV_NONDMA_TO_NONDMA);
    }
    return status;
}

dorv_status dorv_get_port_mac_addr(struct dorv_hw *hw, uint8_t *mac_addr)
{
    uint8_t addresses[DORV_AQC_MAC_ADDRESS_BUFFER_SIZE] = {};
    uint16_t flags = 0;
    dorv_status status = dorv_aq_mac_address_read(hw, &flags, addresses, nullptr);
    if (status != DORV_SUCCESS) {
        return status;
    }
    if ((flags & DORV_AQC_PORT_ADDR_VALID) == 0) {
        return DORV_ERR_INVALID_MAC_ADDR;
    }
    dorv_memcpy(mac_addr, addresses + kPortAddressOffset, kMacLength, DORV_NONDMA_TO_NONDMA);
    return DORV_SUCCESS;
}

void dorv_clear_pxe_mode(struct dorv_hw *hw)
{
    if (hw->fpga_platform) {
        dorv_wr32(hw, kPxeModeRegister, dorv_rd32(hw, kPxeModeRegister) | kPxeModeDone);
        return;
    }
    if (dorv_aq_send_queue_alive(hw)) {
        (void)dorv_aq_clear_pxe_mode(hw, nullptr);
    }
}
