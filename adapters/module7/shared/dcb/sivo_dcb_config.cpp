// The DCB configuration of a port: reading the local and remote MIBs into
// the port's records (IEEE or CEE form), the start-up read of the current
// configuration, the MIB-change event switch and its events, and setting
// the local MIB from the port's local configuration.
#include <cstring>
#include <vector>

#include "sivo_aq_desc.h"
#include "sivo_dcb.h"
#include "sivo_osdep.h"
#include "sivo_service_cmds.h"

namespace {
// Keeps a port's local, desired and remote DCB records and its dcbx_status in step with the
// firmware. sivo_init_dcb reads them at start and can switch MIB-change events on;
// sivo_dcb_mib_change_event then updates the records from the event's message without sending a
// command. sivo_get_dcb_cfg chooses between CEE and IEEE form by whether the firmware has a CEE
// answer. In the other direction, sivo_set_dcb_cfg builds a MIB from the local record and sends
// it.
constexpr uint32_t kAqRcNoEntry = 2; // the firmware's "No such element"
constexpr uint32_t kEventParam = 16;
constexpr uint8_t kEventMibTypeM = 0x3;
constexpr uint8_t kEventKindS = 6;
constexpr uint8_t kEventKindCee = 1;
constexpr uint8_t kEventKindIeee = 2;

bool HasDcb(const sivo_hw *hw) { return hw->func_caps.common_cap.dcb != 0; }

// The flag is bit 3 and shares the byte with the status in bits 0-2, so both survive each other's
// updates: status 2 with the flag set reads 0x0A.
void SetSwLldp(sivo_port_info *pi, bool on)
{
    pi->dcbx_status = static_cast<uint8_t>(on ? pi->dcbx_status | SIVO_DCBX_SW_LLDP
                                              : pi->dcbx_status & ~SIVO_DCBX_SW_LLDP);
}

// Reads the DCBX status register into the port's status bits.
uint8_t ReadDcbxStatus(sivo_hw *hw, sivo_port_info *pi)
{
    const uint8_t status = sivo_get_dcbx_status(hw);
    // The old status is cleared before the new one is ORed in; otherwise 1 followed by 2 would
    // read as 3.
    pi->dcbx_status = static_cast<uint8_t>((pi->dcbx_status & ~SIVO_DCBX_STATUS_M) | status);
    return status;
}

// An event's message as a buffer of at least size bytes: the message,
// then zeros, so that a short message is never read past its end.
std::vector<uint8_t> EventMessage(const sivo_ctrlq_event *event, uint32_t size)
{
    std::vector<uint8_t> msg(size, 0);
    // The copy is bounded by three lengths: a message of 40 bytes in a 4096-byte buffer, with size
    // 32, copies 32.
    uint32_t len = event->msg_len < event->buf_len ? event->msg_len : event->buf_len;
    if (len > size) {
        len = size;
    }
    if (event->msg_buf != nullptr && len != 0) {
        std::memcpy(msg.data(), event->msg_buf, len);
    }
    return msg;
}
} // namespace

sivo_status sivo_aq_get_dcb_cfg(sivo_hw *hw, uint8_t mib_type, uint8_t bridgetype, sivo_dcbx_cfg *dcbcfg)
{
    auto *lldpmib = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_LLDPDU_SIZE));
    if (lldpmib == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_status status =
        sivo_aq_get_lldp_mib(hw, bridgetype, mib_type, lldpmib, SIVO_LLDPDU_SIZE, nullptr, nullptr, nullptr);
    // A failed read leaves dcbcfg untouched, because the parser runs only on a MIB that was really
    // fetched.
    if (status == SIVO_SUCCESS) {
        status = sivo_lldp_to_dcb_cfg(lldpmib, dcbcfg);
    }
    sivo_free(hw, lldpmib);
    return status;
}

sivo_status sivo_get_ieee_or_cee_dcb_cfg(sivo_port_info *pi, uint8_t dcbx_mode)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    // In CEE mode the local MIB goes to the desired record, as the local one is filled from the
    // CEE answer. A mode that is neither leaves a null pointer, which the parser refuses.
    sivo_dcbx_cfg *local = dcbx_mode == SIVO_DCBX_MODE_IEEE  ? &pi->dcb_local
                           : dcbx_mode == SIVO_DCBX_MODE_CEE ? &pi->dcb_desired
                                                             : nullptr;
    const sivo_status status =
        sivo_aq_get_dcb_cfg(hw, SIVO_AQ_LLDP_MIB_LOCAL, SIVO_AQ_LLDP_BRID_TYPE_NEAREST_BRID, local);
    // The remote read runs even when the local one failed. It has to be the last command before
    // sq_last_status is examined, because that value belongs to the latest command.
    sivo_status remote =
        sivo_aq_get_dcb_cfg(hw, SIVO_AQ_LLDP_MIB_REMOTE, SIVO_AQ_LLDP_BRID_TYPE_NEAREST_BRID, &pi->dcb_remote);
    // A link partner without a MIB is no error.
    if (remote != SIVO_SUCCESS && hw->adminq.sq_last_status == kAqRcNoEntry) {
        remote = SIVO_SUCCESS;
    }
    // A local error takes precedence over a remote one.
    return status != SIVO_SUCCESS ? status : remote;
}

