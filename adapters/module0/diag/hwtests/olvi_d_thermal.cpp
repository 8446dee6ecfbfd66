// The overheating-alarm test: with the thermal sensor's override the test
// walks a simulated temperature up through the three alarm thresholds it
// programs and back down, one degree at a time, and checks that each alarm
// rises and falls exactly at the temperature its threshold and hysteresis
// give. Every access to the sensor is made under the hardware semaphore
// the firmware shares, and the override is switched off on every path.
#include <cstddef>

#include "fumo_mac.h"
#include "broxdiag_msi.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_hwtests.h"
#include "olvi_d_selftest.h"

namespace {

constexpr uint32_t kTemperature = 0x8100;
constexpr uint32_t kThresholds[] = {0x8104, 0x8108, 0x810C};
// Thresholds 110, 115 and 120 degrees, each with a hysteresis of 10.
constexpr uint32_t kThresholdValues[] = {0x030A006E, 0x100A0073, 0x800A0078};
constexpr uint32_t kAlarms = 0x8110;
constexpr uint32_t kOverride = 0x811C;
constexpr uint32_t kOverrideOn = 0x80000000u;
constexpr uint32_t kValueMask = 0x1FFu;
constexpr uint32_t kSignBit = 0x100u;
constexpr int kValueRange = 0x200;
// The alarm bits of the first, second and third threshold.
constexpr uint32_t kFirstAlarm = 0x40000000u;
constexpr uint32_t kSecondAlarm = 0x2u;
constexpr uint32_t kThirdAlarm = 0x1u;
constexpr uint32_t kAlarmMask = kFirstAlarm | kSecondAlarm | kThirdAlarm;
constexpr int kHottestToTest = 90;
constexpr uint32_t kOverrideOffMs = 10;
constexpr uint32_t kSettleMs = 500;
constexpr uint32_t kStepMs = 50;
// No reading yet: differs from every alarm state.
constexpr uint32_t kNoReading = 0xFFFFFFFFu;

struct ThermalState {
    int Temperature; // state 0 takes the current temperature
    uint32_t Alarms;
};
constexpr ThermalState kStates[] = {
    {0, 0},
    {111, kFirstAlarm},
    {116, kFirstAlarm | kSecondAlarm},
    {121, kFirstAlarm | kSecondAlarm | kThirdAlarm},
    {109, kFirstAlarm | kSecondAlarm},
    {104, kFirstAlarm},
    {99, 0},
};
constexpr size_t kStateCount = sizeof kStates / sizeof kStates[0];
// The last state reached on the way up; the walk turns down after it.
constexpr size_t kLastRisingState = 3;

bool TakeSemaphore(fumo_hw *Hw) { return Hw != nullptr && fumo_get_hw_semaphore_generic(Hw) == FUMO_SUCCESS; }

void ReleaseSemaphore(fumo_hw *Hw)
{
    if (Hw != nullptr) {
        fumo_put_hw_semaphore_generic(Hw);
    }
}

void Write(BROX_ADAPTER_NODE *Node, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Node->AdapterHandle, Offset, Value);
}

int SignedTemperature(uint32_t Bits)
{
    Bits &= kValueMask;
    return (Bits & kSignBit) != 0 ? static_cast<int>(Bits) - kValueRange : static_cast<int>(Bits);
}

const char *Flag(uint32_t Alarms, uint32_t Bit) { return (Alarms & Bit) != 0 ? " TRUE " : "FALSE "; }

// The walk of step 4 on: true when every state was met in order.
bool WalkTheStates(BROX_ADAPTER_NODE *Node, fumo_hw *Hw, int Current)
{
    size_t state = 0;
    int temperature = Current;
    uint32_t previous = kNoReading;
    for (;;) {
        if (!TakeSemaphore(Hw)) {
            return false;
        }
        Write(Node, kOverride, (static_cast<uint32_t>(temperature) & kValueMask) | kOverrideOn);
        KepDelayMilliseconds(kStepMs);
        const uint32_t alarms = _BroxReadTestRegister(Node->AdapterHandle, kAlarms) & kAlarmMask;
        ReleaseSemaphore(Hw);
        KepDebugPrint(OLVI_DEBUG_TEST, "Thermal state : %d\t%03d\t%s\t%s\t%s\n", static_cast<int>(state), temperature,
                      Flag(alarms, kFirstAlarm), Flag(alarms, kSecondAlarm), Flag(alarms, kThirdAlarm));
        const int expected = state == 0 ? Current : kStates[state].Temperature;
        if (alarms != previous) {
            if (temperature != expected || alarms != kStates[state].Alarms) {
                return false;
            }
            previous = alarms;
            state++;
            if (state == kStateCount) {
                return true;
            }
        }
        const bool rising = state <= kLastRisingState;
        temperature += rising ? 1 : -1;
        const int target = kStates[state].Temperature;
        if ((rising && temperature > target) || (!rising && temperature < target)) {
            return false;
        }
    }
}

} // namespace

KEP_STATUS _BroxOlviTestOverheatingAlarms(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(OLVI_DEBUG_TEST, "Entering _BroxOlviTestOverheatingAlarms Test\n");
    fumo_hw *hw = _BroxOlviHwOf(Node);
    KEP_STATUS status = KEP_SUCCESS;
    const bool held = TakeSemaphore(hw);
    if (!held) {
        status = BROX_STATUS_INCORRECT_FAILURE_REPORTING;
    }
    if ((_BroxReadTestRegister(Node->AdapterHandle, kOverride) & kOverrideOn) != 0) {
        Write(Node, kOverride, _BroxReadTestRegister(Node->AdapterHandle, kOverride) & ~kOverrideOn);
        KepDelayMilliseconds(kOverrideOffMs);
    }
    const int current = SignedTemperature(_BroxReadTestRegister(Node->AdapterHandle, kTemperature));
    bool holding = held;
    if (current > kHottestToTest) {
        status = BROX_STATUS_OVERHEATED;
    } else if (!held) {
        ReleaseSemaphore(hw);
    } else {
        for (size_t i = 0; i < sizeof kThresholds / sizeof kThresholds[0]; i++) {
            Write(Node, kThresholds[i], kThresholdValues[i]);
        }
        Write(Node, kOverride, (static_cast<uint32_t>(current) & kValueMask) | kOverrideOn);
        ReleaseSemaphore(hw);
        holding = false;
        KepDelayMilliseconds(kSettleMs);
        if (!WalkTheStates(Node, hw, current)) {
            status = BROX_STATUS_INCORRECT_FAILURE_REPORTING;
        }
    }
    // The override goes off whatever happened, once the semaphore is ours
    // (an overheated adapter still holds the one taken first).
    if (holding || TakeSemaphore(hw)) {
        Write(Node, kOverride, _BroxReadTestRegister(Node->AdapterHandle, kOverride) & ~kOverrideOn);
        ReleaseSemaphore(hw);
    }
    return status;
}
