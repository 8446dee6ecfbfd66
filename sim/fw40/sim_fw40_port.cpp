// The port's own registers the 40-gigabit firmware emulator gives side
// effects to: the IEEE 1588 time-sync unit (the system time runs on the
// host's clock, virtual in tests, at the rate of the increment, the
// nominal increment giving one nanosecond a nanosecond; adjustments and
// writes step it; reading a stamp's high word releases its latch), the
// GPIO pins of the port LEDs with their factory assignment and the log of
// LED changes, and the wake-up status, whose bits a write of ones clears.
#include "kep_platform.h"
#include "sim_fw40_i.h"

namespace {
// Reading the low word latches the high word. Writing it only parks the value until the high word
// is written.
constexpr uint32_t kTimeLow = 0x1E4100u;
constexpr uint32_t kTimeHigh = 0x1E4120u;
constexpr uint32_t kIncrementLow = 0x1E4040u;
constexpr uint32_t kIncrementHigh = 0x1E4060u;
constexpr uint32_t kIncrementHighMask = 0x3Fu;
constexpr uint32_t kAdjust = 0x1E4280u;
// Bit 31 is the sign and bits 30-0 the amount in nanoseconds: 0x80000064 takes 100 ns off,
// 0x00000064 adds 100 ns.
constexpr uint32_t kAdjustSubtract = 0x80000000u;
constexpr uint32_t kTxStatus = 0x1E4220u;
constexpr uint32_t kTxLatched = 0x10u;
constexpr uint32_t kTxStampHigh = 0x1E41E0u;
constexpr uint32_t kRxStatus = 0x85140u;
constexpr uint32_t kRxStampHigh = 0x85040u;
constexpr uint32_t kRxSlots = 4;
// Bytes between the high words of neighbouring slots: slot 2 is at 0x85040 + 64 = 0x85080 and owns
// bit 2 of the receive status.
constexpr uint32_t kRxSlotStride = 32;
// The increment of the nominal 1600-unit clock period (period << 30 / 125).
constexpr uint64_t kNominalIncrement = (1600ull << 30) / 125u;

constexpr uint32_t kGpioFirst = 0x88100u;
constexpr uint32_t kGpioPins = 30;
constexpr uint32_t kGpioLedFunction = 1u << 7;
constexpr uint32_t kGpioUnassigned = 0x8u;
constexpr uint32_t kGpioModeShift = 12;
constexpr uint32_t kGpioModeMask = 0x1Fu << kGpioModeShift;
constexpr uint32_t kPorts = 4;

constexpr uint32_t kWakeUpStatus = 0x6B600u;

// Accepts aligned offsets only, one 32-bit register a pin, so the last pin, 29, is at 0x88174.
bool IsGpio(uint32_t offset) { return offset >= kGpioFirst && offset < kGpioFirst + 4 * kGpioPins && offset % 4 == 0; }

bool IsWakeUpStatus(uint32_t offset) { return offset >= kWakeUpStatus && offset < kWakeUpStatus + 4 * kPorts && offset % 4 == 0; }

// The system time brought to now.
void Advance(SimFw40 *fw)
{
    SimFw40Timesync &t = fw->timesync;
    uint64_t nowNs = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &nowNs);
    // The first access starts the clock and sets the nominal increment, so every path that uses
    // the increment has to come through here first.
    if (!t.started) {
        t.started = true;
        t.startNs = nowNs;
        t.atUs = 0;
        t.increment = kNominalIncrement;
        return;
    }
    // Elapsed time is counted from the start, not from the last call, so cutting to whole
    // microseconds loses nothing over many short steps.
    const uint64_t now = (nowNs - t.startNs) / 1000u;
    // The product needs 128 bits: at the nominal increment, 64 bits would overflow after about 1.3
    // seconds between two calls.
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>((now - t.atUs) * 1000u) * t.increment + t.fraction;
    t.timeNs += static_cast<uint64_t>(scaled / kNominalIncrement);
    // The remainder goes into the next step, so frequent reads don't slow the clock. With twice
    // the nominal increment, 5 us elapsed add 10000 ns.
    t.fraction = static_cast<uint64_t>(scaled % kNominalIncrement);
    t.atUs = now;
}

// Runs before each GPIO access but stores the defaults once, so that a later access can't
// overwrite what the host wrote. Port 2's pin gets 0x82, the unassigned pin 0x88.
void PutGpioFactory(SimFw40 *fw)
{
    if (fw->gpioFactory) {
        return;
    }
    fw->gpioFactory = true;
    for (uint32_t port = 0; port < kPorts; port++) {
        (void)SimDeviceStoreRegister(fw->device, kGpioFirst + 4 * (SIM_FW40_LED_FIRST_PIN + port),
                                     kGpioLedFunction | port);
    }
    (void)SimDeviceStoreRegister(fw->device, kGpioFirst + 4 * SIM_FW40_LED_UNASSIGNED_PIN,
                                 kGpioLedFunction | kGpioUnassigned);
}

