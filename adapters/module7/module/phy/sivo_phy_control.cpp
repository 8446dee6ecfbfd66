// Control of a 100-gigabit adapter's PHY side: the PHY debug mode behind
// the PHY interface (the firmware's link management stands aside while the
// tool talks to the PHY), PHY flash ownership, whether the external PHY can
// be programmed, the port number, the identification LED, MAC loopback and
// link-change events.
#include "kepadminq.h"
#include "kepflash.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "sivo_caps.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_i.h"
#include "sivo_link.h"
#include "sivo_phy.h"
#include "sivo_port_cmds.h"
#include "sivo_status.h"
#include "sivo_svc_i.h"
#include "sivo_type.h"

namespace {

constexpr uint8_t kDebugModeBoth = 24;
constexpr uint8_t kDebugModeB = 16;
constexpr uint8_t kDebugModeA = 8;
constexpr uint8_t kDebugModeOff = 0;
constexpr uint32_t kPortNumberRegister = 0x1D2400;
constexpr uint32_t kPortNumberMask = 0x7;
// The device whose PHY is programmable whatever its capabilities say.
constexpr uint16_t kDeviceAlwaysProgrammable = 0x579F;
constexpr uint32_t kPhyKindNone = 0;

// Takes (the firmware's link management stands aside) or gives back the PHY
// interface through the PHY debug mode.
KEP_STATUS SwitchPhyInterface(KEP_ADAPTER_HANDLE Handle, bool Take, const char *Caller)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s.\n", Caller);
    const KEP_STATUS status = _KepSivoSetPhyDebugMode(Handle, false, Take);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog,
                      Take ? "Failed to enable PHY debug mode - error 0x%X (%s)\n"
                           : "Failed to disable PHY debug mode - error 0x%X (%s)\n",
                      status, KepGetStatusCodeText(status));
    }
    KepDebugPrint(kSivoModuleLog, "Exiting %s with status 0x%X.\n", Caller, status);
    return status;
}

} // namespace

KEP_STATUS _KepSivoSetPhyDebugMode(KEP_ADAPTER_HANDLE Handle, bool A, bool B)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t flag = A && B ? kDebugModeBoth : (B ? kDebugModeB : (A ? kDebugModeA : kDebugModeOff));
    const uint8_t index = hw->phy_node_part_number != 0 ? hw->phy_node_index : static_cast<uint8_t>(0);
    return _KepSivoUnderToolsQueue(Handle, [&] {
        const uint8_t port = static_cast<uint8_t>(KepGetPortNumber(Handle));
        return sivo_aq_set_phy_control(hw, port, flag, index) == SIVO_SUCCESS ? KEP_SUCCESS
                                                                             : KEP_STATUS_ADMINQ_COMMAND_FAILED;
    });
}

KEP_STATUS _KepSivoAcquirePhyInterface(KEP_ADAPTER_HANDLE Handle)
{
    return SwitchPhyInterface(Handle, true, __func__);
}

KEP_STATUS _KepSivoReleasePhyInterface(KEP_ADAPTER_HANDLE Handle)
{
    return SwitchPhyInterface(Handle, false, __func__);
}

KEP_STATUS _KepSivoAcquirePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kSivoModuleLog, "Entering: %s\n", __func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q \n");
    } else {
        status = KepAcquireFlashOwnership(Handle, true);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get NVM ownership (to arbitrate PHY flash access).\n");
        } else {
            status = _KepSivoAcquirePhyInterface(Handle);
            if (status != KEP_SUCCESS) {
                (void)KepReleaseFlashOwnership(Handle);
                KepDebugPrint(kSivoModuleLog, "ERROR: Failed to turn off FW link management.\n");
            }
        }
        if (status != KEP_SUCCESS) {
            (void)_KepSivoReleaseToolsAq(adapter);
            KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
        } else {
            adapter->ApiState.PhyFlashOwned = 1;
        }
    }
    KepDebugPrint(kSivoModuleLog, "Exiting %s with status 0x%X.\n", __func__, status);
    return status;
}

KEP_STATUS _KepSivoReleasePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kSivoModuleLog, "Entering: %s\n", __func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (_KepSivoReleasePhyInterface(Handle) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to turn on FW link management.\n");
    }
    KEP_STATUS status = KepReleaseFlashOwnership(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to release NVM ownership (to arbitrate PHY flash access).\n");
        return status;
    }
    status = _KepSivoReleaseToolsAq(adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed during releasing tools Q\n");
    }
    adapter->ApiState.PhyFlashOwned = 0;
    return status;
}

