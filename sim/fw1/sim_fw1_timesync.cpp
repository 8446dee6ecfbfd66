// The simulated 1588 clock of the 1-gigabit controller (sim_fw1_timesync.h).
#include "sim_fw1_timesync.h"

#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_i.h"
#include "sim_fw1_mdio.h"
#include "sim_fw_ptp.h"

// Keeps a clock that moves only when it is touched: Advance adds the host time passed since the
// previous call and fires a target that has been reached. Accesses to the register block, time
// stamps and the system time query all call it first, so a new rate or control value applies from
// its write onwards and the time before is counted under the old one. Frames reach Latch through
// the queue or test hook, and it copies the time into the stamp of their direction.
struct SimFw1Timesync {
    bool nanosecondClock = false;   // Q64 .. Q71: nanoseconds with a rate correction
    bool stepAdjust = false;        // Q70, Q71: 0xB60C alone adjusts
    uint64_t time = 0;              // at lastNs
    uint64_t lastNs = 0;
    uint64_t fraction = 0;          // the 2^-32 ns part of the nanosecond clock
    uint64_t residueNs = 0;         // the part of a 16 ns period not yet counted
    // At 0 the nanosecond clock runs at the host's rate, while the 16 ns period clock stands still
    // until an increment is written.
    uint32_t increment = 0;
    uint32_t aux = 0;
    uint32_t writtenLow = 0;
    uint32_t latchedHigh = 0;
    uint32_t adjustLow = 0;
    uint64_t target = 0;
    uint32_t txControl = 0;
    uint32_t rxControl = 0;
    uint64_t txStamp = 0;
    uint64_t rxStamp = 0;
    uint32_t sequence = 0;
};

namespace {

constexpr uint32_t kMagnitude = 0x7FFFFFFFu;
constexpr uint32_t kStepMagnitude = 0x3FFFFFFFu;
constexpr uint32_t kIncrementValue = 0xFFFFFFu;
// The valid bit is left out: latching a stamp sets it and reading the stamp's high word clears it,
// but a register write cannot change it.
constexpr uint32_t kControlWritable = SIM_FW1_TS_ENABLE;

SimFw1Timesync *Of(SimFw1 *fw) { return fw != nullptr ? fw->timesync : nullptr; }

// Brings the time up to the host clock, then fires target time 0.
void Advance(SimFw1 *fw)
{
    SimFw1Timesync *ts = fw->timesync;
    const uint64_t now = SimClockNow();
    // A host clock that steps back counts as no time passed, where the plain unsigned difference
    // would be huge.
    const uint64_t elapsed = now > ts->lastNs ? now - ts->lastNs : 0;
    // Moved on even while the clock is held or stuck, so that the paused time is not added in one
    // jump when it runs again.
    ts->lastNs = now;
    if ((ts->aux & SIM_FW1_TS_AUX_HOLD) == 0 && elapsed != 0 && !SimFwPtpClockStuck(fw->device)) {
        if (ts->nanosecondClock) {
            // The unused fraction carries over: an increment of 0x40000000 is a quarter, so 10 ns
            // give a correction of 2 with a half left, and the next 10 ns give 3.
            const uint64_t correction = static_cast<uint64_t>(ts->increment & kMagnitude) * elapsed + ts->fraction;
            const uint64_t whole = correction >> 32;
            ts->fraction = correction & 0xFFFFFFFFull;
            // A negative rate takes the correction away, so 10 ns with a correction of 2 add 8.
            // The correction is capped at the elapsed time, which keeps the clock from running
            // backwards.
            ts->time += (ts->increment & 0x80000000u) != 0 ? elapsed - (whole < elapsed ? whole : elapsed)
                                                          : elapsed + whole;
        } else {
            // Only full periods count: 40 ns add two increments and leave 8 ns, which the next 8
            // ns complete to a third.
            const uint64_t periods = (elapsed + ts->residueNs) / SIM_FW1_TS_PERIOD_NS;
            ts->residueNs = (elapsed + ts->residueNs) % SIM_FW1_TS_PERIOD_NS;
            ts->time += periods * (ts->increment & kIncrementValue);
        }
    }
    // Checked even when no time was added, so a target that already lies in the past fires too.
    // Clearing the arm bit limits each arming to one toggle.
    if ((ts->aux & SIM_FW1_TS_AUX_ARM) != 0 && ts->time >= ts->target) {
        ts->aux &= ~SIM_FW1_TS_AUX_ARM;
        SimDevice *device = fw->device;
        (void)SimDeviceStoreRegister(device, SIM_FW1_CTRL,
                                     SimDeviceStoredRegister(device, SIM_FW1_CTRL) ^ SIM_FW1_TS_SDP_LEVEL);
    }
}

void Adjust(SimFw1Timesync *ts, uint64_t Magnitude, bool Negative)
{
    ts->time = Negative ? ts->time - Magnitude : ts->time + Magnitude;
}

// The low word must be read before the high word: reading the high one frees the register, and the
// next PTP frame may then replace both words.
uint32_t StampRead(uint32_t *Control, uint64_t Stamp, bool High)
{
    if (High) {
        *Control &= ~SIM_FW1_TS_VALID;
        return static_cast<uint32_t>(Stamp >> 32);
    }
    return static_cast<uint32_t>(Stamp);
}

} // namespace

