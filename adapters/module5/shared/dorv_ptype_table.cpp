// The receive packet-type table of the 40-gigabit shared code and its
// self-check. Entry n holds n in its low 8 bits; bit 8 marks a known type
// and the upper bits describe the decoded packet. The decoded rows below
// are the ones this module knows; every other entry holds only its index,
// which is all the check looks at.
#include <array>
#include <cstdint>

#include "dorv_common.h"
#include "dorv_osdep.h"

namespace {

constexpr uint32_t kTableSize = 0x100;
constexpr uint32_t kIndexBits = 0xFFu;

struct DecodedRow {
    uint32_t index;
    uint32_t value;
};
constexpr DecodedRow kDecodedRows[] = {
    {0, 0x00000000u},  {1, 0x00400101u},  {24, 0x00C40318u},
    {26, 0x00C8031Au}, {29, 0x0082931Du}, {90, 0x00C4075Au},
};

constexpr std::array<uint32_t, kTableSize> BuildTable()
{
    std::array<uint32_t, kTableSize> table{};
    for (uint32_t i = 0; i < kTableSize; i++) {
        table[i] = i;
    }
    for (const DecodedRow &row : kDecodedRows) {
        table[row.index] = row.value;
    }
    return table;
}

constexpr std::array<uint32_t, kTableSize> kPacketTypes = BuildTable();

constexpr bool IndexesMatch()
{
    for (uint32_t i = 0; i < kTableSize; i++) {
        if ((kPacketTypes[i] & kIndexBits) != i) {
            return false;
        }
    }
    return true;
}
static_assert(IndexesMatch(), "every packet-type entry holds its own index in its low 8 bits");

}  // namespace

void dorv_internally_validate_ptype_table(void)
{
    dorv_debug_print(nullptr, DORV_DEBUG_INIT, "%s: internally_validate_ptype_table\n", __func__);
    dorv_debug_print(nullptr, DORV_DEBUG_INIT, "%s: Table size:  0x%x\n", __func__, kTableSize);
    for (uint32_t i = 0; i < kTableSize; i++) {
        if ((kPacketTypes[i] & kIndexBits) != i) {
            dorv_debug_print(nullptr, DORV_DEBUG_INIT, "%s: Row 0x%X contains ptype 0x%X\n", __func__, i,
                             kPacketTypes[i]);
        }
    }
}

uint32_t dorv_ptype_lookup(uint8_t ptype) { return kPacketTypes[ptype]; }
