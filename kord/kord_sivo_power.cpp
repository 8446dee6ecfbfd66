// The maximum power of the module cages of 100-gigabit devices: the cages
// are the topology nodes of type 6, their part numbers set their minimum
// power, the board power limit in the board data bounds their maximum, and
// a PFA TLV holds one override word per cage. Powers are in half-watts.
#include <cstdint>

#include "kepadminq.h"
#include "kepos_memory.h"
#include "kepos_string.h"
#include "kord_hw_i.h"
#include "kord_log.h"
#include "kord_pfa.h"
#include "kord_sivo_device.h"
#include "kord_sivo_features.h"
#include "kord_sivo_nvm.h"

namespace {

constexpr uint8_t KORD_SIVO_PART_LOW_POWER_1 = 0x11u;
constexpr uint8_t KORD_SIVO_PART_LOW_POWER_2 = 0x12u;
constexpr uint8_t KORD_SIVO_PART_HIGH_POWER_1 = 0x13u;
constexpr uint8_t KORD_SIVO_PART_HIGH_POWER_2 = 0x14u;
constexpr int KORD_SIVO_HALF_WATT_DIGIT = 5;
// The whole part and the part after the point.
constexpr uint32_t KORD_SIVO_POWER_TEXT_FIELDS = 2u;

KEP_DEVICE_LOCATION Location(const KORD_DEVICE *Device)
{
    KEP_DEVICE_LOCATION location = {};
    (void)KordGetPciLocation(Device, &location);
    return location;
}

KORD_STATUS LookUpCage(KORD_DEVICE *Device, uint32_t Cage, uint32_t *PartNumber)
{
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr) {
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    KEP_STATUS kep = KepGetTopologyHandle(handle, KORD_SIVO_NODE_TYPE_CAGE, static_cast<uint8_t>(Cage), 0, 0,
                                          PartNumber);
    return kep == KEP_SUCCESS ? KORD_SUCCESS : KORD_DEVICE_ACCESS_FAILED;
}

// The TLV of the cage power overrides read whole into a new buffer (freed
// by the caller); 26 when the area has no such TLV.
KORD_STATUS ReadOverrides(KORD_DEVICE *Device, uint16_t *PfaAddress, uint16_t **Words, uint16_t *Length)
{
    KORD_STATUS status = _KordGetPfaOffset(Device, PfaAddress);
    if (status != KORD_SUCCESS) {
        return status;
    }
    *Length = 0;
    status = _KordReadTlv(Device, *PfaAddress, KORD_SIVO_TLV_CAGE_POWER, nullptr, Length);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordReadTlv status", status);
        return status == KORD_TLV_NOT_FOUND ? KORD_FEATURE_NOT_SUPPORTED : status;
    }
    const uint32_t count = *Length > KORD_CAGE_COUNT ? *Length : KORD_CAGE_COUNT;
    *Words = static_cast<uint16_t *>(KEP_ALLOCATE(count * sizeof(uint16_t)));
    if (*Words == nullptr) {
        KORD_LOG_NOTE("KepAllocateMemory status\n");
        return KORD_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < count; i++) {
        (*Words)[i] = 0;
    }
    if (*Length == 0) {
        return KORD_SUCCESS;
    }
    status = _KordReadTlv(Device, *PfaAddress, KORD_SIVO_TLV_CAGE_POWER, *Words, Length);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordReadTlv status", status);
        KEP_FREE(*Words);
        *Words = nullptr;
        return status == KORD_TLV_NOT_FOUND ? KORD_FEATURE_NOT_SUPPORTED : status;
    }
    return KORD_SUCCESS;
}

}  // namespace

void _KordSivoDetermineCageAvailability(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    for (uint32_t cage = 0; cage < KORD_CAGE_COUNT; cage++) {
        uint32_t part = 0;
        Device->Cages[cage] = {};
        Device->Cages[cage].Available = LookUpCage(Device, cage, &part) == KORD_SUCCESS ? 1u : 0u;
    }
}

uint32_t _KordSivoDetermineNumberOfCages(const KORD_DEVICE *Device)
{
    uint32_t count = 0;
    for (const KORD_CAGE_POWER &cage : Device->Cages) {
        count += cage.Available != 0 ? 1u : 0u;
    }
    return count;
}

