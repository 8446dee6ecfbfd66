// The 100-gigabit back end's operation table, device checks, firmware
// version and the per-port texts of the device view.
#include <cstring>

#include "device_i.h"
#include "kepdrivers.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepmactypefacts.h"
#include "kepmodule.h"
#include "kepoffload.h"
#include "kord_log.h"
#include "kord_sivo_device.h"
#include "sivo_type.h"

namespace {

constexpr uint32_t KORD_DRIVER_VERSION_SIZE = 32u;
constexpr uint32_t KORD_FIRST_LANE_OF_QUAD_1 = 4u;

typedef struct {
    const char *Connector;
    uint16_t DeviceIds[8];
} KORD_CONNECTOR_ROW;

constexpr KORD_CONNECTOR_ROW kConnectors[] = {
    {"Backplane", {0x1591, 0x1599, 0x188A, 0x1890, 0x1897, 0x12D1, 0x12D5, 0x12DC}},
    {"QSFP", {0x1592, 0x159A, 0x188B, 0x1891, 0x12D2, 0x12D8, 0x12DD}},
    {"SFP", {0x1593, 0x159B, 0x188C, 0x1892, 0x1898, 0x12D3, 0x12DA, 0x12DE}},
    {"RJ45", {0x159C, 0x159D, 0x188D, 0x188E, 0x1893, 0x1894, 0x1899, 0x189A}},
};

// The active option of a device whose options came from the firmware.
bool ActiveOption(const KORD_DEVICE *Device, const KORD_PORT_OPTION **Option)
{
    const KORD_SIVO_OPTION_STATE &state = Device->OptionState.Sivo;
    if (Device->OptionKind != KORD_OPTION_KIND_FIRMWARE || state.Options == nullptr ||
        state.ActiveIndex >= state.OptionCount) {
        return false;
    }
    *Option = &state.Options[state.ActiveIndex];
    return true;
}

// The speed code of the port's lane in the active option; false when the
// lane is not found.
bool PortSpeedCode(const KORD_DEVICE *Device, uint32_t PortIndex, uint32_t *SpeedCode)
{
    const KORD_PORT_OPTION *option = nullptr;
    uint32_t lane = 0;
    if (!ActiveOption(Device, &option)) {
        return false;
    }
    KORD_STATUS status = _KordSivoGetLaneNumber(Device, PortIndex, &lane);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordSivoGetLaneNumber status", status);
        return false;
    }
    *SpeedCode = option->Speed[lane];
    return true;
}

}  // namespace

