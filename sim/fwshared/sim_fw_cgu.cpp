// The clock generation unit of the simulated time-sync boards (see
// sim_fw_timing.h): ten clock inputs (only the 1PPS input 8 carries a
// signal at power-on), six outputs, a reference priority per DPLL and
// input, two DPLLs that lock on the valid input of the best (lowest)
// priority and run free without one, and two recovered-clock outputs.
#include "sim_fw_common.h"
#include "sim_fw_timing.h"

namespace {
constexpr uint32_t kParam = 16;
constexpr uint32_t kAbilitiesBytes = 24;
constexpr uint8_t kSetFrequency = 0x40;
constexpr uint8_t kSetPhaseDelay = 0x80;
constexpr uint8_t kNoSignalStatus = 0x1E; // loss of signal and the monitors' failures
constexpr uint8_t kOneppsInput = 8;
constexpr uint32_t kRefStateInputs = 7;

// Fills in the power-on state at the first call and returns the same unit afterwards, so later
// calls keep what the host has set. Inputs, outputs and priorities have to be reached through it;
// a handler that read them directly could see them before their defaults exist.
SimFwCgu &Known(SimFwCgu *cgu)
{
    if (!cgu->known) {
        cgu->known = true;
        for (uint32_t i = 0; i < SIM_FW_CGU_INPUTS; i++) {
            cgu->inputs[i].type = static_cast<uint8_t>(i < 4 ? 1 : 2);
            // The frequency doubles as the signal flag: 0 means no signal, both for the reference
            // choice and for the reported status.
            cgu->inputs[i].frequency = i == kOneppsInput ? 1u : 0u;
            for (uint32_t d = 0; d < SIM_FW_CGU_DPLLS; d++) {
                cgu->priority[d][i] = static_cast<uint8_t>(i);
            }
        }
        for (uint32_t o = 0; o < SIM_FW_CGU_OUTPUTS; o++) {
            cgu->outputs[o].source = static_cast<uint8_t>(o % SIM_FW_CGU_INPUTS);
            cgu->outputs[o].frequency = 10000000u;
        }
    }
    return *cgu;
}

// Scans the inputs that have a signal for the lowest priority value and returns its index, or -1
// when none has a signal. The strict comparison lets the lower index win a tie. At power-on input
// 8 is the answer as the only one with a signal; once the host gives input 3 a frequency, its
// default priority 3 beats 8 and it takes over.
int32_t CurrentReference(const SimFwCgu &cgu, uint32_t dpll)
{
    int32_t best = -1;
    for (uint32_t i = 0; i < SIM_FW_CGU_INPUTS; i++) {
        if (cgu.inputs[i].frequency != 0 && (best < 0 || cgu.priority[dpll][i] < cgu.priority[dpll][best])) {
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}
} // namespace

uint16_t SimFwCguRecoveredClock(SimFwCgu *cgu, uint8_t *d)
{
    const uint8_t output = d[kParam];
    if (output >= SIM_FW_RECOVERED_CLOCKS) {
        return SIM_FW_RC_EINVAL;
    }
    // Any opcode other than the set command is answered as a query; the other handlers here that
    // share one function for both do the same.
    if (SimFwDescOpcode(d) == SIM_FW_OPC_SET_RECOVERED_CLOCK) {
        cgu->recoveredClock[output] = d[18] != 0;
    } else {
        d[17] = 0; // the port that feeds the output
        d[18] = cgu->recoveredClock[output] ? 1u : 0u;
        SimFwPut32(d, 20, 0);
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFwCguAbilities(uint8_t *d, std::vector<uint8_t> *buffer, uint32_t *answerLength)
{
    // The caller has to supply the room: the buffer is checked, not grown.
    if (buffer->size() < kAbilitiesBytes) {
        return SIM_FW_RC_EINVAL;
    }
    // A recognisable filler: after the three counts overwrite the start, bytes 3 to 23 still read
    // 0xA3 to 0xB7.
    for (uint32_t i = 0; i < kAbilitiesBytes; i++) {
        (*buffer)[i] = static_cast<uint8_t>(0xA0 + i);
    }
    (*buffer)[0] = SIM_FW_CGU_INPUTS;
    (*buffer)[1] = SIM_FW_CGU_OUTPUTS;
    (*buffer)[2] = SIM_FW_CGU_DPLLS;
    *answerLength = kAbilitiesBytes;
    SimFwDescSetDataLength(d, kAbilitiesBytes);
    return SIM_FW_RC_OK;
}

uint16_t SimFwCguInfo(uint8_t *d)
{
    SimFwPut32(d, 16, SIM_FW_CGU_ID);
    SimFwPut32(d, 20, SIM_FW_CGU_CONFIG_VERSION);
    SimFwPut32(d, 24, SIM_FW_CGU_FW_VERSION);
    return SIM_FW_RC_OK;
}

uint16_t SimFwCguInput(SimFwCgu *cgu, uint8_t *d)
{
    const uint8_t index = d[kParam];
    if (index >= SIM_FW_CGU_INPUTS) {
        return SIM_FW_RC_EINVAL;
    }
    SimFwClockInput &input = Known(cgu).inputs[index];
    if (SimFwDescOpcode(d) == SIM_FW_OPC_SET_CGU_INPUT) {
        // Frequency and phase delay change only when their flag is set, so the host can alter one
        // and keep the other. Setting frequency 0 takes the input's signal away, and a DPLL that
        // followed it picks another reference or runs free.
        if ((d[17] & kSetFrequency) != 0) {
            input.frequency = SimFwGet32(d, 20);
        }
        if ((d[17] & kSetPhaseDelay) != 0) {
            input.phaseDelay = SimFwGet32(d, 24);
        }
        // Stored on every set command, even when neither flag above is given.
        input.flags2 = d[18];
        return SIM_FW_RC_OK;
    }
    // Byte 17 held the change flags in the set command; in the answer it is the status.
    d[17] = input.frequency != 0 ? 0x00 : kNoSignalStatus;
    d[18] = input.type;
    d[19] = static_cast<uint8_t>(0x01 | (index == kOneppsInput ? 0x80 : 0));
    SimFwPut32(d, 20, input.frequency);
    SimFwPut32(d, 24, input.phaseDelay);
    d[28] = input.flags2;
    return SIM_FW_RC_OK;
}

uint16_t SimFwCguOutput(SimFwCgu *cgu, uint8_t *d)
{
    const uint8_t index = d[kParam];
    if (index >= SIM_FW_CGU_OUTPUTS) {
        return SIM_FW_RC_EINVAL;
    }
    SimFwClockOutput &output = Known(cgu).outputs[index];
    if (SimFwDescOpcode(d) == SIM_FW_OPC_SET_CGU_OUTPUT) {
        // Only the low three bits are kept. Unlike for an input, a set command replaces all four
        // fields, so the host has to send the ones it wants unchanged as well.
        output.flags = static_cast<uint8_t>(d[17] & 0x07);
        output.source = d[18];
        output.frequency = SimFwGet32(d, 20);
        output.phaseDelay = SimFwGet32(d, 24);
        return SIM_FW_RC_OK;
    }
    d[17] = output.flags;
    d[18] = output.source;
    SimFwPut32(d, 20, output.frequency);
    SimFwPut32(d, 24, output.phaseDelay);
    return SIM_FW_RC_OK;
}

uint16_t SimFwCguPriority(SimFwCgu *cgu, uint8_t *d)
{
    if (d[16] >= SIM_FW_CGU_DPLLS || d[17] >= SIM_FW_CGU_INPUTS) {
        return SIM_FW_RC_EINVAL;
    }
    // A reference into the unit, so the assignment below changes the stored priority. It takes
    // effect at the next status query, which works out the DPLL's reference afresh.
    uint8_t &priority = Known(cgu).priority[d[16]][d[17]];
    if (SimFwDescOpcode(d) == SIM_FW_OPC_SET_CGU_PRIORITY) {
        priority = d[18];
    } else {
        d[18] = priority;
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFwCguDpllStatus(SimFwCgu *cgu, uint8_t *d)
{
    const uint8_t dpll = d[kParam];
    if (dpll >= SIM_FW_CGU_DPLLS) {
        return SIM_FW_RC_EINVAL;
    }
    const SimFwCgu &unit = Known(cgu);
    const int32_t reference = CurrentReference(unit, dpll);
    uint8_t refState = 0;
    // Bit i is set when input i has no signal, for inputs 0 to 6 only; at power-on this gives
    // 0x7F.
    for (uint32_t i = 0; i < kRefStateInputs; i++) {
        refState = static_cast<uint8_t>(refState | (unit.inputs[i].frequency == 0 ? 1u << i : 0u));
    }
    // Locked (bits 0 and 1, mode 3) on a reference, else free-running (mode 1).
    const uint16_t state = reference >= 0
                               ? static_cast<uint16_t>(0x3 | 0x80 | (reference & 0x1F) << 8 | 3u << 13)
                               : static_cast<uint16_t>(1u << 13);
    d[17] = refState;
    // Locked on input 8 the word is 0x6883: 0x3, 0x80, 8 << 8 and 3 << 13. Without a reference it
    // is 0x2000.
    SimFwPut16(d, 18, state);
    // The phase offset in picoseconds x 1000 as a signed 48-bit number:
    // bits 32-47 in parameter bytes 4-7, bits 0-31 in bytes 8-11.
    const int64_t offset = reference >= 0 ? SIM_FW_DPLL_PHASE_OFFSET[dpll] * 1000 : 0;
    // The mask keeps the low 48 bits of the two's complement form, so a negative offset survives
    // the split: -1000 becomes 0xFFFFFFFFFC18, sent as 0xFFFF and 0xFFFFFC18.
    const uint64_t raw = static_cast<uint64_t>(offset) & 0xFFFFFFFFFFFFull;
    SimFwPut32(d, 20, static_cast<uint32_t>(raw >> 32));
    SimFwPut32(d, 24, static_cast<uint32_t>(raw));
    d[28] = dpll == 0 ? 10 : 11;
    return SIM_FW_RC_OK;
}

uint16_t SimFwCguErrorReporting(SimFwCgu *cgu, uint8_t *d)
{
    // The command's bits are inverted, a set bit storing false: 0x1 turns entry 0 off and entry 1
    // on. Both entries are rewritten by each call.
    cgu->errorReporting[0] = (d[kParam] & 0x1) == 0;
    cgu->errorReporting[1] = (d[kParam] & 0x2) == 0;
    return SIM_FW_RC_OK;
}