KORD_STATUS _KordSivoDetermineCagePartNumber(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    for (uint32_t cage = 0; cage < KORD_CAGE_COUNT; cage++) {
        if (Device->Cages[cage].Available == 0) {
            continue;
        }
        uint32_t part = 0;
        KORD_STATUS status = LookUpCage(Device, cage, &part);
        if (status != KORD_SUCCESS) {
            KORD_LOG_FAILURE("KepGetTopologyHandle status", status);
            return KORD_DEVICE_ACCESS_FAILED;
        }
        Device->Cages[cage].PartNumber = static_cast<uint8_t>(part);
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoGetBoardMaxPowerLimit(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    uint16_t word = 0;
    KORD_STATUS status = _KordReadShadowram16(Device, KORD_SIVO_SR_BOARD_DATA_POINTER, &word);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordReadShadowram16 status", status);
        return status;
    }
    uint32_t boardData = word;
    status = _KordValidateNvmPointer(&boardData);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordValidateNvmPointer status", status);
        return status;
    }
    uint16_t limit = 0;
    status = _KordSivoReadNvmBank16(Device, boardData + KORD_SIVO_BOARD_POWER_LIMIT_WORD, &limit);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordSivoReadNvmBank16 status", status);
        return status;
    }
    Device->BoardPowerLimit = static_cast<uint16_t>(limit >> 8);
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoGetMinPower(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KORD_STATUS result = KORD_SUCCESS;
    bool low = false;
    bool high = false;
    for (uint32_t cage = 0; cage < KORD_CAGE_COUNT; cage++) {
        KORD_CAGE_POWER &entry = Device->Cages[cage];
        if (entry.Available == 0) {
            continue;
        }
        switch (entry.PartNumber) {
        case KORD_SIVO_PART_LOW_POWER_1:
        case KORD_SIVO_PART_LOW_POWER_2:
            entry.MinimumPower = KORD_SIVO_LOW_POWER_MINIMUM;
            low = true;
            break;
        case KORD_SIVO_PART_HIGH_POWER_1:
        case KORD_SIVO_PART_HIGH_POWER_2:
            entry.MinimumPower = KORD_SIVO_HIGH_POWER_MINIMUM;
            high = true;
            break;
        default: {
            const KEP_DEVICE_LOCATION location = Location(Device);
            KORD_LOG_NOTE("Incorrect part number (0x%X) for cage 0x%X of [%02u:%03u].\n", entry.PartNumber, cage,
                          location.Segment, location.Bus);
            result = KORD_INCONSISTENT_NVM;
            break;
        }
        }
    }
    if (low && high) {
        for (KORD_CAGE_POWER &entry : Device->Cages) {
            entry.MinimumPower = KORD_SIVO_HIGH_POWER_MINIMUM;
        }
    }
    return result;
}

