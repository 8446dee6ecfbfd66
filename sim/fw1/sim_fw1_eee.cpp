// The low-power-idle state of the EEE control register (sim_fw1_eee.h).
#include "sim_fw1_eee.h"

#include "fumo_mac_type.h"
#include "sim_control.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"

bool SimFw1EeeRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    if (offset != SIM_FW1_EEER || fw->macType != fumo_Q71) {
        return false;
    }
    uint32_t stored = SimDeviceStoredRegister(fw->device, offset) & ~SIM_FW1_EEER_LPI_STATE;
    const bool idle = SimClockSeamNow() - fw->lastTransmitNs >= SIM_FW1_EEE_IDLE_NS;
    if ((stored & SIM_FW1_EEER_TX_LPI) != 0 && idle && !SimFwFaultSet(fw->device, "eee_no_lpi")) {
        stored |= SIM_FW1_EEER_LPI_STATE;
    }
    *value = stored;
    return true;
}

void SimFw1EeeTransmitted(SimFw1 *fw) { fw->lastTransmitNs = SimClockSeamNow(); }
