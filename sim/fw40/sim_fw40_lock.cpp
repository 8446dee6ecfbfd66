// The NVM resource (id 1) of the 40-gigabit firmware: granted to one agent
// at a time for a limited time, which the firmware reports in milliseconds
// (descriptor byte 20) with the grant and with a busy answer.
// The grant itself is kept for the whole host (sim_fw_nvm_owner.h), so that
// a process meets the grant another process holds.
#include <cstdlib>
#include <string>

#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_fw_nvm_owner.h"

namespace {
constexpr uint16_t kNvmResource = 1;
constexpr uint16_t kAccessWrite = 2;
constexpr uint32_t kReadGrantMs = 3000;
constexpr uint32_t kWriteGrantMs = 180000;
constexpr uint32_t kAdminQueueRoad = 0; // the function's one agent: its admin queues

std::string Agent() { return SimFwAgentName(kAdminQueueRoad); }

uint64_t NowMs(void) { return SimFw40NowUs() / 1000u; }

// Time left of a foreign holder (fault "nvm_owner" = milliseconds from the
// first request), 0 when there is none.
uint64_t ForeignLeftUs(SimFw40 *fw, uint64_t now)
{
    std::string value = SimFwFaultValue(fw->device, "nvm_owner");
    if (value.empty() || value == "refuse") {
        return 0;
    }
    if (!fw->lock.foreignStarted) {
        fw->lock.foreignStarted = true;
        fw->lock.foreignUntilUs = now + std::strtoull(value.c_str(), nullptr, 0) * 1000u;
    }
    return now < fw->lock.foreignUntilUs ? fw->lock.foreignUntilUs - now : 0;
}

uint32_t Milliseconds(uint64_t us) { return static_cast<uint32_t>((us + 999u) / 1000u); }
} // namespace

uint16_t SimFw40RequestResource(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    if (SimFwGet16(d, 16) != kNvmResource) {
        return SIM_FW_RC_ENOENT;
    }
    if (SimFwFaultValue(fw->device, "nvm_owner") == "refuse") {
        return SIM_FW_RC_EPERM; // the firmware refuses the resource outright
    }
    uint64_t now = SimFw40NowUs();
    uint64_t foreign = ForeignLeftUs(fw, now);
    if (foreign != 0) {
        SimFwPut32(d, 20, Milliseconds(foreign));
        return SIM_FW_RC_EBUSY;
    }
    const bool write = SimFwGet16(d, 18) == kAccessWrite;
    const uint32_t grant = write ? kWriteGrantMs : kReadGrantMs;
    uint64_t left = 0;
    switch (SimFwRequestNvmOwner(*fw->device->adapter, Agent(), write, grant, now / 1000u, &left)) {
    case SIM_FW_NVM_GRANTED:
        SimFwPut32(d, 20, grant);
        return SIM_FW_RC_OK;
    case SIM_FW_NVM_HELD_BY_SELF:
        SimFwPut32(d, 20, static_cast<uint32_t>(left));
        return SIM_FW_RC_EACCES;
    case SIM_FW_NVM_HELD_BY_OTHER:
        break;
    }
    SimFwPut32(d, 20, static_cast<uint32_t>(left)); // another agent's grant
    return SIM_FW_RC_EBUSY;
}

uint16_t SimFw40ReleaseResource(SimFw40 *fw, SimFw40Call *call)
{
    if (SimFwGet16(call->descriptor, 16) != kNvmResource) {
        return SIM_FW_RC_ENOENT;
    }
    // Releasing what is not held (or another agent holds) changes nothing.
    (void)SimFwReleaseNvmOwner(*fw->device->adapter, Agent(), NowMs());
    return SIM_FW_RC_OK;
}

bool SimFw40HoldsWriteLock(SimFw40 *fw)
{
    return SimFwNvmHeldBy(*fw->device->adapter, Agent(), true, NowMs());
}

void SimFw40DropLock(SimFw40 *fw) { (void)SimFwDropNvmOwner(*fw->device->adapter); }
