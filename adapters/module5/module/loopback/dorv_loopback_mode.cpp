// The port's loopback mode: read from the firmware's link status, the PHY,
// the internal switch or the MAC, and set by the road the firmware version
// and the board's PHY call for.
#include "dorv_device_groups.h"
#include "dorv_i.h"
#include "dorv_link_ops.h"
#include "dorv_loopback.h"
#include "dorv_module_aq.h"
#include "dorv_phy_qeb.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
// PHY types of a QEB port whose MAC loopback the firmware runs at level 2.
bool IsQebLevel2PhyType(uint32_t PhyType)
{
    return PhyType == 2 || PhyType == 3 || PhyType == 11 || PhyType == 12 || (PhyType >= 19 && PhyType <= 23);
}
constexpr uint32_t kNvmMapWithLevel1 = 0x1300003u;

// The link status's loopback byte.
constexpr uint8_t kLoopbackLow6 = 0x3F;
constexpr uint8_t kLoopbackExternalBit = 0x40;

// PHY registers of the loopback checks.
constexpr uint32_t kPagePhy22 = 22;
constexpr uint32_t kPageSelectLoopback = 6;
constexpr uint32_t kPagedLoopback = 18;
constexpr uint16_t kPagedLoopbackBit = 0x8;
constexpr uint32_t kExternalPage = 1;
constexpr uint32_t kExternalRegister = 0xE400;
constexpr uint16_t kExternalBit = 0x8000;
constexpr uint32_t kPcsPage = 3;
constexpr uint32_t kPcsRegister = 0x2000;
constexpr uint16_t kPcsBit = 0x4000;
constexpr uint32_t kPmaPage = 1;
constexpr uint32_t kPmaRegister = 0x0000;
constexpr uint16_t kPmaBit = 0x1;

bool ReadFirmwareVersion(KEP_ADAPTER_HANDLE Handle, uint32_t *Version)
{
    if (_KepDorvReadFwVersionFromFlash(Handle, Version) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read FW version from device. \n");
        return false;
    }
    return true;
}

bool Logged(bool Done, const char *Succeeded, const char *Failed)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", Done ? Succeeded : Failed);
    return Done;
}

bool ClearMode(KEP_ADAPTER_HANDLE Handle, uint32_t Current, uint32_t V)
{
    const uint16_t device = _KepDorvAdapter(Handle)->DeviceId;
    switch (Current) {
    case DORV_LOOPBACK_MAC:
        if (_KepDorvIsNewFirmwareGeneration1(Handle, V)) {
            return Logged(_KepDorvFirmwareLoopback(Handle, DORV_FW_LOOPBACK_OFF, 0, 0),
                          "AQ command for disabling MAC loopback succeeded. \n",
                          "AQ command for disabling MAC loopback failed. \n");
        }
        return _KepDorvSetLoopbackOnSwitch(Handle, DORV_LOOPBACK_MAC, false) == KEP_SUCCESS &&
               _KepDorvSetLoopbackModeMac(Handle, false);
    case DORV_LOOPBACK_PHY:
        if (_KepDorvIsQebDevice(device)) {
            return _KepDorvQebSetPmaLoopback(Handle, false) != 0;
        }
        if (device == DORV_DEVICE_TAMSKER) {
            return _KepDorvDisablePhyLoopbackTmsk(Handle);
        }
        return _KepDorvIsBroadcomDevice(device) && _KepDorvFirmwareLoopback(Handle, DORV_FW_LOOPBACK_OFF, 0, 0);
    case DORV_LOOPBACK_EXTERNAL:
        if (device == DORV_DEVICE_TAMSKER) {
            return _KepDorvDisableExternalLoopbackTmsk(Handle);
        }
        if (_KepDorvIsExternalLoopbackByTypeDevice(device)) {
            return V > DORV_FW_VERSION_3_0 && _KepDorvFirmwareLoopback(Handle, DORV_FW_LOOPBACK_EXTERNAL_OFF, 0, 0);
        }
        return device == DORV_DEVICE_BROADCOM_101F && _KepDorvFirmwareLoopback(Handle, DORV_FW_LOOPBACK_OFF, 0, 0);
    case DORV_LOOPBACK_SWITCH:
        if (_KepDorvSetLoopbackOnSwitch(Handle, DORV_LOOPBACK_SWITCH, false) != KEP_SUCCESS) {
            return false;
        }
        _KepDorvHw(Handle)->switch_loopback = false;
        return true;
    case DORV_LOOPBACK_PHY_SECOND:
        if (_KepDorvIsQebDevice(device)) {
            return _KepDorvQebSetPcsLoopback(Handle, false) != 0;
        }
        return _KepDorvIsBroadcomDevice(device) && _KepDorvFirmwareLoopback(Handle, DORV_FW_LOOPBACK_OFF, 0, 0);
    default:
        return false;
    }
}

