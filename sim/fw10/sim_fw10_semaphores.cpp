// The arbitration registers of the 10-gigabit adapter as the firmware and
// the other agents share them:
// - the software semaphore register: a read that finds SMBI clear sets it
//   (that read owns it); SWESMBI is owned when a write of it reads back set;
// - SW_FW_SYNC: software resource bits in the low half, the firmware's bits
//   above them; from J46 on bit 31 (REGSMP) is taken by the read that finds
//   it clear.
// Fault switches make the firmware (or another driver) hold bits: for a
// number of milliseconds from the first look, or always. The two registers
// live in the emulator's record (a word access of the EEPROM takes and gives
// back SW_FW_SYNC each time); they come from the adapter's stored register
// file when the device is made and go back to it when it is released, so
// that bits a run leaves taken are seen taken by the next one.
#include <cstdlib>

#include "sim_fw10_i.h"
#include "sim_fw_common.h"

namespace {
const char *const kSmbiHeld = "smbi_held";
const char *const kSwesmbiHeld = "swesmbi_held";
const char *const kRegsmpHeld = "regsmp_held";
const char *const kSwFwHeld = "swfw_held";
const char *const kSwFwHeldMask = "swfw_held_mask";
constexpr uint32_t kEepromMask = 0x1;

// The firmware half of SW_FW_SYNC the firmware holds now.
uint32_t HeldFirmwareBits(SimFw10 *fw)
{
    if (!SimFw10Held(fw, kSwFwHeld)) {
        return 0;
    }
    uint32_t mask = static_cast<uint32_t>(SimFwFaultNumber(fw->device, kSwFwHeldMask, kEepromMask));
    return SimFw10FirmwareBits(*fw->facts, mask);
}

uint32_t ReadSwsm(SimFw10 *fw)
{
    uint32_t value = fw->swsm;
    if (SimFw10Held(fw, kSmbiHeld)) {
        value |= SIM_FW10_SWSM_SMBI;
    } else {
        fw->swsm |= SIM_FW10_SWSM_SMBI; // a read that finds it clear takes it
    }
    if (SimFw10Held(fw, kSwesmbiHeld)) {
        value &= ~SIM_FW10_SWSM_SWESMBI;
    }
    return value;
}

void WriteSwsm(SimFw10 *fw, uint32_t value)
{
    if (SimFw10Held(fw, kSwesmbiHeld)) {
        value &= ~SIM_FW10_SWSM_SWESMBI; // the firmware owns it: the write does not take
    }
    fw->swsm = value;
}

uint32_t ReadSwFwSync(SimFw10 *fw)
{
    uint32_t value = fw->swFwSync | HeldFirmwareBits(fw);
    if (fw->facts->registerSemaphore) {
        if (SimFw10Held(fw, kRegsmpHeld)) {
            value |= SIM_FW10_SWFW_REGSMP;
        } else {
            fw->swFwSync |= SIM_FW10_SWFW_REGSMP; // a read that finds it clear takes it
        }
    }
    return value;
}

void WriteSwFwSync(SimFw10 *fw, uint32_t value)
{
    uint32_t held = HeldFirmwareBits(fw);
    if ((held & ~value) != 0) {
        // The host cleared the firmware's bits (a forced release): the
        // firmware has lost the resource.
        SimFw10EndHold(fw, kSwFwHeld);
        held = 0;
    }
    fw->swFwSync = value & ~held;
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
    const SimFw10Registers &registers = *fw->facts->registers;
    if (offset == registers.swsm) {
        *value = ReadSwsm(fw);
        return true;
    }
    if (offset == registers.swFwSync) {
        *value = ReadSwFwSync(fw);
        return true;
    }
    return false;
}

bool SimFw10SemaphoreWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    const SimFw10Registers &registers = *fw->facts->registers;
    if (offset == registers.swsm) {
        WriteSwsm(fw, value);
        return true;
    }
    if (offset == registers.swFwSync) {
        WriteSwFwSync(fw, value);
        return true;
    }
    return false;
}

void SimFw10SemaphoresLoad(SimFw10 *fw)
{
    const SimFw10Registers &registers = *fw->facts->registers;
    fw->swsm = SimDeviceStoredRegister(fw->device, registers.swsm);
    fw->swFwSync = SimDeviceStoredRegister(fw->device, registers.swFwSync);
}

void SimFw10SemaphoresSave(SimFw10 *fw)
{
    const SimFw10Registers &registers = *fw->facts->registers;
    const uint32_t values[][2] = {{registers.swsm, fw->swsm}, {registers.swFwSync, fw->swFwSync}};
    for (const auto &[offset, value] : values) {
        if (SimDeviceStoredRegister(fw->device, offset) != value) {
            (void)SimDeviceStoreRegister(fw->device, offset, value);
        }
    }
}
