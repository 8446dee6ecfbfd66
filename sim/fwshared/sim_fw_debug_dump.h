// The content of a simulated firmware's debug-dump tables, which the
// emulators of every family hand out in chunks: a table's length and its
// bytes follow from the cluster and table numbers, so that a test can
// rebuild what a whole dump must reassemble to.
#pragma once

#include <cstdint>

uint32_t SimFwDumpTableLength(uint32_t cluster, uint32_t table);
uint8_t SimFwDumpTableByte(uint32_t cluster, uint32_t table, uint32_t index);
// Copies the table's bytes from index on, at most room of them; returns
// how many (0 when index is at or past the end).
uint32_t SimFwDumpCopy(uint32_t cluster, uint32_t table, uint32_t index, uint8_t *out, uint32_t room);
