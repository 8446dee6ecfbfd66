// Debug-dump table content shared by the firmware emulators.
#include "sim_fw_debug_dump.h"

uint32_t SimFwDumpTableLength(uint32_t cluster, uint32_t table) { return 1000u + 1500u * table + 64u * cluster; }

uint8_t SimFwDumpTableByte(uint32_t cluster, uint32_t table, uint32_t index)
{
    return static_cast<uint8_t>(cluster * 31u + table * 7u + index);
}

uint32_t SimFwDumpCopy(uint32_t cluster, uint32_t table, uint32_t index, uint8_t *out, uint32_t room)
{
    const uint32_t length = SimFwDumpTableLength(cluster, table);
    if (index >= length) {
        return 0;
    }
    const uint32_t piece = length - index < room ? length - index : room;
    for (uint32_t i = 0; i < piece; i++) {
        out[i] = SimFwDumpTableByte(cluster, table, index + i);
    }
    return piece;
}
