// The QEB external PHY of a 100-gigabit adapter (PHY node part number
// 0x31): its reset, the opening and closing of its EEPROM access (the
// firmware's link management stands aside and the PHY's own processor
// lets go of the EEPROM), and its firmware versions from the SBus master,
// the SerDes and the PHY's firmware register.
#include <cstdio>

#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphynvm.h"
#include "kepqeb.h"
#include "keplink.h"
#include "kepregister.h"
#include "sivo_i.h"
#include "sivo_phy.h"
#include "sivo_svc_i.h"
#include "sivo_topology.h"
#include "sivo_type.h"

namespace {

constexpr uint32_t kQebDevice = 31;
constexpr uint32_t kControlRegister = 0xF404;
constexpr uint32_t kEepromAccessRegister = 0xF418;
constexpr uint32_t kFirmwareRegister = 0;
constexpr uint16_t kResetBit0 = 0x4000;
constexpr uint16_t kResetBit1 = 0x8000;
constexpr uint16_t kResetBit2 = 0x2000;
constexpr uint32_t kResetAll = 15;
constexpr uint16_t kEepromAccessBit = 0x1;
constexpr uint16_t kOpenStep1 = 0x3000;
constexpr uint16_t kOpenStep2 = 0x2000;
constexpr uint16_t kClosed = 0;
constexpr uint32_t kAccessWaitMs = 200;
constexpr uint32_t kOpenStepWaitMs = 50;
constexpr uint32_t kSerDesReceiver = 1;
constexpr uint32_t kSbusMasterReceiver = 0xFD;
constexpr uint32_t kInterruptKindSbus = 1;
constexpr uint32_t kInterruptKindSerDes = 2;
constexpr uint32_t kCodeFirmware = 0;
constexpr uint32_t kCodeSbusBuild = 1;
constexpr uint32_t kCodeSerDesBuild = 0x3F;
constexpr uint32_t kWordFirmware = 0;
constexpr uint32_t kWordBuild = 2;

// The QEB register value that the EEPROM-access preparation saved.
uint16_t g_savedEepromAccess = 0;

// Two SBus interrupts of a receiver: the firmware version and the build.
KEP_STATUS ReadVersions(KEP_ADAPTER_HANDLE Handle, uint32_t Receiver, uint32_t Kind, uint32_t BuildCode,
                        const char *VersionError, const char *BuildError, uint32_t *Version, uint32_t *Build)
{
    if (Version == nullptr || Build == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t value = 0;
    KEP_STATUS status = _KepSbusSendInterrupt(Handle, Receiver, {Kind, kCodeFirmware, 0}, 0, &value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "%s", VersionError);
        return status;
    }
    *Version = value;
    status = _KepSbusSendInterrupt(Handle, Receiver, {Kind, BuildCode, 0}, 0, &value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "%s", BuildError);
        return status;
    }
    *Build = value;
    return KEP_SUCCESS;
}

// Gives back what the EEPROM-access preparation took.
void GiveBack(KEP_ADAPTER_HANDLE Handle)
{
    (void)_KepSivoReleasePhyInterface(Handle);
    (void)KepReleaseFlashOwnership(Handle);
}

} // namespace

KEP_STATUS _KepSivoQebResetPhyEx(KEP_ADAPTER_HANDLE Handle, uint32_t Flags)
{
    uint16_t value = 0;
    if ((Flags & 0x1) != 0) {
        value = kResetBit0;
    }
    if ((Flags & 0x2) != 0) {
        value |= kResetBit1;
    }
    if ((Flags & 0x4) != 0) {
        value |= kResetBit2;
    }
    if (value == 0) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoWritePhyRegister16Ex(Handle, kQebDevice, kControlRegister, value);
}

KEP_STATUS _KepSivoQebResetPhy(KEP_ADAPTER_HANDLE Handle) { return _KepSivoQebResetPhyEx(Handle, kResetAll); }

