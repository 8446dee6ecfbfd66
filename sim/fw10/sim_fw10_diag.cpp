// The record of the simulated 10-gigabit MAC's diagnostic side
// (sim_fw10_diag.h): the IEEE 1588 clock, the IPsec tables and the packet
// buffer windows.
#include "sim_fw10_diag.h"

#include "sim_fw10_i.h"
#include "sim_fw_common.h"

SimFw10Diag *SimFw10DiagOf(SimFw10 *fw)
{
    if (fw->diag == nullptr) {
        fw->diag = new SimFw10Diag();
        fw->diag->clock.since = SimFw10NowUs();
        fw->diag->fifo.dropAt = SimFwFaultNumber(fw->device, "fifo_drop", 0);
        if (SimFwFaultSet(fw->device, "fifo_short")) {
            fw->diag->fifo.shortedDword = static_cast<int64_t>(SimFwFaultNumber(fw->device, "fifo_short", 0));
        }
        fw->diag->fifo.eccIgnored = SimFwFaultSet(fw->device, "fifo_ecc_off");
    }
    return fw->diag;
}

void SimFw10DiagRelease(SimFw10 *fw)
{
    delete fw->diag;
    fw->diag = nullptr;
}