sivo_status sivo_get_dcb_cfg(sivo_port_info *pi)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    uint8_t cee_cfg[SIVO_CEE_DCB_CFG_SIZE] = {};
    sivo_status status = sivo_aq_get_cee_dcb_cfg(pi->hw, cee_cfg, nullptr);
    if (status == SIVO_SUCCESS) {
        status = sivo_get_ieee_or_cee_dcb_cfg(pi, SIVO_DCBX_MODE_CEE);
        // Has to follow the read above, since the conversion looks for the iSCSI port in the
        // desired or remote record. It also runs when that read failed, so the local record can
        // change although an error is returned.
        sivo_cee_to_dcb_cfg(cee_cfg, pi);
        return status;
    }
    if (pi->hw->adminq.sq_last_status == kAqRcNoEntry) {
        // No CEE peer: the IEEE form.
        pi->dcb_local.dcbx_mode = SIVO_DCBX_MODE_IEEE;
        return sivo_get_ieee_or_cee_dcb_cfg(pi, SIVO_DCBX_MODE_IEEE);
    }
    return status;
}

sivo_status sivo_init_dcb(sivo_hw *hw, bool enable_mib_change)
{
    if (hw == nullptr || hw->port_info == nullptr) {
        return SIVO_ERR_PARAM;
    }
    if (!HasDcb(hw)) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    sivo_port_info *pi = hw->port_info;
    // Software LLDP is assumed until the firmware's configuration has been read, so the error
    // returns below leave the flag set.
    SetSwLldp(pi, true);
    const uint8_t status = ReadDcbxStatus(hw, pi);
    // Status values 3 to 6 match neither branch: nothing is read and the flag stays set, yet
    // events can still be enabled below.
    if (status == SIVO_DCBX_STATUS_DONE || status == SIVO_DCBX_STATUS_IN_PROGRESS ||
        status == SIVO_DCBX_STATUS_NOT_STARTED) {
        const sivo_status ret = sivo_get_dcb_cfg(pi);
        if (ret != SIVO_SUCCESS) {
            return ret;
        }
        SetSwLldp(pi, false);
    } else if (status == SIVO_DCBX_STATUS_DIS) {
        return SIVO_ERR_NOT_READY;
    }
    if (enable_mib_change) {
        const sivo_status ret = sivo_aq_cfg_lldp_mib_change(hw, true, nullptr);
        if (ret != SIVO_SUCCESS) {
            // The records were read, but later changes would not be reported, so the flag cleared
            // above is set again.
            SetSwLldp(pi, true);
            return ret;
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_cfg_lldp_mib_change(sivo_hw *hw, bool ena_mib)
{
    if (hw == nullptr || hw->port_info == nullptr) {
        return SIVO_ERR_PARAM;
    }
    if (!HasDcb(hw)) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    sivo_port_info *pi = hw->port_info;
    if (ReadDcbxStatus(hw, pi) == SIVO_DCBX_STATUS_DIS) {
        return SIVO_ERR_NOT_READY;
    }
    const sivo_status ret = sivo_aq_cfg_lldp_mib_change(hw, ena_mib, nullptr);
    if (ret == SIVO_SUCCESS) {
        // The flag is the inverse of the event switch and changes only once the firmware has
        // accepted the command.
        SetSwLldp(pi, !ena_mib);
    }
    return ret;
}

void sivo_dcb_mib_change_event(sivo_port_info *pi, const sivo_ctrlq_event *event)
{
    if (pi == nullptr || event == nullptr) {
        return;
    }
    // Bits 0-1 hold the MIB type and bits 6-7 the kind: 0x81 is an IEEE change of the remote MIB,
    // 0x40 a CEE change. Kinds 0 and 3 are ignored.
    const uint8_t param = sivo_desc_get8(&event->desc, kEventParam);
    const uint8_t mib_type = param & kEventMibTypeM;
    const uint8_t kind = param >> kEventKindS;
    if (kind == kEventKindIeee) {
        sivo_dcbx_cfg *cfg = mib_type == SIVO_AQ_LLDP_MIB_REMOTE ? &pi->dcb_remote : &pi->dcb_local;
        cfg->dcbx_mode = SIVO_DCBX_MODE_IEEE;
        const std::vector<uint8_t> mib = EventMessage(event, SIVO_LLDPDU_SIZE);
        (void)sivo_lldp_to_dcb_cfg(mib.data(), cfg);
    } else if (kind == kEventKindCee) {
        // Saved before the conversion overwrites the local record. With non-willing applications,
        // the iSCSI port lookup then reads this copy.
        pi->dcb_desired = pi->dcb_local;
        const std::vector<uint8_t> cee_cfg = EventMessage(event, SIVO_CEE_DCB_CFG_SIZE);
        sivo_cee_to_dcb_cfg(cee_cfg.data(), pi);
    }
}

sivo_status sivo_set_dcb_cfg(sivo_port_info *pi)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    auto *lldpmib = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_LLDPDU_SIZE));
    if (lldpmib == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    uint16_t miblen = 0;
    sivo_dcb_cfg_to_lldp(lldpmib, &miblen, &pi->dcb_local);
    const uint8_t mib_type =
        pi->dcb_local.app_mode == SIVO_DCBX_APPS_NON_WILLING ? SIVO_AQ_LLDP_MIB_CEE_NON_WILLING : 0;
    // Only the bytes the builder wrote are sent, not the whole 1500-byte buffer.
    const sivo_status status = sivo_aq_set_lldp_mib(hw, mib_type, lldpmib, miblen, nullptr);
    sivo_free(hw, lldpmib);
    return status;
}
