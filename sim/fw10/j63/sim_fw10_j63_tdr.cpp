// The J63 firmware's cable test of its copper PHY: set TDR test (0x0624)
// starts it, get TDR test results (0x0625) answers its state in parameter
// byte 0 (1 done, 2 not started, 0 still running), and, once done, the four
// pairs' termination codes in bytes 1-4 and their lengths in meters in
// bytes 5-8, as the PHY reads them off the port's described cable
// (sim_phy_tdr.h). Under the tdr_stuck fault a test never finishes; under
// tdr_not_started the command is taken but starts nothing (or, refused,
// fails; unanswered: every results command fails). The state lives with the firmware's PHY state ("j63_phy.txt").
#include <map>
#include <string>

#include "sim_fw10_j63_i.h"
#include "sim_phy_tdr.h"

namespace {

constexpr char kState[] = "j63_phy.txt";
constexpr char kTdrKey[] = "tdr.state";
constexpr uint32_t kParam = 16;
constexpr uint32_t kFirstCode = kParam + 1;
constexpr uint32_t kFirstLength = kParam + 5;
constexpr uint64_t kTdrRunning = 0;
constexpr uint64_t kTdrDone = 1;
constexpr uint64_t kTdrNotStarted = 2;

} // namespace

uint16_t SimFw10J63SetTdrTest(SimFw10J63Command *command)
{
    const std::string notStarted = SimFwFaultValue(command->device, "tdr_not_started");
    if (notStarted == "refused") {
        return SIM_FW_RC_EIO;
    }
    std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
    const uint64_t state = notStarted == "yes"                           ? kTdrNotStarted
                           : SimFwFaultSet(command->device, "tdr_stuck") ? kTdrRunning
                                                                         : kTdrDone;
    SimFwSetStateNumber(&s, kTdrKey, state);
    return SimFwSaveState(command->device, kState, s) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw10J63GetTdrResults(SimFw10J63Command *command)
{
    if (SimFwFaultValue(command->device, "tdr_not_started") == "unanswered") {
        return SIM_FW_RC_EIO;
    }
    const std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
    const uint64_t state = SimFwStateNumber(s, kTdrKey, kTdrNotStarted);
    command->descriptor[kParam] = static_cast<uint8_t>(state);
    if (state == kTdrDone) {
        const SimAdapter &adapter = *command->device->adapter;
        for (uint32_t pair = 0; pair < SIM_CABLE_PAIRS; pair++) {
            command->descriptor[kFirstCode + pair] = SimPhyTdrTerminationCode(adapter.cable[pair]);
            command->descriptor[kFirstLength + pair] = SimPhyTdrLength(adapter.cable[pair]);
        }
    }
    return SIM_FW_RC_OK;
}