KORD_STATUS _KordSivoInitializeTdiFunctions(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KEP_DEVICE_LOCATION location = {};
    KORD_STATUS status = _KordGetLoggedPciLocation(Device, &location);
    if (status != KORD_SUCCESS) {
        return status;
    }
    KORD_TDI_FUNCTIONS &operations = Device->Operations;
    operations.CheckDriverCapability = _KordSivoCheckBaseDriverCapability;
    operations.CheckFwRecoveryMode = _KordSivoCheckFwRecoveryMode;
    operations.GetOptions = _KordSivoGetPortOptions;
    operations.SetPortOption = _KordSivoSetPortOption;
    operations.PrintPortOptions = _KordSivoPrintPortOptions;
    operations.GetFirmwareVersion = _KordSivoGetFirmwareVersion;
    operations.GetConnectorType = _KordSivoGetConnectorType;
    operations.GetPortSpeed = _KordSivoGetPortSpeed;
    operations.GetQuadCount = _KordSivoGetQuadCount;
    operations.GetLanesPerPfCount = _KordSivoGetLanesPerPfCount;
    operations.GetTxbalancingData = _KordSivoGetTxbalancing;
    operations.SetTxbalancing = _KordSivoSetTxbalancing;
    const uint64_t macType = KepGetMacTypeFromDeviceLocation(&location);
    if (KepMacTypeHasTraits(macType, KEP_MAC_TRAIT_SIOV_MODE)) {
        operations.GetSiovMode = _KordSivoGetSiovMode;
        operations.SetSiovMode = _KordSivoSetSiovMode;
    }
    operations.GetMaxPowerData = _KordSivoGetMaxPowerData;
    operations.SetMaxPower = _KordSivoSetMaxPower;
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoCheckBaseDriverCapability(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KEP_DEVICE_LOCATION location = {};
    KORD_STATUS status = _KordGetLoggedPciLocation(Device, &location);
    if (status != KORD_SUCCESS) {
        return status;
    }
    char version[KORD_DRIVER_VERSION_SIZE] = {};
    bool known = false;
    return _KordGetBaseDriverVersion(Device, &location, version, sizeof(version), &known);
}

KORD_STATUS _KordSivoCheckFwRecoveryMode(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    uint32_t mode = 0;
    KORD_STATUS status = _KordGetFwRecoveryMode(Device, &mode);
    if (status != KORD_SUCCESS) {
        return status;
    }
    return mode == KORD_SIVO_RECOVERY_MODE ? KORD_RECOVERY_MODE : KORD_SUCCESS;
}

KORD_STATUS _KordSivoGetFirmwareVersion(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    const sivo_hw *hw = static_cast<const sivo_hw *>(KepGetAdapterInterface(handle));
    if (hw == nullptr) {
        KORD_LOG_NOTE("The adapter has no 100-gigabit family record.\n");
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    Device->FirmwareMajor = hw->fw_major;
    Device->FirmwareMinor = hw->fw_minor;
    Device->FirmwarePatch = hw->fw_patch;
    Device->ApiMajor = hw->api_major;
    Device->ApiMinor = hw->api_minor;
    Device->ApiPatch = hw->api_patch;
    const KEP_DEVICE_LOCATION &location = Device->MainAdapter->DeviceLocation;
    KORD_LOG_NOTE("[%02u:%03u:%03u:%02u] FW: %d.%d.%d API: %d.%d.%d\n", location.Segment, location.Bus,
                  KepLocationDevice(&location), KepLocationFunction(&location), Device->FirmwareMajor,
                  Device->FirmwareMinor, Device->FirmwarePatch, Device->ApiMajor, Device->ApiMinor, Device->ApiPatch);
    return KORD_SUCCESS;
}

const char *_KordSivoGetConnectorType(KORD_DEVICE *Device, uint32_t PortIndex)
{
    KORD_TRACE_ENTRY();
    KEP_DEVICE_LOCATION location = {};
    if (Device == nullptr || PortIndex >= KordListGetSize(&Device->Ports) ||
        KordGetPciLocation(Device, &location) != KORD_SUCCESS) {
        return KORD_UNKNOWN_TEXT;
    }
    KEP_DEVICE record = {};
    KEP_STATUS kep = KepGetDeviceInformation(location, &record);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepGetDeviceInformation status", kep);
        return KORD_UNKNOWN_TEXT;
    }
    for (const KORD_CONNECTOR_ROW &row : kConnectors) {
        for (uint16_t id : row.DeviceIds) {
            if (id != 0 && id == record.DeviceId) {
                return row.Connector;
            }
        }
    }
    return KORD_UNKNOWN_TEXT;
}

KORD_STATUS _KordSivoGetLaneNumber(const KORD_DEVICE *Device, uint32_t PortIndex, uint32_t *Lane)
{
    const KORD_PORT_OPTION *option = nullptr;
    if (Device == nullptr || Lane == nullptr || PortIndex >= KordListGetSize(&Device->Ports) ||
        !ActiveOption(Device, &option)) {
        return KORD_INVALID_PARAMETER;
    }
    uint32_t used = 0;
    for (uint32_t lane = 0; lane < KORD_LANE_COUNT; lane++) {
        if (option->Speed[lane] == 0) {
            continue;
        }
        if (used == PortIndex) {
            *Lane = lane;
            return KORD_SUCCESS;
        }
        used++;
    }
    return KORD_INVALID_PARAMETER;
}

const char *_KordSivoGetPortSpeed(KORD_DEVICE *Device, uint32_t PortIndex)
{
    uint32_t code = 0;
    return Device != nullptr && PortSpeedCode(Device, PortIndex, &code) ? _KordSivoSpeedToString(code) : "-";
}

const char *_KordSivoGetLanesPerPfCount(KORD_DEVICE *Device, uint32_t PortIndex)
{
    uint32_t code = 0;
    return Device != nullptr && PortSpeedCode(Device, PortIndex, &code) ? _KordSivoLanesToString(code)
                                                                       : KORD_UNKNOWN_TEXT;
}

const char *_KordSivoGetQuadCount(KORD_DEVICE *Device)
{
    const KORD_PORT_OPTION *option = nullptr;
    if (Device == nullptr || !ActiveOption(Device, &option)) {
        return KORD_UNKNOWN_TEXT;
    }
    for (uint32_t lane = KORD_FIRST_LANE_OF_QUAD_1; lane < KORD_LANE_COUNT; lane++) {
        if (option->Speed[lane] != 0) {
            return "Dual";
        }
    }
    return "Single";
}

KORD_STATUS _KordSivoCommitShadowRam(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr) {
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    KEP_STATUS kep = KepUpdateEepromChecksum(handle);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepUpdateEepromChecksum status", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoCheckPendingUpdate(KORD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr) {
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    uint32_t pending = 0;
    KEP_STATUS kep = KepIsPendingUpdate(handle, &pending);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepIsPendingUpdate status", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    if ((pending & KORD_SIVO_PENDING_NVM_UPDATE) != 0) {
        KORD_LOG_NOTE("Pending updates is detected.\n");
        return KORD_PENDING_REBOOT;
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoChangeSetting(KORD_DEVICE *Device, uint32_t Mode, KORD_SIVO_SETTING_STEP Validate,
                                   KORD_SIVO_SETTING_STEP Switch)
{
    if (Device == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_STATUS status = _KordSivoCheckPendingUpdate(Device);
    if (status != KORD_SUCCESS) {
        return status;
    }
    status = Validate(Device, Mode);
    if (status != KORD_SUCCESS) {
        return status;
    }
    status = Switch(Device, Mode);
    if (status != KORD_SUCCESS) {
        return status;
    }
    status = _KordSivoCommitShadowRam(Device);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordSivoCommitShadowRam status", status);
    }
    return status;
}
