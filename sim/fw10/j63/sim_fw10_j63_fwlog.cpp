// The J63 firmware's log service: the service the 10- and 100-gigabit
// emulators share (sim_fw_log.h) on the J63 firmware's RAM, whose logs
// start with eight lines "J63 firmware log N line M" each.
#include "sim_fw10_j63_i.h"

namespace {
SimFwLog *State(SimFw10J63Command *command)
{
    SimFwLog *log = &SimFw10J63Of(command->fw)->fwLog;
    SimFwLogStart(log, "J63");
    return log;
}

SimFwLogRequest Of(SimFw10J63Command *command)
{
    return {command->descriptor, &command->buffer, &command->answerLength};
}
} // namespace

uint16_t SimFw10J63FwLogConfig(SimFw10J63Command *command) { return SimFwLogConfig(State(command), Of(command)); }

uint16_t SimFw10J63FwLogQuery(SimFw10J63Command *command) { return SimFwLogQuery(State(command), Of(command)); }

uint16_t SimFw10J63FwLogRegister(SimFw10J63Command *command)
{
    return SimFwLogRegister(State(command), Of(command));
}

uint16_t SimFw10J63FwLogGet(SimFw10J63Command *command) { return SimFwLogGet(State(command), Of(command)); }

uint16_t SimFw10J63FwLogClear(SimFw10J63Command *command) { return SimFwLogClear(State(command), Of(command)); }
