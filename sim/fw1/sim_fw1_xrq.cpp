// The Q38's manageability (XRQ) engine: the part bit, the firmware's state,
// reset count and clock, its self test and the manageability control bits
// it keeps. Fault switches: "xrq_bist_result" (the self test posts that
// result word), "xrq_reset_loop" (the firmware keeps resetting: its reset
// count moves on every read of FWSM and it answers no command),
// "xrq_clock_stopped" (its clock stands still and it answers no command),
// "xrq_manc_lost" = lan | filters (0x5820 bits 15 and 17, or bits 7-2, read
// clear, and after its first self test the firmware answers no command).
#include "sim_fw1_xrq.h"

#include <string>

#include "fumo_mac_type.h"
#include "kep_platform.h"
#include "sim_device.h"
#include "sim_fw_common.h"

namespace {
const char *const kBistResult = "xrq_bist_result";
const char *const kResetLoop = "xrq_reset_loop";
const char *const kClockStopped = "xrq_clock_stopped";
const char *const kMancLost = "xrq_manc_lost";
constexpr uint64_t kNsPerClockTick = 1000; // the firmware clock counts microseconds

uint64_t Now()
{
    uint64_t now = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    return now;
}
} // namespace

struct SimFw1Xrq {
    SimDevice *device = nullptr;
    uint32_t resets = 0;          // the reset count FWSM shows
    uint32_t resultWord = 0;      // 0x5B6C as the host left it
    bool resultDue = false;       // a self test runs
    uint64_t resultAtNs = 0;      // when it posts its result
    uint32_t selfTests = 0;       // self tests started
    uint64_t stoppedClockNs = 0;  // where a stopped clock stands
};

namespace {
bool MancLost(const SimFw1Xrq &xrq, const char *what) { return SimFwFaultValue(xrq.device, kMancLost) == what; }

// The self test's result word once its time has come.
void Post(SimFw1Xrq *xrq)
{
    if (!xrq->resultDue || Now() < xrq->resultAtNs) {
        return;
    }
    xrq->resultDue = false;
    const uint64_t result = SimFwFaultNumber(xrq->device, kBistResult, SIM_FW1_XRQ_SELF_TEST_PASS);
    xrq->resultWord = (xrq->resultWord & ~SIM_FW1_XRQ_RESULT_MASK) | (static_cast<uint32_t>(result) & SIM_FW1_XRQ_RESULT_MASK);
}

uint32_t Manc(SimFw1Xrq *xrq)
{
    uint32_t value = SimDeviceStoredRegister(xrq->device, SIM_FW1_XRQ_MANC) | SIM_FW1_XRQ_MANC_LAN | SIM_FW1_XRQ_MANC_FILTERS;
    if (MancLost(*xrq, "lan")) {
        value &= ~SIM_FW1_XRQ_MANC_LAN;
    }
    if (MancLost(*xrq, "filters")) {
        value &= ~SIM_FW1_XRQ_MANC_FILTERS;
    }
    return value;
}
} // namespace

SimFw1Xrq *SimFw1XrqCreate(SimDevice *device, uint32_t macType)
{
    if (macType != fumo_Q38 || device->adapter->fwMode == 0) {
        return nullptr;
    }
    auto *xrq = new SimFw1Xrq();
    xrq->device = device;
    xrq->stoppedClockNs = Now();
    return xrq;
}

void SimFw1XrqRelease(SimFw1Xrq *xrq) { delete xrq; }

uint32_t SimFw1XrqFwsmBits(SimFw1Xrq *xrq)
{
    if (xrq == nullptr) {
        return 0;
    }
    if (SimFwFaultSet(xrq->device, kResetLoop)) {
        xrq->resets++;
    }
    return ((xrq->resets << SIM_FW1_XRQ_FWSM_RESETS_SHIFT) & SIM_FW1_XRQ_FWSM_RESETS_MASK) |
           ((SIM_FW1_XRQ_STATE_RUNNING << SIM_FW1_XRQ_FWSM_STATE_SHIFT) & SIM_FW1_XRQ_FWSM_STATE_MASK);
}

bool SimFw1XrqHung(const SimFw1Xrq *xrq)
{
    if (xrq == nullptr) {
        return false;
    }
    return SimFwFaultSet(xrq->device, kResetLoop) || SimFwFaultSet(xrq->device, kClockStopped) ||
           (SimFwFaultSet(xrq->device, kMancLost) && xrq->selfTests > 0);
}

bool SimFw1XrqCommand(SimFw1Xrq *xrq, uint8_t command)
{
    if (xrq == nullptr || command != SIM_FW1_XRQ_CMD_SELF_TEST) {
        return false;
    }
    xrq->selfTests++;
    xrq->resultDue = true;
    xrq->resultAtNs = Now() + SIM_FW1_XRQ_SELF_TEST_NS;
    return true;
}

bool SimFw1XrqRead(SimFw1Xrq *xrq, uint32_t offset, uint32_t *value)
{
    if (xrq == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_XRQ_PART_REGISTER:
        *value = SimDeviceStoredRegister(xrq->device, offset) | SIM_FW1_XRQ_PART;
        return true;
    case SIM_FW1_XRQ_RESULT:
        Post(xrq);
        *value = xrq->resultWord;
        return true;
    case SIM_FW1_XRQ_CLOCK: {
        const uint64_t now = SimFwFaultSet(xrq->device, kClockStopped) ? xrq->stoppedClockNs : Now();
        *value = static_cast<uint32_t>(now / kNsPerClockTick);
        return true;
    }
    case SIM_FW1_XRQ_MANC:
        *value = Manc(xrq);
        return true;
    default:
        return false;
    }
}

bool SimFw1XrqWrite(SimFw1Xrq *xrq, uint32_t offset, uint32_t value)
{
    if (xrq == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_XRQ_RESULT:
        Post(xrq);
        xrq->resultWord = value;
        return true;
    case SIM_FW1_XRQ_CLOCK:
        return true; // the firmware's own clock
    default:
        return false;
    }
}
