// The command table of the simulated 100-gigabit firmware and the
// dispatcher both roads hand their commands to: the command log, the fault
// switches of the command roads, then the command's handler.
#include "sim_fw100_i.h"

constexpr SimFw100CommandRow kSimFw100Commands[] = {
#define SIM_FW100_COMMAND(opcode, handler) {opcode, handler},
#include "sim_fw100_commands.inc"
#undef SIM_FW100_COMMAND
};
const uint32_t kSimFw100CommandCount = sizeof kSimFw100Commands / sizeof kSimFw100Commands[0];

namespace {
constexpr bool OpcodesUnique(void)
{
    for (const auto &row : kSimFw100Commands) {
        int seen = 0;
        for (const auto &other : kSimFw100Commands) {
            seen += other.opcode == row.opcode ? 1 : 0;
        }
        if (seen != 1) {
            return false;
        }
    }
    return true;
}
static_assert(OpcodesUnique(), "an opcode has two rows in sim_fw100_commands.inc");

// The command-road switches apply to every opcode, or to the one named by
// fw_fault_opcode.
bool FaultApplies(const SimDevice *device, uint16_t opcode)
{
    return !SimFwFaultSet(device, "fw_fault_opcode") || SimFwFaultNumber(device, "fw_fault_opcode", 0) == opcode;
}
} // namespace

SimFw100Handler SimFw100FindHandler(uint16_t opcode)
{
    for (uint32_t i = 0; i < kSimFw100CommandCount; i++) {
        if (kSimFw100Commands[i].opcode == opcode) {
            return kSimFw100Commands[i].handler;
        }
    }
    return nullptr;
}

bool SimFw100Dispatch(SimFw100Command *command)
{
    SimFw100 *firmware = command->firmware;
    SimDevice *device = command->device;
    const uint16_t opcode = SimFwDescOpcode(command->descriptor);
    SimFwLogCommand(device, opcode);
    if (firmware->powerCut) {
        return false;
    }
    // The running shadow RAM and the pending-update state are the adapter's,
    // not this process's: another process may have changed them since the
    // last command, so each command starts from what the host holds.
    firmware->flashLoaded = false;
    SimFw100LoadState(firmware);
    uint16_t code = SIM_FW_RC_OK;
    bool handled = false;
    if (FaultApplies(device, opcode)) {
        if (SimFwFaultCounted(device, "fw_no_answer")) {
            return false;
        }
        if (command->road != SIM_FW100_ROAD_CSR && SimFwFaultCounted(device, "fw_critical")) {
            firmware->critical = true;
            return false;
        }
        if (SimFwFaultCounted(device, "fw_busy")) {
            code = SIM_FW_RC_EBUSY;
            handled = true;
        }
    }
    if (!handled) {
        SimFw100Handler handler = SimFw100FindHandler(opcode);
        code = handler != nullptr ? handler(command) : SIM_FW_RC_NOT_SUPPORTED;
        if (firmware->powerCut) {
            return false; // the power went before the command could answer
        }
    }
    if (code != SIM_FW_RC_OK) {
        command->answerLength = 0;
        command->completionEvent = command->completionEvent && code != SIM_FW_RC_EBUSY;
    }
    uint16_t flags = SimFwDescFlags(command->descriptor) | SIM_FW_FLAG_DD | SIM_FW_FLAG_CMP;
    SimFwDescSetFlags(command->descriptor, code != SIM_FW_RC_OK ? flags | SIM_FW_FLAG_ERR : flags);
    SimFwDescSetReturnValue(command->descriptor, code);
    return true;
}
