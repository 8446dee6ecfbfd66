// The LLDP and DCB admin commands of the 100-gigabit shared code: MIB get,
// MIB-change events, TLV add, update and delete, LLDP agent stop and start,
// the CEE configuration, the DCBX agent, PFC ignore and mode, the DCB
// parameters, and the DCBX status register.
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_dcb.h"
#include "sivo_osdep.h"

namespace {
// Wrappers that turn a typed call into one admin queue descriptor, send it through
// sivo_aq_send_cmd and return its status. The descriptor lives on the caller's stack and serves
// both ways: parameters go in at fixed byte offsets, and short results are read back from the same
// descriptor after the send. SendPlain covers commands with one parameter byte and no buffer,
// SendTlv those that hand a TLV to the firmware. Pointers for such short results may be null when
// the value is not wanted. sivo_get_dcbx_status is the exception, as it reads a register instead
// of using the queue.
constexpr uint32_t kParam0 = 16;
constexpr uint32_t kParam1 = 17;
constexpr uint32_t kLocalLen = 18;
constexpr uint32_t kRemoteLen = 20;
// Bytes from 18 on are laid out per command, so names share offsets: byte 18 is the local length
// in a MIB answer, the TLV length in an add or delete and the old length in an update.
constexpr uint32_t kTlvLen = 18;
constexpr uint32_t kOldLen = 18;
constexpr uint32_t kNewOffset = 20;
constexpr uint32_t kNewLen = 22;
constexpr uint8_t kMibTypeM = 0x3;
constexpr uint8_t kBridgeTypeS = 2;
constexpr uint8_t kBridgeTypeM = 0x3 << kBridgeTypeS;
// Enable and disable are two distinct non-zero values, so the bool has to be mapped and cannot be
// stored directly.
constexpr uint8_t kMibChangeEnable = 2;
constexpr uint8_t kMibChangeDisable = 1;
constexpr uint8_t kStopShutdown = 0x1;
constexpr uint8_t kStopPersist = 0x2;
constexpr uint8_t kStart = 0x1;
// The persistent start keeps the start bit 0x1 and adds 0x2.
constexpr uint8_t kStartPersist = 0x3;
constexpr uint8_t kDcbxStart = 1;
constexpr uint8_t kPfcIgnoreSet = 0x80;
constexpr uint8_t kDcbParamsValid = 1;
constexpr uint32_t kDcbxStatusReg = 0x83000;

// The caller owns the descriptor because the answer comes back in it: the PFC mode and DCBX
// wrappers read parameter byte 0 after this returns.
sivo_status SendPlain(sivo_hw *hw, uint16_t opcode, uint8_t param0, sivo_cmd_details *cd,
                      KEP_ADMINQ_DESCRIPTOR *desc)
{
    sivo_fill_default_cmd_desc(desc, opcode);
    sivo_desc_set8(desc, kParam0, param0);
    return sivo_aq_send_cmd(hw, desc, nullptr, 0, cd);
}

// Puts the bridge type into bits 2-3 and cuts off what does not fit: type 1 gives 0x04, type 3
// gives 0x0C. Bits 0-1 stay clear, so the MIB get can OR its MIB type into them.
uint8_t BridgeByte(uint8_t bridge_type) { return static_cast<uint8_t>((bridge_type << kBridgeTypeS) & kBridgeTypeM); }

// A TLV command (add, delete, update): the TLV is input; the answer's data
// length is the MIB length.
sivo_status SendTlv(sivo_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size, uint16_t *mib_len,
                    sivo_cmd_details *cd)
{
    // RD marks the buffer as data the device reads. The MIB get and the CEE get do not set it,
    // since there the firmware fills the buffer.
    sivo_desc_set_rd(desc, SIVO_AQ_FLAG_RD);
    const sivo_status status = sivo_aq_send_cmd(hw, desc, buf, buf_size, cd);
    // After a failure the caller's length keeps its earlier value, so the status has to be checked
    // before the length is used.
    if (status == SIVO_SUCCESS && mib_len != nullptr) {
        *mib_len = KepAdminQGetDataLength(desc);
    }
    return status;
}
} // namespace

