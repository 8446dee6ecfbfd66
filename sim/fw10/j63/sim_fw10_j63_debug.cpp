// The J63 firmware's internal-state dump (0xFF08): two clusters (0 and 1)
// of three tables each, handed out in chunks of at most the buffer's size.
// Parameters: u16 at 0 cluster, u16 at 2 table, u32 at 4 offset; the
// answer puts the next position in the same places: within a table the
// next offset; at a table's end offset 0xFFFFFFFF with the next table, or
// table 0xFFFF with the next cluster after the cluster's last table, and
// cluster 0xFFFF after the last cluster. The debug_dump_stall switch makes
// the answer a position that does not move on.
#include "sim_fw10_j63_i.h"
#include "sim_fw_debug_dump.h"

namespace {
constexpr uint32_t kCluster = 16;
constexpr uint32_t kTable = 18;
constexpr uint16_t kClusters = 2;
constexpr uint16_t kTables = 3;
constexpr uint16_t kLast = 0xFFFF;
} // namespace

uint16_t SimFw10J63DebugDump(SimFw10J63Command *command)
{
    const uint16_t cluster = SimFwGet16(command->descriptor, kCluster);
    const uint16_t table = SimFwGet16(command->descriptor, kTable);
    if (cluster >= kClusters || table >= kTables) {
        return SIM_FW_RC_EINVAL;
    }
    const SimFwDumpClusterEnd end = {kTables, kLast, cluster + 1 < kClusters ? static_cast<uint16_t>(cluster + 1) : kLast};
    return SimFwDumpAnswer(command->device, command->descriptor, &command->buffer, &command->answerLength, end);
}
