// The low-power-idle state of the EEE control register (sim_fw1_eee.h).
#include "sim_fw1_eee.h"

#include "fumo_mac_type.h"
#include "sim_control.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"

namespace {
// The generations whose PHY negotiates EEE with its partner before the
// port may enter low-power idle: the Q73 and the integrated-NVM server
// generation (Q70).
bool NegotiatingGeneration(uint32_t macType)
{
    return macType == fumo_Q73 || macType == fumo_Q70 || macType == fumo_Q70_flashless;
}

// Whether the port's PHY agreed EEE with its partner: the advertisement
// names a speed, or the autonegotiation was forced (in loopback the port
// is its own partner); never under eee_not_negotiated.
bool Negotiated(SimFw1 *fw, uint32_t control)
{
    if (SimFwFaultSet(fw->device, "eee_not_negotiated")) {
        return false;
    }
    const uint32_t advertised = SimDeviceStoredRegister(fw->device, SIM_FW1_EEE_ADVERTISE);
    return (control & SIM_FW1_EEER_FORCE_AUTONEG) != 0 || (advertised & SIM_FW1_EEE_ADVERTISED_SPEEDS) != 0;
}
} // namespace

bool SimFw1EeeRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    const bool negotiating = NegotiatingGeneration(fw->macType);
    if (offset != SIM_FW1_EEER || (fw->macType != fumo_Q71 && !negotiating)) {
        return false;
    }
    uint32_t stored = SimDeviceStoredRegister(fw->device, offset) & ~SIM_FW1_EEER_LPI_STATE;
    const uint64_t idleNs = negotiating ? SIM_FW1_EEE_Q70_IDLE_NS : SIM_FW1_EEE_IDLE_NS;
    const bool idle = SimClockSeamNow() - fw->lastTransmitNs >= idleNs;
    if ((stored & SIM_FW1_EEER_TX_LPI) != 0 && idle && !SimFwFaultSet(fw->device, "eee_no_lpi") &&
        (!negotiating || Negotiated(fw, stored))) {
        stored |= SIM_FW1_EEER_LPI_STATE;
    }
    *value = stored;
    return true;
}

void SimFw1EeeTransmitted(SimFw1 *fw) { fw->lastTransmitNs = SimClockSeamNow(); }
