// The erase and write counts of a device's flash roads and the switches
// that act on the Nth of them.
#include "sim_fw_flash_faults.h"

#include "sim_fw_common.h"

namespace {
SimFwFlashFault Decide(SimDevice *device, uint64_t count, const char *refuse, const char *cut)
{
    // Refusal is tested first: if both switches name the same count, the operation is refused and
    // the power stays on.
    if (SimFwFaultNth(device, refuse, count)) {
        return SimFwFlashFault::Refuse;
    }
    if (SimFwFaultNth(device, cut, count)) {
        // The flag is set before the caller carries out this operation, so the caller must act on
        // the PowerCut answer itself; later erases and writes get Refuse.
        SimFwCommonOf(device)->flashPowerCut = true;
        return SimFwFlashFault::PowerCut;
    }
    return SimFwFlashFault::None;
}
} // namespace

SimFwFlashFault SimFwFlashErase(SimDevice *device)
{
    SimFwCommon *common = SimFwCommonOf(device);
    if (common->flashPowerCut) {
        return SimFwFlashFault::Refuse;
    }
    // Counting before the test makes the first erase number 1, as the Nth-event switches expect.
    // Operations refused after a cut return above and are not counted.
    return Decide(device, ++common->flashErases, "erase_fail", "power_cut_erase");
}

SimFwFlashFault SimFwFlashWrite(SimDevice *device)
{
    SimFwCommon *common = SimFwCommonOf(device);
    if (common->flashPowerCut) {
        return SimFwFlashFault::Refuse;
    }
    return Decide(device, ++common->flashWrites, "write_fail", "power_cut_write");
}

bool SimFwFlashPowerIsCut(SimDevice *device) { return SimFwCommonOf(device)->flashPowerCut; }

bool SimFwFlashWriteCorrupted(SimDevice *device)
{
    // This reads the count without advancing it, so ask after SimFwFlashWrite and before the next
    // write is counted.
    return SimFwFaultNth(device, "write_corrupt", SimFwCommonOf(device)->flashWrites);
}

void SimFwFlashDamage(uint8_t *bytes, uint32_t length)
{
    for (uint32_t i = 0; i < length; i++) {
        if (bytes[i] != 0) {
            // Subtracting 1 and masking clears the lowest set bit: 0x58 & 0x57 = 0x50. A run of
            // zeros only stays unchanged.
            bytes[i] = static_cast<uint8_t>(bytes[i] & (bytes[i] - 1u));
            return;
        }
    }
}

uint32_t SimFwFlashHalfErased(uint32_t length, uint32_t sectorBytes)
{
    if (sectorBytes == 0 || length <= sectorBytes) {
        return length / 2;
    }
    // The divisions round down to whole sectors: 20480 bytes in 4096-byte sectors are 5, half is
    // 2, so 8192 bytes are blanked.
    return length / sectorBytes / 2 * sectorBytes;
}

SimEepromPageWrite SimFwFlashPageGate(void *device)
{
    switch (SimFwFlashWrite(static_cast<SimDevice *>(device))) {
    case SimFwFlashFault::Refuse:
        return SIM_EEPROM_PAGE_DROPPED;
    case SimFwFlashFault::PowerCut:
        return SIM_EEPROM_PAGE_LANDS_THEN_SILENT;
    default:
        return SIM_EEPROM_PAGE_LANDS;
    }
}
