// The precision clock of a simulated 100-gigabit adapter (see
// sim_fw100_timing.h): the MAC's two source timers behind its time-sync
// registers, and the port timers of the PHYs behind the sideband register
// access (0x0C00). Every timer advances with the simulated clock, one
// nanosecond a nanosecond, while it runs: a MAC timer once its enable
// register is set, a port's timers while its port state has the start bit
// without the reset bit. Writing 3 to the command sync register executes the
// command prepared in the MAC's command register and in every port's Tx and
// Rx command registers at once: load the time or the increment value,
// adjust now or at a time, read the time into the shadow or capture
// registers. A port whose timer runs with the vernier offset mode (port
// state bit 3) has measured its vernier offsets 10 ms later (Tx and Rx
// offset-status bit 0). The semaphore of a PF is taken by the read that
// finds it free and freed by a write of 0. The low-latency timestamp request
// completes at once (the ptp_ll_stuck switch holds it busy).
#include "kep_platform.h"
#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_fw_common.h"

namespace {

// MAC registers.
constexpr uint32_t kEnable = 0x88808;
constexpr uint32_t kCommand = 0x88810;
constexpr uint32_t kCommandSync = 0x88814;
constexpr uint32_t kSemaphore = 0x88880;
constexpr uint32_t kStatus = 0x888C0;
constexpr uint32_t kShadowTime0 = 0x888E0;
constexpr uint32_t kShadowTimeL = 0x888E8;
constexpr uint32_t kShadowTimeH = 0x888F0;
constexpr uint32_t kShadowAdjL = 0x88908;
constexpr uint32_t kShadowAdjH = 0x88910;
constexpr uint32_t kIncvalL = 0x88918;
constexpr uint32_t kIncvalH = 0x88920;
constexpr uint32_t kMacFirst = 0x88800;
constexpr uint32_t kMacEnd = 0x88930;
constexpr uint32_t kLowLatencyRequest = 0x22FC00;
constexpr uint32_t kLowLatencyData = 0x22FC80;
constexpr uint32_t kLowLatencyBusy = 0x80000000u;
constexpr uint32_t kExecute = 3;
constexpr uint32_t kSemaphores = 8;

// MAC commands (low byte of the command register; timer in bit 8).
constexpr uint32_t kMacInitTime = 0x01;
constexpr uint32_t kMacInitIncval = 0x02;
constexpr uint32_t kMacAdjust = 0x04;
constexpr uint32_t kMacAdjustAtTime = 0x0C;
constexpr uint32_t kMacRead = 0x80;

// Port commands (bits 0-2 of a port's command registers).
constexpr uint32_t kPortInitTime = 1;
constexpr uint32_t kPortAdjust = 3;
constexpr uint32_t kPortAdjustAtTime = 5;
constexpr uint32_t kPortRead = 7;
constexpr uint32_t kPortCommandMask = 0x7;

// Port registers.
constexpr uint16_t kPortState = 0x408;
constexpr uint16_t kTxCommand = 0x448;
constexpr uint16_t kTxPreload = 0x44C;
constexpr uint16_t kRxCommand = 0x468;
constexpr uint16_t kRxPreload = 0x46C;
constexpr uint16_t kTxCapture = 0x4B4;
constexpr uint16_t kRxCapture = 0x4D8;
constexpr uint16_t kTxVernierStatus = 0x4D4;
constexpr uint16_t kRxVernierStatus = 0x4F8;
constexpr uint32_t kStart = 0x001;
constexpr uint32_t kLoadOffset = 0x008;
constexpr uint32_t kSoftReset = 0x800;
constexpr uint64_t kVernierMeasureNs = 10000000ull;

// The PHY's register file at power-on: the serdes information (100G with
// RS FEC: code 5, FEC mode 2), the PMD alignment, and the vernier offsets
// the PHY measures (Tx A and B, Rx A and B, in the units of the totals).
struct PortDefault {
    uint16_t offset;
    uint32_t value;
};
constexpr PortDefault kPortDefaults[] = {
    {0x4FC, 0x15}, {0x0FC, 0x0A}, {0x4C4, 0x1234}, {0x4CC, 0x2345}, {0x4E8, 0x3456}, {0x4F0, 0x4567},
};

// Port register blocks of the three PHYs (sideband destinations 2-4).
constexpr uint8_t kDestFirst = 2;
constexpr uint8_t kDestLast = 4;
constexpr uint32_t kPortBaseLow = 0x80000;
constexpr uint32_t kPortBaseHigh = 0x100000;
constexpr uint32_t kPortStride = 0x2000;
constexpr uint32_t kQuadBaseEven = 0x94000;
constexpr uint32_t kQuadBaseOdd = 0x114000;
constexpr uint32_t kPorts = 20;

uint64_t Now()
{
    uint64_t now = 0;
    KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    return now;
}

// A timer's value now (scale: 1 for the MAC's nanoseconds, 32 for a PHY's).
uint64_t ValueOf(const SimFw100Timer &timer, uint32_t shift, uint64_t now)
{
    return timer.running ? timer.base + ((now - timer.stamp) << shift) : timer.base;
}

void Load(SimFw100Timer *timer, uint64_t value, uint64_t now)
{
    timer->base = value;
    timer->stamp = now;
}

void SetRunning(SimFw100Timer *timer, uint32_t shift, bool running, uint64_t now)
{
    if (timer->running != running) {
        Load(timer, ValueOf(*timer, shift, now), now);
        timer->running = running;
    }
}

uint32_t &MacRegister(SimFw100Ptp &ptp, uint32_t offset) { return ptp.macRegisters[offset]; }

// The MAC timer's time, with an adjustment at a time applied once it is due.
uint64_t MacTime(SimFw100Ptp &ptp, uint32_t t, uint64_t now)
{
    uint64_t value = ValueOf(ptp.mac[t], 0, now);
    if (ptp.adjustPending[t] && value >= ptp.adjustAt[t]) {
        ptp.adjustPending[t] = false;
        value += static_cast<uint64_t>(static_cast<int64_t>(ptp.adjustBy[t]));
        Load(&ptp.mac[t], value, now);
    }
    return value;
}

uint32_t &PortRegister(SimFw100PtpPort &port, uint16_t offset)
{
    auto found = port.registers.find(offset);
    if (found == port.registers.end()) {
        uint32_t value = 0;
        for (const PortDefault &d : kPortDefaults) {
            value = d.offset == offset ? d.value : value;
        }
        found = port.registers.emplace(offset, value).first;
    }
    return found->second;
}

uint64_t Port64(SimFw100PtpPort &port, uint16_t low)
{
    return static_cast<uint64_t>(PortRegister(port, static_cast<uint16_t>(low + 4))) << 32 | PortRegister(port, low);
}

void SetPort64(SimFw100PtpPort &port, uint16_t low, uint64_t value)
{
    PortRegister(port, low) = static_cast<uint32_t>(value);
    PortRegister(port, static_cast<uint16_t>(low + 4)) = static_cast<uint32_t>(value >> 32);
}

void RunPortCommand(SimFw100PtpPort &port, SimFw100Timer *timer, uint32_t command, uint16_t preload,
                    uint16_t capture, uint64_t now)
{
    switch (command & kPortCommandMask) {
    case kPortInitTime:
        Load(timer, Port64(port, preload), now);
        break;
    case kPortAdjust:
    case kPortAdjustAtTime: // the port applies its adjustment at once
        Load(timer, ValueOf(*timer, 32, now) + Port64(port, preload), now);
        break;
    case kPortRead:
        SetPort64(port, capture, ValueOf(*timer, 32, now));
        break;
    default: // no-op, and the increment value (the timers count at the nominal rate)
        break;
    }
}

void Execute(SimFw100Ptp &ptp)
{
    const uint64_t now = Now();
    const uint32_t command = MacRegister(ptp, kCommand);
    const uint32_t t = (command >> 8) & 1;
    switch (command & 0xFF) {
    case kMacInitTime:
        Load(&ptp.mac[t],
             static_cast<uint64_t>(MacRegister(ptp, kShadowTimeH + 4 * t)) << 32 | MacRegister(ptp, kShadowTimeL + 4 * t),
             now);
        ptp.adjustPending[t] = false;
        break;
    case kMacInitIncval:
        MacRegister(ptp, kIncvalL + 4 * t) = MacRegister(ptp, kShadowAdjL + 4 * t);
        MacRegister(ptp, kIncvalH + 4 * t) = MacRegister(ptp, kShadowAdjH + 4 * t) & 0xFF;
        break;
    case kMacAdjust:
        Load(&ptp.mac[t],
             MacTime(ptp, t, now) +
                 static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(MacRegister(ptp, kShadowAdjH + 4 * t)))),
             now);
        break;
    case kMacAdjustAtTime:
        ptp.adjustPending[t] = true;
        ptp.adjustAt[t] = static_cast<uint64_t>(MacRegister(ptp, kShadowTimeH + 4 * t)) << 32 |
                          MacRegister(ptp, kShadowTimeL + 4 * t);
        ptp.adjustBy[t] = static_cast<int32_t>(MacRegister(ptp, kShadowAdjH + 4 * t));
        break;
    case kMacRead: {
        const uint64_t time = MacTime(ptp, t, now);
        MacRegister(ptp, kShadowTime0 + 4 * t) = 0;
        MacRegister(ptp, kShadowTimeL + 4 * t) = static_cast<uint32_t>(time);
        MacRegister(ptp, kShadowTimeH + 4 * t) = static_cast<uint32_t>(time >> 32);
        break;
    }
    default:
        break;
    }
    for (SimFw100PtpPort &port : ptp.ports) {
        RunPortCommand(port, &port.tx, PortRegister(port, kTxCommand), kTxPreload, kTxCapture, now);
        RunPortCommand(port, &port.rx, PortRegister(port, kRxCommand), kRxPreload, kRxCapture, now);
    }
}

