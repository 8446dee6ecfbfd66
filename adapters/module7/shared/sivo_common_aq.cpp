// Admin commands of the 100-gigabit bring-up: firmware and API version,
// driver version, queue shutdown, PF context, MAC address read and write,
// and the three commands without a name; and the register set-up of the
// default devices.
#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_port.h"

namespace {
constexpr uint16_t SIVO_AQC_MAN_MAC_READ_SWITCH = 0x0114;
constexpr uint8_t SIVO_AQC_MAN_MAC_LAN_ADDR_VALID = 0x10;
constexpr uint8_t SIVO_AQC_MAN_MAC_ADDR_TYPE_LAN = 0;
constexpr uint8_t SIVO_AQC_MAN_MAC_WR_SWITCH = 0x04;
constexpr uint32_t kMacEntrySize = 8;
constexpr uint8_t kMacReadSwitchPort = 20;
constexpr uint16_t kOpcode0682Param = 0x1129;
constexpr uint16_t kOpcode0682BufSize = 16;
constexpr uint8_t kOpcode0110Param = 2;

void sivo_set_port_mac(sivo_port_info *pi, const uint8_t *addr)
{
    for (uint32_t i = 0; i < SIVO_ETH_ALEN; i++) {
        pi->mac.lan_addr[i] = addr[i];
        pi->mac.perm_addr[i] = addr[i];
    }
}
} // namespace

sivo_status sivo_aq_get_fw_ver(sivo_hw *hw, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_VER);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
    if (status == SIVO_SUCCESS) {
        hw->fw_build = sivo_desc_get32(&desc, 20);
        hw->fw_branch = sivo_desc_get8(&desc, 24);
        hw->fw_major = sivo_desc_get8(&desc, 25);
        hw->fw_minor = sivo_desc_get8(&desc, 26);
        hw->fw_patch = sivo_desc_get8(&desc, 27);
        hw->api_branch = sivo_desc_get8(&desc, 28);
        hw->api_major = sivo_desc_get8(&desc, 29);
        hw->api_minor = sivo_desc_get8(&desc, 30);
        hw->api_patch = sivo_desc_get8(&desc, 31);
    }
    return status;
}

sivo_status sivo_aq_report_driver_version(sivo_hw *hw, const sivo_driver_ver *dv, sivo_cmd_details *cd)
{
    if (dv == nullptr) {
        return SIVO_ERR_PARAM;
    }
    uint8_t text[SIVO_DRIVER_STRING_LEN] = {};
    uint16_t len = 0;
    while (len < SIVO_DRIVER_STRING_LEN && dv->driver_string[len] != 0 && dv->driver_string[len] <= 0x7F) {
        text[len] = dv->driver_string[len];
        len++;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_DRIVER_VER);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set32(&desc, 16, dv->driver_version);
    return sivo_aq_send_cmd(hw, &desc, text, len, cd);
}

sivo_status sivo_aq_queue_shutdown(sivo_hw *hw, sivo_ctrlq *, bool unloading)
{
    if (hw->tools_q_mode) {
        return SIVO_SUCCESS;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_Q_SHUTDOWN);
    if (unloading) {
        sivo_desc_set8(&desc, 16, 1);
    }
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, nullptr);
}

sivo_status sivo_aq_set_pf_context(sivo_hw *hw, uint8_t pf_ctx, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_PF_CONTEXT);
    sivo_desc_set8(&desc, 16, pf_ctx);
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
}

sivo_status sivo_aq_opcode_02a4(sivo_hw *hw)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_02A4);
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, nullptr);
}

