// The software semaphore and SW_FW_SYNC of the 1- and 10-gigabit firmware
// emulators, parametrised by the family's register offsets and firmware bits.
#include "sim_fw_semaphores.h"

#include <cstdlib>

#include "sim_device.h"
#include "sim_fw_common.h"

namespace {
// Emulates the two arbitration registers by keeping only what the host left in them and laying the
// firmware's holds over that at each access. A read or write comes in by offset, goes to the
// matching register's helper, and asks the shared hold records whether a fault switch is in force.
// Reads can change state, because looking may take a bit or start a hold's clock. The registers
// are loaded before use and saved at the end, and held bits stay out of the stored values.
const char *const kSmbiHeld = "smbi_held";
const char *const kSwesmbiHeld = "swesmbi_held";
const char *const kRegsmpHeld = "regsmp_held";
const char *const kSwFwHeld = "swfw_held";
const char *const kSwFwHeldMask = "swfw_held_mask";

bool Held(SimFwSemaphores *semaphores, const char *name)
{
    return SimFwHeld(semaphores->device, semaphores->holds, name, semaphores->nowUs());
}

uint32_t ReadSwsm(SimFwSemaphores *semaphores)
{
    // The value is copied before the bit is taken, so the read that wins SMBI still sees it clear
    // and the next one sees it set.
    uint32_t value = semaphores->swsm;
    // A held SMBI is only shown, not stored, so it reads clear again once the hold runs out.
    if (Held(semaphores, kSmbiHeld)) {
        value |= SIM_FW_SWSM_SMBI;
    } else {
        semaphores->swsm |= SIM_FW_SWSM_SMBI; // a read that finds it clear takes it
    }
    if (Held(semaphores, kSwesmbiHeld)) {
        value &= ~SIM_FW_SWSM_SWESMBI;
    }
    return value;
}

void WriteSwsm(SimFwSemaphores *semaphores, uint32_t value)
{
    if (Held(semaphores, kSwesmbiHeld)) {
        value &= ~SIM_FW_SWSM_SWESMBI; // the firmware owns it: the write does not take
    }
    semaphores->swsm = value;
}

uint32_t ReadSwFwSync(SimFwSemaphores *semaphores)
{
    // The firmware's bits are merged into the answer alone; the stored register keeps the host's
    // bits.
    uint32_t value = semaphores->swFwSync | SimFwSemaphoreHeldBits(semaphores);
    const uint32_t regsmp = semaphores->layout.regsmpBit;
    if (regsmp != 0) {
        if (Held(semaphores, kRegsmpHeld)) {
            value |= regsmp;
        } else {
            semaphores->swFwSync |= regsmp; // a read that finds it clear takes it
        }
    }
    return value;
}

void WriteSwFwSync(SimFwSemaphores *semaphores, uint32_t value)
{
    uint32_t held = SimFwSemaphoreHeldBits(semaphores);
    // One held bit missing from the written value ends the whole hold. With 0x20 held, writing
    // 0x21 keeps the hold and stores 0x01, while writing 0x01 ends it.
    if ((held & ~value) != 0) {
        // The host cleared the firmware's bits (a forced release): the
        // firmware has lost the resource.
        SimFwEndHold(semaphores->holds, kSwFwHeld);
        held = 0;
    }
    // A host that reads, changes and writes back returns the held bits too. They are stripped
    // here, or they would stay set after the hold ran out.
    semaphores->swFwSync = value & ~held;
}
} // namespace

bool SimFwHeld(const SimDevice *device, SimFwHolds *holds, const char *name, uint64_t nowUs)
{
    const std::string value = SimFwFaultValue(device, name);
    if (value.empty()) {
        return false;
    }
    SimFwHold &hold = (*holds)[name];
    // An ended hold stays ended as long as its record lives, even for the value "always", so this
    // test comes first.
    if (hold.ended) {
        return false;
    }
    if (value == "always") {
        return true;
    }
    if (!hold.started) {
        hold.started = true;
        // With the value "5" and a first look at 1000 us the hold runs to 6000: 5999 is still
        // held, 6000 is not. Text that is no number parses as 0 and holds nothing.
        hold.untilUs = nowUs + std::strtoull(value.c_str(), nullptr, 0) * 1000u;
    }
    return nowUs < hold.untilUs;
}

void SimFwEndHold(SimFwHolds *holds, const char *name) { (*holds)[name].ended = true; }

uint32_t SimFwSemaphoreHeldBits(SimFwSemaphores *semaphores)
{
    if (!Held(semaphores, kSwFwHeld)) {
        return 0;
    }
    const auto mask = static_cast<uint32_t>(SimFwFaultNumber(semaphores->device, kSwFwHeldMask, SIM_FW_SWFW_EEPROM));
    return semaphores->layout.firmwareBits(semaphores->layout.context, mask);
}

bool SimFwSemaphoreRead(SimFwSemaphores *semaphores, uint32_t offset, uint32_t *value)
{
    if (offset == semaphores->layout.swsm) {
        *value = ReadSwsm(semaphores);
        return true;
    }
    if (offset == semaphores->layout.swFwSync) {
        *value = ReadSwFwSync(semaphores);
        return true;
    }
    return false;
}

bool SimFwSemaphoreWrite(SimFwSemaphores *semaphores, uint32_t offset, uint32_t value)
{
    if (offset == semaphores->layout.swsm) {
        WriteSwsm(semaphores, value);
        return true;
    }
    if (offset == semaphores->layout.swFwSync) {
        WriteSwFwSync(semaphores, value);
        return true;
    }
    return false;
}

void SimFwSemaphoresLoad(SimFwSemaphores *semaphores)
{
    semaphores->swsm = SimDeviceStoredRegister(semaphores->device, semaphores->layout.swsm);
    semaphores->swFwSync = SimDeviceStoredRegister(semaphores->device, semaphores->layout.swFwSync);
    semaphores->loadedSwsm = semaphores->swsm;
    semaphores->loadedSwFwSync = semaphores->swFwSync;
}

void SimFwSemaphoresSave(SimFwSemaphores *semaphores)
{
    // The loaded copies are not refreshed here, and a value changed and then restored to what was
    // loaded counts as unchanged.
    const uint32_t values[][3] = {{semaphores->layout.swsm, semaphores->swsm, semaphores->loadedSwsm},
                                  {semaphores->layout.swFwSync, semaphores->swFwSync, semaphores->loadedSwFwSync}};
    for (const auto &[offset, value, loaded] : values) {
        if (value != loaded) {
            (void)SimDeviceStoreRegister(semaphores->device, offset, value);
        }
    }
}
