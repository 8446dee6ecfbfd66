// The simulated Trallow interconnect (sim_fw1_trlw.h).
#include "sim_fw1_trlw.h"

// With the read bit set, 0x00220000 latches register 2 into the control word's data bits; without
// it, 0x00021234 stores 0x1234 there.
void SimFw1TrlwWrite(SimFw1Trlw *trlw, uint32_t value)
{
    const uint32_t reg = (value >> SIM_FW1_TRLW_OFFSET_SHIFT) & SIM_FW1_TRLW_OFFSET_MASK;
    if ((value & SIM_FW1_TRLW_READ_ENABLE) != 0) {
        trlw->ctrl = (value & ~SIM_FW1_TRLW_DATA_MASK) | trlw->registers[reg];
    } else {
        trlw->registers[reg] = static_cast<uint16_t>(value & SIM_FW1_TRLW_DATA_MASK);
        trlw->ctrl = value;
    }
}
