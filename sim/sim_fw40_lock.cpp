// The NVM resource (id 1) of the 40-gigabit firmware: granted to one agent
// at a time for a limited time, which the firmware reports in milliseconds
// (descriptor byte 20) with the grant and with a busy answer.
#include <cstdlib>

#include "sim_fw40_i.h"

namespace {
constexpr uint16_t kNvmResource = 1;
constexpr uint16_t kAccessWrite = 2;
constexpr uint32_t kReadGrantMs = 3000;
constexpr uint32_t kWriteGrantMs = 180000;

// Drops this function's grant once its time has run out.
void Expire(SimFw40 *fw, uint64_t now)
{
    if (fw->lock.held && now >= fw->lock.deadlineUs) {
        fw->lock.held = false;
    }
}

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
    Expire(fw, now);
    uint64_t foreign = ForeignLeftUs(fw, now);
    if (foreign != 0) {
        SimFwPut32(d, 20, Milliseconds(foreign));
        return SIM_FW_RC_EBUSY;
    }
    if (fw->lock.held) {
        SimFwPut32(d, 20, Milliseconds(fw->lock.deadlineUs - now));
        return SIM_FW_RC_EACCES;
    }
    uint32_t grant = SimFwGet16(d, 18) == kAccessWrite ? kWriteGrantMs : kReadGrantMs;
    fw->lock.held = true;
    fw->lock.write = SimFwGet16(d, 18) == kAccessWrite;
    fw->lock.deadlineUs = now + static_cast<uint64_t>(grant) * 1000u;
    SimFwPut32(d, 20, grant);
    return SIM_FW_RC_OK;
}

uint16_t SimFw40ReleaseResource(SimFw40 *fw, SimFw40Call *call)
{
    if (SimFwGet16(call->descriptor, 16) != kNvmResource) {
        return SIM_FW_RC_ENOENT;
    }
    fw->lock.held = false; // releasing what is not held changes nothing
    return SIM_FW_RC_OK;
}

bool SimFw40HoldsWriteLock(SimFw40 *fw)
{
    Expire(fw, SimFw40NowUs());
    return fw->lock.held && fw->lock.write;
}