sivo_status sivo_aq_get_lldp_mib(sivo_hw *hw, uint8_t bridge_type, uint8_t mib_type, void *buf, uint16_t buf_size,
                                 uint16_t *local_len, uint16_t *remote_len, sivo_cmd_details *cd)
{
    if (buf == nullptr || buf_size == 0) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_LLDP_GET_MIB);
    // The remote MIB (1) of the nearest bridge (0) gives 0x01. The mask keeps a larger MIB type
    // from spilling into the bridge bits.
    sivo_desc_set8(&desc, kParam0, static_cast<uint8_t>((mib_type & kMibTypeM) | BridgeByte(bridge_type)));
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, buf, buf_size, cd);
    if (status == SIVO_SUCCESS) {
        if (local_len != nullptr) {
            *local_len = sivo_desc_get16(&desc, kLocalLen);
        }
        if (remote_len != nullptr) {
            *remote_len = sivo_desc_get16(&desc, kRemoteLen);
        }
    }
    return status;
}

sivo_status sivo_aq_cfg_lldp_mib_change(sivo_hw *hw, bool ena_update, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    return SendPlain(hw, SIVO_AQC_OPC_LLDP_MIB_CHG_EV, ena_update ? kMibChangeEnable : kMibChangeDisable, cd, &desc);
}

sivo_status sivo_aq_add_delete_lldp_tlv(sivo_hw *hw, uint8_t bridge_type, bool add_lldp_tlv, void *buf,
                                        uint16_t buf_size, uint16_t tlv_len, uint16_t *mib_len, sivo_cmd_details *cd)
{
    if (buf == nullptr || buf_size == 0 || tlv_len == 0) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    // Add and delete differ in the opcode alone; a delete needs the buffer and a non-zero TLV
    // length as well.
    sivo_fill_default_cmd_desc(&desc, add_lldp_tlv ? SIVO_AQC_OPC_LLDP_ADD_TLV : SIVO_AQC_OPC_LLDP_DELETE_TLV);
    sivo_desc_set8(&desc, kParam0, BridgeByte(bridge_type));
    sivo_desc_set16(&desc, kTlvLen, tlv_len);
    return SendTlv(hw, &desc, buf, buf_size, mib_len, cd);
}

sivo_status sivo_aq_update_lldp_tlv(sivo_hw *hw, uint8_t bridge_type, void *buf, uint16_t buf_size, uint16_t old_len,
                                    uint16_t new_len, uint16_t offset, uint16_t *mib_len, sivo_cmd_details *cd)
{
    // An offset of 0 is refused along with empty lengths, so an update cannot address position 0.
    if (buf == nullptr || buf_size == 0 || old_len == 0 || new_len == 0 || offset == 0) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_LLDP_UPDATE_TLV);
    sivo_desc_set8(&desc, kParam0, BridgeByte(bridge_type));
    sivo_desc_set16(&desc, kOldLen, old_len);
    sivo_desc_set16(&desc, kNewOffset, offset);
    // Old and new length travel separately, so the replacement may differ in size from the TLV it
    // replaces; the resulting MIB length comes back through mib_len.
    sivo_desc_set16(&desc, kNewLen, new_len);
    return SendTlv(hw, &desc, buf, buf_size, mib_len, cd);
}

sivo_status sivo_aq_stop_lldp(sivo_hw *hw, bool shutdown_lldp_agent, bool persist, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    // The two bits are independent: shutdown with persist gives 0x3, and neither gives 0, which is
    // still sent as a stop command.
    const uint8_t how = static_cast<uint8_t>((shutdown_lldp_agent ? kStopShutdown : 0) | (persist ? kStopPersist : 0));
    return SendPlain(hw, SIVO_AQC_OPC_LLDP_STOP, how, cd, &desc);
}

