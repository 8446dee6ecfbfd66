// The overheating alarm test of the 25-gigabit boards' on-board PHY: with
// the alarm threshold set 20 degrees below the measured temperature, the
// next reading must latch the alarm bit of the temperature configuration
// register, whose read clears it; with the threshold given back the bit
// must stay clear. The threshold is restored on every path once it was
// read, and the PHY interface is given back.
#include "dorv_d_features.h"
#include "dorv_i_phy.h"
#include "dorv_phy_qeb.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"

namespace {

constexpr uint32_t kPhyDevice = 31;
constexpr uint32_t kTemperatureConfig = 0xF705;
constexpr uint16_t kAlarmBit = 0x40;
constexpr int32_t kBelowTemperature = 20;
constexpr uint32_t kSettleMs = 500;
constexpr uint32_t kTemperatureCategory = 0x800000u;
constexpr uint32_t kRegisterCategory = 0x180u;

KEP_STATUS ReadAlarm(KEP_ADAPTER_HANDLE Handle, bool *Alarm)
{
    uint16_t value = 0;
    if (_KepDorvReadPhyRegister16Ex(Handle, kPhyDevice, kTemperatureConfig, &value) != KEP_SUCCESS) {
        KepDebugPrint(kRegisterCategory, "Can't read temperature configuration register.\n");
        return BROX_STATUS_INCORRECT_FAILURE_REPORTING;
    }
    *Alarm = (value & kAlarmBit) != 0;
    return KEP_SUCCESS;
}

KEP_STATUS Fail(uint32_t Category, const char *Message)
{
    KepDebugPrint(Category, "%s", Message);
    return BROX_STATUS_INCORRECT_FAILURE_REPORTING;
}

// The checks with the threshold lowered; Saved goes back before the last one.
KEP_STATUS AlarmComesAndGoes(KEP_ADAPTER_HANDLE Handle, int8_t Temperature, int8_t Saved, bool *Restored)
{
    if (_KepDorvQebSetPhyTemperatureThreshold(Handle, Temperature - kBelowTemperature) != KEP_SUCCESS) {
        return Fail(kTemperatureCategory, "Can't write PHYs temperature threshold for test.\n");
    }
    KepDelayMilliseconds(kSettleMs);
    int8_t again = 0;
    if (_KepDorvQebGetPhyTemperature(Handle, &again) != KEP_SUCCESS) {
        return Fail(kTemperatureCategory, "Can't read PHYs temperature.\n");
    }
    bool alarm = false;
    KEP_STATUS status = ReadAlarm(Handle, &alarm);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!alarm) {
        return Fail(kRegisterCategory, "Alarm bit is not set in control register, despite that Temperature threshold "
                                       "is below curent temperature reading\n");
    }
    status = ReadAlarm(Handle, &alarm);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (alarm) {
        return Fail(kRegisterCategory, "Alarm bit is not cleared in control register, despite that it was cleared and "
                                       "should be ceared on read\n");
    }
    *Restored = true;
    if (_KepDorvQebSetPhyTemperatureThreshold(Handle, Saved) != KEP_SUCCESS) {
        return Fail(kTemperatureCategory, "Can't restore PHYs temperature threshold.\n");
    }
    KepDelayMilliseconds(kSettleMs);
    status = ReadAlarm(Handle, &alarm);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (alarm) {
        return Fail(kRegisterCategory, "Alarm bit should go back to normal state, instead of that is sillsignalize "
                                       "temperature alarm.\n");
    }
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS _BroxDorvTestOverheatingAlarms(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (KepAcquirePhyInterface(handle) != KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = KEP_SUCCESS;
    int8_t temperature = 0;
    int8_t saved = 0;
    if (_KepDorvQebGetPhyTemperature(handle, &temperature) != KEP_SUCCESS) {
        status = Fail(kTemperatureCategory, "Can't read PHYs temperature.\n");
    } else if (_KepDorvQebGetPhyTemperatureThreshold(handle, &saved) != KEP_SUCCESS) {
        status = Fail(kTemperatureCategory, "Can't read PHYs temperature threshold.\n");
    } else {
        bool restored = false;
        status = AlarmComesAndGoes(handle, temperature, saved, &restored);
        if (status != KEP_SUCCESS && !restored) {
            (void)_KepDorvQebSetPhyTemperatureThreshold(handle, saved);
        }
    }
    (void)KepReleasePhyInterface(handle);
    return status;
}