KEP_STATUS _KepSivoQebPrepareEepromAccess(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get NVM ownership (to arbitrate PHY flash access).");
        return status;
    }
    status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to turn off FW link management.");
        (void)KepReleaseFlashOwnership(Handle);
        return status;
    }
    uint16_t saved = 0;
    status = KepReadPhyRegister16Ex(Handle, kQebDevice, kEepromAccessRegister, &saved);
    if (status == KEP_SUCCESS) {
        g_savedEepromAccess = saved;
        status = KepWritePhyRegister16Ex(Handle, kQebDevice, kEepromAccessRegister,
                                         static_cast<uint16_t>(saved | kEepromAccessBit));
    }
    if (status == KEP_SUCCESS) {
        KepDelayMilliseconds(kAccessWaitMs);
        status = KepWritePhyRegister16Ex(Handle, kQebDevice, kControlRegister, kOpenStep1);
    }
    if (status == KEP_SUCCESS) {
        KepDelayMilliseconds(kOpenStepWaitMs);
        status = KepWritePhyRegister16Ex(Handle, kQebDevice, kControlRegister, kOpenStep2);
    }
    if (status != KEP_SUCCESS) {
        GiveBack(Handle);
        return status;
    }
    hw->qeb_eeprom_access = 1;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoQebReleaseEepromAccess(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (hw->qeb_eeprom_access == 0) {
        KepDebugPrint(kSivoModuleLog, "Warning. Resources for QEB EEPROM access are already released.");
        return KEP_SUCCESS;
    }
    KEP_STATUS status = KepWritePhyRegister16Ex(Handle, kQebDevice, kEepromAccessRegister, g_savedEepromAccess);
    if (status == KEP_SUCCESS) {
        KepDelayMilliseconds(kAccessWaitMs);
        status = KepWritePhyRegister16Ex(Handle, kQebDevice, kControlRegister, kClosed);
    }
    if (status == KEP_SUCCESS) {
        status = _KepSivoReleasePhyInterface(Handle);
    }
    if (status == KEP_SUCCESS) {
        status = KepReleaseFlashOwnership(Handle);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    hw->qeb_eeprom_access = 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoSbusReadSerDesVersion(KEP_ADAPTER_HANDLE Handle, uint32_t *Version, uint32_t *Build)
{
    return ReadVersions(Handle, kSerDesReceiver, kInterruptKindSerDes, kCodeSerDesBuild,
                        "Can't read SerDes FW version.", "Can't read SerDes build version.", Version, Build);
}

KEP_STATUS _KepSivoSbusReadSbusVersion(KEP_ADAPTER_HANDLE Handle, uint32_t *Version, uint32_t *Build)
{
    return ReadVersions(Handle, kSbusMasterReceiver, kInterruptKindSbus, kCodeSbusBuild,
                        "Can't read SBus FW version.", "Can't read SBus build version.", Version, Build);
}

KEP_STATUS _KepSivoQebGetFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *Record)
{
    if (Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t words[kSivoPhyVersionWords] = {};
    KEP_STATUS status = KEP_SUCCESS;
    uint32_t version = 0;
    uint32_t build = 0;
    switch (Kind) {
    case kSivoQebVersionKindSbus:
    case kSivoQebVersionKindSerDes:
        status = Kind == kSivoQebVersionKindSbus ? _KepSivoSbusReadSbusVersion(Handle, &version, &build)
                                                 : _KepSivoSbusReadSerDesVersion(Handle, &version, &build);
        if (status != KEP_SUCCESS) {
            return status;
        }
        words[kWordFirmware] = version | kSivoPhyVersionValid;
        words[kWordBuild] = build | kSivoPhyVersionValid;
        break;
    case kSivoQebVersionKindRegister: {
        uint16_t value = 0;
        status = _KepSivoReadPhyRegister16Ex(Handle, kQebDevice, kFirmwareRegister, &value);
        if (status != KEP_SUCCESS) {
            return status;
        }
        words[kWordFirmware] = value | kSivoPhyVersionValid;
        break;
    }
    default:
        return KEP_INVALID_PARAMETER;
    }
    auto *out = static_cast<uint32_t *>(Record);
    for (uint32_t i = 0; i < kSivoPhyVersionWords; i++) {
        out[i] = words[i];
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoQebGetFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, char *Text, uint64_t Size)
{
    if (_KepSivoGetAdapter(Handle) == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid adapter handle.");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Text == nullptr || Size == 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter.");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t words[kSivoPhyVersionWords] = {};
    const KEP_STATUS status = _KepSivoQebGetFirmwareVersionEx(Handle, Kind, words);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get Phy Firmware version.");
        return status;
    }
    const uint32_t firmware = words[kWordFirmware] & ~kSivoPhyVersionValid;
    if ((words[kWordBuild] & kSivoPhyVersionValid) != 0) {
        (void)std::snprintf(Text, Size, "%-4.4X.%-4.4X", firmware, words[kWordBuild] & ~kSivoPhyVersionValid);
    } else {
        (void)std::snprintf(Text, Size, "%-4.4X", firmware);
    }
    return KEP_SUCCESS;
}
