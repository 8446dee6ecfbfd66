// The IEEE 1588 clock of the simulated 10-gigabit MAC (sim_fw10_diag.h):
// the system time runs on the host's clock, adding the increment value
// (0x8C14 bits 23-0) every microsecond while the increment period (bits
// 31-24) is non-zero and the clock is not stopped (0x8C20 bit 31). Reading
// the low half fixes the high half for the next read. With stamping on
// (bit 4 of 0x8C00 or 0x5188), an IEEE 1588 event message latches the time into
// its direction's stamp registers and sets the control's bit 0 until the
// stamp's high half is read; a received stamp also keeps the message's
// sequence ID in bits 31-16 of 0x51A8. The faults ptp_no_tx_stamp and
// ptp_clock_stuck (sim_fw_ptp.h) keep the transmit stamp from latching and
// the clock from running.
#include "sim_fw10_diag.h"

#include "sim_fw10_i.h"
#include "sim_fw_ptp.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kTxControl = 0x8C00, kTxLow = 0x8C04, kTxHigh = 0x8C08;
constexpr uint32_t kTimeLow = 0x8C0C, kTimeHigh = 0x8C10, kIncrement = 0x8C14;
constexpr uint32_t kAdjustLow = 0x8C18, kAdjustHigh = 0x8C1C, kAuxiliary = 0x8C20;
constexpr uint32_t kRxControl = 0x5188, kRxLow = 0x51E8, kRxHigh = 0x51A4, kRxSequence = 0x51A8;
constexpr uint32_t kLatched = 0x1, kStamping = 0x10, kStopped = 0x80000000u;
constexpr uint32_t kIncrementValue = 0xFFFFFFu, kIncrementPeriod = 0xFF000000u;
constexpr uint32_t kNegative = 0x80000000u, kAdjustMaskJ47 = 0x3FFFFFFFu;
} // namespace

namespace {
uint32_t Stored(SimFw10 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }
void Store(SimFw10 *fw, uint32_t offset, uint32_t value) { (void)SimDeviceStoreRegister(fw->device, offset, value); }

bool Running(SimFw10 *fw)
{
    return (Stored(fw, kIncrement) & kIncrementPeriod) != 0 && (Stored(fw, kAuxiliary) & kStopped) == 0;
}

// Brings the clock to now and answers the time.
uint64_t Now(SimFw10 *fw)
{
    SimFw10Clock *clock = &SimFw10DiagOf(fw)->clock;
    const uint64_t now = SimFw10NowUs();
    if (Running(fw) && now > clock->since && !SimFwPtpClockStuck(fw->device)) {
        clock->time += (now - clock->since) * (Stored(fw, kIncrement) & kIncrementValue);
    }
    clock->since = now;
    return clock->time;
}

void Set(SimFw10 *fw, uint64_t time)
{
    (void)Now(fw);
    SimFw10DiagOf(fw)->clock.time = time;
}

void Adjust(SimFw10 *fw, uint64_t magnitude, bool negative)
{
    const uint64_t time = Now(fw);
    Set(fw, negative ? time - magnitude : time + magnitude);
}
} // namespace

bool SimFw10TimesyncRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    switch (offset) {
    case kTimeLow: {
        const uint64_t time = Now(fw);
        SimFw10DiagOf(fw)->clock.heldHigh = static_cast<uint32_t>(time >> 32);
        *value = static_cast<uint32_t>(time);
        return true;
    }
    case kTimeHigh:
        *value = SimFw10DiagOf(fw)->clock.heldHigh;
        return true;
    case kTxHigh:
    case kRxHigh: {
        *value = Stored(fw, offset);
        const uint32_t control = offset == kTxHigh ? kTxControl : kRxControl;
        Store(fw, control, Stored(fw, control) & ~kLatched); // the stamp is taken
        return true;
    }
    default:
        return false;
    }
}

bool SimFw10TimesyncWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    const bool j47AndLater = fw->facts->macType >= tesk_mac_J47;
    switch (offset) {
    case kTimeLow:
        Set(fw, (Now(fw) & 0xFFFFFFFF00000000ull) | value);
        return true;
    case kTimeHigh:
        Set(fw, (Now(fw) & 0xFFFFFFFFull) | static_cast<uint64_t>(value) << 32);
        return true;
    case kIncrement:
    case kAuxiliary:
        (void)Now(fw); // the time so far runs at the old rate
        Store(fw, offset, value);
        return true;
    case kTxControl:
    case kRxControl:
        // The latch bit is the device's.
        Store(fw, offset, (value & ~kLatched) | (Stored(fw, offset) & kLatched));
        return true;
    case kAdjustLow:
        Store(fw, offset, value);
        if (j47AndLater) {
            Adjust(fw, value & kAdjustMaskJ47, (value & kNegative) != 0);
        }
        return true;
    case kAdjustHigh:
        Store(fw, offset, value);
        if (!j47AndLater) {
            Adjust(fw, static_cast<uint64_t>(value & ~kNegative) << 32 | Stored(fw, kAdjustLow), (value & kNegative) != 0);
        }
        return true;
    default:
        return false;
    }
}

void SimFw10TimesyncFrame(SimFw10 *fw, const std::vector<uint8_t> &frame, bool transmitted)
{
    const uint32_t control = transmitted ? kTxControl : kRxControl;
    const uint32_t state = Stored(fw, control);
    uint16_t sequence = 0;
    if (!SimFwPtpEventFrame(frame, &sequence) || (state & kStamping) == 0 || (state & kLatched) != 0 ||
        (transmitted && SimFwPtpTxStampLost(fw->device))) {
        return;
    }
    const uint64_t time = Now(fw);
    Store(fw, transmitted ? kTxLow : kRxLow, static_cast<uint32_t>(time));
    Store(fw, transmitted ? kTxHigh : kRxHigh, static_cast<uint32_t>(time >> 32));
    if (!transmitted) {
        Store(fw, kRxSequence, static_cast<uint32_t>(sequence) << 16);
    }
    Store(fw, control, state | kLatched);
}
