// Internal helpers of the combo routines: walking the rules of a Combo Rules
// component inside the bounds of its data, and checking a built option ROM.
#pragma once

#include <cstdint>

#include "kepbytes.h"
#include "wyxcombo.h"

// How a walk over a rules array ended.
typedef enum {
    WYX_RULES_END,      // the terminating rule was reached
    WYX_RULES_STOPPED,  // the visitor stopped the walk
    WYX_RULES_DAMAGED,  // the data ended before a terminating rule
} WYX_RULES_WALK;

// Visits each rule of a Combo Rules component's data (Length bytes) until
// the terminating rule (vendor 0) or until the visitor returns true. Every
// rule, the terminating one included, must lie whole inside the data.
template <typename Visitor>
WYX_RULES_WALK _WyxWalkComboRules(const uint8_t *Data, uint32_t Length, Visitor Visit)
{
    if (Data == nullptr) {
        return WYX_RULES_DAMAGED;
    }
    for (uint32_t offset = 0; Length - offset >= WYX_COMBO_RULE_SIZE; offset += WYX_COMBO_RULE_SIZE) {
        const uint8_t *rule = Data + offset;
        if (KepGetLe16(rule + WYX_COMBO_RULE_VENDOR) == 0) {
            return WYX_RULES_END;
        }
        if (Visit(rule)) {
            return WYX_RULES_STOPPED;
        }
    }
    return WYX_RULES_DAMAGED;
}

// Whether the walks over a built option ROM (last-image mark, device-ID
// stamp, checksums) stay inside its Length bytes: every image they reach,
// stepping by its PCIR length, has its header, PCI data structure, PnP
// header and checksum spans inside, and a non-zero length.
bool _WyxIsComboChainWalkable(const uint8_t *Buffer, uint32_t Length);

// Whether the FLB's first component is a Compressed Preboot Master, whose
// containers are not read.
bool _WyxIsFirstFlbComponentCompressed(const uint8_t *Flb, uint32_t FlbLength);
