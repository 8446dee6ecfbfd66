// The arbitration registers of the 10-gigabit adapter as the firmware and
// the other agents share them:
// - the software semaphore register: a read that finds SMBI clear sets it
//   (that read owns it); SWESMBI is owned when a write of it reads back set;
// - SW_FW_SYNC: software resource bits in the low half, the firmware's bits
//   above them; from J46 on bit 31 (REGSMP) is taken by the read that finds
//   it clear.
// The model itself is shared with the 1-gigabit emulator
// (sim_fw_semaphores.h); this file gives it the 10-gigabit offsets and
// firmware bits. Fault switches make the firmware (or another driver) hold
// bits: for a number of milliseconds from the first look, or always. The
// two registers live in the emulator's record (a word access of the EEPROM
// takes and gives back SW_FW_SYNC each time); they come from the adapter's
// stored register file when the device is made and go back to it when it is
// released, so that bits a run leaves taken are seen taken by the next one.
#include "sim_fw10_i.h"

namespace {
constexpr uint32_t kEepromMask = 0x1;

uint32_t FirmwareBitsOf(const void *context, uint32_t mask)
{
    return SimFw10FirmwareBits(*static_cast<const SimFw10Facts *>(context), mask);
}

// The shared model on the MAC type's registers (set up on first use).
SimFwSemaphores *SemaphoresOf(SimFw10 *fw)
{
    SimFwSemaphores &semaphores = fw->semaphores;
    if (semaphores.device == nullptr) {
        const SimFw10Registers &registers = *fw->facts->registers;
        semaphores.device = fw->device;
        semaphores.layout = {registers.swsm, registers.swFwSync,
                             fw->facts->registerSemaphore ? SIM_FW10_SWFW_REGSMP : 0u, FirmwareBitsOf, fw->facts};
        semaphores.holds = &fw->holds;
        semaphores.nowUs = SimFw10NowUs;
    }
    return &semaphores;
}
} // namespace

uint32_t SimFw10FirmwareBits(const SimFw10Facts &facts, uint32_t mask)
{
    if (!facts.registerSemaphore) {
        return mask << 5;
    }
    // From J46 on: the PHY and CSR bits five places up, the I2C bits two
    // places up, and bit 4 for the EEPROM.
    uint32_t bits = (mask & 0xFu) << 5 | (mask & 0x1800u) << 2;
    if ((mask & kEepromMask) != 0) {
        bits |= 0x10u;
    }
    return bits;
}

bool SimFw10SemaphoreRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    return SimFwSemaphoreRead(SemaphoresOf(fw), offset, value);
}

bool SimFw10SemaphoreWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    return SimFwSemaphoreWrite(SemaphoresOf(fw), offset, value);
}

void SimFw10SemaphoresLoad(SimFw10 *fw) { SimFwSemaphoresLoad(SemaphoresOf(fw)); }

void SimFw10SemaphoresSave(SimFw10 *fw) { SimFwSemaphoresSave(SemaphoresOf(fw)); }
