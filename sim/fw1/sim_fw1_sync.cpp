// The software semaphore and SW_FW_SYNC of the 1-gigabit server family, Q70
// and Q71 on the shared model, with the firmware's bits in the high half.
#include "sim_fw1_sync.h"

#include "fumo_mac_type.h"
#include "kep_platform.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_i.h"
#include "sim_fw_semaphores.h"

// Ties the shared semaphore model to one simulated device. Creation fills in the register layout,
// the holds and the clock, then loads the stored state; reads and writes are passed on with their
// offset, and release saves the state before freeing it. A MAC type without the registers gets a
// null pointer, on which the accessors return false. The semaphores keep a pointer into the same
// object, so it must not be copied or moved.
struct SimFw1Sync {
    SimFwSemaphores semaphores;
    SimFwHolds holds;
};

namespace {
// Software bit 0x0001 becomes 0x00010000.
uint32_t FirmwareBits(const void *, uint32_t mask) { return mask << SIM_FW1_SWFW_FIRMWARE_SHIFT; }

uint64_t NowUs(void)
{
    uint64_t now = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    return now / 1000u;
}
} // namespace

bool SimFw1HasSync(uint32_t macType) { return macType >= fumo_Q60 && macType <= fumo_Q71; }

SimFw1Sync *SimFw1SyncCreate(SimDevice *device, uint32_t macType)
{
    if (!SimFw1HasSync(macType)) {
        return nullptr;
    }
    auto *sync = new SimFw1Sync();
    sync->semaphores.device = device;
    sync->semaphores.layout = {SIM_FW1_SWSM, SIM_FW1_SW_FW_SYNC, 0, FirmwareBits, nullptr};
    sync->semaphores.holds = &sync->holds;
    sync->semaphores.nowUs = NowUs;
    // The load gets nothing but this struct, so the device and the layout must be set before it.
    SimFwSemaphoresLoad(&sync->semaphores);
    return sync;
}

void SimFw1SyncRelease(SimFw1Sync *sync)
{
    if (sync != nullptr) {
        SimFwSemaphoresSave(&sync->semaphores);
    }
    delete sync;
}

bool SimFw1SyncRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    return fw->sync != nullptr && SimFwSemaphoreRead(&fw->sync->semaphores, offset, value);
}

bool SimFw1SyncWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    return fw->sync != nullptr && SimFwSemaphoreWrite(&fw->sync->semaphores, offset, value);
}

bool SimFw1SyncPeek(SimDevice *device, uint32_t *swsm, uint32_t *swFwSync)
{
    SimFw1 *fw = SimFw1Of(device);
    if (fw == nullptr || fw->sync == nullptr) {
        // Both outputs are left untouched here.
        return false;
    }
    *swsm = fw->sync->semaphores.swsm;
    *swFwSync = fw->sync->semaphores.swFwSync;
    return true;
}
