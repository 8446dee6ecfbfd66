// Loopbacks the module builds itself: the internal switch (a VEB under the
// main VSI), the MAC loopback by MAC and lane registers, the MAC loopback
// of the emulation platform, and the line loopback.
#include "dorv_i.h"
#include "dorv_i_phy.h"
#include "dorv_link_ops.h"
#include "dorv_loopback.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_debug.h"

namespace {
constexpr uint8_t kTcMapFirst = 1;
constexpr uint16_t kValidSectionSwitch = 0x1;

// MAC control: the mode field (bits 10-8) and the bits the loopback changes.
constexpr uint32_t kModeField = 0x700u;
constexpr uint32_t kModeShift = 8;
constexpr uint32_t kModeAlternate = 5;
constexpr uint32_t kModeConfiguration = 4;
constexpr uint32_t kControlKeepOn = 0xDFFFF8FFu;
constexpr uint32_t kControlSetOn = 0x40000000u;
constexpr uint32_t kControlKeepOnQeb = 0xDFC8F8FCu;
constexpr uint32_t kControlSetOnQeb = 0x40080002u;
constexpr uint32_t kControlBit23 = 0x800000u;
constexpr uint32_t kControlKeepOff = 0x9FFFF8FFu;
constexpr uint32_t kControlSetOff = 0x20000000u;
constexpr uint32_t kLaneLoopback = 7;
constexpr uint32_t kLaneNormal = 1;
constexpr uint32_t kLanePort2Bits = 0x6u;
constexpr uint32_t kLanePort3Bits = 0x30u;

// The lanes of ports 2 and 3 are reached through the indirect pair.
void SetIndirectLaneBits(KEP_ADAPTER_HANDLE Handle, uint32_t Bits, bool On)
{
    (void)_KepDorvAqWriteRegister32(Handle, DORV_LANE_INDIRECT_ADDRESS, DORV_LANE_INDIRECT_TARGET);
    (void)_KepDorvAqModifyRegister32(Handle, DORV_LANE_INDIRECT_DATA, On ? 0u : Bits, On ? Bits : 0u);
}
} // namespace

KEP_STATUS _KepDorvSetLoopbackOnSwitch(KEP_ADAPTER_HANDLE Handle, uint32_t Mode, bool Enable)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (dorv_aq_get_vsi_params(hw, &hw->vsi_info, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: failed to get VSI parameters\n");
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    const bool withVeb = _KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_2 || Mode != DORV_LOOPBACK_MAC;
    struct dorv_vsi_info &vsi = hw->vsi_info;
    if (Enable) {
        vsi.valid_sections = 0;
        if (withVeb) {
            hw->veb_seid = 0;
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Create VEB\n");
            if (dorv_aq_add_veb(hw, vsi.uplink_seid, vsi.seid, kTcMapFirst, false, &hw->veb_seid, true, nullptr) !=
                DORV_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Cannot create VEB - HwStatus=%x\n", hw->aq.asq_last_status);
            } else {
                vsi.switch_id |= DORV_VSI_SWITCH_VEB;
            }
            vsi.valid_sections |= kValidSectionSwitch;
        } else {
            vsi.valid_sections = kValidSectionSwitch;
        }
        vsi.switch_id |= DORV_VSI_SWITCH_ALLOW_LOOPBACK;
        if (dorv_aq_update_vsi_params(hw, &vsi, nullptr) != DORV_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: failed to update VSI parameters\n");
            return KEP_STATUS_CONFIGURATION_FAILED;
        }
        return KEP_SUCCESS;
    }
    if (withVeb) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Disable VEB.\n");
        if (hw->veb_seid != 0) {
            uint16_t switchId = 0;
            if (dorv_aq_get_veb_parameters(hw, hw->veb_seid, &switchId, nullptr, nullptr, nullptr, nullptr, nullptr) != DORV_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "WARNING: Cannot find specified VEB with SEID: 0x%X.\n",
                              hw->veb_seid);
            } else if (dorv_aq_delete_element(hw, hw->veb_seid, nullptr) != DORV_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Can't disable VEB with SEID: 0x%X.\n", hw->veb_seid);
                return KEP_STATUS_CONFIGURATION_FAILED;
            }
        }
        hw->veb_seid = 0;
    }
    vsi.valid_sections |= kValidSectionSwitch;
    vsi.switch_id = static_cast<uint16_t>(vsi.switch_id & ~DORV_VSI_SWITCH_VEB);
    if (dorv_aq_update_vsi_params(hw, &vsi, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: failed to update VSI parameters\n");
    }
    return KEP_SUCCESS;
}