bool EnableMac(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t V = 0;
    if (!ReadFirmwareVersion(Handle, &V)) {
        return false;
    }
    if (!_KepDorvIsNewFirmwareGeneration1(Handle, V)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "AQ command for enabling MAC loopback is not implemented, reverting to old method \n");
        (void)_KepDorvSetLoopbackOnSwitch(Handle, DORV_LOOPBACK_MAC, true);
        return _KepDorvSetLoopbackModeMac(Handle, true);
    }
    const uint16_t device = _KepDorvAdapter(Handle)->DeviceId;
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint8_t third = 0;
    if (_KepDorvIsQebDevice(device)) {
        if (dorv_aq_get_link_info(hw, true, nullptr, nullptr) != DORV_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "AQ command before enabling MAC loopback failed. \n");
        } else if (IsQebLevel2PhyType(hw->link_info.phy_type)) {
            third = 2;
        }
    }
    uint32_t map = 0;
    if (device == DORV_DEVICE_BROADCOM_101F && _KepDorvGetNvmMapVersion(Handle, &map, nullptr, nullptr, 0) == KEP_SUCCESS &&
        map < kNvmMapWithLevel1) {
        third = 1;
    }
    return Logged(_KepDorvFirmwareLoopback(Handle, DORV_FW_LOOPBACK_MAC, 0, third),
                  "AQ command for enabling MAC loopback succeeded. \n",
                  "AQ command for enabling MAC loopback failed. \n");
}

bool SetMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode, uint32_t V)
{
    const uint16_t device = _KepDorvAdapter(Handle)->DeviceId;
    switch (Mode) {
    case DORV_LOOPBACK_MAC:
        return EnableMac(Handle);
    case DORV_LOOPBACK_PHY:
        if (_KepDorvIsQebDevice(device)) {
            return _KepDorvQebSetPmaLoopback(Handle, true) != 0;
        }
        if (device == DORV_DEVICE_TAMSKER) {
            if (_KepDorvEnablePhyLoopbackTmsk(Handle)) {
                return true;
            }
            (void)_KepDorvDisablePhyLoopbackTmsk(Handle);
            return false;
        }
        return _KepDorvIsBroadcomDevice(device) && _KepDorvFirmwareLoopback(Handle, DORV_FW_LOOPBACK_PHY, 0, 0);
    case DORV_LOOPBACK_EXTERNAL:
        if (device == DORV_DEVICE_TAMSKER) {
            if (_KepDorvEnableExternalLoopbackTmsk(Handle)) {
                return true;
            }
            (void)_KepDorvDisableExternalLoopbackTmsk(Handle);
            return false;
        }
        if (_KepDorvIsExternalLoopbackByTypeDevice(device)) {
            return V > DORV_FW_VERSION_3_0 && _KepDorvFirmwareLoopback(Handle, DORV_FW_LOOPBACK_EXTERNAL, 0, 0);
        }
        return device == DORV_DEVICE_BROADCOM_101F &&
               _KepDorvFirmwareLoopback(Handle, DORV_FW_LOOPBACK_EXTERNAL_101F, 0, 0);
    case DORV_LOOPBACK_SWITCH:
        if (_KepDorvSetLoopbackOnSwitch(Handle, DORV_LOOPBACK_SWITCH, true) != KEP_SUCCESS) {
            return false;
        }
        _KepDorvHw(Handle)->switch_loopback = true;
        return true;
    case DORV_LOOPBACK_PHY_SECOND:
        if (_KepDorvIsQebDevice(device)) {
            return _KepDorvQebSetPcsLoopback(Handle, true) != 0;
        }
        return _KepDorvIsBroadcomDevice(device) && _KepDorvFirmwareLoopback(Handle, DORV_FW_LOOPBACK_PHY, 0, 0);
    default:
        return false;
    }
}