void WritePortState(SimFw100PtpPort &port, uint32_t value)
{
    const uint64_t now = Now();
    const uint32_t before = PortRegister(port, kPortState);
    PortRegister(port, kPortState) = value;
    if ((value & kSoftReset) != 0) {
        port.tx = SimFw100Timer();
        port.rx = SimFw100Timer();
    }
    const bool running = (value & kStart) != 0 && (value & kSoftReset) == 0;
    SetRunning(&port.tx, 32, running, now);
    SetRunning(&port.rx, 32, running, now);
    if ((value & kLoadOffset) != 0 && (before & kLoadOffset) == 0) {
        port.startedAt = now;
    }
}

uint32_t ReadPort(SimFw100PtpPort &port, uint16_t offset)
{
    if (offset == kTxVernierStatus || offset == kRxVernierStatus) {
        const uint32_t state = PortRegister(port, kPortState);
        const bool measuring = (state & kLoadOffset) != 0 && port.tx.running;
        return measuring && Now() - port.startedAt >= kVernierMeasureNs ? 1u : 0u;
    }
    return PortRegister(port, offset);
}

// The port (or quad) register a sideband message addresses.
bool DecodePort(uint8_t dest, uint32_t address, uint32_t *port, uint16_t *offset)
{
    const uint32_t group = (dest - kDestFirst) * 8u;
    uint32_t p = 0;
    uint32_t base = 0;
    if (address >= kPortBaseLow && address < kPortBaseLow + 4 * kPortStride) {
        p = (address - kPortBaseLow) / kPortStride;
        base = kPortBaseLow + p * kPortStride;
    } else if (address >= kPortBaseHigh && address < kPortBaseHigh + 4 * kPortStride) {
        const uint32_t k = (address - kPortBaseHigh) / kPortStride;
        p = 7 - k;
        base = kPortBaseHigh + k * kPortStride;
    } else {
        return false;
    }
    *port = group + p;
    *offset = static_cast<uint16_t>(address - base);
    return *port < kPorts;
}