bool _KepDorvSetLoopbackModeMac(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    const uint32_t P = _KepDorvPortRegisterOffset(Handle);
    const uint32_t port = _KepDorvGetPortNumber(Handle);
    const uint32_t control = DORV_MAC_CONTROL + P;
    const uint32_t lane = port == 1 ? DORV_LANE_CONTROL_PORT1 : DORV_LANE_CONTROL_PORT0;
    const bool alternate = hw->speed_0x200_port || _KepDorvIsQebDevice(_KepDorvAdapter(Handle)->DeviceId);
    (void)_KepDorvSetPhyDebugMode(Handle, true, false);
    uint32_t value = 0;
    (void)_KepDorvAqReadRegister32(Handle, control, &value);
    if (Enable) {
        hw->saved_mac_control = value;
        value = _KepDorvIsQebDevice(_KepDorvAdapter(Handle)->DeviceId) ? (value & kControlKeepOnQeb) | kControlSetOnQeb
                                                                       : (value & kControlKeepOn) | kControlSetOn;
        uint32_t mode = 0;
        if (alternate) {
            (void)_KepDorvAqModifyRegister32(Handle, DORV_MAC_ALTERNATE + P, 0, DORV_MAC_ALTERNATE_LOOPBACK);
            mode = kModeAlternate;
        } else {
            (void)_KepDorvAqModifyRegister32(Handle, DORV_MAC_CONFIGURATION + P, 0, DORV_MAC_CONFIGURATION_LOOPBACK);
            mode = kModeConfiguration;
        }
        value = ((value & ~kModeField) | mode << kModeShift) & ~kControlBit23;
        (void)_KepDorvAqWriteRegister32(Handle, control, value);
        if (port <= 1) {
            (void)_KepDorvAqWriteRegister32(Handle, lane, kLaneLoopback);
        } else {
            SetIndirectLaneBits(Handle, port == 2 ? kLanePort2Bits : kLanePort3Bits, true);
        }
    } else {
        if (alternate) {
            (void)_KepDorvAqModifyRegister32(Handle, DORV_MAC_ALTERNATE + P, DORV_MAC_ALTERNATE_LOOPBACK, 0);
        } else {
            (void)_KepDorvAqModifyRegister32(Handle, DORV_MAC_CONFIGURATION + P, DORV_MAC_CONFIGURATION_LOOPBACK, 0);
        }
        value = (value & kControlKeepOff) | kControlSetOff | (hw->saved_mac_control & kModeField);
        (void)_KepDorvAqWriteRegister32(Handle, control, value);
        if (port <= 1) {
            (void)_KepDorvAqWriteRegister32(Handle, lane, kLaneNormal);
        } else {
            SetIndirectLaneBits(Handle, port == 2 ? kLanePort2Bits : kLanePort3Bits, false);
        }
    }
    (void)_KepDorvSetPhyDebugMode(Handle, false, false);
    return true;
}

bool _KepDorvSetFpgaLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    if (Mode != DORV_LOOPBACK_MAC && Mode != DORV_LOOPBACK_NONE) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "ERROR: Failed to set Loopback mode, only MAC loopback is supported on FPGA\n");
        return false;
    }
    const bool on = Mode == DORV_LOOPBACK_MAC;
    (void)_KepDorvAqModifyRegister32(Handle, DORV_MAC_CONFIGURATION, on ? 0u : DORV_MAC_CONFIGURATION_LOOPBACK,
                          on ? DORV_MAC_CONFIGURATION_LOOPBACK : 0u);
    return true;
}

KEP_STATUS _KepDorvSetLineLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    (void)_KepDorvAqModifyRegister32(Handle, DORV_LINE_LOOPBACK_FIRST, Enable ? 0u : DORV_LINE_LOOPBACK_FIRST_BIT,
                          Enable ? DORV_LINE_LOOPBACK_FIRST_BIT : 0u);
    (void)_KepDorvAqModifyRegister32(Handle, DORV_LINE_LOOPBACK_SECOND, Enable ? 0u : DORV_LINE_LOOPBACK_SECOND_BIT,
                          Enable ? DORV_LINE_LOOPBACK_SECOND_BIT : 0u);
    return KEP_SUCCESS;
}
