// The row of the family a MAC type belongs to (as the core's MAC-type facts
// name it, else the family whose device rules take its range) among the
// families in use.
#pragma once

#include <cstdint>

#include "vud_family_table.h"

// Null when the MAC type's family is not in use.
const VUD_FAMILY_FILLER_ROW *_VudFindFamilyOfMacType(uint64_t MacType);