bool DecodeQuad(uint8_t dest, uint32_t address, uint32_t *key)
{
    for (uint32_t odd = 0; odd < 2; odd++) {
        const uint32_t base = odd != 0 ? kQuadBaseOdd : kQuadBaseEven;
        if (address >= base && address < base + kPortStride) {
            const uint32_t quad = (dest - kDestFirst) * 2u + odd;
            *key = quad << 16 | (address - base);
            return true;
        }
    }
    return false;
}

} // namespace

bool SimFw100PtpRead(SimFw100 *firmware, uint32_t offset, uint32_t *value)
{
    SimFw100Ptp &ptp = firmware->timing.ptp;
    if (offset >= kSemaphore && offset < kSemaphore + 4 * kSemaphores) {
        uint32_t &semaphore = ptp.semaphore[(offset - kSemaphore) / 4];
        *value = semaphore & 1;
        semaphore = 1; // the read that finds it free takes it
        return true;
    }
    if (offset == kStatus || offset == kStatus + 4) {
        *value = MacRegister(ptp, kEnable + (offset - kStatus));
        return true;
    }
    if (offset == kLowLatencyRequest) {
        *value = ptp.lowLatency;
        return true;
    }
    if (offset == kLowLatencyData) {
        *value = 0; // the timestamp memory holds no timestamp
        return true;
    }
    if (offset < kMacFirst || offset >= kMacEnd) {
        return false;
    }
    *value = MacRegister(ptp, offset);
    return true;
}