sivo_status sivo_aq_opcode_0682(sivo_hw *hw, uint16_t arg1, uint16_t arg2, uint16_t arg3, uint32_t *result)
{
    uint8_t buf[kOpcode0682BufSize] = {};
    KepPutLe16(buf, arg1);
    KepPutLe16(buf + 2, static_cast<uint16_t>(arg2 | (arg3 & 0xF)));
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0682);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_BUF | SIVO_AQ_FLAG_RD);
    KepAdminQSetDataLength(&desc, kOpcode0682BufSize);
    sivo_desc_set8(&desc, 16, 0);
    sivo_desc_set16(&desc, 18, kOpcode0682Param);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, sizeof(buf), nullptr);
    if (status == SIVO_SUCCESS && result != nullptr) {
        *result = KepGetLe32(buf);
    }
    return status;
}

void sivo_aq_opcode_0110(sivo_hw *hw)
{
    if (!sivo_check_sq_alive(hw, &hw->adminq)) {
        return;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_0110);
    sivo_desc_set8(&desc, 16, kOpcode0110Param);
    (void)sivo_aq_send_cmd(hw, &desc, nullptr, 0, nullptr);
}

void sivo_default_dev_reg_init(sivo_hw *hw)
{
    if (hw->full_init && hw->default_dev_id) {
        sivo_wr32(hw, 0x994E0, 0x101);
        sivo_wr32(hw, 0x994E4, 0x101);
    }
    if (hw->full_init) {
        sivo_wr32(hw, 0xFC0B8, (sivo_rd32(hw, 0xFC0B8) & ~0x3F80u) | 0x1F80u);
        sivo_wr32(hw, 0x2D2D68, 0x10200400);
        sivo_wr32(hw, 0x2D2DA8, 8);
    }
    if (hw->switch_mode && !hw->tools_q_mode) {
        sivo_wr32(hw, 0x2300F8, 0x80000001);
        sivo_wr32(hw, 0x2300FC, 0x80000002);
    }
}

sivo_status sivo_aq_manage_mac_read(sivo_hw *hw, void *buf, uint16_t buf_size, sivo_cmd_details *cd)
{
    if (hw->num_ports == 0) {
        return SIVO_ERR_NOT_READY;
    }
    if (buf_size < 2 * kMacEntrySize) {
        return SIVO_ERR_BUF_TOO_SHORT;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_MANAGE_MAC_READ);
    if (hw->switch_mode) {
        sivo_desc_set16(&desc, 18, SIVO_AQC_MAN_MAC_READ_SWITCH);
    }
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if ((sivo_desc_get8(&desc, 16) & SIVO_AQC_MAN_MAC_LAN_ADDR_VALID) == 0) {
        sivo_debug_print(hw, SIVO_DBG_INIT, "got invalid MAC address\n");
        return SIVO_ERR_CFG;
    }
    const uint8_t *entries = static_cast<const uint8_t *>(buf);
    uint32_t count = sivo_desc_get8(&desc, 20);
    if (count > buf_size / kMacEntrySize) {
        count = buf_size / kMacEntrySize;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *entry = entries + kMacEntrySize * i;
        if (entry[1] != SIVO_AQC_MAN_MAC_ADDR_TYPE_LAN) {
            continue;
        }
        if (!hw->switch_mode) {
            sivo_set_port_mac(hw->port_info, entry + 2);
            break;
        }
        // Only the switch's own entry has a port record to receive it: the
        // lowest enabled port's.
        if (entry[0] == kMacReadSwitchPort) {
            for (uint32_t p = 0; p <= SIVO_MAX_PORT_INDEX; p++) {
                if (hw->ena_lports & (1u << p)) {
                    sivo_set_port_mac(&hw->port_info[p], entry + 2);
                    break;
                }
            }
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_aq_manage_mac_write(sivo_hw *hw, uint8_t lport, const uint8_t *mac_addr, uint8_t flags,
                                     sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_MANAGE_MAC_WRITE);
    if (hw->switch_mode) {
        sivo_desc_set8(&desc, 16, lport);
        flags |= SIVO_AQC_MAN_MAC_WR_SWITCH;
    }
    sivo_desc_set8(&desc, 17, flags);
    for (uint32_t i = 0; i < SIVO_ETH_ALEN; i++) {
        sivo_desc_set8(&desc, 18 + i, mac_addr[i]);
    }
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
}
