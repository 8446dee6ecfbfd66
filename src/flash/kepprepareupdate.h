// The package record the update library hands to a family's update
// preparation (KepPrepareUpdate) for a unified update: three
// component-table entries, the firmware's two answer bytes per entry, and
// the package data. The families with the firmware's component-table
// command read it the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#define KEP_PREPARE_COMPONENT_COUNT 3u
// Records of 71 bytes or less are refused.
#define KEP_PREPARE_PACKAGE_MIN_SIZE 72u

struct KEP_PREPARE_COMPONENT {
    uint8_t *Data;
    uint16_t Length;
    uint8_t Selected; // the entry is present
};
struct KEP_PREPARE_PACKAGE {
    KEP_PREPARE_COMPONENT Components[KEP_PREPARE_COMPONENT_COUNT];
    uint8_t Response[KEP_PREPARE_COMPONENT_COUNT][2]; // component response, response code
    uint8_t *PackageData;
    uint16_t PackageDataLength;
};
static_assert(sizeof(KEP_PREPARE_PACKAGE) == KEP_PREPARE_PACKAGE_MIN_SIZE, "the package record is 72 bytes");
static_assert(offsetof(KEP_PREPARE_PACKAGE, Response) == 48 && offsetof(KEP_PREPARE_PACKAGE, PackageData) == 56 &&
                  offsetof(KEP_PREPARE_PACKAGE, PackageDataLength) == 64,
              "the package record's fields sit where the library puts them");
