// The simulated server chipset LAN MAC's semaphores, Trallow interconnect
// and configuration-done register (sim_fw1_q66lan.h).
#include "sim_fw1_q66lan.h"

#include "fumo_mac_type.h"
#include "kep_platform.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_i.h"
#include "sim_fw_semaphores.h"

namespace {
constexpr uint32_t kSwFwSync = 0x5B5Cu;
constexpr uint32_t kFirmwareShift = 16u;

// Builds the firmware's half of SW_FW_SYNC from a software mask, so mask 0x2 becomes 0x20000.
uint32_t FirmwareBits(const void *, uint32_t mask) { return mask << kFirmwareShift; }

uint64_t NowUs(void)
{
    uint64_t now = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    // Brings the clock's nanoseconds to the microseconds that nowUs holds.
    return now / 1000u;
}
} // namespace

struct SimFw1Q66lan {
    SimFwSemaphores semaphores;
    // The semaphore model keeps a pointer to this member, so the struct must not be copied or
    // moved once created.
    SimFwHolds holds;
    SimFw1Trlw trlw;
};

SimFw1Q66lan *SimFw1Q66lanCreate(SimDevice *device, uint32_t macType)
{
    if (macType != fumo_Q66lan) {
        return nullptr;
    }
    auto *q66lan = new SimFw1Q66lan();
    q66lan->semaphores.device = device;
    q66lan->semaphores.layout = {SIM_FW1_SWSM, kSwFwSync, 0, FirmwareBits, nullptr};
    q66lan->semaphores.holds = &q66lan->holds;
    q66lan->semaphores.nowUs = NowUs;
    // Loaded once here and saved at release, unlike the Q36 model, which does both around each
    // access.
    SimFwSemaphoresLoad(&q66lan->semaphores);
    return q66lan;
}

void SimFw1Q66lanRelease(SimFw1Q66lan *q66lan)
{
    if (q66lan != nullptr) {
        // Must come before the delete and while the device still exists, or the semaphore state is
        // lost to the next run.
        SimFwSemaphoresSave(&q66lan->semaphores);
    }
    delete q66lan;
}

bool SimFw1Q66lanRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Q66lan *q66lan = fw->q66lan;
    if (q66lan == nullptr) {
        return false;
    }
    if (offset == SIM_FW1_TRLW_CTRL) {
        *value = q66lan->trlw.ctrl;
        return true;
    }
    // Both ports' done bits are ORed in on each read, whatever was last stored.
    if (offset == SIM_FW1_EEMNGCTL) {
        *value = SimDeviceStoredRegister(fw->device, SIM_FW1_EEMNGCTL) | SIM_FW1_Q66LAN_CFG_DONE;
        return true;
    }
    // Any other offset is left to the semaphore model, whose result tells the caller whether it
    // was taken.
    return SimFwSemaphoreRead(&q66lan->semaphores, offset, value);
}

bool SimFw1Q66lanWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Q66lan *q66lan = fw->q66lan;
    if (q66lan == nullptr) {
        return false;
    }
    if (offset == SIM_FW1_TRLW_CTRL) {
        SimFw1TrlwWrite(&q66lan->trlw, value);
        return true;
    }
    return SimFwSemaphoreWrite(&q66lan->semaphores, offset, value);
}


// Copies the fields directly, since a register read would itself take a clear SMBI. On false the
// outputs stay untouched.
bool SimFw1Q66lanSyncPeek(SimDevice *device, uint32_t *swsm, uint32_t *swFwSync)
{
    SimFw1 *fw = SimFw1Of(device);
    if (fw == nullptr || fw->q66lan == nullptr) {
        return false;
    }
    *swsm = fw->q66lan->semaphores.swsm;
    *swFwSync = fw->q66lan->semaphores.swFwSync;
    return true;
}

// The pointer leads into the model and dies with SimFw1Q66lanRelease.
SimFw1Trlw *SimFw1Q66lanTrlw(SimFw1 *fw) { return fw != nullptr && fw->q66lan != nullptr ? &fw->q66lan->trlw : nullptr; }