// Steps of the read past the firmware's report: the PHYs, the switch, the MAC.
KEP_STATUS ModeFromPhyOrMac(KEP_ADAPTER_HANDLE Handle, uint8_t Loopback, uint32_t *Mode)
{
    const uint16_t device = _KepDorvAdapter(Handle)->DeviceId;
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (_KepDorvIsBroadcomDevice(device) && (Loopback == 5 || Loopback == 6)) {
        *Mode = Loopback == 5 ? DORV_LOOPBACK_PHY_SECOND : DORV_LOOPBACK_EXTERNAL;
        return KEP_SUCCESS;
    }
    if (device == DORV_DEVICE_TAMSKER) {
        if (_KepDorvIsExternalLoopbackTmskEnabled(Handle)) {
            *Mode = DORV_LOOPBACK_EXTERNAL;
            return KEP_SUCCESS;
        }
        if (_KepDorvIsPhyLoopbackTmskEnabled(Handle)) {
            *Mode = DORV_LOOPBACK_PHY;
            return KEP_SUCCESS;
        }
    }
    if (_KepDorvIsQebDevice(device)) {
        uint16_t value = 0;
        KEP_STATUS status = KepReadPhyRegister16Ex(Handle, kPcsPage, kPcsRegister, &value);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if ((value & kPcsBit) != 0) {
            *Mode = DORV_LOOPBACK_PHY_SECOND;
            return KEP_SUCCESS;
        }
        if ((status = KepReadPhyRegister16Ex(Handle, kPmaPage, kPmaRegister, &value)) != KEP_SUCCESS) {
            return status;
        }
        if ((value & kPmaBit) != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PMA loopback is set.\n");
            *Mode = DORV_LOOPBACK_PHY;
            return KEP_SUCCESS;
        }
    }
    if (dorv_aq_get_vsi_params(hw, &hw->vsi_info, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: failed to get VSI parameters\n");
        return KEP_SUCCESS;
    }
    if ((hw->vsi_info.switch_id & DORV_VSI_SWITCH_VEB) != 0 && hw->switch_loopback) {
        *Mode = DORV_LOOPBACK_SWITCH;
        return KEP_SUCCESS;
    }
    const uint32_t P = _KepDorvPortRegisterOffset(Handle);
    uint32_t value = 0;
    if (hw->speed_0x200_port || _KepDorvIsQebDevice(device)) {
        if (_KepDorvAqReadRegister32(Handle, DORV_MAC_ALTERNATE + P, &value) == KEP_SUCCESS &&
            (value & DORV_MAC_ALTERNATE_LOOPBACK) != 0) {
            *Mode = DORV_LOOPBACK_MAC;
        }
    } else if (_KepDorvAqReadRegister32(Handle, DORV_MAC_CONFIGURATION + P, &value) == KEP_SUCCESS &&
               (value & DORV_MAC_CONFIGURATION_LOOPBACK) != 0) {
        *Mode = DORV_LOOPBACK_MAC;
    }
    return KEP_SUCCESS;
}
} // namespace

bool _KepDorvFirmwareLoopback(KEP_ADAPTER_HANDLE Handle, uint8_t Type, uint8_t Second, uint8_t Third)
{
    if (_KepDorvAcquireToolsAq(Handle, true) != KEP_SUCCESS) {
        return false;
    }
    bool done = dorv_aq_set_loopback_modes(_KepDorvHw(Handle), Type, Second, Third, nullptr) == DORV_SUCCESS;
    (void)_KepDorvReleaseToolsAq(Handle);
    return done;
}