// Returns false, with the value untouched, for an offset that isn't a time-sync register handled
// here.
bool TimesyncRead(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    SimFw40Timesync &t = fw->timesync;
    switch (offset) {
    case kTimeLow:
        Advance(fw);
        t.latchedHigh = static_cast<uint32_t>(t.timeNs >> 32);
        *value = static_cast<uint32_t>(t.timeNs);
        return true;
    // Doesn't advance the clock: this half must belong to the low word read before it, even if the
    // low word has wrapped since.
    case kTimeHigh:
        *value = t.latchedHigh;
        return true;
    case kIncrementLow:
        Advance(fw);
        *value = static_cast<uint32_t>(t.increment);
        return true;
    case kIncrementHigh:
        Advance(fw);
        *value = static_cast<uint32_t>(t.increment >> 32) & kIncrementHighMask;
        return true;
    default:
        break;
    }
    // A stamp's high word releases its latch.
    if (offset == kTxStampHigh) {
        *value = SimDeviceStoredRegister(fw->device, offset);
        (void)SimDeviceStoreRegister(fw->device, kTxStatus, SimDeviceStoredRegister(fw->device, kTxStatus) & ~kTxLatched);
        return true;
    }
    for (uint32_t slot = 0; slot < kRxSlots; slot++) {
        if (offset == kRxStampHigh + kRxSlotStride * slot) {
            *value = SimDeviceStoredRegister(fw->device, offset);
            (void)SimDeviceStoreRegister(fw->device, kRxStatus,
                                         SimDeviceStoredRegister(fw->device, kRxStatus) & ~(1u << slot));
            return true;
        }
    }
    return false;
}

bool TimesyncWrite(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    SimFw40Timesync &t = fw->timesync;
    switch (offset) {
    case kTimeLow:
        t.pendingLow = value;
        return true;
    case kTimeHigh:
        // Moves the reference point to now, otherwise the time elapsed before this write would be
        // added to the new value at the next advance.
        Advance(fw);
        t.timeNs = static_cast<uint64_t>(value) << 32 | t.pendingLow;
        t.fraction = 0;
        return true;
    case kIncrementLow:
        // The time up to now is counted at the old rate before the rate changes. Each half takes
        // effect at once, beside the other half's current value.
        Advance(fw);
        t.increment = (t.increment & ~0xFFFFFFFFull) | value;
        return true;
    case kIncrementHigh:
        Advance(fw);
        t.increment = (t.increment & 0xFFFFFFFFull) | static_cast<uint64_t>(value & kIncrementHighMask) << 32;
        return true;
    case kAdjust: {
        Advance(fw);
        const uint64_t amount = value & ~kAdjustSubtract;
        t.timeNs = (value & kAdjustSubtract) != 0 ? t.timeNs - amount : t.timeNs + amount;
        return SimDeviceStoreRegister(fw->device, offset, value); // reads back the last adjustment
    }
    default:
        return false;
    }
}
} // namespace

bool SimFw40PortReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    if (IsGpio(offset)) {
        PutGpioFactory(fw);
        *value = SimDeviceStoredRegister(fw->device, offset);
        return true;
    }
    return TimesyncRead(fw, offset, value);
}

bool SimFw40PortWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    if (IsGpio(offset)) {
        PutGpioFactory(fw);
        const uint32_t before = SimDeviceStoredRegister(fw->device, offset);
        // Logs a change of the mode bits 16-12 only. The factory values are stored by then, so a
        // first write is compared with them.
        if (((before ^ value) & kGpioModeMask) != 0) {
            fw->ledChanges.push_back({SimFw40NowUs(), (offset - kGpioFirst) / 4, (value & kGpioModeMask) >> kGpioModeShift});
        }
        return SimDeviceStoreRegister(fw->device, offset, value);
    }
    if (IsWakeUpStatus(offset)) {
        // With 0b0110 stored, writing 0b0010 leaves 0b0100, and writing zero changes nothing.
        return SimDeviceStoreRegister(fw->device, offset, SimDeviceStoredRegister(fw->device, offset) & ~value);
    }
    return TimesyncWrite(fw, offset, value);
}

// Returns a copy of the log, empty when the device has no such firmware state.
std::vector<SimFw40LedChange> SimFw40LedChanges(SimDevice *device)
{
    SimFw40 *fw = SimFw40Of(device);
    return fw == nullptr ? std::vector<SimFw40LedChange>() : fw->ledChanges;
}
