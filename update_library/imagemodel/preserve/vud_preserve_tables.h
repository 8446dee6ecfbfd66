// How a family writes its static preservation tables: one preserve or
// exclude record per line (REC), the CRC-covered areas (AREA) and the
// configuration records that tie the arrays to a MAC type and NVM structure
// version (CFG, with ARRAY and the NO_* placeholders). Each family declares
// its arrays with their record counts, so that a dropped or added row fails
// to compile; its configuration records are reached through its image rules
// (vud_family_image_rules.h).
#pragma once

#include <cstdint>

#include "vud_preserve.h"

// One record: id, location type, Offset1 to Offset3 (Offset4 is 0 in every
// static record), size, mask, attribute and handler; HasValue and Value 0.
#define REC(id, type, o1, o2, o3, size, mask, attr, fn) \
    {{type, o1, o2, o3, 0}, size, 0, 0, mask, id, attr, fn}

// One CRC-covered area: location type and Offset1 to Offset3.
#define AREA(type, o1, o2, o3) {type, o1, o2, o3, 0}

// A configuration record: MAC type, NVM structure version (0: any), and the
// preserve, exclude, CRC-area and minimal-id arrays, each an ARRAY or none.
#define ARRAY(a) a, static_cast<uint32_t>(sizeof(a) / sizeof((a)[0]))
#define NO_RECORDS nullptr, 0
#define NO_AREAS nullptr, 0
#define NO_IDS nullptr, 0
#define CFG(mac, version, preserve, exclude, crc, minimal) CFG_(mac, version, preserve, exclude, crc, minimal)
#define CFG_(mac, version, p, pn, x, xn, c, cn, m, mn) {mac, version, {p, 0}, pn, x, xn, c, cn, m, mn}
