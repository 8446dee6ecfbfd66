// The satellite-timing receiver behind the J63 firmware's I2C commands: the
// shared UBX receiver (sim_fw_ubx.cpp), which refuses configuration
// messages with the gps_nak switch.
#include "sim_fw10_j63_i.h"

void SimFw10J63GpsRead(SimFw10 *fw, uint8_t reg, uint8_t *out, uint32_t length)
{
    SimFwUbxRead(&SimFw10J63Of(fw)->gps, reg, out, length);
}

void SimFw10J63GpsWrite(SimFw10 *fw, const SimDevice *device, const uint8_t *bytes, uint32_t length)
{
    SimFwUbxWrite(&SimFw10J63Of(fw)->gps, SimFwFaultValue(device, "gps_nak") == "yes", bytes, length);
}

const SimFw10J63Gps *SimFw10J63GpsOf(SimDevice *device)
{
    SimFw10 *fw = SimFw10Of(device);
    return fw != nullptr ? &SimFw10J63Of(fw)->gps : nullptr;
}