SimFw1Timesync *SimFw1TimesyncCreate(uint32_t macType)
{
    auto *ts = new SimFw1Timesync();
    ts->nanosecondClock = macType >= fumo_Q64 && macType <= fumo_Q71;
    ts->stepAdjust = macType >= fumo_Q70 && macType <= fumo_Q71;
    // Starting from the present host time makes the system time begin at 0 and not at the host
    // clock's own value.
    ts->lastNs = SimClockNow();
    return ts;
}

void SimFw1TimesyncRelease(SimFw1Timesync *timesync) { delete timesync; }

bool SimFw1TimesyncRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Timesync *ts = Of(fw);
    if (ts != nullptr && offset == SIM_FW1_CTRL) {
        Advance(fw); // a target time passed since shows on the SDP pin
        // Not claimed, because the toggled level is already in the stored register and this
        // function has no value to give.
        return false;
    }
    if (ts == nullptr || offset < SIM_FW1_TS_SYSTIM_LOW || offset > SIM_FW1_TS_SYSTIM_LATCH) {
        return false;
    }
    Advance(fw);
    switch (offset) {
    case SIM_FW1_TS_SYSTIM_LOW:
        // Holding the high word guards against a carry between the two reads: if the low word is
        // read at 0x1FFFFFFFF, the high word still reads 1 after the time has passed 0x200000000.
        ts->latchedHigh = static_cast<uint32_t>(ts->time >> 32);
        *value = static_cast<uint32_t>(ts->time);
        return true;
    case SIM_FW1_TS_SYSTIM_HIGH: *value = ts->latchedHigh; return true;
    case SIM_FW1_TS_INCREMENT: *value = ts->increment; return true;
    case SIM_FW1_TS_ADJUST_LOW: *value = ts->adjustLow; return true;
    case SIM_FW1_TS_TX_CONTROL: *value = ts->txControl; return true;
    case SIM_FW1_TS_TX_LOW: *value = StampRead(&ts->txControl, ts->txStamp, false); return true;
    case SIM_FW1_TS_TX_HIGH: *value = StampRead(&ts->txControl, ts->txStamp, true); return true;
    case SIM_FW1_TS_RX_CONTROL: *value = ts->rxControl; return true;
    case SIM_FW1_TS_RX_LOW: *value = StampRead(&ts->rxControl, ts->rxStamp, false); return true;
    case SIM_FW1_TS_RX_HIGH: *value = StampRead(&ts->rxControl, ts->rxStamp, true); return true;
    case SIM_FW1_TS_RX_SEQUENCE: *value = ts->sequence << 16; return true;
    case SIM_FW1_TS_AUX_CONTROL: *value = ts->aux; return true;
    case SIM_FW1_TS_TARGET0_LOW: *value = static_cast<uint32_t>(ts->target); return true;
    case SIM_FW1_TS_TARGET0_HIGH: *value = static_cast<uint32_t>(ts->target >> 32); return true;
    case SIM_FW1_TS_SYSTIM_LATCH: *value = 0; return true;
    default: return false;   // the other registers of the block keep what was written
    }
}