KORD_STATUS _KordSivoGetCurrentMaxPower(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    uint16_t pfa = 0;
    uint16_t *words = nullptr;
    uint16_t length = 0;
    KORD_STATUS status = ReadOverrides(Device, &pfa, &words, &length);
    if (status != KORD_SUCCESS) {
        return status;
    }
    for (uint32_t cage = 0; cage < KORD_CAGE_COUNT; cage++) {
        if (Device->Cages[cage].Available != 0) {
            Device->Cages[cage].SetPower = words[cage] & KORD_SIVO_CAGE_POWER_MASK;
        }
    }
    KEP_FREE(words);
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoGetMaxAvailablePower(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    const uint32_t others = _KordSivoDetermineNumberOfCages(Device) - 1u;
    KORD_STATUS result = KORD_SUCCESS;
    for (uint32_t cage = 0; cage < KORD_CAGE_COUNT; cage++) {
        KORD_CAGE_POWER &entry = Device->Cages[cage];
        if (entry.Available == 0) {
            continue;
        }
        const uint32_t reserved = others * entry.MinimumPower;
        if (Device->BoardPowerLimit < reserved) {
            const KEP_DEVICE_LOCATION location = Location(Device);
            KORD_LOG_NOTE("Incorrect Board Max Power Limit (0x%X) for cage 0x%X of [%02u:%03u].\n",
                          Device->BoardPowerLimit, cage, location.Segment, location.Bus);
            result = KORD_INCONSISTENT_NVM;
            continue;
        }
        entry.MaximumPower = static_cast<uint16_t>(Device->BoardPowerLimit - reserved);
        result = KORD_SUCCESS;
    }
    return result;
}

KORD_STATUS _KordSivoGetMaxPowerData(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    if (_KordGetMainHandle(Device) == nullptr) {
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    _KordSivoDetermineCageAvailability(Device);
    if (_KordSivoDetermineNumberOfCages(Device) == 0) {
        const KEP_DEVICE_LOCATION location = Location(Device);
        KORD_LOG_NOTE("No cage available for [%02u:%03u].\n", location.Segment, location.Bus);
        return KORD_FEATURE_NOT_SUPPORTED;
    }
    struct {
        const char *Name;
        KORD_STATUS (*Step)(KORD_DEVICE *Device);
    } const steps[] = {
        {"_KordSivoDetermineCagePartNumber status", _KordSivoDetermineCagePartNumber},
        {"_KordSivoGetBoardMaxPowerLimit status", _KordSivoGetBoardMaxPowerLimit},
        {"_KordSivoGetMinPower status", _KordSivoGetMinPower},
        {"_KordSivoGetCurrentMaxPower status", _KordSivoGetCurrentMaxPower},
        {"_KordSivoGetMaxAvailablePower status", _KordSivoGetMaxAvailablePower},
    };
    for (const auto &step : steps) {
        KORD_STATUS status = step.Step(Device);
        if (status != KORD_SUCCESS) {
            KORD_LOG_FAILURE(step.Name, status);
            return status;
        }
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoTranslateMaxPowerValueToUint(KORD_DEVICE *Device, const char *Text, uint32_t CageIndex,
                                                 uint32_t *Value)
{
    KORD_TRACE_ENTRY();
    if (Text == nullptr || Value == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    int whole = 0;
    int fraction = 0;
    const int numbers = KepScanFormattedString(Text, "%d.%d", &whole, &fraction);
    bool valid = numbers >= 1;
    if (!valid) {
        KORD_LOG_NOTE("KepScanFormattedString error\n");
    }
    // A whole part or a part after the point too long for its field would
    // come out of the scan cut to some small number (4294967308 as 12):
    // such a text is refused like any other it cannot convert.
    valid = valid && _KordDecimalRunsFit(Text, KORD_SIVO_POWER_TEXT_FIELDS, INT32_MAX);
    if (numbers < 2) {
        fraction = 0;
    }
    valid = valid && (fraction == 0 || fraction == KORD_SIVO_HALF_WATT_DIGIT) &&
            static_cast<uint32_t>(whole) < KORD_SIVO_POWER_WHOLE_LIMIT;
    if (!valid) {
        const KEP_DEVICE_LOCATION location = Location(Device);
        KORD_LOG_NOTE("Cannot convert a value (%s) of requested max power value for cage %d of [%02u:%03u] to UINT.\n",
                      Text, static_cast<int>(CageIndex + 1u), location.Segment, location.Bus);
        return KORD_INVALID_PARAMETER;
    }
    *Value = 2u * static_cast<uint32_t>(whole) + (fraction == KORD_SIVO_HALF_WATT_DIGIT ? 1u : 0u);
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoVerifyMaxPowerValue(KORD_DEVICE *Device, const char *Text, uint32_t CageIndex, uint32_t Value)
{
    KORD_TRACE_ENTRY();
    const KORD_CAGE_POWER &entry = Device->Cages[CageIndex];
    const char *problem = nullptr;
    if (Value < entry.MinimumPower) {
        problem = "Requested max power value is too low.\n";
    } else if (Value > entry.MaximumPower) {
        problem = "Requested max power value is too high.\n";
    }
    if (problem == nullptr) {
        return KORD_SUCCESS;
    }
    KORD_LOG_NOTE("%s", problem);
    const KEP_DEVICE_LOCATION location = Location(Device);
    KORD_LOG_NOTE("Incorrect value (%s) of requested max power value for cage %d of [%02u:%03u].\n", Text,
                  static_cast<int>(CageIndex + 1u), location.Segment, location.Bus);
    return KORD_VALUE_OUT_OF_RANGE;
}

KORD_STATUS _KordSivoModifyCagePowerOverrideTlv(KORD_DEVICE *Device, uint32_t Mode, uint32_t CageIndex,
                                               uint32_t Value)
{
    KORD_TRACE_ENTRY();
    uint16_t pfa = 0;
    uint16_t *words = nullptr;
    uint16_t length = 0;
    KORD_STATUS status = ReadOverrides(Device, &pfa, &words, &length);
    if (status != KORD_SUCCESS) {
        return status == KORD_OUT_OF_MEMORY ? status : KORD_FEATURE_NOT_SUPPORTED;
    }
    if (Mode == KORD_SIVO_OVERRIDE_SET) {
        if (CageIndex >= length) {
            KEP_FREE(words);
            KORD_LOG_NOTE("The cage power TLV holds no word for cage %u.\n", CageIndex);
            return KORD_FEATURE_NOT_SUPPORTED;
        }
        words[CageIndex] = static_cast<uint16_t>((Value & KORD_SIVO_CAGE_POWER_MASK) |
                                                 (words[CageIndex] & KORD_SIVO_CAGE_KEPT_BITS) |
                                                 KORD_SIVO_CAGE_OVERRIDE);
    } else {
        for (uint32_t cage = 0; cage < KORD_CAGE_COUNT && cage < length; cage++) {
            words[cage] = static_cast<uint16_t>(words[cage] & ~KORD_SIVO_CAGE_OVERRIDE);
        }
    }
    status = _KordModifyTlv(Device, pfa, KORD_SIVO_TLV_CAGE_POWER, words, length);
    KEP_FREE(words);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordModifyTlv status", status);
        return KORD_FEATURE_NOT_SUPPORTED;
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordSivoSetMaxPower(KORD_DEVICE *Device, const char *Power, uint32_t CageIndex)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr || Power == nullptr || CageIndex >= KORD_CAGE_COUNT) {
        return KORD_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    KORD_STATUS status = _KordSivoTranslateMaxPowerValueToUint(Device, Power, CageIndex, &value);
    if (status != KORD_SUCCESS) {
        return status;
    }
    status = _KordSivoVerifyMaxPowerValue(Device, Power, CageIndex, value);
    if (status != KORD_SUCCESS) {
        return status;
    }
    status = _KordSivoModifyCagePowerOverrideTlv(Device, KORD_SIVO_OVERRIDE_SET, CageIndex, value);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordSivoModifyCagePowerOverrideTlv status", status);
        return status;
    }
    Device->Cages[CageIndex].SetPower = static_cast<uint16_t>(value);
    status = _KordSivoCommitShadowRam(Device);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordSivoCommitShadowRam status", status);
    }
    return status;
}
