// The content of a simulated firmware's debug-dump tables, which the
// emulators of every family hand out in chunks: a table's length and its
// bytes follow from the cluster and table numbers, so that a test can
// rebuild what a whole dump must reassemble to.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;

uint32_t SimFwDumpTableLength(uint32_t cluster, uint32_t table);
uint8_t SimFwDumpTableByte(uint32_t cluster, uint32_t table, uint32_t index);
// Copies the table's bytes from index on, at most room of them; returns
// how many (0 when index is at or past the end).
uint32_t SimFwDumpCopy(uint32_t cluster, uint32_t table, uint32_t index, uint8_t *out, uint32_t room);

// The bytes of a whole table.
std::vector<uint8_t> SimFwDumpTableBytes(uint32_t cluster, uint32_t table);

// Where a dump answer goes on after a cluster's last table: the table
// number the firmware answers there and the next cluster.
struct SimFwDumpClusterEnd {
    uint16_t tables;      // the cluster's table count
    uint16_t lastTable;   // the table answered after the last one
    uint16_t nextCluster; // the cluster answered after the last table
};

// Answers one dump chunk (0xFF08) of a known cluster and table: the table's
// bytes from the index on, at most the buffer, and the next position in
// the descriptor (u16 cluster at parameter byte 0, u16 table at 2, u32
// index at 4): within the table the next index; at its end index
// 0xFFFFFFFF and the next table, or after the last table end.lastTable and
// end.nextCluster. The device's debug_dump_stall switch answers a position
// that does not move on ("position") or a table that ends where it started
// ("table"). Returns the firmware return code.
uint16_t SimFwDumpAnswer(SimDevice *device, uint8_t *descriptor, std::vector<uint8_t> *buffer, uint32_t *answerLength,
                         const SimFwDumpClusterEnd &end);