sivo_status sivo_aq_start_lldp(sivo_hw *hw, bool persist, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    return SendPlain(hw, SIVO_AQC_OPC_LLDP_START, persist ? kStartPersist : kStart, cd, &desc);
}

sivo_status sivo_aq_get_cee_dcb_cfg(sivo_hw *hw, uint8_t *buf, sivo_cmd_details *cd)
{
    if (buf == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_CEE_DCB_CFG);
    // The size is fixed here and not passed in, so buf must hold at least 32 bytes.
    return sivo_aq_send_cmd(hw, &desc, buf, SIVO_CEE_DCB_CFG_SIZE, cd);
}

sivo_status sivo_aq_start_stop_dcbx(sivo_hw *hw, bool start_dcbx_agent, bool *dcbx_agent_status,
                                    sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    const sivo_status status =
        SendPlain(hw, SIVO_AQC_OPC_LLDP_START_STOP_DCBX, start_dcbx_agent ? kDcbxStart : 0, cd, &desc);
    // Unlike the other result pointers, this one is written on failure too, as false. False alone
    // therefore does not show that the agent is stopped; the status has to be read with it.
    if (dcbx_agent_status != nullptr) {
        *dcbx_agent_status = status == SIVO_SUCCESS && sivo_desc_get8(&desc, kParam0) == kDcbxStart;
    }
    return status;
}

sivo_status sivo_aq_pfc_ignore(sivo_hw *hw, uint8_t tcmap, bool request, uint8_t *tcmap_ret, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_PFC_IGNORE);
    sivo_desc_set8(&desc, kParam0, tcmap);
    // The class bitmap is sent the same way in both cases; bit 7 of this second byte alone tells a
    // set request from the other kind.
    sivo_desc_set8(&desc, kParam1, request ? kPfcIgnoreSet : 0);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
    if (status == SIVO_SUCCESS && tcmap_ret != nullptr) {
        *tcmap_ret = sivo_desc_get8(&desc, kParam0);
    }
    return status;
}

sivo_status sivo_aq_query_pfc_mode(sivo_hw *hw, uint8_t *pfcmode_ret, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    const sivo_status status = SendPlain(hw, SIVO_AQC_OPC_QUERY_PFC_MODE, 0, cd, &desc);
    if (status == SIVO_SUCCESS && pfcmode_ret != nullptr) {
        *pfcmode_ret = sivo_desc_get8(&desc, kParam0);
    }
    return status;
}

sivo_status sivo_aq_set_pfc_mode(sivo_hw *hw, uint8_t pfc_mode, sivo_cmd_details *cd)
{
    // Modes 0 to 2 go to the firmware; 3 and above are refused without sending a command.
    if (pfc_mode > SIVO_AQC_PFC_MODE_MAX) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    const sivo_status status = SendPlain(hw, SIVO_AQC_OPC_SET_PFC_MODE, pfc_mode, cd, &desc);
    // The echo counts only after a successful send. Even then the call can end in
    // SIVO_ERR_NOT_SUPPORTED, when the echoed mode differs from the requested one.
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // The firmware echoes the mode it took.
    return sivo_desc_get8(&desc, kParam0) == pfc_mode ? SIVO_SUCCESS : SIVO_ERR_NOT_SUPPORTED;
}

sivo_status sivo_aq_set_dcb_params(sivo_hw *hw, bool dcb_enable, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_DCB_PARAMS);
    sivo_desc_set8(&desc, kParam0, dcb_enable ? 1 : 0);
    // The valid flag goes out for disabling as well as enabling; the choice itself is in parameter
    // 0.
    sivo_desc_set8(&desc, kParam1, kDcbParamsValid);
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
}

uint8_t sivo_get_dcbx_status(sivo_hw *hw)
{
    // Higher register bits are dropped: a raw value of 0x1A yields 2, SIVO_DCBX_STATUS_DONE.
    return static_cast<uint8_t>(sivo_rd32(hw, kDcbxStatusReg) & SIVO_DCBX_STATUS_M);
}
