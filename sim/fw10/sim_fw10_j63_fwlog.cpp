// The J63 firmware's log service: the configuration of its 32 log modules
// (0xFF30 set, 0xFF32 query; entries of u16 module ID, level byte and a
// spare byte in the buffer, flags in parameter byte 0, resolution u16 at
// parameter 4 and the entry count u16 at parameter 6), registration for
// log events (0xFF31, parameter byte 0: 1 register, 0 unregister), and two
// logs (bit 0 of parameter byte 0 selects one) that the host reads by
// polling (0xFF34: bit 1 of parameter byte 1 says that more is waiting)
// and clears (0xFF35). The firmware's RAM: everything lasts while the
// process runs.
#include <cstring>
#include <string>

#include "sim_fw10_j63_i.h"

namespace {
constexpr uint32_t kFlags = 16;
constexpr uint32_t kMoreFlags = 17;
constexpr uint32_t kResolution = 20;
constexpr uint32_t kCount = 22;
constexpr uint8_t kUartFlag = 0x01;
constexpr uint8_t kEventsFlag = 0x02;
constexpr uint8_t kRegisteredFlag = 0x04;
constexpr uint8_t kSetValidFlag = 0x08;
constexpr uint8_t kMoreData = 0x02;
constexpr uint32_t kEntryBytes = 4;
constexpr uint16_t kDefaultResolution = 10;
constexpr uint8_t kDefaultLevel = 1;
constexpr uint32_t kLogLines = 8;

SimFw10J63FwLog &State(SimFw10J63Command *command)
{
    SimFw10J63FwLog &log = SimFw10J63Of(command->fw)->fwLog;
    if (!log.known) {
        log.known = true;
        for (uint32_t i = 0; i < SIM_FW10_J63_FWLOG_MODULES; i++) {
            log.levels[i] = kDefaultLevel;
        }
        log.resolution = kDefaultResolution;
        for (uint32_t which = 0; which < 2; which++) {
            for (uint32_t line = 0; line < kLogLines; line++) {
                log.data[which] += "J63 firmware log " + std::to_string(which) + " line " + std::to_string(line) + "\n";
            }
        }
    }
    return log;
}
} // namespace

uint16_t SimFw10J63FwLogConfig(SimFw10J63Command *command)
{
    SimFw10J63FwLog &log = State(command);
    const uint8_t *d = command->descriptor;
    const uint16_t count = SimFwGet16(d, kCount);
    if ((d[kFlags] & kSetValidFlag) == 0 || count > SIM_FW10_J63_FWLOG_MODULES ||
        command->buffer.size() < count * kEntryBytes) {
        return SIM_FW_RC_EINVAL;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint16_t id = SimFwGet16(command->buffer.data(), i * kEntryBytes);
        if (id >= SIM_FW10_J63_FWLOG_MODULES) {
            return SIM_FW_RC_EINVAL;
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *e = command->buffer.data() + i * kEntryBytes;
        log.levels[SimFwGet16(e, 0)] = e[2];
    }
    log.flags = static_cast<uint8_t>(d[kFlags] & (kUartFlag | kEventsFlag));
    log.resolution = SimFwGet16(d, kResolution);
    command->answerLength = 0;
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63FwLogQuery(SimFw10J63Command *command)
{
    SimFw10J63FwLog &log = State(command);
    uint8_t *d = command->descriptor;
    if (command->buffer.size() < SIM_FW10_J63_FWLOG_MODULES * kEntryBytes) {
        return SIM_FW_RC_ENOSPC;
    }
    for (uint32_t i = 0; i < SIM_FW10_J63_FWLOG_MODULES; i++) {
        uint8_t *e = command->buffer.data() + i * kEntryBytes;
        SimFwPut16(e, 0, static_cast<uint16_t>(i));
        e[2] = log.levels[i];
        e[3] = 0;
    }
    command->answerLength = SIM_FW10_J63_FWLOG_MODULES * kEntryBytes;
    d[kFlags] = static_cast<uint8_t>(log.flags | (log.registered ? kRegisteredFlag : 0u));
    SimFwPut16(d, kResolution, log.resolution);
    SimFwPut16(d, kCount, SIM_FW10_J63_FWLOG_MODULES);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63FwLogRegister(SimFw10J63Command *command)
{
    State(command).registered = command->descriptor[kFlags] == 1;
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63FwLogGet(SimFw10J63Command *command)
{
    SimFw10J63FwLog &log = State(command);
    uint8_t *d = command->descriptor;
    std::string &data = log.data[d[kFlags] & 1u];
    const size_t piece = data.size() < command->buffer.size() ? data.size() : command->buffer.size();
    std::memcpy(command->buffer.data(), data.data(), piece);
    data.erase(0, piece);
    command->answerLength = static_cast<uint32_t>(piece);
    SimFwDescSetDataLength(d, static_cast<uint16_t>(piece));
    d[kMoreFlags] = data.empty() ? 0u : kMoreData;
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63FwLogClear(SimFw10J63Command *command)
{
    State(command).data[command->descriptor[kFlags] & 1u].clear();
    return SIM_FW_RC_OK;
}
