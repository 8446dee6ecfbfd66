// The record of the simulated 10-gigabit MAC's diagnostic side
// (sim_fw10_diag.h): the IEEE 1588 clock and the IPsec tables.
#include "sim_fw10_diag.h"

#include "sim_fw10_i.h"

SimFw10Diag *SimFw10DiagOf(SimFw10 *fw)
{
    if (fw->diag == nullptr) {
        fw->diag = new SimFw10Diag();
        fw->diag->clock.since = SimFw10NowUs();
    }
    return fw->diag;
}

void SimFw10DiagRelease(SimFw10 *fw)
{
    delete fw->diag;
    fw->diag = nullptr;
}
