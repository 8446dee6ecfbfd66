// The firmware log service shared by the 10- and 100-gigabit emulators.
#include "sim_fw_log.h"

#include <cstring>

#include "sim_fw_common.h"

namespace {
// Byte offsets into the command descriptor, whose flag byte serves as input in some commands and
// as output in the query.
constexpr uint32_t kFlags = 16;
constexpr uint32_t kMoreFlags = 17;
constexpr uint32_t kResolution = 20;
constexpr uint32_t kCount = 22;
constexpr uint8_t kUartFlag = 0x01;
constexpr uint8_t kEventsFlag = 0x02;
constexpr uint8_t kRegisteredFlag = 0x04;
constexpr uint8_t kSetValidFlag = 0x08;
constexpr uint8_t kAutoResetFlag = 0x10;
constexpr uint8_t kMoreData = 0x02;
constexpr uint32_t kEntryBytes = 4;
constexpr uint16_t kDefaultResolution = 10;
constexpr uint8_t kDefaultLevel = 1;
constexpr uint32_t kLogLines = 8;
} // namespace

void SimFwLogStart(SimFwLog *log, const char *Name)
{
    // Only the first call fills in defaults and sample text. Later calls return here, so
    // configured levels stay and text already read or cleared does not come back.
    if (log->known) {
        return;
    }
    log->known = true;
    for (uint32_t i = 0; i < SIM_FW_LOG_MODULES; i++) {
        log->levels[i] = kDefaultLevel;
    }
    log->resolution = kDefaultResolution;
    for (uint32_t which = 0; which < 2; which++) {
        for (uint32_t line = 0; line < kLogLines; line++) {
            log->data[which] += std::string(Name) + " firmware log " + std::to_string(which) + " line " +
                                std::to_string(line) + "\n";
        }
    }
}

uint16_t SimFwLogConfig(SimFwLog *log, const SimFwLogRequest &command)
{
    const uint8_t *d = command.descriptor;
    const std::vector<uint8_t> &buffer = *command.buffer;
    const uint16_t count = SimFwGet16(d, kCount);
    // Each entry takes 4 bytes, so a count of 2 needs a buffer of at least 8. A count of 0 passes
    // and changes just the flags and the resolution.
    if ((d[kFlags] & kSetValidFlag) == 0 || count > SIM_FW_LOG_MODULES || buffer.size() < count * kEntryBytes) {
        return SIM_FW_RC_EINVAL;
    }
    // All entries are checked before the first is applied, so a rejected command leaves every
    // level as it was. The check also keeps the module number within the levels array, which it
    // indexes below.
    for (uint32_t i = 0; i < count; i++) {
        if (SimFwGet16(buffer.data(), i * kEntryBytes) >= SIM_FW_LOG_MODULES) {
            return SIM_FW_RC_EINVAL;
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *e = buffer.data() + i * kEntryBytes;
        // When a module is listed twice, the later entry wins.
        log->levels[SimFwGet16(e, 0)] = e[2];
    }
    // The set-valid bit only qualifies the command and is not stored.
    log->flags = static_cast<uint8_t>(d[kFlags] & (kUartFlag | kEventsFlag | kAutoResetFlag));
    log->resolution = SimFwGet16(d, kResolution);
    *command.answerLength = 0;
    return SIM_FW_RC_OK;
}

uint16_t SimFwLogQuery(SimFwLog *log, const SimFwLogRequest &command)
{
    uint8_t *d = command.descriptor;
    std::vector<uint8_t> &buffer = *command.buffer;
    // The answer always lists every module, so a smaller buffer is refused before anything is
    // written.
    if (buffer.size() < SIM_FW_LOG_MODULES * kEntryBytes) {
        return SIM_FW_RC_ENOSPC;
    }
    for (uint32_t i = 0; i < SIM_FW_LOG_MODULES; i++) {
        uint8_t *e = buffer.data() + i * kEntryBytes;
        SimFwPut16(e, 0, static_cast<uint16_t>(i));
        e[2] = log->levels[i];
        e[3] = 0;
    }
    *command.answerLength = SIM_FW_LOG_MODULES * kEntryBytes;
    // The stored auto-reset flag is not reported; the registered bit comes from SimFwLogRegister,
    // not from the configuration.
    d[kFlags] = static_cast<uint8_t>((log->flags & (kUartFlag | kEventsFlag)) |
                                     (log->registered ? kRegisteredFlag : 0u));
    SimFwPut16(d, kResolution, log->resolution);
    SimFwPut16(d, kCount, SIM_FW_LOG_MODULES);
    return SIM_FW_RC_OK;
}

uint16_t SimFwLogRegister(SimFwLog *log, const SimFwLogRequest &command)
{
    // The whole byte is compared, so any value other than 1, such as 3, ends the registration.
    log->registered = command.descriptor[kFlags] == 1;
    return SIM_FW_RC_OK;
}

uint16_t SimFwLogGet(SimFwLog *log, const SimFwLogRequest &command)
{
    uint8_t *d = command.descriptor;
    std::vector<uint8_t> &buffer = *command.buffer;
    // Bit 0 picks one of the two logs, so the index cannot leave the array.
    std::string &data = log->data[d[kFlags] & 1u];
    const size_t piece = data.size() < buffer.size() ? data.size() : buffer.size();
    // An empty log or buffer skips the copy, since an empty vector's data pointer may be null.
    if (piece > 0) {
        std::memcpy(buffer.data(), data.data(), piece);
    }
    // Reading consumes the text, so repeated calls walk through the log. With 100 bytes held and a
    // 64-byte buffer, the first call returns 64 and sets the more-data flag; the second returns 36
    // and clears it.
    data.erase(0, piece);
    *command.answerLength = static_cast<uint32_t>(piece);
    SimFwDescSetDataLength(d, static_cast<uint16_t>(piece));
    d[kMoreFlags] = data.empty() ? 0u : kMoreData;
    return SIM_FW_RC_OK;
}

uint16_t SimFwLogClear(SimFwLog *log, const SimFwLogRequest &command)
{
    // Clears just the chosen log; the other one, the levels and the registration stay.
    log->data[command.descriptor[kFlags] & 1u].clear();
    return SIM_FW_RC_OK;
}