bool SimFw100PtpWrite(SimFw100 *firmware, uint32_t offset, uint32_t value)
{
    SimFw100Ptp &ptp = firmware->timing.ptp;
    if (offset >= kSemaphore && offset < kSemaphore + 4 * kSemaphores) {
        ptp.semaphore[(offset - kSemaphore) / 4] = value & 1;
        return true;
    }
    if (offset == kLowLatencyRequest) {
        // The request completes at once, unless the ptp_ll_stuck switch holds it.
        const bool stuck = SimFwFaultValue(firmware->device, "ptp_ll_stuck") == "yes";
        ptp.lowLatency = stuck ? value : value & ~kLowLatencyBusy;
        return true;
    }
    if (offset < kMacFirst || offset >= kMacEnd) {
        return false;
    }
    if (offset == kCommandSync) {
        if (value == kExecute) {
            Execute(ptp);
        }
        return true;
    }
    if (offset == kEnable || offset == kEnable + 4) {
        SetRunning(&ptp.mac[(offset - kEnable) / 4], 0, (value & 1) != 0, Now());
    }
    MacRegister(ptp, offset) = value;
    return true;
}

uint16_t SimFw100Sideband(SimFw100Command *command)
{
    std::vector<uint8_t> &request = command->buffer;
    if (request.size() < 12) {
        return SIM_FW_RC_EINVAL;
    }
    const uint8_t dest = request[0];
    const bool write = request[2] == 1;
    if (write && request.size() < 16) {
        return SIM_FW_RC_EINVAL;
    }
    const uint32_t address = SimFwGet32(request.data(), 8) << 16 | SimFwGet16(request.data(), 6);
    uint32_t data = write ? SimFwGet32(request.data(), 12) : 0;
    if (dest < kDestFirst || dest > kDestLast) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100Ptp &ptp = command->firmware->timing.ptp;
    uint32_t port = 0;
    uint16_t offset = 0;
    uint32_t key = 0;
    if (DecodePort(dest, address, &port, &offset)) {
        SimFw100PtpPort &p = ptp.ports[port];
        if (write && offset == kPortState) {
            WritePortState(p, data);
        } else if (write) {
            PortRegister(p, offset) = data;
        } else {
            data = ReadPort(p, offset);
        }
    } else if (DecodeQuad(dest, address, &key)) {
        if (write) {
            ptp.quadRegisters[key] = data;
        } else {
            data = ptp.quadRegisters[key];
        }
    } else if (dest == kDestFirst) {
        // The registers of a single-PHY board are kept as written.
        if (write) {
            ptp.quadRegisters[0xFF000000u ^ address] = data;
        } else {
            data = ptp.quadRegisters[0xFF000000u ^ address];
        }
    } else {
        return SIM_FW_RC_EINVAL;
    }
    if (!write) {
        SimFwPut32(request.data(), 4, data);
        command->answerLength = static_cast<uint32_t>(request.size());
    }
    return SIM_FW_RC_OK;
}
