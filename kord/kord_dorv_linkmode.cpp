// The 40-gigabit QSFP+ link modes: the offered modes and the current one
// read from the NVM structures, the option table, and the change of the
// mode, written as the feature-configuration field under flash ownership
// with the shadow RAM checksum after it. A 40 Gbps mode is refused on
// devices of PCI revision 1.
#include <cstdio>
#include <cstring>

#include "device_i.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "kord_dorv_device.h"
#include "kord_log.h"
#include "qelhelper_i.h"

namespace {

constexpr uint8_t KORD_DORV_REVISION_WITHOUT_40G = 1u;
constexpr uint32_t KORD_DORV_CHANGE_DELAY_MS = 100u;
constexpr uint32_t KORD_DORV_FIELD_WORDS = 3u;

// Values that name the same mode in two encodings.
typedef struct {
    uint16_t First;
    uint16_t Second;
} KORD_DORV_MODE_PAIR;
constexpr KORD_DORV_MODE_PAIR kModePairs[] = {{0x6403u, 0x0103u}, {0x0501u, 0xF401u}};

uint16_t OtherEncoding(uint16_t Value)
{
    for (const KORD_DORV_MODE_PAIR &pair : kModePairs) {
        if (pair.First == Value) {
            return pair.Second;
        }
        if (pair.Second == Value) {
            return pair.First;
        }
    }
    return 0;
}

const KORD_LINK_MODE *FindByValue(const KORD_DORV_OPTION_STATE &State, uint16_t Value)
{
    for (uint32_t i = 0; i < State.ModeCount; i++) {
        if (State.Modes[i].Value == Value) {
            return &State.Modes[i];
        }
    }
    return nullptr;
}

void ReleaseOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS kep = KepReleaseFlashOwnership(Handle);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_NOTE("Error: KepReleaseFlashOwnership - %s\n", KepGetStatusCodeText(kep));
    }
}

// Whether the adapter reports its shadow RAM checksum wrong. Any other
// failure of the check (not offered on this road, for one) counts as no:
// nothing is known to be wrong.
bool IsChecksumKnownWrong(KEP_ADAPTER_HANDLE Handle)
{
    if (Handle == nullptr) {
        return false;
    }
    KEP_STATUS kep = KepValidateEepromChecksum(Handle);
    if (kep == KEP_SUCCESS) {
        return false;
    }
    KORD_LOG_NOTE("Error: KepValidateEepromChecksum - %s\n", KepGetStatusCodeText(kep));
    return kep == KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
}

}  // namespace

const char *_KordDorvGetCurrentLinkModeString(KORD_DEVICE *Device)
{
    if (Device == nullptr || Device->MainAdapter == nullptr || Device->OptionState.Dorv.ModeCount == 0) {
        return "Invalid";
    }
    const KORD_DORV_OPTION_STATE &state = Device->OptionState.Dorv;
    const KORD_LINK_MODE *mode = FindByValue(state, state.CurrentMode);
    if (mode == nullptr) {
        mode = FindByValue(state, OtherEncoding(state.CurrentMode));
    }
    if (mode == nullptr || _KordDorvIsOptionSupported(Device, mode->Description) == KORD_PORT_CONFIGURATION_UNSUPPORTED) {
        return "Invalid";
    }
    return mode->Description;
}

KORD_STATUS _KordDorvIsOptionSupported(KORD_DEVICE *Device, const char *Mode)
{
    if (Device == nullptr || Device->MainAdapter == nullptr || Mode == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KEP_DEVICE record = {};
    KEP_STATUS kep = KepGetDeviceInformation(Device->MainAdapter->DeviceLocation, &record);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepGetDeviceInformation error", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    if (record.RevisionId == KORD_DORV_REVISION_WITHOUT_40G && std::strstr(Mode, "40") != nullptr) {
        return KORD_PORT_CONFIGURATION_UNSUPPORTED;
    }
    return KORD_SUCCESS;
}

void _KordDorvDisplaySupportedLinkModes(KORD_DEVICE *Device)
{
    KordFprintf(stdout, "\nAdapter supports QSFP+ Configuration modification.\n");
    KordFprintf(stdout, "Current Configuration: %s\n\n", _KordDorvGetCurrentLinkModeString(Device));
    KordFprintf(stdout, "Supported Configurations: ");
    const KORD_DORV_OPTION_STATE &state = Device->OptionState.Dorv;
    for (uint32_t i = 0; i < state.ModeCount; i++) {
        if (_KordDorvIsOptionSupported(Device, state.Modes[i].Description) == KORD_SUCCESS) {
            KordFprintf(stdout, " %s\n", state.Modes[i].Description);
        }
    }
}