bool SimFw1TimesyncWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Timesync *ts = Of(fw);
    if (ts == nullptr || offset < SIM_FW1_TS_SYSTIM_LOW || offset > SIM_FW1_TS_SYSTIM_LATCH) {
        return false;
    }
    Advance(fw);
    switch (offset) {
    case SIM_FW1_TS_SYSTIM_LOW: ts->writtenLow = value; return true;
    case SIM_FW1_TS_SYSTIM_HIGH:
        ts->time = static_cast<uint64_t>(value) << 32 | ts->writtenLow;
        // Both remainders belong to the replaced time and would otherwise shift the new one.
        ts->fraction = 0;
        ts->residueNs = 0;
        return true;
    case SIM_FW1_TS_INCREMENT: ts->increment = value; return true;
    case SIM_FW1_TS_ADJUST_LOW:
        // Kept on each generation; without stepAdjust it takes effect only when the high word is
        // written.
        ts->adjustLow = value;
        if (ts->stepAdjust) {
            Adjust(ts, value & kStepMagnitude, (value & 0x80000000u) != 0);
        }
        return true;
    case SIM_FW1_TS_ADJUST_HIGH:
        if (!ts->stepAdjust) {
            // With 100 in the low register, writing 0x80000000 here takes 100 off the time.
            Adjust(ts, static_cast<uint64_t>(value & kMagnitude) << 32 | ts->adjustLow, (value & 0x80000000u) != 0);
        }
        return true;
    // Disabling leaves a stamp already held, with its valid bit, in place.
    case SIM_FW1_TS_TX_CONTROL: ts->txControl = (ts->txControl & ~kControlWritable) | (value & kControlWritable); return true;
    case SIM_FW1_TS_RX_CONTROL: ts->rxControl = (ts->rxControl & ~kControlWritable) | (value & kControlWritable); return true;
    case SIM_FW1_TS_AUX_CONTROL:
        ts->aux = value;
        // The Advance above still ran with the old control value; this one fires a target that has
        // already passed as soon as it is armed.
        Advance(fw);
        return true;
    case SIM_FW1_TS_TARGET0_LOW: ts->target = (ts->target & ~0xFFFFFFFFull) | value; return true;
    case SIM_FW1_TS_TARGET0_HIGH: ts->target = (ts->target & 0xFFFFFFFFull) | static_cast<uint64_t>(value) << 32; return true;
    case SIM_FW1_TS_TX_LOW:
    case SIM_FW1_TS_TX_HIGH:
    case SIM_FW1_TS_RX_LOW:
    case SIM_FW1_TS_RX_HIGH:
    case SIM_FW1_TS_RX_SEQUENCE:
    case SIM_FW1_TS_SYSTIM_LATCH: return true;   // read only
    default: return false;
    }
}

namespace {
// A valid stamp is not overwritten, so of two frames in a row the first keeps its time until the
// high word is read. The sequence id is stored along with a receive stamp only.
void Latch(SimFw1 *fw, bool Transmit, bool Receive, uint16_t SequenceId)
{
    SimFw1Timesync *ts = Of(fw);
    if (ts == nullptr) {
        return;
    }
    Advance(fw);
    if (Transmit && (ts->txControl & (SIM_FW1_TS_ENABLE | SIM_FW1_TS_VALID)) == SIM_FW1_TS_ENABLE &&
        !SimFwPtpTxStampLost(fw->device)) {
        ts->txStamp = ts->time;
        ts->txControl |= SIM_FW1_TS_VALID;
    }
    if (Receive && (ts->rxControl & (SIM_FW1_TS_ENABLE | SIM_FW1_TS_VALID)) == SIM_FW1_TS_ENABLE) {
        ts->rxStamp = ts->time;
        ts->sequence = SequenceId;
        ts->rxControl |= SIM_FW1_TS_VALID;
    }
}
} // namespace

void SimFw1LatchTimestamps(SimDevice *device, bool Transmit, bool Receive, uint16_t SequenceId)
{
    Latch(SimFw1Of(device), Transmit, Receive, SequenceId);
}

void SimFw1TimesyncFrame(SimFw1 *fw, const std::vector<uint8_t> &frame, bool transmitted)
{
    // Frames that are not PTP events do not touch the clock at all.
    uint16_t sequence = 0;
    if (SimFwPtpEventFrame(frame, &sequence)) {
        Latch(fw, transmitted, !transmitted, sequence);
    }
}

uint64_t SimFw1SystemTime(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    if (Of(fw) == nullptr) {
        return 0;
    }
    Advance(fw);
    return fw->timesync->time;
}
