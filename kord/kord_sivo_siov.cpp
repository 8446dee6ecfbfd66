// Scalable I/O virtualization of 100-gigabit devices: two NVM
// feature-configuration fields that must agree (1 enabled, 2 disabled).
// A change takes effect at the next reboot.
#include "kepeeprom.h"
#include "kord_log.h"
#include "kord_sivo_device.h"
#include "kord_sivo_features.h"
#include "kord_sivo_nvm.h"

namespace {

constexpr uint16_t kSiovFields[] = {KORD_SIVO_FEATURE_SIOV_FIRST, KORD_SIVO_FEATURE_SIOV_SECOND};

// The value of one field: 18 when it cannot be read, 4 when it is neither
// enabled nor disabled.
KORD_STATUS ReadSiovField(KEP_ADAPTER_HANDLE Handle, uint16_t FieldId, uint16_t *Value)
{
    uint16_t field[KORD_FEATURE_FIELD_WORDS] = {};
    uint16_t count = 0;
    KEP_STATUS kep = KepReadNvmFeatureConfig(Handle, FieldId, field, sizeof(field), &count);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepReadNvmFeatureConfig status", kep);
        return KORD_DEVICE_ACCESS_FAILED;
    }
    *Value = field[KORD_FEATURE_FIELD_VALUE];
    if (*Value != KORD_MODE_ENABLED && *Value != KORD_MODE_DISABLED) {
        KORD_LOG_NOTE("S-IOV field %u holds 0x%X.\n", FieldId, *Value);
        return KORD_INVALID_IMAGE;
    }
    return KORD_SUCCESS;
}

}  // namespace

KORD_STATUS _KordSivoGetSiovMode(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr) {
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    uint16_t values[2] = {};
    for (uint32_t i = 0; i < 2; i++) {
        KORD_STATUS status = ReadSiovField(handle, kSiovFields[i], &values[i]);
        if (status != KORD_SUCCESS) {
            return status;
        }
    }
    Device->SiovMode = KORD_MODE_DISABLED;
    if (values[0] != values[1]) {
        KORD_LOG_NOTE("S-IOV fields disagree (%u, %u).\n", values[0], values[1]);
        return KORD_INCONSISTENT_NVM;
    }
    if (values[0] == KORD_MODE_ENABLED) {
        Device->SiovMode = KORD_MODE_ENABLED;
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoValidateSiovRequest(KORD_DEVICE *Device, uint32_t Mode)
{
    KORD_TRACE_ENTRY();
    KORD_STATUS status = _KordSivoGetSiovMode(Device);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordSivoGetSiovMode status", status);
        return status;
    }
    return Device->SiovMode == Mode ? KORD_SETTING_ALREADY_SET : KORD_SUCCESS;
}

KORD_STATUS _KordSivoSwitchSiovInDevice(KORD_DEVICE *Device, uint32_t Mode)
{
    KORD_TRACE_ENTRY();
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr) {
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    for (uint16_t id : kSiovFields) {
        uint16_t field[KORD_FEATURE_FIELD_WORDS] = {id, 0, static_cast<uint16_t>(Mode)};
        KEP_STATUS kep = KepWriteNvmFeatureConfig(handle, field, sizeof(field), 1);
        if (kep != KEP_SUCCESS) {
            KORD_LOG_FAILURE("KepWriteNvmFeatureConfig status", kep);
            return KORD_INVALID_IMAGE;
        }
    }
    Device->SiovMode = Mode;
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoSetSiovMode(KORD_DEVICE *Device, uint32_t Mode)
{
    KORD_TRACE_ENTRY();
    return _KordSivoChangeSetting(Device, Mode, _KordSivoValidateSiovRequest, _KordSivoSwitchSiovInDevice);
}