KEP_STATUS _KepSivoIsPhyProgrammable(KEP_ADAPTER_HANDLE Handle, bool *Programmable)
{
    KepDebugPrint(kSivoModuleLog, "Entering: %s\n", __func__);
    if (Programmable == nullptr) {
        KepDebugPrint(kSivoModuleLog, "Invalid argument\n");
        return KEP_INVALID_PARAMETER;
    }
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(kSivoModuleLog, "Acquiring Tools Q\n");
    if (_KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle)) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (sivo_get_caps(hw) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Can't get device capabilities\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        bool found = hw->device_id == kDeviceAlwaysProgrammable;
        for (const sivo_ext_topo_dev_img &image : hw->dev_caps.common_cap.ext_topo_dev_img) {
            found = found || (image.part_num == hw->phy_node_part_number && image.prog_en != 0);
        }
        if (found) {
            KepDebugPrint(kSivoModuleLog, "Detected PHY is programmable\n");
            *Programmable = true;
        } else {
            KepDebugPrint(kSivoModuleLog, "Detected PHY is not programmable\n");
        }
    }
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    return status;
}

bool _KepSivoCanUpdatePhyFirmware(KEP_ADAPTER_HANDLE Handle)
{
    bool programmable = false;
    if (_KepSivoGetPhyType(Handle) != kPhyKindNone) {
        if (_KepSivoIsPhyProgrammable(Handle, &programmable) != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Cannot check if PHY FW update can be performed\n");
            return false;
        }
    }
    if (!programmable) {
        KepDebugPrint(kSivoModuleLog, "PHY FW update cannot be performed\n");
        return false;
    }
    KepDebugPrint(kSivoModuleLog, "PHY FW update can be performed\n");
    return true;
}

uint32_t _KepSivoGetPortNumber(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return 0;
    }
    return sivo_rd32(hw, kPortNumberRegister + 4u * hw->pf_id) & kPortNumberMask;
}

KEP_STATUS _KepSivoBlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (hw->port_info == nullptr) {
        KepDebugPrint(kSivoModuleLog, "Cannot access shared structures.\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        if (sivo_aq_set_port_id_led(hw->port_info, true, nullptr) != SIVO_SUCCESS) {
            return KEP_STATUS_ADMINQ_SEND_FAILED;
        }
        KepDelayMilliseconds(Seconds * 1000u);
        return sivo_aq_set_port_id_led(hw->port_info, false, nullptr) == SIVO_SUCCESS ? KEP_SUCCESS
                                                                                       : KEP_STATUS_ADMINQ_SEND_FAILED;
    });
}

KEP_STATUS _KepSivoSetMacLoopback(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "Adapter handle is not valid: %p\n", Handle);
        return KEP_INVALID_PARAMETER;
    }
    const sivo_status shared = sivo_aq_set_mac_loopback(hw, Enable, nullptr);
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Cannot set MAC loopback - AQ command failed: %s (%s)\n",
                      _KepSivoGetSharedCodeStatusText(shared), _KepSivoGetAqErrorText(hw->adminq.sq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    KepDebugPrint(kSivoModuleLog, "MAC Loopback successfully set to %s\n", Enable ? "enabled" : "disabled");
    return KEP_SUCCESS;
}

bool _KepSivoHasLinkChanged(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "%s Error - Invalid handle\n", __func__);
        return false;
    }
    if (_KepSivoIsToolsQInCsrs(adapter) || hw->mac_type == SIVO_MAC_TYPE_1) {
        return false;
    }
    bool changed = false;
    while (_KepSivoGetAdapter(Handle) != nullptr && hw->adminq.num_rq_entries != 0) {
        sivo_ctrlq_event event = {};
        uint16_t pending = 0;
        if (sivo_receive_rq_event(hw, &hw->adminq, &event, &pending) != SIVO_SUCCESS) {
            break;
        }
        changed = changed || KepAdminQGetOpcode(&event.desc) == SIVO_AQC_OPC_GET_LINK_STATUS;
        if (pending == 0) {
            break;
        }
    }
    return changed;
}
