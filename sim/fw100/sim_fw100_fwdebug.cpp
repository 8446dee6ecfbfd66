// The simulated 100-gigabit firmware's debug data: the debug dump (0xFF08)
// and the firmware log service (0xFF30-0xFF35, shared with the 10-gigabit
// firmware, sim_fw_log.h).
//
// Debug dump: the clusters of sim_fw100_fwdebug's list, two tables each,
// with the content sim_fw_debug_dump.h gives, handed out in chunks of at
// most the buffer. Parameters: u16 at 0 cluster, u16 at 2 table, u32 at 4
// index; the answer puts the next position in the same places: within a
// table the next index; at a table's end index 0xFFFFFFFF with the next
// table; after a cluster's last table the end marker as the table (0xFFFF
// when the firmware walks the whole dump, capability 150, else 0x00FF) and
// the next cluster, 0xFFFF after the last one. The debug_dump_stall switch
// makes the answer a position that does not move on ("position") or a
// table that ends where it started ("table").
#include "sim_fw100_i.h"
#include "sim_fw_debug_dump.h"
#include "sim_fw_log.h"

const uint16_t kSimFw100DumpClusters[] = {0,   1,   2,   3,   5,   7,   8,   9,   21, 22,
                                          100, 101, 102, 103, 105, 107, 108, 109, 121};
const uint32_t kSimFw100DumpClusterCount = sizeof kSimFw100DumpClusters / sizeof kSimFw100DumpClusters[0];

namespace {
constexpr uint32_t kCluster = 16;
constexpr uint32_t kTable = 18;
constexpr uint16_t kLast = 0xFFFF;
constexpr uint16_t kShortLast = 0x00FF;

// The position of a cluster in the list, or the count when it has none.
uint32_t ClusterPosition(uint16_t cluster)
{
    for (uint32_t i = 0; i < kSimFw100DumpClusterCount; i++) {
        if (kSimFw100DumpClusters[i] == cluster) {
            return i;
        }
    }
    return kSimFw100DumpClusterCount;
}

SimFwLog *Log(SimFw100Command *command)
{
    SimFwLog *log = &command->firmware->fwLog;
    SimFwLogStart(log, "100G");
    return log;
}

SimFwLogRequest Of(SimFw100Command *command) { return {command->descriptor, &command->buffer, &command->answerLength}; }
} // namespace

uint16_t SimFw100DebugDump(SimFw100Command *command)
{
    const uint16_t cluster = SimFwGet16(command->descriptor, kCluster);
    const uint16_t table = SimFwGet16(command->descriptor, kTable);
    const uint32_t position = ClusterPosition(cluster);
    if (position == kSimFw100DumpClusterCount || table >= SIM_FW100_DUMP_TABLES) {
        return SIM_FW_RC_EINVAL;
    }
    const SimFwDumpClusterEnd end = {
        SIM_FW100_DUMP_TABLES, command->device->adapter->fullDebugDump ? kLast : kShortLast,
        position + 1 < kSimFw100DumpClusterCount ? kSimFw100DumpClusters[position + 1] : kLast};
    return SimFwDumpAnswer(command->device, command->descriptor, &command->buffer, &command->answerLength, end);
}

uint16_t SimFw100FwLogConfig(SimFw100Command *command) { return SimFwLogConfig(Log(command), Of(command)); }

uint16_t SimFw100FwLogRegister(SimFw100Command *command) { return SimFwLogRegister(Log(command), Of(command)); }

uint16_t SimFw100FwLogQuery(SimFw100Command *command) { return SimFwLogQuery(Log(command), Of(command)); }

uint16_t SimFw100FwLogGet(SimFw100Command *command) { return SimFwLogGet(Log(command), Of(command)); }

uint16_t SimFw100FwLogClear(SimFw100Command *command) { return SimFwLogClear(Log(command), Of(command)); }
