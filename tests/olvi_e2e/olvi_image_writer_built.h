// Whether the 1-gigabit module's EEPROM image writer and manageability CRC
// operation are built (their slots have an implementation): an EEPROM
// update of a 1-gigabit adapter needs both, and the runs that update one
// expect it to succeed only then.
#pragma once

#include <cstdint>

namespace olvi_e2e {

inline bool ImageWriterBuilt()
{
    struct Row {
        uint32_t index;
        bool filled;
    };
#define OLVI_SLOT(Index, Operation, Condition, Implementation) {Index, true},
#define OLVI_SLOT_EMPTY(Index, Operation, Condition, Implementation) {Index, false},
#define OLVI_SLOT_CLEARED(Index, Operation, Condition) {Index, false},
#define OLVI_PRIVATE_SLOT(Index, Operation, Implementation)
    const Row rows[] = {
#include "olvi_slots.inc"
    };
#undef OLVI_SLOT
#undef OLVI_SLOT_EMPTY
#undef OLVI_SLOT_CLEARED
#undef OLVI_PRIVATE_SLOT
    bool writer = false, crcs = false;
    for (const Row &row : rows) {
        writer = writer || (row.index == 111 && row.filled);
        crcs = crcs || (row.index == 109 && row.filled);
    }
    return writer && crcs;
}

} // namespace olvi_e2e
