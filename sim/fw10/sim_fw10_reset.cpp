// The device reset of a 10-gigabit physical function (CTRL bit 26): the MAC
// registers of the reset domain go back to their power-on values, so that
// what the host set before the reset is gone and what its driver writes
// after it shows. A reset held by the reset_stuck switch never happens.
#include "sim_device.h"
#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_fw_cable.h"

namespace {
// One run of registers the reset puts back (4 bytes apart, first to last).
struct ResetRange {
    uint32_t first;
    uint32_t last;
    uint32_t powerOn;
};
const ResetRange kResetDomain[] = {
    {SIM_FW10_RX_CONTROL, SIM_FW10_RX_CONTROL, 0}, // receive off
    {SIM_FW10_RX_PACKET_BUFFER, SIM_FW10_RX_PACKET_BUFFER_LAST, SIM_FW10_RX_PACKET_BUFFER_POWER_ON},
    {SIM_FW10_MACC, SIM_FW10_MACC, 0}, // no link forced up
    {SIM_FW10_EICR, SIM_FW10_EICR, 0}, // no cause raised
    {SIM_FW10_EIMS, SIM_FW10_EIMS, 0}, // every cause masked
};
} // namespace

void SimFw10DeviceReset(SimFw10 *fw)
{
    SimFwCableReset(fw->device); // the link goes down on both ends of a cable
    for (const ResetRange &range : kResetDomain) {
        for (uint32_t offset = range.first; offset <= range.last; offset += 4) {
            (void)SimDeviceStoreRegister(fw->device, offset, range.powerOn);
        }
    }
}
