// The J63 firmware's internal-state dump (0xFF08): two clusters (0 and 1)
// of three tables each, handed out in chunks of at most the buffer's size.
// Parameters: u16 at 0 cluster, u16 at 2 table, u32 at 4 offset; the
// answer puts the next position in the same places: within a table the
// next offset; at a table's end offset 0xFFFFFFFF with the next table, or
// table 0xFFFF with the next cluster after the cluster's last table, and
// cluster 0xFFFF after the last cluster. The debug_dump_stall switch makes
// the answer a position that does not move on.
#include <string>

#include "sim_fw10_j63_i.h"
#include "sim_fw_debug_dump.h"

namespace {
constexpr uint32_t kCluster = 16;
constexpr uint32_t kTable = 18;
constexpr uint32_t kOffset = 20;
constexpr uint16_t kClusters = 2;
constexpr uint16_t kTables = 3;
constexpr uint16_t kLast = 0xFFFF;
constexpr uint32_t kEndOfTable = 0xFFFFFFFFu;
} // namespace

uint16_t SimFw10J63DebugDump(SimFw10J63Command *command)
{
    uint8_t *d = command->descriptor;
    const uint16_t cluster = SimFwGet16(d, kCluster);
    const uint16_t table = SimFwGet16(d, kTable);
    const uint32_t offset = SimFwGet32(d, kOffset);
    if (cluster >= kClusters || table >= kTables || command->buffer.empty()) {
        return SIM_FW_RC_EINVAL;
    }
    const uint32_t room = static_cast<uint32_t>(command->buffer.size());
    const uint32_t piece = SimFwDumpCopy(cluster, table, offset, command->buffer.data(), room);
    if (piece == 0) {
        return SIM_FW_RC_EINVAL;
    }
    command->answerLength = piece;
    SimFwDescSetDataLength(d, static_cast<uint16_t>(piece));
    const std::string stall = SimFwFaultValue(command->device, "debug_dump_stall");
    if (stall == "position") {
        return SIM_FW_RC_OK; // the position comes back as it was sent
    }
    if (stall == "table") {
        SimFwPut32(d, kOffset, kEndOfTable);
        return SIM_FW_RC_OK;
    }
    if (offset + piece < SimFwDumpTableLength(cluster, table)) {
        SimFwPut32(d, kOffset, offset + piece);
        return SIM_FW_RC_OK;
    }
    SimFwPut32(d, kOffset, kEndOfTable);
    if (table + 1 < kTables) {
        SimFwPut16(d, kTable, static_cast<uint16_t>(table + 1));
    } else {
        SimFwPut16(d, kTable, kLast);
        SimFwPut16(d, kCluster, cluster + 1 < kClusters ? static_cast<uint16_t>(cluster + 1) : kLast);
    }
    return SIM_FW_RC_OK;
}