KORD_STATUS _KordDorvSetLinkMode(KORD_DEVICE *Device, const char *Mode)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr || Device->MainAdapter == nullptr || Mode == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_DORV_OPTION_STATE &state = Device->OptionState.Dorv;
    if (state.ModeCount == 0) {
        return KORD_CONFIGURATION_NOT_SUPPORTED;
    }
    const KORD_LINK_MODE *wanted = nullptr;
    for (uint32_t i = 0; i < state.ModeCount && wanted == nullptr; i++) {
        if (QelCompareNoCase(state.Modes[i].Description, Mode) == 0) {
            wanted = &state.Modes[i];
        }
    }
    if (wanted == nullptr) {
        return KORD_CONFIGURATION_NOT_SUPPORTED;
    }
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    // The mode in effect needs no change, unless an earlier change wrote the
    // field but not its checksum (its run was cut short): then the change is
    // made once more, which writes the checksum.
    if (wanted->Value == state.CurrentMode && !IsChecksumKnownWrong(handle)) {
        return KORD_SAME_SETTING_ACTIVE;
    }
    if (handle == nullptr) {
        KORD_LOG_NOTE("Error: BroxGetAdapterHandle\n");
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    KEP_STATUS kep = KepAcquireFlashOwnership(handle, true);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_NOTE("Error: KepAcquireFlashOwnership - %s\n", KepGetStatusCodeText(kep));
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    std::printf("\nChanging the configuration...");
    std::fflush(stdout);
    KORD_LOG_NOTE("Begin QSFP+ link mode change from %s to %s\n", _KordDorvGetCurrentLinkModeString(Device),
                  wanted->Description);
    KepDelayMilliseconds(KORD_DORV_CHANGE_DELAY_MS);
    KORD_LOG_NOTE("Write the new feature configuration to Shadow RAM.\n");
    uint16_t field[KORD_DORV_FIELD_WORDS] = {KORD_DORV_QSFP_FEATURE, 0, wanted->Value};
    kep = KepWriteNvmFeatureConfig(handle, field, sizeof(field), 1);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_NOTE("Error: KepWriteNvmFeatureConfig - %s\n", KepGetStatusCodeText(kep));
        ReleaseOwnership(handle);
        return KORD_CONFIGURATION_NOT_SUPPORTED;
    }
    KORD_LOG_NOTE("Update the Shadow RAM checksum (4 bytes)\n");
    kep = KepUpdateEepromChecksum(handle);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_NOTE("Error: KepUpdateEepromChecksum - %s\n", KepGetStatusCodeText(kep));
        ReleaseOwnership(handle);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    kep = KepReleaseFlashOwnership(handle);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_NOTE("Error: KepReleaseFlashOwnership - %s\n", KepGetStatusCodeText(kep));
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    state.CurrentMode = wanted->Value;
    std::puts("Done.");
    return KORD_SUCCESS;
}

KORD_STATUS _KordDorvGetOptions(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KORD_STATUS status = _KordDorvParseAnvm(Device);
    if (status != KORD_SUCCESS) {
        return status;
    }
    std::snprintf(Device->Description, sizeof(Device->Description), "%s", _KordDorvGetCurrentLinkModeString(Device));
    return KORD_SUCCESS;
}

KORD_STATUS _KordDorvPrintPortOptions(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    std::puts("Available Port Options:");
    std::puts("======================================");
    std::puts(" Active  Port                         ");
    std::puts(" Option  Option (Gbps)                ");
    std::puts("======== =============================");
    const KORD_DORV_OPTION_STATE &state = Device->OptionState.Dorv;
    const char *current = _KordDorvGetCurrentLinkModeString(Device);
    KORD_STATUS result = KORD_SUCCESS;
    for (uint32_t i = 0; i < state.ModeCount; i++) {
        const char *text = state.Modes[i].Description;
        result = _KordDorvIsOptionSupported(Device, text);
        if (result != KORD_SUCCESS) {
            continue;
        }
        KordFprintf(stdout, "%8s %#29s\n", std::strcmp(text, current) == 0 ? "    X   " : " ", text);
    }
    return result;
}

KORD_STATUS _KordDorvSetPortOption(KORD_DEVICE *Device, const char *Option)
{
    KORD_TRACE_ENTRY();
    KORD_STATUS status = _KordDorvParseAnvm(Device);
    if (status != KORD_SUCCESS) {
        return status;
    }
    if (_KordDorvIsOptionSupported(Device, Option) == KORD_PORT_CONFIGURATION_UNSUPPORTED) {
        _KordDorvDisplaySupportedLinkModes(Device);
        return KORD_PORT_CONFIGURATION_UNSUPPORTED;
    }
    return _KordDorvSetLinkMode(Device, Option);
}
