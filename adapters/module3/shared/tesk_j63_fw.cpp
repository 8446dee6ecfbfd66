// The J63 firmware commands of the shared code: version, driver version,
// PF context, resource request and release, capability lists, receive
// disable and the firmware-log configuration. Each fills a descriptor and
// sends it with tesk_aci_send_cmd; descriptor byte n is parameter byte
// n - 16.
#include "tesk_j63_fw.h"

#include <cstring>
#include <memory>
#include <new>

#include "kepdebugcategories.h"
#include "tesk_common.h"

namespace {

// Parameter offsets of the descriptor bytes the commands use.
constexpr uint32_t kByte16 = 0;
constexpr uint32_t kByte18 = 2;
constexpr uint32_t kByte20 = 4;
constexpr uint32_t kByte22 = 6;
constexpr uint32_t kByte24 = 8;
constexpr uint32_t kByte28 = 12;

// One firmware-log entry in the command buffers: u16 module id, 8-bit
// level, one zero byte.
constexpr uint32_t kFwlogEntryBytes = 4;

} // namespace

tesk_aci_list_caps_elem tesk_aci_read_caps_elem(const uint8_t *buf, uint32_t index)
{
    const uint8_t *p = buf + index * TESK_ACI_CAP_ELEM_SIZE;
    auto u32 = [p](uint32_t at) {
        return static_cast<uint32_t>(p[at]) | static_cast<uint32_t>(p[at + 1]) << 8 |
               static_cast<uint32_t>(p[at + 2]) << 16 | static_cast<uint32_t>(p[at + 3]) << 24;
    };
    tesk_aci_list_caps_elem elem = {};
    elem.cap = static_cast<uint16_t>(p[0] | p[1] << 8);
    elem.major_ver = p[2];
    elem.minor_ver = p[3];
    elem.number = u32(4);
    elem.logical_id = u32(8);
    elem.phys_id = u32(12);
    return elem;
}

int32_t tesk_aci_get_fw_ver(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_VER);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status == TESK_SUCCESS) {
        hw->fw_build = KepAdminQGetParameter32(&desc, kByte20);
        hw->fw_branch = KepAdminQGetParameter8(&desc, kByte24);
        hw->fw_maj_ver = KepAdminQGetParameter8(&desc, kByte24 + 1);
        hw->fw_min_ver = KepAdminQGetParameter8(&desc, kByte24 + 2);
        hw->fw_patch = KepAdminQGetParameter8(&desc, kByte24 + 3);
        hw->api_branch = KepAdminQGetParameter8(&desc, kByte28);
        hw->api_maj_ver = KepAdminQGetParameter8(&desc, kByte28 + 1);
        hw->api_min_ver = KepAdminQGetParameter8(&desc, kByte28 + 2);
        hw->api_patch = KepAdminQGetParameter8(&desc, kByte28 + 3);
    }
    return status;
}

int32_t tesk_aci_send_driver_ver(tesk_hw *hw, const tesk_driver_ver *dv)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr || dv == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_DRIVER_VER);
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | TESK_ACI_FLAG_RD);
    KepAdminQSetParameter8(&desc, kByte16, dv->major_ver);
    KepAdminQSetParameter8(&desc, kByte16 + 1, dv->minor_ver);
    KepAdminQSetParameter8(&desc, kByte16 + 2, dv->build_ver);
    KepAdminQSetParameter8(&desc, kByte16 + 3, dv->subbuild_ver);
    // The string runs to its first byte that is not a positive signed
    // 8-bit value (its terminator or a byte of 0x80 and above).
    uint16_t len = 0;
    while (len < TESK_DRV_VER_STR_LEN && static_cast<int8_t>(dv->driver_string[len]) > 0) {
        ++len;
    }
    uint8_t text[TESK_DRV_VER_STR_LEN];
    std::memcpy(text, dv->driver_string, sizeof(text));
    return tesk_aci_send_cmd(hw, &desc, text, len);
}

int32_t tesk_set_fw_drv_ver_J63(tesk_hw *hw, uint8_t maj, uint8_t min, uint8_t build, uint8_t sub, uint16_t len,
                                const char *driver_ver)
{
    TESK_DEBUG_ENTER();
    if (len == 0 || driver_ver == nullptr) {
        return TESK_ERR_PARAM;
    }
    tesk_driver_ver dv = {};
    dv.major_ver = maj;
    dv.minor_ver = min;
    dv.build_ver = build;
    dv.subbuild_ver = sub;
    std::memcpy(dv.driver_string, driver_ver, len < TESK_DRV_VER_STR_LEN ? len : TESK_DRV_VER_STR_LEN);
    return tesk_aci_send_driver_ver(hw, &dv);
}

int32_t tesk_aci_set_pf_context(tesk_hw *hw, uint8_t pf_id)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SET_PF_CONTEXT);
    KepAdminQSetParameter8(&desc, kByte16, pf_id);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_req_res(tesk_hw *hw, uint16_t res, uint16_t access, uint32_t *timeout)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr || timeout == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_REQ_RES);
    KepAdminQSetParameter16(&desc, kByte16, res);
    KepAdminQSetParameter16(&desc, kByte18, access);
    KepAdminQSetParameter32(&desc, kByte20, *timeout);
    KepAdminQSetParameter32(&desc, kByte24, 0);
    *timeout = 0;
    int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    // The NVM resource: the firmware's answer always says how long the
    // resource stays held (by us or by its current owner), and any failure
    // is an ACI error.
    if (res == TESK_NVM_RES_ID) {
        *timeout = KepAdminQGetParameter32(&desc, kByte20);
        if (status != TESK_SUCCESS) {
            status = TESK_ERR_ACI_ERROR;
        }
        return status;
    }
    if (status == TESK_SUCCESS || hw->aci_last_status == TESK_ACI_RC_EBUSY) {
        *timeout = KepAdminQGetParameter32(&desc, kByte20);
    }
    return status;
}

