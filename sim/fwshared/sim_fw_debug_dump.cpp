// Debug-dump table content shared by the firmware emulators.
#include "sim_fw_debug_dump.h"

#include <string>

#include "sim_fw_common.h"

namespace {
// These offsets count from the start of the 32-byte descriptor, whose parameters begin at byte 16,
// so parameter bytes 0, 2 and 4 are 16, 18 and 20 here.
constexpr uint32_t kCluster = 16;
constexpr uint32_t kTable = 18;
constexpr uint32_t kIndex = 20;
constexpr uint32_t kEndOfTable = 0xFFFFFFFFu;
} // namespace

// Cluster 2, table 1 gives 1000 + 1500 + 128 = 2628 bytes; no table is empty for the 16-bit
// numbers a descriptor carries.
uint32_t SimFwDumpTableLength(uint32_t cluster, uint32_t table) { return 1000u + 1500u * table + 64u * cluster; }

uint8_t SimFwDumpTableByte(uint32_t cluster, uint32_t table, uint32_t index)
{
    // The cast keeps the low byte: cluster 1, table 2, index 250 gives 31 + 14 + 250 = 295, stored
    // as 39.
    return static_cast<uint8_t>(cluster * 31u + table * 7u + index);
}

uint32_t SimFwDumpCopy(uint32_t cluster, uint32_t table, uint32_t index, uint8_t *out, uint32_t room)
{
    const uint32_t length = SimFwDumpTableLength(cluster, table);
    if (index >= length) {
        return 0;
    }
    // The subtraction cannot wrap because index is below length here, whereas comparing index +
    // room could overflow.
    const uint32_t piece = length - index < room ? length - index : room;
    for (uint32_t i = 0; i < piece; i++) {
        out[i] = SimFwDumpTableByte(cluster, table, index + i);
    }
    return piece;
}

std::vector<uint8_t> SimFwDumpTableBytes(uint32_t cluster, uint32_t table)
{
    std::vector<uint8_t> bytes(SimFwDumpTableLength(cluster, table));
    for (uint32_t i = 0; i < bytes.size(); i++) {
        bytes[i] = SimFwDumpTableByte(cluster, table, i);
    }
    return bytes;
}

uint16_t SimFwDumpAnswer(SimDevice *device, uint8_t *descriptor, std::vector<uint8_t> *buffer, uint32_t *answerLength,
                         const SimFwDumpClusterEnd &end)
{
    uint8_t *d = descriptor;
    const uint16_t cluster = SimFwGet16(d, kCluster);
    const uint16_t table = SimFwGet16(d, kTable);
    const uint32_t index = SimFwGet32(d, kIndex);
    if (buffer->empty()) {
        return SIM_FW_RC_EINVAL;
    }
    const uint32_t piece = SimFwDumpCopy(cluster, table, index, buffer->data(), static_cast<uint32_t>(buffer->size()));
    // An index at or past the end lands here, the end mark included, so a requester must reset the
    // index to 0 before asking for the next table.
    if (piece == 0) {
        return SIM_FW_RC_EINVAL;
    }
    *answerLength = piece;
    SimFwDescSetDataLength(d, static_cast<uint16_t>(piece));
    const std::string stall = SimFwFaultValue(device, "debug_dump_stall");
    if (stall == "position") {
        return SIM_FW_RC_OK; // the position comes back as it was sent
    }
    // The piece is still delivered, but the table number stays and the end mark comes even in
    // mid-table.
    if (stall == "table") {
        SimFwPut32(d, kIndex, kEndOfTable);
        return SIM_FW_RC_OK;
    }
    // Table 0 of cluster 0 has 1000 bytes: a 400-byte buffer gets indexes 0, 400 and 800, and the
    // last piece of 200 falls through to the end mark.
    if (index + piece < SimFwDumpTableLength(cluster, table)) {
        SimFwPut32(d, kIndex, index + piece);
        return SIM_FW_RC_OK;
    }
    SimFwPut32(d, kIndex, kEndOfTable);
    // With end.tables = 3, tables 0 and 1 lead to their successor, while table 2 takes the
    // cluster-end answer below.
    if (table + 1u < end.tables) {
        SimFwPut16(d, kTable, static_cast<uint16_t>(table + 1));
        return SIM_FW_RC_OK;
    }
    SimFwPut16(d, kTable, end.lastTable);
    SimFwPut16(d, kCluster, end.nextCluster);
    return SIM_FW_RC_OK;
}
