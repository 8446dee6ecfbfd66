// Admin commands for the firmware version, the driver version, the PF
// context, shared resources and the capability lists.
#include "dorv_aq_cmds.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_osdep.h"

namespace {
constexpr uint32_t kDriverStringMax = 32;
constexpr uint8_t kLastPrintable = 0x7F;
} // namespace

dorv_status dorv_aq_get_fw_ver(struct dorv_hw *hw, uint16_t *fw_major_version, uint16_t *fw_minor_version,
                               uint32_t *fw_build, uint16_t *api_major_version, uint16_t *api_minor_version,
                               struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_VERSION);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (status != DORV_SUCCESS) {
        return status;
    }
    uint16_t fwMajor = dorv_desc_get16(&desc, 24);
    uint16_t fwMinor = dorv_desc_get16(&desc, 26);
    uint16_t apiMajor = dorv_desc_get16(&desc, 28);
    uint16_t apiMinor = dorv_desc_get16(&desc, 30);
    // Firmware after 4.1 that still reports API 1.1 implements API 1.2.
    if (apiMajor == 1 && apiMinor == 1 && (fwMajor > 4 || (fwMajor == 4 && fwMinor > 1))) {
        apiMinor = 2;
    }
    if (fw_build != nullptr) {
        *fw_build = dorv_desc_get32(&desc, 20);
    }
    if (fw_major_version != nullptr) {
        *fw_major_version = fwMajor;
    }
    if (fw_minor_version != nullptr) {
        *fw_minor_version = fwMinor;
    }
    if (api_major_version != nullptr) {
        *api_major_version = apiMajor;
    }
    if (api_minor_version != nullptr) {
        *api_minor_version = apiMinor;
    }
    return DORV_SUCCESS;
}

dorv_status dorv_aq_send_driver_version(struct dorv_hw *hw, const struct dorv_driver_version *dv,
                                        struct dorv_asq_cmd_details *details)
{
    if (dv == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_DRIVER_VERSION);
    dorv_desc_add_buffer_flags(&desc, 0, true);
    dorv_desc_put8(&desc, 16, dv->major_version);
    dorv_desc_put8(&desc, 17, dv->minor_version);
    dorv_desc_put8(&desc, 18, dv->build_version);
    dorv_desc_put8(&desc, 19, dv->subbuild_version);
    uint16_t length = 0;
    while (length < kDriverStringMax && dv->driver_string[length] != 0 && dv->driver_string[length] <= kLastPrintable) {
        length++;
    }
    uint8_t text[kDriverStringMax];
    dorv_memcpy(text, dv->driver_string, length, DORV_NONDMA_TO_NONDMA);
    return dorv_aq_send_cmd(hw, &desc, text, length, details);
}

dorv_status dorv_aq_set_pf_context(struct dorv_hw *hw, uint8_t pf_id, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_PF_CONTEXT);
    dorv_desc_put8(&desc, 16, pf_id);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_request_resource(struct dorv_hw *hw, uint16_t resource, uint16_t access, uint32_t sdp_number,
                                     uint64_t *timeout, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_REQUEST_RESOURCE);
    dorv_desc_put16(&desc, 16, resource);
    dorv_desc_put16(&desc, 18, access);
    dorv_desc_put32(&desc, 24, sdp_number);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    if (timeout != nullptr && (status == DORV_SUCCESS || hw->aq.asq_last_status == DORV_AQ_RC_EBUSY)) {
        *timeout = dorv_desc_get32(&desc, 20);
    }
    if (status != DORV_SUCCESS && hw->aq.asq_last_status == DORV_AQ_RC_EACCES) {
        return DORV_ERR_RESOURCE_ALREADY_OWNED;
    }
    return status;
}

dorv_status dorv_aq_release_resource(struct dorv_hw *hw, uint16_t resource, uint32_t sdp_number,
                                     struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_RELEASE_RESOURCE);
    dorv_desc_put16(&desc, 16, resource);
    dorv_desc_put32(&desc, 24, sdp_number);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_discover_capabilities(struct dorv_hw *hw, void *buff, uint16_t buff_size, uint16_t *data_size,
                                          uint16_t list_type_opc, struct dorv_asq_cmd_details *details)
{
    if (list_type_opc != DORV_AQC_OPC_LIST_FUNC_CAPABILITIES && list_type_opc != DORV_AQC_OPC_LIST_DEV_CAPABILITIES) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, list_type_opc);
    dorv_desc_add_buffer_flags(&desc, buff_size, false);
    KepAdminQSetDataLength(&desc, buff_size);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, buff, buff_size, details);
    if (data_size != nullptr) {
        *data_size = KepAdminQGetDataLength(&desc);
    }
    if (status == DORV_SUCCESS) {
        // Never more elements than the buffer holds.
        uint32_t count = dorv_desc_get32(&desc, 20);
        uint32_t room = buff_size / DORV_AQC_CAP_ELEMENT_SIZE;
        dorv_parse_capabilities(hw, buff, count < room ? count : room, list_type_opc);
    }
    return status;
}