bool _KepDorvSetLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (_KepDorvHw(Handle)->fpga_platform) {
        return _KepDorvSetFpgaLoopbackMode(Handle, Mode);
    }
    uint32_t V = 0;
    if (!ReadFirmwareVersion(Handle, &V)) {
        return false;
    }
    uint32_t current = 0;
    if (_KepDorvGetLoopbackMode(Handle, &current) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get Loopback mode\n");
        return false;
    }
    if (Mode == current) {
        return true;
    }
    if (Mode == DORV_LOOPBACK_NONE) {
        return ClearMode(Handle, current, V);
    }
    if (current != DORV_LOOPBACK_NONE && !_KepDorvSetLoopbackMode(Handle, DORV_LOOPBACK_NONE)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to reset Loopback mode to LPBK_NONE\n");
        return false;
    }
    return SetMode(Handle, Mode, V);
}

KEP_STATUS _KepDorvGetLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Mode == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Mode = DORV_LOOPBACK_NONE;
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw->fpga_platform) {
        uint32_t value = 0;
        KEP_STATUS status = KepReadMacRegister32(Handle, DORV_MAC_CONFIGURATION, &value);
        *Mode = (value & DORV_MAC_CONFIGURATION_LOOPBACK) != 0 ? DORV_LOOPBACK_MAC : DORV_LOOPBACK_NONE;
        return status == KEP_SUCCESS ? KEP_SUCCESS : status;
    }
    if (_KepDorvAcquireToolsAq(Handle, true) == KEP_SUCCESS) {
        dorv_status shared = dorv_aq_get_link_info(hw, true, nullptr, nullptr);
        if (shared != DORV_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: failed to get link info - HW status = %x\n",
                          hw->aq.asq_last_status);
        }
        (void)_KepDorvReleaseToolsAq(Handle);
    }
    uint32_t V = 0;
    KEP_STATUS status = _KepDorvReadFwVersionFromFlash(Handle, &V);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read FW version from device. \n");
        return status;
    }
    const uint16_t device = _KepDorvAdapter(Handle)->DeviceId;
    const uint8_t loopback = hw->link_info.loopback;
    if (_KepDorvIsNewFirmwareGeneration1(Handle, V)) {
        const uint8_t low = loopback & kLoopbackLow6;
        if (low == 1) {
            *Mode = DORV_LOOPBACK_MAC;
            return KEP_SUCCESS;
        }
        if (low == 3 || low == 4) {
            *Mode = (loopback & kLoopbackExternalBit) != 0 ? DORV_LOOPBACK_EXTERNAL : DORV_LOOPBACK_PHY;
            return KEP_SUCCESS;
        }
    } else if (device == DORV_DEVICE_37D1 && V > DORV_FW_VERSION_3_0) {
        uint16_t page = 0;
        uint16_t value = 0;
        if ((status = KepReadPhyRegister16(Handle, kPagePhy22, &page)) != KEP_SUCCESS ||
            (status = KepWritePhyRegister16(Handle, kPagePhy22, kPageSelectLoopback)) != KEP_SUCCESS ||
            (status = KepReadPhyRegister16(Handle, kPagedLoopback, &value)) != KEP_SUCCESS ||
            (status = KepWritePhyRegister16(Handle, kPagePhy22, page)) != KEP_SUCCESS) {
            return status;
        }
        if ((value & kPagedLoopbackBit) != 0) {
            *Mode = DORV_LOOPBACK_EXTERNAL;
            return KEP_SUCCESS;
        }
    } else if (device == DORV_DEVICE_37D2 && V > DORV_FW_VERSION_3_0) {
        uint16_t value = 0;
        if ((status = KepReadPhyRegister16Ex(Handle, kExternalPage, kExternalRegister, &value)) != KEP_SUCCESS) {
            return status;
        }
        if ((value & kExternalBit) != 0) {
            *Mode = DORV_LOOPBACK_EXTERNAL;
            return KEP_SUCCESS;
        }
    } else {
        // The older firmware's codes.
        const uint32_t older[] = {DORV_LOOPBACK_NONE, DORV_LOOPBACK_PHY, DORV_LOOPBACK_EXTERNAL, DORV_LOOPBACK_NONE,
                                  DORV_LOOPBACK_MAC};
        if (loopback == 1 || loopback == 2 || loopback == 4) {
            *Mode = older[loopback];
            return KEP_SUCCESS;
        }
    }
    return ModeFromPhyOrMac(Handle, loopback, Mode);
}