int32_t tesk_aci_release_res(tesk_hw *hw, uint16_t res)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_RELEASE_RES);
    KepAdminQSetParameter16(&desc, kByte16, res);
    KepAdminQSetParameter32(&desc, kByte24, 0);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_list_caps(tesk_hw *hw, void *buf, uint16_t buf_size, uint32_t *cap_count, uint16_t opc)
{
    TESK_DEBUG_ENTER();
    if (opc != TESK_ACI_OPC_LIST_FUNC_CAPS && opc != TESK_ACI_OPC_LIST_DEV_CAPS) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, opc);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, buf, buf_size);
    if (cap_count != nullptr) {
        *cap_count = KepAdminQGetParameter32(&desc, kByte20);
    }
    return status;
}

int32_t tesk_aci_disable_rx(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_DISABLE_RXEN);
    KepAdminQSetParameter8(&desc, kByte16, static_cast<uint8_t>(hw->bus.func));
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_fwlog_set(tesk_hw *hw, const tesk_fwlog_module_entry *entries, uint16_t num_entries,
                           uint16_t options, uint16_t log_resolution)
{
    TESK_DEBUG_ENTER();
    if (entries == nullptr && num_entries != 0) {
        return TESK_ERR_PARAM;
    }
    const uint32_t size = static_cast<uint32_t>(num_entries) * kFwlogEntryBytes;
    if (size > TESK_ACI_MAX_BUFFER_SIZE) {
        return TESK_ERR_PARAM;
    }
    std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (!buf) {
        return TESK_ERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < num_entries; ++i) {
        uint8_t *e = buf.get() + i * kFwlogEntryBytes;
        e[0] = static_cast<uint8_t>(entries[i].module_id);
        e[1] = static_cast<uint8_t>(entries[i].module_id >> 8);
        e[2] = entries[i].log_level;
        e[3] = 0;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_FW_LOGS_CONFIG);
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | TESK_ACI_FLAG_RD);
    uint8_t flags = TESK_FWLOG_CMD_SET_VALID;
    if ((options & TESK_FWLOG_OPTION_ARQ_ENA) != 0) {
        flags |= TESK_FWLOG_CMD_ARQ_ENA;
    }
    if ((options & TESK_FWLOG_OPTION_UART_ENA) != 0) {
        flags |= TESK_FWLOG_CMD_UART_ENA;
    }
    KepAdminQSetParameter8(&desc, kByte16, flags);
    KepAdminQSetParameter16(&desc, kByte20, log_resolution);
    KepAdminQSetParameter16(&desc, kByte22, num_entries);
    return tesk_aci_send_cmd(hw, &desc, buf.get(), static_cast<uint16_t>(size));
}

int32_t tesk_aci_fwlog_get(tesk_hw *hw, tesk_fwlog_cfg *cfg)
{
    TESK_DEBUG_ENTER();
    if (cfg == nullptr) {
        return TESK_ERR_PARAM;
    }
    *cfg = tesk_fwlog_cfg{};
    std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[TESK_FWLOG_BUFFER_SIZE]);
    if (!buf) {
        return TESK_ERR_NO_MEMORY;
    }
    std::memset(buf.get(), 0, TESK_FWLOG_BUFFER_SIZE);
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_FW_LOGS_QUERY);
    KepAdminQSetParameter8(&desc, kByte16, TESK_FWLOG_CMD_IS_REGISTERED);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, buf.get(), TESK_FWLOG_BUFFER_SIZE);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to get FW log configuration\n", __func__);
        return status;
    }
    uint16_t count = KepAdminQGetParameter16(&desc, kByte22);
    if (count < TESK_FWLOG_MODULE_ENTRIES) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: FW returned less than the expected number of FW log module IDs\n",
                      __func__);
    } else if (count > TESK_FWLOG_MODULE_ENTRIES) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                      "%s: FW returned more than expected number of FW log module IDs, setting module_id_cnt to "
                      "software expected max %u\n",
                      __func__, TESK_FWLOG_MODULE_ENTRIES);
        count = TESK_FWLOG_MODULE_ENTRIES;
    }
    cfg->log_resolution = KepAdminQGetParameter8(&desc, kByte20);
    const uint8_t flags = KepAdminQGetParameter8(&desc, kByte16);
    if ((flags & TESK_FWLOG_CMD_ARQ_ENA) != 0) {
        cfg->options |= TESK_FWLOG_OPTION_ARQ_ENA;
    }
    if ((flags & TESK_FWLOG_CMD_UART_ENA) != 0) {
        cfg->options |= TESK_FWLOG_OPTION_UART_ENA;
    }
    if ((flags & TESK_FWLOG_CMD_IS_REGISTERED) != 0) {
        cfg->options |= TESK_FWLOG_OPTION_IS_REGISTERED;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *e = buf.get() + i * kFwlogEntryBytes;
        cfg->module_entries[i].module_id = static_cast<uint16_t>(e[0] | e[1] << 8);
        cfg->module_entries[i].log_level = e[2];
    }
    return status;
}
